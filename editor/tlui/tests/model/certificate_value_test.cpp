/*
 * Checks how certificates are turned into a mail address and base64 text, using certificates
 * issued on the spot into a temporary directory. File contents go in as PEM or DER bytes, and the
 * base64 that comes out is fed to the text variant, which must agree. Status 0 means usable, 1
 * unreadable or without an address, and 2 outside its validity period.
 */
#include "TLECertificateValue.h"

#include <fd/testsupport.h>
#include <gtest/gtest.h>

#include "cert_fixture.h"

#include <ctime>
#include <string>

namespace {

const unsigned char* bytes(const std::string& s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

class CertificateValue : public ::testing::Test {
 protected:
  // Declared before the factory, which takes its path: members are initialised in the order of
  // declaration.
  fd::test::TempDir dir_{"tlui_cert"};
  fd::test::CertFactory factory_{dir_.path()};
};

TEST_F(CertificateValue, PemAndDerFilesGiveAddressAndBase64) {
  std::string pem = factory_.issue(fd::test::cert_for("/CN=Alice", "alice@example.com"),
                                   dir_.file("alice.pem"));
  std::string der = fd::test::pem_file_to_der(dir_.file("alice.pem"));
  for (const std::string* file : {&pem, &der}) {
    TLECertificateFileValue value(bytes(*file), file->size());
    EXPECT_EQ(value.status, 0);
    EXPECT_TRUE(value.usable);
    EXPECT_EQ(value.mailAddress, "alice@example.com");
    EXPECT_FALSE(value.base64.empty());
    TLECertificateTextValue text(value.base64);
    EXPECT_EQ(text.status, 0);
    EXPECT_TRUE(text.usable);
    EXPECT_EQ(text.mailAddress, "alice@example.com");
    EXPECT_EQ(text.text, value.base64);
  }
}

TEST_F(CertificateValue, UnusableFilesAndTexts) {
  std::string no_mail = factory_.issue(fd::test::cert_for("/CN=Bob"), dir_.file("bob.pem"));
  TLECertificateFileValue without_address(bytes(no_mail), no_mail.size());
  EXPECT_EQ(without_address.status, 1);
  EXPECT_FALSE(without_address.usable);
  // No markers at all, a begin marker without its end, and both markers with nothing between them.
  for (std::string junk : {std::string("not a certificate"),
                           std::string("-----BEGIN CERTIFICATE-----\nAAAA"),
                           std::string("-----BEGIN CERTIFICATE----------END CERTIFICATE-----")}) {
    TLECertificateFileValue value(bytes(junk), junk.size());
    EXPECT_EQ(value.status, 1) << junk;
    TLECertificateTextValue text(junk);
    EXPECT_EQ(text.status, 1) << junk;
    EXPECT_FALSE(text.usable);
  }
}

TEST_F(CertificateValue, ValidityIsComparedInUtc) {
  auto options = fd::test::cert_for("/CN=Old", "old@example.com");
  options.not_before = -3 * 86400;
  options.not_after = -3600;  // expired an hour ago
  std::string expired = factory_.issue(options, dir_.file("old.pem"));
  TLECertificateFileValue value(bytes(expired), expired.size());
  // An expired certificate still gives its address, but no base64.
  EXPECT_EQ(value.status, 2);
  EXPECT_FALSE(value.usable);
  EXPECT_TRUE(value.base64.empty());
  EXPECT_EQ(value.mailAddress, "old@example.com");

  // Two hours ago it was still valid: the edge is an instant, whatever the
  // local time zone says.
  long long now = static_cast<long long>(std::time(nullptr));
  // The third argument stands in for the current time. The certificate ended at about now - 3600,
  // so now - 7200 falls inside its validity and now - 1800 after it; the wide margins absorb the
  // seconds the test takes.
  TLECertificateFileValue earlier(bytes(expired), expired.size(), now - 7200);
  EXPECT_EQ(earlier.status, 0);
  TLECertificateFileValue later(bytes(expired), expired.size(), now - 1800);
  EXPECT_EQ(later.status, 2);
}

}  // namespace

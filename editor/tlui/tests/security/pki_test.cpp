// The certificate layer over real certificates made by openssl (see
// SecurityStores.h); openssl and base64 are the oracles.
#include <tlui/pki/PkiBase64.h>
#include <tlui/pki/PkiCertificate.h>
#include <tlui/pki/PkiCertificateDB.h>

#include "security/SecurityStores.h"

#include <fd/testsupport.h>
#include <gtest/gtest.h>

#include <ctime>
#include <functional>

namespace {

using tlui_test::SecurityStores;

std::string Bytes(std::size_t n) {
  std::string bytes;
  for (std::size_t i = 0; i < n; ++i) bytes += static_cast<char>(i * 37 + 11);
  return bytes;
}

std::string Encode(const std::string& bytes) {
  return pki::Base64Encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2)
    lines.push_back(text.substr(start, at - start));
  EXPECT_EQ(start, text.size()) << "text ends with CR LF";
  return lines;
}

TEST(PkiBase64, LinesOf64CharactersEachEndedByCrLf) {
  struct Case {
    std::size_t bytes;
    std::vector<std::size_t> lines;
  };
  const Case cases[] = {{100, {64, 64, 8}}, {48, {64}}, {96, {64, 64}}, {47, {64}},
                        {1, {4}},           {2, {4}},   {3, {4}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    std::string bytes = Bytes(c.bytes);
    std::string text = Encode(bytes);
    std::vector<std::size_t> lengths;
    for (const auto& line : Lines(text)) lengths.push_back(line.size());
    EXPECT_EQ(lengths, c.lines);
    EXPECT_EQ(text, tlui_test::OracleBase64(bytes));
    EXPECT_EQ(pki::Base64Decode(text.data(), text.size()), bytes);
  }
  EXPECT_EQ(Encode("\x01"), "AQ==\r\n");
  EXPECT_EQ(Encode("\x01\x02"), "AQI=\r\n");
}

TEST(PkiBase64, DecodingSkipsLineEndsAndStopsAtTheFirstOtherCharacter) {
  struct Case {
    std::string text;
    std::string bytes;
  };
  const Case cases[] = {
      {"TWFu", "Man"},
      {"TW\r\nF\nu", "Man"},
      {"TWE=TWFu", "Ma"},       // stops at the padding
      {"TWFu TWFu", "Man"},     // a space is outside the alphabet
      {"TWFu\x80TWFu", "Man"},  // so is a byte of 128 or more
      {"TWF", "Ma"},            // bytes completed after the 2nd and 3rd character
      {"T", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(pki::Base64Decode(c.text.data(), c.text.size()), c.bytes);
  }
}

TEST(PkiCertificate, FromTextDerAndContextAgreeWithOpenssl) {
  auto& stores = SecurityStores::Get();
  std::string pem = stores.Pem("alice");
  std::string der = fd::test::pem_file_to_der(pem);
  std::string text = stores.Text("alice");
  std::string unbroken;
  for (char c : text)
    if (c != '\r' && c != '\n') unbroken += c;

  pki::Certificate fromText(text.data(), text.size());
  pki::Certificate fromUnbroken(unbroken.data(), unbroken.size());
  pki::Certificate fromDer(reinterpret_cast<const unsigned char*>(der.data()), der.size());
  pki::Certificate fromContext(fromDer.getContext());
  for (const pki::Certificate* c : {&fromText, &fromUnbroken, &fromDer, &fromContext}) {
    ASSERT_FALSE(c->isEmpty());
    EXPECT_EQ(c->getSubjectCN(), "Alice");
    EXPECT_EQ(c->getIssuerCN(), "Fixture CA");
    EXPECT_EQ(c->getEMailAddress(), "alice@example.com");
    EXPECT_EQ(c->getBase64(), text);
    EXPECT_EQ(*c, fromText);
    auto encoded = c->getEncoded();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(encoded->GetData()), encoded->GetLength()), der);
    EXPECT_EQ(encoded->GetCapacity(), der.size() + 32);
  }
  // Validity as file times: 100 ns since 1601, from openssl's dates.
  pki::FileTime notBefore = 0, notAfter = 0;
  fromText.getValidity(notBefore, notAfter);
  std::string end = fd::test::openssl_x509(pem, "-enddate -dateopt iso_8601");
  std::tm tm{};
  strptime(end.substr(end.find('=') + 1).c_str(), "%Y-%m-%d %H:%M:%S", &tm);
  EXPECT_EQ(notAfter, (static_cast<std::uint64_t>(timegm(&tm)) + 11644473600ull) * 10000000ull);
  EXPECT_LT(notBefore, notAfter);
  EXPECT_EQ(pki::Certificate(stores.Text("bob").c_str(), stores.Text("bob").size()).getEMailAddress(),
            "bob@example.org");
}

TEST(PkiCertificate, EqualityByIssuerAndSerialAndEmptiness) {
  auto& stores = SecurityStores::Get();
  std::string a = stores.Text("alice"), b = stores.Text("bob");
  pki::Certificate alice(a.data(), a.size()), bob(b.data(), b.size()), empty, empty2;
  EXPECT_TRUE(empty == empty2);
  EXPECT_FALSE(empty == alice);
  EXPECT_FALSE(alice == empty);
  EXPECT_FALSE(alice == bob);
  pki::Certificate copy(alice);
  EXPECT_TRUE(copy == alice);
  copy = copy;
  EXPECT_TRUE(copy == alice);
  copy = empty;
  EXPECT_TRUE(copy.isEmpty());
  copy = bob;
  EXPECT_TRUE(copy == bob);
}

// The exact message bytes, class and type of every error of an empty or
// undecodable certificate.
TEST(PkiCertificate, ErrorsCarryCodeStepAndValue) {
  struct Case {
    const char* what;
    std::function<void()> call;
    unsigned errorClass;
    std::string message;  // empty: only the prefix below is checked
    std::string prefix;
  };
  pki::Certificate empty;
  pki::FileTime t1, t2;
  const std::string junk = "MAMCAQU=";  // DER of a SEQUENCE holding the INTEGER 5
  const unsigned char junkDer[] = {0x30, 0x03, 0x02, 0x01, 0x05};
  const Case cases[] = {
      {"issuer", [&] { (void)empty.getIssuerCN(); }, 2,
       "CERT-1101 [ Function = getIssuerCN:if(isEmpty() == TRUE), Value = 0x0 ] \r\n", ""},
      {"subject", [&] { (void)empty.getSubjectCN(); }, 2,
       "CERT-1601 [ Function = getSubjectCN:if(isEmpty() == TRUE), Value = 0x0 ] \r\n", ""},
      {"validity", [&] { empty.getValidity(t1, t2); }, 2,
       "CERT-1701 [ Function = getValidity:if(isEmpty() == TRUE), Value = 0x0 ] \r\n", ""},
      {"email", [&] { (void)empty.getEMailAddress(); }, 2,
       "CERT-17001 [ Function = getEMailAddress:if(isEmpty() == TRUE), Value = 0x0 ] \r\n", ""},
      {"copy", [&] { pki::Certificate copy(empty); }, 2,
       "CERT-0601 [ Function = copyConstructor:if(in_certificate.isEmpty() == TRUE), Value = 0x0 ] \r\n", ""},
      {"context", [&] { pki::Certificate c{pki::CertContext()}; }, 2,
       "CERT-0201 [ Function = constructor:if(in_pccert_context == NULL), Value = 0x0 ] \r\n", ""},
      {"empty text", [&] { pki::Certificate c("", 0); }, 1,
       "CERT-0301 [ Function = constructor:CertCreateCertificateContext, Value = 0x0 ] \r\n", ""},
      {"text", [&] { pki::Certificate c(junk.data(), junk.size()); }, 1, "",
       "CERT-0301 [ Function = constructor:CertCreateCertificateContext, Value = 0x"},
      {"der", [&] { pki::Certificate c(junkDer, sizeof junkDer); }, 1, "",
       "CERT-0401 [ Function = constructor:CertCreateCertificateContext, Value = 0x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      c.call();
      ADD_FAILURE() << "no exception";
    } catch (const pki::CertificateException& e) {
      EXPECT_EQ(e.getType(), 1);
      EXPECT_EQ(e.getErrorClass(), c.errorClass);
      if (!c.message.empty()) {
        EXPECT_EQ(e.getMessage(), c.message);
      }
      if (!c.prefix.empty()) {
        EXPECT_EQ(e.getMessage().substr(0, c.prefix.size()), c.prefix);
        // The value is the crypto library's error code, never 0 here.
        EXPECT_NE(e.getMessage().substr(c.prefix.size(), 2), "0 ");
      }
    }
  }
}

class PkiCertificateDB : public ::testing::Test {
 protected:
  void SetUp() override { SecurityStores::Get(); }
  std::vector<std::string> Subjects(const std::vector<pki::Certificate>& list) {
    std::vector<std::string> names;
    for (const auto& c : list) names.push_back(c.getSubjectCN());
    return names;
  }
  pki::CertificateDB db_;
};

TEST_F(PkiCertificateDB, EachListTakesItsStoreAndFilter) {
  std::vector<pki::Certificate> list;
  EXPECT_EQ(db_.getCertificateListFromMY(nullptr, list, nullptr, nullptr), 0);
  EXPECT_EQ(Subjects(list), (std::vector<std::string>{"Me"}));
  // All of the address book, then the end entities of the CA store.
  EXPECT_EQ(db_.getCertificateListFromAddressBook(nullptr, list, nullptr, nullptr), 0);
  EXPECT_EQ(Subjects(list), (std::vector<std::string>{"Alice", "Bob", "Expired", "Future", "Carol"}));
  // Authorities and certificates without basic constraints.
  EXPECT_EQ(db_.getCertificateListFromCA(nullptr, list, nullptr, nullptr), 0);
  EXPECT_EQ(Subjects(list), (std::vector<std::string>{"Fixture CA", "No Constraints", "Old CA"}));
  EXPECT_EQ(db_.getCertificateListFromROOT(nullptr, list, nullptr, nullptr), 0);
  EXPECT_EQ(Subjects(list), (std::vector<std::string>{"Fixture CA"}));
  EXPECT_EQ(fd::certstore::Context::held(), 0);
  EXPECT_EQ(fd::certstore::Store::held(), 0);
}

TEST_F(PkiCertificateDB, LimitAndNameSearch) {
  std::vector<pki::Certificate> list;
  int limit = 2;
  EXPECT_EQ(db_.getCertificateListFromAddressBook(nullptr, list, nullptr, &limit), 2);
  EXPECT_EQ(Subjects(list), (std::vector<std::string>{"Alice", "Bob"}));
  limit = 5;  // the CA part gets the rest of the limit
  EXPECT_EQ(db_.getCertificateListFromAddressBook(nullptr, list, nullptr, &limit), 2);
  EXPECT_EQ(list.size(), 5u);
  limit = 6;
  EXPECT_EQ(db_.getCertificateListFromAddressBook(nullptr, list, nullptr, &limit), 0);

  auto& stores = SecurityStores::Get();
  std::string text = stores.Text("bob");
  pki::Certificate bob(text.data(), text.size());
  pki::ByteBuffer name;
  std::string subject = bob.getContext()->subject_der();
  name.Assign(subject.data(), subject.size());
  bool bySubject = true;
  EXPECT_EQ(db_.getCertificateListFromAddressBook(&name, list, &bySubject, nullptr), 0);
  EXPECT_EQ(Subjects(list), (std::vector<std::string>{"Bob"}));
  std::string issuer = bob.getContext()->issuer_der();
  name.Assign(issuer.data(), issuer.size());
  bySubject = false;
  EXPECT_EQ(db_.getCertificateListFromCA(&name, list, &bySubject, nullptr), 0);
  EXPECT_EQ(Subjects(list), (std::vector<std::string>{"Fixture CA", "No Constraints", "Old CA"}));
}

TEST_F(PkiCertificateDB, FilterModes) {
  auto& stores = SecurityStores::Get();
  auto context = [&](const std::string& name) {
    std::string text = stores.Text(name);
    return pki::Certificate(text.data(), text.size()).getContext();
  };
  struct Case {
    const char* name;
    int modes[5];  // checkCertificate for modes 1 to 5
    int constraints;
  };
  // A copy made from text carries no key, as a certificate outside a store.
  const Case cases[] = {
      {"carol", {0, 1, 1, 0, 0}, 2},
      {"nobc", {0, 1, 0, 1, 0}, 0},
      {"oldca", {0, 1, 0, 1, 0}, 1},
      {"ca", {0, 1, 0, 1, 1}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto ctx = context(c.name);
    for (int mode = 1; mode <= 5; ++mode) {
      EXPECT_EQ(db_.checkCertificate(ctx, mode), c.modes[mode - 1]) << mode;
    }
    EXPECT_EQ(db_.checkCertificate(ctx, 6), 0);
    EXPECT_EQ(db_.checkbasicConstraints(ctx), c.constraints);
  }
  EXPECT_EQ(db_.checkCertificate(nullptr, 2), 0);
}

TEST_F(PkiCertificateDB, UnknownStoreNumberReleasesTheProvider) {
  pki::CryptProvider provider = db_.openCSP();
  EXPECT_EQ(fd::certstore::Context::held(), 1);
  try {
    db_.openCertificateDB(provider, 5);
    ADD_FAILURE() << "no exception";
  } catch (const pki::CertificateDBException& e) {
    EXPECT_EQ(e.getType(), 2);
    EXPECT_EQ(e.getErrorClass(), 6u);
    EXPECT_EQ(e.getMessage(), "DB-2101 [ Function = openCertificateDB:CertOpenSystemStore, Value = 0x5 ] \r\n");
  }
  EXPECT_EQ(fd::certstore::Context::held(), 0);
}

TEST_F(PkiCertificateDB, FailedAddressBookListWrapsTheInnerErrors) {
  // A file where the store's folder should be cannot be opened (ENOTDIR).
  fd::test::TempDir root("pkibroken");
  fd::test::write_text(root.file("AddressBook"), "not a folder");
  std::string saved = getenv("FLEETDESK_CERTSTORE");
  setenv("FLEETDESK_CERTSTORE", root.path().c_str(), 1);
  std::vector<pki::Certificate> list;
  try {
    db_.getCertificateListFromAddressBook(nullptr, list, nullptr, nullptr);
    ADD_FAILURE() << "no exception";
  } catch (const pki::CertificateDBException& e) {
    EXPECT_EQ(e.getErrorClass(), 3u);
    EXPECT_EQ(e.getMessage(),
              "DB-2102 [ Function = openCertificateDB:CertOpenSystemStore, Value = 0x14 ] \r\n"
              "DB-2402 [ Function = getCertificateList:openCertificateDB, Value = 0x0 ] \r\n"
              "DB-0601 [ Function = getCertificateListFromAddressBook:getCertificateList, Value = 0x0 ] \r\n");
  }
  setenv("FLEETDESK_CERTSTORE", saved.c_str(), 1);
  EXPECT_EQ(fd::certstore::Context::held(), 0);
  EXPECT_EQ(fd::certstore::Store::held(), 0);
}

}  // namespace

/*
 * Turns certificate bytes or text into a value that is usable only if it parses, is not empty and
 * holds a mail address. The file form also checks the validity period and keeps the Base64 text;
 * the text form keeps its input and checks no dates. Parser exceptions do not leave the
 * constructors.
 */
#include "TLECertificateValue.h"

#include <tlui/pki/PkiCertificate.h>

#include <ctime>
#include <memory>

namespace {

constexpr const char* kBegin = "-----BEGIN CERTIFICATE-----";
constexpr const char* kEnd = "-----END CERTIFICATE-----";

// A failure becomes an empty address, which both constructors reject.
std::string mail_of(const pki::Certificate& certificate) {
  try {
    return certificate.getEMailAddress();
  } catch (...) {
    return {};
  }
}

// Tries the bytes as they are, then the text between the BEGIN and END marks. BEGIN must be the
// very first text, and a missing END gives null.
std::unique_ptr<pki::Certificate> read(const unsigned char* bytes, std::size_t length) {
  try {
    return std::make_unique<pki::Certificate>(bytes, length);
  } catch (...) {
  }
  std::string data(reinterpret_cast<const char*>(bytes), length);
  if (data.rfind(kBegin, 0) != 0) return nullptr;
  std::size_t start = std::string(kBegin).size();
  std::size_t end = data.find(kEnd, start);
  std::string text = end == std::string::npos ? std::string() : data.substr(start, end - start);
  if (text.empty()) return nullptr;
  try {
    return std::make_unique<pki::Certificate>(text.c_str(), text.size());
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

TLECertificateFileValue::TLECertificateFileValue(const unsigned char* bytes, std::size_t length,
                                                 long long now_utc) {
  if (!bytes || length == 0) return;
  std::unique_ptr<pki::Certificate> certificate = read(bytes, length);
  if (!certificate || certificate->isEmpty()) return;
  mailAddress = mail_of(*certificate);
  if (mailAddress.empty()) return;
  // The validity is kept in UTC, so the time compared with it is UTC too.
  pki::FileTime now = pki::ToFileTime(now_utc < 0 ? static_cast<long long>(std::time(nullptr))
                                                  : now_utc);
  pki::FileTime not_before = 0, not_after = 0;
  try {
    certificate->getValidity(not_before, not_after);
  } catch (...) {
    status = eNotUsable;
    return;
  }
  // Both ends count as valid. Outside them mailAddress stays filled, but base64 is not set.
  if (not_before <= now && now <= not_after) {
    base64 = certificate->getBase64();
    usable = true;
    status = eUsable;
  } else {
    status = eOutsideValidity;
  }
}

TLECertificateTextValue::TLECertificateTextValue(const std::string& in_text) {
  std::unique_ptr<pki::Certificate> certificate;
  try {
    certificate = std::make_unique<pki::Certificate>(in_text.c_str(), in_text.size());
  } catch (...) {
    return;
  }
  if (certificate->isEmpty()) return;
  mailAddress = mail_of(*certificate);
  if (mailAddress.empty()) return;
  text = in_text;
  usable = true;
  status = eUsable;
}

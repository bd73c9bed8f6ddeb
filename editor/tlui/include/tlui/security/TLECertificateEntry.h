// A certificate as the protection settings hold it: its Base64 text together
// with the names and the end of validity shown to the user, and the list of
// valid certificates of a selection of the user's stores.
#pragma once

#include <tlui/pki/PkiCertificate.h>

#include <cstdint>
#include <string>
#include <vector>

namespace TLUI::NLogic {

// A calendar time in eight 16-bit fields.
struct TLESystemTime {
  std::uint16_t wYear = 0;
  std::uint16_t wMonth = 0;
  std::uint16_t wDayOfWeek = 0;
  std::uint16_t wDay = 0;
  std::uint16_t wHour = 0;
  std::uint16_t wMinute = 0;
  std::uint16_t wSecond = 0;
  std::uint16_t wMilliseconds = 0;
  bool operator==(const TLESystemTime&) const = default;
};

// A UTC file time as local calendar time (the process's time zone).
TLESystemTime TLEFileTimeToLocalTime(pki::FileTime utc);
// A calendar time as a file time, field by field (no zone conversion).
pki::FileTime TLESystemTimeToFileTime(const TLESystemTime& time);
// The current local time as a file time, field by field.
pki::FileTime TLEGetLocalFileTime();

// Store selection: a 32-bit value read byte by byte, lowest first: byte 0 not
// zero selects "MY", byte 1 "AddressBook", byte 2 "CA", byte 3 "ROOT".
using TLEStoreSelection = std::uint32_t;

class TLECertificateEntry {
 public:
  TLECertificateEntry() = default;
  // Keeps TEXT and reads the names and the end of validity from the
  // certificate it decodes to; a text that gives no certificate makes the
  // entry empty (text included).
  explicit TLECertificateEntry(const std::string& text);

  const std::string& GetText() const { return m_text; }
  const std::string& GetIssuer() const { return m_issuer; }
  const std::string& GetSubject() const { return m_subject; }
  const TLESystemTime& GetValidUntil() const { return m_validUntil; }
  bool HasCertificate() const { return m_certificate != nullptr; }

  // The current local time is later than the end of validity.
  bool IsExpired() const;
  // Both without a certificate: true; one: false; else same issuer and serial.
  bool IsSameCertificate(const TLECertificateEntry& other) const;

  // Appends the valid (not expired) certificates of the selected stores in
  // the order MY, AddressBook, CA, ROOT; a certificate in two selected stores
  // is listed twice.  Store errors (pki::CertificateDBException) reach the
  // caller.  Returns the size of ENTRIES afterwards.
  static int ListValidCertificates(TLEStoreSelection selection,
                                   std::vector<TLECertificateEntry>& entries);

 private:
  std::string m_text;
  std::string m_issuer;
  std::string m_subject;
  TLESystemTime m_validUntil;
  pki::CertContext m_certificate;
};

}  // namespace TLUI::NLogic

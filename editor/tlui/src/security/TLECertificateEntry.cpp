/*
 * Turns certificate text into entries and lists those not yet expired from up to four certificate
 * stores. Times pass through two forms: 64-bit counts of 100 ns ticks since 1601, which compare as
 * plain numbers, and broken-down fields for display. An entry keeps its expiry as local fields, so
 * the expiry test also reads the clock as local time; both sides of the comparison must stay in
 * the same zone.
 */
#include <tlui/pki/PkiCertificateDB.h>
#include <tlui/security/TLECertificateEntry.h>

#include <ctime>

namespace TLUI::NLogic {

namespace {

constexpr std::int64_t kEpochDifference = 11644473600;  // 1601-01-01 to 1970-01-01 in seconds
constexpr std::uint64_t kTicksPerSecond = 10000000;

// Reads the fields as they stand, with no zone shift, because timegm takes them as UTC. For
// 1970-01-01 00:00:00.005 it gives 11644473600 * 10000000 + 50000 ticks.
pki::FileTime FromFields(const std::tm& tm, unsigned milliseconds) {
  // timegm normalizes the structure it is given, so it works on a copy.
  std::tm copy = tm;
  std::int64_t seconds = static_cast<std::int64_t>(timegm(&copy)) + kEpochDifference;
  // The tick count is unsigned: a date before 1601 would wrap to a huge value, so it becomes 0.
  if (seconds < 0) return 0;
  return static_cast<pki::FileTime>(seconds) * kTicksPerSecond + milliseconds * 10000ull;
}

}  // namespace

TLESystemTime TLEFileTimeToLocalTime(pki::FileTime utc) {
  auto seconds = static_cast<std::time_t>(static_cast<std::int64_t>(utc / kTicksPerSecond) -
                                          kEpochDifference);
  std::tm tm{};
  localtime_r(&seconds, &tm);
  TLESystemTime time;
  time.wYear = static_cast<std::uint16_t>(tm.tm_year + 1900);
  time.wMonth = static_cast<std::uint16_t>(tm.tm_mon + 1);
  time.wDayOfWeek = static_cast<std::uint16_t>(tm.tm_wday);
  time.wDay = static_cast<std::uint16_t>(tm.tm_mday);
  time.wHour = static_cast<std::uint16_t>(tm.tm_hour);
  time.wMinute = static_cast<std::uint16_t>(tm.tm_min);
  time.wSecond = static_cast<std::uint16_t>(tm.tm_sec);
  // Taken from the ticks directly, since the division to whole seconds above drops the fraction.
  time.wMilliseconds = static_cast<std::uint16_t>(utc / 10000 % 1000);
  return time;
}

pki::FileTime TLESystemTimeToFileTime(const TLESystemTime& time) {
  std::tm tm{};
  tm.tm_year = time.wYear - 1900;
  tm.tm_mon = time.wMonth - 1;
  tm.tm_mday = time.wDay;
  tm.tm_hour = time.wHour;
  tm.tm_min = time.wMinute;
  tm.tm_sec = time.wSecond;
  return FromFields(tm, time.wMilliseconds);
}

pki::FileTime TLEGetLocalFileTime() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm tm{};
  localtime_r(&now.tv_sec, &tm);
  return FromFields(tm, static_cast<unsigned>(now.tv_nsec / 1000000));
}

TLECertificateEntry::TLECertificateEntry(const std::string& text) : m_text(text) {
  try {
    // Text that cannot be parsed leaves a default entry, m_text included; ListValidCertificates
    // relies on that empty text to skip it.
    pki::Certificate certificate(text.data(), text.size());
    pki::FileTime notBefore = 0, notAfter = 0;
    certificate.getValidity(notBefore, notAfter);
    m_issuer = certificate.getIssuerCN();
    m_subject = certificate.getSubjectCN();
    m_validUntil = TLEFileTimeToLocalTime(notAfter);
    m_certificate = certificate.getContext();
  } catch (const pki::CertificateException&) {
    *this = TLECertificateEntry();
  }
}

bool TLECertificateEntry::IsExpired() const {
  // Strictly greater: at the very millisecond of expiry the entry still counts as valid.
  return TLEGetLocalFileTime() > TLESystemTimeToFileTime(m_validUntil);
}

bool TLECertificateEntry::IsSameCertificate(const TLECertificateEntry& other) const {
  // Two entries without a certificate count as the same, one with and one without as different.
  if (!m_certificate && !other.m_certificate) return true;
  if (!m_certificate || !other.m_certificate) return false;
  return m_certificate->same_issuer_and_serial(*other.m_certificate);
}

int TLECertificateEntry::ListValidCertificates(TLEStoreSelection selection,
                                               std::vector<TLECertificateEntry>& entries) {
  using List = int (pki::CertificateDB::*)(const pki::ByteBuffer*, std::vector<pki::Certificate>&,
                                           const bool*, const int*);
  const List lists[] = {&pki::CertificateDB::getCertificateListFromMY,
                        &pki::CertificateDB::getCertificateListFromAddressBook,
                        &pki::CertificateDB::getCertificateListFromCA,
                        &pki::CertificateDB::getCertificateListFromROOT};
  for (int store = 0; store < 4; ++store) {
    // Each store has one byte of the selection, lowest first, and any nonzero bit selects it:
    // 0x00010001 reads MY and CA.
    if (((selection >> (8 * store)) & 0xFF) == 0) continue;
    pki::CertificateDB db;
    std::vector<pki::Certificate> certificates;
    (db.*lists[store])(nullptr, certificates, nullptr, nullptr);
    for (const pki::Certificate& certificate : certificates) {
      TLECertificateEntry entry(certificate.getBase64());
      if (!entry.GetText().empty() && !entry.IsExpired()) entries.push_back(std::move(entry));
    }
  }
  // Entries are appended, so the count includes what the caller's vector already held.
  return static_cast<int>(entries.size());
}

}  // namespace TLUI::NLogic

// Certificate entries and the listing of valid certificates over the fixture
// stores; validity in a pinned time zone.
#include <tlui/security/TLECertificateEntry.h>

#include "security/SecurityStores.h"

#include <fd/testsupport.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ctime>

namespace {

using namespace TLUI::NLogic;
using tlui_test::SecurityStores;

// Sets TZ for the lifetime of the object.
class ZoneScope {
 public:
  explicit ZoneScope(const char* zone) : m_saved(getenv("TZ") ? getenv("TZ") : "") {
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ZoneScope() {
    setenv("TZ", m_saved.c_str(), 1);
    tzset();
  }

 private:
  std::string m_saved;
};

std::vector<std::string> Subjects(const std::vector<TLECertificateEntry>& entries) {
  std::vector<std::string> names;
  for (const auto& entry : entries) names.push_back(entry.GetSubject());
  return names;
}

TEST(TLECertificateEntry, NamesAndEndOfValidityInLocalTime) {
  ZoneScope zone("JST-9");
  auto& stores = SecurityStores::Get();
  TLECertificateEntry entry(stores.Text("alice"));
  EXPECT_EQ(entry.GetText(), stores.Text("alice"));
  EXPECT_EQ(entry.GetIssuer(), "Fixture CA");
  EXPECT_EQ(entry.GetSubject(), "Alice");
  // openssl's end date, shifted to the pinned zone (UTC+9).
  std::string end = fd::test::openssl_x509(stores.Pem("alice"), "-enddate -dateopt iso_8601");
  std::tm tm{};
  strptime(end.substr(end.find('=') + 1).c_str(), "%Y-%m-%d %H:%M:%S", &tm);
  std::time_t local = timegm(&tm) + 9 * 3600;
  std::tm expected{};
  gmtime_r(&local, &expected);
  const TLESystemTime& until = entry.GetValidUntil();
  EXPECT_EQ(until.wYear, expected.tm_year + 1900);
  EXPECT_EQ(until.wMonth, expected.tm_mon + 1);
  EXPECT_EQ(until.wDay, expected.tm_mday);
  EXPECT_EQ(until.wDayOfWeek, expected.tm_wday);
  EXPECT_EQ(until.wHour, expected.tm_hour);
  EXPECT_EQ(until.wMinute, expected.tm_min);
  EXPECT_EQ(until.wSecond, expected.tm_sec);
  EXPECT_FALSE(entry.IsExpired());
}

TEST(TLECertificateEntry, TextWithoutCertificateGivesAnEmptyEntry) {
  for (std::string text : {std::string(), std::string("not base64 at all"), std::string("QUJDRA==")}) {
    TLECertificateEntry entry(text);
    EXPECT_EQ(entry.GetText(), "");
    EXPECT_EQ(entry.GetIssuer(), "");
    EXPECT_EQ(entry.GetSubject(), "");
    EXPECT_FALSE(entry.HasCertificate());
  }
}

TEST(TLECertificateEntry, SameCertificate) {
  auto& stores = SecurityStores::Get();
  TLECertificateEntry alice(stores.Text("alice")), bob(stores.Text("bob")), empty, junk("x");
  EXPECT_TRUE(empty.IsSameCertificate(junk));
  EXPECT_FALSE(empty.IsSameCertificate(alice));
  EXPECT_FALSE(alice.IsSameCertificate(empty));
  EXPECT_FALSE(alice.IsSameCertificate(bob));
  EXPECT_TRUE(alice.IsSameCertificate(TLECertificateEntry(stores.Text("alice"))));
}

TEST(TLECertificateEntry, ListValidCertificatesBySelectionBytes) {
  SecurityStores::Get();
  struct Case {
    TLEStoreSelection selection;
    std::vector<std::string> subjects;
  };
  // The address book leaves out the expired certificate; one not yet valid is
  // listed (only the end of validity counts).
  const Case cases[] = {
      {0x00000001, {"Me"}},
      {257, {"Me", "Alice", "Bob", "Future", "Carol"}},
      {0x00010000, {"Fixture CA", "No Constraints", "Old CA"}},
      {0x01000000, {"Fixture CA"}},
      {0x01000100, {"Alice", "Bob", "Future", "Carol", "Fixture CA"}},
      {0x000000FE, {"Me"}},
      {0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selection);
    std::vector<TLECertificateEntry> entries;
    entries.emplace_back();  // appended to, not replaced
    EXPECT_EQ(TLECertificateEntry::ListValidCertificates(c.selection, entries),
              static_cast<int>(c.subjects.size()) + 1);
    entries.erase(entries.begin());
    EXPECT_EQ(Subjects(entries), c.subjects);
  }
}

TEST(TLECertificateEntry, EndingInAMinuteIsListedEndedAMinuteAgoIsNot) {
  ZoneScope zone("JST-9");
  auto& stores = SecurityStores::Get();
  fd::test::TempDir root("pkiminute");
  std::filesystem::create_directories(root.file("MY"));
  auto soon = fd::test::cert_for("/CN=Soon");
  soon.not_after = 60;
  auto gone = fd::test::cert_for("/CN=Gone");
  gone.not_after = -60;
  stores.Factory().issue(soon, root.file("MY/soon.pem"), root.file("MY/soon.key"));
  stores.Factory().issue(gone, root.file("MY/gone.pem"), root.file("MY/gone.key"));
  std::string saved = getenv("FLEETDESK_CERTSTORE");
  setenv("FLEETDESK_CERTSTORE", root.path().c_str(), 1);
  std::vector<TLECertificateEntry> entries;
  TLECertificateEntry::ListValidCertificates(1, entries);
  setenv("FLEETDESK_CERTSTORE", saved.c_str(), 1);
  EXPECT_EQ(Subjects(entries), (std::vector<std::string>{"Soon"}));
}

}  // namespace

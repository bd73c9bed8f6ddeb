/*
 * Checks the table that ties numeric identifiers to keywords and display texts, and the lookups in
 * both directions that TLAttributeMetaImpl offers. Keywords repeat, so going from text to
 * identifier also takes an occurrence number. Numbers from -65536 to 65535 stand for themselves. A
 * lookup that finds nothing returns a fixed answer, 70000 or an empty text, and leaves a line in
 * the TLCoreDebug log.
 */
#include "TLAttributeMetaImpl.h"
#include "TLOIDTable.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace TLCore {
namespace {

using Meta = TLAttributeMetaImpl;

TEST(OIDTable, HoldsTheWholeTable) {
  const TLOIDTable& table = TLOIDTable::Instance();
  ASSERT_EQ(table.Size(), 375u);
  std::map<std::string, int> perKeyword;
  // Starting at 0 and asking for a strictly larger id each time proves that the entries are sorted
  // and that no id occurs twice.
  int previous = 0;
  for (const auto& entry : table.Entries()) {
    EXPECT_GT(entry.id, previous);
    previous = entry.id;
    EXPECT_GE(entry.id, eOIDFirst);
    EXPECT_LE(entry.id, eOIDLast);
    ++perKeyword[entry.keyword];
    // Every display text resolves: the display-string module knows them all.
    EXPECT_NE(entry.display, "?????") << entry.id;
    EXPECT_FALSE(entry.display.empty()) << entry.id;
  }
  int shared = 0;
  // Each comparison adds 1 or 0, so this counts the keywords that occur more than once, not the
  // rows behind them: "Auto" with its 7 rows adds 1.
  for (const auto& [keyword, count] : perKeyword) shared += count > 1;
  EXPECT_EQ(shared, 61);
  EXPECT_EQ(perKeyword["Auto"], 7);
  EXPECT_EQ(perKeyword["None"], 6);
  EXPECT_EQ(perKeyword["Mixed"], 7);
  EXPECT_EQ(perKeyword["**********"], 21);
}

TEST(OIDTable, FixedDisplayTextsAreTheKeywords) {
  std::size_t count = 0;
  const TLOIDTable::Row* rows = TLOIDTable::Rows(count);
  int fixed = 0;
  for (std::size_t i = 0; i < count; ++i) {
    // A null fixedDisplay means the row brings no display text of its own, so there is nothing to
    // compare with its keyword.
    if (!rows[i].fixedDisplay) continue;
    ++fixed;
    EXPECT_STREQ(rows[i].fixedDisplay, rows[i].keyword);
    EXPECT_STREQ(Meta::OIDToDisplayString(static_cast<TLOIDs>(rows[i].id)), rows[i].keyword);
  }
  EXPECT_EQ(fixed, 15);
}

// The second argument is a zero-based occurrence: seven rows hold "Auto", so 0 to 6 find one and 7
// gives 70000. 4294967297 is 2^32 + 1 and would turn into 1 if cut to 32 bits, so the range has to
// be checked before narrowing.
TEST(OIDTable, StringToOIDCases) {
  struct Case {
    const char* text;
    int n;
    int expected;
  } cases[] = {
      {"Auto", 0, 70901}, {"Auto", 1, 71201}, {"Auto", 2, 71240}, {"Auto", 3, 71320},
      {"Auto", 4, 71330}, {"Auto", 5, 75001}, {"Auto", 6, 75251}, {"Auto", 7, 70000},
      {"JIS-B6SEF", 0, 70912}, {"JIS-B6SEF", 1, 71362}, {"JIS-B6SEF", 2, 70000},
      {"-60", 0, -60},         // a plain number, not the darkness keyword 71519
      {"100", 3, 100},         // numbers ignore the occurrence
      {"65535", 0, 65535},     {"-65536", 0, -65536},
      {"70011", 0, 70000},     // a number outside the plain range is no keyword either
      {"65536", 0, 70000},     {"4294967297", 0, 70000},
      {"007", 0, 70000},       {"", 0, 70000},
      {"auto", 0, 70000},      // exact case
      {"Overwrite", 0, 70011}, {"Holizontal", 0, 75054}, {"Rigth", 0, 75204},
      {"jt:Method", 1, 74004}, {"Auto", -1, 70000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Meta::StringToOID(c.text, c.n), c.expected) << c.text << " #" << c.n;
  }
  EXPECT_EQ(Meta::StringToOID(nullptr, 0), eOIDNone);
}

// 70020 and 70022 share the keyword "true", which is why the way back needs an occurrence. 65536
// lies one past the plain range and gives an empty text instead of its digits.
TEST(OIDTable, OIDToStringCases) {
  struct Case {
    int id;
    const char* keyword;
  } cases[] = {
      {42, "42"},          {-65536, "-65536"}, {70107, "Paperlyn"}, {70020, "true"},
      {70022, "true"},     {71141, ""},        {70000, ""},         {65536, ""},
      {77129, "Failed"},   {70201, "jt:TransmissionMode"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(Meta::OIDToString(static_cast<TLOIDs>(c.id)), c.keyword) << c.id;
  }
  EXPECT_STREQ(Meta::OIDToDisplayString(static_cast<TLOIDs>(42)), "42");
  EXPECT_STREQ(Meta::OIDToDisplayString(static_cast<TLOIDs>(70020)), "true");
  EXPECT_STREQ(Meta::OIDToDisplayString(static_cast<TLOIDs>(71141)), "");
  // Pairs that share a keyword differ in display text.
  EXPECT_STRNE(Meta::OIDToDisplayString(static_cast<TLOIDs>(70022)),
               Meta::OIDToDisplayString(static_cast<TLOIDs>(70024)));
}

TEST(OIDTable, FailedLookupsAreLogged) {
  std::string folder = tltest::TempFolder();
  std::string path = folder + "/oid.csv";
  ASSERT_TRUE(TLCoreDebug::OpenLogFile(path.c_str()));
  Meta::StringToOID("NoSuchKeyword", 1);
  Meta::OIDToString(static_cast<TLOIDs>(71141));
  Meta::OIDToDisplayString(static_cast<TLOIDs>(71142));
  // The log is closed before it is read back, so that its lines are complete in the file.
  TLCoreDebug::CloseLogFile();
  std::string log = tltest::ReadAll(path);
  // The log counts occurrences from 1: the argument 1 appears as "2個目".
  EXPECT_NE(log.find("Info, 文字列に対応するOIDが見つからない [NoSuchKeyword  2個目], "
                     "TLAttributeMetaImpl::StringToOID()"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Error, OIDに対応する文字列が見つからない [71141]"), std::string::npos);
  EXPECT_NE(log.find("Error, OIDに対応する表示文字列が見つからない [71142]"), std::string::npos);
}

}  // namespace
}  // namespace TLCore

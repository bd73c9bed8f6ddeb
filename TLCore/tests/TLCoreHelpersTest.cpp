#include "TLCoreHelpers.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <list>
#include <regex>

namespace TLCore {
namespace {

TEST(StringToInt, CaseTable) {
  struct Case {
    const char* text;
    bool ok;
    int value;
  } cases[] = {
      {"0", true, 0},
      {"-0", true, 0},
      {"42", true, 42},
      {"-17", true, -17},
      {"2147483647", true, INT_MAX},
      {"-2147483648", true, INT_MIN},
      {"007", false, 0},
      {"12a", false, 0},
      {"", false, 0},
      {"-", false, 0},
      {" 5", false, 0},
      {"+5", false, 0},
      // Out of the 32-bit range: refused, never cut to the low 32 bits.
      {"4294967297", false, 0},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"99999999999999999999999", false, 0},
  };
  for (const Case& c : cases) {
    int out = 12345;
    EXPECT_EQ(StringToInt(c.text, out), c.ok) << c.text;
    EXPECT_EQ(out, c.ok ? c.value : 12345) << c.text;
  }
  int out = 1;
  EXPECT_FALSE(StringToInt(nullptr, out));
}

class ZoneTest : public ::testing::Test {
 protected:
  void UseZone(const char* tz) {
    setenv("TZ", tz, 1);
    tzset();
  }
  void TearDown() override { UseZone("UTC"); }
};

// POSIX zone rules, so the tests need no time-zone database.
constexpr const char* kTokyo = "JST-9";
constexpr const char* kNewYork = "EST5EDT,M3.2.0,M11.1.0";

TEST_F(ZoneTest, StringToTimeHonoursTheWrittenOffset) {
  // 2007-07-24 01:20:30 UTC, written in three zones: one moment.
  const time_t expected = 1185240030;
  for (const char* tz : {kTokyo, kNewYork}) {
    UseZone(tz);
    EXPECT_EQ(StringToTime("2007-07-24T10:20:30+09:00"), expected) << tz;
    EXPECT_EQ(StringToTime("2007-07-23T21:20:30-04:00"), expected) << tz;
    EXPECT_EQ(StringToTime("2007-07-24T01:20:30+00:00"), expected) << tz;
  }
  // In the zone of the text the moment equals the local reading.
  UseZone(kTokyo);
  std::tm local{};
  local.tm_year = 107;
  local.tm_mon = 6;
  local.tm_mday = 24;
  local.tm_hour = 10;
  local.tm_min = 20;
  local.tm_sec = 30;
  local.tm_isdst = -1;
  EXPECT_EQ(StringToTime("2007-07-24T10:20:30+09:00"), mktime(&local));
}

TEST_F(ZoneTest, StringToTimeRefusesTextsWithoutAZone) {
  for (const char* text : {"", "2007-07-24", "2007-07-24T10:20:30Z", "2007-07-24T10:20:30",
                           "2007-07-24T10:20:30+9", "2007-07-24T10:20:30+25:00"}) {
    EXPECT_EQ(StringToTime(text), 0) << text;
  }
  EXPECT_EQ(StringToTime(nullptr), 0);
}

TEST_F(ZoneTest, TimeToStringWritesTheOffsetOfThatMoment) {
  UseZone(kNewYork);
  // Summer: daylight saving time, -04:00; winter: standard time, -05:00.
  EXPECT_STREQ(TimeToString(1185240030), "2007-07-23T21:20:30-04:00");
  EXPECT_STREQ(TimeToString(1168000000), "2007-01-05T07:26:40-05:00");
  UseZone(kTokyo);
  EXPECT_STREQ(TimeToString(1185240030), "2007-07-24T10:20:30+09:00");
  UseZone("UTC");
  EXPECT_STREQ(TimeToString(0), "1970-01-01T00:00:00+00:00");
}

TEST_F(ZoneTest, TimeTextsRoundTrip) {
  for (const char* tz : {kTokyo, kNewYork}) {
    UseZone(tz);
    for (time_t t : {time_t{1185240030}, time_t{1168000000}, time_t{1700000000}}) {
      std::string text = TimeToString(t);
      EXPECT_EQ(StringToTime(text.c_str()), t) << tz << " " << text;
    }
  }
}

TEST(EscapeXmlText, CaseTable) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"a<b>c", "a&lt;b&gt;c"},
      {"x & y", "x &amp; y"},
      {"say \"hi\"", "say &quot;hi&quot;"},
      {"it's", "it's"},
      {"&amp;", "&amp;amp;"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_STREQ(EscapeXmlText(c.in), c.out) << c.in;
  EXPECT_STREQ(EscapeXmlText(nullptr), "");
}

TEST(UniqueKeywordText, PrefixAndThirtyTwoHexDigitsEachTimeNew) {
  std::string a = UniqueKeywordText();
  std::string b = UniqueKeywordText();
  EXPECT_TRUE(std::regex_match(a, std::regex("_ID4R_[0-9A-F]{32}"))) << a;
  EXPECT_NE(a, b);
}

TEST(AdvanceChecked, StopsAtTheEnd) {
  std::list<int> values{1, 2, 3};
  EXPECT_EQ(*AdvanceChecked(values.begin(), values.end(), 2), 3);
  EXPECT_EQ(AdvanceChecked(values.begin(), values.end(), 3), values.end());
  EXPECT_EQ(AdvanceChecked(values.begin(), values.end(), 10), values.end());
}

TEST(LogSafeValue, MasksSecretsAndUrlPasswords) {
  struct Case {
    int id;
    const char* in;
    const char* out;
  } cases[] = {
      {70003, "s3cret", "********"},
      {73101, "1234", "********"},
      {77131, "QUJD", "********"},
      {70003, "", ""},
      {72001, "ftp://bob:pw@host:21/dir", "ftp://bob:********@host:21/dir"},
      {72001, "ftp://bob@host/dir", "ftp://bob@host/dir"},
      {72001, "ftp://host/a:b@c", "ftp://host/a:b@c"},
      {72001, "smb://dom;bob:p@ss@srv/share", "smb://dom;bob:********@srv/share"},
      {70011, "Overwrite", "Overwrite"},
  };
  for (const Case& c : cases) EXPECT_EQ(LogSafeValue(c.id, c.in), c.out) << c.in;
}

}  // namespace
}  // namespace TLCore

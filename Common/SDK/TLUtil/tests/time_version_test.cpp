// Date-time texts of the header in two zones, and dotted version comparison.
#include "TLTime.h"
#include "log_capture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// Pins the process's time zone for one test.
class ZoneScope {
 public:
  explicit ZoneScope(const char* zone) {
    const char* old = std::getenv("TZ");
    // An unset TZ and an empty one are different states, so the flag is kept apart from the text.
    had_ = old != nullptr;
    // The value is copied because the setenv below may invalidate the pointer that getenv
    // returned.
    if (had_) old_ = old;
    setenv("TZ", zone, 1);
    // Makes the C library take up the new TZ value; the destructor does the same after restoring
    // the old one.
    tzset();
  }
  ~ZoneScope() {
    if (had_) {
      setenv("TZ", old_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  bool had_ = false;
  std::string old_;
};

// 2007-07-24T01:11:12Z and 2007-01-24T01:11:12Z as C time values.
constexpr long kSummer = 1185239472L;
// The two values lie exactly 181 days apart, at the same UTC time of day, so their local texts
// differ in clock time only through summer time.
constexpr long kWinter = 1169601072L;

TEST(TimeText, ReadingHonoursTheZoneOffset) {
  struct Case {
    const char* text;
    long expected;
  };
  // The offset is subtracted to reach UTC: 10:11:12 less 9 hours is 01:11:12, 06:41:12 less 5:30
  // is the same, and 20:11:12 on the 23rd plus 5 hours falls on the 24th.
  const Case cases[] = {
      {"2007-07-24T10:11:12+09:00", kSummer},
      {"2007-07-23T20:11:12-05:00", kSummer},
      {"2007-07-24T01:11:12Z", kSummer},
      {"2007-07-24T01:11:12+00:00", kSummer},
      {"2007-07-24T06:41:12+05:30", kSummer},
  };
  // The result does not depend on the zone of the machine.
  for (const char* zone : {"Asia/Tokyo", "America/New_York"}) {
    ZoneScope scope(zone);
    for (const Case& c : cases) EXPECT_EQ(tlu::StringToTime(c.text), c.expected) << zone << " " << c.text;
  }
}

TEST(TimeText, UnreadableTextsGiveZeroAndAWarning) {
  LogCapture log;
  struct Case {
    const char* text;
    const char* record;
  };
  // The entries fail at successive stages: no text, no "T", no sign, bad offset digits. In the
  // fourth text the hyphens of the date do not count as a sign, so only what follows the "T" may
  // supply it.
  const Case cases[] = {
      {nullptr, "Warning, Invalid string, StringToTime()"},
      {"", "Warning, Invalid string, StringToTime()"},
      {"2007-07-24 10:11:12", "Fail to find character 'T' [2007-07-24 10:11:12]"},
      {"2007-07-24T10:11:12", "Fail to find character '+/-' [2007-07-24T10:11:12]"},
      {"2007-07-24T10:11:12+9x", "Invalid zone offset [2007-07-24T10:11:12+9x]"},
  };
  for (const Case& c : cases) {
    // Zero is also the time value of 1970-01-01T00:00:00Z, so the return value alone does not tell
    // a failure from that moment.
    EXPECT_EQ(tlu::StringToTime(c.text), 0) << (c.text ? c.text : "null");
    EXPECT_TRUE(log.has(c.record)) << c.record;
  }
}

TEST(TimeText, WritingUsesTheOffsetInForceIncludingSummerTime) {
  struct Case {
    const char* zone;
    long value;
    const char* expected;
  };
  // New York shows the change of offset: 01:11:12 UTC is 21:11:12 the day before at -04:00 in
  // July, but 20:11:12 at -05:00 in January.
  const Case cases[] = {
      {"Asia/Tokyo", kSummer, "2007-07-24T10:11:12+09:00"},
      {"Asia/Tokyo", kWinter, "2007-01-24T10:11:12+09:00"},
      {"America/New_York", kSummer, "2007-07-23T21:11:12-04:00"},
      {"America/New_York", kWinter, "2007-01-23T20:11:12-05:00"},
      {"UTC", kSummer, "2007-07-24T01:11:12+00:00"},
  };
  for (const Case& c : cases) {
    ZoneScope scope(c.zone);
    const std::string text = tlu::TimeToString(c.value);
    EXPECT_EQ(text, c.expected) << c.zone;
    // The text carries its own offset, so reading it back gives the original value in either
    // season.
    EXPECT_EQ(tlu::StringToTime(text.c_str()), c.value) << c.zone << ": round trip";
  }
}

TEST(VersionText, ComparesPartByPartOverCommonPositions) {
  struct Case {
    const char* a;
    const char* b;
    int expected;
  };
  // Parts compare as numbers, so 10 is above 9, and only positions present in both texts count.
  // Equality therefore does not carry over: 3.0 equals both 3.0.3 and 3.0.4, yet those two differ,
  // which makes the function unfit as a sort order. An invalid first text gives -1 and an invalid
  // second one gives 1. The 30-digit parts exceed 64 bits and must still differ by their last
  // digit.
  const Case cases[] = {
      {"3.0.3", "3.0.4", -1},
      {"3.0", "3.0.4", 0},
      {"3.1", "3.0.4", 1},
      {"3.0.4", "3.0.4", 0},
      {"10.0", "9.9", 1},
      {"3..4", "3.0.4", 0},       // an empty part counts as 0
      {"3.0.", "3.0", 0},         // a trailing "." adds no part
      {"003.1", "3.1", 0},
      {"", "3.0.4", -1},
      {nullptr, "3.0.4", -1},
      {"3.0.4", "3.a", 1},
      {"3.0.4", nullptr, 1},
      {"x", "y", -1},             // the first invalid text decides
      {"123456789012345678901234567890.1", "123456789012345678901234567891", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tlu::CompareVersion(c.a, c.b), c.expected)
        << (c.a ? c.a : "null") << " vs " << (c.b ? c.b : "null");
  }
}

}  // namespace

// OLE dates, their written form and the user's locale.
#include <fd/locale_time.h>
#include <fd/testsupport/locales.h>
#include <mfcstd/COleDateTime.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace mfcstd;

namespace {

// An empty path means that the locale could not be made, and the test that needs it is then
// skipped.
std::string german_locale_path() {
  return fd::test::compiled_locale("de_DE.UTF-8", std::string(FD_TEST_BINARY_DIR) + "/locales");
}

}  // namespace

// Day 0 is 1899/12/30. The fraction is the time of day even for negative values: -1.25 is one day
// back, then a quarter day forward, so 1899/12/29 06:00 and not 18:00 the day before.
TEST(OleDate, KnownDays) {
  struct Case {
    double value;
    const char* written;
    int weekday;  // 1 Sunday
  } cases[] = {
      {0.0, "1899/12/30 00:00:00", 7},
      {1.0, "1899/12/31 00:00:00", 1},
      {2.0, "1900/01/01 00:00:00", 2},
      {-1.25, "1899/12/29 06:00:00", 6},
      {36526.0, "2000/01/01 00:00:00", 7},
      {45000.5, "2023/03/15 12:00:00", 4},
      {36525.99998842592, "1999/12/31 23:59:59", 6},
      {36525.9999999, "2000/01/01 00:00:00", 7},  // rounds to the nearest second
      {2958465.0, "9999/12/31 00:00:00", 6},
      {-657434.0, "100/01/01 00:00:00", 6},  // strftime writes the year unpadded
  };
  for (const auto& c : cases) {
    COleDateTime t(c.value);
    EXPECT_EQ(t.GetStatus(), COleDateTime::valid) << c.value;
    EXPECT_EQ(t.Format("%Y/%m/%d %H:%M:%S"), c.written) << c.value;
    EXPECT_EQ(t.GetDayOfWeek(), c.weekday) << c.value;
  }
  COleDateTime built(2026, 12, 17, 14, 5, 9);
  // 14:05:09 is 50709 seconds, and 50709 / 86400 gives the fraction .586909722. The tolerance of
  // 1e-9 days is under a tenth of a millisecond.
  EXPECT_NEAR(static_cast<double>(built), 46373.586909722224, 1e-9);
  EXPECT_EQ(built.GetYear(), 2026);
  EXPECT_EQ(built.GetSecond(), 9);
  // The day of the year counts from 1: 334 days before December plus 17.
  EXPECT_EQ(built.GetDayOfYear(), 351);

  // 2026 is not a leap year. An invalid date answers -1 for its fields and formats to an empty
  // text.
  COleDateTime bad(2026, 2, 29, 0, 0, 0);
  EXPECT_EQ(bad.GetStatus(), COleDateTime::invalid);
  EXPECT_EQ(bad.GetYear(), -1);
  EXPECT_EQ(bad.Format("%Y"), "");
  // Far past 2958465, the number of 9999/12/31.
  EXPECT_EQ(COleDateTime(1e9).GetStatus(), COleDateTime::invalid);
  EXPECT_EQ(COleDateTime().SetTime(25, 0, 0), 1);
}

// Covers the fixed form with blanks around it and with parts left out. A missing time reads as
// midnight and a missing date as day 0, while a flag for one part refuses text that holds both.
TEST(OleDate, WrittenFormReadsInEveryLocale) {
  COleDateTime t;
  ASSERT_TRUE(t.ParseDateTime("2026/12/17 14:05:09"));
  EXPECT_NEAR(t.m_dt, 46373.586909722224, 1e-9);
  struct Case {
    const char* text;
    unsigned long flags;
    bool ok;
    const char* written;
  } cases[] = {
      {"  2026/12/17 14:05:09 ", 0, true, "2026/12/17 14:05:09"},
      {"2026/12/17", 0, true, "2026/12/17 00:00:00"},
      {"14:05:09", 0, true, "1899/12/30 14:05:09"},
      {"2026/12/17 14:05", 0, true, "2026/12/17 14:05:00"},
      {"2026/12/17", VAR_DATEVALUEONLY, true, "2026/12/17 00:00:00"},
      {"14:05:09", VAR_TIMEVALUEONLY, true, "1899/12/30 14:05:09"},
      {"2026/12/17 14:05:09", VAR_DATEVALUEONLY, false, ""},
      {"2026/02/30 00:00:00", 0, false, ""},
      {"2026/12/17 14:05:09 trailing", 0, false, ""},
      {"", 0, false, ""},
      {"yesterday", 0, false, ""},
  };
  for (const auto& c : cases) {
    // Starts from a valid, non-zero date so that a failed parse must be seen to clear the old
    // value as well as the status.
    COleDateTime d(5.0);
    EXPECT_EQ(d.ParseDateTime(c.text, c.flags), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(d.Format("%Y/%m/%d %H:%M:%S"), c.written) << c.text;
    } else {
      EXPECT_EQ(d.GetStatus(), COleDateTime::invalid) << c.text;
      EXPECT_EQ(d.m_dt, 0.0);
    }
  }
}

TEST(OleDate, UserLocaleFormsAndRoundTrip) {
  std::string locpath = german_locale_path();
  if (locpath.empty()) GTEST_SKIP() << "the de_DE locale cannot be made here (locale sources missing)";
  // A full date and time, a time on day 0, a bare midnight, a negative value with a fraction, and
  // the last second of 1999.
  const double values[] = {46373.586909722224, 0.5, 2.0, -1.25, 36525.99998842592};
  for (const char* locale : {"C", "de_DE.UTF-8"}) {
    // Must live through the whole loop body, since both writing and reading depend on the locale
    // in force.
    fd::test::ScopedLocale scoped(locpath, locale);
    for (double v : values) {
      COleDateTime t(v);
      // The written form reads back to the same second in either locale.
      COleDateTime back;
      ASSERT_TRUE(back.ParseDateTime(t.Format("%Y/%m/%d %H:%M:%S"))) << locale;
      EXPECT_EQ(back.Format("%Y/%m/%d %H:%M:%S"), t.Format("%Y/%m/%d %H:%M:%S"));
      // Text holds whole seconds, so a value may move by up to half a second, which is 0.5 / 86400
      // of a day.
      EXPECT_NEAR(back.m_dt, v, 0.5 / 86400) << locale << " " << v;
      // So does the user's own form.
      COleDateTime shown;
      // The values around 1899 come back only if the user's form carries a four-digit year, as the
      // German one below does.
      ASSERT_TRUE(shown.ParseDateTime(t.Format())) << locale << " " << t.Format().GetString();
      EXPECT_NEAR(shown.m_dt, v, 0.5 / 86400) << locale;
    }
  }
  COleDateTime t(2026, 12, 17, 14, 5, 9);
  {
    // The inner block ends the German locale before the C locale is set for the checks after it.
    fd::test::ScopedLocale german(locpath, "de_DE.UTF-8");
    EXPECT_EQ(t.Format(), "17.12.2026 14:05:09");
    EXPECT_EQ(t.Format(VAR_DATEVALUEONLY), "17.12.2026");
    EXPECT_EQ(t.Format(VAR_TIMEVALUEONLY), "14:05:09");
    COleDateTime g;
    EXPECT_TRUE(g.ParseDateTime("17.12.2026 14:05:09"));
    EXPECT_EQ(g, t);
  }
  fd::test::ScopedLocale c_locale(locpath, "C");
  EXPECT_EQ(t.Format(), "2026/12/17 14:05:09");
  EXPECT_EQ(t.Format(VAR_DATEVALUEONLY), "2026/12/17");
  COleDateTime g;
  // Day-first text with dots matches neither the fixed form nor the C locale's patterns, so only a
  // German user can enter it.
  EXPECT_FALSE(g.ParseDateTime("17.12.2026 14:05:09"));
}

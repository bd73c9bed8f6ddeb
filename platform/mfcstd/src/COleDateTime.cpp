/*
 * Converts between OLE day counts and broken-down times by way of a third scale, days since
 * 1970-01-01, on which the calendar arithmetic runs. DateFromTm and TmFromDate do the work in the
 * two directions, with kEpochOffset linking the scales. SetDateTime and ParseDateTime go through
 * DateFromTm and record the outcome in m_status. The part getters and both Format methods go
 * through GetAsTm, which answers only while that status is valid. Text in the user's locale is
 * left to fd::locale_time.
 */
#include "mfcstd/COleDateTime.h"

#include "fd/locale_time.h"

#include <cmath>
#include <ctime>

namespace mfcstd {

namespace {

constexpr double kMinDate = -657434.0;   // 0100-01-01
// The fraction is about 86399.14 seconds, so the largest accepted value still rounds to 23:59:59
// and not to midnight of the year 10000.
constexpr double kMaxDate = 2958465.99999;  // 9999-12-31 23:59:59
constexpr long kSecondsPerDay = 86400;

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
long days_from_civil(long y, unsigned m, unsigned d) {
  // Years are counted from March, so January and February belong to the year before and the leap
  // day comes last. For 1899-12-30, era is 4, yoe 299, doy 304 and doe 109511, which gives -25569.
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long>(doe) - 719468;
}

void civil_from_days(long z, long& y, unsigned& m, unsigned& d) {
  z += 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // The corrections take out the leap days gathered so far, so that the division by 365 yields
  // whole years. For day 0, doe is 135080, yoe 369 and doy 306; mp is then 10, which means 1
  // January, and the last step moves 1969 on to 1970.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}

// This is -25569: subtracting it turns days since 1970 into OLE days, adding it turns them back.
const long kEpochOffset = days_from_civil(1899, 12, 30);

// NaN and infinities must be refused before TmFromDate casts the value to long, which is undefined
// for them.
bool in_range(double value) { return std::isfinite(value) && value >= kMinDate && value <= kMaxDate + 1e-9; }

}  // namespace

bool COleDateTime::DateFromTm(const std::tm& t, DATE& out) {
  const int year = t.tm_year + 1900;
  const int month = t.tm_mon + 1;
  if (year < 100 || year > 9999 || month < 1 || month > 12 || t.tm_mday < 1 || t.tm_hour < 0 || t.tm_hour > 23 ||
      t.tm_min < 0 || t.tm_min > 59 || t.tm_sec < 0 || t.tm_sec > 59)
    return false;
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // days_from_civil does not check the day: it would turn 30 February into a day in March.
  if (t.tm_mday > kDays[month - 1] + (month == 2 && leap ? 1 : 0)) return false;
  const long days = days_from_civil(year, static_cast<unsigned>(month), static_cast<unsigned>(t.tm_mday)) - kEpochOffset;
  const double time = (t.tm_hour * 3600.0 + t.tm_min * 60.0 + t.tm_sec) / kSecondsPerDay;
  // Before day 0 the time moves the value away from zero. 29 December 1899 06:00 has days -1 and
  // time 0.25, hence -1.25; adding would give -0.75, which reads back as 18:00 on 30 December.
  out = days >= 0 ? static_cast<double>(days) + time : static_cast<double>(days) - time;
  return true;
}

bool COleDateTime::TmFromDate(DATE value, std::tm& out) {
  if (!in_range(value)) return false;
  // Truncation, not floor, undoes the sign rule of DateFromTm: -1.25 gives day -1 and 0.25 of a
  // day, 21600 seconds or 06:00.
  long days = static_cast<long>(value);  // towards zero
  long seconds = std::lround(std::fabs(value - static_cast<double>(days)) * kSecondsPerDay);
  if (seconds >= kSecondsPerDay) {
    seconds -= kSecondsPerDay;
    days += value >= 0 ? 1 : -1;
  }
  long y;
  unsigned m, d;
  civil_from_days(days + kEpochOffset, y, m, d);
  std::tm t{};
  t.tm_year = static_cast<int>(y - 1900);
  t.tm_mon = static_cast<int>(m) - 1;
  t.tm_mday = static_cast<int>(d);
  t.tm_hour = static_cast<int>(seconds / 3600);
  t.tm_min = static_cast<int>(seconds / 60 % 60);
  t.tm_sec = static_cast<int>(seconds % 60);
  // The remainder can be as low as -6 before 1970; adding 11 makes it positive and puts day 0 on
  // Thursday (11 % 7 = 4). For 30 December 1899 the remainder is -5, which gives 6, Saturday.
  t.tm_wday = static_cast<int>(((days + kEpochOffset) % 7 + 11) % 7);
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  static const int kBefore[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  t.tm_yday = kBefore[m - 1] + static_cast<int>(d) - 1 + (leap && m > 2 ? 1 : 0);
  t.tm_isdst = -1;
  out = t;
  return true;
}

// A value out of range stays in m_dt and is only marked invalid, whereas SetDateTime and
// ParseDateTime reset it to 0.0.
COleDateTime::COleDateTime(DATE value) : m_dt(value), m_status(in_range(value) ? valid : invalid) {}

COleDateTime::COleDateTime(int year, int month, int day, int hour, int minute, int second) {
  SetDateTime(year, month, day, hour, minute, second);
}

COleDateTime COleDateTime::GetCurrentTime() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  COleDateTime r;
  r.SetDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return r;
}

int COleDateTime::SetDateTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  // DateFromTm leaves m_dt alone when it fails, so without the reset the previous date would
  // remain.
  if (!DateFromTm(t, m_dt)) {
    m_dt = 0.0;
    m_status = invalid;
    return 1;
  }
  m_status = valid;
  return 0;
}

// The range is tested again because m_dt is public and SetStatus can mark any value valid.
bool COleDateTime::GetAsTm(std::tm& out) const { return m_status == valid && TmFromDate(m_dt, out); }

int COleDateTime::GetYear() const {
  std::tm t;
  return GetAsTm(t) ? t.tm_year + 1900 : -1;
}
int COleDateTime::GetMonth() const {
  std::tm t;
  return GetAsTm(t) ? t.tm_mon + 1 : -1;
}
int COleDateTime::GetDay() const {
  std::tm t;
  return GetAsTm(t) ? t.tm_mday : -1;
}
int COleDateTime::GetHour() const {
  std::tm t;
  return GetAsTm(t) ? t.tm_hour : -1;
}
int COleDateTime::GetMinute() const {
  std::tm t;
  return GetAsTm(t) ? t.tm_min : -1;
}
int COleDateTime::GetSecond() const {
  std::tm t;
  return GetAsTm(t) ? t.tm_sec : -1;
}
int COleDateTime::GetDayOfWeek() const {
  std::tm t;
  return GetAsTm(t) ? t.tm_wday + 1 : -1;
}
int COleDateTime::GetDayOfYear() const {
  std::tm t;
  return GetAsTm(t) ? t.tm_yday + 1 : -1;
}

CString COleDateTime::Format(const char* format) const {
  std::tm t;
  if (!format || !GetAsTm(t)) return CString();
  char buf[512];
  // strftime returns 0 when the result and its terminating zero do not fit the buffer, so the
  // caller then gets an empty text.
  size_t n = std::strftime(buf, sizeof buf, format, &t);
  return CString(buf, static_cast<int>(n));
}

CString COleDateTime::Format(unsigned long flags, unsigned long /*lcid*/) const {
  std::tm t;
  if (!GetAsTm(t)) return CString();
  fd::locale_time::Form form = fd::locale_time::Form::kDateTime;
  // The date flag wins when both flags are set.
  if (flags & VAR_DATEVALUEONLY) form = fd::locale_time::Form::kDate;
  else if (flags & VAR_TIMEVALUEONLY) form = fd::locale_time::Form::kTime;
  return CString(fd::locale_time::format(t, form));
}

bool COleDateTime::ParseDateTime(const char* text, unsigned long flags, unsigned long /*lcid*/) {
  fd::locale_time::Form form = fd::locale_time::Form::kDateTime;
  if (flags & VAR_DATEVALUEONLY) form = fd::locale_time::Form::kDate;
  else if (flags & VAR_TIMEVALUEONLY) form = fd::locale_time::Form::kTime;
  std::tm t{};
  // The order matters: null must be caught before the text becomes a string_view, and a text that
  // reads well can still be refused by DateFromTm, for instance for its year.
  if (!text || !fd::locale_time::parse(text, form, t) || !DateFromTm(t, m_dt)) {
    m_dt = 0.0;
    m_status = invalid;
    return false;
  }
  m_status = valid;
  return true;
}

}  // namespace mfcstd

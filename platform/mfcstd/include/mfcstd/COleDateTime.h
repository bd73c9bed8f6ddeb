// mfcstd::COleDateTime: a date and time held as an OLE Automation date, the
// value type of Time attributes.
//
// The value is a day count since 30 December 1899 00:00 with the time of day
// as fraction.  Before that day the fraction still counts forwards from the
// day's midnight: -1.25 is 29 December 1899 06:00.  Dates from the year 100
// to 9999 are valid; conversions round to the nearest second.  No time zone
// is involved: the value is a local date and time as written.
#pragma once

#include <fd_mfcstd_export.h>
#include <mfcstd/CString.h>

#include <ctime>

namespace mfcstd {

using DATE = double;

// Locale and flag words of the date and time conversions.
constexpr unsigned long LANG_USER_DEFAULT = 0x400;
constexpr unsigned long VAR_TIMEVALUEONLY = 0x1;
constexpr unsigned long VAR_DATEVALUEONLY = 0x2;

class FD_MFCSTD_EXPORT COleDateTime {
 public:
  enum DateTimeStatus { valid = 0, invalid = 1, null = 2 };

  COleDateTime() = default;
  COleDateTime(DATE value);  // NOLINT: implicit, as a DATE is one
  COleDateTime(int year, int month, int day, int hour, int minute, int second);

  static COleDateTime GetCurrentTime();

  DateTimeStatus GetStatus() const { return m_status; }
  void SetStatus(DateTimeStatus status) { m_status = status; }
  operator DATE() const { return m_dt; }  // NOLINT

  // 0 on success; 1 (and status invalid) for a date or time out of range.
  int SetDateTime(int year, int month, int day, int hour, int minute, int second);
  int SetDate(int year, int month, int day) { return SetDateTime(year, month, day, 0, 0, 0); }
  int SetTime(int hour, int minute, int second) { return SetDateTime(1899, 12, 30, hour, minute, second); }

  // Parts of the date; -1 when the value is not a valid date.
  int GetYear() const;
  int GetMonth() const;
  int GetDay() const;
  int GetHour() const;
  int GetMinute() const;
  int GetSecond() const;
  int GetDayOfWeek() const;  // 1 Sunday .. 7 Saturday
  int GetDayOfYear() const;  // 1 .. 366

  // The broken-down time of the value; false when it is not a valid date.
  bool GetAsTm(std::tm& out) const;

  // strftime codes ("%Y/%m/%d %H:%M:%S").  Empty for a value that is not valid.
  CString Format(const char* format) const;
  // The user's locale form (fd/locale_time.h): date and time, or with
  // VAR_DATEVALUEONLY the date, with VAR_TIMEVALUEONLY the time.
  CString Format(unsigned long flags = 0, unsigned long lcid = LANG_USER_DEFAULT) const;
  // Reads TEXT in the user's locale or the written form (fd/locale_time.h);
  // flags as for Format.  False, value 0.0 and status invalid when it does
  // not read.
  bool ParseDateTime(const char* text, unsigned long flags = 0, unsigned long lcid = LANG_USER_DEFAULT);

  bool operator==(const COleDateTime& other) const { return m_dt == other.m_dt; }
  bool operator!=(const COleDateTime& other) const { return m_dt != other.m_dt; }
  bool operator<(const COleDateTime& other) const { return m_dt < other.m_dt; }
  bool operator>(const COleDateTime& other) const { return m_dt > other.m_dt; }
  bool operator<=(const COleDateTime& other) const { return m_dt <= other.m_dt; }
  bool operator>=(const COleDateTime& other) const { return m_dt >= other.m_dt; }

  // Conversions between OLE dates and broken-down times.
  static bool DateFromTm(const std::tm& t, DATE& out);
  static bool TmFromDate(DATE value, std::tm& out);

  DATE m_dt = 0.0;
  DateTimeStatus m_status = valid;
};

}  // namespace mfcstd

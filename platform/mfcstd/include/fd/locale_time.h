// Dates and times as the user reads and writes them.
//
// format() writes a broken-down time in the user's locale (LC_ALL, LC_TIME,
// LANG, as the C library resolves them; a locale that is not installed counts
// as "C").  The "C" and "POSIX" locales write the product's own written form,
// "%Y/%m/%d %H:%M:%S" (date "%Y/%m/%d", time "%H:%M:%S"), so that no century
// is lost.
//
// parse() accepts the written form in every locale, then the user locale's
// date and time forms (%x, %X).  A date alone reads as midnight of that day,
// a time alone as that time on 30 December 1899 (the day 0 of OLE dates).
// The whole text must be read: leading and trailing blanks are allowed,
// anything else is not.
#pragma once

#include <fd_mfcstd_export.h>

#include <ctime>
#include <string>
#include <string_view>

namespace fd::locale_time {

enum class Form {
  kDateTime,  // date and time
  kDate,      // date only
  kTime,      // time of day only
};

// Formats T (tm_year, tm_mon, tm_mday, tm_hour, tm_min, tm_sec; tm_wday is
// taken as given) in FORM.
FD_MFCSTD_EXPORT std::string format(const std::tm& t, Form form);

// Reads TEXT into OUT (fields as for format; tm_wday and tm_yday are filled).
// FORM kDateTime accepts a date with or without time and a time alone; kDate
// only dates (a time part is refused), kTime only times.  False for any other
// text, OUT untouched.
FD_MFCSTD_EXPORT bool parse(std::string_view text, Form form, std::tm& out);

// The written form of T: "%Y/%m/%d %H:%M:%S" with a four-digit year.
FD_MFCSTD_EXPORT std::string written(const std::tm& t);

}  // namespace fd::locale_time

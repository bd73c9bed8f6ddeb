/*
 * Writes a broken-down time as text in the user's locale and reads such text back. Writing uses
 * one fixed year-first form when the environment names a C locale, and the locale's own date and
 * time patterns otherwise. Reading tries the fixed form first, in any locale, and only then the
 * locale's patterns; each try goes through read, valid and complete before the caller's result is
 * touched. The locale is looked up again on each call, so nothing is kept between calls.
 */
#include "fd/locale_time.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <time.h>

namespace fd::locale_time {

namespace {

// The user's time locale, made for one call; "C" when it cannot be made.
class UserLocale {
 public:
  UserLocale() {
    loc_ = ::newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
    // A locale that is named in the environment but not installed makes the first call fail; the C
    // locale then keeps the handle usable.
    if (!loc_) loc_ = ::newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(0));
  }
  ~UserLocale() {
    if (loc_) ::freelocale(loc_);
  }
  // The object owns its handle, so a copy would free it twice.
  UserLocale(const UserLocale&) = delete;
  UserLocale& operator=(const UserLocale&) = delete;
  locale_t get() const { return loc_; }

 private:
  locale_t loc_ = static_cast<locale_t>(0);
};

// Takes the variables in POSIX order of precedence; one that is set but empty counts as unset.
std::string user_locale_name() {
  for (const char* var : {"LC_ALL", "LC_TIME", "LANG"}) {
    const char* v = std::getenv(var);
    if (v && *v) return v;
  }
  return "C";
}

bool is_c_locale(const std::string& name) {
  // rfind with position 0 is a prefix test, so "C.UTF-8" counts as a C locale while "Custom" does
  // not.
  return name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0;
}

const char* pattern(Form form, bool c_locale) {
  if (c_locale) {
    switch (form) {
      case Form::kDate: return "%Y/%m/%d";
      case Form::kTime: return "%H:%M:%S";
      default: return "%Y/%m/%d %H:%M:%S";
    }
  }
  switch (form) {
    case Form::kDate: return "%x";
    case Form::kTime: return "%X";
    default: return "%x %X";
  }
}

bool only_blanks(const char* p) {
  while (*p == ' ' || *p == '\t') ++p;
  return *p == '\0';
}

// Reads the whole of TEXT with PATTERN; fields PATTERN leaves out keep the
// values of T.
bool read(const std::string& text, const char* pattern, locale_t loc, std::tm& t) {
  // The patterns passed with a null locale hold only numeric fields, so the process locale does
  // not matter to them.
  const char* end = loc ? ::strptime_l(text.c_str(), pattern, &t, loc) : ::strptime(text.c_str(), pattern, &t);
  // Unread text other than blanks fails: "%Y/%m/%d" on "2026/12/17 14:05" stops before the time
  // and is refused.
  return end && only_blanks(end);
}

bool valid(const std::tm& t) {
  // The month is checked first because it indexes kDays below. strptime checks the day only
  // against 31, so 2026/02/30 gets this far and fails against 28.
  if (t.tm_mon < 0 || t.tm_mon > 11 || t.tm_mday < 1 || t.tm_hour < 0 || t.tm_hour > 23 || t.tm_min < 0 ||
      t.tm_min > 59 || t.tm_sec < 0 || t.tm_sec > 59)
    return false;
  int year = t.tm_year + 1900;
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  int days = kDays[t.tm_mon] + (t.tm_mon == 1 && leap ? 1 : 0);
  return t.tm_mday <= days;
}

// Day of week and day of year from the date fields.
void complete(std::tm& t) {
  int y = t.tm_year + 1900;
  int m = t.tm_mon + 1;
  // Days since 1970-01-01 of the civil date (proleptic Gregorian).
  y -= m <= 2;
  // Taking 399 from a negative year makes the division round down instead of toward zero.
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  // Counts from 1 March so that the leap day falls at the end of the year. For 17 December the
  // month index is 9, (153 * 9 + 2) / 5 is 275, and the day number is 291.
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + t.tm_mday - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  long days = static_cast<long>(era) * 146097 + doe - 719468;
  // The 11 is Thursday's 4 plus 7, which keeps the sum positive for days before 1970: 1899/12/30
  // is day -25569, the remainder is -5, and the result is 6, Saturday.
  t.tm_wday = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  int year = t.tm_year + 1900;
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  static const int kBefore[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  t.tm_yday = kBefore[t.tm_mon] + t.tm_mday - 1 + (leap && t.tm_mon > 1 ? 1 : 0);
}

}  // namespace

std::string written(const std::tm& t) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                t.tm_hour, t.tm_min, t.tm_sec);
  return buf;
}

std::string format(const std::tm& t, Form form) {
  std::string name = user_locale_name();
  // The C locale's %x is month/day/two-digit year, which would lose the century, so C names get
  // the year-first form instead.
  if (is_c_locale(name)) {
    std::string all = written(t);
    if (form == Form::kDate) return all.substr(0, all.find(' '));
    if (form == Form::kTime) return all.substr(all.find(' ') + 1);
    return all;
  }
  UserLocale loc;
  char buf[256];
  size_t n = ::strftime_l(buf, sizeof buf, pattern(form, false), &t, loc.get());
  // strftime_l returns 0 when the text does not fit, which gives an empty string and not a cut
  // one.
  return std::string(buf, n);
}

bool parse(std::string_view text, Form form, std::tm& out) {
  std::string s(text);
  size_t first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return false;
  s.erase(0, first);

  // Each try starts from a fresh tm, so fields set by a pattern that failed halfway cannot reach
  // the next one, and OUT changes only on success.
  auto attempt = [&](const char* pat, locale_t loc, bool has_date, bool has_time) {
    std::tm t{};
    t.tm_year = -1;  // 1899 unless the text names a year
    t.tm_mon = 11;
    t.tm_mday = 30;
    t.tm_isdst = -1;
    if (!read(s, pat, loc, t)) return false;
    // Puts the base date 1899/12/30 back, whatever the pattern may have written to the date
    // fields.
    if (!has_date) {
      t.tm_year = -1;
      t.tm_mon = 11;
      t.tm_mday = 30;
    }
    if (!has_time) t.tm_hour = t.tm_min = t.tm_sec = 0;
    if (!valid(t)) return false;
    complete(t);
    out = t;
    return true;
  };

  // A kDateTime request also takes a date alone, at midnight, or a time alone, on the base date;
  // the other two forms take only their own part.
  const bool dates = form != Form::kTime;
  const bool times = form != Form::kDate;
  const bool both = form == Form::kDateTime;
  // The written form, in every locale.
  if (both && attempt("%Y/%m/%d %H:%M:%S", nullptr, true, true)) return true;
  if (both && attempt("%Y/%m/%d %H:%M", nullptr, true, true)) return true;
  if (dates && attempt("%Y/%m/%d", nullptr, true, false)) return true;
  if (times && attempt("%H:%M:%S", nullptr, false, true)) return true;
  if (times && attempt("%H:%M", nullptr, false, true)) return true;
  // The user's own forms.
  UserLocale loc;
  if (both && attempt("%x %X", loc.get(), true, true)) return true;
  if (both && attempt("%c", loc.get(), true, true)) return true;
  if (dates && attempt("%x", loc.get(), true, false)) return true;
  if (times && attempt("%X", loc.get(), false, true)) return true;
  return false;
}

}  // namespace fd::locale_time

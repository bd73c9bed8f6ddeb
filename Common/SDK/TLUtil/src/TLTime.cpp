#include "TLTime.h"

#include "TLLog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace tlu {
namespace {

// Splits text at sep into at most three decimal fields; missing fields keep
// the values they were given.  Each field uses its leading digits (none: 0).
void ReadFields(const std::string& text, char sep, int fields[3]) {
  size_t start = 0;
  for (int i = 0; i < 3 && start <= text.size(); ++i) {
    size_t end = text.find(sep, start);
    std::string part = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    fields[i] = std::atoi(part.c_str());
    if (end == std::string::npos) break;
    start = end + 1;
  }
}

bool AllDigits(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// "hh:mm" or "hh" after the sign, in seconds; -1 when it is not a zone offset.
long ReadOffset(const std::string& text) {
  size_t colon = text.find(':');
  std::string hours = text.substr(0, colon);
  std::string minutes = colon == std::string::npos ? "0" : text.substr(colon + 1);
  if (!AllDigits(hours) || !AllDigits(minutes) || hours.size() > 2 || minutes.size() > 2) return -1;
  int h = std::atoi(hours.c_str());
  int m = std::atoi(minutes.c_str());
  if (h > 23 || m > 59) return -1;
  return h * 3600L + m * 60L;
}

// The parts of a dotted version text as decimal digit strings without
// leading zeros; false when the text is not one.
bool ParseVersion(const char* text, std::vector<std::string>& parts) {
  if (!text || !*text) return false;
  std::string all = text;
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find('.', start);
    std::string part = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
    for (char c : part) {
      if (c < '0' || c > '9') return false;
    }
    size_t nonzero = part.find_first_not_of('0');
    parts.push_back(nonzero == std::string::npos ? std::string() : part.substr(nonzero));
    if (end == std::string::npos) break;
    start = end + 1;  // a trailing "." adds no part
  }
  return true;
}

// Numeric comparison of two digit strings without leading zeros; works for
// parts of any length.
int CompareNumber(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

long StringToTime(const char* text) {
  static const char* kFunction = "StringToTime()";
  if (!text || !*text) {
    TLU_LOG(eLogWarning, kFunction, "Invalid string");
    return 0;
  }
  const std::string all = text;
  size_t t = all.find('T');
  if (t == std::string::npos) {
    TLU_LOGF(eLogWarning, kFunction, "Fail to find character 'T' [%s]", text);
    return 0;
  }
  const std::string date = all.substr(0, t);
  const std::string rest = all.substr(t + 1);
  std::string clock;
  long offset = 0;
  if (!rest.empty() && rest.back() == 'Z') {
    clock = rest.substr(0, rest.size() - 1);
  } else {
    size_t sign = rest.find('+');
    if (sign == std::string::npos) sign = rest.find('-');
    if (sign == std::string::npos) {
      TLU_LOGF(eLogWarning, kFunction, "Fail to find character '+/-' [%s]", text);
      return 0;
    }
    clock = rest.substr(0, sign);
    offset = ReadOffset(rest.substr(sign + 1));
    if (offset < 0) {
      TLU_LOGF(eLogWarning, kFunction, "Invalid zone offset [%s]", text);
      return 0;
    }
    if (rest[sign] == '-') offset = -offset;
  }
  int ymd[3] = {1970, 1, 1};
  int hms[3] = {0, 0, 0};
  ReadFields(date, '-', ymd);
  ReadFields(clock, ':', hms);
  std::tm tm{};
  tm.tm_year = ymd[0] - 1900;
  tm.tm_mon = ymd[1] - 1;
  tm.tm_mday = ymd[2];
  tm.tm_hour = hms[0];
  tm.tm_min = hms[1];
  tm.tm_sec = hms[2];
  time_t utc = timegm(&tm);
  if (utc == static_cast<time_t>(-1)) return -1;
  // The text gives local time at that offset: UTC is the local time minus it.
  return static_cast<long>(utc - offset);
}

const char* TimeToString(long value) {
  thread_local char buffer[64];
  buffer[0] = '\0';
  time_t t = static_cast<time_t>(value);
  std::tm tm{};
  if (!localtime_r(&t, &tm)) {
    TLU_LOGF(eLogWarning, "TimeToString()", "時間値が不正 [%ld]", value);
    return buffer;
  }
  size_t n = std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", &tm);
  if (n == 0) {
    buffer[0] = '\0';
    return buffer;
  }
  // The offset in force at this instant, so summer times carry their own.
  long off = tm.tm_gmtoff;
  char sign = off < 0 ? '-' : '+';
  if (off < 0) off = -off;
  std::snprintf(buffer + n, sizeof buffer - n, "%c%02ld:%02ld", sign, off / 3600, (off % 3600) / 60);
  return buffer;
}

int CompareVersion(const char* a, const char* b) {
  std::vector<std::string> pa, pb;
  if (!ParseVersion(a, pa)) return -1;
  if (!ParseVersion(b, pb)) return 1;
  size_t n = pa.size() < pb.size() ? pa.size() : pb.size();
  for (size_t i = 0; i < n; ++i) {
    int c = CompareNumber(pa[i], pb[i]);
    if (c != 0) return c;
  }
  return 0;
}

}  // namespace tlu

#include "TLCoreHelpers.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fd/uuid.h>
#include <sys/time.h>

namespace TLCore {
namespace {

bool AllDigits(const char* text) {
  if (!*text) return false;
  for (const char* p = text; *p; ++p) {
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
  }
  return true;
}

// Reads a zone suffix "hh:mm", "hhmm" or "hh" into seconds.
bool ReadZone(const char* zone, long& seconds) {
  int hours = 0, minutes = 0;
  std::size_t length = std::strlen(zone);
  auto two = [](const char* p, int& out) {
    if (!std::isdigit(static_cast<unsigned char>(p[0])) ||
        !std::isdigit(static_cast<unsigned char>(p[1])))
      return false;
    out = (p[0] - '0') * 10 + (p[1] - '0');
    return true;
  };
  if (length == 5 && zone[2] == ':') {
    if (!two(zone, hours) || !two(zone + 3, minutes)) return false;
  } else if (length == 4) {
    if (!two(zone, hours) || !two(zone + 2, minutes)) return false;
  } else if (length == 2) {
    if (!two(zone, hours)) return false;
  } else {
    return false;
  }
  if (hours > 23 || minutes > 59) return false;
  seconds = hours * 3600L + minutes * 60L;
  return true;
}

}  // namespace

bool StringToInt(const char* text, int& out) {
  if (!text) return false;
  bool negative = *text == '-';
  const char* digits = negative ? text + 1 : text;
  if (!AllDigits(digits)) return false;
  if (digits[0] == '0') {
    if (digits[1] != '\0') return false;  // no leading zeros
    out = 0;
    return true;
  }
  // At most 10 digits can be in range; longer texts would overflow the read.
  if (std::strlen(digits) > 10) return false;
  long long value = std::strtoll(digits, nullptr, 10);
  if (negative) value = -value;
  if (value < INT_MIN || value > INT_MAX) return false;
  out = static_cast<int>(value);
  return true;
}

time_t StringToTime(const char* text) {
  static const char* const kLabel = "StringToTime()";
  if (!text || !*text) {
    TL_LOG(TLCoreDebug::eLogWarning, kLabel, "文字列が不正");
    return 0;
  }
  const char* t = std::strchr(text, 'T');
  if (!t) {
    TL_LOG(TLCoreDebug::eLogWarning, kLabel, "区切り記号「T」が見つからない [%s]", text);
    return 0;
  }
  std::string date(text, t);
  std::string time(t + 1);
  std::size_t sign = time.find('+');
  if (sign == std::string::npos) sign = time.find('-');
  if (sign == std::string::npos) {
    TL_LOG(TLCoreDebug::eLogWarning, kLabel, "+/- 符号が見つからない [%s]", text);
    return 0;
  }
  long zone = 0;
  if (!ReadZone(time.c_str() + sign + 1, zone)) {
    TL_LOG(TLCoreDebug::eLogWarning, kLabel, "タイムゾーンが不正 [%s]", text);
    return 0;
  }
  if (time[sign] == '-') zone = -zone;
  time.resize(sign);

  long dateParts[3] = {0, 0, 0};
  long timeParts[3] = {0, 0, 0};
  auto split = [](const std::string& s, char separator, long (&parts)[3]) {
    std::size_t start = 0;
    for (int i = 0; i < 3; ++i) {
      std::size_t end = s.find(separator, start);
      parts[i] = std::atol(s.substr(start, end - start).c_str());
      if (end == std::string::npos) break;
      start = end + 1;
    }
  };
  split(date, '-', dateParts);
  split(time, ':', timeParts);

  std::tm tm{};
  tm.tm_year = static_cast<int>(dateParts[0] - 1900);
  tm.tm_mon = static_cast<int>(dateParts[1] - 1);
  tm.tm_mday = static_cast<int>(dateParts[2]);
  tm.tm_hour = static_cast<int>(timeParts[0]);
  tm.tm_min = static_cast<int>(timeParts[1]);
  tm.tm_sec = static_cast<int>(timeParts[2]);
  // The fields are the wall clock of the written zone: read them as UTC and
  // take the offset away.
  return timegm(&tm) - zone;
}

const char* TimeToString(time_t t) {
  static char buffer[64];
  std::tm tm{};
  if (!localtime_r(&t, &tm)) {
    TL_LOG(TLCoreDebug::eLogWarning, "TimeToString()", "時間値が不正 [%lld]", static_cast<long long>(t));
    buffer[0] = '\0';
    return buffer;
  }
  std::size_t n = std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", &tm);
  long offset = tm.tm_gmtoff;
  char sign = offset >= 0 ? '+' : '-';
  if (offset < 0) offset = -offset;
  std::snprintf(buffer + n, sizeof buffer - n, "%c%02ld:%02ld", sign, offset / 3600,
                (offset % 3600) / 60);
  return buffer;
}

const char* EscapeXmlText(const char* text) {
  static std::string result;
  result.clear();
  if (!text) return result.c_str();
  for (const char* p = text; *p; ++p) {
    switch (*p) {
      case '&': result += "&amp;"; break;
      case '"': result += "&quot;"; break;
      case '<': result += "&lt;"; break;
      case '>': result += "&gt;"; break;
      default: result += *p;
    }
  }
  return result.c_str();
}

std::string UniqueKeywordText() {
  char digits[40];
  GUID guid{};
  if (fd::uuid::create(guid)) {
    // The registry form of the GUID without braces and hyphens.
    std::snprintf(digits, sizeof digits, "%08lX%04X%04X%02X%02X%02X%02X%02X%02X%02X%02X",
                  guid.Data1 & 0xFFFFFFFFUL, guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1],
                  guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6],
                  guid.Data4[7]);
  } else {
    timeval now{};
    gettimeofday(&now, nullptr);
    std::tm tm{};
    localtime_r(&now.tv_sec, &tm);
    std::snprintf(digits, sizeof digits, "%04d%02d%02d%02d%02d%02d%04d", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                  static_cast<int>(now.tv_usec / 1000));
  }
  return std::string("_ID4R_") + digits;
}

bool IsSecretOID(int id) {
  switch (id) {
    case 70003:  // password of an authentication
    case 70130:  // access-control password
    case 70132:  // key password
    case 73101:  // passcode
    case 73153:  // password of a fax relay
      return true;
    default:
      return id >= 77130 && id <= 77133;  // encrypted passwords and passcodes
  }
}

std::string MaskUrlPassword(const char* text) {
  std::string out = text ? text : "";
  std::size_t scheme = out.find("://");
  if (scheme == std::string::npos) return out;
  std::size_t start = scheme + 3;
  std::size_t end = out.find_first_of("/?#", start);
  if (end == std::string::npos) end = out.size();
  std::size_t at = out.rfind('@', end - 1);
  if (at == std::string::npos || at < start) return out;
  std::size_t colon = out.find(':', start);
  if (colon == std::string::npos || colon > at) return out;
  out.replace(colon + 1, at - colon - 1, "********");
  return out;
}

std::string LogSafeValue(int id, const char* text) {
  if (IsSecretOID(id)) return (text && *text) ? "********" : "";
  return MaskUrlPassword(text);
}

}  // namespace TLCore

// The legacy device's value readings.
#include "NPmdLegacyText.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace NPmdLegacyText {

namespace {
// Converts raw device values into dates, numbers, option flags and printed addresses, and turns
// dates and typed IP addresses back into the device's form. The functions share no state. They
// answer 0 on success and otherwise one of the two negative codes below, so a caller has to look
// at the answer before using the output.
constexpr long kMissing = -9999;
constexpr long kBad = -2;
constexpr unsigned long kWireDateLength = 17;
constexpr unsigned long kPrintedDateLength = 19;
}  // namespace

long parse_date(const unsigned char* bytes, unsigned long length, NPmdTypes::CTime* out) {
  if (bytes == nullptr || out == nullptr) return kMissing;
  const std::string text(reinterpret_cast<const char*>(bytes), length);
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  // All six fields must be read; a shorter or differently separated text counts as missing and
  // leaves the output untouched.
  if (std::sscanf(text.c_str(), "%02d/%02d/%02d %02d:%02d:%02d", &year, &month, &day, &hour, &minute, &second) < 6)
    return kMissing;
  // The two-digit year turns at 70: 99 gives 1999, 70 gives 1970, and 05 gives 2005.
  out->year = static_cast<std::uint16_t>(year >= 70 && year <= 99 ? 1900 + year : 2000 + year);
  out->month = static_cast<std::uint8_t>(month);
  out->day = static_cast<std::uint8_t>(day);
  out->hour = static_cast<std::uint8_t>(hour);
  out->minute = static_cast<std::uint8_t>(minute);
  out->second = static_cast<std::uint8_t>(second);
  return 0;
}

long format_date(const NPmdTypes::CTime& t, std::string* out) {
  char text[64];
  const int n = std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                              t.minute, t.second);
  // A field too wide for its column, such as a five-digit year, changes the length and is refused,
  // because the cut below relies on fixed positions.
  if (n != static_cast<int>(kPrintedDateLength)) return kBad;
  // Skipping two characters drops the century: "2024/03/05 07:08:09" becomes "24/03/05 07:08:09".
  out->assign(text + 2, kWireDateLength);
  return 0;
}

long parse_fault_code(const unsigned char* bytes, unsigned long length, unsigned long* out) {
  // The value is big-endian and exactly four bytes long: 00 01 02 03 gives 0x00010203, or 66051.
  if (bytes == nullptr || length != 4) return kMissing;
  *out = (static_cast<unsigned long>(bytes[0]) << 24) | (static_cast<unsigned long>(bytes[1]) << 16) |
         (static_cast<unsigned long>(bytes[2]) << 8) | bytes[3];
  return 0;
}

long option_has_hdd(const unsigned char* bytes, unsigned long length, bool* out) {
  if (bytes == nullptr || length < 4) return kMissing;
  *out = (bytes[3] & 0x40) != 0;
  return 0;
}

long option_has_postscript(const unsigned char* bytes, unsigned long length, bool* out) {
  if (bytes == nullptr || length < 4) return kMissing;
  *out = (bytes[3] & 0x80) != 0 || (bytes[2] & 0x60) != 0;
  return 0;
}

namespace {
// Appends without clearing, so callers can build an address group by group; they empty the string
// first.
void hex(std::string* out, const unsigned char* bytes, unsigned long count) {
  static const char digits[] = "0123456789ABCDEF";
  for (unsigned long i = 0; i < count; ++i) {
    out->push_back(digits[bytes[i] >> 4]);
    out->push_back(digits[bytes[i] & 0xF]);
  }
}
}  // namespace

long hardware_address(const unsigned char* bytes, unsigned long length, std::string* out) {
  if (bytes == nullptr || length < 6) return kMissing;
  out->clear();
  for (int i = 0; i < 6; ++i) {
    if (i > 0) out->push_back(':');
    hex(out, bytes + i, 1);
  }
  return 0;
}

long ipx_address(const unsigned char* bytes, unsigned long length, std::string* out) {
  if (bytes == nullptr || length < 10) return kMissing;
  out->clear();
  hex(out, bytes, 4);
  out->push_back(':');
  hex(out, bytes + 4, 6);
  return 0;
}

long ip_address(const unsigned char* bytes, unsigned long length, std::string* out) {
  if (bytes == nullptr || length != 4) return kMissing;
  char text[16];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", bytes[0], bytes[1], bytes[2], bytes[3]);
  *out = text;
  return 0;
}

long parse_ip_address(const char* text, unsigned long length, unsigned char out[4]) {
  if (text == nullptr) return kBad;
  const std::string copy(text, length);
  unsigned int n[4];
  if (std::sscanf(copy.c_str(), "%u.%u.%u.%u", &n[0], &n[1], &n[2], &n[3]) < 4) return kBad;
  for (int i = 0; i < 4; ++i) {
    // A number above 255 is refused: keeping its low eight bits would move
    // the device to an address nobody asked for.
    if (n[i] > 255) return kBad;
    out[i] = static_cast<unsigned char>(n[i]);
  }
  return 0;
}

}  // namespace NPmdLegacyText

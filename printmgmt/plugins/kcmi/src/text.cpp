// Readings of KCMI device texts.
#include "NPmdKCMIText.h"

#include <cctype>
#include <climits>
#include <cstring>
#include <string_view>

namespace {

// A space and a NUL byte both end a field, so padded and zero-filled texts split alike.
bool is_gap(unsigned char c) { return c == ' ' || c == '\0'; }
bool is_alnum(unsigned char c) { return std::isalnum(c) != 0; }

// Meter type names, searched in this order.
struct CMeterName {
  std::string_view name;
  long type;
};
// The search is case-sensitive and stops at the first name found, so the order counts when a text
// holds more than one of them.
constexpr CMeterName kMeterNames[] = {
    {"other", 1},           {"totalCount", 4},           {"blackAndWhiteCount", 5},
    {"highlightColorCount", 6}, {"fullColorCount", 7},   {"oneVisibleColorCount", 11},
    {"limitedVisibleColorCount", 19}, {"oneColorantCount", 21}, {"twoColorantCount", 22},
    {"threeColorantCount", 23}, {"fourColorantCount", 24},
};

constexpr std::size_t kIpxLength = 21;
constexpr std::size_t kIpxColumn = 8;
constexpr std::size_t kFaultTimeOctets = 7;

}  // namespace

namespace NPmdKCMIText {

// The lengths count bytes read, not characters kept: a dropped sign still uses one up, so "AB-12"
// with a model length of 5 gives "AB12". A gap ends the model early, and the serial number starts
// after the gap.
void split_product_info(const unsigned char* bytes, std::size_t length, std::size_t model_length,
                        std::size_t serial_length, std::string* model, std::string* serial) {
  model->clear();
  serial->clear();
  if (bytes == nullptr) return;
  // A text of 9 or 10 bytes is taken as a serial number alone, and the model stays empty.
  if (length == 9 || length == 10) {
    model_length = 0;
    serial_length = length;
  }
  std::size_t at = 0;
  for (std::size_t read = 0; read < model_length && at < length && !is_gap(bytes[at]); ++read, ++at)
    if (is_alnum(bytes[at])) model->push_back(static_cast<char>(bytes[at]));
  while (at < length && is_gap(bytes[at])) ++at;
  for (std::size_t read = 0; read < serial_length && at < length && !is_gap(bytes[at]); ++read, ++at)
    if (is_alnum(bytes[at])) serial->push_back(static_cast<char>(bytes[at]));
}

// Only the first "meter" is tried, and a digit must follow it directly. "meter12 totalCount" gives
// number 12 and type 4; without a known name the type is 0. On false both outputs keep their old
// values.
bool parse_meter_text(const unsigned char* bytes, std::size_t length, long* number, long* type) {
  if (bytes == nullptr) return false;
  const std::string_view text(reinterpret_cast<const char*>(bytes), length);
  const std::size_t at = text.find("meter");
  if (at == std::string_view::npos) return false;
  std::size_t digit = at + 5;
  if (digit >= text.size() || !std::isdigit(static_cast<unsigned char>(text[digit]))) return false;
  long value = 0;
  for (; digit < text.size() && std::isdigit(static_cast<unsigned char>(text[digit])); ++digit) {
    const int d = text[digit] - '0';
    // Tested before the multiplication, because signed overflow is undefined.
    if (value > (LONG_MAX - d) / 10) return false;  // no meter number fits
    value = value * 10 + d;
  }
  *number = value;
  *type = 0;
  for (const CMeterName& m : kMeterNames) {
    if (text.find(m.name) != std::string_view::npos) {
      *type = m.type;
      break;
    }
  }
  return true;
}

// Longer input is cut to 21 characters, and whatever stands at index 8 is replaced by the colon.
long ipx_address_text(const unsigned char* bytes, std::size_t length, std::string* out) {
  if (bytes == nullptr || length < kIpxLength) return NPmdResult::NOT_BOUND;
  out->assign(reinterpret_cast<const char*>(bytes), kIpxLength);
  (*out)[kIpxColumn] = ':';
  return 0;
}

long fault_time(const unsigned char* bytes, std::size_t length, NPmdTypes::CTime* out) {
  if (bytes == nullptr || length != kFaultTimeOctets) return NPmdResult::NOT_BOUND;
  // The year is big-endian: bytes 7 and 232 give 7 * 256 + 232 = 2024.
  out->year = static_cast<std::uint16_t>(bytes[0] * 256 + bytes[1]);
  out->month = bytes[2];
  out->day = bytes[3];
  out->hour = bytes[4];
  out->minute = bytes[5];
  out->second = bytes[6];
  return 0;
}

}  // namespace NPmdKCMIText

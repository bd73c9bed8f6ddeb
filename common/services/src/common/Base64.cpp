/*
 * Both directions go through one 24-bit integer, three bytes on one side and four 6-bit values on
 * the other, taken out from the top. The encoder looks characters up in the table while the
 * decoder inverts it by arithmetic in sextet, so the two must change together.
 */
#include "Base64.h"

namespace rvcommon::detail {

const char kBase64Alphabet[65] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string base64_encode(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // The casts keep a byte above 0x7F from being sign-extended over its neighbours. "Man" is
    // 0x4D616E, which splits into 19, 22, 5, 46: "TWFu".
    unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                 static_cast<unsigned char>(bytes[i + 2]);
    out += kBase64Alphabet[(v >> 18) & 63];
    out += kBase64Alphabet[(v >> 12) & 63];
    out += kBase64Alphabet[(v >> 6) & 63];
    out += kBase64Alphabet[v & 63];
  }
  // One or two bytes are left: "M" gives "TQ==", "Ma" gives "TWE=".
  size_t rest = bytes.size() - i;
  if (rest > 0) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (rest == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += kBase64Alphabet[(v >> 18) & 63];
    out += kBase64Alphabet[(v >> 12) & 63];
    out += rest == 2 ? kBase64Alphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

namespace {
unsigned sextet(char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned>(c - 'A');
  if (c >= 'a' && c <= 'z') return static_cast<unsigned>(c - 'a' + 26);
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0' + 52);
  if (c == '+') return 62;
  if (c == '/') return 63;
  return 0;
}
}  // namespace

std::string base64_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size() / 4 * 3 + 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    std::string_view group = text.substr(i, 4);
    size_t chars = group.size();
    bool end = false;
    for (size_t k = 2; k < group.size(); ++k) {
      if (group[k] == '=') {
        chars = k;
        end = true;
        break;
      }
    }
    unsigned v = 0;
    // Missing places shift in as zeros, so the first byte stays at bit 16: "TWE=" has three
    // characters, v is 0x4D6100 and two bytes come out.
    for (size_t k = 0; k < 4; ++k) v = (v << 6) | (k < chars ? sextet(group[k]) : 0);
    // Two characters make one byte, three make two, four make three.
    size_t bytes = chars >= 2 ? chars - 1 : 0;
    for (size_t k = 0; k < bytes; ++k) out += static_cast<char>((v >> (16 - 8 * k)) & 0xFF);
    if (end) break;
  }
  return out;
}

}  // namespace rvcommon::detail

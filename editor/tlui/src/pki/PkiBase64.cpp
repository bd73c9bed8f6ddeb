/*
 * Converts bytes to Base64 text in lines of 64 characters and back. Both directions work on groups
 * of three bytes and four characters, gathered in one integer.
 */
#include <tlui/pki/PkiBase64.h>

namespace pki {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Sextet(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  // Padding signs and line breaks end up here as well.
  return -1;
}

}  // namespace

std::string Base64Encode(const unsigned char* data, std::size_t length) {
  std::string text;
  // Sixteen groups, or 48 bytes, fill a line, which adds two characters for its break.
  text.reserve(length / 3 * 4 + length / 48 * 2 + 8);
  std::size_t groups = 0;
  for (std::size_t i = 0; i < length; i += 3) {
    unsigned value = static_cast<unsigned>(data[i]) << 16;
    std::size_t left = length - i;
    if (left > 1) value |= static_cast<unsigned>(data[i + 1]) << 8;
    if (left > 2) value |= data[i + 2];
    text += kAlphabet[(value >> 18) & 63];
    text += kAlphabet[(value >> 12) & 63];
    // The bytes 4D 61 leave the third missing and give "TWE=".
    text += left > 1 ? kAlphabet[(value >> 6) & 63] : '=';
    text += left > 2 ? kAlphabet[value & 63] : '=';
    if (++groups % 16 == 0) text += "\r\n";
  }
  // Empty input yields a lone line break.
  if (text.empty() || text.back() != '\n') text += "\r\n";
  return text;
}

std::string Base64Decode(const char* text, std::size_t length) {
  std::string bytes;
  bytes.reserve(length / 4 * 3 + 3);
  unsigned value = 0;
  int count = 0;
  for (std::size_t i = 0; i < length; ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c == '\r' || c == '\n') continue;
    int sextet = Sextet(c);
    // Padding or any foreign character ends the decoding; the bytes so far are returned.
    if (sextet < 0) break;
    value = (value << 6) | static_cast<unsigned>(sextet);
    ++count;
    // Bytes complete after the second, third and fourth character of a group.
    if (count == 2) bytes += static_cast<char>((value >> 4) & 0xFF);
    if (count == 3) bytes += static_cast<char>((value >> 2) & 0xFF);
    if (count == 4) {
      bytes += static_cast<char>(value & 0xFF);
      count = 0;
      value = 0;
    }
  }
  return bytes;
}

}  // namespace pki

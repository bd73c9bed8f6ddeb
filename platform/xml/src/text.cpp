// Texts XML 1.0 can carry.
#include <fd/xml/text.h>

namespace fd::xml {
namespace {

// Length of the well-formed UTF-8 sequence of an XML character at P (before
// END), or 0 when the bytes there are not one.
std::size_t sequence_length(const unsigned char* p, const unsigned char* end) {
  const unsigned char b = p[0];
  if (b < 0x80) return b >= 0x20 || b == '\t' || b == '\n' || b == '\r' ? 1 : 0;
  std::size_t n;
  unsigned int c;
  if (b < 0xC2) return 0;  // continuation byte or overlong two-byte form
  if (b < 0xE0) { n = 2; c = b & 0x1Fu; }
  else if (b < 0xF0) { n = 3; c = b & 0x0Fu; }
  else if (b < 0xF5) { n = 4; c = b & 0x07u; }
  else return 0;
  if (static_cast<std::size_t>(end - p) < n) return 0;
  for (std::size_t i = 1; i < n; ++i) {
    if ((p[i] & 0xC0u) != 0x80u) return 0;
    c = (c << 6) | (p[i] & 0x3Fu);
  }
  if ((n == 3 && c < 0x800) || (n == 4 && (c < 0x10000 || c > 0x10FFFF))) return 0;
  if ((c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFE || c == 0xFFFF) return 0;
  return n;
}

}  // namespace

std::size_t find_uncarriable(std::string_view text) {
  const auto* begin = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = begin + text.size();
  const auto* p = begin;
  while (p < end) {
    // Printable ASCII, the bulk of every document, without the full check.
    if (*p >= 0x20 && *p < 0x80) {
      ++p;
      continue;
    }
    const std::size_t n = sequence_length(p, end);
    if (n == 0) return static_cast<std::size_t>(p - begin);
    p += n;
  }
  return std::string_view::npos;
}

std::string_view carriable(std::string_view text, std::string& buffer) {
  std::size_t at = find_uncarriable(text);
  if (at == std::string_view::npos) return text;
  buffer.assign(text.substr(0, at));
  const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + at;
  const auto* end = reinterpret_cast<const unsigned char*>(text.data()) + text.size();
  while (p < end) {
    const std::size_t n = sequence_length(p, end);
    if (n == 0) {
      buffer += kReplacementCharacter;
      ++p;
    } else {
      buffer.append(reinterpret_cast<const char*>(p), n);
      p += n;
    }
  }
  return buffer;
}

}  // namespace fd::xml

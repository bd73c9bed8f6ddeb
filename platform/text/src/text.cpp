/*
 * Converts text between UTF-8, Japanese and other encodings and wide text, and measures or cuts
 * UTF-8 by its size in code page 932. The iconv conversions take a descriptor from a per-thread
 * cache, reset it with get(), feed it through run and, where the target may be stateful, end with
 * flush. from_utf8 splits its input with decode_utf8 and converts one character at a time, while
 * to_utf8 hands over all that is left and steps past each byte that fails. The wide-text functions
 * do without iconv and work on code points directly.
 */
#include "fd/text.h"

#include <iconv.h>

#include <cerrno>
#include <map>
#include <memory>
#include <utility>

namespace fd::text {
namespace {

// One iconv descriptor per conversion and thread, reset before each use.
class Converter {
 public:
  Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(m_cd);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  // iconv_open reports failure as the value -1, not as null. get() must not be called unless this
  // is true.
  bool ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() {
    // With null buffers iconv only returns to its initial shift state, so a conversion that
    // stopped halfway leaves nothing behind for the next one.
    iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
    return m_cd;
  }

 private:
  iconv_t m_cd;
};

Converter& converter(const char* to, const char* from) {
  // Per thread because a descriptor carries shift state that two threads must not mix. The
  // references handed out last until the thread ends.
  thread_local std::map<std::pair<std::string, std::string>, std::unique_ptr<Converter>> cache;
  auto& slot = cache[{to, from}];
  // A failed open is cached as well, so an unknown encoding stays not ok() and is not looked up
  // again in this thread.
  if (!slot) slot = std::make_unique<Converter>(to, from);
  return *slot;
}

// Runs IN through CD, appending to OUT.  Answers 0, or the errno of the
// first failure with IN advanced to the offending byte.
int run(iconv_t cd, const char*& in, std::size_t& in_left, std::string& out) {
  char buf[256];
  while (in_left > 0) {
    char* dst = buf;
    std::size_t dst_left = sizeof buf;
    char* src = const_cast<char*>(in);
    std::size_t r = iconv(cd, &src, &in_left, &dst, &dst_left);
    // Appended before the result is examined, so the output of characters ahead of a failure is
    // kept; to_utf8 relies on this when it replaces and goes on.
    out.append(buf, sizeof buf - dst_left);
    in = src;
    // E2BIG only means that BUF is full, and the loop continues with the rest. Other errors end
    // the run, among them EINVAL for a character cut short at the end of the input.
    if (r == static_cast<std::size_t>(-1) && errno != E2BIG) return errno;
  }
  return 0;
}

// Writes the shift sequence that returns a stateful encoding to its initial state.
void flush(iconv_t cd, std::string& out) {
  char buf[16];
  char* dst = buf;
  std::size_t dst_left = sizeof buf;
  iconv(cd, nullptr, nullptr, &dst, &dst_left);
  out.append(buf, sizeof buf - dst_left);
}

// Code points that the Windows code page 932 table does not hold although
// iconv maps them onto ASCII bytes (yen sign -> backslash, overline -> tilde):
// turning a yen sign into a path separator is not a conversion callers want.
bool excluded_from_cp932(char32_t c) { return c == 0xA5 || c == 0x203E; }

// UTF-8 to a Japanese encoding, character by character so that a character
// that cannot be converted is known exactly.
bool from_utf8(const char* to, bool cp932_rules, std::string_view utf8, std::string& out,
               bool replace) {
  // OUT is emptied before UTF8 is read, so UTF8 must not be a view of OUT. The same holds for
  // to_utf8 and convert.
  out.clear();
  Converter& conv = converter(to, "UTF-8");
  if (!conv.ok()) return false;
  iconv_t cd = conv.get();
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    char32_t code;
    std::size_t bytes;
    bool valid = decode_utf8(utf8, pos, code, bytes);
    // decode_utf8 leaves BYTES unset on failure; stepping a single byte lets decoding pick up
    // again at the next valid character.
    if (!valid) bytes = 1;
    bool done = false;
    if (valid && !(cp932_rules && excluded_from_cp932(code))) {
      const char* in = utf8.data() + pos;
      std::size_t left = bytes;
      std::string piece;
      done = run(cd, in, left, piece) == 0;
      if (done) out += piece;
    }
    if (!done) {
      if (!replace) return false;
      // In ISO-2022-JP the '?' must follow the return to ASCII, or it would be read as half of a
      // two-byte character.
      flush(cd, out);
      out += '?';
    }
    pos += bytes;
  }
  // Text ending in two-byte mode still needs its closing escape sequence; when the state is
  // already initial this adds nothing.
  flush(cd, out);
  return true;
}

// A Japanese encoding to UTF-8.
bool to_utf8(const char* from, std::string_view text, std::string& out, bool replace) {
  out.clear();
  Converter& conv = converter("UTF-8", from);
  if (!conv.ok()) return false;
  iconv_t cd = conv.get();
  const char* in = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    // On failure run has moved IN and LEFT to the offending byte, so the next round resumes just
    // after it. UTF-8 has no shift state, hence no flush at the end.
    int err = run(cd, in, left, out);
    if (err == 0) break;
    if (!replace) return false;
    out += '?';
    ++in;  // skip the byte that cannot start a character
    --left;
  }
  return true;
}

}  // namespace

// CODE and BYTES are written only on success. The lead byte gives the number of continuation
// bytes, each adding six bits: E3 81 82 yields 3, then 0xC1, then 0x3042.
bool decode_utf8(std::string_view s, std::size_t pos, char32_t& code, std::size_t& bytes) {
  if (pos >= s.size()) return false;
  unsigned char c = static_cast<unsigned char>(s[pos]);
  std::size_t extra;
  char32_t cp;
  if (c < 0x80) {
    code = c;
    bytes = 1;
    return true;
  } else if ((c & 0xE0) == 0xC0) {
    extra = 1, cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    extra = 2, cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    extra = 3, cp = c & 0x07;
  } else {
    return false;
  }
  // The last continuation byte sits at POS + EXTRA and must lie inside the text: E3 81 alone has
  // EXTRA 2 and size 2, and is refused.
  if (pos + extra >= s.size()) return false;
  for (std::size_t k = 1; k <= extra; ++k) {
    unsigned char d = static_cast<unsigned char>(s[pos + k]);
    if ((d & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (d & 0x3F);
  }
  // Indexed by EXTRA, the smallest code point that needs that many continuation bytes. It refuses
  // overlong forms such as C0 80, which would decode to 0; surrogates are refused beside it.
  static const char32_t min_of[] = {0, 0x80, 0x800, 0x10000};
  if (cp < min_of[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  code = cp;
  bytes = extra + 1;
  return true;
}

std::size_t cp932_length(std::string_view utf8) {
  Converter& conv = converter("CP932", "UTF-8");
  std::size_t total = 0, pos = 0;
  while (pos < utf8.size()) {
    char32_t code;
    std::size_t bytes;
    if (!decode_utf8(utf8, pos, code, bytes)) {
      total += 2;
      pos += 1;
      continue;
    }
    if (code < 0x80) {
      // Without a CP932 converter each character beyond ASCII counts 2.
      total += 1;
    } else if (!conv.ok() || excluded_from_cp932(code)) {
      total += 2;
    } else {
      const char* in = utf8.data() + pos;
      std::size_t left = bytes;
      std::string piece;
      total += run(conv.get(), in, left, piece) == 0 ? piece.size() : 2;
    }
    pos += bytes;
  }
  return total;
}

std::string cp932_truncate(std::string_view utf8, std::size_t max_bytes) {
  std::size_t used = 0, pos = 0;
  while (pos < utf8.size()) {
    char32_t code;
    std::size_t bytes;
    if (!decode_utf8(utf8, pos, code, bytes)) bytes = 1;
    // Measuring each character alone works because the code page has no shift state, so costs
    // simply add up. For "aあい" and a limit of 4 the sum goes 1, 3, and 5 would exceed it, leaving
    // "aあ".
    std::size_t cost = cp932_length(utf8.substr(pos, bytes));
    if (used + cost > max_bytes) break;
    used += cost;
    pos += bytes;
  }
  return std::string(utf8.substr(0, pos));
}

// The gap from 0xA0 to 0xDF matters: the half-width katakana there are single bytes.
bool cp932_is_lead_byte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

bool utf8_to_cp932(std::string_view utf8, std::string& out, bool replace) {
  return from_utf8("CP932", true, utf8, out, replace);
}

bool cp932_to_utf8(std::string_view sjis, std::string& out, bool replace) {
  return to_utf8("CP932", sjis, out, replace);
}

bool utf8_to_iso2022jp(std::string_view utf8, std::string& out, bool replace) {
  return from_utf8("ISO-2022-JP", false, utf8, out, replace);
}

bool iso2022jp_to_utf8(std::string_view jis, std::string& out, bool replace) {
  return to_utf8("ISO-2022-JP", jis, out, replace);
}

std::string charset_name(long mibenum) {
  // The sets devices report in practice, by their registered numbers.
  static const std::map<long, const char*> kNames = {
      {3, "US-ASCII"},      {4, "ISO-8859-1"},   {5, "ISO-8859-2"},  {6, "ISO-8859-3"},
      {7, "ISO-8859-4"},    {8, "ISO-8859-5"},   {9, "ISO-8859-6"},  {10, "ISO-8859-7"},
      {11, "ISO-8859-8"},   {12, "ISO-8859-9"},  {13, "ISO-8859-10"}, {17, "CP932"},
      {18, "EUC-JP"},       {36, "CP949"},       {38, "EUC-KR"},     {39, "ISO-2022-JP"},
      {106, "UTF-8"},       {109, "ISO-8859-13"}, {111, "ISO-8859-15"}, {113, "GBK"},
      {114, "GB18030"},     {1013, "UTF-16BE"},  {1014, "UTF-16LE"}, {1015, "UTF-16"},
      {2025, "GB2312"},     {2026, "BIG5"},      {2084, "KOI8-R"},   {2250, "CP1250"},
      {2251, "CP1251"},     {2252, "CP1252"},    {2253, "CP1253"},   {2254, "CP1254"},
      {2255, "CP1255"},     {2256, "CP1256"},    {2257, "CP1257"},   {2258, "CP1258"},
  };
  auto it = kNames.find(mibenum);
  return it == kNames.end() ? std::string() : std::string(it->second);
}

bool convert(std::string_view text, const char* from, const char* to, std::string& out) {
  out.clear();
  if (from == nullptr || to == nullptr) return false;
  Converter& conv = converter(to, from);
  if (!conv.ok()) return false;
  iconv_t cd = conv.get();
  const char* in = text.data();
  std::size_t left = text.size();
  // Strict, so the first failure ends it, with OUT possibly holding the part converted so far.
  if (run(cd, in, left, out) != 0) return false;
  flush(cd, out);
  return true;
}

bool utf8_to_wide(std::string_view utf8, std::wstring& out) {
  out.clear();
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    char32_t code;
    std::size_t bytes;
    if (!decode_utf8(utf8, pos, code, bytes)) return false;
    // One element per code point, which needs a wchar_t of 32 bits.
    out += static_cast<wchar_t>(code);
    pos += bytes;
  }
  return true;
}

bool wide_to_utf8(std::wstring_view wide, std::string& out) {
  out.clear();
  for (wchar_t w : wide) {
    // Unsigned, so that a negative wchar_t becomes a huge value and fails the range check below.
    auto c = static_cast<std::uint32_t>(w);
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      // The lead byte takes the top bits and each following byte six more: 0x3042 becomes E3 81
      // 82.
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return true;
}

}  // namespace fd::text

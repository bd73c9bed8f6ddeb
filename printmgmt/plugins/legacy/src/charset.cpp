// JIS and Shift-JIS conversion of device texts.
#include "CPmdCharSetUtility.h"

#include <cstring>
#include <new>

namespace {

using Byte = unsigned char;

constexpr Byte kEsc = 0x1B;
// Entering two-byte mode is written ESC $ B, leaving it ESC ( J; ESC $ @ and
// ESC ( B are recognised as well.
constexpr Byte kEnter[] = {kEsc, 0x24, 0x42};
// sjis_to_jis writes this before each single byte that follows a pair and at the end of the text,
// so its output does not finish in two-byte mode.
constexpr Byte kLeave[] = {kEsc, 0x28, 0x4A};

// The tests run left to right and stop at the first mismatch. A terminating zero fails its
// comparison, so the bytes after it are not read even when an escape is cut short.
bool at_enter(const Byte* p) { return p[0] == kEsc && p[1] == 0x24 && (p[2] == 0x40 || p[2] == 0x42); }
bool at_leave(const Byte* p) { return p[0] == kEsc && p[1] == 0x28 && (p[2] == 0x42 || p[2] == 0x4A); }

// Both bytes of a JIS pair lie in these 94 values, which keeps them clear of zero, ESC and the
// other control codes.
bool in_jis_range(unsigned int b) { return b >= 0x21 && b <= 0x7E; }

// Output with its free-space rule: every write is checked by the caller.
struct Out {
  // AT is the next byte to write and FREE the bytes left from there, including the one the
  // terminating zero will need. The two move together in put.
  Byte* at;
  long free;
  void put(Byte b) {
    *at++ = b;
    --free;
  }
  void put3(const Byte (&b)[3]) {
    put(b[0]);
    put(b[1]);
    put(b[2]);
  }
  // Closes the partial output with a zero when there is room, so the caller's buffer holds a
  // readable string even though -1 is returned.
  long fail() {
    if (free > 0) *at = 0;
    return -1;
  }
};

// A fresh copy of LENGTH bytes with a terminating zero, or null.
char* duplicate(const char* bytes, long length) {
  // The extra byte is for the zero, so a LENGTH of 0 yields an empty string, not null; null means
  // only that memory ran out.
  char* copy = new (std::nothrow) char[static_cast<std::size_t>(length) + 1];
  if (copy == nullptr) return nullptr;
  if (length > 0) std::memcpy(copy, bytes, static_cast<std::size_t>(length));
  copy[length] = 0;
  return copy;
}

// set_string of both classes: KEEP is the character set stored unchanged,
// CONVERT converts the other one into a buffer of SIZE(length) bytes.
template <class Convert, class Size>
long assign(char** buffer, std::int32_t* held, NPmdCharSet::ECharSet keep, NPmdCharSet::ECharSet charset,
            const char* bytes, long length, Convert convert, Size size) {
  // An unknown character set is refused before the held string is touched, even when the text is
  // empty.
  if (charset != NPmdCharSet::CHARSET_JIS && charset != NPmdCharSet::CHARSET_SHIFT_JIS) return -5;
  // An empty text is a success that leaves a null buffer and length 0, not an empty string.
  if (length < 1 || bytes == nullptr) {
    delete[] *buffer;
    *buffer = nullptr;
    *held = 0;
    return 0;
  }
  // The converters stop at a zero byte, while BYTES is known only by its length; the copy supplies
  // that zero. When no conversion is needed, the same copy becomes the held string.
  char* copy = duplicate(bytes, length);
  if (copy == nullptr) return -3;
  if (charset == keep) {
    delete[] *buffer;
    *buffer = copy;
    *held = static_cast<std::int32_t>(length);
    return 0;
  }
  const long out_size = size(length);
  char* out = new (std::nothrow) char[static_cast<std::size_t>(out_size)];
  if (out == nullptr) {
    delete[] copy;
    return -3;
  }
  // The result goes into a separate buffer and the old one is released only after success, so a
  // failed call leaves the previous string and length in place.
  const long rc = convert(copy, out_size, out);
  delete[] copy;
  if (rc != 0) {
    delete[] out;
    return rc;
  }
  delete[] *buffer;
  *buffer = out;
  *held = static_cast<std::int32_t>(std::strlen(out));
  return 0;
}

// BUFFER must be null or own its memory on entry, because it is deleted here. The copy is made
// first, and if memory runs out the target ends empty with length 0, with no error reported.
void copy_from(char** buffer, std::int32_t* held, const char* other, std::int32_t length) {
  char* copy = other ? duplicate(other, length) : nullptr;
  delete[] *buffer;
  *buffer = copy;
  *held = copy ? length : 0;
}

}  // namespace

// Two JIS rows share one Shift-JIS lead byte: an odd row takes the lower trail bytes, an even row
// those from 0x9F up. Example: 0x30 0x21 is an even row, so the trail is 0x21 + 0x7E = 0x9F and
// the lead is (0x0F >> 1) + 0x81 = 0x88, giving 0x889F. Bytes out of range give 0.
unsigned int CPmdCharSetUtility::jis_pair_to_sjis(unsigned int j1, unsigned int j2) {
  if (!in_jis_range(j1) || !in_jis_range(j2)) return 0;
  unsigned int s2;
  // The offset grows by one at 0x60 to step over 0x7F, which is no trail byte: 0x5F becomes 0x7E
  // and 0x60 becomes 0x80.
  if (j1 & 1) s2 = j2 + (j2 < 0x60 ? 0x1F : 0x20);
  else s2 = j2 + 0x7E;
  unsigned int s1 = ((j1 - 0x21) >> 1) + 0x81;
  // Lead bytes jump from 0x9F to 0xE0, leaving the values between to single-byte characters: row
  // 0x5F first gives 0xA0 and then 0xE0.
  if (s1 > 0x9F) s1 += 0x40;
  return (s1 << 8) | s2;
}

// The reverse of jis_pair_to_sjis: 0x88 0x9F starts as row 7 * 2 + 0x21 = 0x2F, the trail of 0x9F
// or more moves it to 0x30, and 0x9F - 0x7E gives 0x21.
unsigned int CPmdCharSetUtility::sjis_pair_to_jis(unsigned int s1, unsigned int s2) {
  // The upper bound is needed because the cast drops high bits: 0x181 would otherwise pass as the
  // lead byte 0x81.
  if (!is_sjis_lead_byte(static_cast<Byte>(s1)) || s1 > 0xFF) return 0;
  if (s2 < 0x40 || s2 > 0xFC || s2 == 0x7F) return 0;
  unsigned int lead = s1 >= 0xE0 ? s1 - 0x40 : s1;
  unsigned int j1 = (lead - 0x81) * 2 + 0x21;
  unsigned int j2;
  if (s2 >= 0x9F) {
    ++j1;
    j2 = s2 - 0x7E;
  } else {
    j2 = s2 - (s2 >= 0x80 ? 0x20 : 0x1F);
  }
  // Lead bytes from 0xF0 up have no JIS row: 0xF0 already yields 0x7F, so they give 0 here.
  if (!in_jis_range(j1) || !in_jis_range(j2)) return 0;
  return (j1 << 8) | j2;
}

bool CPmdCharSetUtility::is_sjis_lead_byte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

long CPmdCharSetUtility::jis_to_sjis(const char* in, long size, char* out) {
  if (in == nullptr || out == nullptr || size < 1) return -1;
  const Byte* p = reinterpret_cast<const Byte*>(in);
  Out o{reinterpret_cast<Byte*>(out), size};
  bool two_byte = false;
  while (*p != 0) {
    if (!two_byte) {
      if (at_enter(p)) {
        two_byte = true;
        p += 3;
        continue;
      }
      // Two bytes are needed: the character and the zero that ends the text. The pair below needs
      // three for the same reason.
      if (o.free < 2) return o.fail();
      o.put(*p++);
      continue;
    }
    if (at_leave(p)) {
      two_byte = false;
      p += 3;
      continue;
    }
    if (o.free < 3) return o.fail();
    if (p[1] == 0) break;  // a pair cut by the end of the text ends it
    const unsigned int s = jis_pair_to_sjis(p[0], p[1]);
    o.put(static_cast<Byte>(s >> 8));
    o.put(static_cast<Byte>(s & 0xFF));
    p += 2;
  }
  *o.at = 0;
  return 0;
}

long CPmdCharSetUtility::sjis_to_jis(const char* in, long size, char* out) {
  if (in == nullptr || out == nullptr || size < 1) return -1;
  const Byte* p = reinterpret_cast<const Byte*>(in);
  Out o{reinterpret_cast<Byte*>(out), size};
  bool two_byte = false;
  while (*p != 0) {
    if (is_sjis_lead_byte(*p)) {
      if (!two_byte) {
        // Nine bytes cover the whole smallest run: three to enter, two for the pair, three to
        // leave and one zero.
        if (o.free < 9) return o.fail();
        o.put3(kEnter);
        two_byte = true;
      }
      // A lead byte without its trail byte ends the text here: its
      // terminating zero is never read past.
      if (o.free < 6 || p[1] == 0) {
        // Six free bytes would hold a pair, the leaving escape and the zero. As each pair is
        // written only with six free, at least four remain in two-byte mode, so this escape and
        // the zero still fit.
        o.put3(kLeave);
        return o.fail();
      }
      const unsigned int j = sjis_pair_to_jis(p[0], p[1]);
      o.put(static_cast<Byte>(j >> 8));
      o.put(static_cast<Byte>(j & 0xFF));
      p += 2;
      continue;
    }
    // No space check is needed for the escape: two-byte mode keeps four bytes free. The check
    // below then covers the character itself.
    if (two_byte) {
      o.put3(kLeave);
      two_byte = false;
    }
    if (o.free < 2) return o.fail();
    o.put(*p++);
  }
  if (two_byte) o.put3(kLeave);
  *o.at = 0;
  return 0;
}

bool CPmdCharSetUtility::is_ascii(const char* text) {
  if (text == nullptr) return false;
  for (const Byte* p = reinterpret_cast<const Byte*>(text); *p; ++p)
    if (*p > 0x7F) return false;
  return true;
}

bool CPmdCharSetUtility::is_nvt_ascii(const char* text) { return is_ascii(text); }

// Besides ASCII only the single bytes 0xA1 to 0xDF pass, the half-width katakana; a null text
// fails and an empty one passes.
bool CPmdCharSetUtility::is_jis_x0201(const char* text) {
  if (text == nullptr) return false;
  for (const Byte* p = reinterpret_cast<const Byte*>(text); *p; ++p)
    if (*p >= 0x80 && !(*p >= 0xA1 && *p <= 0xDF)) return false;
  return true;
}

bool CPmdCharSetUtility::is_shift_jis(const char* text) {
  if (text == nullptr) return false;
  for (const Byte* p = reinterpret_cast<const Byte*>(text); *p; ++p) {
    if (*p <= 0x7F || (*p >= 0xA1 && *p <= 0xDF)) continue;
    if (!is_sjis_lead_byte(*p)) return false;
    const Byte trail = p[1];
    // A terminating zero is in neither range, so a lead byte at the very end fails here before the
    // pointer can step past the end.
    if (!((trail >= 0x40 && trail <= 0x7E) || (trail >= 0x80 && trail <= 0xFC))) return false;
    ++p;
  }
  return true;
}

// ------------------------------------------------------------ strings

// The worst case of Shift-JIS to JIS: three bytes out for each byte in, and
// the nine bytes the conversion wants free before it enters two-byte mode.
static long jis_size(long length) { return 3 * length + 10; }
// Coming from JIS the text cannot grow: single bytes and pairs keep their size and the escapes
// vanish, so one byte for the zero is enough.
static long sjis_size(long length) { return length + 1; }

CPmdJISEncodingString::CPmdJISEncodingString(const CPmdJISEncodingString& other) {
  copy_from(&m_buffer, &m_length, other.m_buffer, other.m_length);
}
CPmdJISEncodingString& CPmdJISEncodingString::operator=(const CPmdJISEncodingString& other) {
  if (this != &other) copy_from(&m_buffer, &m_length, other.m_buffer, other.m_length);
  return *this;
}
CPmdJISEncodingString::~CPmdJISEncodingString() { delete[] m_buffer; }

// Returns 0, -5 for another character set, -3 when memory runs out or -1 from the conversion; on a
// failure the former text stays.
long CPmdJISEncodingString::set_string(NPmdCharSet::ECharSet charset, const char* bytes, long length) {
  return assign(&m_buffer, &m_length, NPmdCharSet::CHARSET_JIS, charset, bytes, length,
                CPmdCharSetUtility::sjis_to_jis, jis_size);
}

CPmdShiftJISString::CPmdShiftJISString(const CPmdShiftJISString& other) {
  copy_from(&m_buffer, &m_length, other.m_buffer, other.m_length);
}
CPmdShiftJISString& CPmdShiftJISString::operator=(const CPmdShiftJISString& other) {
  if (this != &other) copy_from(&m_buffer, &m_length, other.m_buffer, other.m_length);
  return *this;
}
CPmdShiftJISString::~CPmdShiftJISString() { delete[] m_buffer; }

long CPmdShiftJISString::set_string(NPmdCharSet::ECharSet charset, const char* bytes, long length) {
  return assign(&m_buffer, &m_length, NPmdCharSet::CHARSET_SHIFT_JIS, charset, bytes, length,
                CPmdCharSetUtility::jis_to_sjis, sjis_size);
}

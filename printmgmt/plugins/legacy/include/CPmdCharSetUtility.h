// Japanese text of the older devices: JIS (the 7-bit ISO-2022-JP form with
// escape sequences) on the wire, Shift-JIS (code page 932) for the callers.
//
// CPmdCharSetUtility converts between the two and classifies texts; the two
// string classes own one text each and convert on assignment.
#pragma once

#include <pmoldplug_export.h>

#include <cstdint>

namespace NPmdCharSet {
// The character set of a text handed to set_string.
enum ECharSet : long { CHARSET_JIS = 16, CHARSET_SHIFT_JIS = 17 };
}  // namespace NPmdCharSet

class PMOLDPLUG_EXPORT CPmdCharSetUtility {
 public:
  // Converts the zero-terminated JIS text IN into OUT (SIZE bytes).  0, or
  // -1 when OUT is too small (OUT then holds what fitted, zero-terminated).
  // A pair the code page cannot hold becomes two zero bytes.
  static long jis_to_sjis(const char* in, long size, char* out);
  // Converts the zero-terminated Shift-JIS text IN into OUT (SIZE bytes).
  // 0, or -1 when OUT is too small or IN ends inside a double-byte
  // character; OUT then ends in single-byte mode and with a zero.
  static long sjis_to_jis(const char* in, long size, char* out);

  // No byte above 0x7F (null: false).
  static bool is_ascii(const char* text);
  static bool is_nvt_ascii(const char* text);
  // Every byte below 0x80 or a half-width katakana byte (null: false).
  static bool is_jis_x0201(const char* text);
  // A well-formed Shift-JIS text (null: false).
  static bool is_shift_jis(const char* text);

  // One character: the Shift-JIS bytes of the JIS pair (J1, J2), or 0 when
  // the code page has no such pair; and the reverse.
  static unsigned int jis_pair_to_sjis(unsigned int j1, unsigned int j2);
  static unsigned int sjis_pair_to_jis(unsigned int s1, unsigned int s2);
  // A lead byte of a double-byte Shift-JIS character.
  static bool is_sjis_lead_byte(unsigned char byte);
};

// One text held in JIS; a copy owns a buffer of its own.
class PMOLDPLUG_EXPORT CPmdJISEncodingString {
 public:
  CPmdJISEncodingString() = default;
  CPmdJISEncodingString(const CPmdJISEncodingString& other);
  CPmdJISEncodingString& operator=(const CPmdJISEncodingString& other);
  ~CPmdJISEncodingString();

  // Takes LENGTH bytes of text in CHARSET (16 JIS as it is, 17 Shift-JIS
  // converted).  0; -5 for another character set; -3 without memory; -1 when
  // the conversion fails (the old value stays).  A length below 1 empties.
  long set_string(NPmdCharSet::ECharSet charset, const char* bytes, long length);
  // The held bytes, zero-terminated (null when empty), and their length.
  const char* get_string() const { return m_buffer; }
  long get_length() const { return m_length; }

 private:
  char* m_buffer = nullptr;
  std::int32_t m_length = 0;
};

// One text held in Shift-JIS; a copy owns a buffer of its own.
class PMOLDPLUG_EXPORT CPmdShiftJISString {
 public:
  CPmdShiftJISString() = default;
  CPmdShiftJISString(const CPmdShiftJISString& other);
  CPmdShiftJISString& operator=(const CPmdShiftJISString& other);
  ~CPmdShiftJISString();

  // Takes LENGTH bytes of text in CHARSET (17 Shift-JIS as it is, 16 JIS
  // converted); results as CPmdJISEncodingString::set_string.
  long set_string(NPmdCharSet::ECharSet charset, const char* bytes, long length);
  const char* get_string() const { return m_buffer; }
  long get_length() const { return m_length; }

 private:
  char* m_buffer = nullptr;
  std::int32_t m_length = 0;
};

// One text in two forms: the PC's narrow text (the "ANSI" form; UTF-8 on
// this system) and UTF-8 as a device sends it under character set 106.
//
// A setter fills one form; the other is made on first demand and kept.  A
// character-set number selects the form: 106 the UTF-8 form, any other the
// narrow form, and a number other than 106 also names the device's own
// encoding (3 US-ASCII, 17 Shift_JIS as code page 932, others by their IANA
// name), into which set_string's bytes are converted from and get_string's
// text converted to.  A conversion that fails gives ErrorString (null) and
// length 0.  Not synchronised: the getters fill a cache.
#pragma once

#include <pmdbase_export.h>

#include <string>

class PMDBASE_EXPORT CPmdUtf8AnsiString {
 public:
  static const char* const NullString;   // "" for an empty object
  static const char* const ErrorString;  // null when a conversion fails
  static constexpr long CHARSET_UTF8 = 106;

  CPmdUtf8AnsiString() = default;

  // Device text in CHARSET.
  void set_string(const char* text, long charset);
  void set_string(const char* bytes, unsigned long length, long charset);
  void set_ansi_string(const char* text);
  void set_ansi_string(const char* bytes, unsigned long length);
  void set_utf8_string(const char* text);
  void set_utf8_string(const char* bytes, unsigned long length);

  // The text for a device with CHARSET.
  const char* get_string(long charset);
  unsigned long get_length(long charset);
  const char* get_ansi_string();
  const char* get_utf8_string();
  unsigned long get_ansi_length();
  unsigned long get_utf8_length();

 private:
  bool empty() const;
  void clear();
  // Fills TO from FROM (both zero-terminated forms); false when it fails.
  static bool convert(const std::string& from, std::string* to);

  // Each form, when filled, holds the bytes and one zero byte.
  std::string m_ansi;
  std::string m_utf8;
  // The last text in a device's own encoding (for get_string).
  std::string m_device;
  long m_device_charset = 0;
  bool m_failed = false;
};

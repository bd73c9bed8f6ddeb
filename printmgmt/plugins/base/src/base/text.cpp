// A text in the PC's narrow form and in UTF-8, with the device's encoding.
#include "CPmdUtf8AnsiString.h"

#include "fd/text.h"

#include <cstring>

// Holds one text in up to two forms and builds the other on demand. A setter clears everything and
// stores one form; a getter converts the missing form from the stored one and keeps it. Stored
// forms carry an explicit zero at the end, so an empty buffer means not set, while a set but empty
// text has size 1.
const char* const CPmdUtf8AnsiString::NullString = "";
// Being a null pointer, it lets callers tell a failed conversion from an empty text.
const char* const CPmdUtf8AnsiString::ErrorString = nullptr;

namespace {

// The bytes up to the first zero: conversions work on zero-terminated text.
std::string_view until_zero(const std::string& form) {
  // Drops the stored end zero and anything after an earlier one: the bytes a, b, zero, c become
  // "ab".
  return std::string_view(form.c_str(), std::strlen(form.c_str()));
}

// The iconv name of a device's own encoding; empty when its texts are the
// PC's narrow text as they are (UTF-8, or a set this system does not know).
std::string device_encoding(long charset) {
  std::string name = fd::text::charset_name(charset);
  return name == "UTF-8" ? std::string() : name;
}

bool from_device(std::string_view bytes, long charset, std::string* out) {
  const std::string name = device_encoding(charset);
  if (name.empty()) {
    out->assign(bytes);
    return true;
  }
  // Charset 17 takes the dedicated cp932 functions in both directions and not the general
  // conversion. The empty-name check above still comes first.
  if (charset == 17) return fd::text::cp932_to_utf8(bytes, *out);
  return fd::text::convert(bytes, name.c_str(), "UTF-8", *out);
}

bool to_device(std::string_view text, long charset, std::string* out) {
  const std::string name = device_encoding(charset);
  if (name.empty()) {
    out->assign(text);
    return true;
  }
  if (charset == 17) return fd::text::utf8_to_cp932(text, *out);
  return fd::text::convert(text, "UTF-8", name.c_str(), *out);
}

}  // namespace

bool CPmdUtf8AnsiString::empty() const { return m_ansi.empty() && m_utf8.empty(); }

void CPmdUtf8AnsiString::clear() {
  m_ansi.clear();
  m_utf8.clear();
  m_device.clear();
  m_failed = false;
}

bool CPmdUtf8AnsiString::convert(const std::string& from, std::string* to) {
  // Both forms are UTF-8 here: converting checks that the text is valid.
  std::string out;
  // The result goes into a local first, so a failed conversion leaves the target untouched.
  if (!fd::text::convert(until_zero(from), "UTF-8", "UTF-8", out)) return false;
  *to = out;
  to->push_back('\0');
  return true;
}

void CPmdUtf8AnsiString::set_ansi_string(const char* text) {
  set_ansi_string(text, text ? static_cast<unsigned long>(std::strlen(text)) : 0);
}

void CPmdUtf8AnsiString::set_ansi_string(const char* bytes, unsigned long length) {
  clear();
  if (bytes == nullptr) return;
  m_ansi.assign(bytes, length);
  m_ansi.push_back('\0');
}

void CPmdUtf8AnsiString::set_utf8_string(const char* text) {
  set_utf8_string(text, text ? static_cast<unsigned long>(std::strlen(text)) : 0);
}

void CPmdUtf8AnsiString::set_utf8_string(const char* bytes, unsigned long length) {
  clear();
  if (bytes == nullptr) return;
  m_utf8.assign(bytes, length);
  m_utf8.push_back('\0');
}

void CPmdUtf8AnsiString::set_string(const char* text, long charset) {
  set_string(text, text ? static_cast<unsigned long>(std::strlen(text)) : 0, charset);
}

void CPmdUtf8AnsiString::set_string(const char* bytes, unsigned long length, long charset) {
  if (charset == CHARSET_UTF8) return set_utf8_string(bytes, length);
  if (bytes == nullptr) return set_ansi_string(nullptr, 0);
  std::string raw(bytes, length);
  std::string text;
  if (!from_device(until_zero(raw), charset, &text)) {
    clear();
    // Set after clear(), which resets the flag. From here both getters return ErrorString until
    // the next set or clear.
    m_failed = true;
    return;
  }
  set_ansi_string(text.data(), static_cast<unsigned long>(text.size()));
}

const char* CPmdUtf8AnsiString::get_ansi_string() {
  if (m_failed) return ErrorString;
  if (empty()) return NullString;
  if (!m_ansi.empty()) return m_ansi.c_str();
  // This failure does not set m_failed, so the UTF-8 form can still be read and a later call tries
  // again.
  if (!convert(m_utf8, &m_ansi)) {
    m_ansi.clear();
    return ErrorString;
  }
  return m_ansi.c_str();
}

const char* CPmdUtf8AnsiString::get_utf8_string() {
  if (m_failed) return ErrorString;
  if (empty()) return NullString;
  if (!m_utf8.empty()) return m_utf8.c_str();
  if (!convert(m_ansi, &m_utf8)) {
    m_utf8.clear();
    return ErrorString;
  }
  return m_utf8.c_str();
}

unsigned long CPmdUtf8AnsiString::get_ansi_length() {
  const char* s = get_ansi_string();
  if (s == ErrorString || m_ansi.empty()) return 0;
  // The end zero is not counted: "abc" is stored as 4 bytes and gives 3.
  return static_cast<unsigned long>(m_ansi.size() - 1);
}

unsigned long CPmdUtf8AnsiString::get_utf8_length() {
  const char* s = get_utf8_string();
  if (s == ErrorString || m_utf8.empty()) return 0;
  return static_cast<unsigned long>(m_utf8.size() - 1);
}

const char* CPmdUtf8AnsiString::get_string(long charset) {
  if (charset == CHARSET_UTF8) return get_utf8_string();
  const char* text = get_ansi_string();
  if (text == ErrorString || device_encoding(charset).empty() || *text == '\0') return text;
  std::string out;
  if (!to_device(until_zero(m_ansi), charset, &out)) return ErrorString;
  // Each conversion overwrites m_device, so a pointer returned by an earlier call must not be kept
  // across this one.
  m_device = out;
  m_device.push_back('\0');
  m_device_charset = charset;
  return m_device.c_str();
}

unsigned long CPmdUtf8AnsiString::get_length(long charset) {
  if (charset == CHARSET_UTF8) return get_utf8_length();
  const char* text = get_string(charset);
  if (text == ErrorString || *text == '\0') return 0;
  // Comparing pointers shows which buffer get_string used: the converted device text, or the
  // narrow text handed out as it is.
  if (text == m_device.c_str()) return static_cast<unsigned long>(m_device.size() - 1);
  return get_ansi_length();
}

// Dotted decimal text.
#include "CPmdAsnOidString.h"

#include <cstring>
#include <string>

// Builds up dotted decimal text in m_text. Constructors and assignments make the given text the
// whole content, while the append overloads go through append_part, the one place that puts in
// dots. Appends and assignments return the object itself, so calls can be chained.
CPmdAsnOidString::CPmdAsnOidString(const CPmcString& text) : m_text(text) {}
CPmdAsnOidString::CPmdAsnOidString(const char* text) : m_text(text) {}
CPmdAsnOidString::CPmdAsnOidString(const char* bytes, unsigned long length)
    : m_text(bytes ? CPmcString(bytes, length) : CPmcString()) {}
CPmdAsnOidString::CPmdAsnOidString(char c) : m_text(&c, 1) {}
CPmdAsnOidString::CPmdAsnOidString(unsigned long number) : m_text(std::to_string(number).c_str()) {}

void CPmdAsnOidString::append_part(const char* bytes, unsigned long length) {
  if (bytes == nullptr || length == 0) return;
  // The dot goes in only between parts, so an empty text gets no leading dot: appending 1, 3 and 6
  // to an empty object gives 1, then 1.3, then 1.3.6.
  if (!m_text.empty()) m_text += '.';
  m_text.append(bytes, length);
}

CPmdAsnOidString& CPmdAsnOidString::append(const CPmdAsnOidString& other) { return append(other.m_text); }

CPmdAsnOidString& CPmdAsnOidString::append(const CPmcString& text) {
  append_part(text.c_str(), text.length());
  return *this;
}

CPmdAsnOidString& CPmdAsnOidString::append(const char* text) {
  if (text) append_part(text, static_cast<unsigned long>(std::strlen(text)));
  return *this;
}

CPmdAsnOidString& CPmdAsnOidString::append(const char* bytes, unsigned long length) {
  append_part(bytes, length);
  return *this;
}

CPmdAsnOidString& CPmdAsnOidString::append(char c) {
  // A character outside 0 to 9 is dropped without telling the caller, so appending '.' leaves the
  // text as it was.
  if (c >= '0' && c <= '9') append_part(&c, 1);
  return *this;
}

CPmdAsnOidString& CPmdAsnOidString::append(unsigned long number) {
  const std::string digits = std::to_string(number);
  append_part(digits.data(), static_cast<unsigned long>(digits.size()));
  return *this;
}

CPmdAsnOidString& CPmdAsnOidString::operator=(const char* text) {
  m_text = text;
  return *this;
}

CPmdAsnOidString& CPmdAsnOidString::operator=(char c) {
  m_text = CPmcString(&c, 1);
  return *this;
}

CPmdAsnOidString& CPmdAsnOidString::operator=(unsigned long number) {
  m_text = std::to_string(number).c_str();
  return *this;
}

/*
 * Implements a byte string on one std::string member, made tolerant of null and out-of-range
 * arguments. Null text passes through safe() and counts as empty, search results pass through
 * pos_of(), and the position tests in substr and erase keep std::string from throwing. The
 * comparison operators rest on compare().
 */
#include "CPmcString.h"

#include <cstring>
#include <string_view>

namespace {

const char* safe(const char* text) { return text ? text : ""; }

// "Not found" is translated by name, so it equals CPmcString::npos even if the two size types
// differ in width.
CPmcString::size_type pos_of(std::string::size_type p) {
  return p == std::string::npos ? CPmcString::npos : static_cast<CPmcString::size_type>(p);
}

}  // namespace

CPmcString::CPmcString() = default;
CPmcString::CPmcString(const char* text) : m_text(safe(text)) {}
// Null BYTES give an empty string whatever LENGTH says; otherwise LENGTH bytes are copied, zeros
// included.
CPmcString::CPmcString(const char* bytes, size_type length)
    : m_text(bytes ? std::string(bytes, length) : std::string()) {}
CPmcString::CPmcString(const CPmcString& other) = default;
CPmcString::CPmcString(CPmcString&& other) noexcept = default;
CPmcString::~CPmcString() = default;

CPmcString& CPmcString::operator=(const CPmcString& other) = default;
CPmcString& CPmcString::operator=(CPmcString&& other) noexcept = default;
CPmcString& CPmcString::operator=(const char* text) {
  m_text.assign(safe(text));  // handles TEXT pointing into this string
  return *this;
}

CPmcString& CPmcString::operator+=(const CPmcString& other) {
  m_text += other.m_text;
  return *this;
}
CPmcString& CPmcString::operator+=(const char* text) { return append(text); }
CPmcString& CPmcString::operator+=(char c) {
  m_text.push_back(c);
  return *this;
}
CPmcString& CPmcString::append(const char* text) {
  m_text.append(safe(text));
  return *this;
}
CPmcString& CPmcString::append(const char* bytes, size_type length) {
  if (bytes) m_text.append(bytes, length);
  return *this;
}

const char* CPmcString::c_str() const { return m_text.c_str(); }
CPmcString::size_type CPmcString::length() const { return m_text.size(); }
CPmcString::size_type CPmcString::size() const { return m_text.size(); }
bool CPmcString::empty() const { return m_text.empty(); }

int CPmcString::compare(const char* text) const {
  // The view carries the full length, so "a\0b" ranks above "a" although both read alike as
  // zero-terminated text.
  return std::string_view(m_text).compare(safe(text));
}
int CPmcString::compare(const CPmcString& other) const { return m_text.compare(other.m_text); }

CPmcString::size_type CPmcString::find(char c, size_type pos) const {
  return pos_of(m_text.find(c, pos));
}
CPmcString::size_type CPmcString::find(const char* text, size_type pos) const {
  return pos_of(m_text.find(safe(text), pos));
}
CPmcString::size_type CPmcString::rfind(char c, size_type pos) const {
  return pos_of(m_text.rfind(c, pos));
}
CPmcString::size_type CPmcString::rfind(const char* text, size_type pos) const {
  return pos_of(m_text.rfind(safe(text), pos));
}

void CPmcString::substr(CPmcString& out, size_type pos, size_type count) const {
  // The value form builds its result apart first, so OUT may be this very string.
  out = substr(pos, count);
}

CPmcString CPmcString::substr(size_type pos, size_type count) const {
  CPmcString r;
  // std::string::substr throws for a position beyond the end; with 11 characters, position 50
  // gives an empty result instead.
  if (pos < m_text.size()) r.m_text = m_text.substr(pos, count);
  return r;
}

CPmcString& CPmcString::erase(size_type pos, size_type count) {
  if (pos < m_text.size()) m_text.erase(pos, count);
  return *this;
}

bool operator==(const CPmcString& a, const CPmcString& b) { return a.compare(b) == 0; }
bool operator==(const CPmcString& a, const char* b) { return a.compare(b) == 0; }
bool operator!=(const CPmcString& a, const CPmcString& b) { return !(a == b); }
bool operator!=(const CPmcString& a, const char* b) { return !(a == b); }

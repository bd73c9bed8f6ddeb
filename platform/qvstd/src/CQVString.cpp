/*
 * Implements the string as a thin shell over std::string, which owns the bytes and does the
 * copying, searching and ordering. What is added here is the treatment of null C texts, which pass
 * through one helper before they reach the standard library, and the mapping of its npos. The free
 * operators build on the members, so concatenation and comparison follow the same rules.
 */
#include "qvstd/CQVString.h"

#include <cstring>
#include <string_view>

namespace qvstd {
namespace {

// Handing a null pointer to std::string or strlen is undefined behaviour, so a C text goes through
// here first.
const char* safe(const char* text) { return text ? text : ""; }

// std::string answers its own npos; map it onto ours (they differ in type only).
CQVString::size_type pos_of(std::string::size_type p) {
  return p == std::string::npos ? CQVString::npos : static_cast<CQVString::size_type>(p);
}


}  // namespace

CQVString::CQVString() = default;
CQVString::CQVString(const char* text) : m_text(safe(text)) {}
CQVString::CQVString(const CQVString& other) = default;
// The moved-from string stays valid but its text is unspecified; assign to it before reading it.
CQVString::CQVString(CQVString&& other) noexcept = default;
CQVString::~CQVString() = default;

CQVString& CQVString::operator=(const CQVString& other) = default;
CQVString& CQVString::operator=(CQVString&& other) noexcept = default;

CQVString& CQVString::operator=(const char* text) {
  // TEXT may point into this string's own buffer; assign handles the overlap.
  m_text.assign(safe(text));
  return *this;
}

CQVString& CQVString::operator+=(const CQVString& other) {
  m_text += other.m_text;
  return *this;
}

CQVString& CQVString::operator+=(const char* text) {
  m_text.append(safe(text));
  return *this;
}

CQVString& CQVString::append(char c) {
  m_text.push_back(c);
  return *this;
}

const char* CQVString::c_str() const { return m_text.c_str(); }
// C functions stop at the first zero byte of this text, while length() counts the bytes after it
// too.
CQVString::operator const char*() const { return m_text.c_str(); }
CQVString::size_type CQVString::length() const { return m_text.size(); }
CQVString::size_type CQVString::size() const { return m_text.size(); }
bool CQVString::empty() const { return m_text.empty(); }

int CQVString::compare(const CQVString& other) const { return m_text.compare(other.m_text); }

CQVString::size_type CQVString::find(char c, size_type pos) const {
  return pos_of(m_text.find(c, pos));
}

CQVString::size_type CQVString::find(const char* text, size_type pos) const {
  // A null TEXT is searched as the empty text, which matches at POS as long as POS is not past the
  // end.
  return pos_of(m_text.find(safe(text), pos));
}

CQVString::size_type CQVString::rfind(char c, size_type pos) const {
  return pos_of(m_text.rfind(c, pos));
}

CQVString::size_type CQVString::rfind(const char* text, size_type pos) const {
  // POS is the last place where a match may start: in "a.b.c", rfind(".", 2) gives 1, not 3.
  return pos_of(m_text.rfind(safe(text), pos));
}

void CQVString::substr(CQVString& out, size_type pos, size_type count) const {
  // std::string::substr throws for a position beyond the end; this check gives an empty OUT
  // instead.
  if (pos >= m_text.size()) {
    out.m_text.clear();
    return;
  }
  // Build first: OUT may be this string itself.
  std::string part = m_text.substr(pos, count);
  out.m_text.swap(part);
}

CQVString operator+(const CQVString& a, const CQVString& b) {
  CQVString r(a);
  r += b;
  return r;
}

CQVString operator+(const CQVString& a, const char* b) {
  CQVString r(a);
  r += b;
  return r;
}

CQVString operator+(const char* a, const CQVString& b) {
  CQVString r(a);
  r += b;
  return r;
}

CQVString operator+(const CQVString& a, char b) {
  CQVString r(a);
  r.append(b);
  return r;
}

bool operator==(const CQVString& a, const CQVString& b) { return a.compare(b) == 0; }
bool operator==(const CQVString& a, const char* b) {
  // Lengths are compared first, so memcmp stays within both texts, and "ab" plus a zero byte
  // (length 3) differs from "ab".
  return a.length() == std::strlen(safe(b)) && std::memcmp(a.c_str(), safe(b), a.length()) == 0;
}
bool operator==(const char* a, const CQVString& b) { return b == a; }
bool operator!=(const CQVString& a, const CQVString& b) { return !(a == b); }
bool operator!=(const CQVString& a, const char* b) { return !(a == b); }
bool operator!=(const char* a, const CQVString& b) { return !(b == a); }
bool operator<(const CQVString& a, const CQVString& b) { return a.compare(b) < 0; }
bool operator>(const CQVString& a, const CQVString& b) { return a.compare(b) > 0; }
bool operator>=(const CQVString& a, const char* b) {
  // char_traits<char> orders as unsigned char, the byte order callers expect.
  return std::string_view(a.c_str(), a.length()).compare(safe(b)) >= 0;
}

}  // namespace qvstd

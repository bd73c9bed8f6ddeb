/*
 * Wraps std::string in an interface of int positions and C texts. Arguments are brought into range
 * before they reach the string: Left, Right, Mid and Insert clamp them, the searches answer -1,
 * and GetAt and SetAt throw. A null text counts as empty or changes nothing, depending on the
 * method. Editing methods change m_text in place, while Left, Right, Mid and operator+ return new
 * objects. Between GetBuffer and ReleaseBuffer the length is provisional.
 */
#include "mfcstd/CString.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace mfcstd {

namespace {

constexpr const char* kBlanks = " \t\r\n\v\f";

int found(size_t pos) { return pos == std::string::npos ? -1 : static_cast<int>(pos); }

std::string vformat(const char* format, va_list args) {
  // The measuring pass uses up its argument list, so it works on a copy and leaves ARGS for the
  // writing pass. A formatting error and an empty result both give an empty text.
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (n <= 0) return {};
  std::string out(static_cast<size_t>(n), '\0');
  // vsnprintf needs room for the terminating zero, which lands on the string's own terminator;
  // hence size() + 1.
  std::vsnprintf(out.data(), out.size() + 1, format, args);
  return out;
}

// Folding by hand keeps the result independent of the C locale and leaves the bytes of multi-byte
// UTF-8 characters as they are.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

CString::CString(const char* text) : m_text(text ? text : "") {}
// Exactly LENGTH bytes are copied, zeros included, so TEXT must have that many readable bytes.
CString::CString(const char* text, int length)
    : m_text(text && length > 0 ? std::string(text, static_cast<size_t>(length)) : std::string()) {}
CString::CString(char c, int repeat) : m_text(repeat > 0 ? static_cast<size_t>(repeat) : 0, c) {}

char CString::GetAt(int index) const {
  if (index < 0 || index >= GetLength()) throw std::out_of_range("CString index");
  return m_text[static_cast<size_t>(index)];
}

void CString::SetAt(int index, char c) {
  if (index < 0 || index >= GetLength()) throw std::out_of_range("CString index");
  m_text[static_cast<size_t>(index)] = c;
}

CString CString::Left(int count) const {
  count = std::clamp(count, 0, GetLength());
  return CString(m_text.substr(0, static_cast<size_t>(count)));
}

CString CString::Right(int count) const {
  count = std::clamp(count, 0, GetLength());
  return CString(m_text.substr(m_text.size() - static_cast<size_t>(count)));
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

CString CString::Mid(int first, int count) const {
  first = std::clamp(first, 0, GetLength());
  // FIRST must be clamped before this, so that the upper bound is not negative. On "abcdef",
  // Mid(4, 10) cuts the count to 2 and gives "ef"; Mid(9, 1) gives an empty text.
  count = std::clamp(count, 0, GetLength() - first);
  return CString(m_text.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

int CString::Find(char c, int start) const {
  if (start < 0 || start >= GetLength()) return -1;
  return found(m_text.find(c, static_cast<size_t>(start)));
}

int CString::Find(const char* text, int start) const {
  // Unlike the search for a character, START may equal the length: an empty TEXT is found there,
  // so Find("", 3) on "abc" gives 3.
  if (!text || start < 0 || start > GetLength()) return -1;
  return found(m_text.find(text, static_cast<size_t>(start)));
}

int CString::ReverseFind(char c) const { return found(m_text.rfind(c)); }

int CString::FindOneOf(const char* chars) const {
  if (!chars || !*chars) return -1;
  return found(m_text.find_first_of(chars));
}

CString& CString::MakeUpper() {
  std::transform(m_text.begin(), m_text.end(), m_text.begin(), upper);
  return *this;
}

CString& CString::MakeLower() {
  std::transform(m_text.begin(), m_text.end(), m_text.begin(), lower);
  return *this;
}

CString& CString::MakeReverse() {
  std::reverse(m_text.begin(), m_text.end());
  return *this;
}

CString& CString::TrimLeft() { return TrimLeft(kBlanks); }
CString& CString::TrimRight() { return TrimRight(kBlanks); }
CString& CString::Trim() { return Trim(kBlanks); }

CString& CString::TrimLeft(const char* chars) {
  if (!chars) return *this;
  size_t p = m_text.find_first_not_of(chars);
  // When nothing but CHARS is found, npos stands for the whole text and everything goes. An empty
  // CHARS removes nothing.
  m_text.erase(0, p == std::string::npos ? m_text.size() : p);
  return *this;
}

CString& CString::TrimRight(const char* chars) {
  if (!chars) return *this;
  size_t p = m_text.find_last_not_of(chars);
  m_text.erase(p == std::string::npos ? 0 : p + 1);
  return *this;
}

CString& CString::Trim(const char* chars) { return TrimRight(chars).TrimLeft(chars); }

int CString::Replace(char from, char to) {
  int n = 0;
  for (char& c : m_text)
    if (c == from) {
      c = to;
      ++n;
    }
  return n;
}

int CString::Replace(const char* from, const char* to) {
  if (!from || !*from) return 0;
  std::string with = to ? to : "";
  size_t len = std::strlen(from);
  int n = 0;
  std::string out;
  size_t pos = 0;
  // The search runs over the unchanged m_text and goes on behind each hit, so inserted text is not
  // searched again. Replacing "aa" by "a" in "aaa" makes one replacement and gives "aa".
  for (size_t hit; (hit = m_text.find(from, pos)) != std::string::npos; pos = hit + len, ++n) {
    out.append(m_text, pos, hit - pos);
    out += with;
  }
  if (n == 0) return 0;
  // Adds the rest behind the last hit, which the loop has not copied.
  out.append(m_text, pos, std::string::npos);
  m_text = std::move(out);
  return n;
}

int CString::Remove(char c) {
  size_t before = m_text.size();
  // std::remove only moves the kept bytes forward; the erase cuts off what is left at the end.
  m_text.erase(std::remove(m_text.begin(), m_text.end(), c), m_text.end());
  return static_cast<int>(before - m_text.size());
}

int CString::Insert(int index, char c) {
  index = std::clamp(index, 0, GetLength());
  m_text.insert(static_cast<size_t>(index), 1, c);
  return GetLength();
}

int CString::Insert(int index, const char* text) {
  // A negative index inserts at the front and one past the end appends, whereas Delete ignores an
  // index outside the text.
  index = std::clamp(index, 0, GetLength());
  if (text) m_text.insert(static_cast<size_t>(index), text);
  return GetLength();
}

int CString::Delete(int index, int count) {
  if (index >= 0 && index < GetLength() && count > 0)
    m_text.erase(static_cast<size_t>(index), static_cast<size_t>(count));
  return GetLength();
}

int CString::Compare(const char* text) const {
  int r = m_text.compare(text ? text : "");
  // std::string::compare promises only the sign, so the result is brought to -1, 0 or 1.
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int CString::CompareNoCase(const char* text) const {
  const char* b = text ? text : "";
  size_t i = 0;
  for (; i < m_text.size() && b[i]; ++i) {
    // Without the cast, bytes from 0x80 up would sort before ASCII wherever char is signed.
    auto x = static_cast<unsigned char>(lower(m_text[i]));
    auto y = static_cast<unsigned char>(lower(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  // One text has ended without a difference, and the longer one is the greater: "abc" against "AB"
  // gives 1, "ab" against "ABC" gives -1.
  if (i < m_text.size()) return 1;
  return b[i] ? -1 : 0;
}

void CString::Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The new text is complete before m_text is replaced, so an argument may point into this same
  // string.
  m_text = format ? vformat(format, args) : std::string();
  va_end(args);
}

void CString::AppendFormat(const char* format, ...) {
  va_list args;
  va_start(args, format);
  if (format) m_text += vformat(format, args);
  va_end(args);
}

char* CString::GetBuffer(int min_length) {
  // The text only grows here, filled with zeros, and GetLength reports the larger size until
  // ReleaseBuffer. After GetBuffer(10) on an empty text and writing "abc", ReleaseBuffer() finds
  // the first zero and sets the length to 3.
  if (min_length > GetLength()) m_text.resize(static_cast<size_t>(min_length));
  return m_text.data();
}

void CString::ReleaseBuffer(int length) {
  if (length < 0) {
    m_text.resize(std::strlen(m_text.c_str()));
  } else {
    // A LENGTH beyond the current size is cut, so the text never grows here; GetBuffer must have
    // asked for enough bytes before.
    m_text.resize(static_cast<size_t>(std::min(length, GetLength())));
  }
}

CString& CString::operator=(const char* text) {
  m_text = text ? text : "";
  return *this;
}

CString& CString::operator+=(const CString& other) {
  m_text += other.m_text;
  return *this;
}

CString& CString::operator+=(const char* text) {
  if (text) m_text += text;
  return *this;
}

CString& CString::operator+=(char c) {
  m_text += c;
  return *this;
}

CString operator+(const CString& a, const CString& b) {
  CString r(a);
  r += b;
  return r;
}
CString operator+(const CString& a, const char* b) {
  CString r(a);
  r += b;
  return r;
}
CString operator+(const char* a, const CString& b) {
  // The constructor turns a null A into an empty text, so the result is then just B.
  CString r(a);
  r += b;
  return r;
}
CString operator+(const CString& a, char b) {
  CString r(a);
  r += b;
  return r;
}

}  // namespace mfcstd

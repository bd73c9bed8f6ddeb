// The string value type of the application line.
//
// A byte string with value semantics: every copy owns its text.  Texts are
// bytes (UTF-8 on this platform); the class converts nothing.  Equality is
// exact (every byte, case included) and ordering is that of the bytes taken
// as unsigned values.  A null C text is treated as the empty text.
#pragma once

#include <qvstd_export.h>

#include <string>

namespace qvstd {

class QVSTD_EXPORT CQVString {
 public:
  using size_type = unsigned long;
  // Answer of find and rfind when nothing matches; also "up to the end".
  static constexpr size_type npos = static_cast<size_type>(-1);

  CQVString();
  CQVString(const char* text);  // NOLINT: implicit on purpose, as callers pass C texts
  CQVString(const CQVString& other);
  CQVString(CQVString&& other) noexcept;
  ~CQVString();

  CQVString& operator=(const CQVString& other);
  CQVString& operator=(CQVString&& other) noexcept;
  CQVString& operator=(const char* text);

  CQVString& operator+=(const CQVString& other);
  CQVString& operator+=(const char* text);
  CQVString& append(char c);

  // The zero-terminated text; valid while the string is unchanged.  Never null.
  const char* c_str() const;
  operator const char*() const;

  size_type length() const;
  size_type size() const;
  bool empty() const;

  // Negative, 0 or positive as this string orders before, equal to or after OTHER.
  int compare(const CQVString& other) const;

  size_type find(char c, size_type pos = 0) const;
  size_type find(const char* text, size_type pos = 0) const;
  size_type rfind(char c, size_type pos = npos) const;
  size_type rfind(const char* text, size_type pos = npos) const;

  // Copies up to COUNT bytes from POS into OUT; a POS past the end gives an
  // empty OUT.
  void substr(CQVString& out, size_type pos, size_type count = npos) const;

 private:
  std::string m_text;
};

QVSTD_EXPORT CQVString operator+(const CQVString& a, const CQVString& b);
QVSTD_EXPORT CQVString operator+(const CQVString& a, const char* b);
QVSTD_EXPORT CQVString operator+(const char* a, const CQVString& b);
QVSTD_EXPORT CQVString operator+(const CQVString& a, char b);

QVSTD_EXPORT bool operator==(const CQVString& a, const CQVString& b);
QVSTD_EXPORT bool operator==(const CQVString& a, const char* b);
QVSTD_EXPORT bool operator==(const char* a, const CQVString& b);
QVSTD_EXPORT bool operator!=(const CQVString& a, const CQVString& b);
QVSTD_EXPORT bool operator!=(const CQVString& a, const char* b);
QVSTD_EXPORT bool operator!=(const char* a, const CQVString& b);
QVSTD_EXPORT bool operator<(const CQVString& a, const CQVString& b);
QVSTD_EXPORT bool operator>(const CQVString& a, const CQVString& b);
QVSTD_EXPORT bool operator>=(const CQVString& a, const char* b);

}  // namespace qvstd

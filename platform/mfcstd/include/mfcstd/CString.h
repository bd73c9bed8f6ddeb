// mfcstd::CString: the byte string that the application line's table, CSV
// and dialog interfaces pass by value.
//
// A text of bytes (UTF-8 on this platform) with value semantics.  Positions
// and lengths are int; a search that finds nothing answers -1.  Comparison is
// by bytes taken as unsigned values; CompareNoCase folds ASCII letters only.
#pragma once

#include <fd_mfcstd_export.h>

#include <string>
#include <string_view>

namespace mfcstd {

class FD_MFCSTD_EXPORT CString {
 public:
  CString() = default;
  CString(const char* text);  // NOLINT: implicit, as callers pass C texts (null: empty)
  CString(const char* text, int length);
  CString(char c, int repeat = 1);
  CString(const std::string& text) : m_text(text) {}  // NOLINT
  CString(std::string_view text) : m_text(text) {}    // NOLINT

  int GetLength() const { return static_cast<int>(m_text.size()); }
  bool IsEmpty() const { return m_text.empty(); }
  void Empty() { m_text.clear(); }
  char GetAt(int index) const;
  void SetAt(int index, char c);
  char operator[](int index) const { return GetAt(index); }
  operator const char*() const { return m_text.c_str(); }  // NOLINT
  const char* GetString() const { return m_text.c_str(); }
  const std::string& str() const { return m_text; }

  CString Left(int count) const;
  CString Right(int count) const;
  CString Mid(int first) const;
  CString Mid(int first, int count) const;

  int Find(char c, int start = 0) const;
  int Find(const char* text, int start = 0) const;
  int ReverseFind(char c) const;
  int FindOneOf(const char* chars) const;

  CString& MakeUpper();
  CString& MakeLower();
  CString& MakeReverse();
  // Without argument: blanks, tabs and line breaks.
  CString& TrimLeft();
  CString& TrimRight();
  CString& Trim();
  CString& TrimLeft(const char* chars);
  CString& TrimRight(const char* chars);
  CString& Trim(const char* chars);

  // Number of replacements made.
  int Replace(char from, char to);
  int Replace(const char* from, const char* to);
  int Remove(char c);
  // Length after the change.
  int Insert(int index, char c);
  int Insert(int index, const char* text);
  int Delete(int index, int count = 1);

  int Compare(const char* text) const;
  int CompareNoCase(const char* text) const;

  void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void AppendFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));

  // A writable buffer of at least MIN_LENGTH bytes (plus a terminating zero);
  // ReleaseBuffer cuts the text at LENGTH, or at its first zero for -1.
  char* GetBuffer(int min_length = 0);
  void ReleaseBuffer(int length = -1);

  CString& operator=(const char* text);
  CString& operator+=(const CString& other);
  CString& operator+=(const char* text);
  CString& operator+=(char c);

 private:
  std::string m_text;
};

FD_MFCSTD_EXPORT CString operator+(const CString& a, const CString& b);
FD_MFCSTD_EXPORT CString operator+(const CString& a, const char* b);
FD_MFCSTD_EXPORT CString operator+(const char* a, const CString& b);
FD_MFCSTD_EXPORT CString operator+(const CString& a, char b);

inline bool operator==(const CString& a, const CString& b) { return a.str() == b.str(); }
inline bool operator==(const CString& a, const char* b) { return a.Compare(b) == 0; }
inline bool operator==(const char* a, const CString& b) { return b.Compare(a) == 0; }
inline bool operator!=(const CString& a, const CString& b) { return !(a == b); }
inline bool operator!=(const CString& a, const char* b) { return !(a == b); }
inline bool operator!=(const char* a, const CString& b) { return !(a == b); }
inline bool operator<(const CString& a, const CString& b) { return a.Compare(b) < 0; }
inline bool operator>(const CString& a, const CString& b) { return a.Compare(b) > 0; }
inline bool operator<=(const CString& a, const CString& b) { return a.Compare(b) <= 0; }
inline bool operator>=(const CString& a, const CString& b) { return a.Compare(b) >= 0; }

}  // namespace mfcstd

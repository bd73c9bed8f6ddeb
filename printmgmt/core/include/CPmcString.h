// Byte string of the printer-management line.
//
// Value semantics (each copy owns its text), byte-wise case-sensitive
// comparison, c_str never null.  Out of memory surfaces as std::bad_alloc.
// Not synchronised.  A null C text is treated as the empty text.
#pragma once

#include <pmccore_export.h>

#include <string>

class PMCCORE_EXPORT CPmcString {
 public:
  using size_type = unsigned long;
  // "Not found" for find/rfind, and "up to the end" for counts.
  static constexpr size_type npos = static_cast<size_type>(-1);

  CPmcString();
  CPmcString(const char* text);  // NOLINT: implicit, callers pass C texts
  CPmcString(const char* bytes, size_type length);
  CPmcString(const CPmcString& other);
  CPmcString(CPmcString&& other) noexcept;
  ~CPmcString();

  CPmcString& operator=(const CPmcString& other);
  CPmcString& operator=(CPmcString&& other) noexcept;
  CPmcString& operator=(const char* text);

  CPmcString& operator+=(const CPmcString& other);
  CPmcString& operator+=(const char* text);
  CPmcString& operator+=(char c);
  CPmcString& append(const char* text);
  CPmcString& append(const char* bytes, size_type length);

  const char* c_str() const;
  size_type length() const;
  size_type size() const;
  bool empty() const;

  // 0 when equal; negative or positive by unsigned byte order otherwise.
  int compare(const char* text) const;
  int compare(const CPmcString& other) const;

  size_type find(char c, size_type pos = 0) const;
  size_type find(const char* text, size_type pos = 0) const;
  size_type rfind(char c, size_type pos = npos) const;
  size_type rfind(const char* text, size_type pos = npos) const;

  // Copies up to COUNT bytes from POS into OUT (empty when POS is past the end).
  void substr(CPmcString& out, size_type pos, size_type count = npos) const;
  CPmcString substr(size_type pos, size_type count = npos) const;

  // Removes up to COUNT bytes from POS; a POS past the end removes nothing.
  CPmcString& erase(size_type pos = 0, size_type count = npos);

 private:
  std::string m_text;
};

PMCCORE_EXPORT bool operator==(const CPmcString& a, const CPmcString& b);
PMCCORE_EXPORT bool operator==(const CPmcString& a, const char* b);
PMCCORE_EXPORT bool operator!=(const CPmcString& a, const CPmcString& b);
PMCCORE_EXPORT bool operator!=(const CPmcString& a, const char* b);

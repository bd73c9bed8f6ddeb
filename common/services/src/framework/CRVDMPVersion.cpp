/*
 * Packs dotted version text into one integer; construction and assignment both go through Parse,
 * so equal text gives equal values.
 */
#include "rvcommon/CRVDMPVersion.h"

#include <cstdlib>
#include <cstring>
#include <string>

CRVDMPVersion::CRVDMPVersion(const mfcstd::CString& text) : m_nVersion(Parse(text.GetString())) {}

CRVDMPVersion& CRVDMPVersion::operator=(const mfcstd::CString& text) {
  m_nVersion = Parse(text.GetString());
  return *this;
}

int CRVDMPVersion::Parse(const char* text) {
  if (!text || !*text) return 0;
  // The added dot closes the last part, so find always succeeds; an empty part, as in "1..2" or
  // "1.", makes the result 0.
  const std::string whole = std::string(text) + ".";
  // Unsigned arithmetic: large parts wrap instead of overflowing.
  unsigned int value = 0;
  std::size_t start = 0;
  for (int part = 0; start < whole.size(); ++part) {
    const std::size_t dot = whole.find('.', start);
    if (dot == start) return 0;
    const std::string piece = whole.substr(start, dot - start);
    const auto number = static_cast<unsigned int>(std::atoi(piece.c_str()));
    // "1.2.3" gives 65536 + 512 + 3 = 66051.
    value += part == 0 ? number * 65536u : part == 1 ? number * 256u : number;
    start = dot + 1;
  }
  return static_cast<int>(value);
}

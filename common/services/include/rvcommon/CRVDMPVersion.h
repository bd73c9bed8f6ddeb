// CRVDMPVersion: a dotted version text ("1.2.3") held as one integer and
// compared as such.
//
// The first part counts 65536, the second 256, every further part is added
// as it is; parts are read as the C library reads a decimal number.  An
// empty text, or one with an empty part ("1..2", ".1"), is 0.  Parts are not
// limited, so "1.256" equals "2.0".
#pragma once

#include <rvcommon_export.h>

#include <mfcstd/CString.h>

class RVCOMMON_EXPORT CRVDMPVersion {
 public:
  CRVDMPVersion() = default;
  CRVDMPVersion(const mfcstd::CString& text);  // NOLINT: callers pass version texts
  CRVDMPVersion(const CRVDMPVersion&) = default;
  CRVDMPVersion& operator=(const CRVDMPVersion&) = default;
  CRVDMPVersion& operator=(const mfcstd::CString& text);
  virtual ~CRVDMPVersion() = default;

  bool operator==(const CRVDMPVersion& other) const { return m_nVersion == other.m_nVersion; }
  bool operator>(const CRVDMPVersion& other) const { return m_nVersion > other.m_nVersion; }
  bool operator<(const CRVDMPVersion& other) const { return m_nVersion < other.m_nVersion; }
  bool operator>=(const CRVDMPVersion& other) const { return m_nVersion >= other.m_nVersion; }
  bool operator<=(const CRVDMPVersion& other) const { return m_nVersion <= other.m_nVersion; }
  bool operator==(const mfcstd::CString& text) const { return *this == CRVDMPVersion(text); }
  bool operator>(const mfcstd::CString& text) const { return *this > CRVDMPVersion(text); }
  bool operator<(const mfcstd::CString& text) const { return *this < CRVDMPVersion(text); }
  bool operator>=(const mfcstd::CString& text) const { return *this >= CRVDMPVersion(text); }
  bool operator<=(const mfcstd::CString& text) const { return *this <= CRVDMPVersion(text); }
  bool operator==(const char* text) const { return *this == CRVDMPVersion(mfcstd::CString(text)); }
  bool operator>(const char* text) const { return *this > CRVDMPVersion(mfcstd::CString(text)); }
  bool operator<(const char* text) const { return *this < CRVDMPVersion(mfcstd::CString(text)); }
  bool operator>=(const char* text) const { return *this >= CRVDMPVersion(mfcstd::CString(text)); }
  bool operator<=(const char* text) const { return *this <= CRVDMPVersion(mfcstd::CString(text)); }

  int GetDMPVersion() const { return m_nVersion; }

  // The value of TEXT by the rules above.
  static int Parse(const char* text);

 private:
  int m_nVersion = 0;
};

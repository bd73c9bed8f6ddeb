// CRVRetryContext: paces the repeated attempts of an operation: counts the
// attempts, tells when the allowed number is used up, and waits between
// attempts.  The interval and the number of retries are read once, when the
// object is made, from the user hive: the product key followed by
// "\Settings", DWORD values "RetryInterval" (milliseconds, default 500, at
// most 10000) and "RetryMax" (default 3, at most 10).
//
//   CRVRetryContext retry;
//   while (run() != 0 && !retry.IsMaxExceeded()) retry.WaitForNextTry();
#pragma once

#include <rvcommon_export.h>

#include <qvstd/CQVString.h>

class RVCOMMON_EXPORT CRVRetrySettings {
 public:
  static const qvstd::CQVString m_strRetryInterval;
  static const qvstd::CQVString m_strRetryMax;
  static constexpr int kDefaultInterval = 500;
  static constexpr int kMaxInterval = 10000;
  static constexpr int kDefaultMax = 3;
  static constexpr int kMaxMax = 10;

  // Reads the two values (defaults when the key or a value is missing).
  CRVRetrySettings();
  CRVRetrySettings(const CRVRetrySettings&) = default;
  CRVRetrySettings& operator=(const CRVRetrySettings&) = default;
  virtual ~CRVRetrySettings();

  int GetRetryInterval() const { return m_nRetryInterval; }
  int GetRetryMax() const { return m_nRetryMax; }

 private:
  int m_nRetryInterval = kDefaultInterval;
  int m_nRetryMax = kDefaultMax;
};

class RVCOMMON_EXPORT CRVRetryContext {
 public:
  CRVRetryContext() = default;
  // Copies count and settings; reads nothing.
  CRVRetryContext(const CRVRetryContext&) = default;
  CRVRetryContext& operator=(const CRVRetryContext&) = default;
  virtual ~CRVRetryContext();

  void Reset() { m_nCount = 0; }
  // TRUE when the attempts made reach the retry maximum.
  int IsMaxExceeded() const { return m_nCount >= m_Settings.GetRetryMax() ? 1 : 0; }
  // Sleeps the interval (when above 0) on the calling thread, then counts
  // one attempt.
  void WaitForNextTry();

  int GetCount() const { return m_nCount; }
  const CRVRetrySettings& GetSettings() const { return m_Settings; }

 private:
  int m_nCount = 0;
  CRVRetrySettings m_Settings;
};

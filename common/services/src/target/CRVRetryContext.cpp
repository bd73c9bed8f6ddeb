/*
 * Loads the retry interval and maximum from the current user's registry settings at construction,
 * and paces retries by sleeping for the interval and counting each wait. Values missing from the
 * registry keep their member defaults.
 */
#include "rvcommon/CRVRetryContext.h"

#include <OemKit.h>
#include <fd/registry.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

using qvstd::CQVString;

const CQVString CRVRetrySettings::m_strRetryInterval = "RetryInterval";
const CQVString CRVRetrySettings::m_strRetryMax = "RetryMax";

CRVRetrySettings::CRVRetrySettings() {
  fd::registry::Key key;
  if (!key.open(fd::registry::Hive::CurrentUser, std::string(NOemKit::c_lpszProductRegKey) + "\\Settings")) return;
  std::uint32_t value = 0;
  // Capped while still unsigned, so a huge DWORD becomes the limit instead of a negative int.
  if (key.get_dword(m_strRetryInterval.c_str(), value))
    m_nRetryInterval = value > kMaxInterval ? kMaxInterval : static_cast<int>(value);
  if (key.get_dword(m_strRetryMax.c_str(), value)) m_nRetryMax = value > kMaxMax ? kMaxMax : static_cast<int>(value);
}

CRVRetrySettings::~CRVRetrySettings() = default;

CRVRetryContext::~CRVRetryContext() = default;

void CRVRetryContext::WaitForNextTry() {
  if (m_Settings.GetRetryInterval() > 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(m_Settings.GetRetryInterval()));
  ++m_nCount;
}

#include "rvcommon/CRVSettingsMgr.h"

using qvstd::CQVString;

CRVSettingsMgr* CRVSettingsMgr::m_pSettingsMgr = nullptr;

CRVSettingsMgr* CRVSettingsMgr::GetSettingsMgr(const CQVString* data_path, IRVTargetObserver* observer,
                                               const CQVString& prompt_option_key) {
  if (!m_pSettingsMgr && data_path) new CRVSettingsMgr(observer, prompt_option_key);
  return m_pSettingsMgr;
}

CRVSettingsMgr::CRVSettingsMgr(IRVTargetObserver* observer, const CQVString& prompt_option_key)
    : m_pObserver(observer), m_strPromptOptionKey(prompt_option_key) {
  m_pSettingsMgr = this;
}

CRVSettingsMgr::~CRVSettingsMgr() {
  if (m_pSettingsMgr == this) m_pSettingsMgr = nullptr;
}

// CRVSettingsMgr: the process-wide device-name settings (whether names of
// managed devices show the device type, the address, or both), reached
// through its static getter.
//
// Declared here with the two settings the display maps read; the service
// framework adds the setting file, prompt options and the rest.  The
// instance registers itself as the one instance when constructed and
// unregisters when destroyed.
#pragma once

#include <rvcommon_export.h>

#include <qvstd/CQVString.h>

class IRVTargetObserver;

class RVCOMMON_EXPORT CRVSettingsMgr {
 public:
  // The instance whatever the arguments are; when there is none, null for a
  // null DATA_PATH, else a new instance.
  static CRVSettingsMgr* GetSettingsMgr(const qvstd::CQVString* data_path, IRVTargetObserver* observer,
                                        const qvstd::CQVString& prompt_option_key);
  CRVSettingsMgr(const CRVSettingsMgr&) = delete;
  CRVSettingsMgr& operator=(const CRVSettingsMgr&) = delete;
  virtual ~CRVSettingsMgr();

  bool GetNameByDeviceType() const { return m_bNameByDeviceType; }
  bool GetNameByAddress() const { return m_bNameByAddress; }

  static CRVSettingsMgr* m_pSettingsMgr;

 protected:
  CRVSettingsMgr(IRVTargetObserver* observer, const qvstd::CQVString& prompt_option_key);

  bool m_bNameByDeviceType = true;
  bool m_bNameByAddress = true;
  IRVTargetObserver* m_pObserver = nullptr;
  qvstd::CQVString m_strPromptOptionKey;
};

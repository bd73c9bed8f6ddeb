// CRVSettingsMgr: the process-wide device-name style (whether names of
// managed devices show the device type, the address, or both), kept in
// "Target/Device/BLRVDeviceNameSetting.xml" of the data folder, and the
// prompt options (questions not to be asked again), kept as DWORD values in
// a key of the user hive.  Reached through its static getter; the instance
// registers itself when constructed and unregisters when destroyed, and is
// deleted when the library unloads.
#pragma once

#include <rvcommon_export.h>
#include <rvcommon/NRVResult.h>

#include <qvstd/CQVString.h>

class CRVSettingsMgr;
class IRVTargetObserver;

// Deletes the instance when the library unloads.
class RVCOMMON_EXPORT CRVSettingsMgrCleaner {
 public:
  CRVSettingsMgrCleaner() = default;
  virtual ~CRVSettingsMgrCleaner();
  CRVSettingsMgrCleaner(const CRVSettingsMgrCleaner&) = delete;
  CRVSettingsMgrCleaner& operator=(const CRVSettingsMgrCleaner&) = delete;
  void Set(CRVSettingsMgr* mgr) { m_pMgr = mgr; }

 private:
  CRVSettingsMgr* m_pMgr = nullptr;
};

class RVCOMMON_EXPORT CRVSettingsMgr {
 public:
  // The instance whatever the arguments are; when there is none, null for a
  // null DATA_PATH, else a new instance initialised from it (also when that
  // fails: see GetInitializeState).  PROMPT_OPTION_KEY is the user-hive key
  // of the prompt options.
  static CRVSettingsMgr* GetSettingsMgr(const qvstd::CQVString* data_path, IRVTargetObserver* observer,
                                        const qvstd::CQVString& prompt_option_key);
  CRVSettingsMgr(const CRVSettingsMgr&) = delete;
  CRVSettingsMgr& operator=(const CRVSettingsMgr&) = delete;
  virtual ~CRVSettingsMgr();

  // Keeps DATA_PATH (with "/" appended; -2 when then shorter than 3
  // characters) and reads the setting file when it exists: 0; -1 when it
  // cannot be checked; the reader's code (-1, -13) when it is broken.
  NRVResult::ECode Initialize(const qvstd::CQVString& data_path);
  // 0 when initialised, else -1.
  NRVResult::ECode GetInitializeState() const;
  // -1 when not initialised; else clears the flag, 0.  Saves nothing.
  NRVResult::ECode Finalize();

  bool GetNameByDeviceType() const { return m_bNameByDeviceType; }
  bool GetNameByAddress() const { return m_bNameByAddress; }
  // Both false: ignored.  A changed pair is told to the observer; nothing
  // is saved.
  void SetNameStyle(bool by_device_type, bool by_address);
  // Writes the setting file in the data folder, or to PATH: 0; -26 for a
  // full disk; -1 otherwise.  Folders are not created.
  NRVResult::ECode SaveFile();
  NRVResult::ECode SaveFile(qvstd::CQVString path);
  // 1 the file exists, 0 it does not, -1 it cannot be checked.
  static int CheckFileExist(qvstd::CQVString path);

  // True when the question OPTION is to be asked (no non-zero value).
  bool IsPromptOption(const qvstd::CQVString& option);
  // Marks OPTION as not to be asked again (there is no way back).
  void SetPromptOption(const qvstd::CQVString& option);

  static CRVSettingsMgr* m_pSettingsMgr;
  static CRVSettingsMgrCleaner m_MgrCleaner;
  static const qvstd::CQVString STR_SETTINGS_FILENAME;
  static const qvstd::CQVString m_strPathRoot;
  static const qvstd::CQVString m_strPathNameByDeviceType;
  static const qvstd::CQVString m_strPathNameByAddress;

 protected:
  // An uninitialised manager with both styles on (test stand-ins).
  CRVSettingsMgr(IRVTargetObserver* observer, const qvstd::CQVString& prompt_option_key);
  // The same, then Initialize (DATA_PATH).
  CRVSettingsMgr(const qvstd::CQVString& data_path, IRVTargetObserver* observer,
                 const qvstd::CQVString& prompt_option_key);

  bool m_bNameByDeviceType = true;
  bool m_bNameByAddress = true;
  bool m_bInitialized = false;
  qvstd::CQVString m_strDataPath;
  IRVTargetObserver* m_pObserver = nullptr;
  qvstd::CQVString m_strPromptOptionKey;

 private:
  NRVResult::ECode LoadFile(qvstd::CQVString path);
  qvstd::CQVString SettingFile() const;
};

/*
 * Keeps the two name-style flags (by device type, by address), reads and writes them as an XML
 * file below the data path, and records prompt options in the current user's registry hive. The
 * single instance registers itself in its constructor and is deleted by a static cleaner at
 * process exit. Neither the loader nor SetNameStyle ever stores both flags as off. The loader sets
 * them silently, while SetNameStyle tells the observer of a change.
 */
#include "rvcommon/CRVSettingsMgr.h"

#include "rvcommon/CRVCommonTargetMgr.h"
#include "rvcommon/CRVCommonUtility.h"
#include "rvcommon/CRVXMLReader.h"
#include "rvcommon/CRVXMLValueInterpreter.h"
#include "rvcommon/CommonLogger.h"
#include "rvcommon/IRVTargetObserver.h"

#include <fd/registry.h>

#include <cstdint>

using qvstd::CQVString;
using NRVResult::ECode;
using CVI = CRVXMLValueInterpreter;

CRVSettingsMgr* CRVSettingsMgr::m_pSettingsMgr = nullptr;
CRVSettingsMgrCleaner CRVSettingsMgr::m_MgrCleaner;
const CQVString CRVSettingsMgr::STR_SETTINGS_FILENAME = "BLRVDeviceNameSetting.xml";
const CQVString CRVSettingsMgr::m_strPathRoot = "DeviceNameSetting";
const CQVString CRVSettingsMgr::m_strPathNameByDeviceType = "NameByDeviceType";
const CQVString CRVSettingsMgr::m_strPathNameByAddress = "NameByAddress";

namespace {
BlLogging* log() { return GetCommonLogger(); }
}  // namespace

// If the manager is still the registered one, its destructor calls Set(nullptr) on this cleaner
// during the delete.
CRVSettingsMgrCleaner::~CRVSettingsMgrCleaner() {
  delete m_pMgr;
  m_pMgr = nullptr;
}

CRVSettingsMgr* CRVSettingsMgr::GetSettingsMgr(const CQVString* data_path, IRVTargetObserver* observer,
                                               const CQVString& prompt_option_key) {
  // The constructor stores the instance, so the result of new is not needed here. Once an instance
  // exists the arguments have no effect.
  if (!m_pSettingsMgr && data_path) new CRVSettingsMgr(*data_path, observer, prompt_option_key);
  return m_pSettingsMgr;
}

CRVSettingsMgr::CRVSettingsMgr(IRVTargetObserver* observer, const CQVString& prompt_option_key)
    : m_pObserver(observer), m_strPromptOptionKey(prompt_option_key) {
  m_pSettingsMgr = this;
  m_MgrCleaner.Set(this);
}

CRVSettingsMgr::CRVSettingsMgr(const CQVString& data_path, IRVTargetObserver* observer,
                               const CQVString& prompt_option_key)
    : CRVSettingsMgr(observer, prompt_option_key) {
  // The result cannot be returned from here; GetInitializeState tells whether it succeeded.
  Initialize(data_path);
}

CRVSettingsMgr::~CRVSettingsMgr() {
  if (m_pSettingsMgr == this) {
    m_pSettingsMgr = nullptr;
    // Keeps the cleaner from deleting the manager a second time when it was deleted before process
    // exit.
    m_MgrCleaner.Set(nullptr);
  }
}

CQVString CRVSettingsMgr::SettingFile() const {
  return m_strDataPath + CRVCommonTargetMgr::m_strTargetPath + CRVCommonTargetMgr::m_strDevicePath +
         STR_SETTINGS_FILENAME;
}

int CRVSettingsMgr::CheckFileExist(CQVString path) { return CRVCommonUtility::CheckFileExist(path); }

// Sets the data path and loads the settings if the file exists. An empty path is accepted and
// leaves the file name relative.
ECode CRVSettingsMgr::Initialize(const CQVString& data_path) {
  CQVString path = data_path;
  if (!path.empty()) {
    if (path.c_str()[path.length() - 1] != CRVCommonTargetMgr::STR_PATH_SEPERATOR[0])
      path += CRVCommonTargetMgr::STR_PATH_SEPERATOR;
    // The length includes the separator: "a" becomes "a/" with length 2 and is refused, "ab"
    // becomes "ab/" with length 3 and passes.
    if (path.length() < 3) return NRVResult::kInvalidArgument;
  }
  m_strDataPath = path;
  const CQVString file = SettingFile();
  const int exists = CheckFileExist(file);
  // Below zero the check itself failed. Zero means there is no file yet, which keeps the current
  // flags and still counts as initialized.
  if (exists < 0) return NRVResult::kFailed;
  if (exists > 0) {
    const ECode rc = LoadFile(file);
    if (rc != NRVResult::kSuccess) {
      log()->LogWrite(1, "CRVSettingsMgr:Load file failed:%s", file.c_str());
      return rc;
    }
  }
  m_bInitialized = true;
  return NRVResult::kSuccess;
}

ECode CRVSettingsMgr::GetInitializeState() const { return m_bInitialized ? NRVResult::kSuccess : NRVResult::kFailed; }

// Only drops the initialized state; nothing is saved. A second call in a row returns kFailed.
ECode CRVSettingsMgr::Finalize() {
  if (!m_bInitialized) return NRVResult::kFailed;
  m_bInitialized = false;
  return NRVResult::kSuccess;
}

ECode CRVSettingsMgr::LoadFile(CQVString path) {
  CRVXMLReader reader;
  if (!reader.LoadFile(path)) {
    log()->LogWrite(1, "CRVSettingsMgr:XML file load failed:%s", path.c_str());
    return NRVResult::kFailed;
  }
  IXMLDOMElement root;
  if (!reader.GetRootNode(&root)) return NRVResult::kFailed;
  // Both values are read into locals first, so a missing or malformed element leaves both members
  // as they were.
  bool values[2] = {true, true};
  const CQVString* names[2] = {&m_strPathNameByDeviceType, &m_strPathNameByAddress};
  CQVString texts[2];
  for (int i = 0; i < 2; ++i) {
    if (!reader.GetChildNodeValue(&root, *names[i], texts[i])) {
      log()->LogWrite(1, "CRVSettingsMgr:XML node failed:%s", names[i]->c_str());
      return NRVResult::kFailed;
    }
  }
  for (int i = 0; i < 2; ++i) {
    if (!CVI::GetBoolValueFromString(texts[i], values[i])) {
      log()->LogWrite(1, "CRVSettingsMgr:XML value failed:%s %s", names[i]->c_str(), texts[i].c_str());
      return NRVResult::kBadData;
    }
  }
  // With both off a name would have no part to show, so this pair is read as both on.
  if (!values[0] && !values[1]) values[0] = values[1] = true;
  m_bNameByDeviceType = values[0];
  m_bNameByAddress = values[1];
  return NRVResult::kSuccess;
}

void CRVSettingsMgr::SetNameStyle(bool by_device_type, bool by_address) {
  // A request to turn both off is ignored, and the observer hears nothing.
  if (!by_device_type && !by_address) return;
  // Compared before the members are overwritten. The observer is called after the assignment, so
  // it can already read the new style.
  const bool changed = by_device_type != m_bNameByDeviceType || by_address != m_bNameByAddress;
  m_bNameByDeviceType = by_device_type;
  m_bNameByAddress = by_address;
  if (changed && m_pObserver) m_pObserver->NotifyNameStyleChanged();
}

ECode CRVSettingsMgr::SaveFile() { return SaveFile(SettingFile()); }

ECode CRVSettingsMgr::SaveFile(CQVString path) {
  CRVXMLReader reader;
  IXMLDOMElement root;
  // The document is built from nothing, so other content of an earlier file is not carried over.
  if (!reader.CreateDocument() || !reader.CreateRootNode(m_strPathRoot) || !reader.GetRootNode(&root))
    return NRVResult::kFailed;
  CQVString by_type, by_address;
  CVI::GetBoolStringFromValue(m_bNameByDeviceType, by_type);
  CVI::GetBoolStringFromValue(m_bNameByAddress, by_address);
  if (!reader.AddNewNode(&root, m_strPathNameByDeviceType, by_type) ||
      !reader.AddNewNode(&root, m_strPathNameByAddress, by_address))
    return NRVResult::kFailed;
  const int saved = reader.SaveFile(path);
  if (saved != 0) log()->LogWrite(1, "CRVSettingsMgr:Save XML file failed:%s", path.c_str());
  return NRVResult::FromSaveResult(saved);
}

// True means the prompt is still to be shown. A missing key, a missing value and a stored 0 all
// give true; only a nonzero value turns the prompt off.
bool CRVSettingsMgr::IsPromptOption(const CQVString& option) {
  fd::registry::Key key;
  if (!key.open(fd::registry::Hive::CurrentUser, m_strPromptOptionKey.c_str())) return true;
  std::uint32_t value = 0;
  return !(key.get_dword(option.c_str(), value) && value != 0);
}

// Stores 1, after which IsPromptOption returns false for OPTION. If the key cannot be created,
// nothing changes and the prompt stays on.
void CRVSettingsMgr::SetPromptOption(const CQVString& option) {
  fd::registry::Key key;
  if (!key.create(fd::registry::Hive::CurrentUser, m_strPromptOptionKey.c_str())) return;
  key.set_dword(option.c_str(), 1);
}

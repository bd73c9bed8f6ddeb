/*
 * Brings the program up and down and guards its password. Init reads the folders from the
 * registry, creates the data managers, prepares menus and pictures, imports the item tree, and
 * then reads the password and opens the context manager; later steps rely on the folders and
 * managers of earlier ones. Finalize saves in stages and stops at the first stage that fails,
 * while DestroyInstance takes the singletons apart. The held password is meaningful only together
 * with m_passwordForm, which tells CheckUserPassword whether to verify a hash, compare text or
 * refuse.
 */
#include "shell/CRVController.h"

#include "shell/CRVScopeTrace.h"
#include "shell/CRVServiceMgr.h"
#include "shell/CRVTreeGateway.h"
#include "shell/CRVUIMgr.h"
#include "shell/FrameMessage.h"
#include "shell/LogSession.h"
#include "shell/LoginPassword.h"

#include <views/CRVTreeMgr.h>
#include <views/FrameStrings.h>

// The built-in collaboration service is saved with the data files once the
// common services provide it.
#if __has_include(<rvcommon/CRVCollaborationService.h>)
#include <rvcommon/CRVCollaborationService.h>
#define TLEFRAME_HAS_COLLABORATION 1
#endif
#include <rvcommon/CRVCommonTargetMgr.h>
#include <rvcommon/CRVContextMgr.h>
#include <rvcommon/CRVDeviceTypeMgr.h>
#include <rvcommon/CRVSettingsMgr.h>
#include <rvcommon/CRVXMLReader.h>

#include <NVxmiCommon.h>

#include <BlLogging.h>
#include <OemKit.h>
#include <fd/paths.h>
#include <fd/registry.h>
#include <fd/ui.h>

#include <unistd.h>

#include <vector>

namespace {

CRVController* g_instance = nullptr;

constexpr unsigned kRuntimeMissing = 61574;
constexpr unsigned kSaveFailed = 61543;
constexpr unsigned kDiskFull = 61575;
constexpr unsigned kNewAttributes = 57346;
// Longest folder text the settings hold (260 bytes with its end).
constexpr size_t kMaxFolderLength = 259;
// What the Windows registry answered for a missing value.
constexpr int kValueMissing = 2;

// Path of the product's key, used below both the machine and the user root.
std::string ProductKey() { return NOemKit::GetOemInfoString("ProductRegKey"); }

// Makes a folder ready for appending names: "/opt/app" becomes "/opt/app/". An empty text stays
// empty, so it cannot turn into the root folder.
void WithSlash(qvstd::CQVString& folder) {
  const std::string text = folder.c_str();
  if (!text.empty() && text.back() != '/') folder += "/";
}

// Error box without an owner under the program's title.
void ShowError(const std::string& text) { tleframe::FrameMessage(text, fd::ui::MB_OK | fd::ui::MB_ICONERROR); }

void ShowNames(unsigned id, const std::vector<qvstd::CQVString>& names) {
  ShowError(tleframe::FrameString(id).c_str() + tleframe::JoinLines(names));
}

}  // namespace

CRVController::CRVController() : m_strLoginPassword(tleframe::password::DefaultPassword()) {
  // What the registry works around in the installation's settings (a lock
  // it may not mend) is for the administrator who reads the log.
  fd::registry::set_notice_handler([](const std::string& text) { GetLogSession()->LogWrite(1, "%s", text.c_str()); });
}

CRVController::~CRVController() = default;

CRVController* CRVController::GetInstance() {
  if (!g_instance) g_instance = new CRVController();
  return g_instance;
}

// The gateway goes before the tree because its entries point to service items they do not own. The
// controller is deleted last, and a later GetInstance starts with a new one.
void CRVController::DestroyInstance() {
  CRVUIMgr::GetInstance()->ReleaseMenus();
  if (CRVTreeGateway* gateway = CRVTreeGateway::GetInstance()) gateway->destroy();
  CRVTreeMgr::GetInstance()->Destroy();
  CRVServiceMgr::GetInstance()->destroy();
  delete g_instance;
  g_instance = nullptr;
}

bool CRVController::IsSupportedOS() { return true; }

// Returns 1 when both libraries can be used; otherwise 0, after a log record and an error box
// naming the library.
int CRVController::CheckRuntime() {
  BlLogging* log = GetLogSession();
  {
    // The inner block releases the trial reader before the next check.
    CRVXMLReader reader;
    if (!reader.CreateDocument()) {
      log->LogWrite(1, "MSXML env is not available");
      ShowError(tleframe::FormatFrameString(kRuntimeMissing, "libxml2"));
      return 0;
    }
  }
  if (!NVxmi::NCommon::is_korrin_available()) {
    ShowError(tleframe::FormatFrameString(kRuntimeMissing, "libqvvxmi.so"));
    log->LogWrite(1, "MSSOAP/KORRIN env is not available");
    return 0;
  }
  return 1;
}

std::string CRVController::AdministrationFolder() { return fd::paths::machine_dir(); }

// Decides by write access to the settings folder, not by user name or group.
bool CRVController::IsAdministrator() {
  const std::string folder = AdministrationFolder();
  // A missing settings folder (and the folders above it) is made as the
  // registry makes it: readable by every user, writable by its maker alone
  // whatever the umask.  It holds the login password's hash, and whoever
  // may write it administers the installation.
  fd::paths::ensure_dir(folder, 0755);
  // Creating files in a folder needs search permission as well as write permission. access() tests
  // the real user id, not the effective one.
  return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

// Stops at the first missing value, so m_strDataDir may already be set when InstallDir fails. Both
// folders end in "/" on success.
bool CRVController::ReadRegistryInfomation() {
  BlLogging* log = GetLogSession();
  CRVScopeTrace trace(log, this, "CRVController::ReadRegistryInfomation()");
  const std::string key_path = ProductKey();
  fd::registry::Key machine;
  if (!machine.open(HKEY_LOCAL_MACHINE, key_path)) {
    log->LogWrite(1, "Failed to open Ravelin local machine registry key");
    return false;
  }
  std::string value;
  // A text of 259 bytes still fits the 260 with its end; 260 bytes are refused like a missing
  // value.
  if (!machine.get_string("DataDir", value) || value.size() > kMaxFolderLength) {
    log->LogWrite(1, "Failed to query DataDir in registry");
    return false;
  }
  m_strDataDir = value.c_str();
  WithSlash(m_strDataDir);
  if (!machine.get_string("InstallDir", value) || value.size() > kMaxFolderLength) {
    log->LogWrite(1, "Failed to query InstallDir  in registry");
    return false;
  }
  m_strInstallDir = value.c_str();
  WithSlash(m_strInstallDir);
  fd::registry::Key user;
  // Opened or, for a user's first start, created. Nothing is read from it here; the step makes
  // sure that the key exists.
  if (!user.open(HKEY_CURRENT_USER, key_path) && !user.create(HKEY_CURRENT_USER, key_path)) {
    log->LogWrite(1, "Failed to [create] Ravelin key in registry");
    return false;
  }
  return true;
}

// Needs ReadRegistryInfomation first: "/opt/app/" gives "/opt/app/share/fleetdesk/", but an unset
// folder would give a relative path.
qvstd::CQVString CRVController::GetConfigDir() const {
  qvstd::CQVString folder = m_strInstallDir;
  folder += "share/fleetdesk/";
  return folder;
}

// Returns 0 on success, -19 when a plug-in aborted the start-up, the target manager's own state
// when that is not 0, and -1 for the other failures.
int CRVController::Init() {
  BlLogging* log = GetLogSession();
  if (!ReadRegistryInfomation()) {
    log->LogWrite(1, "Failed to read registry information");
    return -1;
  }
  CRVServiceMgr* services = CRVServiceMgr::GetInstance();
  services->Init(m_strInstallDir, m_strDataDir);
  CRVTreeMgr::GetInstance()->Initialize();
  if (const int code = CreateManagers(); code != 0) return code;
  // Menus and pictures are the GUI thread's; the rest reads files and may
  // run on a worker.
  fd::ui::run_on_gui_thread([] { CRVUIMgr::GetInstance()->Init(); });
  CRVTreeGateway* gateway = CRVTreeGateway::GetInstance();
  if (!gateway) return -1;
  gateway->Init();
  // The result is kept, not acted on at once: after a failed import the password and the context
  // manager are still set up, and only the final return reports -1.
  const bool imported = gateway->ImportPropertyTree(GetConfigDir());
  // Checked before the import result, so that an abort gives its own code instead of the general
  // -1.
  if (CRVServiceMgr::IsStartupAborted()) return -19;
  if (CRVCommonTargetMgr* targets = CRVCommonTargetMgr::GetTargetMgr(nullptr, nullptr))
    targets->ReleaseCancelledTargets();
  ReadUserPassword();
  m_pContextMgr = CRVContextMgr::GetContextMgr(&m_strDataDir);
  if (!m_pContextMgr) return -1;
  return imported ? 0 : -1;
}

// Creates the device type, target and settings managers in this order and stops at the first
// failure. A manager whose initialize state is not 0 has its pointer dropped, so that the
// controller does not keep one that failed to start.
int CRVController::CreateManagers() {
  CRVTreeMgr* tree = CRVTreeMgr::GetInstance();
  // The tree manager is handed to the target and settings managers as their observer; the cast
  // selects the base class through which it becomes an IRVTargetObserver.
  IRVTargetObserver* observer = tree ? static_cast<CRVTargetObserver*>(tree) : nullptr;
  m_pDeviceTypeMgr = CRVDeviceTypeMgr::GetDeviceTypeMgr(&m_strDataDir);
  if (!m_pDeviceTypeMgr) return -1;
  if (m_pDeviceTypeMgr->GetInitializeState() != 0) {
    m_pDeviceTypeMgr = nullptr;
    return -1;
  }
  m_pTargetMgr = CRVCommonTargetMgr::GetTargetMgr(&m_strDataDir, observer);
  if (!m_pTargetMgr) return -1;
  if (const int state = m_pTargetMgr->GetInitializeState(); state != 0) {
    m_pTargetMgr = nullptr;
    // Passed on unchanged, unlike the other managers' failures, so Init's caller can tell the
    // target manager's states apart.
    return state;
  }
  const std::string settings_key = ProductKey() + "\\Settings";
  m_pSettingsMgr = CRVSettingsMgr::GetSettingsMgr(&m_strDataDir, observer, settings_key.c_str());
  if (!m_pSettingsMgr) return -1;
  if (m_pSettingsMgr->GetInitializeState() != 0) {
    m_pSettingsMgr = nullptr;
    return -1;
  }
  return 0;
}

// Lists the services that report new attributes, one display name to a line, in a single box; no
// box appears when there are none.
void CRVController::ReportNewAttributes() {
  CRVServiceMgr* services = CRVServiceMgr::GetInstance();
  std::string list;
  int count = 0;
  for (int i = 0; i < services->GetServiceCount(); ++i) {
    IRVService* service = services->GetService(i);
    if (!service || !service->IsNewPropertyAdded()) continue;
    list += services->GetServiceDisplayName(service).c_str();
    list += "\n";
    ++count;
  }
  if (count > 0)
    tleframe::FrameMessage(tleframe::FormatFrameString(kNewAttributes, list),
                           fd::ui::MB_OK | fd::ui::MB_ICONINFORMATION);
}

// The context manager is finished first, in every mode. Then, for kFinalizeModeTemp only, the
// targets, the collaboration service where built in, and the other services are saved. True means
// that all these stages succeeded.
bool CRVController::Finalize(int mode) {
  CRVServiceMgr* services = CRVServiceMgr::GetInstance();
  std::vector<qvstd::CQVString> names;
  if (CRVContextMgr* context = CRVContextMgr::GetContextMgr(nullptr)) {
    const int code = context->Finalize();
    // Dropped before the code is checked, so that GetContextMgr no longer hands out the finished
    // manager, even after a failure.
    m_pContextMgr = nullptr;
    if (code != 0) {
      services->GetAllServiceNames(names);
      // A full disk is the one context failure shown to the user; others are told only by the
      // return value.
      if (code == NRVResult::kDiskFull) ShowNames(kDiskFull, names);
      return false;
    }
  }
  if (mode != kFinalizeModeTemp) return false;

  // These stages keep no list of failed services, so the box names all of them.
  auto report = [&](int code) {
    services->GetAllServiceNames(names);
    ShowNames(code == NRVResult::kDiskFull ? kDiskFull : kSaveFailed, names);
  };
  if (CRVCommonTargetMgr* targets = GetTargetMgr()) {
    if (const int code = targets->SaveFile(); code != 0) {
      report(code);
      return false;
    }
  }
#ifdef TLEFRAME_HAS_COLLABORATION
  const qvstd::CQVString empty;
  if (IRVService* collaboration = CRVCollaborationService::GetCollaborationService(empty, nullptr)) {
    if (const int code = collaboration->Finalize(IRVService::kFinalizeModeTemp); code != 0) {
      report(code);
      return false;
    }
  }
#endif
  // Here failures are known by service: those that could not save and those that met a full disk
  // are shown in separate boxes, and both may appear.
  std::vector<qvstd::CQVString> failed, full;
  if (services->Finalize(IRVService::kFinalizeModeTemp, failed, full) == 0) return true;
  if (!failed.empty()) ShowNames(kSaveFailed, failed);
  if (!full.empty()) ShowNames(kDiskFull, full);
  return false;
}

// Sets the held password and its form together. False means only that the machine key could not be
// opened; an unusable stored value still returns true, with the form kRefused.
bool CRVController::ReadUserPassword() {
  BlLogging* log = GetLogSession();
  CRVScopeTrace trace(log, this, "CRVController::ReadUserPassword()");
  fd::registry::Key machine;
  if (!machine.open(HKEY_LOCAL_MACHINE, ProductKey())) {
    log->LogWrite(1, "Login: Failed to open Ravelin LocalMachine registry key");
    return false;
  }
  std::string stored;
  // The type query separates a missing value, which selects the default password, from one that
  // exists but cannot be read, which must not.
  if (machine.get_type("Password") == fd::registry::Type::None) {
    log->LogWrite(1, "error in read registry : %d ", kValueMissing);
    log->LogWrite(1, "Failed to read user password");
    m_strLoginPassword = tleframe::password::DefaultPassword();
    m_passwordForm = PasswordForm::kDefault;
    return true;
  }
  // A stored value that cannot be used refuses every entry: falling back to
  // the default password would open the program to anyone.
  if (!machine.get_string("Password", stored)) {
    log->LogWrite(1, "Login: the stored password value is not a text; every login is refused");
  } else if (stored.size() > tleframe::password::kMaxStoredLength) {
    // The hash form written now has 60 characters and so passes the limit of 63.
    log->LogWrite(1, "Login: the stored password value is too long; every login is refused");
  } else if (tleframe::password::IsHashForm(stored)) {
    m_strLoginPassword = stored;
    m_passwordForm = PasswordForm::kHash;
    return true;
  } else if (std::string plain; tleframe::password::DecodeOlderForm(stored, plain)) {
    m_strLoginPassword = plain;
    m_passwordForm = PasswordForm::kOlder;
    return true;
  } else {
    log->LogWrite(1, "Login: the stored password value cannot be decoded; every login is refused");
  }
  m_strLoginPassword.clear();
  m_passwordForm = PasswordForm::kRefused;
  return true;
}

// Does not test the password against the rules for length and characters; the caller does that
// beforehand.
bool CRVController::SetUserPassword(const qvstd::CQVString& password) {
  BlLogging* log = GetLogSession();
  CRVScopeTrace trace(log, this, "CRVController::SetUserPassword");
  fd::registry::Key machine;
  if (!machine.open(HKEY_LOCAL_MACHINE, ProductKey())) {
    log->LogWrite(1, "failed to open Ravelin LocalMachine registry key");
    return false;
  }
  const std::string hash = tleframe::password::Hash(password.c_str());
  // An empty hash means that no salt could be made, and it must not be stored.
  if (hash.empty() || !machine.set_string("Password", hash)) {
    log->LogWrite(1, " cound not set the password value!");
    return false;
  }
  // The held password changes only after the registry took the new one, so after a failed store
  // the old password remains in force.
  m_strLoginPassword = hash;
  m_passwordForm = PasswordForm::kHash;
  return true;
}

bool CRVController::CheckUserPassword(const qvstd::CQVString& entry) {
  switch (m_passwordForm) {
    case PasswordForm::kHash:
      return tleframe::password::Verify(entry.c_str(), m_strLoginPassword);
    case PasswordForm::kRefused:
      return false;
    default:
      // The default and older forms are held as plain text and compared exactly, including case.
      // An empty held password, as when the default setting is absent, matches nothing, not even
      // an empty entry.
      return !m_strLoginPassword.empty() && m_strLoginPassword == entry.c_str();
  }
}

// Without a held pointer, as before CreateManagers or after its failure, the library is asked
// instead, so the result may be null.
CRVCommonTargetMgr* CRVController::GetTargetMgr() {
  return m_pTargetMgr ? m_pTargetMgr : CRVCommonTargetMgr::GetTargetMgr(nullptr, nullptr);
}

// Falls back in the same way, which also covers the time after Finalize has dropped the pointer.
CRVContextMgr* CRVController::GetContextMgr() {
  return m_pContextMgr ? m_pContextMgr : CRVContextMgr::GetContextMgr(nullptr);
}

void CRVController::GetProductRegKey(qvstd::CQVString& key) const { key = ProductKey().c_str(); }

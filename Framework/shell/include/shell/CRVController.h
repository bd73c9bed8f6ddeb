// CRVController: the process-wide controller of the main program.  It runs
// the start-up checks (operating system, runtime modules, administrator),
// reads the product's settings (data and install folders), creates and
// holds the managers of the common services, drives the service manager and
// the tree gateway that load the service plug-ins, keeps the login password,
// and at the end saves and tears everything down in order.
//
// Linux: every system passes the operating-system check; the administrator
// is whoever may write the installation settings folder ($FLEETDESK_ETC, or
// /etc/fleetdesk, or <prefix>/etc/fleetdesk of a private installation).
// The install folder holds the plug-in list and classification in its
// "share/fleetdesk/" folder.
#pragma once

#include <qvstd/CQVString.h>

#include <string>

class CRVCommonTargetMgr;
class CRVContextMgr;
class CRVDeviceTypeMgr;
class CRVSettingsMgr;

class CRVController {
 public:
  // The finalisation modes (the services' modes).
  enum : int { kFinalizeModeTemp = 0, kFinalizeModeDiscard = 1 };

  // The single controller, created on the first call.
  static CRVController* GetInstance();
  // Releases the UI manager's context menus, destroys the tree gateway,
  // the tree manager with its items, the service manager with every service,
  // then the controller; a later GetInstance makes a new one.
  static void DestroyInstance();
  CRVController(const CRVController&) = delete;
  CRVController& operator=(const CRVController&) = delete;
  virtual ~CRVController();

  bool IsSupportedOS();
  // Non-zero when the XML layer and the management client can run.
  int CheckRuntime();
  // Whoever may write the installation's settings folder (AdministrationFolder)
  // administers it and may start the program: there is no group of
  // administrators of the system's own.  The folder is made when missing.
  bool IsAdministrator();
  // The folder IsAdministrator asks about: the installation's settings.
  static std::string AdministrationFolder();

  // Reads "DataDir" and "InstallDir" of the installation settings (each
  // ending in "/" afterwards) and makes sure the user's product key exists.
  bool ReadRegistryInfomation();
  // The whole start-up: settings, managers, plug-ins, login password,
  // context.  0, -1, -19 (a plug-in refused the start-up) or the target
  // manager's initialisation code.
  int Init();
  int CreateManagers();
  // Shows message 57346 naming the services whose stored data met new
  // attributes.
  void ReportNewAttributes();
  // Saves (mode kFinalizeModeTemp) or discards; true when everything was
  // saved.  Shows its own messages.
  bool Finalize(int mode);

  // The login password (stored in the installation settings as a salted,
  // iterated hash).  Read: false when the product key cannot be opened;
  // otherwise the held password is the stored one, or the default login
  // password when none is stored, or none at all (every entry refused) when
  // the stored value cannot be read.
  bool ReadUserPassword();
  // Stores PASSWORD hashed and holds it; false when it cannot be stored.
  bool SetUserPassword(const qvstd::CQVString& password);
  bool CheckUserPassword(const qvstd::CQVString& entry);
  // True while the held password came from a value of the older, reversible
  // form (it is replaced by the hash at the next correct login).
  bool IsOlderFormHeld() const { return m_passwordForm == PasswordForm::kOlder; }

  CRVCommonTargetMgr* GetTargetMgr();
  CRVDeviceTypeMgr* GetDeviceTypeMgr() { return m_pDeviceTypeMgr; }
  CRVSettingsMgr* GetSettingsMgr() { return m_pSettingsMgr; }
  CRVContextMgr* GetContextMgr();
  void GetProductRegKey(qvstd::CQVString& key) const;
  const qvstd::CQVString& GetDataDir() const { return m_strDataDir; }
  const qvstd::CQVString& GetInstallDir() const { return m_strInstallDir; }
  // Where the plug-in list and classification are read: the install folder
  // followed by "share/fleetdesk/".
  qvstd::CQVString GetConfigDir() const;

 private:
  CRVController();

  enum class PasswordForm { kDefault, kHash, kOlder, kRefused };

  CRVContextMgr* m_pContextMgr = nullptr;
  CRVCommonTargetMgr* m_pTargetMgr = nullptr;
  CRVDeviceTypeMgr* m_pDeviceTypeMgr = nullptr;
  CRVSettingsMgr* m_pSettingsMgr = nullptr;
  std::string m_strLoginPassword;  // the hash text, or the plain default / older-form password
  PasswordForm m_passwordForm = PasswordForm::kDefault;
  qvstd::CQVString m_strInstallDir;
  qvstd::CQVString m_strDataDir;
};

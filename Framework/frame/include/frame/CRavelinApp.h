// CRavelinApp: the main program's start-up and shutdown.  InitInstance runs
// the gates (operating system, runtime modules, administrator rights, one
// instance, login), reads the settings and loads the plug-ins under a
// progress window, then shows the main window and the start-up help offer.
// ExitInstance saves when the user asked for it, tears the controller down
// and releases the instance locks.
//
// One instance: the named mutexes of the design are lock files of the
// user's runtime folder ("RavelinBootMutex", "RavelinBundleMutex",
// "RavelinMutex" and one named by the product version).  The first instance
// listens on a local socket; a second start of the same version asks it to
// come forward there and ends silently.
#pragma once

#include <fd/sync.h>

#include <QObject>

#include <functional>
#include <memory>
#include <string>

class CMainFrame;
class QLocalServer;

class CRavelinApp : public QObject {
 public:
  // Exit statuses of the program.
  enum : int { kExitNormal = 0, kExitRefused = 1 };

  CRavelinApp();
  ~CRavelinApp() override;
  CRavelinApp(const CRavelinApp&) = delete;
  CRavelinApp& operator=(const CRavelinApp&) = delete;

  // The application object while one exists.
  static CRavelinApp* GetApp();

  // True when the main window is up; false ends the program (ExitCode says
  // how).
  bool InitInstance();
  // Saves (when asked at close), destroys the controller and releases the
  // locks; the program's exit status.
  int ExitInstance();
  // True when this process may run: it now holds the boot, identifier and
  // version locks.  False when another instance runs (it was asked forward)
  // or the sibling product or another version runs (message 62005).
  bool CheckSingleInstance();

  void SetSaveOnExit(bool save) { m_bSaveOnExit = save; }
  bool GetSaveOnExit() const { return m_bSaveOnExit; }
  int ExitCode() const { return m_exitCode; }
  CMainFrame* GetMainFrame() const { return m_pMainFrame; }
  // The local socket of the running instance.
  static std::string InstanceSocketName();
  // Asks the running instance to come forward; false when none answers.
  static bool AskRunningInstanceForward();
  // Brings the main window (or, during the login, the active dialog) to
  // the front.
  void ComeForward();
  // Called whenever another start asked this instance forward (tests).
  void SetForwardListener(std::function<void()> listener) { m_forwardListener = std::move(listener); }

 private:
  bool m_bSaveOnExit = false;
  std::unique_ptr<fd::sync::InstanceLock> m_hBootMutex;
  std::unique_ptr<fd::sync::InstanceLock> m_hVersionMutex;
  std::unique_ptr<fd::sync::InstanceLock> m_hIdentifierMutex;
  QLocalServer* m_server = nullptr;
  CMainFrame* m_pMainFrame = nullptr;
  int m_exitCode = kExitNormal;
  std::function<void()> m_forwardListener;
};

#include "frame/CRavelinApp.h"

#include "frame/CMainFrame.h"

#include <deviceops/CRVPrgBar4RW.h>
#include <shell/CRVController.h>
#include <shell/FrameMessage.h>
#include <shell/LogSession.h>
#include <shell/ShellDialogs.h>
#include <views/FrameStrings.h>

#include <BlLogging.h>
#include <OemKit.h>
#include <fd/paths.h>
#include <fd/screen_fit.h>
#include <fd/ui.h>

#include <QApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QWidget>

#include <unistd.h>

#include <functional>

namespace {

CRavelinApp* g_app = nullptr;

constexpr unsigned kUnsupportedOS = 61498;
constexpr unsigned kNotAdministrator = 61590;
constexpr unsigned kSystemFileDamaged = 61489;
constexpr unsigned kReadingSettings = 61606;
constexpr unsigned kSavingSettings = 61607;
constexpr unsigned kWindowTitle = 62001;
constexpr unsigned kConcurrentUse = 62005;
constexpr int kPluginRefusedStart = -19;

constexpr char kBootMutex[] = "RavelinBootMutex";
constexpr char kSiblingMutex[] = "RavelinMutex";
constexpr char kIdentifierMutex[] = "RavelinBundleMutex";
constexpr char kForwardRequest[] = "forward\n";

void ShowError(unsigned id) { tleframe::FrameMessage(id, fd::ui::MB_OK | fd::ui::MB_ICONERROR); }

// A lock that could not be taken for another reason than its holder: the
// start is refused with the runtime folder and the cause.  True when LOCK
// failed that way.
bool LockFailed(const fd::sync::InstanceLock& lock, const char* name) {
  if (lock.error().empty()) return false;
  const std::string folder = fd::paths::runtime_dir();
  GetLogSession()->LogWrite(1, "The single-instance lock %s cannot be taken in %s: %s", name, folder.c_str(),
                            lock.error().c_str());
  const std::string text = std::string(tleframe::FrameString(kWindowTitle).c_str()) +
                           " cannot start: its runtime folder " + folder +
                           " cannot be used (" + lock.error() + ").";
  tleframe::FrameMessage(text.c_str(), fd::ui::MB_OK | fd::ui::MB_ICONERROR);
  return true;
}

// The version lock is named by the product version text.
std::string VersionMutexName() {
  const std::string version = NOemKit::GetOemInfoString("ProductVersion");
  return version.empty() ? std::string("RavelinVersion") : version;
}

}  // namespace

CRavelinApp::CRavelinApp() { g_app = this; }

CRavelinApp::~CRavelinApp() {
  delete m_pMainFrame;
  if (g_app == this) g_app = nullptr;
}

CRavelinApp* CRavelinApp::GetApp() { return g_app; }

std::string CRavelinApp::InstanceSocketName() {
  const std::string path = fd::paths::runtime_dir() + "/tleframe.instance";
  // A local socket's path holds at most 107 bytes; a longer runtime folder
  // gets a short name of its own in the temporary folder (the socket is
  // made for the user only).
  if (path.size() <= 100) return path;
  return fd::paths::temp_dir() + "/tleframe-" + std::to_string(::getuid()) + "-" +
         std::to_string(std::hash<std::string>{}(path) % 1000000007u);
}

bool CRavelinApp::AskRunningInstanceForward() {
  QLocalSocket socket;
  socket.connectToServer(QString::fromStdString(InstanceSocketName()));
  if (!socket.waitForConnected(2000)) return false;
  socket.write(kForwardRequest);
  const bool sent = socket.waitForBytesWritten(2000);
  socket.disconnectFromServer();
  return sent;
}

void CRavelinApp::ComeForward() {
  QWidget* window = m_pMainFrame ? static_cast<QWidget*>(m_pMainFrame) : QApplication::activeModalWidget();
  if (window) {
    if (window->isMinimized()) window->showNormal();
    window->raise();
    window->activateWindow();
  }
  if (m_forwardListener) m_forwardListener();
}

bool CRavelinApp::CheckSingleInstance() {
  const qvstd::CQVString title = tleframe::FrameString(kWindowTitle);
  auto refuse_failed = [&] {
    m_hVersionMutex.reset();
    m_hIdentifierMutex.reset();
    m_hBootMutex.reset();
    m_exitCode = kExitRefused;
    return false;
  };
  m_hBootMutex = std::make_unique<fd::sync::InstanceLock>();
  if (m_hBootMutex->acquire(kBootMutex)) {
    m_hIdentifierMutex = std::make_unique<fd::sync::InstanceLock>();
    m_hIdentifierMutex->acquire(kIdentifierMutex);
    if (LockFailed(*m_hIdentifierMutex, kIdentifierMutex)) return refuse_failed();
    m_hVersionMutex = std::make_unique<fd::sync::InstanceLock>();
    m_hVersionMutex->acquire(VersionMutexName());
    if (LockFailed(*m_hVersionMutex, VersionMutexName().c_str())) return refuse_failed();
    // Later starts ask this instance forward here.  The runtime folder is
    // the user's own, so only the user's processes reach the socket.
    const QString name = QString::fromStdString(InstanceSocketName());
    QLocalServer::removeServer(name);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (m_server->listen(name)) {
      connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* peer = m_server->nextPendingConnection()) {
          // The request may have arrived already, with the peer gone.
          auto read = [this, peer] {
            if (peer->bytesAvailable() > 0 && peer->readAll().startsWith("forward")) ComeForward();
          };
          connect(peer, &QLocalSocket::readyRead, this, read);
          connect(peer, &QLocalSocket::disconnected, this, [peer, read] {
            read();
            peer->deleteLater();
          });
          read();
        }
      });
    } else {
      GetLogSession()->LogWrite(2, "Cannot listen for later starts: %s", m_server->errorString().toUtf8().constData());
    }
    return true;
  }
  if (LockFailed(*m_hBootMutex, kBootMutex)) return refuse_failed();
  m_hBootMutex.reset();

  auto refuse = [&] {
    tleframe::FrameMessage(tleframe::FrameString(kConcurrentUse).c_str(), fd::ui::MB_OK | fd::ui::MB_ICONERROR);
    (void)title;
    m_exitCode = kExitRefused;
  };
  fd::sync::InstanceLock sibling;
  const bool sibling_free = sibling.acquire(kSiblingMutex);
  if (LockFailed(sibling, kSiblingMutex)) return refuse_failed();
  if (!sibling_free) {
    // The sibling product runs; its window is not ours to raise.
    refuse();
    return false;
  }
  fd::sync::InstanceLock version;
  const bool version_free = version.acquire(VersionMutexName());
  if (LockFailed(version, VersionMutexName().c_str())) return refuse_failed();
  if (version_free) {
    // Another version of this program runs.
    refuse();
    AskRunningInstanceForward();
    return false;
  }
  // The same version runs: it comes forward, this start ends quietly.
  AskRunningInstanceForward();
  m_exitCode = kExitNormal;
  return false;
}

bool CRavelinApp::InitInstance() {
  BlLogging* log = GetLogSession();
  log->LogWrite(4, "InitInstance()");
  // Every window of the program, from the login on, fits the screen it is
  // shown on.
  fd::ui::fit_windows_to_screen();
  CRVController* controller = CRVController::GetInstance();
  m_exitCode = kExitRefused;

  if (!controller->IsSupportedOS()) {
    ShowError(kUnsupportedOS);
    log->LogWrite(1, "The current operating system is not supported");
    return false;
  }
  if (!controller->CheckRuntime()) {
    log->LogWrite(1, "The runtime detection failed");
    return false;
  }
  if (!controller->IsAdministrator()) {
    // The administrators are whoever may write the settings folder: the
    // box and the log name it, so that the user knows what to ask for.
    const std::string need = "this user may not write " + CRVController::AdministrationFolder();
    std::string text = tleframe::FrameString(kNotAdministrator).c_str();
    while (!text.empty() && text.back() == ' ') text.pop_back();
    tleframe::FrameMessage(text + " : " + need, fd::ui::MB_OK | fd::ui::MB_ICONERROR);
    log->LogWrite(1, "The current user does not have the Administrator's privilege: %s", need.c_str());
    return false;
  }
  if (!CheckSingleInstance()) return false;

  controller->ReadUserPassword();
  {
    CRVLoginDlg login;
    if (login.DoModal() != QDialog::Accepted) {
      m_exitCode = kExitNormal;
      return false;
    }
  }
  m_bSaveOnExit = false;

  CRVPrgBar4RW* progress = CRVPrgBar4RW::Create(0, 100, 1);
  if (progress) progress->Start(tleframe::FrameString(kReadingSettings));
  // The data files are read on a worker while the progress window advances.
  const int result = fd::ui::run_with_progress(progress ? progress->GetWindow() : nullptr,
                                               [controller] { return controller->Init(); });
  if (result != 0) {
    if (progress) progress->StopTimer();
    log->LogWrite(1, "Failed to init Ravelin in CRVController::Init()");
    if (result != kPluginRefusedStart)
      tleframe::FrameMessage(kSystemFileDamaged, fd::ui::MB_OK | fd::ui::MB_ICONERROR,
                             progress ? progress->GetWindow() : nullptr);
    if (progress) progress->Close();
    return false;
  }
  if (progress) progress->End();
  controller->ReportNewAttributes();

  m_pMainFrame = new CMainFrame();
  if (!m_pMainFrame->IsCreated()) {
    delete m_pMainFrame;
    m_pMainFrame = nullptr;
    return false;
  }
  m_pMainFrame->setWindowTitle(QString::fromUtf8(tleframe::FrameString(kWindowTitle).c_str()));
  m_pMainFrame->ActivateFrame(-1);
  m_pMainFrame->show();

  // The desktop session manager's save request (see CMainFrame::OnEndSession).
  connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
    tleframe::ToolkitSessionRequest request(manager);
    if (m_pMainFrame) m_pMainFrame->OnEndSession(request);
  });

  CRVHelpDlg help;
  help.DoModal();
  m_exitCode = kExitNormal;
  return true;
}

int CRavelinApp::ExitInstance() {
  BlLogging* log = GetLogSession();
  log->LogWrite(4, "CRavelinApp::ExitInstance()");
  // A save still running (Save Current Job Status) ends before anything is
  // torn down or saved again.
  fd::ui::wait_for_work();
  // The panes show the item tree the controller is about to destroy.
  delete m_pMainFrame;
  m_pMainFrame = nullptr;

  CRVController* controller = CRVController::GetInstance();
  if (m_bSaveOnExit) {
    CRVPrgBar4RW* progress = CRVPrgBar4RW::Create(0, 100, 1);
    if (progress) progress->Start(tleframe::FrameString(kSavingSettings));
    const bool saved = fd::ui::run_with_progress(progress ? progress->GetWindow() : nullptr, [controller] {
      return controller->Finalize(CRVController::kFinalizeModeTemp);
    });
    if (!saved)
      log->LogWrite(1, "Finalization: kFinalizeModeTemp");
    else
      log->LogWrite(4, "successfully save data files");
    if (progress) progress->End();
  }
  log->LogWrite(16, "destroy the system controller");
  CRVController::DestroyInstance();

  if (m_server) {
    m_server->close();
    delete m_server;
    m_server = nullptr;
  }
  const std::pair<std::unique_ptr<fd::sync::InstanceLock>*, const char*> locks[] = {
      {&m_hBootMutex, "close the m_hBootMutex object"},
      {&m_hVersionMutex, "close the m_hVersionMutex object"},
      {&m_hIdentifierMutex, "close the IdentifierMutex object"}};
  for (const auto& [lock, text] : locks) {
    if (*lock && (*lock)->held()) {
      log->LogWrite(16, "%s", text);
      (*lock)->release();
    }
    lock->reset();
  }
  return m_exitCode;
}

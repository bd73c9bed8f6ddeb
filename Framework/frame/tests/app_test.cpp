// The whole program in this process, offscreen, on hives and folders of the
// test's own, with the test service plug-in: the login typed by the test, the
// main window, the exit question's answers; the single-instance rules, and a
// second start of the real program asking this one forward.
#include "shell_support.h"

#include <frame/CMainFrame.h>
#include <frame/CRavelinApp.h>
#include <frame/SessionManagerLink.h>
#include <frame/WindowLayout.h>

#include <deviceops/CRVUntypedDevicesStatus.h>
#include <deviceops/CRVReportResultDlg.h>
#include <deviceops/CRVSTMappingDlg.h>
#include <deviceops/CRVTargetComSetDlg.h>
#include <deviceops/CRVTargetNameSetDlg.h>
#include <frame/DeviceOperations.h>
#include <shell/CRVController.h>
#include <shell/CRVFileImportDlg.h>
#include <shell/CRVServiceMgr.h>
#include <shell/CRVTreeGateway.h>
#include <shell/ShellDialogs.h>
#include <deviceops/CRVDeviceDisplayNameSetDlg.h>
#include <deviceops/CRVServiceTargetAddAttrDeviceDlg.h>
#include <shell/FrameMenus.h>
#include <views/CRVAttrCustomizeDlg.h>
#include <views/CRVLeftView.h>
#include <views/CRVListCtrlExt.h>
#include <views/CRVRightView.h>
#include <views/CRVServiceItem.h>
#include <views/CRVServiceTargetItem.h>
#include <views/CRVTreeMgr.h>

#include <rvcommon/CRVCommonTargetMgr.h>
#include <rvcommon/CRVDeviceTypeMgr.h>
#include <rvcommon/CRVCommonService.h>
#include <rvcommon/CRVDisplayPropertyMap.h>
#include <rvcommon/CRVImportExport.h>
#include <rvcommon/CRVSettingsMgr.h>
#include <rvcommon/IRVServiceTarget.h>

#include <OemKit.h>
#include <fd/paths.h>
#include <fd/registry.h>
#include <fd/sync.h>
#include <fd/testsupport.h>
#include <fd/testsupport/own_network.h>
#include <fd/testsupport/own_process.h>
#include <fd/testsupport/user_input.h>
#include <fd/testsupport/read_only_folder.h>
#include <fd/testsupport/own_process.h>
#include <fd/testsupport/user_input.h>
#include <fd/testsupport/user_sweep.h>
#include <fd/ui.h>
#include <fd/ui_test_seam.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>
#include <QScreen>

#include <fd/testsupport/caption_check.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

using namespace shell_test;

namespace {

constexpr char kPassword[] = "abcd1234";

QApplication& App() {
  static int argc = 1;
  static char name[] = "tleframe_frame_app_test";
  static char* argv[] = {name, nullptr};
  // Never destroyed: Qt's own statics are gone by the time exit handlers
  // would run its destructor.
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

std::string ProductKey() { return NOemKit::GetOemInfoString("ProductRegKey"); }

// The session manager's save request, with the interaction granted (style
// Any) or not; the calls its answer made.
std::vector<std::string> SaveRequest(CMainFrame& frame, bool interaction = true) {
  tleframe::RecordingSessionRequest request(interaction);
  frame.OnEndSession(request);
  return request.calls;
}

// Runs ACT on the next modal dialog of type T once it is up.
template <class T>
void OnNextModal(std::function<void(T*)> act) {
  auto* timer = new QTimer();
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    if (auto* dialog = dynamic_cast<T*>(QApplication::activeModalWidget())) {
      timer->stop();
      timer->deleteLater();
      act(dialog);
    }
  });
  timer->start();
}

bool WaitFor(const std::function<bool()>& done, int ms = 20000) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

// Records the class of every modal dialog that comes up while it lives and
// closes it with ANSWER (a dialog's own OK handler when ANSWER is IDOK).
class ModalWatch {
 public:
  explicit ModalWatch(std::function<void(QDialog*)> answer) {
    QObject::connect(&m_timer, &QTimer::timeout, [this, answer] {
      auto* dialog = dynamic_cast<QDialog*>(QApplication::activeModalWidget());
      if (!dialog || dialog == m_last) return;
      m_last = dialog;
      shown.push_back(typeid(*dialog).name());
      answer(dialog);
    });
    m_timer.start(10);
  }
  template <class T>
  bool Saw() const {
    return shown.size() == 1 && shown.front() == typeid(T).name();
  }
  std::vector<std::string> shown;

 private:
  QTimer m_timer;
  QDialog* m_last = nullptr;
};

// The read/write progress window (template 296) while one is up.
QWidget* SaveWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "296" && w->isVisible()) return w;
  return nullptr;
}

// The label of ITEM's node in the tree pane.
std::string NodeText(CMainFrame* frame, CRVItem* item) {
  return frame->GetLeftView()->IndexOf(item->GetTreeItem()).data().toString().toStdString();
}


// ---- driving the main window as a user does ------------------------------

// A click on the main window activates it again after a dialog (as the
// window manager does).
void Activate(CMainFrame* frame) {
  if (QApplication::activeWindow() == frame) return;
  frame->activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(frame));
}

// The item of the menu bar's pop-up TITLE whose text, "&" and accelerator
// left out, is TEXT; null when there is none.
QAction* MenuItem(CMainFrame* frame, const QString& title, const QString& text, QMenu** popup = nullptr) {
  auto plain = [](QString t) { return t.remove('&').section('\t', 0, 0).trimmed(); };
  for (QAction* menu : frame->menuBar()->actions()) {
    if (plain(menu->text()) != title || !menu->menu()) continue;
    if (popup) *popup = menu->menu();
    for (QAction* item : menu->menu()->actions())
      if (plain(item->text()) == text) return item;
  }
  return nullptr;
}

// Opens pop-up TITLE under its title and clicks its item TEXT; false (the
// pop-up closed again) when the item is greyed.
bool ClickMenuItem(CMainFrame* frame, const QString& title, const QString& text) {
  Activate(frame);
  QMenu* menu = nullptr;
  QAction* item = MenuItem(frame, title, text, &menu);
  EXPECT_NE(item, nullptr) << title.toStdString() << " > " << text.toStdString();
  if (!item) return false;
  QAction* heading = menu->menuAction();
  menu->popup(frame->mapToGlobal(frame->menuBar()->actionGeometry(heading).bottomLeft()));
  QApplication::processEvents();
  if (!item->isEnabled()) {
    menu->hide();
    return false;
  }
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
  QApplication::processEvents();
  return true;
}

// Clicks the list rows ROWS, the first plainly and the others with Ctrl;
// no rows: a click on the blank area below the rows.
void ClickRows(CMainFrame* frame, const std::vector<int>& rows) {
  Activate(frame);
  CRVRightView* list = frame->GetRightView();
  if (rows.empty()) {
    const int count = list->model()->rowCount();
    const QRect last = list->visualRect(list->model()->index(count - 1, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(last.left() + 5, last.bottom() + 20));
  }
  for (std::size_t i = 0; i < rows.size(); ++i)
    QTest::mouseClick(list->viewport(), Qt::LeftButton, i == 0 ? Qt::KeyboardModifiers() : Qt::ControlModifier,
                      list->visualRect(list->model()->index(rows[i], 0)).center());
  QApplication::processEvents();
}

// Clicks the tree node of ITEM.
void ClickNode(CMainFrame* frame, CRVItem* item) {
  Activate(frame);
  CRVLeftView* tree = frame->GetLeftView();
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(tree->IndexOf(item->GetTreeItem())).center());
  QApplication::processEvents();
}

// The frame commands of the context menu of VIEW (the menu key), each with
// whether it is enabled; ACT, when given, gets the menu while it is open
// (it is closed afterwards).
std::map<int, bool> ContextMenuCommands(QAbstractItemView* view, std::function<void(QMenu*)> act = {}) {
  std::map<int, bool> seen;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    look.stop();
    for (QAction* action : menu->actions())
      if (const int id = tleframe::CommandId(action); id >= 32771) seen[id] = action->isEnabled();
    if (act) act(menu);
    if (menu->isVisible()) menu->close();
  });
  look.start(10);
  QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5), view->viewport()->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(view->viewport(), &event);
  QApplication::processEvents();
  return seen;
}

class Program : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    world = std::make_unique<World>();
    // The log of this test's process goes to a folder of its own (the log
    // is opened once per process, by its first test); LogSince reads what
    // this test wrote.
    static const std::string log_file = [this] {
      ::setenv("XDG_DATA_HOME", (world->folder + "/userdata").c_str(), 1);
      return fd::paths::log_dir() + "/TasklineEditor.log";
    }();
    log_path = log_file;
    log_start = fd::test::read_text(log_path).size();
    ::setenv("XDG_RUNTIME_DIR", (world->folder + "/run").c_str(), 1);
    std::filesystem::create_directories(world->install + "share/fleetdesk");
    fd::registry::Key machine;
    ASSERT_TRUE(machine.create(HKEY_LOCAL_MACHINE, ProductKey()));
    std::string data = world->data;
    data.pop_back();
    machine.set_string("DataDir", data);
    machine.set_string("InstallDir", world->install);
    const std::string folder = world->install + "share/fleetdesk/";
    fd::test::write_text(folder + CRVTreeGateway::kPluginListFile,
                         PluginList({{"DeviceSettingJobTemplate", "Job Templates"}}));
    fd::test::write_text(folder + CRVTreeGateway::kClassificationFile,
                         Classification(Category("Settings", Service("DeviceSettingJobTemplate"))));
    // Two managed devices the test service takes on at its start.
    world->MakeManagers();
    world->AddDevice("127.0.2.143");
    world->AddDevice("127.0.2.144");
    Defaults().add_managed_devices = true;
    // The start-up help offer is switched off; the login password is known.
    fd::registry::Key user;
    ASSERT_TRUE(user.create(HKEY_CURRENT_USER, ProductKey()));
    user.set_dword("ShowHelpAtStartup", 1);
    ASSERT_TRUE(CRVController::GetInstance()->SetUserPassword(kPassword));
  }
  void TearDown() override {
    CRVController::DestroyInstance();
    delete world->settings;
    delete world->targets;
    delete world->types;
    world->settings = nullptr;
    world->targets = nullptr;
    world->types = nullptr;
    world.reset();
  }

  // Exports SERVICE's devices to NAME in the test's folder, as the CSV
  // export does; its path, empty where the export failed.
  std::string ExportDevices(IRVService* service, const std::string& name) {
    const std::string csv = world->folder + "/" + name;
    CRVImportExport exporter;
    const NRVResult::ECode result = exporter.ExportServiceCSV(
        CRVController::GetInstance()->GetTargetMgr(), dynamic_cast<CRVCommonService*>(service), csv.c_str());
    return result == NRVResult::kSuccess ? csv : std::string();
  }

  // Starts the program: a wrong password first (refused with 61500), then
  // the right one.
  bool Start(CRavelinApp& app, fd::ui::BoxAnswerer& boxes) {
    OnNextModal<CRVLoginDlg>([](CRVLoginDlg* login) {
      login->Entry()->setText("wrong");
      login->OnOK();
      login->Entry()->setText(kPassword);
      login->OnOK();
    });
    const bool up = app.InitInstance();
    EXPECT_EQ(boxes.requests().size(), 1u);
    return up;
  }

  // The devices of the first service now.  From here on the target list
  // keeps only a device added at once: later starts take only the devices
  // the service saved.
  static int DevicesBeforeAddingOne() {
    IRVService* service = CRVServiceMgr::GetInstance()->GetService(0);
    Defaults().add_managed_devices = false;
    return CRVServiceMgr::GetInstance()->GetServiceItem(service)->GetChildCount();
  }

  // Adds a simulated device at ADDRESS to the first service, as the user
  // does during the session.
  ::testing::AssertionResult AddDevice(const char* address) {
    IRVService* service = CRVServiceMgr::GetInstance()->GetService(0);
    IRVServiceTarget* added = nullptr;
    if (service->AddServiceTarget(world->AddDevice(address).c_str(), IRVServiceTarget::Other, false, added) ==
        NRVResult::kSuccess)
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the device at " << address << " was not added";
  }

  // Closes the main window without saving and ends the program.
  static void CloseWithoutSaving(CRavelinApp& app) {
    app.GetMainFrame()->SetExitQuestion([] { return fd::ui::IDNO; });
    EXPECT_TRUE(app.GetMainFrame()->close());
    EXPECT_EQ(app.ExitInstance(), 0);
  }

  // Starts the program again (the boxes of its start answered with ANSWERS)
  // and checks that the first service holds DEVICES, as the last save wrote.
  void ExpectSavedDevices(int devices, std::deque<int> answers) {
    CRavelinApp again;
    fd::ui::BoxAnswerer boxes(std::move(answers));
    ASSERT_TRUE(Start(again, boxes));
    CRVServiceMgr* services = CRVServiceMgr::GetInstance();
    EXPECT_EQ(services->GetServiceItem(services->GetService(0))->GetChildCount(), devices);
    CloseWithoutSaving(again);
  }

  std::string LogSince() const {
    const std::string all = fd::test::read_text(log_path);
    return all.size() > log_start ? all.substr(log_start) : std::string();
  }

  std::unique_ptr<World> world;
  std::string log_path;
  std::size_t log_start = 0;
};

TEST_F(Program, LoginMainWindowAndExitWithoutSaving) {
  CRavelinApp app;
  fd::ui::BoxAnswerer boxes({fd::ui::IDOK, fd::ui::IDYES});
  ASSERT_TRUE(Start(app, boxes));
  CMainFrame* frame = app.GetMainFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->isVisible());
  EXPECT_EQ(frame->windowTitle(), "Task Line Editor");
  EXPECT_EQ(CRVServiceMgr::GetInstance()->GetServiceCount(), 1);
  // The tree is the active view from the start: the selected service's
  // commands are enabled without a selection change.
  EXPECT_EQ(frame->GetActiveViewKind(), tleframe::kViewTree);
  EXPECT_NE(CRVServiceMgr::GetInstance()->GetActiveService(), nullptr);
  EXPECT_TRUE(frame->GetAction(tleframe::kCmdTargetAddSearch)->isEnabled());
  EXPECT_TRUE(frame->GetAction(tleframe::kCmdTargetAddAttr)->isEnabled());
  frame->resize(1000, 560);
  QApplication::processEvents();
  EXPECT_EQ(fd::test::CutCaptions(frame), std::vector<std::string>{}) << "program_main_window";
  EXPECT_TRUE(frame->grab().save(QString(FD_TEST_BINARY_DIR) + "/program_main_window.png"));

  // No, then Yes to "all changes will be lost": nothing is saved.
  OnNextModal<CRVExitMsgDlg>([](CRVExitMsgDlg* question) { question->OnNo(); });
  frame->OnCommand(32773, 0);
  EXPECT_FALSE(frame->isVisible());
  EXPECT_EQ(app.ExitInstance(), 0);
  const std::string log = LogSince();
  EXPECT_NE(log.find("Finalization: kFinalizeModeDiscard"), std::string::npos);
  EXPECT_EQ(log.find("successfully save data files"), std::string::npos);
}

TEST_F(Program, ExitWithSaving) {
  CRavelinApp app;
  fd::ui::BoxAnswerer boxes;
  ASSERT_TRUE(Start(app, boxes));
  OnNextModal<CRVExitMsgDlg>([](CRVExitMsgDlg* question) { question->OnYes(); });
  app.GetMainFrame()->close();
  EXPECT_TRUE(app.GetSaveOnExit());
  EXPECT_EQ(app.ExitInstance(), 0);
  EXPECT_NE(LogSince().find("successfully save data files"), std::string::npos);
}

// The session manager's connection breaks while the program runs (a socket
// pair stands for it, its peer the session manager): one record says so, the
// descriptor no longer wakes the toolkit's notifier on it, and File > Exit
// asks as ever and saves.
TEST_F(Program, SessionManagerGoneLeavesTheProgramRunning) {
  CRavelinApp app;
  fd::ui::BoxAnswerer boxes;
  ASSERT_TRUE(Start(app, boxes));
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
  QSocketNotifier notifier(pair[0], QSocketNotifier::Read);
  int wakes = 0;
  QObject::connect(&notifier, &QSocketNotifier::activated, [&] { ++wakes; });
  auto readable = [&] {
    pollfd poll_fd{pair[0], POLLIN, 0};
    return ::poll(&poll_fd, 1, 0) == 1;
  };
  ::close(pair[1]);
  // The end of the connection wakes the notifier, and would for ever.
  ASSERT_TRUE(readable());
  ASSERT_TRUE(WaitFor([&] { return wakes > 0; }));

  EXPECT_TRUE(tleframe::ForgetSessionManagerConnection(pair[0]));
  // libICE may report the same connection again: nothing more happens.
  EXPECT_TRUE(tleframe::ForgetSessionManagerConnection(pair[0]));
  EXPECT_FALSE(readable());
  EXPECT_EQ(::fcntl(pair[0], F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
  wakes = 0;
  for (int i = 0; i < 10; ++i) QApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_EQ(wakes, 0);
  const std::string gone = "ERROR The session manager went away; the program runs on without session management\n";
  const std::string log = LogSince();
  ASSERT_NE(log.find(gone), std::string::npos) << log;
  EXPECT_EQ(log.find(gone, log.find(gone) + 1), std::string::npos) << log;

  CMainFrame* frame = app.GetMainFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->isVisible());
  bool asked = false;
  OnNextModal<CRVExitMsgDlg>([&](CRVExitMsgDlg* question) {
    asked = true;
    question->OnYes();
  });
  ASSERT_TRUE(ClickMenuItem(frame, "File", "Exit"));
  EXPECT_TRUE(asked);
  EXPECT_FALSE(frame->isVisible());
  EXPECT_TRUE(app.GetSaveOnExit());
  EXPECT_EQ(app.ExitInstance(), 0);
  EXPECT_NE(LogSince().find("successfully save data files"), std::string::npos);
  ::close(pair[0]);
}

TEST_F(Program, CancelledLoginEndsBeforeTheManagers) {
  CRavelinApp app;
  OnNextModal<CRVLoginDlg>([](CRVLoginDlg* login) { login->reject(); });
  EXPECT_FALSE(app.InitInstance());
  EXPECT_EQ(CRVServiceMgr::GetInstance()->GetServiceCount(), 0);
  EXPECT_EQ(app.ExitInstance(), 0);
}

// The device-setting commands over the real panes: communication settings
// for one device (tree or one list row, never two rows), the display mode
// renaming every device node on OK only, the mapping dialog leaving the tree
// active, and the background save.
TEST_F(Program, DeviceSettingCommandsAndBackgroundSave) {
  CRavelinApp app;
  fd::ui::BoxAnswerer boxes({fd::ui::IDOK, fd::ui::IDYES});
  ASSERT_TRUE(Start(app, boxes));
  CMainFrame* frame = app.GetMainFrame();
  tleframe::FramePanes* panes = frame->GetPanes();
  CRVServiceMgr* services = CRVServiceMgr::GetInstance();
  CRVServiceItem* service_item = services->GetServiceItem(services->GetService(0));
  ASSERT_NE(service_item, nullptr);
  ASSERT_EQ(service_item->GetChildCount(), 2);
  auto* first = dynamic_cast<CRVServiceTargetItem*>(service_item->GetChild(0));
  ASSERT_NE(first, nullptr);
  auto reject = [](QDialog* dialog) { dialog->reject(); };

  // Communication settings: the tree's device, then two list rows.
  panes->SelectNode(first->GetTreeItem());
  frame->SetActiveView(tleframe::kViewTree);
  {
    ModalWatch watch(reject);
    frame->OnCommand(tleframe::kCmdTargetSettingPort, 0);
    EXPECT_TRUE(watch.Saw<CRVTargetComSetDlg>());
  }
  panes->ShowItem(service_item);
  frame->OnCommand(tleframe::kCmdSelectAll, 0);
  ASSERT_EQ(frame->GetActiveViewKind(), tleframe::kViewList);
  std::vector<CRVItem*> rows;
  panes->GetSelectedItems(rows);
  ASSERT_EQ(rows.size(), 2u);
  {
    ModalWatch watch(reject);
    frame->OnCommand(tleframe::kCmdTargetSettingPort, 0);
    QApplication::processEvents();
    EXPECT_TRUE(watch.shown.empty());
  }

  // Display mode: Cancel leaves the labels, OK renames every device node
  // from its device's display map.
  for (int i = 0; i < 2; ++i) panes->SetNodeText(service_item->GetChild(i)->GetTreeItem(), "old label");
  {
    ModalWatch watch(reject);
    frame->OnCommand(tleframe::kCmdTargetNameSet, 0);
    EXPECT_TRUE(watch.Saw<CRVTargetNameSetDlg>());
  }
  EXPECT_EQ(NodeText(frame, first), "old label");
  {
    ModalWatch watch([](QDialog* dialog) {
      auto* name_set = static_cast<CRVTargetNameSetDlg*>(dialog);
      // Any style but the current one.
      name_set->CheckRadio(name_set->GetCheckedRadio() == CRVTargetNameSetDlg::kAddressOnly
                               ? CRVTargetNameSetDlg::kTypeAndAddress
                               : CRVTargetNameSetDlg::kAddressOnly);
      name_set->OnOK();
    });
    frame->OnCommand(tleframe::kCmdTargetNameSet, 0);
    EXPECT_TRUE(watch.Saw<CRVTargetNameSetDlg>());
  }
  for (int i = 0; i < 2; ++i) {
    auto* item = static_cast<CRVServiceTargetItem*>(service_item->GetChild(i));
    CRVDisplayPropertyMap* raw = nullptr;
    ASSERT_EQ(item->GetServiceTarget()->GetDisplayPropertyMap(raw), NRVResult::kSuccess);
    std::unique_ptr<CRVDisplayPropertyMap> map(raw);
    EXPECT_EQ(NodeText(frame, item), map->getDisplayName().c_str());
    EXPECT_EQ(std::string(item->GetName().c_str()), map->getDisplayName().c_str());
    EXPECT_NE(NodeText(frame, item), "old label");
  }

  // Mapping: whatever the answer, the tree is the active pane afterwards.
  frame->SetActiveView(tleframe::kViewList);
  {
    ModalWatch watch(reject);
    frame->OnCommand(tleframe::kCmdServiceTargetMapping, 0);
    EXPECT_TRUE(watch.Saw<CRVSTMappingDlg>());
  }
  EXPECT_EQ(frame->GetActiveViewKind(), tleframe::kViewTree);
  EXPECT_EQ(service_item->GetChildCount(), 2);

  // Save Current Job Status: returns at once with the save's own window
  // up; the frame takes no input until the files are saved in the
  // background.
  frame->OnCommand(tleframe::kCmdSave, 0);
  QPointer<QWidget> save_window = SaveWindow();
  EXPECT_TRUE(save_window);
  EXPECT_TRUE(WaitFor([&] {
    return frame->isEnabled() && LogSince().find("successfully save data files") != std::string::npos;
  }));
  // The progress window goes once the save has ended.
  EXPECT_TRUE(WaitFor([&] { return !save_window; }));

  OnNextModal<CRVExitMsgDlg>([](CRVExitMsgDlg* question) { question->OnNo(); });
  frame->close();
  EXPECT_EQ(app.ExitInstance(), 0);
}

// A flag a worker waits for (with a generous limit, so that a fault fails
// the test instead of hanging it).
class Gate {
 public:
  void open() {
    std::lock_guard lock(m_mutex);
    m_open = true;
    m_cv.notify_all();
  }
  void wait() { wait_for(std::chrono::seconds(30)); }
  bool wait_for(std::chrono::seconds limit) {
    std::unique_lock lock(m_mutex);
    return m_cv.wait_for(lock, limit, [this] { return m_open; });
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_cv;
  bool m_open = false;
};

// Closing the main window, then ending the desktop session, each while Save
// Current Job Status of a thousand devices is provably still saving (the
// service's Finalize is held until the request has been handled): the close
// is refused, the session's exit question waits for the save's end, one
// Finalize runs at a time, and the saved files load again at the next start
// with every device.
TEST_F(Program, CloseAndSessionEndWaitForARunningSave) {
  for (int i = 0; i < 998; ++i)
    world->AddDevice(("127.0." + std::to_string(10 + i / 250) + "." + std::to_string(1 + i % 250)).c_str());
  std::atomic<int> saving{0}, most{0};
  std::atomic<Gate*> held{nullptr};
  {
    CRavelinApp app;
    fd::ui::BoxAnswerer boxes({fd::ui::IDOK, fd::ui::IDYES});
    ASSERT_TRUE(Start(app, boxes));
    CMainFrame* frame = app.GetMainFrame();
    TestServiceProbe& probe = static_cast<CTestService*>(CRVServiceMgr::GetInstance()->GetService(0))->Probe();
    probe.finalize_hook = [&] {
      const int now = ++saving;
      if (now > most) most = now;
      if (Gate* gate = held.load()) gate->wait();
      --saving;
    };
    std::vector<std::string> order;
    frame->SetExitQuestion([&] {
      order.push_back(saving == 0 ? "asked after the save" : "asked during the save");
      return fd::ui::IDNO;
    });

    Gate close_gate;
    held = &close_gate;
    frame->OnCommand(tleframe::kCmdSave, 0);
    EXPECT_TRUE(fd::ui::work_running());
    ASSERT_TRUE(WaitFor([&] { return saving == 1; }));
    EXPECT_FALSE(frame->close());
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(order.empty());
    // A second save is not started beside the running one.
    frame->OnCommand(tleframe::kCmdSave, 0);
    close_gate.open();
    fd::ui::wait_for_work();
    EXPECT_TRUE(frame->isEnabled());

    Gate session_gate;
    held = &session_gate;
    frame->OnCommand(tleframe::kCmdSave, 0);
    ASSERT_TRUE(WaitFor([&] { return saving == 1; }));
    QTimer::singleShot(100, [&] {
      order.push_back("released");
      session_gate.open();
    });
    SaveRequest(*frame);
    EXPECT_EQ(order, (std::vector<std::string>{"released", "asked after the save"}));
    EXPECT_EQ(most, 1);
    EXPECT_EQ(probe.finalize_calls, 2);
    held = nullptr;
    probe.finalize_hook = {};
    EXPECT_TRUE(frame->close());
    EXPECT_EQ(app.ExitInstance(), 0);
  }
  // What the saves wrote loads again.
  ExpectSavedDevices(1000, {fd::ui::IDOK, fd::ui::IDYES});
}

// The desktop session ends while a command's work waits for a question it
// asked on the GUI thread (a CSV import whose service asks, as the device
// type question of an import does): the session's end returns at once and
// leaves the question to the user; once it is answered the work ends, and
// then the exit question is asked and the job status saved, once, also when
// the session manager asks again after the work's question was answered and
// before the work ended.  The saved files load again.
TEST_F(Program, SessionEndDuringAWorksQuestionFollowsTheWork) {
  fd::test::Watchdog watchdog(std::chrono::seconds(180), "Program.SessionEndDuringAWorksQuestionFollowsTheWork");
  {
    CRavelinApp app;
    fd::ui::BoxAnswerer boxes({fd::ui::IDOK}, fd::ui::IDOK);
    ASSERT_TRUE(Start(app, boxes));
    CMainFrame* frame = app.GetMainFrame();
    IRVService* service = CRVServiceMgr::GetInstance()->GetActiveService();
    ASSERT_NE(service, nullptr);
    TestServiceProbe& probe = static_cast<CTestService*>(service)->Probe();
    const std::string csv = ExportDevices(service, "devices.csv");
    ASSERT_FALSE(csv.empty());
    std::vector<std::string> order;
    frame->SetExitQuestion([&] {
      order.push_back(fd::ui::work_running() ? "exit asked during the work" : "exit asked after the work");
      return fd::ui::IDYES;
    });
    const int finalized = probe.finalize_calls;
    bool asked = false;
    probe.work_hook = [&](const std::string&) {
      if (asked) return;
      asked = true;
      fd::ui::call_on_gui_thread([&] {
        QDialog question;
        QTimer::singleShot(0, &question, [&] {
          SaveRequest(*frame);
          order.push_back("session end returned");
          question.accept();
        });
        question.exec();
        order.push_back("question answered");
      });
      // The session's end asked again while the work still runs: the work
      // ends only once that request is being handled.
      Gate handled;
      QMetaObject::invokeMethod(
          frame,
          [&] {
            order.push_back("second session end");
            handled.open();
            SaveRequest(*frame);
            order.push_back("second session end returned");
          },
          Qt::QueuedConnection);
      handled.wait();
    };
    fd::ui::FileDialogAnswerer files({csv});
    OnNextModal<CRVFileImportDlg>([](CRVFileImportDlg* options) { options->OnOK(); });
    frame->OnCommand(tleframe::kCmdFileImport, 0);
    probe.work_hook = {};
    EXPECT_EQ(order, (std::vector<std::string>{"session end returned", "question answered", "second session end",
                                               "second session end returned", "exit asked after the work"}));
    EXPECT_EQ(probe.finalize_calls, finalized + 1);
    EXPECT_FALSE(fd::ui::work_running());
    CloseWithoutSaving(app);
  }
  ExpectSavedDevices(2, {fd::ui::IDOK});
}

// The desktop session ends as the session manager ends it, inside the
// application's own loop as the program runs it: the save request (the exit
// question), then the quit.  The session's answer stands: one question; Yes
// saves the job status once (not again at the exit), No saves nothing, so a
// device added during the session is there at the next start only after
// Yes.  A save request the session goes on after (a checkpoint) leaves the
// user's Exit asking again.
TEST_F(Program, SessionEndAsksOnceAndSavesOnce) {
  fd::test::Watchdog watchdog(std::chrono::seconds(180), "Program.SessionEndAsksOnceAndSavesOnce");
  const struct {
    int answer;
    const char* added;  // the address of the device added during the session
  } cases[] = {{fd::ui::IDYES, "127.0.2.147"}, {fd::ui::IDNO, "127.0.2.148"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer == fd::ui::IDYES ? "Yes" : "No");
    int devices = 0;
    {
      CRavelinApp app;
      fd::ui::BoxAnswerer boxes({fd::ui::IDOK, fd::ui::IDYES});
      ASSERT_TRUE(Start(app, boxes));
      CMainFrame* frame = app.GetMainFrame();
      IRVService* service = CRVServiceMgr::GetInstance()->GetService(0);
      devices = DevicesBeforeAddingOne();
      ASSERT_TRUE(AddDevice(c.added));
      int saves = 0;
      static_cast<CTestService*>(service)->Probe().finalize_hook = [&saves] { ++saves; };
      int asked = 0;
      frame->SetExitQuestion([&] {
        ++asked;
        return c.answer;
      });
      const std::size_t log_start_here = LogSince().size();
      // The quit comes once the save request has been handled.
      QTimer::singleShot(0, frame, [frame] {
        SaveRequest(*frame);
        QTimer::singleShot(0, [] {
          QEvent quit(QEvent::Quit);
          QCoreApplication::sendEvent(qApp, &quit);
        });
      });
      EXPECT_EQ(App().exec(), 0);
      EXPECT_EQ(asked, 1);
      EXPECT_FALSE(frame->isVisible());
      EXPECT_EQ(app.ExitInstance(), 0);
      EXPECT_EQ(saves, c.answer == fd::ui::IDYES ? 1 : 0);
      EXPECT_EQ(LogSince().substr(log_start_here).find("successfully save data files"), std::string::npos);
    }
    ExpectSavedDevices(c.answer == fd::ui::IDYES ? devices + 1 : devices, {fd::ui::IDOK});
  }

  // A checkpoint: the save request answered, the session goes on.
  CRavelinApp app;
  fd::ui::BoxAnswerer boxes({fd::ui::IDOK});
  ASSERT_TRUE(Start(app, boxes));
  CMainFrame* frame = app.GetMainFrame();
  std::vector<int> answers = {fd::ui::IDYES, fd::ui::IDNO};
  int asked = 0;
  frame->SetExitQuestion([&] { return answers.at(asked++); });
  SaveRequest(*frame);
  EXPECT_EQ(asked, 1);
  frame->OnCommand(tleframe::kCmdExit, 0);
  EXPECT_EQ(asked, 2);
  EXPECT_FALSE(frame->isVisible());
  EXPECT_EQ(app.ExitInstance(), 0);
}

// The session manager's save request and quit, as the session manager sends
// them (the request through the program's seam, the quit as the toolkit
// sends it for the session manager's Die), with a device added before:
//  * with the interaction granted, the exit question's Cancel cancels the
//    session's end: nothing is saved, no quit comes (the session goes on),
//    the program runs on, and File > Exit asks as ever;
//  * without interaction nothing is asked and the job status is saved; the
//    quit then ends the program without asking or saving again;
//  * a quit without a save request asks once, and since nothing can keep
//    the program then, its Cancel saves as Yes does.
TEST_F(Program, SaveRequestCancelOrNoInteractionAndQuitWithoutRequest) {
  fd::test::Watchdog watchdog(std::chrono::seconds(180),
                              "Program.SaveRequestCancelOrNoInteractionAndQuitWithoutRequest");
  enum Request { kNone, kInteraction, kNoInteraction };
  const struct {
    const char* name;
    Request request;
    std::vector<std::string> calls;  // of the request
    int asked_at_the_request;
    bool quit;  // the session manager's Die follows
    int asked;  // in all, File > Exit's included
    bool saved;
    const char* added;  // the address of the device added during the session
  } cases[] = {
      // First a save: what the next start lists is what the last save wrote.
      {"no interaction", kNoInteraction, {"allowsInteraction"}, 0, true, 0, true, "127.0.2.154"},
      {"exit question Cancel", kInteraction, {"allowsInteraction", "cancel"}, 1, false, 2, false, "127.0.2.153"},
      {"quit without a save request, Cancel", kNone, {}, 0, true, 1, true, "127.0.2.155"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int devices = 0;
    {
      CRavelinApp app;
      fd::ui::BoxAnswerer boxes({fd::ui::IDOK});
      ASSERT_TRUE(Start(app, boxes));
      CMainFrame* frame = app.GetMainFrame();
      devices = DevicesBeforeAddingOne();
      ASSERT_TRUE(AddDevice(c.added));
      // Cancel, then (File > Exit) No.
      std::vector<int> answers = {fd::ui::IDCANCEL, fd::ui::IDNO};
      int asked = 0;
      frame->SetExitQuestion([&] { return answers.at(asked++); });
      std::vector<std::string> calls;
      int asked_at_the_request = -1;
      bool ran_on = false;
      QTimer::singleShot(0, frame, [&] {
        if (c.request != kNone) calls = SaveRequest(*frame, c.request == kInteraction);
        asked_at_the_request = asked;
        QTimer::singleShot(0, [&] {
          if (c.quit) {
            QEvent quit(QEvent::Quit);
            QCoreApplication::sendEvent(qApp, &quit);
            return;
          }
          ran_on = frame->isVisible();
          frame->OnCommand(tleframe::kCmdExit, 0);
        });
      });
      EXPECT_EQ(App().exec(), 0);
      EXPECT_EQ(calls, c.calls);
      EXPECT_EQ(asked_at_the_request, c.asked_at_the_request);
      EXPECT_EQ(ran_on, !c.quit);
      EXPECT_EQ(asked, c.asked);
      EXPECT_FALSE(frame->isVisible());
      EXPECT_EQ(app.ExitInstance(), 0);
    }
    ExpectSavedDevices(c.saved ? devices + 1 : devices, {fd::ui::IDOK});
  }
}

// The user's own File > Exit question is open when the session manager's
// quit comes (a session end without a save request, Shutdown Immediately):
// the quit neither closes nor answers it and waits; the user's Cancel then
// keeps the work as Yes does (nothing can keep the program any more), the
// program ends, and no second exit question comes.
TEST_F(Program, QuitWhileTheExitQuestionIsOpenWaitsAndAsksNoMore) {
  fd::test::Watchdog watchdog(std::chrono::seconds(180), "Program.QuitWhileTheExitQuestionIsOpenWaitsAndAsksNoMore");
  int devices = 0;
  {
    CRavelinApp app;
    fd::ui::BoxAnswerer boxes({fd::ui::IDOK});
    ASSERT_TRUE(Start(app, boxes));
    CMainFrame* frame = app.GetMainFrame();
    devices = DevicesBeforeAddingOne();
    ASSERT_TRUE(AddDevice("127.0.2.156"));
    int asked = 0;
    bool open_after_the_quit = false;
    // The question is a real modal window with a loop of its own; the quit
    // comes while it is up, and the user answers Cancel afterwards.
    frame->SetExitQuestion([&] {
      ++asked;
      QDialog question(frame);
      question.setWindowTitle("Exit");
      QTimer::singleShot(0, &question, [&] {
        QEvent quit(QEvent::Quit);
        QCoreApplication::sendEvent(qApp, &quit);
        open_after_the_quit = question.isVisible();
        QTimer::singleShot(0, &question, [&] { question.done(fd::ui::IDCANCEL); });
      });
      return question.exec();
    });
    QTimer::singleShot(0, frame, [frame] { frame->OnCommand(tleframe::kCmdExit, 0); });
    EXPECT_EQ(App().exec(), 0);
    EXPECT_TRUE(open_after_the_quit);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(app.ExitInstance(), 0);
  }
  ExpectSavedDevices(devices + 1, {fd::ui::IDOK});
}

// The button ID (6 Yes, 7 No, 2 Cancel) of the real exit question QUESTION.
QPushButton* ExitButton(CRVExitMsgDlg* question, int id) {
  return question->findChild<QPushButton*>(QString::number(id));
}

// A click at the middle of BUTTON, as the user gives it.
void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center()); }

// File > Exit's real exit question is open when the session manager's save
// request comes (interaction granted), a device added before.  No second
// question comes over it: the request waits for the open question's answer
// and takes it as its own.  Yes saves the job status once (in the request,
// not again at the exit) and the program ends; No, confirmed, drops it and
// the program ends; Cancel cancels the session's end and the Exit, the
// program runs on, and a later Exit asks again.
TEST_F(Program, SaveRequestWhileTheExitQuestionIsOpenTakesItsAnswer) {
  fd::test::Watchdog watchdog(std::chrono::seconds(180), "Program.SaveRequestWhileTheExitQuestionIsOpenTakesItsAnswer");
  const struct {
    const char* name;
    int button;
    std::vector<std::string> calls;  // of the request
    int saves;
    const char* added;
  } cases[] = {
      {"Yes", fd::ui::IDYES, {"allowsInteraction"}, 1, "127.0.2.157"},
      {"No", fd::ui::IDNO, {"allowsInteraction"}, 0, "127.0.2.158"},
      {"Cancel", fd::ui::IDCANCEL, {"allowsInteraction", "cancel"}, 0, "127.0.2.159"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const bool ends = c.button != fd::ui::IDCANCEL;
    int devices = 0;
    {
      CRavelinApp app;
      // The login's refusal; then "Do you still want to exit?" Yes.
      fd::ui::BoxAnswerer boxes({fd::ui::IDOK}, fd::ui::IDYES);
      ASSERT_TRUE(Start(app, boxes));
      CMainFrame* frame = app.GetMainFrame();
      devices = DevicesBeforeAddingOne();
      ASSERT_TRUE(AddDevice(c.added));
      int saves = 0;
      static_cast<CTestService*>(CRVServiceMgr::GetInstance()->GetService(0))->Probe().finalize_hook = [&saves] {
        ++saves;
      };
      const std::size_t log_start_here = LogSince().size();
      // Every exit question that comes is recorded and answered with the
      // case's button; the save request comes in the first one's loop, and
      // the answer while the request runs.  A later Exit is answered No.
      std::vector<QPointer<CRVExitMsgDlg>> questions;
      std::vector<std::string> calls;
      bool in_the_request = false, ran_on = false;
      std::size_t shown_in_the_request = 0;
      QTimer watch;
      QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* question = dynamic_cast<CRVExitMsgDlg*>(QApplication::activeModalWidget());
        if (!question || !question->isVisible()) return;
        for (const auto& seen : questions)
          if (seen == question) return;
        questions.push_back(question);
        if (questions.size() > 1) {
          QPointer<CRVExitMsgDlg> later(question);
          const int button = in_the_request ? c.button : fd::ui::IDNO;
          QTimer::singleShot(50, [later, button] {
            if (later && later->isVisible()) Click(ExitButton(later, button));
          });
          return;
        }
        QTimer::singleShot(0, question, [&, first = QPointer<CRVExitMsgDlg>(question)] {
          QTimer::singleShot(300, [&, first] {
            if (first && first->isVisible()) Click(ExitButton(first, c.button));
          });
          in_the_request = true;
          calls = SaveRequest(*frame);
          in_the_request = false;
          shown_in_the_request = questions.size();
          if (!ends)
            QTimer::singleShot(300, frame, [&] {
              ran_on = frame->isVisible() && frame->isEnabled();
              frame->OnCommand(tleframe::kCmdExit, 0);
            });
        });
      });
      watch.start(10);
      QTimer::singleShot(0, frame, [frame] { frame->OnCommand(tleframe::kCmdExit, 0); });
      EXPECT_EQ(App().exec(), 0);
      watch.stop();
      EXPECT_EQ(calls, c.calls);
      EXPECT_EQ(shown_in_the_request, 1u);
      EXPECT_EQ(questions.size(), ends ? 1u : 2u);
      EXPECT_EQ(ran_on, !ends);
      EXPECT_FALSE(frame->isVisible());
      EXPECT_FALSE(app.GetSaveOnExit());
      EXPECT_EQ(app.ExitInstance(), 0);
      EXPECT_EQ(saves, c.saves);
      EXPECT_EQ(LogSince().substr(log_start_here).find("successfully save data files"), std::string::npos);
    }
    ExpectSavedDevices(c.saves ? devices + 1 : devices, {fd::ui::IDOK});
  }
}

// Where no answer can keep the program, the real exit question offers no
// Cancel: the session manager's quit (Die) without a save request before
// asks a question without Cancel, whose Escape and window close do nothing,
// and its Yes saves.  The user's own File > Exit question open when that
// quit comes keeps its Cancel in place, disabled: a click on it, Escape and
// the window's close do nothing, and its No drops the job status.
TEST_F(Program, QuitThatEndsTheProgramOffersNoCancel) {
  fd::test::Watchdog watchdog(std::chrono::seconds(180), "Program.QuitThatEndsTheProgramOffersNoCancel");
  const struct {
    const char* name;
    bool exit_open;  // File > Exit's question is open when the quit comes
    int button;
    bool saved;
    const char* added;
  } cases[] = {
      {"the quit's question", false, fd::ui::IDYES, true, "127.0.2.160"},
      {"File > Exit's question open at the quit", true, fd::ui::IDNO, false, "127.0.2.161"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int devices = 0;
    {
      CRavelinApp app;
      fd::ui::BoxAnswerer boxes({fd::ui::IDOK}, fd::ui::IDYES);
      ASSERT_TRUE(Start(app, boxes));
      CMainFrame* frame = app.GetMainFrame();
      devices = DevicesBeforeAddingOne();
      ASSERT_TRUE(AddDevice(c.added));
      std::vector<QPointer<CRVExitMsgDlg>> questions;
      bool cancel_shown = false, cancel_enabled = true, still_open = false;
      QTimer watch;
      QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* question = dynamic_cast<CRVExitMsgDlg*>(QApplication::activeModalWidget());
        if (!question || !question->isVisible()) return;
        for (const auto& seen : questions)
          if (seen == question) return;
        questions.push_back(question);
        QPointer<CRVExitMsgDlg> asked(question);
        if (c.exit_open)
          QTimer::singleShot(0, question, [] {
            QEvent quit(QEvent::Quit);
            QCoreApplication::sendEvent(qApp, &quit);
          });
        QTimer::singleShot(200, [&, asked] {
          if (!asked) return;
          QPushButton* cancel = ExitButton(asked, fd::ui::IDCANCEL);
          cancel_shown = cancel->isVisible();
          cancel_enabled = cancel->isEnabled();
          if (cancel_shown) Click(cancel);
          if (asked) QTest::keyClick(asked, Qt::Key_Escape);
          if (asked && asked->windowHandle()) {
            QCloseEvent close;
            QCoreApplication::sendEvent(asked->windowHandle(), &close);
          }
          QTimer::singleShot(100, [&, asked] {
            still_open = asked && asked->isVisible();
            if (still_open) Click(ExitButton(asked, c.button));
          });
        });
      });
      watch.start(10);
      QTimer::singleShot(0, frame, [&] {
        if (c.exit_open) {
          frame->OnCommand(tleframe::kCmdExit, 0);
          return;
        }
        QEvent quit(QEvent::Quit);
        QCoreApplication::sendEvent(qApp, &quit);
      });
      EXPECT_EQ(App().exec(), 0);
      watch.stop();
      EXPECT_EQ(questions.size(), 1u);
      EXPECT_EQ(cancel_shown, c.exit_open);
      EXPECT_FALSE(cancel_shown && cancel_enabled);
      EXPECT_TRUE(still_open);
      EXPECT_FALSE(frame->isVisible());
      EXPECT_EQ(app.ExitInstance(), 0);
    }
    ExpectSavedDevices(c.saved ? devices + 1 : devices, {fd::ui::IDOK});
  }
}

// The save request comes while a CSV import's work waits for a question it
// asked: the exit question follows the work's end, when the request has
// been answered already and can no longer be cancelled.  That real question
// offers no Cancel, Escape leaves it up, and its Yes saves once.
TEST_F(Program, ExitQuestionAfterAWorkOffersNoCancel) {
  fd::test::Watchdog watchdog(std::chrono::seconds(180), "Program.ExitQuestionAfterAWorkOffersNoCancel");
  CRavelinApp app;
  fd::ui::BoxAnswerer boxes({fd::ui::IDOK}, fd::ui::IDOK);
  ASSERT_TRUE(Start(app, boxes));
  CMainFrame* frame = app.GetMainFrame();
  IRVService* service = CRVServiceMgr::GetInstance()->GetActiveService();
  ASSERT_NE(service, nullptr);
  TestServiceProbe& probe = static_cast<CTestService*>(service)->Probe();
  const std::string csv = ExportDevices(service, "devices.csv");
  ASSERT_FALSE(csv.empty());
  bool asked = false;
  probe.work_hook = [&](const std::string&) {
    if (asked) return;
    asked = true;
    fd::ui::call_on_gui_thread([&] {
      QDialog question;
      QTimer::singleShot(0, &question, [&] {
        SaveRequest(*frame);
        question.accept();
      });
      question.exec();
    });
  };
  const int finalized = probe.finalize_calls;
  int questions = 0;
  bool cancel_shown = true, still_open = false;
  QTimer watch;
  QPointer<CRVExitMsgDlg> seen;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    auto* question = dynamic_cast<CRVExitMsgDlg*>(QApplication::activeModalWidget());
    if (!question || !question->isVisible() || question == seen) return;
    seen = question;
    ++questions;
    cancel_shown = ExitButton(question, fd::ui::IDCANCEL)->isVisible();
    QTest::keyClick(question, Qt::Key_Escape);
    QTimer::singleShot(100, [&, asked_now = QPointer<CRVExitMsgDlg>(question)] {
      still_open = asked_now && asked_now->isVisible();
      if (still_open) Click(ExitButton(asked_now, fd::ui::IDYES));
    });
  });
  watch.start(10);
  fd::ui::FileDialogAnswerer files({csv});
  OnNextModal<CRVFileImportDlg>([](CRVFileImportDlg* options) { options->OnOK(); });
  frame->OnCommand(tleframe::kCmdFileImport, 0);
  probe.work_hook = {};
  ASSERT_TRUE(WaitFor([&] { return questions > 0 && !QApplication::activeModalWidget(); }));
  watch.stop();
  EXPECT_EQ(questions, 1);
  EXPECT_FALSE(cancel_shown);
  EXPECT_TRUE(still_open);
  EXPECT_EQ(probe.finalize_calls, finalized + 1);
  CloseWithoutSaving(app);
}

// After a checkpoint (the save request answered Yes, the session goes on)
// the user adds a device and works on: a frame command, or a key press the
// window system hands the main window.  The session manager's quit that then
// comes without a new save request asks the exit question, and Yes saves the
// device.  Without such input, even after two seconds of the event loop, the
// quit is the one of the answered session end and closes without asking.
TEST_F(Program, QuitAfterACheckpointAndTheUsersWorkAsks) {
  fd::test::Watchdog watchdog(std::chrono::seconds(180), "Program.QuitAfterACheckpointAndTheUsersWorkAsks");
  enum Input { kNone, kFrameCommand, kKeyPress };
  const struct {
    const char* name;
    Input input;
    const char* added;  // the address of the device added after the checkpoint
  } cases[] = {{"frame command", kFrameCommand, "127.0.2.150"},
               {"key press", kKeyPress, "127.0.2.151"},
               {"no input", kNone, "127.0.2.152"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int devices = 0;
    {
      CRavelinApp app;
      fd::ui::BoxAnswerer boxes({fd::ui::IDOK, fd::ui::IDYES});
      ASSERT_TRUE(Start(app, boxes));
      CMainFrame* frame = app.GetMainFrame();
      devices = DevicesBeforeAddingOne();
      int asked = 0;
      frame->SetExitQuestion([&] {
        ++asked;
        return fd::ui::IDYES;
      });
      QElapsedTimer since;
      QTimer::singleShot(0, frame, [&] {
        SaveRequest(*frame);
        since.start();
        ASSERT_TRUE(AddDevice(c.added));
        if (c.input == kFrameCommand) frame->OnCommand(tleframe::kCmdSelectAll, 0);
        if (c.input == kKeyPress) QTest::keyClick(frame->windowHandle(), Qt::Key_Down);
      });
      // The quit, after two seconds of the loop without input.
      QTimer quit;
      QObject::connect(&quit, &QTimer::timeout, [&] {
        if (!since.isValid() || since.elapsed() < 2000) return;
        quit.stop();
        QEvent event(QEvent::Quit);
        QCoreApplication::sendEvent(qApp, &event);
      });
      quit.start(50);
      EXPECT_EQ(App().exec(), 0);
      EXPECT_EQ(asked, c.input == kNone ? 1 : 2);
      EXPECT_FALSE(frame->isVisible());
      EXPECT_EQ(app.ExitInstance(), 0);
    }
    ExpectSavedDevices(c.input == kNone ? devices : devices + 1, {fd::ui::IDOK});
  }
}

// A Delete Device command that the list pane posted (its Delete key) just
// before Save Current Job Status started, and one posted just before a
// command's run, reach the frame while the work runs: they are refused,
// neither run beside the work nor later.  Every device is still there and
// one Finalize ran.  Meanwhile the save's window stays above the frame: it
// is transient for the frame, and a click on the frame makes it the active
// window again.  Without a work the same key deletes.
TEST_F(Program, CommandsPostedBeforeAWorkDoNotRunBesideIt) {
  CRavelinApp app;
  fd::ui::BoxAnswerer boxes({fd::ui::IDOK, fd::ui::IDYES});
  ASSERT_TRUE(Start(app, boxes));
  CMainFrame* frame = app.GetMainFrame();
  frame->resize(1000, 560);
  CRVServiceMgr* services = CRVServiceMgr::GetInstance();
  CRVServiceItem* service_item = services->GetServiceItem(services->GetService(0));
  ASSERT_EQ(service_item->GetChildCount(), 2);
  TestServiceProbe& probe = static_cast<CTestService*>(services->GetService(0))->Probe();
  // A delete that ran would be confirmed.
  ModalWatch watch([](QDialog* dialog) {
    if (auto* yes = dialog->findChild<QPushButton*>("6")) yes->click();
  });
  auto press_delete = [&] {
    ClickNode(frame, service_item);
    ClickRows(frame, {0});
    QTest::keyClick(frame->GetRightView(), Qt::Key_Delete);
  };
  const int finalized = probe.finalize_calls;
  Gate hold;
  std::atomic<bool> saving{false};
  probe.finalize_hook = [&] {
    saving = true;
    hold.wait();
  };
  press_delete();
  frame->OnCommand(tleframe::kCmdSave, 0);
  ASSERT_TRUE(WaitFor([&] { return saving.load(); }));
  QPointer<QWidget> save_window = SaveWindow();
  ASSERT_TRUE(save_window);
  EXPECT_EQ(save_window->windowHandle()->transientParent(), frame->windowHandle());
  Activate(frame);
  QTest::mouseClick(frame->GetLeftView()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(WaitFor([&] { return QApplication::activeWindow() == save_window; }));
  hold.open();
  fd::ui::wait_for_work();
  probe.finalize_hook = {};
  EXPECT_TRUE(WaitFor([&] { return !save_window; }));

  press_delete();
  Gate delivered;
  QMetaObject::invokeMethod(qApp, [&] { delivered.open(); }, Qt::QueuedConnection);
  fd::ui::run_with_progress(nullptr, [&] { delivered.wait(); });
  QApplication::processEvents();
  EXPECT_TRUE(watch.shown.empty());
  EXPECT_EQ(service_item->GetChildCount(), 2);
  EXPECT_EQ(probe.finalize_calls, finalized + 1);

  press_delete();
  EXPECT_TRUE(WaitFor([&] { return service_item->GetChildCount() == 1; }));
  EXPECT_EQ(watch.shown.size(), 1u);

  CloseWithoutSaving(app);
}

// Start-up over a thousand devices, then a CSV import of their settings:
// the data files are read and the file imported on a worker.  The
// service's work (its Initialize at start-up, its OnBeginImport during the
// import) posts an event to the GUI thread and waits for it: the event runs
// while the work waits, as the GUI thread is free.
TEST_F(Program, StartUpAndCsvImportLeaveTheGuiThreadFree) {
  for (int i = 0; i < 998; ++i)
    world->AddDevice(("127.0." + std::to_string(10 + i / 250) + "." + std::to_string(1 + i % 250)).c_str());
  std::vector<std::string> seen;
  const auto hook = [&seen](const std::string& call) {
    Gate ran;
    bool during_work = false;
    QMetaObject::invokeMethod(
        qApp,
        [&] {
          during_work = fd::ui::work_running();
          ran.open();
        },
        Qt::QueuedConnection);
    const bool answered = ran.wait_for(std::chrono::seconds(10));
    seen.push_back(call + (answered && during_work ? ": ran" : ": GUI thread blocked"));
  };
  Defaults().work_hook = hook;
  CRavelinApp app;
  fd::ui::BoxAnswerer boxes({fd::ui::IDOK}, fd::ui::IDOK);
  const bool up = Start(app, boxes);
  Defaults().work_hook = {};
  ASSERT_TRUE(up);
  EXPECT_EQ(seen, std::vector<std::string>{"Initialize: ran"});
  CMainFrame* frame = app.GetMainFrame();
  CRVServiceMgr* services = CRVServiceMgr::GetInstance();
  IRVService* service = services->GetActiveService();
  ASSERT_NE(service, nullptr);
  EXPECT_EQ(services->GetServiceItem(service)->GetChildCount(), 1000);

  const std::string csv = ExportDevices(service, "fleet.csv");
  ASSERT_FALSE(csv.empty());
  seen.clear();
  static_cast<CTestService*>(service)->Probe().work_hook = hook;
  fd::ui::FileDialogAnswerer files({csv});
  OnNextModal<CRVFileImportDlg>([](CRVFileImportDlg* options) { options->OnOK(); });
  frame->OnCommand(tleframe::kCmdFileImport, 0);
  static_cast<CTestService*>(service)->Probe().work_hook = {};
  ASSERT_FALSE(seen.empty());
  for (const std::string& call : seen) EXPECT_EQ(call, "OnBeginImport: ran");
  EXPECT_EQ(boxes.requests().back().text, "Device settings imported successfully.");
  EXPECT_EQ(services->GetServiceItem(service)->GetChildCount(), 1000);

  CloseWithoutSaving(app);
}

// An import whose backup of the service's devices fails ends with 61467
// before anything is imported (a failed import could not be undone), and
// the service's devices are shown again.
TEST_F(Program, ImportEndsBeforeImportingWhenTheBackupFails) {
  CRavelinApp app;
  // The last box confirms at the exit that nothing is saved.
  fd::ui::BoxAnswerer boxes({fd::ui::IDOK, fd::ui::IDOK, fd::ui::IDOK}, fd::ui::IDYES);
  ASSERT_TRUE(Start(app, boxes));
  CMainFrame* frame = app.GetMainFrame();
  CRVServiceMgr* services = CRVServiceMgr::GetInstance();
  IRVService* service = services->GetActiveService();
  ASSERT_NE(service, nullptr);
  CRVServiceItem* service_item = services->GetServiceItem(service);
  ASSERT_EQ(service_item->GetChildCount(), 2);
  const std::string file = world->folder + "/devices.mb1";
  fd::ui::FileDialogAnswerer files({file, file});
  frame->OnCommand(tleframe::kCmdFileExport, 0);
  ASSERT_TRUE(std::filesystem::exists(file));

  // Copies of the service's devices are refused from now on: no backup.
  TestServiceProbe& probe = static_cast<CTestService*>(service)->Probe();
  probe.create_target_answer = -1;
  bool options_asked = false;
  OnNextModal<CRVFileImportDlg>([&](CRVFileImportDlg* options) {
    options_asked = true;
    options->OnOK();
  });
  frame->OnCommand(tleframe::kCmdFileImport, 0);
  EXPECT_TRUE(options_asked);
  EXPECT_TRUE(probe.begin_imports.empty());
  ASSERT_FALSE(boxes.requests().empty());
  EXPECT_EQ(boxes.requests().back().text, "Device settings cannot be imported.  ");
  EXPECT_NE(LogSince().find("IMPORT:Backup data failed"), std::string::npos);
  EXPECT_EQ(service_item->GetChildCount(), 2);
  const QModelIndex node = frame->GetLeftView()->IndexOf(service_item->GetTreeItem());
  EXPECT_EQ(node.model()->rowCount(node), 2);

  probe.create_target_answer = 0;
  OnNextModal<CRVExitMsgDlg>([](CRVExitMsgDlg* question) { question->OnNo(); });
  frame->close();
  EXPECT_EQ(app.ExitInstance(), 0);
}

// Delete Device and Device Identity Info from the list's rows, as a user
// selects them with the mouse and picks the command from the Edit menu or
// by its key; a context menu enables a command exactly where the menu bar
// does.
TEST_F(Program, ListRowsCommandsActOnTheRows) {
  world->AddDevice("127.0.2.145");
  world->AddDevice("127.0.2.146");
  CRavelinApp app;
  fd::ui::BoxAnswerer boxes({fd::ui::IDOK, fd::ui::IDYES});
  ASSERT_TRUE(Start(app, boxes));
  CMainFrame* frame = app.GetMainFrame();
  frame->resize(1000, 560);
  Activate(frame);
  tleframe::FramePanes* panes = frame->GetPanes();
  CRVServiceMgr* services = CRVServiceMgr::GetInstance();
  CRVServiceItem* service_item = services->GetServiceItem(services->GetService(0));
  ASSERT_NE(service_item, nullptr);
  ASSERT_EQ(service_item->GetChildCount(), 4);
  panes->SelectNode(service_item->GetTreeItem());
  panes->ShowItem(service_item);
  auto row_item = [&](int row) {
    std::vector<CRVItem*> all;
    CRVRightView* list = frame->GetRightView();
    const QModelIndex index = list->model()->index(row, 0);
    list->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    panes->GetSelectedItems(all);
    return all.empty() ? nullptr : dynamic_cast<CRVServiceTargetItem*>(all.front());
  };

  // Context menus and the menu bar agree, selection by selection.
  struct Case {
    const char* selection;
    std::function<QAbstractItemView*()> select;
    std::vector<int> disabled;  // fixed by the rules; the rest must only agree
  } cases[] = {
      {"tree service", [&]() -> QAbstractItemView* {
         ClickNode(frame, service_item);
         return frame->GetLeftView();
       }, {}},
      {"tree device", [&]() -> QAbstractItemView* {
         ClickNode(frame, service_item->GetChild(0));
         return frame->GetLeftView();
       }, {}},
      {"one row", [&]() -> QAbstractItemView* {
         ClickNode(frame, service_item);
         ClickRows(frame, {0});
         return frame->GetRightView();
       }, {}},
      {"two rows", [&]() -> QAbstractItemView* {
         ClickRows(frame, {0, 1});
         return frame->GetRightView();
       }, {tleframe::kCmdTargetSetting, tleframe::kCmdTargetSettingPort}},
      {"blank area", [&]() -> QAbstractItemView* {
         ClickRows(frame, {});
         return frame->GetRightView();
       }, {tleframe::kCmdPasteDevice}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.selection);
    QAbstractItemView* view = c.select();
    const std::map<int, bool> context = ContextMenuCommands(view);
    ASSERT_FALSE(context.empty());
    for (const auto& [id, enabled] : context) {
      ASSERT_NE(frame->GetAction(id), nullptr) << id;
      EXPECT_EQ(enabled, frame->GetAction(id)->isEnabled()) << id;
    }
    for (int id : c.disabled) {
      ASSERT_TRUE(context.count(id)) << id;
      EXPECT_FALSE(context.at(id)) << id;
    }
  }

  // Identity from one row: the dialog opens for that row's device.
  ClickNode(frame, service_item);
  const std::string second = row_item(1)->GetAddress().c_str();
  ClickRows(frame, {1});
  ASSERT_EQ(frame->GetActiveViewKind(), tleframe::kViewList);
  std::string shown;
  OnNextModal<CRVDeviceDisplayNameSetDlg>([&](CRVDeviceDisplayNameSetDlg* dialog) {
    shown = (dialog->IsIPMode() ? dialog->GetIPAddress() : dialog->GetHostName()).toStdString();
    dialog->reject();
  });
  ASSERT_TRUE(ClickMenuItem(frame, "Edit", "Device Identity Info..."));
  EXPECT_EQ(shown, second);
  EXPECT_EQ(frame->GetActiveViewKind(), tleframe::kViewTree);
  // Two rows: greyed.
  ClickRows(frame, {0, 1});
  EXPECT_FALSE(ClickMenuItem(frame, "Edit", "Device Identity Info..."));

  // Delete with two rows: No keeps them, Yes deletes exactly those.
  auto answer_delete = [](const char* button) {
    OnNextModal<CRVServiceTargetDeleteMsgDlg>(
        [button](CRVServiceTargetDeleteMsgDlg* dialog) { dialog->findChild<QPushButton*>(button)->click(); });
  };
  ClickRows(frame, {0, 1});
  answer_delete("7");  // No
  QTest::keyClick(frame->GetRightView(), Qt::Key_D, Qt::AltModifier);
  EXPECT_EQ(service_item->GetChildCount(), 4);
  std::vector<std::string> gone = {row_item(0)->GetTargetID().c_str(), row_item(1)->GetTargetID().c_str()};
  ClickRows(frame, {0, 1});
  answer_delete("6");  // Yes
  ASSERT_TRUE(ClickMenuItem(frame, "Edit", "Delete Device"));
  ASSERT_EQ(service_item->GetChildCount(), 2);
  for (int i = 0; i < 2; ++i) {
    const std::string kept = static_cast<CRVServiceTargetItem*>(service_item->GetChild(i))->GetTargetID().c_str();
    EXPECT_NE(kept, gone[0]);
    EXPECT_NE(kept, gone[1]);
  }
  CRVCommonTarget target;
  EXPECT_NE(world->targets->GetTargetByID(gone[0].c_str(), target), NRVResult::kSuccess);
  EXPECT_EQ(frame->GetActiveViewKind(), tleframe::kViewTree);
  // One row, by its key.
  ClickRows(frame, {0});
  answer_delete("6");
  QTest::keyClick(frame->GetRightView(), Qt::Key_D, Qt::AltModifier);
  EXPECT_EQ(service_item->GetChildCount(), 1);

  OnNextModal<CRVExitMsgDlg>([](CRVExitMsgDlg* question) { question->OnNo(); });
  frame->close();
  EXPECT_EQ(app.ExitInstance(), 0);
}

// Device Identity Info through the Edit menu over two services, both
// holding the devices the test adds before the start, a second device type
// the services offer, and a target manager that reports to the tree.
class IdentityProgram : public Program {
 protected:
  static constexpr const char* kOtherType = "test-product.1";
  void SetUp() override {
    Program::SetUp();
    const std::string folder = world->install + "share/fleetdesk/";
    fd::test::write_text(folder + CRVTreeGateway::kPluginListFile,
                         PluginList({{"DeviceSettingJobTemplate", "Job Templates", "1"},
                                     {"DeviceSettingJobTemplateBook", "Address Book", "2"}}));
    fd::test::write_text(folder + CRVTreeGateway::kClassificationFile,
                         Classification(Category("Settings", Service("DeviceSettingJobTemplate") +
                                                                 Service("DeviceSettingJobTemplateBook"))));
    auto type = [](const char* oid, const char* name) {
      return std::string("<DeviceType><OID>") + oid + "</OID><Name>" + name +
             "</Name><IsSupportKorrin>false</IsSupportKorrin><IsSupportSNMP>true</IsSupportSNMP>"
             "<IsSupportHTTP>true</IsSupportHTTP><CIV>6.3</CIV></DeviceType>";
    };
    fd::test::write_text(world->data + "Target/Device/BLRVDeviceType.xml",
                         "<?xml version='1.0' encoding='utf-8' ?><DeviceTypeList>" +
                             type("test-product", "Test Product") + type(kOtherType, "Test Product Plus") +
                             "</DeviceTypeList>");
    delete world->types;
    const qvstd::CQVString data = world->data.c_str();
    world->types = CRVDeviceTypeMgr::GetDeviceTypeMgr(&data);
    ASSERT_EQ(world->types->GetInitializeState(), NRVResult::kSuccess);
    // The managed devices report their changes to the tree manager, as the
    // program's own target manager does (the world's is made silent).
    delete world->targets;
    auto* tree = static_cast<CRVTargetObserver*>(CRVTreeMgr::GetInstance());
    world->targets = CRVCommonTargetMgr::GetTargetMgr(&data, tree);
    ASSERT_EQ(world->targets->GetInitializeState(), NRVResult::kSuccess);
    world->AddDevice("127.0.2.143");
    world->AddDevice("127.0.2.144");
  }
  static CRVServiceItem* ServiceItem(int index) {
    CRVServiceMgr* services = CRVServiceMgr::GetInstance();
    return services->GetServiceItem(services->GetService(index));
  }
  static std::string ID(CRVItem* item) {
    return static_cast<CRVServiceTargetItem*>(item)->GetTargetID().c_str();
  }
  // The child nodes of ITEM's node in the tree pane.
  static int NodeRows(CMainFrame* frame, CRVItem* item) {
    const QModelIndex node = frame->GetLeftView()->IndexOf(item->GetTreeItem());
    return node.model()->rowCount(node);
  }
  // Opens Device Identity Info from the Edit menu for the selected device
  // and lets EDIT change it; OK.
  static void ChangeIdentity(CMainFrame* frame, std::function<void(CRVDeviceDisplayNameSetDlg*)> edit) {
    bool shown = false;
    OnNextModal<CRVDeviceDisplayNameSetDlg>([&](CRVDeviceDisplayNameSetDlg* dialog) {
      shown = true;
      edit(dialog);
      dialog->accept();
    });
    ASSERT_TRUE(ClickMenuItem(frame, "Edit", "Device Identity Info..."));
    EXPECT_TRUE(shown);
  }
  static bool ChooseType(CRVDeviceDisplayNameSetDlg* dialog, const char* oid) {
    for (int row = 0; row < 4; ++row) {
      dialog->SelectDeviceVersion(row);
      for (int software = -1; software < 4; ++software) {
        if (software >= 0) dialog->SelectSoftwareVersion(software);
        if (dialog->GetSelectedDeviceType() == oid) return true;
      }
    }
    return false;
  }
  void Stop(CRavelinApp& app, CMainFrame* frame) {
    OnNextModal<CRVExitMsgDlg>([](CRVExitMsgDlg* question) { question->OnNo(); });
    frame->close();
    EXPECT_EQ(app.ExitInstance(), 0);
  }
};

// A new type the second service does not support: after Yes to the question
// that service loses the device and its node, the first keeps and rebuilds
// its own, and the list shows the first service's devices.
TEST_F(IdentityProgram, TypeChangeRemovesTheNodeOfTheServiceWithoutTheType) {
  CRavelinApp app;
  // Yes to the question of the service without the type, and at the exit.
  fd::ui::BoxAnswerer boxes({fd::ui::IDOK}, fd::ui::IDYES);
  ASSERT_TRUE(Start(app, boxes));
  CMainFrame* frame = app.GetMainFrame();
  frame->resize(1000, 560);
  Activate(frame);
  CRVServiceItem* jobs = ServiceItem(0);
  CRVServiceItem* book = ServiceItem(1);
  ASSERT_TRUE(jobs && book);
  ASSERT_EQ(jobs->GetChildCount(), 2);
  ASSERT_EQ(book->GetChildCount(), 2);
  static_cast<CTestService*>(book->GetService())->Probe().unsupported_types = {kOtherType};

  // The second device of the first service's list, as a user picks it.
  ClickNode(frame, jobs);
  ClickRows(frame, {1});
  std::vector<CRVItem*> picked;
  frame->GetPanes()->GetSelectedItems(picked);
  ASSERT_EQ(picked.size(), 1u);
  const std::string id = ID(picked.front());
  auto* changed = static_cast<CRVServiceTargetItem*>(picked.front());
  ChangeIdentity(frame, [&](CRVDeviceDisplayNameSetDlg* dialog) { ASSERT_TRUE(ChooseType(dialog, kOtherType)); });
  ASSERT_EQ(boxes.requests().size(), 2u);
  EXPECT_EQ(boxes.requests()[1].text.rfind("A service that is not supported by this device", 0), 0u)
      << boxes.requests()[1].text;

  CRVCommonTarget stored;
  ASSERT_EQ(CRVController::GetInstance()->GetTargetMgr()->GetTargetByID(id.c_str(), stored), NRVResult::kSuccess);
  EXPECT_STREQ(stored.GetDeviceType().c_str(), kOtherType);
  // The second service: neither the device nor its node is left.
  IRVServiceTarget* held = nullptr;
  EXPECT_NE(book->GetService()->FindServiceTarget(id.c_str(), held), NRVResult::kSuccess);
  ASSERT_EQ(book->GetChildCount(), 1);
  EXPECT_NE(ID(book->GetChild(0)), id);
  EXPECT_EQ(NodeRows(frame, book), 1);
  // The first service keeps the device, with the new type, and its node.
  ASSERT_EQ(jobs->GetChildCount(), 2);
  ASSERT_EQ(jobs->FindTargetItemByID(id.c_str()), changed);
  EXPECT_STREQ(changed->GetDeviceType().c_str(), kOtherType);
  EXPECT_EQ(NodeRows(frame, jobs), 2);
  EXPECT_EQ(NodeText(frame, changed), changed->GetName().c_str());
  // The list shows the service the device was picked in, with its rows.
  EXPECT_EQ(frame->GetRightView()->Pane().GetShownItem(), jobs);
  EXPECT_EQ(frame->GetRightView()->model()->rowCount(), 2);
  EXPECT_EQ(frame->GetLeftView()->GetSelectedItem(), jobs);

  Stop(app, frame);
}

// A new address that a device of the other service has: the first
// service's device item moves onto that device (its own record goes) and is
// rebuilt, node and attribute nodes, from it; the other service's device
// stays as it was.
TEST_F(IdentityProgram, AddressChangeOntoAnotherServicesDeviceRebuildsTheMovedItem) {
  world->AddDevice("127.0.2.145");
  CRavelinApp app;
  fd::ui::BoxAnswerer boxes({fd::ui::IDOK}, fd::ui::IDYES);  // Yes at the exit
  ASSERT_TRUE(Start(app, boxes));
  CMainFrame* frame = app.GetMainFrame();
  frame->resize(1000, 560);
  Activate(frame);
  CRVServiceItem* jobs = ServiceItem(0);
  CRVServiceItem* book = ServiceItem(1);
  ASSERT_TRUE(jobs && book);
  ASSERT_EQ(jobs->GetChildCount(), 3);
  ASSERT_EQ(book->GetChildCount(), 3);
  auto address_of = [](CRVItem* item) {
    return std::string(static_cast<CRVServiceTargetItem*>(item)->GetAddress().c_str());
  };
  auto find = [&](CRVServiceItem* service, const char* address) -> CRVServiceTargetItem* {
    for (int i = 0; i < service->GetChildCount(); ++i)
      if (address_of(service->GetChild(i)) == address)
        return static_cast<CRVServiceTargetItem*>(service->GetChild(i));
    return nullptr;
  };
  // Mapping from the View menu (a column per service after type and
  // address): .143 only in the first service, .145 only in the second.
  OnNextModal<CRVSTMappingDlg>([&](CRVSTMappingDlg* dialog) {
    CRVListCtrlExt* list = dialog->GetList();
    for (int row = 0; row < list->GetItemCount(); ++row) {
      const std::string address = list->GetItemText(row, 1).toStdString();
      const int column = address == "127.0.2.143" ? 3 : address == "127.0.2.145" ? 2 : -1;
      if (column < 0) continue;
      list->SetCheck(row, column, 0);
      dialog->OnValueChanged(row, column);
    }
    dialog->OnOK();
  });
  ASSERT_TRUE(ClickMenuItem(frame, "View", "Mapping of Services and Devices..."));
  ASSERT_EQ(jobs->GetChildCount(), 2);
  ASSERT_EQ(book->GetChildCount(), 2);
  CRVServiceTargetItem* mine = find(jobs, "127.0.2.143");
  CRVServiceTargetItem* theirs = find(book, "127.0.2.145");
  ASSERT_TRUE(mine && theirs);
  const std::string old_id = ID(mine);
  const std::string their_id = ID(theirs);
  const int their_nodes = NodeRows(frame, theirs);

  ClickNode(frame, mine);
  ChangeIdentity(frame, [](CRVDeviceDisplayNameSetDlg* dialog) { dialog->SetIPAddress("127.0.2.145"); });

  CRVCommonTarget gone;
  EXPECT_NE(CRVController::GetInstance()->GetTargetMgr()->GetTargetByID(old_id.c_str(), gone), NRVResult::kSuccess);
  // The same item, now of the other device, rebuilt from it.
  ASSERT_EQ(jobs->GetChildCount(), 2);
  ASSERT_EQ(find(jobs, "127.0.2.145"), mine);
  EXPECT_EQ(ID(mine), their_id);
  EXPECT_EQ(jobs->FindTargetItemByID(their_id.c_str()), mine);
  EXPECT_EQ(NodeText(frame, mine), mine->GetName().c_str());
  EXPECT_GT(their_nodes, 0);
  EXPECT_EQ(NodeRows(frame, mine), their_nodes);
  // The other service's device as it was.
  ASSERT_EQ(book->FindTargetItemByID(their_id.c_str()), theirs);
  EXPECT_EQ(NodeRows(frame, theirs), their_nodes);

  Stop(app, frame);
}

// The commands that had no menu item: Export and Import from the File menu,
// Copy Device from the Edit menu and Paste by Ctrl+V and by the list's
// blank-area menu, Mapping and Attribute Definitions from the View menu
// (the attribute list worked from the keyboard).  Screenshots of the menus.
TEST_F(Program, MenuItemsReachTheDeviceCommands) {
  CRavelinApp app;
  // Yes also confirms at the exit that nothing is saved.
  fd::ui::BoxAnswerer boxes({}, fd::ui::IDYES);
  ASSERT_TRUE(Start(app, boxes));
  CMainFrame* frame = app.GetMainFrame();
  frame->resize(1000, 560);
  Activate(frame);
  CRVServiceMgr* services = CRVServiceMgr::GetInstance();
  CRVServiceItem* service_item = services->GetServiceItem(services->GetService(0));
  ASSERT_EQ(service_item->GetChildCount(), 2);
  ClickNode(frame, service_item);

  for (const char* title : {"File", "Edit", "View"}) {
    QMenu* menu = nullptr;
    MenuItem(frame, title, "", &menu);
    ASSERT_NE(menu, nullptr);
    menu->popup(frame->mapToGlobal(frame->menuBar()->actionGeometry(menu->menuAction()).bottomLeft()));
    QApplication::processEvents();
    EXPECT_TRUE(menu->grab().save(QString(FD_TEST_BINARY_DIR) + "/program_menu_" + title + ".png"));
    menu->hide();
  }

  // Export, then Import of that file.
  const std::string file = world->folder + "/devices.mb1";
  {
    fd::ui::FileDialogAnswerer files({file});
    ASSERT_TRUE(ClickMenuItem(frame, "File", "Export Device Settings..."));
  }
  ASSERT_TRUE(std::filesystem::exists(file));
  ASSERT_FALSE(boxes.requests().empty());
  EXPECT_EQ(boxes.requests().back().text.rfind("Device settings exported successfully.", 0), 0u);
  {
    fd::ui::FileDialogAnswerer files({file});
    OnNextModal<CRVFileImportDlg>([](CRVFileImportDlg* options) { options->OnOK(); });
    ASSERT_TRUE(ClickMenuItem(frame, "File", "Import Device Settings..."));
  }
  EXPECT_EQ(boxes.requests().back().text.rfind("Device settings imported successfully.", 0), 0u)
      << boxes.requests().back().text;
  ASSERT_EQ(service_item->GetChildCount(), 2);

  // Copy the tree's device, select the service, Ctrl+V: one device more.
  ClickNode(frame, service_item->GetChild(0));
  ASSERT_TRUE(ClickMenuItem(frame, "Edit", "Copy Device"));
  ClickNode(frame, service_item);
  int reports = 0;
  auto count_report = [&] {
    OnNextModal<CRVReportResultDlg>([&](CRVReportResultDlg* report) {
      ++reports;
      report->accept();
    });
  };
  count_report();
  QTest::keyClick(frame->GetLeftView(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(service_item->GetChildCount(), 3);

  // Copy a list row, paste from the blank area's menu.
  ClickRows(frame, {0});
  ASSERT_TRUE(ClickMenuItem(frame, "Edit", "Copy Device"));
  ClickRows(frame, {});
  count_report();
  const std::map<int, bool> blank = ContextMenuCommands(frame->GetRightView(), [](QMenu* menu) {
    for (QAction* action : menu->actions())
      if (tleframe::CommandId(action) == tleframe::kCmdPasteDevice)
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
  });
  ASSERT_TRUE(blank.count(tleframe::kCmdPasteDevice));
  EXPECT_TRUE(blank.at(tleframe::kCmdPasteDevice));
  ASSERT_TRUE(WaitFor([&] { return reports == 2; }));
  EXPECT_EQ(service_item->GetChildCount(), 4);

  // Mapping from the View menu; the tree is active afterwards.
  ClickRows(frame, {0});
  bool mapped = false;
  OnNextModal<CRVSTMappingDlg>([&](CRVSTMappingDlg* dialog) {
    mapped = true;
    dialog->reject();
  });
  ASSERT_TRUE(ClickMenuItem(frame, "View", "Mapping of Services and Devices..."));
  EXPECT_TRUE(mapped);
  EXPECT_EQ(frame->GetActiveViewKind(), tleframe::kViewTree);

  // Attribute Definitions: Down selects the first row, Alt+Down moves it.
  ClickNode(frame, service_item);
  QString first, moved;
  int rows = 0;
  OnNextModal<CRVAttrCustomizeDlg>([&](CRVAttrCustomizeDlg* dialog) {
    auto* list = dialog->findChild<CRVListCtrlExt*>();
    list->setFocus();
    rows = list->GetItemCount();
    first = list->GetItemText(0, 1);  // the attribute name
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down, Qt::AltModifier);
    moved = list->GetItemText(1, 1);
    dialog->reject();
  });
  ASSERT_TRUE(ClickMenuItem(frame, "View", "Attribute Definitions..."));
  ASSERT_GT(rows, 1);
  EXPECT_FALSE(first.isEmpty());
  EXPECT_EQ(moved, first);

  OnNextModal<CRVExitMsgDlg>([](CRVExitMsgDlg* question) { question->OnNo(); });
  frame->close();
  EXPECT_EQ(app.ExitInstance(), 0);
}

// The import's status report and the paste report come up modally with
// their texts; screenshots of both.
TEST(FrameReports, ImportStatusAndPasteReports) {
  App();
  QWidget frame;
  std::string title, text;
  OnNextModal<CRVDeviceSpecifyResult>([&](CRVDeviceSpecifyResult* dialog) {
    title = dialog->windowTitle().toStdString();
    text = dialog->findChild<QTextEdit*>()->toPlainText().toStdString();
    EXPECT_EQ(fd::test::CutCaptions(dialog), std::vector<std::string>{}) << "import_status";
    EXPECT_TRUE(dialog->grab().save(QString(FD_TEST_BINARY_DIR) + "/import_status.png"));
    dialog->accept();
  });
  tleframe::ShowImportStatus(&frame, "Job Templates", {"Test Product : 127.0.2.143", "Other : 127.0.2.144"});
  EXPECT_EQ(title, "Job Templates - Status");
  EXPECT_NE(text.find("Test Product : 127.0.2.143"), std::string::npos);
  EXPECT_NE(text.find("Other : 127.0.2.144"), std::string::npos);

  std::vector<std::string> labels;
  OnNextModal<CRVReportResultDlg>([&](CRVReportResultDlg* dialog) {
    title = dialog->windowTitle().toStdString();
    text = dialog->findChild<QTextEdit*>()->toPlainText().toStdString();
    for (QLabel* label : dialog->findChildren<QLabel*>())
      if (label->isVisibleTo(dialog)) labels.push_back(label->text().toStdString());
    EXPECT_EQ(fd::test::CutCaptions(dialog), std::vector<std::string>{}) << "paste_report";
    EXPECT_TRUE(dialog->grab().save(QString(FD_TEST_BINARY_DIR) + "/paste_report.png"));
    dialog->accept();
  });
  tleframe::ShowPasteReport("Paste Device", "These devices are pasted to the following services. ",
                            "127.0.2.143\n    Job Templates\n");
  EXPECT_EQ(title, "Paste Device");
  EXPECT_EQ(text, "127.0.2.143\n    Job Templates\n");
  EXPECT_EQ(labels, std::vector<std::string>{"These devices are pasted to the following services. "});
}

TEST_F(Program, SingleInstanceRules) {
  struct Row {
    const char* held[3];  // locks another program holds
    bool message;         // 62005 shown
    int exit_code;
  } rows[] = {
      {{"RavelinBootMutex", "RavelinMutex", nullptr}, true, 1},  // the sibling product runs
      {{"RavelinBootMutex", nullptr, nullptr}, true, 1},         // another version runs
      {{"RavelinBootMutex", NOemKit::GetOemInfoString("ProductVersion"), nullptr}, false, 0},  // this version
  };
  for (const Row& row : rows) {
    std::vector<std::unique_ptr<fd::sync::InstanceLock>> others;
    for (const char* name : row.held) {
      if (!name) continue;
      others.push_back(std::make_unique<fd::sync::InstanceLock>());
      ASSERT_TRUE(others.back()->acquire(*name ? name : "RavelinVersion"));
    }
    fd::ui::BoxAnswerer boxes;
    CRavelinApp app;
    EXPECT_FALSE(app.CheckSingleInstance());
    EXPECT_EQ(boxes.requests().size(), row.message ? 1u : 0u);
    if (row.message) {
      EXPECT_NE(boxes.requests()[0].text.find("cannot be used concurrently"), std::string::npos);
    }
    EXPECT_EQ(app.ExitCode(), row.exit_code);
  }
  // Nobody else: this process holds the locks until its exit step.
  CRavelinApp first;
  EXPECT_TRUE(first.CheckSingleInstance());
  fd::sync::InstanceLock boot;
  EXPECT_FALSE(boot.acquire("RavelinBootMutex"));
  first.ExitInstance();
  EXPECT_TRUE(boot.acquire("RavelinBootMutex"));
}

// A runtime folder that is not the user's own, or a lock file that cannot be
// opened, refuses the start with the folder and the cause (logged too), not
// as a concurrent use.  The runtime folder here is the one without
// XDG_RUNTIME_DIR: fleetdesk-<uid> in the temporary folder.
TEST_F(Program, UnusableRuntimeFolderRefusesTheStart) {
  const std::string tmp = world->folder + "/tmp";
  const std::string runtime = tmp + "/fleetdesk-" + std::to_string(::getuid());
  const std::string xdg = std::getenv("XDG_RUNTIME_DIR");
  struct Row {
    const char* what;
    std::function<void()> make;
    const char* cause;
  } rows[] = {
      {"open to others",
       [&] {
         std::filesystem::create_directories(runtime);
         ::chmod(runtime.c_str(), 0777);
       },
       "other users may write in it"},
      {"a link to a folder of root's", [&] { std::filesystem::create_directory_symlink("/", runtime); },
       "it is a symbolic link"},
      {"a lock file that cannot be opened",
       [&] {
         // The user's own folder, whatever the umask, with a folder where
         // the lock file belongs.
         std::filesystem::create_directories(runtime);
         ::chmod(runtime.c_str(), 0700);
         std::filesystem::create_directories(runtime + "/RavelinBootMutex.lock");
       },
       "its lock file RavelinBootMutex.lock cannot be opened: Is a directory"},
  };
  ::unsetenv("XDG_RUNTIME_DIR");
  ::setenv("TMPDIR", tmp.c_str(), 1);
  for (const Row& row : rows) {
    std::filesystem::remove_all(tmp);
    std::filesystem::create_directories(tmp);
    row.make();
    ASSERT_EQ(fd::paths::runtime_dir(), runtime);
    fd::ui::BoxAnswerer boxes;
    CRavelinApp app;
    EXPECT_FALSE(app.CheckSingleInstance()) << row.what;
    EXPECT_EQ(app.ExitCode(), CRavelinApp::kExitRefused) << row.what;
    ASSERT_EQ(boxes.requests().size(), 1u) << row.what;
    const std::string& text = boxes.requests()[0].text;
    EXPECT_NE(text.find("runtime folder " + runtime + " cannot be used (" + row.cause + ")"), std::string::npos)
        << text;
    EXPECT_EQ(text.find("cannot be used concurrently"), std::string::npos) << text;
    const std::string log = LogSince();
    EXPECT_NE(log.find("RavelinBootMutex cannot be taken in " + runtime + ": " + row.cause), std::string::npos)
        << log;
  }
  // Made afresh, the folder is the user's alone and the start goes on.
  std::filesystem::remove_all(tmp);
  {
    CRavelinApp app;
    EXPECT_TRUE(app.CheckSingleInstance());
    struct stat st {};
    ASSERT_EQ(::lstat(runtime.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    app.ExitInstance();
  }
  ::unsetenv("TMPDIR");
  ::setenv("XDG_RUNTIME_DIR", xdg.c_str(), 1);
}

// The program of the Program tests, set up only in the namespace of the
// test's own: the copy there makes the test's folders afresh, and this
// process keeps its log where its first test put it.
class ProgramInOwnNamespace : public Program {
 protected:
  void SetUp() override {
    if (fd::test::inside_own_network_namespace()) Program::SetUp();
  }
  void TearDown() override {
    if (fd::test::inside_own_network_namespace()) Program::TearDown();
  }
};

// Whoever may not write the installation's settings folder is refused before
// the login, with message 61590 and the folder it needs.  The folder is
// bound read-only in a mount namespace of the test's own, so that the refusal
// holds for root too (in the namespace the test is root).
TEST_F(ProgramInOwnNamespace, UserWhoMayNotWriteTheSettingsFolderIsRefused) {
  FD_TEST_IN_OWN_NETWORK_NAMESPACE();
  const std::string etc = fd::paths::machine_dir();
  ASSERT_EQ(etc, world->folder + "/etc");
  ASSERT_TRUE(CRVController::GetInstance()->IsAdministrator());  // as the other tests start
  ASSERT_EQ(fd::test::bind_read_only(etc), "");

  fd::ui::BoxAnswerer boxes;
  ModalWatch dialogs([](QDialog* dialog) { dialog->reject(); });
  CRavelinApp app;
  EXPECT_FALSE(app.InitInstance());
  EXPECT_TRUE(dialogs.shown.empty()) << dialogs.shown.front();  // no login
  EXPECT_EQ(app.ExitCode(), CRavelinApp::kExitRefused);
  ASSERT_EQ(boxes.requests().size(), 1u);
  const fd::ui::BoxRequest& box = boxes.requests()[0];
  EXPECT_EQ(box.text, "You have to have the Administrator's privilege (member of Administrators Group) to start "
                      "Task Line Editor. : this user may not write " + etc);
  EXPECT_EQ(box.caption, "Task Line Editor");
  EXPECT_EQ(box.type, fd::ui::MB_OK | fd::ui::MB_ICONERROR);
  EXPECT_EQ(box.owner, nullptr);
  const std::string log = LogSince();
  const std::string line = "ERROR The current user does not have the Administrator's privilege: this user may not write ";
  EXPECT_NE(log.find(line + etc), std::string::npos) << log;
  EXPECT_EQ(app.ExitInstance(), CRavelinApp::kExitRefused);
}

// Where the devices' credentials cannot be opened the windows show them
// empty; the user is told why once per run, in a box over the main window
// after the device list is shown: a refused key (as logged, with what an
// administrator does), or credentials under a key this user cannot open.
TEST_F(Program, UserIsToldOncePerRunWhyCredentialsShowEmpty) {
  {
    // A session that saves the devices with their credentials protected.
    CRavelinApp app;
    fd::ui::BoxAnswerer boxes;
    ASSERT_TRUE(Start(app, boxes));
    OnNextModal<CRVExitMsgDlg>([](CRVExitMsgDlg* question) { question->OnYes(); });
    app.GetMainFrame()->close();
    EXPECT_EQ(app.ExitInstance(), 0);
  }
  ASSERT_NE(fd::test::read_text(world->data + "Target/Device/BLRVCommonTarget.xml").find("{fdsecret}"),
            std::string::npos);
  // The next start reads the devices from their files, as a new process does.
  auto forget_the_managers = [&] {
    CRVController::DestroyInstance();
    world->targets = CRVCommonTargetMgr::GetTargetMgr(nullptr, nullptr);
    world->types = CRVDeviceTypeMgr::GetDeviceTypeMgr(nullptr);
    world->settings = CRVSettingsMgr::GetSettingsMgr(nullptr, nullptr, "");
    delete world->settings;
    delete world->targets;
    delete world->types;
    world->settings = nullptr;
    world->targets = nullptr;
    world->types = nullptr;
  };
  forget_the_managers();
  // Each run has a settings folder of its own: a copy of this one's, so that
  // its key is read afresh.
  const std::string etc = fd::paths::machine_dir();
  auto copy = [&](const std::string& name, bool with_key, mode_t mode) {
    const std::string to = world->folder + "/" + name;
    std::filesystem::create_directories(to);
    for (const char* file : {"/registry.xml", "/secret.key"})
      if (with_key || std::string(file) != "/secret.key") std::filesystem::copy_file(etc + file, to + file);
    ::chmod(to.c_str(), mode);
    return to;
  };
  const struct {
    std::string etc;
    std::string text;  // a part of the box's text
  } runs[] = {
      // A key in a folder every user may write: refused, saying what to do.
      {copy("etc-open", true, 0777),
       "the key that protects them was refused.\n\nthe folder " + world->folder + "/etc-open"},
      // No key this user may open.
      {copy("etc-without-key", false, 0755), "they were stored under a key this user cannot open"},
  };
  for (const auto& run : runs) {
    SCOPED_TRACE(run.etc);
    ::setenv("FLEETDESK_ETC", run.etc.c_str(), 1);
    CRavelinApp app;
    fd::ui::BoxAnswerer boxes;
    OnNextModal<CRVLoginDlg>([](CRVLoginDlg* login) {
      login->Entry()->setText(kPassword);
      login->OnOK();
    });
    ASSERT_TRUE(app.InitInstance());
    ASSERT_EQ(boxes.requests().size(), 1u);
    const fd::ui::BoxRequest& box = boxes.requests()[0];
    EXPECT_NE(box.text.find(run.text), std::string::npos) << box.text;
    EXPECT_EQ(box.owner, app.GetMainFrame());
    EXPECT_EQ(box.type, fd::ui::MB_OK | fd::ui::MB_ICONWARNING);
    app.GetMainFrame()->ActivateFrame(-1);  // once per run
    EXPECT_EQ(boxes.requests().size(), 1u);
    CloseWithoutSaving(app);
    forget_the_managers();
  }
  ::setenv("FLEETDESK_ETC", etc.c_str(), 1);
}

// Every folder the main program's start makes, under the umasks 000 and
// 002: the missing settings folder of the installation (and the folders
// above it, made before the login), the user's settings, the runtime and
// temporary folders, whatever the session saves.  None is open to others'
// write, nor to the write of a group that does not share the folder above.
TEST_F(Program, NoFolderTheProgramMakesIsOpenToOthersWhateverTheUmask) {
  auto folders = [&] {
    std::set<std::string> all;
    for (const auto& e : std::filesystem::recursive_directory_iterator(world->folder))
      if (e.is_directory() && !e.is_symlink()) all.insert(e.path().string());
    return all;
  };
  const std::string etc = fd::paths::machine_dir();
  for (const mode_t mask : {000, 002}) {
    SCOPED_TRACE("umask " + std::to_string(mask));
    const std::string fresh = world->folder + "/fresh-" + std::to_string(mask);
    const std::set<std::string> before = folders();
    const mode_t saved = ::umask(mask);
    // The settings folder a new FLEETDESK_ETC names, made before the login.
    ::setenv("FLEETDESK_ETC", (fresh + "/new/etc/fleetdesk").c_str(), 1);
    EXPECT_TRUE(CRVController::GetInstance()->IsAdministrator());
    ::setenv("FLEETDESK_ETC", etc.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (fresh + "/config").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (fresh + "/run/user").c_str(), 1);
    ::setenv("TMPDIR", (fresh + "/tmp").c_str(), 1);
    fd::registry::Key user;
    EXPECT_TRUE(user.create(HKEY_CURRENT_USER, ProductKey()) && user.set_dword("ShowHelpAtStartup", 1));
    {
      CRavelinApp app;
      fd::ui::BoxAnswerer boxes;
      ASSERT_TRUE(Start(app, boxes));
      OnNextModal<CRVExitMsgDlg>([](CRVExitMsgDlg* question) { question->OnYes(); });
      app.GetMainFrame()->close();
      EXPECT_EQ(app.ExitInstance(), 0);
    }
    ::umask(saved);
    ::unsetenv("TMPDIR");
    int made = 0;
    for (const std::string& folder : folders()) {
      if (before.count(folder)) continue;
      ++made;
      struct stat st {};
      ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
      const std::string above = std::filesystem::path(folder).parent_path().string();
      EXPECT_EQ(st.st_mode & S_IWOTH, 0u) << folder << " mode " << std::oct << (st.st_mode & 07777);
      if (!fd::paths::shared_by_group(above)) {
        EXPECT_EQ(st.st_mode & S_IWGRP, 0u) << folder << " mode " << std::oct << (st.st_mode & 07777);
      }
    }
    EXPECT_GE(made, 6) << "the new settings folder and the two above it, the user's settings, the runtime folder "
                          "and the one above it";
  }
}

TEST_F(Program, SecondStartAsksTheFirstForwardAndEnds) {
  CRavelinApp first;
  ASSERT_TRUE(first.CheckSingleInstance());
  int asked = 0;
  first.SetForwardListener([&] { ++asked; });

  QProcess second;
  second.setProcessChannelMode(QProcess::MergedChannels);
  second.start(QString(FD_BUILD_BINDIR) + "/tleframe", {});
  ASSERT_TRUE(second.waitForStarted(10000));
  ASSERT_TRUE(WaitFor([&] { return second.state() == QProcess::NotRunning && asked > 0; }))
      << "state " << second.state() << ", exit " << second.exitCode() << ", asked " << asked << ": " << second.readAll().toStdString();
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_EQ(asked, 1);
  first.ExitInstance();
}

// ---- the main window and the dialogs of its Edit and View menus swept ----
// as the user meets them (fd/testsupport/user_sweep.h), at their default
// size and on a 640x480 screen.

// Faults the sweep finds that are known and being mended on their own:
// shown, not failed, while they last.  Each is named by a part of its text.
struct KnownSweepFault {
  const char* part;
  const char* reason;
};
const std::vector<KnownSweepFault> kKnownSweepFaults = {};

void ExpectNoSweepFault(const std::string& window, const char* what, const std::vector<std::string>& faults) {
  const QRect screen = QApplication::primaryScreen()->geometry();
  const std::string on = " on a " + std::to_string(screen.width()) + "x" + std::to_string(screen.height()) + " screen";
  for (const std::string& fault : faults) {
    if (fault.empty()) continue;
    const KnownSweepFault* known = nullptr;
    for (const KnownSweepFault& k : kKnownSweepFaults)
      if (fault.find(k.part) != std::string::npos) known = &k;
    if (known) std::printf("known, %s: %s (%s%s)\n", known->reason, fault.c_str(), window.c_str(), on.c_str());
    else ADD_FAILURE() << window << on << ", " << what << ": " << fault;
  }
}

void ExpectSwept(const std::string& window, const fd::test::Sweep& sweep) {
  ExpectNoSweepFault(window, "out of the user's reach", sweep.unreachable);
  ExpectNoSweepFault(window, "not reached by the keys", sweep.missed_by_tab);
  for (const std::string& left : sweep.left_out) std::printf("left out of %s: %s\n", window.c_str(), left.c_str());
  std::string keys;
  for (const QPointer<QWidget>& p : sweep.focus_positions) keys += "\n  " + fd::test::Name(p);
  std::printf("%s: the keys reach%s\n", window.c_str(), keys.c_str());
  EXPECT_FALSE(sweep.focus_positions.empty()) << window << ": the keys reach no control";
}

// The menu item TITLE > TEXT's dialog swept and cancelled by Escape, then
// opened again for Return; any further dialog a button opens is closed.
void SweepMenuDialog(CMainFrame* frame, const QString& title, const QString& text,
                     const std::function<std::string()>& asked_twice) {
  const std::string name = title.toStdString() + " > " + text.toStdString();
  SCOPED_TRACE(name);
  for (bool escape : {true, false}) {
    int opened = 0;
    ModalWatch watch([&](QDialog* dialog) {
      if (++opened > 1) {
        std::printf("%s: a key opened %s\n", name.c_str(), fd::test::Name(dialog).c_str());
        dialog->reject();
        return;
      }
      QPointer<QDialog> guard(dialog);
      if (escape) {
        ExpectSwept(name, fd::test::SweepWindow(dialog));
        asked_twice();
        ExpectNoSweepFault(name, "Escape", {fd::test::EscapeCancels(dialog), asked_twice()});
      } else {
        asked_twice();
        ExpectNoSweepFault(name, "Return", {fd::test::ReturnPressesTheDefault(dialog), asked_twice()});
      }
      if (guard && guard->isVisible()) guard->reject();
    });
    ASSERT_TRUE(ClickMenuItem(frame, title, text)) << name << " is greyed";
    ASSERT_GE(opened, 1) << name << " opened no dialog";
  }
}

TEST_F(Program, TheMainWindowAndTheDialogsOfItsEditAndViewMenusAsTheUserMeetsThem) {
  FD_TEST_ALSO_ON_SCREEN(640, 480);
  CRavelinApp app;
  auto boxes = std::make_unique<fd::ui::BoxAnswerer>(std::deque<int>{}, fd::ui::IDCANCEL);
  ASSERT_TRUE(Start(app, *boxes));
  CMainFrame* frame = app.GetMainFrame();
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
  Activate(frame);
  CRVServiceMgr* services = CRVServiceMgr::GetInstance();
  CRVServiceItem* service_item = services->GetServiceItem(services->GetService(0));
  ASSERT_EQ(service_item->GetChildCount(), 2);
  ClickNode(frame, service_item);

  // A question asked twice since the last look.
  std::size_t asked = boxes->requests().size();
  auto asked_twice = [&] {
    std::set<std::string> seen;
    std::string twice;
    for (std::size_t i = asked; i < boxes->requests().size(); ++i)
      if (!seen.insert(boxes->requests()[i].text).second) twice = "asked twice: \"" + boxes->requests()[i].text + "\"";
    asked = boxes->requests().size();
    return twice;
  };

  // The main window: every control, the keys round it, Return and Escape
  // at each focus position.
  {
    const fd::test::Sweep sweep = fd::test::SweepWindow(frame);
    ExpectSwept("the main window", sweep);
    asked_twice();
    std::vector<std::string> opened;
    ExpectNoSweepFault("the main window", "a key at a focus position",
                       fd::test::KeysKeepTheWindow(
                           frame, sweep.focus_positions, [&](const std::string&) { return asked_twice(); }, &opened));
    for (const std::string& o : opened) std::printf("the main window: a key opened %s\n", o.c_str());
  }

  // The Edit menu's dialogs with the service selected, then with a device.
  ClickNode(frame, service_item);
  SweepMenuDialog(frame, "Edit", "Add Device...", asked_twice);
  // Left out: Search and Add Device... opens nothing over the test service,
  // which offers no search method; the installed program's search dialogs
  // are driven in tleframe_e2e_test.
  SweepMenuDialog(frame, "Edit", "Change Password...", asked_twice);
  ClickNode(frame, service_item->GetChild(0));
  SweepMenuDialog(frame, "Edit", "Device Identity Info...", asked_twice);
  SweepMenuDialog(frame, "Edit", "Device Communication Settings...", asked_twice);
  // The View menu's dialogs.
  ClickNode(frame, service_item);
  SweepMenuDialog(frame, "View", "Device Display Mode...", asked_twice);
  SweepMenuDialog(frame, "View", "Mapping of Services and Devices...", asked_twice);
  SweepMenuDialog(frame, "View", "Attribute Definitions...", asked_twice);

  boxes.reset();
  fd::ui::BoxAnswerer exit_boxes({}, fd::ui::IDYES);
  OnNextModal<CRVExitMsgDlg>([](CRVExitMsgDlg* question) { question->OnNo(); });
  frame->close();
  EXPECT_EQ(app.ExitInstance(), 0);
}

// The main window stored at 1100 x 700 opens inside the screen and leaves
// that size stored; Device Communication Settings (its minimum 551 x 595)
// and Attribute Definitions (698 x 483) open inside it too, and the user
// reaches their Help, Cancel and OK by Shift+Tab and clicks Cancel: on the
// tests' screen and on one of 640 x 480.
TEST_F(Program, WindowsAndDialogsLargerThanTheScreenFitIt) {
  FD_TEST_ALSO_ON_SCREEN(640, 480);
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  tleframe::WindowPlacement stored;
  stored.left = 200;
  stored.top = 150;
  stored.right = 1300;
  stored.bottom = 850;
  const std::string stored_text = tleframe::FormatWindowPos(stored);
  tleframe::WriteSettingValue("WindowPos", stored_text);

  CRavelinApp app;
  // The refused login's box, then Yes to the exit question's "really?".
  fd::ui::BoxAnswerer boxes({fd::ui::IDOK, fd::ui::IDYES});
  ASSERT_TRUE(Start(app, boxes));
  CMainFrame* frame = app.GetMainFrame();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
  EXPECT_TRUE(screen.contains(frame->frameGeometry())) << frame->frameGeometry().x() << "," << frame->frameGeometry().y();
  CRVServiceMgr* services = CRVServiceMgr::GetInstance();
  CRVServiceItem* service_item = services->GetServiceItem(services->GetService(0));
  ASSERT_NE(service_item, nullptr);
  ASSERT_GT(service_item->GetChildCount(), 0);

  const struct {
    const char* menu;
    const char* item;
    std::function<void()> select;
    std::vector<const char*> buttons;  // in the order Shift+Tab reaches them
  } cases[] = {
      {"Edit", "Device Communication Settings...", [&] { ClickNode(frame, service_item->GetChild(0)); },
       {"1118", "2", "1"}},
      {"View", "Attribute Definitions...", [&] { ClickNode(frame, service_item); }, {"1098", "2", "1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    c.select();
    bool seen = false;
    OnNextModal<QDialog>([&](QDialog* dialog) {
      seen = true;
      [&] {
        EXPECT_TRUE(screen.contains(dialog->frameGeometry()))
            << dialog->frameGeometry().width() << "x" << dialog->frameGeometry().height();
        for (const char* name : c.buttons) {
          auto* button = dialog->findChild<QPushButton*>(name);
          ASSERT_NE(button, nullptr) << name;
          // Backwards from the first control, past the list that takes
          // Tab for its rows.
          for (int tab = 0; tab < 40 && QApplication::focusWidget() != button; ++tab)
            ASSERT_EQ(fd::test::Key(dialog, Qt::Key_Tab, Qt::ShiftModifier), "");
          ASSERT_EQ(QApplication::focusWidget(), button) << name;
          EXPECT_EQ(fd::test::Unreachable(button), "") << name;
        }
        EXPECT_EQ(fd::test::Click(dialog->findChild<QPushButton*>("2")), "");
        EXPECT_FALSE(dialog->isVisible());
      }();
      // A dialog the test could not end would hold it.
      if (dialog->isVisible()) dialog->reject();
    });
    ASSERT_TRUE(ClickMenuItem(frame, c.menu, c.item));
    EXPECT_TRUE(seen);
  }

  OnNextModal<CRVExitMsgDlg>([](CRVExitMsgDlg* question) { question->OnNo(); });
  frame->close();
  EXPECT_EQ(app.ExitInstance(), 0);
  std::string after;
  ASSERT_TRUE(tleframe::ReadSettingValue("WindowPos", after));
  const auto placement = tleframe::ParseWindowPos(after);
  ASSERT_TRUE(placement);
  EXPECT_EQ(placement->right - placement->left, 1100) << after;
  EXPECT_EQ(placement->bottom - placement->top, 700) << after;
}

}  // namespace

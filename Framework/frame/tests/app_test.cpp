// The whole program in this process, offscreen, on hives and folders of the
// test's own, with the test service plug-in: the login typed by the test, the
// main window, the exit question's answers; the single-instance rules, and a
// second start of the real program asking this one forward.
#include "shell_support.h"

#include <frame/CMainFrame.h>
#include <frame/CRavelinApp.h>

#include <shell/CRVController.h>
#include <shell/CRVServiceMgr.h>
#include <shell/CRVTreeGateway.h>
#include <shell/ShellDialogs.h>

#include <rvcommon/CRVCommonTargetMgr.h>
#include <rvcommon/CRVDeviceTypeMgr.h>
#include <rvcommon/CRVSettingsMgr.h>

#include <OemKit.h>
#include <fd/paths.h>
#include <fd/registry.h>
#include <fd/sync.h>
#include <fd/testsupport.h>
#include <fd/ui.h>
#include <fd/ui_test_seam.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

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
  frame->resize(1000, 560);
  QApplication::processEvents();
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

TEST_F(Program, CancelledLoginEndsBeforeTheManagers) {
  CRavelinApp app;
  OnNextModal<CRVLoginDlg>([](CRVLoginDlg* login) { login->reject(); });
  EXPECT_FALSE(app.InitInstance());
  EXPECT_EQ(CRVServiceMgr::GetInstance()->GetServiceCount(), 0);
  EXPECT_EQ(app.ExitInstance(), 0);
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

}  // namespace

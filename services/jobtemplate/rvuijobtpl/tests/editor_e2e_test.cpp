// Editing and making job templates in the real editor, end to end: the
// plug-in loaded as the main program loads it, the real function module
// opening the editor in-process (offscreen), a device of a model the editor
// knows.  The test works the editor's windows from a timer, as a user would:
// it renames a template, saves it or closes the editor, then answers the
// plug-in's Save dialog.
#include "jt_support.h"
#include "loaded_plugin.h"
#include "netns_agents.h"

#include <rvfnjobtpl/CRVDSTLEAccess.h>
#include <rvfnjobtpl/JobTemplateKeys.h>

#include <rvcommon/CRVCommonServiceTarget.h>
#include <rvcommon/CRVDeviceTypeMgr.h>
#include <rvcommon/CRVPropertyMap.h>
#include <rvcommon/CRVQVStringList.h>
#include <rvcommon/CRVServiceTargetList.h>

#include <rvcommonui/CRVDialogTestSeam.h>

#include <frame/CMainFrame.h>
#include <frame/CRavelinApp.h>
#include <frame/FramePanes.h>

#include <fd/devicesim.h>
#include <fd/paths.h>
#include <fd/testsupport.h>
#include <fd/testsupport/own_network.h>
#include <fd/ui_test_seam.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QTreeView>
#include <QWindow>
#include <QWizard>

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
namespace K = NRVJobTemplateKey;
using namespace jt_test;

namespace {

// A model of the editor's own model map, served by its capability plug-in
// libtldevz2210.so: the editor opens templates only for device models it
// knows.
constexpr const char* kEditorModel = "1.3.6.1.4.1.297.1.11.93.1.31.1.1.1";

// Its data file for the agent: the system group with the model's
// sysObjectID and a device table without a printer, which the generic
// standard-MIB plug-in serves as its own model (see the world's model table).
const char* const kAgentData =
    "1.3.6.1.2.1.1.1.0|4|FD editor-model device\n"
    "1.3.6.1.2.1.1.2.0|6|1.3.6.1.4.1.297.1.11.93.1.31.1.1.1\n"
    "1.3.6.1.2.1.1.3.0|67|77\n"
    "1.3.6.1.2.1.1.4.0|4|editor-contact\n"
    "1.3.6.1.2.1.1.5.0|4|editor-model-name\n"
    "1.3.6.1.2.1.1.6.0|4|editor-lab\n"
    "1.3.6.1.2.1.25.3.2.1.2.1|6|1.3.6.1.2.1.25.3.1.4\n"
    "1.3.6.1.2.1.25.3.2.1.3.1|4|FD network interface\n";

const std::string kAccounting = R"("StatusConfig": {"objects": [
      {"name": "urn:tarnwelby:names:vxm:1.0:management:AccountConfiguration",
       "attributes": [{"name": "TallyonMode", "value": "Off"}]}]})";

// A device of the editor's model at HOST beside the world: the model made a
// device type of the world's managers, an snmpsim agent answering its
// sysObjectID on the standard SNMP port of HOST, and a device simulator on
// HOST at the world device's port (which the world's targets carry).
class EditorModelDevice {
 public:
  EditorModelDevice(rvdevice_test::DeviceWorld& world, const std::string& host) : host_(host) {
    AddDeviceType(world);
    agent_ = std::make_unique<fd::test::netns::SimAgents>(std::vector<fd::test::netns::Device>{{host, "", "", "", ""}},
                                                          "public", 161, fd::test::netns::SimOptions{.records = kAgentData});
    if (!agent_->ready()) return;
    device_ = std::make_unique<fd::test::DeviceSimulator>(
        fd::test::DeviceSimulatorOptions{.host = host, .port = world.device().port()});
    device_->add_user(rvdevice_test::kAccount, rvdevice_test::kPassword);
  }

  bool up() const { return agent_->ready() && device_; }
  std::string why() const { return agent_->why(); }
  fd::test::DeviceSimulator& device() { return *device_; }

 private:
  // The world's device-type file gets the model, and the manager reads it
  // again (it appends what it reads).
  static void AddDeviceType(rvdevice_test::DeviceWorld& world) {
    fd::test::write_text(world.folder() + "/Target/Device/BLRVDeviceType.xml",
                         std::string("<?xml version='1.0' encoding='utf-8' ?><DeviceTypeList><DeviceType><OID>") +
                             kEditorModel +
                             "</OID><Name>Z2210 Series</Name><IsSupportKorrin>true</IsSupportKorrin>"
                             "<IsSupportSNMP>true</IsSupportSNMP><IsSupportHTTP>true</IsSupportHTTP><CIV>7.1</CIV>"
                             "<RebootMode>SNMPMode</RebootMode></DeviceType></DeviceTypeList>");
    CRVDeviceTypeMgr* types = CRVDeviceTypeMgr::GetDeviceTypeMgr(nullptr);
    ASSERT_NE(types, nullptr);
    types->Finalize();
    ASSERT_EQ(types->Initialize(world.folder().c_str()), NRVResult::kSuccess);
    CRVDeviceType known;
    ASSERT_EQ(types->GetDeviceTypeByID(kEditorModel, known), NRVResult::kSuccess);
  }

  std::string host_;
  std::unique_ptr<fd::test::netns::SimAgents> agent_;
  std::unique_ptr<fd::test::DeviceSimulator> device_;
};

// The share folder of the test program with the editor's data beside it
// (the templates its new-template wizard starts from), while the object
// lives: a folder of links to both.
class ShareWithEditorData {
 public:
  ShareWithEditorData() : dir_("jtshare"), saved_(fd::paths::share_dir()) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(saved_, ec))
      fs::create_symlink(entry.path(), dir_.file(entry.path().filename().string()));
    fs::create_directory_symlink(RVUIJOBTPL_EDITOR_DATA, dir_.file("editor"));
    ::setenv("FLEETDESK_SHAREDIR", dir_.path().c_str(), 1);
  }
  ~ShareWithEditorData() { ::setenv("FLEETDESK_SHAREDIR", saved_.c_str(), 1); }

 private:
  fd::test::TempDir dir_;
  std::string saved_;
};

// Works the windows of the application from a timer: each step is tried
// every 50 ms until it reports that it is done, then the next one.  Steps
// that open a modal window do so from a timer of their own, so that the
// driver keeps running inside the window's event loop.
class Driver {
 public:
  using Step = std::function<bool()>;
  explicit Driver(std::deque<Step> steps) : steps_(std::move(steps)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (steps_.empty() || !steps_.front()()) return;
      steps_.pop_front();
      ++done_;
    });
    timer_.start(50);
  }
  int done() const { return done_; }
  bool finished() const { return steps_.empty(); }

 private:
  std::deque<Step> steps_;
  QTimer timer_;
  int done_ = 0;
};

template <class T = QWidget>
T* Visible(const QString& name) {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (!top->isVisible()) continue;
    if (auto* w = qobject_cast<T*>(top); w && (name.isEmpty() || top->objectName() == name)) return w;
    for (T* child : top->findChildren<T*>(name))
      if (child->isVisible()) return child;
  }
  return nullptr;
}

// Runs FN once control is back in the event loop.
void Later(std::function<void()> fn) { QTimer::singleShot(0, qApp, std::move(fn)); }

// The editor's command (a menu and toolbar action named by its number).
Driver::Step Command(int command) {
  return [command] {
    QWidget* frame = Visible(QStringLiteral("TLEFrame"));
    // Not while a dialog of the editor is open.
    QWidget* modal = QApplication::activeModalWidget();
    if (!frame || (modal && modal != frame)) return false;
    auto* action = frame->findChild<QAction*>(QString::number(command));
    if (!action || !action->isEnabled()) return false;
    Later([action = QPointer<QAction>(action)] {
      if (action) action->trigger();
    });
    return true;
  };
}

constexpr int kSave = 32790, kProperties = 32792;

// The editor's template properties: the name typed, the dialog accepted.
Driver::Step Rename(const QString& name) {
  return [name] {
    auto* edit = Visible<QLineEdit>(QStringLiteral("4038"));
    if (!edit) return false;
    edit->setText(name);
    QMetaObject::invokeMethod(edit->window(), "accept", Qt::QueuedConnection);
    return true;
  };
}

// The editor's window closed without saving.
Driver::Step CloseEditor() {
  return [] {
    QWidget* frame = Visible(QStringLiteral("TLEFrame"));
    if (!frame) return false;
    QMetaObject::invokeMethod(frame, "close", Qt::QueuedConnection);
    return true;
  };
}

// The new-template wizard: the first starter template, then NAME.
Driver::Step ChooseStarter() {
  return [] {
    auto* list = Visible<QListWidget>(QStringLiteral("4000"));
    if (!list || list->count() == 0) return false;
    list->setCurrentRow(0);
    QMetaObject::invokeMethod(list->window(), "next", Qt::QueuedConnection);
    return true;
  };
}
Driver::Step NameNew(const QString& name) {
  return [name] {
    auto* edit = Visible<QLineEdit>(QStringLiteral("4010"));
    if (!edit) return false;
    edit->setText(name);
    QMetaObject::invokeMethod(edit->window(), "accept", Qt::QueuedConnection);
    return true;
  };
}

// The plug-in's Save dialog answered with one of its buttons ("OK" 1053,
// "Save to Device" 4); its picture is kept once.
constexpr int kOK = 1053, kSaveToDevice = 4;
Driver::Step AnswerSaveDialog(int button, const char* shot = nullptr) {
  return [button, shot] {
    QWidget* dialog = Visible(QStringLiteral("30002"));
    if (!dialog) return false;
    auto* push = dialog->findChild<QPushButton*>(QString::number(button));
    if (!push) return false;
    if (shot) dialog->grab().save(QString::fromStdString(std::string(FD_TEST_BINARY_DIR) + "/" + shot));
    Later([push = QPointer<QPushButton>(push)] {
      if (push) push->click();
    });
    return true;
  };
}

// The editor's window, pictured once it shows the template.
Driver::Step Picture(const char* name) {
  return [name] {
    QWidget* frame = Visible(QStringLiteral("TLEFrame"));
    if (!frame) return false;
    frame->grab().save(QString::fromStdString(std::string(FD_TEST_BINARY_DIR) + "/" + name));
    return true;
  };
}

int RunOn(CRVCommonServiceTarget* target, unsigned command, const std::string& path) {
  CRVQVStringList paths;
  paths.Append(path.c_str());
  return static_cast<int>(target->OnCommand(command, reinterpret_cast<long>(&paths)));
}

CRVPropertyMapListOrStruct* ListOf(CRVCommonServiceTarget* target) {
  CRVPropertyMap* list = target->GetPropertyMap()->getPropertyMapListOrStruct()->find(K::kJobTemplateList);
  return list ? list->getPropertyMapListOrStruct() : nullptr;
}

// The name in the document the device holds at INDEX.
std::string NameOnDevice(fd::test::DeviceSimulator& device, int index) {
  std::string base64 = device.value("JobTemplate.templates." + std::to_string(index) + ".document");
  base64 = base64.size() > 2 ? base64.substr(1, base64.size() - 2) : "";
  qvstd::CQVString text;
  CRVDSTLEAccess::DecodeBuff(base64.c_str(), text);
  const std::string doc = text.c_str();
  const auto begin = doc.find("<jt:Name>"), end = doc.find("</jt:Name>");
  return begin == std::string::npos || end == std::string::npos ? std::string()
                                                                 : doc.substr(begin + 9, end - begin - 9);
}

// Waits (with the event loop running) until the driver has run every step.
bool Finish(const Driver& driver) {
  for (int i = 0; i < 100 && !driver.finished(); ++i) {
    QApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return driver.finished();
}


// A device of the editor's model holding one job template ("Monthly
// report"), the plug-in loaded over a world beside it and the device's
// target read: what a case edits.  The plug-in goes first at the end.
class EditorWorld {
 public:
  void Start(const char* world_host, const char* device_host) {
    world_ = std::make_unique<rvdevice_test::DeviceWorld>(world_host);
    InstallServiceData(world_->folder() + "/");
    model_ = std::make_unique<EditorModelDevice>(*world_, device_host);
    ASSERT_TRUE(model_->up()) << model_->why();
    const std::string original =
        fd::test::read_text(std::string(FD_SOURCE_DIR) + "/editor/tlui/tests/data/frame/scan_to_mail.xml");
    model_->device().seed(R"({"JobTemplate": {"templates": [
      {"id": "jt0001", "document": ")" + Base64(original) + R"(", "owner": {"type": "UserID", "id": "admin"}}],
      "next_id": 2},
    "User": {"users": [{"id": "admin"}]},)" + kAccounting + "}");
    // The private temporary folder of this test alone.
    temp_ = std::make_unique<OwnTemporaryFolder>();
    share_ = std::make_unique<ShareWithEditorData>();
    plugin_ = std::make_unique<LoadedPlugin>(world_->folder() + "/", &events_, &box_);
    ASSERT_TRUE(plugin_->service());
    target = plugin_->Add(world_->AddTarget(kEditorModel, false, device_host));
    ASSERT_TRUE(target);
    ASSERT_EQ(plugin_->service()->GetProperty(target), NRVResult::kSuccess);
    list = ListOf(target);
    ASSERT_EQ(list->count(), 1u);
    EXPECT_EQ(Text((*list)[0], K::kName), "Monthly report");
    path = (*list)[0]->getFullPath().c_str();
  }

  EditorModelDevice& model() { return *model_; }
  PrivateBoxDouble& box() { return box_; }
  LoadedPlugin& plugin() { return *plugin_; }

  CRVCommonServiceTarget* target = nullptr;
  CRVPropertyMapListOrStruct* list = nullptr;
  std::string path;  // of the template

 private:
  std::unique_ptr<rvdevice_test::DeviceWorld> world_;
  std::unique_ptr<EditorModelDevice> model_;
  std::unique_ptr<OwnTemporaryFolder> temp_;
  std::unique_ptr<ShareWithEditorData> share_;
  EventObserver events_;
  PrivateBoxDouble box_;
  std::unique_ptr<LoadedPlugin> plugin_;
};

// Panes of nothing: the main window here only owns the editor.
class BlankPanes : public tleframe::FramePanes {
 public:
  explicit BlankPanes(QSplitter* splitter) : tree_(new QTreeView(splitter)), list_(new QTreeView(splitter)) {}
  QWidget* TreeWidget() override { return tree_; }
  QWidget* ListWidget() override { return list_; }
  void TreeDispatch(unsigned int, std::intptr_t) override {}
  CRVItem* GetSelectedItem() override { return nullptr; }
  CRVServiceItem* GetSelectedServiceItem() override { return nullptr; }
  void SelectNode(RVTreeNodeHandle) override {}
  void DeleteChildNodes(RVTreeNodeHandle) override {}
  void InsertChildItems(CRVItem*, RVTreeNodeHandle) override {}
  void InsertItems(const std::vector<std::pair<RVTreeNodeHandle, CRVItem*>>&) override {}
  void DeleteNode(RVTreeNodeHandle) override {}
  void RefreshTargetItem(CRVServiceTargetItem*) override {}
  void RefreshAllIcons() override {}
  void ApplyMappingChanges() override {}
  void DeleteSelectedTarget() override {}
  void ListDispatch(unsigned int, std::intptr_t) override {}
  void GetSelectedItems(std::vector<CRVItem*>& items) override { items.clear(); }
  CRVItem* GetFocusedFirstItem() override { return nullptr; }
  CRVItem* GetFirstItem() override { return nullptr; }
  void SelectAll() override {}
  void ShowItem(CRVItem*) override {}
  void DeleteSelectedTargets() override {}

 private:
  QTreeView* tree_;
  QTreeView* list_;
};

// Runs the event loop until DONE holds (false when it never does).
bool WaitUntil(const std::function<bool()>& done) {
  for (int i = 0; i < 500 && !done(); ++i) {
    QApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

// The program's main window, shown and active, over blank panes: its exit
// question is counted and answered with ANSWER, and the closes it gets are
// recorded (whether each came from the window system).
class MainWindow : public QObject {
 public:
  MainWindow() : frame([](QSplitter* splitter, tleframe::FrameHost*) { return std::make_unique<BlankPanes>(splitter); }) {
    frame.SetExitQuestion([this] {
      ++asked;
      return answer;
    });
    frame.installEventFilter(this);
    frame.resize(700, 450);
    Show();
  }
  void Show() {
    frame.show();
    frame.activateWindow();
    EXPECT_TRUE(WaitUntil([this] { return QApplication::activeWindow() == &frame; }));
  }
  // A close as the window manager sends it (its close button, Alt+F4): to
  // the window's handle, which hands it on to the widget.
  void CloseFromWindowManager() {
    QCloseEvent close;
    QCoreApplication::sendEvent(frame.windowHandle(), &close);
  }

  CMainFrame frame;
  int asked = 0;
  int answer = fd::ui::IDCANCEL;
  std::vector<bool> spontaneous_closes;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &frame && event->type() == QEvent::Close) spontaneous_closes.push_back(event->spontaneous());
    return false;
  }
};

// STEP, and once it is done, THEN.
Driver::Step AndThen(Driver::Step step, std::function<void()> then) {
  return [step = std::move(step), then = std::move(then)] {
    if (!step()) return false;
    then();
    return true;
  };
}

// The editor's window, once it is up with no dialog of its own open.
QWidget* IdleEditor() {
  QWidget* editor = Visible(QStringLiteral("TLEFrame"));
  QWidget* modal = QApplication::activeModalWidget();
  return editor && (!modal || modal == editor) ? editor : nullptr;
}

// Closes the window FIRST names on each application quit before the quit's
// own closes run, as those come in an order of their own; a refused close
// ends the quit there, as the quit's own closes end at a refusal.
class CloseFirstOnQuit : public QObject {
 public:
  std::function<QWidget*()> first;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != qApp || event->type() != QEvent::Quit || !first) return false;
    QWidget* window = first();
    if (!window || !window->isVisible() || !window->windowHandle()) return false;
    return !window->windowHandle()->close();
  }
};

constexpr const char* kEditorQuestion = "The job template has been changed. Do you want to save it?";
// The result box of the plug-in's save to the device.
constexpr const char* kSavedToDevice = "Task Line Sheet is saved to device.";

// The session manager's save request, with the interaction granted (style
// Any) or not; the calls its answer made.
std::vector<std::string> SaveRequest(CMainFrame& frame, bool interaction = true) {
  tleframe::RecordingSessionRequest request(interaction);
  frame.OnEndSession(request);
  return request.calls;
}

// The session manager's end of the session (Die): the application's quit.
void Die() {
  QEvent quit(QEvent::Quit);
  QCoreApplication::sendEvent(qApp, &quit);
}

// The real message box shown and modal, with TEXT when one is given.
QMessageBox* BoxUp(const char* text = nullptr) {
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  if (!box || !box->isVisible()) return nullptr;
  return !text || box->text() == QString::fromUtf8(text) ? box : nullptr;
}

// The real box (with TEXT when given) answered with BUTTON, as a click does.
Driver::Step ClickBox(QMessageBox::StandardButton button, const char* text = nullptr) {
  return [button, text] {
    QMessageBox* box = BoxUp(text);
    if (!box || !box->button(button)) return false;
    Later([push = QPointer<QAbstractButton>(box->button(button))] {
      if (push) push->click();
    });
    return true;
  };
}

}  // namespace

TEST(JTEditorEndToEnd, EditAndNewInTheRealEditor) {
  FD_TEST_IN_OWN_NETWORK_NAMESPACE();
  app();
  if (fd::test::find_program("snmpsimd").empty()) GTEST_SKIP() << "snmpsim is not installed";
  EditorWorld edited;
  ASSERT_NO_FATAL_FAILURE(edited.Start("127.0.3.1", "127.0.3.2"));
  EditorModelDevice& model = edited.model();
  PrivateBoxDouble& box = edited.box();
  LoadedPlugin& plugin = edited.plugin();
  CRVCommonServiceTarget* target = edited.target;
  CRVPropertyMapListOrStruct* list = edited.list;
  const std::string path = edited.path;
  {
    // The window the editor belongs to, as the main window would be.
    QWidget owner;
    owner.resize(300, 200);
    owner.show();
    owner.activateWindow();
    QApplication::processEvents();
    fd::ui::BoxAnswerer boxes;
    // The plug-in's report dialogs (a failure would be one).
    rvcommonui::testing::DialogAnswerer reports([](int, QDialog*) { return 1; });

    // Closed without saving: cancelled, nothing changes.
    {
      Driver driver({Picture("rvuijobtpl_real_editor.png"), CloseEditor()});
      EXPECT_EQ(RunOn(target, 30202, path), -19);
      EXPECT_TRUE(Finish(driver));
      EXPECT_EQ(Text((*list)[0], K::kName), "Monthly report");
      EXPECT_EQ((*list)[0]->getState(), CRVPropertyMap::Origin);
    }

    // Renamed, saved, kept in the application ("OK"): -69, the entry
    // changed, the device not.
    {
      Driver driver({Command(kProperties), Rename("Renamed here"), Command(kSave),
                     AnswerSaveDialog(kOK, "rvuijobtpl_save_dialog_e2e.png")});
      EXPECT_EQ(RunOn(target, 30202, path), -69);
      EXPECT_TRUE(Finish(driver)) << driver.done();
      EXPECT_EQ(Text((*list)[0], K::kName), "Renamed here");
      EXPECT_EQ((*list)[0]->getState(), CRVPropertyMap::TemporarilyModified);
      EXPECT_EQ(NameOnDevice(model.device(), 0), "Monthly report");
      ASSERT_FALSE(box.calls.empty());
      EXPECT_EQ(box.calls.back(), "UpdateModifiedJTData:jt0001>jt0001");
    }

    // Renamed again and saved to the device: the device holds the new version.
    {
      Driver driver({Command(kProperties), Rename("Saved to device"), Command(kSave),
                     AnswerSaveDialog(kSaveToDevice)});
      EXPECT_EQ(RunOn(target, 30202, path), 1);
      EXPECT_TRUE(Finish(driver)) << driver.done();
      EXPECT_EQ(NameOnDevice(model.device(), 0), "Saved to device");
      EXPECT_EQ(model.device().value("JobTemplate.templates.0.id"), "\"jt0001\"");
      EXPECT_EQ((*list)[0]->getState(), CRVPropertyMap::Origin);
      EXPECT_EQ(Result((*list)[0]), 4);
    }

    // A new template from the editor's wizard, added to the device.
    {
      Driver driver({ChooseStarter(), NameNew("Made here"), Command(kSave), AnswerSaveDialog(kSaveToDevice)});
      CRVServiceTargetList selected;
      selected.Append(target);
      EXPECT_EQ(plugin.service()->OnCommand(30201, reinterpret_cast<long>(&selected)), 1);
      selected.RemoveAll();
      EXPECT_TRUE(Finish(driver)) << driver.done();
      ASSERT_EQ(list->count(), 2u);
      EXPECT_EQ(Text((*list)[1], K::kName), "Made here");
      EXPECT_EQ(Text((*list)[1], K::kIdentifier), "jt0002");
      EXPECT_EQ(NameOnDevice(model.device(), 1), "Made here");
      EXPECT_EQ(Result((*list)[1]), 8);
    }
    // Each save to the device was confirmed, reported and followed by the
    // owner hint; the editor said nothing, no failure was reported.
    std::vector<std::string> asked;
    for (const auto& request : boxes.requests()) asked.push_back(request.text.substr(0, request.text.find_first_of("\r\n")));
    const std::vector<std::string> per_save = {"Do you want to save Task Line Sheet to the following Device?",
                                               "Task Line Sheet is saved to device.",
                                               "Change the owner where necessary. "};
    std::vector<std::string> expected = per_save;
    expected.insert(expected.end(), per_save.begin(), per_save.end());
    EXPECT_EQ(asked, expected);
    EXPECT_TRUE(reports.asked().empty());
    // No temporary job-template file stays behind.
    EXPECT_EQ(TemporaryTemplates(), 0);
  }
}

// The main window closed through the window manager while the editor runs
// over it (the editor has the main window disabled and runs its own loop):
// refused without a question, and the editor comes forward; the edit the
// user then saves on closing the editor reaches the Save dialog and the
// device.  Without the editor the same close asks the exit question.
TEST(JTEditorEndToEnd, WindowManagerCloseOfTheMainWindowUnderTheEditor) {
  FD_TEST_IN_OWN_NETWORK_NAMESPACE();
  fd::test::Watchdog watchdog(std::chrono::seconds(180), "JTEditorEndToEnd.WindowManagerCloseOfTheMainWindowUnderTheEditor");
  app();
  if (fd::test::find_program("snmpsimd").empty()) GTEST_SKIP() << "snmpsim is not installed";
  EditorWorld edited;
  ASSERT_NO_FATAL_FAILURE(edited.Start("127.0.3.3", "127.0.3.4"));
  MainWindow main;
  ASSERT_TRUE(main.frame.IsCreated());
  fd::ui::BoxAnswerer boxes({fd::ui::IDYES});  // the editor's "save the changes?"
  rvcommonui::testing::DialogAnswerer reports([](int, QDialog*) { return 1; });

  main.CloseFromWindowManager();
  EXPECT_EQ(main.asked, 1);
  EXPECT_TRUE(main.frame.isVisible());
  // The close came as the window system's.
  EXPECT_EQ(main.spontaneous_closes, std::vector<bool>{true});

  int asked_under_editor = -1;
  bool visible_under_editor = false;
  bool editor_forward = false;
  QPointer<QWidget> editor;
  Driver driver({Command(kProperties), Rename("Kept under a close"),
                 // The main window made active, as a click on its title bar does.
                 [&] {
                   editor = IdleEditor();
                   if (!editor) return false;
                   main.frame.activateWindow();
                   return true;
                 },
                 [&] {
                   if (QApplication::activeWindow() != &main.frame) return false;
                   main.CloseFromWindowManager();
                   asked_under_editor = main.asked;
                   visible_under_editor = main.frame.isVisible();
                   return true;
                 },
                 // The activation the close asked for has come in by the next step.
                 [&] {
                   editor_forward = editor && QApplication::activeWindow() == editor;
                   return true;
                 },
                 CloseEditor(), AnswerSaveDialog(kSaveToDevice)});
  EXPECT_EQ(RunOn(edited.target, 30202, edited.path), 1);
  EXPECT_TRUE(Finish(driver)) << driver.done();
  EXPECT_EQ(asked_under_editor, 1);
  EXPECT_TRUE(visible_under_editor);
  EXPECT_TRUE(editor_forward);
  EXPECT_EQ(main.spontaneous_closes, (std::vector<bool>{true, true}));
  EXPECT_EQ(NameOnDevice(edited.model().device(), 0), "Kept under a close");
  EXPECT_TRUE(main.frame.isVisible());
  EXPECT_TRUE(main.frame.isEnabled());
}

// The editor's session inside the application's own loop, as the program
// runs it.  The main window hidden while the editor is open (and its exit
// question answered Yes, should it come): closing the editor with its save
// still reaches the Save dialog and the device, and the application's loop
// goes on until the dialog is answered.  Then, with
// the editor open again and unchanged, the desktop session's end (the save
// request, then the quit) closes the editor without a question and, once the
// command that opened it has returned, the main window, asking once.
TEST(JTEditorEndToEnd, EditorSessionInsideTheApplicationsLoop) {
  FD_TEST_IN_OWN_NETWORK_NAMESPACE();
  fd::test::Watchdog watchdog(std::chrono::seconds(180), "JTEditorEndToEnd.EditorSessionInsideTheApplicationsLoop");
  app();
  if (fd::test::find_program("snmpsimd").empty()) GTEST_SKIP() << "snmpsim is not installed";
  EditorWorld edited;
  ASSERT_NO_FATAL_FAILURE(edited.Start("127.0.3.5", "127.0.3.6"));
  MainWindow main;
  ASSERT_TRUE(main.frame.IsCreated());
  rvcommonui::testing::DialogAnswerer reports([](int, QDialog*) { return 1; });
  std::vector<std::string> order;
  {
    fd::ui::BoxAnswerer boxes({fd::ui::IDYES});  // the editor's "save the changes?"
    main.answer = fd::ui::IDYES;
    Driver driver({Command(kProperties), Rename("Saved after a hide"),
                   [&] {
                     if (!IdleEditor()) return false;
                     main.frame.hide();
                     return true;
                   },
                   CloseEditor(), AndThen(AnswerSaveDialog(kSaveToDevice), [&] { order.push_back("save dialog"); })});
    int result = 0;
    QTimer::singleShot(0, [&] {
      result = RunOn(edited.target, 30202, edited.path);
      order.push_back("runner returned");
      QCoreApplication::exit(0);
    });
    app().exec();
    order.push_back("loop returned");
    EXPECT_EQ(order, (std::vector<std::string>{"save dialog", "runner returned", "loop returned"}));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(NameOnDevice(edited.model().device(), 0), "Saved after a hide");
  }

  main.answer = fd::ui::IDYES;
  main.Show();
  const int asked = main.asked;
  bool editor_closed_by_the_quit = false;
  bool frame_kept_by_the_quit = false;
  Driver driver({[&] {
    QWidget* editor = IdleEditor();
    if (!editor) return false;
    SaveRequest(main.frame);
    QEvent quit(QEvent::Quit);
    QCoreApplication::sendEvent(qApp, &quit);
    // The unchanged editor closes without a question; the main window waits
    // for the command that opened the editor.
    editor_closed_by_the_quit = !editor->isVisible();
    frame_kept_by_the_quit = main.frame.isVisible();
    return true;
  }});
  QTimer::singleShot(0, [&] { RunOn(edited.target, 30202, edited.path); });
  // The program ends by itself once the command has returned.
  app().exec();
  EXPECT_TRUE(Finish(driver));
  EXPECT_TRUE(editor_closed_by_the_quit);
  EXPECT_TRUE(frame_kept_by_the_quit);
  EXPECT_FALSE(main.frame.isVisible());
  EXPECT_EQ(main.asked, asked + 1);
}

// The editor disables the main window it runs over, and stays above it: its
// window is transient for the main window when the window system maps it
// (read at its last show), and a click on the disabled main window, which
// the window manager still activates, brings the editor back to the front.
TEST(JTEditorEndToEnd, TheEditorStaysAboveTheMainWindowItDisables) {
  FD_TEST_IN_OWN_NETWORK_NAMESPACE();
  fd::test::Watchdog watchdog(std::chrono::seconds(180), "JTEditorEndToEnd.TheEditorStaysAboveTheMainWindowItDisables");
  app();
  if (fd::test::find_program("snmpsimd").empty()) GTEST_SKIP() << "snmpsim is not installed";
  EditorWorld edited;
  ASSERT_NO_FATAL_FAILURE(edited.Start("127.0.3.7", "127.0.3.8"));
  MainWindow main;
  ASSERT_TRUE(main.frame.IsCreated());
  rvcommonui::testing::DialogAnswerer reports([](int, QDialog*) { return 1; });

  // The transient parent of the editor's window at each of its shows.
  struct ShowWatch : QObject {
    std::vector<QWindow*> parents;
    bool eventFilter(QObject* watched, QEvent* event) override {
      auto* widget = qobject_cast<QWidget*>(watched);
      if (event->type() == QEvent::Show && widget && widget->objectName() == "TLEFrame" && widget->isWindow())
        parents.push_back(widget->windowHandle() ? widget->windowHandle()->transientParent() : nullptr);
      return false;
    }
  } shows;
  qApp->installEventFilter(&shows);

  QPointer<QWidget> editor;
  bool frame_disabled = false, editor_forward = false;
  Driver driver({[&] {
                   editor = IdleEditor();
                   if (!editor) return false;
                   main.frame.activateWindow();
                   return true;
                 },
                 [&] {
                   if (QApplication::activeWindow() != &main.frame) return false;
                   frame_disabled = !main.frame.isEnabled();
                   const QPointF inside(40, 40);
                   QMouseEvent press(QEvent::MouseButtonPress, inside, main.frame.mapToGlobal(inside), Qt::LeftButton,
                                     Qt::LeftButton, Qt::NoModifier);
                   QCoreApplication::sendEvent(main.frame.windowHandle(), &press);
                   return true;
                 },
                 [&] {
                   editor_forward = editor && QApplication::activeWindow() == editor;
                   return true;
                 },
                 CloseEditor()});
  EXPECT_EQ(RunOn(edited.target, 30202, edited.path), -19);
  qApp->removeEventFilter(&shows);
  EXPECT_TRUE(Finish(driver)) << driver.done();
  ASSERT_FALSE(shows.parents.empty());
  EXPECT_EQ(shows.parents.back(), main.frame.windowHandle());
  EXPECT_TRUE(frame_disabled);
  EXPECT_TRUE(editor_forward);
  EXPECT_TRUE(main.frame.isEnabled());
}

// The desktop session ends with a renamed template open in the editor, as
// the session manager ends it inside the application's loop: the save
// request, then after a while the quit (the session manager's Die), unless
// the request was cancelled (the session goes on).  Each box is answered
// from a local loop of its own with a key press in its window, as a shown
// box is; the quit's closes are forced into either order.
//  * With the interaction granted both questions come in the save request:
//    the exit question once, then the editor's once.  After the editor's
//    Yes the quit closes the editor, the Save dialog's save completes and
//    the program ends by itself, saving the job status again at the exit;
//    after its No the program ends with the template as it was.  A Cancel
//    of either question cancels the session's end: the program runs on (the
//    main window shown and disabled under the editor and its change), and a
//    later Exit asks.  After the exit question's No the editor's change is
//    dropped: no editor question, no Save dialog.  A save request the
//    session goes on after (a checkpoint) ends nothing: the editor stays
//    open, and its later close asks again.
//  * Without interaction the request asks nothing; the quit asks the
//    editor's question (one question), and as nothing keeps the program
//    then, its Cancel saves as the exit question's Yes does.
TEST(JTEditorEndToEnd, SessionEndUnderAChangedTemplateEndsTheProgramOnce) {
  FD_TEST_IN_OWN_NETWORK_NAMESPACE();
  fd::test::Watchdog watchdog(std::chrono::seconds(300),
                              "JTEditorEndToEnd.SessionEndUnderAChangedTemplateEndsTheProgramOnce");
  app();
  if (fd::test::find_program("snmpsimd").empty()) GTEST_SKIP() << "snmpsim is not installed";
  EditorWorld edited;
  ASSERT_NO_FATAL_FAILURE(edited.Start("127.0.3.7", "127.0.3.8"));
  // Installed before the main window's own watch of the quit.
  CloseFirstOnQuit order;
  qApp->installEventFilter(&order);
  MainWindow main;
  ASSERT_TRUE(main.frame.IsCreated());
  // The application object, for the save-on-exit flag the main window sets.
  CRavelinApp program;
  rvcommonui::testing::DialogAnswerer reports([](int, QDialog*) { return 1; });

  const std::vector<std::string> granted = {"allowsInteraction"};
  const std::vector<std::string> cancelled = {"allowsInteraction", "cancel"};
  const struct {
    const char* name;
    bool interaction;
    int exit;         // the answer to the exit question (when it comes)
    int editor;       // the answer to the editor's question, 0 when it does not come
    int save_button;  // of the Save dialog, 0 when it does not come
    bool editor_first;
    std::vector<std::string> calls;  // of the save request
    bool ends;                       // else the session goes on (no quit)
    bool saved;                      // the new name in the list
  } cases[] = {
      {"Yes, Save to Device; editor first", true, fd::ui::IDYES, fd::ui::IDYES, kSaveToDevice, true, granted, true, true},
      {"Yes, Save to Device; main window first", true, fd::ui::IDYES, fd::ui::IDYES, kSaveToDevice, false, granted, true,
       true},
      {"Yes, OK; editor first", true, fd::ui::IDYES, fd::ui::IDYES, kOK, true, granted, true, true},
      {"Yes, OK; main window first", true, fd::ui::IDYES, fd::ui::IDYES, kOK, false, granted, true, true},
      {"No; editor first", true, fd::ui::IDYES, fd::ui::IDNO, 0, true, granted, true, false},
      {"No; main window first", true, fd::ui::IDYES, fd::ui::IDNO, 0, false, granted, true, false},
      {"editor's Cancel", true, fd::ui::IDYES, fd::ui::IDCANCEL, 0, false, cancelled, false, false},
      {"exit question Cancel", true, fd::ui::IDCANCEL, 0, 0, false, cancelled, false, false},
      {"exit question No; editor first", true, fd::ui::IDNO, 0, 0, true, granted, true, false},
      {"exit question No; main window first", true, fd::ui::IDNO, 0, 0, false, granted, true, false},
      // The checkpoint's editor question answered Yes; the later close No.
      {"checkpoint", true, fd::ui::IDYES, fd::ui::IDYES, 0, false, granted, false, false},
      {"no interaction, the quit's Yes, OK", false, 0, fd::ui::IDYES, kOK, false, granted, true, true},
      {"no interaction, the quit's Cancel, OK; editor first", false, 0, fd::ui::IDCANCEL, kOK, true, granted, true,
       true},
  };
  int round = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = "Session end " + std::to_string(++round);
    const std::string on_device = NameOnDevice(edited.model().device(), 0);
    const std::string in_list = Text((*edited.list)[0], K::kName);
    main.Show();
    main.asked = 0;
    main.answer = c.exit;
    program.SetSaveOnExit(false);
    order.first = [&]() -> QWidget* {
      return c.editor_first ? Visible(QStringLiteral("TLEFrame")) : static_cast<QWidget*>(&main.frame);
    };
    // The editor's question; the device save's confirmation; when the
    // program runs on, the editor's close later (No).
    std::deque<int> answers;
    if (c.editor) answers.push_back(c.editor);
    if (c.save_button == kSaveToDevice) answers.push_back(fd::ui::IDYES);
    if (!c.ends) answers.push_back(fd::ui::IDNO);
    fd::ui::BoxAnswerer boxes(answers, fd::ui::IDOK);
    boxes.while_asked([](const fd::ui::BoxRequest& request) {
      QWidget* window = request.owner ? request.owner->window() : nullptr;
      if (window && window->windowHandle()) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
        QCoreApplication::sendEvent(window->windowHandle(), &press);
      }
      QEventLoop loop;
      QTimer::singleShot(30, &loop, &QEventLoop::quit);
      loop.exec();
    });

    bool runner_returned = false;
    QElapsedTimer since;
    std::vector<std::string> calls;
    int asked_at_the_request = -1;
    std::size_t editor_questions_at_the_request = 0, editor_questions_at_the_end = 0;
    bool ran_on = false, shown_disabled = false, editor_open = false, still_running = false;
    auto editor_questions = [&] {
      std::size_t n = 0;
      for (const auto& request : boxes.requests()) n += request.text == kEditorQuestion;
      return n;
    };
    std::deque<Driver::Step> steps = {Command(kProperties), Rename(QString::fromStdString(name)), [&] {
                                        if (!IdleEditor()) return false;
                                        calls = SaveRequest(main.frame, c.interaction);
                                        asked_at_the_request = main.asked;
                                        editor_questions_at_the_request = editor_questions();
                                        since.start();
                                        return true;
                                      }};
    steps.push_back([&] {
      if (since.elapsed() < 300) return false;
      if (c.ends) Die();
      return true;
    });
    if (c.save_button) steps.push_back(AnswerSaveDialog(c.save_button));
    if (!c.ends) {
      steps.push_back([&] {
        editor_questions_at_the_end = editor_questions();
        shown_disabled = main.frame.isVisible() && !main.frame.isEnabled();
        editor_open = IdleEditor() != nullptr;
        return true;
      });
      // The user closes the editor, then chooses Exit.
      steps.push_back(CloseEditor());
      steps.push_back([&] {
        if (!runner_returned) return false;
        since.restart();
        return true;
      });
      steps.push_back([&] {
        if (since.elapsed() < 300) return false;
        ran_on = main.frame.isVisible();
        main.answer = fd::ui::IDNO;
        main.frame.OnCommand(tleframe::kCmdExit, 0);
        still_running = true;
        QCoreApplication::exit(0);
        return true;
      });
    }
    Driver driver(std::move(steps));
    QTimer::singleShot(0, [&] {
      RunOn(edited.target, 30202, edited.path);
      runner_returned = true;
    });
    // Returns by itself when the program ends (the watchdog fails the test
    // otherwise).
    app().exec();
    EXPECT_TRUE(Finish(driver)) << driver.done();
    EXPECT_TRUE(runner_returned);
    EXPECT_FALSE(main.frame.isVisible());
    EXPECT_EQ(calls, c.calls);
    // Both questions come in the request when it may ask; without
    // interaction neither does.
    EXPECT_EQ(asked_at_the_request, c.interaction ? 1 : 0);
    EXPECT_EQ(editor_questions_at_the_request, c.interaction && c.editor ? 1u : 0u);
    if (c.ends) {
      EXPECT_EQ(main.asked, c.interaction ? 1 : 0);
      EXPECT_EQ(editor_questions(), c.editor ? 1u : 0u);
      EXPECT_FALSE(still_running);
      // After the session end's Yes the job status is saved again at the
      // exit; after its No nothing is saved.
      EXPECT_EQ(program.GetSaveOnExit(), c.exit != fd::ui::IDNO);
      EXPECT_EQ(Visible(QStringLiteral("30002")), nullptr);
    } else {
      EXPECT_EQ(editor_questions_at_the_end, c.editor ? 1u : 0u);
      EXPECT_TRUE(shown_disabled);
      EXPECT_TRUE(editor_open);
      EXPECT_TRUE(ran_on);
      // The later close asked again, and Exit asked.
      EXPECT_EQ(editor_questions(), c.editor ? 2u : 1u);
      EXPECT_EQ(main.asked, 2);
      EXPECT_FALSE(program.GetSaveOnExit());
    }
    EXPECT_EQ(NameOnDevice(edited.model().device(), 0),
              c.saved && c.save_button == kSaveToDevice ? name : on_device);
    EXPECT_EQ(Text((*edited.list)[0], K::kName), c.saved ? name : in_list);
  }
  qApp->removeEventFilter(&order);
}

// The desktop session ends while the user is being asked: the user closed
// the editor of a renamed template and its real "save the changes?" box is
// up, or answered it Yes and the plug-in's Save dialog is up, or chose Save
// to Device there and the real box of the device save's result is up.  The save
// request comes inside that window's loop (the exit question, answered
// Yes), then the quit, with its closes forced into each order (the box or
// dialog first, the editor first, the main window first).  The box or
// dialog stays for the user: the quit closes and answers nothing.  The
// user's answer is done, and the program then ends by itself without a
// second exit question: the box's Yes saves through the Save dialog, its
// No drops the change, and its Cancel, which can no longer keep the
// program, follows the exit question's Yes; the Save dialog's Save to
// Device (and its real confirmation and result boxes) reaches the device.
TEST(JTEditorEndToEnd, SessionEndWhileTheUserIsAskedWaitsForTheAnswer) {
  FD_TEST_IN_OWN_NETWORK_NAMESPACE();
  fd::test::Watchdog watchdog(std::chrono::seconds(300),
                              "JTEditorEndToEnd.SessionEndWhileTheUserIsAskedWaitsForTheAnswer");
  app();
  if (fd::test::find_program("snmpsimd").empty()) GTEST_SKIP() << "snmpsim is not installed";
  EditorWorld edited;
  ASSERT_NO_FATAL_FAILURE(edited.Start("127.0.3.9", "127.0.3.10"));
  CloseFirstOnQuit order;
  qApp->installEventFilter(&order);
  MainWindow main;
  ASSERT_TRUE(main.frame.IsCreated());
  CRavelinApp program;
  rvcommonui::testing::DialogAnswerer reports([](int, QDialog*) { return 1; });

  enum Asked { kEditorsBox, kSaveDialog, kResultBox };
  enum First { kAsked, kEditor, kMainWindow };
  const struct {
    const char* name;
    Asked asked;
    QMessageBox::StandardButton answer;  // to the editor's box
    First first;
    bool saved;
  } cases[] = {
      {"box Yes; box first", kEditorsBox, QMessageBox::Yes, kAsked, true},
      {"box Yes; editor first", kEditorsBox, QMessageBox::Yes, kEditor, true},
      {"box Yes; main window first", kEditorsBox, QMessageBox::Yes, kMainWindow, true},
      {"box No; box first", kEditorsBox, QMessageBox::No, kAsked, false},
      {"box No; editor first", kEditorsBox, QMessageBox::No, kEditor, false},
      {"box No; main window first", kEditorsBox, QMessageBox::No, kMainWindow, false},
      {"box Cancel; box first", kEditorsBox, QMessageBox::Cancel, kAsked, true},
      {"box Cancel; editor first", kEditorsBox, QMessageBox::Cancel, kEditor, true},
      {"box Cancel; main window first", kEditorsBox, QMessageBox::Cancel, kMainWindow, true},
      {"Save dialog; dialog first", kSaveDialog, QMessageBox::Yes, kAsked, true},
      {"Save dialog; main window first", kSaveDialog, QMessageBox::Yes, kMainWindow, true},
      {"the device save's result box; box first", kResultBox, QMessageBox::Yes, kAsked, true},
      {"the device save's result box; main window first", kResultBox, QMessageBox::Yes, kMainWindow, true},
  };
  int round = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = "Asked at the end " + std::to_string(++round);
    const std::string on_device = NameOnDevice(edited.model().device(), 0);
    const std::string in_list = Text((*edited.list)[0], K::kName);
    main.Show();
    main.asked = 0;
    main.answer = fd::ui::IDYES;
    program.SetSaveOnExit(false);
    order.first = [&]() -> QWidget* {
      switch (c.first) {
        case kAsked: return QApplication::activeModalWidget();
        case kEditor: return Visible(QStringLiteral("TLEFrame"));
        case kMainWindow: break;
      }
      return &main.frame;
    };
    bool runner_returned = false;
    QElapsedTimer since;
    bool still_asked = false, frame_shown = false, quit_answered = false;
    std::vector<std::string> calls;
    auto asked_window = [&]() -> QWidget* {
      switch (c.asked) {
        case kEditorsBox: return BoxUp(kEditorQuestion);
        case kSaveDialog: return Visible(QStringLiteral("30002"));
        case kResultBox: return BoxUp(kSavedToDevice);
      }
      return nullptr;
    };
    std::deque<Driver::Step> steps = {Command(kProperties), Rename(QString::fromStdString(name)), CloseEditor()};
    if (c.asked != kEditorsBox) steps.push_back(ClickBox(QMessageBox::Yes, kEditorQuestion));
    if (c.asked == kResultBox) {
      steps.push_back(AnswerSaveDialog(kSaveToDevice));
      steps.push_back(ClickBox(QMessageBox::Yes));
    }
    steps.push_back([&] {
      if (!asked_window()) return false;
      calls = SaveRequest(main.frame);
      since.start();
      return true;
    });
    steps.push_back([&] {
      if (since.elapsed() < 300) return false;
      Die();
      // Nothing was closed or answered.
      still_asked = asked_window() != nullptr;
      frame_shown = main.frame.isVisible();
      quit_answered = true;
      return true;
    });
    if (c.asked == kEditorsBox) {
      steps.push_back(ClickBox(c.answer, kEditorQuestion));
      if (c.saved) steps.push_back(AnswerSaveDialog(kOK));
    } else if (c.asked == kSaveDialog) {
      steps.push_back(AnswerSaveDialog(kSaveToDevice));
      steps.push_back(ClickBox(QMessageBox::Yes));
    }
    if (c.asked == kResultBox) steps.push_back(ClickBox(QMessageBox::Ok, kSavedToDevice));
    Driver driver(std::move(steps));
    // The other boxes of the device save (its results) get their OK, as
    // the user gives it.
    QTimer results;
    QObject::connect(&results, &QTimer::timeout, [&] {
      QMessageBox* box = BoxUp();
      if (!box || !box->button(QMessageBox::Ok) || box->button(QMessageBox::Yes)) return;
      // The result box the case is about is answered by its step.
      if (c.asked == kResultBox && box->text() == QString::fromUtf8(kSavedToDevice)) return;
      Later([push = QPointer<QAbstractButton>(box->button(QMessageBox::Ok))] {
        if (push) push->click();
      });
    });
    results.start(50);
    QTimer::singleShot(0, [&] {
      RunOn(edited.target, 30202, edited.path);
      runner_returned = true;
    });
    // Returns by itself when the program ends.
    app().exec();
    EXPECT_TRUE(Finish(driver)) << driver.done();
    EXPECT_TRUE(quit_answered);
    EXPECT_TRUE(still_asked);
    EXPECT_TRUE(frame_shown);
    EXPECT_TRUE(runner_returned);
    EXPECT_EQ(calls, std::vector<std::string>{"allowsInteraction"});
    EXPECT_EQ(main.asked, 1);
    EXPECT_FALSE(main.frame.isVisible());
    EXPECT_TRUE(program.GetSaveOnExit());
    EXPECT_EQ(Text((*edited.list)[0], K::kName), c.saved ? name : in_list);
    EXPECT_EQ(NameOnDevice(edited.model().device(), 0), c.asked != kEditorsBox ? name : on_device);
  }
  qApp->removeEventFilter(&order);
}

// The desktop session ends with the exit question's No while the user is
// asked about a renamed template: the editor's real "save the changes?" box
// is up, or the user answered it Yes and the plug-in's Save dialog is up.
// The save request (the exit question answered No) comes inside that
// window's loop, then the quit.  After the No nothing offers a save that is
// then dropped: the box's Yes is taken as the No already given, as its No
// is, no Save dialog comes and the template stays as it was.  A Save dialog
// open already at the No stays the user's: its OK keeps the template in the
// list in memory only (the No stands, the job status is not saved at the
// exit), its Save to Device writes the template to the device.  The program
// ends by itself each time without a second exit question.
TEST(JTEditorEndToEnd, SessionEndsWithNoWhileTheUserIsAsked) {
  FD_TEST_IN_OWN_NETWORK_NAMESPACE();
  fd::test::Watchdog watchdog(std::chrono::seconds(300), "JTEditorEndToEnd.SessionEndsWithNoWhileTheUserIsAsked");
  app();
  if (fd::test::find_program("snmpsimd").empty()) GTEST_SKIP() << "snmpsim is not installed";
  EditorWorld edited;
  ASSERT_NO_FATAL_FAILURE(edited.Start("127.0.3.11", "127.0.3.12"));
  MainWindow main;
  ASSERT_TRUE(main.frame.IsCreated());
  CRavelinApp program;
  rvcommonui::testing::DialogAnswerer reports([](int, QDialog*) { return 1; });

  const struct {
    const char* name;
    bool save_dialog_open;               // else the editor's box is up at the No
    QMessageBox::StandardButton answer;  // to the editor's box at the No
    int save_button;                     // of the Save dialog open at the No
  } cases[] = {
      {"box Yes", false, QMessageBox::Yes, 0},
      {"box No", false, QMessageBox::No, 0},
      {"Save dialog OK", true, QMessageBox::Yes, kOK},
      {"Save dialog Save to Device", true, QMessageBox::Yes, kSaveToDevice},
  };
  int round = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = "Dropped at the end " + std::to_string(++round);
    const std::string on_device = NameOnDevice(edited.model().device(), 0);
    const std::string in_list = Text((*edited.list)[0], K::kName);
    main.Show();
    main.asked = 0;
    main.answer = fd::ui::IDNO;
    program.SetSaveOnExit(false);
    bool runner_returned = false, still_asked = false, answered_no = false, save_dialog_after_the_no = false;
    QElapsedTimer since;
    std::vector<std::string> calls;
    auto asked_window = [&]() -> QWidget* {
      return c.save_dialog_open ? Visible(QStringLiteral("30002")) : BoxUp(kEditorQuestion);
    };
    std::deque<Driver::Step> steps = {Command(kProperties), Rename(QString::fromStdString(name)), CloseEditor()};
    if (c.save_dialog_open) steps.push_back(ClickBox(QMessageBox::Yes, kEditorQuestion));
    steps.push_back([&] {
      if (!asked_window()) return false;
      calls = SaveRequest(main.frame);
      answered_no = true;
      since.start();
      return true;
    });
    steps.push_back([&] {
      if (since.elapsed() < 300) return false;
      Die();
      still_asked = asked_window() != nullptr;
      return true;
    });
    if (!c.save_dialog_open) {
      steps.push_back(ClickBox(c.answer, kEditorQuestion));
    } else {
      steps.push_back(AnswerSaveDialog(c.save_button));
      if (c.save_button == kSaveToDevice) steps.push_back(ClickBox(QMessageBox::Yes));
    }
    Driver driver(std::move(steps));
    // A Save dialog that comes after the No is recorded and answered OK,
    // so that the program still ends; the result boxes of the device save
    // get their OK.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (!c.save_dialog_open && answered_no && !save_dialog_after_the_no && Visible(QStringLiteral("30002"))) {
        save_dialog_after_the_no = true;
        AnswerSaveDialog(kOK)();
      }
      QMessageBox* box = BoxUp();
      if (!box || !box->button(QMessageBox::Ok) || box->button(QMessageBox::Yes)) return;
      Later([push = QPointer<QAbstractButton>(box->button(QMessageBox::Ok))] {
        if (push) push->click();
      });
    });
    watch.start(50);
    QTimer::singleShot(0, [&] {
      RunOn(edited.target, 30202, edited.path);
      runner_returned = true;
    });
    // Returns by itself when the program ends.
    app().exec();
    watch.stop();
    EXPECT_TRUE(Finish(driver)) << driver.done();
    EXPECT_TRUE(still_asked);
    EXPECT_TRUE(runner_returned);
    EXPECT_EQ(calls, std::vector<std::string>{"allowsInteraction"});
    EXPECT_EQ(main.asked, 1);
    EXPECT_FALSE(main.frame.isVisible());
    EXPECT_EQ(Visible(QStringLiteral("TLEFrame")), nullptr);
    EXPECT_FALSE(save_dialog_after_the_no);
    EXPECT_FALSE(program.GetSaveOnExit());
    EXPECT_EQ(Text((*edited.list)[0], K::kName), c.save_dialog_open ? name : in_list);
    EXPECT_EQ(NameOnDevice(edited.model().device(), 0), c.save_button == kSaveToDevice ? name : on_device);
  }
}

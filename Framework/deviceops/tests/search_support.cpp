/*
 * Gives each test an environment of its own on disk, answers the modal windows that would
 * otherwise block it, and takes the pauses out of progress dialogs. World writes its files and
 * environment variables first, then obtains the managers that work on them, and last loads the
 * test services and wraps each in a tree item; its destructor detaches the callback before it
 * tears these down. ModalAnswerer works from a timer, which also fires in the nested event loops
 * of modal dialogs. QuickProgress installs a hook that is called for each progress dialog and
 * clears it on destruction, so its lifetime must enclose the run.
 */
#include "search_support.h"
#include "label_check.h"
#include <fd/testsupport/caption_check.h>

#include <deviceops/CRVProgressBar.h>
#include <deviceops/DeviceOpsText.h>
#include <shell/CRVServiceMgr.h>
#include <views/CRVServiceItem.h>
#include <views/CRVTreeMgr.h>

#include <rvcommon/CRVCommonTarget.h>
#include <rvcommon/CRVCommonTargetMgr.h>
#include <rvcommon/CRVDeviceTypeMgr.h>
#include <rvcommon/CRVSettingsMgr.h>
#include <rvcommon/IRVService.h>

#include <fd/testsupport.h>
#include <fd/ui.h>
#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QPixmap>
#include <QTextEdit>
#include <QWidget>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace search_test {

namespace {

// Stands in for the application's observer so that no manager call opens a question.
// SelectUpgradeDeviceType returns -19 and leaves its output parameter unwritten.
class SilentObserver : public IRVTargetObserver {
 public:
  int NotifyTargetChanged(const CRVCommonTarget&, const CRVCommonTarget&, int) override { return 0; }
  int NotifyNameStyleChanged() override { return 0; }
  int SelectUpgradeDeviceType(const qvstd::CQVString&, const qvstd::CQVString&, EUpgradeType,
                              qvstd::CQVString&) override {
    return -19;
  }
};

// NAME and the other values go into the XML unescaped, so they must not contain markup characters.
std::string Type(const char* oid, const char* name, const char* civ = "6.3") {
  return std::string("<DeviceType><OID>") + oid + "</OID><Name>" + name +
         "</Name><IsSupportKorrin>false</IsSupportKorrin><IsSupportSNMP>true</IsSupportSNMP>"
         "<IsSupportHTTP>true</IsSupportHTTP><CIV>" + civ + "</CIV></DeviceType>";
}

// World picks a name by index modulo 4, so a fifth service would be called "Fax" again.
const char* const kServiceNames[] = {"Fax", "Mail", "Scan", "Print"};

}  // namespace

// QApplication keeps references to argc and argv for its whole life, so both are static like the
// application itself. The first call creates it, later calls return the same one.
QApplication& App() {
  static int argc = 1;
  static char name[] = "tleframe_deviceops_test";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
  return app;
}

World::World(int count, const std::string& installation) {
  App();
  // The folder name comes from the running test, so a World can only be made inside a test body or
  // fixture. Two Worlds made in one test share the folder, and the later one wipes it, so they
  // must not overlap.
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  folder = (fs::path(FD_TEST_BINARY_DIR) / "world" / (std::string(info->test_suite_name()) + "." + info->name()))
               .string();
  fs::remove_all(folder);
  data = folder + "/data/";
  fs::create_directories(data + "Target/Device");
  const std::string plugin = data + "Plugin/TestService/";
  fs::create_directories(plugin);
  for (const auto& entry : fs::directory_iterator(RV_TEST_SERVICE_DATA))
    fs::copy_file(entry.path(), plugin + entry.path().filename().string());
  if (installation.empty()) {
    fd::test::write_text(data + "Target/Device/BLRVDeviceType.xml",
                         "<?xml version='1.0' encoding='utf-8' ?><DeviceTypeList>" + Type(kTypeA, kTypeAName) +
                             Type(kTypeA5, "Search Model A 5", "6.1") + Type(kTypeB, kTypeBName) + "</DeviceTypeList>");
    fd::test::write_text(plugin + "BLRVSupportedDeviceType.xml",
                         std::string("<?xml version='1.0' encoding='utf-8'?><SupportedDeviceTypeList supportAll='false'>"
                                     "<SupportedDeviceType><OID>") +
                             kTypeA + "</OID></SupportedDeviceType><SupportedDeviceType><OID>" + kTypeA5 +
                             "</OID></SupportedDeviceType></SupportedDeviceTypeList>");
    ::setenv("FLEETDESK_PLUGINDIR", SEARCH_DEVICE_PLUGIN_DIR, 1);
  } else {
    // The device-type manager copies the installed file into the empty
    // data folder, as it does at a user's first start.
    m_share = std::make_unique<fd::test::ScopedEnv>("FLEETDESK_SHAREDIR", installation + "/share/fleetdesk");
    // The test service's own data was copied into this folder just before and may hold a list of
    // the same name; without overwrite_existing copy_file would then throw.
    fs::copy_file(installation + "/var/lib/fleetdesk/Plugin/DeviceSettingJobTemplate/BLRVSupportedDeviceType.xml",
                  plugin + "BLRVSupportedDeviceType.xml", fs::copy_options::overwrite_existing);
    ::setenv("FLEETDESK_PLUGINDIR", (installation + "/lib/fleetdesk/devices").c_str(), 1);
  }
  ::setenv("FLEETDESK_ETC", (folder + "/etc").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);

  // Static because the target and settings managers are given its address; it outlives each World.
  static SilentObserver silent;
  const qvstd::CQVString path = data.c_str();
  types = CRVDeviceTypeMgr::GetDeviceTypeMgr(&path);
  targets = CRVCommonTargetMgr::GetTargetMgr(&path, &silent);
  settings = CRVSettingsMgr::GetSettingsMgr(&path, &silent, "");
  EXPECT_EQ(types->GetInitializeState(), NRVResult::kSuccess);
  EXPECT_EQ(targets->GetInitializeState(), NRVResult::kSuccess);

  mgr = CRVServiceMgr::GetInstance();
  mgr->Init((folder + "/install/").c_str(), data.c_str());
  for (int i = 0; i < count; ++i) {
    IRVService* service = mgr->LoadServiceByName("rvtestservice");
    EXPECT_NE(service, nullptr);
    // EXPECT_NE does not stop the constructor. Skipping a service that failed to load keeps items
    // and services in step, so one index names the same service in both.
    if (service == nullptr) continue;
    static_cast<CTestService*>(service)->Probe().search_udp = true;
    auto* item = new CRVServiceItem();
    item->SetName(kServiceNames[i % 4]);
    item->SetService(service);
    mgr->SetServiceItem(item, service);
    // items takes ownership of the tree item here, while services holds plain pointers to objects
    // that the service manager destroys.
    items.emplace_back(item);
    services.push_back(service);
  }
  // The lambda reads active at the time of each call, so Activate only has to change that member.
  mgr->SetSelectedServiceItemSource([this] { return active; });
  if (!items.empty()) active = items.front().get();
}

World::~World() {
  // The callback captured this World, so it is replaced before the items it hands out are deleted.
  // The items go next, ahead of the services they point to.
  mgr->SetSelectedServiceItemSource({});
  items.clear();
  // The services the world loaded go with the manager (DestroyInstance
  // would leave them, and all they hold, behind).
  mgr->destroy();
  CRVTreeMgr::GetInstance()->Destroy();
  delete settings;
  delete targets;
  delete types;
  ::unsetenv("FLEETDESK_PLUGINDIR");
}

// INDEX is not range-checked and must be below the number of services loaded.
void World::Activate(int index) { active = items[static_cast<std::size_t>(index)].get(); }

// Makes a managed target only; no service holds it until AddServiceTarget is called with the
// returned ID.
std::string World::AddDevice(const char* device_type, const char* address) {
  CRVCommonTarget added;
  EXPECT_EQ(targets->AddTarget(CRVCommonTarget::kDevice, device_type, address, added), NRVResult::kSuccess);
  return added.GetTargetID().c_str();
}

bool World::Holds(int index, const std::string& target_id) const {
  IRVServiceTarget* found = nullptr;
  return services[static_cast<std::size_t>(index)]->FindServiceTarget(target_id.c_str(), found) ==
         NRVResult::kSuccess;
}

// Also a check: the running test fails when label_check or CutCaptions reports anything for
// WIDGET. The return value covers only the picture, false when it is empty or cannot be saved.
bool Screenshot(QWidget* widget, const std::string& name) {
  EXPECT_EQ(label_check::LoneMnemonicLabels(widget), std::vector<std::string>{}) << name;
  EXPECT_EQ(fd::test::CutCaptions(widget), std::vector<std::string>{}) << name;
  const std::string dir = std::string(FD_TEST_BINARY_DIR) + "/screenshots";
  fs::create_directories(dir);
  const QPixmap picture = widget->grab();
  return !picture.isNull() && picture.save(QString::fromStdString(dir + "/" + name + ".png"));
}

ModalAnswerer::ModalAnswerer() {
  m_timer.setInterval(5);
  QObject::connect(&m_timer, &QTimer::timeout, [this] { Look(); });
  m_timer.start();
}

std::vector<std::string> ModalAnswerer::Windows() const {
  std::vector<std::string> numbers;
  for (const Seen& s : seen) numbers.push_back(s.window);
  return numbers;
}

void ModalAnswerer::Look() {
  QWidget* shown = QApplication::activeModalWidget();
  // Progress dialogs may come and go between two looks; QuickProgress
  // follows them instead.
  if (shown == nullptr || !shown->isVisible() || dynamic_cast<CRVProgressBar*>(shown)) return;
  // QPointer turns null when its widget is destroyed, so a new window created at a reused address
  // is not taken for one already seen.
  for (const QPointer<QWidget>& before : m_seen)
    if (before == shown) return;
  m_seen.emplace_back(shown);
  Seen s{shown->objectName().toStdString(), shown->windowTitle().toStdString(), {}};
  for (QLabel* label : shown->findChildren<QLabel*>())
    if (!label->text().isEmpty()) s.text += label->text().toStdString() + "\n";
  for (QTextEdit* box : shown->findChildren<QTextEdit*>()) s.text += box->toPlainText().toStdString() + "\n";
  seen.push_back(s);
  const auto picture = pictures.find(s.window);
  if (picture != pictures.end()) Screenshot(shown, picture->second);
  const auto action = actions.find(s.window);
  // An action takes precedence over an answer: the return below skips the lookup in answers.
  if (action != actions.end()) {
    // A timer's handler is not entered again while it runs: the action runs
    // on its own, so this one keeps looking at the windows it opens.
    QTimer::singleShot(0, shown, [shown, act = action->second] { act(shown); });
    return;
  }
  const auto answer = answers.find(s.window);
  // Without an answer the window stays open, and the code that opened it stays blocked until
  // something else closes it.
  if (answer == answers.end()) return;
  if (auto* dialog = qobject_cast<QDialog*>(shown)) dialog->done(answer->second);
}

QuickProgress::QuickProgress(std::string picture) : m_picture(std::move(picture)) {
  deviceops::SetProgressPreparer([this](CRVProgressBar& progress) {
    ++runs;
    // One counter per dialog, shared by pointer so that copies of the pause callback count
    // together.
    auto pair = std::make_shared<int>(0);
    progress.SetPause([this, &progress, pair](int) {
      // The inner lambda captures locals by reference, so this call has to finish before the pause
      // returns.
      fd::ui::run_on_gui_thread([&] {
        const std::string text = progress.GetShownText().c_str();
        texts.push_back(text);
        // The text is still empty at the first pause, so the picture is taken at the second, when
        // the first pair has been named. Clearing the name limits it to one picture per
        // QuickProgress.
        if (!text.empty() && !m_picture.empty()) {
          Screenshot(&progress, m_picture);
          m_picture.clear();
        }
        if (on_pair) on_pair(progress, *pair);
      });
      // Counted up after on_pair, which therefore receives 0 before the first pair and 1 before
      // the second.
      ++*pair;
    });
  });
}

// The hook captured this object and must not outlive it.
QuickProgress::~QuickProgress() { deviceops::SetProgressPreparer(nullptr); }

}  // namespace search_test

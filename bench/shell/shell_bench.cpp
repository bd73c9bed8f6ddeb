// Start-up of the main program's core: the controller reads the
// installation settings, makes the managers, loads the test service plug-in
// whose stored data holds 1000 devices of 30 attributes each, and builds
// the item tree (categories, services, devices, attributes).  Each
// iteration starts from nothing: the previous start-up is torn down outside
// the timing.
#include "test_service.h"

#include <shell/CRVController.h>
#include <shell/CRVServiceMgr.h>

#include <views/CRVItem.h>
#include <views/CRVTreeMgr.h>

#include <rvcommon/CRVCommonTarget.h>
#include <rvcommon/CRVCommonTargetMgr.h>
#include <rvcommon/CRVDeviceTypeMgr.h>
#include <rvcommon/CRVSettingsMgr.h>
#include <rvcommon/IRVTargetObserver.h>

#include <OemKit.h>
#include <benchmark/benchmark.h>
#include <fd/dynlib.h>
#include <fd/registry.h>
#include <fd/testsupport.h>
#include <fd/ui_test_seam.h>

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// The benchmark compares the finished tree with these two constants, so the stored data and the
// check change together.
constexpr int kDevices = 1000;
constexpr int kAttributes = 30;

// Prepare deletes this folder with everything in it, so BENCH_FOLDER must name a place that holds
// nothing else.
std::string Folder() { return BENCH_FOLDER; }

// The defaults of "test-product": a root of 30 text attributes.
std::string Defaults() {
  // Attributes are numbered from 1, and the current and old values are the same text: Attribute1
  // has "value 1" in both.
  std::string root;
  for (int i = 1; i <= kAttributes; ++i)
    root += "<PropertyMap attrInfo=\"String/Attribute" + std::to_string(i) +
            "/Origin/ReadWrite/\"><AttributeValue>value " + std::to_string(i) +
            "</AttributeValue><AttributeValueOld>value " + std::to_string(i) + "</AttributeValueOld></PropertyMap>";
  // The Length elements have to agree with the number of maps that follow: kAttributes for the
  // root, 1 for the Host structure with its single empty Address.
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?><DeviceTypeDefaultList><DeviceTypeDefault>"
         "<DeviceTypeIDList><DeviceTypeID>test-product</DeviceTypeID></DeviceTypeIDList>"
         "<PropertyMap attrInfo=\"Structure/Root/Origin/ReadWrite/\"><AttributeValue><Length>" +
         std::to_string(kAttributes) + "</Length><AttributeType>" + root +
         "</AttributeType></AttributeValue></PropertyMap><ListDefault><PropertyMap "
         "attrInfo=\"Structure/Host/Origin/ReadWrite/\"><AttributeValue><Length>1</Length><AttributeType>"
         "<PropertyMap attrInfo=\"String/Address/Origin/ReadWrite/\"><AttributeValue></AttributeValue>"
         "<AttributeValueOld></AttributeValueOld></PropertyMap></AttributeType></AttributeValue></PropertyMap>"
         "</ListDefault></DeviceTypeDefault></DeviceTypeDefaultList>";
}

// The display style of those attributes.
std::string DisplayStyle() {
  // The outer definition stays open here; the loop nests the attributes in it and the return
  // statement closes it.
  std::string style =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?><AttributeDefinition serviceName=\"TestService\"><Index>0</Index>"
      "<Name>Root</Name><Type>Structure</Type><DisplayName>Settings</DisplayName><MaxDisplayLength>32"
      "</MaxDisplayLength><DisplayAlignment>Left</DisplayAlignment><DisplayPriority>0</DisplayPriority>"
      "<DisplayVisibility>true</DisplayVisibility>";
  for (int i = 1; i <= kAttributes; ++i) {
    const std::string n = std::to_string(i);
    // Index counts from 0 while name and priority count from 1: Attribute1 has index 0 and
    // priority 1, Attribute30 has index 29 and priority 30. The names must match those written by
    // Defaults.
    style += "<AttributeDefinition><Index>" + std::to_string(i - 1) + "</Index><Name>Attribute" + n +
             "</Name><Type>String</Type><DisplayName>Attribute " + n +
             "</DisplayName><MaxDisplayLength>32</MaxDisplayLength><DisplayAlignment>Left</DisplayAlignment>"
             "<DisplayPriority>" + n + "</DisplayPriority><DisplayVisibility>true</DisplayVisibility>"
             "</AttributeDefinition>";
  }
  return style + "</AttributeDefinition>";
}

// Undoes one start-up so that the next GetInstance begins afresh. The manager pointers are fetched
// first because the controller cannot be asked once DestroyInstance has run; the managers
// themselves are deleted after it, targets before device types.
void TearDown(CRVController* controller) {
  controller->Finalize(CRVController::kFinalizeModeDiscard);
  CRVSettingsMgr* settings = controller->GetSettingsMgr();
  CRVCommonTargetMgr* targets = controller->GetTargetMgr();
  CRVDeviceTypeMgr* types = controller->GetDeviceTypeMgr();
  CRVController::DestroyInstance();
  delete settings;
  delete targets;
  delete types;
}

// Writes the folders and settings, then makes the stored data once: the
// managed devices and the service's targets.
void Prepare() {
  // Both paths end in a slash, because file names are appended to them directly.
  const std::string data = Folder() + "/data/";
  const std::string config = Folder() + "/install/share/fleetdesk/";
  // Clears what an earlier run left. The copies below depend on it, as copy_file fails by default
  // when the destination exists.
  fs::remove_all(Folder());
  fs::create_directories(data + "Target/Device");
  fs::create_directories(data + "Plugin/TestService");
  fs::create_directories(config);
  fd::test::write_text(data + "Target/Device/BLRVDeviceType.xml",
                       "<?xml version='1.0' encoding='utf-8' ?><DeviceTypeList><DeviceType><OID>test-product</OID>"
                       "<Name>Test Product</Name><IsSupportKorrin>false</IsSupportKorrin><IsSupportSNMP>true"
                       "</IsSupportSNMP><IsSupportHTTP>true</IsSupportHTTP><CIV>6.3</CIV></DeviceType>"
                       "</DeviceTypeList>");
  // Copies a flat folder, one file at a time, without descending into subfolders. The generated
  // defaults and display style are written after it, so they replace copied files of the same
  // name.
  for (const auto& entry : fs::directory_iterator(RV_TEST_SERVICE_DATA))
    fs::copy_file(entry.path(), data + "Plugin/TestService/" + entry.path().filename().string());
  fd::test::write_text(data + "Plugin/TestService/BLRVDefaultProperty.xml", Defaults());
  fd::test::write_text(data + "Plugin/TestService/BLRVAttributeDisplayStyle.xml", DisplayStyle());
  // The ServicePluginID is the key the classification file below refers to, and ServiceFileName is
  // the library that is also opened by name further down.
  fd::test::write_text(config + "BLRVServicePluginList.xml",
                       "<List><Plugin><ServicePluginID>DeviceSettingJobTemplate</ServicePluginID>"
                       "<ServiceDisplayName>Job Template</ServiceDisplayName><ServiceFunctionType>DeviceSetting"
                       "</ServiceFunctionType><ServiceTargetType>Device</ServiceTargetType><ServiceVisibility>Visible"
                       "</ServiceVisibility><ServicePriority>1</ServicePriority><ServiceFileName>rvtestservice"
                       "</ServiceFileName><ServiceIconFileName>test.ico</ServiceIconFileName></Plugin></List>");
  // One category holding one service gives the path Root > Settings > service that the benchmark
  // walks by taking child 0 twice.
  fd::test::write_text(config + "BLRVServiceClassification.xml",
                       "<Tree><Category ServiceClassificationDisplayName='Settings'><Service>"
                       "DeviceSettingJobTemplate</Service></Category></Tree>");
  // Init takes no arguments, so the data and installation folders are passed through the registry.
  // The values must be set before the first controller starts.
  fd::registry::Key key;
  key.create(HKEY_LOCAL_MACHINE, NOemKit::GetOemInfoString("ProductRegKey"));
  key.set_string("DataDir", data);
  key.set_string("InstallDir", Folder() + "/install/");

  // First start: the devices are added to the target manager and to the
  // service, then saved.
  const qvstd::CQVString path = data.c_str();
  CRVDeviceTypeMgr* types = CRVDeviceTypeMgr::GetDeviceTypeMgr(&path);
  // Static, so that it stays valid for as long as the target manager may hold the pointer.
  static struct : IRVTargetObserver {
    int NotifyTargetChanged(const CRVCommonTarget&, const CRVCommonTarget&, int) override { return 0; }
    int NotifyNameStyleChanged() override { return 0; }
    int SelectUpgradeDeviceType(const qvstd::CQVString&, const qvstd::CQVString&, EUpgradeType,
                                qvstd::CQVString&) override {
      return -19;
    }
  } silent;
  CRVCommonTargetMgr* targets = CRVCommonTargetMgr::GetTargetMgr(&path, &silent);
  if (!targets || !types) std::abort();
  for (int i = 0; i < kDevices; ++i) {
    CRVCommonTarget added;
    // The names run from printer-0.example to printer-999.example, so no two devices share an
    // address.
    targets->AddTarget(CRVCommonTarget::kDevice, "test-product", ("printer-" + std::to_string(i) + ".example").c_str(),
                       added);
  }
  // Saved before the managers are deleted: the controller below works with managers of its own and
  // finds the devices through the file.
  targets->SaveFile();
  delete targets;
  delete types;
  // The switch lives in the test library itself. Opening the library here reaches the same loaded
  // copy that the controller's service runs in, provided both resolve to the same file.
  auto defaults = fd::dynlib::function<PFN_TestServiceDefaults>(
      fd::dynlib::open_in(RV_TEST_SERVICE_DIR, "rvtestservice"), kTestServiceDefaultsName);
  // Set for this one start, in which the service takes in the managed devices. It is cleared again
  // below, so that the timed starts get their targets from the stored data instead.
  defaults()->add_managed_devices = true;
  CRVController* controller = CRVController::GetInstance();
  // The two calls report success differently: Init answers 0, Finalize answers true. Finalize in
  // the Temp mode comes before TearDown, which finalizes once more in the Discard mode.
  if (controller->Init() != 0 || !controller->Finalize(CRVController::kFinalizeModeTemp)) std::abort();
  TearDown(controller);
  defaults()->add_managed_devices = false;
}

// Timed are GetInstance, Init and fetching the top item; the check of the tree and the tear-down
// run with the clock paused.
void BM_ControllerInit(benchmark::State& state) {
  for (auto _ : state) {
    // Makes a new controller each time, since the previous iteration, or Prepare before the first
    // one, destroyed the last instance.
    CRVController* controller = CRVController::GetInstance();
    if (controller->Init() != 0) state.SkipWithError("start-up failed");
    CRVItem* root = CRVTreeMgr::GetInstance()->GetTopItem();
    state.PauseTiming();
    // Root > Settings > service > 1000 devices of 30 attributes.
    CRVItem* service = root && root->GetChild(0) ? root->GetChild(0)->GetChild(0) : nullptr;
    // The tests are ordered so that child 0 is looked at only when the service exists and has
    // kDevices children. In the message, -1 stands for an item that is not there.
    if (!service || service->GetChildCount() != kDevices || service->GetChild(0)->GetChildCount() != kAttributes)
      state.SkipWithError(("no tree: " + std::to_string(service ? service->GetChildCount() : -1) + " devices, " +
                           std::to_string(service && service->GetChild(0) ? service->GetChild(0)->GetChildCount() : -1) +
                           " attributes")
                              .c_str());
    // Runs after a failed check too, so no controller or manager is left over when the loop is
    // left.
    TearDown(controller);
    // SkipWithError only records the error and does not leave the loop, hence the explicit break.
    if (state.error_occurred()) break;
    state.ResumeTiming();
  }
  state.counters["devices"] = kDevices;
  state.counters["attributes"] = kAttributes;
}
// No iteration count is fixed, so the library picks one from the measured wall time; the paused
// parts make a run last longer than the reported times add up to.
BENCHMARK(BM_ControllerInit)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  ::setenv("FLEETDESK_SERVICEDIR", RV_TEST_SERVICE_DIR, 1);
  ::setenv("FLEETDESK_PLUGINDIR", PMD_TEST_PLUGIN_DIR, 1);
  // Qt takes the options it knows out of argc and argv here, and benchmark::Initialize later
  // parses what remains.
  QApplication app(argc, argv);
  // A message box would mean a failed start-up; none may wait for an answer.
  fd::ui::BoxAnswerer boxes;
  // Runs once, ahead of the benchmark library, so that writing the data and the first start are
  // not part of any measurement.
  Prepare();
  // The answerer keeps the requests it has answered, so a box raised during Prepare is noticed
  // here and ends the program with 1 before anything is timed.
  if (!boxes.requests().empty()) {
    std::fprintf(stderr, "start-up asked: %s\n", boxes.requests()[0].text.c_str());
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

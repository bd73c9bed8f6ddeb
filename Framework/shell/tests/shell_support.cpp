/*
 * Builds the surroundings a shell test runs in and takes them down again. The World constructor
 * clears and fills a folder named after the running test, points the settings and plug-in
 * variables at their places and resets the static state left by the test before. MakeManagers then
 * opens the data folder, and the destructor removes the shell's objects ahead of the managers. The
 * text helpers nest into the two configuration files that WriteConfig stores. The plug-in's
 * defaults, the application object and the log offset are shared by the whole process.
 */
#include "shell_support.h"

#include <shell/CRVServiceMgr.h>
#include <shell/CRVTreeGateway.h>

#include <views/CRVTreeMgr.h>

#include <rvcommon/CRVCommonTarget.h>
#include <rvcommon/CRVCommonTargetMgr.h>
#include <rvcommon/CRVDeviceTypeMgr.h>
#include <rvcommon/CRVSettingsMgr.h>

#include <fd/dynlib.h>
#include <fd/log.h>
#include <fd/paths.h>
#include <fd/testsupport.h>
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include <sys/syscall.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace shell_test {

namespace {

// The value goes in as it is, without escaping, so a "<" or "&" in it would be read as markup.
std::string Element(const std::string& name, const std::string& value) {
  return "<" + name + ">" + value + "</" + name + ">";
}

// Answers the target and settings managers without any user interface: changes are acknowledged
// with 0, and a request to choose a device type gets -19 with the output string left as it was.
class SilentObserver : public IRVTargetObserver {
 public:
  int NotifyTargetChanged(const CRVCommonTarget&, const CRVCommonTarget&, int) override { return 0; }
  int NotifyNameStyleChanged() override { return 0; }
  int SelectUpgradeDeviceType(const qvstd::CQVString&, const qvstd::CQVString&, EUpgradeType,
                              qvstd::CQVString&) override {
    return -19;
  }
};

// Where the running test's records begin in the log (see World).
std::size_t own_log_start = 0;

}  // namespace

// Visibility, function type and target type are the same for each entry; what a test can vary are
// the fields of Plugin.
std::string PluginList(const std::vector<Plugin>& plugins) {
  std::string text = "<?xml version='1.0' encoding='UTF-8'?><ServicePluginList>";
  for (const Plugin& p : plugins)
    text += "<ServicePlugin>" + Element("ServicePluginID", p.id) + Element("ServiceDisplayName", p.name) +
            Element("ServiceFunctionType", "DeviceSetting") + Element("ServiceTargetType", "Device") +
            Element("ServiceVisibility", "Visible") + Element("ServicePriority", p.priority) +
            Element("ServiceFileName", p.file) + Element("ServiceIconFileName", p.icon) + "</ServicePlugin>";
  return text + "</ServicePluginList>";
}

// The children are inserted as raw XML, so the results of Category and Service can be joined with
// "+" and nested.
std::string Classification(const std::string& children) {
  return "<?xml version='1.0' encoding='UTF-8'?><ServiceClassification ServiceClassificationDisplayName='Other'>" +
         children + "</ServiceClassification>";
}

std::string Category(const std::string& name, const std::string& children) {
  return "<Category ServiceClassificationDisplayName='" + name + "'>" + children + "</Category>";
}

std::string Service(const std::string& id) { return "<Service>" + id + "</Service>"; }

World::World() {
  // Every earlier test of this process ran on this thread too: their records
  // end here.
  fd::log::flush();
  // Offset in bytes of the log's end. It is taken after the flush, or late records of an earlier
  // test would land behind it and count as this test's.
  own_log_start = LogText().size();
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // Gives for example "shell/ServiceMgr.SortsByNumericPriority". A World can be made only while a
  // test runs, since there is no current test info otherwise.
  folder = (fs::path(FD_TEST_BINARY_DIR) / "shell" / (std::string(info->test_suite_name()) + "." + info->name()))
               .string();
  // Removes what an earlier run of the same test left behind.
  fs::remove_all(folder);
  data = folder + "/data/";
  install = folder + "/install/";
  fs::create_directories(data + "Target/Device");
  fs::create_directories(install);
  fd::test::write_text(data + "Target/Device/BLRVDeviceType.xml",
                       "<?xml version='1.0' encoding='utf-8' ?><DeviceTypeList><DeviceType><OID>test-product</OID>"
                       "<Name>Test Product</Name><IsSupportKorrin>false</IsSupportKorrin><IsSupportSNMP>true"
                       "</IsSupportSNMP><IsSupportHTTP>true</IsSupportHTTP><CIV>6.3</CIV></DeviceType>"
                       "</DeviceTypeList>");
  fs::create_directories(data + "Plugin/TestService");
  for (const auto& entry : fs::directory_iterator(RV_TEST_SERVICE_DATA))
    fs::copy_file(entry.path(), data + "Plugin/TestService/" + entry.path().filename().string());
  // Each test has settings hives of its own.
  ::setenv("FLEETDESK_ETC", (folder + "/etc").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
  ::setenv("FLEETDESK_PLUGINDIR", PMD_TEST_PLUGIN_DIR, 1);
  // The abort flag and the plug-in's defaults are static and would otherwise carry over from the
  // previous test.
  CRVServiceMgr::ClearStartupAbort();
  Defaults() = TestServiceProbe();
}

// The shell goes first, as its tree and services work with the managers deleted after it. Those
// follow in the reverse order of their making; if MakeManagers was never called, the pointers are
// null and deleting them does nothing.
World::~World() {
  ResetShell();
  delete settings;
  delete targets;
  delete types;
  Defaults() = TestServiceProbe();
}

void World::WriteConfig(const std::string& plugin_list, const std::string& classification) {
  fd::test::write_text(install + CRVTreeGateway::kPluginListFile, plugin_list);
  fd::test::write_text(install + CRVTreeGateway::kClassificationFile, classification);
}

void World::MakeManagers() {
  // Static, so that it outlives the managers, which are given its address.
  static SilentObserver silent;
  const qvstd::CQVString path = data.c_str();
  types = CRVDeviceTypeMgr::GetDeviceTypeMgr(&path);
  targets = CRVCommonTargetMgr::GetTargetMgr(&path, &silent);
  settings = CRVSettingsMgr::GetSettingsMgr(&path, &silent, "");
  // A failed assertion leaves only this function; the calling test goes on.
  ASSERT_EQ(types->GetInitializeState(), NRVResult::kSuccess);
  ASSERT_EQ(targets->GetInitializeState(), NRVResult::kSuccess);
}

std::string World::AddDevice(const char* address) {
  CRVCommonTarget added;
  // "test-product" is the OID in the device type file the constructor writes. The function returns
  // a value and so cannot use ASSERT: after a failure the test goes on with the identifier of an
  // unfilled target.
  EXPECT_EQ(targets->AddTarget(CRVCommonTarget::kDevice, "test-product", address, added), NRVResult::kSuccess);
  return added.GetTargetID().c_str();
}

QApplication& App() {
  // QApplication keeps references to argc and argv, so both have to live as long as the
  // application object.
  static int argc = 1;
  static char name[] = "tleframe_shell_test";
  static char* argv[] = {name, nullptr};
  // Never destroyed: the test library's input devices outlive static
  // objects at exit.
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

TestServiceProbe& Defaults() {
  // The module is opened once, at the first call, and not closed here, so the address inside it
  // stays valid.
  static TestServiceProbe* defaults = [] {
    std::string error;
    fd::dynlib::Handle module = fd::dynlib::open_in(SHELL_PLUGIN_DIR, "rvtestservice", &error);
    EXPECT_NE(module, nullptr) << error;
    auto get = fd::dynlib::function<PFN_TestServiceDefaults>(module, kTestServiceDefaultsName);
    EXPECT_NE(get, nullptr);
    // Stands in when the function is not found, so that callers still get a usable reference after
    // the recorded failure.
    static TestServiceProbe none;
    return get ? get() : &none;
  }();
  return *defaults;
}

std::string LogText() { return fd::test::read_text(fd::paths::log_dir() + "/TasklineEditor.log"); }

std::string OwnLogText() {
  fd::log::flush();
  // A record is recognised by its thread number, for example " [4711] ". Lines without the mark
  // are dropped, including further lines of a record that spans several.
  const std::string mark = " [" + std::to_string(::syscall(SYS_gettid)) + "] ";
  std::string text = LogText();
  // A log that shrank was started afresh: all of it is new.
  if (own_log_start <= text.size()) text.erase(0, own_log_start);
  std::istringstream all(text);
  std::string own, line;
  while (std::getline(all, line))
    if (line.find(mark) != std::string::npos) own += line + '\n';
  return own;
}

void ResetShell() {
  // The gateway goes first, then the tree, and the service manager last, so the services outlast
  // the items that refer to them.
  if (CRVTreeGateway* gateway = CRVTreeGateway::GetInstance()) gateway->destroy();
  CRVTreeMgr::GetInstance()->Destroy();
  CRVServiceMgr::GetInstance()->destroy();
}

}  // namespace shell_test

// The service manager and the tree gateway over the test service plug-in:
// loading and its failures, the tree the two files give, the bundle check,
// ordering, lookups, finalising and the provider handed to the services.
#include "shell_support.h"

#include <shell/CRVServiceMgr.h>
#include <shell/CRVTreeGateway.h>
#include <shell/CRVUIMgr.h>

#include <views/CRVItem.h>
#include <views/CRVServiceItem.h>
#include <views/CRVServiceTargetItem.h>
#include <views/CRVTreeMgr.h>

#include <rvcommon/CRVCommonTarget.h>
#include <rvcommon/CRVCommonTargetMgr.h>
#include <rvcommon/IRVServiceTarget.h>

#include <fd/ui_test_seam.h>
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <QApplication>

#include <memory>
#include <string>

using namespace shell_test;

namespace {

// Start of the plug-in identifier that Load gives its items and that the Gateway tests write into
// both configuration files. Load appends the item's name, so "Beta" gets
// "DeviceSettingJobTemplateBeta".
constexpr const char kJobTemplate[] = "DeviceSettingJobTemplate";

// Fixture with a service manager initialised over a fresh World. No service is loaded at the
// start: a test calls Load or goes through LoadServiceByName itself.
class ServiceMgr : public ::testing::Test {
 protected:
  // The order matters: the application object comes first, World then creates the folders and sets
  // the environment variables, the target managers open the data folder, and only then is the
  // service manager given the install and data paths.
  void SetUp() override {
    App();
    world = std::make_unique<World>();
    world->MakeManagers();
    mgr = CRVServiceMgr::GetInstance();
    mgr->Init(world->install.c_str(), world->data.c_str());
  }
  // Runs ~World, which destroys the service manager and deletes the target managers. The entries
  // in items are still alive then, as they go later with the fixture object, but mgr must not be
  // used after this.
  void TearDown() override { world.reset(); }

  // Loads the test service once per NAME as a registered entry with an
  // item named NAME of priority PRIORITY.
  IRVService* Load(const std::string& name, const std::string& priority = "1") {
    // Each call yields a further service from the same plug-in file, which is how a test gets
    // several services out of one module.
    IRVService* service = mgr->LoadServiceByName("rvtestservice");
    if (!service) return nullptr;
    auto* item = new CRVServiceItem();
    item->SetName(name.c_str());
    item->SetServicePriority(priority.c_str());
    item->SetServicePluginID((std::string(kJobTemplate) + name).c_str());
    item->SetService(service);
    // The fixture owns the item and the manager is handed the plain pointer, so the item has to
    // stay in this list for as long as the manager can look it up.
    items.emplace_back(item);
    mgr->SetServiceItem(item, service);
    return service;
  }
  // An unchecked cast: right only for services that came from rvtestservice, as those of Load do.
  static CTestService* Test(IRVService* service) { return static_cast<CTestService*>(service); }

  std::unique_ptr<World> world;
  CRVServiceMgr* mgr = nullptr;
  // Owns the items made by Load. Tests reach them through the manager's GetServiceItem.
  std::vector<std::unique_ptr<CRVServiceItem>> items;
};

// One way a plug-in can fail to load, and what the manager makes of it.
struct LoadCase {
  // Name as passed to LoadServiceByName, without the "lib" prefix and ".so" suffix of the file on
  // disk.
  const char* file;
  // What the test plug-in's Initialize returns. It matters only for rows whose file gets as far as
  // Initialize.
  int initialize_answer;
  const char* log_line;  // expected in the log; null: loaded
  // Whether the load must also raise the startup abort flag. Of the rows below, only the answer
  // -19 does so; -3 is an ordinary failure.
  bool aborts;
};

// A refused plug-in must leave the service count alone, add exactly one load failure and write its
// log line. A loaded one must take the next free index and receive the manager's provider.
TEST_F(ServiceMgr, LoadsOrRefusesEachPlugin) {
  const LoadCase cases[] = {
      {"rvshell_missing", 0, "Failed to load plugin rvshell_missing", false},
      {"../tests/plugins/rvtestservice", 0, "Failed to load plugin ../tests/plugins/rvtestservice", false},
      {"rvshell_nofactory", 0, "Failed to call CreateRVService() in plugin rvshell_nofactory", false},
      {"rvshell_nullfactory", 0, "Failed to call CreateRVService() in plugin rvshell_nullfactory", false},
      {"rvtestservice", -3, "Failed to initialize plugin rvtestservice", false},
      {"rvtestservice", -19, "Failed to initialize plugin rvtestservice", true},
      {"rvtestservice", 0, nullptr, false},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.initialize_answer));
    // The flag is static and outlasts a single load. Without this the row after -19 would still
    // see the abort of the row before it.
    CRVServiceMgr::ClearStartupAbort();
    // Set before the load, because a new test service takes its knobs from these defaults when it
    // is made.
    Defaults().initialize_answer = c.initialize_answer;
    // Taken per row, so the checks hold whatever earlier rows added. It is also the index a newly
    // loaded service must get: with no services before, GetService(0) is the new one.
    const int before = mgr->GetServiceCount();
    const size_t failures = mgr->GetLoadFailures().size();
    IRVService* service = mgr->LoadServiceByName(c.file);
    EXPECT_EQ(CRVServiceMgr::IsStartupAborted(), c.aborts);
    if (c.log_line) {
      EXPECT_EQ(service, nullptr);
      EXPECT_EQ(mgr->GetServiceCount(), before);
      EXPECT_EQ(mgr->GetLoadFailures().size(), failures + 1);
      EXPECT_NE(LogText().find(c.log_line), std::string::npos);
    } else {
      ASSERT_NE(service, nullptr);
      EXPECT_EQ(mgr->GetService(before), service);
      EXPECT_EQ(service->GetServiceMgrProvider(), mgr->GetServiceMgrProvider());
    }
  }
}

// A plug-in whose factory or Initialize failed stays mapped: whatever it
// set up before failing may still point into its code.
TEST_F(ServiceMgr, FailedPluginStaysLoaded) {
  for (const char* file : {"rvshell_nullfactory", "rvshell_initfails"}) {
    SCOPED_TRACE(file);
    EXPECT_EQ(mgr->LoadServiceByName(file), nullptr);
    const std::string path = std::string(SHELL_PLUGIN_DIR) + "/lib" + file + ".so";
    // RTLD_NOLOAD maps nothing: it gives a handle only if the library is already in the process,
    // so a null here would mean the manager had unloaded it.
    void* mapped = ::dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    EXPECT_NE(mapped, nullptr);
    // A successful dlopen with RTLD_NOLOAD still adds a reference, which is given back here so
    // that the probe does not itself keep the library mapped.
    if (mapped) ::dlclose(mapped);
  }
  EXPECT_NE(LogText().find("Failed to initialize plugin rvshell_initfails"), std::string::npos);
}

// Asks GetInstance again after destroy instead of using mgr, which is stale by then. Without Init
// the load gives null and records no failure, unlike a plug-in that was tried and refused.
TEST_F(ServiceMgr, NothingLoadsBeforeInit) {
  mgr->destroy();
  EXPECT_EQ(CRVServiceMgr::GetInstance()->LoadServiceByName("rvtestservice"), nullptr);
  EXPECT_TRUE(CRVServiceMgr::GetInstance()->GetLoadFailures().empty());
}

// Loaded in the order 10, 9, "x" and expected as "x", 9, 10. A comparison as text would put "10"
// before "9"; a priority that is not a number sorts ahead of both.
TEST_F(ServiceMgr, SortsByNumericPriority) {
  EXPECT_EQ(mgr->SortServices(), nullptr);  // fewer than two
  Load("Ten", "10");
  Load("Nine", "9");
  Load("None", "x");
  // The answer is the item of the service that stands first after sorting, as the last check
  // confirms against index 0.
  CRVServiceItem* first = mgr->SortServices();
  ASSERT_NE(first, nullptr);
  std::vector<qvstd::CQVString> names;
  mgr->GetAllServiceNames(names);
  ASSERT_EQ(names.size(), 3u);
  EXPECT_STREQ(names[0].c_str(), "None");
  EXPECT_STREQ(names[1].c_str(), "Nine");
  EXPECT_STREQ(names[2].c_str(), "Ten");
  EXPECT_EQ(first, mgr->GetServiceItem(mgr->GetService(0)));
}

// Two services come from one plug-in, so both have the service name "TestService" and differ in
// their items: the manager's display names come from the item, while the provider's lookup goes by
// the service's own name.
TEST_F(ServiceMgr, LookupsByNameAndSelection) {
  IRVService* a = Load("Alpha");
  IRVService* b = Load("Beta");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(mgr->GetService(-1), nullptr);
  EXPECT_EQ(mgr->GetService(2), nullptr);
  EXPECT_STREQ(mgr->GetServiceDisplayName(b).c_str(), "Beta");
  // Part of an identifier is enough: "TemplateBe" occurs in "DeviceSettingJobTemplateBeta" but not
  // in the one ending in "Alpha".
  EXPECT_STREQ(mgr->FindServiceDisplayName("TemplateBe").c_str(), "Beta");
  EXPECT_TRUE(mgr->FindServiceDisplayName("Gamma").empty());

  IRVServiceMgrProvider* provider = mgr->GetServiceMgrProvider();
  EXPECT_EQ(provider->GetServiceCount(), 2);
  EXPECT_EQ(provider->GetService("TestService"), a);  // the first of that name
  // The lookup by name distinguishes upper and lower case.
  EXPECT_EQ(provider->GetService("testservice"), nullptr);
  EXPECT_EQ(provider->GetServiceProvider("Nothing"), nullptr);
  EXPECT_EQ(provider->GetServiceProvider(-1), nullptr);
  EXPECT_EQ(provider->GetServiceProvider(1), b->GetServiceProvider());

  EXPECT_EQ(mgr->GetActiveService(), nullptr);
  CRVServiceItem* selected = nullptr;
  // The source captures the variable by reference, so the assignment below changes the active
  // service without setting the source again. A source that answers null gives no active service,
  // just as having no source does.
  mgr->SetSelectedServiceItemSource([&] { return selected; });
  EXPECT_EQ(mgr->GetActiveService(), nullptr);
  selected = mgr->GetServiceItem(b);
  EXPECT_EQ(mgr->GetActiveService(), b);
  EXPECT_FALSE(mgr->IsActiveServiceTallyonData());
  // The answer follows the item's name: the same service was refused as "Beta" one line earlier
  // and is accepted after the rename.
  selected->SetName("Tallyon data service");
  EXPECT_TRUE(mgr->IsActiveServiceTallyonData());
}

// Finalize answers of three services and the lists they give.
struct FinalizeCase {
  // Answers in load order: One, Two, Three.
  int answers[3];
  std::vector<std::string> save_failures;
  std::vector<std::string> disk_full;
  int finalized_third;  // calls of the third service's Finalize
};

// An ordinary failure is noted and the next service is still finalised. The answer -26 ends the
// round: that service and those after it are listed as disk full without being called.
TEST_F(ServiceMgr, FinalizeCollectsFailuresAndStopsAtDiskFull) {
  // In the last row One fails with -1 and goes to the save failures, Two answers -26, and Three
  // joins Two in the disk-full list with its Finalize never called, hence the count 0.
  const FinalizeCase cases[] = {
      {{0, 0, 0}, {}, {}, 1},
      {{-1, -3, 0}, {"One", "Two"}, {}, 1},
      {{-1, -26, 0}, {"One"}, {"Two", "Three"}, 0},
  };
  // Loaded once for all rows. Each service has a probe of its own, so the answers can be set
  // separately and the call counts are cleared for each row.
  CTestService* services[3] = {Test(Load("One")), Test(Load("Two")), Test(Load("Three"))};
  for (const FinalizeCase& c : cases) {
    for (int i = 0; i < 3; ++i) {
      services[i]->Probe().finalize_answer = c.answers[i];
      services[i]->Probe().finalize_calls = 0;
    }
    std::vector<qvstd::CQVString> failures, full;
    const int code = mgr->Finalize(IRVService::kFinalizeModeTemp, failures, full);
    // Any entry in either list makes the result -1, whatever the services' own codes were.
    EXPECT_EQ(code, c.save_failures.empty() && c.disk_full.empty() ? 0 : -1);
    std::vector<std::string> f(failures.begin(), failures.end()), d(full.begin(), full.end());
    EXPECT_EQ(f, c.save_failures);
    EXPECT_EQ(d, c.disk_full);
    EXPECT_EQ(services[2]->Probe().finalize_calls, c.finalized_third);
  }
}

// Replacing an identifier by itself must change nothing, and above all must not delete the target.
// A real replacement moves the device item to the new target and removes the old one from the
// target manager.
TEST_F(ServiceMgr, ReplaceTargetMovesDevicesAndKeepsEqualIdentifiers) {
  const std::string old_id = world->AddDevice("printer-old.example");
  const std::string new_id = world->AddDevice("printer-new.example");
  IRVService* service = Load("Alpha");
  ASSERT_NE(service, nullptr);
  ASSERT_EQ(service->AddServiceTarget(old_id.c_str(), IRVServiceTarget::Other, false), NRVResult::kSuccess);
  CRVServiceItem* item = mgr->GetServiceItem(service);
  // Adding a target to the service gives its item no child yet; this call builds the device items
  // that the search and the replacement work on.
  item->LoadTargetItems();
  ASSERT_EQ(item->GetChildCount(), 1);
  EXPECT_TRUE(mgr->IsTargetUsed(old_id.c_str()));
  std::vector<CRVItem*> same;
  // With null as the service to leave out, the device below Alpha is found as well.
  mgr->FindTargetItemsInOtherServices(nullptr, "printer-old.example", same);
  EXPECT_EQ(same.size(), 1u);

  std::vector<CRVItem*> changed;
  mgr->ReplaceTarget(old_id.c_str(), old_id.c_str(), changed);
  EXPECT_TRUE(changed.empty());
  EXPECT_TRUE(world->targets->IsTargetExist(old_id.c_str()));

  mgr->ReplaceTarget(old_id.c_str(), new_id.c_str(), changed);
  ASSERT_EQ(changed.size(), 1u);
  auto* device = static_cast<CRVServiceTargetItem*>(changed[0]);
  EXPECT_STREQ(device->GetServiceTarget()->GetTargetID().c_str(), new_id.c_str());
  EXPECT_FALSE(world->targets->IsTargetExist(old_id.c_str()));
}

// Adds the UI manager and the tree gateway to the service manager, for tests that build the tree
// from the two files in the install folder.
class Gateway : public ServiceMgr {
 protected:
  // The base set-up must run first: it makes the application object, and the environment and the
  // managers that the import works with.
  void SetUp() override {
    ServiceMgr::SetUp();
    CRVUIMgr::GetInstance()->Init();
    gateway = CRVTreeGateway::GetInstance();
    gateway->Init();
  }
  // Reads what is in the install folder at the time of the call, so a test writes its
  // configuration first.
  bool Import() { return gateway->ImportPropertyTree(world->install.c_str()); }
  CRVItem* Root() { return CRVTreeMgr::GetInstance()->GetTopItem(); }

  CRVTreeGateway* gateway = nullptr;
};

// Three entries meet three fates: the first loads, the second names a file that does not exist and
// keeps an item with a load error, and the third is passed over although its file is the same as
// the first's.
TEST_F(Gateway, BuildsTheTreeAndLoadsThePlugins) {
  world->AddDevice("printer-a.example");
  world->AddDevice("printer-b.example");
  // Makes the loaded service take up the managed devices, which is why its item has two children
  // below. The devices must be added before the import.
  Defaults().add_managed_devices = true;
  world->WriteConfig(
      PluginList({{std::string(kJobTemplate), "Job Template", "1", "rvtestservice"},
                  {std::string(kJobTemplate) + "2", "Broken Templates", "2", "rvshell_gone"},
                  {"OtherService", "Other", "3", "rvtestservice"}}),
      Classification(Category("Settings", Service(kJobTemplate) + Service(std::string(kJobTemplate) + "2") +
                                              Service("OtherService"))));
  // Must exist before the import, since it stands in for the user when the message box about
  // broken services comes up, and keeps the request for the checks at the end.
  fd::ui::BoxAnswerer boxes;
  ASSERT_TRUE(Import());

  CRVItem* root = Root();
  ASSERT_NE(root, nullptr);
  EXPECT_STREQ(root->GetName().c_str(), "Task Line Editor");
  ASSERT_EQ(root->GetChildCount(), 1);
  auto* category = dynamic_cast<CRVCategoryItem*>(root->GetChild(0));
  ASSERT_NE(category, nullptr);
  EXPECT_STREQ(category->GetName().c_str(), "Settings");
  EXPECT_EQ(category->GetImage(), CRVUIMgr::GetInstance()->GetIconIndex(CRVUIMgr::kIconCategory));
  // The skipped plug-in left no item; the broken one stays, marked.
  ASSERT_EQ(category->GetChildCount(), 2);
  auto* loaded = dynamic_cast<CRVServiceItem*>(category->GetChild(0));
  auto* broken = dynamic_cast<CRVServiceItem*>(category->GetChild(1));
  ASSERT_TRUE(loaded && broken);
  EXPECT_STREQ(loaded->GetName().c_str(), "Job Template");
  EXPECT_EQ(loaded->GetLoadError(), 0);
  EXPECT_EQ(loaded->GetChildCount(), 2);
  EXPECT_EQ(mgr->GetServiceItem(loaded->GetService()), loaded);
  EXPECT_EQ(broken->GetLoadError(), 1);
  EXPECT_EQ(broken->GetService(), nullptr);
  EXPECT_EQ(broken->GetImage(), CRVUIMgr::GetInstance()->GetIconIndex(CRVUIMgr::kIconDefaultService));
  EXPECT_GE(loaded->GetImage(), 0);
  // The entry with the load error has an item but no service, so it does not count here.
  EXPECT_EQ(mgr->GetServiceCount(), 1);

  ASSERT_EQ(boxes.requests().size(), 1u);
  EXPECT_EQ(boxes.requests()[0].text,
            "The following service(s) cannot be initialized. \nBroken Templates\nPlease run the installer again to fix "
            "the problem.");
  EXPECT_EQ(boxes.requests()[0].caption, "Task Line Editor");
}

// Inner is removed for being a second level, which leaves Outer without children; Empty had none
// to begin with. Both disappear, yet the import succeeds and the complaints go to the log without
// a message box.
TEST_F(Gateway, NestedCategoryIsRemovedWithItsServices) {
  world->WriteConfig(PluginList({{kJobTemplate, "Job Template"}}),
                     Classification(Category("Outer", Category("Inner", Service(kJobTemplate))) +
                                    Category("Empty", "")));
  fd::ui::BoxAnswerer boxes;
  ASSERT_TRUE(Import());
  EXPECT_EQ(Root()->GetChildCount(), 0);
  // The service below the removed category is gone from the manager too.
  EXPECT_EQ(mgr->GetServiceCount(), 0);
  const std::string log = LogText();
  EXPECT_NE(log.find("Invalid XML configuration file, only 1 Level category node permited"), std::string::npos);
  EXPECT_NE(log.find("XML: No valid service exist in RV Bundle Build Version"), std::string::npos);
  EXPECT_TRUE(boxes.requests().empty());
}

// Both entries use the default plug-in file, so one module gives two services. The log line is a
// complaint only: neither service is dropped and the import succeeds.
TEST_F(Gateway, TwoLoadedServicesAreLoggedAndKept) {
  const std::string second = std::string(kJobTemplate) + "B";
  world->WriteConfig(PluginList({{kJobTemplate, "A"}, {second, "B"}}),
                     Classification(Category("Settings", Service(kJobTemplate) + Service(second))));
  ASSERT_TRUE(Import());
  EXPECT_EQ(mgr->GetServiceCount(), 2);
  EXPECT_EQ(Root()->GetChild(0)->GetChildCount(), 2);
  EXPECT_NE(LogText().find("XML: More than 1 service exist in the RV Bundle Build Version"), std::string::npos);
}

TEST_F(Gateway, RefusedFilesFailTheImport) {
  // An entry with an empty icon file name.
  world->WriteConfig(PluginList({{kJobTemplate, "Job Template", "1", "rvtestservice", ""}}),
                     Classification(Service(kJobTemplate)));
  // An empty icon name refuses the whole import, whereas a plug-in file that cannot be loaded
  // costs only its own entry.
  EXPECT_FALSE(Import());
  // No classification file at all.
  std::remove((world->install + CRVTreeGateway::kClassificationFile).c_str());
  EXPECT_FALSE(Import());
  EXPECT_NE(LogText().find("Failed to load file " + world->install + CRVTreeGateway::kClassificationFile),
            std::string::npos);
}

// The answer -19 fails the import and sets the abort flag, and no message box appears, in contrast
// to the box listing services that merely could not be initialised.
TEST_F(Gateway, RefusingPluginEndsTheBuildSilently) {
  Defaults().initialize_answer = -19;
  world->WriteConfig(PluginList({{kJobTemplate, "Job Template"}}), Classification(Service(kJobTemplate)));
  fd::ui::BoxAnswerer boxes;
  EXPECT_FALSE(Import());
  EXPECT_TRUE(CRVServiceMgr::IsStartupAborted());
  EXPECT_TRUE(boxes.requests().empty());
}

}  // namespace

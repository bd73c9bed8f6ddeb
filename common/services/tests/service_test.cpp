// The service base through the test plug-in: the lifecycle the application
// runs, adding, finding, deleting, copying and pasting service targets, and
// managed-target changes.
#include "service_support.h"

#include <rvcommon/CRVCommonFunctionTarget.h>
#include <rvcommon/CRVCommonServiceProvider.h>
#include <rvcommon/CRVCommonTargetMgr.h>
#include <rvcommon/CRVPropertyMap.h>
#include <rvcommon/CRVServiceTargetList.h>
#include <rvcommon/IRVServiceMgrProvider.h>

#include <fd/testsupport.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using namespace service_test;
using qvstd::CQVString;

namespace {

class MgrProvider : public IRVServiceMgrProvider {
 public:
  int GetServiceCount() override { return 0; }
  IRVServiceProvider* GetServiceProvider(const CQVString&) override { return nullptr; }
  IRVServiceProvider* GetServiceProvider(int) override { return nullptr; }
  IRVService* GetService(const CQVString&) override { return nullptr; }
};

TEST(Service, LifecycleThroughTheModuleAndBackFromTheSavedFile) {
  World world;
  const std::string id = world.AddDevice(kProduct, "10.0.0.1");
  MgrProvider provider;
  {
    LoadedService loaded;
    ASSERT_NE(loaded.service, nullptr);
    EXPECT_EQ(loaded.service->GetServiceName(), "TestService");
    ASSERT_EQ(loaded.Init(world), NRVResult::kSuccess);
    EXPECT_EQ(loaded.service->GetServiceMgrProvider(), nullptr);
    loaded.service->SetServiceMgrProvider(&provider);
    EXPECT_EQ(loaded.service->GetServiceMgrProvider(), &provider);
    EXPECT_EQ(loaded.service->GetEventObserver(), &world.event_observer);
    EXPECT_EQ(loaded.service->GetServiceTargetCount(), 0u);  // no service-target file yet

    IRVServiceTarget* added = nullptr;
    ASSERT_EQ(loaded.service->AddServiceTarget(id.c_str(), IRVServiceTarget::Other, true, added), NRVResult::kSuccess);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(loaded.test()->Probe().get_property_calls, 1);
    EXPECT_EQ(added->GetSourceType(), IRVServiceTarget::Active);
    EXPECT_EQ(added->GetEventObserver(), &world.event_observer);
    EXPECT_EQ(added->GetService(), loaded.service);
    auto* function = dynamic_cast<CRVCommonFunctionTarget*>(added->GetFunctionTarget());
    ASSERT_NE(function, nullptr);
    EXPECT_STREQ(function->GetTargetFunctionName(), "TestFunction");
    EXPECT_EQ(function->GetTargetID(), id.c_str());
    auto* target = loaded.Target(0);
    EXPECT_EQ(StringAt(target, "Root/Name"), "read from device");
    EXPECT_EQ(NumberAt(target, "Root/Port"), 80u);
    EXPECT_EQ(NumberAt(target, "Root/Paper/Width"), 210u);
    EXPECT_TRUE(world.event_observer.updates.empty());  // the base never reports

    EXPECT_EQ(loaded.Finish(IRVService::kFinalizeModeTemp), NRVResult::kSuccess);
  }
  const std::string file = world.ServiceFolder() + "/BLRVServiceTarget.xml";
  ASSERT_TRUE(fs::exists(file));
  // Another reader takes the file as written: root, version, element order,
  // and Paper in the service's own form.
  const std::string script =
      "import sys, xml.etree.ElementTree as E\n"
      "r = E.parse(sys.argv[1]).getroot()\n"
      "t = r.findall('ServiceTarget')\n"
      "print(r.tag, r.get('version'), len(t), [c.tag for c in t[0]], t[0].find('TargetSourceType').text)\n"
      "m = t[0].find('PropertyMap')\n"
      "print([v.find('AttributeValue').text for v in m.iter('PropertyMap') if 'Paper' in v.get('attrInfo')])\n";
  fd::test::write_text(world.folder + "/read.py", script);
  std::string output;
  EXPECT_EQ(fd::test::run({fd::test::find_program("python3"), world.folder + "/read.py", file}, &output), 0);
  EXPECT_EQ(output,
            "ServiceTargetList 3.0.3 1 ['CommonTargetID', 'TargetSourceType', 'PropertyMap'] Active\n['210x297']\n");

  // A new service object reads the targets back from the saved file.
  LoadedService again;
  ASSERT_EQ(again.Init(world), NRVResult::kSuccess);
  ASSERT_EQ(again.service->GetServiceTargetCount(), 1u);
  auto* target = again.Target(0);
  EXPECT_EQ(target->GetTargetID(), id.c_str());
  EXPECT_EQ(target->GetSourceType(), IRVServiceTarget::Active);
  EXPECT_EQ(StringAt(target, "Root/Name"), "read from device");
  EXPECT_EQ(NumberAt(target, "Root/Paper/Height"), 297u);
  EXPECT_EQ(again.test()->Probe().customized_loads, 1);
  EXPECT_EQ(again.test()->Probe().begin_load_versions, std::vector<std::string>{"3.0.3"});
  EXPECT_TRUE(again.test()->Probe().adjusts.empty());  // current data: no upgrade
  EXPECT_EQ(again.service->IsNewPropertyAdded(), 0);
  EXPECT_EQ(again.Finish(IRVService::kFinalizeModeDiscard), NRVResult::kSuccess);
}

}  // namespace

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

// Knows no services and answers null throughout. The lifecycle test needs only its address, to see
// that the service hands back the pointer it was given.
class MgrProvider : public IRVServiceMgrProvider {
 public:
  int GetServiceCount() override { return 0; }
  IRVServiceProvider* GetServiceProvider(const CQVString&) override { return nullptr; }
  IRVServiceProvider* GetServiceProvider(int) override { return nullptr; }
  IRVService* GetService(const CQVString&) override { return nullptr; }
};

// Two service objects work one after the other on the same folder: the first adds a target and
// saves it, the second must find it again. A Python script reads the file in between, so a mistake
// that writing and reading have in common would still show.
TEST(Service, LifecycleThroughTheModuleAndBackFromTheSavedFile) {
  World world;
  const std::string id = world.AddDevice(kProduct, "10.0.0.1");
  // Declared outside the block, like the World, so that it outlives the service that keeps a
  // pointer to it.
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
    // The true asks for the device to be read. The caller says Other, but after a successful read
    // the source is Active, as checked below.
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
    // Only Name was filled by the read; Port 80 and Width 210 are still the defaults of
    // test-product.
    EXPECT_EQ(StringAt(target, "Root/Name"), "read from device");
    EXPECT_EQ(NumberAt(target, "Root/Port"), 80u);
    EXPECT_EQ(NumberAt(target, "Root/Paper/Width"), 210u);
    EXPECT_TRUE(world.event_observer.updates.empty());  // the base never reports

    // This mode saves: the service-target file checked next did not exist when the service
    // started. The service is destroyed and its module closed here, so the second one starts with
    // nothing in hand.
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
  // Width 210 and Height 297, two numbers in the map, are written as the single value 210x297.
  EXPECT_EQ(output,
            "ServiceTargetList 3.0.3 1 ['CommonTargetID', 'TargetSourceType', 'PropertyMap'] Active\n['210x297']\n");

  // A new service object reads the targets back from the saved file.
  LoadedService again;
  ASSERT_EQ(again.Init(world), NRVResult::kSuccess);
  // The count was 0 for the first service over this folder, so the one target here comes from the
  // file.
  ASSERT_EQ(again.service->GetServiceTargetCount(), 1u);
  auto* target = again.Target(0);
  EXPECT_EQ(target->GetTargetID(), id.c_str());
  EXPECT_EQ(target->GetSourceType(), IRVServiceTarget::Active);
  EXPECT_EQ(StringAt(target, "Root/Name"), "read from device");
  // The second half of 210x297, split into its own number again by the plug-in's customised load,
  // which ran once.
  EXPECT_EQ(NumberAt(target, "Root/Paper/Height"), 297u);
  EXPECT_EQ(again.test()->Probe().customized_loads, 1);
  EXPECT_EQ(again.test()->Probe().begin_load_versions, std::vector<std::string>{"3.0.3"});
  EXPECT_TRUE(again.test()->Probe().adjusts.empty());  // current data: no upgrade
  EXPECT_EQ(again.service->IsNewPropertyAdded(), 0);
  EXPECT_EQ(again.Finish(IRVService::kFinalizeModeDiscard), NRVResult::kSuccess);
}

// Follows the list of service targets from empty to two and back to empty, through the service
// itself and through its provider view.
TEST(Service, AddFindDeleteAndTheProviderView) {
  World world;
  const std::string a = world.AddDevice(kProduct, "10.0.0.1");
  const std::string b = world.AddDevice(kProductOne, "10.0.0.2");
  const std::string slow = world.AddDevice(kSlow, "10.0.0.3");
  LoadedService loaded;
  ASSERT_EQ(loaded.Init(world), NRVResult::kSuccess);
  IRVService* service = loaded.service;
  IRVServiceTarget* out = nullptr;
  struct Row {
    std::string id;
    bool read;
    // What the plug-in answers when asked to read the device; it matters only in the row where
    // read is true.
    int get_property_answer;
    NRVResult::ECode expected;
  };
  // The rows build on each other: the second is refused only because the first has added the same
  // target.
  const Row rows[] = {
      {a, false, 0, NRVResult::kSuccess},
      {a, false, 0, NRVResult::kAlreadyExists},              // the same managed target twice
      {slow, false, 0, NRVResult::kNotSupported},           // a type the service does not support
      {"D-unknown", false, 0, NRVResult::kNotFound},        // the target manager's answer
      {b, true, -1, NRVResult::kAttributeReadFailed},       // added, but the device was not read
  };
  for (const Row& row : rows) {
    loaded.test()->Probe().get_property_answer = row.get_property_answer;
    EXPECT_EQ(service->AddServiceTarget(row.id.c_str(), IRVServiceTarget::Active, row.read), row.expected) << row.id;
  }
  // Of five attempts a and b remain. The failed read was reported, but b was not taken out again.
  ASSERT_EQ(service->GetServiceTargetCount(), 2u);
  EXPECT_EQ(loaded.Target(1)->GetTargetID(), b.c_str());
  // test-product.1 has the fallback's port; test-product would have given 80.
  EXPECT_EQ(NumberAt(loaded.Target(1), "Root/Port"), 8080u);  // the fallback defaults
  EXPECT_TRUE(service->IsDeviceTypeSupported(""));
  // Sharing the prefix with a supported type is not enough: test-product.2 is not in the
  // device-type file.
  EXPECT_FALSE(service->IsDeviceTypeSupported("test-product.2"));

  ASSERT_EQ(service->FindServiceTarget(b.c_str(), out), NRVResult::kSuccess);
  EXPECT_EQ(out, static_cast<IRVServiceTarget*>(loaded.Target(1)));
  // The list goes in with the second target entered twice. If the call appended, there would be
  // four items with the second target in front; two items with the first target in front show that
  // it replaces the contents.
  CRVServiceTargetList list;
  list.Append(out);
  list.Append(out);
  EXPECT_EQ(service->GetServiceTargetList(list), NRVResult::kSuccess);
  EXPECT_EQ(list.GetItemCount(), 2u);
  EXPECT_EQ(list.GetItem(0), static_cast<IRVServiceTarget*>(loaded.Target(0)));

  IRVServiceProvider* view = service->GetServiceProvider();
  ASSERT_NE(view, nullptr);
  // The same view comes back each time, so it is not a new object for the caller to delete.
  EXPECT_EQ(service->GetServiceProvider(), view);
  EXPECT_EQ(view->GetServiceName(), "TestService");
  EXPECT_EQ(view->GetServiceTargetCount(), 2u);
  // A start value that is not null, so the null found afterwards must have been written by the
  // call. The pointer is never followed.
  IRVServiceTargetProvider* target_view = reinterpret_cast<IRVServiceTargetProvider*>(1);
  EXPECT_EQ(view->GetServiceTarget(1u, target_view), NRVResult::kSuccess);
  EXPECT_EQ(target_view, nullptr);  // the base service target offers none
  // With two targets the valid indexes are 0 and 1, so 2 is the first one out of range.
  EXPECT_EQ(view->GetServiceTarget(2u, target_view), NRVResult::kInvalidArgument);
  EXPECT_EQ(view->GetServiceTarget(CQVString("D-unknown"), target_view), NRVResult::kNotFound);

  EXPECT_EQ(service->DeleteServiceTarget(2u), NRVResult::kInvalidArgument);
  EXPECT_EQ(service->DeleteServiceTarget(CQVString("D-unknown")), NRVResult::kNotFound);
  // The cast picks the pointer form among the overloads that take an index, an ID or a pointer.
  EXPECT_EQ(service->DeleteServiceTarget(static_cast<IRVServiceTarget*>(nullptr)), NRVResult::kInvalidArgument);
  EXPECT_EQ(service->DeleteServiceTarget(out), NRVResult::kSuccess);
  EXPECT_EQ(service->DeleteServiceTarget(out), NRVResult::kNotFound);  // no longer in the list
  // Deleting by ID does not depend on positions, which may shift once another target has gone.
  EXPECT_EQ(service->DeleteServiceTarget(CQVString(a.c_str())), NRVResult::kSuccess);
  EXPECT_EQ(service->GetServiceTargetCount(), 0u);
  EXPECT_EQ(world.targets->GetTargetCount(), 3u);  // managed targets are left alone
}

// One copy is pasted three times: to an unknown ID, to a managed target that is free and to one
// that is taken. The copy must come through each paste usable for the next.
TEST(Service, CopyAndPaste) {
  World world;
  const std::string a = world.AddDevice(kProduct, "10.0.0.1");
  const std::string other = world.AddDevice(kProduct, "10.0.0.2");
  LoadedService loaded;
  ASSERT_EQ(loaded.Init(world), NRVResult::kSuccess);
  IRVService* service = loaded.service;
  IRVServiceTarget* source = nullptr;
  ASSERT_EQ(service->AddServiceTarget(a.c_str(), IRVServiceTarget::Active, false, source), NRVResult::kSuccess);
  CRVPropertyMap* name = loaded.Target(0)->GetPropertyMap()->getNodeByPath("Root/Name");
  // Left pending on purpose: the copy has to carry the edit along still pending, and the paste has
  // to accept it.
  name->getPropertyMapString()->setValueAndMaintenanceState("edited");  // a pending edit

  IRVServiceTarget* copy = nullptr;
  EXPECT_EQ(service->CopyServiceTarget(nullptr, copy), NRVResult::kInvalidArgument);
  ASSERT_EQ(service->CopyServiceTarget(source, copy), NRVResult::kSuccess);
  EXPECT_EQ(service->GetServiceTargetCount(), 1u);  // the copy belongs to the caller
  EXPECT_EQ(copy->GetTargetID(), a.c_str());
  EXPECT_EQ(copy->GetSourceType(), IRVServiceTarget::Active);
  EXPECT_EQ(copy->GetEditStatus(), CRVDisplayPropertyMap::TemporarilyModified);

  // An unknown target ID: a new managed target of the service's kind with an
  // empty address; the pending edit is accepted, the source is Other.
  IRVServiceTarget* pasted = nullptr;
  ASSERT_EQ(service->PasteServiceTarget(copy, kProduct, "D-unknown", pasted), NRVResult::kSuccess);
  EXPECT_EQ(service->GetServiceTargetCount(), 2u);
  CRVCommonTarget made;
  ASSERT_EQ(world.targets->GetTargetByID(pasted->GetTargetID(), made), NRVResult::kSuccess);
  EXPECT_EQ(made.GetAddress(), "");
  EXPECT_EQ(made.GetDeviceType(), kProduct);
  EXPECT_EQ(made.GetTargetType(), CRVCommonTarget::kDevice);
  // The copy was Active, but pasted values were not read from the device they now belong to.
  EXPECT_EQ(pasted->GetSourceType(), IRVServiceTarget::Other);
  EXPECT_EQ(pasted->GetEditStatus(), CRVDisplayPropertyMap::Origin);
  EXPECT_EQ(StringAt(loaded.Target(1), "Root/Name"), "edited");
  ASSERT_EQ(loaded.test()->Probe().adjusts.size(), 1u);
  // A paste reports operation 3 to the plug-in.
  EXPECT_EQ(loaded.test()->Probe().adjusts[0].operation, 3);

  // An existing managed target without a service target takes the paste;
  // one that already has a service target refuses a second (-17) and nothing
  // is added, neither managed target nor service target.
  ASSERT_EQ(service->PasteServiceTarget(copy, kProduct, other.c_str(), pasted), NRVResult::kSuccess);
  EXPECT_EQ(pasted->GetTargetID(), other.c_str());
  EXPECT_EQ(service->PasteServiceTarget(copy, kProduct, a.c_str(), pasted), NRVResult::kAlreadyExists);
  // The original on a, the paste onto the newly made managed target and the paste onto other make
  // three; the refused one adds nothing.
  EXPECT_EQ(service->GetServiceTargetCount(), 3u);
  // The two devices added at the start and the one made for D-unknown.
  EXPECT_EQ(world.targets->GetTargetCount(), 3u);
  // The copy was never in the service's list, so the test must release it itself, and must do so
  // while the module is still loaded.
  copy->destroy();
}

// Here the changes go through the target manager, unlike in the service-target tests: SetTarget
// calls the World's observer, which passes the old and new target to the service and keeps its
// answer.
TEST(Service, ManagedTargetChangesReachTheService) {
  World world;
  const std::string a = world.AddDevice(kProduct, "10.0.0.1");
  const std::string b = world.AddDevice(kProduct, "10.0.0.2");
  LoadedService loaded;
  ASSERT_EQ(loaded.Init(world), NRVResult::kSuccess);
  ASSERT_EQ(loaded.service->AddServiceTarget(a.c_str(), IRVServiceTarget::Active, false), NRVResult::kSuccess);
  ASSERT_EQ(loaded.service->AddServiceTarget(b.c_str(), IRVServiceTarget::Active, false), NRVResult::kSuccess);
  CRVCommonServiceTarget* first = loaded.Target(0);
  first->GetPropertyMap()->getNodeByPath("Root/Name")->getPropertyMapString()->setValueAndMaintenanceState("x");

  // The address alone: the service target accepts its pending edits and its
  // values no longer count as read from the device.
  CRVCommonTarget changed;
  // Fetches a copy; nothing changes until SetTarget hands it back.
  ASSERT_EQ(world.targets->GetTargetByID(a.c_str(), changed), NRVResult::kSuccess);
  changed.SetAddress("10.0.0.9");
  ASSERT_EQ(world.targets->SetTarget(changed, 0), NRVResult::kSuccess);
  // One service is registered and one change was made, so there is one answer, 0.
  EXPECT_EQ(world.target_observer.answers, std::vector<int>{0});
  EXPECT_EQ(first->GetEditStatus(), CRVDisplayPropertyMap::Origin);
  EXPECT_EQ(first->GetSourceType(), IRVServiceTarget::Other);
  EXPECT_EQ(StringAt(first, "Root/Name"), "x");

  // A device type the service does not support: -24 and the target is gone.
  ASSERT_EQ(world.targets->GetTargetByID(b.c_str(), changed), NRVResult::kSuccess);
  changed.SetDeviceType(kSlow);
  // Still succeeds although the service drops its target: the observer records the service's
  // answer and itself returns 0.
  ASSERT_EQ(world.targets->SetTarget(changed, 0), NRVResult::kSuccess);
  // The answers add up over the test: the 0 is from the address change, the second entry from this
  // one.
  EXPECT_EQ(world.target_observer.answers, (std::vector<int>{0, NRVResult::kDeviceTypeDropped}));
  IRVServiceTarget* out = nullptr;
  EXPECT_EQ(loaded.service->FindServiceTarget(b.c_str(), out), NRVResult::kNotFound);
  // Only the service target of a is left; the type change of b did not touch it.
  EXPECT_EQ(loaded.service->GetServiceTargetCount(), 1u);
}

}  // namespace

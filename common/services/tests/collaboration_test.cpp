// The collaboration service: made only with a data path, its targets kept
// in step with the target manager, and its store's update, look-up and
// removal rules.
#include "service_support.h"

#include <rvcommon/CRVCollaborationService.h>
#include <rvcommon/CRVCommonTargetMgr.h>
#include <rvcommon/CRVPropertyMap.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace fs = std::filesystem;
using qvstd::CQVString;
using service_test::World;

namespace {

// The result these tests expect when a node's type does not fit the source or the operation, such
// as a Boolean written into a String or RemoveList on a String.
constexpr int kTypeMismatch = -7;

// A world whose data folder also holds the collaboration service's files.
class Collaboration : public ::testing::Test {
 protected:
  // Runs before any test body, so the service's files are in place when Create() is first called.
  // copy_file is used without an overwrite option and throws if the target exists, so each World
  // must start with a folder that does not hold these files yet.
  void SetUp() override {
    const std::string folder = world.folder + "/Plugin/DeviceCollaborationService";
    fs::create_directories(folder);
    for (const auto& entry : fs::directory_iterator(RV_COLLABORATION_DATA))
      fs::copy_file(entry.path(), folder + "/" + entry.path().filename().string());
  }
  // The service is shared by the whole program and was given the address of world.event_observer.
  // It must go before the fixture's world does, and must not leak into the next test. The call
  // with an empty path only looks the service up, so a test that never made one passes through
  // here without making it.
  void TearDown() override {
    if (CRVCollaborationService* service = CRVCollaborationService::GetCollaborationService("", nullptr))
      service->destroy();
  }

  CRVCollaborationService* Create() {
    return CRVCollaborationService::GetCollaborationService(world.folder.c_str(), &world.event_observer);
  }
  // A service and the store of one managed device.
  CRVCollaborationServiceTarget* Store() {
    // The service has to exist before AddDevice, because a device added earlier gets no store. The
    // check is an EXPECT since a function that returns a value cannot use ASSERT, so callers test
    // the returned pointer themselves.
    EXPECT_NE(Create(), nullptr);
    id = world.AddDevice(service_test::kProduct, "192.0.2.10");
    return CRVCollaborationService::GetCollaborationServiceTarget(id.c_str());
  }

  World world;
  // Set only by Store(), to the ID of the device it added last; it is empty until then.
  std::string id;
};

std::unique_ptr<CRVPropertyMapListOrStruct> Host(const char* address, unsigned port) {
  auto host = std::make_unique<CRVPropertyMapListOrStruct>(CRVPropertyMap::Structure, "Host");
  host->append(new CRVPropertyMapString("Address", address));
  host->append(new CRVPropertyMapNumberUnsigned("Port", port));
  return host;
}

std::unique_ptr<CRVPropertyMapListOrStruct> Hosts(std::initializer_list<std::pair<const char*, unsigned>> rows) {
  auto list = std::make_unique<CRVPropertyMapListOrStruct>(CRVPropertyMap::List, "Hosts");
  // release() passes each finished host to the list as a raw pointer, so the unique_ptr must not
  // free it as well.
  for (const auto& [address, port] : rows) list->append(Host(address, port).release());
  return list;
}

// "address:port,..." of the stored list at PATH.
std::string Listed(CRVCollaborationServiceTarget* store, const char* path) {
  CRVPropertyMap* node = nullptr;
  if (store->Retrieve(path, &node) != 0 || !node || !node->getPropertyMapListOrStruct()) return "<none>";
  CRVPropertyMapListOrStruct* list = node->getPropertyMapListOrStruct();
  std::string text;
  for (unsigned i = 0; i < list->count(); ++i) {
    // Works only for lists of Structures shaped like those from Host(): the results of find() are
    // used unchecked, so an item without Address or Port would crash the test.
    auto* item = (*list)[i]->getPropertyMapListOrStruct();
    // Testing the text instead of the index is enough, as each item adds at least a colon.
    if (!text.empty()) text += ",";
    text += std::string(item->find("Address")->getPropertyMapString()->getValue().c_str()) + ":" +
            std::to_string(item->find("Port")->getPropertyMapNumberUnsigned()->getValue());
  }
  return text;
}

TEST_F(Collaboration, MadeOnlyWithADataPathAndFollowsTheTargetManager) {
  // Without the service, managed targets are added and deleted all the same.
  const std::string before = world.AddDevice(service_test::kProduct, "192.0.2.1");
  // An empty path with no observer is the look-up form. It gives null while no service exists and,
  // further down, the very service that Create() returned.
  EXPECT_EQ(CRVCollaborationService::GetCollaborationService("", nullptr), nullptr);
  EXPECT_EQ(CRVCollaborationService::GetCollaborationServiceTarget(before.c_str()), nullptr);
  EXPECT_EQ(CRVCollaborationService::GetCollaborationService("C", &world.event_observer), nullptr);
  // The refused attempt just above must not leave a half-made service behind for a later look-up
  // to find.
  EXPECT_EQ(CRVCollaborationService::GetCollaborationService("", nullptr), nullptr);

  CRVCollaborationService* service = Create();
  ASSERT_NE(service, nullptr);
  EXPECT_EQ(CRVCollaborationService::GetCollaborationService("", nullptr), service);
  EXPECT_EQ(service->GetServiceName(), "DeviceCollaborationService");
  EXPECT_EQ(service->GetServiceTargetType(), IRVService::kServiceTargetDevice);
  IRVServiceTarget* out = nullptr;
  EXPECT_EQ(service->CopyServiceTarget(nullptr, out), NRVResult::kNotSupported);
  EXPECT_EQ(service->PasteServiceTarget(nullptr, out), NRVResult::kNotSupported);

  // The target manager makes a store for each device it adds and drops it
  // with the device; one added before the service has none.
  const std::string added = world.AddDevice(service_test::kProductOne, "192.0.2.2");
  CRVCollaborationServiceTarget* store = CRVCollaborationService::GetCollaborationServiceTarget(added.c_str());
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(CRVCollaborationService::GetCollaborationServiceTarget(""), nullptr);
  // Two devices are managed at this point, but only the one added after Create() is counted.
  EXPECT_EQ(service->GetServiceTargetCount(), 1u);
  // Deleting a device that never had a store must succeed too, so the service may not turn a
  // missing store into a failure.
  EXPECT_EQ(world.targets->DeleteTarget(before.c_str()), NRVResult::kSuccess);
  EXPECT_EQ(world.targets->DeleteTarget(added.c_str()), NRVResult::kSuccess);
  EXPECT_EQ(CRVCollaborationService::GetCollaborationServiceTarget(added.c_str()), nullptr);
  EXPECT_EQ(service->GetServiceTargetCount(), 0u);

  // Its function target runs nothing and carries the target's ID.
  store = Store();
  ASSERT_NE(store, nullptr);
  auto* function = dynamic_cast<CRVCollaborationFunctionTarget*>(store->GetFunctionTarget());
  ASSERT_NE(function, nullptr);
  EXPECT_STREQ(function->GetTargetFunctionName(), "CollaborationFunctionTarget");
  EXPECT_EQ(function->GetTargetID(), id.c_str());

  // The store is saved and read back like any service's targets.
  CRVPropertyMapString name("Name", "front desk");
  ASSERT_EQ(store->Update("Name", &name, "", 0), 0);
  // Must come before destroy(): the value checked at the end can only reach the second service
  // through what is saved here.
  EXPECT_EQ(service->Finalize(IRVService::kFinalizeModeTemp), NRVResult::kSuccess);
  // Both service and store are fetched again after this call, since the old pointers no longer
  // refer to live objects.
  service->destroy();
  service = Create();
  ASSERT_NE(service, nullptr);
  // This device was added before the second service was made, yet it has a store. It comes from
  // the saved data, not from the target manager announcing a new device.
  store = CRVCollaborationService::GetCollaborationServiceTarget(id.c_str());
  ASSERT_NE(store, nullptr);
  CRVPropertyMap* node = nullptr;
  ASSERT_EQ(store->Retrieve("Name", &node), 0);
  EXPECT_EQ(node->getPropertyMapString()->getValue(), "front desk");
}

TEST_F(Collaboration, AddressingAndValueUpdates) {
  CRVCollaborationServiceTarget* store = Store();
  ASSERT_NE(store, nullptr);
  CRVPropertyMapString text("Name", "lobby");
  // The origin, state, privilege and setting result are all set on the source so that the checks
  // after the table can tell which of them an update carries over: value, origin and state are
  // copied, privilege and setting result are not.
  text.setValueOrigin("hall");
  text.setState(CRVPropertyMap::TemporarilyModified);
  text.setPrivilege(CRVPropertyMap::ReadOnly);
  text.setSettingResult(CRVPropertyMap::SettingFailed);
  // Carries the same name as the stored String, so the refusal can only come from the type.
  CRVPropertyMapBool flag("Name", true);
  CRVPropertyMapListOrStruct hosts(CRVPropertyMap::List, "Hosts");

  struct Row {
    const char* what;
    const char* path;
    CRVPropertyMap* node;
    int rc;
  } rows[] = {
      {"no such node", "Nowhere", &text, NRVResult::kNotFound},
      {"empty path", "", &text, NRVResult::kInvalidArgument},
      {"null source", "Name", nullptr, NRVResult::kInvalidArgument},
      {"Boolean into a String", "Name", &flag, kTypeMismatch},
      {"List without key path or replacement", "Hosts", &hosts, NRVResult::kInvalidArgument},
      {"String", "Name", &text, NRVResult::kSuccess},
  };
  // Retrieve hands out the store's own node and not a copy. That is why stored, fetched before any
  // update, shows "lobby" afterwards.
  CRVPropertyMap* node = nullptr;
  ASSERT_EQ(store->Retrieve("Name", &node), 0);
  auto* stored = node->getPropertyMapString();
  // Taken before the updates, as these two must still have their old values at the end.
  const auto privilege = stored->getPrivilege();
  const auto setting_result = stored->getSettingResult();
  // The rows share one store and run in order. The only successful update is last, and the checks
  // below describe the state it leaves.
  for (const Row& row : rows) EXPECT_EQ(store->Update(row.path, row.node, "", 0), row.rc) << row.what;

  EXPECT_EQ(stored->getValue(), "lobby");
  EXPECT_EQ(stored->getValueOrigin(), "hall");
  EXPECT_EQ(stored->getState(), CRVPropertyMap::TemporarilyModified);
  EXPECT_EQ(stored->getPrivilege(), privilege);
  EXPECT_EQ(stored->getSettingResult(), setting_result);
  // Retrieve follows the same addressing rules as Update: an empty path is an invalid argument, an
  // unknown one is not found.
  EXPECT_EQ(store->Retrieve("", &node), NRVResult::kInvalidArgument);
  EXPECT_EQ(store->Retrieve("Nowhere", &node), NRVResult::kNotFound);

  // Removal needs a List.
  EXPECT_EQ(store->RemoveList("Name"), kTypeMismatch);
  EXPECT_EQ(store->RemoveItem("Name", &text, "Address"), kTypeMismatch);
  EXPECT_EQ(store->RemoveItem("Name", &text), kTypeMismatch);
  EXPECT_EQ(store->RemoveList("Hosts"), NRVResult::kSuccess);  // already empty
}

TEST_F(Collaboration, ListsByKeyAndByReplacement) {
  CRVCollaborationServiceTarget* store = Store();
  ASSERT_NE(store, nullptr);

  // Replacement rebuilds the list from the item defaults, Deleted items too.
  auto source = Hosts({{"10.0.0.1", 80}, {"10.0.0.2", 443}});
  (*source)[1]->setState(CRVPropertyMap::Deleted);
  // The last argument asks for replacement, and with it the key path may be empty.
  ASSERT_EQ(store->Update("Hosts", source.get(), "", 1), 0);
  EXPECT_EQ(Listed(store, "Hosts"), "10.0.0.1:80,10.0.0.2:443");

  // Without replacement each item is updated through its key, or appended.
  auto changes = Hosts({{"10.0.0.2", 8443}, {"10.0.0.3", 21}});
  ASSERT_EQ(store->Update("Hosts", changes.get(), "Address", 0), 0);
  EXPECT_EQ(Listed(store, "Hosts"), "10.0.0.1:80,10.0.0.2:8443,10.0.0.3:21");

  auto missing = Host("10.0.0.9", 1);
  // For UpdateItem the last argument decides what happens when no item has the key: 0 reports not
  // found, 1 appends the item. An empty key path is refused even with 1.
  EXPECT_EQ(store->UpdateItem("Hosts", missing.get(), "Address", 0), NRVResult::kNotFound);
  EXPECT_EQ(store->UpdateItem("Hosts", missing.get(), "", 1), NRVResult::kInvalidArgument);
  ASSERT_EQ(store->UpdateItem("Hosts", missing.get(), "Address", 1), 0);
  auto changed = Host("10.0.0.1", 631);
  ASSERT_EQ(store->UpdateItem("Hosts", changed.get(), "Address", 0), 0);
  EXPECT_EQ(Listed(store, "Hosts"), "10.0.0.1:631,10.0.0.2:8443,10.0.0.3:21,10.0.0.9:1");

  // Removal by key member, and by a member given alone.
  auto gone = Host("10.0.0.2", 0);
  EXPECT_EQ(store->RemoveItem("Hosts", gone.get(), "Address"), 0);
  EXPECT_EQ(store->RemoveItem("Hosts", gone.get(), "Address"), NRVResult::kNotFound);
  CRVPropertyMapNumberUnsigned port("Port", 21);
  // Without a key path the node itself is the member to match: Port 21 finds and removes 10.0.0.3.
  EXPECT_EQ(store->RemoveItem("Hosts", &port), 0);
  CRVPropertyMapString other("Other", "x");
  EXPECT_EQ(store->RemoveItem("Hosts", &other), NRVResult::kFailed);  // no such member
  EXPECT_EQ(Listed(store, "Hosts"), "10.0.0.1:631,10.0.0.9:1");

  // A Structure's List member is rebuilt from the item defaults like a List
  // value, Deleted items skipped.
  CRVPropertyMapListOrStruct site(CRVPropertyMap::Structure, "Site");
  site.append(new CRVPropertyMapString("Label", "annex"));
  auto site_hosts = Hosts({{"10.1.0.1", 80}, {"10.1.0.2", 81}});
  (*site_hosts)[0]->setState(CRVPropertyMap::Deleted);
  // Ownership moves to site here and site_hosts is empty afterwards, so the item's state has to be
  // set before this line.
  site.append(site_hosts.release());
  ASSERT_EQ(store->Update("Site", &site, "", 0), 0);
  CRVPropertyMap* stored_site = nullptr;
  ASSERT_EQ(store->Retrieve("Site", &stored_site), 0);
  auto* members = stored_site->getPropertyMapListOrStruct();
  EXPECT_EQ(members->find("Label")->getPropertyMapString()->getValue(), "annex");
  auto* kept = members->find("Hosts")->getPropertyMapListOrStruct();
  ASSERT_EQ(kept->count(), 1u);
  EXPECT_EQ((*kept)[0]->getPropertyMapListOrStruct()->find("Address")->getPropertyMapString()->getValue(),
            "10.1.0.2");

  EXPECT_EQ(store->RemoveList("Hosts"), 0);
  EXPECT_EQ(Listed(store, "Hosts"), "");
}

TEST_F(Collaboration, ScalarItemsCompareByValue) {
  CRVCollaborationServiceTarget* store = Store();
  ASSERT_NE(store, nullptr);
  auto blobs = std::make_unique<CRVPropertyMapListOrStruct>(CRVPropertyMap::List, "Blobs");
  blobs->append(new CRVPropertyMapBinary("Blob", BinaryTag{3, "AQID"}));
  blobs->append(new CRVPropertyMapBinary("Blob", BinaryTag{4, "BBBB"}));
  ASSERT_EQ(store->Update("Blobs", blobs.get(), "", 1), 0);

  // Binary items are the same when their texts are, whatever the length.
  CRVPropertyMapBinary same("Blob", BinaryTag{99, "AQID"});
  // Holds the same text as the first blob, so only its type can make the removal fail.
  CRVPropertyMapString text("Blob", "AQID");
  EXPECT_EQ(store->RemoveItem("Blobs", &text, "any"), kTypeMismatch);  // an item of another type
  // Scalar items have no members, so the key path names nothing and the whole value is compared.
  // The lengths 3 and 99 differ, but the item is still removed.
  EXPECT_EQ(store->RemoveItem("Blobs", &same, "any"), 0);
  CRVPropertyMap* node = nullptr;
  ASSERT_EQ(store->Retrieve("Blobs", &node), 0);
  auto* left = node->getPropertyMapListOrStruct();
  ASSERT_EQ(left->count(), 1u);
  EXPECT_EQ((*left)[0]->getPropertyMapBinary()->getValue().data, "BBBB");
}

}  // namespace

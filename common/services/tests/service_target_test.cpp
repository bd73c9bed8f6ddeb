// The service-target base through the test plug-in's targets: carrying
// values over onto new defaults, device-type and address changes, upgrades,
// the display tree and the managed target's facts.
#include "service_support.h"

#include <rvcommon/CRVCommonTargetMgr.h>
#include <rvcommon/CRVDefaultPropertyMgr.h>
#include <rvcommon/CRVDisplayPropertyMap.h>
#include <rvcommon/CRVPropertyMap.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace service_test;
using qvstd::CQVString;
using PM = CRVPropertyMap;
using LS = CRVPropertyMapListOrStruct;

namespace {

// The tests put only the root into a unique_ptr; the children are left to their parent.
LS* Struct(const char* name, std::initializer_list<PM*> children) {
  auto* node = new LS(PM::Structure, name);
  for (PM* child : children) node->append(child);
  return node;
}

// Items may share a name. A path then tells them apart by a number that starts at 1, as in
// Root/Hosts/Host#2.
LS* List(const char* name, std::initializer_list<PM*> items) {
  auto* node = new LS(PM::List, name);
  for (PM* item : items) node->append(item);
  return node;
}

PM* Text(const char* name, const char* value) { return new CRVPropertyMapString(name, value); }
PM* Number(const char* name, unsigned value) { return new CRVPropertyMapNumberUnsigned(name, value); }

// A list item marked for deletion, as an edit marks it: the item and all below.
PM* Deleted(LS* item) {
  // The state must reach the leaves as well: a row below reads it at Host#2/Address, not at the
  // item.
  item->setAllNodeState(PM::Deleted);
  return item;
}

// A text leaf with its value, origin value and state.
PM* Edited(const char* name, const char* value, const char* origin, PM::EStateType state) {
  // The constructor gets the origin value and setValue then changes only the current one, which
  // leaves the two different. The state is set last, so that it is the one that stands.
  auto* node = new CRVPropertyMapString(name, origin);
  node->setValue(value);
  node->setState(state);
  return node;
}

// A missing node and a node that is no text or number give bracketed words, so a failing row shows
// whether the path was wrong or the type was.
std::string Value(PM* root, const char* path) {
  PM* node = root->getNodeByPath(path);
  if (!node) return "(none)";
  if (auto* text = node->getPropertyMapString()) return text->getValue().c_str();
  if (auto* number = node->getPropertyMapNumberUnsigned()) return std::to_string(number->getValue());
  return "(" + std::to_string(node->getType()) + ")";
}

// Gives each test its own World and service with one service target, for a test-product device at
// 10.0.0.1. The target starts from the defaults with source Active, so a test can tell when a
// change turns the source into Other.
class Fixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // Stands in SetUp and not in a constructor, because a fatal failure here keeps the test body
    // from running with a null target.
    ASSERT_EQ(loaded.Init(world), NRVResult::kSuccess);
    id = world.AddDevice(kProduct, "10.0.0.1");
    // The false leaves the device unread, so the map holds the defaults alone.
    ASSERT_EQ(loaded.service->AddServiceTarget(id.c_str(), IRVServiceTarget::Active, false), NRVResult::kSuccess);
    target = loaded.Target(0);
  }
  // Returns a copy. The tests change such copies and hand them to the target as the old and new
  // state, without going through the target manager.
  CRVCommonTarget Managed() {
    CRVCommonTarget out;
    EXPECT_EQ(world.targets->GetTargetByID(id.c_str(), out), NRVResult::kSuccess);
    return out;
  }
  // Sets value and origin value alike, so the text looks stored and not like a pending edit. PATH
  // must name an existing text leaf; nothing here checks for null.
  void SetText(const char* path, const char* value) {
    auto* node = target->GetPropertyMap()->getNodeByPath(path)->getPropertyMapString();
    node->setValue(value);
    node->setValueOrigin(value);
  }

  // The order of these members matters: they are destroyed from the bottom up, so loaded goes
  // while world, whose observer list it edits, still exists.
  World world;
  LoadedService loaded;
  std::string id;
  CRVCommonServiceTarget* target = nullptr;
};

// Lays a source tree over a destination tree of defaults, one row per rule. In the first row the
// source has A but no B: A becomes "s", B keeps its 5, and the counter ends at 1 for the one
// attribute that was missing.
TEST_F(Fixture, AssignValueToDefault) {
  struct Row {
    const char* what;
    // Functions and not ready trees, so that each row builds its own pair just before use.
    std::function<PM*()> destination, source;
    const char* limitation;  // path in the destination, "" none
    // enter_limitation asks for values inside the limitation to be carried over too; the last two
    // rows show that this works for Root/Paper but leaves Root/Lim at its default. keep_state
    // decides whether pending edits and Deleted items survive.
    int enter_limitation, keep_state;
    NRVResult::ECode expected;
    // Attributes the source did not supply. An extra one in the source does not count, while one
    // of another type does. -1 means the call failed without writing the counter.
    int counter;
    std::vector<std::pair<const char*, std::string>> values;  // path, value after
    // Further checks on the destination, for what a path and a text cannot express; null when
    // there are none.
    std::function<void(PM*)> more;
  };
  const Row rows[] = {
      {"missing attribute keeps its default", [] { return Struct("Root", {Text("A", "d"), Number("B", 5)}); },
       [] { return Struct("Root", {Text("A", "s")}); }, "", 0, 0, NRVResult::kSuccess, 1,
       {{"Root/A", "s"}, {"Root/B", "5"}}, nullptr},
      {"extra attribute dropped", [] { return Struct("Root", {Text("A", "d")}); },
       [] { return Struct("Root", {Text("A", "s"), Text("X", "x")}); }, "", 0, 0, NRVResult::kSuccess, 0,
       {{"Root/A", "s"}, {"Root/X", "(none)"}}, nullptr},
      {"other type counts as missing", [] { return Struct("Root", {Text("A", "d")}); },
       [] { return Struct("Root", {Number("A", 3)}); }, "", 0, 0, NRVResult::kSuccess, 1, {{"Root/A", "d"}},
       nullptr},
      {"roots of other names", [] { return Struct("Root", {}); }, [] { return Struct("Other", {}); }, "", 0, 0,
       NRVResult::kInvalidArgument, -1, {}, nullptr},
      {"leaf without keep state: origin values and state Origin",
       [] { return Struct("Root", {Text("A", "d")}); },
       [] { return Struct("Root", {Edited("A", "new", "old", PM::TemporarilyModified)}); }, "", 0, 0,
       NRVResult::kSuccess, 0, {{"Root/A", "new"}},
       [](PM* map) {
         // The leaf came with value "new" over origin "old". Without keep state the current value
         // becomes its own origin, so no edit is left pending.
         auto* a = map->getNodeByPath("Root/A")->getPropertyMapString();
         EXPECT_EQ(a->getValueOrigin(), "new");
         EXPECT_EQ(a->getState(), PM::Origin);
       }},
      {"leaf with keep state", [] { return Struct("Root", {Text("A", "d")}); },
       [] { return Struct("Root", {Edited("A", "new", "old", PM::TemporarilyModified)}); }, "", 0, 1,
       NRVResult::kSuccess, 0, {{"Root/A", "new"}},
       [](PM* map) {
         // With keep state value, origin and state all come over, so the edit stays pending and
         // "old" is still known.
         auto* a = map->getNodeByPath("Root/A")->getPropertyMapString();
         EXPECT_EQ(a->getValueOrigin(), "old");
         EXPECT_EQ(a->getState(), PM::TemporarilyModified);
       }},
      {"Deleted item dropped without keep state", [] { return Struct("Root", {List("Hosts", {})}); },
       [] {
         // Neither item has a Port and the destination list is empty, so the Port of 0 that Host#1
         // ends up with can come from neither tree. The deleted a2 leaves no gap: the list counts
         // one item.
         return Struct("Root", {List("Hosts", {Struct("Host", {Text("Address", "a1")}),
                                               Deleted(Struct("Host", {Text("Address", "a2")}))})});
       },
       "", 0, 0, NRVResult::kSuccess, 1,  // the items gain Port from the item default
       {{"Root/Hosts/Host#1/Address", "a1"}, {"Root/Hosts/Host#1/Port", "0"}, {"Root/Hosts/Host#2", "(none)"}},
       [](PM* map) { EXPECT_EQ(map->getNodeByPath("Root/Hosts")->getPropertyMapListOrStruct()->count(), 1u); }},
      {"Deleted item kept with keep state", [] { return Struct("Root", {List("Hosts", {})}); },
       [] {
         // The same source as in the row above; only keep_state differs. Both items arrive, a2
         // still marked Deleted, and the counter is 1 here as well.
         return Struct("Root", {List("Hosts", {Struct("Host", {Text("Address", "a1")}),
                                               Deleted(Struct("Host", {Text("Address", "a2")}))})});
       },
       "", 0, 1, NRVResult::kSuccess, 1, {{"Root/Hosts/Host#2/Address", "a2"}},
       [](PM* map) { EXPECT_EQ(map->getNodeByPath("Root/Hosts/Host#2/Address")->getState(), PM::Deleted); }},
      {"list item without a default", [] { return Struct("Root", {List("Jobs", {})}); },
       [] { return Struct("Root", {List("Jobs", {Struct("Job", {})})}); }, "", 0, 0, NRVResult::kNotFound, -1,
       {}, nullptr},
      {"limitation not entered", [] { return Struct("Root", {Text("A", "d"), Struct("Paper", {Number("Width", 1)})}); },
       [] { return Struct("Root", {Text("A", "s"), Struct("Paper", {Number("Width", 9)})}); }, "Root/Paper", 0, 0,
       NRVResult::kSuccess, 0, {{"Root/A", "s"}, {"Root/Paper/Width", "1"}}, nullptr},
      {"limitation entered where upgradable",
       [] { return Struct("Root", {Text("A", "d"), Struct("Paper", {Number("Width", 1)})}); },
       [] { return Struct("Root", {Text("A", "s"), Struct("Paper", {Number("Width", 9)})}); }, "Root/Paper", 1, 0,
       NRVResult::kSuccess, 0, {{"Root/A", "s"}, {"Root/Paper/Width", "9"}}, nullptr},
      {"limitation entered where not upgradable",
       [] { return Struct("Root", {Struct("Lim", {Text("B", "d")})}); },
       [] { return Struct("Root", {Struct("Lim", {Text("B", "s")})}); }, "Root/Lim", 1, 0, NRVResult::kSuccess, 0,
       {{"Root/Lim/B", "d"}}, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::unique_ptr<PM> destination(row.destination()), source(row.source());
    // The limitation is a node of this row's own destination, so it can be looked up only after
    // the tree is built.
    PM* limitation = *row.limitation ? destination->getNodeByPath(row.limitation) : nullptr;
    CQVString type = kProduct;
    // Starts at -1 again for each row, so a count left over from the row before cannot pass for
    // this one's.
    int counter = -1;
    EXPECT_EQ(target->AssignValueToDefault(destination.get(), source.get(), type, limitation, row.enter_limitation,
                                           0, row.keep_state, &counter),
              row.expected);
    EXPECT_EQ(counter, row.counter);
    // Rows that expect an error list no values: what a failed call leaves in the destination is
    // not laid down here.
    for (const auto& [path, value] : row.values) EXPECT_EQ(Value(destination.get(), path), value) << path;
    if (row.more) row.more(destination.get());
  }
}

// Takes one target from 6.3 to 6.1 and back, then has a change refused. What both sets of defaults
// know must survive, and what only one knows must go or come back at its default.
TEST_F(Fixture, DeviceTypeChangeRebuildsOnTheNewDefaults) {
  SetText("Root/Name", "kept");
  SetText("Root/Password", "secret");
  // 6.3 -> 6.1: the fallback defaults (no Password, no Paper) and the
  // context asks to clear passwords.
  CRVCommonTarget before = Managed(), after = before;
  after.SetDeviceType(kProductOne);
  ASSERT_EQ(target->TargetInfoChanged(before, after), NRVResult::kSuccess);
  EXPECT_EQ(StringAt(target, "Root/Name"), "kept");
  // The fallback defaults have Port 8080, so 80 shows that the old map's value was carried over
  // and not replaced by the new default.
  EXPECT_EQ(NumberAt(target, "Root/Port"), 80u);
  EXPECT_EQ(target->GetPropertyMap()->getNodeByPath("Root/Password"), nullptr);
  EXPECT_EQ(target->GetSourceType(), IRVServiceTarget::Other);
  EXPECT_EQ(target->GetEditStatus(), CRVDisplayPropertyMap::Origin);
  // A reference to the probe's own list: the first change adds entry 0, and the second shows up as
  // entry 1 without fetching the list again.
  auto& adjusts = loaded.test()->Probe().adjusts;
  ASSERT_EQ(adjusts.size(), 1u);
  EXPECT_EQ(adjusts[0].operation, 1);
  EXPECT_TRUE(adjusts[0].clear_password);

  // 6.1 -> 6.3: no clearing; Password and Paper come back at their defaults.
  before = after;
  after.SetDeviceType(kProduct);
  ASSERT_EQ(target->TargetInfoChanged(before, after), NRVResult::kSuccess);
  ASSERT_EQ(adjusts.size(), 2u);
  EXPECT_FALSE(adjusts[1].clear_password);
  EXPECT_EQ(StringAt(target, "Root/Password"), "");
  // Paper was gone from the 6.1 map, so 210 can only come from the new defaults.
  EXPECT_EQ(NumberAt(target, "Root/Paper/Width"), 210u);

  // A refused adjustment keeps the old map.
  PM* old_map = target->GetPropertyMap();
  // Makes the plug-in refuse the adjustment. The same map pointer afterwards shows that no
  // half-converted map was put in place.
  loaded.test()->Probe().adjust_answer = -1;
  CQVString from = kProduct, to = kProductOne;
  EXPECT_EQ(target->DeviceTypeChanged(from, to), NRVResult::kFailed);
  EXPECT_EQ(target->GetPropertyMap(), old_map);
  // An unsupported type has no defaults.
  to = kSlow;
  // The plug-in is still set to refuse, yet the answer is kNotSupported and not kFailed: the
  // missing defaults decide before the refusal does.
  EXPECT_EQ(target->DeviceTypeChanged(from, to), NRVResult::kNotSupported);
}

// A real change of address turns a pending edit into an accepted value, while another spelling of
// the same address leaves it pending.
TEST_F(Fixture, AddressChangesAcceptPendingEdits) {
  target->GetPropertyMap()->getNodeByPath("Root/Name")->getPropertyMapString()->setValueAndMaintenanceState("new");
  EXPECT_EQ(target->GetEditStatus(), CRVDisplayPropertyMap::TemporarilyModified);
  CRVCommonTarget before = Managed();
  // The fixture's numeric address has no upper and lower case, so a host name takes its place in
  // the copy.
  before.SetAddress("printer.example");
  CRVCommonTarget same = before;
  same.SetAddress("PRINTER.example");  // the same address written otherwise
  EXPECT_EQ(target->TargetInfoChanged(before, same), NRVResult::kSuccess);
  EXPECT_EQ(target->GetEditStatus(), CRVDisplayPropertyMap::TemporarilyModified);
  // Two empty addresses count as different.
  CRVCommonTarget empty = before;
  empty.SetAddress("");
  // Old and new are the same object, so no other difference could have set off the change.
  EXPECT_EQ(target->TargetInfoChanged(empty, empty), NRVResult::kSuccess);
  EXPECT_EQ(target->GetEditStatus(), CRVDisplayPropertyMap::Origin);
  EXPECT_EQ(target->GetSourceType(), IRVServiceTarget::Other);
  // Accepting changes the state alone; the edited text stays.
  EXPECT_EQ(StringAt(target, "Root/Name"), "new");
}

// Runs an upgrade with Root/Paper named as upgradable, so the stored width must come through.
TEST_F(Fixture, UpgradeEntersTheLimitation) {
  loaded.test()->Probe().upgradable_path = "Root/Paper";
  auto* width = target->GetPropertyMap()->getNodeByPath("Root/Paper/Width")->getPropertyMapNumberUnsigned();
  // Differs from the default of 210, so the 99 expected below cannot be a fresh default.
  width->setValue(99);
  SetText("Root/Name", "stored");
  ASSERT_EQ(target->UpgradeData(kProduct, "3.0.1"), NRVResult::kSuccess);
  EXPECT_EQ(NumberAt(target, "Root/Paper/Width"), 99u);
  EXPECT_EQ(StringAt(target, "Root/Name"), "stored");
  EXPECT_EQ(target->GetSourceType(), IRVServiceTarget::Active);  // an upgrade keeps the source
  ASSERT_EQ(loaded.test()->Probe().adjusts.size(), 1u);
  // The operation number tells the plug-in why it is asked: 4 for an upgrade, where the
  // device-type change above gave 1.
  EXPECT_EQ(loaded.test()->Probe().adjusts[0].operation, 4);
  EXPECT_EQ(loaded.test()->Probe().adjusts[0].file_version, "3.0.1");
  EXPECT_EQ(loaded.service->IsNewPropertyAdded(), 0);  // nothing was missing
}

TEST_F(Fixture, FactsOfTheManagedTarget) {
  // The name comes from the device-type file and the address from the managed target, joined by "
  // : ".
  EXPECT_EQ(std::string(target->GetDeviceTypeAndAddress().str()), "Test Product : 10.0.0.1");
  EXPECT_TRUE(target->Is62Device());
  EXPECT_TRUE(target->GetCIV() == "6.3");
  CRVCommonTarget out;
  EXPECT_EQ(target->GetTarget(out), NRVResult::kSuccess);
  EXPECT_EQ(out.GetAddress(), "10.0.0.1");

  // The target manager accepts a type that the device-type file does not list. The target then has
  // an address but no name, and its CIV is "0".
  const std::string old_type = world.AddDevice("9.9", "10.0.0.5");
  CRVCommonServiceTarget unknown_type(old_type.c_str(), nullptr);
  EXPECT_EQ(std::string(unknown_type.GetDeviceTypeAndAddress().str()), " : 10.0.0.5");
  EXPECT_TRUE(unknown_type.GetCIV() == "0");
  EXPECT_FALSE(unknown_type.Is62Device());
  // An ID the target manager does not know leaves both parts empty, and only the separator
  // remains.
  CRVCommonServiceTarget nobody("D-none", nullptr);
  EXPECT_EQ(std::string(nobody.GetDeviceTypeAndAddress().str()), " : ");

  // The base cannot be initialised: it makes no function target.
  CRVCommonServiceTarget bare;
  EXPECT_EQ(bare.Initialize(loaded.service, nullptr), NRVResult::kFailed);
  EXPECT_EQ(bare.GetFunctionTarget(), nullptr);
  CRVDeviceTypeDefault* fallback = nullptr;
  CQVString other = kProductOne;
  // test-product.1 has no defaults of its own, yet the lookup succeeds with the fallback entry.
  ASSERT_EQ(target->GetDeviceTypeDefault(other, fallback), NRVResult::kSuccess);
  EXPECT_TRUE(fallback->IsDeviceTypeIDExist(""));
}

TEST_F(Fixture, DisplayTree) {
  CRVDisplayPropertyMap* tree = nullptr;
  ASSERT_EQ(target->GetDisplayPropertyMap(tree), NRVResult::kSuccess);
  // The caller owns the returned tree, so it goes into a unique_ptr before the next check can end
  // the test.
  std::unique_ptr<CRVDisplayPropertyMap> owned(tree);
  CRVDisplayPropertyMapStruct* root = tree->getDisplayPropertyMapStruct();
  ASSERT_NE(root, nullptr);
  // Fatal, because index 5 is read below and needs at least six children.
  ASSERT_GE(root->count(), 6u);
  EXPECT_EQ((*root)[0]->getDisplayName(), "Name");
  EXPECT_EQ((*root)[5]->getDisplayName(), "Paper");

  CRVCommonServiceTarget detached(id.c_str(), nullptr);
  // Reuses tree as the out argument; the first tree is already held by owned and is not lost.
  EXPECT_EQ(detached.GetDisplayPropertyMap(tree), NRVResult::kFailed);  // no service
}

}  // namespace

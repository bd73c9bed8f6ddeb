// A device item applying the changes its service reports by attribute path:
// add to a list, modify, refresh, the whole device, and the failures that
// leave the tree and the update record as they were.
#include "model_support.h"

#include <views/CRVPropertyItem.h>
#include <views/CRVServiceTargetItem.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace views_test;

namespace {

// The value texts of ITEM's subtree, depth first: "name=value" for scalars,
// "name[value]" with the children in braces for lists and structures.
std::string Dump(CRVItem* item) {
  // The cast result is used unchecked, so every item below ITEM, and ITEM itself, must be a
  // CRVPropertyItem; the device passes because CRVServiceTargetItem can be cast to one too.
  auto* property = dynamic_cast<CRVPropertyItem*>(item);
  std::string text = property->GetAttrName().c_str();
  // Only simple properties end here; a list or structure without children still prints its braces,
  // as in "Hosts[0]{}".
  if (item->GetType() == CRVItem::kTypeSimpleProperty) return text + "=" + property->GetValueText().c_str();
  text += "[" + std::string(property->GetValueText().c_str()) + "]{";
  for (int i = 0; i < item->GetChildCount(); ++i) {
    if (i) text += ",";
    text += Dump(item->GetChild(static_cast<unsigned>(i)));
  }
  return text + "}";
}

// The dump of a freshly built DeviceFixture("printer-1"). Rows that expect a refused update
// compare against it again, so a change to the fixture has to be made here and in the row texts.
constexpr const char* kBuilt =
    "Root[]{Name=printer-1,Hosts[2]{Host#0[]{Address=10.0.0.1},Host#1[]{Address=10.0.0.2}},"
    "Paper[]{Width=210,Height=297}}";

// One update and what it must leave behind. UPDATED and CREATED are checked only when RESULT is
// true.
struct Row {
  const char* what;
  std::function<void(Node&)> change;  // applied to the map before the update
  const char* path;
  // In the rows 0 adds, 1 modifies and 2 refreshes; 3 stands for an unknown mode, which is
  // accepted only when the path is the device itself.
  int mode;
  // Expected both from ApplyUpdate and from IsUpdated afterwards.
  bool result;
  const char* tree;                   // the device subtree afterwards
  const char* updated;                // attribute name of the updated item, "" when none
  bool created;                       // whether the record names a new item
};

}  // namespace

// Builds a device per row, changes the service's map behind its back, applies one path and mode,
// then compares the whole tree and the update record. Comparing the whole dump also catches
// changes outside the path.
TEST(ItemUpdate, ByPathAndMode) {
  const Row rows[] = {
      {"whole device, any mode",
       [](Node& m) { m.children[0].value = "renamed"; }, "Root", 3, true,
       "Root[]{Name=renamed,Hosts[2]{Host#0[]{Address=10.0.0.1},Host#1[]{Address=10.0.0.2}},"
       "Paper[]{Width=210,Height=297}}",
       "Root", false},
      {"add to a list",
       [](Node& m) { m.children[1].children.push_back(Struct("Host#2", {Scalar("Address", "10.0.0.3")})); },
       "Root/Hosts/Host#2", 0, true,
       "Root[]{Name=printer-1,Hosts[3]{Host#0[]{Address=10.0.0.1},Host#1[]{Address=10.0.0.2},"
       "Host#2[]{Address=10.0.0.3}},Paper[]{Width=210,Height=297}}",
       "Hosts", true},
      {"add of an element the list does not hold",
       [](Node& m) { m.children[1].children.pop_back(); }, "Root/Hosts/Host#9", 0, true,
       "Root[]{Name=printer-1,Hosts[1]{Host#0[]{Address=10.0.0.1},Host#1[]{Address=10.0.0.2}},"
       "Paper[]{Width=210,Height=297}}",
       "Hosts", false},
      {"add to a structure", [](Node&) {}, "Root/Paper/Depth", 0, false, kBuilt, "", false},
      {"add directly below the device", [](Node&) {}, "Root/Name", 0, false, kBuilt, "", false},
      {"modify with fewer elements: the extra child stays",
       [](Node& m) {
         // The map now holds one host while the tree has two. The list's own text follows the map
         // and becomes "Hosts[1]", yet Host#1 stays with its old address, since modify removes no
         // children.
         m.children[1].children.pop_back();
         m.children[1].children[0].children[0].value = "10.9.9.9";
       },
       "Root/Hosts", 1, true,
       "Root[]{Name=printer-1,Hosts[1]{Host#0[]{Address=10.9.9.9},Host#1[]{Address=10.0.0.2}},"
       "Paper[]{Width=210,Height=297}}",
       "Hosts", false},
      {"modify a scalar",
       [](Node& m) { m.children[2].children[0].value = "420"; }, "Root/Paper/Width", 1, true,
       "Root[]{Name=printer-1,Hosts[2]{Host#0[]{Address=10.0.0.1},Host#1[]{Address=10.0.0.2}},"
       "Paper[]{Width=420,Height=297}}",
       "Width", false},
      {"refresh of a list replaces its elements",
       [](Node& m) {
         // Unlike the modify row above, both old hosts must go, and the new Host#0 brings a Port
         // the old one lacked, so the children have to be rebuilt from the map.
         m.children[1].children = {Struct("Host#0", {Scalar("Address", "10.1.1.1"), Scalar("Port", "80")})};
       },
       "Root/Hosts", 2, true,
       "Root[]{Name=printer-1,Hosts[1]{Host#0[]{Address=10.1.1.1,Port=80}},Paper[]{Width=210,Height=297}}",
       "Hosts", false},
      {"unknown mode", [](Node&) {}, "Root/Name", 3, false, kBuilt, "", false},
      {"no node at the path", [](Node&) {}, "Root/Nothing", 1, false, kBuilt, "", false},
      {"no item for a node the map holds: the whole device is rebuilt",
       [](Node& m) { m.children.push_back(Scalar("Location", "3rd floor")); }, "Root/Location", 1, true,
       "Root[]{Name=printer-1,Hosts[2]{Host#0[]{Address=10.0.0.1},Host#1[]{Address=10.0.0.2}},"
       "Paper[]{Width=210,Height=297},Location=3rd floor}",
       "Root", false},
      {"no item for an added element's list the map holds: rebuilt",
       [](Node& m) { m.children.push_back(List("Trays", {Struct("Tray#0", {Scalar("Size", "A4")})})); },
       "Root/Trays/Tray#0", 0, true,
       "Root[]{Name=printer-1,Hosts[2]{Host#0[]{Address=10.0.0.1},Host#1[]{Address=10.0.0.2}},"
       "Paper[]{Width=210,Height=297},Trays[1]{Tray#0[]{Size=A4}}}",
       "Root", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // A new service, target and device for each row keep map changes and update records from
    // reaching the next one.
    FakeService service("S");
    FakeTarget* target = service.AddTarget("D1", DeviceFixture("printer-1"));
    CRVServiceTargetItem device;
    device.SetServiceTarget(target);
    ASSERT_TRUE(device.BuildPropertyTree());
    // Fixes the starting point, so that a later match with kBuilt means the update left the tree
    // alone.
    ASSERT_EQ(Dump(&device), kBuilt);
    // Done after the build, so that the tree still shows the old map and only ApplyUpdate can
    // bring the change in.
    row.change(target->map);

    EXPECT_EQ(device.ApplyUpdate(row.path, row.mode), row.result);
    EXPECT_EQ(Dump(&device), row.tree);
    // The device has had no earlier update, so a refused one must leave it without any record.
    EXPECT_EQ(device.IsUpdated(), row.result);
    // A refused update has no record to inspect.
    if (!row.result) continue;
    // The mode is recorded as passed in, even when the whole device was rebuilt instead: adding
    // Root/Trays/Tray#0 records mode 0 with Root as the updated item.
    EXPECT_EQ(device.GetUpdateMode(), row.mode);
    auto* updated = dynamic_cast<CRVPropertyItem*>(device.GetUpdatedItem());
    ASSERT_NE(updated, nullptr);
    EXPECT_STREQ(updated->GetAttrName().c_str(), row.updated);
    if (row.created) {
      // For an add the updated item is the list, and the new item must be its last child: Host#2
      // lands at index 2 of Hosts.
      ASSERT_NE(device.GetNewItem(), nullptr);
      EXPECT_EQ(device.GetNewItem()->GetParent(), updated);
      EXPECT_EQ(updated->GetChild(static_cast<unsigned>(updated->GetChildCount() - 1)), device.GetNewItem());
    } else {
      // Also covers the add of Host#9, which succeeds and updates the list's text but finds no
      // element to create.
      EXPECT_EQ(device.GetNewItem(), nullptr);
    }
  }
}

// Runs several updates on one device, because the point is what a later failure does to the record
// of an earlier success.
TEST(ItemUpdate, EditStatesWalkUpAndFailuresKeepTheRecord) {
  FakeService service("S");
  FakeTarget* target = service.AddTarget("D1", DeviceFixture("printer-1"));
  CRVServiceTargetItem device;
  device.SetServiceTarget(target);
  ASSERT_TRUE(device.BuildPropertyTree());

  // The element's address changes; the map marks the element, the list and
  // the root as being modified.
  Node& map = target->map;
  // States are set on each level from the root to the address, but the update below names only the
  // address; the ancestors' items must pick theirs up from the map.
  map.state = CRVDisplayPropertyMap::TemporarilyModified;
  map.children[1].state = CRVDisplayPropertyMap::TemporarilyModified;
  map.children[1].children[1].state = CRVDisplayPropertyMap::TemporarilyModified;
  map.children[1].children[1].children[0].state = CRVDisplayPropertyMap::TemporarilyModified;
  map.children[1].children[1].children[0].value = "10.0.0.22";
  // Visibility has to travel with the value and the state.
  map.children[1].children[1].children[0].visible = false;
  ASSERT_TRUE(device.ApplyUpdate("Root/Hosts/Host#1/Address", 1));
  // Children follow the map's order, Name, Hosts, Paper, so index 1 is the list.
  CRVItem* hosts = device.GetChild(1);
  auto* address = dynamic_cast<CRVPropertyItem*>(hosts->GetChild(1)->GetChild(0));
  EXPECT_STREQ(address->GetValueText().c_str(), "10.0.0.22");
  EXPECT_FALSE(address->IsVisible());
  EXPECT_EQ(address->GetState(), CRVDisplayPropertyMap::TemporarilyModified);
  EXPECT_EQ(hosts->GetChild(1)->GetState(), CRVDisplayPropertyMap::TemporarilyModified);
  EXPECT_EQ(hosts->GetState(), CRVDisplayPropertyMap::TemporarilyModified);
  EXPECT_EQ(device.GetState(), CRVDisplayPropertyMap::TemporarilyModified);
  EXPECT_EQ(hosts->GetChild(0)->GetState(), CRVDisplayPropertyMap::Origin);  // a sibling keeps its state

  // Without a map nothing changes, the record included.
  target->has_map = false;
  // One modify and one add, since both have to stop before touching the record when there is no
  // map.
  EXPECT_FALSE(device.ApplyUpdate("Root/Name", 1));
  EXPECT_FALSE(device.ApplyUpdate("Root/Hosts/Host#2", 0));
  // Still the item of the first update, with its mode 1.
  EXPECT_EQ(device.GetUpdatedItem(), address);
  EXPECT_EQ(device.GetUpdateMode(), 1);

  // The whole device is recorded even when the rebuild fails.
  EXPECT_FALSE(device.ApplyUpdate("Root", 2));
  // Already true from the first update; the mode 2 and the device as updated item are what show
  // that a new record was made.
  EXPECT_TRUE(device.IsUpdated());
  EXPECT_EQ(device.GetUpdateMode(), 2);
  EXPECT_EQ(device.GetUpdatedItem(), &device);
  // Name, Hosts and Paper survive the failed rebuild.
  EXPECT_EQ(device.GetChildCount(), 3);
}

// Mode 0 splits off the last part as the element's name and joins the rest; in the other modes
// tried the whole path is joined and the name stays empty. Empty parts count: "Root//Name" keeps
// both slashes, and "Root/" in mode 0 gives "Root" and an empty name.
TEST(ItemUpdate, PathSplitting) {
  struct Row {
    const char* path;
    int mode;
    const char* joined;
    const char* name;
  } rows[] = {
      {"Root", 1, "Root", ""},
      {"Root/Hosts/Host#1", 1, "Root/Hosts/Host#1", ""},
      {"Root/Hosts/Host#1", 0, "Root/Hosts", "Host#1"},
      {"Root//Name", 2, "Root//Name", ""},
      {"Root/", 0, "Root", ""},
  };
  for (const Row& row : rows) {
    CRVServiceTargetItem device;
    // The parts are kept in the device, so this must come before JoinPathParts; no service target
    // is needed.
    device.SplitPath(row.path);
    qvstd::CQVString joined;
    qvstd::CQVString name;
    device.JoinPathParts(row.mode, joined, name);
    EXPECT_STREQ(joined.c_str(), row.joined) << row.path;
    EXPECT_STREQ(name.c_str(), row.name) << row.path;
  }
}

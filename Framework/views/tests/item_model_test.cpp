// The item tree: child operations, labels and paths, comparison by data
// type, status texts, building a device's attributes from its display map,
// the finders and the attribute columns of a service.
#include "model_support.h"
#include "target_world.h"

#include <views/CRVItem.h>
#include <views/CRVPropertyItem.h>
#include <views/CRVServiceItem.h>
#include <views/CRVServiceTargetItem.h>

#include <fd/testsupport/locales.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace views_test;

namespace {

// The labels of ITEM's children, joined by ",".
std::string ChildLabels(CRVItem& item) {
  // GetLabel drops an index suffix, so two elements of a list read "Host,Host"; use Path where
  // they must be told apart. No children give an empty text.
  std::string text;
  for (int i = 0; i < item.GetChildCount(); ++i) {
    if (i) text += ",";
    text += item.GetChild(static_cast<unsigned>(i))->GetLabel().c_str();
  }
  return text;
}

CRVCategoryItem* Named(const char* name) {
  auto* item = new CRVCategoryItem();
  item->SetName(name);
  return item;
}

// The item must be a property item, since the cast gives null for another kind and the next call
// goes through it. Device items qualify as well. An item without a path leaves the text empty.
std::string Path(CRVItem* item) {
  qvstd::CQVString path;
  dynamic_cast<CRVPropertyItem*>(item)->GetFullPath(path);
  return path.c_str();
}

}  // namespace

// Each row starts from a parent with the children a and b and a loose item x.
TEST(ItemChildren, OperationTable) {
  enum Op { kAdd, kInsert, kRemove, kSetParent };
  enum Who { kA, kB, kX, kSelf, kNull };
  struct Row {
    const char* what;
    Op op;
    Who who;
    unsigned index;
    bool result;
    const char* children;
  } rows[] = {
      {"append a new item", kAdd, kX, 0, true, "a,b,x"},
      {"append an existing child", kAdd, kA, 0, false, "a,b"},
      {"append null", kAdd, kNull, 0, false, "a,b"},
      {"append itself", kAdd, kSelf, 0, false, "a,b"},
      {"insert at the front", kInsert, kX, 0, true, "x,a,b"},
      {"insert in the middle", kInsert, kX, 1, true, "a,x,b"},
      {"insert at the end index", kInsert, kX, 2, true, "a,b,x"},
      {"insert past the end", kInsert, kX, 3, false, "a,b"},
      {"insert an existing child", kInsert, kB, 0, false, "a,b"},
      {"insert an existing child at the end index", kInsert, kA, 2, false, "a,b"},
      {"insert itself", kInsert, kSelf, 0, false, "a,b"},
      {"remove a child", kRemove, kA, 0, true, "b"},
      {"remove a stranger", kRemove, kX, 0, false, "a,b"},
      {"remove null", kRemove, kNull, 0, false, "a,b"},
      {"parent: a direct child", kSetParent, kB, 0, false, "a,b"},
      {"parent: itself", kSetParent, kSelf, 0, false, "a,b"},
      {"parent: a stranger", kSetParent, kX, 0, true, "a,b"},
      {"parent: null", kSetParent, kNull, 0, true, "a,b"},
  };
  // The rules in the rows: an index up to the child count is accepted, so 2 appends after a and b
  // and 3 is refused; an item is listed once at most, whatever the index; and neither the item
  // itself nor its direct child can become its parent, which would close a loop.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    CRVCategoryItem parent;
    parent.SetName("p");
    CRVItem* a = Named("a");
    CRVItem* b = Named("b");
    parent.AddChild(a);
    parent.AddChild(b);
    // x belongs to the test until a row hands it over; a and b belong to parent from the start.
    std::unique_ptr<CRVItem> x(Named("x"));
    CRVItem* who = row.who == kA ? a : row.who == kB ? b : row.who == kX ? x.get() : row.who == kSelf ? &parent
                                                                                                         : nullptr;
    bool result = false;
    switch (row.op) {
      case kAdd:
        result = parent.AddChild(who);
        break;
      case kInsert:
        result = parent.InsertChild(row.index, who);
        break;
      case kRemove:
        result = parent.RemoveChild(who);
        break;
      case kSetParent:
        result = parent.SetParent(who);
        // A refused call leaves the parent null, as it was at the start of the row.
        EXPECT_EQ(parent.GetParent(), result ? who : nullptr);
        break;
    }
    EXPECT_EQ(result, row.result);
    EXPECT_EQ(ChildLabels(parent), row.children);
    // Without the release both the pointer and the parent would delete x.
    if (parent.IsChild(x.get())) x.release();  // owned by the parent now
    // x is declared after parent and so destroyed before it; after the row that makes x the
    // parent, this drops the pointer while x still exists.
    parent.SetParent(nullptr);
  }
}

TEST(ItemChildren, DetachingTheParentKeepsTheChildListedAndGetChildStopsAtTheEnd) {
  CRVTopItem top;
  CRVItem* child = Named("c");
  child->SetParent(&top);
  top.AddChild(child);
  EXPECT_EQ(child->GetRoot(), &top);
  // The two directions of the link are separate: clearing the child's parent makes it its own
  // root, yet top still lists it.
  EXPECT_TRUE(child->SetParent(nullptr));
  EXPECT_EQ(child->GetRoot(), child);
  EXPECT_TRUE(top.IsChild(child));
  EXPECT_EQ(top.GetChild(0), child);
  EXPECT_EQ(top.GetChild(1), nullptr);
  EXPECT_FALSE(top.IsChild(nullptr));
}

TEST(ItemLabels, ByKindWithIndexSuffixAndLabelPath) {
  CRVTopItem top;
  auto* category = Named("Devices");
  category->SetParent(&top);
  top.AddChild(category);
  auto* service = new CRVServiceItem();
  service->SetName("Job Templates");
  service->SetParent(category);
  category->AddChild(service);
  auto* device = new CRVServiceTargetItem();
  device->SetParent(service);
  service->AddChild(device);
  auto* list = new CRVListPropertyItem();
  list->SetAttrName("Hosts");
  list->SetParent(device);
  device->AddChild(list);
  auto* element = new CRVStructPropertyItem();
  // Only the last "#" and what follows are cut from a label: "Host#12" reads "Host", and "A#b#3"
  // below reads "A#b".
  element->SetAttrName("Host#12");
  element->SetParent(list);
  list->AddChild(element);
  auto* member = new CRVSimplePropertyItem();
  member->SetAttrName("A#b#3");
  member->SetParent(element);
  element->AddChild(member);

  CRVItem plain;
  EXPECT_STREQ(plain.GetLabel().c_str(), "invalid");
  EXPECT_STREQ(top.GetLabel().c_str(), "Ravelin");
  EXPECT_STREQ(device->GetLabel().c_str(), "Service Target Item");
  EXPECT_STREQ(list->GetLabel().c_str(), "Hosts");
  EXPECT_STREQ(element->GetLabel().c_str(), "Host");
  EXPECT_STREQ(member->GetLabel().c_str(), "A#b");
  // Runs from the element up to the top item, with a backslash after every label, the last one
  // included. It is made of labels, so the suffix is gone.
  EXPECT_STREQ(element->GetLabelPath().c_str(),
               "Host\\Hosts\\Service Target Item\\Job Templates\\Devices\\Ravelin\\");

  // Paths run from the device item's attribute name ("Root" until built).
  EXPECT_EQ(Path(device), "Root");
  // Full paths run the other way, down from the device item, and use the raw attribute names, so
  // "#12" stays and tells elements of one list apart.
  EXPECT_EQ(Path(list), "Root/Hosts");
  EXPECT_EQ(Path(element), "Root/Hosts/Host#12");
  EXPECT_EQ(Path(member), "Root/Hosts/Host#12/A#b#3");
  EXPECT_EQ(member->GetServiceTargetItem(), device);
  EXPECT_EQ(member->GetServiceTarget(), nullptr);

  // Not below a device item: no path.
  CRVSimplePropertyItem loose;
  loose.SetAttrName("Loose");
  EXPECT_EQ(Path(&loose), "");
  EXPECT_EQ(loose.GetServiceTargetItem(), nullptr);
}

TEST(ItemCompare, ByDataTypeInTheUserLocale) {
  // The user's locale is "C" (and TZ UTC) in this program: the product's
  // written forms "%Y/%m/%d" and "%H:%M:%S" are what it reads.
  struct Row {
    // Chooses how the texts are read. As numbers, 9 comes before 10, which as text it would
    // follow; type 3 takes 4000000000, too large for a signed 32-bit value; characters after the
    // digits are ignored, so "12abc" equals "12". A date that cannot be read sorts before one that
    // can, and two such dates are equal. Type 9 gives 0 even for different texts.
    int data_type;
    const char* mine;
    const char* theirs;
    int sign;
  } rows[] = {
      {0, "abc", "abd", -1},
      {0, "B", "a", -1},  // byte-wise: upper case first
      {1, "true", "false", 1},
      {7, "12", "12", 0},
      {8, "x", "", 1},
      {2, "9", "10", -1},
      {2, "-5", "3", -1},
      {3, "4000000000", "7", 1},
      {3, "12abc", "12", 0},
      {4, "09:15:00", "10:00:00", -1},
      {4, "23:59:59", "00:00:00", 1},
      {5, "2025/12/31", "2026/01/01", -1},
      {5, "2026/01/01", "2026/01/01", 0},
      {5, "no date", "2026/01/01", -1},
      {5, "2026/01/01", "no date", 1},
      {5, "no date", "never", 0},
      {6, "2026/01/01 10:00:00", "2026/01/01 09:59:59", 1},
      {6, "", "2026/01/01 00:00:00", -1},
      {9, "a", "b", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.data_type) + " " + row.mine + " / " + row.theirs);
    CRVSimplePropertyItem mine;
    CRVSimplePropertyItem theirs;
    // Only the item on the left gets a data type, so its type decides the comparison.
    mine.SetDataType(row.data_type);
    mine.SetValueText(row.mine);
    theirs.SetValueText(row.theirs);
    const int result = mine.Compare(&theirs);
    EXPECT_EQ(result < 0 ? -1 : (result > 0 ? 1 : 0), row.sign);
  }
  CRVSimplePropertyItem simple;
  EXPECT_EQ(simple.Compare(nullptr), 0);

  CRVListPropertyItem few;
  CRVListPropertyItem many;
  few.SetValueText("9");
  many.SetValueText("10");
  // A list compares its value text as a number, and a structure below gives 0 even when the texts
  // differ.
  EXPECT_EQ(few.Compare(&many), -1);
  EXPECT_EQ(many.Compare(&few), 1);
  CRVStructPropertyItem a;
  CRVStructPropertyItem b;
  a.SetValueText("a");
  EXPECT_EQ(a.Compare(&b), 0);
}

TEST(ItemCompare, DatesInAnotherUserLocale) {
  const std::string locpath =
      fd::test::compiled_locale("de_DE.UTF-8", std::string(FD_TEST_BINARY_DIR) + "/locales");
  // Without the locale the dates could not be read as written here, and the checks would fail for
  // a reason outside the code under test, so the test is skipped.
  if (locpath.empty()) GTEST_SKIP() << "the de_DE locale cannot be made here (locale sources missing)";
  fd::test::ScopedLocale scoped(locpath, "de_DE.UTF-8");
  CRVSimplePropertyItem mine;
  CRVSimplePropertyItem theirs;
  mine.SetDataType(5);
  mine.SetValueText("31.12.2025");
  theirs.SetValueText("01.01.2026");
  EXPECT_LT(mine.Compare(&theirs), 0);  // as texts it would sort after
  mine.SetDataType(6);
  mine.SetValueText("02.01.2026 08:00:00");
  theirs.SetValueText("01.01.2026 23:00:00");
  // The day decides before the time: 08:00 is earlier than 23:00, but it is on the next day.
  EXPECT_GT(mine.Compare(&theirs), 0);
}

TEST(ItemStatus, TextsByEditStateAndTargetState) {
  struct Row {
    int state;
    const char* text;
  } edit_rows[] = {{0, "Original"}, {1, "Modifying"}, {2, "Added"}, {3, "Deleted"}, {4, ""}};
  for (const Row& row : edit_rows) {
    CRVSimplePropertyItem item;
    item.SetState(row.state);
    EXPECT_STREQ(item.GetStatusText().c_str(), row.text) << row.state;
  }

  FakeService service("S");
  FakeTarget* target = service.AddTarget("D1", DeviceFixture("one"));
  struct TargetRow {
    bool bound;
    int edit;
    IRVServiceTarget::ESourceType source;
    int state;
    const char* text;
  } target_rows[] = {
      {false, 0, IRVServiceTarget::Active, 0, "New"},
      {true, 0, IRVServiceTarget::Other, 0, "New"},
      {true, 0, IRVServiceTarget::Active, 0x30, "Saved/Retrieved"},
      {true, 0, IRVServiceTarget::FileLoaded, 0x40, "Imported"},
      {true, 1, IRVServiceTarget::FileLoaded, 0x50, "Modifying"},
  };
  // The edit state is looked at first: the last row is imported, yet gives 0x50 and "Modifying"
  // instead of 0x40. In the unbound row the target's fields are set too but cannot matter, since
  // the device has no target to ask.
  for (const TargetRow& row : target_rows) {
    CRVServiceTargetItem device;
    if (row.bound) device.SetServiceTarget(target);
    target->edit_status = static_cast<CRVDisplayPropertyMap::EStateType>(row.edit);
    target->source = row.source;
    EXPECT_EQ(device.GetTargetState(), row.state);
    EXPECT_STREQ(device.GetStatusText().c_str(), row.text);
  }
}

TEST(ItemBuild, DeviceAttributesFollowTheDisplayMap) {
  TargetWorld world;
  // The same id joins two sources: type and address come from the target manager that world fills,
  // the attributes from the display map held by the service's target.
  const std::string id = world.AddDevice("test-product", "127.0.0.220");
  FakeService service("S");
  Node map = DeviceFixture("printer-1");
  map.children[0].data_type = CRVDisplayPropertyMap::DataTypeNumberSigned;
  map.children[0].width = 24;
  map.children[0].alignment = 2;
  map.children[1].children[1].state = CRVDisplayPropertyMap::Added;
  FakeTarget* target = service.AddTarget(id, map);

  CRVServiceTargetItem device;
  device.SetServiceTarget(target);
  ASSERT_TRUE(device.BuildPropertyTree());
  EXPECT_EQ(target->maps_given, 1);
  // A root structure is named after its first value.
  EXPECT_STREQ(device.GetName().c_str(), "printer-1");
  EXPECT_STREQ(device.GetAttrName().c_str(), "Root");
  EXPECT_STREQ(device.GetTargetID().c_str(), id.c_str());
  EXPECT_STREQ(device.GetDeviceType().c_str(), "test-product");
  EXPECT_STREQ(device.GetAddress().c_str(), "127.0.0.220");
  EXPECT_EQ(ChildLabels(device), "Name,Hosts,Paper");

  auto* name = dynamic_cast<CRVSimplePropertyItem*>(device.GetChild(0));
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name->GetValueText().c_str(), "printer-1");
  EXPECT_EQ(name->GetDataType(), CRVDisplayPropertyMap::DataTypeNumberSigned);
  EXPECT_EQ(name->GetDisplayWidth(), 24);
  EXPECT_EQ(name->GetAlignment(), 2);
  EXPECT_EQ(name->GetPriority(), 1);
  EXPECT_EQ(name->GetParent(), &device);

  auto* hosts = dynamic_cast<CRVListPropertyItem*>(device.GetChild(1));
  ASSERT_NE(hosts, nullptr);
  // The value text of a list is its number of elements.
  EXPECT_STREQ(hosts->GetValueText().c_str(), "2");
  EXPECT_EQ(ChildLabels(*hosts), "Host,Host");
  EXPECT_EQ(hosts->GetChild(1)->GetState(), CRVDisplayPropertyMap::Added);
  // The second element is Host#1; the label above drops that suffix, the path keeps it.
  EXPECT_EQ(Path(hosts->GetChild(1)->GetChild(0)), "Root/Hosts/Host#1/Address");
  EXPECT_EQ(device.GetChild(2)->GetType(), CRVItem::kTypeStructProperty);

  // No map: false, and the tree stays.
  target->has_map = false;
  EXPECT_FALSE(device.BuildPropertyTree());
  EXPECT_EQ(device.GetChildCount(), 3);

  // A device the target manager does not know has no type and no address.
  FakeTarget* stranger = service.AddTarget("Dunknown", DeviceFixture("x"));
  CRVServiceTargetItem unknown;
  unknown.SetServiceTarget(stranger);
  // The build succeeds because the map is there; "Dunknown" was never added to the world, so type
  // and address come out empty.
  ASSERT_TRUE(unknown.BuildPropertyTree());
  EXPECT_STREQ(unknown.GetDeviceType().c_str(), "");
  EXPECT_STREQ(unknown.GetAddress().c_str(), "");
}

TEST(ItemBuild, ServiceLoadsItsTargetsAndFindsThem) {
  TargetWorld world;
  const std::string first = world.AddDevice("test-product", "127.0.0.221");
  const std::string second = world.AddDevice("test-product", "127.0.0.222");
  FakeService service("S");
  FakeTarget* one = service.AddTarget(first, DeviceFixture("one"));
  FakeTarget* broken = service.AddTarget("Dbroken", DeviceFixture("broken"));
  // Placed between the two good targets, so the item at index 1 shows that the gap is closed and
  // not left as a null child.
  broken->has_map = false;
  FakeTarget* two = service.AddTarget(second, DeviceFixture("two"));

  CRVServiceItem item;
  // Without a bound service the children stay.
  item.AddChild(Named("kept"));
  item.LoadTargetItems();
  EXPECT_EQ(ChildLabels(item), "kept");

  item.SetService(&service);
  // Once a service is bound, loading replaces the children: "kept" is gone and two devices remain.
  item.LoadTargetItems();
  ASSERT_EQ(item.GetChildCount(), 2);  // the target without a map is left out
  EXPECT_EQ(dynamic_cast<CRVServiceTargetItem*>(item.GetChild(0))->GetServiceTarget(), one);
  EXPECT_EQ(dynamic_cast<CRVServiceTargetItem*>(item.GetChild(1))->GetService(), &service);

  EXPECT_EQ(item.FindTargetItemByID(second.c_str()), item.GetChild(1));
  EXPECT_EQ(item.FindTargetItemByID("Dbroken"), nullptr);
  EXPECT_EQ(item.FindTargetItemByServiceTarget(two), item.GetChild(1));
  // The service knows this target, but it has no item in the tree.
  EXPECT_EQ(item.FindTargetItemByServiceTarget(broken), nullptr);
  EXPECT_EQ(item.FindTargetItemByServiceTarget(nullptr), nullptr);
  EXPECT_TRUE(item.FindTargetItemByAddress("127.0.0.221"));
  // Spaces around the address do not count.
  EXPECT_TRUE(item.FindTargetItemByAddress(" 127.0.0.222 "));
  EXPECT_FALSE(item.FindTargetItemByAddress("127.0.0.223"));
}

TEST(ItemColumns, OneColumnPerAttributeNameAndPrioritySortedByPriority) {
  FakeService service("S");
  Node first = Struct("Root", {Scalar("Model", "m", 5), Scalar("Name", "n", 1), Scalar("Serial", "s", 3)});
  first.children[0].width = 30;
  first.children[0].alignment = 1;
  // The same attributes, but Serial with another priority and Name with
  // another display name.
  Node second = Struct("Root", {Scalar("Name", "n", 1), Scalar("Serial", "s", 4), Scalar("Model", "m", 5)});
  // children[0] is Name here, while it is Model in first, because the order of the attributes
  // differs.
  second.children[0].display = "Device Name";
  service.AddTarget("D1", first);
  service.AddTarget("D2", second);
  CRVServiceItem item;
  item.SetService(&service);
  item.LoadTargetItems();

  std::vector<CRVAttributeColumn> columns;
  CRVAttributeColumn already;
  already.attrName = "Serial";
  already.displayName = "Serial";
  already.priority = 3;
  already.width = 99;
  columns.push_back(already);  // kept: the list is not emptied first
  // A column counts as known when attribute name, display name and priority all agree. From first,
  // Name and Model are new and Serial at 3 is already there; from second, Name as "Device Name"
  // and Serial at 4 are new and Model at 5 is known. With the entry put in beforehand that makes 1
  // + 2 + 2 = 5, sorted by priority.
  item.CollectAttributeColumns(columns);

  std::vector<std::string> seen;
  for (const CRVAttributeColumn& column : columns)
    seen.push_back(std::to_string(column.priority) + ":" + column.attrName.c_str() + ":" +
                   column.displayName.c_str());
  ASSERT_EQ(columns.size(), 5u);
  // Equal priorities keep no particular order.
  EXPECT_EQ(columns[0].priority, 1);
  EXPECT_EQ(columns[1].priority, 1);
  EXPECT_TRUE((seen[0] == "1:Name:Name" && seen[1] == "1:Name:Device Name") ||
              (seen[1] == "1:Name:Name" && seen[0] == "1:Name:Device Name"));
  EXPECT_EQ(seen[2], "3:Serial:Serial");
  EXPECT_EQ(columns[2].width, 99);
  EXPECT_EQ(seen[3], "4:Serial:Serial");
  EXPECT_EQ(seen[4], "5:Model:Model");
  // The width and alignment are those set on first; the Model of second adds no column of its own.
  EXPECT_EQ(columns[4].width, 30);
  EXPECT_EQ(columns[4].alignment, 1);
}

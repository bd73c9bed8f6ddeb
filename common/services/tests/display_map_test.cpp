// Display property maps: tree operations, names, states and sorts.
#include <rvcommon/CRVDisplayPropertyMap.h>

#include <fd/testsupport/locales.h>
#include <mfcstd/COleDateTime.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using qvstd::CQVString;
using DPM = CRVDisplayPropertyMap;
using DPMString = CRVDisplayPropertyMapString;
using DPMList = CRVDisplayPropertyMapList;
using DPMStruct = CRVDisplayPropertyMapStruct;

namespace {

std::string s(const CQVString& t) { return t.c_str(); }

// The result has no parent yet; a list or structure takes it over through append(). The identify
// and caption arguments feed the structure name tests.
DPMString* cell(const char* name, const char* value, DPM::EDataType type = DPM::DataTypeString,
                bool identify = false, const char* caption = "") {
  auto* node = new DPMString(name, value);
  DisplayStyleTag style;
  style.displayAsIdentify = identify;
  style.displayName = caption;
  node->setDisplayStyle(style);
  node->setDataType(type);
  return node;
}

DPMStruct* item(const char* name, std::vector<DPM*> children) {
  auto* node = new DPMStruct(name);
  for (DPM* child : children) node->append(child);
  return node;
}

// The values of COLUMN over the items of LIST, in order.
std::string column(DPMList& list, const char* name) {
  std::string out;
  for (unsigned i = 0; i < list.count(); ++i) {
    // The chain of calls is not checked, so LIST must hold structures that have a scalar called
    // NAME. The test with an item lacking "C" therefore reads column "K", which its items do have.
    out += (i ? "," : "") + s(list[i]->getDisplayPropertyMapStruct()->find(name)->getDisplayPropertyMapString()->getValue());
  }
  return out;
}

// A list of items with one column "C" of data type TYPE holding TEXTS.
std::unique_ptr<DPMList> column_list(DPM::EDataType type, const std::vector<const char*>& texts) {
  auto list = std::make_unique<DPMList>("L");
  int n = 0;
  for (const char* text : texts) {
    // "K" numbers the items from 1 as they are added, so reading it after a sort shows where the
    // items came from: "3,1,2" means the third text is now first.
    std::string k = std::to_string(++n);
    list->append(item(("L#" + k).c_str(), {cell("C", text, type), cell("K", k.c_str())}));
  }
  return list;
}

}  // namespace

TEST(DisplayMap, PathsParentsAndDefaults) {
  DPMStruct root("Root");
  auto* net = new DPMList("Net");
  root.append(net);
  auto* port = cell("Port", "80");
  root.append(port);
  net->append(item("Net#1", {cell("Mask", "24")}));
  // A path starts with the name of the node that is asked, so "Port" finds nothing although Root
  // has such a member. Slashes at the ends do not count, and a path that goes on below a scalar
  // gives null.
  struct Case {
    const char* path;
    DPM* want;
  } cases[] = {
      {"Root", &root},         {"/Root/Port/", port},          {"Root/Net/Net#1/Mask", (*(*net)[0]->getDisplayPropertyMapStruct())[0]},
      {"Port", nullptr},       {"Root/Port/Deeper", nullptr},  {"Root/None", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(root.getNodeByPath(c.path), c.want) << c.path;
  EXPECT_EQ(DPM::getNodeByPath(nullptr, "Root"), nullptr);
  EXPECT_EQ(s(port->getFullPath()), "Root/Port");
  EXPECT_EQ(s(root.getFullPath()), "Root");

  DPMString other("Other", "x");
  port->setParentDisplayPropertyMap(&other);  // a scalar is never a parent
  EXPECT_EQ(port->getParentDisplayPropertyMap(), &root);

  DisplayStyleTag fresh = DPMString().getDisplayStyle();
  EXPECT_EQ(fresh.alignment, 4);
  EXPECT_FALSE(fresh.visible);
  EXPECT_EQ(net->getDataType(), DPM::DataTypeNumberUnsigned);
  EXPECT_EQ(root.getDataType(), DPM::DataTypeStructure);
  // A list has a number of its own, kept as text. It does not follow the items: Net holds one item
  // and still answers "7".
  net->setValue(7);
  EXPECT_EQ(s(net->getValue()), "7");
  EXPECT_EQ(s(root.getValue()), "");
}

TEST(DisplayMap, CopiesKeepTheirOwnDataTypeAndSettingResult) {
  DPMStruct source("Src");
  source.append(cell("A", "1", DPM::DataTypeNumberSigned));
  source.append(new DPMList("B"));
  source.setSettingResult(DPM::SettingFailed);
  source.setState(DPM::Added);
  DPMStruct target("Dst");
  target.append(cell("Old", "x"));
  target.setSettingResult(DPM::SettingSuccess);
  // The assignment drops "Old" and makes new nodes for A and B with the target as their parent.
  // Name, state and values come along, but the new A has the type of a fresh scalar although the
  // source's A is NumberSigned. Code that needs the type must set it again after a copy.
  target = source;
  EXPECT_EQ(s(target.getAttrName()), "Src");
  EXPECT_EQ(target.getState(), DPM::Added);
  EXPECT_EQ(target.getSettingResult(), DPM::SettingSuccess);  // not copied
  ASSERT_EQ(target.count(), 2u);
  EXPECT_EQ(target[0]->getParentDisplayPropertyMap(), &target);
  EXPECT_EQ(s(target[0]->getDisplayPropertyMapString()->getValue()), "1");
  EXPECT_EQ(target[0]->getDataType(), DPM::DataTypeString);  // a new node's, not the source's
  EXPECT_NE(target[1]->getDisplayPropertyMapList(), nullptr);
  std::unique_ptr<DPM> taken(target.findAndRemove("A"));
  EXPECT_EQ(source.count(), 2u);
}

TEST(DisplayMap, StructureNames) {
  DPMList list("Jobs");
  // The values of identifying cells are joined with " : " in member order, and "Other" is passed
  // over. The notify name puts the caption before each value.
  DPMStruct* keyed = item("Jobs#1", {cell("Id", "A", DPM::DataTypeString, true, "N1"), cell("Other", "x"),
                                     cell("Name", "B", DPM::DataTypeString, true, "N2")});
  DPMStruct* plain = item("Jobs#2", {cell("First", "F"), cell("Second", "S")});
  // Without identifying cells the display name is the first member's value, as "F" in Jobs#2. Here
  // the first member is a list, so the name stays empty and "Second" is not tried.
  DPMStruct* nested_first = item("Jobs#3", {new DPMList("Inner"), cell("Second", "S")});
  list.append(keyed);
  list.append(plain);
  list.append(nested_first);
  EXPECT_EQ(s(keyed->getDisplayName()), "A : B");
  EXPECT_EQ(s(keyed->getNotifyDisplayName()), "N1 A : N2 B");
  EXPECT_EQ(s(plain->getDisplayName()), "F");
  EXPECT_EQ(s(plain->getNotifyDisplayName()), "");
  EXPECT_EQ(s(nested_first->getDisplayName()), "");

  DPMStruct root("Root");
  DisplayStyleTag caption;
  caption.displayName = "Settings";
  // Inner has an identifying cell, yet its caption is its name because its parent is a structure.
  // Its "A" does not show up in Root's name either.
  DPMStruct* inner = item("Inner", {cell("Id", "A", DPM::DataTypeString, true)});
  inner->setDisplayStyle(caption);
  root.append(inner);
  root.append(cell("Type", "Model 5", DPM::DataTypeString, true));
  root.append(cell("Address", "10.0.0.1", DPM::DataTypeString, true));
  EXPECT_EQ(s(inner->getDisplayName()), "Settings");  // a structure inside a structure
  EXPECT_EQ(s(inner->getNotifyDisplayName()), "Settings");
  EXPECT_EQ(s(root.getDisplayName()), "Model 5 : 10.0.0.1");  // a root, like a list item
}

TEST(DisplayMap, RefreshState) {
  using S = DPM::EStateType;
  // Children that are all Added or all Deleted pass that state up, a mixture gives
  // TemporarilyModified, and no children or all Origin gives Origin.
  struct Case {
    std::vector<S> children;
    S want;
  } cases[] = {
      {{}, DPM::Origin},
      {{DPM::Added, DPM::Added}, DPM::Added},
      {{DPM::Deleted, DPM::Deleted}, DPM::Deleted},
      {{DPM::Origin, DPM::Added, DPM::Origin}, DPM::TemporarilyModified},
      {{DPM::Added, DPM::Deleted}, DPM::TemporarilyModified},
      {{DPM::Origin, DPM::Origin}, DPM::Origin},
  };
  for (const Case& c : cases) {
    DPMStruct node("S");
    // The node starts as Deleted, so a result of Origin must have been worked out from the
    // children.
    node.setState(DPM::Deleted);
    for (S state : c.children) {
      DPMString* child = cell("c", "");
      child->setState(state);
      node.append(child);
    }
    EXPECT_EQ(node.getAndRefreshState(), c.want) << c.children.size();
  }
  // Depth first: a list whose items were all added is Added itself.
  DPMStruct root("Root");
  auto* list = new DPMList("L");
  root.append(list);
  root.append(cell("x", ""));
  DPMStruct* one = item("L#1", {cell("c", "")});
  // L#1 says Origin while its one cell is Added. The refresh has to start at the cell, make L#1
  // and then the list Added, and meet the untouched "x" at the root, where the mixture gives
  // TemporarilyModified.
  one->setState(DPM::Origin);
  (*one)[0]->setState(DPM::Added);
  list->append(one);
  EXPECT_TRUE(root.refreshState());
  EXPECT_EQ(list->getState(), DPM::Added);
  EXPECT_EQ(root.getState(), DPM::TemporarilyModified);
}

TEST(DisplayMap, SortByPriority) {
  DPMStruct root("Root");
  auto* list = new DPMList("L");
  for (unsigned p : {3u, 1u, 2u}) {
    DPMStruct* member = item(("L#" + std::to_string(p)).c_str(), {});
    member->setDisplayStyle(DisplayStyleTag{p, "", 0, kAlignLeft, true, p, false, false, false});
    for (unsigned q : {3u, 1u, 2u}) {
      DPMString* c = cell(("c" + std::to_string(q)).c_str(), "");
      c->setDisplayStyle(DisplayStyleTag{q, "", 0, kAlignLeft, true, q, false, false, false});
      member->append(c);
    }
    list->append(member);
  }
  // The styles of the list and of "first" differ in the sixth value, the priority: 2 against 1. So
  // "first" must move ahead of the list although it was appended later.
  list->setDisplayStyle(DisplayStyleTag{0, "", 0, kAlignLeft, true, 2, false, false, false});
  DPMString* first = cell("first", "");
  first->setDisplayStyle(DisplayStyleTag{0, "", 0, kAlignLeft, true, 1, false, false, false});
  root.append(list);
  root.append(first);
  EXPECT_TRUE(root.sortByPriority());
  EXPECT_EQ(s(root[0]->getAttrName()), "first");
  // The list keeps its items' order; each item's members are sorted.
  for (unsigned i = 0; i < 3; ++i) {
    DPMStruct* member = (*list)[i]->getDisplayPropertyMapStruct();
    EXPECT_EQ(s(member->getAttrName()), "L#" + std::to_string(std::vector<int>{3, 1, 2}[i]));
    EXPECT_EQ(s((*member)[0]->getAttrName()) + s((*member)[1]->getAttrName()) + s((*member)[2]->getAttrName()),
              "c1c2c3");
  }
}

TEST(DisplayMap, ColumnSortByDataType) {
  // Signed numbers compare by value, or "20" would come before "3". As unsigned, "-2147483648"
  // stands for 2147483648 and follows 2147483647. Texts compare by character code, which puts "B"
  // (66) before "a" (97). Times without a date come before the one in 2026.
  struct Case {
    DPM::EDataType type;
    std::vector<const char*> texts;
    const char* ascending;
    const char* descending;
  } cases[] = {
      {DPM::DataTypeNumberSigned, {"20", "-5", "3"}, "-5,3,20", "20,3,-5"},
      // -1 is the signed text of 4294967295.
      {DPM::DataTypeNumberUnsigned, {"-1", "5", "2147483647", "-2147483648"}, "5,2147483647,-2147483648,-1",
       "-1,-2147483648,2147483647,5"},
      {DPM::DataTypeString, {"b", "B", "a"}, "B,a,b", "b,a,B"},
      {DPM::DataTypeBoolean, {"Start", "Stop", "Start"}, "Start,Start,Stop", "Stop,Start,Start"},
      // Nothing to order by: the current order stays.
      {DPM::DataTypeDate, {"2026/01/02", "2025/01/01", "x"}, "2026/01/02,2025/01/01,x", "2026/01/02,2025/01/01,x"},
      {DPM::DataTypeBinary, {"9", "1"}, "9,1", "9,1"},
      // Times that do not parse follow the others in their current order.
      {DPM::DataTypeTime, {"bad", "12:00:00", "junk", "09:30:00", "2026/12/17 08:00:00"},
       "09:30:00,12:00:00,2026/12/17 08:00:00,bad,junk", "2026/12/17 08:00:00,12:00:00,09:30:00,bad,junk"},
  };
  for (const Case& c : cases) {
    auto list = column_list(c.type, c.texts);
    EXPECT_TRUE(list->sortListAscend("C"));
    EXPECT_EQ(column(*list, "C"), c.ascending) << c.type;
    EXPECT_EQ(s(DPMList::strSortAttrName), "C");
    // The second sort gets a new list, so the order expected of ties and of rows that must not
    // move can be read from the texts as given.
    list = column_list(c.type, c.texts);
    EXPECT_TRUE(list->sortListDescend("C"));
    EXPECT_EQ(column(*list, "C"), c.descending) << c.type;
  }
  auto list = column_list(DPM::DataTypeNumberSigned, {"2", "1"});
  // One item without "C" is enough to refuse the sort, and nothing has moved by then: sorting the
  // values 2 and 1 would have made "K" start with 2,1.
  list->append(item("L#3", {cell("K", "3")}));  // lacks the column
  EXPECT_FALSE(list->canDoSort("C"));
  EXPECT_FALSE(list->sortListAscend("C"));
  EXPECT_EQ(column(*list, "K"), "1,2,3");
  EXPECT_TRUE(DPMList("Empty").sortListAscend("C"));
  auto nested = column_list(DPM::DataTypeString, {"x"});
  (*nested)[0]->getDisplayPropertyMapStruct()->append(new DPMList("N"));
  EXPECT_FALSE(nested->canDoSort("N"));  // the column must be a scalar
}

TEST(DisplayMap, TimeColumnsSortInTheUsersLocale) {
  std::string locpath = fd::test::compiled_locale("de_DE.UTF-8", std::string(FD_TEST_BINARY_DIR) + "/locales");
  if (locpath.empty()) GTEST_SKIP() << "the de_DE locale cannot be made here (locale sources missing)";
  ASSERT_STREQ(std::getenv("TZ"), "UTC");  // pinned by the test environment
  // The whole part counts days and the fraction is the time of day, so 1.75 is 1899-12-31 18:00.
  // In time order these are the 4th, 2nd, 3rd and 1st value, hence "4,2,3,1" below, with the
  // unparseable fifth text behind them.
  const double values[] = {46373.5, 36525.25, 46373.25, 1.75};  // 2026-12-17 12:00, 1999-12-31 06:00, ...
  for (const char* locale : {"C", "de_DE.UTF-8"}) {
    // Formatting and sorting share this scope: texts written in one locale have to be parsed under
    // the same one.
    fd::test::ScopedLocale scoped(locpath, locale);
    std::vector<std::string> texts;
    for (double v : values) texts.push_back(mfcstd::COleDateTime(v).Format(0, mfcstd::LANG_USER_DEFAULT).str());
    // The pointers are taken once texts is complete, as a growing vector can move its strings and
    // leave them dangling.
    std::vector<const char*> raw;
    for (const std::string& t : texts) raw.push_back(t.c_str());
    raw.push_back("not a time");
    auto list = column_list(DPM::DataTypeTime, raw);
    ASSERT_TRUE(list->sortListAscend("C"));
    EXPECT_EQ(column(*list, "K"), "4,2,3,1,5") << locale << ": " << column(*list, "C");
    // This sorts the list that is already ascending. The four times differ, so the start order has
    // no influence, and the unparseable item stays last in this direction too.
    ASSERT_TRUE(list->sortListDescend("C"));
    EXPECT_EQ(column(*list, "K"), "1,3,2,4,5") << locale;
  }
}

// The column comparison must be a strict weak ordering whatever the items
// hold (texts of every kind, unparseable times, missing columns, mixed data
// types): every property is checked over all pairs and triples.
TEST(DisplayMap, ColumnSortIsAStrictWeakOrdering) {
  DPMList list("L");
  const std::pair<DPM::EDataType, const char*> cells[] = {
      {DPM::DataTypeTime, "10:00:00"}, {DPM::DataTypeTime, "bad"},       {DPM::DataTypeTime, "08:00:00"},
      {DPM::DataTypeTime, "worse"},    {DPM::DataTypeTime, "10:00:00"},  {DPM::DataTypeNumberSigned, "4"},
      {DPM::DataTypeString, "m"},      {DPM::DataTypeDate, "2026/01/01"}, {DPM::DataTypeNumberUnsigned, "-1"},
      {DPM::DataTypeBinary, "3"},
  };
  int n = 0;
  for (const auto& [type, text] : cells) {
    list.append(item(("L#" + std::to_string(++n)).c_str(), {cell("C", text, type)}));
  }
  list.append(item("L#x", {cell("K", "no column")}));
  // With this scalar, the item without the column and the null pointer there are 13 entries, so
  // 2197 triples for each direction.
  list.append(new DPMString("L#y", "not a structure"));
  std::vector<DPM*> items;
  for (unsigned i = 0; i < list.count(); ++i) items.push_back(list[i]);
  items.push_back(nullptr);
  // The comparison functions take just two nodes and find the column in this static member. No
  // sort runs here that would set it.
  DPMList::strSortAttrName = "C";
  for (auto less : {&DPMList::criterionSort, &DPMList::criterionSortDescend}) {
    auto equivalent = [&](DPM* a, DPM* b) { return !less(a, b) && !less(b, a); };
    for (DPM* a : items) {
      // The checks in order: no item precedes itself, no two precede each other, and both order
      // and equivalence carry over from a-b and b-c to a-c. A standard sort has undefined
      // behaviour if one of these is broken.
      EXPECT_FALSE(less(a, a));
      for (DPM* b : items) {
        EXPECT_FALSE(less(a, b) && less(b, a));
        for (DPM* c : items) {
          EXPECT_FALSE(less(a, b) && less(b, c) && !less(a, c));
          EXPECT_FALSE(equivalent(a, b) && equivalent(b, c) && !equivalent(a, c));
        }
      }
    }
  }
  DPMList::strSortAttrName = "";
  EXPECT_FALSE(DPMList::criterionSort(items[0], items[2]));
  EXPECT_FALSE(DPMList::criterionSort(items[2], items[0]));
}

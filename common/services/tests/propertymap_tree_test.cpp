// The property-map tree: numbering, names and paths, lookups, identity,
// deep copies and state upkeep.
#include <rvcommon/CRVPropertyMap.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using qvstd::CQVString;
using PM = CRVPropertyMap;

namespace {

std::string s(const CQVString& t) { return t.c_str(); }

// Gathers the children's names in order, so that one comparison checks their count, order and
// numbering together.
std::vector<std::string> names(const CRVPropertyMapListOrStruct& c) {
  std::vector<std::string> out;
  for (unsigned i = 0; i < c.count(); ++i) out.push_back(s(c[i]->getAttrName()));
  return out;
}

// Both helpers return a bare pointer. The caller has to append the node to a container or put it
// into a unique_ptr.
CRVPropertyMapListOrStruct* structure(const char* name) { return new CRVPropertyMapListOrStruct(PM::Structure, name); }
CRVPropertyMapListOrStruct* list(const char* name) { return new CRVPropertyMapListOrStruct(PM::List, name); }

// Root/Network (List) of Entry items, each a Structure with IP and Port.
std::unique_ptr<CRVPropertyMapListOrStruct> network_tree() {
  auto root = std::unique_ptr<CRVPropertyMapListOrStruct>(structure("Root"));
  auto* net = list("Network");
  root->append(net);
  root->append(new CRVPropertyMapString("Name", "dev"));
  const char* ips[] = {"10.0.0.9", "10.0.0.5", "10.0.0.1"};
  for (const char* ip : ips) {
    auto* e = structure("Entry");
    e->append(new CRVPropertyMapString("IP", ip));
    e->append(new CRVPropertyMapNumberUnsigned("Port", 161));
    net->append(e);
  }
  return root;
}

}  // namespace

TEST(PropertyMapTree, ListItemsAreNumberedAndNumbersAreNotReused) {
  CRVPropertyMapListOrStruct ports(PM::List, "Ports");
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(ports.append(new CRVPropertyMapNumberSigned("Port", i)));
  EXPECT_EQ(names(ports), (std::vector<std::string>{"Port#1", "Port#2", "Port#3"}));
  // remove hands the node back to the caller, hence the delete. Port#2 is gone, and its number is
  // not given out again.
  delete ports.remove(1);
  // The new number comes from a running count and not from the items left: three appends and one
  // removal leave two items, yet this one becomes Port#4.
  ports.append(new CRVPropertyMapNumberSigned("Port", 4));
  // A number already in the name is replaced by the List's own, so Port#7 becomes Port#5 as the
  // fifth append.
  ports.append(new CRVPropertyMapNumberSigned("Port#7", 5));
  // A "#" inside the name: only the part after the last one is replaced.
  ports.append(new CRVPropertyMapNumberSigned("A#1#2", 6));
  EXPECT_EQ(names(ports), (std::vector<std::string>{"Port#1", "Port#3", "Port#4", "Port#5", "A#1#6"}));
  // The running count is 6 after six numbered appends, although only five items are in the List.
  EXPECT_EQ(ports.getChildrenCount(), 6u);
  // Removing the number cuts at the first "#", so A#1#6 gives "A". Numbering, in contrast,
  // replaces only what follows the last one.
  EXPECT_EQ(s(ports[4]->getAttrNameWithoutNo()), "A");

  // Structures and appendWithoutNo keep the name.
  CRVPropertyMapListOrStruct st(PM::Structure, "S");
  st.append(new CRVPropertyMapBool("Port", true));
  ports.appendWithoutNo(new CRVPropertyMapBool("Kept#9", true));
  EXPECT_EQ(s(st[0]->getAttrName()), "Port");
  EXPECT_EQ(s(ports[5]->getAttrName()), "Kept#9");
  EXPECT_EQ(ports[5]->getParentPropertyMap(), &ports);

  // clear_all keeps the count until it is set back.
  ports.clear_all();
  EXPECT_EQ(ports.count(), 0u);
  ports.append(new CRVPropertyMapBool("P", true));
  // The count was still 6, so the next number is 7. This also shows that Kept#9, added through
  // appendWithoutNo, did not raise the count.
  EXPECT_EQ(s(ports[0]->getAttrName()), "P#7");
  // After the reset numbering starts again at 1, even though P#7 is still in the List. Whoever
  // sets the count back must see to it that names don't clash.
  ports.setChildrenCount(0);
  ports.append(new CRVPropertyMapBool("P", true));
  EXPECT_EQ(s(ports[1]->getAttrName()), "P#1");
}

TEST(PropertyMapTree, IndexesAndInsertion) {
  CRVPropertyMapListOrStruct st(PM::Structure, "S");
  EXPECT_FALSE(st.append(nullptr));
  st.append(new CRVPropertyMapBool("A", true));
  st.append(new CRVPropertyMapBool("B", true));
  // With two children the index 2 is just past the end. Reading and removing there give null,
  // while insertAt further down accepts the same index and adds at the end.
  EXPECT_EQ(st[2], nullptr);
  EXPECT_EQ(st.remove(2), nullptr);
  auto* late = new CRVPropertyMapBool("X", true);
  // Index 3 would leave a gap and is refused. The node then still belongs to the caller, who has
  // to delete it.
  EXPECT_FALSE(st.insertAt(3, late));
  delete late;
  EXPECT_TRUE(st.insertAt(2, new CRVPropertyMapBool("C", true)));
  EXPECT_TRUE(st.insertAt(0, new CRVPropertyMapBool("Z", true)));
  EXPECT_EQ(names(st), (std::vector<std::string>{"Z", "A", "B", "C"}));
  EXPECT_EQ(st.findIndex("B"), 2);
  EXPECT_EQ(st.findIndex("Q"), -1);

  st.append(new CRVPropertyMapString("B", "second"));
  EXPECT_EQ(st.find("B")->getType(), PM::Boolean);  // the first of that name
  // Given a type, the search goes on past nodes that match by name only: the first B is a Bool, so
  // the String appended last is found.
  EXPECT_EQ(st.find("B", PM::String)->getType(), PM::String);
  EXPECT_EQ(st.find("B", PM::Time), nullptr);

  // The node taken out belongs to the caller. It is destroyed before the container, since locals
  // go in reverse order, so the parent pointer it keeps doesn't dangle here.
  std::unique_ptr<PM> taken(st.findAndRemove("A"));
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->getParentPropertyMap(), &st);  // the parent pointer is left as it was
  EXPECT_EQ(st.findAndRemove("A"), nullptr);
}

TEST(PropertyMapTree, ConstructorsAndDownCasts) {
  CRVPropertyMap bare;
  EXPECT_EQ(bare.getType(), PM::kAttributeTypeNone);
  EXPECT_EQ(bare.getState(), PM::Origin);
  EXPECT_EQ(bare.getPrivilege(), PM::ReadWrite);
  EXPECT_EQ(bare.getSettingResult(), PM::SettingSuccess);

  EXPECT_EQ(CRVPropertyMapListOrStruct().getType(), PM::List);
  EXPECT_EQ(CRVPropertyMapListOrStruct(PM::Structure).getType(), PM::Structure);
  // Given a type alone, the constructor falls back to List for a type that is no container. Given
  // a name as well, as in the next line, it keeps the type it was handed.
  EXPECT_EQ(CRVPropertyMapListOrStruct(PM::NumberSigned).getType(), PM::List);
  EXPECT_EQ(CRVPropertyMapListOrStruct(PM::NumberSigned, "n").getType(), PM::NumberSigned);

  CRVPropertyMapString str("S", "v");
  CRVPropertyMapBool b("B", true);
  CRVPropertyMapNumberSigned ns("N", -1);
  CRVPropertyMapNumberUnsigned nu("U", 1);
  CRVPropertyMapTime t("T", 1.5);
  CRVPropertyMapBinary bin("Y", BinaryTag{3, "abc"});
  CRVPropertyMapListOrStruct ls(PM::Structure, "L");
  // One node of each type plus one without a type. Each getter is held against each node: it must
  // return the node itself for its own type and something else for the others.
  PM* nodes[] = {&str, &b, &ns, &nu, &t, &bin, &ls, &bare};
  for (PM* n : nodes) {
    SCOPED_TRACE(s(n->getAttrName()));
    EXPECT_EQ(n->getPropertyMapString() == n, n == &str);
    EXPECT_EQ(n->getPropertyMapBool() == n, n == &b);
    EXPECT_EQ(n->getPropertyMapNumberSigned() == n, n == &ns);
    EXPECT_EQ(n->getPropertyMapNumberUnsigned() == n, n == &nu);
    EXPECT_EQ(n->getPropertyMapTime() == n, n == &t);
    EXPECT_EQ(n->getPropertyMapBinary() == n, n == &bin);
    EXPECT_EQ(n->getPropertyMapListOrStruct() == n, n == &ls);
    // No node in the array answers to this getter, not even the one without a type.
    EXPECT_EQ(n->getPropertyMapOther(), nullptr);
  }
  EXPECT_EQ(str.getValueOrigin(), "v");  // a value given to the constructor is also the origin value
  EXPECT_EQ(bin.getValue().length, 3u);
}

TEST(PropertyMapTree, PathsAndLookups) {
  auto root = network_tree();
  auto* net = root->find("Network")->getPropertyMapListOrStruct();
  // Indexes start at 0 and item numbers at 1, so index 1 is Entry#2. Its first child is the IP
  // node.
  PM* address = (*(*net)[1]->getPropertyMapListOrStruct())[0];
  EXPECT_EQ(s(address->getFullPath()), "Root/Network/Entry#2/IP");
  EXPECT_EQ(s(address->getFullPathWithoutNo()), "Root/Network/Entry/IP");
  EXPECT_EQ(s(root->getFullPath()), "Root");

  // A path starts with the name of the root itself, and one slash at either end is ignored. After
  // a segment that matches nothing the result is null, not the last node reached.
  struct Case {
    const char* path;
    PM* expected;
  } cases[] = {
      {"Root", root.get()},
      {"/Root/Network/", net},
      {"Root/Network/Entry#2/IP", address},
      {"Root/Network/Entry/IP", nullptr},  // items are named with their number
      {"Other/Network", nullptr},
      {"Root/Name/X", nullptr},            // below a String
      {"Root//Network", root.get()},       // an empty segment ends the path
      {"", nullptr},
      {"/", nullptr},
  };
  CRVPropertyMapString unrelated("U", "");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(root->getNodeByPath(c.path), c.expected);
    EXPECT_EQ(unrelated.getNodeByPath(root.get(), c.path), c.expected);  // the node called on plays no part
  }
  EXPECT_EQ(unrelated.getNodeByPath(nullptr, "Root"), nullptr);
  // The cut is made at the first separator. Without one the whole string comes back.
  EXPECT_EQ(s(PM::getSubstrBeforeChar("a.b.c", ".")), "a");
  EXPECT_EQ(s(PM::getSubstrBeforeChar("abc", ".")), "abc");
}

TEST(PropertyMapTree, ListItemsFoundByIdentity) {
  auto root = network_tree();
  auto* net = root->find("Network")->getPropertyMapListOrStruct();
  PM* third = (*net)[2];
  // The number in the name is ignored: there is no Entry#9, but the part before "#" fits and the
  // IP picks the third item. The name still matters, as the search for "Other" shows.
  EXPECT_EQ(net->findSubStruct("Entry#9", "IP", "10.0.0.1"), third);
  EXPECT_EQ(net->findSubStruct("Entry", "IP", "10.0.0.2"), nullptr);
  EXPECT_EQ(net->findSubStruct("Other", "IP", "10.0.0.1"), nullptr);

  // Identity values: numbers as signed decimal; other types are passed over.
  auto* item = structure("Item");
  // Two children share the name. The Bool comes first and is passed over, so the search has to go
  // on to the number. 4294967295 is 2^32 - 1, which reads as -1 in 32 signed bits.
  item->append(new CRVPropertyMapBool("Id", true));
  item->append(new CRVPropertyMapNumberUnsigned("Id", 4294967295u));
  // The item never joins the List, so it needs an owner of its own. The List is only the object
  // the method is called on; the value is read from the argument.
  std::unique_ptr<PM> owner(item);
  EXPECT_EQ(s(net->getStructIdentityValueStr(item, "Id")), "-1");
  EXPECT_EQ(s(net->getStructIdentityValueStr(item, "None")), "");
  CRVPropertyMapString leaf("Id", "x");
  // A leaf has no children to look through, so the answer is an empty string, the same as for a
  // Structure without that child.
  EXPECT_EQ(s(net->getStructIdentityValueStr(&leaf, "Id")), "");
  CRVPropertyMapListOrStruct signedItem(PM::Structure, "I");
  signedItem.append(new CRVPropertyMapNumberSigned("Id", -42));
  EXPECT_EQ(s(net->getStructIdentityValueStr(&signedItem, "Id")), "-42");
}

TEST(PropertyMapTree, DeepCopyKeepsNamesCountsAndValues) {
  auto root = network_tree();
  auto* net = root->find("Network")->getPropertyMapListOrStruct();
  // After this the List has two items but a count of 3. A copy that numbered its items afresh
  // would give Entry#1 and Entry#2 and a count of 2, and the checks below would fail.
  delete net->remove(0);
  root->setState(PM::TemporarilyModified);
  root->setSettingResult(PM::SettingFailed);
  auto* ip = (*net)[0]->getPropertyMapListOrStruct()->find("IP")->getPropertyMapString();
  // With different value and origin value, a copy that fills both from one of them would be
  // noticed.
  ip->setValueOrigin("old");

  CRVPropertyMapListOrStruct parent(PM::Structure, "P");
  // The copy gets a parent before it is assigned to, so the test can tell whether assignment
  // touches the parent pointer.
  auto* copy = new CRVPropertyMapListOrStruct;
  parent.append(copy);
  *copy = *root;
  EXPECT_EQ(copy->getParentPropertyMap(), &parent);  // the copy's own parent stays
  EXPECT_EQ(s(copy->getAttrName()), "Root");
  EXPECT_EQ(copy->getState(), PM::TemporarilyModified);
  EXPECT_EQ(copy->getSettingResult(), PM::SettingFailed);
  auto* copiedNet = copy->find("Network")->getPropertyMapListOrStruct();
  EXPECT_EQ(names(*copiedNet), (std::vector<std::string>{"Entry#2", "Entry#3"}));
  EXPECT_EQ(copiedNet->getChildrenCount(), 3u);
  // The copied children must point to the new container and not to the one they were copied from.
  EXPECT_EQ(copiedNet->getParentPropertyMap(), copy);
  auto* copiedIp = copy->getNodeByPath("Root/Network/Entry#2/IP")->getPropertyMapString();
  // Two separate nodes are needed for a deep copy. This is an ASSERT because the value checks
  // below would prove nothing on a shared node.
  ASSERT_NE(copiedIp, ip);
  EXPECT_EQ(s(copiedIp->getValue()), "10.0.0.5");
  EXPECT_EQ(s(copiedIp->getValueOrigin()), "old");

  // The copy constructor has no parent; through the base, only own fields move.
  CRVPropertyMapListOrStruct constructed(*copy);
  EXPECT_EQ(constructed.getParentPropertyMap(), nullptr);
  EXPECT_EQ(constructed.count(), 2u);
  CRVPropertyMapListOrStruct other(PM::List, "Other");
  other.append(new CRVPropertyMapBool("keep", true));
  // Assigning through the base reference replaces name and type but leaves the children: the List
  // named Other becomes a Structure named Root and still holds keep#1.
  PM& base = other;
  base = *root;
  EXPECT_EQ(s(other.getAttrName()), "Root");
  EXPECT_EQ(other.getType(), PM::Structure);
  EXPECT_EQ(names(other), (std::vector<std::string>{"keep#1"}));
}

TEST(PropertyMapTree, ValueWithStateUpkeep) {
  // The new value is held against the origin value "orig". A node in Origin becomes
  // TemporarilyModified when they differ, and a modified one returns to Origin when they agree.
  // Added and Deleted stay, whatever the value is.
  struct Case {
    PM::EStateType before;
    const char* value;
    PM::EStateType after;
  } cases[] = {
      {PM::Origin, "new", PM::TemporarilyModified},
      {PM::Origin, "orig", PM::Origin},
      {PM::TemporarilyModified, "orig", PM::Origin},
      {PM::TemporarilyModified, "other", PM::TemporarilyModified},
      {PM::Added, "new", PM::Added},
      {PM::Deleted, "orig", PM::Deleted},
  };
  for (const auto& c : cases) {
    CRVPropertyMapString n("N", "orig");
    n.setState(c.before);
    n.setValueAndMaintenanceState(c.value);
    EXPECT_EQ(n.getState(), c.after) << c.before << " " << c.value;
    EXPECT_EQ(s(n.getValue()), c.value);
  }
  CRVPropertyMapBinary bin("B", BinaryTag{2, "ab"});
  // The length counts in the comparison: 2 against 3 is a change even though both tags were given
  // "ab".
  bin.setValueAndMaintenanceState(BinaryTag{3, "ab"});  // same data, other length
  EXPECT_EQ(bin.getState(), PM::TemporarilyModified);
  CRVPropertyMapBool flag("F", false);
  flag.setValue(true);  // plain setValue never touches the state
  EXPECT_EQ(flag.getState(), PM::Origin);
}

TEST(PropertyMapTree, RefreshStateFromChildren) {
  using S = PM::EStateType;
  // A Structure takes over a state that its children share. A List whose children are all Added or
  // all Deleted has merely changed its content, so it becomes TemporarilyModified. A List that is
  // itself Added or Deleted keeps that state, while a Structure is worked out anew. Without
  // children the result is Origin.
  struct Case {
    const char* what;
    PM::EAttributeType type;
    S own;
    std::vector<S> children;
    S expected;
  } cases[] = {
      {"structure of added", PM::Structure, PM::Origin, {PM::Added, PM::Added}, PM::Added},
      {"list of added", PM::List, PM::Origin, {PM::Added, PM::Added}, PM::TemporarilyModified},
      {"structure of deleted", PM::Structure, PM::Origin, {PM::Deleted, PM::Deleted}, PM::Deleted},
      {"list of deleted", PM::List, PM::Origin, {PM::Deleted}, PM::TemporarilyModified},
      {"mixed", PM::Structure, PM::Origin, {PM::Added, PM::Deleted}, PM::TemporarilyModified},
      {"one modified", PM::Structure, PM::Origin, {PM::Origin, PM::TemporarilyModified}, PM::TemporarilyModified},
      {"all origin", PM::Structure, PM::TemporarilyModified, {PM::Origin, PM::Origin}, PM::Origin},
      {"empty", PM::List, PM::TemporarilyModified, {}, PM::Origin},
      {"deleted list left alone", PM::List, PM::Deleted, {PM::Origin}, PM::Deleted},
      {"added list left alone", PM::List, PM::Added, {PM::Origin}, PM::Added},
      {"added structure recomputed", PM::Structure, PM::Added, {PM::Origin}, PM::Origin},
  };
  for (const auto& c : cases) {
    CRVPropertyMapListOrStruct n(c.type, "N");
    n.setState(c.own);
    for (S st : c.children) {
      auto* leaf = new CRVPropertyMapBool("C", true);
      leaf->setState(st);
      n.append(leaf);
    }
    EXPECT_EQ(n.getAndRefreshState(), c.expected) << c.what;
  }
  // The static form takes the node as an argument and reports false for null.
  EXPECT_FALSE(CRVPropertyMapListOrStruct::refreshState(nullptr));

  // Nested containers are refreshed first.
  CRVPropertyMapListOrStruct top(PM::Structure, "Top");
  // The order is what counts here. Inner first becomes Added from its only child, then Top sees
  // Added beside the Origin of D and becomes TemporarilyModified. Worked out from the top down,
  // Top would see two children in Origin and stay Origin.
  auto* inner = structure("Inner");
  auto* leaf = new CRVPropertyMapBool("C", true);
  leaf->setState(PM::Added);
  inner->append(leaf);
  top.append(inner);
  top.append(new CRVPropertyMapBool("D", true));
  EXPECT_TRUE(top.refreshState());
  EXPECT_EQ(inner->getState(), PM::Added);
  EXPECT_EQ(top.getState(), PM::TemporarilyModified);
}

TEST(PropertyMapTree, OneStateOnASubtree) {
  auto make = [] {
    auto root = network_tree();
    return root;
  };
  // These three read the state at different depths, the leaf, the List and the List's item, to
  // show how far a call reaches.
  auto deep = [](CRVPropertyMapListOrStruct& r) { return r.getNodeByPath("Root/Network/Entry#1/IP")->getState(); };
  auto mid = [](CRVPropertyMapListOrStruct& r) { return r.getNodeByPath("Root/Network")->getState(); };
  auto item = [](CRVPropertyMapListOrStruct& r) { return r.getNodeByPath("Root/Network/Entry#1")->getState(); };

  auto a = make();
  // Deleted goes all the way down, as the IP leaf three levels below the root shows.
  a->setAllNodeState(PM::Deleted);
  EXPECT_EQ(deep(*a), PM::Deleted);
  auto b = make();
  // TemporarilyModified is different: it is set on the root, but the List right below keeps
  // Origin.
  b->setAllNodeState(PM::TemporarilyModified);
  EXPECT_EQ(b->getState(), PM::TemporarilyModified);
  EXPECT_EQ(mid(*b), PM::Origin);
  auto c = make();
  // The TM form carries TemporarilyModified one level further, to the List, and stops before its
  // items.
  c->setAllNodeStateTM(PM::TemporarilyModified);
  EXPECT_EQ(mid(*c), PM::TemporarilyModified);
  EXPECT_EQ(item(*c), PM::Origin);
  auto d = make();
  // For Added the TM form has no such limit and reaches the leaf.
  d->setAllNodeStateTM(PM::Added);
  EXPECT_EQ(deep(*d), PM::Added);
}

// Operations on whole trees: copies, comparisons, the edit cycle, path
// lookups and typed access.
#include <rvcommon/CRVPropertyMapService.h>

#include "log_tail.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using qvstd::CQVString;
using PM = CRVPropertyMap;
using PMS = CRVPropertyMapService;

namespace {

std::string s(const CQVString& t) { return t.c_str(); }

// Turns the library's strings into std::string, so that a whole vector can be compared, and
// printed on failure, by one EXPECT_EQ.
std::vector<std::string> join(const std::vector<CQVString>& v) {
  std::vector<std::string> out;
  for (const auto& x : v) out.push_back(s(x));
  return out;
}

// Root (Structure) with a String, a NumberUnsigned and a List "Hosts" of
// Structures "Host" identified by "IP".
std::unique_ptr<CRVPropertyMapListOrStruct> tree(std::vector<std::string> ips = {"10.0.0.1", "10.0.0.2"}) {
  auto root = std::make_unique<CRVPropertyMapListOrStruct>(PM::Structure, "Root");
  root->append(new CRVPropertyMapString("Name", "dev"));
  root->append(new CRVPropertyMapNumberUnsigned("Port", 161));
  // A List numbers its items as they are appended, so two items both built as "Host" end up as
  // Host#1 and Host#2, the names the paths below use.
  auto* hosts = new CRVPropertyMapListOrStruct(PM::List, "Hosts");
  for (const auto& ip : ips) {
    auto* h = new CRVPropertyMapListOrStruct(PM::Structure, "Host");
    h->append(new CRVPropertyMapString("IP", ip.c_str()));
    h->append(new CRVPropertyMapBool("On", true));
    hosts->append(h);
  }
  root->append(hosts);
  return root;
}

// The service hands the copy back through a base pointer. The down-cast restores the container
// type, and the unique_ptr makes the caller the owner.
std::unique_ptr<CRVPropertyMapListOrStruct> copy_of(CRVPropertyMapListOrStruct& t) {
  PM* c = nullptr;
  EXPECT_TRUE(PMS::CreatePropertyMapCopy(&t, c));
  return std::unique_ptr<CRVPropertyMapListOrStruct>(c->getPropertyMapListOrStruct());
}

}  // namespace

TEST(PropertyMapService, ParsePath) {
  // One leading and one trailing separator are ignored, but an empty segment ends the parse:
  // "A//B" yields only A, and "//A" yields nothing because its empty segment comes first. Number
  // suffixes such as "#1" stay part of the segment.
  struct Case {
    const char* path;
    std::vector<std::string> segments;
  } cases[] = {
      {"", {}},          {"/", {}},           {"A", {"A"}},           {"/A/B/", {"A", "B"}},
      {"A//B", {"A"}},   {"A/B", {"A", "B"}}, {"//A", {}},            {"A#1/B#2", {"A#1", "B#2"}},
  };
  for (const auto& c : cases) EXPECT_EQ(join(PMS::parsePath(c.path, "/")), c.segments) << c.path;
  EXPECT_EQ(join(PMS::parsePath("a.b", ".")), (std::vector<std::string>{"a", "b"}));
}

TEST(PropertyMapService, CopyAndCompare) {
  auto a = tree();
  auto b = copy_of(*a);
  EXPECT_EQ(b->getParentPropertyMap(), nullptr);
  EXPECT_TRUE(PMS::comparePropertyMapValue(a.get(), b.get()));
  EXPECT_TRUE(PMS::IsConsistent(a.get(), b.get()));

  // Only the current value of the copy changes here, so the two comparisons must part ways: the
  // one on values fails while the one on origin values still holds.
  auto* name = b->find("Name")->getPropertyMapString();
  name->setValue("changed");
  EXPECT_FALSE(PMS::comparePropertyMapValue(a.get(), b.get()));
  EXPECT_TRUE(PMS::comparePropertyMapValueOrigin(a.get(), b.get()));  // origin values still agree
  // Now the copy's Name differs from the first tree in both its value and its origin value, and
  // IsConsistent, which held for the untouched copy, has to fail.
  name->setValueOrigin("changed");
  EXPECT_FALSE(PMS::IsConsistent(a.get(), b.get()));

  auto c = tree({"10.0.0.1"});
  EXPECT_FALSE(PMS::comparePropertyMapValue(a.get(), c.get()));  // child counts differ
  EXPECT_FALSE(PMS::comparePropertyMapValue(a.get(), nullptr));
  CRVPropertyMapBool flag("Root", true);
  EXPECT_FALSE(PMS::comparePropertyMapValue(a.get(), &flag));  // types differ

  // A marker address that is compared but not dereferenced. It shows that a failed copy, of a node
  // without a type or of a null source, leaves the output argument as it was.
  PM* out = reinterpret_cast<PM*>(0x1);
  CRVPropertyMap bare;
  EXPECT_FALSE(PMS::CreatePropertyMapCopy(&bare, out));
  EXPECT_FALSE(PMS::CreatePropertyMapCopy(nullptr, out));
  EXPECT_EQ(out, reinterpret_cast<PM*>(0x1));

  CRVPropertyMapBinary bin("B", BinaryTag{2, "xy"});
  // The number is forced into the enum by a cast, to check that a copy carries the setting result
  // over as it stands.
  bin.setSettingResult(static_cast<PM::ESettingResultType>(-21));
  PM* bc = nullptr;
  ASSERT_TRUE(PMS::CreatePropertyMapCopy(&bin, bc));
  // The caller owns the new node. The ASSERT above ends the test on failure, so a null pointer
  // doesn't get as far as the checks below.
  std::unique_ptr<PM> owned(bc);
  EXPECT_EQ(bc->getSettingResult(), -21);
  EXPECT_TRUE(PMS::comparePropertyMapValue(&bin, bc));
}

TEST(PropertyMapService, CompareWithOriginByName) {
  // The origin tree drives the comparison. An item that only the target has, "c" in the first
  // case, is no difference, while a target with fewer items than the origin fails and logs both
  // counts. A differing value logs one line with the names and one with the values.
  struct Case {
    const char* what;
    std::vector<std::string> target_ips;
    std::vector<std::string> origin_ips;
    bool changeName;
    bool expected;
    std::vector<std::string> records;
  } cases[] = {
      {"target has more items", {"a", "b", "c"}, {"a", "b"}, false, true, {}},
      {"origin has more items", {"a"}, {"a", "b"}, false, false,
       {"CRVPropertyMapService::compareWithOrigin a_propertyMapTarget count:1  a_propertyMapOrigin count:2"}},
      {"string differs", {"a"}, {"a"}, true, false,
       {"a_propertyMapTarget attribute name:Name  a_propertyMapOrigin attribute name:Name",
        "CRVPropertyMapService::compareWithOrigin a_propertyMapTarget origin value:dev  a_propertyMapOrigin value:now"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto target = tree(c.target_ips);
    auto origin = tree(c.origin_ips);
    // The comparison sets the target's origin value against the origin tree's current value.
    // Changing only the latter is therefore enough: the target still holds "dev", the origin tree
    // says "now", and the record shows that pair.
    if (c.changeName) origin->find("Name")->getPropertyMapString()->setValue("now");
    // The tail starts right before the call, so records of the previous round are left out and
    // each expected piece can be required exactly once.
    LogTail whole;
    EXPECT_EQ(PMS::compareWithOrigin(*target, *origin, ""), c.expected);
    for (const auto& r : c.records) EXPECT_EQ(whole.count(r), 1) << r << "\n" << whole.text();
  }
}

TEST(PropertyMapService, CompareWithOriginByIdentity) {
  // The origin's item Host#2 (10.0.0.2) meets the target's item with that IP
  // whatever its number.
  auto target = tree({"10.0.0.2", "10.0.0.1"});
  auto origin = tree({"10.0.0.1", "10.0.0.2"});
  auto* th = target->find("Hosts")->getPropertyMapListOrStruct();
  auto* oh = origin->find("Hosts")->getPropertyMapListOrStruct();
  // With "IP" as identity the pairs cross over: the origin's Host#1 meets the target's Host#2, and
  // the origin's Host#2 meets the target's Host#1. The differing item names don't count against
  // them.
  EXPECT_TRUE(PMS::compareWithOrigin(*th, *oh, "IP"));
  EXPECT_FALSE(PMS::compareWithOrigin(*th, *oh, ""));  // by name, Host#1 holds another IP

  // A change inside a matched item: the value line, then the names lines of
  // the item and of nothing further up (identity applies to the outermost List).
  (*oh)[1]->getPropertyMapListOrStruct()->find("On")->getPropertyMapBool()->setValue(false);
  // Started only now because the comparison by name above has already failed and may have left
  // records that would upset the counts.
  LogTail log;
  EXPECT_FALSE(PMS::compareWithOrigin(*th, *oh, "IP"));
  // Bool values are logged as 1 and 0. The target's item keeps its origin value true, and the
  // matched origin item has just been set to false.
  EXPECT_EQ(log.count("origin value:1  a_propertyMapOrigin value:0"), 1) << log.text();
  EXPECT_EQ(log.count("a_propertyMapTarget attribute name:Host#1  a_propertyMapOrigin attribute name:Host#2"), 1);

  // No item with the identity value.
  auto lonely = tree({"10.9.9.9"});
  LogTail missing;
  // The second tree is a temporary. It lives until the whole expression has been evaluated, so the
  // reference into it stays valid during the call.
  EXPECT_FALSE(PMS::compareWithOrigin(*lonely->find("Hosts")->getPropertyMapListOrStruct(),
                                      *tree({"10.0.0.1"})->find("Hosts")->getPropertyMapListOrStruct(), "IP"));
  EXPECT_TRUE(missing.has(" NULL propertyMap found"));
}

TEST(PropertyMapService, CompareWithOriginMasksSecurityStrings) {
  auto target = tree();
  auto origin = tree();
  for (auto* t : {target.get(), origin.get()}) t->find("Name")->setPrivilege(PM::ReadWriteSecurity);
  // These are the two values the comparison sets against each other: the target's origin value and
  // the origin tree's current value. They differ, so a record is due, and it must show asterisks
  // on both sides.
  target->find("Name")->getPropertyMapString()->setValueOrigin("secret-old");
  origin->find("Name")->getPropertyMapString()->setValue("secret-new");
  LogTail log;
  EXPECT_FALSE(PMS::compareWithOrigin(*target, *origin, ""));
  EXPECT_EQ(log.count("origin value:******  a_propertyMapOrigin value:******"), 1) << log.text();
  // The prefix is common to both values, so this one search would find either of them in the new
  // log text.
  EXPECT_FALSE(log.has("secret-"));
}

TEST(PropertyMapService, UndoAndCommit) {
  // Each item starts with different current and origin values, which tells undo and commit apart
  // afterwards. The three strings become I#1 (Added), I#2 (Deleted) and I#3 (TemporarilyModified),
  // and the binary follows them.
  auto make = [] {
    auto l = std::make_unique<CRVPropertyMapListOrStruct>(PM::List, "L");
    const PM::EStateType states[] = {PM::Added, PM::Deleted, PM::TemporarilyModified};
    for (auto st : states) {
      auto* n = new CRVPropertyMapString("I", "orig");
      n->setValue("cur");
      n->setState(st);
      n->setSettingResult(PM::SettingFailed);
      l->append(n);
    }
    auto* bin = new CRVPropertyMapBinary("B", BinaryTag{1, "o"});
    bin->setValue(BinaryTag{2, "cc"});
    bin->setState(PM::TemporarilyModified);
    l->append(bin);
    l->setState(PM::TemporarilyModified);
    return l;
  };
  auto undone = make();
  EXPECT_TRUE(PMS::undoList(*undone));
  EXPECT_EQ(undone->count(), 3u);
  // Undo drops the Added item and keeps the Deleted one, so I#2 moves to the front and three of
  // the four children remain.
  EXPECT_EQ(s((*undone)[0]->getAttrName()), "I#2");
  // Covers the two strings that are left. Undo puts the origin value back and resets the state,
  // but the failed setting result is not cleared.
  for (unsigned i = 0; i < 2; ++i) {
    auto* n = (*undone)[i]->getPropertyMapString();
    EXPECT_EQ(s(n->getValue()), "orig");
    EXPECT_EQ(n->getState(), PM::Origin);
    EXPECT_EQ(n->getSettingResult(), PM::SettingFailed);
  }
  EXPECT_EQ((*undone)[2]->getPropertyMapBinary()->getValue(), (BinaryTag{1, "o"}));
  EXPECT_EQ(undone->getState(), PM::TemporarilyModified);  // the container's own state stays

  auto committed = make();
  EXPECT_TRUE(PMS::commitList(*committed));
  EXPECT_EQ(committed->count(), 3u);
  // Commit works the other way round: the Deleted I#2 goes and the Added I#1 stays, which puts I#3
  // at index 1.
  EXPECT_EQ(s((*committed)[1]->getAttrName()), "I#3");
  // Here the current value becomes the origin value, so "cur" must be found where "orig" stood
  // before.
  for (unsigned i = 0; i < 2; ++i) {
    auto* n = (*committed)[i]->getPropertyMapString();
    EXPECT_EQ(s(n->getValueOrigin()), "cur");
    EXPECT_EQ(n->getState(), PM::Origin);
  }
  EXPECT_EQ((*committed)[2]->getPropertyMapBinary()->getValueOrigin(), (BinaryTag{2, "cc"}));

  // Nested containers take Origin and are settled inside.
  auto nested = tree();
  auto* hosts = nested->find("Hosts")->getPropertyMapListOrStruct();
  // The List is marked modified and its first item Added. Undo on the root has to go down into the
  // List, remove that item and leave the other one. The List node itself must be kept and changed
  // in place, since the pointer to it is used again below.
  hosts->setState(PM::TemporarilyModified);
  (*hosts)[0]->setState(PM::Added);
  EXPECT_TRUE(PMS::undoList(*nested));
  EXPECT_EQ(hosts->getState(), PM::Origin);
  EXPECT_EQ(hosts->count(), 1u);
}

TEST(PropertyMapService, UpdateAssignAndSettingResults) {
  auto destination = tree({"10.0.0.1"});
  auto source = tree({"10.0.0.1", "10.0.0.2"});
  auto* name = source->find("Name")->getPropertyMapString();
  name->setValue("new");
  name->setState(PM::TemporarilyModified);
  source->find("Name")->setPrivilege(PM::ReadOnly);
  EXPECT_TRUE(PMS::updateList(*destination, *source));  // Host#2 has no partner and is skipped
  // Value and state come over from the source. The origin value stays "dev", so the destination
  // now shows a pending change.
  auto* got = destination->find("Name")->getPropertyMapString();
  EXPECT_EQ(s(got->getValue()), "new");
  EXPECT_EQ(s(got->getValueOrigin()), "dev");
  EXPECT_EQ(got->getState(), PM::TemporarilyModified);
  EXPECT_EQ(got->getPrivilege(), PM::ReadWrite);  // privileges are not taken over
  EXPECT_EQ(destination->find("Hosts")->getPropertyMapListOrStruct()->count(), 1u);

  // Both nodes are Structures, but their names differ, and the update is refused.
  CRVPropertyMapListOrStruct other(PM::Structure, "Other");
  EXPECT_FALSE(PMS::updateList(other, *source));
  // All three are Strings, so the name decides: B can't be assigned to A, while a second node
  // named A can.
  CRVPropertyMapString a("A", "x"), b("B", "y"), a2("A", "z");
  EXPECT_FALSE(PMS::assignValue(&a, &b));
  EXPECT_FALSE(PMS::assignValue(&a, nullptr));
  EXPECT_TRUE(PMS::assignValue(&a, &a2));
  EXPECT_EQ(s(a.getValue()), "z");

  // Unlike updateList, setToOrigin also brings over items the destination lacks. The tree starts
  // with one host and the source has two, and the value comparison would fail on differing child
  // counts.
  auto restored = tree({"x"});
  EXPECT_TRUE(PMS::setToOrigin(*restored, *source));
  EXPECT_TRUE(PMS::comparePropertyMapValue(restored.get(), source.get()));

  auto results = tree();
  // The failure is set on one deep leaf only. The reset must reach that leaf and also mark the
  // containers above it, up to the root.
  results->getNodeByPath("Root/Hosts/Host#2/On")->setSettingResult(PM::SettingFailed);
  EXPECT_TRUE(PMS::setSettingResultOrigin(*results));
  EXPECT_EQ(results->getSettingResult(), PM::SettingOrigin);
  EXPECT_EQ(results->getNodeByPath("Root/Hosts/Host#2/On")->getSettingResult(), PM::SettingOrigin);
  EXPECT_EQ(results->getNodeByPath("Root/Hosts")->getSettingResult(), PM::SettingOrigin);
  results->append(new CRVPropertyMap);  // a node of no known type stops it
  EXPECT_FALSE(PMS::setSettingResultOrigin(*results));
}

TEST(PropertyMapService, LookupsAndTypedAccess) {
  auto root = tree();
  PM* port = root->find("Port");
  EXPECT_EQ(PMS::getNodeByPath(root.get(), "Root/Port"), port);
  EXPECT_EQ(PMS::getNodeByPath(root.get(), "Root/Port/Port"), port);  // a leaf named twice at the end
  EXPECT_EQ(PMS::getNodeByPath(root.get(), "Root/Port/X"), nullptr);
  EXPECT_EQ(PMS::getNodeByPath(root.get(), "Root/Port/Port/Port"), nullptr);
  EXPECT_EQ(PMS::getNodeByPath(root.get(), "Root/Hosts/Host#2/IP"), root->getNodeByPath("Root/Hosts/Host#2/IP"));
  EXPECT_EQ(PMS::getNodeByPath(nullptr, "Root"), nullptr);

  std::uint32_t u = 0;
  EXPECT_TRUE(PMS::getValueNumberUnsignedByPath(root.get(), "Root/Port", u));
  EXPECT_EQ(u, 161u);
  std::uint32_t n = 162;
  // The typed setter changes the current value and nothing else: the origin value stays 161 and
  // the state stays Origin, although the two values now differ.
  EXPECT_TRUE(PMS::setValueNumberUnsigned(port, n));
  EXPECT_EQ(port->getState(), PM::Origin);  // the state is not touched
  EXPECT_EQ(port->getPropertyMapNumberUnsigned()->getValueOrigin(), 161u);

  CQVString text = "keep";
  // The accessor must fit the node's type. On is a Bool and Port a NumberUnsigned, so both string
  // calls fail, and the failed read leaves the caller's variable alone.
  EXPECT_FALSE(PMS::setValueStringByPath(root.get(), "Root/Hosts/Host#1/On", text));
  EXPECT_FALSE(PMS::getValueStringByPath(root.get(), "Root/Port", text));
  EXPECT_EQ(s(text), "keep");
  bool flag = false;
  EXPECT_FALSE(PMS::getValueBoolByPath(root.get(), "", flag));
  EXPECT_FALSE(PMS::getValueBoolByPath(nullptr, "Root", flag));
  EXPECT_TRUE(PMS::getValueBoolByPath(root.get(), "Root/Hosts/Host#1/On", flag));
  EXPECT_TRUE(flag);
  bool off = false;
  EXPECT_TRUE(PMS::setValueBoolByPath(root.get(), "Root/Hosts/Host#1/On", off));
  EXPECT_EQ(root->getNodeByPath("Root/Hosts/Host#1/On")->getState(), PM::Origin);

  CRVPropertyMapTime t("T", 0.0);
  // 45000.5 has an exact binary form, so the value read back can be compared with EXPECT_EQ and
  // needs no tolerance.
  double when = 45000.5;
  EXPECT_TRUE(PMS::setValueTime(&t, when));
  double read = 0;
  EXPECT_TRUE(PMS::getValueTime(&t, read));
  EXPECT_EQ(read, 45000.5);
  CRVPropertyMapNumberSigned sgn("S", -3);
  std::int32_t sv = 0;
  EXPECT_TRUE(PMS::getValueNumberSigned(&sgn, sv));
  EXPECT_EQ(sv, -3);
  BinaryTag bt{4, "data"};
  CRVPropertyMapBinary bin;
  // The node was built without name or value, so what is read back can only come from this call.
  // The 4 in the tag is the length of "data".
  EXPECT_TRUE(PMS::setValueBinary(&bin, bt));
  BinaryTag back;
  EXPECT_TRUE(PMS::getValueBinary(&bin, back));
  EXPECT_EQ(back, bt);
  EXPECT_FALSE(PMS::getValueBinary(&sgn, back));
}

TEST(PropertyMapService, CompareWithOriginOnLargeLists) {
  // Large lists are matched through indexes; the answers are those of the
  // scans: the first item with the name (and identity) is the partner.
  std::vector<std::string> ips, reversed;
  for (int i = 0; i < 40; ++i) ips.push_back("10.0.1." + std::to_string(i));
  reversed.assign(ips.rbegin(), ips.rend());
  auto target = tree(reversed);
  auto origin = tree(ips);
  auto* th = target->find("Hosts")->getPropertyMapListOrStruct();
  auto* oh = origin->find("Hosts")->getPropertyMapListOrStruct();
  EXPECT_TRUE(PMS::compareWithOrigin(*th, *oh, "IP"));
  EXPECT_FALSE(PMS::compareWithOrigin(*th, *oh, ""));
  auto same = tree(ips);
  EXPECT_TRUE(PMS::compareWithOrigin(*same->find("Hosts")->getPropertyMapListOrStruct(), *oh, ""));

  // A second target item with the identity of the first: the first is the
  // partner, so a change in the second goes unseen and one in the first not.
  auto* twin = new CRVPropertyMapListOrStruct(PM::Structure, "Host");
  // This is the IP of the target's first item, because the list was reversed. The false below
  // differs from the origin's true, so choosing the twin as partner would make the next comparison
  // fail.
  twin->append(new CRVPropertyMapString("IP", "10.0.1.39"));
  twin->append(new CRVPropertyMapBool("On", false));
  th->append(twin);
  EXPECT_TRUE(PMS::compareWithOrigin(*th, *oh, "IP"));
  (*th)[0]->getPropertyMapListOrStruct()->find("On")->getPropertyMapBool()->setValueOrigin(false);
  // The target side is read through its origin value, which is why the line above uses
  // setValueOrigin: the first item now says false against the origin's true.
  EXPECT_FALSE(PMS::compareWithOrigin(*th, *oh, "IP"));
}

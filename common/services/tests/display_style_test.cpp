// Attribute display-style trees and their definition files.
#include <rvcommon/CRVAttributeDisplayStyle.h>
#include <rvcommon/CRVAttributeDisplayStyleFile.h>

#include "log_tail.h"

#include <fd/testsupport.h>
#include <fd/testsupport/full_disk.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using qvstd::CQVString;
using ADS = CRVAttributeDisplayStyle;
using ADSF = CRVAttributeDisplayStyleFile;

namespace {

std::string s(const CQVString& t) { return t.c_str(); }

// Most fields are derived from the index so that nodes differ from each other: index 5 gives
// length 25, alignment 2 and not visible, index 6 gives length 26, alignment 0 and visible. A
// field that is lost or mixed up then shows in describe().
ADS* style(const char* name, unsigned index, unsigned priority, ADS::EAttributeType type = ADS::ADSString) {
  auto* node = new ADS(name);
  node->setIndex(index);
  node->setPriority(priority);
  node->setAttrType(type);
  node->setDisplayName((std::string("Caption of ") + name).c_str());
  node->setMaxDisplayLength(20 + index);
  node->setAlignment(static_cast<EAlignmentType>(index % 3));
  node->setVisible(index % 2 == 0);
  return node;
}

std::string names(const ADS& node) {
  std::string out;
  for (unsigned i = 0; i < node.count(); ++i) out += (i ? "," : "") + s(node[i]->getAttrName());
  return out;
}

// Every field of two trees, recursively, as one text per node: a failing
// comparison shows the first difference.
void describe(const ADS& node, const std::string& path, std::string& out) {
  const DisplayStyleTag& t = node.getDisplayStyle();
  out += path + " type=" + std::to_string(node.getAttrType()) + " i=" + std::to_string(t.index) +
         " dn=" + s(t.displayName) + " len=" + std::to_string(t.maxDisplayLength) +
         " al=" + std::to_string(t.alignment) + " vis=" + std::to_string(t.visible) +
         " pri=" + std::to_string(t.priority) + " sh=" + std::to_string(t.valueSharing) +
         " map=" + std::to_string(t.valueMapping) + " id=" + std::to_string(t.displayAsIdentify) + "\n";
  // A parent's line comes before those of its children, and the path in front tells nodes of the
  // same name apart.
  for (unsigned i = 0; i < node.count(); ++i) describe(*node[i], path + "/" + s(node[i]->getAttrName()), out);
}
std::string describe(const ADS& node) {
  std::string out;
  describe(node, s(node.getAttrName()), out);
  return out;
}

// Root(0) > Net(3) > Port(5), Root > Name(1), Root > Net > Mask(6).
std::unique_ptr<ADS> sample() {
  std::unique_ptr<ADS> root(style("Root", 0, 0, ADS::ADSStructure));
  ADS* net = style("Net", 3, 2, ADS::ADSList);
  net->append(style("Port", 5, 9, ADS::ADSNumberUnsigned));
  ADS* mask = style("Mask", 6, 1, ADS::ADSBoolean03);
  mask->setValueSharing(true);
  mask->setAsIdentify(true);
  net->append(mask);
  root->append(net);
  // The priority is the largest unsigned value. It has to sort last and to survive the file, where
  // it is written as -1.
  ADS* name = style("Name", 1, 4294967295u, ADS::ADSDateTime);
  name->setValueMapping(true);
  root->append(name);
  return root;
}

}  // namespace

TEST(DisplayStyle, ChildListOperations) {
  ADS root("Root");
  EXPECT_FALSE(root.append(nullptr));
  EXPECT_TRUE(root.append(new ADS("A")));
  EXPECT_TRUE(root.append(new ADS("B")));
  EXPECT_TRUE(root.insertAt(2, new ADS("A")));  // at count: appends
  // The refused insert leaves the node with the caller, which is why the same pointer can be
  // offered again at index 0. A caller that gives up after a refusal has to delete it.
  auto* spare = new ADS("X");
  EXPECT_FALSE(root.insertAt(4, spare));  // past count
  EXPECT_TRUE(root.insertAt(0, spare));
  EXPECT_EQ(names(root), "X,A,B,A");
  EXPECT_EQ(root[3]->getParent(), &root);
  EXPECT_EQ(root[4], nullptr);
  EXPECT_EQ(root.remove(4), nullptr);
  EXPECT_EQ(root.find("A"), root[1]);  // the first of two
  EXPECT_EQ(root.findIndex("A"), 1);
  EXPECT_EQ(root.findIndex("Z"), -1);
  // Of the two nodes called "A" the one at index 1 is taken out, and it now belongs to the caller.
  // Its parent pointer is not cleared, so it must not be followed once the former parent is gone.
  std::unique_ptr<ADS> taken(root.findAndRemove("A"));
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->getParent(), &root);  // still names its former parent
  EXPECT_EQ(names(root), "X,B,A");
  std::unique_ptr<ADS> first(root.remove(0));
  EXPECT_EQ(s(first->getAttrName()), "X");
  root.clear();
  EXPECT_EQ(root.count(), 0u);
}

TEST(DisplayStyle, PathLookupIndicesAndFullPaths) {
  std::unique_ptr<ADS> root = sample();
  ADS* net = root->find("Net");
  ADS* port = net->find("Port");
  // The first part of a path is the name of the node that is asked, so "Net" finds nothing from
  // Root. A doubled slash is not the same as a single one: "Root//Net" gives Root, neither Net nor
  // null.
  struct Case {
    const char* path;
    ADS* want;
  } cases[] = {
      {"Root", root.get()}, {"/Root/", root.get()}, {"Root/Net", net},  {"Root/Net/Port", port},
      {"/Root/Net/Port/", port}, {"Net", nullptr},  {"Root/Port", nullptr}, {"Root/Net/Port/X", nullptr},
      {"", nullptr},        {"Root//Net", root.get()},
  };
  for (const Case& c : cases) EXPECT_EQ(root->getNodeByPath(c.path), c.want) << c.path;
  EXPECT_EQ(ADS::getNodeByPath(nullptr, "Root"), nullptr);
  // The start node need not be the top of the tree. The path begins with the name of the node
  // passed in, here Net.
  EXPECT_EQ(ADS::getNodeByPath(net, "Net/Mask"), net->find("Mask"));

  // The numbers are the index fields from the root down to the node, not positions: Net is the
  // first child of Root but counts as 3.
  EXPECT_EQ(s(port->getFullIndexString()), "0-3-5");
  EXPECT_EQ(s(port->getFullPath()), "Root/Net/Port");
  EXPECT_EQ(s(root->getFullIndexString()), "0");
  EXPECT_EQ(s(root->getFullPath()), "Root");
}

TEST(DisplayStyle, SortByPriorityAtEveryLevel) {
  ADS root("Root");
  // The index is 0 for all these nodes, so the order can come from nothing but the priority. A
  // single call on Root has to sort both levels.
  for (unsigned p : {3u, 1u, 2u}) {
    ADS* child = style(("C" + std::to_string(p)).c_str(), 0, p);
    for (unsigned q : {3u, 1u, 2u}) child->append(style(("G" + std::to_string(q)).c_str(), 0, q));
    root.append(child);
  }
  EXPECT_TRUE(root.sortByPriority());
  EXPECT_EQ(names(root), "C1,C2,C3");
  for (unsigned i = 0; i < root.count(); ++i) EXPECT_EQ(names(*root[i]), "G1,G2,G3");
  // Unsigned: the largest priority sorts last.
  std::unique_ptr<ADS> tree = sample();
  tree->sortByPriority();
  // Compared as signed numbers, Name's priority would be -1 and would put it before Net with 2.
  EXPECT_EQ(names(*tree), "Net,Name");
  EXPECT_EQ(names(*tree->find("Net")), "Mask,Port");
}

TEST(DisplayStyle, CopiesAreDeepAndEqualityComparesShape) {
  std::unique_ptr<ADS> source(new ADS("Root"));
  source->append(style("A", 1, 1));
  source->append(style("B", 2, 2));
  ADS target("Old");
  ADS parent("Parent");
  target.setParent(&parent);
  // The target starts with more children than the source, so the assignment has to remove nodes as
  // well as replace them.
  for (int i = 0; i < 5; ++i) target.append(new ADS("x"));
  target = *source;
  EXPECT_EQ(target.getParent(), &parent);
  EXPECT_EQ(names(target), "A,B");
  EXPECT_EQ(target[0]->getParent(), &target);
  EXPECT_TRUE(target == *source);
  target = target;  // self-assignment changes nothing
  EXPECT_EQ(names(target), "A,B");
  std::string before = describe(*source);
  // With the source deleted, a child that the target still shared with it would be gone too.
  source.reset();
  EXPECT_EQ(describe(target), before);

  // A copy made by the constructor starts without a parent, while the assignment above left the
  // target's own parent in place.
  ADS copy(target);
  EXPECT_EQ(copy.getParent(), nullptr);
  EXPECT_EQ(describe(copy), describe(target));
  ADS fewer("Root");
  fewer.append(new ADS("A"));
  EXPECT_FALSE(fewer == target);  // same names, fewer children
  ADS other("Other");
  other.append(new ADS("A"));
  other.append(new ADS("B"));
  EXPECT_FALSE(other == target);
}

TEST(DisplayStyleFile, RoundTripKeepsEveryField) {
  fd::test::TempDir dir("rvads");
  std::string path = dir.file("style.mb2");
  std::unique_ptr<ADS> tree = sample();
  ASSERT_EQ(ADSF::SetAttributeDisplayStyle(path.c_str(), "JobTemplate", tree.get()), NRVResult::kSuccess);
  std::string text = fd::test::read_text(path);
  EXPECT_NE(text.find("serviceName=\"JobTemplate\""), std::string::npos) << text;
  // Name's priority 4294967295 has the same 32 bits as -1. The comparison at the end shows that
  // reading turns it back into the unsigned value.
  EXPECT_NE(text.find("<DisplayPriority>-1</DisplayPriority>"), std::string::npos);  // signed form
  std::string xmllint = fd::test::find_program("xmllint"), out;
  if (!xmllint.empty()) {
    EXPECT_EQ(fd::test::run({xmllint, "--noout", path}, &out), 0) << out;
  }

  ADS* read = nullptr;
  ASSERT_EQ(ADSF::GetAttributeDisplayStyle(path.c_str(), "JobTemplate", read), NRVResult::kSuccess);
  // The tree that was read belongs to the caller. It is wrapped after the check because a failed
  // read leaves the pointer as it was.
  std::unique_ptr<ADS> back(read);
  EXPECT_EQ(describe(*back), describe(*tree));
}

// A display name read from a device can hold any bytes: what XML cannot
// carry is saved as U+FFFD, so the file (the service's own style or a .mb2)
// opens again; blanks stay blanks.
TEST(DisplayStyleFile, AnyDisplayNameIsSavedSoThatTheFileOpensAgain) {
  const std::string r = "\xef\xbf\xbd";
  // The first literal is split because \x01 would otherwise take the following "1" as another hex
  // digit. In the second, 82 and a0 are continuation bytes without a start, and e3 81 is a
  // three-byte character cut short. The replacement goes byte by byte, which gives four marks and
  // not three.
  const struct {
    std::string given, kept;
  } cases[] = {
      {"Tray\x01" "1", "Tray" + r + "1"},
      {"\x82\xa0\xe3\x81", r + r + r + r},
      {"   ", "   "},
  };
  fd::test::TempDir dir("rvads");
  for (const char* file : {"BLRVAttributeDisplayStyleModified.xml", "style.mb2"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::PrintToString(c.given) + " " + file);
      std::unique_ptr<ADS> tree = sample();
      // The name is set on the root and on a nested node, since both have to come through the
      // file.
      tree->setDisplayName(c.given.c_str());
      (*tree)[0]->setDisplayName(c.given.c_str());
      ASSERT_EQ(ADSF::SetAttributeDisplayStyle(dir.file(file).c_str(), "Svc", tree.get()), NRVResult::kSuccess);
      ADS* read = nullptr;
      ASSERT_EQ(ADSF::GetAttributeDisplayStyle(dir.file(file).c_str(), "Svc", read), NRVResult::kSuccess);
      std::unique_ptr<ADS> back(read);
      EXPECT_EQ(s(back->getDisplayName()), c.kept);
      EXPECT_EQ(s((*back)[0]->getDisplayName()), c.kept);
    }
  }
}

TEST(DisplayStyleFile, FieldOrderDoesNotMatterAndFlagsAreOptional) {
  fd::test::TempDir dir("rvads");
  // The two nodes list their fields in different orders, and the root has its name after the
  // visibility. ValueSharing and ValueMapping are left out of both nodes, and DisplayAsIdentify is
  // given for Lock alone; a flag that is left out reads as false.
  fd::test::write_text(dir.file("a.mb2"),
                       "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                       "<AttributeDefinition serviceName=\"Svc\">"
                       "<DisplayVisibility>true</DisplayVisibility><Name>Root</Name><Index>x7</Index>"
                       "<DisplayPriority>4</DisplayPriority><Type>Structure</Type>"
                       "<DisplayAlignment>Center</DisplayAlignment><DisplayName>Device</DisplayName>"
                       "<MaxDisplayLength>30</MaxDisplayLength>"
                       "<AttributeDefinition><Type>Boolean01</Type><Index>2</Index><Name>Lock</Name>"
                       "<DisplayName>Lock</DisplayName><MaxDisplayLength>5</MaxDisplayLength>"
                       "<DisplayAlignment>Right</DisplayAlignment><DisplayPriority>1</DisplayPriority>"
                       "<DisplayVisibility>false</DisplayVisibility><DisplayAsIdentify>true</DisplayAsIdentify>"
                       "</AttributeDefinition></AttributeDefinition>\n");
  ADS* read = nullptr;
  ASSERT_EQ(ADSF::GetAttributeDisplayStyle(dir.file("a.mb2").c_str(), "Svc", read), NRVResult::kSuccess);
  std::unique_ptr<ADS> tree(read);
  // Center is read as alignment 2 and Right as 1. The index "x7" does not fail the read, unlike an
  // unknown type or alignment.
  EXPECT_EQ(describe(*tree),
            "Root type=17 i=0 dn=Device len=30 al=2 vis=1 pri=4 sh=0 map=0 id=0\n"  // letters read as 0
            "Root/Lock type=3 i=2 dn=Lock len=5 al=1 vis=0 pri=1 sh=0 map=0 id=1\n");
}

TEST(DisplayStyleFile, ReadErrors) {
  fd::test::TempDir dir("rvads");
  std::unique_ptr<ADS> tree = sample();
  std::string good = dir.file("good.mb2");
  ASSERT_EQ(ADSF::SetAttributeDisplayStyle(good.c_str(), "Svc", tree.get()), NRVResult::kSuccess);
  std::string text = fd::test::read_text(good);
  int edits = 0;
  // Each call writes a file of its own. The calls run while the table below is built, so the
  // edited files have to exist side by side before the first case reads one.
  auto edited = [&](const std::string& from, const std::string& to) {
    std::string t = text;
    // The last node is Name, with index 1 and priority 4294967295 from sample(). That is why the
    // edits look for Right, a visibility of false, -1, DateTime and a mapping of true; a change to
    // sample() can leave them without a match.
    size_t at = t.rfind(from);  // the last node: the failure is deep in the tree
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) t.replace(at, from.size(), to);
    std::string path = dir.file("edited" + std::to_string(++edits) + ".mb2");
    fd::test::write_text(path, t);
    return path;
  };
  // The service name has to match exactly, with case and trailing blanks. A value that is not
  // known, or a root without serviceName, is kBadData; a missing field, a missing file or broken
  // XML is kFailed.
  struct Case {
    std::string path;
    const char* service;
    NRVResult::ECode want;
    const char* log;
  } cases[] = {
      {good, "svc", NRVResult::kOtherService, nullptr},
      {good, "Svc ", NRVResult::kOtherService, nullptr},
      {dir.file("missing.mb2"), "Svc", NRVResult::kFailed, "Load XML file failed:"},
      {edited("serviceName=\"Svc\"", "owner=\"Svc\""), "Svc", NRVResult::kBadData, nullptr},
      {edited("<DisplayVisibility>false<", "<DisplayVisibility>FALSE<"), "Svc", NRVResult::kBadData,
       "XML value failed:DisplayVisibility FALSE"},
      {edited("<DisplayPriority>-1</DisplayPriority>", ""), "Svc", NRVResult::kFailed,
       "XML node failed:DisplayPriority"},
      {edited("<Type>DateTime<", "<Type>Clock<"), "Svc", NRVResult::kBadData, "XML value failed:Type Clock"},
      {edited("<DisplayAlignment>Right<", "<DisplayAlignment>right<"), "Svc", NRVResult::kBadData, nullptr},
      {edited("<ValueMapping>true<", "<ValueMapping>yes<"), "Svc", NRVResult::kBadData, nullptr},
      {edited("</AttributeDefinition>", "<AttributeDefinition>"), "Svc", NRVResult::kFailed, nullptr},
  };
  for (const Case& c : cases) {
    LogTail log;
    // The pointer starts at a real object instead of null, so a read that resets it on failure is
    // noticed as well as one that hands out a half-built tree. The object is local and must not be
    // deleted through it.
    ADS sentinel;
    ADS* keep = &sentinel;
    ADS* out = keep;
    EXPECT_EQ(ADSF::GetAttributeDisplayStyle(c.path.c_str(), c.service, out), c.want) << c.path << " " << c.service;
    EXPECT_EQ(out, keep);  // untouched on failure
    if (c.log) {
      EXPECT_TRUE(log.has(c.log)) << log.text();
    }
  }
}

TEST(DisplayStyleFile, WriteErrors) {
  fd::test::TempDir dir("rvads");
  EXPECT_EQ(ADSF::SetAttributeDisplayStyle(dir.file("a.mb2").c_str(), "Svc", nullptr), NRVResult::kInvalidArgument);
  ADS root("Root");
  root.append(new ADS("Odd"));
  root[0]->setAttrType(static_cast<ADS::EAttributeType>(0));
  LogTail log;
  // The type 0 is found in a child, before a file is created for the root.
  EXPECT_EQ(ADSF::SetAttributeDisplayStyle(dir.file("a.mb2").c_str(), "Svc", &root), NRVResult::kBadData);
  EXPECT_TRUE(log.has("App value failed:Type 0")) << log.text();
  EXPECT_FALSE(std::filesystem::exists(dir.file("a.mb2")));
  // The folder does not exist either, yet the answer is about the data: the tree is checked before
  // the file is opened. With a valid type the same path gives kFailed below.
  EXPECT_EQ(ADSF::SetAttributeDisplayStyle(dir.file("no/such/folder/a.mb2").c_str(), "Svc", root[0]),
            NRVResult::kBadData);
  root[0]->setAttrType(ADS::ADSString);
  EXPECT_EQ(ADSF::SetAttributeDisplayStyle(dir.file("no/such/folder/a.mb2").c_str(), "Svc", &root),
            NRVResult::kFailed);
  EXPECT_TRUE(log.has("Save file failed:")) << log.text();
}

TEST(DisplayStyleFile, FullDiskKeepsTheEarlierFile) {
  fd::test::FullDisk disk(4 * 1024 * 1024);
  if (!disk.available()) GTEST_SKIP() << disk.reason();
  std::string path = disk.folder() + "/style.mb2";
  fd::test::write_text(path, "earlier");
  // The refused save must leave the old content in place, so the target may not be emptied before
  // the new text is known to fit.
  std::unique_ptr<ADS> tree = sample();
  EXPECT_EQ(ADSF::SetAttributeDisplayStyle(path.c_str(), "Svc", tree.get()), NRVResult::kDiskFull);
  EXPECT_EQ(fd::test::read_text(path), "earlier");
}

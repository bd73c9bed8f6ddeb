// The display-map creator over a fixture property map, display styles and
// stand-ins for the service target, the device-name settings and the
// device-type list.
#include <rvcommon/CRVCommonServiceTarget.h>
#include <rvcommon/CRVCommonTarget.h>
#include <rvcommon/CRVDeviceTypeMgr.h>
#include <rvcommon/CRVDisplayPropertyMapCreator.h>
#include <rvcommon/CRVPropertyMapService.h>
#include <rvcommon/CRVSettingsMgr.h>

#include <fd/testsupport/locales.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using qvstd::CQVString;
using ADS = CRVAttributeDisplayStyle;
using Creator = CRVDisplayPropertyMapCreator;
using DPM = CRVDisplayPropertyMap;
using PM = CRVPropertyMap;

namespace {

std::string s(const CQVString& t) { return t.c_str(); }

class StandInTypes : public CRVDeviceTypeMgr {
 public:
  // AddDeviceType hands back the entry it made, and the setters then fill in that entry inside the
  // list, so nothing is freed here.
  void add(const char* oid, const char* name, const char* version = "", const char* version_name = "",
           const char* software_name = "") {
    CRVDeviceType* type = nullptr;
    AddDeviceType(oid, name, false, type);
    type->SetDeviceVersion(version);
    type->SetDeviceVersionName(version_name);
    type->SetSoftwareVersionName(software_name);
  }
};

class StandInSettings : public CRVSettingsMgr {
 public:
  // The creator is not given this object: having one alive is enough for its functions to find the
  // settings, and without one they answer kFailed. Its scope therefore matters in the tests below.
  StandInSettings(bool by_type, bool by_address) : CRVSettingsMgr(nullptr, "") {
    m_bNameByDeviceType = by_type;
    m_bNameByAddress = by_address;
  }
};

// Replaces the parts of a service target that the creator calls back. Tests steer it through the
// public members: hidden and texts are keyed by attribute name, and asked records which nodes had
// their text requested.
class StandInTarget : public CRVCommonServiceTarget {
 public:
  explicit StandInTarget(PM* map) : CRVCommonServiceTarget("T1", map) {}

  bool IsNodeVisible(PM* node) override { return node && !hidden.count(s(node->getAttrName())); }
  NRVResult::ECode GetDisplayString(PM* node, ADS*, CQVString& text) override {
    // Recorded before the look-up, so names without a text are recorded too. For those,
    // kNotSupported makes the creator use its own text for the value.
    asked.insert(s(node->getAttrName()));
    auto it = texts.find(s(node->getAttrName()));
    if (it == texts.end()) return NRVResult::kNotSupported;
    text = it->second.c_str();
    return NRVResult::kSuccess;
  }

  CRVCommonTarget managed;
  // Set to an error, this makes GetTarget return it without touching the output, so tests can see
  // whether the code is passed on.
  NRVResult::ECode target_result = NRVResult::kSuccess;
  std::set<std::string> hidden;
  std::set<std::string> asked;
  std::map<std::string, std::string> texts;

 protected:
  NRVResult::ECode GetTarget(const CQVString& id, CRVCommonTarget& out) override {
    if (target_result != NRVResult::kSuccess) return target_result;
    EXPECT_EQ(s(id), "T1");
    out = managed;
    return NRVResult::kSuccess;
  }
};

// Creates a style and hangs it below PARENT. With a null parent the caller owns the result, as the
// fixture does with its root. The display name equals the attribute name, which is why expected
// texts contain words like "Port".
ADS* style(ADS* parent, const char* name, ADS::EAttributeType type, unsigned priority, bool visible = true,
           bool identify = false) {
  auto* node = new ADS(name);
  node->setAttrType(type);
  node->setPriority(priority);
  node->setVisible(visible);
  node->setAsIdentify(identify);
  node->setDisplayName(name);
  if (parent) parent->append(node);
  return node;
}

// The default result, SettingOrigin, marks a value without a setting outcome, and the report tree
// leaves such nodes out. The node is returned so that a privilege can be set on it.
template <class Node, class Value>
Node* leaf(CRVPropertyMapListOrStruct* parent, const char* name, Value value,
           PM::ESettingResultType result = PM::SettingOrigin) {
  auto* node = new Node(name, value);
  node->setSettingResult(result);
  parent->append(node);
  return node;
}

// The fixture: a device's map and its service's display styles.
struct Fixture {
  std::unique_ptr<ADS> styles;
  StandInTarget* target = nullptr;
  std::unique_ptr<StandInTarget> owner;

  Fixture() {
    auto* root = new CRVPropertyMapListOrStruct(PM::Structure, "Device");
    leaf<CRVPropertyMapString>(root, "Name", CQVString("Printer A"));
    // A security privilege makes the display text "******" whatever the value is, so the empty
    // Community below looks the same as a filled password.
    leaf<CRVPropertyMapString>(root, "Password", CQVString("secret"))->setPrivilege(PM::ReadWriteSecurity);
    leaf<CRVPropertyMapString>(root, "Community", CQVString(""))->setPrivilege(PM::ReadOnlySecurity);
    leaf<CRVPropertyMapBool>(root, "Lock", true, PM::SettingFailed);
    leaf<CRVPropertyMapNumberSigned>(root, "Offset", -5);
    // The largest unsigned 32-bit value appears as "-1" in the expected tree, because its text is
    // made as a signed number.
    leaf<CRVPropertyMapNumberUnsigned>(root, "Big", 4294967295u);
    // A time of 0 counts as not set and is shown as an empty text.
    leaf<CRVPropertyMapTime>(root, "Stamp", 0.0);
    // Days since 30 December 1899, with the time of day as the fraction: 46373 is 17 December
    // 2026. The date style shows only the day.
    leaf<CRVPropertyMapTime>(root, "Since", 46373.586909722222);
    leaf<CRVPropertyMapBinary>(root, "Blob", BinaryTag{12, "AAAAAAAAAAAAAAAA"});
    // It has a setting outcome but an invisible style, so it appears in the report tree and not in
    // the ordinary one.
    leaf<CRVPropertyMapString>(root, "Hidden", CQVString("h"), PM::SettingSuccess);
    // The Address column is filled from the managed target, so this text must not turn up in the
    // ordinary tree.
    leaf<CRVPropertyMapString>(root, "Address", CQVString("from the map"));
    // It has an outcome, but without a style it appears in neither tree.
    leaf<CRVPropertyMapString>(root, "Extra", CQVString("no style"), PM::SettingSuccess);
    // A second member of a name already taken: look-ups find the first.
    leaf<CRVPropertyMapString>(root, "Name", CQVString("Printer B"), PM::SettingSuccess);
    auto* net = new CRVPropertyMapListOrStruct(PM::List, "Net");
    net->setSettingResult(PM::SettingSuccess);
    root->append(net);
    for (unsigned port : {80u, 443u}) {
      auto* item = new CRVPropertyMapListOrStruct(PM::Structure, "Net");
      // Only the second item carries an outcome, so the report tree has to drop Net#1 and still
      // call the other one Net#2.
      item->setSettingResult(port == 443 ? PM::SettingFailed : PM::SettingOrigin);
      leaf<CRVPropertyMapNumberUnsigned>(item, "Port", port);
      // The -52 is a raw error code cast into the enumeration, used to check that it reaches the
      // display node unchanged.
      leaf<CRVPropertyMapString>(item, "Mode", CQVString(port == 80 ? "auto" : "manual"),
                                 static_cast<PM::ESettingResultType>(port == 443 ? -52 : 0));
      net->append(item);  // numbered Net#1, Net#2
    }
    // The root has no outcome of its own; the report tree still contains it because nodes below it
    // have one.
    root->setSettingResult(PM::SettingOrigin);
    owner = std::make_unique<StandInTarget>(root);
    target = owner.get();
    target->managed.SetAddress("10.0.0.1");
    // Has to match an id added in DisplayCreator::SetUp, or the device-type look-up fails.
    target->managed.SetDeviceType("1.3.6.1.4.1.9999.5");

    styles.reset(style(nullptr, "Device", ADS::ADSStructure, 0));
    // Invisible, so this column appears only when the name settings ask for it, and is then marked
    // as hidden and identifying.
    style(styles.get(), "DeviceType", ADS::ADSString, 0, false);
    style(styles.get(), "SoftwareVersion", ADS::ADSString, 1);
    style(styles.get(), "Address", ADS::ADSString, 2, false);
    style(styles.get(), "Name", ADS::ADSString, 3);
    style(styles.get(), "Password", ADS::ADSString, 4);
    style(styles.get(), "Community", ADS::ADSString, 5);
    style(styles.get(), "Lock", ADS::ADSBoolean01, 6);
    style(styles.get(), "Offset", ADS::ADSNumberSigned, 7);
    style(styles.get(), "Big", ADS::ADSNumberUnsigned, 8);
    style(styles.get(), "Stamp", ADS::ADSTime, 9);
    style(styles.get(), "Since", ADS::ADSDate, 10);
    style(styles.get(), "Blob", ADS::ADSBinary, 11);
    style(styles.get(), "Hidden", ADS::ADSString, 12, false);
    // No map node has this name, and such a style is skipped without an error.
    style(styles.get(), "Missing", ADS::ADSString, 13);
    ADS* list = style(styles.get(), "Net", ADS::ADSList, 14);
    ADS* item = style(list, "Net", ADS::ADSStructure, 0);
    // Invisible but identifying: the node is still made, and its value names the list item, as in
    // "Net#2 {443}".
    style(item, "Port", ADS::ADSNumberUnsigned, 0, false, true);
    style(item, "Mode", ADS::ADSString, 1);
  }

  PM* map() { return target->GetPropertyMap(); }
};

// Writes one line per node, indented by depth. A structure shows its display name, and other nodes
// show their value and data type. A list counts as a value node whose text is its number of items,
// and its children follow below it.
void print(DPM* node, int depth, std::string& out) {
  out += std::string(2 * depth, ' ') + s(node->getAttrName());
  if (auto* st = node->getDisplayPropertyMapStruct()) {
    out += " {" + s(st->getDisplayName()) + "}";
  } else {
    out += " \"" + s(Creator::GetValue(node)) + "\" dt=" + std::to_string(node->getDataType());
  }
  if (!node->getVisibility()) out += " hidden";
  if (node->getDisplayStyle().displayAsIdentify) out += " id";
  out += "\n";
  auto* list = node->getDisplayPropertyMapList();
  auto* st = node->getDisplayPropertyMapStruct();
  unsigned n = list ? list->count() : st ? st->count() : 0;
  for (unsigned i = 0; i < n; ++i) print(list ? (*list)[i] : (*st)[i], depth + 1, out);
}

std::string print(DPM* node) {
  std::string out;
  if (node) print(node, 0, out);
  return out;
}

}  // namespace

class DisplayCreator : public ::testing::Test {
 protected:
  void SetUp() override {
    // The first type has a device version and so gets a software-version column; the second has
    // none and covers the opposite case.
    types.add("1.3.6.1.4.1.9999.5", "Model 5", "5.1", "Model 5 v1", "Firmware 1.2");
    types.add("1.3.6.1.4.1.9999.6", "Model 6");
  }
  // The expected texts are compared literally, so the locale is fixed for the whole test. Being
  // declared first, it is in place before the other members are made and is released after them.
  fd::test::ScopedLocale c_locale{"", "C"};
  StandInTypes types;
  Fixture f;
};

TEST_F(DisplayCreator, OrdinaryTree) {
  StandInSettings settings(true, true);
  // A node hidden by the target stays in the tree with its visibility off, whereas an invisible
  // style on an ordinary node gives no node.
  f.target->hidden = {"Blob"};
  f.target->texts = {{"Mode", "by plug-in"}};
  DPM* tree = nullptr;
  // The last argument selects the tree: 0 is the ordinary one, 1 the report of setting outcomes.
  ASSERT_EQ(Creator::CreateDPMNode(f.target, f.map(), f.styles.get(), tree, 0), NRVResult::kSuccess);
  std::unique_ptr<DPM> owner(tree);
  // The map's nodes exist already when the target's columns are added. The sort below is needed to
  // bring those columns, with priorities 0 to 2, in front of Name with 3. The root's name joins
  // the two identifying columns.
  ASSERT_EQ(Creator::SetDPMTargetInfo(&f.target->managed, tree, f.styles.get()), NRVResult::kSuccess);
  ASSERT_TRUE(tree->getDisplayPropertyMapStruct()->sortByPriority());
  EXPECT_EQ(print(tree),
            "Device {Model 5 v1 : 10.0.0.1}\n"
            "  DeviceType \"Model 5 v1\" dt=0 hidden id\n"
            "  SoftwareVersion \"Firmware 1.2\" dt=0\n"
            "  Address \"10.0.0.1\" dt=0 hidden id\n"
            "  Name \"Printer A\" dt=0\n"
            "  Password \"******\" dt=0\n"
            "  Community \"******\" dt=0\n"
            "  Lock \"Permitted\" dt=1\n"
            "  Offset \"-5\" dt=2\n"
            "  Big \"-1\" dt=3\n"
            "  Stamp \"\" dt=4\n"
            "  Since \"2026/12/17\" dt=5\n"
            "  Blob \"12\" dt=7 hidden\n"
            "  Net \"2\" dt=3\n"
            "    Net#1 {80}\n"
            "      Port \"80\" dt=3 id\n"
            "      Mode \"by plug-in\" dt=0\n"
            "    Net#2 {443}\n"
            "      Port \"443\" dt=3 id\n"
            "      Mode \"by plug-in\" dt=0\n");
  EXPECT_EQ(f.target->asked.count("Password") + f.target->asked.count("Community"), 0u);  // never asked
  EXPECT_EQ(f.target->asked.count("Name"), 1u);
  EXPECT_EQ(tree->getPrivilege(), DPM::ReadWrite);
  // Masking affects the text only; the display node keeps the security privilege of its source.
  EXPECT_EQ(tree->getDisplayPropertyMapStruct()->find("Password")->getPrivilege(), DPM::ReadWriteSecurity);
}

TEST_F(DisplayCreator, ReportTree) {
  DPM* tree = nullptr;
  ASSERT_EQ(Creator::CreateDPMNode(f.target, f.map(), f.styles.get(), tree, 1), NRVResult::kSuccess);
  std::unique_ptr<DPM> owner(tree);
  // A node stays when it or something below it has an outcome. Port has none but stays because it
  // identifies its item. Printer B is missing although its setting succeeded, because the look-up
  // by name stops at Printer A. Net still shows 2, the count in the map. Without target columns
  // the root takes its name from the text of Lock.
  EXPECT_EQ(print(tree),
            "Device {Permitted}\n"
            "  Lock \"Permitted\" dt=1\n"
            "  Hidden \"h\" dt=0\n"
            "  Net \"2\" dt=3\n"
            "    Net#2 {443}\n"
            "      Port \"443\" dt=3 id\n"
            "      Mode \"manual\" dt=0\n");
  EXPECT_EQ(tree->getDisplayPropertyMapStruct()->find("Hidden")->getSettingResult(), DPM::SettingSuccess);
  // The path starts with the root's own name and uses the item's original number, not its place in
  // the shortened list.
  DPM* mode = tree->getNodeByPath("Device/Net/Net#2/Mode");
  ASSERT_NE(mode, nullptr);
  EXPECT_EQ(mode->getSettingResult(), -52);
  // The notify name puts the display name of the identifying child before its value, where the
  // ordinary display name is just "443".
  EXPECT_EQ(s(mode->getParentDisplayPropertyMap()->getDisplayPropertyMapStruct()->getNotifyDisplayName()),
            "Port 443");
}

TEST_F(DisplayCreator, ValueTextsAndErrors) {
  // The style lives only for the call, so a node handed out must not refer to it afterwards. Its
  // name differs from that of the map node, which this direct call accepts.
  auto make = [&](PM* node, ADS::EAttributeType type, DPM*& out) {
    ADS st("X");
    st.setAttrType(type);
    st.setVisible(true);
    return Creator::CreateDPMNode(f.target, node, &st, out, 0);
  };
  CRVPropertyMapBool yes("B", true), no("B", false);
  // Each Boolean style selects its own pair of words. A Boolean under a string or number style has
  // no text and gives kBadData; TEXT is null in those cases.
  struct Case {
    PM* node;
    ADS::EAttributeType type;
    NRVResult::ECode want;
    const char* text;
  } cases[] = {
      {&yes, ADS::ADSBoolean, NRVResult::kSuccess, "Enabled"},
      {&no, ADS::ADSBoolean01, NRVResult::kSuccess, "Not Permitted"},
      {&yes, ADS::ADSBoolean05, NRVResult::kSuccess, "Start"},
      {&no, ADS::ADSBoolean10, NRVResult::kSuccess, "false"},
      {&yes, ADS::ADSString, NRVResult::kBadData, nullptr},
      {&yes, ADS::ADSNumberSigned, NRVResult::kBadData, nullptr},
  };
  // Stands for a value the caller already had: a failed call must leave the pointer on it. It
  // lives on the stack, so only nodes from successful calls are given to an owner or deleted.
  CRVDisplayPropertyMapString sentinel;
  for (const Case& c : cases) {
    DPM* out = &sentinel;
    DPM* keep = out;
    EXPECT_EQ(make(c.node, c.type, out), c.want) << c.type;
    if (c.text) {
      std::unique_ptr<DPM> owner(out);
      EXPECT_EQ(s(Creator::GetValue(out)), c.text);
      EXPECT_EQ(out->getDataType(), DPM::DataTypeBoolean);
    } else {
      EXPECT_EQ(out, keep);
    }
  }
  // The plug-in's text stands in for a Boolean of no Boolean style.
  f.target->texts = {{"B", "custom"}};
  DPM* out = nullptr;
  ASSERT_EQ(make(&yes, ADS::ADSString, out), NRVResult::kSuccess);
  EXPECT_EQ(s(Creator::GetValue(out)), "custom");
  delete out;

  // A failure deep in a tree frees what was built and hands out nothing.
  auto* bad = new CRVPropertyMapBool("Lock", true);
  // Index 1 is the second item, so the first is already built when the failure comes. Both items
  // share one style, but only this one has a Lock node, and a Boolean under a string style without
  // a text from the target is kBadData.
  f.map()->getPropertyMapListOrStruct()->find("Net")->getPropertyMapListOrStruct()->operator[](1)
      ->getPropertyMapListOrStruct()->append(bad);
  ADS* bad_style = f.styles->find("Net")->find("Net");
  style(bad_style, "Lock", ADS::ADSString, 5);
  DPM* tree = &sentinel;
  EXPECT_EQ(Creator::CreateDPMNode(f.target, f.map(), f.styles.get(), tree, 0), NRVResult::kBadData);
  EXPECT_EQ(tree, &sentinel);

  // A node whose class does not match its type; missing arguments; types.
  PM odd(PM::String, PM::Origin, PM::ReadWrite, "Odd");
  EXPECT_EQ(make(&odd, ADS::ADSString, out), NRVResult::kBadData);
  ADS st("X");
  EXPECT_EQ(Creator::CreateDPMNode(nullptr, &yes, &st, out, 0), NRVResult::kInvalidArgument);
  EXPECT_EQ(Creator::CreateDPMNode(f.target, nullptr, &st, out, 0), NRVResult::kInvalidArgument);
  EXPECT_EQ(Creator::CreateDPMNode(f.target, &yes, nullptr, out, 0), NRVResult::kInvalidArgument);
  for (int type : {0, 9}) {
    EXPECT_EQ(Creator::CreateDPMBYType(static_cast<PM::EAttributeType>(type), "N", out), NRVResult::kFailed);
  }
  // A hidden style gives no node and no error in the ordinary tree.
  st.setVisible(false);
  // Unlike a failure, which leaves the pointer alone, this success has to overwrite it with null.
  out = &sentinel;
  EXPECT_EQ(Creator::CreateDPMNode(f.target, &yes, &st, out, 0), NRVResult::kSuccess);
  EXPECT_EQ(out, nullptr);
}

TEST_F(DisplayCreator, TargetColumnsFollowTheNameSettings) {
  // DeviceType appears when the setting asks for it or its style is visible, and only the setting
  // makes it hidden and identifying. Address follows its own setting. SoftwareVersion depends on
  // neither, just on whether the type has a device version.
  struct Case {
    bool by_type, by_address, type_visible;
    const char* oid;
    const char* address;
    const char* want;
  } cases[] = {
      {false, true, false, "1.3.6.1.4.1.9999.5", "10.0.0.1",
       "SoftwareVersion \"Firmware 1.2\" dt=0\nAddress \"10.0.0.1\" dt=0 hidden id\n"},
      {false, true, true, "1.3.6.1.4.1.9999.5", "10.0.0.1",
       "DeviceType \"Model 5 v1\" dt=0\nSoftwareVersion \"Firmware 1.2\" dt=0\nAddress \"10.0.0.1\" dt=0 hidden id\n"},
      {true, false, false, "1.3.6.1.4.1.9999.6", "",
       "DeviceType \"Model 6\" dt=0 hidden id\n"},  // no device version: no software version
      {true, true, false, "1.3.6.1.4.1.9999.6", "",
       "DeviceType \"Model 6\" dt=0 hidden id\nAddress \"IP Address / Host Name is not configured\" dt=0 hidden id\n"},
  };
  for (const Case& c : cases) {
    StandInSettings settings(c.by_type, c.by_address);
    // The style tree is shared by all the cases, so its visibility is set anew in each one.
    f.styles->find("DeviceType")->setVisible(c.type_visible);
    CRVCommonTarget managed;
    managed.SetDeviceType(c.oid);
    managed.SetAddress(c.address);
    CRVDisplayPropertyMapStruct root("Device");
    ASSERT_EQ(Creator::SetDPMTargetInfo(&managed, &root, f.styles.get()), NRVResult::kSuccess);
    std::string text;
    for (unsigned i = 0; i < root.count(); ++i) text += print(root[i]);
    EXPECT_EQ(text, c.want) << c.by_type << c.by_address << c.type_visible;
  }
  // Without an "Address" style there is no address column and no error.
  StandInSettings settings(true, true);
  // Removing a style passes it to the caller, who has to delete it. DeviceType and SoftwareVersion
  // are then the two columns left.
  delete f.styles->findAndRemove("Address");
  CRVDisplayPropertyMapStruct root("Device");
  EXPECT_EQ(Creator::SetDPMTargetInfo(&f.target->managed, &root, f.styles.get()), NRVResult::kSuccess);
  EXPECT_EQ(root.count(), 2u);
  // An unknown device type is the device-type list's -12.
  CRVCommonTarget unknown;
  unknown.SetDeviceType("9.9");
  EXPECT_EQ(Creator::SetDPMTargetInfo(&unknown, &root, f.styles.get()), NRVResult::kNotFound);
}

TEST_F(DisplayCreator, ServiceTargetName) {
  struct Case {
    bool by_type, by_address;
    const char* address;
    const char* want;
  } cases[] = {
      {true, true, "10.0.0.1", "Model 5 v1:10.0.0.1"},
      {true, false, "10.0.0.1", "Model 5 v1"},
      {false, true, "printer.example", "printer.example"},
      {false, false, "10.0.0.1", ""},
      {true, true, "", "Model 5 v1:IP Address / Host Name is not configured"},
      {false, true, "", "IP Address / Host Name is not configured"},
  };
  for (const Case& c : cases) {
    StandInSettings settings(c.by_type, c.by_address);
    f.target->managed.SetAddress(c.address);
    // With both settings off the call succeeds with an empty name, so old text in the output must
    // be cleared, not kept.
    CQVString name = "old";
    EXPECT_EQ(Creator::GetServiceTargetName(f.target, name), NRVResult::kSuccess);
    EXPECT_EQ(s(name), c.want);
  }
  CQVString name;
  // The settings made in the loop ended with it, so none are alive at this point.
  EXPECT_EQ(Creator::GetServiceTargetName(f.target, name), NRVResult::kFailed);  // no settings
  CRVDisplayPropertyMapStruct root("Device");
  EXPECT_EQ(Creator::SetDPMAddress(&f.target->managed, &root, f.styles.get()), NRVResult::kFailed);
  StandInSettings settings(true, true);
  // Settings exist again, so the error can only come from GetTarget, and its code has to be
  // returned unchanged.
  f.target->target_result = NRVResult::kNotFound;
  EXPECT_EQ(Creator::GetServiceTargetName(f.target, name), NRVResult::kNotFound);
}

/*
 * Runs the shared-attribute reader from schema file to loaded values. Choosing a target loads the
 * schema from the data folder, applies the path mapping for the target's device type and looks up
 * the service that offers the values; SuckData then builds a tree that the caller must release.
 * The fixture prepares the folder, the registry value, the targets and their property maps before
 * a reader is used. The provider registry and the test service outlive a single case, while the
 * target manager and the folder are made anew for each.
 */
#include "rvcommonui/CSAReader.h"
#include "rvcommonui/CShareAttrib.h"

#include <OemKit.h>
#include <fd/hive.h>
#include <fd/registry.h>
#include <gtest/gtest.h>
#include <rvcommon/CRVCommonService.h>
#include <rvcommon/CRVCommonServiceTarget.h>
#include <rvcommon/CRVCommonTarget.h>
#include <rvcommon/CRVCommonTargetMgr.h>
#include <rvcommon/CRVPropertyMap.h>
#include <rvcommon/CRVServiceTargetList.h>
#include <rvcommon/IRVTargetObserver.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include <stdlib.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// These two must match the DeviceTypeID texts in the schema below, since the mapping is chosen by
// them.
constexpr char kTypeA[] = "1.3.6.1.4.1.99.1";
constexpr char kTypeB[] = "1.3.6.1.4.1.99.2";
// Contains the characters that close a string and a condition in XPath, so it would change a query
// if pasted in unquoted. It must match no mapping.
constexpr char kHostile[] = "x\"] | //*[1";

// Both device types share the attribute tree but map it differently. The first maps all four
// leaves; the second maps only Owner, and to Root/Admin. The part between dollar signs names the
// list item a path depends on, so one mapping line serves all the users.
const char kSchema[] = R"(<?xml version="1.0" encoding="utf-8"?>
<SharedAttributes OfferServiceName="UserService">
  <ShareAttribute><Type>Structure</Type><Name>Info</Name><DisplayName>User information</DisplayName>
    <Definition><Member>
      <ShareAttribute><Type>String</Type><Name>Owner</Name><DisplayName>Owner</DisplayName></ShareAttribute>
      <ShareAttribute><Type>List</Type><Name>Users</Name><DisplayName>Users</DisplayName>
        <Definition><ShareAttribute><Type>Structure</Type><Name>Entry</Name><DisplayName>Entry</DisplayName>
          <Definition><Member>
            <ShareAttribute><Type>String</Type><Name>Name</Name><DisplayName>Name</DisplayName></ShareAttribute>
            <ShareAttribute><Type>Long</Type><Name>Age</Name><DisplayName>Age</DisplayName></ShareAttribute>
            <ShareAttribute><Type>Bool</Type><Name>Admin</Name><DisplayName>Admin</DisplayName></ShareAttribute>
          </Member></Definition></ShareAttribute></Definition>
      </ShareAttribute>
    </Member></Definition>
  </ShareAttribute>
  <SAPathMapping>
    <Mapping4DeviceType>
      <DeviceTypeIDList><DeviceTypeID>1.3.6.1.4.1.99.1</DeviceTypeID></DeviceTypeIDList>
      <PathMappingList>
        <PathMapping><SAPath>Info.Owner</SAPath><PMPath>Root/Owner</PMPath></PathMapping>
        <PathMapping><SAPath>Info.Users.Entry.Name</SAPath><PMPath>Root/Users/Entry$Info.Users.Entry$/Name</PMPath></PathMapping>
        <PathMapping><SAPath>Info.Users.Entry.Age</SAPath><PMPath>Root/Users/Entry$Info.Users.Entry$/Age</PMPath></PathMapping>
        <PathMapping><SAPath>Info.Users.Entry.Admin</SAPath><PMPath>Root/Users/Entry$Info.Users.Entry$/Admin</PMPath></PathMapping>
      </PathMappingList>
    </Mapping4DeviceType>
    <Mapping4DeviceType>
      <DeviceTypeIDList><DeviceTypeID>1.3.6.1.4.1.99.2</DeviceTypeID></DeviceTypeIDList>
      <PathMappingList>
        <PathMapping><SAPath>Info.Owner</SAPath><PMPath>Root/Admin</PMPath></PathMapping>
      </PathMappingList>
    </Mapping4DeviceType>
  </SAPathMapping>
</SharedAttributes>
)";

// Root { Owner, Admin, Users [ Entry#1..#3 { Name, Age, Admin } ] }
CRVPropertyMap* UserMap(const std::string& owner) {
  auto* root = new CRVPropertyMapListOrStruct(CRVPropertyMap::Structure, "Root");
  root->append(new CRVPropertyMapString("Owner", owner.c_str()));
  // The same text for every target, so an Owner that reads "root" proves that the mapping to
  // Root/Admin was used.
  root->append(new CRVPropertyMapString("Admin", "root"));
  auto* users = new CRVPropertyMapListOrStruct(CRVPropertyMap::List, "Users");
  const char* names[] = {"ann", "bob", "cy"};
  for (int i = 0; i < 3; ++i) {
    auto* entry = new CRVPropertyMapListOrStruct(CRVPropertyMap::Structure, "Entry");
    entry->append(new CRVPropertyMapString("Name", names[i]));
    // Gives 20.9, 21.9 and 22.9 for an attribute the schema calls Long. The fractions make
    // truncation differ from rounding: bob must read 21, not 22.
    entry->append(new CRVPropertyMapTime("Age", 20 + i + 0.9));
    entry->append(new CRVPropertyMapBool("Admin", i == 1));
    users->append(entry);
  }
  root->append(users);
  return root;
}

// The target manager is given an observer; this one ignores what it is told.
class NoObserver : public IRVTargetObserver {
 public:
  int NotifyTargetChanged(const CRVCommonTarget&, const CRVCommonTarget&, int) override { return 0; }
  int NotifyNameStyleChanged() override { return 0; }
  int SelectUpgradeDeviceType(const qvstd::CQVString&, const qvstd::CQVString&, EUpgradeType,
                              qvstd::CQVString&) override {
    return -19;
  }
};

// The offering service: its service targets are the test's own.
class UserService : public CRVCommonService {
 public:
  qvstd::CQVString GetServiceName() const override { return "UserService"; }
  NRVResult::ECode GetServiceTargetList(CRVServiceTargetList& out) override {
    // Hands out plain pointers while the vector keeps ownership, so a filled list is good only
    // until the targets are cleared.
    for (auto& t : targets) out.Append(t.get());
    return NRVResult::kSuccess;
  }
  std::vector<std::unique_ptr<CRVCommonServiceTarget>> targets;
};

class SharedAttributes : public ::testing::Test {
 protected:
  // The order matters: the environment comes first so that the registry key is written to this
  // process's own settings, and the folders and DataDir are ready before the target manager is
  // opened.
  void SetUp() override {
    // CTest runs the cases of this fixture as parallel processes: each gets
    // its own data folder and machine/user settings, so one case's set-up
    // never removes or repoints another's.
    base_ = fs::path(FD_TEST_BINARY_DIR) / ("sa-" + std::to_string(::getpid()));
    // Removes what an earlier process with the same id may have left behind.
    fs::remove_all(base_);
    ::setenv("FLEETDESK_ETC", (base_ / "etc").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (base_ / "config").c_str(), 1);
    folder_ = base_ / "sa";
    fs::create_directories(folder_ / "Attr");
    fs::create_directories(folder_ / "Target/Device");
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // reader opens it.
    std::ofstream(folder_ / "Attr/UserInfo.xml") << kSchema;
    fd::registry::Key key;
    key.create(HKEY_LOCAL_MACHINE, NOemKit::c_lpszProductRegKey);
    key.set_string("DataDir", folder_.string());
    const qvstd::CQVString path = folder_.string().c_str();
    targets_ = CRVCommonTargetMgr::GetTargetMgr(&path, &observer_);
    ASSERT_NE(targets_, nullptr);
    // The service is shared by the cases run in one process, so targets from the case before must
    // go first.
    service_.targets.clear();
    // The tests index ids_ in this order: 0 and 1 share a device type, 2 has the other and 3 the
    // one without a mapping. The first entry spells out its tuple type because bare braces give
    // the loop nothing to deduce it from.
    for (auto [type, address, owner] : {std::tuple{kTypeA, "10.0.0.1", "alice"}, {kTypeA, "10.0.0.2", "amy"},
                                        {kTypeB, "10.0.0.3", "bert"}, {kHostile, "10.0.0.4", "eve"}}) {
      CRVCommonTarget added;
      ASSERT_EQ(targets_->AddTarget(CRVCommonTarget::kDevice, type, address, added), 0);
      ids_.push_back(added.GetTargetID().c_str());
      // Carries the id of the target just added, which ties the property map to that target.
      service_.targets.push_back(std::make_unique<CRVCommonServiceTarget>(added.GetTargetID(), UserMap(owner)));
    }
    CSAProvider::getInstance()->RegisterSA("UserInfo.xml", &service_);
  }
  void TearDown() override {
    // Goes before the folder and the observer, both of which were given to it.
    delete targets_;
    fd::registry::Key key;
    if (key.open(HKEY_LOCAL_MACHINE, NOemKit::c_lpszProductRegKey)) key.delete_value("DataDir");
    // With an error code, remove_all reports a failure there and does not throw, so a leftover
    // file cannot fail the case.
    std::error_code ignored;
    fs::remove_all(base_, ignored);
  }

  fs::path base_;
  fs::path folder_;
  NoObserver observer_;
  CRVCommonTargetMgr* targets_ = nullptr;
  std::vector<std::string> ids_;
  // Static because the provider singleton keeps its address between cases. In a process that runs
  // several of them, later registrations are refused and the first one stays, which is still this
  // object.
  static UserService service_;
};
UserService SharedAttributes::service_;

// Works for string attributes only, as the cast result is used unchecked. The text is copied
// before the temporary ends. A leaf without a mapped path makes the conversion throw a long.
std::string text(CShareAttrib* a) { return static_cast<qvstd::CQVString>(*dynamic_cast<CShareAttribString*>(a)).c_str(); }

// Trees from SuckData are given back through CShareAttrib::Release, also when a failed ASSERT
// leaves the test early.
struct TreeDeleter {
  void operator()(CShareAttrib* a) const { CShareAttrib::Release(a); }
};
using Tree = std::unique_ptr<CShareAttrib, TreeDeleter>;

TEST_F(SharedAttributes, ListItemsLoadWithTheirPositions) {
  CSAUserInfo reader;
  CShareAttrib* out = nullptr;
  // Without a chosen target there is nothing to read from, and the order of calls is reported as
  // kNotReady.
  EXPECT_EQ(reader.SuckData(&out), NSAResult::kNotReady);
  EXPECT_EQ(reader.SuckData(nullptr), NSAResult::kInvalidParameter);
  EXPECT_EQ(reader.SetTargetByID("no-such-id"), NSAResult::kNotFound);
  EXPECT_EQ(reader.GetShareAttribDesc(), nullptr);  // nothing loaded for an unknown target

  ASSERT_EQ(reader.SetTargetByAddr("10.0.0.1"), 0);
  EXPECT_EQ(std::string(reader.GetOfferServiceName()), "UserService");
  ASSERT_EQ(reader.SuckData(&out), 0);
  Tree tree(out);
  auto& info = *dynamic_cast<CShareAttribStruct*>(tree.get());
  EXPECT_EQ(text(info["Owner"]), "alice");
  EXPECT_EQ(info["Nope"], nullptr);
  auto* users = dynamic_cast<CShareAttribList*>(info["Users"]);
  ASSERT_NE(users, nullptr);
  ASSERT_EQ(users->length(), 3);
  // Indexes start at 0 but positions at 1, so item 0 has position 1.
  for (long i = 0; i < 3; ++i) EXPECT_EQ((*users)[i]->getPosition(), i + 1);
  auto& second = *dynamic_cast<CShareAttribStruct*>((*users)[1]);
  EXPECT_EQ(text(second["Name"]), "bob");
  // The full name carries no position: it is the schema path, the same for each item of the list.
  EXPECT_EQ(std::string(second["Name"]->getFullName()), "Info.Users.Entry.Name");
  EXPECT_EQ(static_cast<long>(*dynamic_cast<CShareAttribLong*>(second["Age"])), 21);  // a time truncated
  EXPECT_TRUE(static_cast<bool>(*dynamic_cast<CShareAttribBool*>(second["Admin"])));
  EXPECT_THROW((*users)[3], long);
  // EXPECT_THROW checks only the type, so the access is repeated to look at the number thrown.
  try {
    (void)(*users)[3];
  } catch (long code) {
    EXPECT_EQ(code, 1413);
  }
  // Values already loaded into a list are not loaded twice.
  EXPECT_EQ(users->loadValue(&reader), NSAResult::kAlreadyInitialized);
  // The schema itself holds no values.
  EXPECT_EQ(reader.GetShareAttribDesc()->getValueNode(), nullptr);
}

// Edits the loaded mapping behind the reader's back, so that the owner read afterwards tells
// whether the mapping was applied again.
TEST_F(SharedAttributes, MappingAppliedOncePerDeviceTypeAndNeverStale) {
  CSAUserInfo reader;
  ASSERT_EQ(reader.SetTargetByID(ids_[0].c_str()), 0);
  // Change the loaded mapping: only a change of device type reads it again.
  IXMLDOMElement root;
  IXMLDOMNode owner_path;
  ASSERT_TRUE(reader.GetXMLReader().GetRootNode(&root));
  ASSERT_TRUE(reader.GetXMLReader().GetChildNode(
      &root, "//Mapping4DeviceType[1]//PathMapping[SAPath='Info.Owner']/PMPath", &owner_path));
  ASSERT_TRUE(owner_path);
  // Changes only the document in memory, in the block for the first device type. From now on,
  // applying it again would give "root" as the owner.
  owner_path.setText("Root/Admin");
  // Loads a fresh tree on each call and releases it on return; the text is copied out before that.
  auto owner = [&] {
    CShareAttrib* out = nullptr;
    EXPECT_EQ(reader.SuckData(&out), 0);
    Tree tree(out);
    return out ? text((*dynamic_cast<CShareAttribStruct*>(tree.get()))["Owner"]) : std::string();
  };
  // Still the old path, because the mapping was applied when the target was chosen, before the
  // edit.
  EXPECT_EQ(owner(), "alice");
  ASSERT_EQ(reader.SetTargetByID(ids_[1].c_str()), 0);  // same device type
  // Applying the mapping again would have given "root"; "amy" shows that the paths were kept for
  // the same device type.
  EXPECT_EQ(owner(), "amy");
  ASSERT_EQ(reader.SetTargetByID(ids_[2].c_str()), 0);  // another device type
  EXPECT_EQ(owner(), "root");
  {
    // The other type maps no user list: its leaves have no path (none left
    // from the first type), the list keeps only its prototype and reading
    // a leaf throws 13.
    CShareAttrib* out = nullptr;
    ASSERT_EQ(reader.SuckData(&out), 0);
    Tree tree(out);
    auto* users = dynamic_cast<CShareAttribList*>((*dynamic_cast<CShareAttribStruct*>(tree.get()))["Users"]);
    // The one remaining item is the prototype from the schema, not a user.
    ASSERT_EQ(users->length(), 1);
    auto* name = (*dynamic_cast<CShareAttribStruct*>((*users)[0]))["Name"];
    EXPECT_EQ(std::string(name->getPMPath()), "");
    EXPECT_THROW(text(name), long);
  }
  // Coming back from another device type reads the mapping again, so the edit shows; the untouched
  // one would give "alice".
  ASSERT_EQ(reader.SetTargetByID(ids_[0].c_str()), 0);
  EXPECT_EQ(owner(), "root");  // the changed mapping, applied again
}

// The service does offer a map for this target, so the refusal comes from the device type alone.
TEST_F(SharedAttributes, HostileDeviceTypeSelectsNothing) {
  CSAUserInfo reader;
  EXPECT_EQ(reader.SetTargetByAddr("10.0.0.4"), NSAResult::kNotSupported);
  CShareAttrib* out = nullptr;
  // The same answer as for a reader that never had a target: a failed choice does not leave a
  // half-selected one behind.
  EXPECT_EQ(reader.SuckData(&out), NSAResult::kNotReady);  // no target left selected
  // A later target of a known type still works.
  EXPECT_EQ(reader.SetTargetByAddr("10.0.0.1"), 0);
}

TEST_F(SharedAttributes, SchemaFailuresAndRetry) {
  {
    // The file does not exist yet. The failed load is not remembered, so the same reader succeeds
    // in loading once the file is there.
    CSAReader reader("Later.xml");
    EXPECT_EQ(reader.SetTargetByID(ids_[0].c_str()), NSAResult::kReadFault);
    std::ofstream(folder_ / "Attr/Later.xml") << kSchema;
    // No provider is registered under this name; the schema is loaded now.
    EXPECT_EQ(reader.SetTargetByID(ids_[0].c_str()), NSAResult::kNotFound);
    EXPECT_NE(reader.GetShareAttribDesc(), nullptr);
  }
  {
    // A structure without a Definition has no members to build from and is rejected as badly
    // formed.
    std::ofstream(folder_ / "Attr/Broken.xml")
        << "<R><ShareAttribute><Type>Structure</Type><Name>A</Name><DisplayName>A</DisplayName></ShareAttribute></R>";
    CSAReader reader("Broken.xml");
    EXPECT_EQ(reader.SetTargetByID(ids_[0].c_str()), NSAResult::kBadFormat);
    EXPECT_EQ(reader.GetShareAttribDesc(), nullptr);  // the half-built schema is dropped
  }
  {
    // Float is not a type the reader knows, and it gives the same error as a missing definition.
    std::ofstream(folder_ / "Attr/Odd.xml")
        << "<R><ShareAttribute><Type>Float</Type><Name>A</Name><DisplayName>A</DisplayName></ShareAttribute></R>";
    CSAReader reader("Odd.xml");
    EXPECT_EQ(reader.SetTargetByID(ids_[0].c_str()), NSAResult::kBadFormat);
  }
  fd::registry::Key key;
  ASSERT_TRUE(key.open(HKEY_LOCAL_MACHINE, NOemKit::c_lpszProductRegKey));
  // With or without a slash at the end, the folder must lead to the same path, with a single slash
  // before Attr.
  key.set_string("DataDir", "/x/Data/");
  EXPECT_EQ(std::string(CSAReader::SchemaPath("UserInfo.xml")), "/x/Data/Attr/UserInfo.xml");
  key.set_string("DataDir", "/x/Data");
  EXPECT_EQ(std::string(CSAReader::SchemaPath("UserInfo.xml")), "/x/Data/Attr/UserInfo.xml");
  // Comes last because the fixture's data folder can no longer be found after it. The failure is
  // told apart from a missing file, which gives kReadFault.
  key.delete_value("DataDir");
  CSAUserInfo reader;
  EXPECT_EQ(reader.SetTargetByID(ids_[0].c_str()), NSAResult::kBadEnvironment);
}

// A refused registration leaves the first provider in place, and an unknown name gives null. The
// name differs from the fixture's, so the two do not disturb each other in one process.
TEST(SharedAttributeProvider, FirstRegistrationStays) {
  UserService first, second;
  EXPECT_EQ(CSAProvider::getInstance()->RegisterSA("Twice.xml", &first), 0);
  EXPECT_EQ(CSAProvider::getInstance()->RegisterSA("Twice.xml", &second), NSAResult::kAlreadyExists);
  EXPECT_EQ(CSAProvider::getInstance()->getProvider("Twice.xml"), &first);
  EXPECT_EQ(CSAProvider::getInstance()->getProvider("Other.xml"), nullptr);
}

}  // namespace

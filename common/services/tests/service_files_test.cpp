// The files of a service's folder: stored service targets of this and older
// versions, the supported device types, the display styles, saving.
#include "log_tail.h"
#include "service_support.h"

#include <rvcommon/CRVAttributeDisplayStyle.h>
#include <rvcommon/CRVDeviceType.h>
#include <rvcommon/CRVPropertyMap.h>
#include <rvcommon/CRVPropertyMapReader.h>
#include <rvcommon/CRVSecretText.h>

#include <fd/secret.h>

#include <fd/testsupport.h>
#include <fd/testsupport/full_disk.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace service_test;

namespace {

// A stored property map of the test service lacking Enabled (so an upgrade
// adds it), with NAME as its Name and Paper in the service's form.
std::string StoredMap(const std::string& name) {
  // Length is 3 and matches the three child maps: Name, Port and Paper. Password, Enabled and
  // Hosts are left out, so an upgrade has something to add. Paper holds the plain text 100x200
  // where a structure would hold child maps. A child added here needs a higher Length.
  return "<PropertyMap attrInfo=\"Structure/Root/Origin/ReadWrite/\"><AttributeValue><Length>3</Length>"
         "<AttributeType><PropertyMap attrInfo=\"String/Name/Origin/ReadWrite/\"><AttributeValue>" + name +
         "</AttributeValue><AttributeValueOld>" + name + "</AttributeValueOld></PropertyMap>"
         "<PropertyMap attrInfo=\"NumberUnsigned/Port/Origin/ReadWrite/\"><AttributeValue>81</AttributeValue>"
         "<AttributeValueOld>81</AttributeValueOld></PropertyMap>"
         "<PropertyMap attrInfo=\"Structure/Paper/Origin/ReadWrite/\"><AttributeValue>100x200</AttributeValue>"
         "</PropertyMap></AttributeType></AttributeValue></PropertyMap>";
}

// The arguments are pasted into the XML unescaped, so callers must pass text that needs no
// escaping. The source type goes in exactly as given, which lets a test store a spelling the
// loader rejects.
std::string Entry(const std::string& id, const std::string& source, const std::string& name) {
  return "<ServiceTarget><CommonTargetID>" + id + "</CommonTargetID><TargetSourceType>" + source +
         "</TargetSourceType>" + StoredMap(name) + "</ServiceTarget>";
}

// The version attribute is pasted straight after the root's tag name, so it must be empty or begin
// with a space: " version=\"3.0.3\"" gives <ServiceTargetList version="3.0.3">. Call this before
// Init, which is where the tests expect the targets to be read.
void WriteTargets(World& world, const std::string& version_attribute, const std::string& entries) {
  fd::test::write_text(world.ServiceFolder() + "/BLRVServiceTarget.xml",
                       "<?xml version='1.0' encoding='utf-8' ?><ServiceTargetList" + version_attribute + ">" +
                           entries + "</ServiceTargetList>");
}

// Each row stores two targets in a fresh world and loads them. The first entry is good in every
// row, so its checks also show that a skipped or rejected second entry does not take the first one
// with it.
TEST(ServiceFiles, StoredTargetsOfEachVersion) {
  struct Row {
    const char* what;
    // Includes the leading space that WriteTargets needs; "" leaves the attribute out altogether.
    const char* version;  // the root's attribute, as written
    const char* second_id;  // "" for the second entry's own managed target
    const char* second_source;
    NRVResult::ECode expected;
    // Targets expected after loading. It is 1 where the second entry is dropped, whether Init
    // succeeds or not.
    unsigned targets;
    // Adjust calls expected, one for each loaded target when the file's version is not the current
    // one, otherwise none.
    int upgrades;
  };
  // The last two rows differ in how a dropped entry is reported. An ID without a managed target is
  // passed over and Init still succeeds, while "active" in place of "Active" makes Init return
  // kBadData, although the first target stays loaded.
  const Row rows[] = {
      {"no version: upgraded as \"\"", "", "", "Other", NRVResult::kSuccess, 2, 2},
      {"older version", " version=\"3.0.2\"", "", "Other", NRVResult::kSuccess, 2, 2},
      {"current version: no upgrade", " version=\"3.0.3\"", "", "FileLoaded", NRVResult::kSuccess, 2, 0},
      {"unknown managed target skipped", " version=\"3.0.3\"", "D-gone", "Other", NRVResult::kSuccess, 1, 0},
      {"source type in lower case", " version=\"3.0.3\"", "", "active", NRVResult::kBadData, 1, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    World world;
    const std::string a = world.AddDevice(kProduct, "10.0.0.1");
    // An empty second_id adds a second device and uses its ID. A given one, such as D-gone, is
    // stored without adding a device, so nothing in this world answers to it.
    const std::string b = *row.second_id ? row.second_id : world.AddDevice(kProduct, "10.0.0.2");
    WriteTargets(world, row.version, Entry(a, "Active", "first") + Entry(b, row.second_source, "second"));
    LogTail log;
    LoadedService loaded;
    EXPECT_EQ(loaded.Init(world), row.expected);
    // Target(0) is used right below, so a wrong count has to stop here. A failed ASSERT leaves the
    // whole test function, which means the rows after it are not run either.
    ASSERT_EQ(loaded.service->GetServiceTargetCount(), row.targets);
    auto* first = loaded.Target(0);
    EXPECT_EQ(StringAt(first, "Root/Name"), "first");
    EXPECT_EQ(NumberAt(first, "Root/Port"), 81u);
    EXPECT_EQ(NumberAt(first, "Root/Paper/Width"), 100u);  // read through LoadCustomized
    EXPECT_EQ(first->GetSourceType(), IRVServiceTarget::Active);
    const TestServiceProbe& probe = loaded.test()->Probe();
    ASSERT_EQ(probe.adjusts.size(), static_cast<size_t>(row.upgrades));
    // The service is asked once per load, not once per target, and also when the version is
    // current. The size is asserted because element 0 is read next.
    ASSERT_EQ(probe.begin_load_versions.size(), 1u);
    const std::string version = probe.begin_load_versions[0];
    // Each adjust must be told the same file version as the start of the load. For the row without
    // a version both are the empty string.
    for (const TestAdjustRecord& adjust : probe.adjusts) {
      EXPECT_EQ(adjust.operation, 4);
      EXPECT_EQ(adjust.file_version, version);
    }
    if (row.upgrades) {
      // The defaults brought Enabled and the Password the stored data lacked.
      EXPECT_EQ(loaded.service->IsNewPropertyAdded(), 1);
      EXPECT_NE(first->GetPropertyMap()->getNodeByPath("Root/Enabled"), nullptr);
    } else {
      EXPECT_EQ(loaded.service->IsNewPropertyAdded(), 0);
      // A file that claims the current version is taken as it is: Enabled stays absent, since
      // defaults are merged only during an upgrade.
      EXPECT_EQ(first->GetPropertyMap()->getNodeByPath("Root/Enabled"), nullptr);
    }
    // Two records are expected: one names the element and the value that failed, the other gives
    // the result code for the load as a whole.
    if (row.expected == NRVResult::kBadData) {
      EXPECT_TRUE(log.has("CRVCommonService:XML value failed:TargetSourceType:active"));
      EXPECT_TRUE(log.has("CRVCommonService:Load service target failed:code= -13"));
    }
  }
}

// The order of the two entries matters here. The incomplete target comes first and the complete
// one last, so a flag that merely kept the latest target's answer would end up as 0.
TEST(ServiceFiles, NewPropertyFlagCollectsEveryUpgradedTarget) {
  World world;
  const std::string a = world.AddDevice(kProduct, "10.0.0.1");
  const std::string b = world.AddDevice(kProduct, "10.0.0.2");
  // The second target already holds everything its defaults have: alone it
  // would clear the flag that the first one set.
  const std::string whole =
      "<ServiceTarget><CommonTargetID>" + b + "</CommonTargetID><TargetSourceType>Other</TargetSourceType>"
      "<PropertyMap attrInfo=\"Structure/Root/Origin/ReadWrite/\"><AttributeValue><Length>6</Length><AttributeType>"
      "<PropertyMap attrInfo=\"String/Name/Origin/ReadWrite/\"><AttributeValue>n</AttributeValue><AttributeValueOld>n</AttributeValueOld></PropertyMap>"
      "<PropertyMap attrInfo=\"String/Password/Origin/ReadWriteSecurity/\"><AttributeValue></AttributeValue><AttributeValueOld></AttributeValueOld></PropertyMap>"
      "<PropertyMap attrInfo=\"NumberUnsigned/Port/Origin/ReadWrite/\"><AttributeValue>1</AttributeValue><AttributeValueOld>1</AttributeValueOld></PropertyMap>"
      "<PropertyMap attrInfo=\"Boolean/Enabled/Origin/ReadWrite/\"><AttributeValue>false</AttributeValue><AttributeValueOld>false</AttributeValueOld></PropertyMap>"
      "<PropertyMap attrInfo=\"List/Hosts/Origin/ReadWrite/\"><AttributeValue><Length>0</Length><AttributeType></AttributeType></AttributeValue></PropertyMap>"
      "<PropertyMap attrInfo=\"Structure/Paper/Origin/ReadWrite/\"><AttributeValue>1x2</AttributeValue></PropertyMap>"
      "</AttributeType></AttributeValue></PropertyMap></ServiceTarget>";
  // 3.0.1 is not the current version, so both targets are upgraded, including the one that needs
  // nothing.
  WriteTargets(world, " version=\"3.0.1\"", Entry(a, "Other", "first") + whole);
  LoadedService loaded;
  ASSERT_EQ(loaded.Init(world), NRVResult::kSuccess);
  // Shows that the second target did go through the upgrade. Without this the flag check below
  // would pass even if only the first had been adjusted.
  EXPECT_EQ(loaded.test()->Probe().adjusts.size(), 2u);
  EXPECT_EQ(loaded.service->IsNewPropertyAdded(), 1);
}

// One user of the installation for as long as the object lives: a
// settings folder (and user's key) of their own.
class AsUser {
 public:
  explicit AsUser(const std::string& config) : env_("XDG_CONFIG_HOME", config) {}

 private:
  // Holds the variable for the life of the object, so each user's block must end before the next
  // user's begins.
  fd::test::ScopedEnv env_;
};

// A service target of the current version whose Password holds STORED.
std::string WithPassword(const std::string& id, const std::string& stored) {
  // The stored text is written twice, as the value and as the origin value. The counts of 2 and 1
  // in the test below rest on that. All six properties are present because a file of the current
  // version gets no defaults added.
  return "<ServiceTarget><CommonTargetID>" + id + "</CommonTargetID><TargetSourceType>Other</TargetSourceType>"
         "<PropertyMap attrInfo=\"Structure/Root/Origin/ReadWrite/\"><AttributeValue><Length>6</Length><AttributeType>"
         "<PropertyMap attrInfo=\"String/Name/Origin/ReadWrite/\"><AttributeValue>n</AttributeValue><AttributeValueOld>n</AttributeValueOld></PropertyMap>"
         "<PropertyMap attrInfo=\"String/Password/Origin/ReadWriteSecurity/\"><AttributeValue>" + stored +
         "</AttributeValue><AttributeValueOld>" + stored + "</AttributeValueOld></PropertyMap>"
         "<PropertyMap attrInfo=\"NumberUnsigned/Port/Origin/ReadWrite/\"><AttributeValue>1</AttributeValue><AttributeValueOld>1</AttributeValueOld></PropertyMap>"
         "<PropertyMap attrInfo=\"Boolean/Enabled/Origin/ReadWrite/\"><AttributeValue>false</AttributeValue><AttributeValueOld>false</AttributeValueOld></PropertyMap>"
         "<PropertyMap attrInfo=\"List/Hosts/Origin/ReadWrite/\"><AttributeValue><Length>0</Length><AttributeType></AttributeType></AttributeValue></PropertyMap>"
         "<PropertyMap attrInfo=\"Structure/Paper/Origin/ReadWrite/\"><AttributeValue>1x2</AttributeValue></PropertyMap>"
         "</AttributeType></AttributeValue></PropertyMap></ServiceTarget>";
}

// A credential of a service's targets that no key of this user opens (an
// administrator stored it under their own key) reads as empty, and is saved
// back as it was stored while it stays so: its writer still opens it.  One
// that was changed is saved anew.
TEST(ServiceFiles, CredentialNoKeyOpensIsKeptAsStoredUntilChanged) {
  World world;
  const std::string a = world.AddDevice(kProduct, "10.0.0.1");
  // Both of alice's blocks use the same path, so the key that seals the password in the first is
  // found again when she loads the file later.
  const std::string alice = world.folder + "/alice", bob = world.folder + "/bob";
  std::string sealed;
  {
    AsUser as(alice);
    ASSERT_TRUE(fd::secret::protect("alice-pw", sealed, fd::secret::Scope::User));
  }
  // Put together by hand rather than by a service, so that the exact text is known and can be
  // searched for in the saved file.
  const std::string stored = CRVSecretText::kMark + sealed;
  const std::string file = world.ServiceFolder() + "/BLRVServiceTarget.xml";
  WriteTargets(world, " version=\"3.0.3\"", WithPassword(a, stored));
  // Counts the places where the piece occurs. Callers wrap it in > and <, so only an element whose
  // whole text is the piece counts, not one that merely contains it.
  const auto count = [](const std::string& text, const std::string& piece) {
    int n = 0;
    for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
  };
  {
    // Declared before the service and therefore destroyed after it, so loading, saving and
    // cleaning up all run as bob.
    AsUser as(bob);
    LogTail log;
    LoadedService loaded;
    ASSERT_EQ(loaded.Init(world), NRVResult::kSuccess);
    // The password bob cannot open does not fail the load; it just reads as empty.
    EXPECT_EQ(StringAt(loaded.Target(0), "Root/Password"), "");
    EXPECT_TRUE(log.has_own("CRVPropertyMapReader:Protected value unreadable:Password"));
    // A copy of the map, as the service's upgrades and device-type changes
    // make, keeps it too.
    CRVPropertyMap* copy = nullptr;
    ASSERT_EQ(CRVPropertyMapReader::CreatePropertyMapCopy(loaded.Target(0)->GetPropertyMap(), &copy),
              NRVResult::kSuccess);
    // The stored text travels beside the empty value. A copy that took only the value would lose
    // the credential at the next save.
    EXPECT_EQ(copy->getNodeByPath("Root/Password")->getPropertyMapString()->getUnreadable(), stored.c_str());
    // The copy belongs to the caller. The check before it is an EXPECT, so this line is reached
    // even when that check fails.
    delete copy;
    ASSERT_EQ(loaded.Finish(IRVService::kFinalizeModeTemp), NRVResult::kSuccess);
  }
  EXPECT_EQ(count(fd::test::read_text(file), ">" + stored + "<"), 2);  // value and origin value
  {
    // Alice loads the file that bob's service has just saved, which proves the text survived in a
    // form her key still opens and not only as matching characters.
    AsUser as(alice);
    LoadedService loaded;
    ASSERT_EQ(loaded.Init(world), NRVResult::kSuccess);
    EXPECT_EQ(StringAt(loaded.Target(0), "Root/Password"), "alice-pw");
  }
  {
    AsUser as(bob);
    LoadedService loaded;
    ASSERT_EQ(loaded.Init(world), NRVResult::kSuccess);
    // Replaces the current value only. The origin value still holds alice's text, which is why one
    // of the two copies is left after saving.
    loaded.Target(0)->GetPropertyMap()->getNodeByPath("Root/Password")->getPropertyMapString()->setValueAndMaintenanceState(
        "bob-pw");
    ASSERT_EQ(loaded.Finish(IRVService::kFinalizeModeTemp), NRVResult::kSuccess);
  }
  EXPECT_EQ(count(fd::test::read_text(file), ">" + stored + "<"), 1);  // the origin value, not changed
  {
    // A fresh service object reads the password back from the file, so the new value was sealed
    // under a key that bob can use.
    AsUser as(bob);
    LoadedService loaded;
    ASSERT_EQ(loaded.Init(world), NRVResult::kSuccess);
    EXPECT_EQ(StringAt(loaded.Target(0), "Root/Password"), "bob-pw");
  }
}

// Where the installation key cannot be used, what is protected goes under
// the user's own key, which no other administrator opens: the program's
// log says so once per run, naming the key and why, and names a key it
// refuses once too.
TEST(ServiceFiles, FallbackToTheUsersKeyIsLoggedOnce) {
  fd::test::OwnSettingsFolder machine("FLEETDESK_ETC");
  fd::test::OwnSettingsFolder user("XDG_CONFIG_HOME");
  // A folder every user may write, where anyone may have put a key: none
  // is made or used there.
  fd::test::write_text(machine.path() + "/secret.key", std::string(32, 'k'));
  // The key file has 32 bytes and mode 0600, so the folder's mode, opened to everyone on the next
  // line, is what is left to refuse it for.
  ASSERT_EQ(::chmod((machine.path() + "/secret.key").c_str(), 0600), 0);
  ASSERT_EQ(::chmod(machine.path().c_str(), 0777), 0);
  LogTail log;
  qvstd::CQVString stored, plain;
  // Two rounds of protecting and revealing give the log four chances to repeat itself; the counts
  // below must still be 1.
  for (const char* secret : {"one", "two"}) {
    ASSERT_TRUE(CRVSecretText::Protect(secret, stored));
    ASSERT_TRUE(CRVSecretText::Reveal(stored, plain));
    EXPECT_EQ(plain, secret);
  }
  // Only the start of the record is matched. It stops after the folder's path, so the wording of
  // the reason that follows may change without breaking the count.
  const std::string record = "CRVSecretText:Installation key not used, protected under the user's own key:the "
                             "installation key " + fd::secret::key_file(fd::secret::Scope::Installation) +
                             " could not be used (the folder " + machine.path();
  EXPECT_EQ(log.count(record), 1) << log.text();
  EXPECT_TRUE(log.has_own("chmod o-w " + machine.path())) << log.text();
  EXPECT_EQ(log.count("CRVSecretText:Key refused:the folder " + machine.path()), 1) << log.text();
  ::chmod(machine.path().c_str(), 0755);
  // Under the planted key the texts do not open.
  fd::test::ScopedEnv other("XDG_CONFIG_HOME", user.path() + "/other");
  // After the loop, stored holds the sealed form of "two". The user's settings folder now points
  // elsewhere, so the key that sealed it is out of reach, and the planted installation key is a
  // different one.
  EXPECT_FALSE(CRVSecretText::Reveal(stored, plain));
}

TEST(ServiceFiles, BeginLoadRefusesOlderData) {
  World world;
  const std::string a = world.AddDevice(kProduct, "10.0.0.1");
  WriteTargets(world, "", Entry(a, "Other", "first"));
  LoadedService loaded;
  // The answer must be in place before Init, because the service is asked while it loads.
  loaded.test()->Probe().begin_load_answer = -19;
  EXPECT_EQ(loaded.Init(world), NRVResult::kCancelled);
  // Refusing the old data stops the load before any target is kept, although the file holds a
  // valid entry.
  EXPECT_EQ(loaded.service->GetServiceTargetCount(), 0u);
}

TEST(ServiceFiles, SupportedDeviceTypes) {
  World world;
  LoadedService loaded;
  ASSERT_EQ(loaded.Init(world), NRVResult::kSuccess);
  // "test-product.1" is known by its parent's ID only.
  CRVDeviceTypeList supported;
  ASSERT_EQ(loaded.service->GetSupportedDeviceTypeList(supported), NRVResult::kSuccess);
  EXPECT_EQ(supported.GetItemCount(), 2u);
  EXPECT_TRUE(supported.IsDeviceTypeExist(kProductOne));

  // One OID no device plug-in serves: -59 after reading all of them.
  World& other = world;
  // The unknown OID stands before the good one on purpose: only a loader that reads on after the
  // failure will know test-slow.
  fd::test::write_text(other.ServiceFolder() + "/BLRVSupportedDeviceType.xml",
                       "<List><SupportedDeviceType><OID>9.9.9</OID></SupportedDeviceType>"
                       "<SupportedDeviceType><OID>test-slow</OID></SupportedDeviceType></List>");
  LogTail log;
  LoadedService refused;
  EXPECT_EQ(refused.Init(other), NRVResult::kDeviceTypeNotSupported);
  EXPECT_TRUE(log.has("CRVCommonService:DeviceTypeNotSupportError:OID=9.9"));
  EXPECT_TRUE(log.has("CRVCommonService:DeviceTypeNotSupportError:code=-59"));
  // Even after Init has failed, the object still answers for the types it did read.
  EXPECT_TRUE(refused.service->IsDeviceTypeSupported(kSlow));
  EXPECT_FALSE(refused.service->IsDeviceTypeSupported("9.9.9"));

  // Every type the device-type manager knows.
  fd::test::write_text(other.ServiceFolder() + "/BLRVSupportedDeviceType.xml", "<List supportAll=\"true\"/>");
  LoadedService all;
  ASSERT_EQ(all.Init(other), NRVResult::kSuccess);
  EXPECT_TRUE(all.service->IsDeviceTypeSupported(kSlow));
  // Supporting all types means all that the manager knows, not any text: 9.9.9 is still refused.
  // The list below has 3 entries, against 2 from the first service.
  EXPECT_FALSE(all.service->IsDeviceTypeSupported("9.9.9"));
  CRVDeviceTypeList every;
  ASSERT_EQ(all.service->GetSupportedDeviceTypeList(every), NRVResult::kSuccess);
  EXPECT_EQ(every.GetItemCount(), 3u);
}

TEST(ServiceFiles, DisplayStyleOriginThenModified) {
  World world;
  const std::string modified = world.ServiceFolder() + "/BLRVAttributeDisplayStyleModified.xml";
  {
    LoadedService loaded;
    ASSERT_EQ(loaded.Init(world), NRVResult::kSuccess);
    // GetAttributeDisplayStyle has two forms. Given a pointer it hands out the service's own
    // object, which the caller must not delete; given an object, as with changed below, it fills a
    // copy the caller may edit.
    const CRVAttributeDisplayStyle* current = nullptr;
    const CRVAttributeDisplayStyle* origin = nullptr;
    ASSERT_EQ(loaded.service->GetAttributeDisplayStyle(current), NRVResult::kSuccess);
    ASSERT_EQ(loaded.service->GetAttributeDisplayStyleOrigin(origin), NRVResult::kSuccess);
    EXPECT_NE(current, origin);  // a copy of the origin
    EXPECT_EQ(current->getDisplayName(), "Test settings");
    CRVAttributeDisplayStyle changed;
    ASSERT_EQ(loaded.service->GetAttributeDisplayStyle(changed), NRVResult::kSuccess);
    changed.setDisplayName("Mine");
    // Neither loading nor editing the copy creates the file; it appears once
    // SetAttributeDisplayStyle is called.
    EXPECT_FALSE(fs::exists(modified));
    ASSERT_EQ(loaded.service->SetAttributeDisplayStyle(changed), NRVResult::kSuccess);
    EXPECT_TRUE(fs::exists(modified));
    CRVAttributeDisplayStyle kept;
    // Setting a style leaves the origin alone, so the original name can still be read from the
    // same service object.
    ASSERT_EQ(loaded.service->GetAttributeDisplayStyleOrigin(kept), NRVResult::kSuccess);
    EXPECT_EQ(kept.getDisplayName(), "Test settings");
  }
  // The next service object takes the modified file.
  LoadedService next;
  ASSERT_EQ(next.Init(world), NRVResult::kSuccess);
  const CRVAttributeDisplayStyle* current = nullptr;
  ASSERT_EQ(next.service->GetAttributeDisplayStyle(current), NRVResult::kSuccess);
  EXPECT_EQ(current->getDisplayName(), "Mine");

  // Without any style file the service does not start.
  fs::remove(modified);
  // Both files have to go, since the modified one is used in place of the origin when it exists.
  // The test asks only that Init fails, not with which code.
  fs::remove(world.ServiceFolder() + "/BLRVAttributeDisplayStyle.xml");
  LoadedService none;
  EXPECT_NE(none.Init(world), NRVResult::kSuccess);
}

TEST(ServiceFiles, SavingWithoutTargetsAndOnAFullDisk) {
  World world;
  LoadedService empty;
  ASSERT_EQ(empty.Init(world), NRVResult::kSuccess);
  ASSERT_EQ(empty.Finish(IRVService::kFinalizeModeTemp), NRVResult::kSuccess);
  std::string output;
  // Python's parser reads the file independently of the service's own XML code. It prints the
  // root's tag, its attributes and the number of children, so the expected 0 means an empty but
  // well-formed list.
  EXPECT_EQ(fd::test::run({fd::test::find_program("python3"), "-c",
                           "import sys, xml.etree.ElementTree as E; r = E.parse(sys.argv[1]).getroot(); "
                           "print(r.tag, r.attrib, len(r))",
                           world.ServiceFolder() + "/BLRVServiceTarget.xml"},
                          &output),
            0);
  EXPECT_EQ(output, "ServiceTargetList {'version': '3.0.3'} 0\n");

  // Discarding writes nothing.
  const std::string a = world.AddDevice(kProduct, "10.0.0.1");
  LoadedService discard;
  ASSERT_EQ(discard.Init(world), NRVResult::kSuccess);
  ASSERT_EQ(discard.service->AddServiceTarget(a.c_str(), IRVServiceTarget::Other, false), NRVResult::kSuccess);
  // Taken after a target was added and before Finish, so a discard that saved by mistake would
  // show up as a difference.
  const std::string before = fd::test::read_text(world.ServiceFolder() + "/BLRVServiceTarget.xml");
  EXPECT_EQ(discard.Finish(IRVService::kFinalizeModeDiscard), NRVResult::kSuccess);
  EXPECT_EQ(fd::test::read_text(world.ServiceFolder() + "/BLRVServiceTarget.xml"), before);

  fd::test::FullDisk disk(4 * 1024 * 1024);
  // Skipping returns from the test here. The checks above have already run by then; only the
  // full-disk part is left out.
  if (!disk.available()) GTEST_SKIP() << disk.reason();
  const std::string data = disk.folder() + "/data";
  fs::create_directories(data + "/Plugin");
  // The data path given to Init is the folder above Plugin, so the service's files must lie at
  // Plugin/TestService below it.
  fs::copy(world.ServiceFolder(), data + "/Plugin/TestService", fs::copy_options::recursive);
  const std::string stored = data + "/Plugin/TestService/BLRVServiceTarget.xml";
  LoadedService full;
  ASSERT_EQ(full.Init(world, &data), NRVResult::kSuccess);
  ASSERT_EQ(full.service->AddServiceTarget(a.c_str(), IRVServiceTarget::Other, false), NRVResult::kSuccess);
  // Written after Init, which needs a readable file. The short text then makes it plain whether
  // the failed save touched the stored file.
  fd::test::write_text(stored, "earlier");
  LogTail log;
  EXPECT_EQ(full.Finish(IRVService::kFinalizeModeTemp), NRVResult::kDiskFull);
  // A save that runs out of space must leave the earlier file whole, not empty or cut short.
  EXPECT_EQ(fd::test::read_text(stored), "earlier");
  EXPECT_TRUE(log.has("CRVCommonService:Save XML file failed:" + stored));
}

TEST(ServiceFiles, DataPathRules) {
  World world;
  LoadedService loaded;
  const std::string one = "a";
  // A data path of a single character is refused as an invalid argument.
  EXPECT_EQ(loaded.Init(world, &one), NRVResult::kInvalidArgument);
  const std::string trailing = world.folder + "/";
  LoadedService with_separator;
  ASSERT_EQ(with_separator.Init(world, &trailing), NRVResult::kSuccess);
  auto* common = dynamic_cast<CRVCommonService*>(with_separator.service);
  // The path is kept just as it was given, with its trailing separator, so code that appends to it
  // must allow for one being there.
  EXPECT_EQ(common->GetDataPath(), trailing.c_str());
  EXPECT_EQ(common->GetFileVersion(), "");
}

}  // namespace

/*
 * Tests version parsing, the index rules of two list classes, a device type's fields, and the
 * manager that loads device types from an XML file and compares their OIDs. The helpers build a
 * data folder with a hand-written type file, and a manager made on that folder reads it in its
 * constructor, so the file has to exist first. Plug-in identifiers come from a folder named by an
 * environment variable, which is process-wide state and is set before the managers that need it.
 * The OID tests skip the file and add types one by one.
 */
#include <rvcommon/CRVDMPVersion.h>
#include <rvcommon/CRVDeviceType.h>
#include <rvcommon/CRVDeviceTypeMgr.h>
#include <rvcommon/CRVQVStringList.h>

#include "log_tail.h"

#include <fd/testsupport.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using qvstd::CQVString;
namespace fs = std::filesystem;

namespace {

// Serves as a device version: longer ids are made from it by adding components. Adding ".3" gives
// a continuation, whereas adding "0" gives ...6.10, which shares the text but not the last
// component.
constexpr const char* kBase = "1.3.6.1.4.1.297.1.11.93.1.21.6.1";

// A manager of its own, made with a data folder (the protected constructor).
class Manager : public CRVDeviceTypeMgr {
 public:
  // Starts with an empty list and no folder, for tests that call Initialize themselves or add
  // types by hand.
  Manager() = default;
  explicit Manager(const std::string& folder) : CRVDeviceTypeMgr(folder.c_str()) {}
  using CRVDeviceTypeMgr::AddDeviceType;
};

// Points the device plug-in manager at FOLDER while alive.
class PluginFolder {
 public:
  // The variable is overwritten if already set, and the destructor removes it instead of restoring
  // an earlier value. A second object in the same scope therefore takes over for the rest of that
  // scope.
  explicit PluginFolder(const std::string& folder) { ::setenv("FLEETDESK_PLUGINDIR", folder.c_str(), 1); }
  ~PluginFolder() { ::unsetenv("FLEETDESK_PLUGINDIR"); }
};

// A fresh data folder below the test's build folder.
std::string data_folder(const std::string& name) {
  // Clearing the folder first keeps a type file from an earlier run out of the test. Calling this
  // again with the same name wipes what the first call made, so tests that need two folders at
  // once use two names.
  const fs::path folder = fs::path(FD_TEST_BINARY_DIR) / "devicetype" / name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder.string();
}

// A data folder whose device-type file holds ENTRIES below a root element.
std::string with_file(const std::string& name, const std::string& entries) {
  const std::string folder = data_folder(name);
  fs::create_directories(folder + "/Target/Device");
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before a manager can open it.
  std::ofstream(folder + "/Target/Device/BLRVDeviceType.xml")
      << "<?xml version='1.0' encoding='utf-8' ?><Types>" << entries << "</Types>";
  return folder;
}

// Writes the five elements whose absence or bad value makes a read fail, then EXTRA for the
// optional ones. SNMP is passed as text so that a test can supply a spelling the reader refuses,
// such as "TRUE".
std::string entry(const std::string& oid, const std::string& extra = "", const std::string& snmp = "true") {
  return "<DeviceType><OID>" + oid + "</OID><Name>N " + oid + "</Name><IsSupportKorrin>false</IsSupportKorrin>"
         "<IsSupportSNMP>" + snmp + "</IsSupportSNMP><IsSupportHTTP>true</IsSupportHTTP>" + extra + "</DeviceType>";
}

std::vector<std::string> items(const CRVQVStringList& list) {
  std::vector<std::string> out;
  CQVString text;
  // GetItem returns false at the first index past the end, which ends the loop, so an empty list
  // gives an empty vector.
  for (unsigned int i = 0; list.GetItem(i, text); ++i) out.push_back(text.c_str());
  return out;
}

CRVQVStringList list_of(const std::vector<std::string>& texts) {
  CRVQVStringList list;
  for (const auto& t : texts) list.Append(t.c_str());
  return list;
}

TEST(DMPVersion, ParsesAndCompares) {
  const struct {
    const char* text;
    int value;
  } cases[] = {{"", 0},         {"1.2.3", 66051}, {"2.0", 131072}, {"1.2.3.4", 66055}, {"1..2", 0},
               {".1", 0},       {"1.", 0},        {"6.2", 393728}, {"7x.1", 459008},   {"1.256", 131072}};
  for (const auto& c : cases) EXPECT_EQ(CRVDMPVersion(c.text).GetDMPVersion(), c.value) << c.text;
  const CRVDMPVersion v("1.2.3");
  EXPECT_TRUE(v < CRVDMPVersion("1.3"));
  EXPECT_TRUE(v == "1.2.3");
  EXPECT_TRUE(v >= "1.2.3" && v <= "1.2.3" && v > "1.2" && !(v > "1.2.3"));
  EXPECT_TRUE(CRVDMPVersion() == CRVDMPVersion(""));
  CRVDMPVersion assigned;
  assigned = mfcstd::CString("2.0");
  // Equality is of the packed number, not of the text: 2 * 65536 and 65536 + 256 * 256 are both
  // 131072.
  EXPECT_TRUE(assigned == "1.256");  // parts are not limited
}

TEST(TextAndTypeLists, IndexRules) {
  CRVQVStringList texts = list_of({"a", "b"});
  // An index equal to the count appends; one beyond it is refused. Removal needs an existing item,
  // so index 3 fails on the three items a, b, c.
  EXPECT_TRUE(texts.InsertAt(2, "c"));
  EXPECT_FALSE(texts.InsertAt(4, "x"));
  EXPECT_FALSE(texts.RemoveAt(3));
  EXPECT_TRUE(texts.RemoveAt(0));
  // The text is filled beforehand to show that a failed GetItem leaves the caller's variable as it
  // was.
  CQVString out = "keep";
  EXPECT_FALSE(texts.GetItem(2, out));
  EXPECT_EQ(std::string(out.c_str()), "keep");
  // The copy has its own items: emptying the original afterwards must leave "b" and "c" in it.
  const CRVQVStringList copy = texts;
  texts.RemoveAll();
  EXPECT_EQ(items(copy), (std::vector<std::string>{"b", "c"}));

  CRVDeviceTypeList types;
  EXPECT_TRUE(types.Append(CRVDeviceType("1.1", "one", false)));
  // The type list follows the same index rules: 1 appends to a list of one, and 3 is refused on a
  // list of two.
  EXPECT_TRUE(types.InsertAt(1, CRVDeviceType("1.2", "two", false)));
  EXPECT_FALSE(types.InsertAt(3, CRVDeviceType("1.3", "three", false)));
  EXPECT_EQ(types.GetItemCount(), 2u);
  EXPECT_TRUE(types.IsDeviceTypeExist("1.2"));
  // The look-up compares whole ids, so "1" is not found although both ids begin with it.
  EXPECT_FALSE(types.IsDeviceTypeExist("1"));
  CRVDeviceType got("x", "untouched", true);
  EXPECT_FALSE(types.GetItem(2, got));
  EXPECT_EQ(std::string(got.GetDeviceTypeName().c_str()), "untouched");
  EXPECT_TRUE(types.GetItem(1, got));
  EXPECT_EQ(std::string(got.GetDeviceTypeID().c_str()), "1.2");
  EXPECT_FALSE(types.RemoveAt(2));
  EXPECT_TRUE(types.RemoveAt(0));
  EXPECT_EQ(types.GetItemCount(), 1u);
}

TEST(DeviceType, DefaultsAndDisplayName) {
  CRVDeviceType type("1.2", "Name", true);
  EXPECT_TRUE(type.IsSupportKorrin());
  EXPECT_FALSE(type.IsSupportSNMP() || type.IsSupportHTTP() || type.IsKOMode() || type.IsSupportSMIME() ||
               type.IsSupportIFAXSMIME());
  EXPECT_EQ(type.GetRebootMode(), CRVDeviceType::SNMPMode);
  EXPECT_TRUE(type.GetCIV() == "0");
  EXPECT_EQ(type.GetIconID(), 0u);
  EXPECT_EQ(type.GetSMBLoginNameLength(), 0u);
  EXPECT_EQ(std::string(type.GetDeviceTypeName().c_str()), "Name");
  // The version name replaces the plain name only once a device version is set, so the two setters
  // are checked one at a time.
  type.SetDeviceVersionName("Model");
  EXPECT_EQ(std::string(type.GetDeviceTypeName().c_str()), "Name");  // no device version yet
  type.SetDeviceVersion(kBase);
  EXPECT_EQ(std::string(type.GetDeviceTypeName().c_str()), "Model");
}

TEST(DeviceTypeFile, ReadsEveryField) {
  const std::string full =
      entry("1.5", "<RebootMode>SoapMode</RebootMode><KOMode>true</KOMode><IsSupportSMIME>true</IsSupportSMIME>"
                   "<IsSupportIFAXSMIME>true</IsSupportIFAXSMIME><DeviceVersion>1</DeviceVersion>"
                   "<DeviceVersionName>Model</DeviceVersionName><SoftwareVersion>5</SoftwareVersion>"
                   "<SoftwareVersionName>Five</SoftwareVersionName><IconID>12abc</IconID><CIV>6.2</CIV>"
                   "<SMBLoginNameLength>20</SMBLoginNameLength><Other>ignored</Other>");
  // The second entry names no icon and no CIV: it gets the defaults, not
  // the values of the entry before it.
  Manager mgr(with_file("full", full + entry("1.6", "<IconID>none</IconID>")));
  // The file was written a moment ago and is therefore newer than the installed one, so the
  // manager keeps it and finds just these two entries.
  ASSERT_EQ(mgr.GetDeviceTypeCount(), 2u);
  CRVDeviceType t;
  ASSERT_EQ(mgr.GetDeviceTypeByIndex(0, t), NRVResult::kSuccess);
  EXPECT_EQ(std::string(t.GetDeviceTypeID().c_str()), "1.5");
  EXPECT_FALSE(t.IsSupportKorrin());
  EXPECT_TRUE(t.IsSupportSNMP() && t.IsSupportHTTP() && t.IsKOMode() && t.IsSupportSMIME() && t.IsSupportIFAXSMIME());
  EXPECT_EQ(t.GetRebootMode(), CRVDeviceType::SoapMode);
  EXPECT_EQ(std::string(t.GetDeviceTypeName().c_str()), "Model");
  EXPECT_EQ(std::string(t.GetSoftwareVersion().c_str()), "5");
  EXPECT_EQ(std::string(t.GetSoftwareVersionName().c_str()), "Five");
  // The number is read from the leading digits of "12abc"; text without leading digits, like
  // "none" in the second entry, gives 0.
  EXPECT_EQ(t.GetIconID(), 12u);
  EXPECT_TRUE(t.GetCIV() == "6.2");
  EXPECT_EQ(t.GetSMBLoginNameLength(), 20u);
  // T still holds the first entry's values here, so the checks below also show that reading an
  // entry by index overwrites the optional fields.
  ASSERT_EQ(mgr.GetDeviceTypeByIndex(1, t), NRVResult::kSuccess);
  EXPECT_EQ(t.GetIconID(), 0u);
  EXPECT_TRUE(t.GetCIV() == "0");
  EXPECT_EQ(t.GetRebootMode(), CRVDeviceType::SNMPMode);
  EXPECT_FALSE(t.IsKOMode());
  EXPECT_EQ(std::string(t.GetDeviceTypeName().c_str()), "N 1.6");
  // The count itself is already out of range, as indexes start at 0.
  EXPECT_EQ(mgr.GetDeviceTypeByIndex(2, t), NRVResult::kInvalidArgument);
}

TEST(DeviceTypeFile, ReadRules) {
  // An entry lacking a required element, or holding a bad value, stops the load with -1, but
  // entries read before it stay: "capital" keeps one type and reports index=1. An absent KOMode is
  // logged without failing the load, while a present but unreadable one fails it. An empty value
  // leaves two spaces in the logged text, as in the RebootMode case.
  const struct {
    const char* name;
    std::string entries;
    int rc;
    unsigned int count;
    const char* logged;
  } cases[] = {
      {"none", "<Other/>", 0, 0, nullptr},
      {"capital", entry("1.1") + entry("1.2", "", "TRUE"), -1, 1,
       "CRVDeviceTypeMgr:XML value failed:IsSupportSNMP TRUE index=1"},
      {"no_name", "<DeviceType><OID>1</OID></DeviceType>", -1, 0, "CRVDeviceTypeMgr:XML node failed:Name index=0"},
      {"no_http", "<DeviceType><OID>1</OID><Name>n</Name><IsSupportKorrin>true</IsSupportKorrin>"
                  "<IsSupportSNMP>true</IsSupportSNMP></DeviceType>",
       -1, 0, "CRVDeviceTypeMgr:XML node failed:IsSupportHTTP index=0"},
      {"empty_reboot", entry("1.1", "<RebootMode/>"), -1, 0, "CRVDeviceTypeMgr:XML value failed:RebootMode  index=0"},
      {"bad_komode", entry("1.1", "<KOMode>yes</KOMode>"), -1, 0, "CRVDeviceTypeMgr:XML value failed:KOMode yes index=0"},
      {"absent_komode", entry("1.1"), 0, 1, "CRVDeviceTypeMgr:XML node failed:KOMode index=0"},
      {"duplicates", entry("1.1", "<IconID>1</IconID>") + entry("1.1", "<IconID>2</IconID>"), 0, 2, nullptr},
  };
  PluginFolder plugins(data_folder("no_plugins"));
  for (const auto& c : cases) {
    // Made before the manager, because the constructor already reads the file and may log.
    LogTail log;
    Manager mgr(with_file(c.name, c.entries));
    EXPECT_EQ(mgr.GetDeviceTypeCount(), c.count) << c.name;
    EXPECT_EQ(mgr.GetInitializeState(), c.rc == 0 ? NRVResult::kSuccess : NRVResult::kFailed) << c.name;
    // The second with_file call wipes and rewrites the same folder, so this loads an identical
    // file into a manager that has already been initialized and expects the same outcome.
    EXPECT_EQ(mgr.Initialize(with_file(c.name, c.entries).c_str()), c.rc) << c.name;
    if (c.logged) {
      EXPECT_TRUE(log.has(c.logged)) << c.name << "\n" << log.text();
    }
    if (c.rc != 0) {
      EXPECT_TRUE(log.has("CRVDeviceTypeMgr:Load file failed:")) << c.name;
    }
  }
  // Both entries of a repeated id are kept, and the look-up by id returns the first, with icon 1.
  Manager dup(with_file("duplicates2", entry("1.1", "<IconID>1</IconID>") + entry("1.1", "<IconID>2</IconID>")));
  CRVDeviceType t;
  ASSERT_EQ(dup.GetDeviceTypeByID("1.1", t), NRVResult::kSuccess);
  EXPECT_EQ(t.GetIconID(), 1u);
  CRVDeviceTypeList all;
  EXPECT_EQ(dup.GetDeviceTypeList(all), NRVResult::kSuccess);
  EXPECT_EQ(all.GetItemCount(), 2u);
}

TEST(DeviceTypeMgr, DataFolderAndInstalledFile) {
  // With no argument the call only hands out an existing shared manager. It gives null here, so no
  // earlier test in the process may leave one behind.
  EXPECT_EQ(CRVDeviceTypeMgr::GetDeviceTypeMgr(nullptr), nullptr);
  PluginFolder plugins(PMD_TEST_PLUGIN_DIR);
  {
    Manager empty;
    EXPECT_EQ(empty.Initialize("a"), NRVResult::kInvalidArgument);
    LogTail log;
    const std::string broken = with_file("broken", "");
    // Reopening truncates the good file and leaves elements unclosed, so the parse itself fails.
    // That has its own log line, unlike a bad value in well-formed XML.
    std::ofstream(broken + "/Target/Device/BLRVDeviceType.xml") << "<Types><DeviceType>";
    EXPECT_EQ(empty.Initialize(broken.c_str()), NRVResult::kFailed);
    EXPECT_TRUE(log.has("CRVDeviceTypeMgr:XML file load failed:"));
  }
  // A data folder without the file gets the installed one.
  const std::string folder = data_folder("installed");
  const CQVString text = folder.c_str();
  // The first call with a folder creates the shared manager, and the caller has to delete it.
  // Later calls without a folder return the same object until then.
  CRVDeviceTypeMgr* mgr = CRVDeviceTypeMgr::GetDeviceTypeMgr(&text);
  ASSERT_NE(mgr, nullptr);
  EXPECT_EQ(CRVDeviceTypeMgr::GetDeviceTypeMgr(nullptr), mgr);
  EXPECT_EQ(mgr->GetInitializeState(), NRVResult::kSuccess);
  EXPECT_TRUE(fs::exists(folder + "/Target/Device/BLRVDeviceType.xml"));
  // The count belongs to the installed type file, so this number and the 18 in the refresh tests
  // below change together with that file.
  EXPECT_EQ(mgr->GetDeviceTypeCount(), 18u);
  CRVDeviceType t;
  // The models of the per-model device plug-ins, by either product id: the
  // primary one is its device version itself, the second adds "1".
  const struct {
    const char* id;
    const char* software_version;
  } models[] = {{"1.3.6.1.4.1.253.8.62.1.20.4.22", ""}, {"1.3.6.1.4.1.253.8.62.1.30.2.1.1", "1"}};
  for (const auto& m : models) {
    ASSERT_EQ(mgr->GetDeviceTypeByID(m.id, t), NRVResult::kSuccess) << m.id;
    EXPECT_TRUE(t.IsSupportKorrin()) << m.id;
    EXPECT_STREQ(t.GetSoftwareVersion().c_str(), m.software_version) << m.id;
  }
  // The identifiers of the test device plug-in.
  EXPECT_TRUE(mgr->IsSupportedByHarrow("test-product"));
  EXPECT_TRUE(mgr->IsSupportedByHarrow(CRVDeviceTypeMgr::m_strDefaultOID));
  // Identifiers are compared whole: "test" is only the beginning of "test-product".
  EXPECT_FALSE(mgr->IsSupportedByHarrow("test"));
  EXPECT_EQ(mgr->Finalize(), NRVResult::kSuccess);
  // A second Finalize is reported as a failure, but the object still exists and still has to be
  // deleted.
  EXPECT_EQ(mgr->Finalize(), NRVResult::kFailed);
  delete mgr;
  EXPECT_EQ(CRVDeviceTypeMgr::GetDeviceTypeMgr(nullptr), nullptr);

  // A data copy older than the installed file is replaced; an empty plug-in
  // folder gives no identifiers.
  PluginFolder none(data_folder("no_plugins"));
  const std::string old = with_file("old", entry("9.9"));
  // Thirty years back, to be older than the installed file whenever that was built.
  fs::last_write_time(old + "/Target/Device/BLRVDeviceType.xml", fs::file_time_type::clock::now() - std::chrono::hours(24 * 365 * 30));
  // The trailing slash is part of the test, since the folder is accepted with or without it. A
  // count of 18 instead of 1 shows that the entry 9.9 was replaced, not merged.
  Manager refreshed(old + "/");
  EXPECT_EQ(refreshed.GetInitializeState(), NRVResult::kSuccess);
  EXPECT_EQ(refreshed.GetDeviceTypeCount(), 18u);
  EXPECT_FALSE(refreshed.IsSupportedByHarrow("test-product"));
  // The default OID is supported even when the plug-in folder is empty.
  EXPECT_TRUE(refreshed.IsSupportedByHarrow(CRVDeviceTypeMgr::m_strDefaultOID));
}

// A file of grouped types (three software versions of each device version)
// is read with each type's versions.
TEST(DeviceTypeMgr, GroupedTypesKeepTheirVersions) {
  PluginFolder none(data_folder("grouped_plugins"));
  const std::string text = fd::test::read_text(FD_TEST_SOURCE_DIR "/data/grouped_device_types.xml");
  const std::string folder = with_file("grouped", "");
  // The fixture text is a complete document with its own root, so it overwrites the empty one from
  // with_file, whose call is needed here for the folders.
  std::ofstream(folder + "/Target/Device/BLRVDeviceType.xml") << text;
  Manager grouped(folder);
  ASSERT_EQ(grouped.GetInitializeState(), NRVResult::kSuccess);
  EXPECT_EQ(grouped.GetDeviceTypeCount(), 18u);
  CRVDeviceType t;
  // The full id is the device version plus the software version as last component: kBase and "3"
  // come back separately.
  ASSERT_EQ(grouped.GetDeviceTypeByID(std::string(kBase).append(".3").c_str(), t), NRVResult::kSuccess);
  EXPECT_STREQ(t.GetDeviceVersion().c_str(), kBase);
  EXPECT_STREQ(t.GetSoftwareVersion().c_str(), "3");
}

// A data folder its group may write is shared by a group of administrators:
// the folders made there for the device-type file are the group's too
// (elsewhere the user's alone), and a copy another administrator made, which
// this user may not write, is renewed all the same.
TEST(DeviceTypeMgr, DataFolderSharedByAGroupStaysTheGroups) {
  const std::string file = "/Target/Device/BLRVDeviceType.xml";
  // MADE is the expected mode of the new folders for a data folder of mode DATA. With 02770 the
  // set-group-id bit has to be passed on along with the group's write permission.
  struct Case {
    mode_t data;
    mode_t made;
  } cases[] = {{02770, 02770}, {0755, 0700}};
  for (const Case& c : cases) {
    const std::string folder = data_folder("mode" + std::to_string(c.data));
    ASSERT_EQ(::chmod(folder.c_str(), c.data), 0);
    // This mask takes group write away from newly made folders: 0770 would end up as 0750. The
    // shared case can therefore pass only if the mode is set explicitly. The mask is process-wide,
    // so it is put back right after the constructor.
    const mode_t saved = ::umask(022);
    Manager mgr(folder + "/");
    ::umask(saved);
    EXPECT_EQ(mgr.GetInitializeState(), NRVResult::kSuccess);
    for (const char* made : {"/Target", "/Target/Device"}) {
      struct stat st {};
      ASSERT_EQ(::stat((folder + made).c_str(), &st), 0) << made;
      // Masking with 07777 drops the file type and keeps the set-group-id bit together with the
      // permissions.
      EXPECT_EQ(st.st_mode & 07777, c.made) << folder << made;
    }
  }
  const std::string other = with_file("others_copy", entry("9.9"));
  ::chmod((other + file).c_str(), 0444);
  // Setting the time works on a read-only file because its owner does it. An ordinary user could
  // not open the file for writing, so the renewal has to put a new file in its place.
  fs::last_write_time(other + file, fs::file_time_type::clock::now() - std::chrono::hours(24 * 365 * 30));
  Manager renewed(other + "/");
  EXPECT_EQ(renewed.GetDeviceTypeCount(), 18u);
}

TEST(DeviceTypeMgr, OidReasoning) {
  Manager mgr;
  const std::string b(kBase);
  // The base is added twice on purpose: AddDeviceType keeps repeats, and the lists expected below
  // show where a repeat survives.
  for (const std::string& id : {b, b + ".3", b + ".10", std::string("1.2.3"), std::string("1.2.30"), b})
    mgr.AddDeviceType(id.c_str(), "n", false);

  // Whole components: ...6.10 does not continue ...6.1, "1.2.30" not "1.2.3".
  const struct {
    std::string oid, id;
    bool compatible;
  } pairs[] = {{b + ".3", b, true}, {b, b, true},  {b + "0", b, false}, {"1.2.30", "1.2.3", false},
               {"1.2.3.4", "1.2.3", true}, {"", b, false}, {b, "", false}, {"1.2", "1.2.3", false}};
  for (const auto& p : pairs)
    EXPECT_EQ(CRVDeviceTypeMgr::IsCompatibleDeviceType(p.oid.c_str(), p.id.c_str()), p.compatible)
        << p.oid << " / " << p.id;

  CRVQVStringList list;
  EXPECT_EQ(mgr.GetCompatibleDeviceType((b + ".3.7").c_str(), list), NRVResult::kSuccess);
  // Matches come in the order the types were added, repeats included, and are not sorted by
  // length.
  EXPECT_EQ(items(list), (std::vector<std::string>{b, b + ".3", b}));
  CQVString best = "untouched";
  // The single-result form picks the longest match, so ...6.1.3 wins over its base, and an id with
  // an unknown last component falls back to the base. Without a match the output keeps its old
  // text.
  EXPECT_EQ(mgr.GetCompatibleDeviceType((b + ".3").c_str(), best), NRVResult::kSuccess);
  EXPECT_EQ(std::string(best.c_str()), b + ".3");
  EXPECT_EQ(mgr.GetCompatibleDeviceType((b + ".2").c_str(), best), NRVResult::kSuccess);
  EXPECT_EQ(std::string(best.c_str()), b);
  best = "untouched";
  EXPECT_EQ(mgr.GetCompatibleDeviceType("9.9", best), NRVResult::kNoCompatibleDeviceType);
  EXPECT_EQ(mgr.GetCompatibleDeviceType("", best), NRVResult::kNoCompatibleDeviceType);
  EXPECT_EQ(std::string(best.c_str()), "untouched");
  // For two devices the result must suit both: the first matches the base and .3, the second the
  // base and .10, which leaves the base.
  EXPECT_EQ(mgr.GetCompatibleDeviceType((b + ".3").c_str(), (b + ".10.1").c_str(), best), NRVResult::kSuccess);
  EXPECT_EQ(std::string(best.c_str()), b);
  EXPECT_EQ(mgr.GetCompatibleDeviceType((b + ".3").c_str(), "1.2.3", best), NRVResult::kNoCompatibleDeviceType);

  CRVQVStringList matched;
  // The result follows the first list's order, with one item for each match in the second: A once,
  // then B twice.
  CRVDeviceTypeMgr::MatchDeviceTypeList(list_of({"A", "B"}), list_of({"B", "A", "B"}), matched);
  EXPECT_EQ(items(matched), (std::vector<std::string>{"A", "B", "B"}));

  // Only longer ids count, so the base itself is left out. The list still holds earlier results
  // here, and a successful call replaces them, while the refused empty id below leaves them alone.
  EXPECT_EQ(mgr.GetFutureCompatibleDeviceTypes(b.c_str(), list), NRVResult::kSuccess);
  EXPECT_EQ(items(list), (std::vector<std::string>{b + ".3", b + ".10"}));
  list = list_of({"kept"});
  EXPECT_EQ(mgr.GetFutureCompatibleDeviceTypes("", list), NRVResult::kInvalidArgument);
  EXPECT_EQ(items(list), (std::vector<std::string>{"kept"}));
  // An id is upgradable when a longer one continues it: the base has .3 and .10, whereas "1.2.30"
  // does not continue "1.2.3".
  EXPECT_TRUE(mgr.IsUpgradableOID(b.c_str()));
  EXPECT_FALSE(mgr.IsUpgradableOID("1.2.3"));
  EXPECT_FALSE(mgr.IsUpgradableOID((b + ".3").c_str()));
  EXPECT_FALSE(mgr.IsUpgradableOID(""));

  CRVDeviceTypeList found;
  found.Append(CRVDeviceType("0", "already", false));
  // The list form appends to what is there, skips unknown ids without an error and takes a
  // repeated id once: one old item plus two found makes 3. The single form reports kNotFound
  // instead.
  EXPECT_EQ(mgr.GetDeviceTypeByID(list_of({"1.2.30", "none", b}), found), NRVResult::kSuccess);
  EXPECT_EQ(found.GetItemCount(), 3u);
  CRVDeviceType t("x", "untouched", false);
  EXPECT_EQ(mgr.GetDeviceTypeByID("none", t), NRVResult::kNotFound);
  EXPECT_EQ(std::string(t.GetDeviceTypeName().c_str()), "untouched");
}

}  // namespace

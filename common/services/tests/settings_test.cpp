// The framework's settings: device-name style and its file, prompt options,
// retry values, list-view contexts and their file.
#include <rvcommon/CRVContextMgr.h>
#include <rvcommon/CRVRetryContext.h>
#include <rvcommon/CRVSettingsMgr.h>

#include "log_tail.h"
#include "target_support.h"

#include <OemKit.h>
#include <fd/registry.h>
#include <fd/testsupport.h>
#include <fd/testsupport/full_disk.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using qvstd::CQVString;
using target_test::Observer;
namespace fs = std::filesystem;

namespace {

// A data folder whose "Target/Device/NAME" holds BODY (none for null).
std::string folder_with(const char* name, const char* body) {
  // Target/Device is made even when no file goes into it, because the tests save there and a save
  // into a missing folder fails, as StyleChangesAndTheirFile checks with kFailed.
  const std::string folder = target_test::fresh_folder("settings");
  fs::create_directories(folder + "/Target/Device");
  if (body) fd::test::write_text(folder + "/Target/Device/" + name, body);
  return folder;
}

// The caller owns the manager through the returned pointer, which is null when GetSettingsMgr
// gives none. KEY is the registry key that the prompt options are kept under.
std::unique_ptr<CRVSettingsMgr> settings(const std::string& folder, Observer* observer, const char* key = "") {
  const CQVString path = folder.c_str();
  return std::unique_ptr<CRVSettingsMgr>(CRVSettingsMgr::GetSettingsMgr(&path, observer, key));
}

// The two texts go in as they are, so a case can also pass a value that the reader refuses, such
// as TRUE.
std::string name_file(const char* by_type, const char* by_address) {
  return std::string("<?xml version=\"1.0\"?><DeviceNameSetting><NameByDeviceType>") + by_type +
         "</NameByDeviceType><NameByAddress>" + by_address + "</NameByAddress></DeviceNameSetting>";
}

// A load that fails still yields a manager, with both flags true just as when there is no file.
// The rows also pin two rules: false for both flags loads with success but gives true for both,
// and values are compared with case, so TRUE is an error and not a true.
TEST(SettingsMgr, ReadsTheNameStyle) {
  const struct {
    std::string body;  // empty: no file
    NRVResult::ECode state;
    bool by_type, by_address;
    const char* log;
  } cases[] = {
      {"", NRVResult::kSuccess, true, true, nullptr},
      {name_file("true", "false"), NRVResult::kSuccess, true, false, nullptr},
      {name_file("false", "false"), NRVResult::kSuccess, true, true, nullptr},
      {name_file("TRUE", "false"), NRVResult::kFailed, true, true, "XML value failed:NameByDeviceType TRUE"},
      {"<DeviceNameSetting><NameByAddress>false</NameByAddress></DeviceNameSetting>", NRVResult::kFailed, true, true,
       "XML node failed:NameByDeviceType"},
      {"broken", NRVResult::kFailed, true, true, "XML file load failed:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    // The tail has to exist before the manager, since the file is loaded, and its errors are
    // logged, while the manager is being made.
    LogTail log;
    // An empty body is turned into null here, so that the row means a missing file and not an
    // empty one.
    auto mgr = settings(folder_with("BLRVDeviceNameSetting.xml", c.body.empty() ? nullptr : c.body.c_str()), nullptr);
    ASSERT_NE(mgr, nullptr);
    EXPECT_EQ(mgr->GetInitializeState(), c.state);
    EXPECT_EQ(mgr->GetNameByDeviceType(), c.by_type);
    EXPECT_EQ(mgr->GetNameByAddress(), c.by_address);
    if (c.log) {
      EXPECT_TRUE(log.has(c.log)) << log.text();
      EXPECT_TRUE(log.has("CRVSettingsMgr:Load file failed:")) << log.text();
    }
  }
  // A null path gives no manager at all, unlike a bad file, which gives one whose state is
  // kFailed.
  EXPECT_EQ(CRVSettingsMgr::GetSettingsMgr(nullptr, nullptr, ""), nullptr);
  auto mgr = settings(folder_with("x", nullptr), nullptr);
  EXPECT_EQ(mgr->Initialize("C"), NRVResult::kInvalidArgument);
  // The first Finalize ends the manager's use; a second one has nothing left to end and reports
  // kFailed.
  EXPECT_EQ(mgr->Finalize(), NRVResult::kSuccess);
  EXPECT_EQ(mgr->Finalize(), NRVResult::kFailed);
}

TEST(SettingsMgr, StyleChangesAndTheirFile) {
  Observer observer;
  const std::string folder = folder_with("x", nullptr);
  auto mgr = settings(folder, &observer);
  // Neither of these calls may reach the observer: false for both is not taken as a style, and
  // true for both is what a manager without a file already has.
  mgr->SetNameStyle(false, false);
  mgr->SetNameStyle(true, true);
  EXPECT_EQ(observer.style_changes, 0);
  mgr->SetNameStyle(false, true);
  EXPECT_EQ(observer.style_changes, 1);
  ASSERT_EQ(mgr->SaveFile(), NRVResult::kSuccess);
  const std::string file = folder + "/Target/Device/BLRVDeviceNameSetting.xml";
  std::string output;
  // Python's parser reads the file independently of the loader, so an error made alike in writing
  // and reading would still show. The list also fixes the order of the elements.
  ASSERT_EQ(fd::test::run({fd::test::find_program("python3"), "-c",
                           "import sys, xml.etree.ElementTree as ET\n"
                           "r = ET.parse(sys.argv[1]).getroot()\n"
                           "print(r.tag, [(c.tag, c.text) for c in r])",
                           file},
                          &output),
            0)
      << output;
  EXPECT_EQ(output, "DeviceNameSetting [('NameByDeviceType', 'false'), ('NameByAddress', 'true')]\n");
  // The old manager goes first; the assignment alone would build and load the new one while the
  // old one still existed.
  mgr.reset();
  mgr = settings(folder, &observer);
  EXPECT_FALSE(mgr->GetNameByDeviceType());
  EXPECT_TRUE(mgr->GetNameByAddress());
  EXPECT_EQ(mgr->SaveFile((folder + "/missing/x.xml").c_str()), NRVResult::kFailed);

  // This part stays last because GTEST_SKIP leaves the test where no such disk can be set up.
  fd::test::FullDisk disk(4 * 1024 * 1024);
  if (!disk.available()) GTEST_SKIP() << disk.reason();
  EXPECT_EQ(mgr->SaveFile((disk.folder() + "/names.xml").c_str()), NRVResult::kDiskFull);
}

TEST(SettingsMgr, PromptOptionsStayInTheUserHive) {
  // A key of its own: the retry test changes the product's settings key.
  const std::string key = std::string(NOemKit::c_lpszProductRegKey) + "\\SettingsOfPromptTest";
  fd::registry::delete_key(fd::registry::Hive::CurrentUser, key);  // left by an earlier run
  auto mgr = settings(folder_with("x", nullptr), nullptr, key.c_str());
  // The stored value means "do not ask": a missing value reads as true, SetPromptOption writes 1
  // and the option then reads as false.
  EXPECT_TRUE(mgr->IsPromptOption("AskBeforeDelete"));
  mgr->SetPromptOption("AskBeforeDelete");
  EXPECT_FALSE(mgr->IsPromptOption("AskBeforeDelete"));
  EXPECT_TRUE(mgr->IsPromptOption("AskBeforeSave"));
  fd::registry::Key hive;
  std::uint32_t value = 0;
  ASSERT_TRUE(hive.open(fd::registry::Hive::CurrentUser, key));
  EXPECT_TRUE(hive.get_dword("AskBeforeDelete", value));
  EXPECT_EQ(value, 1u);
  // A stored 0 counts like no value, so the option still asks.
  hive.set_dword("AskBeforeSave", 0);
  EXPECT_TRUE(mgr->IsPromptOption("AskBeforeSave"));
}

TEST(RetryContext, ValuesFromTheUserHiveWithBounds) {
  const std::string key = std::string(NOemKit::c_lpszProductRegKey) + "\\Settings";
  // The key must be gone before the block below, which expects the defaults 500 and 3 from a hive
  // without it.
  fd::registry::delete_key(fd::registry::Hive::CurrentUser, key);
  const struct {
    // The type is wide enough to hold both -1 and 0xFFFFFFFF, which a 32-bit int could not tell
    // apart.
    long long interval, max;  // -1: no value
    int want_interval, want_max;
  } cases[] = {
      {-1, -1, 500, 3}, {0, 0, 0, 0}, {20000, 50, 10000, 10}, {0xFFFFFFFFll, 10, 10000, 10}, {10000, 7, 10000, 7},
  };
  {
    CRVRetryContext none;  // no key at all
    EXPECT_EQ(none.GetSettings().GetRetryInterval(), 500);
    EXPECT_EQ(none.GetSettings().GetRetryMax(), 3);
  }
  for (const auto& c : cases) {
    fd::registry::Key hive;
    ASSERT_TRUE(hive.create(fd::registry::Hive::CurrentUser, key));
    // The key outlives the round, so the previous row's values are removed before this row's are
    // set. Values are capped, not refused: 20000 becomes 10000 and 50 becomes 10. 0xFFFFFFFF also
    // becomes 10000, which shows that it is not read as a negative number.
    hive.delete_value("RetryInterval");
    hive.delete_value("RetryMax");
    if (c.interval >= 0) hive.set_dword("RetryInterval", static_cast<std::uint32_t>(c.interval));
    if (c.max >= 0) hive.set_dword("RetryMax", static_cast<std::uint32_t>(c.max));
    CRVRetryContext retry;
    EXPECT_EQ(retry.GetSettings().GetRetryInterval(), c.want_interval) << c.interval;
    EXPECT_EQ(retry.GetSettings().GetRetryMax(), c.want_max) << c.max;
    // With a maximum of 0 the limit is reached before the first try.
    EXPECT_EQ(retry.IsMaxExceeded(), c.want_max == 0 ? 1 : 0);
  }
  fd::registry::Key hive;
  ASSERT_TRUE(hive.open(fd::registry::Hive::CurrentUser, key));
  // An interval of 0 keeps the waits below from slowing the test.
  hive.set_dword("RetryInterval", 0);
  hive.set_dword("RetryMax", 3);
  CRVRetryContext retry;
  retry.WaitForNextTry();
  retry.WaitForNextTry();
  hive.set_dword("RetryMax", 9);  // a copy reads nothing
  CRVRetryContext copy(retry);
  EXPECT_EQ(copy.GetCount(), 2);
  EXPECT_EQ(copy.GetSettings().GetRetryMax(), 3);
  EXPECT_FALSE(retry.IsMaxExceeded());
  // The limit counts as exceeded once the count reaches it: after two waits 2 of 3 are used, and
  // the third makes it 3 of 3.
  retry.WaitForNextTry();
  EXPECT_TRUE(retry.IsMaxExceeded());
  retry.Reset();
  EXPECT_FALSE(retry.IsMaxExceeded());
}

std::unique_ptr<CRVContextMgr> contexts(const std::string& folder) {
  const CQVString path = folder.c_str();
  return std::unique_ptr<CRVContextMgr>(CRVContextMgr::GetContextMgr(&path));
}

// The header is on the heap because StoreValue takes it over when it succeeds; until then it
// belongs to the caller. The tuples are index, column ID and width.
CRVContextHeader* header_of(std::initializer_list<std::tuple<int, const char*, int>> columns) {
  auto* h = new CRVContextHeader;
  for (const auto& [index, id, width] : columns) h->AddColumn(index, id, width);
  return h;
}

TEST(ContextMgr, StoresAndMergesHeaders) {
  auto mgr = contexts(folder_with("x", nullptr));
  CRVContextHeader* first = header_of({{0, "Name", 100}, {1, "Address", 80}});
  // A refused call does not take the header, so it can still be stored below.
  EXPECT_FALSE(mgr->StoreValue("", first));
  EXPECT_FALSE(mgr->StoreValue("list", nullptr));
  ASSERT_TRUE(mgr->StoreValue("list", first));
  CRVContextHeader* got = nullptr;
  ASSERT_TRUE(mgr->RetrieveValue("list", got));
  EXPECT_EQ(got, first);  // that very header
  // Storing the header that is already there must neither free it nor merge it with itself.
  EXPECT_TRUE(mgr->StoreValue("list", first));
  // The merge goes by column index into the header already stored: 0 changes from Name to Type, 1
  // keeps Address with 80, and 2 is added, which makes three columns.
  ASSERT_TRUE(mgr->StoreValue("list", header_of({{0, "Type", 50}, {2, "State", 30}})));
  mgr->RetrieveValue("list", got);
  EXPECT_EQ(got, first);
  EXPECT_EQ(got->GetCount(), 3u);
  EXPECT_EQ(got->GetColumnID(0), "Type");
  EXPECT_EQ(got->GetWidth(1), 80);
  EXPECT_EQ(got->GetIndex("State"), 2);
  EXPECT_EQ(got->GetIndex("Gone"), -1);
  EXPECT_EQ(got->GetIndexAt(3), -1);
  EXPECT_EQ(got->GetWidth(7), -1);
  // The negative index makes StoreValue refuse the header, so the test has to free it itself.
  std::unique_ptr<CRVContextHeader> minus(header_of({{-1, "Odd", 10}}));
  EXPECT_FALSE(mgr->StoreValue("list", minus.get()));  // not taken
  EXPECT_EQ(mgr->GetContextIDAt(1), "");
  EXPECT_FALSE(mgr->RetrieveValue("other", got));
}

TEST(ContextMgr, FileRoundTripAndBrokenItems) {
  const std::string folder = folder_with("x", nullptr);
  {
    auto mgr = contexts(folder);
    // Contexts and columns are stored out of order on purpose; the file lists a before b and index
    // 0 before 1.
    mgr->StoreValue("b", header_of({{1, "Address", 80}, {0, "Name", -5}}));
    mgr->StoreValue("a", header_of({}));
    // Finalize is what writes the file here, as SaveFile is not called.
    ASSERT_EQ(mgr->Finalize(), NRVResult::kSuccess);
  }
  const std::string file = folder + "/Target/Device/BLRVContext.xml";
  std::string output;
  ASSERT_EQ(fd::test::run({fd::test::find_program("python3"), "-c",
                           "import sys, xml.etree.ElementTree as ET\n"
                           "for i in ET.parse(sys.argv[1]).getroot():\n"
                           "    print([c.tag for c in i], i.findtext('ContextID'), i.findtext('ValueType'),\n"
                           "          [[(x.tag, x.text) for x in c] for c in i.find('Value')])",
                           file},
                          &output),
            0)
      << output;
  EXPECT_EQ(output,
            "['ContextID', 'ValueType', 'Value'] a Header []\n"
            "['ContextID', 'ValueType', 'Value'] b Header [[('Index', '0'), ('ColumnID', 'Name'), ('Width', '-5')], "
            "[('Index', '1'), ('ColumnID', 'Address'), ('Width', '80')]]\n");
  {
    auto mgr = contexts(folder);
    ASSERT_EQ(mgr->GetCount(), 2u);
    CRVContextHeader* got = nullptr;
    ASSERT_TRUE(mgr->RetrieveValue("b", got));
    // A negative width is kept as it is, unlike a negative index.
    EXPECT_EQ(got->GetWidth(0), -5);
  }
  // A later item of the same ID wins; a column without width stops the read.
  LogTail log;
  const std::string broken = folder_with(
      "BLRVContext.xml",
      "<ItemList><Item><ContextID>a</ContextID><Value><Column><Index>0</Index><ColumnID>x</ColumnID><Width>1</Width>"
      "</Column></Value></Item><Item><ContextID>a</ContextID><Value><Column><Index>0</Index><ColumnID>y</ColumnID>"
      "<Width>2</Width></Column></Value></Item><Item><ContextID>c</ContextID><Value><Column><Index>0</Index>"
      "<ColumnID>z</ColumnID></Column></Value></Item></ItemList>");
  auto mgr = contexts(broken);
  // The items read before the broken one stay, while c, whose column has no width, is not added.
  ASSERT_EQ(mgr->GetCount(), 1u);
  CRVContextHeader* got = nullptr;
  ASSERT_TRUE(mgr->RetrieveValue("a", got));
  EXPECT_EQ(got->GetColumnID(0), "y");
  EXPECT_TRUE(log.has("CRVContextHeader:XML node failed:Width index=0")) << log.text();

  fd::test::FullDisk disk(4 * 1024 * 1024);
  if (!disk.available()) GTEST_SKIP() << disk.reason();
  EXPECT_EQ(mgr->SaveFile((disk.folder() + "/context.xml").c_str()), NRVResult::kDiskFull);
}

}  // namespace

// The default property manager: defaults per device type with the fallback
// default, list-item defaults, and the reader's refusals.
#include "log_tail.h"

#include <rvcommon/CRVCommonService.h>
#include <rvcommon/CRVDefaultPropertyMgr.h>
#include <rvcommon/CRVPropertyMap.h>

#include <fd/testsupport.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

using qvstd::CQVString;

namespace {

// A service supporting the types it is given.
class Service : public CRVCommonService {
 public:
  // The empty OID counts as supported alongside A, B and C. Z is neither empty nor in the set, so
  // the first test can expect kNotSupported for it.
  bool IsDeviceTypeSupported(const CQVString& oid) override { return oid.empty() || supported.count(oid.c_str()); }
  std::set<std::string> supported{"A", "B", "C"};
};

// A Structure ROOT holding the String x = VALUE.
std::string Map(const char* root, const char* value) {
  // The value is written as both the current and the old one. Root and value go in unescaped, so
  // neither may hold XML special characters. With the root Item, the String is reached by the path
  // Item/x.
  return std::string("<PropertyMap attrInfo=\"Structure/") + root +
         "/Origin/ReadWrite/\"><AttributeValue><Length>1</Length><AttributeType>"
         "<PropertyMap attrInfo=\"String/x/Origin/ReadWrite/\"><AttributeValue>" + value + "</AttributeValue>"
         "<AttributeValueOld>" + value + "</AttributeValueOld></PropertyMap></AttributeType></AttributeValue></PropertyMap>";
}

// The parts are joined as given, so each must be well-formed XML already. Empty items still
// produce an empty ListDefault element, while with_list = false drops the element altogether and
// ignores items.
std::string Default(const std::string& ids, const std::string& map, const std::string& items,
                    bool with_list = true) {
  std::string text = "<DeviceTypeDefault><DeviceTypeIDList>" + ids + "</DeviceTypeIDList>" + map;
  if (with_list) text += "<ListDefault>" + items + "</ListDefault>";
  return text + "</DeviceTypeDefault>";
}

// Id("") is a list entry with empty text, which is not the same as an empty list: the first test
// expects the former to act as the fallback and the latter to match no ID.
std::string Id(const char* oid) { return std::string("<DeviceTypeID>") + oid + "</DeviceTypeID>"; }

// The file lies in the caller's directory under a fixed name, so dir must outlive every load from
// the returned path.
std::string File(fd::test::TempDir& dir, const std::string& defaults) {
  const std::string path = dir.file("BLRVDefaultProperty.xml");
  fd::test::write_text(path, "<DeviceTypeDefaultList>" + defaults + "</DeviceTypeDefaultList>");
  return path;
}

// A null map becomes "(none)", so refused lookups fit the same table as successful ones.
std::string RootName(CRVPropertyMap* map) { return map ? map->getAttrName().c_str() : "(none)"; }

// The file holds three defaults, and the index checks rely on their order: 0 lists A and B, 1
// lists no ID, 2 lists the empty ID.
TEST(DefaultPropertyMgr, OwnDefaultsAndTheFallback) {
  fd::test::TempDir dir;
  Service service;
  CRVDefaultPropertyMgr mgr(&service);
  const std::string path =
      File(dir, Default(Id("A") + Id("B"), Map("AB", "x"), Map("Item", "own")) +
                    Default("", Map("None", "x"), "") +  // found by no ID
                    Default(Id(""), Map("Fallback", "x"), Map("Item", "fb") + Map("Extra", "fb")));
  ASSERT_EQ(mgr.Initialize(path.c_str()), NRVResult::kSuccess);
  // The default without IDs is counted too, although no lookup in the table reaches it.
  EXPECT_EQ(mgr.GetDefaultCount(), 3u);

  struct Row {
    const char* id;
    NRVResult::ECode expected;
    const char* root;
  };
  const Row maps[] = {{"A", NRVResult::kSuccess, "AB"},
                      {"B", NRVResult::kSuccess, "AB"},
                      {"C", NRVResult::kSuccess, "Fallback"},
                      {"Z", NRVResult::kNotSupported, "(none)"}};
  // C is supported but listed nowhere, so it gets the fallback; Z is unsupported and gets nothing
  // even though a fallback exists. The pointer starts at null for each row, so "(none)" shows that
  // the refused call left it so.
  for (const Row& row : maps) {
    CRVPropertyMap* map = nullptr;
    EXPECT_EQ(mgr.GetPropertyMapByID(row.id, map), row.expected) << row.id;
    EXPECT_EQ(RootName(map), row.root) << row.id;
  }
  // A list item A's default lacks comes from the fallback.
  struct Item {
    const char* id;
    const char* path;
    NRVResult::ECode expected;
    std::string value;
  };
  const Item items[] = {{"A", "Item", NRVResult::kSuccess, "own"},
                        {"A", "Extra", NRVResult::kSuccess, "fb"},
                        {"C", "Item", NRVResult::kSuccess, "fb"},
                        {"A", "Nothing", NRVResult::kNotFound, ""}};
  for (const Item& row : items) {
    CRVPropertyMap* item = nullptr;
    EXPECT_EQ(mgr.GetListItemDefault(row.id, row.path, item), row.expected) << row.path;
    std::string value;
    // The String lies below the item's own name, so the row path Extra is read as Extra/x. For an
    // item that is not found the pointer stays null and the value stays empty, as its row expects.
    if (item) value = item->getNodeByPath(std::string(row.path).append("/x").c_str())
                          ->getPropertyMapString()->getValue().c_str();
    EXPECT_EQ(value, row.value) << row.path;
  }
  CRVDeviceTypeDefault* found = nullptr;
  // This lookup does not use the fallback: C had a property map above, yet has no default of its
  // own.
  EXPECT_EQ(mgr.GetDefaultByID("C", found), NRVResult::kNotFound);
  // Valid indexes run from 0 to 2, so 3, the count itself, is the first one refused.
  EXPECT_EQ(mgr.GetDefaultByIndex(3, found), NRVResult::kInvalidArgument);
  ASSERT_EQ(mgr.GetDefaultByIndex(2, found), NRVResult::kSuccess);
  CRVQVStringList ids;
  found->GetDeviceTypeIDList(ids);
  // IDs carried over from the first default would make this three: A, B and the empty one.
  EXPECT_EQ(ids.GetItemCount(), 1u);  // each default keeps only its own IDs
  EXPECT_EQ(mgr.DeleteDeviceTypeDefault(3), NRVResult::kInvalidArgument);
  // Index 0 is the default that lists A and B. Once it is gone, A is still a supported type and
  // resolves to the fallback, as C did.
  EXPECT_EQ(mgr.DeleteDeviceTypeDefault(0), NRVResult::kSuccess);
  CRVPropertyMap* map = nullptr;
  EXPECT_EQ(mgr.GetPropertyMapByID("A", map), NRVResult::kSuccess);
  EXPECT_EQ(RootName(map), "Fallback");

  // Without a service the file still loads, but both lookups fail. The map pointer still holds the
  // result of the earlier lookup here, so only the return codes are checked.
  CRVDefaultPropertyMgr orphan(nullptr);
  ASSERT_EQ(orphan.Initialize(path.c_str()), NRVResult::kSuccess);
  EXPECT_EQ(orphan.GetPropertyMapByID("A", map), NRVResult::kFailed);
  EXPECT_EQ(orphan.GetListItemDefault("A", "Item", map), NRVResult::kFailed);
}

TEST(DefaultPropertyMgr, RefusedFiles) {
  struct Row {
    const char* what;
    std::string text;
    // Only the row whose Boolean holds the text "yes" expects kBadData; the other rows expect
    // kFailed.
    NRVResult::ECode expected;
    // A failed load does not empty the manager. A default whose IDs and map were read stays even
    // when its list is missing or bad, so the first row keeps 2, while a failure in the IDs or the
    // map keeps 0.
    unsigned kept;
    // The index in the message is the zero-based position of the default in the file: in the first
    // row the second default lacks its list, hence index=1.
    const char* message;
  };
  const Row rows[] = {
      {"no ListDefault", Default(Id("A"), Map("R", "x"), "") + Default(Id("B"), Map("R", "x"), "", false),
       NRVResult::kFailed, 2, "CRVDefaultPropertyMgr:XML node failed:ListDefault index=1"},
      {"no PropertyMap", "<DeviceTypeDefault><DeviceTypeIDList/><ListDefault/></DeviceTypeDefault>",
       NRVResult::kFailed, 0, "CRVDefaultPropertyMgr:XML node failed:PropertyMap index=0"},
      {"no ID list", "<DeviceTypeDefault>" + Map("R", "x") + "<ListDefault/></DeviceTypeDefault>",
       NRVResult::kFailed, 0, "CRVDefaultPropertyMgr:Get device type id list failed:index=0"},
      {"bad map", Default(Id("A"), "<PropertyMap attrInfo=\"Boolean/B/Origin/ReadWrite/\"><AttributeValue>yes"
                                   "</AttributeValue><AttributeValueOld>yes</AttributeValueOld></PropertyMap>", ""),
       NRVResult::kBadData, 0, "CRVDefaultPropertyMgr:Get propertymap failed:code=-13 index=0"},
      {"bad list item", Default(Id("A"), Map("R", "x"), "<PropertyMap attrInfo=\"Nothing/\"/>"),
       NRVResult::kFailed, 1, "CRVDefaultPropertyMgr:Get propertymap:index=0"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    fd::test::TempDir dir;
    Service service;
    CRVDefaultPropertyMgr mgr(&service);
    // The log is set up before Initialize because the expected messages come from the load.
    LogTail log;
    const std::string path = File(dir, row.text);
    EXPECT_EQ(mgr.Initialize(path.c_str()), row.expected);
    EXPECT_EQ(mgr.GetDefaultCount(), row.kept);
    EXPECT_TRUE(log.has(row.message)) << log.text();
    // Besides the specific reason, each refused file is also reported by its path.
    EXPECT_TRUE(log.has("CRVDefaultPropertyMgr:Load file failed:" + path));
  }
  Service service;
  CRVDefaultPropertyMgr mgr(&service);
  LogTail log;
  // A file that cannot be opened has a message of its own, different from the one for refused
  // content.
  EXPECT_EQ(mgr.Initialize("/nonexistent/BLRVDefaultProperty.xml"), NRVResult::kFailed);
  EXPECT_TRUE(log.has("CRVDefaultPropertyMgr:XML file load failed:/nonexistent/BLRVDefaultProperty.xml"));
}

}  // namespace

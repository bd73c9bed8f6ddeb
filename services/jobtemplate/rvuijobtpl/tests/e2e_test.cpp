// The plug-in as the main program runs it: loaded through dynlib, created
// by its CreateRVService, over the real managers, the real function module
// and a device of the test's own (SNMP agent and device simulator).
#include "jt_support.h"
#include "loaded_plugin.h"

#include <rvfnjobtpl/CRVDSTLEAccess.h>
#include <rvfnjobtpl/JobTemplateKeys.h>

#include <rvcommon/CRVCommonServiceTarget.h>
#include <rvcommon/CRVPropertyMap.h>
#include <rvcommon/CRVPropertyMapService.h>
#include <rvcommon/CRVServiceTargetList.h>
#include <rvcommon/IRVService.h>

#include <fd/devicesim.h>
#include <fd/dynlib.h>
#include <fd/paths.h>
#include <fd/ui_test_seam.h>
#include <fd/testsupport.h>
#include <fd/testsupport/own_network.h>

#include <QApplication>

#include <gtest/gtest.h>

#include <string>

namespace K = NRVJobTemplateKey;
using namespace jt_test;

namespace {

// The device's accounting configuration, which its owner limits report.
const std::string kAccounting = R"("StatusConfig": {"objects": [
      {"name": "urn:tarnwelby:names:vxm:1.0:management:AccountConfiguration",
       "attributes": [{"name": "TallyonMode", "value": "Off"}]}]})";

// Looks up the template list in the target's property map and returns its container, or null when
// the map has no such entry. The tests below use the result without a null check, so they call it
// only after GetProperty has run on the target.
CRVPropertyMapListOrStruct* ListOf(CRVCommonServiceTarget* target) {
  CRVPropertyMap* list = target->GetPropertyMap()->getPropertyMapListOrStruct()->find(K::kJobTemplateList);
  return list ? list->getPropertyMapListOrStruct() : nullptr;
}

}  // namespace

TEST(JTEndToEnd, ReadAllAndNoAgent) {
  FD_TEST_IN_OWN_NETWORK_NAMESPACE();
  app();
  rvdevice_test::DeviceWorld world("127.0.2.71");
  InstallServiceData(world.folder() + "/");
  // Kept in a variable because the same text is seeded twice and later searched for in the log.
  const std::string document = Base64(Document());
  // The raw string is closed and reopened around each document, so the pieces join into one JSON
  // text. Each template is seeded with just an id, a document and an owner; it has no name of its
  // own in the seed.
  world.device().seed(R"({"JobTemplate": {"templates": [
      {"id": "jt0001", "document": ")" + document + R"(", "owner": {"type": "UserID", "id": "admin"}},
      {"id": "jt0002", "document": ")" + document + R"(", "owner": {"type": "MailBoxID", "id": "7"}}],
      "next_id": 3},
    "User": {"users": [{"id": "admin"}]}, "MailBox": {"boxes": [{"id": "7"}]},)" + kAccounting + "}");
  // The observer and the box are declared before the plug-in because it is given their addresses:
  // locals are destroyed in reverse order, so both outlive it.
  EventObserver events;
  PrivateBoxDouble box;
  LoadedPlugin plugin(world.folder() + "/", &events, &box);
  ASSERT_TRUE(plugin.service());

  CRVCommonServiceTarget* target = plugin.Add(world.AddTarget(rvdevice_test::kTypeV3));
  ASSERT_TRUE(target);
  ASSERT_EQ(plugin.service()->GetProperty(target), NRVResult::kSuccess);
  // The setting result kept in the map is a separate value from the return code. A successful read
  // leaves 13 here; the silent target below pairs -61 with 17.
  EXPECT_EQ(static_cast<int>(target->GetPropertyMap()->getSettingResult()), 13);
  // Asserted rather than expected, since the next lines index entry 1.
  ASSERT_EQ(ListOf(target)->count(), 2u);
  EXPECT_EQ(Text((*ListOf(target))[1], K::kIdentifier), "jt0002");
  // The name and the relation ID are not in the seeded JSON fields, so they are expected from the
  // decoded document.
  EXPECT_EQ(Text((*ListOf(target))[1], K::kName), "Scan to folder");
  EXPECT_EQ(Text((*ListOf(target))[1], K::kRelationID), "0123456789ABCDEF0123456789ABCDEF");

  // No agent answers at the target's address.
  CRVCommonServiceTarget* silent = plugin.Add(world.AddTarget(rvdevice_test::kTypeV3, false, "127.0.2.72"));
  ASSERT_TRUE(silent);
  EXPECT_EQ(plugin.service()->GetProperty(silent), -61);
  EXPECT_EQ(static_cast<int>(silent->GetPropertyMap()->getSettingResult()), 17);

  // The log names operations, never the password or a document.
  const std::string log = fd::test::read_text(fd::paths::log_dir() + "/Ravelin_JobTemplate.log");
  EXPECT_EQ(log.find(rvdevice_test::kPassword), std::string::npos);
  // A prefix is enough to catch a document that was logged cut short: 40 Base64 characters stand
  // for its first 30 bytes.
  EXPECT_EQ(log.find(document.substr(0, 40)), std::string::npos);
}

TEST(JTEndToEnd, AnotherDeviceType) {
  FD_TEST_IN_OWN_NETWORK_NAMESPACE();
  app();
  rvdevice_test::DeviceWorld world("127.0.2.75");
  InstallServiceData(world.folder() + "/");
  EventObserver events;
  PrivateBoxDouble box;
  LoadedPlugin plugin(world.folder() + "/", &events, &box);
  ASSERT_TRUE(plugin.service());
  // The agent answers its own sysObjectID, not the target's type.
  CRVCommonServiceTarget* other = plugin.Add(world.AddTarget(rvdevice_test::kTypeV1));
  ASSERT_TRUE(other);
  EXPECT_EQ(plugin.service()->GetProperty(other), -18);
  EXPECT_EQ(static_cast<int>(other->GetPropertyMap()->getSettingResult()), 18);
  // The refused read must still leave a list in the map, only an empty one.
  EXPECT_EQ(ListOf(other)->count(), 0u);
}

// Pending changes of the application written to the device in one run:
// a template changed here, one deleted here, one added here.
TEST(JTEndToEnd, SavePendingChanges) {
  FD_TEST_IN_OWN_NETWORK_NAMESPACE();
  app();
  rvdevice_test::DeviceWorld world("127.0.2.73");
  InstallServiceData(world.folder() + "/");
  // Different names let the checks after the save tell which document ended up where.
  const std::string first = Base64(Document("First")), second = Base64(Document("Second"));
  world.device().seed(R"({"JobTemplate": {"templates": [
      {"id": "jt0001", "document": ")" + first + R"(", "owner": {"type": "UserID", "id": "admin"}},
      {"id": "jt0002", "document": ")" + second + R"(", "owner": {"type": "UserID", "id": "admin"}}],
      "next_id": 3},
    "User": {"users": [{"id": "admin"}]},)" + kAccounting + "}");
  EventObserver events;
  PrivateBoxDouble box;
  LoadedPlugin plugin(world.folder() + "/", &events, &box);
  ASSERT_TRUE(plugin.service());
  CRVCommonServiceTarget* target = plugin.Add(world.AddTarget(rvdevice_test::kTypeV3));
  ASSERT_TRUE(target);
  ASSERT_EQ(plugin.service()->GetProperty(target), NRVResult::kSuccess);
  // This pointer is used again after the save, so the save has to update this same list in place.
  CRVPropertyMapListOrStruct* list = ListOf(target);
  ASSERT_EQ(list->count(), 2u);

  // The result of find is used unchecked, so the key must exist in the entry.
  auto field = [](CRVPropertyMap* entry, const char* key) {
    return entry->getPropertyMapListOrStruct()->find(key)->getPropertyMapString();
  };
  const std::string changed = Base64(Document("Changed here"));
  // No setState follows for this entry, so this call alone has to mark the change for the save to
  // pick up.
  field((*list)[0], K::kInstructionFile)->setValueAndMaintenanceState(changed.c_str());
  CRVPropertyMap* added = nullptr;
  // Copying an entry read from the device supplies the remaining fields, so only the identifier
  // and the document are replaced.
  ASSERT_TRUE(CRVPropertyMapService::CreatePropertyMapCopy((*list)[1], added));
  // The copy must not keep jt0002. The save gives it jt0003, in line with the seed's next_id of 3.
  field(added, K::kIdentifier)->setValue("");
  const std::string fresh = Base64(Document("Added here"));
  field(added, K::kInstructionFile)->setValue(fresh.c_str());
  added->setState(CRVPropertyMap::Added);
  // The state is held per map, so the entry's direct fields are marked one by one as well as the
  // entry itself.
  for (unsigned i = 0; i < added->getPropertyMapListOrStruct()->count(); ++i)
    (*added->getPropertyMapListOrStruct())[i]->setState(CRVPropertyMap::Added);
  // Appended at index 2, so index 1 on the next line is still jt0002.
  list->append(added);
  CRVPropertyMap* gone = (*list)[1];
  // A pending delete only marks the entry. The list therefore holds three entries when the save
  // starts and two afterwards.
  gone->setState(CRVPropertyMap::Deleted);
  for (unsigned i = 0; i < gone->getPropertyMapListOrStruct()->count(); ++i)
    (*gone->getPropertyMapListOrStruct())[i]->setState(CRVPropertyMap::Deleted);

  // Must exist before OnCommand, which asks its questions during the call.
  fd::ui::BoxAnswerer boxes;  // the save confirmation, then the report
  CRVServiceTargetList selected;
  selected.Append(target);
  // The list's address travels as a long, so long must be as wide as a pointer, as it is on 64-bit
  // Linux.
  EXPECT_EQ(plugin.service()->OnCommand(40001, reinterpret_cast<long>(&selected)), NRVResult::kSuccess);
  selected.RemoveAll();
  ASSERT_EQ(boxes.requests().size(), 2u);
  EXPECT_EQ(boxes.requests()[1].text, "Task Line Sheet is saved to device.");
  // The simulator returns a value as JSON text, hence the quotes inside the expected string.
  EXPECT_EQ(world.device().value("JobTemplate.templates.0.id"), "\"jt0001\"");
  // The device holds the documents written here (with its own machine OID).
  auto name_on_device = [&world](int index) {
    std::string base64 = world.device().value("JobTemplate.templates." + std::to_string(index) + ".document");
    // Strips the JSON quotes: five characters "abc" become substr(1, 3). A text of two characters
    // or fewer has no content and gives an empty string.
    base64 = base64.size() > 2 ? base64.substr(1, base64.size() - 2) : "";
    qvstd::CQVString text;
    CRVDSTLEAccess::DecodeBuff(base64.c_str(), text);
    const std::string doc = text.c_str();
    const auto begin = doc.find("<jt:Name>"), end = doc.find("</jt:Name>");
    // 9 is the length of the opening tag. With begin at 100 and end at 114, the name is the 5
    // characters from 109. A missing tag gives an empty name, which fails the comparison instead
    // of throwing.
    return begin == std::string::npos || end == std::string::npos ? std::string() : doc.substr(begin + 9, end - begin - 9);
  };
  EXPECT_EQ(name_on_device(0), "Changed here");
  // With jt0002 deleted, the added template moves up to index 1 on the device.
  EXPECT_EQ(world.device().value("JobTemplate.templates.1.id"), "\"jt0003\"");
  EXPECT_EQ(name_on_device(1), "Added here");
  ASSERT_EQ(list->count(), 2u);
  // The identifier given during the save must also be written back to the application's entry.
  EXPECT_EQ(Text((*list)[1], K::kIdentifier), "jt0003");
  // Origin on both entries shows that no change is left pending after the save.
  for (unsigned i = 0; i < 2; ++i) EXPECT_EQ((*list)[i]->getState(), CRVPropertyMap::Origin) << i;
}

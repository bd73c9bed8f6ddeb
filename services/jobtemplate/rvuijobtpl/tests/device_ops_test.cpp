// Owners, deleting and export of the job-template service target against the
// device simulator and the SNMP agent of the framework's test support: the
// device's data after each command, the private-box calls, and an exported
// file without any secret.
#include <device_support.h>
#include <fd/devicesim.h>
#include <fd/paths.h>
#include <fd/testsupport.h>
#include <fd/ui_test_seam.h>
#include <gtest/gtest.h>
#include <rvcommon/CRVPropertyMap.h>
#include <rvcommon/CRVPropertyMapService.h>
#include <rvcommon/CRVQVStringList.h>
#include <rvcommon/CRVTasklineKey.h>
#include <rvcommon/IRVEventObserver.h>
#include <rvcommon/IRVServiceMgrProvider.h>
#include <rvcommon/IRVServiceProvider.h>
#include <rvfnjobtpl/CRVDSTLEAccess.h>
#include <rvfnjobtpl/JobTemplateKeys.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "CRVDSJTCopyStore.h"
#include "rvuijobtpl/CRVDSJTService.h"
#include "rvuijobtpl/CRVDSJTServiceTarget.h"
#include "rvuijobtpl/IRVPrivateBoxTarget.h"
#include "rvuijobtpl/JTServiceCommon.h"

namespace K = NRVJobTemplateKey;
using qvstd::CQVString;

namespace {

// One device address per test case: ctest runs the cases at once, and each
// test device listens on port 161 of its address.
constexpr const char* kOwnerHost = "127.0.2.81";
constexpr const char* kDeleteHost = "127.0.2.82";
constexpr const char* kDeleteAllHost = "127.0.2.83";
constexpr const char* kExportHost = "127.0.2.84";
constexpr const char* kCommandHost = "127.0.2.85";

std::string Fixture() {
  return fd::test::read_text(std::string(FD_SOURCE_DIR) + "/Common/SDK/TLUtil/tests/data/full_header.xml");
}

std::string Base64(const std::string& text) {
  CQVString out;
  CRVDSTLEAccess::encodeBuff(text.c_str(), out);
  return out.c_str();
}

// What the private-box service was told, in order.
class FakePrivateBox : public IRVPrivateBoxTarget {
 public:
  void Reserved1() override {}
  void Reserved2() override {}
  int UpdateModifiedJTData(CRVTasklineKey& a, CRVTasklineKey& b) override {
    calls.push_back(std::string("update ") + a.GetIdentifier().c_str() + ">" + b.GetIdentifier().c_str());
    return 0;
  }
  int ClearAllLinkJT() override { return 0; }
  int ClearLinkJTList(CRVTasklineKeyList& keys) override {
    std::string s = "list";
    for (unsigned i = 0; i < keys.GetItemCount(); ++i) s += std::string(" ") + keys.GetItem(i)->GetIdentifier().c_str();
    calls.push_back(s);
    return 0;
  }
  int ClearLinkJT(CRVTasklineKey& key) override {
    calls.push_back(std::string("clear ") + key.GetIdentifier().c_str());
    return 0;
  }
  int UpdateAll() override { return 0; }
  int OnDeviceTasklineDeleted(CRVTasklineKey& key) override {
    calls.push_back(std::string("deleted ") + key.GetIdentifier().c_str());
    return 0;
  }
  std::vector<std::string> calls;
};

// The service manager of the application as far as the private-box lookup
// goes: one service whose every target is the fake.
class Services : public IRVServiceMgrProvider, public IRVServiceProvider {
 public:
  int GetServiceCount() override { return 1; }
  IRVServiceProvider* GetServiceProvider(const CQVString& name) override {
    return name == "DeviceSettingPrivateBox" ? this : nullptr;
  }
  IRVServiceProvider* GetServiceProvider(int) override { return this; }
  IRVService* GetService(const CQVString&) override { return nullptr; }
  CQVString GetServiceName() const override { return "DeviceSettingPrivateBox"; }
  unsigned int GetServiceTargetCount() override { return 1; }
  NRVResult::ECode GetServiceTarget(unsigned int, IRVServiceTargetProvider*& out) override {
    out = reinterpret_cast<IRVServiceTargetProvider*>(static_cast<IRVPrivateBoxTarget*>(&box));
    return NRVResult::kSuccess;
  }
  NRVResult::ECode GetServiceTarget(const CQVString&, IRVServiceTargetProvider*& out) override {
    return GetServiceTarget(0u, out);
  }
  FakePrivateBox box;
};

class Observer : public IRVEventObserver {
 public:
  NRVResult::ECode NotifyEvent() override { return NRVResult::kSuccess; }
  NRVResult::ECode UpdateNotify(int, IRVServiceTarget*, CQVString) override { return NRVResult::kSuccess; }
};

CRVPropertyMapListOrStruct* Entry(const char* id, const char* owner, const std::string& document,
                                  CRVPropertyMap::EStateType state = CRVPropertyMap::Origin) {
  auto* e = new CRVPropertyMapListOrStruct(CRVPropertyMap::Structure, K::kJobTemplate);
  for (const char* key : {K::kName, K::kDescription, K::kCreationDateTime, K::kModifiedDateTime, K::kRelationID})
    e->append(new CRVPropertyMapString(key, ""));
  e->append(new CRVPropertyMapString(K::kIdentifier, id));
  e->append(new CRVPropertyMapString(K::kOwnerType, "UserId"));
  e->append(new CRVPropertyMapString(K::kOwner, owner));
  e->append(new CRVPropertyMapString(K::kInstructionFile, document.c_str()));
  e->append(new CRVPropertyMapBool(K::kMailboxIn, false));
  e->setAllNodeState(state);
  return e;
}

CRVPropertyMap* MakeMap(std::vector<CRVPropertyMapListOrStruct*> entries) {
  auto* root = new CRVPropertyMapListOrStruct(CRVPropertyMap::Structure, "Root");
  auto* list = new CRVPropertyMapListOrStruct(CRVPropertyMap::List, K::kJobTemplateList);
  for (auto* e : entries) list->append(e);
  root->append(list);
  auto* limitation = new CRVPropertyMapListOrStruct(CRVPropertyMap::Structure, K::kLimitation);
  limitation->append(new CRVPropertyMapListOrStruct(CRVPropertyMap::List, K::kUserIDList));
  limitation->append(new CRVPropertyMapListOrStruct(CRVPropertyMap::List, K::kMailBoxIDList));
  limitation->append(new CRVPropertyMapString(K::kDeviceModel, "other"));
  limitation->append(new CRVPropertyMapNumberUnsigned(K::kTallyonMode, 0));
  limitation->append(new CRVPropertyMapString(K::kAdminName, ""));
  root->append(limitation);
  return root;
}

std::string Seed(const std::string& document) {
  return R"({"JobTemplate": {"templates": [
      {"id": "jt0001", "document": ")" +
         document + R"(", "owner": {"type": "UserID", "id": "alice"}},
      {"id": "jt0002", "document": ")" +
         document + R"(", "owner": {"type": "UserID", "id": "alice"}}],
      "next_id": 3},
    "User": {"users": [{"id": "alice"}, {"id": "bob"}]}, "MailBox": {"boxes": [{"id": "7"}]},
    "StatusConfig": {"objects": [
      {"name": "urn:tarnwelby:names:vxm:1.0:management:AccountConfiguration",
       "attributes": [{"name": "TallyonMode", "value": "Off"}]}]}})";
}

class DeviceOps : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "rvuijobtpl_device_test";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
  }

  void Start(const char* host, std::vector<CRVPropertyMapListOrStruct*> entries) {
    world = std::make_unique<rvdevice_test::DeviceWorld>(host);
    // The type the agent answers: the check before a device write compares them.
    id = world->AddTarget(rvdevice_test::kTypeV3);
    world->device().seed(Seed(document));
    service.SetServiceMgrProvider(&services);
    target = new CRVDSJTServiceTarget();
    target->SetTargetID(id.c_str());
    target->SetPropertyMap(MakeMap(std::move(entries)));
    ASSERT_EQ(target->Initialize(&service, &observer), NRVResult::kSuccess);
  }
  void TearDown() override {
    if (target) target->destroy();
  }
  CRVPropertyMap* Node(const char* path) { return target->GetPropertyMap()->getNodeByPath(path); }
  CRVPropertyMapListOrStruct* List() { return target->GetJobTemplateList(); }
  std::string DeviceValue(const std::string& path) { return world->device().value(path); }

  const std::string document = Base64(Fixture());
  std::unique_ptr<rvdevice_test::DeviceWorld> world;
  std::string id;
  Services services;
  Observer observer;
  CRVDSJTService service;
  CRVDSJTServiceTarget* target = nullptr;
};

TEST_F(DeviceOps, OwnersAreWrittenAndATemplateGoneFromTheDeviceIsAddedAgain) {
  ASSERT_NO_FATAL_FAILURE(Start(kOwnerHost, {Entry("jt0001", "alice", document), Entry("jt0009", "alice", document)}));
  CRVPropertyMap* first = Node("Root/JobTemplateList/JobTemplate#1");
  ASSERT_EQ(target->SetOneJobTemplateOwner(first, 1, "UserId", "bob", nullptr, true), NRVResult::kSuccess);
  EXPECT_EQ(DeviceValue("JobTemplate.templates.0.owner.id"), "\"bob\"");
  EXPECT_EQ(first->getPropertyMapListOrStruct()->getAndRefreshState(), CRVPropertyMap::Origin);
  EXPECT_EQ(first->getSettingResult(), 4);

  CRVPropertyMap* gone = Node("Root/JobTemplateList/JobTemplate#2");
  ASSERT_EQ(target->SetOneJobTemplateOwner(gone, 1, "UserId", "bob", nullptr, true), NRVResult::kSuccess);
  CQVString new_id;
  CRVPropertyMapService::getValueString(gone->getPropertyMapListOrStruct()->find(K::kIdentifier), new_id);
  EXPECT_EQ(new_id, "jt0003");
  EXPECT_EQ(DeviceValue("JobTemplate.templates.2.owner.id"), "\"bob\"");
  ASSERT_EQ(services.box.calls.size(), 1u);
  EXPECT_EQ(services.box.calls[0], "update jt0009>jt0003");

  // An owner the device does not know is refused before anything is sent.
  EXPECT_EQ(target->SetOneJobTemplateOwner(first, 1, "UserId", "zed", nullptr, true), -56);
  EXPECT_EQ(first->getSettingResult(), 19);
  EXPECT_EQ(DeviceValue("JobTemplate.templates.0.owner.id"), "\"bob\"");
  // In the application only: a changed value, nothing sent.
  EXPECT_EQ(target->SetOneJobTemplateOwner(first, 2, "UserId", "alice", nullptr, true), NRVResult::kSuccess);
  EXPECT_EQ(first->getPropertyMapListOrStruct()->find(K::kOwner)->getState(), CRVPropertyMap::TemporarilyModified);
  EXPECT_EQ(DeviceValue("JobTemplate.templates.0.owner.id"), "\"bob\"");
}

TEST_F(DeviceOps, DeletesInTheApplicationAndOnTheDevice) {
  ASSERT_NO_FATAL_FAILURE(Start(kDeleteHost, {Entry("jt0001", "alice", document), Entry("jt0002", "alice", document),
                                              Entry("", "alice", document, CRVPropertyMap::Added)}));
  CRVPropertyMap* first = Node("Root/JobTemplateList/JobTemplate#1");
  CRVPropertyMap* second = Node("Root/JobTemplateList/JobTemplate#2");
  CRVPropertyMap* fresh = Node("Root/JobTemplateList/JobTemplate#3");
  // Application only: the stored template stays, marked deleted, for the next save.
  EXPECT_EQ(target->DeleteOneJobTemplate(first, CRVDSJTServiceTarget::kDeleteLocal), NRVResult::kSuccess);
  EXPECT_EQ(first->getState(), CRVPropertyMap::Deleted);
  EXPECT_EQ(List()->count(), 3u);
  EXPECT_EQ(DeviceValue("JobTemplate.templates.0.id"), "\"jt0001\"");
  // A template only the application knows goes at once, with no device call.
  world->device().clear_requests();
  EXPECT_EQ(target->DeleteOneJobTemplate(fresh, CRVDSJTServiceTarget::kDeleteOnDevice), NRVResult::kSuccess);
  EXPECT_EQ(List()->count(), 2u);
  EXPECT_TRUE(world->device().requests().empty());
  // On the device: gone there and from the list.
  EXPECT_EQ(target->DeleteOneJobTemplate(second, CRVDSJTServiceTarget::kDeleteOnDevice), NRVResult::kSuccess);
  EXPECT_EQ(List()->count(), 1u);
  EXPECT_EQ(DeviceValue("JobTemplate.templates.0.id"), "\"jt0001\"");
  EXPECT_EQ(services.box.calls, (std::vector<std::string>{"clear jt0001", "clear ", "clear jt0002", "deleted jt0002"}));
  EXPECT_EQ(target->DeleteOneJobTemplate(nullptr, 1), NRVResult::kNotFound);
}

TEST_F(DeviceOps, DeleteAllTellsThePrivateBoxesLastFirstAndEmptiesTheDevice) {
  ASSERT_NO_FATAL_FAILURE(
      Start(kDeleteAllHost, {Entry("jt0001", "alice", document), Entry("jt0002", "alice", document)}));
  EXPECT_EQ(target->DeleteAllJobTemplate(CRVDSJTServiceTarget::kDeleteOnDevice), NRVResult::kSuccess);
  EXPECT_EQ(List()->count(), 0u);
  EXPECT_EQ(services.box.calls, (std::vector<std::string>{"list jt0002 jt0001"}));
  EXPECT_EQ(DeviceValue("JobTemplate.templates"), "[]");
  EXPECT_EQ(target->GetSourceType(), IRVServiceTarget::Active);
}

TEST_F(DeviceOps, ExportHoldsNoSecretAndASecureTemplateIsRefused) {
  std::string secure = Fixture();
  secure.replace(secure.find("Distribute/FileTransfer"), 23, "Distribute/SMTP/Secure");
  ASSERT_NO_FATAL_FAILURE(
      Start(kExportHost, {Entry("jt0001", "alice", document), Entry("jt0002", "alice", Base64(secure))}));
  CRVPropertyMap* plain = Node("Root/JobTemplateList/JobTemplate#1");
  EXPECT_EQ(target->IsSIMEExportJT(plain), -1);
  EXPECT_EQ(target->IsSIMEExportJT(Node("Root/JobTemplateList/JobTemplate#2")), 0);
  EXPECT_FALSE(std::filesystem::exists(fd::paths::private_temp_dir() + "/tl_export_temp.xml"));

  const std::string chosen = std::string(FD_TEST_BINARY_DIR) + "/exported.xml";
  std::remove(chosen.c_str());
  {
    fd::ui::FileDialogAnswerer files({chosen});
    fd::ui::BoxAnswerer boxes;
    ASSERT_EQ(target->ExportJobTemplate(plain), NRVResult::kSuccess);
    EXPECT_EQ(files.requests()[0].start, "JT_jt0001_.xml");
    EXPECT_EQ(boxes.requests().size(), 1u);  // "exported successfully"
  }
  const std::string text = fd::test::read_text(chosen);
  EXPECT_EQ(std::system(("xmllint --noout '" + chosen + "'").c_str()), 0);
  std::size_t oids = 0;
  for (std::size_t at = text.find("<jt:MachineOID>"); at != std::string::npos;
       at = text.find("<jt:MachineOID>", at + 1))
    ++oids;
  EXPECT_EQ(oids, 1u);
  EXPECT_NE(text.find(std::string("<jt:MachineOID>") + rvdevice_test::kTypeV3 + "</jt:MachineOID>"), std::string::npos);
  for (const char* secret : {"PlainSecret1", "CdataSecret2", "CdataPasscode3"})
    EXPECT_EQ(text.find(secret), std::string::npos) << secret;

  // Cancelled, or a device type that cannot be had: nothing at the chosen path.
  std::remove(chosen.c_str());
  {
    fd::ui::FileDialogAnswerer files({""});
    EXPECT_EQ(target->ExportJobTemplate(plain), NRVResult::kCancelled);
  }
  target->SetTargetID("no-such-target");
  {
    fd::ui::FileDialogAnswerer files({chosen});
    fd::ui::BoxAnswerer boxes;
    EXPECT_NE(target->ExportJobTemplate(plain), NRVResult::kSuccess);
  }
  EXPECT_FALSE(std::filesystem::exists(chosen));
}

TEST_F(DeviceOps, CopyAndExportCommandRows) {
  std::string secure = Fixture();
  secure.replace(secure.find("Distribute/FileTransfer"), 23, "Distribute/SMTP/Secure");
  ASSERT_NO_FATAL_FAILURE(
      Start(kCommandHost, {Entry("jt0001", "alice", document), Entry("jt0002", "alice", Base64(secure)),
                           Entry("jt0003", "alice", document, CRVPropertyMap::Deleted)}));
  CRVQVStringList paths;
  paths.Append("Root/JobTemplateList/JobTemplate#1");
  paths.Append("Root/JobTemplateList/JobTemplate#3");
  EXPECT_EQ(target->OnCommand(rvuijobtpl::kCmdCopy, reinterpret_cast<long>(&paths)), NRVResult::kSuccess);
  CRVDSJTCopyStore* store = service.GetCopyStore();
  ASSERT_TRUE(store);
  EXPECT_EQ(store->GetCount(), 1u);  // the deleted entry is not copied
  EXPECT_EQ(store->GetDeviceType(), rvdevice_test::kTypeV3);

  CRVQVStringList secure_path;
  secure_path.Append("Root/JobTemplateList/JobTemplate#2");
  {
    fd::ui::BoxAnswerer boxes;
    EXPECT_EQ(target->OnCommand(rvuijobtpl::kCmdExport, reinterpret_cast<long>(&secure_path)), NRVResult::kFailed);
    ASSERT_EQ(boxes.requests().size(), 1u);
    EXPECT_NE(boxes.requests()[0].text.find("with certificate cannot be exported"), std::string::npos);
  }
  CRVQVStringList plain_path;
  plain_path.Append("Root/JobTemplateList/JobTemplate#1");
  {
    // The password warning answered No: nothing is asked or written.
    fd::ui::BoxAnswerer boxes({fd::ui::IDNO});
    fd::ui::FileDialogAnswerer files;
    EXPECT_EQ(target->OnCommand(rvuijobtpl::kCmdExport, reinterpret_cast<long>(&plain_path)), NRVResult::kFailed);
    ASSERT_EQ(boxes.requests().size(), 1u);
    EXPECT_NE(boxes.requests()[0].text.find("will not be exported"), std::string::npos);
    EXPECT_TRUE(files.requests().empty());
  }
}

}  // namespace

// Owners, deleting, export, import and pasting of the job-template service
// and its targets against the device simulator and the SNMP agent of the
// framework's test support: the device's data after each command, the
// private-box calls, the reports, and an exported file without any secret.
#include <device_support.h>
#include <fd/devicesim.h>
#include <fd/paths.h>
#include <fd/testsupport.h>
#include <fd/testsupport/own_network.h>
#include <fd/ui_test_seam.h>
#include <gtest/gtest.h>
#include <rvcommon/CRVCommonTarget.h>
#include <rvcommon/CRVCommonTargetMgr.h>
#include <rvcommon/CRVDefaultPropertyMgr.h>
#include <rvcommon/CRVServiceTargetList.h>
#include <rvcommonui/CRVDialogTestSeam.h>
#include <snmp_testpeer.h>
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
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <fd/ui.h>

#include "CRVDSJTCopyStore.h"
#include "JTDialogSeam.h"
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
constexpr const char* kImportHost = "127.0.3.21";
constexpr const char* kPasteHost = "127.0.3.22";
constexpr const char* kPasteSecondHost = "127.0.3.23";
constexpr const char* kRowsHost = "127.0.3.24";
constexpr const char* kImportFailHost = "127.0.3.25";
constexpr const char* kSlowHost = "127.0.3.26";
constexpr const char* kSlowSecondHost = "127.0.3.27";

std::string Fixture() {
  return fd::test::read_text(std::string(FD_SOURCE_DIR) + "/Common/SDK/TLUtil/tests/data/full_header.xml");
}

// The fixture named NAME; for the test devices' type when FOR_DEVICE (its
// first machine OID replaced), else for a type no test device has.
std::string Named(const std::string& name, bool for_device = true) {
  std::string text = Fixture();
  auto replace = [&text](const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
  };
  replace("<jt:Name>Scan to folder</jt:Name>", "<jt:Name>" + name + "</jt:Name>");
  if (for_device) replace("1.3.6.1.4.1.99999.2.1.1", rvdevice_test::kTypeV3);
  return text;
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

// Users, mailboxes and accounting of every test device.
const char kDeviceAccounts[] = R"("User": {"users": [{"id": "alice"}, {"id": "bob"}]}, "MailBox": {"boxes": [{"id": "7"}]},
    "StatusConfig": {"objects": [
      {"name": "urn:tarnwelby:names:vxm:1.0:management:AccountConfiguration",
       "attributes": [{"name": "TallyonMode", "value": "Off"}]}]})";

std::string Seed(const std::string& first, const std::string& second) {
  return R"({"JobTemplate": {"templates": [
      {"id": "jt0001", "document": ")" +
         first + R"(", "owner": {"type": "UserID", "id": "alice"}},
      {"id": "jt0002", "document": ")" +
         second + R"(", "owner": {"type": "UserID", "id": "alice"}}],
      "next_id": 3},
    )" + kDeviceAccounts + "}";
}

std::string Seed(const std::string& document) { return Seed(document, document); }

void MakeApplication() {
  static int argc = 1;
  static char name[] = "rvuijobtpl_device_test";
  static char* argv[] = {name, nullptr};
  if (!QApplication::instance()) new QApplication(argc, argv);
}

class DeviceOps : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { MakeApplication(); }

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
  FD_TEST_IN_OWN_NETWORK_NAMESPACE();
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
  FD_TEST_IN_OWN_NETWORK_NAMESPACE();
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
  FD_TEST_IN_OWN_NETWORK_NAMESPACE();
  ASSERT_NO_FATAL_FAILURE(
      Start(kDeleteAllHost, {Entry("jt0001", "alice", document), Entry("jt0002", "alice", document)}));
  EXPECT_EQ(target->DeleteAllJobTemplate(CRVDSJTServiceTarget::kDeleteOnDevice), NRVResult::kSuccess);
  EXPECT_EQ(List()->count(), 0u);
  EXPECT_EQ(services.box.calls, (std::vector<std::string>{"list jt0002 jt0001"}));
  EXPECT_EQ(DeviceValue("JobTemplate.templates"), "[]");
  EXPECT_EQ(target->GetSourceType(), IRVServiceTarget::Active);
}

TEST_F(DeviceOps, ExportHoldsNoSecretAndASecureTemplateIsRefused) {
  FD_TEST_IN_OWN_NETWORK_NAMESPACE();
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
  FD_TEST_IN_OWN_NETWORK_NAMESPACE();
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

// ------------------------------------------------------------------------
// The service as the application has it: its installation data in the data
// folder, its targets made by the service from the defaults there and read
// from their devices before each command.

template <class T>
T* Control(QDialog* dialog, int id) {
  T* control = dialog->findChild<T*>(QString::number(id));
  EXPECT_TRUE(control) << id;
  return control;
}

std::string Text(CRVPropertyMap* entry, const char* key) {
  CQVString value = "<missing>";
  if (auto* s = entry ? entry->getPropertyMapListOrStruct() : nullptr)
    CRVPropertyMapService::getValueString(s->find(key), value);
  return value.c_str();
}

// The job-template name of the document at INDEX of DEVICE's list; empty
// when there is none.
std::string NameOnDevice(fd::test::DeviceSimulator& device, int index) {
  std::string base64 = device.value("JobTemplate.templates." + std::to_string(index) + ".document");
  base64 = base64.size() > 2 ? base64.substr(1, base64.size() - 2) : "";
  CQVString text;
  if (base64.empty() || !CRVDSTLEAccess::DecodeBuff(base64.c_str(), text)) return {};
  const std::string doc = text.c_str();
  const auto begin = doc.find("<jt:Name>"), end = doc.find("</jt:Name>");
  return begin == std::string::npos || end == std::string::npos ? std::string()
                                                                 : doc.substr(begin + 9, end - begin - 9);
}

class InstalledService : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { MakeApplication(); }

  // The device at HOST with two job templates named "First" and "Second",
  // and the service's target of it, read from the device.
  void Start(const char* host) {
    world = std::make_unique<rvdevice_test::DeviceWorld>(host);
    const std::filesystem::path data = std::filesystem::path(world->folder()) / "Plugin" / "DeviceSettingJobTemplate";
    std::filesystem::create_directories(data);
    for (const auto& file : std::filesystem::directory_iterator(RVUIJOBTPL_TEST_DATA))
      std::filesystem::copy_file(file.path(), data / file.path().filename(),
                                 std::filesystem::copy_options::overwrite_existing);
    world->device().seed(Seed(Base64(Named("First")), Base64(Named("Second"))));
    service = new CRVDSJTService();
    CQVString folder = (world->folder() + "/").c_str();
    ASSERT_EQ(service->Initialize(folder, &observer), NRVResult::kSuccess);
    service->SetServiceMgrProvider(&services);
    target = AddTarget(world->AddTarget(rvdevice_test::kTypeV3));
  }
  CRVDSJTServiceTarget* AddTarget(const std::string& id) {
    IRVServiceTarget* made = nullptr;
    EXPECT_EQ(service->AddServiceTarget(id.c_str(), IRVServiceTarget::Other, false, made), NRVResult::kSuccess);
    auto* jt = dynamic_cast<CRVDSJTServiceTarget*>(made);
    EXPECT_TRUE(jt);
    if (jt) {
      EXPECT_EQ(service->GetProperty(jt), NRVResult::kSuccess);
    }
    return jt;
  }
  void TearDown() override {
    if (service) service->destroy();
  }
  static CRVPropertyMapListOrStruct* ListOf(CRVDSJTServiceTarget* t) { return t->GetJobTemplateList(); }
  long Command(CRVDSJTServiceTarget* t, unsigned command, std::vector<const char*> paths) {
    CRVQVStringList list;
    for (const char* p : paths) list.Append(p);
    return t->OnCommand(command, reinterpret_cast<long>(&list));
  }
  long Command(unsigned command) {
    CRVServiceTargetList targets;
    targets.Append(target);
    const long rc = service->OnCommand(command, reinterpret_cast<long>(&targets));
    targets.RemoveAll();
    return rc;
  }

  std::unique_ptr<rvdevice_test::DeviceWorld> world;
  Services services;
  Observer observer;
  CRVDSJTService* service = nullptr;
  CRVDSJTServiceTarget* target = nullptr;
};

TEST_F(InstalledService, ImportOfThreeFilesOneForAnotherDeviceType) {
  FD_TEST_IN_OWN_NETWORK_NAMESPACE();
  ASSERT_NO_FATAL_FAILURE(Start(kImportHost));
  ASSERT_EQ(ListOf(target)->count(), 2u);
  const std::string folder = std::string(FD_TEST_BINARY_DIR) + "/import_files/";
  std::filesystem::create_directories(folder);
  fd::test::write_text(folder + "first.xml", Named("Imported first"));
  fd::test::write_text(folder + "elsewhere.xml", Named("Imported elsewhere", false));
  fd::test::write_text(folder + "second.xml", Named("Imported second"));
  const std::string three = folder + "first.xml\n" + folder + "elsewhere.xml\n" + folder + "second.xml";
  auto press = [](int button) {
    return [button](int id, QDialog* d) {
      EXPECT_EQ(id, 30004);
      Control<QPushButton>(d, button)->click();
      return 0;
    };
  };

  // In the application only: two entries added, a warning that names no file.
  {
    fd::ui::FileDialogAnswerer files({three});
    fd::ui::BoxAnswerer boxes({fd::ui::IDYES});
    rvuijobtpl::testing::JTDialogAnswerer dialog(press(1054));
    EXPECT_EQ(Command(target, rvuijobtpl::kCmdImport, {"Root/JobTemplateList"}), -69);
    ASSERT_EQ(boxes.requests().size(), 2u);
    EXPECT_EQ(boxes.requests()[1].text, "Some Task Line Sheets cannot be imported.");
    for (const auto& request : boxes.requests()) EXPECT_EQ(request.text.find("elsewhere"), std::string::npos);
  }
  ASSERT_EQ(ListOf(target)->count(), 4u);
  EXPECT_EQ(Text((*ListOf(target))[2], K::kName), "Imported first");
  EXPECT_EQ(Text((*ListOf(target))[3], K::kName), "Imported second");
  for (unsigned i : {2u, 3u}) EXPECT_EQ((*ListOf(target))[i]->getState(), CRVPropertyMap::Added) << i;
  EXPECT_EQ(NameOnDevice(world->device(), 2), "");

  // To the device: the two land in the simulator, the third is reported.
  {
    fd::ui::FileDialogAnswerer files({three});
    fd::ui::BoxAnswerer boxes({fd::ui::IDYES, fd::ui::IDYES});
    rvuijobtpl::testing::JTDialogAnswerer dialog(press(1002));
    std::string header;
    rvcommonui::testing::DialogAnswerer reports([&header](int, QDialog* d) {
      header = Control<QLabel>(d, 1004)->text().toStdString();
      return 1;
    });
    EXPECT_EQ(Command(target, rvuijobtpl::kCmdImport, {"Root/JobTemplateList"}), -66);
    EXPECT_EQ(reports.asked(), std::vector<int>{101});
    EXPECT_EQ(header, "Task Line Sheet cannot be saved to device.");
  }
  EXPECT_EQ(NameOnDevice(world->device(), 2), "Imported first");
  EXPECT_EQ(NameOnDevice(world->device(), 3), "Imported second");
  EXPECT_EQ(NameOnDevice(world->device(), 4), "");
  ASSERT_EQ(ListOf(target)->count(), 6u);
  EXPECT_EQ(Text((*ListOf(target))[4], K::kIdentifier), "jt0003");
  EXPECT_EQ((*ListOf(target))[4]->getState(), CRVPropertyMap::Origin);

  // The one file for another type alone, through the service: named in the
  // message, nothing added.
  {
    fd::ui::FileDialogAnswerer files({folder + "elsewhere.xml"});
    fd::ui::BoxAnswerer boxes({fd::ui::IDYES});
    rvuijobtpl::testing::JTDialogAnswerer dialog(press(1054));
    EXPECT_EQ(Command(rvuijobtpl::kCmdImport), NRVResult::kFailed);
    ASSERT_EQ(boxes.requests().size(), 2u);
    EXPECT_EQ(boxes.requests()[1].text,
              "elsewhere.xml is failed to import. This is a task line sheet for unsupported devices. ");
  }
  EXPECT_EQ(ListOf(target)->count(), 6u);
}

// An import that cannot add the entry of a file ends with -1 and the list
// as it was: never a success with nothing added.
TEST_F(InstalledService, ImportThatCannotAddTheEntryFails) {
  FD_TEST_IN_OWN_NETWORK_NAMESPACE();
  ASSERT_NO_FATAL_FAILURE(Start(kImportFailHost));
  const std::string file = std::string(FD_TEST_BINARY_DIR) + "/import_fail.xml";
  fd::test::write_text(file, Named("Imported"));
  // The job-template item defaults of every device type, renamed away and back.
  auto rename_defaults = [&](const char* from, const char* to) {
    CRVDefaultPropertyMgr* defaults = nullptr;
    ASSERT_EQ(service->GetDefaultPropertyMgr(defaults), NRVResult::kSuccess);
    for (unsigned i = 0; i < defaults->GetDefaultCount(); ++i) {
      CRVDeviceTypeDefault* d = nullptr;
      ASSERT_EQ(defaults->GetDefaultByIndex(i, d), NRVResult::kSuccess);
      if (CRVPropertyMap* item = d->GetListItemDefault(from)) item->setAttrName(to);
    }
  };
  std::unique_ptr<CRVPropertyMap> list_kept;
  const struct {
    const char* name;
    std::function<void()> before, after;
  } cases[] = {
      {"no default entry for the device type", [&] { rename_defaults(K::kJobTemplate, "Gone"); },
       [&] { rename_defaults("Gone", K::kJobTemplate); }},
      {"no list to add the entry to",
       [&] { list_kept.reset(target->GetPropertyMap()->getPropertyMapListOrStruct()->findAndRemove(K::kJobTemplateList)); },
       [&] { target->GetPropertyMap()->getPropertyMapListOrStruct()->append(list_kept.release()); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const unsigned before = ListOf(target)->count();
    c.before();
    {
      fd::ui::FileDialogAnswerer files({file});
      fd::ui::BoxAnswerer boxes({fd::ui::IDYES});
      rvuijobtpl::testing::JTDialogAnswerer dialog([](int, QDialog* d) {
        Control<QPushButton>(d, 1054)->click();
        return 0;
      });
      EXPECT_EQ(target->ImportJobTemplate(), NRVResult::kFailed);
    }
    c.after();
    ASSERT_NE(ListOf(target), nullptr);
    EXPECT_EQ(ListOf(target)->count(), before);
  }
}

TEST_F(InstalledService, PasteOntoASecondDeviceAndDeleteOnBoth) {
  FD_TEST_IN_OWN_NETWORK_NAMESPACE();
  ASSERT_NO_FATAL_FAILURE(Start(kPasteHost));
  // The second device: an agent and a simulator of its own, no job template.
  fd::test::SnmpAgent agent(kPasteSecondHost, 5, {}, 161);
  fd::test::DeviceSimulator device(fd::test::DeviceSimulatorOptions{.host = kPasteSecondHost});
  device.add_user(rvdevice_test::kAccount, rvdevice_test::kPassword);
  device.seed(std::string(R"({"JobTemplate": {"templates": [], "next_id": 1}, )") + kDeviceAccounts + "}");
  const std::string second_id = world->AddTarget(rvdevice_test::kTypeV3, false, kPasteSecondHost);
  {
    CRVCommonTargetMgr* targets = CRVCommonTargetMgr::GetTargetMgr(nullptr, nullptr);
    CRVCommonTarget managed;
    ASSERT_EQ(targets->GetTargetByID(second_id.c_str(), managed), NRVResult::kSuccess);
    managed.SetKorrinPort(static_cast<unsigned int>(device.port()));
    ASSERT_EQ(targets->SetTarget(managed, 1), NRVResult::kSuccess);
  }
  CRVDSJTServiceTarget* second = AddTarget(second_id);
  ASSERT_TRUE(second);
  ASSERT_EQ(ListOf(second)->count(), 0u);
  EXPECT_FALSE(second->IsPasteAllowed());

  EXPECT_EQ(Command(target, rvuijobtpl::kCmdCopy, {"Root/JobTemplateList"}), NRVResult::kSuccess);
  EXPECT_TRUE(second->IsPasteAllowed());
  EXPECT_EQ(Command(second, rvuijobtpl::kCmdPaste, {"Root/JobTemplateList"}), 1);
  ASSERT_EQ(ListOf(second)->count(), 2u);
  for (unsigned i = 0; i < 2; ++i) {
    EXPECT_EQ((*ListOf(second))[i]->getState(), CRVPropertyMap::Added) << i;
    EXPECT_EQ(Text((*ListOf(second))[i], K::kIdentifier), "") << i;
  }

  // Saved: the second device holds both, the first is unchanged.
  fd::ui::BoxAnswerer boxes({fd::ui::IDYES});
  CRVServiceTargetList selected;
  selected.Append(second);
  EXPECT_EQ(service->OnCommand(rvuijobtpl::kCmdSaveToDevice, reinterpret_cast<long>(&selected)), NRVResult::kSuccess);
  selected.RemoveAll();
  EXPECT_EQ(NameOnDevice(device, 0), "First");
  EXPECT_EQ(NameOnDevice(device, 1), "Second");
  EXPECT_EQ(device.value("JobTemplate.templates.0.owner.id"), "\"alice\"");
  for (unsigned i = 0; i < 2; ++i) EXPECT_EQ((*ListOf(second))[i]->getState(), CRVPropertyMap::Origin) << i;
  EXPECT_EQ(NameOnDevice(world->device(), 1), "Second");
  EXPECT_EQ(NameOnDevice(world->device(), 2), "");

  // The service's delete over both devices at once runs the progress dialog
  // and empties both.
  {
    fd::ui::BoxAnswerer reports;
    rvcommonui::testing::DialogAnswerer confirm([](int id, QDialog*) { return id == 106 ? 12 : 1; });
    CRVServiceTargetList both;
    both.Append(target);
    both.Append(second);
    EXPECT_EQ(service->OnCommand(rvuijobtpl::kCmdDelete, reinterpret_cast<long>(&both)), 1);
    both.RemoveAll();
    EXPECT_EQ(confirm.asked(), std::vector<int>{106});
    ASSERT_FALSE(reports.requests().empty());
    EXPECT_EQ(reports.requests().back().text, "Task Line Sheet is deleted.");
  }
  EXPECT_EQ(world->device().value("JobTemplate.templates"), "[]");
  EXPECT_EQ(device.value("JobTemplate.templates"), "[]");
}

// Watches, while a command's work runs, its progress window (the timer
// window 1110 of one device, the dialog 30018 of several): the paints it
// gets and the positions its bar takes.
class ProgressWatch : public QObject {
 public:
  ProgressWatch() { qApp->installEventFilter(this); }
  ~ProgressWatch() override { qApp->removeEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* e) override {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !fd::ui::work_running()) return false;
    QWidget* window = widget->window();
    if (window->objectName() != "1110" && window->objectName() != "30018") return false;
    if (e->type() == QEvent::Paint) ++paints;
    if (auto* bar = window->findChild<QProgressBar*>()) bar_values.insert(bar->value());
    return false;
  }
  int paints = 0;
  std::set<int> bar_values;
};

// The GUI thread's largest delay (ms) between two turns of its event loop
// while it lives: a 5 ms timer notes the longest gap between its ticks.
class StallMeter {
 public:
  StallMeter() {
    m_clock.start();
    QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
    m_timer.start(5);
  }
  // The largest gap until now, the time since the last tick included.
  qint64 LargestMs() {
    Tick();
    return m_largest;
  }

 private:
  void Tick() {
    const qint64 now = m_clock.elapsed();
    m_largest = std::max(m_largest, now - m_last);
    m_last = now;
  }
  QElapsedTimer m_clock;
  QTimer m_timer;
  qint64 m_last = 0, m_largest = 0;
};

// The job-template names on DEVICE, in its list's order.
std::vector<std::string> NamesOnDevice(fd::test::DeviceSimulator& device) {
  std::vector<std::string> names;
  for (int i = 0;; ++i) {
    std::string name = NameOnDevice(device, i);
    if (name.empty()) return names;
    names.push_back(std::move(name));
  }
}

// The device answers its first request of each command only after 3 s (for
// two devices the second device does, so that the dialog's bar has moved
// past the first): meanwhile the command's work runs on a worker, the
// progress window is painted and its bar advances, and an event posted
// before the command is handled before the command ends.  An import onto
// the device has no progress window: its work runs on a worker all the same.
TEST_F(InstalledService, SlowDeviceLeavesTheWindowsResponsive) {
  FD_TEST_IN_OWN_NETWORK_NAMESPACE();
  ASSERT_NO_FATAL_FAILURE(Start(kSlowHost));
  fd::test::SnmpAgent agent(kSlowSecondHost, 5, {}, 161);
  fd::test::DeviceSimulator second_device(fd::test::DeviceSimulatorOptions{.host = kSlowSecondHost});
  second_device.add_user(rvdevice_test::kAccount, rvdevice_test::kPassword);
  second_device.seed(Seed(Base64(Named("Other first")), Base64(Named("Other second"))));
  const std::string second_id = world->AddTarget(rvdevice_test::kTypeV3, false, kSlowSecondHost);
  {
    CRVCommonTargetMgr* targets = CRVCommonTargetMgr::GetTargetMgr(nullptr, nullptr);
    CRVCommonTarget managed;
    ASSERT_EQ(targets->GetTargetByID(second_id.c_str(), managed), NRVResult::kSuccess);
    managed.SetKorrinPort(static_cast<unsigned int>(second_device.port()));
    ASSERT_EQ(targets->SetTarget(managed, 1), NRVResult::kSuccess);
  }
  CRVDSJTServiceTarget* second = AddTarget(second_id);
  ASSERT_TRUE(second);

  // The owner dialog sets "bob" for the device; the import dialog saves to
  // the device; deleting asks "on the device".
  rvuijobtpl::testing::JTDialogAnswerer owner([](int id, QDialog* d) {
    if (id == 30004) {
      Control<QPushButton>(d, 1002)->click();
      return 0;
    }
    Control<QRadioButton>(d, 30316)->click();
    QComboBox* user = Control<QComboBox>(d, 1048);
    user->lineEdit()->setText("bob");
    emit user->lineEdit()->textEdited("bob");
    Control<QPushButton>(d, 3)->click();
    return 0;
  });
  rvcommonui::testing::DialogAnswerer confirm([](int id, QDialog*) { return id == 106 ? 12 : 1; });
  const std::string folder = std::string(FD_TEST_BINARY_DIR) + "/slow_import/";
  std::filesystem::create_directories(folder);
  for (const char* name : {"Slow import 1", "Slow import 2", "Slow import 3"})
    fd::test::write_text(folder + name + ".xml", Named(name));
  struct Case {
    const char* what;
    unsigned command;
    bool two;  // both devices through the service; else the first alone
    std::string key, value;  // what the first device holds afterwards ("" = not checked)
    std::vector<std::string> imported;  // the files imported onto the first device, by name
  };
  const Case cases[] = {
      {"retrieve one", rvuijobtpl::kCmdGetFromDevice, false, "", "", {}},
      {"retrieve two", rvuijobtpl::kCmdGetFromDevice, true, "", "", {}},
      {"save one", rvuijobtpl::kCmdSaveToDevice, false, "", "", {}},
      {"save two", rvuijobtpl::kCmdSaveToDevice, true, "", "", {}},
      {"owner of all entries", rvuijobtpl::kCmdSettings, false, "JobTemplate.templates.1.owner.id", "\"bob\"", {}},
      {"delete two", rvuijobtpl::kCmdDelete, true, "JobTemplate.templates", "[]", {}},
      {"import one onto the device", rvuijobtpl::kCmdImport, false, "", "", {"Slow import 1"}},
      {"import two onto the device", rvuijobtpl::kCmdImport, false, "", "", {"Slow import 2", "Slow import 3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fd::ui::BoxAnswerer boxes({}, fd::ui::IDYES);
    std::string chosen;
    for (const std::string& name : c.imported) chosen += (chosen.empty() ? "" : "\n") + folder + name + ".xml";
    fd::ui::FileDialogAnswerer files({chosen});
    (c.two ? second_device : world->device()).answer_next(fd::test::DeviceAnswer::delay(std::chrono::seconds(3)));
    ProgressWatch watch;
    StallMeter stalls;
    bool posted_ran = false, ran_during_work = false;
    QMetaObject::invokeMethod(
        qApp,
        [&] {
          posted_ran = true;
          ran_during_work = fd::ui::work_running();
        },
        Qt::QueuedConnection);
    CRVServiceTargetList targets;
    targets.Append(target);
    if (c.two) targets.Append(second);
    const long rc = service->OnCommand(c.command, reinterpret_cast<long>(&targets));
    // For the record, not a check: the longest the GUI thread was held.
    std::printf("%s with a 3 s device delay: largest GUI-thread delay %lld ms\n", c.what,
                static_cast<long long>(stalls.LargestMs()));
    targets.RemoveAll();
    EXPECT_GE(rc, 0);
    EXPECT_TRUE(posted_ran);
    EXPECT_TRUE(ran_during_work);
    if (c.imported.empty()) {
      EXPECT_GT(watch.paints, 0);
      EXPECT_GE(watch.bar_values.size(), 2u);
    }
    EXPECT_EQ((c.two ? second_device : world->device()).pending_answers(), 0);
    if (!c.key.empty()) {
      EXPECT_EQ(world->device().value(c.key), c.value);
    }
    const std::vector<std::string> names = NamesOnDevice(world->device());
    for (const std::string& name : c.imported)
      EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  }
}

// Owner and delete rows of a target's entry and of the service, each on the
// device, one after the other over the same three templates.
TEST_F(InstalledService, OwnerAndDeleteRowsOfTheTargetAndTheService) {
  FD_TEST_IN_OWN_NETWORK_NAMESPACE();
  ASSERT_NO_FATAL_FAILURE(Start(kRowsHost));
  // A third template, so that each delete row has one to remove.
  const std::string third = Base64(Named("Third"));
  world->device().seed(R"({"JobTemplate": {"templates": [
      {"id": "jt0001", "document": ")" + third + R"(", "owner": {"type": "UserID", "id": "alice"}},
      {"id": "jt0002", "document": ")" + third + R"(", "owner": {"type": "UserID", "id": "alice"}},
      {"id": "jt0003", "document": ")" + third + R"(", "owner": {"type": "UserID", "id": "alice"}}],
      "next_id": 4}})");
  // The owner dialog sets "bob" and saves to the device; the delete
  // confirmation answers "on the device".
  rvuijobtpl::testing::JTDialogAnswerer owner([](int id, QDialog* d) {
    EXPECT_EQ(id, 30001);
    Control<QRadioButton>(d, 30316)->click();
    QComboBox* user = Control<QComboBox>(d, 1048);
    user->lineEdit()->setText("bob");
    emit user->lineEdit()->textEdited("bob");
    Control<QPushButton>(d, 3)->click();
    return 0;
  });
  rvcommonui::testing::DialogAnswerer confirm([](int id, QDialog*) { return id == 106 ? 12 : 1; });
  static constexpr const char* kSaved = "Task Line Sheet is saved to device.";
  static constexpr const char* kDeleted = "Task Line Sheet is deleted.";
  struct Row {
    const char* what;
    unsigned command;
    bool entry;  // the target's row on its first entry; else the service's row
    long expected;
    std::string key, value;  // what the device holds afterwards
    const char* report;
  };
  const Row rows[] = {
      {"owner of one entry", rvuijobtpl::kCmdSettings, true, 1,
       "JobTemplate.templates.0.owner.id", "\"bob\"", kSaved},
      {"owner of all entries", rvuijobtpl::kCmdSettings, false, 1, "JobTemplate.templates.2.owner.id",
       "\"bob\"", kSaved},
      {"delete one entry", rvuijobtpl::kCmdDelete, true, 1,
       "JobTemplate.templates.0.id", "\"jt0002\"", kDeleted},
      {"delete key on one entry", rvuijobtpl::kCmdDeleteKey, true, 1, "JobTemplate.templates.0.id", "\"jt0003\"",
       kDeleted},
      {"delete all", rvuijobtpl::kCmdDelete, false, 0, "JobTemplate.templates", "[]", kDeleted},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    fd::ui::BoxAnswerer boxes({}, fd::ui::IDYES);
    ASSERT_EQ(service->GetProperty(target), NRVResult::kSuccess);
    // Entries are named by a running number: the first one's path as read.
    const std::string first = (*ListOf(target))[0]->getFullPath().c_str();
    EXPECT_EQ(r.entry ? Command(target, r.command, {first.c_str()}) : Command(r.command), r.expected);
    EXPECT_EQ(world->device().value(r.key), r.value);
    ASSERT_FALSE(boxes.requests().empty());
    EXPECT_EQ(boxes.requests().back().text, r.report);
  }
  EXPECT_EQ(owner.asked().size(), 2u);
  EXPECT_EQ(ListOf(target)->count(), 0u);
}

}  // namespace

// Every command of the job-template function target through the
// framework's own device connection: a managed target whose device answers
// SNMP and serves its management service on its loopback address, reached
// through the plug-in manager, the generic plug-in and the add-on.
#include <rvfnjobtpl/CRVDSJTFunctionTarget.h>
#include <rvfnjobtpl/CRVDSTLEAccess.h>
#include <rvfnjobtpl/JobTemplateKeys.h>

#include <rvcommon/CRVPropertyMap.h>

#include <device_support.h>
#include <snmp_testpeer.h>

#include <OemKit.h>
#include <fd/devicesim.h>
#include <fd/paths.h>
#include <fd/registry.h>
#include <fd/testsupport.h>
#include <fd/testsupport/own_network.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace K = NRVJobTemplateKey;

namespace {

constexpr const char* kHost = "127.0.0.253";
constexpr const char* kNobody = "127.0.0.254";  // no device there
// The second case's own device address: ctest may run both cases at once,
// and each test device listens on port 161 of its address.
constexpr const char* kOtherHost = "127.0.1.30";
// The device with HTTPS fronts.
constexpr const char* kTlsHost = "127.0.1.36";

// Reads the fixture and encodes it the way the module itself does. The text passes as a C string,
// so the fixture must hold no NUL byte; the string from read_text lives until the call ends, which
// keeps its c_str() valid meanwhile.
std::string document_base64() {
  qvstd::CQVString base64;
  CRVDSTLEAccess::encodeBuff(
      fd::test::read_text(std::string(FD_SOURCE_DIR) + "/Common/SDK/TLUtil/tests/data/full_header.xml").c_str(),
      base64);
  return base64.c_str();
}

// Builds one job-template structure that serves as both input and output. The caller sets
// identifier, owner and document; after a command the tests read the answers from the same keys,
// so the empty values stand ready to be filled.
std::unique_ptr<CRVPropertyMapListOrStruct> entry(const char* identifier, const char* owner_type = "UserId",
                                                  const char* owner = "", const std::string& document = {}) {
  // The child nodes are handed to the structure as raw pointers and not deleted here. The same
  // holds for entries released into a list further down.
  auto e = std::make_unique<CRVPropertyMapListOrStruct>(CRVPropertyMap::Structure, K::kJobTemplate);
  for (const char* key : {K::kName, K::kDescription, K::kCreationDateTime, K::kModifiedDateTime})
    e->append(new CRVPropertyMapString(key, ""));
  e->append(new CRVPropertyMapString(K::kIdentifier, identifier));
  e->append(new CRVPropertyMapString(K::kOwnerType, owner_type));
  e->append(new CRVPropertyMapString(K::kOwner, owner));
  e->append(new CRVPropertyMapString(K::kInstructionFile, document.c_str()));
  e->append(new CRVPropertyMapBool(K::kMailboxIn, false));
  return e;
}

// Gives a marker text for a key that is absent or not a string, so a comparison fails with a
// readable message instead of dereferencing null. The node itself must be a list or a structure,
// as that is not checked.
qvstd::CQVString text(CRVPropertyMap* node, const char* key) {
  CRVPropertyMap* c = node->getPropertyMapListOrStruct()->find(key);
  return c && c->getPropertyMapString() ? c->getPropertyMapString()->getValue() : qvstd::CQVString("<missing>");
}

// Run gets a local copy of the pointer. If it set the pointer to another map, the caller would not
// see it, so the tests look at the map they passed in.
IRVFunctionTarget::EFunctionStatus run(CRVDSJTFunctionTarget& target, const char* command, CRVPropertyMap* map) {
  CRVPropertyMap* ref = map;
  return target.Run(command, ref);
}

}  // namespace

// The commands run in sequence on one target and one device, and later checks build on earlier
// steps: the add needs the seeded counter, and the delete shifts the positions that the last value
// check reads. Moving a step means reworking the indexes after it.
TEST(ThroughTheFramework, EveryCommand) {
  // Comes before DeviceWorld, so that the device's sockets are opened inside the new namespace.
  FD_TEST_IN_OWN_NETWORK_NAMESPACE();
  rvdevice_test::DeviceWorld world(kHost);
  const std::string id = world.AddTarget(rvdevice_test::kTypeV1);
  const std::string document = document_base64();
  // One template belongs to a user and one to a mailbox, so both owner kinds are listed. The
  // next_id of 3 is what makes the added template jt0003 below, and NetworkAccounting is what the
  // limits must report as mode 2.
  world.device().seed(R"({"JobTemplate": {"templates": [
      {"id": "jt0001", "document": ")" + document + R"(", "owner": {"type": "UserID", "id": "alice"}},
      {"id": "jt0002", "document": ")" + document + R"(", "owner": {"type": "MailBoxID", "id": "7"}}],
      "next_id": 3},
    "User": {"users": [{"id": "alice"}]}, "MailBox": {"boxes": [{"id": "7"}]},
    "StatusConfig": {"objects": [
      {"name": "urn:tarnwelby:names:vxm:1.0:management:AccountConfiguration",
       "attributes": [{"name": "TallyonMode", "value": "NetworkAccounting"}]}]}})");
  // Drops what the set-up sent to the device, so the loop near the end judges the requests of the
  // commands alone.
  world.device().clear_requests();

  CRVDSJTFunctionTarget target;
  target.SetTargetID(id.c_str());
  EXPECT_EQ(run(target, "ConnectKorrinDevice", nullptr), 0);

  // The limits start with wrong values on purpose: user "old", model "other", mode 0 and no
  // administrator. A command that left them alone would fail the checks below.
  auto limitation = std::make_unique<CRVPropertyMapListOrStruct>(CRVPropertyMap::Structure, K::kLimitation);
  auto* users = new CRVPropertyMapListOrStruct(CRVPropertyMap::List, K::kUserIDList);
  users->append(new CRVPropertyMapString(K::kUserId, "old"));
  // The list now belongs to limitation, yet users is still read after the command. That works as
  // long as Getlimitation refills this very node; if it put a new list in its place, the pointer
  // would dangle.
  limitation->append(users);
  limitation->append(new CRVPropertyMapListOrStruct(CRVPropertyMap::List, K::kMailBoxIDList));
  limitation->append(new CRVPropertyMapString(K::kDeviceModel, "other"));
  limitation->append(new CRVPropertyMapNumberUnsigned(K::kTallyonMode, 0));
  limitation->append(new CRVPropertyMapString(K::kAdminName, ""));
  ASSERT_EQ(run(target, "Getlimitation", limitation.get()), 0);
  // One user, not two: "old" was replaced by the device's "alice" and not kept beside it.
  ASSERT_EQ(users->count(), 1u);
  EXPECT_STREQ((*users)[0]->getPropertyMapString()->getValue().c_str(), "alice");
  EXPECT_EQ(limitation->find(K::kTallyonMode)->getPropertyMapNumberUnsigned()->getValue(), 2u);
  EXPECT_STREQ(text(limitation.get(), K::kAdminName).c_str(), rvdevice_test::kAccount);

  CRVPropertyMapListOrStruct list(CRVPropertyMap::List, K::kJobTemplateList);
  // The list goes in with a single pattern entry. The command puts the device's templates in its
  // place, which is why the count is 2 and not 3.
  list.append(entry("prototype").release());
  ASSERT_EQ(run(target, "GetAllJobTemplate", &list), 0);
  ASSERT_EQ(list.count(), 2u);
  EXPECT_STREQ(text(list[1], K::kIdentifier).c_str(), "jt0002");
  EXPECT_STREQ(text(list[1], K::kOwner).c_str(), "7");
  EXPECT_STREQ(text(list[1], K::kName).c_str(), "Scan to folder");

  auto one = entry("jt0001");
  ASSERT_EQ(run(target, "GetJobTemplate", one.get()), 0);
  EXPECT_STREQ(text(one.get(), K::kOwner).c_str(), "alice");

  // The identifier goes in empty, as the device assigns it; the command writes the new one back
  // into the same map.
  auto added = entry("", "UserId", rvdevice_test::kAccount, document);
  ASSERT_EQ(run(target, "AddJobTemplate", added.get()), 0);
  EXPECT_STREQ(text(added.get(), K::kIdentifier).c_str(), "jt0003");

  auto changed = entry("jt0001", "UserId", "alice", document);
  EXPECT_EQ(run(target, "SetJobTemplate", changed.get()), 0);
  // No document is given here, since this command changes the owner alone. The map's "UserId"
  // reaches the device as "UserID", and position 1 is still jt0002.
  auto owner = entry("jt0002", "UserId", "alice");
  EXPECT_EQ(run(target, "SetJTOwner", owner.get()), 0);
  EXPECT_EQ(world.device().value("JobTemplate.templates.1.owner.type"), "\"UserID\"");
  auto gone = entry("jt0001");
  // With jt0001 gone, jt0002 moves from position 1 to position 0.
  EXPECT_EQ(run(target, "Delete", gone.get()), 0);
  EXPECT_EQ(world.device().value("JobTemplate.templates.0.id"), "\"jt0002\"");

  // The device type asks for encryption; the module's requests go to the
  // plain endpoint, each with the target's account (the framework's SSL
  // probes go without credentials).
  int served = 0;
  for (const auto& r : world.device().requests()) {
    if (r.status == 401 || r.path.find("/Anonymous/") != std::string::npos) continue;
    ++served;
    EXPECT_EQ(r.path.find("/Encryption"), std::string::npos) << r.path;
    EXPECT_TRUE(r.has_header("Authorization")) << r.path;
  }
  // Without this count the loop would also pass if no request at all had reached the device.
  EXPECT_GT(served, 10);

  // The module's log names operations, never the password, a community or
  // a document.
  const std::string log = fd::test::read_text(fd::paths::log_dir() + "/Ravelin_JobTemplate.log");
  // Shows that the log was really written. On an empty log the checks for absent texts below would
  // pass without proving anything.
  EXPECT_NE(log.find("CRVJobTemDevice::GetAllJobTemplate() Out."), std::string::npos);
  // The first 32 characters of the Base64 text stand for 24 bytes of the document. Searching for
  // this start finds a logged document even if the log cut it short.
  for (const std::string& secret : {std::string(rvdevice_test::kPassword), std::string(fd::test::kOtherCommunity),
                                    document.substr(0, 32), std::string("ProcessRequest")})
    EXPECT_EQ(log.find(secret), std::string::npos) << secret;
}

// Tells two failures apart. A known target whose address has no device gives 7, the status of
// result -61; an identifier that no target has gives 4, the general status.
TEST(ThroughTheFramework, NoDeviceOrNoTarget) {
  FD_TEST_IN_OWN_NETWORK_NAMESPACE();
  rvdevice_test::DeviceWorld world(kOtherHost);
  const std::string id = world.AddTarget(rvdevice_test::kTypeV1, false, kNobody);
  CRVDSJTFunctionTarget target;
  target.SetTargetID(id.c_str());
  EXPECT_EQ(run(target, "ConnectKorrinDevice", nullptr), 7);
  CRVDSJTFunctionTarget stranger;
  stranger.SetTargetID("no-such-target");
  EXPECT_EQ(run(stranger, "ConnectKorrinDevice", nullptr), 4);
}

// A device that reports SSL with a certificate it made itself is reached
// only when the machine allows such certificates: without the setting its
// job-template commands fail, and the failure's record names the setting.
TEST(ThroughTheFramework, DeviceMadeCertificateNeedsTheMachineSetting) {
  FD_TEST_IN_OWN_NETWORK_NAMESPACE();
  // The setting changes in machine settings of this case's own.
  fd::test::OwnSettingsFolder machine("FLEETDESK_ETC");
  rvdevice_test::DeviceWorld world(kTlsHost, true);
  using C = fd::test::DeviceSimulator::Certificate;
  // The port of the front that shows the self-signed certificate. SeedSsl below makes the device
  // report this port, which leads the module's requests to that front.
  const std::string https = std::to_string(world.device().tls_port(C::SelfSigned));
  const std::string document = document_base64();
  world.device().seed(R"({"JobTemplate": {"templates": [
      {"id": "jt0001", "document": ")" + document + R"(", "owner": {"type": "UserID", "id": "alice"}}],
      "next_id": 2}})");
  world.SeedSsl("available", "createdSelfSigned", https.c_str());
  const std::string id = world.AddTarget(rvdevice_test::kTypeV1);
  const std::string log_path = fd::paths::log_dir() + "/Ravelin_JobTemplate.log";

  // The refused pass comes first and each pass builds a new target, so the second pass also shows
  // that a changed setting takes effect within the same process.
  for (const bool allowed : {false, true}) {
    SCOPED_TRACE(allowed ? "allowed" : "not allowed");
    fd::registry::Key settings;
    ASSERT_TRUE(settings.create(fd::registry::Hive::LocalMachine,
                                std::string(NOemKit::c_lpszProductRegKey) + "\\Settings"));
    ASSERT_TRUE(settings.set_dword(CRVCommonFunctionTarget::kAllowDeviceCertificates, allowed ? 1 : 0));
    // Both passes write to the same log file. Remembering its length here lets the check below
    // read just the text of this pass; otherwise the second pass would find the setting's name
    // left by the first. The file must not shrink in between, or substr throws.
    const std::size_t log_start = fd::test::read_text(log_path).size();
    world.device().clear_requests();

    CRVDSJTFunctionTarget target;
    target.SetTargetID(id.c_str());
    CRVPropertyMapListOrStruct list(CRVPropertyMap::List, K::kJobTemplateList);
    list.append(entry("prototype").release());
    const auto status = run(target, "GetAllJobTemplate", &list);
    const std::string log = fd::test::read_text(log_path).substr(log_start);
    // The listing went to the HTTPS front either way.
    int served = 0;
    // Counts as in the first case: anonymous probes and 401 answers do not show that a
    // job-template request got through.
    for (const auto& r : world.device().requests())
      if (r.path.find("/Anonymous/") == std::string::npos && r.status != 401) ++served;
    if (allowed) {
      EXPECT_EQ(status, 0);
      ASSERT_EQ(list.count(), 1u);
      EXPECT_STREQ(text(list[0], K::kIdentifier).c_str(), "jt0001");
      EXPECT_GT(served, 0);
      // The hint about the setting belongs to the failure; a listing that works must not log it.
      EXPECT_EQ(log.find("AllowDeviceCertificates"), std::string::npos) << log;
    } else {
      EXPECT_NE(status, 0);
      EXPECT_EQ(served, 0);  // refused in the handshake: nothing reached the device
      EXPECT_NE(log.find("Error: the device was not reached over SSL"), std::string::npos) << log;
      EXPECT_NE(log.find("accepted only when the machine setting AllowDeviceCertificates is 1"), std::string::npos)
          << log;
    }
  }
}

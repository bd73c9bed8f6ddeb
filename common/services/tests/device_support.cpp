/*
 * Sets up a simulated managed device for a test and takes it down again. The constructor writes a
 * device type list into a fresh folder, starts an SNMP agent and a management-service simulator on
 * one address, and then opens the managers on that folder. AddTarget registers a target carrying
 * the simulator's account and port, and the setters read a stored target, change one field and
 * store it back. SeedSsl decides what the simulator reports about SSL, so it has to run before the
 * connection that asks. The destructor of Connection gives back whatever a connection attempt
 * produced, complete or not.
 */
#include "device_support.h"

#include <rvcommon/CRVCommonTarget.h>
#include <rvcommon/CRVCommonTargetMgr.h>
#include <rvcommon/CRVDeviceTypeMgr.h>
#include <rvcommon/CRVSettingsMgr.h>
#include <rvcommon/IRVTargetObserver.h>

#include <IKORRINiManagement.h>
#include <IPmdDevice.h>
#include <NVxmiParameter.h>
#include <pmmPlugHost.h>

#include <fd/devicesim.h>
#include <fd/testsupport.h>
#include <fd/testsupport/own_network.h>
#include <gtest/gtest.h>
#include <snmp_testpeer.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace rvdevice_test {

namespace {

// Every type supports all three protocols, so the types differ only in OID, name, version and
// reboot mode.
std::string DeviceType(const char* oid, const char* name, const char* civ, const char* reboot = "SNMPMode") {
  return std::string("<DeviceType><OID>") + oid + "</OID><Name>" + name +
         "</Name><IsSupportKorrin>true</IsSupportKorrin><IsSupportSNMP>true</IsSupportSNMP>"
         "<IsSupportHTTP>true</IsSupportHTTP><CIV>" + civ + "</CIV><RebootMode>" + reboot +
         "</RebootMode></DeviceType>";
}

// Null yields no text at all, while "" yields an attribute with an empty value; the SSL cases test
// a missing port and an empty port separately. The leading comma lets results be joined directly,
// and SeedSsl removes the first one.
std::string Attribute(const char* name, const char* value) {
  return value ? std::string(",{\"name\": \"") + name + "\", \"type\": \"string\", \"value\": " +
                     fd::test::json_string(value) + "}"
               : std::string();
}

}  // namespace

DeviceWorld::DeviceWorld(const std::string& host, bool tls, const std::string& data_file) : host_(host) {
  // Named after the running test (a benchmark has none).
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // The folder is named like DeviceAccess.EachFailureIsReported, so tests do not share one;
  // benchmarks all use "bench".
  const std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "bench";
  folder_ = (fs::path(RV_DEVICE_TEST_ROOT) / name).string();
  // Files left by an earlier run of the same test must not be there when the managers open the
  // folder.
  fs::remove_all(folder_);
  fs::create_directories(folder_ + "/Target/Device");
  // The type list has to be on disk before the device type manager below is created and
  // initialised.
  fd::test::write_text(folder_ + "/Target/Device/BLRVDeviceType.xml",
                       "<?xml version='1.0' encoding='utf-8' ?><DeviceTypeList>" +
                           DeviceType(kTypeV3, "Test Seven", "7.1") + DeviceType(kTypeV1, "Test Six", "6.3") +
                           DeviceType(kTypeOld, "Test Old", "6.1") +
                           DeviceType(kTypeSoapReboot, "Test Soap Reboot", "7.2", "SoapMode") + "</DeviceTypeList>");
  ::setenv("FLEETDESK_PLUGINDIR", RV_DEVICE_TEST_PLUGINS, 1);

  // The device: SNMP on the standard port of its address, the management
  // service on a free port of the same address.  Port 161 may be opened by
  // any user only in a network namespace of the test's own.
  if (info) {
    // This only records a failure; the constructor carries on and still tries to start the agent.
    EXPECT_TRUE(fd::test::inside_own_network_namespace())
        << name << " starts a device's SNMP agent on port 161: it begins with FD_TEST_IN_OWN_NETWORK_NAMESPACE()";
  }
  agent_ = std::make_unique<fd::test::SnmpAgent>(host_, 5, data_file, 161);
  device_ = std::make_unique<fd::test::DeviceSimulator>(fd::test::DeviceSimulatorOptions{.tls = tls, .host = host_});
  device_->add_user(kAccount, kPassword);

  const qvstd::CQVString path = folder_.c_str();
  types_ = CRVDeviceTypeMgr::GetDeviceTypeMgr(&path);
  // The observer is a member and the destructor deletes the managers in its body, so it outlives
  // them.
  targets_ = CRVCommonTargetMgr::GetTargetMgr(&path, &observer_);
  settings_ = CRVSettingsMgr::GetSettingsMgr(&path, &observer_, "");
  // Fatal ASSERT macros cannot be used in a constructor, so a failed manager is recorded and
  // construction goes on.
  EXPECT_EQ(types_->GetInitializeState(), NRVResult::kSuccess);
  EXPECT_EQ(targets_->GetInitializeState(), NRVResult::kSuccess);
}

// The managers go in reverse order of creation, while the simulator and agent still run. The
// plug-in variable is then unset, not put back to a value it had before the world was made.
DeviceWorld::~DeviceWorld() {
  delete settings_;
  delete targets_;
  delete types_;
  device_.reset();
  agent_.reset();
  ::unsetenv("FLEETDESK_PLUGINDIR");
}

// An empty address means the world's own host. A target at another address still gets this
// simulator's port.
std::string DeviceWorld::AddTarget(const char* device_type, bool v3, const std::string& address) {
  CRVCommonTarget target;
  EXPECT_EQ(targets_->AddTarget(CRVCommonTarget::kDevice, device_type, (address.empty() ? host_ : address).c_str(),
                                target),
            NRVResult::kSuccess);
  target.SetAccountName(kAccount);
  target.SetPassword(kPassword);
  target.SetKorrinPort(static_cast<unsigned int>(device_->port()));
  target.SetCommunity("public");
  target.SetWriteCommunity(fd::test::kOtherCommunity);
  // The mode follows the argument and is not checked against the device type. The downgrade case
  // depends on this: it adds a kTypeOld target with v3 set.
  if (v3) {
    target.SetSNMPMode(CRVSNMPContext::SNMPV3);
    target.SetSecurityName(fd::test::kV3User);
    target.SetSecurityLevel(NPmsSnmpPacket::AuthPriv);
    target.SetAuthProtocol(NPmsSnmpPacket::SHA1);
    target.SetAuthPassword(fd::test::kV3AuthPass);
    target.SetPrivProtocol(NPmsSnmpPacket::AES128);
    target.SetPrivPassword(fd::test::kV3PrivPass);
  } else {
    target.SetSNMPMode(CRVSNMPContext::SNMPV1);
  }
  // AddTarget has already registered the target; this second step stores the account, port and
  // SNMP fields set since.
  EXPECT_EQ(targets_->SetTarget(target, 1), NRVResult::kSuccess);
  return target.GetTargetID().c_str();
}

void DeviceWorld::DeleteTarget(const std::string& id) {
  EXPECT_EQ(targets_->DeleteTarget(id.c_str()), NRVResult::kSuccess);
}

// With an unknown ID the ASSERT leaves only this function: nothing is stored and the calling test
// runs on.
void DeviceWorld::SetAuthPassword(const std::string& id, const char* pass_phrase) {
  CRVCommonTarget target;
  ASSERT_EQ(targets_->GetTargetByID(id.c_str(), target), NRVResult::kSuccess);
  target.SetAuthPassword(pass_phrase);
  EXPECT_EQ(targets_->SetTarget(target, 1), NRVResult::kSuccess);
}

void DeviceWorld::SetWriteCommunity(const std::string& id, const char* community) {
  CRVCommonTarget target;
  ASSERT_EQ(targets_->GetTargetByID(id.c_str(), target), NRVResult::kSuccess);
  target.SetWriteCommunity(community);
  EXPECT_EQ(targets_->SetTarget(target, 1), NRVResult::kSuccess);
}

void DeviceWorld::SeedSsl(const char* status, const char* key_type, const char* port) {
  std::string attributes =
      Attribute("SSLStatus", status) + Attribute("SSLKeyType", key_type) + Attribute("SSLPort", port);
  // Drops the comma before the first attribute present. With a null status and key type and port
  // "443", only the SSLPort entry remains; with all three null the list is empty.
  if (!attributes.empty()) attributes.erase(0, 1);
  device_->seed(R"({"StatusConfig": {"objects": [{"name": "urn:tarnwelby:names:vxm:1.0:management:root", )"
                R"("attributes": [)" + attributes +
                R"(]}, {"name": "urn:tarnwelby:names:vxm:1.0:management:AccountConfiguration", )"
                R"("attributes": [{"name": "TallyonMode", "type": "string", "value": "off"}]}]}})");
}

// A failed connection may leave some pointers null: a silent device yields a manager but no
// parameter, so each is tested by itself. The manager goes last, after the objects obtained along
// with it.
Connection::~Connection() {
  if (parameter) parameter->release();
  if (factory) factory->destroy();
  if (device) device->destroy();
  if (manager) manager->destroy();
}

}  // namespace rvdevice_test

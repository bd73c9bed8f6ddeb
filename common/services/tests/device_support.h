// A managed device for tests of function targets: the target, device-type
// and settings managers over a data folder of the test's own, an snmpd
// agent on the device's loopback address (port 161), and the device
// simulator serving the device's management service on the same address.
//
// The device plug-in folder (FLEETDESK_PLUGINDIR) holds the generic
// standard-MIB plug-in with the management-service add-on beside it; the
// share folder (FLEETDESK_SHAREDIR, set by the test program's environment:
// see RV_DEVICE_TEST_SHARE in CMakeLists.txt) holds the add-on's model
// table, which serves the generic plug-in's model.
//
// A test with a device world runs in a network namespace of its own, where
// the agent may open port 161 whoever runs the test:
//
//   FD_TEST_IN_OWN_NETWORK_NAMESPACE();
//   rvdevice_test::DeviceWorld world("127.0.0.231");
//   std::string id = world.AddTarget(rvdevice_test::kTypeV1);
//   rvdevice_test::TestFunctionTarget target(id);
//   rvdevice_test::Connection c;
//   ASSERT_EQ(target.ConnectDevice(c.device, c.manager, c.factory, c.parameter), 0);
//   ... c.factory->create_jobtemplate_management(c.parameter, nullptr) ...
//
// The managers are one per process: a test makes one world at a time.
#pragma once

#include <rvcommon/CRVCommonFunctionTarget.h>
#include <rvcommon/IRVTargetObserver.h>

#include <memory>
#include <string>

class CRVCommonTargetMgr;
class CRVDeviceTypeMgr;
class CRVSettingsMgr;

namespace fd::test {
class DeviceSimulator;
class SnmpAgent;
}  // namespace fd::test

namespace rvdevice_test {

// Device types of the world.  The agent's sysObjectID is kTypeV3 itself.
inline constexpr const char* kTypeV3 = "1.3.6.1.4.1.8072.3.2.10";  // version 7.1: SNMPv3 possible
inline constexpr const char* kTypeV1 = "test-v1";                    // version 6.3: encryption, no SNMPv3
inline constexpr const char* kTypeOld = "test-old";                  // version 6.1: neither
inline constexpr const char* kTypeSoapReboot = "test-soap-reboot";   // version 7.2, reboots through the service

// The management account the simulator accepts and the targets carry.
inline constexpr const char* kAccount = "admin";
inline constexpr const char* kPassword = "Adm1n-pass";

// Answers every question of the target manager with "no".
class QuietObserver : public IRVTargetObserver {
 public:
  ~QuietObserver() override = default;
  int NotifyTargetChanged(const CRVCommonTarget&, const CRVCommonTarget&, int) override { return 0; }
  int NotifyNameStyleChanged() override { return 0; }
  int SelectUpgradeDeviceType(const qvstd::CQVString&, const qvstd::CQVString&, EUpgradeType,
                              qvstd::CQVString&) override {
    return -19;
  }
};

class DeviceWorld {
 public:
  // The device at HOST (a 127.0.0.x address of the test's own); TLS adds
  // the simulator's HTTPS fronts; DATA_FILE scripts the agent (see
  // snmp_testpeer.h).
  explicit DeviceWorld(const std::string& host, bool tls = false, const std::string& data_file = {});
  ~DeviceWorld();
  DeviceWorld(const DeviceWorld&) = delete;
  DeviceWorld& operator=(const DeviceWorld&) = delete;

  // A managed target of DEVICE_TYPE at the device's address (or ADDRESS),
  // with the account above, the agent's communities, its SNMPv3 user in
  // SNMPv3 mode when V3, and the simulator's port as management port.
  std::string AddTarget(const char* device_type, bool v3 = false, const std::string& address = {});
  void DeleteTarget(const std::string& id);
  void SetAuthPassword(const std::string& id, const char* pass_phrase);
  void SetWriteCommunity(const std::string& id, const char* community);
  // What the device answers for its SSL attributes (a null value leaves
  // that attribute out); its account configuration answers "TallyonMode".
  void SeedSsl(const char* status, const char* key_type, const char* port);

  fd::test::DeviceSimulator& device() { return *device_; }
  fd::test::SnmpAgent& agent() { return *agent_; }
  const std::string& host() const { return host_; }
  const std::string& folder() const { return folder_; }

 private:
  std::string host_;
  std::string folder_;
  QuietObserver observer_;
  std::unique_ptr<fd::test::SnmpAgent> agent_;
  std::unique_ptr<fd::test::DeviceSimulator> device_;
  CRVDeviceTypeMgr* types_ = nullptr;
  CRVCommonTargetMgr* targets_ = nullptr;
  CRVSettingsMgr* settings_ = nullptr;
};

class TestFunctionTarget : public CRVCommonFunctionTarget {
 public:
  explicit TestFunctionTarget(const std::string& id) { SetTargetID(id.c_str()); }
  const char* GetTargetFunctionName() override { return "TestFunctionTarget"; }
  using CRVCommonFunctionTarget::DeviceRebootBySOAP;
};

// What ConnectDevice hands out, released when the object goes.
struct Connection {
  Connection() = default;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();
  IPmdDevice* device = nullptr;
  IPmmPluginManager* manager = nullptr;
  IKORRINiManagement* factory = nullptr;
  NVxmi::ISoapParameter* parameter = nullptr;
};

}  // namespace rvdevice_test

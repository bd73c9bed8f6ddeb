// The device access of function targets against a real snmpd and the device
// simulator on the device's own loopback address: the device object over
// SNMP v1 and v3, the connection to the management service with the SSL
// the device reports, the device's type and the failures on the way.
#include "device_support.h"
#include "log_tail.h"
#include "netns_agents.h"

#include <rvcommon/CRVDeviceTypeMgr.h>

#include <IKORRINiManagement.h>
#include <IPmdDevice.h>
#include <NVxmiParameter.h>
#include <NVxmiStatusConfig.h>
#include <OemKit.h>
#include <fd/devicesim.h>
#include <fd/registry.h>
#include <fd/testsupport.h>
#include <fd/testsupport/own_network.h>
#include <gtest/gtest.h>
#include <pmmPlugHost.h>
#include <snmp_testpeer.h>

#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using rvdevice_test::Connection;
using rvdevice_test::DeviceWorld;
using rvdevice_test::TestFunctionTarget;

// The tests' device addresses.  Each test runs in a network namespace of its
// own, where its device's agent may listen on port 161 of its address.
constexpr const char* kSslHost = "127.0.0.230";
constexpr const char* kSnmpHost = "127.0.0.234";
constexpr const char* kFailureHost = "127.0.0.235";
// The type test's world; its simulated devices are on 127.0.2.2-4.
constexpr const char* kTypeHost = "127.0.2.1";
// Nothing listens here: a silent device.
constexpr const char* kSilentHost = "127.0.0.239";

bool PeersMissing(std::string* why) { return !fd::test::snmp_peer_available(why); }

// Lets or forbids device-made certificates for this machine.
void AllowDeviceCertificates(bool allow) {
  fd::registry::Key key;
  ASSERT_TRUE(key.create(fd::registry::Hive::LocalMachine, std::string(NOemKit::c_lpszProductRegKey) + "\\Settings"));
  ASSERT_TRUE(key.set_dword(CRVCommonFunctionTarget::kAllowDeviceCertificates, allow ? 1 : 0));
}

// The status-configuration requests that reached the device.
std::vector<fd::test::DeviceRequest> SslQueries(fd::test::DeviceSimulator& device) {
  std::vector<fd::test::DeviceRequest> found;
  for (const auto& r : device.requests())
    if (r.path.find("StatusConfig") != std::string::npos) found.push_back(r);
  return found;
}

TEST(DeviceAccess, ConnectsWithTheSslTheDeviceReports) {
  FD_TEST_IN_OWN_NETWORK_NAMESPACE();
  std::string why;
  if (PeersMissing(&why)) GTEST_SKIP() << why;
  // The cases below switch AllowDeviceCertificates, which the cases of this
  // program beside this one read: they switch it in settings of their own.
  fd::test::OwnSettingsFolder machine("FLEETDESK_ETC");
  DeviceWorld world(kSslHost);
  const std::string id = world.AddTarget(rvdevice_test::kTypeV1);
  const unsigned short plain = static_cast<unsigned short>(world.device().port());

  struct Case {
    const char* what;
    const char* status;
    const char* key_type;
    const char* port;
    bool allow_device_certificates;
    int rc;
    unsigned short port_after;  // 0xFFFF: the plain port
    bool ssl;
    long security_option;
  } cases[] = {
      {"no SSL", "unavailable", "Imported", "443", false, 0, 0xFFFF, false, 0},
      {"SSL with an imported certificate", "available", "Imported", "8443", false, 0, 8443, true, 0},
      {"SSL without a port", "available", nullptr, nullptr, false, 0, 0, true, 0},
      {"SSL with an empty port", "available", nullptr, "", false, 0, 0, true, 0},
      {"device-made certificate, not allowed", "available", "createdSelfSigned", "443", false, 0, 443, true, 0},
      {"device-made certificate, allowed", "available", "createdSelfSigned", "443", true, 0, 443, true, 7},
      {"port above 65535", "available", "Imported", "70000", false, -61, 0, false, 0},
      {"negative port", "available", "Imported", "-1", false, -61, 0, false, 0},
      {"port not a number", "available", "Imported", "44x", false, -61, 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AllowDeviceCertificates(c.allow_device_certificates);
    world.device().clear_requests();
    world.SeedSsl(c.status, c.key_type, c.port);
    TestFunctionTarget target(id);
    Connection connection;
    ASSERT_EQ(target.ConnectDevice(connection.device, connection.manager, connection.factory, connection.parameter),
              c.rc);
    EXPECT_NE(connection.device, nullptr);
    EXPECT_NE(connection.manager, nullptr);
    EXPECT_NE(connection.factory, nullptr);
    ASSERT_NE(connection.parameter, nullptr);
    // The probe asked once, anonymously, over plain HTTP on the target's port.
    const auto queries = SslQueries(world.device());
    ASSERT_EQ(queries.size(), 1u);
    EXPECT_FALSE(queries[0].has_header("Authorization"));
    EXPECT_NE(queries[0].body.find("SSLPort"), std::string::npos);
    if (c.rc != 0) continue;
    NVxmi::ISoapParameter* p = connection.parameter;
    EXPECT_STREQ(p->get_auth_user(), rvdevice_test::kAccount);
    EXPECT_STREQ(p->get_auth_password(), rvdevice_test::kPassword);
    EXPECT_TRUE(p->get_encryption());  // a device of 6.2 or later
    EXPECT_EQ(p->get_port(), c.port_after == 0xFFFF ? plain : c.port_after);
    EXPECT_EQ(p->get_use_ssl(), c.ssl);
    EXPECT_EQ(p->get_security_option(), c.security_option);
  }
  AllowDeviceCertificates(false);

  // The parameter reaches the device's management service with the
  // target's account.
  world.SeedSsl("unavailable", nullptr, nullptr);
  TestFunctionTarget target(id);
  Connection connection;
  ASSERT_EQ(target.ConnectDevice(connection.device, connection.manager, connection.factory, connection.parameter), 0);
  world.device().clear_requests();
  NVxmi::IStatusConfigManagement* config =
      connection.factory->create_status_config_management(connection.parameter, nullptr);
  ASSERT_NE(config, nullptr);
  long rc = 0;
  NVxmi::IStatusObject* object = config->create_object(&rc);
  IPmcPtrList<NVxmi::IStatusAttribute>* attributes = nullptr;
  IPmcPtrList<NVxmi::IStatusObject>* objects = nullptr;
  NVxmi::IFault* fault = nullptr;
  EXPECT_EQ(config->get_description(object, &attributes, &objects, &fault), 0);
  if (attributes) attributes->release();
  if (objects) objects->release();
  if (fault) fault->release();
  object->release();
  config->release();
  // (the client may first ask without credentials and be refused)
  const auto requests = world.device().requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.back().status, 200);
  EXPECT_NE(requests.back().header("Authorization"), "");
}

TEST(DeviceAccess, DeviceObjectOverSnmpV1AndV3) {
  FD_TEST_IN_OWN_NETWORK_NAMESPACE();
  std::string why;
  if (PeersMissing(&why)) GTEST_SKIP() << why;
  DeviceWorld world(kSnmpHost);
  world.SeedSsl("unavailable", nullptr, nullptr);

  struct Case {
    const char* what;
    const char* device_type;
    bool v3;
    bool downgrade_warned;
  } cases[] = {
      {"SNMPv1 target", rvdevice_test::kTypeV1, false, false},
      {"SNMPv3 target of a type with SNMPv3", rvdevice_test::kTypeV3, true, false},
      {"SNMPv3 target of a type without SNMPv3", rvdevice_test::kTypeOld, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string id = world.AddTarget(c.device_type, c.v3);
    LogTail log;
    TestFunctionTarget target(id);
    Connection connection;
    ASSERT_EQ(target.GetDeviceObject(connection.device, connection.manager), 0);
    ASSERT_NE(connection.device, nullptr);
    // Its type reads over the same credentials.
    qvstd::CQVString oid;
    EXPECT_EQ(target.GetTypeOIDFromDevice("ignored", oid), 0);
    EXPECT_EQ(oid, rvdevice_test::kTypeV3);
    // Only this case's records count: another case of this program (the
    // reboot over SNMPv3) may connect over SNMPv3 at the same time.
    EXPECT_EQ(log.has_own("SNMPV3 device connect end."), c.v3 && !c.downgrade_warned);
    EXPECT_EQ(log.has_own("SNMPv3 not supported by device type, SNMPv1 used:" + id + " " + c.device_type),
              c.downgrade_warned);
    for (const char* secret : {fd::test::kOtherCommunity, fd::test::kV3AuthPass, fd::test::kV3PrivPass})
      EXPECT_FALSE(log.has(secret)) << secret;
    world.DeleteTarget(id);
  }
}

// The device's type is the known type its sysObjectID names, else the
// nearest known ancestor by whole arcs, else the unknown type.
TEST(DeviceAccess, TypeOfTheDeviceFromItsSysObjectId) {
  FD_TEST_IN_OWN_NETWORK_NAMESPACE();
  std::string why;
  if (PeersMissing(&why)) GTEST_SKIP() << why;
  if (fd::test::find_program("snmpsimd").empty()) GTEST_SKIP() << "snmpsim is not installed";
  DeviceWorld world(kTypeHost);
  world.SeedSsl("unavailable", nullptr, nullptr);
  const std::string known = rvdevice_test::kTypeV3;
  struct Case {
    const char* what;
    const char* host;
    std::string sys_object_id;
    std::string type;
  } cases[] = {
      {"a known type", "127.0.2.2", known, known},
      {"a parent type only", "127.0.2.3", known + ".5.1", known},
      // Shares the known type's text but not its arcs.
      {"no known type", "127.0.2.4", known + "0", CRVDeviceTypeMgr::m_strDefaultOID.c_str()},
  };
  // snmpsim answering community "public" on port 161 of each case's address
  // with the case's sysObjectID.
  std::vector<fd::test::netns::Device> hosts;
  for (const Case& c : cases) hosts.push_back({c.host, c.sys_object_id, "sim", "", ""});
  fd::test::netns::SimAgents devices(hosts, "public", 161,
                                     {.records = "1.3.6.1.2.1.1.2.0|6|@SYSOBJECTID@\n1.3.6.1.2.1.1.5.0|4|@NAME@\n"});
  ASSERT_TRUE(devices.ready()) << devices.why();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string id = world.AddTarget(rvdevice_test::kTypeV1, false, c.host);
    TestFunctionTarget target(id);
    qvstd::CQVString oid = "before";
    ASSERT_EQ(target.GetTypeOIDFromDevice("ignored", oid), 0);
    EXPECT_EQ(std::string(oid.c_str()), c.type);
    world.DeleteTarget(id);
  }
}

TEST(DeviceAccess, EachFailureIsReported) {
  FD_TEST_IN_OWN_NETWORK_NAMESPACE();
  std::string why;
  if (PeersMissing(&why)) GTEST_SKIP() << why;
  DeviceWorld world(kFailureHost);
  world.SeedSsl("available", "Imported", "443");

  // No managed target: nothing is made.
  {
    TestFunctionTarget target("D-unknown");
    Connection connection;
    EXPECT_EQ(target.ConnectDevice(connection.device, connection.manager, connection.factory, connection.parameter),
              -1);
    EXPECT_EQ(connection.manager, nullptr);
    qvstd::CQVString oid;
    EXPECT_EQ(target.GetTypeOIDFromDevice("", oid), -1);
    EXPECT_EQ(target.GetCIV(), CRVDMPVersion("0"));
  }

  const std::string unresolvable = std::string(64, 'a') + ".invalid";
  struct Case {
    const char* what;
    const char* address;  // null: the device's
    bool v3;
    const char* wrong_pass_phrase;
    bool scripted_fault;
    bool dropped;
  } cases[] = {
      {"a name that cannot resolve", unresolvable.c_str(), false, nullptr, false, false},
      {"a silent device", kSilentHost, false, nullptr, false, false},
      {"a refused SNMPv3 user", nullptr, true, "wrong-phrase-0", false, false},
      {"a SOAP fault to the probe", nullptr, false, nullptr, true, false},
      {"a connection dropped by the device", nullptr, false, nullptr, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string id =
        world.AddTarget(c.v3 ? rvdevice_test::kTypeV3 : rvdevice_test::kTypeV1, c.v3, c.address ? c.address : "");
    if (c.wrong_pass_phrase) world.SetAuthPassword(id, c.wrong_pass_phrase);
    if (c.scripted_fault)
      world.device().answer_next(fd::test::DeviceAnswer::fault12("Receiver", "mgt:ResourceLocked", "busy"));
    if (c.dropped) world.device().answer_next(fd::test::DeviceAnswer::drop());
    TestFunctionTarget target(id);
    Connection connection;
    EXPECT_EQ(target.ConnectDevice(connection.device, connection.manager, connection.factory, connection.parameter),
              -61);
    // What was made before the failure is the caller's to release.
    EXPECT_NE(connection.manager, nullptr);
    EXPECT_EQ(connection.parameter != nullptr, c.scripted_fault || c.dropped);
    world.DeleteTarget(id);
  }
}

TEST(DeviceAccess, AddressKinds) {
  struct Case {
    const char* address;
    int usable;
    const char* ip;
    IRVFunctionTarget::EConnectionType type;
  } cases[] = {
      {"192.0.2.7", 1, "192.0.2.7", IRVFunctionTarget::kConnectIP},
      {"fe80::1", 1, "fe80::1", IRVFunctionTarget::kConnectIPX},  // a colon after the first character
      {"printer:8080", 1, "printer:8080", IRVFunctionTarget::kConnectIPX},
      {"localhost", 1, "127.0.0.1", IRVFunctionTarget::kConnectIP},
      {":localhost", 0, "", IRVFunctionTarget::kConnectIP},  // a name with a leading colon
      {"", 0, "", IRVFunctionTarget::kConnectIP},
  };
  TestFunctionTarget target("D-any");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    mfcstd::CString ip;
    IRVFunctionTarget::EConnectionType type = IRVFunctionTarget::kConnectIP;
    ASSERT_EQ(target.GetIPAddress(mfcstd::CString(c.address), ip, type), c.usable);
    if (!c.usable) continue;
    if (std::string(c.address) == "localhost")
      EXPECT_TRUE(std::string(ip.GetString()) == "127.0.0.1" || std::string(ip.GetString()) == "::1");
    else
      EXPECT_STREQ(ip.GetString(), c.ip);
    EXPECT_EQ(type, c.type);
  }
}

}  // namespace

// Reboot of a device over SNMP and through its management service, and the
// SSL probes, against snmpd and the device simulator.
#include "device_support.h"

#include <IKORRINiManagement.h>
#include <NVxmiParameter.h>
#include <fd/devicesim.h>
#include <fd/testsupport.h>
#include <fd/testsupport/own_network.h>
#include <gtest/gtest.h>
#include <snmp_testpeer.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

using rvdevice_test::Connection;
using rvdevice_test::DeviceWorld;
using rvdevice_test::TestFunctionTarget;

// A device address per test (see device_test.cpp).
constexpr const char* kSnmpRebootHost = "127.0.0.231";
constexpr const char* kSoapRebootHost = "127.0.0.232";
constexpr const char* kSoapStepsHost = "127.0.2.5";
constexpr const char* kSslHost = "127.0.0.236";
constexpr const char* kNobody = "127.0.0.238";

bool Skip(std::string* why) { return !fd::test::snmp_peer_available(why); }

// A data file in which the device's general reset (catalogue 1002, row 1)
// can be set.
std::string ResetDataFile(const fd::test::TempDir& dir) {
  const std::string file = dir.file("reset.data");
  fd::test::write_text(file, "1002.1|2|3\n");
  return file;
}

TEST(Reboot, OverSnmpWithTheRightCommunity) {
  FD_TEST_IN_OWN_NETWORK_NAMESPACE();
  std::string why;
  if (Skip(&why)) GTEST_SKIP() << why;
  fd::test::TempDir dir("fdreboot");
  DeviceWorld world(kSnmpRebootHost, false, ResetDataFile(dir));
  // The target's own write community.
  std::string id = world.AddTarget(rvdevice_test::kTypeV3);
  EXPECT_EQ(TestFunctionTarget(id).DeviceReboot(nullptr), IRVFunctionTarget::kSuccess);
  auto sets = world.agent().typed_sets();
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets[0], "1002.1 integer 5");
  world.DeleteTarget(id);

  // Without one: the caller's community.
  id = world.AddTarget(rvdevice_test::kTypeV3);
  world.SetWriteCommunity(id, "");
  const qvstd::CQVString given = fd::test::kOtherCommunity;
  EXPECT_EQ(TestFunctionTarget(id).DeviceReboot(&given), IRVFunctionTarget::kSuccess);
  EXPECT_EQ(world.agent().typed_sets().size(), 2u);

  // A device type nobody knows: nothing is sent.
  const std::string unknown = world.AddTarget("unknown-type", false, kNobody);
  EXPECT_EQ(TestFunctionTarget(unknown).DeviceReboot(&given), IRVFunctionTarget::kRebootFailed);
  EXPECT_EQ(world.agent().typed_sets().size(), 2u);
}

TEST(Reboot, ThroughTheManagementService) {
  FD_TEST_IN_OWN_NETWORK_NAMESPACE();
  std::string why;
  if (Skip(&why)) GTEST_SKIP() << why;
  DeviceWorld world(kSoapRebootHost);
  world.SeedSsl("unavailable", nullptr, nullptr);
  // A device type that reboots through its management service, reached
  // over SNMPv3 as its target says.
  const std::string id = world.AddTarget(rvdevice_test::kTypeSoapReboot, true);
  world.device().clear_requests();
  EXPECT_EQ(TestFunctionTarget(id).DeviceReboot(nullptr), IRVFunctionTarget::kSuccess);
  EXPECT_EQ(world.device().value("ServiceState.operations.0.state"), "\"reboot\"");
  EXPECT_EQ(world.device().value("ServiceState.operations.0.wait_seconds"), "2");
  const auto requests = world.device().requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_NE(requests.back().header("Authorization"), "");

  // A fault to the operation, a probe that fails.
  world.device().answer_next(fd::test::DeviceAnswer::fault12("Receiver", "mgt:ResourceLocked", "busy"));
  EXPECT_EQ(TestFunctionTarget(id).DeviceReboot(nullptr), IRVFunctionTarget::kRebootFailed);
  world.device().answer_next(fd::test::DeviceAnswer::drop());
  EXPECT_EQ(TestFunctionTarget(id).DeviceReboot(nullptr), IRVFunctionTarget::kRebootFailed);
  EXPECT_EQ(world.device().value("ServiceState.operations.1.state"), "");
}

// The management-service reboot tells the step that failed: the address,
// the device, the SSL probe or the reboot itself.
TEST(Reboot, ManagementServiceStatusNamesTheFailingStep) {
  FD_TEST_IN_OWN_NETWORK_NAMESPACE();
  std::string why;
  if (Skip(&why)) GTEST_SKIP() << why;
  DeviceWorld world(kSoapStepsHost);
  world.SeedSsl("unavailable", nullptr, nullptr);
  const std::string label(64, 'a');
  struct Case {
    const char* what;
    std::string address;  // empty: the device's
    std::vector<fd::test::DeviceAnswer> answers;
    IRVFunctionTarget::EFunctionStatus status;
  } cases[] = {
      {"the device reboots", {}, {}, IRVFunctionTarget::kSuccess},
      {"a name that cannot resolve", label + ".invalid", {}, IRVFunctionTarget::kInvalidAddress},
      // Taken as it stands, then refused by the network address (no query
      // leaves: the text is no DNS name).
      {"an address the network layer refuses", label + ":1", {}, IRVFunctionTarget::kRebootFailed},
      {"a silent device", kNobody, {}, IRVFunctionTarget::kConnectFailed},
      {"the SSL probe dropped", {}, {fd::test::DeviceAnswer::drop()}, IRVFunctionTarget::kSSLModeFailed},
      {"a fault to the reboot",
       {},
       {fd::test::DeviceAnswer::delay(std::chrono::milliseconds(0)),
        fd::test::DeviceAnswer::fault12("Receiver", "mgt:ResourceLocked", "busy")},
       IRVFunctionTarget::kRebootFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string id = world.AddTarget(rvdevice_test::kTypeSoapReboot, false, c.address);
    for (const auto& answer : c.answers) world.device().answer_next(answer);
    EXPECT_EQ(TestFunctionTarget(id).DeviceRebootBySOAP(), c.status);
    EXPECT_EQ(world.device().pending_answers(), 0);
    world.DeleteTarget(id);
  }
  // Only the first case reached the reboot.
  EXPECT_EQ(world.device().value("ServiceState.operations.0.state"), "\"reboot\"");
  EXPECT_EQ(world.device().value("ServiceState.operations.1.state"), "");
}

TEST(SslProbes, StatusAndSwitch) {
  FD_TEST_IN_OWN_NETWORK_NAMESPACE();
  std::string why;
  if (Skip(&why)) GTEST_SKIP() << why;
  DeviceWorld world(kSslHost, true);
  using C = fd::test::DeviceSimulator::Certificate;
  const unsigned short https = static_cast<unsigned short>(world.device().tls_port(C::Trusted));
  const unsigned short plain = static_cast<unsigned short>(world.device().port());
  world.SeedSsl("unavailable", "createdSelfSigned", std::to_string(https).c_str());
  const std::string id = world.AddTarget(rvdevice_test::kTypeV1);
  TestFunctionTarget target(id);
  Connection c;
  ASSERT_EQ(target.ConnectDevice(c.device, c.manager, c.factory, c.parameter), 0);

  // The status reads the port even when SSL is off, and leaves the
  // parameter alone.
  bool ssl = true;
  unsigned short port = 0;
  EXPECT_EQ(CRVCommonFunctionTarget::GetDevSSLStatus(c.factory, c.parameter, ssl, port), IRVFunctionTarget::kSuccess);
  EXPECT_FALSE(ssl);
  EXPECT_EQ(port, https);
  EXPECT_EQ(c.parameter->get_port(), plain);
  EXPECT_FALSE(c.parameter->get_use_ssl());
  EXPECT_EQ(c.parameter->get_security_option(), 0);
  EXPECT_EQ(CRVCommonFunctionTarget::GetDevSSLStatus(nullptr, c.parameter, ssl, port),
            IRVFunctionTarget::kInvalidArgument);
  world.SeedSsl("available", nullptr, "65536");
  EXPECT_EQ(CRVCommonFunctionTarget::GetDevSSLStatus(c.factory, c.parameter, ssl, port), IRVFunctionTarget::kError);

  // A port that does not speak SSL: the parameter stays as it was.
  EXPECT_EQ(CRVCommonFunctionTarget::SetSSLConnMode(c.factory, c.parameter, plain), IRVFunctionTarget::kError);
  EXPECT_EQ(c.parameter->get_port(), plain);
  EXPECT_FALSE(c.parameter->get_use_ssl());
  // The HTTPS front: the switch stays.
  EXPECT_EQ(CRVCommonFunctionTarget::SetSSLConnMode(c.factory, c.parameter, https), IRVFunctionTarget::kSuccess);
  EXPECT_EQ(c.parameter->get_port(), https);
  EXPECT_TRUE(c.parameter->get_use_ssl());
  EXPECT_EQ(CRVCommonFunctionTarget::SetSSLConnMode(c.factory, nullptr, https), IRVFunctionTarget::kInvalidArgument);
}

}  // namespace

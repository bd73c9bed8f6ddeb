// ConnectDevice end to end against the bare libraries doing the same
// network work: a net-snmp GET of sysObjectID and a libcurl POST of the
// SSL probe the connection sends, on the same peers in the same run.
#include "bare_post.h"
#include "device_support.h"

#include <IKORRINiManagement.h>
#include <IPmdDevice.h>
#include <fd/devicesim.h>
#include <snmp_testpeer.h>

#include <benchmark/benchmark.h>
#include <fd/testsupport/own_network.h>
#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr const char* kHost = "127.0.0.233";

struct Peers {
  Peers() {
    ::setenv("FLEETDESK_SHAREDIR", RV_DEVICE_TEST_SHARE, 1);
    world = std::make_unique<rvdevice_test::DeviceWorld>(kHost);
    world->SeedSsl("unavailable", "Imported", "443");
    id = world->AddTarget(rvdevice_test::kTypeV1);
    // The probe as the connection sends it.
    rvdevice_test::TestFunctionTarget target(id);
    rvdevice_test::Connection c;
    world->device().clear_requests();
    ok = target.ConnectDevice(c.device, c.manager, c.factory, c.parameter) == 0;
    for (const auto& r : world->device().requests()) {
      if (r.path.find("StatusConfig") == std::string::npos) continue;
      probe_path = r.path;
      probe_action = r.header("SOAPAction");
      probe_body = r.body;
    }
  }
  std::unique_ptr<rvdevice_test::DeviceWorld> world;
  std::string id, probe_path, probe_action, probe_body;
  bool ok = false;
};

Peers& peers() {
  static Peers p;
  return p;
}

void BM_ConnectDevice(benchmark::State& state) {
  Peers& p = peers();
  if (!p.ok) {
    state.SkipWithError("ConnectDevice failed");
    return;
  }
  for (auto _ : state) {
    rvdevice_test::TestFunctionTarget target(p.id);
    rvdevice_test::Connection c;
    if (target.ConnectDevice(c.device, c.manager, c.factory, c.parameter) != 0) {
      state.SkipWithError("ConnectDevice failed");
      return;
    }
  }
}
BENCHMARK(BM_ConnectDevice)->Unit(benchmark::kMillisecond);

// The SNMP half alone: plug-in manager and device object.
void BM_GetDeviceObject(benchmark::State& state) {
  Peers& p = peers();
  for (auto _ : state) {
    rvdevice_test::TestFunctionTarget target(p.id);
    rvdevice_test::Connection c;
    if (target.GetDeviceObject(c.device, c.manager) != 0) {
      state.SkipWithError("GetDeviceObject failed");
      return;
    }
  }
}
BENCHMARK(BM_GetDeviceObject)->Unit(benchmark::kMillisecond);

// The device object and its management factory (the add-on asks the
// device's model).
void BM_DeviceAndFactory(benchmark::State& state) {
  Peers& p = peers();
  for (auto _ : state) {
    rvdevice_test::TestFunctionTarget target(p.id);
    rvdevice_test::Connection c;
    void* made = nullptr;
    if (target.GetDeviceObject(c.device, c.manager) != 0 ||
        c.device->create_interface(NKORRINiAddOn::kManagementId, &made) != 0) {
      state.SkipWithError("no factory");
      return;
    }
    c.factory = static_cast<IKORRINiManagement*>(made);
  }
}
BENCHMARK(BM_DeviceAndFactory)->Unit(benchmark::kMillisecond);

void BM_BareSnmpGetAndPost(benchmark::State& state) {
  Peers& p = peers();
  if (!p.ok || p.probe_body.empty()) {
    state.SkipWithError("no probe recorded");
    return;
  }
  init_snmp("connect_bench");
  const std::string url = p.world->device().url(p.probe_path);
  oid sys_object_id[] = {1, 3, 6, 1, 2, 1, 1, 2, 0};
  for (auto _ : state) {
    netsnmp_session setup;
    snmp_sess_init(&setup);
    std::string name = std::string("udp:") + kHost + ":161";
    setup.peername = name.data();
    setup.version = SNMP_VERSION_1;
    std::string community = "public";
    setup.community = reinterpret_cast<u_char*>(community.data());
    setup.community_len = community.size();
    void* session = snmp_sess_open(&setup);
    netsnmp_pdu* pdu = snmp_pdu_create(SNMP_MSG_GET);
    snmp_add_null_var(pdu, sys_object_id, std::size(sys_object_id));
    netsnmp_pdu* reply = nullptr;
    const bool got = session && snmp_sess_synch_response(session, pdu, &reply) == STAT_SUCCESS && reply &&
                     reply->errstat == 0;
    if (reply) snmp_free_pdu(reply);
    if (session) snmp_sess_close(session);
    std::string answer;
    if (!got || !bench_mgmt::post_like_client(url, p.probe_action, p.probe_body, answer)) {
      state.SkipWithError("bare request failed");
      return;
    }
    benchmark::DoNotOptimize(answer);
  }
}
BENCHMARK(BM_BareSnmpGetAndPost)->Unit(benchmark::kMillisecond);

}  // namespace
// The device's SNMP agent listens on port 161, which only root may open:
// the benchmark runs in a network namespace of its own, where it may.
int main(int argc, char** argv) {
  int status = 0;
  if (fd::test::rerun_main_in_own_network_namespace(argc, argv, "the connect benchmark", &status)) return status;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

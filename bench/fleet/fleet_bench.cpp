// Reading the attributes of a fleet of 1 000 simulated devices (127.0.1.1 to
// 127.0.4.250, four snmpsim processes) in a network namespace of its own,
// one device after another as the attribute-reading worker reads them:
// the program's SNMP read of each device at its address (its sysObjectID,
// its device object made through the device plug-in, then its product
// name, name, location and MAC address read through that object) against
// net-snmp's snmpbulkget asking each device in turn for the same values.
// The program fails unless the program reads all 1 000 devices completely
// within 1.5 times snmpbulkget's time.
#include "bench_device_types.h"
#include "netns_agents.h"

#include <deviceops/CRVSearchMethodMgr.h>

#include <rvcommon/CRVDeviceTypeMgr.h>

#include <benchmark/benchmark.h>
#include <fd/secret_setting.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace netns = fd::test::netns;
constexpr int kDevices = 1000;
constexpr int kPerSubnet = 250;
constexpr const char* kType = "1.3.6.1.4.1.8072.9999.77.1";

std::vector<std::string> g_hosts;
// The read community the program asks with (its setting); the agents and
// snmpbulkget use it too.
std::string g_community;

// The engine keeping every device it reads.
class CollectingEngine : public CRVSearchMethodMgr {
 public:
  bool AddFoundTarget(CRVSearchTarget* record) override {
    GetFoundTargets().push_back(record);
    return true;
  }
};

// Devices read completely (type, name, location, MAC) by the program.
int ProgramRead() {
  CollectingEngine engine;
  engine.SetUdpCondition(10, {});
  for (const std::string& host : g_hosts) engine.SearchSnmp(host.c_str());
  int complete = 0;
  for (CRVSearchTarget* t : engine.GetFoundTargets())
    if (t->GetDeviceType() == kType && !t->GetDeviceName().empty() && !t->GetDeviceLocation().empty() &&
        t->GetMACAddress().size() == 12)
      ++complete;
  return complete;
}

// Devices that answered snmpbulkget for the same values (each asked as the
// successor of its column, so that one request carries them all; no MIB
// files loaded, as the program reads none per device).
int BulkgetRead() {
  const std::string tool = fd::test::find_program("snmpbulkget");
  int answered = 0;
  for (const std::string& host : g_hosts) {
    std::string out;
    if (fd::test::run({tool, "-m", "", "-v2c", "-c", g_community, "-t", "2", "-r", "1", "-Cn6", "-Cr0", "-On", host,
                       "1.3.6.1.2.1.1.2", "1.3.6.1.2.1.1.1", "1.3.6.1.2.1.1.5", "1.3.6.1.2.1.1.6",
                       "1.3.6.1.2.1.2.2.1.6", "1.3.6.1.2.1.25.3.2.1.3"},
                      &out) == 0 &&
        out.find(".1.3.6.1.2.1.1.6.0") != std::string::npos)
      ++answered;
  }
  return answered;
}

void BM_ProgramReadsFleet(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ProgramRead());
}
void BM_SnmpbulkgetReadsFleet(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(BulkgetRead());
}
BENCHMARK(BM_ProgramReadsFleet)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_SnmpbulkgetReadsFleet)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

template <typename F>
double Millis(F f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  int status = 0;
  if (fd::test::rerun_main_in_own_network_namespace(argc, argv, "the fleet benchmark", &status)) return status;
  if (fd::test::find_program("snmpbulkget").empty()) {
    std::printf("snmpbulkget is missing\n");
    return 1;
  }
  g_community = fd::secret_setting::value("StandardDevice.ReadCommunity");
  if (g_community.empty()) {
    std::printf("the read community setting is empty\n");
    return 1;
  }
  std::vector<netns::Device> devices;
  for (int i = 0; i < kDevices; ++i) {
    char mac[13];
    std::snprintf(mac, sizeof mac, "00005E02%04X", i);
    const std::string host = "127.0." + std::to_string(1 + i / kPerSubnet) + "." + std::to_string(1 + i % kPerSubnet);
    devices.push_back({host, kType, "fleet" + std::to_string(i), "hall " + std::to_string(i / kPerSubnet), mac});
    g_hosts.push_back(host);
  }
  netns::SimAgents agents(devices, g_community, 161, {.records = {}, .processes = 4});
  if (!agents.ready()) {
    std::printf("%s\n", agents.why().c_str());
    return 1;
  }
  // The device types the engine maps sysObjectIDs onto, and the device
  // plug-in that reads the simulated devices.
  fd::test::TempDir data("fdfleetbench");
  ::setenv("SNMP_PERSISTENT_FILE", data.file("snmpapp.conf").c_str(), 1);
  CRVDeviceTypeMgr* types = bench::SetUpDeviceTypes(data, kType, "Fleet Model");

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  int read = 0, answered = 0;
  const double program = Millis([&] { read = ProgramRead(); });
  const double bulkget = Millis([&] { answered = BulkgetRead(); });
  std::printf("program %.0f ms (%d of %d devices complete), snmpbulkget %.0f ms (%d answered), "
              "program / snmpbulkget = %.2f (target at most 1.50)\n",
              program, read, kDevices, bulkget, answered, program / bulkget);
  delete types;
  return read == kDevices && answered == kDevices && program <= 1.5 * bulkget ? 0 : 1;
}

// The full dump of the multifunction test device (device, printer, every
// part and property, status word, sorted alerts, panel) through the
// standard-MIB classes, against snmpbulkwalk of the same subtrees plus one
// snmpget of the scalars, both to one snmpsim agent in the same run.
#include "CPmdIETFDevice.h"
#include "ietf_dump.h"
#include "pmcNetKit.h"

#include "fd/testsupport.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// Reads one simulated printer in two ways and reports how many bytes each way produced. Both
// benchmarks share one simulator process, which the first call to sim() starts. BM_FullDump builds
// a device object, initializes it at the simulator's address and dumps it to text, while
// BM_ToolsSameSubtrees runs command-line tools and adds up the length of their output. The
// community string is also the name of the simulator's record file, so the two must stay equal.
constexpr const char* kCommunity = "kestra";

class Simulator {
 public:
  // Copies the recorded data into a temporary folder, starts the agent on a free port and returns
  // once it has answered a request. It throws if the agent is not installed or stays silent.
  Simulator() : m_dir("fdstdbench") {
    const std::string simd = fd::test::find_program("snmpsimd");
    if (simd.empty()) throw std::runtime_error("snmpsim is not installed");
    const std::string data = m_dir.file("data"), cache = m_dir.file("cache");
    fd::test::run({"/bin/mkdir", "-p", data, cache});
    // snmpsim chooses its record file by community name, so requests for "kestra" are answered
    // from kestra.snmprec.
    fd::test::run({"/bin/cp", std::string(PMD_TEST_DATA) + "/ietf_mfp.snmprec",
                   data + "/" + kCommunity + ".snmprec"});
    // Must come after the copy, since chmod -R reaches just what exists by then. Started as root,
    // the agent runs as another user and still has to read the data and fill the cache.
    fd::test::run({"/bin/chmod", "-R", "a+rwX", m_dir.path()});
    port = fd::test::free_port(false);
    std::vector<std::string> argv = {simd, "--data-dir=" + data, "--cache-dir=" + cache, "--logging-method=null",
                                     "--agent-udpv4-endpoint=" + host + ":" + std::to_string(port)};
    if (geteuid() == 0) {
      argv.push_back("--process-user=nobody");
      argv.push_back("--process-group=nogroup");
    }
    m_process = std::make_unique<fd::test::Process>(argv, m_dir.file("sim.out"));
    // At worst 150 tries of 0.3 s waiting plus 0.1 s pause, about 60 s. "-r 0" turns off the
    // tool's own retries.
    for (int i = 0; i < 150; ++i) {
      if (fd::test::run({fd::test::find_program("snmpget"), "-m", "", "-v2c", "-c", kCommunity, "-t", "0.3", "-r",
                         "0", peer(), "1.3.6.1.2.1.1.5.0"}) == 0)
        return;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    throw std::runtime_error("snmpsim did not answer");
  }
  std::string peer() const { return host + ":" + std::to_string(port); }
  const std::string host = "127.0.0.73";
  int port = 0;

 private:
  // Declared before m_process, so the process object is destroyed before the folder object it
  // depends on.
  fd::test::TempDir m_dir;
  std::unique_ptr<fd::test::Process> m_process;
};

Simulator& sim() {
  static Simulator s;
  return s;
}

class BenchDevice final : public CPmdIETFDevice {
 public:
  BenchDevice() : CPmdIETFDevice("IETF MIB Printer", "") {}
};

// A new device each time: the printer index and character set it keeps are
// read again, as the tools must.
void BM_FullDump(benchmark::State& state) {
  Simulator& s = sim();
  setenv("FLEETDESK_SHAREDIR", PMD_TEST_SHARE_DIR, 1);
  long rc = 0;
  // One address object serves the devices of all iterations and is released after the loop.
  IPmcNetworkAddress* at = pmc_create_network_address_from(s.host.c_str(), static_cast<unsigned short>(s.port), &rc);
  std::size_t size = 0;
  for (auto _ : state) {
    auto* device = new BenchDevice();
    if (device->initialize(at) != 0) {
      device->destroy();
      state.SkipWithError("no device");
      break;
    }
    const std::string dump = pmdtest::dump_device(device);
    size = dump.size();
    device->destroy();
  }
  state.counters["dump_bytes"] = static_cast<double>(size);
  at->release();
}
BENCHMARK(BM_FullDump)->Unit(benchmark::kMillisecond);

void BM_ToolsSameSubtrees(benchmark::State& state) {
  Simulator& s = sim();
  const std::string walk = fd::test::find_program("snmpbulkwalk"), get = fd::test::find_program("snmpget");
  // Devices, printers and storage of the Host Resources MIB, the whole Printer MIB, and the
  // interfaces' physical addresses.
  const std::vector<std::string> subtrees = {"1.3.6.1.2.1.25.3.2", "1.3.6.1.2.1.25.3.5", "1.3.6.1.2.1.25.2.3",
                                             "1.3.6.1.2.1.43", "1.3.6.1.2.1.2.2.1.6"};
  std::size_t size = 0;
  for (auto _ : state) {
    // Reset per iteration, so the counter stands for one pass, not the sum of them.
    size = 0;
    for (const std::string& subtree : subtrees) {
      std::string out;
      // Each subtree costs a process start, which is part of the measured time. An empty "-m"
      // loads no MIB files, and "-Cr50" asks for up to 50 rows per reply.
      if (fd::test::run({walk, "-m", "", "-v2c", "-c", kCommunity, "-On", "-Cr50", s.peer(), subtree}, &out) != 0) {
        state.SkipWithError("snmpbulkwalk failed");
        return;
      }
      size += out.size();
    }
    std::string out;
    if (fd::test::run({get, "-m", "", "-v2c", "-c", kCommunity, "-On", s.peer(), "1.3.6.1.2.1.1.4.0",
                       "1.3.6.1.2.1.1.5.0", "1.3.6.1.2.1.1.6.0", "1.3.6.1.2.1.25.1.2.0", "1.3.6.1.2.1.43.5.1.1.2.3",
                       "1.3.6.1.2.1.43.7.1.1.4.3.2"},
                      &out) != 0) {
      state.SkipWithError("snmpget failed");
      return;
    }
    size += out.size();
  }
  state.counters["output_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_ToolsSameSubtrees)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

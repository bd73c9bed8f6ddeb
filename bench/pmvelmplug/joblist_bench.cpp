// The VELM job list of 1000 jobs against the KCMI job list of the same
// jobs, both from one snmpsim agent in the same run.  The jobs are those of
// the KCMI job-list benchmark, with the QVCMI type codes (print jobs "print",
// the others "scan") and the names also in US-ASCII, so that both managers
// list the same print jobs with the same properties: one walk of both job
// tables, then one GET of the texts.
#include "CPmdKCMIDeviceFactory.h"
#include "CPmdKCMIPrinterJob.h"
#include "CPmdVELMDevice.h"
#include "CPmdVELMPrinter.h"
#include "kcmi_jobs.h"
#include "pmaToolkit.h"
#include "pmcNetKit.h"
#include "pmmDevShared.h"
#include "snmp_testpeer.h"

#include "fd/testsupport.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// Times how long two job managers take to list the same generated jobs. rows() produces the
// agent's data, JobSimulator serves it, and run_lists() does the shared work: it creates a device
// from the given factory, lets a callback build the manager on it, and times create_job_list. The
// two benchmarks differ just in the factory and callback they pass. The simulator is started on
// first use and shared by both.
constexpr const char* kProduct = "1.3.6.1.4.1.8072.9999.9999.1.802";
constexpr const char* kCommunity = "bench";
constexpr const char* kHost = "127.0.2.50";
constexpr int kJobs = 1000;

// The KCMI benchmark's rows, the type codes and the US-ASCII names.
std::string rows() {
  std::string out = "1704|4|bench-velm\n" + kcmitest::job_rows(kJobs);
  // Numbering starts at 1 and runs to kJobs inclusive. The type rows are keyed by the generated
  // job's own number, not by the loop index.
  for (int i = 1; i <= kJobs; ++i) {
    const kcmitest::GeneratedJob j = kcmitest::generated_job(i);
    out += "3029.1." + std::to_string(j.number) + "|2|" + (kcmitest::is_print(j) ? "5" : "9") + "\n";
  }
  // These texts resolve the codes written above: a print job has the value 5, and row 3827.1.5.3
  // reads "print"; the others have 9, which leads to "scan".
  out += "3827.1.5.3|4|print\n3827.1.9.3|4|scan\n";
  // Name texts take the codes from 100 up, so code 100 reads "document100". kNameTexts must not
  // exceed 100, or these rows would run into the owner texts at 200.
  for (int c = 0; c < kcmitest::kNameTexts; ++c)
    out += "3827.1." + std::to_string(100 + c) + ".3|4|document" + std::to_string(100 + c) + "\n";
  for (int c = 0; c < 10; ++c)
    out += "3827.1." + std::to_string(200 + c) + ".3|4|" + kcmitest::owner_text(200 + c) + "\n";
  return out;
}

class JobSimulator {
 public:
  // Generates the records, converts them to the agent's format, starts the agent and waits for its
  // first answer. Throws when the agent is missing or does not answer.
  JobSimulator() : m_dir("fdvelmjobbench") {
    const std::string simd = fd::test::find_program("snmpsimd");
    if (simd.empty()) throw std::runtime_error("snmpsim is not installed");
    const std::string data = m_dir.file("data"), cache = m_dir.file("cache");
    fd::test::run({"/bin/mkdir", "-p", data, cache});
    fd::test::write_text(m_dir.file("jobs.data"), rows());
    // The output is named after the community, because snmpsim picks the record file by that name.
    fd::test::snmprec_from_data(m_dir.file("jobs.data"), data + "/" + kCommunity + ".snmprec");
    fd::test::run({"/bin/chmod", "-R", "a+rwX", m_dir.path()});
    port = fd::test::free_port(false);
    std::vector<std::string> argv = {simd, "--data-dir=" + data, "--cache-dir=" + cache, "--logging-method=null",
                                     "--agent-udpv4-endpoint=" + std::string(kHost) + ":" + std::to_string(port)};
    if (geteuid() == 0) {
      argv.push_back("--process-user=nobody");
      argv.push_back("--process-group=nogroup");
    }
    m_process = std::make_unique<fd::test::Process>(argv, m_dir.file("sim.out"));
    // Allows 300 tries of up to 0.5 s plus a 0.1 s pause, about 180 s at worst.
    for (int i = 0; i < 300; ++i) {
      std::string out;
      if (fd::test::run({fd::test::find_program("snmpget"), "-m", "", "-v2c", "-c", kCommunity, "-t", "0.5", "-r",
                         "0", std::string(kHost) + ":" + std::to_string(port), "1.3.6.1.2.1.1.5.0"},
                        &out) == 0)
        return;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    throw std::runtime_error("snmpsim did not answer");
  }
  int port = 0;

 private:
  fd::test::TempDir m_dir;
  std::unique_ptr<fd::test::Process> m_process;
};

JobSimulator* simulator() {
  static std::unique_ptr<JobSimulator> sim;
  // If the constructor throws, the pointer stays null and the next benchmark tries again.
  if (!sim) sim = std::make_unique<JobSimulator>();
  return sim.get();
}

class KCMIFactory final : public CPmdKCMIDeviceFactory {
 public:
  // The one entry has to agree with the count of 1 given to the base class. Its identifier is the
  // one run_lists() passes to create_device_object.
  static constexpr CModel kModels[] = {{kProduct, "Bench KCMI", nullptr, false}};
  static constexpr const char* kIds[] = {kProduct, nullptr};
  static constexpr const char* kNone[] = {nullptr};
  KCMIFactory() : CPmdKCMIDeviceFactory(kModels, 1, kIds, kNone) {}

 protected:
  CPmdDevice* new_device(const char* id, const char* model) override { return new CPmdKCMIDevice(id, model); }
};

class VELMDevice final : public CPmdVELMDevice {
 public:
  using CPmdVELMDevice::CPmdVELMDevice;
};

class VELMFactory final : public CPmdVELMDeviceFactory {
 public:
  static constexpr CModel kModels[] = {{kProduct, "Bench VELM"}};
  static constexpr const char* kIds[] = {kProduct, nullptr};
  VELMFactory() : CPmdVELMDeviceFactory(kModels, 1, kIds) {}

 protected:
  CPmdDevice* new_device(const char* id, const char* model) override { return new VELMDevice(id, model); }
};

// Both managers are asked for the same four properties, so neither does less work than the other.
const unsigned long kIdsAsked[] = {NPmdJob::JOB_NAME, NPmdJob::OWNER_NAME, NPmdJob::STATUS, NPmdJob::SUBMIT_TIME};

// Lists both tables with MANAGER_OF(device) on a device of FACTORY.
void run_lists(benchmark::State& state, IPmdDeviceFactory* factory,
               const std::function<IPmdJobManager*(CPmdDevice*)>& manager_of) {
  JobSimulator* sim = nullptr;
  // An exception here would end the whole program; caught, it just skips this benchmark with the
  // reason.
  try {
    sim = simulator();
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    // run_lists() owns the factory it is given and destroys it on every way out, so callers pass a
    // new one and forget it.
    factory->destroy();
    return;
  }
  setenv("FLEETDESK_SHAREDIR", PMD_TEST_SHARE_DIR, 1);
  long rc = 0;
  IPmcNetworkAddress* at = pmc_create_network_address_from(kHost, static_cast<unsigned short>(sim->port), &rc);
  IPmdDevice* device = nullptr;
  if (factory->create_device_object(at, kProduct, &device) != 0) {
    state.SkipWithError("no device");
    at->release();
    factory->destroy();
    return;
  }
  // The factory returns an interface, but the SNMP settings and the manager callbacks need the
  // CPmdDevice class.
  auto* dev = dynamic_cast<CPmdDevice*>(device);
  // Has to equal the record file's name, or the agent would not find the generated rows.
  dev->get_snmp_setting().set_read_community(kCommunity);
  dev->get_snmp_setting().set_timeout(10000);
  void* part = nullptr;
  // The protocol version is a field of the community setting, reached by asking for that
  // interface. It is set before the manager is made and the first list is read.
  if (dev->get_snmp_setting().query_interface(NPmaTarget::COMMUNITY_TARGET_ID, &part) == 0)
    static_cast<CPmdSNMPCommunitySetting*>(part)->version = NPmaTarget::VERSION_2C;
  IPmdJobManager* manager = manager_of(dev);
  IPmcPtrList<unsigned long>* ids = pmd_create_property_id_list();
  for (unsigned long id : kIdsAsked) ids->add_tail(&id);
  unsigned long jobs = 0;
  for (auto _ : state) {
    IPmdJobList* current = nullptr;
    IPmdJobList* completed = nullptr;
    // Just this call, the counting and the two releases are timed; device and manager are set up
    // once beforehand.
    if ((rc = manager->create_job_list(nullptr, ids, &current, &completed)) != 0) {
      state.SkipWithError(("job list failed: " + std::to_string(rc)).c_str());
      break;
    }
    // The sum of both lists, overwritten per iteration. Equal "print_jobs" counters show that the
    // two managers found the same number of jobs.
    jobs = current->get_count() + completed->get_count();
    current->release();
    completed->release();
  }
  state.counters["print_jobs"] = static_cast<double>(jobs);
  ids->release();
  // The manager was built on the device, so it goes first, then the device, and last the factory
  // that made it.
  manager->destroy();
  device->destroy();
  at->release();
  factory->destroy();
}

void BM_KCMIJobList1000(benchmark::State& state) {
  // The callback delays making the manager until run_lists() has a configured device to give it.
  run_lists(state, new KCMIFactory,
            [](CPmdDevice* d) -> IPmdJobManager* { return new CPmdKCMIPrinterJobManager(d, "1", 17); });
}
BENCHMARK(BM_KCMIJobList1000)->Unit(benchmark::kMillisecond);

void BM_VELMJobList1000(benchmark::State& state) {
  run_lists(state, new VELMFactory, [](CPmdDevice* d) -> IPmdJobManager* {
    return new CPmdVELMPrinterJobManager(d, "1", "101", "151");
  });
}
BENCHMARK(BM_VELMJobList1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// The KCMI job lists of 200 and 2000 jobs (one walk of the state, type and
// asked columns, then one GET of all job texts) against net-snmp's own
// programs doing the same work: snmpbulkwalk of each of the same columns
// and snmpget of the same texts, both against one snmpsim agent in the
// same run.  Then the list of 200 jobs with 200 different texts from an
// agent that answers "tooBig" above 20 variables, beside the same list from
// an agent without a limit.
#include "CPmdKCMIDevice.h"
#include "CPmdKCMIDeviceFactory.h"
#include "CPmdKCMIPrinterJob.h"
#include "kcmi_jobs.h"
#include "pmaToolkit.h"
#include "pmcNetKit.h"
#include "pmmDevShared.h"
#include "limit_agent.h"
#include "snmp_testpeer.h"

#include "fd/testsupport.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr const char* kArc = "1.3.6.1.4.1.8072.9999.9999";
constexpr const char* kProduct = "1.3.6.1.4.1.8072.9999.9999.1.502";
constexpr const char* kCommunity = "bench";
constexpr const char* kHost = "127.0.0.209";

// snmpsim serving the job tables of COUNT jobs.
class JobSimulator {
 public:
  explicit JobSimulator(int count) : m_dir("fdkcmijobbench") {
    const std::string simd = fd::test::find_program("snmpsimd");
    if (simd.empty()) throw std::runtime_error("snmpsim is not installed");
    const std::string data = m_dir.file("data"), cache = m_dir.file("cache");
    fd::test::run({"/bin/mkdir", "-p", data, cache});
    fd::test::write_text(m_dir.file("jobs.data"), "1704|4|bench-jobs\n" + kcmitest::job_rows(count));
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
    for (int i = 0; i < 300; ++i) {
      std::string out;
      if (fd::test::run({fd::test::find_program("snmpget"), "-m", "", "-v2c", "-c", kCommunity, "-t", "0.5", "-r",
                         "0", peer(), "1.3.6.1.2.1.1.5.0"},
                        &out) == 0)
        return;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    throw std::runtime_error("snmpsim did not answer");
  }
  std::string peer() const { return std::string(kHost) + ":" + std::to_string(port); }
  int port = 0;

 private:
  fd::test::TempDir m_dir;
  std::unique_ptr<fd::test::Process> m_process;
};

JobSimulator& simulator(int count) {
  static std::map<int, std::unique_ptr<JobSimulator>> sims;
  auto& s = sims[count];
  if (!s) s = std::make_unique<JobSimulator>(count);
  return *s;
}

class BenchFactory final : public CPmdKCMIDeviceFactory {
 public:
  static constexpr CModel kModels[] = {{kProduct, "Bench Jobs", nullptr, false}};
  static constexpr const char* kIds[] = {kProduct, nullptr};
  static constexpr const char* kNone[] = {nullptr};
  BenchFactory() : CPmdKCMIDeviceFactory(kModels, 1, kIds, kNone) {}

 protected:
  CPmdDevice* new_device(const char* id, const char* model) override { return new CPmdKCMIDevice(id, model); }
};

// The asked properties and the columns a list of them walks.
const unsigned long kIdsAsked[] = {NPmdJob::JOB_NAME, NPmdJob::OWNER_NAME, NPmdJob::STATUS, NPmdJob::SUBMIT_TIME};
const long kColumns[] = {3015, 3010, 3011, 3012, 3049, 3032};

// Lists the jobs of the device at HOST:PORT (community COMMUNITY) with the
// asked properties, once per iteration.
void list_jobs(benchmark::State& state, const char* host, int port, const char* community) {
  setenv("FLEETDESK_SHAREDIR", PMD_TEST_SHARE_DIR, 1);
  auto* factory = new BenchFactory;
  long rc = 0;
  IPmcNetworkAddress* at = pmc_create_network_address_from(host, static_cast<unsigned short>(port), &rc);
  IPmdDevice* device = nullptr;
  if (factory->create_device_object(at, kProduct, &device) != 0) {
    state.SkipWithError("no device");
    return;
  }
  auto* dev = dynamic_cast<CPmdDevice*>(device);
  dev->get_snmp_setting().set_read_community(community);
  // SNMPv2c, so that the walk runs in GETBULK steps as snmpbulkwalk's does.
  void* part = nullptr;
  if (dev->get_snmp_setting().query_interface(NPmaTarget::COMMUNITY_TARGET_ID, &part) == 0)
    static_cast<CPmdSNMPCommunitySetting*>(part)->version = NPmaTarget::VERSION_2C;
  auto* manager = new CPmdKCMIPrinterJobManager(dev, "1", 17);
  IPmcPtrList<unsigned long>* ids = pmd_create_property_id_list();
  for (unsigned long id : kIdsAsked) ids->add_tail(&id);
  unsigned long jobs = 0;
  for (auto _ : state) {
    IPmdJobList* current = nullptr;
    IPmdJobList* completed = nullptr;
    if (manager->create_job_list(nullptr, ids, &current, &completed) != 0) {
      state.SkipWithError("job list failed");
      break;
    }
    jobs = current->get_count() + completed->get_count();
    current->release();
    completed->release();
  }
  state.counters["print_jobs"] = static_cast<double>(jobs);
  ids->release();
  manager->destroy();
  device->destroy();
  at->release();
  factory->destroy();
}

void BM_KCMIJobList(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  JobSimulator* sim = nullptr;
  try {
    sim = &simulator(count);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  list_jobs(state, kHost, sim->port, kCommunity);
}
BENCHMARK(BM_KCMIJobList)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_NetSnmpProgramsSameWalkAndGet(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  JobSimulator* sim = nullptr;
  try {
    sim = &simulator(count);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  const std::string walk = fd::test::find_program("snmpbulkwalk"), get = fd::test::find_program("snmpget");
  // The texts the jobs name, each once, as the list reads them.
  std::set<std::string> texts;
  for (int i = 1; i <= count; ++i) {
    const kcmitest::GeneratedJob j = kcmitest::generated_job(i);
    if (!kcmitest::is_print(j)) continue;
    texts.insert(std::string(kArc) + ".3827.1." + std::to_string(j.name_code) + ".17");
    texts.insert(std::string(kArc) + ".3827.1." + std::to_string(j.owner_code) + ".17");
  }
  std::vector<std::string> get_argv = {get, "-m", "", "-v2c", "-c", kCommunity, "-On", sim->peer()};
  get_argv.insert(get_argv.end(), texts.begin(), texts.end());
  for (auto _ : state) {
    std::string out;
    for (long column : kColumns) {
      if (fd::test::run({walk, "-m", "", "-v2c", "-c", kCommunity, "-Cr50", "-On", sim->peer(),
                         std::string(kArc) + "." + std::to_string(column)},
                        &out) != 0) {
        state.SkipWithError("snmpbulkwalk failed");
        return;
      }
    }
    if (fd::test::run(get_argv, &out) != 0) {
      state.SkipWithError("snmpget failed");
      return;
    }
  }
  state.counters["texts"] = static_cast<double>(texts.size());
}
BENCHMARK(BM_NetSnmpProgramsSameWalkAndGet)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

// 200 jobs naming 200 different texts, from an agent in this process that
// answers "tooBig" to a GET of more than LIMIT variables (0: no limit), so
// that the texts are read in parts; both agents serve the same records.
constexpr int kDistinctJobs = 200;
constexpr const char* kLimitHost = "127.0.0.210";

fd::test::LimitAgent& limit_agent(std::size_t limit) {
  static fd::test::TempDir dir("fdkcmilimitbench");
  static std::map<std::size_t, std::unique_ptr<fd::test::LimitAgent>> agents;
  auto& agent = agents[limit];
  if (!agent) {
    const std::string snmprec = dir.file("jobs.snmprec");
    if (!std::filesystem::exists(snmprec)) {
      fd::test::write_text(dir.file("jobs.data"), kcmitest::distinct_text_job_rows(kDistinctJobs));
      fd::test::snmprec_from_data(dir.file("jobs.data"), snmprec);
    }
    agent = std::make_unique<fd::test::LimitAgent>(kLimitHost, snmprec, kCommunity, limit);
  }
  return *agent;
}

void BM_KCMIJobListTooBigAgent(benchmark::State& state) {
  fd::test::LimitAgent* agent = nullptr;
  try {
    agent = &limit_agent(static_cast<std::size_t>(state.range(0)));
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  const auto gets = [&] {
    std::size_t n = 0;
    for (const auto& r : agent->requests()) n += r.pdu == fd::test::LimitAgent::GET ? 1 : 0;
    return n;
  };
  const std::size_t before = gets();
  list_jobs(state, kLimitHost, agent->port(), kCommunity);
  if (state.iterations() > 0)
    state.counters["gets_per_list"] =
        static_cast<double>(gets() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_KCMIJobListTooBigAgent)->Arg(0)->Arg(20)->ArgName("limit")->Unit(benchmark::kMillisecond);

}  // namespace

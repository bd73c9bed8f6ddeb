// The QVCMI job manager's current-jobs walk over 500 jobs against net-snmp's
// API sending the same requests to the same scripted snmpd peer in the same
// run: per job one GET-NEXT of the state and type-code columns and one GET
// of the type's name, the GET-NEXT that reaches the history table, then one
// GET of the listed property (pages per side) of every job.
#include "CPmdKCMIDeviceFactory.h"
#include "CPmdQVCMIDevice.h"
#include "CPmdQVCMIPrinterJob.h"
#include "pmaToolkit.h"
#include "pmcNetKit.h"
#include "pmmDevShared.h"
#include "snmp_testpeer.h"

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kArc = "1.3.6.1.4.1.8072.9999.9999";
constexpr const char* kHost = "127.0.0.240";
constexpr const char* kProduct = "1.3.6.1.4.1.8072.9999.9999.1.600";
constexpr int kJobs = 500;
constexpr long kState = 3015, kTypeCode = 3029, kText = 3827, kNup = 20000;

// The constructor writes the data file and then starts the agent on it. dir is declared before
// agent, so the agent is destroyed first, while its directory is still there.
struct Peer {
  fd::test::TempDir dir{"fdqvbench"};
  std::unique_ptr<fd::test::SnmpAgent> agent;
  Peer() {
    std::ofstream data(dir.file("jobs.data"));
    for (int i = 1; i <= kJobs; ++i) {
      const std::string at = "101." + std::to_string(i);
      // Job 1 becomes the rows 3015.101.1, 3029.101.1 and 20000.101.1. Its pages per side are 1 %
      // 4 + 1 = 2, and the following jobs get 3, 4, 1 and 2 again.
      data << kState << "." << at << "|2|3\n" << kTypeCode << "." << at << "|2|5\n" << kNup << "." << at << "|2|"
           << (i % 4 + 1) << "\n";
    }
    // Row 151.1 follows 101.500 in both columns, so a GET-NEXT from the last job lands on it and
    // shows that the current table is over. The jobs all have type code 5, hence the one name row
    // 101.5.17 serves them all.
    data << kState << ".151.1|2|17\n" << kTypeCode << ".151.1|2|5\n" << kText << ".101.5.17|4|print\n";
    // Closed first, so that the buffered rows are in the file before the agent is given it.
    data.close();
    agent = std::make_unique<fd::test::SnmpAgent>(kHost, 1, dir.file("jobs.data"));
  }
};

Peer& peer() {
  static Peer p;
  return p;
}

class BenchDevice final : public CPmdQVCMIDevice {
 public:
  using CPmdQVCMIDevice::CPmdQVCMIDevice;
};

class BenchFactory final : public CPmdKCMIDeviceFactory {
 public:
  static constexpr CModel kModels[] = {{kProduct, "QVCMI Bench", nullptr, true}};
  static constexpr const char* kIds[] = {kProduct, nullptr};
  static constexpr const char* kCodes[] = {nullptr};
  BenchFactory() : CPmdKCMIDeviceFactory(kModels, 1, kIds, kCodes) {}

 protected:
  CPmdDevice* new_device(const char* product_id, const char* model_name) override {
    return new BenchDevice(product_id, model_name);
  }
};

void BM_QVCMICurrentJobsWalk(benchmark::State& state) {
  setenv("FLEETDESK_SHAREDIR", PMD_TEST_SHARE_DIR, 1);
  auto* factory = new BenchFactory;
  long rc = 0;
  IPmcNetworkAddress* at = pmc_create_network_address_from(kHost, static_cast<unsigned short>(peer().agent->port()), &rc);
  IPmdDevice* device = nullptr;
  if (factory->create_device_object(at, kProduct, &device) != 0) {
    state.SkipWithError("no device");
    return;
  }
  auto* dev = dynamic_cast<CPmdDevice*>(device);
  dev->get_snmp_setting().set_read_community("private");
  dev->get_snmp_setting().set_timeout(5000);
  dev->get_snmp_setting().set_retry_times(0);
  void* part = nullptr;
  // The version is a field of the community part of the settings, which is reached through
  // query_interface; 2c matches the session made by open_session.
  if (dev->get_snmp_setting().query_interface(NPmaTarget::COMMUNITY_TARGET_ID, &part) == 0)
    static_cast<CPmdSNMPCommunitySetting*>(part)->version = NPmaTarget::VERSION_2C;
  // These arguments fit the peer's data: 101 opens the instances of the current jobs, 151 that of
  // the history row, and 17 is the last arc of the type's name.
  IPmdJobManager* manager = new CPmdQVCMIPrinterJobManager(dev, "1", "101", "151", 17);
  IPmcPtrList<unsigned long>* ids = pmd_create_property_id_list();
  unsigned long nup = NPmdJob::NUP;
  ids->add_tail(&nup);
  for (auto _ : state) {
    IPmdJobList* current = nullptr;
    // rc keeps the code for the message, so "walk failed: 0" means that the call succeeded but the
    // list did not hold 500 jobs.
    if ((rc = manager->create_job_list(nullptr, ids, &current, nullptr)) != 0 || current->get_count() != kJobs) {
      state.SkipWithError(("walk failed: " + std::to_string(rc)).c_str());
      break;
    }
    current->release();
  }
  state.counters["jobs"] = kJobs;
  ids->release();
  manager->destroy();
  device->destroy();
  at->release();
  factory->destroy();
}
BENCHMARK(BM_QVCMICurrentJobsWalk)->Unit(benchmark::kMillisecond);

// ------------------------------------------------------------ net-snmp

std::vector<oid> arcs_of(long number, const std::string& instance = {}) {
  // An empty instance leaves the bare column, which is where the walk's first GET-NEXT starts;
  // arcs_of(kState, "101.7") ends in 3015.101.7.
  const std::string dotted = std::string(kArc) + "." + std::to_string(number) + (instance.empty() ? "" : "." + instance);
  std::vector<oid> arcs;
  std::size_t at = 0;
  while (at < dotted.size()) {
    std::size_t dot = dotted.find('.', at);
    if (dot == std::string::npos) dot = dotted.size();
    arcs.push_back(std::stoul(dotted.substr(at, dot - at)));
    at = dot + 1;
  }
  return arcs;
}

void* open_session() {
  init_snmp("pmdqvcmi_bench");
  netsnmp_session setup;
  snmp_sess_init(&setup);
  // setup holds bare pointers to the characters of the name and the community, so both strings
  // have to be alive when the session is opened.
  static std::string name;
  name = "udp:" + std::string(kHost) + ":" + std::to_string(peer().agent->port());
  setup.peername = name.data();
  setup.version = SNMP_VERSION_2c;
  static std::string community = "private";
  setup.community = reinterpret_cast<u_char*>(community.data());
  setup.community_len = community.size();
  setup.timeout = 5000000;
  setup.retries = 0;
  return snmp_sess_open(&setup);
}

// Sends pdu and hands back a reply that the caller must free. A timeout or an error status gives
// null, and a reply that carried the error is freed here.
netsnmp_pdu* exchange(void* session, netsnmp_pdu* pdu) {
  netsnmp_pdu* reply = nullptr;
  if (snmp_sess_synch_response(session, pdu, &reply) != STAT_SUCCESS || reply->errstat != SNMP_ERR_NOERROR) {
    if (reply) snmp_free_pdu(reply);
    return nullptr;
  }
  return reply;
}

// The instance after the state column's prefix, or empty past the column.
std::string instance_of(const netsnmp_variable_list* v) {
  const std::vector<oid> column = arcs_of(kState);
  // The length is tested first, so that std::equal has enough arcs to compare. A name ending in
  // 3015.101.7 gives "101.7"; one from another column gives an empty text.
  if (v->name_length <= column.size() || !std::equal(column.begin(), column.end(), v->name)) return {};
  std::string text;
  for (std::size_t i = column.size(); i < v->name_length; ++i)
    text += (text.empty() ? "" : ".") + std::to_string(v->name[i]);
  return text;
}

// The same walk: GET-NEXT of both columns from the last job, GET of the
// type's name while in the current table, then one GET of every job's
// pages per side.  The number of jobs, or -1.
long walk(void* session) {
  // For 500 jobs this takes 501 GET-NEXTs, 500 GETs of the type's name and the last GET, 1002
  // requests in all.
  std::vector<std::string> jobs;
  std::string last;
  for (;;) {
    netsnmp_pdu* pdu = snmp_pdu_create(SNMP_MSG_GETNEXT);
    const std::vector<oid> state = arcs_of(kState, last), type = arcs_of(kTypeCode, last);
    snmp_add_null_var(pdu, state.data(), state.size());
    snmp_add_null_var(pdu, type.data(), type.size());
    netsnmp_pdu* reply = exchange(session, pdu);
    if (reply == nullptr) return -1;
    // The instance and the type code are copied out before the reply that holds them is freed. A
    // missing second value counts as code 0.
    const std::string at = instance_of(reply->variables);
    const long code = reply->variables->next_variable && reply->variables->next_variable->val.integer
                          ? *reply->variables->next_variable->val.integer
                          : 0;
    snmp_free_pdu(reply);
    // With position 0 rfind can match at the start alone, so this tests for the prefix "151.", met
    // when the walk steps from 101.500 to 151.1.
    if (at.empty() || at.rfind("151.", 0) == 0) break;
    netsnmp_pdu* name = snmp_pdu_create(SNMP_MSG_GET);
    const std::vector<oid> text = arcs_of(kText, "101." + std::to_string(code) + ".17");
    snmp_add_null_var(name, text.data(), text.size());
    netsnmp_pdu* named = exchange(session, name);
    if (named == nullptr) return -1;
    snmp_free_pdu(named);
    jobs.push_back(at);
    // The next GET-NEXT starts from this row; without the step the first job would come back on
    // each pass.
    last = at;
  }
  netsnmp_pdu* pdu = snmp_pdu_create(SNMP_MSG_GET);
  for (const std::string& at : jobs) {
    const std::vector<oid> nup = arcs_of(kNup, at);
    snmp_add_null_var(pdu, nup.data(), nup.size());
  }
  netsnmp_pdu* reply = exchange(session, pdu);
  if (reply == nullptr) return -1;
  snmp_free_pdu(reply);
  return static_cast<long>(jobs.size());
}

void BM_NetSnmpCurrentJobsWalk(benchmark::State& state) {
  void* session = open_session();
  if (session == nullptr) {
    state.SkipWithError("no session");
    return;
  }
  for (auto _ : state) {
    // A failed walk returns -1, so one comparison covers errors and wrong counts.
    if (walk(session) != kJobs) {
      state.SkipWithError("walk failed");
      break;
    }
  }
  state.counters["jobs"] = kJobs;
  snmp_sess_close(session);
}
BENCHMARK(BM_NetSnmpCurrentJobsWalk)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

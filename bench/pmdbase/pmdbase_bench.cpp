// get_property_list of 50 properties (30 scalars, 4 columns of 20 rows, the
// device's own properties and a few repeated scalars) through the test
// device plug-in, against net-snmp's API sending the same GET and the same
// column walks, both to one snmpsim agent in the same run.
#include "pmd_test_device.h"
#include "pmaToolkit.h"
#include "pmcNetKit.h"
#include "pmdBase.h"

#include "fd/dynlib.h"
#include "fd/testsupport.h"

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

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

constexpr const char* kArc = "1.3.6.1.4.1.8072.9999.9999";
// The same three counts shape the agent's records, the identifier list and the hand-built
// requests. With 30 scalars the identifiers run from 0x120 to 0x13D, below the columns at 0x140.
// The result check in the device benchmark expects a literal 50, so a changed count must be
// followed there too.
constexpr int kScalars = 30, kColumns = 4, kRows = 20;

// The constructor returns once the agent has answered a real request, so a caller can use host and
// port at once. The process is declared after the directory and is therefore destroyed first,
// while the files it serves still exist.
class Simulator {
 public:
  Simulator() : m_dir("fdpmdbench") {
    const std::string simd = fd::test::find_program("snmpsimd");
    if (simd.empty()) throw std::runtime_error("snmpsim is not installed");
    const std::string data = m_dir.file("data"), cache = m_dir.file("cache");
    fd::test::run({"/bin/mkdir", "-p", data, cache});
    // Each record is "OID|type tag|value", written in ascending OID order because GETNEXT and
    // GETBULK step through the file in that order. The system objects come first, then the arcs
    // 8000 and 8100.
    std::string rec =
        "1.3.6.1.2.1.1.1.0|4|Bench printer\n1.3.6.1.2.1.1.2.0|6|1.3.6.1.4.1.8072.3.2.77\n"
        "1.3.6.1.2.1.1.3.0|67|12345\n1.3.6.1.2.1.1.4.0|4|bench-contact\n1.3.6.1.2.1.1.5.0|4|bench-device\n"
        "1.3.6.1.2.1.1.6.0|4|bench-lab\n";
    // Scalar i holds 100 + i, so 8000.1.0 reads 101 and 8000.30.0 reads 130.
    for (int i = 1; i <= kScalars; ++i)
      rec += std::string(kArc) + ".8000." + std::to_string(i) + ".0|2|" + std::to_string(100 + i) + "\n";
    // The row number is the last arc, with columns outermost to keep the OIDs ascending. Column 2,
    // row 5 becomes 8100.1.2.1.5 with the value 205.
    for (int j = 1; j <= kColumns; ++j)
      for (int r = 1; r <= kRows; ++r)
        rec += std::string(kArc) + ".8100.1." + std::to_string(j) + ".1." + std::to_string(r) + "|2|" +
               std::to_string(j * 100 + r) + "\n";
    // snmpsim picks the data file by community name, so "bench" here must match the community both
    // benchmarks send.
    fd::test::write_text(data + "/bench.snmprec", rec);
    // Under root the agent is told to run as nobody, which must still be able to read the data and
    // write the cache, so the rights are opened before it starts.
    fd::test::run({"/bin/chmod", "-R", "a+rwX", m_dir.path()});
    port = fd::test::free_port(false);
    std::vector<std::string> argv = {simd, "--data-dir=" + data, "--cache-dir=" + cache, "--logging-method=null",
                                     "--agent-udpv4-endpoint=" + host + ":" + std::to_string(port)};
    if (geteuid() == 0) {
      argv.push_back("--process-user=nobody");
      argv.push_back("--process-group=nogroup");
    }
    m_process = std::make_unique<fd::test::Process>(argv, m_dir.file("sim.out"));
    // Each try waits up to 0.3 s without a resend and then sleeps 0.1 s, so the agent gets roughly
    // a minute to load its records before the constructor gives up.
    for (int i = 0; i < 150; ++i) {
      std::string out;
      if (fd::test::run({fd::test::find_program("snmpget"), "-m", "", "-v2c", "-c", "bench", "-t", "0.3", "-r", "0",
                         host + ":" + std::to_string(port), "1.3.6.1.2.1.1.5.0"},
                        &out) == 0)
        return;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    throw std::runtime_error("snmpsim did not answer");
  }
  const std::string host = "127.0.0.71";
  int port = 0;

 private:
  fd::test::TempDir m_dir;
  std::unique_ptr<fd::test::Process> m_process;
};

// The agent starts on the first call and then lives until the program exits, so both benchmarks
// talk to the same process.
Simulator& sim() {
  static Simulator s;
  return s;
}

// The 50 identifiers: 30 scalars, 4 columns, the device's 10 properties
// (5 read, 5 answered by the base without traffic) and 6 repeated scalars.
std::vector<unsigned long> bench_ids() {
  std::vector<unsigned long> ids;
  for (unsigned long i = 0; i < kScalars; ++i) ids.push_back(0x120 + i);
  for (unsigned long j = 0; j < kColumns; ++j) ids.push_back(0x140 + j);
  for (unsigned long p = 0x100; p <= 0x109; ++p) ids.push_back(p);
  // These repeat the first six identifiers on purpose: 30 + 4 + 10 + 6 gives 50, and a repeated
  // identifier has to be answered again for the count to match.
  for (unsigned long i = 0; i < 6; ++i) ids.push_back(0x120 + i);
  return ids;
}

void BM_DeviceGetPropertyList(benchmark::State& state) {
  Simulator& s = sim();
  // The catalogue with the test objects is the one the device must read.
  setenv("FLEETDESK_SHAREDIR", PMD_TEST_SHARE_DIR, 1);
  void* module = fd::dynlib::open_path(PMD_TEST_DEVICE_PLUGIN);
  auto create = fd::dynlib::function<PFN_pmd_create_factory>(module, "pmd_create_factory");
  IPmdDeviceFactory* factory = create(nullptr);
  long rc = 0;
  IPmcNetworkAddress* at = pmc_create_network_address_from(s.host.c_str(), static_cast<unsigned short>(s.port), &rc);
  IPmdDevice* device = nullptr;
  if (factory->create_device_object(at, pmdtest::kProduct, &device) != 0) {
    state.SkipWithError("no device");
    return;
  }
  void* part = nullptr;
  // The community part comes back as an untyped pointer and is filled in before the first read,
  // because the agent selects its records by that name.
  device->query_interface(NPmaTarget::COMMUNITY_TARGET_ID, &part);
  static_cast<CPmdSNMPCommunitySetting*>(part)->read_community.set("bench");
  IPmcPtrList<unsigned long>* ids = pmd_create_property_id_list();
  for (unsigned long id : bench_ids()) ids->add_tail(&id);
  for (auto _ : state) {
    IPmcPtrList<IPmdObject::CGetPropertyResult>* out = nullptr;
    long got = device->get_property_list(ids, &out);
    // A short list counts as a failure, so a run that skipped some properties is not reported as a
    // fast one.
    if (got != 0 || out->get_count() != 50) {
      state.SkipWithError(("read failed: " + std::to_string(got) + " " +
                           std::to_string(out ? out->get_count() : 0)).c_str());
      break;
    }
    out->release();
  }
  ids->release();
  device->destroy();
  at->release();
  factory->destroy();
}
BENCHMARK(BM_DeviceGetPropertyList)->Unit(benchmark::kMillisecond);

// Splits at each dot: "1.3.6" gives {1, 3, 6}. At the last arc the missing dot is taken as the end
// of the text, which moves the position past it and ends the loop. An empty text gives no arcs,
// and an arc that does not start with a number makes stoul throw.
std::vector<oid> parse(const std::string& dotted) {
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

void BM_NetSnmpSameRequests(benchmark::State& state) {
  Simulator& s = sim();
  init_snmp("pmdbase_bench");
  netsnmp_session setup;
  snmp_sess_init(&setup);
  std::string peer = "udp:" + s.host + ":" + std::to_string(s.port);
  setup.peername = peer.data();
  setup.version = SNMP_VERSION_2c;
  std::string community = "bench";
  setup.community = reinterpret_cast<u_char*>(community.data());
  setup.community_len = community.size();
  // The library counts this in microseconds, so it is one second per attempt.
  setup.timeout = 1000000;
  setup.retries = 1;
  void* session = snmp_sess_open(&setup);
  // The GET of the engine: 30 scalars, 5 system objects, 6 repeats.
  std::vector<std::vector<oid>> get;
  for (int i = 1; i <= kScalars; ++i) get.push_back(parse(std::string(kArc) + ".8000." + std::to_string(i) + ".0"));
  // Leaves out objects 2 and 3, so 1, 4, 5 and 6 are read; the line after the loop asks for object
  // 1 again as the fifth. The whole GET carries 30 + 5 + 6 = 41 variables.
  for (int i = 1; i <= 6; ++i)
    if (i != 2 && i != 3) get.push_back(parse("1.3.6.1.2.1.1." + std::to_string(i) + ".0"));
  get.push_back(parse("1.3.6.1.2.1.1.1.0"));
  for (int i = 1; i <= 6; ++i) get.push_back(parse(std::string(kArc) + ".8000." + std::to_string(i) + ".0"));
  for (auto _ : state) {
    // A new PDU is needed for every round because sending hands it over to the library; only the
    // reply is freed here.
    netsnmp_pdu* pdu = snmp_pdu_create(SNMP_MSG_GET);
    for (auto& o : get) snmp_add_null_var(pdu, o.data(), o.size());
    netsnmp_pdu* reply = nullptr;
    if (snmp_sess_synch_response(session, pdu, &reply) != STAT_SUCCESS) {
      state.SkipWithError("get failed");
      break;
    }
    snmp_free_pdu(reply);
    for (int j = 1; j <= kColumns; ++j) {
      std::vector<oid> column = parse(std::string(kArc) + ".8100.1." + std::to_string(j) + ".1");
      std::vector<oid> cursor = column;
      int rows = 0;
      // Asking for 50 repetitions on a column of 20 rows normally takes one request: the variable
      // after row 20 lies outside the column and ends the walk. Only an answer whose last variable
      // is still inside the column leads to another request, starting from that variable.
      for (bool more = true; more;) {
        netsnmp_pdu* bulk = snmp_pdu_create(SNMP_MSG_GETBULK);
        bulk->non_repeaters = 0;
        bulk->max_repetitions = 50;
        snmp_add_null_var(bulk, cursor.data(), cursor.size());
        netsnmp_pdu* answer = nullptr;
        if (snmp_sess_synch_response(session, bulk, &answer) != STAT_SUCCESS) break;
        more = false;
        for (auto* vb = answer->variables; vb; vb = vb->next_variable) {
          // The length is tested first because the tree comparison looks only at the shorter of
          // the two names, so a name that is a mere prefix of the column would otherwise match.
          if (vb->type == SNMP_ENDOFMIBVIEW || vb->name_length <= column.size() ||
              snmp_oidtree_compare(column.data(), column.size(), vb->name, vb->name_length) != 0)
            break;
          // The name belongs to the answer, so it is copied before the answer is freed.
          cursor.assign(vb->name, vb->name + vb->name_length);
          ++rows;
          more = vb->next_variable == nullptr;
        }
        snmp_free_pdu(answer);
      }
      benchmark::DoNotOptimize(rows);
    }
  }
  snmp_sess_close(session);
}
BENCHMARK(BM_NetSnmpSameRequests)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

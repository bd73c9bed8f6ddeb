// The legacy job manager's create_job_list over 500 active and 500
// completed jobs, and the printer status's create_printer_error_list,
// each against net-snmp's API walking and reading the same objects of the
// same scripted snmpd peer in the same run with the same SNMPv1 requests
// (a legacy device's settings give version 1: walks are GETNEXT a row); and the printer trap subject
// handing 1000 traps to 50 observers (counters: delivered and lost).
#include "CPmdLegacyJob.h"
#include "CPmdLegacyPrinter.h"
#include "CPmdLegacyPrinterStatus.h"
#include "CPmdLegacyTrapSubject.h"
#include "factory/legacy_test_device.h"
#include "pmcNetKit.h"
#include "pmmDevShared.h"
#include "snmp_testpeer.h"

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr const char* kArc = "1.3.6.1.4.1.8072.9999.9999";
constexpr const char* kHost = "127.0.0.200";
constexpr int kJobs = 500;

// The jobs' columns the list reads (with the asked properties below).
constexpr long kActiveColumns[] = {12118, 12122, 12120, 12119, 12121, 12123, 12125};
// Seven columns, as many as the active jobs have, so walking both tables gives 14 * 500 = 7000
// rows.
constexpr long kCompletedColumns[] = {12128, 12134, 12130, 12129, 12133, 12135, 12139};
// The status objects read with one GET-NEXT, and the tray columns walked.
constexpr long kStatusObjects[] = {10043, 10054, 10055, 12166, 12167, 12168, 12169, 12173,
                                   12175, 12179, 12170, 12171, 12172, 12018, 12019, 12020};
// Four columns over the peer's three trays give the 12 rows that the status benchmark checks for.
constexpr long kTrayColumns[] = {10057, 10059, 10064, 10066};

// Writes the objects of both job tables, the status and the trays to a file and starts the agent
// on it. The agent is declared after dir and so is destroyed before the directory it was given a
// file from.
struct Peer {
  fd::test::TempDir dir{"fdoldbench"};
  std::unique_ptr<fd::test::SnmpAgent> agent;
  Peer() {
    std::ofstream data(dir.file("jobs.data"));
    for (int i = 1; i <= kJobs; ++i) {
      // Active jobs have the instances 1 to 500 and completed ones 10001 to 10500, so the job
      // numbers of the two tables do not overlap.
      const std::string a = std::to_string(i), c = std::to_string(10000 + i);
      // For i = 7 this writes 12118.7 with value 7, 12119.7 with "owner-7" and so on; the
      // completed twin is 12128.10007 with value 10007.
      data << "12118." << a << "|2|" << a << "\n12119." << a << "|4|owner-" << a << "\n12120." << a
           << "|2|2\n12121." << a << "|4|07/05/31 09:56:06\n12122." << a << "|2|7\n12123." << a
           << "|2|3\n12125." << a << "|4|account-" << a << "\n";
      data << "12128." << c << "|2|" << c << "\n12129." << c << "|4|owner-" << c << "\n12130." << c
           << "|2|3\n12133." << c << "|4|07/06/01 10:11:12\n12134." << c << "|2|7\n12135." << c
           << "|2|5\n12139." << c << "|4|account-" << c << "\n";
    }
    data << "10043|2|6\n10054|2|4\n10055.1|4x|00000100\n12166|2|1\n12167|2|7\n12168|2|8\n12169|2|9\n"
            "12173|2|9\n12175|4x|0102\n12179|4x|03\n12170|2|10\n12171|2|11\n12172|2|0\n12018|2|18\n"
            "12019|2|1\n12020|2|20\n";
    for (int t = 1; t <= 3; ++t)
      data << "10057." << t << "|2|" << t << "\n10059." << t << "|4x|0012\n10064." << t << "|2|1\n10066." << t
           << "|4x|0002\n";
    // Closing flushes the rows, which must be in the file before the agent is started on it.
    data.close();
    agent = std::make_unique<fd::test::SnmpAgent>(kHost, 1, dir.file("jobs.data"));
  }
};

// The benchmarks that need the agent share this one, started at the first call, so the legacy
// library and net-snmp read the same objects.
Peer& peer() {
  static Peer p;
  return p;
}

// Sets up a device from the factory and finds its printer. The pointers start as null, and printer
// stays null if a step of the constructor fails, so users test printer before going on. The
// destructor frees whatever had been made by then.
struct Device {
  IPmdDeviceFactory* factory = nullptr;
  IPmcNetworkAddress* at = nullptr;
  IPmdDevice* device = nullptr;
  IPmdObject* printer = nullptr;
  IPmcPtrList<IPmdObject>* list = nullptr;
  Device() {
    setenv("FLEETDESK_SHAREDIR", PMD_TEST_SHARE_DIR, 1);
    factory = new legacytest::TestLegacyFactory;
    long rc = 0;
    at = pmc_create_network_address_from(kHost, static_cast<unsigned short>(peer().agent->port()), &rc);
    if (factory->create_device_object(at, legacytest::kLegacyProduct, &device) != 0) return;
    auto* d = dynamic_cast<CPmdDevice*>(device);
    d->get_snmp_setting().set_read_community("private");
    d->get_snmp_setting().set_write_community("private");
    // No retries, as in open_session, so that a lost packet shows as a failure instead of as extra
    // requests.
    d->get_snmp_setting().set_timeout(5000);
    d->get_snmp_setting().set_retry_times(0);
    // Exactly one subdevice is accepted, so the head of the list is the printer. The position is a
    // separate object and is given back through the list that made it.
    if (device->create_object_list(IPmdObject::CLASS_SUBDEVICE, &list) == 0 && list->get_count() == 1) {
      IPmcPosition* p = list->create_head_position(&rc);
      printer = list->get_data(p);
      list->destroy_position(p);
    }
  }
  ~Device() {
    // Released in the reverse of the order in which they were made. printer came out of the list
    // and is not destroyed on its own.
    if (list) list->release();
    if (device) device->destroy();
    if (at) at->release();
    if (factory) factory->destroy();
  }
};

void BM_LegacyCreateJobList(benchmark::State& state) {
  Device d;
  void* out = nullptr;
  // The interface comes back as a void pointer, so the id asked for here and the type in the cast
  // below must belong together.
  if (d.printer == nullptr || d.printer->create_interface(NPmdInterfaceId::JOB_MANAGER, &out) != 0) {
    state.SkipWithError("no job manager");
    return;
  }
  auto* manager = static_cast<IPmdJobManager*>(out);
  IPmcPtrList<unsigned long>* ids = pmd_create_property_id_list();
  for (unsigned long id : {NPmdJob::JOB_NAME, NPmdJob::OWNER_NAME, NPmdJob::SUBMIT_TIME, NPmdJob::HOST_INTERFACE,
                           NPmdJob::PRINT_MODE, NPmdJob::STATUS, NPmdJob::STATE_REASON, NPmdJob::ACCOUNTING_USER_NAME})
    ids->add_tail(&id);
  for (auto _ : state) {
    IPmdJobList* active = nullptr;
    IPmdJobList* completed = nullptr;
    // The lists are looked at after the return code has been found to be 0. Each must hold 500
    // jobs, or a short read would pass as a fast one.
    if (manager->create_job_list(nullptr, ids, &active, &completed) != 0 || active->get_count() != kJobs ||
        completed->get_count() != kJobs) {
      state.SkipWithError("list failed");
      break;
    }
    active->release();
    completed->release();
  }
  state.counters["jobs"] = 2 * kJobs;
  ids->release();
  // The manager came from d.printer and goes first; d is cleaned up when the function returns.
  manager->destroy();
}
BENCHMARK(BM_LegacyCreateJobList)->Unit(benchmark::kMillisecond);

void BM_LegacyCreatePrinterErrorList(benchmark::State& state) {
  Device d;
  void* out = nullptr;
  if (d.printer == nullptr ||
      d.printer->create_interface(NPmdLegacyPrinterInterfaceId::PRINTER_STATUS_INTERNAL, &out) != 0) {
    state.SkipWithError("no status");
    return;
  }
  auto* status = static_cast<IPmdPrinterStatusInternal*>(out);
  for (auto _ : state) {
    IPmcPtrList<IPmdPrinterError>* errors = nullptr;
    // The peer's status objects are fixed, so the number of errors is too: one on each pass.
    if (status->create_printer_error_list(&errors, nullptr) != 0 || errors->get_count() != 1) {
      state.SkipWithError("status failed");
      break;
    }
    errors->release();
  }
  status->destroy();
}
BENCHMARK(BM_LegacyCreatePrinterErrorList)->Unit(benchmark::kMillisecond);

// ------------------------------------------------------------ net-snmp

std::vector<oid> arcs_of(long number, const char* instance = nullptr) {
  // Without an instance the name ends at the column or object number; arcs_of(12021, "1") ends in
  // 12021.1.
  std::string dotted = std::string(kArc) + "." + std::to_string(number) + (instance ? std::string(".") + instance : "");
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
  init_snmp("pmoldplug_bench");
  netsnmp_session setup;
  snmp_sess_init(&setup);
  // setup takes bare char pointers, so the name and the community need storage that is still there
  // when snmp_sess_open reads them.
  static std::string name;
  name = "udp:" + std::string(kHost) + ":" + std::to_string(peer().agent->port());
  setup.peername = name.data();
  setup.version = SNMP_VERSION_1;  // what a legacy device's settings give
  static std::string community = "private";
  setup.community = reinterpret_cast<u_char*>(community.data());
  setup.community_len = community.size();
  setup.timeout = 5000000;
  setup.retries = 0;
  return snmp_sess_open(&setup);
}

// Walks one column with GETNEXT, one row a request (SNMPv1, as the
// plug-in's engine walks for a legacy device); the number of rows, or -1.
long walk(void* session, long column) {
  // root stays at the column while cursor moves to the row last read. 500 rows take 501 requests,
  // as it needs one more to see that the column is over.
  const std::vector<oid> root = arcs_of(column);
  std::vector<oid> cursor = root;
  long rows = 0;
  for (;;) {
    netsnmp_pdu* pdu = snmp_pdu_create(SNMP_MSG_GETNEXT);
    snmp_add_null_var(pdu, cursor.data(), cursor.size());
    netsnmp_pdu* reply = nullptr;
    if (snmp_sess_synch_response(session, pdu, &reply) != STAT_SUCCESS) {
      if (reply) snmp_free_pdu(reply);
      return -1;
    }
    // SNMPv1 has no end-of-view value: a GETNEXT with nothing after it is answered with this
    // error. It is therefore a normal end of the walk and returns the rows counted so far.
    if (reply->errstat == SNMP_ERR_NOSUCHNAME) {  // past the end of the MIB
      snmp_free_pdu(reply);
      return rows;
    }
    if (reply->errstat != 0) {
      snmp_free_pdu(reply);
      return -1;
    }
    // A reply without variables ends the walk too; cursor would not move, and the same request
    // would be sent again without end.
    bool done = reply->variables == nullptr;
    for (netsnmp_variable_list* v = reply->variables; v != nullptr && !done; v = v->next_variable) {
      // The row belongs to the column if it is longer than root and starts with it. After
      // 12118.500 comes 12119.1, which differs in the column arc and ends the walk.
      if (v->type == SNMP_ENDOFMIBVIEW || v->name_length <= root.size() ||
          snmp_oid_compare(v->name, root.size(), root.data(), root.size()) != 0) {
        done = true;
        break;
      }
      ++rows;
      // The name is copied because the reply that owns it is freed below.
      cursor.assign(v->name, v->name + v->name_length);
    }
    snmp_free_pdu(reply);
    if (done) return rows;
  }
}

void BM_NetSnmpSameJobWalks(benchmark::State& state) {
  void* session = open_session();
  for (auto _ : state) {
    long rows = 0;
    // A failed walk adds -1 in place of its rows, so the sum misses 7000: one failure among the 14
    // gives 6500 - 1 = 6499.
    for (long c : kCompletedColumns) rows += walk(session, c);
    for (long c : kActiveColumns) rows += walk(session, c);
    if (rows != 14 * kJobs) {
      state.SkipWithError("walk failed");
      break;
    }
  }
  state.counters["jobs"] = 2 * kJobs;
  snmp_sess_close(session);
}
BENCHMARK(BM_NetSnmpSameJobWalks)->Unit(benchmark::kMillisecond);

void BM_NetSnmpSameStatusReads(benchmark::State& state) {
  void* session = open_session();
  for (auto _ : state) {
    // All 16 status objects go into a single request; the tray columns are then walked a row at a
    // time.
    netsnmp_pdu* pdu = snmp_pdu_create(SNMP_MSG_GETNEXT);
    for (long n : kStatusObjects) {
      std::vector<oid> name = arcs_of(n);
      snmp_add_null_var(pdu, name.data(), name.size());
    }
    netsnmp_pdu* reply = nullptr;
    // The result is kept in ok because the reply is freed at once; it is judged together with the
    // tray rows after the walks.
    const bool ok = snmp_sess_synch_response(session, pdu, &reply) == STAT_SUCCESS && reply->errstat == 0;
    if (reply) snmp_free_pdu(reply);
    long rows = 0;
    for (long c : kTrayColumns) rows += walk(session, c);
    if (!ok || rows != 12) {
      state.SkipWithError("read failed");
      break;
    }
  }
  snmp_sess_close(session);
}
BENCHMARK(BM_NetSnmpSameStatusReads)->Unit(benchmark::kMillisecond);

// ------------------------------------------------------------ trap fan-out

class CountingObserver final : public IPmdObserver<IPmdPrinterError*> {
 public:
  explicit CountingObserver(std::atomic<long>* count) : m_count(count) {}
  // The observer has to destroy the error it is handed. It counts afterwards, so once the full
  // count is reached the errors of all those deliveries are gone.
  void update(IPmdPrinterError* error) override {
    error->destroy();
    m_count->fetch_add(1);
  }

 private:
  // Not owned: the counter belongs to the benchmark and must outlive the observers. It is atomic
  // because deliveries may come in on another thread while the benchmark polls it.
  std::atomic<long>* m_count;
};

// 1000 printer traps sent from the peer's address by net-snmp to the
// subject's port, each handed to 50 observers; the time until the last
// delivery (or 30 s).
void BM_LegacyTrapFanOut(benchmark::State& state) {
  // 1000 traps for 50 observers make 50000 deliveries, the number the wait below looks for.
  constexpr int kTraps = 1000, kObservers = 50;
  Device d;
  void* out = nullptr;
  if (d.printer == nullptr ||
      d.printer->create_interface(NPmdLegacyPrinterInterfaceId::PRINTER_TRAP_SUBJECT, &out) != 0) {
    state.SkipWithError("no subject");
    return;
  }
  auto* subject = static_cast<IPmdTrapSubject<IPmdPrinterError*>*>(out);
  const int port = fd::test::free_port(false);
  std::atomic<long> delivered{0};
  // attach is given plain pointers. Holding the observers through unique_ptr keeps them at fixed
  // addresses while the vector grows.
  std::vector<std::unique_ptr<CountingObserver>> observers;
  // Once a step fails, ready ends the loop, and no more observers are made or attached.
  bool ready = subject->initialize(static_cast<unsigned short>(port), 0) == 0;
  for (int i = 0; ready && i < kObservers; ++i) {
    observers.push_back(std::make_unique<CountingObserver>(&delivered));
    ready = subject->attach(observers.back().get()) == 0;
  }
  if (!ready) {
    state.SkipWithError("attach failed");
    return;
  }
  init_snmp("pmoldplug_bench");
  netsnmp_session setup;
  snmp_sess_init(&setup);
  std::string name = "udp:127.0.0.1:" + std::to_string(port);
  setup.peername = name.data();
  // Binds the sending socket to the peer's address, so that the traps arrive as if from the
  // device; otherwise the system would choose the source address.
  setup.localname = const_cast<char*>(kHost);
  // The traps are SNMPv2 trap PDUs, which version 1 cannot carry, so this session differs from the
  // one open_session makes.
  setup.version = SNMP_VERSION_2c;
  std::string community = "public";
  setup.community = reinterpret_cast<u_char*>(community.data());
  setup.community_len = community.size();
  void* session = snmp_sess_open(&setup);
  // An SNMPv2 trap has to begin with sysUpTime.0 and snmpTrapOID.0 in this order; the printer's
  // own code follows as the third variable.
  const std::vector<oid> uptime = {1, 3, 6, 1, 2, 1, 1, 3, 0};
  const std::vector<oid> trap_oid = {1, 3, 6, 1, 6, 3, 1, 1, 4, 1, 0};
  const std::vector<oid> trap = arcs_of(NPmdLegacyJobMib::PRINTER_TRAP);
  const std::vector<oid> code = arcs_of(12021, "1");
  for (auto _ : state) {
    delivered = 0;
    for (int i = 0; i < kTraps; ++i) {
      netsnmp_pdu* pdu = snmp_pdu_create(SNMP_MSG_TRAP2);
      long ticks = i;
      // An SNMP INTEGER is a signed 32-bit number, so the code is sent as its negative twin:
      // 0xC0010001 becomes -1073676287.
      long value = static_cast<std::int32_t>(0xC0010001u);
      snmp_pdu_add_variable(pdu, uptime.data(), uptime.size(), ASN_TIMETICKS, &ticks, sizeof ticks);
      // The name's length is given in arcs, but the value's length in bytes, hence the factor
      // sizeof(oid).
      snmp_pdu_add_variable(pdu, trap_oid.data(), trap_oid.size(), ASN_OBJECT_ID, trap.data(),
                            trap.size() * sizeof(oid));
      snmp_pdu_add_variable(pdu, code.data(), code.size(), ASN_INTEGER, &value, sizeof value);
      // snmp_sess_send frees the PDU when it succeeds and leaves it to the caller when it returns
      // 0.
      if (snmp_sess_send(session, pdu) == 0) snmp_free_pdu(pdu);
      // Paced a little so that the listener's socket buffer never overflows.
      if (i % 50 == 49) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // UDP may drop a trap, and then the full count is not reached; the deadline keeps the loop
    // from waiting for good.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (delivered < kTraps * kObservers && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  state.counters["traps"] = kTraps;
  state.counters["observers"] = kObservers;
  state.counters["delivered"] = static_cast<double>(delivered.load());
  // Counted in deliveries, not traps: one trap that does not arrive adds 50.
  state.counters["lost"] = static_cast<double>(kTraps * kObservers - delivered.load());
  snmp_sess_close(session);
  // The subject still holds plain pointers to the observers, so they are detached before the
  // vector destroys them at the end of the function.
  for (auto& o : observers) subject->detach(o.get());
  subject->destroy();
}
// One fixed iteration: delivered is reset at the start of each, so the counters describe the whole
// run.
BENCHMARK(BM_LegacyTrapFanOut)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();

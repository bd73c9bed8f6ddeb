// GET of 20 variables and a 1000-row column walk through the engine and
// through net-snmp's own API on the same snmpd; and trap intake: 10000
// traps sent at 5000 per second to one observer.
#include "pmaMibCatalog.h"
#include "pmtTrap.h"
#include "snmp_testpeer.h"

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

// The agent is built with this many rows and both walk benchmarks require exactly this many back,
// so a short or overlong walk is reported as an error.
constexpr int kRows = 1000;

// The static is built on the first call and then shared by the GET and walk benchmarks. Each of
// them reaches it during set-up, so building the agent is not timed.
fd::test::SnmpAgent& agent() {
  static fd::test::SnmpAgent a("127.0.0.1", kRows);
  return a;
}

// Lets unique_ptr hand an object back through its own release() instead of delete. The call
// operator is a template, so one deleter serves each interface type used here.
struct Releaser {
  template <typename T>
  void operator()(T* p) const {
    if (p) p->release();
  }
};
template <typename T>
using Own = std::unique_ptr<T, Releaser>;

Own<IPmaMibCatalog> make_engine() {
  long rc;
  Own<IPmaMibCatalog> e(pma_create_mib_access_from(agent().catalogue().c_str(), &rc));
  for (long m : {1213L, 9000L}) e->register_module(m);
  return e;
}

// Version, community and port match open_raw_session(), so the engine and net-snmp put their
// questions to the same agent on the same terms.
Own<IPmaTargetBase> make_target() {
  long rc;
  IPmaCommunityTarget* t = pma_create_community_target(&rc);
  t->set_version(NPmaTarget::VERSION_2C);
  t->set_read_community("public");
  t->set_address("127.0.0.1", 1, static_cast<unsigned short>(agent().port()));
  t->set_timeout(3000);
  return Own<IPmaTargetBase>(t);
}

// 20 variables: three system scalars and 17 rows of the test column.
std::vector<std::vector<oid>> twenty_oids() {
  std::vector<std::vector<oid>> v = {{1, 3, 6, 1, 2, 1, 1, 2, 0}, {1, 3, 6, 1, 2, 1, 1, 5, 0}, {1, 3, 6, 1, 2, 1, 1, 6, 0}};
  // Each OID is the 12-number column prefix followed by the row as index, so r = 17 ends in
  // 1.1.17. With the three scalars that makes 20.
  for (oid r = 1; r <= 17; ++r) v.push_back({1, 3, 6, 1, 4, 1, 8072, 9999, 9999, 7000, 1, 1, r});
  return v;
}

// Returns the opaque handle used by the snmp_sess_* calls, to be closed with snmp_sess_close().
// The library copies what it needs from s while opening, so s and peer may go out of scope on
// return.
void* open_raw_session() {
  netsnmp_session s;
  snmp_sess_init(&s);
  std::string peer = "udp:127.0.0.1:" + std::to_string(agent().port());
  s.peername = peer.data();
  s.version = SNMP_VERSION_2c;
  static char community[] = "public";
  s.community = reinterpret_cast<u_char*>(community);
  // The length leaves out the terminating zero of "public".
  s.community_len = 6;
  // net-snmp counts this in microseconds: 3 seconds.
  s.timeout = 3000000;
  return snmp_sess_open(&s);
}

void BM_Get20_Engine(benchmark::State& state) {
  auto engine = make_engine();
  auto target = make_target();
  // The request is built once and reused, so an iteration covers the get, the count check and the
  // release of the reply.
  Own<IPmaDataAccess> req(pma_create_data_access(nullptr));
  req->add_read(1701, nullptr);
  req->add_read(1704, nullptr);
  req->add_read(1705, nullptr);
  for (int r = 1; r <= 17; ++r) req->add_read(9001, std::to_string(r).c_str());
  for (auto _ : state) {
    IPmaDataAccess* reply = nullptr;
    // The count is read only after a get that returned 0. Three scalars and 17 rows must give 20.
    if (engine->get(target.get(), req.get(), NPmaAccess::REQUEST_GET, &reply) != 0 || reply->get_count() != 20)
      state.SkipWithError("GET failed");
    if (reply) reply->release();
  }
}

void BM_Get20_NetSnmp(benchmark::State& state) {
  agent();
  void* sess = open_raw_session();
  const auto oids = twenty_oids();
  for (auto _ : state) {
    // Sending hands the PDU over to the library, which frees it, so each iteration has to build a
    // new one.
    netsnmp_pdu* pdu = snmp_pdu_create(SNMP_MSG_GET);
    for (const auto& o : oids) snmp_add_null_var(pdu, o.data(), o.size());
    netsnmp_pdu* response = nullptr;
    if (snmp_sess_synch_response(sess, pdu, &response) != STAT_SUCCESS) state.SkipWithError("GET failed");
    int n = 0;
    for (auto* v = response ? response->variables : nullptr; v; v = v->next_variable) ++n;
    // Keeps the compiler from dropping the count, and with it the pass over the variable list.
    benchmark::DoNotOptimize(n);
    if (response) snmp_free_pdu(response);
  }
  snmp_sess_close(sess);
}

void BM_Walk1000_Engine(benchmark::State& state) {
  auto engine = make_engine();
  auto target = make_target();
  Own<IPmaDataAccess> req(pma_create_data_access(nullptr));
  req->add_read(9001, nullptr);
  for (auto _ : state) {
    IPmaDataAccessListList* reply = nullptr;
    // Looked up inside reply and not released separately; it must not be used once reply is
    // released.
    const IPmaDataAccess* rows = nullptr;
    if (engine->walk(target.get(), req.get(), &reply) != 0 || reply->find_list(9001, &rows) != 0 ||
        rows->get_count() != kRows)
      state.SkipWithError("walk failed");
    if (reply) reply->release();
  }
}

// The same walk written directly: GETBULK of 50 until the column ends.
void BM_Walk1000_NetSnmp(benchmark::State& state) {
  agent();
  void* sess = open_raw_session();
  // Stays fixed as the boundary of the walk, while cursor moves from row to row.
  const std::vector<oid> column = {1, 3, 6, 1, 4, 1, 8072, 9999, 9999, 7000, 1, 1};
  for (auto _ : state) {
    std::vector<oid> cursor = column;
    int rows = 0;
    bool done = false;
    while (!done) {
      netsnmp_pdu* pdu = snmp_pdu_create(SNMP_MSG_GETBULK);
      pdu->non_repeaters = 0;
      // Asks for up to 50 successors of the cursor. With full answers, 1000 rows take 20 requests,
      // and a 21st finds the first name outside the column.
      pdu->max_repetitions = 50;
      snmp_add_null_var(pdu, cursor.data(), cursor.size());
      netsnmp_pdu* response = nullptr;
      // STAT_SUCCESS only says that an answer came; errstat holds the error the agent put into it.
      // The order matters, as response is read only when there is one.
      if (snmp_sess_synch_response(sess, pdu, &response) != STAT_SUCCESS || response->errstat) {
        state.SkipWithError("walk failed");
        break;
      }
      for (auto* v = response->variables; v; v = v->next_variable) {
        // The column has ended at the end of the MIB view, at a name too short to be a row below
        // it, or at another prefix. Whatever follows in the same answer is ignored.
        if (v->type == SNMP_ENDOFMIBVIEW || v->name_length <= column.size() ||
            snmp_oid_ncompare(v->name, v->name_length, column.data(), column.size(), column.size()) != 0) {
          done = true;
          break;
        }
        // The name belongs to the response freed below, so it is copied. The next request
        // continues after this last accepted row.
        cursor.assign(v->name, v->name + v->name_length);
        ++rows;
      }
      // Without variables the cursor would not move, and the same request would repeat forever.
      if (!response->variables) done = true;
      snmp_free_pdu(response);
    }
    if (rows != kRows) state.SkipWithError("walk incomplete");
  }
  snmp_sess_close(sess);
}

// Each trap arrives with a reference the observer gives back. The count is atomic because the
// benchmark polls it while deliveries may run on another thread.
class CountingObserver : public IPmtObserver {
 public:
  void update(IPmaDataAccess* trap) override {
    trap->release();
    ++count;
  }
  std::atomic<long> count{0};
};

void BM_TrapIntake_10000_at_5000_per_s(benchmark::State& state) {
  constexpr int kTraps = 10000;
  constexpr int kPerSecond = 5000;
  IPmtTrapManager* manager = pmt_create_trap_manager(false, nullptr);
  const auto port = static_cast<unsigned short>(fd::test::free_port(false));
  long rc;
  IPmaCommunityTarget* device = pma_create_community_target(&rc);
  device->set_address("127.0.0.1", 1, 161);
  IPmtTarget* target = pmt_create_trap_target(&rc);
  target->set_target(device);
  target->set_port(port);
  target->set_trap_id(1907);
  CountingObserver observer;
  if (manager->register_observer(&observer, target) != 0) {
    state.SkipWithError("register failed");
    target->destroy();
    return;
  }
  // A v2c trap, encoded once and sent as it is.
  netsnmp_session s;
  snmp_sess_init(&s);
  std::string peer = "udp:127.0.0.1:" + std::to_string(port);
  s.peername = peer.data();
  s.version = SNMP_VERSION_2c;
  static char community[] = "public";
  s.community = reinterpret_cast<u_char*>(community);
  s.community_len = 6;
  void* sess = snmp_sess_open(&s);
  const oid trap_oid_name[] = {1, 3, 6, 1, 6, 3, 1, 1, 4, 1, 0};
  const oid trap_value[] = {1, 3, 6, 1, 4, 1, 8072, 9999, 9999, 1907, 1};
  for (auto _ : state) {
    observer.count = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kTraps; ++i) {
      // Trap i is due 200 * i microseconds after start, the last at 1.9998 s. Counting from start
      // keeps a late wake-up from delaying all later traps. The LL is needed because 1000000 *
      // 9999 overflows a 32-bit int.
      std::this_thread::sleep_until(start + std::chrono::microseconds(1000000LL * i / kPerSecond));
      netsnmp_pdu* pdu = snmp_pdu_create(SNMP_MSG_TRAP2);
      long uptime = i;
      // A v2c trap must begin with sysUpTime.0 and then snmpTrapOID.0. Name lengths count numbers
      // (9 and 11), while value lengths count bytes.
      snmp_pdu_add_variable(pdu, std::vector<oid>{1, 3, 6, 1, 2, 1, 1, 3, 0}.data(), 9, ASN_TIMETICKS, &uptime,
                            sizeof uptime);
      snmp_pdu_add_variable(pdu, trap_oid_name, 11, ASN_OBJECT_ID, trap_value, sizeof trap_value);
      // A successful send frees the PDU; after a failed one, returning 0, it is still ours to
      // free.
      if (!snmp_sess_send(sess, pdu)) snmp_free_pdu(pdu);
    }
    const auto sent = std::chrono::steady_clock::now();
    // UDP may drop traps, so the wait for stragglers ends after 5 seconds even if the count never
    // reaches kTraps.
    while (observer.count < kTraps && std::chrono::steady_clock::now() - sent < std::chrono::seconds(5))
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    state.counters["sent"] = kTraps;
    state.counters["delivered"] = static_cast<double>(observer.count.load());
    // Loss is reported, not treated as failure: 9990 delivered gives 10 lost.
    state.counters["lost"] = static_cast<double>(kTraps - observer.count.load());
    // Close to 2 seconds when the sender kept its pace; a clearly larger value means the real rate
    // was below 5000 per second.
    state.counters["send_s"] = std::chrono::duration<double>(sent - start).count();
  }
  snmp_sess_close(sess);
  // The observer lives on this stack frame, so the function must not return while the manager may
  // still call it.
  while (manager->unregister_observer(&observer) == NPmtTrap::ERR_BUSY)  // last delivery still ending
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  target->destroy();
}

BENCHMARK(BM_Get20_Engine)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_Get20_NetSnmp)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_Walk1000_Engine)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_Walk1000_NetSnmp)->Unit(benchmark::kMillisecond)->MinTime(3.0);
// One iteration already lasts about 2 seconds, and the counters describe a single pass.
BENCHMARK(BM_TrapIntake_10000_at_5000_per_s)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();

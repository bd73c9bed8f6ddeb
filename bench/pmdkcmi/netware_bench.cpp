// Reading every property of a KCMI NetWare channel (4 GETs: the second
// switch's entry, the printer mode, the 21 variables of the properties,
// the printer mode again for the default language) against net-snmp's API
// sending the same 4 GETs, both to one scripted snmpd peer in the same run.
#include "CPmdKCMIChannels.h"
#include "CPmdKCMIDevice.h"
#include "CPmdKCMIDeviceFactory.h"
#include "NPmdProperty.h"
#include "pmcNetKit.h"
#include "pmmDevShared.h"
#include "snmp_testpeer.h"

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr const char* kArc = "1.3.6.1.4.1.8072.9999.9999";
constexpr const char* kChannelEntry = "1.3.6.1.2.1.43.14.1.1";
constexpr const char* kProduct = "1.3.6.1.4.1.8072.9999.9999.1.501";

// The factory knows one model, and new_device decides which device class stands behind it;
// create_device_object is later asked for the same product id as the table holds.
class NetWareFactory final : public CPmdKCMIDeviceFactory {
 public:
  static constexpr CModel kModels[] = {{kProduct, "Bench NetWare", nullptr, false}};
  // The id lists are passed without a count, unlike the model table with its 1, so a null pointer
  // marks their end; kNone is a list that ends at once.
  static constexpr const char* kIds[] = {kProduct, nullptr};
  static constexpr const char* kNone[] = {nullptr};
  NetWareFactory() : CPmdKCMIDeviceFactory(kModels, 1, kIds, kNone) {}

 protected:
  CPmdDevice* new_device(const char* id, const char* model) override { return new CPmdKCMIDevice(id, model); }
};

// The agent starts at the first call and lives until the process ends, so both benchmarks talk to
// one peer, whichever of them runs first.
fd::test::SnmpAgent& netware_agent() {
  static fd::test::SnmpAgent a("127.0.0.143", 1, KCMI_PEER_DATA);
  return a;
}

void BM_KCMINetWareReadAll(benchmark::State& state) {
  fd::test::SnmpAgent& a = netware_agent();
  setenv("FLEETDESK_SHAREDIR", PMD_TEST_SHARE_DIR, 1);
  auto* factory = new NetWareFactory;
  long rc = 0;
  IPmcNetworkAddress* at = pmc_create_network_address_from(a.host().c_str(), static_cast<unsigned short>(a.port()), &rc);
  IPmdDevice* device = nullptr;
  if (factory->create_device_object(at, kProduct, &device) != 0) {
    state.SkipWithError("no device");
    return;
  }
  auto* dev = dynamic_cast<CPmdDevice*>(device);
  dev->get_snmp_setting().set_read_community("private");
  IPmdObject* channel = new CPmdChannelNetWareKCMI(dev, "1", "10");
  IPmcPtrList<unsigned long>* ids = pmd_create_property_id_list();
  // The two ranges hold 4 and 12 ids, ends included, which is where the 16 in the check of the
  // result comes from.
  for (unsigned long id = 0x900; id <= 0x903; ++id) ids->add_tail(&id);
  for (unsigned long id = 0x14900; id <= 0x1490B; ++id) ids->add_tail(&id);
  for (auto _ : state) {
    IPmcPtrList<IPmdObject::CGetPropertyResult>* out = nullptr;
    // The count is read after the return code has been found to be 0, so out is not touched after
    // a failed read.
    if (channel->get_property_list(ids, &out) != 0 || out->get_count() != 16) {
      state.SkipWithError("read failed");
      break;
    }
    out->release();
  }
  state.counters["requests"] = 4;
  // The channel was built on dev, so it is destroyed before the device.
  ids->release();
  channel->destroy();
  device->destroy();
  at->release();
  factory->destroy();
}
BENCHMARK(BM_KCMINetWareReadAll)->Unit(benchmark::kMillisecond);

// Turns a dotted name into net-snmp's array of arcs: "1.3.61" gives 1, 3 and 61. The last arc has
// no dot after it, so dot is set to the end of the text and at then lands past it, which ends the
// loop. An empty text gives no arcs.
std::vector<oid> arcs_of(const std::string& dotted) {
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

// A KCMI number and instance under the private arc; a Printer MIB channel
// column (1110 ... 1112 are columns 4 ... 6) under its table.
std::string kcmi(const std::string& name) { return std::string(kArc) + "." + name; }
std::string channel(int column, const std::string& row) {
  return std::string(kChannelEntry) + "." + std::to_string(column) + "." + row;
}

// Sends all the names in one GET and returns true when a reply came with error status 0. Under
// version 2c an object the agent lacks is marked in its own variable and leaves that status at 0,
// so true speaks for the exchange, not for the values.
bool get(void* session, const std::vector<std::string>& names) {
  netsnmp_pdu* pdu = snmp_pdu_create(SNMP_MSG_GET);
  for (const auto& n : names) {
    std::vector<oid> name = arcs_of(n);
    snmp_add_null_var(pdu, name.data(), name.size());
  }
  netsnmp_pdu* reply = nullptr;
  // The library takes over pdu whatever the outcome, so the reply alone is freed here.
  const bool ok = snmp_sess_synch_response(session, pdu, &reply) == STAT_SUCCESS && reply->errstat == 0;
  if (reply) snmp_free_pdu(reply);
  return ok;
}

void BM_NetSnmpSameNetWareGets(benchmark::State& state) {
  fd::test::SnmpAgent& a = netware_agent();
  init_snmp("pmdkcmi_bench");
  netsnmp_session setup;
  snmp_sess_init(&setup);
  std::string peer = "udp:" + a.host() + ":" + std::to_string(a.port());
  setup.peername = peer.data();
  setup.version = SNMP_VERSION_2c;
  std::string community = "private";
  setup.community = reinterpret_cast<u_char*>(community.data());
  setup.community_len = community.size();
  // Microseconds, so 5 seconds; with no retries a lost packet shows as a failed request instead of
  // a hidden second one.
  setup.timeout = 5000000;
  setup.retries = 0;
  void* session = snmp_sess_open(&setup);
  const std::vector<std::string> mode = {kcmi("5310.10.19150300"), kcmi("5310.10.19150900")};
  std::vector<std::string> all = {kcmi("5310.10.19170000"), kcmi("5310.10.191700001"), channel(5, "1.6"),
                                  channel(4, "1.6"),         channel(4, "1.7"),          kcmi("2620.1.10.13")};
  for (const char* code : {"19159104", "19150401", "19150801", "19150802", "1915030200", "1915030201", "19150901"})
    all.push_back(kcmi(std::string("5312.10.") + code));
  for (const char* code : {"19150700", "19150800", "19150300", "19150900", "1915030700", "1915030400", "19150940"})
    all.push_back(kcmi(std::string("5310.10.") + code));
  // The list is built before the timed loop, but get still parses the names into arcs on each
  // pass.
  const std::vector<std::vector<std::string>> requests = {{kcmi("5307.10.191700001")}, mode, all, mode};
  for (auto _ : state) {
    for (const auto& r : requests) {
      if (!get(session, r)) {
        state.SkipWithError("request failed");
        break;
      }
    }
  }
  state.counters["requests"] = static_cast<double>(requests.size());
  snmp_sess_close(session);
}
BENCHMARK(BM_NetSnmpSameNetWareGets)->Unit(benchmark::kMillisecond);

}  // namespace

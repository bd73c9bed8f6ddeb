// The write of one web-server property of a KCMI device (the lock read and
// row, the old reconfiguration row removed, the SET, the reconfiguration
// validated and activated, the unlock: 9 requests) against net-snmp's API
// sending the same 9 PDUs, both to one scripted snmpd peer in the same run.
#include "CPmdKCMIDevice.h"
#include "CPmdKCMIDeviceFactory.h"
#include "NPmdProperty.h"
#include "pmcNetKit.h"
#include "snmp_testpeer.h"

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr const char* kArc = "1.3.6.1.4.1.8072.9999.9999";
constexpr const char* kProduct = "1.3.6.1.4.1.8072.9999.9999.1.500";

class BenchFactory final : public CPmdKCMIDeviceFactory {
 public:
  // The model table is passed with its length, 1, while the two identifier arrays carry no length
  // and end in nullptr. Being constexpr statics, they are ready before the base constructor
  // receives them.
  static constexpr CModel kModels[] = {{kProduct, "Bench", nullptr, false}};
  static constexpr const char* kIds[] = {kProduct, nullptr};
  static constexpr const char* kNone[] = {nullptr};
  BenchFactory() : CPmdKCMIDeviceFactory(kModels, 1, kIds, kNone) {}

 protected:
  CPmdDevice* new_device(const char* id, const char* model) override { return new CPmdKCMIDevice(id, model); }
};

// One peer, started on first use, serves both benchmarks, so they write to the same scripted
// objects.
fd::test::SnmpAgent& agent() {
  static fd::test::SnmpAgent a("127.0.0.139", 1, KCMI_PEER_DATA);
  return a;
}

void BM_KCMIDeviceLockedWrite(benchmark::State& state) {
  fd::test::SnmpAgent& a = agent();
  setenv("FLEETDESK_SHAREDIR", PMD_TEST_SHARE_DIR, 1);
  auto* factory = new BenchFactory;
  long rc = 0;
  IPmcNetworkAddress* at = pmc_create_network_address_from(a.host().c_str(), static_cast<unsigned short>(a.port()), &rc);
  IPmdDevice* device = nullptr;
  if (factory->create_device_object(at, kProduct, &device) != 0) {
    state.SkipWithError("no device");
    return;
  }
  auto& setting = dynamic_cast<CPmdDevice*>(device)->get_snmp_setting();
  setting.set_read_community("private");
  setting.set_write_community("private");
  IPmcPtrList<IPmdObject>* list = nullptr;
  device->create_object_list(IPmdObject::CLASS_EWS, &list);
  IPmdObject* ews = nullptr;
  {
    // The walker has its own scope and is gone before the timed loop. The object it yields comes
    // from the list, which is released only after the last write.
    CPmdListWalker<IPmdObject> walk(list);
    ews = walk.next();
  }
  IPmcPtrList<IPmdObject::CProperty>* values = pmd_create_set_property_list();
  IPmdObject::CProperty p;
  p.id = NPmdEWSProperty::CONNECTION_TIMEOUT;
  // The value 45 is also what the fourth hand-built request sends, which keeps the two writes
  // alike.
  p.data = IPmdObject::CPropertyCommon::CData::number(IPmdObject::CPropertyCommon::TYPE_NUMBER, 45);
  values->add_tail(&p);
  for (auto _ : state) {
    if (ews->set_property_list(values, nullptr) != 0) {
      state.SkipWithError("write failed");
      break;
    }
  }
  // This is a fixed figure, not a measurement. The other benchmark derives its counter from its
  // table, so the two agree only while both sides make nine requests.
  state.counters["requests"] = 9;
  values->release();
  list->release();
  device->destroy();
  at->release();
  factory->destroy();
}
BENCHMARK(BM_KCMIDeviceLockedWrite)->Unit(benchmark::kMillisecond);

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

// The name is relative to the common arc, as in "3835.0", and the value is kept as text for every
// type because snmp_add_var does the conversion according to the type letter.
struct Var {
  std::string oid;
  char type;  // 0: read; 'i' integer; 's' string; 'o' object identifier
  std::string value;
};

// Succeeds only when a reply arrived and its error status is 0, so a SET refused by the peer
// counts as a failure. The error status is read only after the success test, since a timeout
// leaves no reply to look at or free.
bool send(void* session, int command, const std::vector<Var>& vars) {
  netsnmp_pdu* pdu = snmp_pdu_create(command);
  for (const auto& v : vars) {
    std::vector<oid> name = parse(std::string(kArc) + "." + v.oid);
    if (v.type == 0) snmp_add_null_var(pdu, name.data(), name.size());
    else snmp_add_var(pdu, name.data(), name.size(), v.type, v.value.c_str());
  }
  netsnmp_pdu* reply = nullptr;
  const bool ok = snmp_sess_synch_response(session, pdu, &reply) == STAT_SUCCESS && reply->errstat == 0;
  if (reply) snmp_free_pdu(reply);
  return ok;
}

void BM_NetSnmpSamePdus(benchmark::State& state) {
  fd::test::SnmpAgent& a = agent();
  init_snmp("pmdkcmi_bench");
  netsnmp_session setup;
  snmp_sess_init(&setup);
  std::string peer = "udp:" + a.host() + ":" + std::to_string(a.port());
  setup.peername = peer.data();
  setup.version = SNMP_VERSION_2c;
  std::string community = "private";
  setup.community = reinterpret_cast<u_char*>(community.data());
  setup.community_len = community.size();
  // This is 50 seconds in microseconds. With no retries each PDU goes out once, so a slow answer
  // cannot add a repeated SET to the nine requests.
  setup.timeout = 50000000;
  setup.retries = 0;
  void* session = snmp_sess_open(&setup);
  // The entries are sent from top to bottom and their order matters: the lock is read and taken
  // before anything is changed, and row 3847.10.1 is cleared by the third entry before the fifth
  // writes it again. The last entry repeats the third, so a completed round clears that row once
  // more.
  const std::vector<std::vector<Var>> requests = {
      {{"3835.0", 0, ""}, {"3833.0", 0, ""}},
      {{"3839.1", 'i', "4"}, {"3840.1", 's', "TarnWelbyHarrow"}, {"3841.1", 'o', "1.3.6.1.4.1.253.8.51.8.2"},
       {"3842.1", 'i', "7"}},
      {{"3847.10.1", 'i', "6"}},
      {{"3858.10.14150913", 'i', "45"}},
      {{"3847.10.1", 'i', "4"}, {"3849.10.1", 'i', "2"}, {"3848.10.1", 'i', "10"}},
      {{"3850.10.1", 0, ""}, {"3851.10.1", 0, ""}},
      {{"3849.10.1", 'i', "6"}},
      {{"3839.1", 'i', "6"}},
      {{"3847.10.1", 'i', "6"}},
  };
  for (auto _ : state) {
    for (const auto& r : requests) {
      // The first variable decides for the whole entry, so reads and writes must not be mixed in
      // one. In this table the first and sixth entries become GETs and the other seven SETs.
      const bool read = r.front().type == 0;
      if (!send(session, read ? SNMP_MSG_GET : SNMP_MSG_SET, r)) {
        state.SkipWithError("request failed");
        break;
      }
    }
  }
  state.counters["requests"] = static_cast<double>(requests.size());
  snmp_sess_close(session);
}
BENCHMARK(BM_NetSnmpSamePdus)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

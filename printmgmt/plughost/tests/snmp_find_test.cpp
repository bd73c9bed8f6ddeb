// The SNMP find method: which answers count, and finds over simulated
// devices in a network namespace of the test's own.
#include "netns_agents.h"
#include "snmp_find_answers.h"

#include <pmfSnmpFind.h>
#include <pmmDeviceCreator.h>
#include <pmmPlugHost.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using pmm::detail::CSnmpFindAnswers;

// Builds one BER element: tag, length, content. The length is a single byte, which in BER covers
// contents of up to 127 bytes only; the answers built here stay below that at every nesting level.
std::string Tlv(unsigned char tag, const std::string& content) {
  return std::string(1, static_cast<char>(tag)) + static_cast<char>(content.size()) + content;
}
// Encodes an INTEGER in as few big-endian bytes as possible. The do-while gives 0 its one byte.
// BER integers are signed, so a leading zero byte is put before a set top bit: 500 becomes 02 02
// 01 F4, while 128 becomes 02 02 00 80.
std::string Int(unsigned value) {
  std::string b;
  do {
    b.insert(b.begin(), static_cast<char>(value & 0xFF));
    value >>= 8;
  } while (value);
  if (static_cast<unsigned char>(b[0]) & 0x80) b.insert(b.begin(), '\0');
  return Tlv(0x02, b);
}
// BER packs the first two arcs into one byte, 1 * 40 + 3 = 0x2B. The explicit length is needed
// because the name ends in a zero byte, at which a plain C string would stop.
const std::string kSysObjectIdName("\x2B\x06\x01\x02\x01\x01\x02\x00", 8);
// Arcs above 127 take several bytes of seven bits, with the top bit set on all but the last: BF 08
// is 63 * 128 + 8 = 8072.
const std::string kValue("\x2B\x06\x01\x04\x01\xBF\x08\x03\x02\x0A", 10);  // 1.3.6.1.4.1.8072.3.2.10

// An answer as an agent sends it, each part replaceable.
struct Answer {
  unsigned id = 0;
  unsigned char pdu = 0xA2;
  unsigned status = 0;
  std::string name = kSysObjectIdName;
  std::string value = Tlv(0x06, kValue);
  // Nests the parts from the inside out, since each length depends on finished content: the
  // variable binding, the list around it, the PDU with request id, error status and error index,
  // then the message with version 0 (SNMPv1) and the community.
  std::string Bytes() const {
    const std::string vb = Tlv(0x30, Tlv(0x06, name) + value);
    return Tlv(0x30, Int(0) + Tlv(0x04, "kestra") +
                         Tlv(pdu, Int(id) + Int(status) + Int(0) + Tlv(0x30, vb)));
  }
};

constexpr std::uint32_t kHost = 0x7F000101;  // 127.0.1.1

TEST(SnmpFindAnswers, HostsAskedForATarget) {
  bool broadcast = false;
  EXPECT_EQ(pmm::detail::FindHosts(0xFFFFFFFFu, &broadcast), std::vector<std::uint32_t>{0xFFFFFFFFu});
  EXPECT_TRUE(broadcast);
  // BROADCAST is still true from the call above, so the check below shows that FindHosts also
  // clears the flag.
  const auto subnet = pmm::detail::FindHosts(0x0A0102FFu, &broadcast);  // 10.1.2.255
  EXPECT_FALSE(broadcast);
  ASSERT_EQ(subnet.size(), 254u);
  EXPECT_EQ(subnet.front(), 0x0A010201u);
  EXPECT_EQ(subnet.back(), 0x0A0102FEu);
  EXPECT_EQ(pmm::detail::FindHosts(0x0A010203u, &broadcast), std::vector<std::uint32_t>{0x0A010203u});
}

// Three hosts are asked with ids 500, 501 and 502, so only id 501 from the second host at port 161
// matches. Each later row departs from the first in one respect: offset 0 gives 500, which belongs
// to the first host, and offset 7 gives 507, which was sent to nobody. Changing name[6] from 2 to
// 5 turns the variable into sysName.0.
TEST(SnmpFindAnswers, OnlyTheAskedHostWithItsRequestIdCounts) {
  struct Case {
    const char* what;
    std::uint32_t from;
    std::uint16_t port;
    int id_offset;  // from the first host's request id
    void (*change)(Answer&);
    bool added;
  } cases[] = {
      {"its own answer", kHost + 1, 161, 1, nullptr, true},
      {"another host's request id", kHost + 1, 161, 0, nullptr, false},
      {"an id nobody was sent", kHost + 1, 161, 7, nullptr, false},
      {"a host not asked", kHost + 9, 161, 1, nullptr, false},
      {"another port", kHost + 1, 1161, 1, nullptr, false},
      {"an error status", kHost + 1, 161, 1, [](Answer& a) { a.status = 2; }, false},
      {"a request, not an answer", kHost + 1, 161, 1, [](Answer& a) { a.pdu = 0xA0; }, false},
      {"another variable", kHost + 1, 161, 1, [](Answer& a) { a.name[6] = 5; }, false},
      {"a value that is no identifier", kHost + 1, 161, 1, [](Answer& a) { a.value = Tlv(0x04, "x"); }, false},
      {"noSuchObject", kHost + 1, 161, 1, [](Answer& a) { a.value = Tlv(0x80, ""); }, false},
  };
  for (const Case& c : cases) {
    // A fresh object for every row, so that a host marked as answered by one row cannot cause the
    // refusal in the next.
    CSnmpFindAnswers answers({kHost, kHost + 1, kHost + 2}, false, 161, 500);
    Answer a;
    a.id = answers.RequestId(0) + static_cast<unsigned>(c.id_offset);
    if (c.change) c.change(a);
    const std::string bytes = a.Bytes();
    EXPECT_EQ(answers.Accept(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), c.from, c.port),
              c.added)
        << c.what;
    EXPECT_EQ(answers.GetFound().size(), c.added ? 1u : 0u) << c.what;
    if (c.added) {
      EXPECT_EQ(answers.GetFound()[0].sys_object_id, "1.3.6.1.4.1.8072.3.2.10");
      // Once only; the host no longer waits.
      EXPECT_FALSE(answers.Accept(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), c.from, c.port));
      EXPECT_FALSE(answers.Waiting(1));
    }
  }
}

TEST(SnmpFindAnswers, TruncatedOrPaddedDatagramsAreDropped) {
  CSnmpFindAnswers answers({kHost}, false, 161, 9);
  Answer a;
  a.id = answers.RequestId(0);
  const std::string whole = a.Bytes();
  // Tries every proper prefix, the empty one included. None is accepted, so the host is still
  // waiting each time and the refusal comes from the datagram itself.
  for (std::size_t n = 0; n < whole.size(); ++n)
    EXPECT_FALSE(answers.Accept(reinterpret_cast<const std::uint8_t*>(whole.data()), n, kHost, 161)) << n;
  // The outer element's length no longer reaches the end of the datagram; a complete answer
  // followed by one stray byte is refused as well.
  const std::string padded = whole + '\0';
  EXPECT_FALSE(answers.Accept(reinterpret_cast<const std::uint8_t*>(padded.data()), padded.size(), kHost, 161));
  EXPECT_TRUE(answers.GetFound().empty());
  // Refused and answered hosts end the find; a broadcast never ends early.
  answers.Refused(kHost);
  EXPECT_TRUE(answers.Done());
  CSnmpFindAnswers broadcast({0xFFFFFFFFu}, true, 161, 9);
  a.id = broadcast.RequestId(0);
  const std::string bytes = a.Bytes();
  // One request id serves all who answer a broadcast, so two different senders both count. The
  // sender's address tells them apart, and the repeat from the second one adds nothing.
  EXPECT_TRUE(broadcast.Accept(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), kHost + 5, 161));
  EXPECT_TRUE(broadcast.Accept(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), kHost + 6, 161));
  EXPECT_FALSE(broadcast.Accept(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), kHost + 6, 161));
  EXPECT_FALSE(broadcast.Done());
}

// These interface objects are given back through their own destroy() or release(), not with
// delete. A unique_ptr does not call its deleter for a null pointer, so neither deleter checks for
// one.
struct Destroyer {
  void operator()(IPmfFindMethod* m) const { m->destroy(); }
};
struct Releaser {
  void operator()(IPmcNetworkAddress* a) const { a->release(); }
};
using Method = std::unique_ptr<IPmfFindMethod, Destroyer>;

Method NewMethod() {
  // Starts at a nonzero value, so the check passes only if the call really writes 0.
  long rc = 1;
  Method m(pmf_create_snmp_find_method(&rc));
  EXPECT_EQ(rc, 0);
  return m;
}

std::unique_ptr<IPmcNetworkAddress, Releaser> Address(const char* text) {
  long rc = 0;
  return std::unique_ptr<IPmcNetworkAddress, Releaser>(pmc_create_network_address_from(text, 0, &rc));
}

// "address product" of each result, sorted.
long Find(IPmfFindMethod* method, const char* target, std::vector<std::string>* found) {
  // The temporary address is released at the end of this statement, before find() runs, so the
  // method must keep the address alive or copied by itself.
  EXPECT_EQ(method->set_broadcast_address(Address(target).get()), 0);
  IPmcPtrList<CPmfFindResult>* list = nullptr;
  const long rc = method->find(&list);
  if (list == nullptr) return rc;
  IPmcPosition* p = list->create_head_position(nullptr);
  // Reads first and steps afterwards; a null entry marks the end. Entries are appended to FOUND,
  // so callers that reuse the vector clear it first.
  for (CPmfFindResult* f; (f = list->get_data(p)) != nullptr; list->get_next(p))
    found->push_back(std::string(f->get_network_address()->get_address_text()) + " " + f->get_product_id());
  list->destroy_position(p);
  list->release();
  // Answers may arrive in any order; sorting makes the comparison with a fixed list possible.
  std::sort(found->begin(), found->end());
  return rc;
}

TEST(SnmpFind, SettingsAndRefusedArguments) {
  Method method = NewMethod();
  EXPECT_EQ(method->get_timeout(), 3000u);
  EXPECT_EQ(method->get_retry_count(), 1u);
  IPmcPtrList<CPmfFindResult>* list = nullptr;
  // No address has been set yet, and find() must say so with a code of its own.
  EXPECT_EQ(method->find(&list), NPmfFind::ERR_NO_ADDRESS);
  EXPECT_EQ(method->set_broadcast_address(Address("::1").get()), -2);
  EXPECT_EQ(method->set_broadcast_address(nullptr), -2);
  ASSERT_EQ(method->set_broadcast_address(Address("127.0.2.111").get()), 0);
  IPmcNetworkAddress* stored = nullptr;
  // The address handed out is the caller's to release.
  ASSERT_EQ(method->get_broadcast_address(&stored), 0);
  EXPECT_EQ(stored->get_port(), 161);
  stored->release();
  void* self = nullptr;
  EXPECT_EQ(method->query_interface(NPmfFind::FIND_METHOD_ID, &self), 0);
  EXPECT_EQ(self, method.get());
}

TEST(SnmpFind, SubnetHostAndBroadcastInOwnNetworkNamespace) {
  // Has to come before the agents start and before any socket is opened, so that all traffic stays
  // inside the namespace.
  FD_TEST_IN_OWN_NETWORK_NAMESPACE();
  std::vector<fd::test::netns::Device> devices;
  for (int i = 1; i <= 4; ++i)
    devices.push_back({"127.0.1." + std::to_string(i * 10), "1.3.6.1.4.1.8072.9999.77." + std::to_string(i),
                       "dev" + std::to_string(i), "room " + std::to_string(i), "0000AA00000" + std::to_string(i)});
  fd::test::netns::SimAgents agents(devices, "kestra");
  // Only an absent simulator skips the test; one that is installed but does not answer fails it on
  // the next line.
  if (agents.missing()) GTEST_SKIP() << agents.why();
  ASSERT_TRUE(agents.ready()) << agents.why();

  Method method = NewMethod();
  method->set_timeout(4000);
  std::vector<std::string> found;
  // The target expands to 254 single hosts. Four have an agent, and the other 250 must leave no
  // entry.
  EXPECT_EQ(Find(method.get(), "127.0.1.255", &found), 0);
  EXPECT_EQ(found, (std::vector<std::string>{"127.0.1.10 1.3.6.1.4.1.8072.9999.77.1",
                                             "127.0.1.20 1.3.6.1.4.1.8072.9999.77.2",
                                             "127.0.1.30 1.3.6.1.4.1.8072.9999.77.3",
                                             "127.0.1.40 1.3.6.1.4.1.8072.9999.77.4"}));
  found.clear();
  EXPECT_EQ(Find(method.get(), "127.0.1.30", &found), 0);
  EXPECT_EQ(found, std::vector<std::string>{"127.0.1.30 1.3.6.1.4.1.8072.9999.77.3"});
  // The limited broadcast reaches an agent listening on every address; it
  // answers from an address of its choosing, which is taken.
  found.clear();
  {
    // Port 1161 keeps this agent apart from the four still running on 161, which is why the target
    // address below has to name the port too. The inner block stops the agent when it ends.
    fd::test::netns::SimAgents any({{"0.0.0.0", "1.3.6.1.4.1.8072.9999.77.9", "any", "hall", "0000AA000009"}},
                                   "kestra", 1161);
    ASSERT_TRUE(any.ready()) << any.why();
    auto target = Address("255.255.255.255");
    target->set_port(1161);
    ASSERT_EQ(method->set_broadcast_address(target.get()), 0);
    // A broadcast never counts as done, since more answers may always come, so a shorter timeout
    // keeps the test quick.
    method->set_timeout(1000);
    IPmcPtrList<CPmfFindResult>* list = nullptr;
    ASSERT_EQ(method->find(&list), 0);
    // An assertion rather than an expectation, because the product id is read below without a null
    // check.
    ASSERT_EQ(list->get_count(), 1u);
    IPmcPosition* p = list->create_head_position(nullptr);
    EXPECT_STREQ(list->get_data(p)->get_product_id(), "1.3.6.1.4.1.8072.9999.77.9");
    list->destroy_position(p);
    list->release();
  }
}

// A managed target has empty communities until the administrator gives it
// some: its device is then reached with the default read community (the
// agent here answers that one only).
TEST(SnmpDeviceCreator, EmptyCommunitiesReachTheDeviceInOwnNetworkNamespace) {
  FD_TEST_IN_OWN_NETWORK_NAMESPACE();
  fd::test::netns::SimAgents agents({{"127.0.2.10", "1.3.6.1.4.1.8072.9999.77.1", "dev", "room", "0000AA000010"}},
                                    "kestra");
  if (agents.missing()) GTEST_SKIP() << agents.why();
  ASSERT_TRUE(agents.ready()) << agents.why();
  IPmmPluginManager* manager = pmd_create_plugin_manager(nullptr);
  ASSERT_NE(manager, nullptr);
  ASSERT_EQ(manager->load(), 0);
  void* part = nullptr;
  ASSERT_EQ(manager->query_interface(NPmmDeviceCreator::SNMP_DEVICE_CREATOR, &part), 0);
  auto* creator = static_cast<IPmmSnmpDeviceCreator*>(part);
  // The second community is unknown to the agent and must give an error and no device. It shows
  // that the first turn succeeds because of the community used, not because the agent answers
  // anything.
  for (const char* community : {"", "not-the-agents"}) {
    long rc = -1;
    IPmmSnmpParameter* parameter = creator->create_snmp_parameter(&rc);
    ASSERT_EQ(rc, 0);
    parameter->set_read_community(community);
    parameter->set_write_community(community);
    IPmdDevice* device = nullptr;
    auto at = Address("127.0.2.10");
    rc = creator->create_device_object(at.get(), parameter, device, 0);
    EXPECT_EQ(rc == 0, *community == 0) << community << ": " << rc;
    EXPECT_EQ(device != nullptr, *community == 0) << community;
    // A device exists only after a successful creation, and it is destroyed before the parameter
    // object it was made with is released.
    if (device) device->destroy();
    parameter->release();
  }
  manager->destroy();
}

}  // namespace

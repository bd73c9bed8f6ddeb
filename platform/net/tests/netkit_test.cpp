/*
 * Exercises the network kit and the resolver class, largely against loopback addresses and names
 * that cannot resolve. The factories and out parameters hand back raw pointers, which the tests
 * either wrap in Address or Socket, released at end of scope, or release by hand. Calls that can
 * fail report through a long code, 0 for success, returned or written to an out parameter. The
 * datagram test depends on order: bind, read the chosen port, send, then receive.
 */
#include "pmcNetKit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

struct Release {
  // Kit objects are given back through release(), not delete; being a template, one deleter serves
  // both aliases.
  template <typename T>
  void operator()(T* p) const { if (p) p->release(); }
};
using Address = std::unique_ptr<IPmcNetworkAddress, Release>;
using Socket = std::unique_ptr<IPmcDataGramSocket, Release>;

Address make(const char* host, unsigned short port, long* rc) {
  return Address(pmc_create_network_address_from(host, port, rc));
}

TEST(NetKit, AddressKindsAndTexts) {
  struct Case { const char* in; long rc; long kind; const char* text; };
  // Accepted input comes back in normal form: "FE80:0:0::1" reads "fe80::1", while IPX text keeps
  // its capitals. The second IPX row has 11 digits after the colon instead of 12 and fails as an
  // unresolvable name does; empty text is a bad argument.
  const Case cases[] = {
      {"127.0.0.1", 0, NPmcNetKit::KIND_IPV4, "127.0.0.1"},
      {"::1", 0, NPmcNetKit::KIND_IPV6, "::1"},
      {"FE80:0:0::1", 0, NPmcNetKit::KIND_IPV6, "fe80::1"},
      {"0000ABCD:0000C0A80101", 0, NPmcNetKit::KIND_IPX, "0000ABCD:0000C0A80101"},
      {"0000ABCD:0000C0A8010", NPmcNetKit::ERR_RESOLUTION, 0, nullptr},
      {"", NPmcNetKit::ERR_BAD_ARGUMENT, 0, nullptr},
      {"no-such-host.invalid", NPmcNetKit::ERR_RESOLUTION, 0, nullptr},
  };
  for (const auto& c : cases) {
    // Starts nonzero, so a success that never writes the code fails the row.
    long rc = 1;
    Address a = make(c.in, 161, &rc);
    EXPECT_EQ(rc, c.rc) << c.in;
    if (c.rc != 0) {
      EXPECT_EQ(a, nullptr) << c.in;
      continue;
    }
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->get_kind(), c.kind) << c.in;
    EXPECT_STREQ(a->get_address_text(), c.text) << c.in;
    EXPECT_EQ(a->get_port(), 161);
  }
}

TEST(NetKit, EqualityIgnoresPortAndCopyIsIndependent) {
  long rc;
  Address a = make("127.0.0.5", 161, &rc), b = make("127.0.0.5", 40000, &rc),
          c = make("127.0.0.6", 161, &rc), d = make("::ffff:127.0.0.5", 161, &rc);
  EXPECT_TRUE(a->equals(b.get()));
  EXPECT_FALSE(a->equals(c.get()));
  // An IPv4-mapped IPv6 address differs from the plain IPv4 one, though both carry 127.0.0.5.
  EXPECT_FALSE(a->equals(d.get()));
  IPmcNetworkAddress* raw = nullptr;
  ASSERT_EQ(a->copy(&raw), 0);
  Address copy(raw);
  copy->set_port(18705);
  EXPECT_EQ(a->get_port(), 161);
  EXPECT_TRUE(copy->equals(a.get()));
}

TEST(NetKit, DatagramRoundTripAndTimeOut) {
  long rc;
  Socket server(pmc_create_data_gram_socket(NPmcNetKit::KIND_IPV4, &rc));
  ASSERT_EQ(rc, 0);
  // Port 0 lets the system pick a free port, so the test cannot collide with a port in use.
  ASSERT_EQ(server->bind_port(0), 0);
  IPmcNetworkAddress* local = nullptr;
  ASSERT_EQ(server->get_local_address(&local), 0);
  // Only the port comes from the bound address, and it must be read before the release below.
  Address to = make("127.0.0.1", local->get_port(), &rc);
  local->release();

  Socket client(pmc_create_data_gram_socket(NPmcNetKit::KIND_IPV4, &rc));
  ASSERT_EQ(client->send_to("hello", 5, to.get()), 0);
  char buf[4];
  std::size_t got = 0;
  IPmcNetworkAddress* from = nullptr;
  ASSERT_EQ(server->receive_from(buf, sizeof buf, &got, &from, 2000), 0);
  Address sender(from);
  EXPECT_EQ(got, 4u);  // cut to the buffer
  EXPECT_EQ(std::string(buf, 4), "hell");
  EXPECT_STREQ(sender->get_address_text(), "127.0.0.1");

  auto start = std::chrono::steady_clock::now();
  // The "o" cut from "hello" is dropped with its datagram: this call finds nothing and times out.
  // A null sender pointer is accepted.
  EXPECT_EQ(server->receive_from(buf, sizeof buf, &got, nullptr, 100), NPmcNetKit::ERR_TIMEOUT);
  // 10 ms of slack for timer rounding; no upper bound, since a busy machine may wake late.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(90));
}

TEST(NetKit, IpxSocketsAreNotSupported) {
  long rc = 0;
  EXPECT_EQ(pmc_create_data_gram_socket(NPmcNetKit::KIND_IPX, &rc), nullptr);
  EXPECT_EQ(rc, NPmcNetKit::ERR_NOT_SUPPORTED);
  // IPX addresses can be made and compared as text; what needs a socket or a route refuses them.
  Address ipx = make("0000ABCD:0000C0A80101", 0x9010, &rc);
  IPmcNetworkAddress* out = nullptr;
  EXPECT_EQ(NPmcSocketUtil::best_local_address(ipx.get(), &out), NPmcNetKit::ERR_NOT_SUPPORTED);
}

TEST(NetKit, BestLocalAddressTowardLoopback) {
  long rc;
  Address peer = make("127.0.0.1", 0, &rc);
  IPmcNetworkAddress* out = nullptr;
  ASSERT_EQ(NPmcSocketUtil::best_local_address(peer.get(), &out), 0);
  Address local(out);
  EXPECT_STREQ(local->get_address_text(), "127.0.0.1");
  std::string text;
  // Only non-empty is checked, since localhost may give an IPv4 or IPv6 address depending on the
  // machine.
  EXPECT_EQ(NPmcSocketUtil::name_resolution("localhost", &text), 0);
  EXPECT_FALSE(text.empty());
}

}  // namespace

namespace {

TEST(NetKit, ResolutionIntoListAndBuffer) {
  // The type of the out pointer picks the overload: a list here, a string in the test above.
  IPmcPtrList<IPmcNetworkAddress>* list = nullptr;
  ASSERT_EQ(NPmcSocketUtil::name_resolution("127.0.0.7", &list), 0);
  ASSERT_EQ(list->get_count(), 1u);
  IPmcPosition* p = list->create_head_position(nullptr);
  EXPECT_STREQ(list->get_data(p)->get_address_text(), "127.0.0.7");
  // A position comes from the list and goes back to it before the list is released.
  list->destroy_position(p);
  list->release();
  EXPECT_EQ(NPmcSocketUtil::name_resolution("no-such-host.invalid", &list), NPmcNetKit::ERR_RESOLUTION);

  IPmcStringBuffer<char>* name = nullptr;
  ASSERT_EQ(NPmcSocketUtil::reverse_resolution("127.0.0.1", &name), 0);
  EXPECT_GT(name->length(), 0u);  // "localhost" or the machine's own name
  name->release();
  EXPECT_EQ(NPmcSocketUtil::reverse_resolution("not an address", &name), NPmcNetKit::ERR_RESOLUTION);
}

}  // namespace

#include "BlAddrRes.h"

namespace {

TEST(AddrResolution, AddressTextsAndNames) {
  struct Case {
    const char* text;
    int is_address;
  } cases[] = {{"192.0.2.1", 1}, {"::1", 1}, {"fe80::1", 1}, {"192.0.2", 0}, {"256.1.1.1", 0},
               {"localhost", 0}, {"", 0},      {" 10.0.0.1", 0}};
  // Both sides are reduced to bool, so any nonzero answer counts as yes. Three-part numbers and a
  // leading space are refused.
  for (const Case& c : cases) EXPECT_EQ(CBlAddrResolution::IsValidStringIPAddress(c.text) != 0, c.is_address != 0) << c.text;
  EXPECT_EQ(CBlAddrResolution::IsValidStringIPAddress(nullptr), 0);

  CBlAddrResolution resolver;
  mfcstd::CString address("unchanged");
  ASSERT_EQ(resolver.GetIPAddressFromHostName("localhost", address, 5000), 0);
  // Also proves that the output was written, as "unchanged" is no address.
  EXPECT_TRUE(CBlAddrResolution::IsValidStringIPAddress(address.GetString()));
  // A label over 63 characters cannot be a DNS name: refused at once,
  // without a query, and the output stays.
  address = "unchanged";
  const std::string long_label = std::string(64, 'x') + ".example";
  EXPECT_EQ(resolver.GetIPAddressFromHostName(long_label.c_str(), address, 5000), NPmcNetKit::ERR_BAD_ARGUMENT);
  EXPECT_STREQ(address.GetString(), "unchanged");
  // An empty label is refused like an overlong one; the well-formed name below gets as far as
  // resolution and fails there.
  EXPECT_EQ(resolver.GetIPAddressFromHostName("a..b", address, 5000), NPmcNetKit::ERR_BAD_ARGUMENT);
  EXPECT_EQ(resolver.GetIPAddressFromHostName("no-such-host.invalid", address, 5000), NPmcNetKit::ERR_RESOLUTION);
  EXPECT_STREQ(address.GetString(), "unchanged");
}

}  // namespace

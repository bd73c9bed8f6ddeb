// The trap listener receiving traps sent by snmptrap.
#include "common.h"

#include "pmcNetKit.h"
#include "pmsSnmpKit.h"

#include <condition_variable>
#include <mutex>

namespace {

// Gathers what the listener reports. The callback appends one entry to each list under the lock,
// so the same index in all three lists belongs to the same trap, and the test can wait in wait_for
// while traps come in.
struct Collector : IPmsTrapCallback {
  void on_trap(const IPmsTrap* trap) override {
    std::lock_guard<std::mutex> g(lock);
    senders.push_back(trap->get_sender_text());
    oids.push_back(trap->get_notification_oid());
    counts.push_back(trap->get_count());
    cv.notify_all();
  }
  // N is the total since the collector was made, not the number still to come. The predicate is
  // checked before sleeping, so a trap that arrived before this call counts too; false after ten
  // seconds.
  bool wait_for(std::size_t n) {
    std::unique_lock<std::mutex> g(lock);
    return cv.wait_for(g, std::chrono::seconds(10), [&] { return oids.size() >= n; });
  }
  std::mutex lock;
  std::condition_variable cv;
  std::vector<std::string> senders, oids;
  std::vector<long> counts;
};

TEST(TrapListener, DecodesV1AndV2cTraps) {
  if (fd::test::find_program("snmptrap").empty()) GTEST_SKIP() << "snmptrap is not installed";
  const unsigned short port = static_cast<unsigned short>(fd::test::free_port(false));
  // Starts non-zero, so that the check for 0 below passes only if the creating call has stored its
  // result.
  long rc = 1;
  Own<IPmsTrapListener> listener(pms_create_trap_listener(NPmcNetKit::KIND_IPV4, port, &rc));
  ASSERT_EQ(rc, 0);
  Collector collector;
  listener->set_callback(&collector);
  ASSERT_EQ(listener->start(), 0);
  EXPECT_EQ(listener->start(), NPmsSnmp::ERR_BUSY);

  const std::string to = "127.0.0.1:" + std::to_string(port);
  struct Case { std::vector<std::string> args; const char* oid; };
  // A v2c trap names its own OID. A v1 trap carries enterprise, generic and specific numbers
  // instead: generic 6 gives enterprise, 0, specific (…9999.5 and 17 become …9999.5.0.17), while
  // generic 0, coldStart, gives the standard OID ending in 5.1.
  const Case cases[] = {
      {{"-v2c", "-c", "public", to, "", "1.3.6.1.4.1.8072.9999.9999.5.1", "1.3.6.1.2.1.1.5.0", "s", "x"},
       "1.3.6.1.4.1.8072.9999.9999.5.1"},
      {{"-v1", "-c", "public", to, "1.3.6.1.4.1.8072.9999.9999.5", "127.0.0.1", "6", "17", ""},
       "1.3.6.1.4.1.8072.9999.9999.5.0.17"},
      {{"-v1", "-c", "public", to, "1.3.6.1.4.1.8072.9999.9999.5", "127.0.0.1", "0", "0", ""},
       "1.3.6.1.6.3.1.1.5.1"},
  };
  std::size_t n = 0;
  for (const auto& c : cases) {
    std::vector<std::string> argv = {fd::test::find_program("snmptrap")};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::string out;
    ASSERT_EQ(fd::test::run(argv, &out), 0) << out;
    // One trap is sent and awaited at a time, so back() below is the entry of this case.
    ASSERT_TRUE(collector.wait_for(++n));
    std::lock_guard<std::mutex> g(collector.lock);
    EXPECT_EQ(collector.oids.back(), c.oid);
    EXPECT_EQ(collector.senders.back(), "127.0.0.1");
  }
  // Datagrams that are not traps are counted and dropped.
  Own<IPmcDataGramSocket> s(pmc_create_data_gram_socket(NPmcNetKit::KIND_IPV4, &rc));
  Own<IPmcNetworkAddress> a(pmc_create_network_address_from("127.0.0.1", port, &rc));
  ASSERT_EQ(s->send_to("junk", 4, a.get()), 0);
  // A dropped datagram gives the collector nothing to wait for, and send_to can return before the
  // listener has read it. So the counter is polled, for about two seconds at most (100 times 20
  // ms).
  for (int i = 0; i < 100 && listener->get_dropped_count() == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(listener->get_dropped_count(), 1u);
  EXPECT_EQ(listener->stop(), 0);
}

TEST(TrapListener, ReceivesOverIpv6) {
  if (fd::test::find_program("snmptrap").empty()) GTEST_SKIP() << "snmptrap is not installed";
  const unsigned short port = static_cast<unsigned short>(fd::test::free_port(false));
  long rc = 1;
  Own<IPmsTrapListener> listener(pms_create_trap_listener(NPmcNetKit::KIND_IPV6, port, &rc));
  ASSERT_EQ(rc, 0);
  Collector collector;
  listener->set_callback(&collector);
  if (listener->start() != 0) GTEST_SKIP() << "no IPv6 on this machine";
  std::string out;
  ASSERT_EQ(fd::test::run({fd::test::find_program("snmptrap"), "-m", "", "-v2c", "-c", "public",
                           "udp6:[::1]:" + std::to_string(port), "", "1.3.6.1.4.1.8072.9999.9999.5.2"},
                          &out),
            0)
      << out;
  ASSERT_TRUE(collector.wait_for(1));
  std::lock_guard<std::mutex> g(collector.lock);
  // The sender's text has neither the brackets nor the port of the address given to snmptrap.
  EXPECT_EQ(collector.senders.back(), "::1");
  EXPECT_EQ(collector.oids.back(), "1.3.6.1.4.1.8072.9999.9999.5.2");
}

TEST(TrapListener, IpxIsNotSupported) {
  long rc = 0;
  EXPECT_EQ(pms_create_trap_listener(NPmcNetKit::KIND_IPX, 0x9010, &rc), nullptr);
  EXPECT_EQ(rc, NPmcNetKit::ERR_NOT_SUPPORTED);
}

}  // namespace

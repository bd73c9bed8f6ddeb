// The trap receiver without device registration: targets, row indexes,
// listener sharing, matching and safe delivery.
#include "row_index.h"
#include "trap_support.h"

#include "fd/dynlib.h"
#include "fd/testsupport/own_network.h"

#include <atomic>
#include <cstdlib>
#include <thread>
#include <unistd.h>

namespace {

TEST(RowIndex, FormatsOfEachTransport) {
  // One call of make(): its arguments, the code expected and, for code 0, the index expected.
  struct Case { long kind; const char* address; unsigned short port; long rc; const char* index; };
  // An index is a transport arc, the count of bytes that follow, the address bytes and the port's
  // two bytes. IPv4 has 4 + 2 = 6 bytes, IPX 4 + 6 + 2 = 12, IPv6 16 + 2 = 18. Port 0x9010 becomes
  // 144.16, and the IPX network 0000ABCD becomes 0.0.171.205. Refused with -2 are a wrong
  // separator, a network number that is too short, seven IPv6 groups without "::" and kind 3.
  const Case cases[] = {
      {1, "10.1.2.3", 162, 0, "1.6.10.1.2.3.0.162"},
      {1, "192.168.1.20", 162, 0, "1.6.192.168.1.20.0.162"},
      {1, "192.168.1.20", 0x9010, 0, "1.6.192.168.1.20.144.16"},
      {2, "0000ABCD:0000C0A80101", 0x9010, 0, "5.12.0.0.171.205.0.0.192.168.1.1.144.16"},
      {2, "0000ABCD-0000C0A80101", 0x9010, -2, nullptr},
      {2, "ABCD:0000C0A80101", 0x9010, -2, nullptr},
      {4, "fe80::1", 162, 0, "6.18.254.128.0.0.0.0.0.0.0.0.0.0.0.0.0.1.0.162"},
      {4, "fe80::", 162, 0, "6.18.254.128.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.162"},
      {4, "::1", 1, 0, "6.18.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.1.0.1"},
      {4, "1:2:3:4:5:6:7", 162, -2, nullptr},
      {3, "10.1.2.3", 162, -2, nullptr},
  };
  for (const auto& c : cases) {
    std::string index;
    EXPECT_EQ(NPmtRowIndex::make(c.kind, c.address, c.port, &index), c.rc) << c.address;
    // The refused cases have a null index, which must not be compared with a string.
    if (c.rc == 0) {
      EXPECT_EQ(index, c.index) << c.address;
    }
  }
  // The "::" is filled up to eight groups: seven zeros after fe80, but a single one where seven
  // groups are already written.
  EXPECT_EQ(NPmtRowIndex::expand_ipv6("fe80::"), "fe80:0:0:0:0:0:0:0");
  EXPECT_EQ(NPmtRowIndex::expand_ipv6("1:2:3:4:5:6::8"), "1:2:3:4:5:6:0:8");
}

TEST(TrapTarget, DefaultsSettersAndIndependentClone) {
  // Starting at 1 shows that the factory itself writes the 0.
  long rc = 1;
  TrapTarget t(pmt_create_trap_target(&rc));
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(t->get_client_kind(), 3);
  EXPECT_EQ(t->get_kick_interval(), 30);
  EXPECT_EQ(t->get_port(), 0);
  EXPECT_EQ(t->get_trap_id(), 0);
  EXPECT_STREQ(t->get_filter(), "");
  EXPECT_EQ(t->set_filter(nullptr), -2);
  EXPECT_EQ(t->set_target(nullptr), -2);
  // A target counts as valid before it has a device, yet register_observer refuses it with -2, as
  // a later test shows.
  EXPECT_TRUE(t->is_valid());

  TrapTarget full(make_trap_target("127.0.0.1", 161, 0, 42, "7.1"));
  full->set_client_kind(4);
  full->set_kick_interval(0);
  IPmtTarget* raw = nullptr;
  ASSERT_EQ(full->clone(&raw), 0);
  // The clone belongs to the caller, and the holder destroys it on every way out of the test.
  TrapTarget copy(raw);
  EXPECT_EQ(copy->get_port(), 0);  // not set stays not set
  EXPECT_EQ(copy->get_trap_id(), 42);
  EXPECT_STREQ(copy->get_filter(), "7.1");
  EXPECT_EQ(copy->get_client_kind(), 4);
  EXPECT_EQ(copy->get_kick_interval(), 0);
  ASSERT_NE(copy->get_target(), full->get_target());  // the device target is cloned
  EXPECT_STREQ(copy->get_target()->get_address(), "127.0.0.1");
  // The original goes first, so the reads after it show that the copy does not lean on it.
  full.reset();
  EXPECT_EQ(copy->get_target()->get_port(), 161);
  EXPECT_EQ(copy->clone(nullptr), -2);
}

// Looks the two factories up by ordinal, 1 for targets and 2 for managers. Equal addresses show
// that the opened library is the one this program already uses.
TEST(TrapManager, FactoriesByOrdinal) {
  std::string error;
  fd::dynlib::Handle h = fd::dynlib::open_in(FD_BUILD_LIBDIR, "pmtrap", &error);
  ASSERT_NE(h, nullptr) << error;
  auto target = reinterpret_cast<IPmtTarget* (*)(long*)>(
      fd::dynlib::symbol_by_ordinal(h, kPmtrapOrdinals, std::size(kPmtrapOrdinals), 1));
  auto manager = reinterpret_cast<IPmtTrapManager* (*)(bool, long*)>(
      fd::dynlib::symbol_by_ordinal(h, kPmtrapOrdinals, std::size(kPmtrapOrdinals), 2));
  ASSERT_EQ(target, &pmt_create_trap_target);
  ASSERT_EQ(manager, &pmt_create_trap_manager);
  long rc = 1;
  // Calls with the same flag share one manager and the two flags have different ones. Observers
  // left registered by one test would therefore still be there for the next.
  EXPECT_EQ(manager(true, &rc), pmt_create_trap_manager(true, nullptr));
  EXPECT_NE(manager(true, &rc), manager(false, &rc));
  EXPECT_EQ(rc, 0);
  fd::dynlib::close(h);
}

// Fixture for traps sent by snmptrap to the manager made with false. The targets name port 161 of
// a device, but no agent has to run there.
class Receiving : public ::testing::Test {
 protected:
  void SetUp() override {
    if (fd::test::find_program("snmptrap").empty()) GTEST_SKIP() << "snmptrap is not installed";
    manager_ = pmt_create_trap_manager(false, nullptr);
    port_ = static_cast<unsigned short>(fd::test::free_port(false));
  }
  IPmtTrapManager* manager_ = nullptr;
  unsigned short port_ = 0;
};

// Four observers share one port and differ in filter or device. The traps that must not arrive are
// sent before those that must, so once the last one is in, a wrong delivery would already stand in
// the lists.
TEST_F(Receiving, MatchesTrapOidAtArcBoundariesAndOnlyFromTheDevice) {
  RecordingObserver a, b, filtered, other_device;
  TrapTarget ta(make_trap_target("127.0.0.1", 161, port_));
  TrapTarget tb(make_trap_target("127.0.0.1", 161, port_));
  TrapTarget tf(make_trap_target("127.0.0.1", 161, port_, 1907, "5"));
  TrapTarget to(make_trap_target("127.0.0.3", 161, port_));
  ASSERT_EQ(manager_->register_observer(&a, ta.get()), 0);
  ASSERT_EQ(manager_->register_observer(&b, tb.get()), 0);  // shares listener, entry, subscription
  ASSERT_EQ(manager_->register_observer(&filtered, tf.get()), 0);
  ASSERT_EQ(manager_->register_observer(&other_device, to.get()), 0);

  // Appending "0" gives the last arc 19070, a different OID although its text begins with the
  // trap's own.
  send_trap(port_, kTrapOid + "0");                   // shares a prefix only
  send_trap(port_, kTrapOid + ".3", "127.0.0.2");     // unknown sender: dropped
  // Its next arc is 6 while the filter asks for 5, so the observers without a filter get this trap
  // and the filtered one does not.
  send_trap(port_, kTrapOid + ".6");                  // outside the filter
  send_trap(port_, kTrapOid + ".5.1");                // everyone of 127.0.0.1
  ASSERT_TRUE(a.wait_for(2));
  ASSERT_TRUE(filtered.wait_for(1));
  // Comparing whole lists checks the order too, and that neither of the first two traps was
  // delivered.
  EXPECT_EQ(a.oids(), (std::vector<std::string>{kTrapOid + ".6", kTrapOid + ".5.1"}));
  EXPECT_EQ(b.oids(), a.oids());
  EXPECT_EQ(filtered.oids(), std::vector<std::string>{kTrapOid + ".5.1"});
  EXPECT_EQ(a.senders().front(), "127.0.0.1");
  EXPECT_TRUE(other_device.oids().empty());

  // The observers are locals, so they must be unregistered before the test ends and the listener
  // could call a dead one.
  for (IPmtObserver* o : std::initializer_list<IPmtObserver*>{&a, &b, &filtered, &other_device})
    EXPECT_EQ(unregister_when_idle(manager_, o), 0);
  // With the last observer gone the receiver is gone as well, which gives -1. While a receiver
  // still exists, an unknown observer gives ERR_NOT_FOUND instead.
  EXPECT_EQ(manager_->unregister_observer(&a), -1);  // no receiver left
}

TEST_F(Receiving, ObserversMayUnregisterAndRegisterDuringDelivery) {
  RecordingObserver first, second, late;
  TrapTarget t(make_trap_target("127.0.0.1", 161, port_));
  // Written on the listener's thread and read here, hence atomic. The first and the last start at
  // values that the checks below would reject, so a hook that never ran is noticed.
  std::atomic<long> own = 0, other = 0, added = 1;
  // The hook runs inside update() before the trap is recorded. When wait_for(1) returns, all three
  // calls have therefore finished and their results can be read.
  first.set_on_update([&] {
    own = manager_->unregister_observer(&first);     // itself, while being notified
    other = manager_->unregister_observer(&second);  // later in this very delivery
    added = manager_->register_observer(&late, t.get());
  });
  ASSERT_EQ(manager_->register_observer(&first, t.get()), 0);
  ASSERT_EQ(manager_->register_observer(&second, t.get()), 0);
  send_trap(port_, kTrapOid + ".1");
  ASSERT_TRUE(first.wait_for(1));
  // Without this the second trap would run the hook again and register the late observer once
  // more.
  first.set_on_update(nullptr);
  send_trap(port_, kTrapOid + ".2");
  ASSERT_TRUE(late.wait_for(1));
  // An observer cannot be taken out while its own delivery runs. The refused call leaves it
  // registered, which is why it also receives the second trap.
  EXPECT_EQ(own, NPmtTrap::ERR_BUSY);
  EXPECT_EQ(other, 0);
  EXPECT_EQ(added, 0);
  EXPECT_TRUE(second.oids().empty());  // unregistered before its turn
  EXPECT_EQ(first.oids().size(), 2u);
  EXPECT_EQ(manager_->unregister_observer(&second), NPmtTrap::ERR_NOT_FOUND);
  EXPECT_EQ(unregister_when_idle(manager_, &first), 0);
  EXPECT_EQ(unregister_when_idle(manager_, &late), 0);
}

// Every registration here is refused, so the observer needs no unregistering before it goes out of
// scope.
TEST_F(Receiving, RefusesBadArgumentsAndUnsupportedTransports) {
  RecordingObserver o;
  TrapTarget t(make_trap_target("127.0.0.1", 161, port_));
  EXPECT_EQ(manager_->register_observer(nullptr, t.get()), -2);
  EXPECT_EQ(manager_->register_observer(&o, nullptr), -2);
  EXPECT_EQ(manager_->unregister_observer(nullptr), -2);
  long rc;
  TrapTarget no_device(pmt_create_trap_target(&rc));
  EXPECT_EQ(manager_->register_observer(&o, no_device.get()), -2);
  // An IPX device without a port gets the IPX trap socket, which this
  // system cannot open.
  IPmaCommunityTarget* ipx = pma_create_community_target(&rc);
  ipx->set_address("0000ABCD:0000C0A80101", 2, 0);
  TrapTarget ti(pmt_create_trap_target(&rc));
  ti->set_target(ipx);
  ti->set_trap_id(1907);
  EXPECT_EQ(manager_->register_observer(&o, ti.get()), -5);
  // An unknown trap id cannot be subscribed.
  TrapTarget unknown(make_trap_target("127.0.0.1", 161, port_, 99999));
  EXPECT_EQ(manager_->register_observer(&o, unknown.get()), NPmaError::ERR_UNKNOWN_MIB);
}

// Without a port the manager listens on the standard trap port 162, which
// only a privileged process may open: the test runs itself inside a user
// and network namespace of its own, where it may.
TEST(StandardPort, TargetWithoutPortListensOn162) {
  FD_TEST_IN_OWN_NETWORK_NAMESPACE();
  if (fd::test::find_program("snmptrap").empty()) GTEST_SKIP() << "snmptrap is missing";
  IPmtTrapManager* manager = pmt_create_trap_manager(false, nullptr);
  RecordingObserver o;
  // Port 0 makes the helper leave set_port out, so the target keeps its unset port.
  TrapTarget t(make_trap_target("127.0.0.1", 161, 0));
  ASSERT_EQ(manager->register_observer(&o, t.get()), 0);
  send_trap(NPmtTrap::IP_TRAP_PORT, kTrapOid + ".1");
  ASSERT_TRUE(o.wait_for(1));
  EXPECT_EQ(unregister_when_idle(manager, &o), 0);
}

}  // namespace

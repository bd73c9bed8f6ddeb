// The trap receiver registering this PC as a trap client on a real agent.
#include "snmp_testpeer.h"
#include "trap_support.h"

#include <thread>

namespace {

// Each test gets its own agent, a free trap port and the manager made with true. The manager is
// not destroyed by the fixture, so a test that registers an observer must unregister it before
// that local observer goes out of scope.
class Registration : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    // GTEST_SKIP returns from SetUp, so neither the agent nor the port is made, and the test body
    // does not run.
    if (!fd::test::snmp_peer_available(&why)) GTEST_SKIP() << why;
    agent_ = std::make_unique<fd::test::SnmpAgent>("127.0.0.1", 1);
    manager_ = pmt_create_trap_manager(true, nullptr);
    port_ = static_cast<unsigned short>(fd::test::free_port(false));
    // The row index carries the port as two arcs, high byte first: port 40000 ends it with 156.64,
    // as 156 * 256 + 64 = 40000.
    row_ = "1.6.127.0.0.1." + std::to_string(port_ >> 8) + "." + std::to_string(port_ & 0xff);
  }
  // The caller owns the target; the tests hand it to a TrapTarget, which destroys it.
  IPmtTarget* target(long kind, long interval) {
    IPmtTarget* t = make_trap_target("127.0.0.1", static_cast<unsigned short>(agent_->port()), port_);
    t->set_client_kind(kind);
    t->set_kick_interval(interval);
    return t;
  }
  // True when the agent's log holds the line at least that many times. The newline in the search
  // keeps a value 4 from matching 40, while any text may stand before the line's start.
  bool logged(const std::string& line, int times = 1) {
    std::string log = agent_->set_log();
    int n = 0;
    for (auto at = log.find(line + "\n"); at != std::string::npos; at = log.find(line + "\n", at + 1)) ++n;
    return n >= times;
  }
  std::unique_ptr<fd::test::SnmpAgent> agent_;
  IPmtTrapManager* manager_ = nullptr;
  unsigned short port_ = 0;
  std::string row_;
};

const std::string kFilter = "1.10." + kTrapOid;  // client index 1, 10 arcs, the OID

TEST_F(Registration, WritesClientAndFilterRowsAndRemovesThem) {
  RecordingObserver o, other_kind;
  TrapTarget t(target(4, 0));
  ASSERT_EQ(manager_->register_observer(&o, t.get()), 0) << agent_->set_log();
  EXPECT_TRUE(logged("SET .3880." + row_ + " 4"));
  EXPECT_TRUE(logged("SET .3882." + row_ + " 4"));
  EXPECT_TRUE(logged("SET .3888." + kFilter + " 4"));

  // The same device and port already have a row of kind 4, so a target of kind 3 for them is
  // refused instead of changing that row.
  TrapTarget t3(target(3, 0));
  EXPECT_EQ(manager_->register_observer(&other_kind, t3.get()), NPmtTrap::ERR_CLIENT_KIND);

  send_trap(port_, kTrapOid + ".9");
  ASSERT_TRUE(o.wait_for(1));

  ASSERT_EQ(unregister_when_idle(manager_, &o), 0);
  EXPECT_TRUE(logged("SET .3888." + kFilter + " 6"));
  EXPECT_TRUE(logged("SET .3880." + row_ + " 6"));
}

TEST_F(Registration, KickRenewsARowTheDeviceLost) {
  RecordingObserver o;
  TrapTarget t(target(3, 1));
  ASSERT_EQ(manager_->register_observer(&o, t.get()), 0) << agent_->set_log();
  EXPECT_TRUE(logged("SET .3880." + row_ + " 4"));
  EXPECT_FALSE(logged("SET .3882." + row_ + " 3"));  // kind 3 is not written
  // The device forgets the client row; the next kick writes it again.
  std::string out;
  // The value 6 written here cannot be mistaken for the renewal, which is counted by lines ending
  // in 4.
  ASSERT_EQ(fd::test::run({fd::test::find_program("snmpset"), "-m", "", "-v2c", "-c", "private",
                           "127.0.0.1:" + std::to_string(agent_->port()),
                           std::string(fd::test::kDeviceArc) + ".3880." + row_, "i", "6"},
                          &out),
            0)
      << out;
  bool renewed = false;
  for (int i = 0; i < 100 && !renewed; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The registration logged this line once, so the kick has come when it is there twice. The
    // loop waits up to ten seconds for it.
    renewed = logged("SET .3880." + row_ + " 4", 2);
  }
  EXPECT_TRUE(renewed);
  ASSERT_EQ(manager_->unregister_observer(&o), 0);  // stops the kicker
}

TEST_F(Registration, SilentDeviceFailsTheRegistration) {
  RecordingObserver o;
  // Nothing answers on this free port. With no retries the registration gives up after one wait of
  // 200 ms.
  TrapTarget t(make_trap_target("127.0.0.1", static_cast<unsigned short>(fd::test::free_port(false)), port_));
  t->get_target()->set_timeout(200);
  t->get_target()->set_retry_count(0);
  t->set_kick_interval(0);
  EXPECT_EQ(manager_->register_observer(&o, t.get()), NPmaError::ERR_TIMEOUT);
  EXPECT_EQ(manager_->unregister_observer(&o), -1);  // nothing was kept
}

}  // namespace

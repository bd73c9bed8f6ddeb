// The test agent itself: an agent started on a fixed address answers for
// itself, never through another agent that holds the address.
#include "common.h"

#include <chrono>
#include <exception>
#include <future>
#include <memory>
#include <string>
#include <thread>

namespace {

// Two test runs on one machine (two build folders) start the same test's
// agent on the same address: the later one waits until the address is free
// and then serves it itself, so that it still answers when the other run's
// agent has gone with its test.
TEST(SnmpTestAgent, AnAddressHeldByAnotherAgentIsWaitedFor) {
  SKIP_WITHOUT_SNMP_PEER();
  const std::string host = "127.0.9.41";
  const int port = fd::test::free_port(false);
  ASSERT_GT(port, 0);
  auto other = std::make_unique<fd::test::SnmpAgent>(host, 5, std::string(), port);
  // The other run's test ends while this agent starts.  The thread lives
  // on until the agent has started: a thread that ended unjoined would be
  // reported by the thread checker in each program the agent starts.
  std::promise<void> started;
  std::thread other_test_ends([&other, done = started.get_future()] {
    std::this_thread::sleep_for(std::chrono::seconds(2));
    other.reset();
    done.wait();
  });
  std::unique_ptr<fd::test::SnmpAgent> agent;
  std::string failure;
  try {
    agent = std::make_unique<fd::test::SnmpAgent>(host, 5, std::string(), port);
  } catch (const std::exception& e) {
    failure = e.what();
  }
  started.set_value();
  other_test_ends.join();
  ASSERT_TRUE(agent) << failure;
  std::string out;
  EXPECT_EQ(fd::test::run({fd::test::find_program("snmpget"), "-m", "", "-v2c", "-c", "public", "-t", "1", "-r",
                           "2", "-On", host + ":" + std::to_string(port), "1.3.6.1.2.1.1.2.0"},
                          &out),
            0)
      << out;
  EXPECT_NE(out.find(fd::test::kSysObjectId), std::string::npos) << out;
}

}  // namespace

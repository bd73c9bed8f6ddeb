// The test agent itself: an agent started on a fixed address answers for
// itself, never through another agent that holds the address.
#include "common.h"

#include <fd/testsupport/own_process.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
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

// An address that stays held ends the wait before the test's time-out, with
// the agent's own message, where the test runner would kill the test and
// say only "Killed".
TEST(SnmpTestAgent, AnAddressThatStaysHeldFailsBeforeTheTestsTimeOut) {
  // The time-out holds for a program that runs one test, as the test runner
  // starts each: a program run whole gives this test a copy of its own.
  FD_TEST_IN_OWN_PROCESS();
  SKIP_WITHOUT_SNMP_PEER();
  const std::string host = "127.0.9.42";
  const int port = fd::test::free_port(false);
  ASSERT_GT(port, 0);
  const int holder = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(holder, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  ASSERT_EQ(::inet_pton(AF_INET, host.c_str(), &address.sin_addr), 1);
  ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
  // A time-out that leaves this test a few seconds beyond what it keeps to report.
  const auto time_out = std::chrono::ceil<std::chrono::seconds>(std::chrono::steady_clock::now() -
                                                                fd::test::program_start() + fd::test::kTimeOutReserve +
                                                                std::chrono::seconds(3));
  const fd::test::ScopedEnv told("FD_TEST_TIMEOUT", std::to_string(time_out.count()));
  std::string failure;
  try {
    fd::test::SnmpAgent agent(host, 5, std::string(), port);
  } catch (const std::exception& e) {
    failure = e.what();
  }
  const auto taken = std::chrono::steady_clock::now() - fd::test::program_start();
  EXPECT_LT(std::chrono::duration_cast<std::chrono::seconds>(taken).count(), time_out.count())
      << "seconds since the program's start, against its time-out";
  ::close(holder);
  EXPECT_NE(failure.find(host + ":" + std::to_string(port) + " stays held by another program"), std::string::npos)
      << failure;
}

}  // namespace

#include "fd/testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include <unistd.h>

namespace {

TEST(TestSupport, ProcessRunsAndIsStopped) {
  std::string out;
  EXPECT_EQ(fd::test::run({"/bin/sh", "-c", "echo hello; exit 3"}, &out), 3);
  EXPECT_EQ(out, "hello\n");

  fd::test::Process sleeper({"/bin/sleep", "30"});
  EXPECT_TRUE(sleeper.running());
  sleeper.stop();
  EXPECT_FALSE(sleeper.running());
}

TEST(TestSupport, TempDirIsRemovedAndPortsAreUsable) {
  std::string path;
  {
    fd::test::TempDir dir;
    path = dir.path();
    fd::test::write_text(dir.file("a"), "x");
    EXPECT_EQ(fd::test::read_text(dir.file("a")), "x");
  }
  EXPECT_FALSE(std::filesystem::exists(path));
  int port = fd::test::free_port();
  EXPECT_GT(port, 1024);
  EXPECT_FALSE(fd::test::wait_for_tcp(port, std::chrono::milliseconds(50)));
  EXPECT_FALSE(fd::test::find_program("sh").empty());
}

// Ports are never handed out twice while their holder runs and stay below
// the kernel's ephemeral range.
TEST(TestSupport, PortsAreClaimedForTheirHolder) {
  std::set<int> ports;
  for (int i = 0; i < 50; ++i) {
    int port = fd::test::free_port(i % 2 == 0);
    EXPECT_GE(port, 20000);
    EXPECT_LT(port, 32768);
    EXPECT_TRUE(ports.insert(port).second) << port;
  }
  // Each is claimed in the shared folder under this program's pid, which
  // other test programs skip while this one runs.
  auto folder = std::filesystem::temp_directory_path() / "fleetdesk-test-ports";
  for (int port : ports)
    EXPECT_EQ(fd::test::read_text((folder / std::to_string(port)).string()),
              std::to_string(::getpid()));
}

}  // namespace

#include "fd/testsupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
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

TEST(TestSupport, ProcessGivenVariablesReplaceInheritedOnes) {
  ::setenv("FD_TEST_GIVEN", "inherited", 1);
  fd::test::TempDir dir("procenv");
  const std::string log = dir.file("env.log");
  fd::test::Process program({"/bin/sh", "-c", "env | grep '^FD_TEST_GIVEN='"}, log, {"FD_TEST_GIVEN=given"});
  EXPECT_EQ(program.wait(std::chrono::seconds(10)), 0);
  ::unsetenv("FD_TEST_GIVEN");
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "FD_TEST_GIVEN=given\n");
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

// True once PID has ended: gone, or a zombie nobody has reaped yet.
bool Ended(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  const auto paren = line.rfind(')');
  return paren != std::string::npos && line.compare(paren + 1, 3, " Z ") == 0;
}

// A test program killed with SIGKILL runs no destructor: its peer must still
// end with it, and its folder (test communities, pass phrases) must go at
// the next start of a test program.
TEST(TestSupport, PeersAndFoldersDoNotOutliveAKilledProgram) {
  int pipe_fds[2];
  ASSERT_EQ(::pipe2(pipe_fds, O_CLOEXEC), 0);
  const pid_t program = ::fork();
  ASSERT_GE(program, 0);
  if (program == 0) {
    // The stand-in test program: a folder, and a peer that ignores SIGTERM
    // and has a child of its own; then it waits to be killed.
    ::close(pipe_fds[0]);
    fd::test::TempDir dir("fdkilled");
    fd::test::write_text(dir.file("secret"), "community");
    fd::test::Process peer(
        {"/bin/sh", "-c", "trap '' TERM; sleep 300 & echo $$ $! > " + dir.file("pids") + "; wait"});
    fd::test::wait_for_file(dir.file("pids"));
    const std::string report = dir.path() + "\n";
    if (::write(pipe_fds[1], report.data(), report.size()) != static_cast<ssize_t>(report.size())) ::_exit(1);
    ::pause();
    ::_exit(0);
  }
  ::close(pipe_fds[1]);
  std::string report;
  char buf[512];
  for (ssize_t n; (n = ::read(pipe_fds[0], buf, sizeof buf)) > 0;) {
    report.append(buf, static_cast<std::size_t>(n));
    if (report.back() == '\n') break;
  }
  ::close(pipe_fds[0]);
  ASSERT_FALSE(report.empty());
  const std::string folder = report.substr(0, report.size() - 1);
  std::istringstream pids(fd::test::read_text(folder + "/pids"));
  pid_t peer = 0, peer_child = 0;
  ASSERT_TRUE(pids >> peer >> peer_child) << folder;
  ASSERT_FALSE(Ended(peer));
  ASSERT_FALSE(Ended(peer_child));

  ASSERT_EQ(::kill(program, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(program, &status, 0), program);
  ASSERT_TRUE(WIFSIGNALED(status));

  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!(Ended(peer) && Ended(peer_child)) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(Ended(peer));
  EXPECT_TRUE(Ended(peer_child));

  fd::test::TempDir next;
  EXPECT_FALSE(std::filesystem::exists(folder));
  EXPECT_TRUE(std::filesystem::exists(next.path()));
  if (!Ended(peer_child)) ::kill(peer_child, SIGKILL);  // the test failed: leave nothing running
  if (!Ended(peer)) ::kill(peer, SIGKILL);
}

}  // namespace

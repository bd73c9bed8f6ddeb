#include "fd/testsupport.h"
#include "fd/testsupport/own_network.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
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

TEST(TestSupport, RunKeepsTheStreamsApartWhenAsked) {
  const std::vector<std::string> program = {"/bin/sh", "-c", "echo out; echo err >&2; echo more"};
  std::string out, err;
  EXPECT_EQ(fd::test::run(program, &out, &err), 0);
  EXPECT_EQ(out, "out\nmore\n");
  EXPECT_EQ(err, "err\n");
  EXPECT_EQ(fd::test::run(program, &out), 0);
  EXPECT_EQ(out, "out\nerr\nmore\n");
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

// Raises the soft limit of open files to at least WANTED for its lifetime,
// as far as the hard limit lets it; ok() tells whether it is that high now.
class RaisedFileLimit {
 public:
  explicit RaisedFileLimit(rlim_t wanted) : wanted_(wanted) {
    if (::getrlimit(RLIMIT_NOFILE, &saved_) != 0) return;
    rlimit raised = saved_;
    if (raised.rlim_cur != RLIM_INFINITY && raised.rlim_cur < wanted) {
      raised.rlim_cur = raised.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, raised.rlim_max);
      changed_ = ::setrlimit(RLIMIT_NOFILE, &raised) == 0;
      if (!changed_) raised = saved_;
    }
    ok_ = raised.rlim_cur == RLIM_INFINITY || raised.rlim_cur >= wanted;
  }
  ~RaisedFileLimit() {
    if (changed_) ::setrlimit(RLIMIT_NOFILE, &saved_);
  }
  RaisedFileLimit(const RaisedFileLimit&) = delete;
  RaisedFileLimit& operator=(const RaisedFileLimit&) = delete;

  bool ok() const { return ok_; }
  std::string why() const {
    return "this test needs " + std::to_string(wanted_) + " open files, and the hard limit of open files is " +
           std::to_string(saved_.rlim_max) + " (ulimit -Hn)";
  }

 private:
  rlim_t wanted_;
  rlimit saved_{};
  bool changed_ = false;
  bool ok_ = false;
};

// A pid of a process that has ended (and been reaped).
pid_t EndedPid() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

// Two programs claiming ports side by side, each trying every port of a
// shared folder in the same order, over claims left by ended programs (a
// pid, an empty file of long ago) and claims of a running one (its pid and
// lock, or its pid alone as the earlier form left it): no port is handed to
// both, every stale claim is taken over by one of them and a running
// program's claim by neither.
TEST(TestSupport, ProgramsClaimingSideBySideNeverShareAPort) {
  fd::test::TempDir dir("claims");
  const std::string folder = dir.path();
  constexpr int kPorts = 3000;
  // Each claim keeps its file open for its program's life, and either
  // program may win nearly every port: it needs a descriptor for each, beside
  // those it has from this one.  A login's soft limit (often 1024) is raised
  // up to the hard one for this test and its programs.
  const RaisedFileLimit limit(kPorts + 256);
  ASSERT_TRUE(limit.ok()) << limit.why();
  std::vector<pid_t> dead;
  for (int i = 0; i < 8; ++i) dead.push_back(EndedPid());
  std::map<int, pid_t> stale;  // port -> the ended owner; 0 for an empty file
  std::set<int> running;
  for (int port = 0; port < kPorts; ++port) {
    const std::string file = folder + "/" + std::to_string(port);
    switch (port % 4) {
      case 0:
        fd::test::write_text(file, std::to_string(dead[static_cast<std::size_t>(port / 4) % dead.size()]));
        stale[port] = dead[static_cast<std::size_t>(port / 4) % dead.size()];
        break;
      case 1:
        if (port % 20 == 1) {
          fd::test::write_text(file, "");
          const timeval long_ago[2] = {{1000000000, 0}, {1000000000, 0}};
          ASSERT_EQ(::utimes(file.c_str(), long_ago), 0);
          stale[port] = 0;
        } else if (port % 20 == 5) {
          fd::test::write_text(file, std::to_string(::getpid()));
          running.insert(port);
        } else if (port % 20 == 9) {
          ASSERT_TRUE(fd::test::claim_port(folder, port));  // this program's: running too
          running.insert(port);
        }
        break;
      default:
        break;
    }
  }

  // Each program waits for the start, claims, reports its ports and holds
  // them until told to end.
  int start[2], done[2], end[2];
  ASSERT_EQ(::pipe2(start, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(done, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(end, O_CLOEXEC), 0);
  std::vector<pid_t> programs;
  for (int p = 0; p < 2; ++p) {
    const pid_t program = ::fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
      ::close(start[1]);
      ::close(done[0]);
      ::close(end[1]);
      char c;
      while (::read(start[0], &c, 1) > 0) {
      }
      // A program that fails ends here and runs no further case.
      try {
        std::string claimed;
        for (int port = 0; port < kPorts; ++port)
          if (fd::test::claim_port(folder, port)) claimed += std::to_string(port) + "\n";
        fd::test::write_text(folder + "/.program" + std::to_string(p), claimed);
      } catch (const std::exception& e) {
        std::fprintf(stderr, "program %d: %s\n", p, e.what());
        ::_exit(1);
      } catch (...) {
        ::_exit(1);
      }
      if (::write(done[1], "x", 1) != 1) ::_exit(1);
      while (::read(end[0], &c, 1) > 0) {
      }
      ::_exit(0);
    }
    programs.push_back(program);
  }
  ::close(start[0]);
  ::close(done[1]);
  ::close(end[0]);
  ::close(start[1]);  // both start now
  char c;
  int reported = 0;
  while (reported < 2 && ::read(done[0], &c, 1) == 1) ++reported;
  ::close(done[0]);
  std::map<int, int> holders;  // port -> how many programs were handed it
  for (int p = 0; p < 2; ++p) {
    std::istringstream ports(fd::test::read_text(folder + "/.program" + std::to_string(p)));
    for (int port; ports >> port;) ++holders[port];
  }
  ::close(end[1]);
  for (pid_t program : programs) {
    int status = 0;
    EXPECT_EQ(::waitpid(program, &status, 0), program);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  ASSERT_EQ(reported, 2);

  for (const auto& [port, count] : holders) EXPECT_EQ(count, 1) << "port " << port << " handed to both";
  for (int port : running) EXPECT_EQ(holders.count(port), 0u) << "a running program's port " << port;
  for (const auto& [port, owner] : stale) {
    // A pid given again to a new process meanwhile makes its claim a live one.
    if (owner != 0 && !(::kill(owner, 0) != 0 && errno == ESRCH)) continue;
    EXPECT_EQ(holders.count(port), 1u) << "stale claim of port " << port;
  }
  int free_ones = 0;
  for (int port = 0; port < kPorts; ++port) free_ones += port % 4 >= 2 && holders.count(port) == 1;
  EXPECT_EQ(free_ones, kPorts / 2);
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

// A test's own network: only loopback, up, where any user may open the
// standard SNMP port and a datagram sent to it arrives.
TEST(TestSupport, OwnNetworkNamespaceHasLoopbackAloneAndThePrivilegedPorts) {
  FD_TEST_IN_OWN_NETWORK_NAMESPACE();
  EXPECT_TRUE(fd::test::inside_own_network_namespace());
  std::vector<std::string> interfaces;
  if (struct if_nameindex* names = ::if_nameindex()) {
    for (const struct if_nameindex* n = names; n->if_index != 0; ++n) interfaces.push_back(n->if_name);
    ::if_freenameindex(names);
  }
  EXPECT_EQ(interfaces, std::vector<std::string>{"lo"});
  const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(s, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(161);
  ASSERT_EQ(::inet_pton(AF_INET, "127.0.0.230", &addr.sin_addr), 1);
  ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0) << std::strerror(errno);
  ASSERT_EQ(::sendto(s, "x", 1, 0, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 1) << std::strerror(errno);
  char c = 0;
  EXPECT_EQ(::recv(s, &c, 1, 0), 1);
  EXPECT_EQ(c, 'x');
  ::close(s);
}

// A stand-in for unshare, first in PATH for its lifetime: SCRIPT.
class StandInUnshare {
 public:
  explicit StandInUnshare(const std::string& script) : bin_("unshare"), path_("PATH", Folder(bin_, script)) {}

 private:
  static std::string Folder(const fd::test::TempDir& bin, const std::string& script) {
    fd::test::write_text(bin.file("unshare"), script);
    if (::chmod(bin.file("unshare").c_str(), 0755) != 0) throw std::runtime_error("cannot make the stand-in");
    return bin.path() + ":" + std::getenv("PATH");
  }
  fd::test::TempDir bin_;
  fd::test::ScopedEnv path_;
};

// What a system that refuses the namespace answers.
const char* const kRefusingUnshare =
    "#!/bin/sh\necho 'unshare: unshare failed: Operation not permitted' >&2\nexit 1\n";

// The run outside passes only on the copy's report that the test passed, and
// where the namespace is refused it says so, naming the cause.
TEST(TestSupport, OwnNetworkRunsAreJudgedByTheCopysReport) {
  using fd::test::OwnNetworkRun;
  const OwnNetworkRun none = fd::test::run_test_in_own_network_namespace("TestSupport.NoSuchTest");
  if (none.outcome == OwnNetworkRun::kRefused) GTEST_SKIP() << none.message;
  EXPECT_EQ(none.outcome, OwnNetworkRun::kFailed);  // nothing ran: exit status 0 alone is no pass
  EXPECT_NE(none.message.find("failed in its own network namespace"), std::string::npos) << none.message;
  {
    // Whatever the environment asks of GoogleTest's output.
    const fd::test::ScopedEnv colour("GTEST_COLOR", "yes");
    const fd::test::ScopedEnv brief("GTEST_BRIEF", "1");
    const OwnNetworkRun run =
        fd::test::run_test_in_own_network_namespace("TestSupport.OwnNetworkNamespaceHasLoopbackAloneAndThePrivilegedPorts");
    EXPECT_EQ(run.outcome, OwnNetworkRun::kPassed) << run.message;
  }

  const StandInUnshare refusing(kRefusingUnshare);
  const fd::test::ScopedEnv not_ci("CI", "");
  const OwnNetworkRun refused =
      fd::test::run_test_in_own_network_namespace("TestSupport.OwnNetworkNamespaceHasLoopbackAloneAndThePrivilegedPorts");
  EXPECT_EQ(refused.outcome, OwnNetworkRun::kRefused);
  EXPECT_NE(refused.message.find("namespaces are refused here"), std::string::npos) << refused.message;
  EXPECT_NE(refused.message.find("Operation not permitted"), std::string::npos) << refused.message;
}

// This test program's own path, to run it as a child.
std::string ThisProgram() {
  char self[4096] = {};
  if (::readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return {};
  return self;
}

// A test that needs a network of its own, run as a child: skipped naming the
// cause where the system refuses the namespace, and failed naming it where CI
// is set (a CI run must not pass with its device tests skipped).  As root,
// where a network namespace alone is refused, one inside a user namespace
// serves.
TEST(TestSupport, OwnNetworkRefusalIsASkipOutsideCiAndAFailureInCi) {
  const std::string test = "TestSupport.OwnNetworkNamespaceHasLoopbackAloneAndThePrivilegedPorts";
  const std::string real_unshare = fd::test::find_program("unshare");
  ASSERT_FALSE(real_unshare.empty());
  const std::string refusing_network_alone =
      "#!/bin/sh\nif [ \"$1\" = -n ]; then echo 'unshare: unshare failed: Operation not permitted' >&2; exit 1; fi\n"
      "exec " + real_unshare + " \"$@\"\n";
  const bool user_namespaces = fd::test::run({real_unshare, "-rn", "true"}) == 0;
  struct Case {
    std::string unshare;
    const char* ci;
    int status;
    const char* verdict;
    const char* cause;  // in the output, or nullptr
  };
  const Case cases[] = {
      {kRefusingUnshare, "", 0, "[  SKIPPED ] ", "namespaces are refused here"},
      {kRefusingUnshare, "true", 1, "[  FAILED  ] ", "namespaces are refused here"},
      {refusing_network_alone, "true", 0, "[       OK ] ", nullptr},
  };
  for (const Case& c : cases) {
    if (c.cause == nullptr && !user_namespaces) continue;  // this system refuses the real one too
    SCOPED_TRACE(std::string("CI=") + c.ci + ", " + c.verdict);
    const StandInUnshare unshare(c.unshare);
    const fd::test::ScopedEnv ci("CI", c.ci);
    std::string out;
    EXPECT_EQ(fd::test::run({ThisProgram(), "--gtest_filter=" + test}, &out), c.status) << out;
    EXPECT_NE(out.find(c.verdict + test), std::string::npos) << out;
    if (c.cause == nullptr) continue;
    EXPECT_NE(out.find(c.cause), std::string::npos) << out;
    EXPECT_NE(out.find("Operation not permitted"), std::string::npos) << out;
  }
}

// Prints where it is and hangs, in its own network.  Run only by the tests
// below, through HangingTestProgram.
constexpr const char* kHangsHere = "the copy hangs here, pid ";

TEST(TestSupport, DISABLED_HangsInOwnNetwork) {
  FD_TEST_IN_OWN_NETWORK_NAMESPACE();
  std::printf("%s%d\n", kHangsHere, static_cast<int>(::getpid()));
  std::fflush(stdout);
  ::pause();
}

// This program run as a child on the test above, as the test runner runs a
// test (given TIME_OUT, FD_TEST_TIMEOUT, when not empty): its output goes to
// a file.  Killed with SIGKILL at the end where it still runs.
class HangingTestProgram {
 public:
  explicit HangingTestProgram(const std::string& time_out) : dir_("hangs"), log_(dir_.file("out")) {
    const std::string self = ThisProgram(), filter = "--gtest_filter=TestSupport.DISABLED_HangsInOwnNetwork";
    const fd::test::ScopedEnv disabled("GTEST_ALSO_RUN_DISABLED_TESTS", "1");
    std::unique_ptr<fd::test::ScopedEnv> told;
    if (!time_out.empty()) told = std::make_unique<fd::test::ScopedEnv>("FD_TEST_TIMEOUT", time_out);
    pid_ = ::fork();
    if (pid_ == 0) {
      const int out = ::open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      if (out < 0 || ::dup2(out, 1) < 0 || ::dup2(out, 2) < 0) ::_exit(127);
      ::execl(self.c_str(), self.c_str(), filter.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~HangingTestProgram() { kill(); }
  HangingTestProgram(const HangingTestProgram&) = delete;
  HangingTestProgram& operator=(const HangingTestProgram&) = delete;

  bool started() const { return pid_ > 0; }
  // Whether the program ends by itself within LIMIT.
  bool ends_within(std::chrono::milliseconds limit) { return Ends(limit, false); }
  // Whether it ends by itself before the copy has shown where it hangs (or LIMIT has passed).
  bool ends_before_the_copy_hangs(std::chrono::milliseconds limit) { return Ends(limit, true); }
  void kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status_, 0);
    pid_ = -1;
  }
  int exit_status() const { return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1; }
  std::string output() const { return fd::test::read_text(log_); }
  bool skipped() const { return output().find("[  SKIPPED ] ") != std::string::npos; }  // the namespace is refused
  // The pid of the copy where its line is complete, else 0.
  pid_t copy() const {
    const std::string text = output();
    const std::size_t at = text.find(kHangsHere);
    if (at == std::string::npos || text.find('\n', at) == std::string::npos) return 0;
    return static_cast<pid_t>(std::atoi(text.c_str() + at + std::strlen(kHangsHere)));
  }

 private:
  bool Ends(std::chrono::milliseconds limit, bool until_the_copy_hangs) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!(until_the_copy_hangs && copy() > 0) && std::chrono::steady_clock::now() < deadline) {
      if (::waitpid(pid_, &status_, WNOHANG) == pid_) {
        pid_ = -1;
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  fd::test::TempDir dir_;
  std::string log_;
  pid_t pid_ = -1;
  int status_ = 0;
};

// A test that hangs in its own network and is killed (SIGKILL: no
// destructor, no last words) has shown where it stopped, since the copy's
// output reaches the test's own as it comes; and the copy ends with it.
TEST(TestSupport, OwnNetworkCopyShowsWhereItHangsWhenTheTestIsKilled) {
  HangingTestProgram program("");
  ASSERT_TRUE(program.started());
  const bool ended = program.ends_before_the_copy_hangs(std::chrono::minutes(1));
  if (ended && program.skipped()) GTEST_SKIP() << program.output();
  ASSERT_FALSE(ended) << program.output();
  program.kill();
  const pid_t copy = program.copy();
  ASSERT_GT(copy, 0) << program.output();
  const auto gone_by = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!Ended(copy) && std::chrono::steady_clock::now() < gone_by)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(Ended(copy)) << "the copy outlived its test";
  if (!Ended(copy)) ::kill(copy, SIGKILL);  // the test failed: leave nothing running
}

// A copy that hangs is stopped before the test's time-out, so that the test
// fails saying so, with what the copy printed, where the runner would kill it.
TEST(TestSupport, OwnNetworkCopyThatHangsIsStoppedBeforeTheTestsTimeOut) {
  const auto time_out = fd::test::kTimeOutReserve + std::chrono::seconds(5);
  HangingTestProgram program(std::to_string(time_out.count()));
  ASSERT_TRUE(program.started());
  const bool ended = program.ends_within(time_out);
  if (ended && program.skipped()) GTEST_SKIP() << program.output();
  ASSERT_TRUE(ended) << "still running at its time-out:\n" << program.output();
  EXPECT_EQ(program.exit_status(), 1) << program.output();
  EXPECT_GT(program.copy(), 0) << program.output();
  EXPECT_NE(program.output().find("stopped in its own network namespace"), std::string::npos) << program.output();
}

}  // namespace

// A network of a test's own: the test program runs the test once more in a
// fresh network namespace: as root a network namespace alone (`unshare -n`),
// as any other user inside a user namespace of its own (`unshare -rn`).
// There only loopback exists (brought up before the copy starts, with a
// route over it for the limited broadcast); every datagram sent there,
// broadcasts included, stays inside; a name lookup fails at once; and
// whoever runs the test is root (uid 0) and may open the ports below 1024
// (an SNMP agent on port 161, a trap receiver on port 162).  The copy has a
// temporary folder (TMPDIR) of its own, since what programs keep there
// under their uid is real root's.
//
//   TEST(Suite, Name) {
//     FD_TEST_IN_OWN_NETWORK_NAMESPACE();
//     ... runs inside the namespace ...
//   }
//
// Outside, the macro runs the test in the namespace, copies that run's
// output as it comes, fails when it failed, skips when it skipped, and
// skips naming the cause where the system refuses the namespace (with CI
// set and not empty it fails instead, naming the cause); then the test
// returns.  Inside, the test goes on.  Every test that needs a network of
// its own enters it this way.
//
// The copy is stopped before the test's time-out ends the test program
// (fd/testsupport.h, within_time_out), and it is told the time it has, so
// that its own waits end before it is stopped.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace fd::test {

// Whether this process runs inside a namespace made by the functions below.
bool inside_own_network_namespace();

struct OwnNetworkRun {
  enum Outcome {
    kInside,   // this process is the copy inside: go on
    kPassed,   // the copy ran and passed (a main: it ran, see status)
    kSkipped,  // the copy skipped the test
    kRefused,  // the namespace is refused here (message says how); never with CI set
    kFailed,   // the copy failed, was stopped, or could not be started; refused with CI set
  } outcome = kInside;
  int status = 0;       // the copy's exit status (124 when it was stopped)
  std::string message;  // why, for kSkipped, kRefused and kFailed
};

// Runs this program with ARGS (what follows its path) inside a fresh
// network namespace and waits at most LIMIT for it, less where the test's
// time-out comes first (it is stopped then).  Its output is copied to
// standard output as it comes.
OwnNetworkRun run_self_in_own_network_namespace(const std::vector<std::string>& args,
                                                std::chrono::milliseconds limit);

// The same for the test of this name ("Suite.Name") alone: passed only when
// the copy reports that test passed.  FD_TEST_IN_OWN_NETWORK_NAMESPACE
// calls it with the running test's name.
OwnNetworkRun run_test_in_own_network_namespace(const std::string& test);

// For a benchmark's main, its first statement:
//   int status = 0;
//   if (fd::test::rerun_main_in_own_network_namespace(argc, argv, "the X benchmark", &status)) return status;
// Outside, runs this program with its arguments in a fresh namespace, copies
// its output, puts its exit status in *STATUS and returns true; where the
// namespace cannot be made, prints why and that WHAT is not run, puts 0 in
// *STATUS where the namespace is refused and CI is not set (1 for any other
// cause) and returns true.  Inside, returns false: the benchmark goes on.
bool rerun_main_in_own_network_namespace(int argc, char** argv, const char* what, int* status);

}  // namespace fd::test

// The first statement of a test that needs a network of its own (see above).
// Uses GoogleTest, which every test file includes.
#define FD_TEST_IN_OWN_NETWORK_NAMESPACE()                                                                       \
  do {                                                                                                           \
    const ::testing::TestInfo* const fd_own_network_test_ = ::testing::UnitTest::GetInstance()->current_test_info(); \
    const ::fd::test::OwnNetworkRun fd_own_network_ = ::fd::test::run_test_in_own_network_namespace(           \
        std::string(fd_own_network_test_->test_suite_name()) + "." + fd_own_network_test_->name());             \
    if (fd_own_network_.outcome == ::fd::test::OwnNetworkRun::kInside) break;                                   \
    if (fd_own_network_.outcome == ::fd::test::OwnNetworkRun::kSkipped ||                                       \
        fd_own_network_.outcome == ::fd::test::OwnNetworkRun::kRefused)                                         \
      GTEST_SKIP() << fd_own_network_.message;                                                                   \
    if (fd_own_network_.outcome != ::fd::test::OwnNetworkRun::kPassed) ADD_FAILURE() << fd_own_network_.message; \
    return;                                                                                                      \
  } while (false)

// A process of a test's own: the test program runs the test once more, alone,
// in a fresh copy of itself, and judges it by that copy's report.  For a test
// of what a process fixes once and for good (a choice its first call fixes, a
// log opened at first use, settings folders read once), which finds that
// state already fixed when the test runs after others in one process.
//
//   TEST(Suite, Name) {
//     FD_TEST_IN_OWN_PROCESS();
//     ... runs in the copy ...
//   }
//
// Outside, the macro runs the test in the copy, copies the copy's output,
// fails when it failed and skips when it skipped; then the test returns.  In
// the copy, the test goes on.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace fd::test {

struct OwnProcessRun {
  enum Outcome {
    kInside,   // this process is the copy that runs the test: go on
    kPassed,   // the copy reported the test passed
    kSkipped,  // the copy reported the test skipped
    kFailed,   // the copy failed it, did not report it, was stopped or could not start
  } outcome = kInside;
  int status = 0;       // the copy's exit status (124 when it was stopped)
  std::string message;  // why, for kSkipped and kFailed
};

// Runs the test of this name ("Suite.Name") alone in a copy of this program
// and waits at most LIMIT for it, less where the test's time-out comes first
// (it is stopped then); the copy's output is copied to standard output as it
// comes.  ENVIRONMENT (NAME=VALUE entries) is added to the copy's.  In that
// copy, for that test, returns kInside.
OwnProcessRun run_test_in_own_process(const std::string& test,
                                      std::chrono::milliseconds limit = std::chrono::minutes(20),
                                      const std::vector<std::string>& environment = {});

// Whether OUTPUT, a test program's output, holds GoogleTest's line TAG
// ("[       OK ]", "[  SKIPPED ]") for TEST ("Suite.Name"): what a copy of the
// program says of the one test it ran.  Its exit status alone would also
// pass a copy whose filter matched nothing.  The line may follow output of
// the test that did not end its line.
bool output_reports(const std::string& output, const std::string& tag, const std::string& test);

}  // namespace fd::test

// The first statement of a test that needs a process of its own (see above).
// Uses GoogleTest, which every test file includes.
#define FD_TEST_IN_OWN_PROCESS()                                                                                   \
  do {                                                                                                             \
    const ::testing::TestInfo* const fd_own_process_test_ = ::testing::UnitTest::GetInstance()->current_test_info(); \
    const ::fd::test::OwnProcessRun fd_own_process_ = ::fd::test::run_test_in_own_process(                        \
        std::string(fd_own_process_test_->test_suite_name()) + "." + fd_own_process_test_->name());                \
    if (fd_own_process_.outcome == ::fd::test::OwnProcessRun::kInside) break;                                     \
    if (fd_own_process_.outcome == ::fd::test::OwnProcessRun::kSkipped) GTEST_SKIP() << fd_own_process_.message;  \
    if (fd_own_process_.outcome != ::fd::test::OwnProcessRun::kPassed) ADD_FAILURE() << fd_own_process_.message;  \
    return;                                                                                                        \
  } while (false)

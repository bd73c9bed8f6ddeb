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

// The variable that gives a copy the offscreen platform of its screen.
constexpr char kScreenVariable[] = "FD_TEST_QT_QPA_PLATFORM";

// Runs the test of this name in a copy of this program (as above) whose
// offscreen screen is WIDTH x HEIGHT pixels: every test program's generated
// environment hands the copy that platform before main().
OwnProcessRun run_test_on_screen(const std::string& test, int width, int height,
                                 std::chrono::milliseconds limit = std::chrono::minutes(20));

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

// A statement of a test that runs it once more, in a copy on a screen of
// WIDTH x HEIGHT pixels (see run_test_on_screen), failing when the copy
// fails; the test then goes on here, and in the copy.
#define FD_TEST_ALSO_ON_SCREEN(width, height)                                                                       \
  do {                                                                                                             \
    const ::testing::TestInfo* const fd_screen_test_ = ::testing::UnitTest::GetInstance()->current_test_info();    \
    const ::fd::test::OwnProcessRun fd_screen_ = ::fd::test::run_test_on_screen(                                  \
        std::string(fd_screen_test_->test_suite_name()) + "." + fd_screen_test_->name(), (width), (height));        \
    if (fd_screen_.outcome != ::fd::test::OwnProcessRun::kInside &&                                               \
        fd_screen_.outcome != ::fd::test::OwnProcessRun::kPassed)                                                 \
      ADD_FAILURE() << "on a " << (width) << "x" << (height) << " screen: " << fd_screen_.message;                 \
  } while (false)

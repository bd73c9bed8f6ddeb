#include "fd/testsupport.h"
#include "fd/testsupport/own_process.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

using fd::test::OwnProcessRun;

// Changed by every run of the test below in this process.
int runs_of_fresh_copy_test = 0;

// A copy started with FD_TEST_SAYS writes it first, before any test runs,
// as a program may write what looks like GoogleTest's report.
[[maybe_unused]] const bool says = [] {
  if (const char* text = std::getenv("FD_TEST_SAYS")) {
    std::fputs(text, stdout);
    std::fflush(stdout);
  }
  return true;
}();

// The body after the macro runs in a copy of its own: that copy has not seen
// what this process did before (it counts its own run alone) and is another
// process than the one the test started in.
TEST(OwnProcess, RunsTheTestInAFreshCopy) {
  ++runs_of_fresh_copy_test;
  const char* first = std::getenv("FD_TEST_FIRST_PROCESS");
  const fd::test::ScopedEnv started_in("FD_TEST_FIRST_PROCESS", first ? first : std::to_string(::getpid()));
  FD_TEST_IN_OWN_PROCESS();
  EXPECT_EQ(runs_of_fresh_copy_test, 1);
  EXPECT_NE(std::getenv("FD_TEST_FIRST_PROCESS"), std::to_string(::getpid()));
}

// A run passes only on the copy's report that the test passed: a copy whose
// filter matched nothing ends with status 0 too.  A copy that outlives its
// time is stopped and fails.
TEST(OwnProcess, RunsAreJudgedByTheCopysReport) {
  struct Case {
    const char* test;
    std::chrono::milliseconds limit;
    OwnProcessRun::Outcome outcome;
    int status;
    const char* message;
    std::vector<std::string> environment = {};
  };
  const Case cases[] = {
      {"OwnProcess.RunsTheTestInAFreshCopy", std::chrono::minutes(5), OwnProcessRun::kPassed, 0, ""},
      {"OwnProcess.NoSuchTest", std::chrono::minutes(5), OwnProcessRun::kFailed, 0,
       "failed in a process of its own, exit status 0"},
      // The output says the test passed; the result file knows no such test.
      {"OwnProcess.NoSuchTest", std::chrono::minutes(5), OwnProcessRun::kFailed, 0,
       "failed in a process of its own, exit status 0",
       {"FD_TEST_SAYS=[ RUN      ] OwnProcess.NoSuchTest\n[       OK ] OwnProcess.NoSuchTest (0 ms)\n"}},
      {"OwnProcess.RunsTheTestInAFreshCopy", std::chrono::milliseconds(0), OwnProcessRun::kFailed, 124,
       "stopped in a process of its own"},
  };
  // The copy of the test above is started here, as its own run would.
  const fd::test::ScopedEnv started_in("FD_TEST_FIRST_PROCESS", std::to_string(::getpid()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.test);
    const OwnProcessRun run = fd::test::run_test_in_own_process(c.test, c.limit, c.environment);
    EXPECT_EQ(run.outcome, c.outcome);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.message.find(c.message), 0u) << run.message;
  }
}

// A test that prints GoogleTest's line of its own pass and then ends the
// program (no result written) is judged by the result file: failed.
TEST(OwnProcess, APassThatTheTestPrintsItselfIsNotTaken) {
  const OwnProcessRun run = fd::test::run_test_in_own_process("OwnProcess.APassThatTheTestPrintsItselfIsNotTaken");
  if (run.outcome == OwnProcessRun::kInside) {
    std::printf("[       OK ] OwnProcess.APassThatTheTestPrintsItselfIsNotTaken (0 ms)\n");
    std::fflush(stdout);
    std::_Exit(0);
  }
  EXPECT_EQ(run.outcome, OwnProcessRun::kFailed) << run.message;
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.message.find("failed in a process of its own, exit status 0"), 0u) << run.message;
}

// A test whose own output ends without a line end: GoogleTest's report of
// it follows that output on the same line, and the copy is still judged by it.
TEST(OwnProcess, OutputWithoutALineEndBeforeTheReport) {
  FD_TEST_IN_OWN_PROCESS();
  std::printf("written without a line end");
  std::fflush(stdout);
}

// A copy prints its report as it is judged, whatever the environment asks of
// GoogleTest's output (colours, only the failures).
TEST(OwnProcess, CopiesAreJudgedWhateverTheEnvironmentAsksOfTheReport) {
  const fd::test::ScopedEnv started_in("FD_TEST_FIRST_PROCESS", std::to_string(::getpid()));
  const std::pair<const char*, const char*> settings[] = {{"GTEST_COLOR", "yes"}, {"GTEST_BRIEF", "1"}};
  for (const auto& [name, value] : settings) {
    SCOPED_TRACE(std::string(name) + "=" + value);
    const fd::test::ScopedEnv asked(name, value);
    const OwnProcessRun run = fd::test::run_test_in_own_process("OwnProcess.RunsTheTestInAFreshCopy");
    EXPECT_EQ(run.outcome, OwnProcessRun::kPassed) << run.message;
  }
}

TEST(OwnProcess, OutputReportsOnlyTheWholeLineOfThatTest) {
  struct Case {
    const char* output;
    bool reported;
  };
  const Case cases[] = {
      {"[       OK ] Suite.Name (5 ms)\n", true},
      {"[ RUN      ] Suite.Name\n[       OK ] Suite.Name (0 ms)", true},
      {"[       OK ] Suite.Name", true},
      {"[       OK ] Suite.NameTwo (5 ms)\n", false},
      {"[       OK ] Suite.Nam (5 ms)\n", false},
      {"written without a line end[       OK ] Suite.Name (5 ms)\n", true},
      {"[  FAILED  ] Suite.Name (5 ms)\n", false},
      {"", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fd::test::output_reports(c.output, "[       OK ]", "Suite.Name"), c.reported) << c.output;
}

}  // namespace

// A copy of the running test program, started to run one test (or a
// benchmark) in a state of its own: a network namespace, a fresh process.
// Internal to the test support; own_network and own_process use it.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace fd::test::detail {

// Runs ARGV (a copy of this program) with EXTRA_ENV, its output going to the
// file LOG, for at most LIMIT, less where this test's time-out comes first
// (within_time_out); the copy is told the time it has as its own time-out,
// so that its waits end before it is stopped.  What it writes is copied to
// standard output as it comes (a copy that hangs has shown where it stopped
// when the test runner kills this program) and kept in *OUTPUT.  Returns
// its exit status: -1 when a signal ended it, 124 when it was stopped
// (*OUTPUT then ends saying so).
int run_copy(const std::vector<std::string>& argv, const std::string& log, std::vector<std::string> extra_env,
             std::chrono::milliseconds limit, std::string* output);

// The arguments that make a copy of this program run TEST ("Suite.Name")
// alone and write GoogleTest's result file of that run to RESULTS (XML),
// where judge_copy reads it; its printed report plain (no colours) and whole
// (every test's result line) for the reader of the output, whatever
// GTEST_COLOR, GTEST_BRIEF or GTEST_OUTPUT in the environment ask for.
std::vector<std::string> test_copy_arguments(const std::string& test, const std::string& results);

enum class CopyVerdict { kPassed, kSkipped, kFailed };

// Judges the copy that ran TEST ("Suite.Name") by the result file RESULTS
// GoogleTest wrote for it: a status of 0 alone would also pass a copy whose
// filter matched nothing, and the output would pass a test that printed
// GoogleTest's line of a passed test itself.  For kSkipped and kFailed,
// *MESSAGE says why, naming WHERE the copy ran ("in a process of its own").
CopyVerdict judge_copy(int status, const std::string& results, const std::string& test, const std::string& where,
                       std::string* message);

// What the GoogleTest result file (XML) of a run, the text RESULTS, says of
// TEST ("Suite.Name"): kPassed when it ran and passed, kSkipped when it was
// skipped, kFailed when it failed, or is not in the file at all.
CopyVerdict reported_result(const std::string& results, const std::string& test);

}  // namespace fd::test::detail

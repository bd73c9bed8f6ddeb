#include "fd/testsupport/own_process.h"

#include "fd/testsupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace fd::test {

namespace {

// Holds, in the copy, the name of the test it runs for its caller.  A name
// rather than a flag: a test in the copy that starts this program again for
// another test of its own still gets a copy for that one.
constexpr const char* kCopyVariable = "FD_OWN_PROCESS_TEST";

}  // namespace

bool output_reports(const std::string& output, const std::string& tag, const std::string& test) {
  const std::string line = tag + " " + test;
  for (std::size_t at = output.find(line); at != std::string::npos; at = output.find(line, at + 1)) {
    const std::size_t end = at + line.size();
    if ((at == 0 || output[at - 1] == '\n') && (end == output.size() || output[end] == ' ' || output[end] == '\n'))
      return true;
  }
  return false;
}

OwnProcessRun run_test_in_own_process(const std::string& test, std::chrono::milliseconds limit) {
  OwnProcessRun result;
  if (const char* running = std::getenv(kCopyVariable); running && test == running) return result;
  result.outcome = OwnProcessRun::kFailed;
  result.status = 1;
  char self[4096] = {};
  if (::readlink("/proc/self/exe", self, sizeof self - 1) <= 0) {
    result.message = "the test program's own path is unknown, so the test gets no process of its own";
    return result;
  }
  limit = within_time_out(limit);
  TempDir dir("own");
  Process copy({self, "--gtest_filter=" + test}, dir.file("out"), {std::string(kCopyVariable) + "=" + test});
  result.status = copy.wait(limit);
  if (result.status == -2) {
    copy.stop();
    result.status = 124;
  }
  std::string output = read_text(dir.file("out"));
  if (result.status == 124) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limit).count();
    output += "\n(stopped after " + std::to_string(seconds) + " s)\n";
  }
  std::fputs(output.c_str(), stdout);
  std::fflush(stdout);
  if (result.status == 0 && output_reports(output, "[       OK ]", test)) {
    result.outcome = OwnProcessRun::kPassed;
  } else if (result.status == 0 && output_reports(output, "[  SKIPPED ]", test)) {
    result.outcome = OwnProcessRun::kSkipped;
    result.message = "skipped in a process of its own (its output is above)";
  } else {
    result.message = result.status == 124 ? "stopped in a process of its own (its output is above)"
                     : result.status == -1
                         ? "ended by a signal in a process of its own (its output is above)"
                         : "failed in a process of its own, exit status " + std::to_string(result.status) +
                               " (its output is above)";
  }
  return result;
}

}  // namespace fd::test

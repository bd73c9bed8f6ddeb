#include "fd/testsupport/own_process.h"

#include "fd/testsupport.h"
#include "test_copy.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace fd::test {

namespace {

// Holds, in the copy, the name of the test it runs for its caller.  A name
// rather than a flag: a test in the copy that starts this program again for
// another test of its own still gets a copy for that one.
constexpr const char* kCopyVariable = "FD_OWN_PROCESS_TEST";

}  // namespace

bool output_reports(const std::string& output, const std::string& tag, const std::string& test) {
  // GoogleTest starts its line where the test's own output stopped, which
  // need not be at a line's start: a test may write without a line end.
  const std::string line = tag + " " + test;
  for (std::size_t at = output.find(line); at != std::string::npos; at = output.find(line, at + 1)) {
    const std::size_t end = at + line.size();
    if (end == output.size() || output[end] == ' ' || output[end] == '\n') return true;
  }
  return false;
}

OwnProcessRun run_test_in_own_process(const std::string& test, std::chrono::milliseconds limit,
                                      const std::vector<std::string>& environment) {
  OwnProcessRun result;
  if (const char* running = std::getenv(kCopyVariable); running && test == running) return result;
  result.outcome = OwnProcessRun::kFailed;
  result.status = 1;
  char self[4096] = {};
  if (::readlink("/proc/self/exe", self, sizeof self - 1) <= 0) {
    result.message = "the test program's own path is unknown, so the test gets no process of its own";
    return result;
  }
  TempDir dir("own");
  std::vector<std::string> argv = {self};
  const std::string results = dir.file("results.xml");
  for (std::string& argument : detail::test_copy_arguments(test, results)) argv.push_back(std::move(argument));
  std::string output;
  std::vector<std::string> copy_environment = environment;
  copy_environment.push_back(std::string(kCopyVariable) + "=" + test);
  result.status = detail::run_copy(argv, dir.file("out"), copy_environment, limit, &output);
  switch (detail::judge_copy(result.status, results, test, "in a process of its own", &result.message)) {
    case detail::CopyVerdict::kPassed:
      result.outcome = OwnProcessRun::kPassed;
      break;
    case detail::CopyVerdict::kSkipped:
      result.outcome = OwnProcessRun::kSkipped;
      break;
    case detail::CopyVerdict::kFailed:
      break;
  }
  return result;
}

OwnProcessRun run_test_on_screen(const std::string& test, int width, int height, std::chrono::milliseconds limit) {
  TempDir dir("screen");
  const std::string file = dir.file("screen.json");
  write_text(file, "{\"screens\": [{\"name\": \"Screen\", \"x\": 0, \"y\": 0, \"width\": " + std::to_string(width) +
                       ", \"height\": " + std::to_string(height) +
                       ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}\n");
  return run_test_in_own_process(test, limit, {std::string(kScreenVariable) + "=offscreen:configfile=" + file});
}

}  // namespace fd::test

#include "fd/testsupport/own_network.h"

#include "fd/testsupport.h"
#include "fd/testsupport/own_process.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace fd::test {

namespace {

// Set in the copy that runs inside the namespace.
constexpr const char* kInsideVariable = "FD_OWN_NETWORK_NAMESPACE";

std::string TrimmedEnd(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// Runs this program with ARGS in a fresh namespace; its output in *OUTPUT.
// kPassed here means only that it ran (its status says how).
OwnNetworkRun RunSelf(const std::vector<std::string>& args, std::chrono::milliseconds limit, std::string* output) {
  OwnNetworkRun result;
  if (inside_own_network_namespace()) return result;
  result.outcome = OwnNetworkRun::kFailed;
  result.status = 1;
  const std::string unshare = find_program("unshare"), ip = find_program("ip");
  if (unshare.empty() || ip.empty()) {
    result.message = "a network namespace of the test's own needs unshare (util-linux) and ip (iproute2)";
    return result;
  }
  // The one cause for a skip: the system does not let this user make a user
  // namespace (a kernel without them, a setting that switches them off, a
  // container that forbids them).
  std::string refusal;
  if (run({unshare, "-rn", "true"}, &refusal) != 0) {
    result.outcome = OwnNetworkRun::kRefused;
    result.message = "user namespaces are refused here, so no network namespace of the test's own can be made "
                     "(unshare -rn: " + TrimmedEnd(refusal) + ")";
    return result;
  }
  char self[4096] = {};
  if (::readlink("/proc/self/exe", self, sizeof self - 1) <= 0) {
    result.message = "the test program's own path is unknown";
    return result;
  }
  // Loopback comes up before the program starts, with a route over it for
  // the limited broadcast (255.255.255.255).  Not a default route: a name
  // lookup would then wait for a name server it cannot reach, where now it
  // fails at once as on a machine without a network.
  std::vector<std::string> argv = {
      unshare, "-rn", "/bin/sh", "-c",
      "\"$1\" link set lo up && \"$1\" route replace 255.255.255.255/32 dev lo && shift && exec \"$@\"", "sh", ip,
      self};
  argv.insert(argv.end(), args.begin(), args.end());
  // Inside, every user is root (uid 0): what programs keep in the shared
  // temporary folder under their uid (fleetdesk-tmp-0, a runtime folder
  // without XDG_RUNTIME_DIR) would be real root's, or another user's copy's.
  // The copy has a temporary folder of its own.
  TempDir dir("ns");
  const std::string temporary = dir.file("tmp");
  if (::mkdir(temporary.c_str(), 0700) != 0) {
    result.message = "no temporary folder can be made for the copy: " + temporary;
    return result;
  }
  Process inside(argv, dir.file("out"), {std::string(kInsideVariable) + "=1", "TMPDIR=" + temporary});
  result.status = inside.wait(limit);
  if (result.status == -2) {
    inside.stop();
    result.status = 124;
  }
  *output = read_text(dir.file("out"));
  if (result.status == 124) {
    const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(limit).count();
    *output += "\n(stopped after " + std::to_string(minutes) + " minutes)\n";
  }
  result.outcome = OwnNetworkRun::kPassed;
  return result;
}

void Copy(const std::string& output) {
  std::fputs(output.c_str(), stdout);
  std::fflush(stdout);
}

}  // namespace

bool inside_own_network_namespace() { return std::getenv(kInsideVariable) != nullptr; }

OwnNetworkRun run_self_in_own_network_namespace(const std::vector<std::string>& args,
                                                std::chrono::milliseconds limit) {
  std::string output;
  OwnNetworkRun result = RunSelf(args, limit, &output);
  Copy(output);
  return result;
}

OwnNetworkRun run_test_in_own_network_namespace(const std::string& test) {
  // Longer than any test's own time limit, which ends the run first.
  std::string output;
  OwnNetworkRun result = RunSelf({"--gtest_filter=" + test}, std::chrono::minutes(20), &output);
  if (result.outcome != OwnNetworkRun::kPassed) return result;
  Copy(output);
  // Judged by the copy's report of this test: a status of 0 alone would also
  // pass a copy whose filter matched nothing.
  if (result.status == 0 && output_reports(output, "[       OK ]", test)) return result;
  if (result.status == 0 && output_reports(output, "[  SKIPPED ]", test)) {
    result.outcome = OwnNetworkRun::kSkipped;
    result.message = "skipped in its own network namespace (its output is above)";
    return result;
  }
  result.outcome = OwnNetworkRun::kFailed;
  result.message = result.status == 124 ? "stopped in its own network namespace (its output is above)"
                                        : "failed in its own network namespace, exit status " +
                                              std::to_string(result.status) + " (its output is above)";
  return result;
}

bool rerun_main_in_own_network_namespace(int argc, char** argv, const char* what, int* status) {
  *status = 0;
  if (inside_own_network_namespace()) return false;
  const OwnNetworkRun result =
      run_self_in_own_network_namespace(std::vector<std::string>(argv + 1, argv + argc), std::chrono::hours(1));
  if (result.outcome == OwnNetworkRun::kPassed) {
    *status = result.status;
    return true;
  }
  std::printf("%s; %s is not run\n", result.message.c_str(), what);
  // Refused user namespaces are the machine's condition, like a skipped
  // test; a namespace that could not be made otherwise is a failure.
  *status = result.outcome == OwnNetworkRun::kRefused ? 0 : 1;
  return true;
}

}  // namespace fd::test

#include "fd/testsupport/own_network.h"

#include "fd/testsupport.h"
#include "test_copy.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace fd::test {

namespace {

// Set in the copy that runs inside the namespace.
constexpr const char* kInsideVariable = "FD_OWN_NETWORK_NAMESPACE";

std::string TrimmedEnd(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// Where CI is set (and not empty), a system that refuses the namespace fails
// the tests that need one: a CI run that skipped them all would pass without
// having tested a device.
bool RefusalFails() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && *ci != '\0';
}

// The option of unshare that makes the namespace here: root needs no user
// namespace for a network namespace ("-n"); any other user, or root where
// that is refused too (a container without the right to), makes it inside
// a user namespace of its own ("-rn").  Empty where neither may, with
// *REFUSAL saying what each try answered.
std::string NamespaceOption(const std::string& unshare, std::string* refusal) {
  std::vector<std::string> options;
  if (::geteuid() == 0) options.push_back("-n");
  options.push_back("-rn");
  for (const std::string& option : options) {
    std::string answer;
    if (run({unshare, option, "true"}, &answer) == 0) return option;
    *refusal += (refusal->empty() ? "" : "; ") + ("unshare " + option + ": " + TrimmedEnd(answer));
  }
  return {};
}

// Runs this program with ARGS in a fresh namespace for at most LIMIT (less
// where the test's time-out comes first); its output is copied to standard
// output as it comes and kept in *OUTPUT.  kPassed here means only that it
// ran (its status says how).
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
  // The one cause for a skip: the system does not let this user make the
  // namespace (a kernel without user namespaces, a setting that switches
  // them off, a container that forbids them); under CI a failure.
  std::string refusal;
  const std::string option = NamespaceOption(unshare, &refusal);
  if (option.empty()) {
    result.outcome = RefusalFails() ? OwnNetworkRun::kFailed : OwnNetworkRun::kRefused;
    result.message = std::string(::geteuid() == 0 ? "namespaces" : "user namespaces") +
                     " are refused here, so no network namespace of the test's own can be made (" + refusal + ")";
    if (result.outcome == OwnNetworkRun::kFailed)
      result.message += "; with CI set that fails the test instead of skipping it";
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
      unshare, option, "/bin/sh", "-c",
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
  result.status = detail::run_copy(argv, dir.file("out"), {std::string(kInsideVariable) + "=1", "TMPDIR=" + temporary},
                                   limit, output);
  result.outcome = OwnNetworkRun::kPassed;
  return result;
}

}  // namespace

bool inside_own_network_namespace() { return std::getenv(kInsideVariable) != nullptr; }

OwnNetworkRun run_self_in_own_network_namespace(const std::vector<std::string>& args,
                                                std::chrono::milliseconds limit) {
  std::string output;
  return RunSelf(args, limit, &output);
}

OwnNetworkRun run_test_in_own_network_namespace(const std::string& test) {
  // Cut short where the test has a time-out (see RunSelf); by hand, nothing
  // else would end a copy that hangs.
  std::string output;
  TempDir dir("nsresults");
  const std::string results = dir.file("results.xml");
  OwnNetworkRun result = RunSelf(detail::test_copy_arguments(test, results), std::chrono::minutes(20), &output);
  if (result.outcome != OwnNetworkRun::kPassed) return result;
  switch (detail::judge_copy(result.status, results, test, "in its own network namespace", &result.message)) {
    case detail::CopyVerdict::kPassed:
      break;
    case detail::CopyVerdict::kSkipped:
      result.outcome = OwnNetworkRun::kSkipped;
      break;
    case detail::CopyVerdict::kFailed:
      result.outcome = OwnNetworkRun::kFailed;
      break;
  }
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
  // A refused namespace is the machine's condition, like a skipped test
  // (under CI a failure, see RefusalFails); a namespace that could not be
  // made otherwise is a failure.
  *status = result.outcome == OwnNetworkRun::kRefused ? 0 : 1;
  return true;
}

}  // namespace fd::test

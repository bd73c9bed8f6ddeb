#include "test_copy.h"

#include "fd/testsupport.h"
#include "fd/testsupport/own_process.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace fd::test::detail {

namespace {

// Copies to standard output what a running program appends to its log, as
// it comes, and keeps all of it.  The program writes to a file, not to a
// pipe, so it never waits for the reader.
class LogFollower {
 public:
  explicit LogFollower(std::string path) : path_(std::move(path)) {}
  ~LogFollower() {
    if (fd_ >= 0) ::close(fd_);
  }
  LogFollower(const LogFollower&) = delete;
  LogFollower& operator=(const LogFollower&) = delete;

  // Copies what was appended since the last call.
  void follow() {
    if (fd_ < 0) fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);  // made by the program's start
    if (fd_ < 0) return;
    char buffer[8192];
    for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
      std::fwrite(buffer, 1, static_cast<std::size_t>(n), stdout);
      text_.append(buffer, static_cast<std::size_t>(n));
    }
    std::fflush(stdout);
  }
  // Adds a line of the caller's own to the copy and to what is kept.
  void add(const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fflush(stdout);
    text_ += line;
  }
  const std::string& text() const { return text_; }

 private:
  std::string path_;
  int fd_ = -1;
  std::string text_;
};

}  // namespace

int run_copy(const std::vector<std::string>& argv, const std::string& log, std::vector<std::string> extra_env,
             std::chrono::milliseconds limit, std::string* output) {
  limit = within_time_out(limit);
  const auto seconds =
      std::max<std::chrono::seconds::rep>(1, std::chrono::duration_cast<std::chrono::seconds>(limit).count());
  extra_env.push_back("FD_TEST_TIMEOUT=" + std::to_string(seconds));
  LogFollower follower(log);
  const auto stop_at = std::chrono::steady_clock::now() + limit;
  Process copy(argv, log, extra_env);
  int status;
  auto step = [&] {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(stop_at - std::chrono::steady_clock::now());
    return std::clamp(left, std::chrono::milliseconds(0), std::chrono::milliseconds(50));
  };
  while ((status = copy.wait(step())) == -2) {
    follower.follow();
    if (std::chrono::steady_clock::now() >= stop_at) {
      copy.stop();
      status = 124;
      break;
    }
  }
  follower.follow();
  if (status == 124) follower.add("\n(stopped after " + std::to_string(seconds) + " s)\n");
  *output = follower.text();
  return status;
}

std::vector<std::string> test_copy_arguments(const std::string& test) {
  // Flags take precedence over GoogleTest's environment variables.
  return {"--gtest_filter=" + test, "--gtest_color=no", "--gtest_brief=0"};
}

CopyVerdict judge_copy(int status, const std::string& output, const std::string& test, const std::string& where,
                       std::string* message) {
  if (status == 0 && output_reports(output, "[       OK ]", test)) return CopyVerdict::kPassed;
  if (status == 0 && output_reports(output, "[  SKIPPED ]", test)) {
    *message = "skipped " + where + " (its output is above)";
    return CopyVerdict::kSkipped;
  }
  *message = status == 124  ? "stopped " + where + " (its output is above)"
             : status == -1 ? "ended by a signal " + where + " (its output is above)"
                            : "failed " + where + ", exit status " + std::to_string(status) + " (its output is above)";
  return CopyVerdict::kFailed;
}

}  // namespace fd::test::detail

/*
 * Runs a program as a child under a time limit, echoing its log as it grows, and judges from its
 * exit status and GoogleTest's XML results how one test ended. test_copy_arguments() gives the
 * flags that select the test and name the XML file, run_copy() runs the command and returns its
 * status, and judge_copy() reads the XML through reported_result(). Judging comes after the run,
 * since the results are complete only then. A pass needs both exit status 0 and an XML entry for
 * the test, so a copy that matched no test is not taken for a pass.
 */
#include "test_copy.h"

#include "fd/testsupport.h"
#include "fd/testsupport/own_process.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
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
    // Tried again on each call until the log exists. The descriptor then stays open, and its read
    // position is what makes each call go on where the last one stopped.
    if (fd_ < 0) fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);  // made by the program's start
    if (fd_ < 0) return;
    char buffer[8192];
    // At the current end of the log read() gives 0, which ends this round only; text appended
    // later is found by the next call.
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
  // Whole seconds, rounded down but at least 1: 2500 ms gives 2, 400 ms gives 1.
  const auto seconds =
      std::max<std::chrono::seconds::rep>(1, std::chrono::duration_cast<std::chrono::seconds>(limit).count());
  extra_env.push_back("FD_TEST_TIMEOUT=" + std::to_string(seconds));
  LogFollower follower(log);
  const auto stop_at = std::chrono::steady_clock::now() + limit;
  Process copy(argv, log, extra_env);
  int status;
  // Waits at most 50 ms at a time so that output shows promptly, and less near the end: with 20 ms
  // left it waits 20, and past the limit 0 rather than a negative time.
  auto step = [&] {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(stop_at - std::chrono::steady_clock::now());
    return std::clamp(left, std::chrono::milliseconds(0), std::chrono::milliseconds(50));
  };
  // A wait that answers -2 is taken as still running; any other value is the final status and ends
  // the loop.
  while ((status = copy.wait(step())) == -2) {
    follower.follow();
    if (std::chrono::steady_clock::now() >= stop_at) {
      copy.stop();
      status = 124;
      break;
    }
  }
  // Fetches what the copy wrote between the last round and its end, which would otherwise be lost.
  follower.follow();
  if (status == 124) follower.add("\n(stopped after " + std::to_string(seconds) + " s)\n");
  *output = follower.text();
  return status;
}

std::vector<std::string> test_copy_arguments(const std::string& test, const std::string& results) {
  // Flags take precedence over GoogleTest's environment variables.
  return {"--gtest_filter=" + test, "--gtest_color=no", "--gtest_brief=0", "--gtest_output=xml:" + results};
}

namespace {

// The value of the attribute NAME in the start tag TAG, entities decoded
// (GoogleTest writes &amp; &lt; &gt; &quot; &apos; and &#xNN;).
std::optional<std::string> attribute(const std::string& tag, const std::string& name) {
  // The leading space keeps a search for name from matching inside classname.
  const std::string key = " " + name + "=\"";
  const std::size_t at = tag.find(key);
  if (at == std::string::npos) return std::nullopt;
  const std::size_t start = at + key.size();
  const std::size_t end = tag.find('"', start);
  if (end == std::string::npos) return std::nullopt;
  std::string raw = tag.substr(start, end - start);
  std::string value;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '&') {
      value += raw[i];
      continue;
    }
    const std::size_t semi = raw.find(';', i);
    if (semi == std::string::npos) return std::nullopt;
    const std::string entity = raw.substr(i + 1, semi - i - 1);
    if (entity == "amp") value += '&';
    else if (entity == "lt") value += '<';
    else if (entity == "gt") value += '>';
    else if (entity == "quot") value += '"';
    else if (entity == "apos") value += '\'';
    else if (entity.size() > 2 && entity[0] == '#' && entity[1] == 'x') value += static_cast<char>(std::stoi(entity.substr(2), nullptr, 16));
    else if (entity.size() > 1 && entity[0] == '#') value += static_cast<char>(std::stoi(entity.substr(1)));
    else return std::nullopt;
    // Goes on after the semicolon: for "&lt;" at 0, semi is 3, one '<' is added and the loop
    // resumes at 4.
    i = semi;
  }
  return value;
}

}  // namespace

CopyVerdict reported_result(const std::string& results, const std::string& test) {
  const std::size_t dot = test.find('.');
  if (dot == std::string::npos) return CopyVerdict::kFailed;
  const std::string suite = test.substr(0, dot);
  const std::string name = test.substr(dot + 1);
  // Failure texts are CDATA and may hold anything, markup too: left out.
  std::string xml;
  // Joins the pieces between CDATA sections, so "a<![CDATA[x]]>b" becomes "ab". Without this, a
  // failure text holding "</testcase>" or "<failure" would mislead the searches below. An unclosed
  // section drops the rest.
  for (std::size_t at = 0;;) {
    const std::size_t open = results.find("<![CDATA[", at);
    xml.append(results, at, open == std::string::npos ? std::string::npos : open - at);
    if (open == std::string::npos) break;
    const std::size_t close = results.find("]]>", open);
    if (close == std::string::npos) break;
    at = close + 3;
  }
  for (std::size_t at = xml.find("<testcase "); at != std::string::npos; at = xml.find("<testcase ", at + 1)) {
    // The first '>' ends the tag, because GoogleTest writes one inside an attribute value as &gt;.
    const std::size_t tag_end = xml.find('>', at);
    if (tag_end == std::string::npos) break;
    const std::string tag = xml.substr(at, tag_end - at);
    // A missing or undecodable attribute is nullopt, which equals no string, so such an entry is
    // passed over.
    if (attribute(tag, "classname") != suite || attribute(tag, "name") != name) continue;
    std::string body;
    // A self-closing entry ("<testcase ... />") has no children and leaves the body empty; looking
    // for its end tag would run into a later test's entry.
    if (xml[tag_end - 1] != '/') {
      const std::size_t close = xml.find("</testcase>", tag_end);
      if (close == std::string::npos) return CopyVerdict::kFailed;
      body = xml.substr(tag_end, close - tag_end);
    }
    // Looked at before the result, since GoogleTest writes result="completed" for a failed test
    // too and marks the failure only by a child element.
    if (attribute(tag, "status") != "run" || body.find("<failure") != std::string::npos) return CopyVerdict::kFailed;
    const std::optional<std::string> result = attribute(tag, "result");
    if (result == "completed") return CopyVerdict::kPassed;
    if (result == "skipped") return CopyVerdict::kSkipped;
    return CopyVerdict::kFailed;
  }
  return CopyVerdict::kFailed;
}

CopyVerdict judge_copy(int status, const std::string& results, const std::string& test, const std::string& where,
                       std::string* message) {
  // The results are read only after exit status 0; with any other status even a reported pass
  // counts as failed. MESSAGE is left untouched on a pass.
  const CopyVerdict reported = status == 0 ? reported_result(read_text(results), test) : CopyVerdict::kFailed;
  if (reported == CopyVerdict::kPassed) return CopyVerdict::kPassed;
  if (reported == CopyVerdict::kSkipped) {
    *message = "skipped " + where + " (its output is above)";
    return CopyVerdict::kSkipped;
  }
  *message = status == 124  ? "stopped " + where + " (its output is above)"
             : status == -1 ? "ended by a signal " + where + " (its output is above)"
             : status == 0  ? "failed " + where + ", exit status 0, its result file reports no pass of " + test +
                                 " (its output is above)"
                            : "failed " + where + ", exit status " + std::to_string(status) + " (its output is above)";
  return CopyVerdict::kFailed;
}

}  // namespace fd::test::detail

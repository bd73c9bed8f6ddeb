/*
 * Checks the log library from outside: the tests write records through its public calls and
 * through BlLogging and pmc_log_write, then read the files back and compare lines, levels, order
 * and roll-over. The LogTest fixture points the log folder at a directory per test and sets the
 * check interval to zero, so changed settings or files are noticed at the next record. A test
 * binds a settings source to a log name before writing, except the last one, which goes through
 * the registry. Check interval, flush delay, environment and sinks belong to the process, so what
 * one test sets can reach the next.
 */
#include "fd/log.h"
#include "fd/log/settings.h"

#include "BlLogging.h"
#include "fd/registry.h"
#include "pmcJournal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using fd::log::Settings;

#if defined(__SANITIZE_THREAD__)
// GCC announces ThreadSanitizer with a macro and Clang through __has_feature. The second test is
// nested because a compiler without __has_feature could not parse it in the same condition.
#define FD_LOG_TEST_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define FD_LOG_TEST_TSAN 1
#endif
#endif

#ifdef FD_LOG_TEST_TSAN
// One test forks a process that has threads and lets the child write (the
// child's log writer starts a thread of its own).  ThreadSanitizer refuses
// threads after such a fork unless told to go on; this program's own default
// tells it (the options of the run, TSAN_OPTIONS, are read after it).
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_options() { return "die_after_fork=0"; }
#endif

namespace {

// Settings a test changes while writers run.
class TestSource final : public fd::log::SettingsSource {
 public:
  explicit TestSource(Settings s) : settings_(s) {}
  // The token moves after the values are stored, so a sink that sees the new token also reads the
  // new values. If set() falls between a sink's version() and read(), the sink keeps the old token
  // and simply reads again at its next check.
  void set(Settings s) {
    std::lock_guard<std::mutex> lock(mutex_);
    settings_ = s;
    ++version_;
  }
  // Read without the mutex, which is why version_ is atomic.
  std::uint64_t version() override { return version_.load(); }
  Settings read() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return settings_;
  }

 private:
  std::mutex mutex_;
  Settings settings_;
  std::atomic<std::uint64_t> version_{1};
};

// The default of 64 MiB is far more than these tests write to one file, so only a test that passes
// its own size sees a roll-over. A mask of 31 is 1 | 2 | 4 | 8 | 16, which lets the five levels
// through.
Settings with(unsigned levels, std::uint64_t max_bytes = 64u << 20) {
  Settings s;
  s.levels = levels;
  s.max_bytes = max_bytes;
  return s;
}

// A missing file gives no lines, the same as an empty one.
std::vector<std::string> read_lines(const fs::path& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A missing file reads as an empty string. A check that some text is absent therefore proves
// little alone; the tests pair it with a search for text that must be there.
std::string read_all(const fs::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Sinks live as long as the process and keep the path they opened. A log name used again in a
// second test could go on writing into the first test's folder, so names are built from the test
// name or used in one test only.
class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    name_ = std::string(info->name()) + ".log";
    std::string n = info->name();
    // Names of parameterized tests contain slashes, which would otherwise add folder levels.
    for (char& c : n) if (c == '/') c = '_';
    dir_ = fs::path(FD_TEST_BINARY_DIR) / "logs" / n;
    // Logs are opened for appending, so files left by an earlier run would add their lines to the
    // counts.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    ::setenv("FLEETDESK_LOG", dir_.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    ::setenv("FLEETDESK_ETC", (dir_ / "etc").c_str(), 1);
    // With interval 0 the next check is due at once, so settings and file identity are looked at
    // for each record. This also undoes the longer interval that
    // RunningWriterFollowsChangedSettings leaves behind.
    fd::log::set_check_interval(std::chrono::milliseconds(0));
  }
  fs::path file(const std::string& name) const { return dir_ / name; }

  std::string name_;
  fs::path dir_;
};

TEST_F(LogTest, ConcurrentWritersLoseAndInterleaveNoRecord) {
  // Every thread writing at once, every thread collecting in a batch, and
  // both kinds at the same time (odd threads in a batch).
  enum Mode { kDirect, kBatched, kMixed };
  for (Mode mode : {kDirect, kBatched, kMixed}) {
    SCOPED_TRACE(mode);
    // The mode number in front of the name gives each mode its own file, so the counts start from
    // zero.
    const std::string name = std::to_string(mode) + name_;
    fd::log::bind_settings(name, fd::log::fixed_settings(with(31)));
    constexpr int kThreads = 8, kRecords = 2000;
    // The payload makes a line of roughly 345 bytes. The 16000 lines of a mode come to about 5.5
    // MB, too little to roll over, while a batch passes the 64 KiB collecting limit about every
    // 190 records.
    const std::string payload(300, 'x');
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        // The optional lives in the thread's function, so a batch ends, and its records are
        // written, before join() returns.
        std::optional<fd::log::Batch> batch;
        if (mode == kBatched || (mode == kMixed && t % 2)) batch.emplace();
        for (int j = 0; j < kRecords; ++j) fd::log::writef(name, fd::log::kInfo, "w%d #%d %s", t, j, payload.c_str());
      });
    }
    for (auto& th : threads) th.join();

    const std::regex record(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \[\d+\] INFO w(\d+) #(\d+) x{300}$)");
    // Threads may interleave in any way, but the records of one thread must count up without a
    // gap. next[t] is the number expected from thread t.
    std::vector<int> next(kThreads, 0);
    std::size_t count = 0;
    for (const auto& line : read_lines(file(name))) {
      std::smatch m;
      ASSERT_TRUE(std::regex_match(line, m, record)) << line.substr(0, 120);
      int t = std::stoi(m[1]), j = std::stoi(m[2]);
      ASSERT_EQ(j, next[t]) << "records of one thread out of order or lost";
      ++next[t];
      ++count;
    }
    // Catches records missing at the end of a thread's run, which leave no gap for the order check
    // to find.
    EXPECT_EQ(count, std::size_t(kThreads * kRecords));
  }
}

TEST_F(LogTest, LevelTextLetsItsLevelAndMoreSevereThrough) {
  struct Case {
    const char* text;
    std::set<std::string> written;
  } cases[] = {
      {"Error", {"ERROR"}},
      {"Warning", {"ERROR", "WARN"}},
      {"info", {"ERROR", "WARN", "INFO"}},
      {"Debug", {"ERROR", "WARN", "INFO", "DEBUG"}},
      {"TRACE", {"ERROR", "WARN", "INFO", "DEBUG", "TRACE"}},
  };
  for (const auto& c : cases) {
    auto levels = fd::log::levels_from_text(c.text);
    ASSERT_TRUE(levels) << c.text;
    std::string name = std::string(c.text) + ".log";
    fd::log::bind_settings(name, fd::log::fixed_settings(with(*levels)));
    // One record per level bit, so the set of level names in the file shows exactly which bits the
    // mask let through.
    for (unsigned level : {1u, 2u, 4u, 8u, 16u}) fd::log::writef(name, level, "level %u", level);
    std::set<std::string> seen;
    for (const auto& line : read_lines(file(name))) {
      std::smatch m;
      ASSERT_TRUE(std::regex_search(line, m, std::regex(R"(\] (\w+) level)")));
      seen.insert(m[1]);
    }
    EXPECT_EQ(seen, c.written) << c.text;
  }
  // Unknown and empty texts give no mask at all rather than a mask of 0, which would switch the
  // log off.
  EXPECT_FALSE(fd::log::levels_from_text("Verbose"));
  EXPECT_FALSE(fd::log::levels_from_text(""));
}

TEST_F(LogTest, ZeroSizeKeepsNoLog) {
  // A maximum of 0 clears the sink's level mask, so even errors are disabled although 31 is asked
  // for, and the file is never created.
  fd::log::bind_settings(name_, fd::log::fixed_settings(with(31, 0)));
  EXPECT_FALSE(fd::log::enabled(name_, fd::log::kError));
  fd::log::write(name_, fd::log::kError, "dropped");
  EXPECT_FALSE(fs::exists(file(name_)));
}

TEST_F(LogTest, FullFileRollsOverToOneKeptPredecessor) {
  // A line here takes about 110 bytes, so a file holds some 37 records and 300 records roll over
  // several times. Batched, they total about 33 KB, below the collecting limit, so they can reach
  // the sink's write as one block that must be cut between records.
  constexpr std::uint64_t kMax = 4096;
  for (bool batched : {false, true}) {
    SCOPED_TRACE(batched ? "batched" : "direct");
    const std::string name = (batched ? "b" : "d") + name_;
    fd::log::bind_settings(name, fd::log::fixed_settings(with(31, kMax)));
    {
      std::optional<fd::log::Batch> batch;
      if (batched) batch.emplace();
      for (int i = 0; i < 300; ++i)
        fd::log::writef(name, fd::log::kInfo, "record %04d %s", i, std::string(60, 'r').c_str());
    }

    EXPECT_LE(fs::file_size(file(name)), kMax);
    EXPECT_LE(fs::file_size(file(name + ".1")), kMax);
    EXPECT_FALSE(fs::exists(file(name + ".2")));
    // Skips the 7 characters of "record " and reads the four digits: "record 0042 rrr" gives 42.
    auto number = [](const std::string& line) { return std::stoi(line.substr(line.find("record ") + 7, 4)); };
    auto current = read_lines(file(name));
    auto previous = read_lines(file(name + ".1"));
    ASSERT_FALSE(current.empty());
    ASSERT_FALSE(previous.empty());
    EXPECT_EQ(number(current.back()), 299);
    // Only the last two files remain, as each roll-over replaces the predecessor. The numbers must
    // run on across the boundary between them.
    EXPECT_EQ(number(current.front()), number(previous.back()) + 1) << "a record was lost at the roll-over";
    for (std::size_t i = 1; i < current.size(); ++i) EXPECT_EQ(number(current[i]), number(current[i - 1]) + 1);
  }
}

TEST_F(LogTest, BatchWritesItsRecordsTogetherAndInOrder) {
  fd::log::bind_settings(name_, fd::log::fixed_settings(with(31)));
  // Drops the time and process id up to "] ", leaving level and text such as "INFO one".
  auto texts = [&] {
    std::vector<std::string> out;
    for (const auto& line : read_lines(file(name_))) out.push_back(line.substr(line.find("] ") + 2));
    return out;
  };
  using Texts = std::vector<std::string>;
  // An hour keeps the background writer out of the way, so until the delay is shortened the file
  // changes only through the calls made here.
  fd::log::set_flush_delay(std::chrono::hours(1));
  {
    fd::log::Batch batch;
    fd::log::write(name_, fd::log::kInfo, "one");
    {
      // Ending a nested batch must not write; the records wait for the outermost one.
      fd::log::Batch inner;
      fd::log::write(name_, fd::log::kDebug, "two");
    }
    EXPECT_EQ(texts(), Texts{}) << "the outer batch still collects";
    fd::log::write(name_, fd::log::kError, "three");  // written at once, after what was collected
    EXPECT_EQ(texts(), (Texts{"INFO one", "DEBUG two", "ERROR three"}));
    fd::log::write(name_, fd::log::kWarning, "four");
    // A record of another thread (no batch) takes the collected ones along.
    std::thread([&] { fd::log::write(name_, fd::log::kInfo, "five"); }).join();
    EXPECT_EQ(texts(), (Texts{"INFO one", "DEBUG two", "ERROR three", "WARN four", "INFO five"}));
    fd::log::write(name_, fd::log::kInfo, "six");
    fd::log::flush();
    EXPECT_EQ(texts().back(), "INFO six");
    // Collected while the delay is still an hour, so the shorter delay set next must also take
    // effect for records already waiting.
    fd::log::write(name_, fd::log::kInfo, "seven");
    // Collected records reach the file on their own shortly, batch or not.
    fd::log::set_flush_delay(std::chrono::milliseconds(20));
    // Polls for up to 5 seconds (100 times 50 ms) instead of trusting one short sleep on a busy
    // machine. back() is valid because earlier records are already in the file.
    for (int i = 0; i < 100 && texts().back() != "INFO seven"; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(texts().back(), "INFO seven");
    fd::log::write(name_, fd::log::kInfo, "eight");
  }
  EXPECT_EQ(texts(), (Texts{"INFO one", "DEBUG two", "ERROR three", "WARN four", "INFO five", "INFO six",
                            "INFO seven", "INFO eight"}));
  // The delay is process-wide and SetUp does not reset it, so it is put back here for the tests
  // that follow.
  fd::log::set_flush_delay(std::chrono::milliseconds(100));
}

TEST_F(LogTest, CollectedRecordsSurviveExitAndAreNotRepeatedByAFork) {
#if defined(__SANITIZE_ADDRESS__)
  // gcc 12's AddressSanitizer runtime does not hold its allocator across a
  // fork: a child forked while the writer thread the first record started is
  // still allocating inherits the allocator's lock held and hangs.  glibc's
  // allocator is held across a fork; the case runs in every other build,
  // ThreadSanitizer's included.
  GTEST_SKIP() << "the AddressSanitizer runtime of this compiler is not fork-safe with a second thread";
#endif
  fd::log::bind_settings(name_, fd::log::fixed_settings(with(31)));
  {
    fd::log::Batch batch;
    fd::log::write(name_, fd::log::kInfo, "parent");
    // The child inherits a copy of the collected "parent" record. The fork handler raises the
    // generation, and the child's first append then discards that copy; without this the record
    // would appear twice.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child writes its own records, not the parent's it inherited, and
      // what it collects is written when it exits in the middle of a batch.
      fd::log::write(name_, fd::log::kInfo, "child");
      fd::log::Batch child_batch;
      fd::log::write(name_, fd::log::kInfo, "child at exit");
      // std::exit does not destroy local objects, so neither batch ends in the child. Its last
      // record reaches the file only if collected records are written at process exit.
      std::exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // A multiset ignores the order of the two processes but keeps duplicates, which a plain set
  // would hide.
  std::multiset<std::string> seen;
  for (const auto& line : read_lines(file(name_))) seen.insert(line.substr(line.find("] ") + 2));
  EXPECT_EQ(seen, (std::multiset<std::string>{"INFO parent", "INFO child", "INFO child at exit"}));
}

TEST_F(LogTest, RunningWriterFollowsChangedSettings) {
  fd::log::set_check_interval(std::chrono::milliseconds(50));
  auto source = std::make_shared<TestSource>(with(31));
  fd::log::bind_settings(name_, source);
  fd::log::write(name_, fd::log::kDebug, "first");
  // The mask 1 | 2 leaves out debug (8). The 120 ms sleep outlasts the 50 ms check interval, so
  // the next record triggers a fresh read of the source.
  source->set(with(1 | 2));
  std::this_thread::sleep_for(std::chrono::milliseconds(120));
  fd::log::write(name_, fd::log::kDebug, "second");
  fd::log::write(name_, fd::log::kError, "third");
  source->set(with(31, 1));  // one byte: every record rolls the file over
  std::this_thread::sleep_for(std::chrono::milliseconds(120));
  // The file already holds "first" and "third", more than one byte, so it is renamed to ".1". The
  // new file is empty, and a record longer than the maximum is then written whole and alone.
  fd::log::write(name_, fd::log::kDebug, "fourth");

  auto lines = read_lines(file(name_));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("DEBUG fourth"), std::string::npos);
  std::string previous = read_all(file(name_ + ".1"));
  EXPECT_NE(previous.find("ERROR third"), std::string::npos);
  EXPECT_EQ(previous.find("second"), std::string::npos);
}

TEST_F(LogTest, UnwritableLogNeitherFailsNorBlocks) {
  struct Case {
    const char* what;
    // Runs after the log folder variable is set to the case's directory, so a case may point the
    // variable elsewhere; the loop sets it anew for the next case.
    void (*prepare)(const fs::path& dir, const std::string& name);
  } cases[] = {
      {"fifo in place of the file",
       [](const fs::path& dir, const std::string& name) { ASSERT_EQ(::mkfifo((dir / name).c_str(), 0600), 0); }},
      {"log folder is a file",
       [](const fs::path& dir, const std::string&) {
         std::ofstream(dir / "folder") << "x";
         ::setenv("FLEETDESK_LOG", (dir / "folder" / "log").c_str(), 1);
       }},
      {"symlink in place of the file",
       [](const fs::path& dir, const std::string& name) { fs::create_symlink(dir / "target", dir / name); }},
  };
  int i = 0;
  for (const auto& c : cases) {
    fs::path dir = dir_ / std::to_string(i);
    fs::create_directories(dir);
    ::setenv("FLEETDESK_LOG", dir.c_str(), 1);
    std::string name = "case" + std::to_string(i++) + ".log";
    c.prepare(dir, name);
    fd::log::bind_settings(name, fd::log::fixed_settings(with(31)));
    // Writing on another thread lets the test bound its wait. A FIFO without a reader would stall
    // a blocking open(). After the first failure the sink waits a second before trying again, so
    // the remaining records are dropped without another open().
    auto done = std::async(std::launch::async, [&] {
      for (int j = 0; j < 50; ++j) fd::log::write(name, fd::log::kError, "lost");
    });
    ASSERT_EQ(done.wait_for(std::chrono::seconds(10)), std::future_status::ready) << c.what;
    // The link points at a file that does not exist; it would appear if the open followed the link
    // and created it.
    EXPECT_FALSE(fs::exists(dir / "target")) << c.what;
  }
}

TEST_F(LogTest, RecordStaysOneLine) {
  fd::log::bind_settings(name_, fd::log::fixed_settings(with(31)));
  fd::log::write(name_, fd::log::kInfo, "two\nlines\r\x01\n");
  auto lines = read_lines(file(name_));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("INFO two\\nlines\\r\\x01"), std::string::npos) << lines[0];
  // The last character is the 1 of the escaped \x01: a newline at the end of the text is dropped,
  // while one inside it is written as \n.
  EXPECT_EQ(lines[0].back(), '1');

  // Texts around the longest line built on the stack, every byte escaped,
  // in a batch and not, through the printf form and the plain one.
  const std::size_t lengths[] = {1023, 1024, 5000};
  for (bool batched : {false, true}) {
    for (std::size_t length : lengths) {
      SCOPED_TRACE(std::to_string(length) + (batched ? " batched" : ""));
      const std::string text(length, '\x02');
      std::string escaped;
      // One byte becomes four characters, so 1024 bytes grow to 4096 and 5000 to 20000.
      for (std::size_t i = 0; i < length; ++i) escaped += "\\x02";
      {
        std::optional<fd::log::Batch> batch;
        if (batched) batch.emplace();
        fd::log::write(name_, fd::log::kInfo, text);
        // The dot makes this text one byte longer than the plain one, so the length 1023 also
        // tries 1024 through the printf form.
        fd::log::writef(name_, fd::log::kInfo, "%s.", text.c_str());
      }
      // The cases share one file, so the two new records are found behind the lines counted so
      // far.
      const std::size_t before = lines.size();
      lines = read_lines(file(name_));
      ASSERT_EQ(lines.size(), before + 2);
      for (std::size_t i = 0; i < 2; ++i) {
        const std::string& line = lines[before + i];
        const std::string want = "INFO " + escaped + (i == 1 ? "." : "");
        ASSERT_GE(line.size(), want.size());
        // Only the tail is compared, as time and process id vary. It starts at the level, so text
        // cut off or added at the end is noticed.
        EXPECT_EQ(line.substr(line.size() - want.size()), want);
      }
    }
  }
}

TEST_F(LogTest, PrintfFormWritesWhatPrintfMakes) {
  fd::log::bind_settings(name_, fd::log::fixed_settings(with(31)));
  const std::string fill(1000, 'f');
  fd::log::writef(name_, fd::log::kInfo, "fixed text");
  fd::log::writef(name_, fd::log::kInfo, "a%sb%%c%s", "1", "");
  fd::log::writef(name_, fd::log::kInfo, "%s() In.%%", "Get");
  fd::log::writef(name_, fd::log::kInfo, "%3s|%d|%s|%.2s", "a", 7, "b", "cde");
  // An argument that itself contains percent signs must come out unchanged and not be formatted a
  // second time. With the fill, the text is 1004 characters long.
  fd::log::writef(name_, fd::log::kInfo, "%s%s", fill.c_str(), "%s%d");
  // The null entry stands for the long text, which is put together in the loop.
  const char* const want[] = {"fixed text", "a1b%c", "Get() In.%", "  a|7|b|cd", nullptr};
  const auto lines = read_lines(file(name_));
  ASSERT_EQ(lines.size(), 5u);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string text = want[i] ? want[i] : fill + "%s%d";
    const std::string line = "INFO " + text;
    ASSERT_GE(lines[i].size(), line.size());
    EXPECT_EQ(lines[i].substr(lines[i].size() - line.size()), line);
  }
}

TEST_F(LogTest, LoggedRequestHoldsNoPassword) {
  fd::log::bind_settings(name_, fd::log::fixed_settings(with(31)));
  // The password contains '@' and '/', both of which are also separators in a URL.
  const std::string password = "Pa55@Zq/x";
  fd::log::writef(name_, fd::log::kTrace, "PUT %s user=admin password=%s",
                  fd::log::mask_url("https://admin:" + password + "@127.0.0.1:8443/ws?x=1").c_str(),
                  fd::log::mask(password).c_str());
  std::string text = read_all(file(name_));
  EXPECT_NE(text.find("user=admin password="), std::string::npos);
  EXPECT_EQ(text.find("Pa55"), std::string::npos) << text;
  // This half follows the first '@', so it would stay visible if masking ended there and not at
  // the last one.
  EXPECT_EQ(text.find("Zq"), std::string::npos) << text;
}

// The table fixes where a password ends: at the last '@' before the host, even past a slash. A
// colon that begins a port, as in h:8080, starts no password, though an '@' follows later in the
// path or query.
TEST(MaskTest, UrlKeepsEverythingButThePassword) {
  struct Case {
    const char* url;
    const char* masked;
  } cases[] = {
      {"ftp://u:pw@h/p", "ftp://u:***@h/p"},
      {"http://u:p@ss@h:80/", "http://u:***@h:80/"},
      {"ftp://u:p/w@h/p", "ftp://u:***@h/p"},
      {"http://u@h/", "http://u@h/"},
      {"http://h:8080/a?mail=a@b", "http://h:8080/a?mail=a@b"},
      {"http://h:8080/users/@me", "http://h:8080/users/@me"},
      {"http://[::1]:80/x", "http://[::1]:80/x"},
      {"no url:pw@h", "no url:pw@h"},
  };
  for (const auto& c : cases) EXPECT_EQ(fd::log::mask_url(c.url), c.masked) << c.url;
  EXPECT_EQ(fd::log::mask(""), "");
  // The mask must not reveal the length of what it hides; only an empty text stays empty.
  EXPECT_EQ(fd::log::mask("x"), fd::log::mask("a much longer secret"));
}

TEST_F(LogTest, SessionsAndJournalWriteTheirFiles) {
  BlLogging early;
  early.LogWrite(1, "before start");  // not started: nothing

  BlLogMgr::GetInstance().Init(HKEY_CURRENT_USER, "Software\\Test\\Logging", name_.c_str());
  // The mask is 7, so the record of level 4 passes and the one of level 16 is filtered.
  fd::log::bind_settings(name_, fd::log::fixed_settings(with(1 | 2 | 4)));
  {
    BlLogging session;
    session.LogStart("Ravelin");
    session.LogWrite(4, "CMain::Init : %s", "ready");
    session.LogWrite(16, "trace filtered");
    session.LogStop();
    session.LogWrite(1, "after stop");
  }
  auto lines = read_lines(file(name_));
  // A single line shows that the writes before the start, after the stop and above the level left
  // nothing, and that starting and stopping add no record of their own.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("INFO CMain::Init : ready"), std::string::npos);
  EXPECT_EQ(BlLogMgr::GetInstance().file_name(), name_);

  // The journal derives the file name from its category: "vxmi" goes to pm_vxmi.log.
  fd::log::bind_settings("pm_vxmi.log", fd::log::fixed_settings(with(31)));
  EXPECT_EQ(pmc_log_write("vxmi", NPmcJournal::LOG_TRACE, "[%s] end, time = %d msec", "GetJob", 12), 0);
  auto journal = read_lines(file("pm_vxmi.log"));
  ASSERT_EQ(journal.size(), 1u);
  EXPECT_NE(journal[0].find("TRACE [GetJob] end, time = 12 msec"), std::string::npos);
}

TEST_F(LogTest, FileNameCannotLeaveTheLogFolder) {
  fd::log::bind_settings("../escape.log", fd::log::fixed_settings(with(31)));
  fd::log::write("../escape.log", fd::log::kError, "x");
  EXPECT_FALSE(fs::exists(dir_.parent_path() / "escape.log"));
  // The leading dot and the slash each become an underscore, so "../escape.log" stays in the
  // folder as "_._escape.log".
  EXPECT_TRUE(fs::exists(file("_._escape.log")));
}

}  // namespace

namespace {

TEST_F(LogTest, JournalCategoryLevelOverridesTheLevelOfAll) {
  fd::registry::Key levels;
  // No source is bound in this test, so the levels come from the LogLevel subkey. "mgmt" finds a
  // value of its own and logs traces; "snmp" has none and falls back to "All", which admits errors
  // only.
  ASSERT_TRUE(levels.create(HKEY_CURRENT_USER, fd::log::default_settings_key() + "\\LogLevel"));
  ASSERT_TRUE(levels.set_string("All", "Error"));
  ASSERT_TRUE(levels.set_string("MGMT", "Trace"));  // value names ignore letter case
  EXPECT_EQ(pmc_log_write("mgmt", NPmcJournal::LOG_TRACE, "[%s] begin", "AddJob"), 0);
  EXPECT_EQ(pmc_log_write("snmp", NPmcJournal::LOG_TRACE, "[%s] begin", "Walk"), 0);
  EXPECT_EQ(pmc_log_write("snmp", NPmcJournal::LOG_ERROR, "timeout"), 0);
  EXPECT_NE(read_all(file("pm_mgmt.log")).find("TRACE [AddJob] begin"), std::string::npos);
  std::string other = read_all(file("pm_snmp.log"));
  EXPECT_EQ(other.find("Walk"), std::string::npos);
  EXPECT_NE(other.find("ERROR timeout"), std::string::npos);
}

}  // namespace

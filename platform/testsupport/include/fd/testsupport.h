// Helpers for tests that talk to real peers (snmpd, nginx, tinyproxy, device
// simulators) on loopback: temporary folders, free ports and child processes
// that are always stopped.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fd::test {

// A fresh private folder, removed with everything in it on destruction.  It
// is made in a folder shared by all test programs and named after this
// program's pid; folders of programs that ended without removing theirs
// (killed, crashed) are removed when the next one is made.
class TempDir {
 public:
  explicit TempDir(const std::string& prefix = "fdtest");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Sets the environment variable NAME to VALUE for its lifetime and gives it
// back its earlier value (or removes it) on destruction, also when a failed
// assertion leaves the test early.
class ScopedEnv {
 public:
  ScopedEnv(const std::string& name, const std::string& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::string previous_;
  bool had_previous_ = false;
};

// Points the environment variable VARIABLE, which names a settings folder
// (FLEETDESK_ETC for the machine settings, XDG_CONFIG_HOME for the user's),
// at a private copy of that folder for its lifetime.  The cases of a test
// program run side by side as processes of their own and share the program's
// settings folders: a case that changes a setting the others read changes
// its own copy instead.
class OwnSettingsFolder {
 public:
  explicit OwnSettingsFolder(const std::string& variable);
  OwnSettingsFolder(const OwnSettingsFolder&) = delete;
  OwnSettingsFolder& operator=(const OwnSettingsFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  TempDir dir_;
  std::string path_;
  ScopedEnv env_;
};

// A port on 127.0.0.1 that was free a moment ago (TCP when tcp, else UDP),
// below the kernel's ephemeral range and claimed for this process, so that
// no other test program running at the same time is handed it.
int free_port(bool tcp = true);

// The claim behind free_port: claims PORT for this process in FOLDER, the
// folder test programs share for their claims, and answers whether it now
// holds it.  The claim lasts until this process ends; one of a program
// that has ended is taken over.
bool claim_port(const std::string& folder, int port);

// Full path of PROGRAM looked up in PATH, /usr/sbin and /sbin; empty if absent.
std::string find_program(const std::string& program);

// Writes TEXT to PATH (creating or truncating it); throws on failure.
void write_text(const std::string& path, const std::string& text);
std::string read_text(const std::string& path);

// A child process in a process group of its own.  Its output goes to LOG
// (appended) when given.  The destructor stops the group (SIGTERM, then
// SIGKILL after a grace period).
//
// The process is killed (SIGKILL) when the thread that started it ends, so
// that no peer outlives a test program that crashes or is killed.  Start it
// from a thread that lives as long as it is needed (the test's own thread),
// never from a short-lived helper thread.
class Process {
 public:
  Process() = default;
  // Standard error goes to ERROR_LOG when given, else with standard output
  // to LOG.
  Process(const std::vector<std::string>& argv, const std::string& log = {},
          const std::vector<std::string>& extra_env = {}, const std::string& error_log = {});
  ~Process();
  Process(Process&& other) noexcept;
  Process& operator=(Process&& other) noexcept;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  bool running();
  int pid() const { return pid_; }
  // Stops the process and returns its exit status (-1 when it was killed).
  int stop();
  // Waits for the process to end by itself; returns its exit status, or -2 on time-out.
  int wait(std::chrono::milliseconds timeout);

 private:
  int pid_ = -1;
  int status_ = -1;
};

// Polls until a TCP connect to 127.0.0.1:PORT succeeds.
bool wait_for_tcp(int port, std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Polls until PATH exists.
bool wait_for_file(const std::string& path, std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Runs ARGV to completion and returns its exit status; its output is stored in *output.
int run(const std::vector<std::string>& argv, std::string* output = nullptr);
// The same with the two streams apart: standard output in *OUTPUT,
// standard error in *ERRORS.
int run(const std::vector<std::string>& argv, std::string* output, std::string* errors);

// The test runner ends a test that outlasts its time-out with SIGKILL, and
// its output then says only "Killed".  A wait that may last that long (for
// a copy of the test, for an address another program holds) is bounded by
// this instead, so that it ends with a message of its own: LONGEST, cut to
// what is left of the test's time-out less kTimeOutReserve, which the test
// keeps to stop what it started and to report.  The time-out is the
// environment's FD_TEST_TIMEOUT (seconds from this program's start; fd_test
// sets it for each test beside its TIMEOUT), and it holds only where the
// program runs one test named by an exact filter, as the test runner starts
// each test; without it (a program started by hand, which nothing ends) and
// in a program run whole LONGEST stands.
inline constexpr std::chrono::seconds kTimeOutReserve{30};
std::chrono::milliseconds within_time_out(std::chrono::milliseconds longest);

// When this program started (its time-out is counted from then).
std::chrono::steady_clock::time_point program_start();

// Ends the test program with a failure (exit status 1, WHAT on stderr) when
// it is not destroyed within LIMIT: a test whose fault would hang fails
// instead of holding up the run.
class Watchdog {
 public:
  Watchdog(std::chrono::seconds limit, std::string what);
  ~Watchdog();
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool done_ = false;
  std::thread thread_;
};

}  // namespace fd::test

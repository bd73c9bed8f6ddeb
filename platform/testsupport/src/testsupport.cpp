#include "fd/testsupport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <dirent.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

extern char** environ;

namespace fd::test {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Set before main(): the test runner's clock for the time-out starts with the process.
const std::chrono::steady_clock::time_point kProgramStart = std::chrono::steady_clock::now();

// Every test folder lives in one shared folder and is named after the pid
// of the program that made it ("<pid>-<prefix>XXXXXX"), so that folders of
// programs that ended without running their destructors (a crash, SIGKILL)
// are found and removed by the next one.
fs::path TestFolders() {
  fs::path folder = fs::temp_directory_path() / "fleetdesk-tests";
  std::error_code ec;
  if (fs::create_directories(folder, ec)) ::chmod(folder.c_str(), 01777);
  return folder;
}

bool OwnerEnded(const std::string& name) {
  std::size_t digits = 0;
  while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9') ++digits;
  if (digits == 0 || digits > 9 || digits >= name.size() || name[digits] != '-') return false;
  const long owner = std::stol(name.substr(0, digits));
  // EPERM: the pid belongs to a process of another user, which is alive.
  return owner > 0 && ::kill(static_cast<pid_t>(owner), 0) != 0 && errno == ESRCH;
}

void RemoveStaleFolders(const fs::path& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  std::vector<std::string> stale;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (OwnerEnded(name)) stale.push_back(name);
  }
  ::closedir(dir);
  for (const std::string& name : stale) {
    std::error_code ec;
    fs::remove_all(folder / name, ec);  // not ours to report on: another user's, or already gone
  }
}

}  // namespace

ScopedEnv::ScopedEnv(const std::string& name, const std::string& value) : name_(name) {
  if (const char* previous = std::getenv(name.c_str())) {
    previous_ = previous;
    had_previous_ = true;
  }
  ::setenv(name.c_str(), value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
  if (had_previous_)
    ::setenv(name_.c_str(), previous_.c_str(), 1);
  else
    ::unsetenv(name_.c_str());
}

namespace {
// Copies the folder VARIABLE names (when it names one) to TO and answers TO.
std::string copy_of_settings(const char* variable, const std::string& to) {
  std::filesystem::create_directories(to);
  const char* from = std::getenv(variable);
  if (from && std::filesystem::is_directory(from))
    std::filesystem::copy(from, to, std::filesystem::copy_options::recursive);
  return to;
}
}  // namespace

OwnSettingsFolder::OwnSettingsFolder(const std::string& variable)
    : dir_("settings"), path_(copy_of_settings(variable.c_str(), dir_.file("copy"))), env_(variable, path_) {}

TempDir::TempDir(const std::string& prefix) {
  const fs::path folder = TestFolders();
  RemoveStaleFolders(folder);
  std::string pattern = (folder / (std::to_string(::getpid()) + "-" + prefix + "XXXXXX")).string();
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (!::mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
  path_ = buf.data();
}

TempDir::~TempDir() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

namespace {

// Ports handed out by this process.  Each claim file stays open and locked
// (flock) for the life of the process, which tells other programs that the
// claim is alive; the claims are given up at exit.
struct PortClaims {
  struct Held {
    std::string file;
    int fd;
    pid_t owner;
  };
  std::mutex lock;
  std::vector<Held> held;
  ~PortClaims() {
    // A forked child that exits normally runs this too: its parent's claims
    // stay.
    for (const Held& h : held) {
      if (h.owner != ::getpid()) continue;
      ::unlink(h.file.c_str());
      ::close(h.fd);
    }
  }
};

PortClaims& Claims() {
  static PortClaims claims;
  return claims;
}

bool BindsOnLoopback(int port, bool tcp) {
  int s = ::socket(AF_INET, tcp ? SOCK_STREAM : SOCK_DGRAM, 0);
  if (s < 0) return false;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  bool free = ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(s);
  return free;
}

// An empty claim file or one without a pid is one that a program of the
// earlier form (which created the file first and wrote its pid after) is
// still writing, unless it is older than this.
constexpr int kUnwrittenClaimSeconds = 30;

// The pid a claim file holds; 0 when it holds none.
long ClaimOwner(int fd) {
  char buf[32] = {};
  const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
  long owner = 0;
  for (ssize_t i = 0; i < n && buf[i] >= '0' && buf[i] <= '9' && owner < 100000000; ++i)
    owner = owner * 10 + (buf[i] - '0');
  return owner;
}

// Whether the claim open at FD (whose lock the caller holds) was left by a
// program that has ended.  Its lock being free means no program of this
// form holds it; a program of the earlier form takes no lock, so the pid
// must have ended too.
bool ClaimIsStale(int fd, const struct stat& st) {
  const long owner = ClaimOwner(fd);
  if (owner > 0) return ::kill(static_cast<pid_t>(owner), 0) != 0 && errno == ESRCH;
  return ::time(nullptr) - st.st_mtime > kUnwrittenClaimSeconds;
}

}  // namespace

// Claims PORT for this process with a file in FOLDER named after it that
// holds the owner's pid.  The file is written under a temporary name and
// appears under the port's name complete (link), so no reader ever finds it
// empty.  A claim whose owner has ended is taken over by the one program
// that holds its lock while it replaces it, so two programs that find the
// same stale claim never both take it.
bool claim_port(const std::string& folder, int port) {
  const std::string file = folder + "/" + std::to_string(port);
  const std::string pid = std::to_string(::getpid());
  // Not a number, so programs of the earlier form never read it; one of
  // its own for each call, also when threads claim side by side.
  static std::atomic<unsigned> sequence{0};
  const std::string temporary =
      folder + "/." + std::to_string(port) + "-" + pid + "-" + std::to_string(sequence++) + ".claim";
  const int fd = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool claimed = false;
  if (::write(fd, pid.data(), pid.size()) == static_cast<ssize_t>(pid.size()) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    for (int attempt = 0; attempt < 3 && !claimed; ++attempt) {
      if (::link(temporary.c_str(), file.c_str()) == 0) {
        claimed = true;
        break;
      }
      if (errno != EEXIST) break;
      const int old = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
      if (old < 0) {
        if (errno == ENOENT) continue;  // given up meanwhile: try again
        break;
      }
      // A lock held: a running program's claim.
      if (::flock(old, LOCK_EX | LOCK_NB) != 0) {
        ::close(old);
        break;
      }
      // Under its lock: stale, and still the file of the port's name
      // (another program may have replaced it since it was opened)?
      struct stat opened {}, named {};
      if (::fstat(old, &opened) != 0 || !ClaimIsStale(old, opened)) {
        ::close(old);
        break;
      }
      if (::stat(file.c_str(), &named) != 0 || opened.st_dev != named.st_dev || opened.st_ino != named.st_ino) {
        ::close(old);
        continue;
      }
      // Moved out of the way first, then replaced by this claim.  A program
      // of the earlier form takes no lock: should it have removed the stale
      // claim and made its own in between, the moved file is that one, and
      // it is put back.
      const std::string moved = temporary + ".stale";
      if (::rename(file.c_str(), moved.c_str()) == 0) {
        struct stat was {};
        if (::stat(moved.c_str(), &was) == 0 && was.st_dev == opened.st_dev && was.st_ino == opened.st_ino)
          claimed = ::link(temporary.c_str(), file.c_str()) == 0;
        else
          (void)::link(moved.c_str(), file.c_str());  // taken meanwhile: then the new claim stays
        ::unlink(moved.c_str());
      }
      ::close(old);
      break;
    }
  }
  ::unlink(temporary.c_str());  // the claim, if made, is under the port's name
  if (!claimed) {
    ::close(fd);
    return false;
  }
  PortClaims& claims = Claims();
  std::lock_guard<std::mutex> guard(claims.lock);
  claims.held.push_back({file, fd, ::getpid()});
  return true;
}

int free_port(bool tcp) {
  // Ports below the kernel's ephemeral range (32768 and up), so that no
  // bind to port 0 and no outgoing connection takes one between this call
  // and the peer's start; test programs running side by side claim theirs
  // in a shared folder so that no two hand out the same port.
  fs::path folder = fs::temp_directory_path() / "fleetdesk-test-ports";
  std::error_code ec;
  fs::create_directories(folder, ec);
  ::chmod(folder.c_str(), 01777);
  static unsigned seed = static_cast<unsigned>(::getpid()) * 2654435761u;
  for (int attempt = 0; attempt < 2000; ++attempt) {
    seed = seed * 1103515245u + 12345u;
    int port = 20000 + static_cast<int>((seed >> 8) % 12000);
    if (!claim_port(folder.string(), port)) continue;
    if (BindsOnLoopback(port, tcp)) return port;
  }
  return -1;
}

std::string find_program(const std::string& program) {
  std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  path += ":/usr/sbin:/sbin:/usr/bin:/bin";
  std::stringstream ss(path);
  std::string dir;
  while (std::getline(ss, dir, ':')) {
    if (dir.empty()) continue;
    fs::path candidate = fs::path(dir) / program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return {};
}

void write_text(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

namespace {

// Seconds a stopped group is given to end after SIGTERM before SIGKILL.
constexpr int kGraceSeconds = 2;

// The keeper: the forked child that starts the program and stays its parent.
// It runs between fork and exit of a process that may have had other
// threads, so it uses system calls only (no allocation, no locks).
//
// The program runs in a process group of its own.  The keeper ends the
// whole group (SIGTERM, SIGKILL after the grace period) when it is asked to
// (SIGTERM from stop()), when the thread that started it ends, however it
// ends (PR_SET_PDEATHSIG), and when the program ends by itself (whatever it
// left running).  The keeper then ends as the program did.
[[noreturn]] void Keep(pid_t parent, char* const* argv, char* const* envp, const char* log, const char* error_log,
                       const sigset_t& waited, const sigset_t& caller) {
  // Checked after the request: had the parent ended before, no signal would come.
  if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || ::getppid() != parent) ::_exit(127);
  // An ignored signal would be dropped even while blocked; SIGCHLD ignored
  // would reap the program unseen.
  for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGCHLD}) ::signal(sig, SIG_DFL);
  int out = ::open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (out >= 0) {
    ::dup2(out, 1);
    ::dup2(out, 2);
    ::close(out);
  }
  if (error_log != nullptr) {
    int err = ::open(error_log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (err >= 0) {
      ::dup2(err, 2);
      ::close(err);
    }
  }
  int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (in >= 0) {
    ::dup2(in, 0);
    ::close(in);
  }
  const pid_t keeper = ::getpid();
  const pid_t program = ::fork();
  if (program < 0) ::_exit(127);
  if (program == 0) {
    ::setpgid(0, 0);
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != keeper) ::_exit(127);
    ::sigprocmask(SIG_SETMASK, &caller, nullptr);
    ::execve(argv[0], argv, envp);
    ::_exit(127);
  }
  ::setpgid(program, program);  // also here, so that no kill below misses the group

  // The program is reaped only after its group was killed: until then its
  // pid, and so the group's id, cannot be given to another process.
  bool ended = false;
  bool stopping = false;
  timespec stop_at{};
  while (!ended) {
    int sig;
    if (stopping) {
      timespec now{};
      ::clock_gettime(CLOCK_MONOTONIC, &now);
      const long left_ms = (stop_at.tv_sec - now.tv_sec) * 1000 + (stop_at.tv_nsec - now.tv_nsec) / 1000000;
      if (left_ms <= 0) break;
      const timespec wait{left_ms / 1000, (left_ms % 1000) * 1000000};
      sig = ::sigtimedwait(&waited, nullptr, &wait);
    } else {
      sig = ::sigwaitinfo(&waited, nullptr);
    }
    if (sig == SIGCHLD) {
      siginfo_t info{};
      ended = ::waitid(P_PID, static_cast<id_t>(program), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
              info.si_pid == program;
    } else if (sig > 0 && !stopping) {
      stopping = true;
      ::kill(-program, SIGTERM);
      ::clock_gettime(CLOCK_MONOTONIC, &stop_at);
      stop_at.tv_sec += kGraceSeconds;
    }
  }
  ::kill(-program, SIGKILL);  // what is left: after the grace period, or left behind by the program
  int status = 0;
  ::waitpid(program, &status, 0);
  if (WIFEXITED(status)) ::_exit(WEXITSTATUS(status));
  const int sig = WIFSIGNALED(status) ? WTERMSIG(status) : SIGKILL;
  ::signal(sig, SIG_DFL);
  sigset_t none;
  ::sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::kill(keeper, sig);
  ::_exit(128 + sig);
}

}  // namespace

Process::Process(const std::vector<std::string>& argv, const std::string& log,
                 const std::vector<std::string>& extra_env, const std::string& error_log) {
  if (argv.empty()) throw std::runtime_error("no program");
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<std::string> env_store;
  // A variable the caller gives replaces the inherited one of that name: the
  // program would otherwise see two, and getenv answers with the first.
  auto name_of = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = name_of(entry);
    bool replaced = false;
    for (const auto& x : extra_env) replaced = replaced || name_of(x) == name;
    if (!replaced) env_store.push_back(entry);
  }
  for (const auto& e : extra_env) env_store.push_back(e);
  std::vector<char*> envp;
  for (auto& e : env_store) envp.push_back(e.data());
  envp.push_back(nullptr);

  // The keeper is started with the signals it waits for blocked, so that
  // none is lost before it waits; the caller's mask is restored at once.
  sigset_t waited;
  ::sigemptyset(&waited);
  for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGCHLD}) ::sigaddset(&waited, sig);
  sigset_t caller;
  ::pthread_sigmask(SIG_BLOCK, &waited, &caller);
  const pid_t parent = ::getpid();
  pid_ = ::fork();
  if (pid_ == 0)
    Keep(parent, args.data(), envp.data(), log.empty() ? "/dev/null" : log.c_str(),
         error_log.empty() ? nullptr : error_log.c_str(), waited, caller);
  ::pthread_sigmask(SIG_SETMASK, &caller, nullptr);
  if (pid_ < 0) throw std::runtime_error("fork failed");
}

Process::~Process() { stop(); }

Process::Process(Process&& other) noexcept : pid_(other.pid_), status_(other.status_) { other.pid_ = -1; }

Process& Process::operator=(Process&& other) noexcept {
  if (this != &other) {
    stop();
    pid_ = other.pid_;
    status_ = other.status_;
    other.pid_ = -1;
  }
  return *this;
}

bool Process::running() {
  if (pid_ <= 0) return false;
  int st = 0;
  pid_t r = ::waitpid(pid_, &st, WNOHANG);
  if (r == pid_) {
    status_ = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    pid_ = -1;
    return false;
  }
  return r == 0;
}

int Process::wait(std::chrono::milliseconds timeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  while (running()) {
    if (std::chrono::steady_clock::now() > end) return -2;
    std::this_thread::sleep_for(10ms);
  }
  return status_;
}

int Process::stop() {
  if (pid_ <= 0) return status_;
  // The keeper stops the group, waiting at most kGraceSeconds itself.
  ::kill(pid_, SIGTERM);
  if (wait(std::chrono::seconds(kGraceSeconds + 2)) == -2) {
    ::kill(pid_, SIGKILL);
    int st = 0;
    ::waitpid(pid_, &st, 0);
    pid_ = -1;
    status_ = -1;
  }
  return status_;
}

bool wait_for_tcp(int port, std::chrono::milliseconds timeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(s);
    if (ok) return true;
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

bool wait_for_file(const std::string& path, std::chrono::milliseconds timeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    if (::access(path.c_str(), F_OK) == 0) return true;
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

std::chrono::steady_clock::time_point program_start() { return kProgramStart; }

namespace {

// Whether this program runs one test it was given by name: an exact
// --gtest_filter (or GTEST_FILTER), as CTest hands each test's process and as
// a copy of a test is started.  Test names have no wildcard, ':' or '-'.
bool runs_one_named_test() {
  std::string filter;
  std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
  for (std::string arg; std::getline(cmdline, arg, '\0');) {
    if (arg.rfind("--gtest_filter=", 0) == 0) filter = arg.substr(15);
  }
  if (filter.empty()) {
    const char* from_environment = std::getenv("GTEST_FILTER");
    if (from_environment != nullptr) filter = from_environment;
  }
  return !filter.empty() && filter.find_first_of("*?:-") == std::string::npos;
}

}  // namespace

std::chrono::milliseconds within_time_out(std::chrono::milliseconds longest) {
  const char* setting = std::getenv("FD_TEST_TIMEOUT");
  if (setting == nullptr || *setting == '\0') return longest;
  // The time-out is one test's; a program run whole runs many tests under no
  // runner's limit, and its later tests must not inherit a spent one.
  static const bool one_test = runs_one_named_test();
  if (!one_test) return longest;
  char* end = nullptr;
  const double seconds = std::strtod(setting, &end);
  if (end == setting || *end != '\0' || !(seconds > 0)) return longest;  // 0: none, as for CTest
  const auto time_out = kProgramStart + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                            std::chrono::duration<double>(seconds));
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      time_out - kTimeOutReserve - std::chrono::steady_clock::now());
  return std::clamp(left, std::chrono::milliseconds(0), longest);
}

int run(const std::vector<std::string>& argv, std::string* output) {
  TempDir dir("fdrun");
  std::string log = dir.file("out");
  Process p(argv, log);
  int status = p.wait(std::chrono::minutes(2));
  if (status == -2) status = p.stop();
  if (output) *output = read_text(log);
  return status;
}

int run(const std::vector<std::string>& argv, std::string* output, std::string* errors) {
  TempDir dir("fdrun");
  const std::string log = dir.file("out"), error_log = dir.file("err");
  Process p(argv, log, {}, error_log);
  int status = p.wait(std::chrono::minutes(2));
  if (status == -2) status = p.stop();
  if (output) *output = read_text(log);
  if (errors) *errors = read_text(error_log);
  return status;
}

Watchdog::Watchdog(std::chrono::seconds limit, std::string what)
    : thread_([this, limit, what = std::move(what)] {
        std::unique_lock lock(mutex_);
        if (cv_.wait_for(lock, limit, [this] { return done_; })) return;
        std::fprintf(stderr, "watchdog: %s did not end within %lld s\n", what.c_str(),
                     static_cast<long long>(limit.count()));
        std::fflush(stderr);
        std::_Exit(1);
      }) {}

Watchdog::~Watchdog() {
  {
    std::lock_guard lock(mutex_);
    done_ = true;
  }
  cv_.notify_all();
  thread_.join();
}

}  // namespace fd::test

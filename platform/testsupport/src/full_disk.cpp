#include "fd/testsupport/full_disk.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/statvfs.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace fd::test {

namespace {

bool write_file(const char* path, const std::string& text) {
  int fd = ::open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  return ok;
}

// Replaces the helper with the unshare tool running a shell that mounts the
// tmpfs, reports "ok" (or mount's complaint) on descriptor 3 and then waits
// on descriptor 4 until the parent closes it.  exec keeps the pid, so the
// parent reaches the file system through /proc/<pid>/root as before; the
// death signal survives exec of a tool that is not set-user-ID.
void exec_unshare_tool(const char* mount_point, std::uint64_t bytes, int report, int release) {
  // Lifted above 4 first, so that neither pipe end is overwritten by the
  // other and dup2 always makes a new descriptor, which exec keeps.
  int report_copy = ::fcntl(report, F_DUPFD, 10);
  int release_copy = ::fcntl(release, F_DUPFD, 10);
  if (report_copy < 0 || release_copy < 0) return;
  if (::dup2(report_copy, 3) < 0 || ::dup2(release_copy, 4) < 0) return;
  ::close(report_copy);
  ::close(release_copy);
  char opts[64];
  std::snprintf(opts, sizeof opts, "size=%llu,mode=0777", static_cast<unsigned long long>(bytes));
  const char* script =
      "mount -t tmpfs -o \"$1\",nosuid,nodev fdfull \"$0\" 2>&3 || exit 1; "
      "printf ok >&3; exec 3>&-; exec cat <&4 >/dev/null";
  ::execl("/usr/bin/unshare", "unshare", "--user", "--map-root-user", "--mount", "--propagation", "private",
          "/bin/sh", "-c", script, mount_point, opts, static_cast<char*>(nullptr));
}

// The helper: a new user namespace (mapping our ids to root inside), a new
// mount namespace, a tmpfs on MOUNT_POINT; then it reports and waits until
// the parent closes its end of the pipe.  Only async-signal-safe calls after
// the fork, apart from snprintf into a stack buffer.
[[noreturn]] void helper(uid_t uid, gid_t gid, const char* mount_point, std::uint64_t bytes, int report,
                         int release) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  char msg[160];
  auto fail = [&](const char* what) {
    int e = errno;
    int n = std::snprintf(msg, sizeof msg, "%s: %s", what, std::strerror(e));
    if (n > 0) (void)!::write(report, msg, static_cast<size_t>(n));
    ::_exit(1);
  };
  if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
    // The kernel refuses a new user namespace to a process with more than one
    // thread.  A plain fork leaves one, but the thread sanitizer restarts its
    // background thread in the child; then the system's unshare tool does the
    // same set-up in a fresh image.
    if (errno == EINVAL) exec_unshare_tool(mount_point, bytes, report, release);
    fail("unshare(user, mount)");
  }
  char map[64];
  std::snprintf(map, sizeof map, "0 %u 1", static_cast<unsigned>(uid));
  if (!write_file("/proc/self/setgroups", "deny")) {
    // Older kernels have no setgroups file; the gid map then needs none.
  }
  if (!write_file("/proc/self/uid_map", map)) fail("uid_map");
  std::snprintf(map, sizeof map, "0 %u 1", static_cast<unsigned>(gid));
  if (!write_file("/proc/self/gid_map", map)) fail("gid_map");
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) fail("mount private");
  char opts[64];
  std::snprintf(opts, sizeof opts, "size=%llu,mode=0777", static_cast<unsigned long long>(bytes));
  if (::mount("fdfull", mount_point, "tmpfs", MS_NOSUID | MS_NODEV, opts) != 0) fail("mount tmpfs");
  (void)!::write(report, "ok", 2);
  ::close(report);
  char c;
  while (::read(release, &c, 1) < 0 && errno == EINTR) {
  }
  ::_exit(0);
}

}  // namespace

FullDisk::FullDisk(std::uint64_t bytes) {
  char tmpl[] = "/tmp/fdfullXXXXXX";
  if (!::mkdtemp(tmpl)) {
    reason_ = std::string("mkdtemp: ") + std::strerror(errno);
    return;
  }
  mount_point_ = tmpl;
  int report[2], release[2];
  if (::pipe2(report, O_CLOEXEC) != 0 || ::pipe2(release, O_CLOEXEC) != 0) {
    reason_ = "pipe";
    return;
  }
  uid_t uid = ::geteuid();
  gid_t gid = ::getegid();
  pid_t pid = ::fork();
  if (pid < 0) {
    reason_ = "fork";
    return;
  }
  if (pid == 0) {
    ::close(report[0]);
    ::close(release[1]);
    helper(uid, gid, mount_point_.c_str(), bytes, report[1], release[0]);
  }
  ::close(report[1]);
  ::close(release[0]);
  pid_ = pid;
  release_fd_ = release[1];
  char buf[200];
  ssize_t n;
  do {
    n = ::read(report[0], buf, sizeof buf - 1);
  } while (n < 0 && errno == EINTR);
  ::close(report[0]);
  std::string answer = n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string("helper ended");
  if (answer != "ok") {
    reason_ = "no small file system for the test (" + answer + ")";
    return;
  }
  std::string inside = "/proc/" + std::to_string(pid_) + "/root" + mount_point_;
  struct statvfs st {};
  if (::statvfs(inside.c_str(), &st) != 0) {
    reason_ = "the small file system cannot be reached: " + std::string(std::strerror(errno));
    return;
  }
  folder_ = inside;
}

FullDisk::~FullDisk() {
  if (release_fd_ >= 0) ::close(release_fd_);
  if (pid_ > 0) {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (!mount_point_.empty()) ::rmdir(mount_point_.c_str());
}

std::uint64_t FullDisk::free_bytes() const {
  struct statvfs st {};
  if (folder_.empty() || ::statvfs(folder_.c_str(), &st) != 0) return 0;
  return static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize;
}

}  // namespace fd::test

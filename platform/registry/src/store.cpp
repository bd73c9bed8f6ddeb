#include "store.h"

#include "fd/paths.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <set>

namespace fd::registry {
namespace {

thread_local std::string t_last_error;

// What the registry found wrong without failing for it goes to the notice
// handler (standard error without one), each finding once per process.
std::mutex g_notice_mutex;
std::function<void(const std::string&)> g_notice_handler;
std::set<std::string> g_noticed;

void notice_once(const std::string& what, const std::string& text) {
  std::function<void(const std::string&)> handler;
  {
    std::lock_guard<std::mutex> guard(g_notice_mutex);
    if (!g_noticed.insert(what).second) return;
    handler = g_notice_handler;
  }
  // Outside the lock: a handler that logs may read the settings again.
  if (handler) handler(text);
  else std::fprintf(stderr, "%s\n", text.c_str());
}

// The lock open as FD (PATH, described by ST) has more than one name: its
// rights stay as they are.
void notice_second_name(const std::string& path, const struct stat& st) {
  notice_once("names " + path,
              "registry: the lock " + path + " (" + fd::paths::rights_text(st) + ") has " +
                  std::to_string(st.st_nlink) +
                  " names (hard links), so its rights are not changed: it is used as it is; its owner or root "
                  "removes it while no program of the product runs (rm " + path +
                  "), and the next write makes it afresh");
}

// Brings the machine hive's lock open as FD, which this user owns, to the
// administrators' rights, saying why where it cannot.
void mend_machine_lock(int fd, const std::string& path, const std::string& folder, const struct stat& st) {
  if (fd::paths::give_administrators_mode(fd, folder) == 0 && errno == EMLINK) notice_second_name(path, st);
}

// The first read of the machine hive by one of its administrators (a user
// who may write its folder) looks at the lock: a write is not the only time
// it is seen, and a lock left readable by a group that no longer
// administers the folder lets that group hold back every write.  A lock of
// this user's is brought to the rule; another user's with more rights is
// left (someone may hold it, and a second lock would let two writers in)
// and reported once.
void check_machine_lock(const std::string& folder) {
  // Every read passes here: the folder this thread saw last costs a compare.
  thread_local std::string seen;
  if (folder == seen) return;
  seen = folder;
  static std::mutex mutex;
  static std::set<std::string> checked;
  {
    std::lock_guard<std::mutex> guard(mutex);
    if (!checked.insert(folder).second) return;
  }
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return;
  const std::string path = folder + "/registry.lock";
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    if (st.st_uid == ::geteuid()) {
      mend_machine_lock(fd, path, folder, st);
    } else if (!fd::paths::within_administrators_mode(fd, folder)) {
      const std::string text =
          "registry: the lock " + path + " (" + fd::paths::rights_text(st) +
          ") may be opened by users who do not administer " + folder +
          ", and whoever opens it may hold back every write of the settings; its owner or root closes it to "
          "them (setfacl -b " + path + " where it has an access list, then chmod 0600 " + path +
          ", or chmod 0640 with the folder's group where that group may write the folder)";
      notice_once("rights " + path, text);
      detail::set_error(text);
    }
  }
  ::close(fd);
}

// What identifies one version of a hive file: every write makes a new file
// (rename), so the inode, size and change time together tell a change.
struct Stamp {
  bool exists = false;
  ino_t ino = 0;
  off_t size = 0;
  timespec mtime{};
  timespec ctime{};

  bool operator==(const Stamp& o) const {
    return exists == o.exists && ino == o.ino && size == o.size &&
           mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec &&
           ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec;
  }
};

bool stamp_of(const std::string& path, Stamp& out) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    out = Stamp{};
    return errno == ENOENT;
  }
  out.exists = true;
  out.ino = st.st_ino;
  out.size = st.st_size;
  out.mtime = st.st_mtim;
  out.ctime = st.st_ctim;
  return true;
}

struct HiveState {
  std::mutex mutex;  // guards the cache and serialises this process's writers
  std::string path;  // the file the cache belongs to
  Stamp stamp;
  std::shared_ptr<const detail::Node> root;
};

HiveState& state(Hive hive) {
  static HiveState machine, user;
  return hive == Hive::LocalMachine ? machine : user;
}

std::string folder_of(Hive hive) {
  return hive == Hive::LocalMachine ? fd::paths::machine_dir() : fd::paths::config_dir();
}

// The machine hive is readable by every user, so its folder is too (mode
// 0755, whatever the umask gives beyond it: never a folder others may
// write); the user hive's folder is private.
bool make_folder(const std::string& folder, Hive hive) {
  return fd::paths::ensure_dir(folder, hive == Hive::CurrentUser ? 0700 : 0755);
}

// Holds an exclusive flock on the hive's lock file for its lifetime.
//
// Whoever may write the machine hive's folder administers the installation,
// and several administrators may share it as members of the folder's group.
// Each must be able to take the lock another one's first write made: the
// lock is opened for reading only (a flock needs no more), and the machine
// hive's lock file is readable by the folder's group where that group may
// write the folder, else by its maker alone, whatever the umask
// (fd::paths::administrators_mode): whoever may open it may hold every
// writer back, so no one who does not administer the installation may.  A
// lock of ours found with other rights is brought to them, unless it has a
// second name: it is then used as it is (reported once, set_notice_handler).  The user hive's
// lock is the user's alone (0600).  It holds nothing.
class FileLock {
 public:
  FileLock(const std::string& folder, Hive hive) {
    if (!make_folder(folder, hive)) {
      detail::set_error("cannot create the folder " + folder);
      return;
    }
    std::string path = folder + "/registry.lock";
    m_fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_fd < 0) {
      detail::set_error("cannot open " + path + ": " + std::strerror(errno));
      return;
    }
    struct stat st {};
    if (::fstat(m_fd, &st) == 0 && st.st_uid == ::geteuid()) {
      if (hive == Hive::LocalMachine) mend_machine_lock(m_fd, path, folder, st);
      else if ((st.st_mode & 0077) != 0) ::fchmod(m_fd, 0600);
    }
    while (::flock(m_fd, LOCK_EX) != 0) {
      if (errno != EINTR) {
        detail::set_error("cannot lock " + path + ": " + std::strerror(errno));
        ::close(m_fd);
        m_fd = -1;
        return;
      }
    }
  }
  ~FileLock() {
    if (m_fd >= 0) ::close(m_fd);  // closing releases the flock
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool held() const { return m_fd >= 0; }

 private:
  int m_fd = -1;
};

enum class Load { Ok, Corrupt, Unreadable };

// Reads the hive file at PATH.  An absent file is an empty hive.
Load load(const std::string& path, std::unique_ptr<detail::Node>& out, Stamp& stamp,
          std::string& why) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    Stamp before;
    if (!stamp_of(path, before)) {
      why = "cannot examine " + path + ": " + std::strerror(errno);
      return Load::Unreadable;
    }
    if (!before.exists) {
      out = std::make_unique<detail::Node>();
      stamp = before;
      return Load::Ok;
    }
    std::string text;
    if (!fd::paths::read_file(path, text)) {
      if (errno == ENOENT) continue;  // replaced while we looked: look again
      why = "cannot read " + path + ": " + std::strerror(errno);
      return Load::Unreadable;
    }
    Stamp after;
    stamp_of(path, after);
    if (!(after == before)) continue;  // a writer replaced it meanwhile
    out = detail::parse(text, why);
    stamp = before;
    return out ? Load::Ok : Load::Corrupt;
  }
  why = path + " keeps changing";
  return Load::Unreadable;
}

// Moves a corrupt hive out of the way so that it is kept for inspection
// and the next write starts an empty hive.  Called with the lock held.
bool set_aside(const std::string& path, const std::string& why) {
  char stamp[32];
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &tm);
  std::string aside = path + ".corrupt-" + stamp + "-" + std::to_string(::getpid());
  bool moved = ::rename(path.c_str(), aside.c_str()) == 0;
  std::string report = "registry: the hive " + path + " is corrupt (" + why + ")";
  report += moved ? "; it was kept as " + aside : "; it could not be moved aside: " +
                                                      std::string(std::strerror(errno));
  std::fprintf(stderr, "%s\n", report.c_str());
  detail::set_error(report);
  return moved;
}

// Reads the hive with the lock held, setting a corrupt file aside.
bool load_locked(const std::string& path, std::unique_ptr<detail::Node>& out, Stamp& stamp) {
  std::string why;
  Load r = load(path, out, stamp, why);
  if (r == Load::Ok) return true;
  if (r == Load::Unreadable) {
    detail::set_error(why);
    return false;
  }
  if (!set_aside(path, why)) return false;
  out = std::make_unique<detail::Node>();
  stamp_of(path, stamp);
  return true;
}

}  // namespace

namespace detail {

void set_error(const std::string& text) { t_last_error = text; }

std::shared_ptr<const Node> snapshot(Hive hive) {
  HiveState& s = state(hive);
  std::string folder = folder_of(hive);
  if (hive == Hive::LocalMachine) check_machine_lock(folder);
  std::string path = folder + "/registry.xml";
  std::lock_guard<std::mutex> guard(s.mutex);
  Stamp now;
  if (s.root && s.path == path && stamp_of(path, now) && now == s.stamp) return s.root;

  std::unique_ptr<Node> root;
  Stamp stamp;
  std::string why;
  Load r = load(path, root, stamp, why);
  if (r == Load::Unreadable) {
    set_error(why);
    return nullptr;
  }
  if (r == Load::Corrupt) {
    // Decide under the writers' lock: a writer may have just replaced it.
    FileLock lock(folder, hive);
    if (lock.held()) {
      if (!load_locked(path, root, stamp)) return nullptr;
    } else {
      set_error("registry: the hive " + path + " is corrupt (" + why + ")");
      std::fprintf(stderr, "%s\n", t_last_error.c_str());
      return std::make_shared<Node>();  // read as empty, never written over
    }
  }
  s.path = path;
  s.stamp = stamp;
  s.root = std::shared_ptr<const Node>(std::move(root));
  return s.root;
}

bool modify(Hive hive, const std::function<bool(Node& root)>& change) {
  HiveState& s = state(hive);
  std::string folder = folder_of(hive);
  std::string path = folder + "/registry.xml";
  std::lock_guard<std::mutex> guard(s.mutex);
  FileLock lock(folder, hive);
  if (!lock.held()) return false;
  std::unique_ptr<Node> root;
  Stamp stamp;
  if (!load_locked(path, root, stamp)) return false;
  if (!change(*root)) return false;
  std::string error;
  unsigned mode = hive == Hive::LocalMachine ? 0644 : 0600;
  if (!fd::paths::write_file_atomic(path, serialize(*root), mode, &error)) {
    set_error(error);
    return false;
  }
  s.path = path;
  stamp_of(path, s.stamp);
  s.root = std::shared_ptr<const Node>(std::move(root));
  return true;
}

}  // namespace detail

std::string last_error() { return t_last_error; }

void set_notice_handler(std::function<void(const std::string&)> handler) {
  std::lock_guard<std::mutex> guard(g_notice_mutex);
  g_notice_handler = std::move(handler);
}

std::string hive_file(Hive hive) { return folder_of(hive) + "/registry.xml"; }

}  // namespace fd::registry

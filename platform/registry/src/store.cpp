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

namespace fd::registry {
namespace {

thread_local std::string t_last_error;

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
// lock of ours found with other rights is brought to them.  The user hive's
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
      if (hive == Hive::LocalMachine) fd::paths::give_administrators_mode(m_fd, folder);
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

std::string hive_file(Hive hive) { return folder_of(hive) + "/registry.xml"; }

}  // namespace fd::registry

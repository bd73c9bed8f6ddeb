#include "fd/paths.h"

#include "fd/dynlib.h"

#include <acl/libacl.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string_view>

namespace fd::paths {
namespace fs = std::filesystem;
namespace {

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return (v && *v) ? std::string(v) : std::string();
}

std::string home() {
  std::string h = env("HOME");
  return h.empty() ? std::string("/tmp") : h;
}

std::string random_token() {
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string s;
  for (int i = 0; i < 12; ++i) s += alphabet[rng() % (sizeof(alphabet) - 1)];
  return s;
}

// Whether the group of the folder ST describes (PATH) may write it.  Where
// the folder has an access list, its mode's group bits are the list's mask
// and not the owning group's entry: the group may write only where its own
// entry grants the right and the mask lets it through.  A file system
// without access lists has the mode alone; a list that cannot be read
// counts as one that keeps the group out.
bool group_may_write(const char* path, const struct stat& st) {
  if ((st.st_mode & S_IWGRP) == 0) return false;  // the mask, or the group's own bits
  acl_t acl = ::acl_get_file(path, ACL_TYPE_ACCESS);
  if (!acl) return errno == ENOTSUP || errno == ENOSYS;
  bool group = false, mask = true;
  acl_entry_t entry;
  for (int which = ACL_FIRST_ENTRY; ::acl_get_entry(acl, which, &entry) == 1; which = ACL_NEXT_ENTRY) {
    acl_tag_t tag;
    acl_permset_t rights;
    if (::acl_get_tag_type(entry, &tag) != 0 || ::acl_get_permset(entry, &rights) != 0) continue;
    const bool write = ::acl_get_perm(rights, ACL_WRITE) == 1;
    if (tag == ACL_GROUP_OBJ) group = write;
    else if (tag == ACL_MASK) mask = write;
  }
  ::acl_free(acl);
  return group && mask;
}

// Whether the file open as FD has an access list of its own beyond its
// mode (entries naming users or groups, inherited from a folder's default
// list or given by someone).
bool has_access_list(int fd) { return ::acl_extended_fd(fd) == 1; }

// Takes the access list of the file open as FD back to its mode alone.
bool drop_access_list(int fd) {
  if (!has_access_list(fd)) return true;
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  acl_t plain = ::acl_from_mode(st.st_mode & 0777);
  if (!plain) return false;
  const bool ok = ::acl_set_fd(fd, plain) == 0;
  ::acl_free(plain);
  return ok;
}

bool fsync_path(const std::string& path, int flags) {
  int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

std::string data_dir() {
  if (auto v = env("FLEETDESK_DATA"); !v.empty()) return v;
  if (auto v = env("XDG_DATA_HOME"); !v.empty()) return v + "/fleetdesk";
  return home() + "/.local/share/fleetdesk";
}

std::string log_dir() {
  if (auto v = env("FLEETDESK_LOG"); !v.empty()) return v;
  return data_dir() + "/log";
}

std::string config_dir() {
  if (auto v = env("XDG_CONFIG_HOME"); !v.empty()) return v + "/fleetdesk";
  return home() + "/.config/fleetdesk";
}

const std::string& current_config_dir() {
  // The values config_dir() was made from last time; getenv and a compare
  // cost far less than building the folder's text.
  struct Cached {
    bool valid = false;
    std::string xdg, home;
    std::string dir;
  };
  thread_local Cached cached;
  auto same = [](const char* now, const std::string& before) { return (now ? now : "") == std::string_view(before); };
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  if (!cached.valid || !same(xdg, cached.xdg) || !same(home, cached.home)) {
    cached.xdg = xdg ? xdg : "";
    cached.home = home ? home : "";
    cached.dir = config_dir();
    cached.valid = true;
  }
  return cached.dir;
}

std::string machine_dir() {
  if (auto v = env("FLEETDESK_ETC"); !v.empty()) return v;
  return "/etc/fleetdesk";
}

std::string temp_dir() {
  if (auto v = env("TMPDIR"); !v.empty()) return v;
  return "/tmp";
}

std::string runtime_dir() {
  if (auto v = env("XDG_RUNTIME_DIR"); !v.empty()) return v + "/fleetdesk";
  return temp_dir() + "/fleetdesk-" + std::to_string(::getuid());
}

bool ensure_runtime_dir(std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  const fs::path folder(runtime_dir());
  // The folder above (XDG_RUNTIME_DIR or the temporary folder) is made when
  // missing; the runtime folder itself only here, for the user alone.
  if (folder.has_parent_path() && !ensure_dir(folder.parent_path().string()))
    return fail("the folder " + folder.parent_path().string() + " cannot be made");
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    return fail(std::string("it cannot be made: ") + std::strerror(errno));
  // Whoever made the folder first holds every lock and socket in it: a
  // folder of another user, one that others may write in, or a link to
  // somewhere else is not used.
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0) return fail(std::string("it cannot be read: ") + std::strerror(errno));
  if (S_ISLNK(st.st_mode)) return fail("it is a symbolic link");
  if (!S_ISDIR(st.st_mode)) return fail("it is not a folder");
  if (st.st_uid != ::getuid()) return fail("it belongs to another user (uid " + std::to_string(st.st_uid) + ")");
  if ((st.st_mode & 022) != 0) return fail("other users may write in it");
  return true;
}

std::string lib_dir() {
  if (auto v = env("FLEETDESK_LIBDIR"); !v.empty()) return v;
  return fd::dynlib::module_folder(reinterpret_cast<const void*>(&lib_dir));
}

std::string share_dir() {
  if (auto v = env("FLEETDESK_SHAREDIR"); !v.empty()) return v;
  return (fs::path(lib_dir()) / ".." / ".." / "share" / "fleetdesk").lexically_normal().string();
}

bool ensure_dir(const std::string& folder, unsigned mode) {
  if (folder.empty()) return false;
  std::error_code ec;
  if (fs::is_directory(folder, ec)) return true;
  fs::path p;
  for (const auto& part : fs::path(folder)) {
    p /= part;
    if (!fs::exists(p, ec)) ::mkdir(p.c_str(), static_cast<mode_t>(mode));
  }
  return fs::is_directory(folder, ec);
}

bool shared_by_group(const std::string& folder) { return administrators_mode(folder) == 0640; }

unsigned administrators_mode(const std::string& folder, unsigned* group) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return 0;
  // A group that may write the folder administers it: its members may
  // replace the file anyway.  A group that may only read it (or a group
  // the folder merely has, or whose write right the folder's access list
  // gives only to users or groups it names) must not read what its
  // administrators keep.
  if (!group_may_write(folder.c_str(), st)) return 0600;
  if (group) *group = st.st_gid;
  return 0640;
}

unsigned give_administrators_mode(int fd, const std::string& folder) {
  unsigned group = 0;
  unsigned mode = administrators_mode(folder, &group);
  struct stat st {};
  if (mode == 0 || ::fstat(fd, &st) != 0) return 0;
  if ((st.st_mode & 07777) == mode && ((mode & 0070) == 0 || st.st_gid == group) && !has_access_list(fd))
    return mode;
  // A file with a second name (a hard link that whoever may write the
  // folder made to another file of this user) would hand that other file
  // to the group: only a regular file with one name is changed.
  if (!S_ISREG(st.st_mode) || st.st_nlink != 1) {
    errno = EMLINK;
    return 0;
  }
  // Closed first, so that the group is never handed a file that others,
  // the old group or the users and groups of an access list it inherited
  // may still read; then the list goes, and the file has its mode alone.
  if (::fchmod(fd, 0600) != 0 || !drop_access_list(fd)) return 0;
  if ((mode & 0070) != 0 && st.st_gid != group && ::fchown(fd, static_cast<uid_t>(-1), group) != 0) mode = 0600;
  if (mode != 0600 && ::fchmod(fd, mode) != 0) return 0600;
  return mode;
}

bool within_administrators_mode(int fd, const std::string& folder) {
  unsigned group = 0;
  const unsigned allowed = administrators_mode(folder, &group);
  struct stat st {};
  if (allowed == 0 || ::fstat(fd, &st) != 0) return false;
  const mode_t tolerated = allowed == 0640 ? 0660 : allowed;
  if ((st.st_mode & 0777 & ~tolerated) != 0 || ((st.st_mode & 0070) != 0 && st.st_gid != group)) return false;
  return !has_access_list(fd);
}

std::string user_name(unsigned uid) {
  struct passwd pw {}, *found = nullptr;
  char buffer[1024];
  if (::getpwuid_r(uid, &pw, buffer, sizeof buffer, &found) == 0 && found) return found->pw_name;
  return "uid " + std::to_string(uid);
}

std::string rights_text(const struct stat& st) {
  std::string group = "gid " + std::to_string(st.st_gid);
  struct group gr {}, *found = nullptr;
  char buffer[1024];
  if (::getgrgid_r(st.st_gid, &gr, buffer, sizeof buffer, &found) == 0 && found) group = found->gr_name;
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
  return "owner " + user_name(st.st_uid) + ", group " + group + ", mode " + mode;
}

bool ensure_shared_dir(const std::string& folder) {
  if (folder.empty()) return false;
  std::error_code ec;
  if (fs::is_directory(folder, ec)) return true;
  fs::path p;
  for (const auto& part : fs::path(folder)) {
    const fs::path above = p;
    p /= part;
    if (fs::exists(p, ec)) continue;
    if (::mkdir(p.c_str(), 0700) != 0 && errno != EEXIST) return false;
    // The kernel carries the group and the set-group-ID bit into the new
    // folder; the umask may have taken the group's rights away again.
    if (!above.empty() && shared_by_group(above.string())) ::chmod(p.c_str(), S_ISGID | 0770);
  }
  return fs::is_directory(folder, ec);
}

int open_temp_file(const std::string& folder, const std::string& prefix, const std::string& suffix,
                   std::string& path) {
  const std::string dir = folder.empty() ? temp_dir() : folder;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = dir + "/" + prefix + random_token() + suffix;
    int fd = ::open(name.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
      path = std::move(name);
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

std::string make_temp_file(const std::string& folder, const std::string& prefix,
                           const std::string& suffix) {
  std::string path;
  const int fd = open_temp_file(folder, prefix, suffix, path);
  if (fd < 0) return {};
  ::close(fd);
  return path;
}

std::string private_temp_dir() {
  std::string dir = temp_dir() + "/fleetdesk-tmp-" + std::to_string(::getuid());
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return {};
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0) return {};
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0) return {};
  return dir;
}

bool create_exclusive(const std::string& path, const std::string& content, unsigned mode) {
  int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, mode);
  if (fd < 0) return false;
  const char* p = content.data();
  std::size_t left = content.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      ::unlink(path.c_str());
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) {
    ::unlink(path.c_str());
    return false;
  }
  return true;
}

bool write_file_atomic(const std::string& path, const std::string& content, unsigned mode,
                       std::string* error) {
  auto fail = [&](const std::string& what) {
    if (error) *error = what + ": " + std::strerror(errno);
    return false;
  };
  fs::path target(path);
  std::string dir = target.has_parent_path() ? target.parent_path().string() : ".";
  // Written through the descriptor that made the file: its name, in a
  // folder others may write, may stand for another file by now.
  std::string tmp;
  const int fd = open_temp_file(dir, "." + target.filename().string() + ".", ".new", tmp);
  if (fd < 0) return fail("cannot create a temporary file in " + dir);
  const char* p = content.data();
  std::size_t left = content.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      int saved = errno;
      ::close(fd);
      ::unlink(tmp.c_str());
      errno = saved;
      return fail("cannot write " + tmp);
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  ::fchmod(fd, static_cast<mode_t>(mode));
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    int saved = errno;
    ::unlink(tmp.c_str());
    errno = saved;
    return fail("cannot flush " + tmp);
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    int saved = errno;
    ::unlink(tmp.c_str());
    errno = saved;
    return fail("cannot replace " + path);
  }
  fsync_path(dir, O_RDONLY | O_DIRECTORY);
  return true;
}

bool read_file(const std::string& path, std::string& content) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return false;
  content = ss.str();
  return true;
}

}  // namespace fd::paths

#include "fd/sync.h"

#include "fd/paths.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace fd::sync {
namespace {

// Keeps letters, digits, '.', '-' and '_'; anything else becomes "%XX", so
// that distinct names stay distinct and none leaves the folder.
std::string file_name_of(const std::string& name) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : name) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 c == '-' || c == '_' || (c == '.' && !out.empty());
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out + ".lock";
}

}  // namespace

InstanceLock::~InstanceLock() { release(); }

bool InstanceLock::acquire(const std::string& name) {
  release();
  m_error.clear();
  if (name.empty()) {
    m_error = "the lock has no name";
    return false;
  }
  std::string why;
  if (!fd::paths::ensure_runtime_dir(&why)) {
    m_error = why;
    return false;
  }
  const std::string file = file_name_of(name);
  const std::string path = fd::paths::runtime_dir() + "/" + file;
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    m_error = "its lock file " + file + " cannot be opened: " + std::strerror(errno);
    return false;
  }
  int r;
  while ((r = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  if (r != 0) {
    // EWOULDBLOCK: another holder has it, the one failure that is no fault.
    if (errno != EWOULDBLOCK) m_error = "its lock file " + file + " cannot be locked: " + std::strerror(errno);
    ::close(fd);
    return false;
  }
  m_fd = fd;
  return true;
}

void InstanceLock::release() {
  if (m_fd >= 0) {
    ::close(m_fd);  // drops the flock
    m_fd = -1;
  }
}

}  // namespace fd::sync

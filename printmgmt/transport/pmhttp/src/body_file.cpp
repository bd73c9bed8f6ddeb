#include "body_file.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace NHttp::detail {

BodyFile::~BodyFile() { discard(); }

int BodyFile::open(const char* name) {
  discard();
  // Opened for writing without truncating, only to learn that it may be
  // written (a read-only file, a running program, a folder are refused).
  int probe = ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  created_ = probe >= 0;
  if (!created_ && errno == EEXIST) probe = ::open(name, O_WRONLY | O_CLOEXEC);
  if (probe < 0) return errno;
  struct stat st{};
  const bool have_mode = !created_ && ::fstat(probe, &st) == 0;
  ::close(probe);

  target_ = name;
  if (!created_) {
    // A link is kept: the file it leads to is the one replaced.
    if (char* real = ::realpath(name, nullptr)) {
      target_ = real;
      std::free(real);
    }
  }
  const std::size_t slash = target_.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : target_.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target_ : target_.substr(slash + 1);
  std::string pattern = folder + "." + base + ".XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  fd_ = ::mkostemp(buf.data(), O_CLOEXEC);
  if (fd_ < 0) {
    const int error = errno;
    discard();
    return error;
  }
  temporary_ = buf.data();
  if (have_mode) ::fchmod(fd_, st.st_mode & 07777);
  return 0;
}

int BodyFile::commit() {
  int error = 0;
  if (fd_ < 0) return EBADF;
  if (::close(fd_) != 0) error = errno;
  fd_ = -1;
  if (error == 0 && ::rename(temporary_.c_str(), target_.c_str()) != 0) error = errno;
  if (error == 0) {
    temporary_.clear();
    created_ = false;
  } else {
    discard();
  }
  return error;
}

void BodyFile::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
  if (created_) ::unlink(target_.c_str());
  created_ = false;
  target_.clear();
}

}  // namespace NHttp::detail

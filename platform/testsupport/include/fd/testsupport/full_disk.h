// A small file system that fills up, for tests of what a writer does when
// the disk is full.
//
// FullDisk mounts a tmpfs of a given size in a user and mount namespace of
// its own (held by a helper process, so the test's own process and its
// threads are untouched) and hands out a folder on it that the test process
// reaches through /proc/<helper>/root.  Needs unprivileged user namespaces;
// where they are not allowed, available() is false and reason() says why
// (tests skip with that message).  The helper ends, and the file system
// vanishes, with the object.
#pragma once

#include <cstdint>
#include <string>

namespace fd::test {

class FullDisk {
 public:
  explicit FullDisk(std::uint64_t bytes);
  ~FullDisk();
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

  bool available() const { return !folder_.empty(); }
  const std::string& reason() const { return reason_; }
  // A writable folder on the small file system.
  const std::string& folder() const { return folder_; }
  // Bytes free there for an unprivileged user now.
  std::uint64_t free_bytes() const;

 private:
  int pid_ = -1;
  int release_fd_ = -1;
  std::string mount_point_;
  std::string folder_;
  std::string reason_;
};

}  // namespace fd::test

// The file a response body is saved to.
#pragma once

#include <string>

namespace NHttp::detail {

// The body is written to a new file beside the named one, which takes the
// name only when the whole body was written: a failed transfer leaves a
// file that was there as it was, and nothing is removed that this class did
// not create.  A file that cannot be opened for writing is refused as it
// is, with nothing written.
class BodyFile {
 public:
  BodyFile() = default;
  ~BodyFile();
  BodyFile(const BodyFile&) = delete;
  BodyFile& operator=(const BodyFile&) = delete;

  // Checks that NAME can be written and creates the file beside it; returns
  // 0 or the errno of the failure.
  int open(const char* name);
  // Where the body goes while it is received.
  int fd() const { return fd_; }
  // Gives the written file the name (keeping the mode of a file that was
  // there); returns 0 or the errno of the failure, after which nothing of
  // this class's making is left.
  int commit();

 private:
  void discard();

  std::string target_;     // the file that is replaced (a link's target)
  std::string temporary_;  // the file written
  int fd_ = -1;
  bool created_ = false;   // the name was not there before open()
};

}  // namespace NHttp::detail

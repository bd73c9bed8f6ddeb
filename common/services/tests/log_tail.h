// Reads what the library's log file gained since the tail was made.
#pragma once

#include <string>

class LogTail {
 public:
  LogTail();
  // The records written since construction (or the last take()).
  std::string text() const;
  bool has(const std::string& piece) const { return text().find(piece) != std::string::npos; }
  // Whether a record written by the thread that made the tail holds PIECE.
  // The test programs' cases run side by side as processes of their own and
  // write one log file: a record of another case is not this case's.
  bool has_own(const std::string& piece) const;
  // How often PIECE stands in the records of the thread that made the tail
  // (a case beside it may write the same records).
  int count(const std::string& piece) const;

 private:
  std::string path_;
  size_t start_ = 0;
  std::string thread_mark_;  // " [tid] " as the log writes it
};

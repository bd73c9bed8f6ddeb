// Reads what the library's log file gained since the tail was made.
#pragma once

#include <string>

class LogTail {
 public:
  LogTail();
  // The records written since construction (or the last take()).
  std::string text() const;
  bool has(const std::string& piece) const { return text().find(piece) != std::string::npos; }
  // How many records hold PIECE.
  int count(const std::string& piece) const;

 private:
  std::string path_;
  size_t start_ = 0;
};

/*
 * Lets a test look only at log text added after a chosen moment: construction stores the file's
 * size and the thread's mark, and each query rereads the file, cuts it at that size and searches
 * the rest.
 */
#include "log_tail.h"

#include <fd/paths.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

LogTail::LogTail()
    : path_(fd::paths::log_dir() + "/Ravelin_Common.log"),
      thread_mark_(" [" + std::to_string(::syscall(SYS_gettid)) + "] ") {
  struct stat st {};
  start_ = ::stat(path_.c_str(), &st) == 0 ? static_cast<size_t>(st.st_size) : 0;
}

std::string LogTail::text() const {
  std::ifstream in(path_, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  std::string s = all.str();
  return s.size() > start_ ? s.substr(start_) : std::string();
}

int LogTail::count(const std::string& piece) const {
  std::istringstream records(text());
  int n = 0;
  for (std::string line; std::getline(records, line);) {
    if (line.find(thread_mark_) == std::string::npos) continue;
    // Matches don't overlap, since the search resumes behind the whole piece: "aa" stands twice in
    // "aaaa". PIECE must not be empty, or p would stay where it is.
    for (size_t p = line.find(piece); p != std::string::npos; p = line.find(piece, p + piece.size())) ++n;
  }
  return n;
}

bool LogTail::has_own(const std::string& piece) const {
  std::istringstream records(text());
  for (std::string line; std::getline(records, line);) {
    if (line.find(thread_mark_) != std::string::npos && line.find(piece) != std::string::npos) return true;
  }
  return false;
}

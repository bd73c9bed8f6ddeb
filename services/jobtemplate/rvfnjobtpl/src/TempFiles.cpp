#include "TempFiles.h"

#include "Module.h"

#include <fd/paths.h>

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>

namespace rvfnjobtpl::detail {
namespace {

bool exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// How many seconds a decode waits for a free name at most.
constexpr int kSecondsTried = 3;

std::atomic<int> line_read_failures{0};

// True when a failure was asked for (FailNextLineReads); takes it.
bool take_line_read_failure() {
  int left = line_read_failures.load();
  while (left > 0 && !line_read_failures.compare_exchange_weak(left, left - 1)) {
  }
  return left > 0;
}

}  // namespace

TempResult CreateJTFileAt(const std::string& folder, std::time_t now, const std::string& content,
                          std::string& path) {
  std::tm local{};
  if (!localtime_r(&now, &local)) return TempResult::kFailed;
  char stamp[32];
  if (std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &local) == 0) return TempResult::kFailed;
  const std::string base = folder + "JT" + stamp;
  for (int letter = -1; letter < 26; ++letter) {
    std::string name = base;
    if (letter >= 0) name += static_cast<char>('A' + letter);
    name += ".xml";
    errno = 0;
    if (fd::paths::create_exclusive(name, content, 0600)) {
      path = name;
      return TempResult::kCreated;
    }
    // Taken: the next name, also when the file is gone by now (a thread
    // beside this one that took the name may have finished with it).  Free
    // but not made: the folder refuses.
    if (errno != EEXIST && !exists(name)) return TempResult::kFailed;
  }
  return TempResult::kAllTaken;
}

bool CreateTempJTFile(const std::string& content, std::string& path) {
  path.clear();
  const std::string folder = TempFolder();
  if (folder.empty()) return false;
  for (int round = 0; round < kSecondsTried; ++round) {
    if (round > 0) {
      // Wait for the next second, where the names are new.
      auto now = std::chrono::system_clock::now();
      auto next = std::chrono::ceil<std::chrono::seconds>(now + std::chrono::milliseconds(1));
      std::this_thread::sleep_until(next);
    }
    switch (CreateJTFileAt(folder, std::time(nullptr), content, path)) {
      case TempResult::kCreated:
        return true;
      case TempResult::kFailed:
        path.clear();
        return false;
      case TempResult::kAllTaken:
        break;
    }
  }
  path.clear();
  return false;
}

std::string MakeAnswerFile() {
  const std::string folder = TempFolder();
  if (folder.empty()) return {};
  return fd::paths::make_temp_file(folder, "~JT_temp", ".xml");
}

bool ReadLines(const std::string& path, const char* separator, std::string& out) {
  if (take_line_read_failure()) return false;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  std::string line;
  char buffer[4096];
  bool ok = true;
  auto flush = [&] {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out += line;
    out += separator;
    line.clear();
  };
  bool pending = false;  // a line without its end so far
  for (;;) {
    std::size_t n = std::fread(buffer, 1, sizeof buffer, file);
    for (std::size_t i = 0; i < n; ++i) {
      if (buffer[i] == '\n') {
        flush();
        pending = false;
      } else {
        line += buffer[i];
        pending = true;
      }
    }
    if (n < sizeof buffer) {
      ok = !std::ferror(file);
      break;
    }
  }
  std::fclose(file);
  if (!ok) return false;
  if (pending) flush();
  std::remove(path.c_str());
  return true;
}

void FailNextLineReads(int count) { line_read_failures.store(count > 0 ? count : 0); }

}  // namespace rvfnjobtpl::detail

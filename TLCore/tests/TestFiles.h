// Small file helpers for the library's tests.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace tltest {

// A fresh folder below the test's binary folder, removed when the test
// program ends.
inline std::string TempFolder() {
  struct Folders {
    std::vector<std::string> made;
    ~Folders() {
      std::error_code ignored;
      for (const std::string& folder : made) std::filesystem::remove_all(folder, ignored);
    }
  };
  static Folders folders;
  std::string pattern = std::string(FD_TEST_BINARY_DIR) + "/tmp-XXXXXX";
  char* made = mkdtemp(pattern.data());
  if (!made) return std::string();
  folders.made.push_back(made);
  return made;
}

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteAll(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

}  // namespace tltest

// Small file helpers for the library's tests.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <fd/testsupport.h>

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

// What xmllint (the program at XMLLINT) counts for each of PATHS in FILE,
// with the prefix jt bound to JT_NAMESPACE: one text per path ("1" when it
// selects one node); empty when xmllint could not be run.
inline std::vector<std::string> XmllintCounts(const std::string& xmllint, const std::string& file,
                                              const std::string& jtNamespace,
                                              const std::vector<std::string>& paths) {
  std::string commands = "setns jt=" + jtNamespace + "\n";
  for (const std::string& path : paths) commands += "xpath count(" + path + ")\n";
  std::string script = TempFolder() + "/count.txt";
  WriteAll(script, commands);
  std::string output;
  if (fd::test::run({"/bin/sh", "-c", "\"$0\" --shell \"$1\" < \"$2\"", xmllint, file, script},
                    &output) != 0)
    return {};
  std::vector<std::string> counts;
  const std::string marker = "Object is a number : ";
  for (std::size_t at = output.find(marker); at != std::string::npos; at = output.find(marker, at)) {
    at += marker.size();
    counts.push_back(output.substr(at, output.find('\n', at) - at));
  }
  return counts;
}

}  // namespace tltest

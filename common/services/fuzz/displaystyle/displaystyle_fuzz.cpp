// Reading an attribute-definition file of arbitrary bytes (users open ".mb2"
// files from anywhere), then writing back what was read.  Every failure
// must be an error code, never a crash or a leak.
#include <rvcommon/CRVAttributeDisplayStyleFile.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

std::string g_folder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Memory-backed when there is such a folder: every write is synced.
  std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
  g_folder = base + "/rvcommon-adsfuzz-" + std::to_string(::getpid());
  std::filesystem::create_directories(g_folder);
  // The library's error lines go to a log folder of the run's own.
  ::setenv("FLEETDESK_LOG", (g_folder + "/log").c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string in = g_folder + "/in.mb2";
  if (FILE* f = std::fopen(in.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  } else {
    return 0;
  }
  CRVAttributeDisplayStyle* tree = nullptr;
  if (CRVAttributeDisplayStyleFile::GetAttributeDisplayStyle(in.c_str(), "Svc", tree) == NRVResult::kSuccess) {
    tree->sortByPriority();
    CRVAttributeDisplayStyleFile::SetAttributeDisplayStyle((g_folder + "/out.mb2").c_str(), "Svc", tree);
    delete tree;
  }
  return 0;
}

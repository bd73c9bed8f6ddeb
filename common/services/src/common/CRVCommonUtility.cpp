/*
 * Splits paths at their last slash and compares a file system's free space with a needed amount;
 * the only shared state is the replaceable free-space query.
 */
#include "rvcommon/CRVCommonUtility.h"

#include <sys/statvfs.h>

#include <atomic>
#include <string>

namespace {

bool statvfs_free_space(const char* path, std::uint64_t& free_bytes) {
  struct statvfs st {};
  if (::statvfs(path, &st) != 0) return false;
  // f_bavail: blocks free for an unprivileged user, in units of f_frsize.
  free_bytes = static_cast<std::uint64_t>(st.f_bavail) * static_cast<std::uint64_t>(st.f_frsize);
  return true;
}

std::atomic<rvcommon::testing::FreeSpaceQuery> g_query{nullptr};

}  // namespace

CRVCommonUtility::~CRVCommonUtility() = default;

int CRVCommonUtility::GetDirectory(const qvstd::CQVString& path, qvstd::CQVString& folder) {
  auto slash = path.rfind('/');
  if (slash == qvstd::CQVString::npos) {
    folder = "";
  } else {
    // The slash stays in the folder: "/a/b.txt" gives "/a/".
    path.substr(folder, 0, slash + 1);
  }
  return 1;
}

int CRVCommonUtility::GetDrive(const qvstd::CQVString& /*path*/, qvstd::CQVString& drive) {
  drive = "/";
  return 1;
}

int CRVCommonUtility::CheckDiskSpace(const qvstd::CQVString& path, std::uint64_t needed) {
  // GetDirectory gives an empty folder for a bare file name; statvfs fails on an empty path, so
  // the current directory is asked.
  const char* where = path.empty() ? "." : path.c_str();
  std::uint64_t free_bytes = 0;
  // Loaded once, so the null test and the call see the same pointer.
  rvcommon::testing::FreeSpaceQuery query = g_query.load();
  bool ok = query ? query(where, free_bytes) : statvfs_free_space(where, free_bytes);
  if (!ok) return -1;
  return free_bytes >= needed ? 1 : 0;
}

void rvcommon::testing::SetFreeSpaceQuery(FreeSpaceQuery query) { g_query.store(query); }

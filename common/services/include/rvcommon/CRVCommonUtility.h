// Static helpers of the application line: path parts and free disk space.
// (The service framework adds the remaining helpers of this class.)
#pragma once

#include <rvcommon_export.h>

#include <qvstd/CQVString.h>

#include <cstdint>

class RVCOMMON_EXPORT CRVCommonUtility {
 public:
  CRVCommonUtility() = default;
  virtual ~CRVCommonUtility();
  CRVCommonUtility(const CRVCommonUtility&) = default;
  CRVCommonUtility& operator=(const CRVCommonUtility&) = default;

  // FOLDER = the folder part of PATH ending with "/" ("/a/b/" for
  // "/a/b/file.txt"; empty for a bare file name).  Always 1.
  static int GetDirectory(const qvstd::CQVString& path, qvstd::CQVString& folder);
  // DRIVE = the root of the file system tree PATH lives in: "/" for every
  // path (this platform has no drive letters).  Always 1.
  static int GetDrive(const qvstd::CQVString& path, qvstd::CQVString& drive);
  // 1 when at least NEEDED bytes are free for the calling user on the file
  // system of PATH (a folder; empty: the working folder), 0 when fewer, -1
  // when the query fails.
  static int CheckDiskSpace(const qvstd::CQVString& path, std::uint64_t needed);
};

namespace rvcommon::testing {
// Replaces the free-space query of CheckDiskSpace (tests only): the query
// answers false for a failure, else true and the bytes free.  Null restores
// the file system's own figure.
using FreeSpaceQuery = bool (*)(const char* path, std::uint64_t& free_bytes);
RVCOMMON_EXPORT void SetFreeSpaceQuery(FreeSpaceQuery query);
}  // namespace rvcommon::testing

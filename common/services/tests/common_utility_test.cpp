// Path parts, free space and the library's logger.
#include <rvcommon/CRVCommonUtility.h>
#include <rvcommon/CommonLogger.h>

#include "log_tail.h"

#include <fd/paths.h>

#include <gtest/gtest.h>

#include <string>

using qvstd::CQVString;

TEST(CommonUtility, FolderAndDriveOfAPath) {
  struct Case {
    const char* path;
    const char* folder;
  } cases[] = {
      {"/a/b/file.txt", "/a/b/"}, {"/file", "/"}, {"file.txt", ""}, {"a/b", "a/"}, {"/a/b/", "/a/b/"}, {"", ""},
  };
  for (const auto& c : cases) {
    // Starts with text in it, so the cases that expect "" prove that the old content is
    // overwritten.
    CQVString folder = "x", drive;
    EXPECT_EQ(CRVCommonUtility::GetDirectory(c.path, folder), 1);
    EXPECT_STREQ(folder.c_str(), c.folder) << c.path;
    EXPECT_EQ(CRVCommonUtility::GetDrive(c.path, drive), 1);
    // The drive is "/" for each path, even a relative or empty one.
    EXPECT_STREQ(drive.c_str(), "/");
  }
}

namespace {
// fixed_free is handed over as a plain function and cannot carry a value of its own, so the test
// sets the number here before each check.
std::uint64_t g_free = 0;
bool fixed_free(const char*, std::uint64_t& free_bytes) {
  free_bytes = g_free;
  return true;
}
bool failing(const char*, std::uint64_t&) { return false; }
}  // namespace

TEST(CommonUtility, DiskSpace) {
  EXPECT_EQ(CRVCommonUtility::CheckDiskSpace("/", 1), 1);
  EXPECT_EQ(CRVCommonUtility::CheckDiskSpace("/", ~std::uint64_t{0}), 0);
  EXPECT_EQ(CRVCommonUtility::CheckDiskSpace("/no/such/folder/", 1), -1);
  EXPECT_EQ(CRVCommonUtility::CheckDiskSpace("", 1), 1);  // the working folder

  // The replacement query stays in force for later calls until it is set to null, so the test has
  // to restore the real one before it ends.
  rvcommon::testing::SetFreeSpaceQuery(fixed_free);
  g_free = 10485759;
  EXPECT_EQ(CRVCommonUtility::CheckDiskSpace("/", 10485760), 0);
  g_free = 10485760;
  // Free space equal to the amount asked for is enough; one byte less, as checked before, is not.
  EXPECT_EQ(CRVCommonUtility::CheckDiskSpace("/", 10485760), 1);
  rvcommon::testing::SetFreeSpaceQuery(failing);
  EXPECT_EQ(CRVCommonUtility::CheckDiskSpace("/", 1), -1);
  rvcommon::testing::SetFreeSpaceQuery(nullptr);
  EXPECT_EQ(CRVCommonUtility::CheckDiskSpace("/", 1), 1);
}

TEST(CommonLogger, OneSessionWritingToItsOwnFile) {
  BlLogging* log = GetCommonLogger();
  ASSERT_NE(log, nullptr);
  EXPECT_EQ(GetCommonLogger(), log);
  LogTail tail;
  log->LogWrite(1, "probe %d", 42);
  // The message is written with level 1 and appears as ERROR, exactly once.
  EXPECT_EQ(tail.count("ERROR probe 42"), 1) << tail.text();
}

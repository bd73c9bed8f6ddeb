#include "fd/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

class PathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("fd_paths_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};

TEST_F(PathsTest, FoldersFollowTheEnvironment) {
  ::setenv("XDG_DATA_HOME", root_.c_str(), 1);
  ::unsetenv("FLEETDESK_DATA");
  ::unsetenv("FLEETDESK_LOG");
  EXPECT_EQ(fd::paths::data_dir(), root_.string() + "/fleetdesk");
  EXPECT_EQ(fd::paths::log_dir(), root_.string() + "/fleetdesk/log");
  ::setenv("FLEETDESK_LOG", "/x/log", 1);
  EXPECT_EQ(fd::paths::log_dir(), "/x/log");
  ::unsetenv("FLEETDESK_LOG");
  ::setenv("FLEETDESK_ETC", "/x/etc", 1);
  EXPECT_EQ(fd::paths::machine_dir(), "/x/etc");
}

TEST_F(PathsTest, TempFilesAreUniqueAndPrivate) {
  std::string a = fd::paths::make_temp_file(root_.string(), "t", ".x");
  std::string b = fd::paths::make_temp_file(root_.string(), "t", ".x");
  ASSERT_FALSE(a.empty());
  ASSERT_FALSE(b.empty());
  EXPECT_NE(a, b);
  struct stat st{};
  ASSERT_EQ(::stat(a.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(PathsTest, AtomicWriteReplacesOrKeepsTheOldFile) {
  std::string path = (root_ / "f.xml").string();
  ASSERT_TRUE(fd::paths::write_file_atomic(path, "one"));
  ASSERT_TRUE(fd::paths::write_file_atomic(path, "two", 0600));
  std::string content;
  ASSERT_TRUE(fd::paths::read_file(path, content));
  EXPECT_EQ(content, "two");
  // A folder that cannot be written: the write fails and reports why.
  std::string error;
  EXPECT_FALSE(fd::paths::write_file_atomic((root_ / "missing" / "f").string(), "x", 0644, &error));
  EXPECT_FALSE(error.empty());
  // No temporary files are left behind.
  int files = 0;
  for (auto& e : fs::directory_iterator(root_)) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
}

}  // namespace

namespace {

TEST_F(PathsTest, PrivateTempFolderIsOursAndClosedToOthers) {
  ::setenv("TMPDIR", root_.c_str(), 1);
  std::string dir = fd::paths::private_temp_dir();
  ::unsetenv("TMPDIR");
  ASSERT_EQ(dir, root_.string() + "/fleetdesk-tmp-" + std::to_string(::getuid()));
  struct stat st {};
  ASSERT_EQ(::lstat(dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // A folder opened to others, or a link in its place, is refused.
  ::chmod(dir.c_str(), 0777);
  ::setenv("TMPDIR", root_.c_str(), 1);
  EXPECT_EQ(fd::paths::private_temp_dir(), "");
  fs::remove_all(dir);
  fs::create_directory(root_ / "elsewhere");
  fs::create_directory_symlink(root_ / "elsewhere", dir);
  EXPECT_EQ(fd::paths::private_temp_dir(), "");
  ::unsetenv("TMPDIR");
}

TEST_F(PathsTest, ExclusiveCreateNeverReplacesOrFollows) {
  std::string path = (root_ / "a.xml").string();
  ASSERT_TRUE(fd::paths::create_exclusive(path, "first"));
  EXPECT_FALSE(fd::paths::create_exclusive(path, "second"));
  std::string content;
  ASSERT_TRUE(fd::paths::read_file(path, content));
  EXPECT_EQ(content, "first");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  std::string link = (root_ / "link.xml").string();
  fs::create_symlink(root_ / "target.xml", link);
  EXPECT_FALSE(fd::paths::create_exclusive(link, "x"));
  EXPECT_FALSE(fs::exists(root_ / "target.xml"));
}

}  // namespace

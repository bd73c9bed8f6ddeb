/*
 * Exercises the path helpers on the real file system, in a folder made anew for each test, and
 * judges them by the modes, names and contents found there. The fixture makes the folder before a
 * test and removes it afterwards. Tests steer the helpers through environment variables that point
 * into it. Those variables belong to the whole process, so their order matters: each is set just
 * before the calls that depend on it.
 */
#include "fd/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace fs = std::filesystem;

namespace {

class PathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep roots apart when several test programs run at once.
    // temp_directory_path follows TMPDIR, so a value left behind by another test, naming a removed
    // folder, would make this throw.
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
  // With FLEETDESK_LOG unset the log folder lies under the data folder.
  EXPECT_EQ(fd::paths::log_dir(), root_.string() + "/fleetdesk/log");
  ::setenv("FLEETDESK_LOG", "/x/log", 1);
  // The override is taken as it stands, with no "/fleetdesk" added, and the folder need not exist.
  EXPECT_EQ(fd::paths::log_dir(), "/x/log");
  ::unsetenv("FLEETDESK_LOG");
  ::setenv("FLEETDESK_ETC", "/x/etc", 1);
  EXPECT_EQ(fd::paths::machine_dir(), "/x/etc");
}

TEST_F(PathsTest, TempFilesAreUniqueAndPrivate) {
  // Both calls pass the same prefix and suffix, so the difference must come from the helper.
  std::string a = fd::paths::make_temp_file(root_.string(), "t", ".x");
  std::string b = fd::paths::make_temp_file(root_.string(), "t", ".x");
  ASSERT_FALSE(a.empty());
  ASSERT_FALSE(b.empty());
  EXPECT_NE(a, b);
  struct stat st{};
  ASSERT_EQ(::stat(a.c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also carries.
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
  // The parent folder does not exist, and the write is not expected to make it.
  EXPECT_FALSE(fd::paths::write_file_atomic((root_ / "missing" / "f").string(), "x", 0644, &error));
  EXPECT_FALSE(error.empty());
  // No temporary files are left behind.
  int files = 0;
  // Two writes to f.xml and one failed write must leave one regular file; a leftover beside it
  // would make the count 2.
  for (auto& e : fs::directory_iterator(root_)) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
}

}  // namespace

namespace {

TEST_F(PathsTest, PrivateTempFolderIsOursAndClosedToOthers) {
  ::setenv("TMPDIR", root_.c_str(), 1);
  std::string dir = fd::paths::private_temp_dir();
  ::unsetenv("TMPDIR");
  // TMPDIR is unset before this line because a failing ASSERT leaves the test at once.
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
  // The link leads to an existing folder of the same user, so neither a dangling link nor a
  // foreign owner explains the refusal.
  fs::create_directory_symlink(root_ / "elsewhere", dir);
  EXPECT_EQ(fd::paths::private_temp_dir(), "");
  ::unsetenv("TMPDIR");
}

// Without XDG_RUNTIME_DIR the runtime folder is fleetdesk-<uid> in the
// temporary folder, where any user may make it first.
TEST_F(PathsTest, RuntimeFolderIsTheUsersOwn) {
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  // Copied because unsetenv may invalidate the pointer from getenv; afterwards xdg tells only
  // whether the variable was set.
  const std::string saved = xdg ? xdg : "";
  ::unsetenv("XDG_RUNTIME_DIR");
  const fs::path tmp = root_ / "tmp";
  ::setenv("TMPDIR", tmp.c_str(), 1);
  // Only the name is asked for here; neither this folder nor the one above it exists yet.
  const std::string dir = fd::paths::runtime_dir();
  ASSERT_EQ(dir, tmp.string() + "/fleetdesk-" + std::to_string(::getuid()));

  // Made afresh (with the folder above it) for the user alone.
  std::string error;
  ASSERT_TRUE(fd::paths::ensure_runtime_dir(&error)) << error;
  struct stat st {};
  ASSERT_EQ(::lstat(dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(fd::paths::ensure_runtime_dir());  // as it was left

  // Each case plants something unfit at the folder's path and gives the exact reason expected for
  // refusing it.
  struct Case {
    const char* what;
    std::function<bool()> make;  // false: cannot be set up by this user
    const char* error;
  } cases[] = {
      {"open to others", [&] { return fs::create_directory(dir) && ::chmod(dir.c_str(), 0777) == 0; },
       "other users may write in it"},
      {"open to its group", [&] { return fs::create_directory(dir) && ::chmod(dir.c_str(), 0770) == 0; },
       "other users may write in it"},
      {"a link to a folder", [&] {
         fs::create_directory_symlink("/", dir);
         return true;
       }, "it is a symbolic link"},
      {"a file", [&] { return fd::paths::create_exclusive(dir); }, "it is not a folder"},
      {"another user's", [&] { return fs::create_directory(dir) && ::chown(dir.c_str(), 65534, 65534) == 0; },
       "it belongs to another user (uid 65534)"},
  };
  for (const Case& c : cases) {
    // remove_all deletes a symbolic link itself, so the link to "/" goes and its target stays.
    fs::remove_all(dir);
    // An ordinary user cannot chown to uid 65534, so that case is skipped; under root a failed
    // setup counts as a test failure.
    if (!c.make()) {
      EXPECT_NE(::getuid(), 0u) << c.what;  // only root may give a folder away
      continue;
    }
    error.clear();
    EXPECT_FALSE(fd::paths::ensure_runtime_dir(&error)) << c.what;
    EXPECT_EQ(error, c.error) << c.what;
  }
  fs::remove_all(dir);
  ::unsetenv("TMPDIR");
  if (xdg) ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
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
  // The link dangles: an open with O_CREAT but without O_EXCL would follow it and create
  // target.xml.
  EXPECT_FALSE(fd::paths::create_exclusive(link, "x"));
  EXPECT_FALSE(fs::exists(root_ / "target.xml"));
}

}  // namespace

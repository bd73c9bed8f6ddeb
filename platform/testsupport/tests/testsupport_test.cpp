#include "fd/testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(TestSupport, ProcessRunsAndIsStopped) {
  std::string out;
  EXPECT_EQ(fd::test::run({"/bin/sh", "-c", "echo hello; exit 3"}, &out), 3);
  EXPECT_EQ(out, "hello\n");

  fd::test::Process sleeper({"/bin/sleep", "30"});
  EXPECT_TRUE(sleeper.running());
  sleeper.stop();
  EXPECT_FALSE(sleeper.running());
}

TEST(TestSupport, TempDirIsRemovedAndPortsAreUsable) {
  std::string path;
  {
    fd::test::TempDir dir;
    path = dir.path();
    fd::test::write_text(dir.file("a"), "x");
    EXPECT_EQ(fd::test::read_text(dir.file("a")), "x");
  }
  EXPECT_FALSE(std::filesystem::exists(path));
  int port = fd::test::free_port();
  EXPECT_GT(port, 1024);
  EXPECT_FALSE(fd::test::wait_for_tcp(port, std::chrono::milliseconds(50)));
  EXPECT_FALSE(fd::test::find_program("sh").empty());
}

}  // namespace

#include "fd/help.h"

#include "fd/testsupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

class HelpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("FLEETDESK_SHAREDIR", share_.path().c_str(), 1);
    std::filesystem::create_directories(share_.file("help/tledit"));
    fd::test::write_text(share_.file("help/tledit/index.html"), "<html>contents</html>");
    fd::test::write_text(share_.file("help/tledit/4027.html"), "<html>topic</html>");
    fd::help::set_opener([this](const std::string& url) {
      opened_.push_back(url);
      return true;
    });
  }
  void TearDown() override { fd::help::set_opener({}); }

  fd::test::TempDir share_{"fdhelp"};
  std::vector<std::string> opened_;
};

TEST_F(HelpTest, TopicsAndContentsOpenTheirPages) {
  EXPECT_EQ(fd::help::book_dir("tledit.chm>NoNavi"), share_.file("help/tledit"));
  EXPECT_EQ(fd::help::book_dir("/opt/x/tledit.chm"), share_.file("help/tledit"));
  EXPECT_TRUE(fd::help::open_topic("tledit.chm>NoNavi", 4027));
  EXPECT_TRUE(fd::help::open_contents("tledit.chm"));
  EXPECT_TRUE(fd::help::open_topic("tledit", 0));
  ASSERT_EQ(opened_.size(), 3u);
  EXPECT_EQ(opened_[0], "file://" + share_.file("help/tledit/4027.html"));
  EXPECT_EQ(opened_[1], "file://" + share_.file("help/tledit/index.html"));
  EXPECT_EQ(opened_[2], opened_[1]);
}

TEST_F(HelpTest, MissingTopicOrBookOpensNothing) {
  EXPECT_FALSE(fd::help::open_topic("tledit.chm", 9999));
  EXPECT_FALSE(fd::help::open_contents("other.chm"));
  EXPECT_EQ(fd::help::topic_page("other.chm", 0), "");
  EXPECT_TRUE(opened_.empty());
}

}  // namespace

/*
 * Checks how help requests turn into opened pages, using a temporary share folder and an opener
 * that records URLs instead of launching anything. The fixture writes one contents page and one
 * topic page before each test. The tests then compare three results: the returned Opened value,
 * the URLs in opened_ and the message boxes caught by a BoxAnswerer. system_opens_ is the opener's
 * answer, so a test can play a machine that opens nothing.
 */
#include "fd/help.h"

#include "fd/testsupport.h"
#include "fd/ui_test_seam.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

class HelpTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "fd_help_test";
    static char* argv[] = {name, nullptr};
    // QApplication keeps references to argc and argv, hence the statics above. Only one instance
    // may exist per process, and this one is left alive for the later tests.
    if (!QApplication::instance()) new QApplication(argc, argv);
  }
  void SetUp() override {
    ::setenv("FLEETDESK_SHAREDIR", share_.path().c_str(), 1);
    std::filesystem::create_directories(share_.file("help/tledit"));
    fd::test::write_text(share_.file("help/tledit/index.html"), "<html>contents</html>");
    fd::test::write_text(share_.file("help/tledit/4027.html"), "<html>topic</html>");
    fd::help::set_opener([this](const std::string& url) {
      opened_.push_back(url);
      return system_opens_;
    });
  }
  // The installed lambda holds this fixture's address, so it must be replaced before the fixture
  // is destroyed.
  void TearDown() override { fd::help::set_opener({}); }

  fd::test::TempDir share_{"fdhelp"};
  std::vector<std::string> opened_;
  bool system_opens_ = true;
};

using fd::help::Opened;

TEST_F(HelpTest, TopicsAndContentsOpenTheirPages) {
  fd::ui::BoxAnswerer boxes;
  // Both spellings reduce to the book name "tledit": the folder, the extension and the ">NoNavi"
  // part drop out.
  EXPECT_EQ(fd::help::book_dir("tledit.chm>NoNavi"), share_.file("help/tledit"));
  EXPECT_EQ(fd::help::book_dir("/opt/x/tledit.chm"), share_.file("help/tledit"));
  EXPECT_EQ(fd::help::open_topic("tledit.chm>NoNavi", 4027), Opened::kYes);
  EXPECT_EQ(fd::help::open_contents("tledit.chm"), Opened::kYes);
  // Topic 0 stands for the contents page, so this URL equals the one from open_contents().
  EXPECT_EQ(fd::help::open_topic("tledit", 0), Opened::kYes);
  // Fatal on mismatch, because the lines below index the vector.
  ASSERT_EQ(opened_.size(), 3u);
  EXPECT_EQ(opened_[0], "file://" + share_.file("help/tledit/4027.html"));
  EXPECT_EQ(opened_[1], "file://" + share_.file("help/tledit/index.html"));
  EXPECT_EQ(opened_[2], opened_[1]);
  EXPECT_TRUE(boxes.requests().empty());
}

TEST_F(HelpTest, MissingTopicOrBookOpensNothing) {
  fd::ui::BoxAnswerer boxes;
  system_opens_ = false;  // silent whatever the system could do
  EXPECT_EQ(fd::help::open_topic("tledit.chm", 9999), Opened::kNoPage);
  EXPECT_EQ(fd::help::open_contents("other.chm"), Opened::kNoPage);
  EXPECT_EQ(fd::help::topic_page("other.chm", 0), "");
  EXPECT_TRUE(opened_.empty());
  EXPECT_TRUE(boxes.requests().empty());
}

// A page that exists but that nothing on the machine opens is named in one
// box owned by the active window; a web link's caller reports its own.
TEST_F(HelpTest, APageTheSystemCannotOpenIsNamedInOneBox) {
  system_opens_ = false;
  QWidget window;
  window.show();
  QApplication::setActiveWindow(&window);
  ASSERT_EQ(QApplication::activeWindow(), &window);
  const struct {
    unsigned topic;
    const char* page;
  } cases[] = {{4027, "help/tledit/4027.html"}, {0, "help/tledit/index.html"}};
  for (const auto& c : cases) {
    fd::ui::BoxAnswerer boxes;
    // The fixture's list outlives each pass, so without this the second case would count two URLs.
    opened_.clear();
    EXPECT_EQ(fd::help::open_topic("tledit.chm>NoNavi", c.topic), Opened::kNotOpened) << c.topic;
    EXPECT_EQ(opened_.size(), 1u) << c.topic;
    ASSERT_EQ(boxes.requests().size(), 1u) << c.topic;
    EXPECT_NE(boxes.requests()[0].text.find(share_.file(c.page)), std::string::npos) << boxes.requests()[0].text;
    EXPECT_EQ(boxes.requests()[0].owner, &window);
  }
  fd::ui::BoxAnswerer boxes;
  EXPECT_FALSE(fd::help::open_url("https://www.example.com/"));
  EXPECT_TRUE(boxes.requests().empty());
}

}  // namespace

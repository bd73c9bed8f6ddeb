/*
 * Checks resource strings, message boxes, text insertion and generated names of the session. The
 * fixture loads the resource library around each of its tests, since they look up strings by
 * number. A BoxAnswerer takes the user's place: it hands out prepared answers and records each
 * request for the assertions that follow.
 */
#include "TLESession.h"

#include <fd/paths.h>
#include <fd/testsupport/own_process.h>
#include <fd/ui_test_seam.h>
#include <fd/testsupport/caption_check.h>
#include <gtest/gtest.h>

#include <QImage>
#include <QMessageBox>

#include <sys/stat.h>

#include <cctype>
#include <memory>
#include <regex>
#include <string>

namespace {

class SessionHelpers : public ::testing::Test {
 protected:
  // A fatal failure here skips the test body, but TearDown still runs.
  void SetUp() override { ASSERT_TRUE(TLELoadResourceLibrary()); }
  void TearDown() override { TLEFreeResourceLibrary(); }
};

TEST_F(SessionHelpers, MessageBoxesInTheirThreeForms) {
  // Answers are handed out in order, one for each box below.
  fd::ui::BoxAnswerer boxes({fd::ui::IDYES, fd::ui::IDNO, fd::ui::IDOK});
  EXPECT_EQ(TLEMessageBox(1009u, fd::ui::MB_YESNOCANCEL | fd::ui::MB_ICONQUESTION), fd::ui::IDYES);
  // This form must not run its text through a formatter, as %s and %d have no arguments here.
  EXPECT_EQ(TLEMessageBox(std::string("100% sure? %s %d"), fd::ui::MB_YESNO), fd::ui::IDNO);
  // Both limits are formatted with the given pattern and put into string 1005. The upper one does
  // not fit in 32 bits, so a narrowed parameter would show.
  EXPECT_EQ(TLEMessageBox(-5, 123456789012345678L, "%ld", 1005u, fd::ui::MB_ICONWARNING),
            fd::ui::IDOK);
  ASSERT_EQ(boxes.requests().size(), 3u);
  EXPECT_EQ(boxes.requests()[0].text, "The job template has been changed. Do you want to save it?");
  EXPECT_EQ(boxes.requests()[0].caption, "Job Template Editor");
  EXPECT_EQ(boxes.requests()[1].text, "100% sure? %s %d");  // shown as it stands
  EXPECT_EQ(boxes.requests()[2].text, "Enter a number between -5 and 123456789012345678.");
}

TEST_F(SessionHelpers, NumbersAreCutToThirtyOneCharacters) {
  fd::ui::BoxAnswerer boxes;
  // The pattern pads 1 and 2 to forty digits. The digit that differs comes last and is cut off, so
  // both limits read as 31 zeros.
  TLEMessageBox(1, 2, "%040ld", 1005u, fd::ui::MB_OK);
  ASSERT_EQ(boxes.requests().size(), 1u);
  EXPECT_EQ(boxes.requests()[0].text,
            "Enter a number between " + std::string(31, '0') + " and " + std::string(31, '0') + ".");
}

TEST_F(SessionHelpers, MessageBoxScreenshotOffscreen) {
  // Two characters at offset 9 are overwritten, so this depends on the exact wording of string
  // 1012.
  std::unique_ptr<QMessageBox> box(fd::ui::make_message_box(
      nullptr, TLELoadString(1012).replace(9, 2, "/data/job.xml"), TLELoadString(200),
      fd::ui::MB_ICONERROR));
  box->show();
  EXPECT_EQ(fd::test::CutCaptions(box.get()), std::vector<std::string>{}) << "message box";
  QImage shot = box->grab().toImage();
  ASSERT_FALSE(shot.isNull());
  EXPECT_GT(shot.width(), 100);
  EXPECT_EQ(box->windowTitle(), "Job Template Editor");
  EXPECT_TRUE(shot.save(QString(FD_TEST_BINARY_DIR) + "/tlui_message_box.png"));
}

TEST_F(SessionHelpers, StringsInsertionsAndServiceNames) {
  EXPECT_EQ(TLEInsertTexts("a %1 b %2 c %1", {"x", "y"}), "a x b y c x");
  // A %s without a text left stays as written, whereas a numbered mark past the list, such as %3
  // below, becomes empty.
  EXPECT_EQ(TLEInsertTexts("%s and %s, 100%%", {"p"}), "p and %s, 100%");
  EXPECT_EQ(TLEInsertTexts("%3 left", {"x"}), " left");
  std::string name;
  EXPECT_TRUE(TLELoadServiceTypeName(7, name));
  EXPECT_EQ(name, "E-mail");
  EXPECT_TRUE(TLELoadServiceTypeName(4, name));
  EXPECT_EQ(name, "Box");
  EXPECT_FALSE(TLELoadServiceTypeName(11, name));
  EXPECT_TRUE(TLEIsEmptyText(nullptr));
  EXPECT_TRUE(TLEIsEmptyText(""));
  EXPECT_FALSE(TLEIsEmptyText(" "));
}

TEST(SessionNames, UniqueTimeStampAndTemporaryNames) {
  std::string a, b;
  TLEMakeUniqueName(a);
  TLEMakeUniqueName(b);
  EXPECT_TRUE(std::regex_match(a, std::regex("[0-9A-F]{32}"))) << a;
  EXPECT_NE(a, b);
  std::string stamp;
  TLEMakeTimeStampName(stamp);
  EXPECT_TRUE(std::regex_match(stamp, std::regex("20[0-9]{16}"))) << stamp;
  std::string temp;
  TLEMakeTempFileName(temp);
  ASSERT_FALSE(temp.empty());
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // check.
  EXPECT_EQ(temp.rfind(fd::paths::private_temp_dir() + "/~ex", 0), 0u) << temp;
  struct stat st {};
  // The call must create the file, not merely choose a name.
  ASSERT_EQ(::stat(temp.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 0);
  ::unlink(temp.c_str());
}

TEST(SessionResources, MissingModuleShowsTheBuiltInText) {
  FD_TEST_IN_OWN_PROCESS();  // the module stays loaded once an earlier test loaded it
  ::setenv("FLEETDESK_LIBDIR", "/nonexistent", 1);
  fd::ui::BoxAnswerer boxes;
  EXPECT_FALSE(TLELoadResourceLibrary());
  ::setenv("FLEETDESK_LIBDIR", FD_BUILD_LIBDIR, 1);
  ASSERT_EQ(boxes.requests().size(), 1u);
  EXPECT_EQ(boxes.requests()[0].text,
            "The resource library /nonexistent/libtluires.so could not be loaded.");
  EXPECT_EQ(boxes.requests()[0].type, fd::ui::MB_ICONEXCLAMATION);
}

}  // namespace

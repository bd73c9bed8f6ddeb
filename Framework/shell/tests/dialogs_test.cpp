// The shell's dialogs offscreen: the exit question's answers, the start-up
// help switch in the user's settings, the login dialog's messages, the
// progress window and its runner, and a screenshot of each.
#include "label_check.h"
#include "shell_support.h"

#include <shell/CRVController.h>
#include <shell/NCclError.h>
#include <shell/ShellDialogs.h>

#include <deviceops/CRVPrgBar4RW.h>

#include <OemKit.h>
#include <fd/help.h>
#include <fd/registry.h>
#include <fd/sync.h>
#include <fd/testsupport/caption_check.h>
#include <fd/ui.h>
#include <fd/ui_test_seam.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

using namespace shell_test;

namespace {

// Saves a screenshot of WIDGET as NAME.png in the test folder; the picture
// must have a size.
void Screenshot(QWidget* widget, const char* name) {
  widget->adjustSize();
  EXPECT_EQ(label_check::LoneMnemonicLabels(widget), std::vector<std::string>{}) << name;
  EXPECT_EQ(fd::test::CutCaptions(widget), std::vector<std::string>{}) << name;
  const QPixmap shot = widget->grab();
  EXPECT_FALSE(shot.isNull());
  EXPECT_GT(shot.width(), 100);
  EXPECT_TRUE(shot.save(QString::fromStdString(std::string(FD_TEST_BINARY_DIR) + "/" + name + ".png")));
}

QPushButton* ButtonOf(QWidget* dialog, int id) { return dialog->findChild<QPushButton*>(QString::number(id)); }

class Dialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    world = std::make_unique<World>();
  }
  void TearDown() override { world.reset(); }
  std::unique_ptr<World> world;
};

TEST_F(Dialogs, ExitQuestionAnswers) {
  CRVExitMsgDlg dialog;
  dialog.m_strCaption = "Exit";
  dialog.Prepare();
  EXPECT_EQ(dialog.windowTitle(), "Exit");
  Screenshot(&dialog, "exit_question");

  fd::ui::BoxAnswerer boxes({fd::ui::IDNO, fd::ui::IDYES});
  dialog.setResult(0);
  ButtonOf(&dialog, 7)->click();  // No, then No again: the question stays
  EXPECT_EQ(dialog.result(), 0);
  ASSERT_EQ(boxes.requests().size(), 1u);
  EXPECT_EQ(boxes.requests()[0].text, "All changes made will not be saved.\nDo you still want to exit?");
  EXPECT_EQ(boxes.requests()[0].type, fd::ui::MB_YESNO | fd::ui::MB_ICONWARNING | fd::ui::MB_DEFBUTTON2);
  EXPECT_EQ(boxes.requests()[0].owner, &dialog);
  ButtonOf(&dialog, 7)->click();  // No, then Yes: exit without saving
  EXPECT_EQ(dialog.result(), fd::ui::IDNO);
  ButtonOf(&dialog, 6)->click();
  EXPECT_EQ(dialog.result(), fd::ui::IDYES);
  ButtonOf(&dialog, 2)->click();
  EXPECT_EQ(dialog.result(), fd::ui::IDCANCEL);
}

TEST_F(Dialogs, HelpAtStartUpFollowsTheStoredSwitch) {
  const std::string key = NOemKit::GetOemInfoString("ProductRegKey");
  auto stored = [&] {
    fd::registry::Key k;
    std::uint32_t value = 99;
    if (k.open(HKEY_CURRENT_USER, key)) k.get_dword("ShowHelpAtStartup", value);
    return value;
  };
  // First start: shown, and 0 is stored.
  EXPECT_EQ(CRVHelpDlg::ShouldShow(), 1);
  EXPECT_EQ(stored(), 0u);
  {
    CRVHelpDlg dialog;
    Screenshot(&dialog, "startup_help");
    dialog.DontShow()->setChecked(true);
    ButtonOf(&dialog, 1142)->click();
    EXPECT_EQ(dialog.result(), 0);
  }
  EXPECT_EQ(stored(), 1u);
  EXPECT_EQ(CRVHelpDlg::ShouldShow(), -1);
  {
    CRVHelpDlg dialog;
    EXPECT_EQ(dialog.DoModal(), -1);
  }
  fd::registry::Key k;
  ASSERT_TRUE(k.open(HKEY_CURRENT_USER, key));
  k.set_dword("ShowHelpAtStartup", 2);
  EXPECT_EQ(CRVHelpDlg::ShouldShow(), 1);
  {
    std::vector<std::string> opened;
    fd::help::set_opener([&](const std::string& url) {
      opened.push_back(url);
      return true;
    });
    CRVHelpDlg dialog;
    ButtonOf(&dialog, 1)->click();  // Yes opens the main help book, box unchecked
    fd::help::set_opener({});
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_FALSE(fd::help::topic_page("main.chm", 0).empty());
    EXPECT_EQ(opened, std::vector<std::string>{"file://" + fd::help::topic_page("main.chm", 0)});
  }
  EXPECT_EQ(stored(), 0u);
  EXPECT_EQ(OwnLogText().find("Navi: failed to open main.chm"), std::string::npos);
}

// Every help book a Help button or the start-up offer opens is in the share
// folder, and the shell's own Help buttons open their book's contents.
TEST_F(Dialogs, HelpButtonsOpenAPage) {
  for (const char* book : {"main.chm", "frame.chm", "jobserve.chm", "basic.chm", "tledit.chm"})
    EXPECT_FALSE(fd::help::topic_page(book, 0).empty()) << book << " in " << fd::help::book_dir(book);
  std::vector<std::string> opened;
  fd::help::set_opener([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  {
    CRVLoginDlg login;
    ButtonOf(&login, 1126)->click();
    CRVPasswordChangeDlg change;
    ButtonOf(&change, 3)->click();
  }
  fd::help::set_opener({});
  const std::string frame = "file://" + fd::help::topic_page("frame.chm", 0);
  EXPECT_EQ(opened, (std::vector<std::string>{frame, frame}));
}

// When nothing on the machine opens a page, a Help button and the start-up
// offer's Yes each name the page they tried in one box over their dialog.
TEST_F(Dialogs, HelpThatCannotBeOpenedSaysSo) {
  std::vector<std::string> opened;
  fd::help::set_opener([&](const std::string& url) {
    opened.push_back(url);
    return false;
  });
  fd::ui::BoxAnswerer boxes;
  CRVLoginDlg login;
  login.show();
  QApplication::setActiveWindow(&login);
  ButtonOf(&login, 1126)->click();
  login.hide();
  CRVHelpDlg start;
  start.show();
  QApplication::setActiveWindow(&start);
  ButtonOf(&start, 1)->click();
  fd::help::set_opener({});
  const std::string frame = fd::help::topic_page("frame.chm", 0), main = fd::help::topic_page("main.chm", 0);
  EXPECT_EQ(opened, (std::vector<std::string>{"file://" + frame, "file://" + main}));
  ASSERT_EQ(boxes.requests().size(), 2u);
  EXPECT_EQ(boxes.requests()[0].owner, &login);
  EXPECT_NE(boxes.requests()[0].text.find(frame), std::string::npos) << boxes.requests()[0].text;
  EXPECT_EQ(boxes.requests()[1].owner, &start);
  EXPECT_NE(boxes.requests()[1].text.find(main), std::string::npos) << boxes.requests()[1].text;
}

// The login dialog's caption is longer than its contents need: the dialog
// is wide enough for a title bar to show it whole.
TEST_F(Dialogs, LoginIsAsWideAsItsCaption) {
  CRVLoginDlg login;
  login.show();
  EXPECT_EQ(login.windowTitle(), "Enter Password for Task Line Editor");
  EXPECT_GE(login.width(), fd::ui::caption_width(login.windowTitle()));
}

TEST_F(Dialogs, LoginAndPasswordChangeWindows) {
  CRVController* controller = CRVController::GetInstance();
  controller->ReadUserPassword();
  {
    CRVLoginDlg login;
    Screenshot(&login, "login");
    fd::ui::BoxAnswerer boxes;
    login.Entry()->setText("abc");
    ButtonOf(&login, 1)->click();
    EXPECT_EQ(login.result(), 0);
    ASSERT_EQ(boxes.requests().size(), 1u);
    EXPECT_EQ(boxes.requests()[0].text, "Login fails.");
    EXPECT_EQ(boxes.requests()[0].owner, &login);
    EXPECT_EQ(login.Entry()->text(), "abc");
    login.Entry()->setText("q-tenor");
    ButtonOf(&login, 1)->click();
    EXPECT_EQ(login.result(), QDialog::Accepted);
  }
  {
    CRVPasswordChangeDlg change;
    Screenshot(&change, "password_change");
    fd::ui::BoxAnswerer boxes;
    change.Field(1103)->setText("q-tenor");
    change.Field(1104)->setText("abcd");
    change.Field(1105)->setText("abce");
    ButtonOf(&change, 1)->click();
    EXPECT_EQ(change.result(), 0);
    ASSERT_EQ(boxes.requests().size(), 1u);
    EXPECT_EQ(boxes.requests()[0].text,
              "The entries in \"New Password\" and \"Confirm Password\" are different.\nPlease enter again.");
    EXPECT_TRUE(controller->CheckUserPassword("q-tenor"));
  }
  CRVController::DestroyInstance();
}

TEST_F(Dialogs, ProgressWindowEndsOnTheEndSignal) {
  CRVPrgBar4RW* progress = CRVPrgBar4RW::Create(0, 100, 1);
  ASSERT_NE(progress, nullptr);
  EXPECT_EQ(progress->GetWindow(), nullptr);
  progress->Start("Reading Task Line Editor Settings...");
  QWidget* window = progress->GetWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->objectName(), "296");
  EXPECT_TRUE(window->isVisible());
  Screenshot(window, "progress");
  progress->StopTimer();
  progress->End();  // waits until the runner has ended (and deleted the object)

  // Close does not wait: the window goes once the runner sees the signal.
  progress = CRVPrgBar4RW::Create(0, 100, 1);
  progress->Start("Saving Task Line Editor settings...");
  QPointer<QWidget> closing = progress->GetWindow();
  ASSERT_TRUE(closing);
  progress->Close();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (closing && std::chrono::steady_clock::now() < deadline) QApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_FALSE(closing);
  // The signal was taken by that runner, not left set for the next display.
  using namespace std::chrono_literals;
  EXPECT_FALSE(fd::sync::progress_exit_event()->wait(0ms));
}

TEST_F(Dialogs, ShellOpenFailureIsLoggedAndThrown) {
  fd::help::set_opener([](const std::string&) { return false; });
  EXPECT_THROW(NCcl::ShellOpen("unknown-scheme://nowhere.example"), NCcl::CError);
  fd::help::set_opener({});
  EXPECT_NE(LogText().find("ShellExecute(unknown-scheme://nowhere.example) failed: ErrCode = 31"), std::string::npos);
}

}  // namespace

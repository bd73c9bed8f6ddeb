#include "fd/ui.h"
#include "fd/ui_test_seam.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

class UiTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "fd_ui_test";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
  }
};

// Records the messages it receives and answers a sent one with wparam + lparam.
class Receiver : public QObject {
 public:
  std::vector<unsigned> seen;
  std::vector<bool> on_own_thread;
  bool event(QEvent* e) override {
    if (auto* m = fd::ui::MessageEvent::from(e)) {
      seen.push_back(m->message());
      on_own_thread.push_back(QThread::currentThread() == thread());
      m->set_result(m->wparam() + m->lparam());
      return true;
    }
    return QObject::event(e);
  }
};

TEST_F(UiTest, PostedMessagesArriveInOrderAndSentOnesAnswer) {
  Receiver r;
  constexpr unsigned kShow = fd::ui::kUserMessage + 9;
  EXPECT_TRUE(fd::ui::post_message(&r, kShow, 1, 2));
  EXPECT_TRUE(fd::ui::post_message(&r, kShow + 1));
  EXPECT_FALSE(fd::ui::post_message(nullptr, kShow));
  EXPECT_TRUE(r.seen.empty());
  QCoreApplication::sendPostedEvents(&r);
  EXPECT_EQ(r.seen, (std::vector<unsigned>{kShow, kShow + 1}));

  EXPECT_EQ(fd::ui::send_message(&r, kShow, 40, 2), 42);
  EXPECT_EQ(fd::ui::send_message(nullptr, kShow, 40, 2), 0);

  // From a worker the message runs on the receiver's thread and the worker waits.
  std::intptr_t answer = 0;
  int result = fd::ui::run_with_progress(nullptr, [&] {
    answer = fd::ui::send_message(&r, kShow, 5, 6);
    return 7;
  });
  EXPECT_EQ(result, 7);
  EXPECT_EQ(answer, 11);
  ASSERT_EQ(r.on_own_thread.size(), 4u);
  EXPECT_TRUE(r.on_own_thread.back());
}

TEST_F(UiTest, WorkerCallsRunOnTheGuiThreadWhileTheDialogShows) {
  QWidget dialog;
  std::atomic<bool> was_visible{false};
  bool gui_thread_inside = false;
  int result = fd::ui::run_with_progress(&dialog, [&] {
    EXPECT_FALSE(fd::ui::on_gui_thread());
    gui_thread_inside = fd::ui::call_on_gui_thread([&] {
      was_visible = dialog.isVisible();
      return fd::ui::on_gui_thread();
    });
    return 3;
  });
  EXPECT_EQ(result, 3);
  EXPECT_TRUE(gui_thread_inside);
  EXPECT_TRUE(was_visible);
  EXPECT_FALSE(dialog.isVisible());
}

TEST_F(UiTest, BoxAnswererIsAskedInsteadOfShowingABox) {
  fd::ui::BoxAnswerer answers({fd::ui::IDNO}, fd::ui::IDCANCEL);
  EXPECT_EQ(fd::ui::message_box(nullptr, "Save?", "Editor",
                                fd::ui::MB_YESNOCANCEL | fd::ui::MB_ICONQUESTION),
            fd::ui::IDNO);
  // Asked from a worker thread, the answerer still runs on the GUI thread.
  int from_worker = fd::ui::run_with_progress(nullptr, [] {
    return fd::ui::message_box(nullptr, "Again?", "Editor", fd::ui::MB_OKCANCEL);
  });
  EXPECT_EQ(from_worker, fd::ui::IDCANCEL);
  ASSERT_EQ(answers.requests().size(), 2u);
  EXPECT_EQ(answers.requests()[0].text, "Save?");
  EXPECT_EQ(answers.requests()[0].caption, "Editor");
  EXPECT_EQ(answers.requests()[0].type, fd::ui::MB_YESNOCANCEL | fd::ui::MB_ICONQUESTION);
}

TEST_F(UiTest, BoxesGetTheButtonsAndIconOfTheirType) {
  const struct {
    unsigned type;
    int buttons;
    QMessageBox::Icon icon;
  } cases[] = {
      {fd::ui::MB_OK, 1, QMessageBox::NoIcon},
      {fd::ui::MB_OKCANCEL | fd::ui::MB_ICONERROR, 2, QMessageBox::Critical},
      {fd::ui::MB_YESNOCANCEL | fd::ui::MB_ICONQUESTION, 3, QMessageBox::Question},
      {fd::ui::MB_YESNO | fd::ui::MB_ICONWARNING, 2, QMessageBox::Warning},
      {fd::ui::MB_ABORTRETRYIGNORE | fd::ui::MB_ICONINFORMATION, 3, QMessageBox::Information},
  };
  for (const auto& c : cases) {
    std::unique_ptr<QMessageBox> box(fd::ui::make_message_box(nullptr, "t", "c", c.type));
    EXPECT_EQ(static_cast<int>(box->buttons().size()), c.buttons) << c.type;
    EXPECT_EQ(box->icon(), c.icon) << c.type;
  }
  std::unique_ptr<QMessageBox> box(fd::ui::make_message_box(
      nullptr, "The value is out of range.", "Editor",
      fd::ui::MB_YESNO | fd::ui::MB_ICONWARNING | fd::ui::MB_DEFBUTTON2));
  EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
  EXPECT_EQ(box->windowTitle(), "Editor");
  QImage shot = box->grab().toImage();
  EXPECT_FALSE(shot.isNull());
  EXPECT_GT(shot.width(), 50);
}

TEST_F(UiTest, FileDialogAnswererIsAskedInsteadOfShowingADialog) {
  fd::ui::FileDialogAnswerer answers({"/tmp/a.xml"});
  fd::ui::FileDialogRequest request{fd::ui::FileDialog::kSave, nullptr, "Export", "/tmp",
                                    "XML files (*.xml)"};
  EXPECT_EQ(fd::ui::file_dialog(request), "/tmp/a.xml");
  EXPECT_EQ(fd::ui::file_dialog(request), "");  // then cancelled
  ASSERT_EQ(answers.requests().size(), 2u);
  EXPECT_EQ(answers.requests()[0].kind, fd::ui::FileDialog::kSave);
  EXPECT_EQ(answers.requests()[0].filter, "XML files (*.xml)");
}

TEST_F(UiTest, SeveralFilesComeBackInTheDialogsOrder) {
  fd::ui::FileDialogAnswerer answers({"/tmp/b.xml\n/tmp/a b.xml\n"});
  fd::ui::FileDialogRequest request{fd::ui::FileDialog::kOpen, nullptr, "Import", "", "XML files (*.xml)"};
  EXPECT_EQ(fd::ui::open_files_dialog(request), (std::vector<std::string>{"/tmp/b.xml", "/tmp/a b.xml"}));
  EXPECT_TRUE(fd::ui::open_files_dialog(request).empty());  // then cancelled
  ASSERT_EQ(answers.requests().size(), 2u);
  EXPECT_EQ(answers.requests()[0].kind, fd::ui::FileDialog::kOpenMany);
}

}  // namespace

#include "fd/ui.h"
#include "fd/ui_test_seam.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QImage>
#include <QMouseEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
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

// A flag a worker waits for (with a generous limit, so that a fault fails
// the test instead of hanging it).
class Gate {
 public:
  void open() {
    std::lock_guard lock(m_mutex);
    m_open = true;
    m_cv.notify_all();
  }
  bool wait() {
    std::unique_lock lock(m_mutex);
    return m_cv.wait_for(lock, std::chrono::seconds(20), [this] { return m_open; });
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_cv;
  bool m_open = false;
};

bool Click(QWidget* button) {
  bool clicked = false;
  auto* b = static_cast<QPushButton*>(button);
  auto connection = QObject::connect(b, &QPushButton::clicked, [&] { clicked = true; });
  const QPointF at(5, 5);
  QMouseEvent press(QEvent::MouseButtonPress, at, b->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, at, b->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(b, &press);
  QApplication::sendEvent(b, &release);
  QObject::disconnect(connection);
  return clicked;
}

// The work runs while the GUI thread handles events: an event posted before
// the run starts is handled while the work still runs (the work waits for
// it), and the work's answer comes back, whatever its type.
TEST_F(UiTest, TheGuiThreadHandlesEventsWhileTheWorkRuns) {
  Gate posted_ran;
  bool running_then = false;
  QMetaObject::invokeMethod(
      qApp,
      [&] {
        running_then = fd::ui::work_running();
        posted_ran.open();
      },
      Qt::QueuedConnection);
  EXPECT_FALSE(fd::ui::work_running());
  const std::string answer = fd::ui::run_with_progress(nullptr, [&] {
    EXPECT_FALSE(fd::ui::on_gui_thread());
    return posted_ran.wait() ? std::string("seen") : std::string("not seen");
  });
  EXPECT_EQ(answer, "seen");
  EXPECT_TRUE(running_then);
  EXPECT_FALSE(fd::ui::work_running());
  // An exception of the work comes out of the call.
  EXPECT_THROW(fd::ui::run_with_progress(nullptr, []() -> int { throw std::runtime_error("device gone"); }),
               std::runtime_error);
}

// While the work runs, the windows that were there take no input and refuse
// to close; the progress window and a question the work opens take input.
TEST_F(UiTest, OnlyTheProgressWindowAndTheWorksQuestionsTakeInput) {
  QWidget main_window;
  auto* main_button = new QPushButton("main", &main_window);
  main_window.show();
  QWidget progress;
  auto* progress_button = new QPushButton("cancel", &progress);
  struct Seen {
    bool main_clicked = true, main_closed = true, progress_clicked = false, question_clicked = false;
  } seen;
  Gate checked;
  QMetaObject::invokeMethod(
      qApp,
      [&] {
        seen.main_clicked = Click(main_button);
        seen.main_closed = main_window.close() || !main_window.isVisible();
        seen.progress_clicked = Click(progress_button);
        checked.open();
      },
      Qt::QueuedConnection);
  fd::ui::run_with_progress(&progress, [&] {
    checked.wait();
    // A window the work opens (a question) takes input.
    seen.question_clicked = fd::ui::call_on_gui_thread([] {
      QWidget question;
      auto* yes = new QPushButton("yes", &question);
      question.show();
      return Click(yes);
    });
  });
  EXPECT_FALSE(seen.main_clicked);
  EXPECT_FALSE(seen.main_closed);
  EXPECT_TRUE(seen.progress_clicked);
  EXPECT_TRUE(seen.question_clicked);
  EXPECT_FALSE(progress.isVisible());
  // Afterwards the window takes input again.
  EXPECT_TRUE(Click(main_button));
  EXPECT_TRUE(main_window.close());
}

// Started without waiting: the caller goes on at once, the input stays
// blocked until the end, DONE and the calls waiting for the end run on the
// GUI thread after the work, and wait_for_work returns once it has ended.
TEST_F(UiTest, AStartedRunEndsOnTheGuiThreadAndCanBeAwaited) {
  QWidget main_window;
  main_window.show();
  Gate release;
  std::vector<std::string> order;
  std::atomic<bool> work_done{false};
  fd::ui::start_with_progress(
      nullptr,
      [&] {
        release.wait();
        work_done = true;
      },
      [&] { order.push_back(work_done ? "done after the work" : "done too early"); });
  EXPECT_TRUE(fd::ui::work_running());
  EXPECT_FALSE(main_window.close());
  QObject context;
  fd::ui::after_work(&context, [&] { order.push_back("after"); });
  {
    QObject gone;
    fd::ui::after_work(&gone, [&] { order.push_back("dropped"); });
  }
  EXPECT_TRUE(order.empty());
  QMetaObject::invokeMethod(qApp, [&] { release.open(); }, Qt::QueuedConnection);
  fd::ui::wait_for_work();
  EXPECT_FALSE(fd::ui::work_running());
  EXPECT_EQ(order, (std::vector<std::string>{"done after the work", "after"}));
  // With no work running, the call runs at once.
  fd::ui::after_work(&context, [&] { order.push_back("now"); });
  EXPECT_EQ(order.back(), "now");
  EXPECT_TRUE(main_window.close());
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

#include "fd/ui.h"
#include "fd/keep_above.h"
#include "fd/ui_test_seam.h"

#include <gtest/gtest.h>

#include <fd/testsupport.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QElapsedTimer>
#include <QImage>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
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

// Handles events until DONE holds (at most 20 s, so that a fault fails the
// test instead of hanging it).
bool WaitFor(const std::function<bool()>& done) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < 20000) QApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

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

// What a thread wrote before it posted or sent a message is what the
// receiver reads when the message arrives (the thread checker sees the
// order too: the thread's writes and the receiver's reads of the cells and
// of the message itself are ordered by the post).  The thread is one of
// its own, as a window's helper thread is, and then a run's worker.
TEST_F(UiTest, AMessageFromAWorkerCarriesWhatTheWorkerWroteBefore) {
  constexpr unsigned kSlot = fd::ui::kUserMessage + 1;
  constexpr int kMessages = 200;
  struct Board : QObject {
    int cells[kMessages] = {};
    std::vector<int> read;
    bool event(QEvent* e) override {
      if (auto* m = fd::ui::MessageEvent::from(e)) {
        read.push_back(cells[m->wparam()] - static_cast<int>(m->lparam()));
        return true;
      }
      return QObject::event(e);
    }
  } board;
  auto write_and_tell = [&board] {
    for (int i = 0; i < kMessages; ++i) {
      board.cells[i] = 1000 + i;
      if (i % 2)
        fd::ui::post_message(&board, kSlot, i, i);
      else
        fd::ui::send_message(&board, kSlot, i, i);
    }
  };
  std::thread helper(write_and_tell);
  EXPECT_TRUE(WaitFor([&] { return board.read.size() == kMessages; }));
  helper.join();
  board.read.clear();
  fd::ui::run_with_progress(nullptr, write_and_tell);
  QCoreApplication::sendPostedEvents(&board);
  EXPECT_EQ(board.read, std::vector<int>(kMessages, 1000));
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
  auto* main_edit = new QLineEdit(&main_window);
  main_edit->move(0, 40);
  main_window.show();
  QWidget progress;
  auto* progress_button = new QPushButton("cancel", &progress);
  // What an input method hands a line edit when the user commits a text.
  auto commit = [main_edit](const QString& text) {
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(main_edit, &event);
  };
  struct Seen {
    bool main_clicked = true, main_closed = true, progress_clicked = false, question_clicked = false;
    std::string main_text = "not seen";
  } seen;
  Gate checked;
  QMetaObject::invokeMethod(
      qApp,
      [&] {
        seen.main_clicked = Click(main_button);
        seen.main_closed = main_window.close() || !main_window.isVisible();
        seen.progress_clicked = Click(progress_button);
        commit("typed beside the work");
        seen.main_text = main_edit->text().toStdString();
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
  EXPECT_EQ(seen.main_text, "");
  EXPECT_TRUE(seen.progress_clicked);
  EXPECT_TRUE(seen.question_clicked);
  EXPECT_FALSE(progress.isVisible());
  // Afterwards the window takes input again.
  EXPECT_TRUE(Click(main_button));
  commit("typed");
  EXPECT_EQ(main_edit->text().toStdString(), "typed");
  EXPECT_TRUE(main_window.close());
}

bool MakeActive(QWidget* window) {
  window->activateWindow();
  return WaitFor([window] { return QApplication::activeWindow() == window; });
}

// The run's window stays above the window it blocks, as a modal dialog
// does: it is made transient for the window that was active when the run
// began (the one it had is given back at the end), whether the caller or
// the run shows it, and a press on the blocked window makes the run's
// window the active one again (standing in for the window manager, the
// test activates the blocked window first).  With no window to block
// there is no transient parent.
TEST_F(UiTest, TheRunsWindowStaysAboveTheWindowItBlocks) {
  const struct {
    const char* name;
    bool main_window;
    bool shown_by_caller;
  } cases[] = {
      {"run shows its window", true, false},
      {"caller showed the window", true, true},
      {"no other window", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget main_window;
    auto* main_button = new QPushButton("main", &main_window);
    if (c.main_window) {
      main_window.show();
      ASSERT_TRUE(MakeActive(&main_window));
    }
    QDialog progress;
    progress.resize(200, 80);
    if (c.shown_by_caller) progress.show();
    struct Seen {
      QWindow* parent = nullptr;
      bool reactivated = false;
    } seen;
    Gate checked;
    QMetaObject::invokeMethod(
        qApp,
        [&] {
          seen.parent = progress.windowHandle() ? progress.windowHandle()->transientParent() : nullptr;
          if (c.main_window && MakeActive(&main_window)) {
            EXPECT_FALSE(Click(main_button));
            seen.reactivated = WaitFor([&] { return QApplication::activeWindow() == &progress; });
          }
          checked.open();
        },
        Qt::QueuedConnection);
    fd::ui::run_with_progress(&progress, [&] { checked.wait(); });
    if (c.main_window) {
      EXPECT_EQ(seen.parent, main_window.windowHandle());
      EXPECT_TRUE(seen.reactivated);
    } else {
      EXPECT_EQ(seen.parent, nullptr);
    }
    EXPECT_FALSE(progress.isVisible());
    EXPECT_EQ(progress.windowHandle()->transientParent(), nullptr);
  }
}

// A window over the owner it disables (the owner given may be a widget
// inside the owner's window): transient for the owner's window, shown anew
// when it was shown already; a press on that window, which the test makes
// active as a window manager does on a click, brings the window back while
// the owner is disabled, and not once it is enabled again; at the end the
// window gets back its transient parent (none).
TEST_F(UiTest, AWindowStaysAboveTheDisabledOwnerItRunsOver) {
  QWidget main_window;
  auto* owner = new QPushButton("owner", &main_window);
  main_window.show();
  ASSERT_TRUE(MakeActive(&main_window));
  QWidget editor;
  editor.resize(200, 80);
  editor.show();
  int shows = 0;
  struct ShowCounter : QObject {
    int* count;
    explicit ShowCounter(int* c) : count(c) {}
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Show) ++*count;
      return false;
    }
  } counter(&shows);
  editor.installEventFilter(&counter);
  const auto press_main = [&] {
    const QPointF at(5, 5);
    QMouseEvent press(QEvent::MouseButtonPress, at, main_window.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    return QApplication::sendEvent(main_window.windowHandle(), &press);
  };
  {
    main_window.setEnabled(false);
    fd::ui::KeepAboveOwner keep_above(&editor, owner);
    EXPECT_EQ(editor.windowHandle()->transientParent(), main_window.windowHandle());
    EXPECT_EQ(shows, 1);  // mapped anew, so that the window system reads it
    ASSERT_TRUE(MakeActive(&main_window));
    EXPECT_TRUE(press_main());  // swallowed
    EXPECT_TRUE(WaitFor([&] { return QApplication::activeWindow() == &editor; }));

    main_window.setEnabled(true);
    ASSERT_TRUE(MakeActive(&main_window));
    press_main();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &main_window);
  }
  EXPECT_EQ(editor.windowHandle()->transientParent(), nullptr);
  EXPECT_TRUE(editor.isVisible());
}

// No worker thread to be had: the work runs on the calling thread, its
// result comes back (DONE runs), and the run leaves no input block, no
// window and no count behind.
TEST_F(UiTest, AWorkerThatCannotStartRunsTheWorkOnTheCallingThread) {
  for (const bool wait : {true, false}) {
    SCOPED_TRACE(wait ? "run_with_progress" : "start_with_progress");
    QWidget main_window;
    main_window.show();
    QWidget progress;
    bool on_calling_thread = false;
    std::string result;
    fd::ui::fail_next_worker_start();
    if (wait) {
      result = fd::ui::run_with_progress(&progress, [&] {
        on_calling_thread = fd::ui::on_gui_thread();
        return std::string("read");
      });
    } else {
      fd::ui::start_with_progress(
          &progress, [&] { on_calling_thread = fd::ui::on_gui_thread(); }, [&] { result = "done"; });
      QApplication::processEvents();
    }
    EXPECT_EQ(result, wait ? "read" : "done");
    EXPECT_TRUE(on_calling_thread);
    EXPECT_FALSE(fd::ui::work_running());
    EXPECT_FALSE(progress.isVisible());
    EXPECT_TRUE(main_window.close());
    // The next run gets its worker again.
    EXPECT_FALSE(fd::ui::run_with_progress(nullptr, [] { return fd::ui::on_gui_thread(); }));
  }
}

// The application is told to quit while a run's loop waits, and the work
// then asks the GUI thread: the call is answered, the run returns the
// work's result once it has ended, and nothing runs any more.
TEST_F(UiTest, ARunToldToQuitStillEndsWithItsResult) {
  fd::test::Watchdog watchdog(std::chrono::seconds(60), "a run told to quit");
  Gate told;
  QMetaObject::invokeMethod(
      qApp,
      [&] {
        QCoreApplication::exit(0);
        told.open();
      },
      Qt::QueuedConnection);
  const int result = fd::ui::run_with_progress(nullptr, [&] {
    told.wait();
    return fd::ui::call_on_gui_thread([] { return 42; });
  });
  EXPECT_EQ(result, 42);
  EXPECT_FALSE(fd::ui::work_running());
  // The quit stays pending until the main loop returns: run one and let it
  // end, so that later loops run again.
  QTimer::singleShot(0, [] { QCoreApplication::quit(); });
  QCoreApplication::exec();
}

// Inside a question a run's work asked (a call the work waits for),
// wait_for_work does not wait, and says so; what is left for the end
// follows the work's end.  Outside, it waits as before.
TEST_F(UiTest, WaitingForTheWorkInsideItsQuestionDoesNotWait) {
  fd::test::Watchdog watchdog(std::chrono::seconds(60), "a wait inside the work's question");
  std::vector<std::string> order;
  QObject context;
  fd::ui::run_with_progress(nullptr, [&] {
    fd::ui::call_on_gui_thread([&] {
      QDialog question;
      QTimer::singleShot(0, &question, [&] {
        order.push_back(fd::ui::wait_for_work() ? "waited" : "did not wait");
        fd::ui::after_work(&context, [&] { order.push_back("after the work"); });
        question.accept();
      });
      question.exec();
      order.push_back("answered");
    });
  });
  EXPECT_EQ(order, (std::vector<std::string>{"did not wait", "answered", "after the work"}));
  EXPECT_TRUE(fd::ui::wait_for_work());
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

// A box with a short text is as wide as its caption needs, and so is a
// window that fit_caption widened, whether a layout places its contents or
// they are placed by hand (then they keep their place in the middle).
TEST_F(UiTest, WindowsAreAsWideAsTheirCaptions) {
  const QString caption = "Enter the Password for the Task Line Editor of This Installation";
  const int needed = fd::ui::caption_width(caption);
  ASSERT_EQ(needed, fd::ui::caption_advance(caption) + fd::ui::kCaptionAllowance);
  ASSERT_GT(fd::ui::caption_advance(caption), 300);

  std::unique_ptr<QMessageBox> box(
      fd::ui::make_message_box(nullptr, "Login fails.", caption.toStdString(), fd::ui::MB_OK | fd::ui::MB_ICONERROR));
  box->show();
  EXPECT_GE(box->width(), needed) << "message box";

  QDialog boxed;
  boxed.setWindowTitle(caption);
  auto* column = new QVBoxLayout(&boxed);
  column->addWidget(new QLineEdit(&boxed));
  fd::ui::fit_caption(&boxed);
  boxed.show();
  EXPECT_GE(boxed.width(), needed) << "window with a layout";
  EXPECT_LT(boxed.sizeHint().height(), 100);  // the spacer adds no height of its own

  QDialog placed;
  placed.setFixedSize(200, 80);
  placed.setWindowTitle(caption);
  auto* ok = new QPushButton("OK", &placed);
  ok->setGeometry(60, 40, 80, 26);
  fd::ui::fit_caption(&placed);
  placed.show();
  EXPECT_GE(placed.width(), needed) << "window placed by hand";
  EXPECT_EQ(placed.minimumWidth(), placed.maximumWidth());
  EXPECT_NEAR(ok->geometry().center().x(), placed.width() / 2, 1);

  // A caption that fits leaves the window as it was.
  placed.setWindowTitle("OK");
  const int before = placed.width();
  fd::ui::fit_caption(&placed);
  EXPECT_EQ(placed.width(), before);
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

/*
 * Checks the arithmetic of a progress position on its own, then runs the two progress displays
 * with real windows, worker threads and cancellation. A display is created, shown, updated and
 * finally closed, and the tests do not touch it after Close. Worker code runs inside
 * run_with_progress while the GUI thread goes on handling events, so updates made there can reach
 * the window. The displays share one exit signal, and several cases check that it is neither left
 * set nor able to block a Close.
 */
#include "progress/ProgressBar.h"
#include "rvcommonui/CRVProgressDlg.h"
#include "ui_app.h"

#include <fd/sync.h>
#include <fd/ui.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>

#include <chrono>
#include <thread>

namespace {

using rvcommonui::detail::ProgressBar;
using namespace std::chrono_literals;

QString text_of(QWidget* window, int id) {
  auto* l = window ? window->findChild<QLabel*>(QString::number(id)) : nullptr;
  return l ? l->text() : QString("<none>");
}

// Returns -1 for a missing bar, which lies outside the ranges used with it here.
int bar_of(QWidget* window, int id) {
  auto* b = window ? window->findChild<QProgressBar*>(QString::number(id)) : nullptr;
  return b ? b->value() : -1;
}

TEST(ProgressBarModel, PositionsStepsAndPercentages) {
  ProgressBar bar(0, 100, 1);
  EXPECT_EQ(bar.percent_text(), "0%");
  bar.set_pos(37);
  EXPECT_EQ(bar.percent_text(), "37%");
  bar.step_it();
  EXPECT_EQ(bar.pos(), 38);
  // set_pos stops at the upper limit, so 250 becomes 100; step_it wraps around instead, as the
  // next part shows.
  bar.set_pos(250);
  EXPECT_EQ(bar.pos(), 100);

  ProgressBar ticking(0, 100, 1);
  // 150 steps of 1 over a span of 100 leave 150 - 100 = 50. Restarting at 0 on step 101 would lose
  // a step and end at 49.
  for (int i = 0; i < 150; ++i) ticking.step_it();
  EXPECT_EQ(ticking.pos(), 50);  // wrapped once past 100

  ProgressBar offset(10, 30, 5);
  // The percentage is taken within the range: (20 - 10) / (30 - 10) is 50%.
  offset.set_pos(20);
  EXPECT_EQ(offset.percent_text(), "50%");

  // A range of zero width counts as full, which avoids a division by zero, and stepping leaves the
  // position where it is.
  ProgressBar empty(5, 5, 1);
  EXPECT_EQ(empty.percent_text(), "100%");
  empty.step_it();
  EXPECT_EQ(empty.pos(), 5);
}

class ProgressDisplay : public ::testing::Test {
 protected:
  void SetUp() override { EnsureApp(); }
};

TEST_F(ProgressDisplay, UpdatesWhileAWorkerRunsAndClosesFromTheGuiThread) {
  CRVProgressDlg* dlg = CRVProgressDlg::CreateInstance(0, 100, 1);
  ASSERT_NE(dlg, nullptr);
  dlg->Show("Reading the attributes");
  QWidget* window = dlg->window();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(text_of(window, 1108), "Reading the attributes");
  EXPECT_EQ(text_of(window, 1109), "0%");

  // Returns the lambda's result, so the worker is done before the locals it holds by reference can
  // go away.
  fd::ui::run_with_progress(nullptr, [&] {
    EXPECT_FALSE(fd::ui::on_gui_thread());
    EXPECT_TRUE(dlg->SetPos(36));
    EXPECT_TRUE(dlg->StepIt());  // 37
    dlg->ChgMessage("first");
    dlg->ChgMessage("second text");
    EXPECT_TRUE(dlg->SetPos(0));  // position 0 steps: 38
    return 0;
  });
  // Updates sent by the worker may still be queued for this thread, so they are delivered before
  // the widgets are read.
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(bar_of(window, 1107), 38);
  EXPECT_EQ(text_of(window, 1109), "38%");
  EXPECT_EQ(text_of(window, 1108), "second text");
  EXPECT_TRUE(SaveScreenshot(window, "progress_1106"));
  EXPECT_FALSE(dlg->IsCanceled());
  dlg->Close();
  EXPECT_FALSE(fd::sync::Event::open(fd::sync::kProgressExitEvent));  // no display holds the signal
}

TEST_F(ProgressDisplay, CancelReachesTheCallerAndCloseStillEnds) {
  CRVProgressDlg* dlg = CRVProgressDlg::CreateInstance(0, 100, 1);
  ASSERT_NE(dlg, nullptr);
  dlg->Show("Working");
  QWidget* window = dlg->window();
  // Has to be armed beforehand, because this thread then stays in run_with_progress and the click
  // arrives from there.
  QTimer::singleShot(20, [window] { ClickControl(window, 2); });
  bool seen = fd::ui::run_with_progress(nullptr, [&] {
    // The bound makes a lost cancel end the test after about 2.5 seconds (500 times 5 ms) instead
    // of hanging it.
    for (int i = 0; i < 500 && !dlg->IsCanceled(); ++i) {
      // Runs from 1 to 100 and skips 0, since position 0 would step the bar instead of setting it.
      dlg->SetPos(i % 100 + 1);
      std::this_thread::sleep_for(5ms);
    }
    return dlg->IsCanceled() ? 1 : 0;
  });
  EXPECT_TRUE(seen);
  // Cancelling hides the window but does not destroy the display; it can still be asked and must
  // still be closed.
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(dlg->IsCanceled());
  // Updates after the cancel go nowhere harmful; Close from a worker waits for the end.
  dlg->ChgMessage("after cancel");
  fd::ui::run_with_progress(nullptr, [&] {
    dlg->Close();
    return 0;
  });
}

// If the first Close left the exit signal set, it could end the display of the second round too
// early.
TEST_F(ProgressDisplay, TwoDisplaysInARowEachEndOnTheirOwnClose) {
  for (int round = 0; round < 2; ++round) {
    CRVProgressDlg* dlg = CRVProgressDlg::CreateInstance(0, 10, 1);
    ASSERT_NE(dlg, nullptr);
    dlg->Show("Round");
    ASSERT_NE(dlg->window(), nullptr);
    dlg->StepIt();
    dlg->Close();
  }
  // Close without Show returns at once instead of waiting for a display that never ran.
  CRVProgressDlg* never = CRVProgressDlg::CreateInstance(0, 100, 1);
  ASSERT_NE(never, nullptr);
  never->Close();
  CRVTimerProgressDlg* never_timer = CRVTimerProgressDlg::CreateInstance(0, 100, 1, "t");
  ASSERT_NE(never_timer, nullptr);
  never_timer->Close();
}

// Two displays alive and one end signal set meanwhile: one display takes
// it and ends; the Close of each still returns.
TEST_F(ProgressDisplay, TwoDisplaysAliveEachCloseReturnsWhicheverTookTheSignal) {
  CRVTimerProgressDlg* first = CRVTimerProgressDlg::CreateInstance(0, 100, 1, "first");
  CRVProgressDlg* second = CRVProgressDlg::CreateInstance(0, 100, 1);
  ASSERT_TRUE(first && second);
  first->Show("First");
  second->Show("Second");
  // A QPointer turns null when its window is deleted, which shows which display has ended.
  QPointer<QWidget> first_window = first->window(), second_window = second->window();
  ASSERT_TRUE(first_window && second_window);
  fd::sync::progress_exit_event()->set();
  // The deadline lets the test fail, not hang, if neither display takes the signal.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (first_window && second_window && std::chrono::steady_clock::now() < deadline)
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  // Exactly one window must be gone; which one is left open.
  EXPECT_NE(static_cast<bool>(first_window), static_cast<bool>(second_window));
  first->Close();
  second->Close();
  EXPECT_FALSE(first_window);
  EXPECT_FALSE(second_window);
  // A wait of zero only polls. A signal still set here could end a later display.
  EXPECT_FALSE(fd::sync::progress_exit_event()->wait(0ms));
}

TEST_F(ProgressDisplay, TimerFormAdvancesByItselfAndEndsFull) {
  CRVTimerProgressDlg* dlg = CRVTimerProgressDlg::CreateInstance(0, 100, 1, nullptr);
  ASSERT_NE(dlg, nullptr);
  dlg->Show("Saving the data files");
  QWidget* window = dlg->window();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle(), "Task Line Editor");  // the library's default title
  EXPECT_EQ(text_of(window, 1112), "Saving the data files");
  EXPECT_FALSE(window->windowFlags() & Qt::WindowCloseButtonHint);
  // Let one tick pass.
  fd::ui::run_with_progress(nullptr, [] {
    std::this_thread::sleep_for(1200ms);
    return 0;
  });
  EXPECT_GE(bar_of(window, 1111), 1);
  EXPECT_TRUE(SaveScreenshot(window, "progress_1110"));
  int at_close = -1;
  auto* bar = window->findChild<QProgressBar*>("1111");
  // Records values as they change, since the bar may be gone once Close returns. The last one seen
  // must be the full 100.
  QObject::connect(bar, &QProgressBar::valueChanged, [&](int v) { at_close = v; });
  dlg->Close();
  EXPECT_EQ(at_close, 100);
}

}  // namespace

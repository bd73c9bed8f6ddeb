#include "fd/ui.h"
#include "fd/keep_above.h"
#include "fd/ui_test_seam.h"
#include "thread_call.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QWindow>

#include <atomic>
#include <cerrno>
#include <exception>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace fd::ui {

namespace {

// What the runs of the GUI thread share (touched on the GUI thread only).
struct Runs {
  int running = 0;
  struct Waiting {
    QPointer<QObject> context;
    std::function<void()> fn;
  };
  std::vector<Waiting> after;
  std::vector<QEventLoop*> waiters;
};

Runs& runs() {
  static Runs state;
  return state;
}

// Set by the test seam: the next worker cannot be started.
std::atomic<bool> g_fail_next_start{false};

// Starts FN on a thread of its own; throws std::system_error, as
// std::thread does, when the system gives no thread.
std::thread start_worker(std::function<void()> fn) {
  if (g_fail_next_start.exchange(false))
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                            "cannot start the worker");
  return std::thread(std::move(fn));
}

// Handles the GUI thread's events until DONE holds, in LOOP, which the
// caller quits once DONE holds.  A loop can end before that:
// QCoreApplication::exit() ends every local loop and keeps new ones from
// running until the main loop has returned.  The work still runs then and
// may wait for the GUI thread, so the events go on being handled, batch by
// batch, until it has ended.
void handle_events_until(QEventLoop& loop, const std::function<bool()>& done) {
  if (!done()) loop.exec();
  while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void end_run() {
  Runs& r = runs();
  if (--r.running > 0) return;
  // A call may start another run; the calls after it wait for that one.
  std::vector<Runs::Waiting> after = std::move(r.after);
  r.after.clear();
  for (std::size_t i = 0; i < after.size(); ++i) {
    if (r.running > 0) {
      r.after.insert(r.after.end(), std::make_move_iterator(after.begin() + static_cast<std::ptrdiff_t>(i)),
                     std::make_move_iterator(after.end()));
      return;
    }
    if (after[i].context) after[i].fn();
  }
  if (r.running == 0)
    for (QEventLoop* loop : r.waiters) loop->quit();
}

bool is_press(QEvent::Type type) {
  return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick || type == QEvent::TouchBegin ||
         type == QEvent::TabletPress;
}

bool is_user_input(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::InputMethod:
    case QEvent::Gesture:
    case QEvent::NativeGesture:
    case QEvent::Close:
      return true;
    default:
      return false;
  }
}

QEvent::Type work_ended_event() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

// One run: the worker, the input block over the windows that were there
// when it began, and what follows the end on the GUI thread.
class Run : public QObject {
 public:
  Run(QWidget* dialog, std::function<void()> work, std::function<void()> done)
      : m_dialog(dialog), m_work(std::move(work)), m_done(std::move(done)) {}

  // The worker has always ended here (finish joined it), except when a run
  // is destroyed without having ended.
  ~Run() override {
    if (m_worker.joinable()) m_worker.join();
  }

  // Starts the worker, then blocks the windows there are and shows the
  // dialog.  False, with nothing blocked, shown or counted, when the worker
  // cannot be started.
  bool start() {
    try {
      m_worker = start_worker([this] {
        try {
          m_work();
        } catch (...) {
          m_error = std::current_exception();
        }
        auto* ended = new QEvent(work_ended_event());
        publish();
        QCoreApplication::postEvent(this, ended);
      });
    } catch (const std::system_error&) {
      return false;
    }
    QWidget* allowed = m_dialog ? m_dialog->window() : nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top != allowed) m_blocked.emplace_back(top);
    qApp->installEventFilter(this);
    KeepAboveBlocked();
    if (m_dialog) m_dialog->show();
    ++runs().running;
    return true;
  }

  void set_done(std::function<void()> done) { m_done = std::move(done); }
  // Set by finish: the work's exception, if it threw.
  std::exception_ptr error() const { return m_error; }
  // True once the run has finished: the input block lifted, the dialog
  // hidden, DONE run and the run no longer counted.
  bool ended() const { return m_ended; }

 protected:
  bool event(QEvent* e) override {
    take_published();
    if (e->type() != work_ended_event()) return QObject::event(e);
    finish();
    return true;
  }

  bool eventFilter(QObject* watched, QEvent* e) override {
    // The event may come from another thread (a message a worker posted).
    take_published();
    if (!is_user_input(e->type())) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget) {
      // Shortcuts go to their actions, which belong to the windows already
      // there; every other input reaches its widget, which is judged below.
      return e->type() == QEvent::Shortcut;
    }
    QWidget* top = widget->window();
    for (const QPointer<QWidget>& blocked : m_blocked) {
      if (blocked == top) {
        if (e->type() == QEvent::Close) e->ignore();
        // The window system has brought the clicked window forward already:
        // the run's window comes back above it, as a modal dialog does.
        if (is_press(e->type())) BringDialogForward();
        return true;
      }
    }
    return false;
  }

 private:
  // The window this run's dialog belongs to, when the dialog is a window of
  // its own (no parent widget) and one this run shows.
  QWidget* OwnWindow() const { return m_dialog && !m_dialog->parentWidget() ? m_dialog.data() : nullptr; }

  // The blocked window the dialog stays above: the active window when the
  // run began, else the first visible blocked main window or dialog; null
  // when there is none (start-up before the main window).
  QWidget* WindowToKeepAbove() const {
    QWidget* active = QApplication::activeWindow();
    QWidget* first = nullptr;
    for (const QPointer<QWidget>& blocked : m_blocked) {
      if (!blocked || !blocked->isVisible()) continue;
      if (blocked == active) return active;
      const Qt::WindowType type = blocked->windowType();
      if (!first && (type == Qt::Window || type == Qt::Dialog)) first = blocked;
    }
    return first;
  }

  // A parentless dialog is, to the window system, a dialog of the program as
  // a whole, and a click on a blocked window brings that window above it.
  // Made transient for the window it blocks, it stays above that window as
  // a modal dialog does (shown anew when the caller showed it already).
  void KeepAboveBlocked() {
    QWidget* own = OwnWindow();
    QWidget* over = own ? WindowToKeepAbove() : nullptr;
    if (over && make_transient_for(own, over, &m_oldTransientParent)) m_setTransientParent = true;
  }

  void BringDialogForward() { bring_forward(m_dialog); }

  void finish() {
    // The worker posted the end as its last step: the join waits for
    // nothing the GUI thread could hold up.
    m_worker.join();
    qApp->removeEventFilter(this);
    if (m_dialog) m_dialog->hide();
    if (m_setTransientParent && m_dialog && m_dialog->windowHandle())
      m_dialog->windowHandle()->setTransientParent(m_oldTransientParent);
    m_ended = true;
    if (m_done) m_done();
    end_run();
  }

  QPointer<QWidget> m_dialog;
  std::function<void()> m_work;
  std::function<void()> m_done;
  std::vector<QPointer<QWidget>> m_blocked;
  QPointer<QWindow> m_oldTransientParent;
  bool m_setTransientParent = false;
  std::thread m_worker;
  std::exception_ptr m_error;
  bool m_ended = false;
};

bool can_run_beside() { return qobject_cast<QApplication*>(QCoreApplication::instance()) && on_gui_thread(); }

}  // namespace

namespace detail {

void run_work(QWidget* dialog, const std::function<void()>& work) {
  if (!can_run_beside()) {
    work();
    return;
  }
  QEventLoop loop;
  Run run(dialog, work, [&loop] { loop.quit(); });
  if (!run.start()) {
    // No thread to be had: the work runs here, as off the GUI thread, with
    // the windows left as they are; the dialog goes as at a run's end.
    work();
    if (dialog) dialog->hide();
    return;
  }
  // The end may have come before (a nested loop ran it).
  handle_events_until(loop, [&run] { return run.ended(); });
  if (run.error()) std::rethrow_exception(run.error());
}

}  // namespace detail

void start_with_progress(QWidget* dialog, std::function<void()> work, std::function<void()> done) {
  if (!can_run_beside()) {
    work();
    if (done) done();
    return;
  }
  auto* run = new Run(dialog, work, {});
  // The run deletes itself once its end has been handled.
  run->set_done([run, done] {
    run->deleteLater();
    if (run->error()) std::rethrow_exception(run->error());
    if (done) done();
  });
  if (!run->start()) {
    delete run;
    work();
    if (dialog) dialog->hide();
    if (done) done();
  }
}

bool work_running() { return on_gui_thread() && runs().running > 0; }

void after_work(QObject* context, std::function<void()> fn) {
  if (runs().running == 0 || !on_gui_thread()) {
    fn();
    return;
  }
  runs().after.push_back({context, std::move(fn)});
}

bool wait_for_work() {
  if (!on_gui_thread() || runs().running == 0) return true;
  // Here the GUI thread serves a call that another thread waits for (a
  // question a run's work asked): the work cannot end before this call
  // returns, so waiting here would wait for ever.
  if (serving_waiting_thread()) return false;
  QEventLoop loop;
  runs().waiters.push_back(&loop);
  // A later run may start before the loop returns; the wait covers it too.
  handle_events_until(loop, [] { return runs().running == 0; });
  std::erase(runs().waiters, &loop);
  return true;
}

void fail_next_worker_start() { g_fail_next_start = true; }

}  // namespace fd::ui

#include "fd/ui.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>

#include <exception>
#include <mutex>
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

  ~Run() override {
    if (m_worker.joinable()) m_worker.join();
  }

  void start() {
    QWidget* allowed = m_dialog ? m_dialog->window() : nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top != allowed) m_blocked.emplace_back(top);
    qApp->installEventFilter(this);
    if (m_dialog) m_dialog->show();
    ++runs().running;
    m_worker = std::thread([this] {
      try {
        m_work();
      } catch (...) {
        m_error = std::current_exception();
      }
      // The lock orders the work's writes before the GUI thread's reads also
      // for the thread checker, which cannot see the lock inside Qt's queue.
      { std::lock_guard lock(m_ended_lock); }
      QCoreApplication::postEvent(this, new QEvent(work_ended_event()));
    });
  }

  void set_done(std::function<void()> done) { m_done = std::move(done); }
  // Set by finish: the work's exception, if it threw.
  std::exception_ptr error() const { return m_error; }
  bool ended() const { return m_ended; }

 protected:
  bool event(QEvent* e) override {
    if (e->type() != work_ended_event()) return QObject::event(e);
    { std::lock_guard lock(m_ended_lock); }
    finish();
    return true;
  }

  bool eventFilter(QObject* watched, QEvent* e) override {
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
        return true;
      }
    }
    return false;
  }

 private:
  void finish() {
    m_worker.join();
    qApp->removeEventFilter(this);
    if (m_dialog) m_dialog->hide();
    m_ended = true;
    if (m_done) m_done();
    end_run();
  }

  QPointer<QWidget> m_dialog;
  std::function<void()> m_work;
  std::function<void()> m_done;
  std::vector<QPointer<QWidget>> m_blocked;
  std::thread m_worker;
  std::mutex m_ended_lock;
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
  run.start();
  // The quit of the end may come before exec (a nested loop ended first).
  if (!run.ended()) loop.exec();
  if (run.error()) std::rethrow_exception(run.error());
}

}  // namespace detail

void start_with_progress(QWidget* dialog, std::function<void()> work, std::function<void()> done) {
  if (!can_run_beside()) {
    work();
    if (done) done();
    return;
  }
  auto* run = new Run(dialog, std::move(work), {});
  // The run deletes itself once its end has been handled.
  run->set_done([run, done = std::move(done)] {
    run->deleteLater();
    if (run->error()) std::rethrow_exception(run->error());
    if (done) done();
  });
  run->start();
}

bool work_running() { return on_gui_thread() && runs().running > 0; }

void after_work(QObject* context, std::function<void()> fn) {
  if (runs().running == 0 || !on_gui_thread()) {
    fn();
    return;
  }
  runs().after.push_back({context, std::move(fn)});
}

void wait_for_work() {
  if (!on_gui_thread() || runs().running == 0) return;
  QEventLoop loop;
  runs().waiters.push_back(&loop);
  while (runs().running > 0) loop.exec();
  std::erase(runs().waiters, &loop);
}

}  // namespace fd::ui

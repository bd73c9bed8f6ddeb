#include "fd/ui.h"
#include "thread_call.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace fd::ui {

namespace {

// Orders what a posting thread wrote (the event, its receiver, the call)
// before the receiving thread reads it.  Qt's event queue does order them, but
// through a lock inside Qt that the thread checker cannot see.  Every post
// adds to this counter with release order after building what it posts, and
// every reader loads it with acquire order before reading: as the queue hands
// an event over only after its post, the reader sees that post's count or a
// later one, and so everything written before it.  An acquire load costs
// nothing on x86, so receivers may take it for every event they see.
std::atomic<unsigned long> g_posts{0};

// How deep the GUI thread is in calls that other threads wait for (touched
// on the GUI thread only).
int g_serving = 0;


// One call and its waiter.  Shared by the waiting thread and the posted event,
// so whichever lets go last frees it.
struct PendingCall {
  explicit PendingCall(const std::function<void()>& f) : fn(f) {}
  const std::function<void()>& fn;
  std::mutex mutex;
  std::condition_variable finished_cv;
  bool finished = false;

  void finish() {
    std::lock_guard lock(mutex);
    finished = true;
    finished_cv.notify_all();
  }
  void wait() {
    std::unique_lock lock(mutex);
    finished_cv.wait(lock, [this] { return finished; });
  }
};

// The event carrying a call.  Qt deletes it after delivery, or unrun when it
// discards the event, and either way the waiter is woken.
class CallEvent : public QEvent {
 public:
  explicit CallEvent(std::shared_ptr<PendingCall> call)
      : QEvent(event_type()), call_(std::move(call)) {}
  ~CallEvent() override {
    take_published();
    call_->finish();
  }
  void run() { call_->fn(); }

  static QEvent::Type event_type() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
  }

 private:
  std::shared_ptr<PendingCall> call_;
};

// Receives one call event on the thread it was moved to, then deletes itself.
class CallRunner : public QObject {
 public:
  bool event(QEvent* e) override {
    take_published();
    if (e->type() != CallEvent::event_type()) return QObject::event(e);
    const bool counted = on_gui_thread();
    if (counted) ++g_serving;
    struct Uncount {
      bool counted;
      ~Uncount() {
        if (counted) --g_serving;
      }
    } uncount{counted};
    static_cast<CallEvent*>(e)->run();
    deleteLater();
    return true;
  }
};

}  // namespace

void publish() { g_posts.fetch_add(1, std::memory_order_release); }
void take_published() { (void)g_posts.load(std::memory_order_acquire); }

bool serving_waiting_thread() { return on_gui_thread() && g_serving > 0; }

void run_on_thread_of(QObject* context, const std::function<void()>& fn) {
  auto call = std::make_shared<PendingCall>(fn);
  auto* runner = new CallRunner;
  runner->moveToThread(context->thread());
  auto* event = new CallEvent(call);
  publish();
  QCoreApplication::postEvent(runner, event);
  call->wait();
}

bool on_gui_thread() {
  auto* app = QCoreApplication::instance();
  return !app || app->thread() == QThread::currentThread();
}

void run_on_gui_thread(const std::function<void()>& fn) {
  if (on_gui_thread()) {
    fn();
    return;
  }
  run_on_thread_of(QCoreApplication::instance(), fn);
}

}  // namespace fd::ui

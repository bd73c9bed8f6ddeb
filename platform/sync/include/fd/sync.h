// Events and mutexes that threads of one process find by name, and the
// single-instance lock between processes.
//
// A named object lives while a handle (shared_ptr) to it is held anywhere in
// the process; creating a name that is alive hands out the existing object
// (its creator's settings hold) and says so through *existed.  An empty name
// makes a private object.
#pragma once

#include <fd_sync_export.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace fd::sync {

// Wait without a time limit.
inline constexpr std::chrono::milliseconds kInfinite = std::chrono::milliseconds::max();

class FD_SYNC_EXPORT Event {
 public:
  // MANUAL_RESET: a set event stays set (releasing every waiter) until
  // reset; otherwise set releases one waiter and the event resets itself.
  static std::shared_ptr<Event> create(const std::string& name, bool manual_reset,
                                       bool initially_set, bool* existed = nullptr);
  // The living event called NAME, or null.
  static std::shared_ptr<Event> open(const std::string& name);

  void set();
  void reset();
  // True when the event was (or became) set within TIMEOUT.
  bool wait(std::chrono::milliseconds timeout = kInfinite);

  bool manual_reset() const { return m_manual; }
  const std::string& name() const { return m_name; }

  Event(std::string name, bool manual_reset, bool initially_set);

 private:
  std::string m_name;
  bool m_manual;
  bool m_set;
  std::mutex m_mutex;
  std::condition_variable m_cv;
};

// The end signal of the progress displays: the auto-reset event
// "QVBLRVPBEXIT", unsignalled when made.  Every progress display of the
// process holds it while it runs and ends when it sees it set; as setting it
// releases exactly one display, one progress display runs at a time.
inline constexpr const char kProgressExitEvent[] = "QVBLRVPBEXIT";
FD_SYNC_EXPORT std::shared_ptr<Event> progress_exit_event();

class FD_SYNC_EXPORT Mutex {
 public:
  // INITIALLY_OWNED: the creating thread owns a new mutex (not an existing one).
  static std::shared_ptr<Mutex> create(const std::string& name, bool initially_owned,
                                       bool* existed = nullptr);
  static std::shared_ptr<Mutex> open(const std::string& name);

  // The owning thread may lock again; each lock needs an unlock.
  bool lock(std::chrono::milliseconds timeout = kInfinite);
  // False when the calling thread does not own the mutex.
  bool unlock();

  const std::string& name() const { return m_name; }

  explicit Mutex(std::string name);

 private:
  std::string m_name;
  std::mutex m_mutex;
  std::condition_variable m_cv;
  std::thread::id m_owner;
  unsigned m_count = 0;
};

// A lock held by at most one process of the user at a time: an flock on
// "<runtime folder>/<name>.lock".  The system drops it when the holder ends,
// however it ends.
class FD_SYNC_EXPORT InstanceLock {
 public:
  InstanceLock() = default;
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // True when this object now holds the lock NAME; false when another holder
  // has it or the lock cannot be taken (error() then says why).
  bool acquire(const std::string& name);
  void release();
  bool held() const { return m_fd >= 0; }
  // Why the last acquire failed: empty when it succeeded or another holder
  // has the lock; otherwise the cause (the runtime folder refused, the lock
  // file not opened or not locked).
  const std::string& error() const { return m_error; }

 private:
  int m_fd = -1;
  std::string m_error;
};

}  // namespace fd::sync

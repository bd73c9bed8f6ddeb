/*
 * Finds events and mutexes by name within the process. Each kind has one table of weak pointers:
 * it leads to a living object but does not keep it alive, which the callers' shared pointers do.
 * The table's lock covers only creating and opening; waiting and signalling use the object's own
 * mutex and condition variable.
 */
#include "fd/sync.h"

#include <map>

namespace fd::sync {
namespace {

// The process-wide table of one kind of named object.
template <class T>
class Table {
 public:
  // MAKE runs under the table's lock, so two threads creating the same name get one object. It
  // must not use the same table, as the lock is not recursive. Unnamed objects are never stored.
  template <class Make>
  std::shared_ptr<T> create(const std::string& name, bool* existed, Make make) {
    if (name.empty()) {
      if (existed) *existed = false;
      return make();
    }
    std::lock_guard<std::mutex> guard(m_mutex);
    if (auto alive = m_objects[name].lock()) {
      if (existed) *existed = true;
      return alive;
    }
    auto made = make();
    m_objects[name] = made;
    if (existed) *existed = false;
    // MADE still holds the new object, so its entry survives the sweep; only names whose objects
    // have died go.
    prune();
    return made;
  }

  std::shared_ptr<T> open(const std::string& name) {
    std::lock_guard<std::mutex> guard(m_mutex);
    auto it = m_objects.find(name);
    return it == m_objects.end() ? nullptr : it->second.lock();
  }

 private:
  // The caller holds m_mutex.
  void prune() {
    for (auto it = m_objects.begin(); it != m_objects.end();)
      it = it->second.expired() ? m_objects.erase(it) : std::next(it);
  }

  std::mutex m_mutex;
  std::map<std::string, std::weak_ptr<T>> m_objects;
};

Table<Event>& events() {
  static Table<Event> table;
  return table;
}

Table<Mutex>& mutexes() {
  static Table<Mutex> table;
  return table;
}

template <class Cv, class Lock, class Pred>
bool wait_for(Cv& cv, Lock& lock, std::chrono::milliseconds timeout, Pred pred) {
  // Passing milliseconds::max() to a timed wait would overflow when added to the clock's current
  // time, so no limit means an untimed wait.
  if (timeout == kInfinite) {
    cv.wait(lock, pred);
    return true;
  }
  return cv.wait_for(lock, timeout, pred);
}

}  // namespace

Event::Event(std::string name, bool manual_reset, bool initially_set)
    : m_name(std::move(name)), m_manual(manual_reset), m_set(initially_set) {}

std::shared_ptr<Event> Event::create(const std::string& name, bool manual_reset,
                                     bool initially_set, bool* existed) {
  return events().create(name, existed, [&] {
    return std::make_shared<Event>(name, manual_reset, initially_set);
  });
}

std::shared_ptr<Event> Event::open(const std::string& name) { return events().open(name); }

std::shared_ptr<Event> progress_exit_event() {
  return Event::create(kProgressExitEvent, false, false);
}

// The signal is a flag, not a count: with no waiter it stays for the next wait, and two sets
// before that wait release an auto-reset event only once.
void Event::set() {
  std::lock_guard<std::mutex> guard(m_mutex);
  m_set = true;
  if (m_manual) m_cv.notify_all();
  else m_cv.notify_one();
}

void Event::reset() {
  std::lock_guard<std::mutex> guard(m_mutex);
  m_set = false;
}

bool Event::wait(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(m_mutex);
  if (!wait_for(m_cv, lock, timeout, [this] { return m_set; })) return false;
  if (!m_manual) m_set = false;  // this waiter takes the signal
  return true;
}

Mutex::Mutex(std::string name) : m_name(std::move(name)) {}

std::shared_ptr<Mutex> Mutex::create(const std::string& name, bool initially_owned, bool* existed) {
  // A local flag, because EXISTED may be null and the ownership step needs the answer anyway.
  bool found = false;
  auto m = mutexes().create(name, &found, [&] { return std::make_shared<Mutex>(name); });
  if (!found && initially_owned) m->lock();
  if (existed) *existed = found;
  return m;
}

std::shared_ptr<Mutex> Mutex::open(const std::string& name) { return mutexes().open(name); }

bool Mutex::lock(std::chrono::milliseconds timeout) {
  auto me = std::this_thread::get_id();
  std::unique_lock<std::mutex> lock(m_mutex);
  // Checked before waiting, or the owner would wait for itself.
  if (m_count > 0 && m_owner == me) {
    ++m_count;
    return true;
  }
  if (!wait_for(m_cv, lock, timeout, [this] { return m_count == 0; })) return false;
  m_owner = me;
  m_count = 1;
  return true;
}

bool Mutex::unlock() {
  std::lock_guard<std::mutex> guard(m_mutex);
  if (m_count == 0 || m_owner != std::this_thread::get_id()) return false;
  // After two locks the first unlock leaves the count at 1 and the mutex held; the second reaches
  // 0 and wakes one waiter.
  if (--m_count == 0) {
    m_owner = std::thread::id();
    m_cv.notify_one();
  }
  return true;
}

}  // namespace fd::sync

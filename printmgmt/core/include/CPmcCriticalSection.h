// A critical section that lives and dies with the object that owns it.
// The thread that holds it may enter it again (each enter needs a leave).
// lock/unlock let std::lock_guard and std::unique_lock hold it.
#pragma once

#include <pmccore_export.h>

#include <mutex>

class PMCCORE_EXPORT CPmcCriticalSection {
 public:
  CPmcCriticalSection();
  ~CPmcCriticalSection();
  CPmcCriticalSection(const CPmcCriticalSection&) = delete;
  CPmcCriticalSection& operator=(const CPmcCriticalSection&) = delete;

  void enter();
  bool try_enter();
  void leave();

  void lock() { enter(); }
  bool try_lock() { return try_enter(); }
  void unlock() { leave(); }

 private:
  std::recursive_mutex m_mutex;
};

// Many readers or one writer.  A writer waits until the readers are gone.
// Not re-entrant: a thread that holds the write lock must not take it again.
#pragma once

#include <pmccore_export.h>

#include <shared_mutex>

class PMCCORE_EXPORT CPmcReadWriteLock {
 public:
  CPmcReadWriteLock();
  ~CPmcReadWriteLock();
  CPmcReadWriteLock(const CPmcReadWriteLock&) = delete;
  CPmcReadWriteLock& operator=(const CPmcReadWriteLock&) = delete;

  void read_lock();
  void read_unlock();
  void write_lock();
  void write_unlock();

 private:
  std::shared_mutex m_mutex;
};

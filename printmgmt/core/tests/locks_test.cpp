/*
 * Runs threads against both locks to show who may hold them together. Atomic counts reveal a
 * reader and a writer inside at once, while the critical-section test steps one thread against
 * another through flags, so that its checks are made in a known lock state.
 */
#include "CPmcCriticalSection.h"
#include "CPmcReadWriteLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

TEST(CPmcReadWriteLock, ReadersShareWritersExclude) {
  CPmcReadWriteLock lock;
  std::atomic<int> readers{0}, max_readers{0}, writers{0};
  std::atomic<bool> overlap{false};
  long counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 2000; ++i) {
        // Each thread writes in 500 of its 2000 rounds, so 8 threads make 4000 writes in all.
        if ((t + i) % 4 == 0) {
          lock.write_lock();
          if (writers.fetch_add(1) != 0 || readers.load() != 0) overlap = true;
          // A plain long on purpose of the test: the write lock alone protects it, and a lost
          // increment shows in the total.
          ++counter;
          writers.fetch_sub(1);
          lock.write_unlock();
        } else {
          lock.read_lock();
          int r = readers.fetch_add(1) + 1;
          if (writers.load() != 0) overlap = true;
          int m = max_readers.load();
          while (r > m && !max_readers.compare_exchange_weak(m, r)) {}
          // Counted down before the unlock; afterwards a writer could enter and still see this
          // reader.
          readers.fetch_sub(1);
          lock.read_unlock();
        }
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_FALSE(overlap);
  EXPECT_EQ(counter, 8 * 2000 / 4);

  // Two readers hold the lock together.
  lock.read_lock();
  std::thread other([&] {
    lock.read_lock();
    lock.read_unlock();
  });
  other.join();  // would hang if readers excluded each other
  lock.read_unlock();
}

TEST(CPmcCriticalSection, OwnerMayEnterAgainOthersWait) {
  CPmcCriticalSection cs;
  cs.enter();
  cs.enter();  // re-entrant for the owning thread
  std::atomic<bool> other_got_it{false};
  std::atomic<bool> other_tried{false};
  std::thread other([&] {
    const bool got = cs.try_enter();
    EXPECT_FALSE(got);
    if (got) cs.leave();
    other_tried = true;
    cs.enter();
    other_got_it = true;
    cs.leave();
  });
  // The other thread must have tried while the lock was held, however late
  // it was scheduled.
  while (!other_tried) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(other_got_it);
  cs.leave();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(other_got_it);  // still held once
  cs.leave();
  other.join();
  EXPECT_TRUE(other_got_it);
  // std::lock_guard calls lock() and unlock(), so the class must offer these names too.
  std::lock_guard<CPmcCriticalSection> guard(cs);
}

}  // namespace

// The device side's clocks.
#include "pmdClock.h"

#include <thread>

// Gives the device code a clock it can read and sleep on, either the real one or a manual one
// whose time moves only through sleep_ms and advance, so waits finish at once.
long long CPmdSystemClock::now_ms() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void CPmdSystemClock::sleep_ms(long long milliseconds) {
  if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

IPmdClock& pmd_system_clock() {
  static CPmdSystemClock clock;
  return clock;
}

long long CPmdManualClock::now_ms() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_now;
}

// A request of zero or less still counts as a sleep: after 0 and 50 the count is 2 and the total
// 50.
void CPmdManualClock::sleep_ms(long long milliseconds) {
  std::lock_guard<std::mutex> g(m_lock);
  if (milliseconds > 0) {
    m_now += milliseconds;
    m_slept += milliseconds;
  }
  ++m_sleeps;
}

void CPmdManualClock::advance(long long milliseconds) {
  std::lock_guard<std::mutex> g(m_lock);
  m_now += milliseconds;
}

long long CPmdManualClock::total_slept_ms() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_slept;
}

int CPmdManualClock::sleep_count() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_sleeps;
}

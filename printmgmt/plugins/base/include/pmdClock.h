// The one clock and sleeper of the device side.  Every wait of a device
// (restart waits, probe intervals, time limits) reads the time and sleeps
// through an IPmdClock, so that a test can hand a device a clock whose sleep
// only moves its time on: a 180 s limit then passes in milliseconds.
#pragma once

#include <pmdbase_export.h>

#include <chrono>
#include <mutex>

class PMDBASE_EXPORT IPmdClock {
 public:
  // Milliseconds on a steady scale (only differences mean anything).
  virtual long long now_ms() const = 0;
  virtual void sleep_ms(long long milliseconds) = 0;

 protected:
  virtual ~IPmdClock() = default;
};

// The real steady clock; pmd_system_clock() gives the process's one instance.
class PMDBASE_EXPORT CPmdSystemClock final : public IPmdClock {
 public:
  long long now_ms() const override;
  void sleep_ms(long long milliseconds) override;
};
PMDBASE_EXPORT IPmdClock& pmd_system_clock();

// A clock for tests: time moves only when someone sleeps (or advance is
// called); sleeps are counted.
class PMDBASE_EXPORT CPmdManualClock final : public IPmdClock {
 public:
  long long now_ms() const override;
  void sleep_ms(long long milliseconds) override;
  void advance(long long milliseconds);
  long long total_slept_ms() const;
  int sleep_count() const;

 private:
  mutable std::mutex m_lock;
  long long m_now = 0;
  long long m_slept = 0;
  int m_sleeps = 0;
};

// What the three toolkit objects share: the journal records and the
// reference count.
#pragma once

#include "NSoapToolKit.h"
#include "pmcJournal.h"

#include <chrono>

namespace NSoapToolKit::detail {

inline constexpr const char kCategory[] = "SoapToolKit";

class OpLog {
 public:
  explicit OpLog(const char* name) : name_(name), start_(std::chrono::steady_clock::now()) {
    pmc_log_write(kCategory, NPmcJournal::LOG_TRACE, "[%s] begin", name_);
  }
  ~OpLog() {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_);
    pmc_log_write(kCategory, NPmcJournal::LOG_TRACE, "[%s] end, time = %d msec", name_, static_cast<int>(ms.count()));
  }
  OpLog(const OpLog&) = delete;
  OpLog& operator=(const OpLog&) = delete;

 private:
  const char* name_;
  std::chrono::steady_clock::time_point start_;
};

// Logs at level 1 and throws CSoapError(code, status).
[[noreturn]] void fail(long code, long status, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Count - 1; destroys the object at 0; logs TEXT when the count drops below 0.
template <class T>
long release(T* self, long& count, const char* text) {
  long now = --count;
  if (now == 0) {
    self->destroy();
  } else if (now < 0) {
    pmc_log_write(kCategory, NPmcJournal::LOG_WARNING, "%s", text);
  }
  return now;
}

}  // namespace NSoapToolKit::detail

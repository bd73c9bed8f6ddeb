// "[name] begin" / "[name] end, time = N msec" records around every public
// operation of the HTTP client.
#pragma once

#include "pmcJournal.h"

#include <chrono>

namespace NHttp::detail {

class OpLog {
 public:
  explicit OpLog(const char* name) : name_(name), start_(std::chrono::steady_clock::now()) {
    pmc_log_write("http", NPmcJournal::LOG_TRACE, "[%s] begin", name_);
  }
  ~OpLog() {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_);
    pmc_log_write("http", NPmcJournal::LOG_TRACE, "[%s] end, time = %d msec", name_, static_cast<int>(ms.count()));
  }
  OpLog(const OpLog&) = delete;
  OpLog& operator=(const OpLog&) = delete;

 private:
  const char* name_;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace NHttp::detail

/*
 * Sizes transfer chunks, feeds a request body from a file one chunk at a time, and turns byte
 * counts into callbacks at fixed intervals.
 */
#include "body.h"

#include "NHttpResult.h"
#include "pmcJournal.h"

#include <cerrno>

namespace NHttp::detail {

unsigned long chunk_size(unsigned long interval, HttpProgressCallback callback) {
  if (!callback || interval == 0) return 10240;
  return interval < 1024000 ? interval : 1024000;
}

// Only rewinds: have_ stays 0, so current_data() is null until advance() reads the first chunk.
long FileBody::reset() {
  have_ = 0;
  if (std::fseek(file_, 0, SEEK_SET) != 0) return NHttpResult::from_errno(errno, true);
  return 0;
}

long FileBody::advance(std::size_t) {
  have_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
  if (have_ == 0 && std::ferror(file_)) {
    int e = errno;
    pmc_log_write("http", NPmcJournal::LOG_ERROR, "failed to read[%s](errno = %d)", name_.c_str(), e);
    return NHttpResult::from_errno(e, true);
  }
  return 0;
}

long IntervalProgress::report(unsigned long n) {
  if (!cb_) return 0;
  if (n == 0) {
    bool answer = true;
    if (count_ > 0) {
      answer = cb_(user_, total_, count_);
      count_ = 0;
      if (!answer && strict_end_) return -750;
    }
    cb_(user_, total_, 0);
    return 0;
  }
  count_ += n;
  // With an interval of 100, a report of 250 calls back twice and keeps 50 for the final
  // report(0).
  while (interval_ && count_ >= interval_) {
    count_ -= interval_;
    if (!cb_(user_, total_, interval_)) return -750;
  }
  return 0;
}

}  // namespace NHttp::detail

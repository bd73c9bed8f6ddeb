// Small strategy objects of one send: where the request body comes from and
// how progress is reported.
#pragma once

#include "NHttp.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace NHttp::detail {

// Chunk size of uploads and downloads: the interval (at most 1024000) when a
// callback is given, else 10240.
unsigned long chunk_size(unsigned long interval, HttpProgressCallback callback);

class BodySource {
 public:
  virtual ~BodySource() = default;
  virtual long reset() = 0;
  virtual uint64_t total_length() const = 0;
  // Moves on by N bytes (a file source reads its next chunk instead).
  virtual long advance(std::size_t n) = 0;
  virtual const char* current_data() const = 0;
  virtual std::size_t current_length() const = 0;
  // The whole body when it sits in memory (handed over in one piece when
  // nobody watches the progress); null otherwise.
  virtual const char* whole_data() const { return nullptr; }
};

class MemoryBody final : public BodySource {
 public:
  MemoryBody(const void* data, std::size_t size, std::size_t chunk)
      : data_(static_cast<const char*>(data)), total_(size), chunk_(chunk) {}
  long reset() override {
    left_ = total_;
    offset_ = 0;
    return 0;
  }
  uint64_t total_length() const override { return total_; }
  long advance(std::size_t n) override {
    if (n > left_) n = left_;
    left_ -= n;
    offset_ += n;
    return 0;
  }
  const char* current_data() const override { return left_ ? data_ + offset_ : nullptr; }
  std::size_t current_length() const override { return left_ < chunk_ ? left_ : chunk_; }
  const char* whole_data() const override { return data_; }

 private:
  const char* data_;
  std::size_t total_, chunk_, left_ = 0, offset_ = 0;
};

class FileBody final : public BodySource {
 public:
  FileBody(std::FILE* file, std::string name, std::size_t chunk, uint64_t size)
      : file_(file), name_(std::move(name)), buffer_(chunk), size_(size) {}
  long reset() override;
  uint64_t total_length() const override { return size_; }
  long advance(std::size_t n) override;
  const char* current_data() const override { return have_ ? buffer_.data() : nullptr; }
  std::size_t current_length() const override { return have_; }

 private:
  std::FILE* file_;
  std::string name_;
  std::vector<char> buffer_;
  uint64_t size_;
  std::size_t have_ = 0;
};

class ProgressReporter {
 public:
  virtual ~ProgressReporter() = default;
  // 0, or -750 when the callback asked to stop.
  virtual long report(unsigned long n) = 0;
  // True when no callback listens.
  virtual bool silent() const = 0;
};

class NoProgress final : public ProgressReporter {
 public:
  long report(unsigned long) override { return 0; }
  bool silent() const override { return true; }
};

// Calls back for every chunk with (user, total, n); a false answer for n > 0
// stops the transfer.
class PerChunkProgress final : public ProgressReporter {
 public:
  PerChunkProgress(HttpProgressCallback cb, long user, unsigned long total)
      : cb_(cb), user_(user), total_(total) {}
  long report(unsigned long n) override {
    if (!cb_) return 0;
    bool go_on = cb_(user_, total_, n);
    return (!go_on && n > 0) ? -750 : 0;
  }
  bool silent() const override { return cb_ == nullptr; }

 private:
  HttpProgressCallback cb_;
  long user_;
  unsigned long total_;
};

// Counts bytes and calls back whenever the count reaches the interval.  At
// the end (report of 0) a remainder is reported and then 0.  STRICT_END: a
// false answer to the remainder stops (-750) and suppresses the final 0;
// otherwise that answer is ignored.
class IntervalProgress final : public ProgressReporter {
 public:
  IntervalProgress(HttpProgressCallback cb, long user, unsigned long total,
                   unsigned long interval, bool strict_end)
      : cb_(cb), user_(user), total_(total), interval_(interval), strict_end_(strict_end) {}
  long report(unsigned long n) override;
  bool silent() const override { return cb_ == nullptr; }

 private:
  HttpProgressCallback cb_;
  long user_;
  unsigned long total_, interval_, count_ = 0;
  bool strict_end_;
};

}  // namespace NHttp::detail

// One log file of the process: its settings, its level filter and the open
// file.  Sinks live as long as the process (they are never freed), so a
// pointer to one stays valid in every thread's cache.
#pragma once

#include "fd/log/settings.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <cstddef>

namespace fd::log::detail {

// Monotonic clock in nanoseconds, coarse and cheap (a vDSO read).
std::int64_t coarse_now_ns();
// Current check interval in nanoseconds.
std::int64_t check_interval_ns();

class Sink {
 public:
  Sink(std::string name, std::shared_ptr<SettingsSource> source);
  Sink(const Sink&) = delete;
  Sink& operator=(const Sink&) = delete;

  const std::string& name() const { return name_; }

  // True when a record of LEVEL would be written.  Cheap: the settings are
  // re-checked at most once per check interval.
  bool enabled(unsigned level) {
    refresh_if_due();
    return (levels_.load(std::memory_order_relaxed) & level) != 0;
  }

  // Appends one finished line (with its newline), or, when COLLECT is set,
  // adds it to the records collected for the next write (written at once
  // when they reach kCollectBytes).  Never throws, never blocks on a file
  // that cannot be written: the records are dropped.
  void append(std::string_view line, bool collect = false);
  // Writes the collected records.
  void flush();

  static constexpr std::size_t kCollectBytes = 64 * 1024;

  void bind(std::shared_ptr<SettingsSource> source);

 private:
  void refresh_if_due();
  void refresh();
  bool open_locked(std::int64_t now);
  void close_locked();
  void roll_over_locked(std::int64_t now);
  void check_file_locked(std::int64_t now);
  // Appends DATA (whole records) to the file, rolling over between records
  // where the maximum size asks for it.
  void write_locked(std::string_view data);
  bool write_all_locked(std::string_view data, std::int64_t now);

  const std::string name_;
  std::atomic<unsigned> levels_{0};
  std::atomic<std::uint64_t> max_bytes_{0};
  std::atomic<std::int64_t> next_check_ns_{0};

  std::mutex source_mutex_;  // guards source_ and version_
  std::shared_ptr<SettingsSource> source_;
  std::uint64_t version_ = 0;
  bool have_version_ = false;

  std::mutex file_mutex_;  // guards everything below
  std::string path_;
  int fd_ = -1;
  std::uint64_t size_ = 0;
  std::int64_t retry_open_ns_ = 0;   // after a failed open, wait until then
  std::int64_t next_file_check_ns_ = 0;
  std::string collected_;           // whole records not yet written
  unsigned collected_generation_ = 0;  // process generation (fork) they belong to
};

// Bumped in the child after a fork: records collected by the parent are the
// parent's to write.
unsigned fork_generation();

// Asks the background writer to write the collected records within about
// 100 ms (starting it when needed).
void schedule_flush();

// Writes the collected records of every log file.
void flush_all();

}  // namespace fd::log::detail

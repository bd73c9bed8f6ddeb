#include "sink.h"

#include "fd/paths.h"

#include <fcntl.h>
#include <pthread.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace fd::log::detail {
namespace {

std::atomic<std::int64_t> g_check_interval_ns{1'000'000'000};

// A file that could not be opened is tried again after this long, so a
// broken log folder costs a failed open() once a second, not per record.
constexpr std::int64_t kRetryOpenNs = 1'000'000'000;

std::atomic<unsigned> g_fork_generation{0};

[[maybe_unused]] const int g_fork_handler =
    ::pthread_atfork(nullptr, nullptr, [] { g_fork_generation.fetch_add(1, std::memory_order_relaxed); });

}  // namespace

unsigned fork_generation() { return g_fork_generation.load(std::memory_order_relaxed); }

std::int64_t coarse_now_ns() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

std::int64_t check_interval_ns() { return g_check_interval_ns.load(std::memory_order_relaxed); }

}  // namespace fd::log::detail

namespace fd::log {
void set_check_interval(std::chrono::milliseconds interval) {
  std::int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(interval).count();
  detail::g_check_interval_ns.store(ns < 0 ? 0 : ns, std::memory_order_relaxed);
}
}  // namespace fd::log

namespace fd::log::detail {

Sink::Sink(std::string name, std::shared_ptr<SettingsSource> source) : name_(std::move(name)) {
  bind(std::move(source));
}

void Sink::bind(std::shared_ptr<SettingsSource> source) {
  {
    std::lock_guard<std::mutex> lock(source_mutex_);
    source_ = std::move(source);
    have_version_ = false;
  }
  refresh();
}

void Sink::refresh_if_due() {
  std::int64_t due = next_check_ns_.load(std::memory_order_relaxed);
  std::int64_t now = coarse_now_ns();
  if (now < due) return;
  // One thread wins the check; the others go on with the settings they have.
  if (!next_check_ns_.compare_exchange_strong(due, now + check_interval_ns(),
                                              std::memory_order_relaxed))
    return;
  refresh();
}

void Sink::refresh() {
  std::lock_guard<std::mutex> lock(source_mutex_);
  Settings settings;
  if (source_) {
    try {
      // Token first, then the values: a change in between shows up as a new
      // token at the next check.
      std::uint64_t version = source_->version();
      if (have_version_ && version == version_) return;
      settings = source_->read();
      version_ = version;
      have_version_ = true;
    } catch (...) {
      return;  // keep the settings we have
    }
  }
  max_bytes_.store(settings.max_bytes, std::memory_order_relaxed);
  levels_.store(settings.max_bytes == 0 ? 0u : settings.levels, std::memory_order_relaxed);
}

void Sink::append(std::string_view line, bool collect) {
  bool schedule = false;
  {
    std::lock_guard<std::mutex> lock(file_mutex_);
    const unsigned generation = fork_generation();
    if (collected_generation_ != generation) {
      collected_.clear();  // the parent's, copied by a fork
      collected_generation_ = generation;
    }
    if (collected_.empty() && !collect) {
      write_locked(line);
      return;
    }
    schedule = collected_.empty();
    collected_.append(line);
    if (collect && collected_.size() < kCollectBytes) {
      if (schedule && collected_.capacity() < kCollectBytes) collected_.reserve(kCollectBytes);
    } else {
      write_locked(collected_);
      collected_.clear();
      if (collected_.capacity() > 4 * kCollectBytes) std::string().swap(collected_);
      schedule = false;
    }
  }
  if (schedule) schedule_flush();
}

void Sink::flush() {
  std::lock_guard<std::mutex> lock(file_mutex_);
  if (collected_.empty()) return;
  if (collected_generation_ == fork_generation()) write_locked(collected_);
  collected_.clear();
}

void Sink::write_locked(std::string_view data) {
  std::int64_t now = coarse_now_ns();
  if (fd_ < 0 && !open_locked(now)) return;
  check_file_locked(now);
  if (fd_ < 0) return;
  const std::uint64_t max = max_bytes_.load(std::memory_order_relaxed);
  if (max == 0) return;
  bool rolled = false;
  while (!data.empty()) {
    std::size_t take = data.size();
    if (size_ + take > max) {
      // As many whole records as still fit; the rest goes to the next file.
      std::size_t room = size_ < max ? static_cast<std::size_t>(max - size_) : 0;
      std::size_t cut = 0;
      if (room > 0) {
        const void* last = ::memrchr(data.data(), '\n', std::min(room, data.size()));
        if (last) cut = static_cast<std::size_t>(static_cast<const char*>(last) - data.data()) + 1;
      }
      if (cut == 0 && size_ > 0 && !rolled) {
        roll_over_locked(now);
        if (fd_ < 0) return;
        rolled = true;
        continue;
      }
      if (cut == 0) {
        // A record longer than a whole file is written alone.
        const void* end = std::memchr(data.data(), '\n', data.size());
        cut = end ? static_cast<std::size_t>(static_cast<const char*>(end) - data.data()) + 1 : data.size();
      }
      take = cut;
    }
    if (!write_all_locked(data.substr(0, take), now)) return;
    data.remove_prefix(take);
    rolled = false;
  }
}

bool Sink::write_all_locked(std::string_view data, std::int64_t now) {
  const char* p = data.data();
  std::size_t left = data.size();
  while (left > 0) {
    ssize_t n = ::write(fd_, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Disk full, I/O error: drop the records and try the file again later.
      close_locked();
      retry_open_ns_ = now + kRetryOpenNs;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
    size_ += static_cast<std::uint64_t>(n);
  }
  return true;
}

bool Sink::open_locked(std::int64_t now) {
  if (now < retry_open_ns_) return false;
  retry_open_ns_ = now + kRetryOpenNs;
  std::string dir = fd::paths::log_dir();
  if (!fd::paths::ensure_dir(dir)) return false;
  path_ = dir + "/" + name_;
  // Non-blocking and no symlinks: a FIFO or a link planted in place of the
  // log must neither stall the caller nor redirect the writes.
  int fd = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW,
                  0600);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  size_ = static_cast<std::uint64_t>(st.st_size);
  retry_open_ns_ = 0;
  next_file_check_ns_ = now + check_interval_ns();
  return true;
}

void Sink::close_locked() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void Sink::roll_over_locked(std::int64_t now) {
  close_locked();
  std::string previous = path_ + ".1";
  if (::rename(path_.c_str(), previous.c_str()) != 0) {
    // Cannot keep a predecessor: start the file afresh rather than let it grow.
    int fd = ::open(path_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd >= 0) ::close(fd);
  }
  retry_open_ns_ = 0;
  open_locked(now);
}

void Sink::check_file_locked(std::int64_t now) {
  if (now < next_file_check_ns_) return;
  next_file_check_ns_ = now + check_interval_ns();
  // Another process sharing this log may have rolled it over or appended to
  // it; follow the file that is at the path now.
  struct stat at_path {}, open_file {};
  if (::stat(path_.c_str(), &at_path) != 0 || ::fstat(fd_, &open_file) != 0 ||
      at_path.st_ino != open_file.st_ino || at_path.st_dev != open_file.st_dev) {
    close_locked();
    retry_open_ns_ = 0;
    open_locked(now);
    return;
  }
  size_ = static_cast<std::uint64_t>(open_file.st_size);
}

}  // namespace fd::log::detail

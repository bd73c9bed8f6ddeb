// The public entry points of the log back end and the table of log files.
#include "fd/log.h"

#include "fd/log/settings.h"
#include "record.h"
#include "sinks.h"

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace fd::log::detail {
namespace {

struct Table {
  std::shared_mutex mutex;
  std::unordered_map<std::string, Sink*> sinks;
};

// Never destroyed: threads may still log while static objects are torn down.
Table& table() {
  static Table* t = new Table;
  return *t;
}

// A log file name is a plain name inside the log folder: no folders, no
// hidden or dot names, no control characters.
std::string safe_name(const std::string& file) {
  std::string name = file.empty() ? std::string("fleetdesk.log") : file;
  for (char& c : name) {
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) c = '_';
  }
  if (name[0] == '.') name[0] = '_';
  return name;
}

constexpr int kCacheSize = 4;

// Texts up to this long are formatted and turned into their line on the
// stack (no allocation per record).
constexpr std::size_t kStackText = 1023;

// Depth of this thread's open batches.
thread_local int t_batch_depth = 0;

// The background writer of collected records: woken when a log file starts
// collecting, it waits the flush delay and writes what every file collected.
std::atomic<std::int64_t> g_flush_delay_ms{100};

struct Flusher {
  std::mutex mutex;
  std::condition_variable wake;
  bool due = false;      // records wait to be written
  bool running = false;  // the thread runs in this process
  bool waiting = false;  // the thread waits out the delay: later records are written with it
};

Flusher& flusher() {
  static Flusher* f = [] {
    auto* made = new Flusher;  // never destroyed: the thread outlives static objects
    // A fork copies neither the thread nor a lock it holds: the child starts
    // a writer of its own when it needs one.
    ::pthread_atfork([] { flusher().mutex.lock(); }, [] { flusher().mutex.unlock(); },
                     [] {
                       Flusher& child = flusher();
                       child.running = false;
                       child.due = false;
                       child.waiting = false;
                       child.mutex.unlock();
                     });
    return made;
  }();
  return *f;
}

void flusher_loop() {
  Flusher& f = flusher();
  std::unique_lock<std::mutex> lock(f.mutex);
  for (;;) {
    f.wake.wait(lock, [&] { return f.due; });
    f.due = false;
    f.waiting = true;
    // Every wake-up re-reads the delay, so a changed delay applies at once.
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
      const auto deadline = start + std::chrono::milliseconds(g_flush_delay_ms.load(std::memory_order_relaxed));
      if (std::chrono::steady_clock::now() >= deadline) break;
      f.wake.wait_until(lock, deadline);
    }
    f.waiting = false;
    lock.unlock();
    flush_all();
    lock.lock();
  }
}

// What is still collected when the process ends normally is written then.
struct FlushAtExit {
  ~FlushAtExit() { flush_all(); }
} g_flush_at_exit;

}  // namespace

void schedule_flush() {
  try {
    Flusher& f = flusher();
    std::lock_guard<std::mutex> lock(f.mutex);
    f.due = true;
    if (!f.running) {
      std::thread(flusher_loop).detach();
      f.running = true;
    }
    // A writer already waiting out the delay writes these records too (or
    // sees them due when it is done): waking it for every batch of records
    // would cost a thread switch each.
    if (!f.waiting) f.wake.notify_one();
  } catch (...) {
    // No writer thread: the end of the batch, flush() and exit still write.
  }
}

void flush_all() {
  try {
    std::vector<Sink*> sinks;
    {
      Table& t = table();
      std::shared_lock<std::shared_mutex> lock(t.mutex);
      sinks.reserve(t.sinks.size());
      for (const auto& entry : t.sinks) sinks.push_back(entry.second);
    }
    for (Sink* sink : sinks) sink->flush();
  } catch (...) {
  }
}

Sink* sink_for(const std::string& file, const SourceFactory& make_source) {
  // Per-thread cache of the last few files: the usual call finds its sink
  // without touching a lock shared with other threads.
  thread_local Sink* cache[kCacheSize] = {};
  thread_local unsigned next_slot = 0;
  for (Sink* s : cache) {
    if (s && s->name() == file) return s;
  }

  std::string name = safe_name(file);
  Table& t = table();
  Sink* sink = nullptr;
  {
    std::shared_lock<std::shared_mutex> lock(t.mutex);
    auto it = t.sinks.find(name);
    if (it != t.sinks.end()) sink = it->second;
  }
  if (!sink) {
    std::unique_lock<std::shared_mutex> lock(t.mutex);
    auto it = t.sinks.find(name);
    if (it != t.sinks.end()) {
      sink = it->second;
    } else {
      auto source = make_source ? make_source() : registry_settings(HKEY_CURRENT_USER, default_settings_key());
      sink = new Sink(name, std::move(source));
      t.sinks.emplace(name, sink);
    }
  }
  cache[next_slot++ % kCacheSize] = sink;
  return sink;
}

void write_record(Sink& sink, unsigned level, std::string_view text) {
  // Error records are written at once, with everything collected before them.
  const bool collect = t_batch_depth > 0 && level != kError;
  // A line of its own per record, on the stack when it fits (any text the
  // printf form formats on the stack does): records are also written from
  // destructors of static and thread objects, after any per-thread buffer
  // is gone.
  constexpr std::size_t kStackLine = record_bound(kStackText);
  if (record_bound(text.size()) <= kStackLine) {
    char buffer[kStackLine];
    LineBuffer line(buffer, sizeof buffer);
    format_record(level, text, line);
    sink.append(line.view(), collect);
    return;
  }
  std::string line;
  format_record(level, text, line);
  sink.append(line, collect);
}

// Formats FORMAT into OUT (ROOM bytes) when its only directives are %s and
// %%, as most of the product's records are (a fixed text with names in
// it), without the printf machinery: the same text vsnprintf makes.  False
// for any other directive and for a text longer than ROOM; ARGS is left as
// it was either way.
bool format_strings(const char* format, va_list args, char* out, std::size_t room, std::size_t& length) {
  for (const char* p = format; (p = std::strchr(p, '%')) != nullptr; p += 2)
    if (p[1] != 's' && p[1] != '%') return false;
  va_list copy;
  va_copy(copy, args);
  std::size_t n = 0;
  bool fits = true;
  for (const char* p = format; *p && fits;) {
    const char* piece = p;
    std::size_t size;
    if (*p != '%') {
      const char* next = std::strchr(p, '%');
      size = next ? static_cast<std::size_t>(next - p) : std::strlen(p);
      p += size;
    } else {
      if (p[1] == 's') {
        piece = va_arg(copy, const char*);
        if (!piece) piece = "(null)";
        size = std::strlen(piece);
      } else {
        size = 1;  // "%%"
      }
      p += 2;
    }
    fits = size <= room - n;
    if (fits) {
      std::memcpy(out + n, piece, size);
      n += size;
    }
  }
  va_end(copy);
  length = n;
  return fits;
}

void vwrite_record(Sink& sink, unsigned level, const char* format, va_list args) {
  if (!format) return;
  char small[kStackText + 1];
  std::size_t length = 0;
  if (format_strings(format, args, small, kStackText, length)) {
    write_record(sink, level, std::string_view(small, length));
    return;
  }
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (n < 0) return;
  if (static_cast<std::size_t>(n) < sizeof small) {
    write_record(sink, level, std::string_view(small, static_cast<std::size_t>(n)));
    return;
  }
  std::string big(static_cast<std::size_t>(n) + 1, '\0');
  std::vsnprintf(big.data(), big.size(), format, args);
  big.resize(static_cast<std::size_t>(n));
  write_record(sink, level, big);
}

}  // namespace fd::log::detail

namespace fd::log {

// Every entry point swallows failures (no memory, say): logging never fails
// its caller.
bool enabled(const std::string& file, unsigned level) {
  try {
    return detail::sink_for(file)->enabled(level);
  } catch (...) {
    return false;
  }
}

void write(const std::string& file, unsigned level, const std::string& text) {
  try {
    detail::Sink* sink = detail::sink_for(file);
    if (sink->enabled(level)) detail::write_record(*sink, level, text);
  } catch (...) {
  }
}

void vwritef(const std::string& file, unsigned level, const char* format, va_list args) {
  try {
    detail::Sink* sink = detail::sink_for(file);
    if (sink->enabled(level)) detail::vwrite_record(*sink, level, format, args);
  } catch (...) {
  }
}

void writef(const std::string& file, unsigned level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  vwritef(file, level, format, args);
  va_end(args);
}

Batch::Batch() { ++detail::t_batch_depth; }

Batch::~Batch() {
  if (--detail::t_batch_depth == 0) detail::flush_all();
}

void flush() { detail::flush_all(); }

void set_flush_delay(std::chrono::milliseconds delay) {
  detail::g_flush_delay_ms.store(delay.count() < 0 ? 0 : delay.count(), std::memory_order_relaxed);
  try {
    detail::Flusher& f = detail::flusher();
    std::lock_guard<std::mutex> lock(f.mutex);
    f.wake.notify_all();
  } catch (...) {
  }
}

void bind_settings(const std::string& file, std::shared_ptr<SettingsSource> source) {
  detail::Sink* sink = detail::sink_for(file, [&] { return source; });
  sink->bind(std::move(source));
}

}  // namespace fd::log

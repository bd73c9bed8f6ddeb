// The public entry points of the log back end and the table of log files.
#include "fd/log.h"

#include "fd/log/settings.h"
#include "record.h"
#include "sinks.h"

#include <cstdio>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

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

}  // namespace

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
  std::string line;
  format_record(level, text, line);
  sink.append(line);
}

void vwrite_record(Sink& sink, unsigned level, const char* format, va_list args) {
  if (!format) return;
  char small[1024];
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

void bind_settings(const std::string& file, std::shared_ptr<SettingsSource> source) {
  detail::Sink* sink = detail::sink_for(file, [&] { return source; });
  sink->bind(std::move(source));
}

}  // namespace fd::log

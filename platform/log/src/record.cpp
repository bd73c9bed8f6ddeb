#include "record.h"

#include "fd/log.h"

#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

namespace fd::log::detail {
namespace {

long thread_id() {
  thread_local long tid = ::syscall(SYS_gettid);
  return tid;
}

const char* level_name(unsigned level) {
  switch (level) {
    case kError: return "ERROR";
    case kWarning: return "WARN";
    case kInfo: return "INFO";
    case kDebug: return "DEBUG";
    case kTrace: return "TRACE";
    default: return nullptr;
  }
}

// Local date and time to the second, formatted once per second per thread:
// localtime_r takes a process-wide lock, which many writers would contend for.
std::string_view seconds_text(time_t seconds) {
  thread_local time_t cached = -1;
  thread_local char text[32];
  if (seconds != cached) {
    struct tm tm {};
    ::localtime_r(&seconds, &tm);
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
    cached = seconds;
  }
  return text;
}

void append_escaped(std::string_view text, std::string& out) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 || c == '\t') {
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", u);
      out += hex;
    }
  }
}

}  // namespace

void format_record(unsigned level, std::string_view text, std::string& out) {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  char head[96];
  const char* name = level_name(level);
  int n;
  if (name) {
    n = std::snprintf(head, sizeof head, "%s.%03ld [%ld] %s ", seconds_text(now.tv_sec).data(),
                      now.tv_nsec / 1'000'000, thread_id(), name);
  } else {
    n = std::snprintf(head, sizeof head, "%s.%03ld [%ld] L%u ", seconds_text(now.tv_sec).data(),
                      now.tv_nsec / 1'000'000, thread_id(), level);
  }
  out.reserve(out.size() + static_cast<std::size_t>(n) + text.size() + 1);
  out.append(head, static_cast<std::size_t>(n));
  append_escaped(text, out);
  out += '\n';
}

}  // namespace fd::log::detail

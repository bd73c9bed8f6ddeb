/*
 * Turns a level and a text into one finished log line, without writing it anywhere. Both
 * format_record() overloads share one template, which joins the time, the thread id, the level
 * name and the escaped text. The time to the second and the thread text are cached per thread, so
 * the usual record needs neither a time zone conversion nor a lock.
 */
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

// Knows single levels only; for another value, such as 3, the null result makes format_into()
// print "L3".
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
  thread_local std::size_t length = 0;
  if (seconds != cached) {
    struct tm tm {};
    ::localtime_r(&seconds, &tm);
    length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
    cached = seconds;
  }
  // The view points into this thread's buffer and holds until a call with another second rewrites
  // it.
  return std::string_view(text, length);
}

// " [tid] " of this thread.
std::string_view thread_text() {
  thread_local char text[32];
  thread_local int length = std::snprintf(text, sizeof text, " [%ld] ", thread_id());
  return std::string_view(text, static_cast<std::size_t>(length));
}

// Taking the byte as unsigned lets UTF-8 bytes from 0x80 up pass unescaped.
bool plain_char(unsigned char u) { return u >= 0x20 || u == '\t'; }

// Copies each run of plain characters in one append and escapes what stops it, so "a\nb\n" loses
// its last break and keeps the inner one as a visible backslash and n.
template <class Out>
void append_escaped(std::string_view text, Out& out) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    const char* run = p;
    while (p < end && plain_char(static_cast<unsigned char>(*p))) ++p;
    out.append(run, static_cast<std::size_t>(p - run));
    if (p == end) break;
    const char c = *p++;
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      char hex[8];
      // The cast prevents sign extension. Byte 0x1B becomes four characters, the worst case that
      // record_bound() allows for.
      std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(c));
      out += hex;
    }
  }
}

template <class Out>
void format_into(unsigned level, std::string_view text, Out& out) {
  // One clock reading supplies seconds and milliseconds, so the two cannot disagree.
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const std::string_view seconds = seconds_text(now.tv_sec);
  const std::string_view thread = thread_text();
  const long millis = now.tv_nsec / 1'000'000;
  char level_text[16];
  const char* name = level_name(level);
  if (!name) {
    std::snprintf(level_text, sizeof level_text, "L%u", level);
    name = level_text;
  }
  // Only a hint for std::string, which can still grow when escapes lengthen the text. LineBuffer
  // ignores it and checks no bounds, so its capacity must be right beforehand.
  out.reserve(out.size() + seconds.size() + 4 + thread.size() + 8 + text.size() + 1);
  out.append(seconds.data(), seconds.size());
  // Keeps leading zeros: 45 ms gives ".045".
  const char fraction[4] = {'.', static_cast<char>('0' + millis / 100), static_cast<char>('0' + millis / 10 % 10),
                            static_cast<char>('0' + millis % 10)};
  out.append(fraction, sizeof fraction);
  out.append(thread.data(), thread.size());
  out += name;
  out += ' ';
  append_escaped(text, out);
  out += '\n';
}

}  // namespace

void format_record(unsigned level, std::string_view text, std::string& out) { format_into(level, text, out); }

void format_record(unsigned level, std::string_view text, LineBuffer& out) { format_into(level, text, out); }

}  // namespace fd::log::detail

// The library's log file and its three formats.
#include "fd/log.h"
#include "TLCoreHelpers.h"
#include "TLLog.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <cstdint>
#include <mutex>
#include <string>
#include <new>
#include <unordered_set>

#include <sys/uio.h>
#include <unistd.h>

namespace TLCoreDebug {
namespace {

struct LogState {
  std::FILE* file = nullptr;
  ELogFormat format = eFormatCSV;
  unsigned long mask = 0xFFFFFFF7UL;  // everything but Result
  unsigned long record = 1;
};

LogState& State() {
  static LogState state;
  return state;
}

const char* LevelText(ESelfTestMessageType level) {
  switch (level) {
    case eLogInfo: return "Info";
    case eLogWarning: return "Warning";
    case eLogError: return "Error";
    case eLogResult: return "Result";
    case eLogNotify: return "Notify";
    default: return "Unknown";
  }
}

// Milliseconds since boot, wrapping at 32 bits like a tick counter.
unsigned int TickCount() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<unsigned int>(static_cast<unsigned long long>(now.tv_sec) * 1000ULL +
                                   static_cast<unsigned long long>(now.tv_nsec) / 1000000ULL);
}

const char* OrEmpty(const char* text) { return text ? text : ""; }

// A CSV field must not break the row: commas and line breaks become blanks.
std::string CsvField(const char* text) {
  std::string out = OrEmpty(text);
  for (char& c : out) {
    if (c == ',' || c == '\n' || c == '\r') c = ' ';
  }
  return out;
}

// Markup characters in a value would break the HTML table or the XML record.
std::string Escaped(const char* text) { return TLCore::EscapeXmlText(OrEmpty(text)); }

// "]]>" would end the CDATA section early: split it across two sections.
std::string CdataSafe(const char* text) {
  std::string out = OrEmpty(text);
  for (std::size_t at = out.find("]]>"); at != std::string::npos;
       at = out.find("]]>", at + 15)) {
    out.replace(at, 3, "]]]]><![CDATA[>");
  }
  return out;
}

void WriteCsv(std::FILE* f, unsigned long record, ESelfTestMessageType level,
              const char* function, const char* file, int line, const char* message) {
  std::fprintf(f, "%lu, %u, %s, %s, %s, %s, %d\n", record, TickCount(), LevelText(level),
               CsvField(message).c_str(), CsvField(function).c_str(), CsvField(file).c_str(),
               line);
}

void WriteHtml(std::FILE* f, unsigned long record, ESelfTestMessageType level,
               const char* function, const char* file, int line, const char* message) {
  const char* row = "<tr bgcolor=#000000>";
  const char* colour = "#FFFFFF";
  switch (level) {
    case eLogInfo: row = "<tr bgcolor=#888888>"; colour = "#000000"; break;
    case eLogWarning: row = "<tr bgcolor=#FFFF00>"; colour = "#FF0000"; break;
    case eLogError: row = "<tr bgcolor=#FF0000>"; colour = "#FFFF00"; break;
    case eLogResult: row = "<tr bgcolor=#00FF00>"; colour = "#0000FF"; break;
    case eLogNotify: row = "<tr bgcolor=#0000FF>"; colour = "#00FF00"; break;
    case eLogSeparator: row = "<tr bgcolor=#555555>"; colour = "#000000"; break;
  }
  std::string text = Escaped(message);
  if (level == eLogSeparator) {
    std::fprintf(f, "%s<td colspan=7>%s</td></tr>\n", row, text.c_str());
    return;
  }
  const std::string cells[7] = {std::to_string(record), LevelText(level),
                                std::to_string(TickCount()), text, Escaped(function),
                                Escaped(file), std::to_string(line)};
  std::fputs(row, f);
  for (const std::string& cell : cells) {
    std::fprintf(f, "<td><font color=%s>%s</font></td>", colour, cell.c_str());
  }
  std::fputs("</tr>\n", f);
}

void WriteXml(std::FILE* f, ESelfTestMessageType level, const char* function, const char* file,
              int line, const char* message) {
  std::string when = TLCore::TimeToString(std::time(nullptr));
  std::fprintf(f, "<ostrel:event date=\"%s\">\n", when.c_str());
  std::fprintf(f,
               "<log4j:event function=\"%s\" timestamp=\"%u\" level=\"%s\" file=\"%s\" "
               "line=\"%d\">\n",
               Escaped(function).c_str(), TickCount(), LevelText(level), Escaped(file).c_str(),
               line);
  std::fprintf(f, "<log4j:message><![CDATA[%s]]></log4j:message>\n", CdataSafe(message).c_str());
  std::fputs("</log4j:event>\n</ostrel:event>\n\n", f);
}

}  // namespace

bool IsLogged(ESelfTestMessageType level) {
  const LogState& s = State();
  return s.file != nullptr && (static_cast<unsigned long>(level) & s.mask) != 0;
}

void LogTrace(ESelfTestMessageType level, const char* function, const char* file, int line,
              const char* message) {
  LogState& s = State();
  if (!IsLogged(level)) return;
  switch (s.format) {
    case eFormatCSV: WriteCsv(s.file, s.record, level, function, file, line, message); break;
    case eFormatHTML: WriteHtml(s.file, s.record, level, function, file, line, message); break;
    case eFormatXML: WriteXml(s.file, level, function, file, line, message); break;
  }
  std::fflush(s.file);
  ++s.record;
}

// The debugger line: a trace record in the product log, never the
// terminal of whoever runs the program.
// Nothing is formatted while trace records are filtered out.
void Trace(const char* format, ...) {
  static const std::string kFile = "TLCore.log";
  if (!fd::log::enabled(kFile, fd::log::kTrace)) return;
  char buffer[1024] = "";
  if (format) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
  }
  fd::log::write(kFile, fd::log::kTrace, buffer);
}

bool OpenLogFile(const char* path) {
  CloseLogFile();
  if (!path) return false;
  LogState& s = State();
  s.file = std::fopen(path, "w");
  if (!s.file) return false;
  if (s.format == eFormatCSV) {
    std::fputs("No, Time, Level, Msg, Func, File, Line\n", s.file);
  } else if (s.format == eFormatHTML) {
    std::fputs(
        "<html>\n<head>\n<title>TLCore Log</title>\n</head>\n<body>\n"
        "<table border=1 cellpadding=2 cellspacing=5 bgcolor=black>\n"
        "<tr textcolor=black bgcolor=white><td>No.</td><td>Level</td><td>Time</td>"
        "<td>Message</td><td>Func</td><td>File</td><td>Line</td></tr>\n",
        s.file);
  }
  std::fflush(s.file);
  return true;
}

void CloseLogFile() {
  LogState& s = State();
  if (!s.file) return;
  if (s.format == eFormatHTML) std::fputs("</table></body></html>\n", s.file);
  std::fclose(s.file);
  s.file = nullptr;
}

void SetOutputType(unsigned long mask) { State().mask = mask; }

void SetOutputFormat(ELogFormat format) {
  if (!State().file) State().format = format;
}

const char* FormatString(const char* format, ...) {
  static char buffer[1024];
  buffer[0] = '\0';
  if (!format) return buffer;
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

const char* ToAscii(int value) {
  static char buffer[33];
  std::snprintf(buffer, sizeof buffer, "%d", value);
  return buffer;
}

namespace {

// Pages already found readable.  The check guards nearly every step of a
// read, and asking the kernel costs two system calls each time, which made
// the checks most of the time a large document takes to read; a page found
// readable is remembered (a bounded set, emptied when full).
struct ReadablePages {
  std::mutex mutex;
  std::unordered_set<std::uintptr_t> pages;
  bool closed = false;  // the library is unloading: nothing more is kept
};

ReadablePages& Pages() {
  // Used until the process ends (checks run while other statics unload), so
  // never destroyed; kept in the library's own storage, and emptied by the
  // unload, so that no memory of it is lost with the library.
  alignas(ReadablePages) static unsigned char storage[sizeof(ReadablePages)];
  static ReadablePages* pages = new (storage) ReadablePages;
  return *pages;
}

std::uintptr_t PageSize() {
  static const std::uintptr_t size = [] {
    long value = sysconf(_SC_PAGESIZE);
    return value > 0 ? static_cast<std::uintptr_t>(value) : std::uintptr_t{4096};
  }();
  return size;
}

// Asks the kernel to copy SIZE bytes at AT: it fails cleanly on unmapped
// memory.
bool KernelCanRead(std::uintptr_t at, std::uintptr_t size) {
  char sink[256];
  while (size > 0) {
    std::uintptr_t chunk = size < sizeof sink ? size : sizeof sink;
    iovec local{sink, chunk};
    iovec remote{reinterpret_cast<void*>(at), chunk};
    ssize_t got = process_vm_readv(getpid(), &local, 1, &remote, 1, 0);
    // Where the kernel refuses the call itself, a non-null block is all we
    // can vouch for.
    if (got < 0 && (errno == EPERM || errno == ENOSYS)) return true;
    if (got != static_cast<ssize_t>(chunk)) return false;
    at += chunk;
    size -= chunk;
  }
  return true;
}

}  // namespace

void ForgetReadablePages() {
  ReadablePages& cache = Pages();
  std::lock_guard<std::mutex> lock(cache.mutex);
  std::unordered_set<std::uintptr_t>().swap(cache.pages);
  // Statics destroyed after the unload step still check their objects: they
  // ask the kernel each time.
  cache.closed = true;
}

bool IsValidAddress(const void* block, unsigned int size) {
  if (!block) return false;
  if (size == 0) return true;
  std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(block);
  std::uintptr_t end = begin + size;
  if (end < begin) return false;  // wraps around the address space
  std::uintptr_t pageSize = PageSize();
  ReadablePages& cache = Pages();
  // The pages this thread found readable lately, each in the slot of its
  // number modulo the table's size: the objects of a model are checked one
  // after another and lie in a few pages at a time (an item, its attribute
  // objects and their values), and those answers need neither the lock nor
  // the set.
  constexpr std::uintptr_t kRecentPages = 64;
  thread_local std::uintptr_t recentPages[kRecentPages] = {};
  std::uintptr_t* recent = recentPages;
  for (std::uintptr_t page = begin / pageSize; page <= (end - 1) / pageSize; ++page) {
    std::uintptr_t& lastPage = recent[page % kRecentPages];
    if (page == lastPage && page != 0) continue;
    {
      std::lock_guard<std::mutex> lock(cache.mutex);
      if (cache.pages.count(page)) {
        lastPage = page;
        continue;
      }
    }
    // One byte tells whether the page is mapped readable.
    std::uintptr_t at = page * pageSize < begin ? begin : page * pageSize;
    if (!KernelCanRead(at, 1)) return false;
    std::lock_guard<std::mutex> lock(cache.mutex);
    if (cache.closed) continue;
    // 65536 pages: a quarter gigabyte, more than the model of a document
    // many times the editor's size limit takes, so a read does not keep
    // emptying the set and asking the kernel again.
    if (cache.pages.size() >= 65536) cache.pages.clear();
    cache.pages.insert(page);
    lastPage = page;
  }
  return true;
}

}  // namespace TLCoreDebug

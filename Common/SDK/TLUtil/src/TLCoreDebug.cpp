// The header library's diagnostic log.  See TLUtil/TLCoreDebug.h.
#include "TLLog.h"
#include "TLTime.h"

#include <fd/log.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>

namespace {

using TLCoreDebug::ELogFormat;
using TLCoreDebug::ESelfTestMessageType;

constexpr size_t kBufferSize = 1024;

// Process-wide state of the facility, guarded by its own lock.
struct LogState {
  std::mutex mutex;
  FILE* file = nullptr;
  ELogFormat format = TLCoreDebug::eFormatCSV;
  unsigned long filter = 0xFFFFFFF7UL;  // every level except Result
  int record = 1;                       // number of the next record; counts across files
};

LogState& State() {
  static LogState* state = new LogState;  // never destroyed: records may come late at exit
  return *state;
}

struct LevelStyle {
  const char* name;
  const char* row;
  const char* color;  // null: the row holds the message only
};

LevelStyle StyleOf(unsigned level) {
  switch (level) {
    case 1: return {"Info", "<tr bgcolor=#888888>", "#000000"};
    case 2: return {"Warning", "<tr bgcolor=#FFFF00>", "#FF0000"};
    case 4: return {"Error", "<tr bgcolor=#FF0000>", "#FFFF00"};
    case 8: return {"Result", "<tr bgcolor=#00FF00>", "#0000FF"};
    case 16: return {"Notify", "<tr bgcolor=#0000FF>", "#00FF00"};
    case 32: return {"Unknown", "<tr bgcolor=#555555>", nullptr};
    default: return {"Unknown", "<tr bgcolor=#000000>", "#FFFFFF"};
  }
}

// Milliseconds since system start, wrapping at 32 bits like a tick counter.
unsigned long TickCount() {
  timespec ts{};
  clock_gettime(CLOCK_BOOTTIME, &ts);
  uint64_t ms = uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
  return static_cast<unsigned long>(static_cast<uint32_t>(ms));
}

const char* Safe(const char* text) { return text ? text : ""; }

// Texts of a record may come from a document: in the HTML format they are
// escaped so that they cannot add markup to the log page.
std::string EscapeMarkup(const char* text) {
  std::string out;
  for (const char* p = Safe(text); *p; ++p) {
    switch (*p) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += *p;
    }
  }
  return out;
}

// Characters that XML 1.0 does not allow at all are written as '?'.
bool IsXmlChar(unsigned char c) { return c >= 0x20 || c == '\t' || c == '\n' || c == '\r'; }

// An attribute value of the XML format.
std::string EscapeXmlAttribute(const char* text) {
  std::string out;
  for (const char* p = Safe(text); *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (!IsXmlChar(c)) {
      out += '?';
    } else if (c == '\n') {
      out += "&#10;";
    } else if (c == '\r') {
      out += "&#13;";
    } else if (c == '\t') {
      out += "&#9;";
    } else {
      switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += static_cast<char>(c);
      }
    }
  }
  return out;
}

// The message of the XML format stands in a CDATA section: a "]]>" inside it
// is split over two sections so that it cannot end the section early.
std::string EscapeCData(const char* text) {
  std::string out;
  for (const char* p = Safe(text); *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (!IsXmlChar(c)) {
      out += '?';
    } else if (c == ']' && p[1] == ']' && p[2] == '>') {
      out += "]]]]><![CDATA[>";
      p += 2;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// In the comma-separated format a record keeps its seven fields on one line:
// commas and line breaks of the message become blanks.
std::string CsvMessage(const char* text) {
  std::string out = Safe(text);
  for (char& c : out) {
    if (c == ',' || c == '\n' || c == '\r') c = ' ';
  }
  return out;
}

void Put(FILE* f, const std::string& text) { std::fwrite(text.data(), 1, text.size(), f); }

void WriteHead(FILE* f, ELogFormat format) {
  if (format == TLCoreDebug::eFormatCSV) {
    Put(f, "No, Time, Level, Msg, Func, File, Line\n");
  } else if (format == TLCoreDebug::eFormatHTML) {
    for (const char* piece :
         {"<html>\n<head>\n<title>TLCore Log</title>\n</head>\n<body>\n",
          "<table border=1 cellpadding=2 cellspacing=5 bgcolor=black>\n",
          "<tr textcolor=black bgcolor=white>", "<td>No.</td>", "<td>Level</td>", "<td>Time</td>",
          "<td>Message</td>", "<td>Func</td>", "<td>File</td>", "<td>Line</td>", "</tr>\n"}) {
      Put(f, piece);
    }
  }
}

void WriteRecord(LogState& s, unsigned level, const char* function, const char* file, int line,
                 const char* message) {
  const LevelStyle style = StyleOf(level);
  const std::string number = std::to_string(s.record);
  const std::string time = std::to_string(TickCount());
  const std::string lineText = std::to_string(line);
  std::ostringstream out;
  switch (s.format) {
    case TLCoreDebug::eFormatCSV:
      out << number << ", " << time << ", " << style.name << ", " << CsvMessage(message) << ", "
          << Safe(function) << ", " << Safe(file) << ", " << lineText << "\n";
      break;
    case TLCoreDebug::eFormatHTML:
      if (!style.color) {
        out << style.row << "<td colspan=7>" << EscapeMarkup(message) << "</td></tr>\n";
        break;
      }
      out << style.row;
      for (const std::string& cell :
           {number, std::string(style.name), time, EscapeMarkup(message), EscapeMarkup(function),
            EscapeMarkup(file), lineText}) {
        out << "<td><font color=" << style.color << ">" << cell << "</font></td>";
      }
      out << "</tr>\n";
      break;
    case TLCoreDebug::eFormatXML:
      out << "<ostrel:event date=\"" << tlu::TimeToString(static_cast<long>(std::time(nullptr)))
          << "\">\n"
          << "<log4j:event function=\"" << EscapeXmlAttribute(function) << "\" timestamp=\""
          << time << "\" level=\"" << style.name << "\" file=\"" << EscapeXmlAttribute(file)
          << "\" line=\"" << lineText << "\">\n"
          << "<log4j:message><![CDATA[" << EscapeCData(message) << "]]></log4j:message>\n"
          << "</log4j:event>\n"
          << "</ostrel:event>\n\n";
      break;
    default:
      break;  // an unknown format writes nothing but still counts the record
  }
  Put(s.file, out.str());
}

std::string VFormat(const char* format, va_list args) {
  if (!format) return {};
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (n <= 0) return {};
  std::string out(static_cast<size_t>(n) + 1, '\0');
  std::vsnprintf(out.data(), out.size(), format, args);
  out.resize(static_cast<size_t>(n));
  return out;
}

// Formats into a 1024-byte buffer, cutting longer results.
void FormatInto(char* buffer, const char* format, va_list args) {
  std::memset(buffer, 0, kBufferSize);
  if (format) std::vsnprintf(buffer, kBufferSize, format, args);
}

bool OpenLog(const char* path) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  const std::string copy = Safe(path);  // the caller's text may change
  if (s.file) {
    std::fclose(s.file);
    s.file = nullptr;
  }
  s.file = path ? std::fopen(copy.c_str(), "w") : nullptr;
  if (!s.file) {
    fd::log::write("TLUtil.log", fd::log::kTrace, "----- Cannot open log file -----");
    return false;
  }
  WriteHead(s.file, s.format);
  return true;
}

void SetFilter(unsigned long mask) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.filter = mask;
}

}  // namespace

namespace tlu {

void LogRecord(TLCoreDebug::ESelfTestMessageType level, const char* function, const char* file,
               int line, const char* message) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  if (!s.file) return;
  if ((static_cast<unsigned long>(level) & s.filter) == 0) return;
  WriteRecord(s, static_cast<unsigned>(level), function, file, line, message);
  ++s.record;
}

std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string out = VFormat(format, args);
  va_end(args);
  return out;
}

void CloseLog() {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  if (s.file && s.format == TLCoreDebug::eFormatHTML) Put(s.file, "</table></body></html>\n");
  if (s.file) {
    std::fclose(s.file);
    s.file = nullptr;
  }
}

}  // namespace tlu

namespace TLCoreDebug {

bool OpenLogFile(const char* path) { return OpenLog(path); }

void CloseLogFile() { tlu::CloseLog(); }

void SetOutputType(unsigned long mask) { SetFilter(mask); }

void SetOutputFormat(ELogFormat format) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  if (!s.file) s.format = format;
}

void LogTrace(ESelfTestMessageType level, const char* function, const char* file, int line,
              const char* message) {
  tlu::LogRecord(level, function, file, line, message);
}

void Trace(const char* format, ...) {
  thread_local char buffer[kBufferSize];
  va_list args;
  va_start(args, format);
  FormatInto(buffer, format, args);
  va_end(args);
  fd::log::write("TLUtil.log", fd::log::kTrace, buffer);
}

const char* FormatString(const char* format, ...) {
  thread_local char buffer[kBufferSize];
  va_list args;
  va_start(args, format);
  FormatInto(buffer, format, args);
  va_end(args);
  return buffer;
}

const char* ToAscii(int value) {
  thread_local char buffer[33];
  std::snprintf(buffer, sizeof buffer, "%d", value);
  return buffer;
}

bool IsValidAddress(const void* block, unsigned int size) {
  if (!block) return false;
  if (size == 0) return true;
  // Every byte of the range must lie in mappings that are readable and writable.
  uintptr_t begin = reinterpret_cast<uintptr_t>(block);
  uintptr_t end = begin + size;
  if (end < begin) return false;
  std::ifstream maps("/proc/self/maps");
  std::string line;
  uintptr_t covered = begin;
  while (std::getline(maps, line) && covered < end) {
    unsigned long lo = 0, hi = 0;
    char perms[5] = {};
    if (std::sscanf(line.c_str(), "%lx-%lx %4s", &lo, &hi, perms) != 3) continue;
    if (hi <= covered || lo > covered) continue;
    if (perms[0] != 'r' || perms[1] != 'w') return false;
    covered = hi;
  }
  return covered >= end;
}

}  // namespace TLCoreDebug

namespace TLU {

bool OpenLogFile(const char* path) { return OpenLog(path); }

void SetLogFilter(unsigned long mask) { SetFilter(mask); }

}  // namespace TLU

// Internal entry to the library's log (TLCoreDebug.h).  The library's own
// records go through these hidden functions, never through the exported
// names, so that another library in the process that exports functions of
// the same names cannot capture them.
#pragma once

#include <TLUtil/TLCoreDebug.h>

#include <string>

namespace tlu {

void LogRecord(TLCoreDebug::ESelfTestMessageType level, const char* function, const char* file,
               int line, const char* message);
// printf-style formatting into a std::string (no length limit).
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Closes the log file at library unload.
void CloseLog();

}  // namespace tlu

// One record with the calling operation's name, e.g. "TLHeaderInfoImpl::GetName()".
#define TLU_LOG(level, function, message) \
  ::tlu::LogRecord(TLCoreDebug::level, function, __FILE_NAME__, __LINE__, (message))
#define TLU_LOGF(level, function, ...) \
  ::tlu::LogRecord(TLCoreDebug::level, function, __FILE_NAME__, __LINE__, ::tlu::Format(__VA_ARGS__).c_str())
// A precondition that does not hold: an Error record without a function name.
#define TLU_ASSERT_FAILED() \
  ::tlu::LogRecord(TLCoreDebug::eLogError, "", __FILE_NAME__, __LINE__, "Assertion Failed")

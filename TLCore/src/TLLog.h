// Logging helpers for the library's own code.  A message is only formatted
// when its level would be written, so that lookups on hot paths cost nothing
// while no log file is open.
#pragma once

#include <TLCore/TLCoreDebug.h>
#include <tlxmlapi_export.h>

// Library-internal functions that the library's tests call directly.
#define TLCORE_INTERNAL TLXMLAPI_EXPORT

namespace TLCoreDebug {

// True when a record of LEVEL would reach an open log file.
TLCORE_INTERNAL bool IsLogged(ESelfTestMessageType level);

constexpr const char* BaseName(const char* path) {
  const char* base = path;
  for (const char* p = path; *p; ++p) {
    if (*p == '/') base = p + 1;
  }
  return base;
}

}  // namespace TLCoreDebug

#define TL_LOG(level, label, ...)                                                        \
  do {                                                                                   \
    if (::TLCoreDebug::IsLogged(level))                                                  \
      ::TLCoreDebug::LogTrace(level, label, ::TLCoreDebug::BaseName(__FILE__), __LINE__, \
                              ::TLCoreDebug::FormatString(__VA_ARGS__));                 \
  } while (0)

// A violated precondition: an Error record "Assertion Failed" with no
// function name; the operation goes on.
#define TL_ASSERT(condition)                                                           \
  do {                                                                                 \
    if (!(condition))                                                                  \
      ::TLCoreDebug::LogTrace(::TLCoreDebug::eLogError, "",                            \
                              ::TLCoreDebug::BaseName(__FILE__), __LINE__, "Assertion Failed"); \
  } while (0)

#define TL_ASSERT_FAILED() TL_ASSERT(false)

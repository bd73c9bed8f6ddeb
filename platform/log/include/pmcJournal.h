// Printer-management-line logging: a category and a level per record.
#pragma once

#include <fd_log_export.h>

namespace NPmcJournal {
enum ELogLevel {
  LOG_ERROR = 1,
  LOG_WARNING = 2,
  LOG_INFO = 4,
  LOG_DEBUG = 8,
  LOG_TRACE = 16,
};
}  // namespace NPmcJournal

// Writes one record when the journal's settings let CATEGORY and LEVEL
// through.  Returns 0; logging never changes the caller's result.
FD_LOG_EXPORT long pmc_log_write(const char* category, NPmcJournal::ELogLevel level,
                                 const char* format, ...) __attribute__((format(printf, 3, 4)));

// The one log back end of the product.  Every module writes to a log file of
// its own in the log folder (fd::paths::log_dir()), one record per line:
//   2026-12-16 19:46:08.123 [tid] LEVEL text
// Level filter and maximum size come from the log settings (see fd/log/settings.h);
// a file over its size rolls over to one kept predecessor ("<name>.1").
// Writing never fails or blocks the caller on a log file that cannot be written.
//
// A record is written to its file at once (one append of whole records, so
// several processes may share a file), except inside a Batch (below).
#pragma once

#include <fd_log_export.h>

#include <cstdarg>
#include <string>

namespace fd::log {

enum Level : unsigned {
  kError = 1,
  kWarning = 2,
  kInfo = 4,
  kDebug = 8,
  kTrace = 16,
};

// True when a record of LEVEL for the log file FILE would be written.
FD_LOG_EXPORT bool enabled(const std::string& file, unsigned level);

// Writes one record to the log file FILE (a base name such as "TLEditor.log").
FD_LOG_EXPORT void write(const std::string& file, unsigned level, const std::string& text);
FD_LOG_EXPORT void vwritef(const std::string& file, unsigned level, const char* format,
                           va_list args);
FD_LOG_EXPORT void writef(const std::string& file, unsigned level, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Within the lifetime of a Batch, the records this thread writes are
// collected per log file and appended together, many in one write: when the
// thread's outermost batch ends, when a file's collected records reach
// 64 KiB, at the latest about 100 ms after they were written, before an
// error record (written at once), at flush() and at exit.  Any record
// written outside a batch takes the collected ones with it, so each file
// keeps the order in which its records were written.  For operations that
// log in bursts (reading or writing a large file); batches may nest.
class FD_LOG_EXPORT Batch {
 public:
  Batch();
  ~Batch();
  Batch(const Batch&) = delete;
  Batch& operator=(const Batch&) = delete;
};

// Appends every collected record to its file now.
FD_LOG_EXPORT void flush();

// Replaces a secret (password, community, key) by a fixed mask before it is
// put in a record; an empty secret stays empty.
FD_LOG_EXPORT std::string mask(const std::string& secret);

// Masks the user-info password of a URL ("ftp://u:pw@h/" -> "ftp://u:***@h/").
FD_LOG_EXPORT std::string mask_url(const std::string& url);

}  // namespace fd::log

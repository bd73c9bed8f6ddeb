// The one log back end of the product.  Every module writes to a log file of
// its own in the log folder (fd::paths::log_dir()), one record per line:
//   2026-12-16 19:46:08.123 [tid] LEVEL text
// Level filter and maximum size come from the log settings (see fd/log/settings.h);
// a file over its size rolls over to one kept predecessor ("<name>.1").
// Writing never fails or blocks the caller on a log file that cannot be written.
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

// Replaces a secret (password, community, key) by a fixed mask before it is
// put in a record; an empty secret stays empty.
FD_LOG_EXPORT std::string mask(const std::string& secret);

// Masks the user-info password of a URL ("ftp://u:pw@h/" -> "ftp://u:***@h/").
FD_LOG_EXPORT std::string mask_url(const std::string& url);

}  // namespace fd::log

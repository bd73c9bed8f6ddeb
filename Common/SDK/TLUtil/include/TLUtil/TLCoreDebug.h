// The header library's own diagnostic log: one log file in one of three
// formats (comma-separated lines, an HTML table, XML event records), filtered
// by a level mask.  Logging is off until OpenLogFile; records made while no
// file is open are dropped.  Trace and FormatString work without a file.
//
// The functions are safe to call from several threads: the facility's state
// is guarded by a lock of its own.
#pragma once

#include <tlutil_export.h>

namespace TLCoreDebug {

// Record levels, one bit each so that a mask can filter them.
enum ESelfTestMessageType {
  eLogInfo = 1,
  eLogWarning = 2,
  eLogError = 4,
  eLogResult = 8,
  eLogNotify = 16,
  eLogSeparator = 32,  // a message-only row in the HTML format
};

enum ELogFormat {
  eFormatCSV = 0,
  eFormatHTML = 1,
  eFormatXML = 2,
};

// Opens (creates or truncates) the log file and writes the head of the
// current format.  An open log file is closed first, without its footer.
TLUTIL_EXPORT bool OpenLogFile(const char* path);
// Writes the footer of the HTML format and closes the log file.
TLUTIL_EXPORT void CloseLogFile();
// Sets the level mask; a record is written when its level shares a bit with it.
TLUTIL_EXPORT void SetOutputType(unsigned long mask);
// Sets the format; ignored while a log file is open, so a file never mixes formats.
TLUTIL_EXPORT void SetOutputFormat(ELogFormat format);
// Writes one record (when a file is open and the mask lets the level through).
TLUTIL_EXPORT void LogTrace(ESelfTestMessageType level, const char* function, const char* file,
                            int line, const char* message);
// Formats like printf (at most 1023 characters) and sends the text to the
// debug channel of the product log.
TLUTIL_EXPORT void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formats like printf (at most 1023 characters) into a buffer of the calling
// thread; the text stays valid until that thread's next call.
TLUTIL_EXPORT const char* FormatString(const char* format, ...)
    __attribute__((format(printf, 1, 2)));
// The decimal text of value, in a buffer of the calling thread.
TLUTIL_EXPORT const char* ToAscii(int value);
// True when block is not null and all size bytes from it can be read and written.
TLUTIL_EXPORT bool IsValidAddress(const void* block, unsigned int size);

}  // namespace TLCoreDebug

namespace TLU {

// Same as TLCoreDebug::OpenLogFile.
TLUTIL_EXPORT bool OpenLogFile(const char* path);
// Same as TLCoreDebug::SetOutputType.
TLUTIL_EXPORT void SetLogFilter(unsigned long mask);

}  // namespace TLU

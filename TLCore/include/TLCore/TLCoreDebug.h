// The document library's own log: one file in one of three formats
// (comma-separated text, an HTML table, or XML event fragments), filtered by
// a level mask, plus a trace channel for developers.  Independent of the
// product's other logging; nothing is written until a host opens the file.
#pragma once

#include <tlxmlapi_export.h>

namespace TLCoreDebug {

// Levels are bits, so that a mask can filter them.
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

// Writes one record: level, reporting operation ("Class::Operation()" or ""),
// source file and line, message.  Nothing without an open file or when the
// level is filtered out.
TLXMLAPI_EXPORT void LogTrace(ESelfTestMessageType level, const char* function, const char* file,
                              int line, const char* message);
// Formats (at most 1023 characters) and sends the text to the trace channel
// (standard error), whatever the log file, format and mask.
TLXMLAPI_EXPORT void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Creates (or empties) the file and writes the header of the current format.
TLXMLAPI_EXPORT bool OpenLogFile(const char* path);
TLXMLAPI_EXPORT void CloseLogFile();
TLXMLAPI_EXPORT void SetOutputType(unsigned long mask);
// Takes effect only while no log file is open.
TLXMLAPI_EXPORT void SetOutputFormat(ELogFormat format);
// Formats into a shared buffer (at most 1023 characters) that the next call
// overwrites.
TLXMLAPI_EXPORT const char* FormatString(const char* format, ...)
    __attribute__((format(printf, 1, 2)));
// The decimal text of VALUE in a shared buffer.
TLXMLAPI_EXPORT const char* ToAscii(int value);
// True when BLOCK is not null and SIZE bytes there can be read.
TLXMLAPI_EXPORT bool IsValidAddress(const void* block, unsigned int size);
// Forgets the pages IsValidAddress found readable, gives back their memory
// and keeps none from then on (the library's unload step).
TLXMLAPI_EXPORT void ForgetReadablePages();

}  // namespace TLCoreDebug

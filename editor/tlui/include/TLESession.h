// The process-wide state of an editing session and the small helpers every
// part of the editor uses: the last result, the trace and error log, the
// editor's strings and message boxes, and unique names.
#pragma once

#include <tlui_export.h>

#include "TLEResult.h"

#include <string>
#include <vector>

class QWidget;
namespace TLCore {
class TLDirectionsDocument;
}

// Last result of the session (UIC_GetLastError).
TLUI_EXPORT void TLESetLastResult(int result);
TLUI_EXPORT int TLEGetLastResult();

// Embedded session (UIC_InitEx) rather than stand-alone (UIC_Init).
TLUI_EXPORT bool TLEIsEmbedded();
// The document-modified flag: set by every edit, asked when closing.
TLUI_EXPORT void TLESetModified(bool modified);
TLUI_EXPORT bool TLEIsModified();
// Read-only flag ("-r") and instruction-file path ("-f") of the command line;
// kept for the life of the process.
TLUI_EXPORT bool TLEIsReadOnly();
TLUI_EXPORT const std::string& TLEInstructionFilePath();
// The open document (set by the frame; read by UIC_GetXMLBuff).
TLUI_EXPORT void TLESetCurrentDocument(TLCore::TLDirectionsDocument* document);
TLUI_EXPORT TLCore::TLDirectionsDocument* TLEGetCurrentDocument();

// Logging: the editor's log session "TLEditor" (file "l_TLEditor.log").
TLUI_EXPORT bool TLEInitLogging();
// One trace record "<message>, File = <unit>, Line = <line>"; the message is
// written as it stands, never taken as a format.
TLUI_EXPORT void TLETrace(const char* message, const char* source_unit, int line);
// One error record per row of the result table with that number; answers RESULT.
TLUI_EXPORT int TLELogResult(int result, const char* source_unit, int line);
// One error record (level 1) "<message>, File = <unit>, Line = <line>".
TLUI_EXPORT void TLELogError(const char* message, const char* source_unit, int line);
#define TLE_TRACE(message) TLETrace((message), __FILE__, __LINE__)
#define TLE_LOG_ERROR(message) TLELogError((message), __FILE__, __LINE__)
#define TLE_LOG_RESULT(result) TLELogResult((result), __FILE__, __LINE__)

// The editor's resource module (tluires beside this library): loads it and
// adds it to the resource chain; shows string 61709 and answers false when it
// is missing.  Freed by UIC_Term.
TLUI_EXPORT bool TLELoadResourceLibrary();
TLUI_EXPORT void TLEFreeResourceLibrary();
// String ID of the editor's resources; false (OUT empty) when missing.
TLUI_EXPORT bool TLELoadString(unsigned id, std::string& out);
TLUI_EXPORT std::string TLELoadString(unsigned id);
// TEXT with "%1", "%2", ... (and a first "%s") replaced by ARGS in order.
// The texts are inserted as they stand: nothing in them is a format.
TLUI_EXPORT std::string TLEInsertTexts(const std::string& text,
                                       const std::vector<std::string>& args);
// Display name of an editor service type; false when the type has none.
TLUI_EXPORT bool TLELoadServiceTypeName(int editor_type, std::string& out);

// Modal message boxes captioned with string 200 (fd::ui box types and answers).
TLUI_EXPORT int TLEMessageBox(unsigned string_id, unsigned type, QWidget* owner = nullptr);
TLUI_EXPORT int TLEMessageBox(const std::string& text, unsigned type, QWidget* owner = nullptr);
// The two numbers, each formatted with FORMAT (a printf format for one long,
// e.g. "%ld") and cut to 31 characters, inserted into string STRING_ID.
TLUI_EXPORT int TLEMessageBox(long first, long second, const char* format, unsigned string_id,
                              unsigned type, QWidget* owner = nullptr);

TLUI_EXPORT bool TLEIsEmptyText(const char* text);
// 32 hexadecimal digits of a new UUID (the time-stamp name when none can be made).
TLUI_EXPORT void TLEMakeUniqueName(std::string& out);
// Local time as YYYYMMDDhhmmss followed by four digits of milliseconds.
TLUI_EXPORT void TLEMakeTimeStampName(std::string& out);
// A new empty file "~ex*.tmp" in the user's private temporary folder; its
// path (empty when none could be made).
TLUI_EXPORT void TLEMakeTempFileName(std::string& out);

// Command line of UIC_Init.  Texts longer than this (end mark included) are
// refused.
constexpr std::size_t TLE_MAX_COMMAND_LINE = 4096;
// Next token at CURSOR (advanced); false when there is none.  A token in
// double or single quotes may hold blanks; inside it a doubled quote of the
// same kind stands for one.
TLUI_EXPORT bool TLENextToken(const char*& cursor, std::string& token);
// Parses the command line into the read-only flag and the instruction path.
TLUI_EXPORT bool TLEParseCommandLine(const char* command_line);
// Forgets the read-only flag and the instruction path (tests only).
TLUI_EXPORT void TLEResetCommandLineForTest();

// The six entry points of the job-template editor library.
//
// Stand-alone (the launcher): UIC_Init(command line) opens the editor window
// and returns; the caller's event loop runs it; then UIC_GetLastError() and
// UIC_Term().  Command line: "-f <instruction file>" and optionally "-r"
// (read-only); quotes (double or single) keep blanks in a path.
//
// Embedded (the function module, which looks the names up at run time):
// UIC_InitEx(owner, sysObjectID, model code, XML) runs the editor while the
// owner is disabled and returns the session's result when the window is
// gone; on 0 the edited text is fetched with UIC_GetXMLBuff (null buffer
// first for the size in bytes with the end mark, then a buffer of that
// size); UIC_TermEx() ends in every case.
#pragma once

#include <tlui_export.h>

class QWidget;

extern "C" {

TLUI_EXPORT void UIC_Init(const char* command_line);
TLUI_EXPORT int UIC_InitEx(QWidget* owner, const char* sysoid, const char* model_code,
                           const char* xml);
// 0 copied; 5000 buffer null or too small (SIZE gets the bytes needed);
// 1502 no document text (SIZE 0).  The last result is not changed.
TLUI_EXPORT int UIC_GetXMLBuff(char* buffer, unsigned int* size);
TLUI_EXPORT void UIC_Term();
TLUI_EXPORT void UIC_TermEx();
TLUI_EXPORT int UIC_GetLastError();
}

// What the job-template function module holds as a loaded library: its log,
// its resource module (rvfnrsjobtpl) and the three entry points of the
// job-template editor library (tlui), both loaded from the module's own
// folder when the library loads.
#pragma once

#include <rvfnjobtpl_export.h>

#include <BlLogging.h>

#include <qvstd/CQVString.h>

#include <string>

class QWidget;

namespace rvfnjobtpl::detail {

// The module's log "Ravelin_JobTemplate": levels 1 errors, 4 findings,
// 16 the "In." and "Out." lines of operations.  Never log a password, a
// community or a document.
BlLogging& Log();

using EditorInit = int (*)(QWidget* owner, const char* sysoid, const char* model_code, const char* xml);
using EditorGetXML = int (*)(char* buffer, unsigned int* size);
using EditorTerm = void (*)();

struct EditorEntries {
  EditorInit init = nullptr;
  EditorGetXML get_xml = nullptr;
  EditorTerm term = nullptr;
};

// The editor's entry points; all null when the module did not start.
EditorEntries Editor();

// Loads the resource module and the editor library from FOLDER and binds the
// editor's entry points, after freeing whatever was loaded before.  A
// failure is logged and leaves the module not started (the editor's entry
// points null).  The library's load step calls it with its own folder;
// tests call it again with a folder of stand-ins.
RVFNJOBTPL_EXPORT bool StartModule(const std::string& folder);
// Frees both libraries.
RVFNJOBTPL_EXPORT void StopModule();

// String ID of the resource module; empty when the module or string is missing.
qvstd::CQVString LoadModuleString(unsigned id);
// The owner type text of a mailbox owner (string 1).
qvstd::CQVString MailboxOwnerType();

// The module's temporary folder with a closing "/", empty when it cannot be had.
std::string TempFolder();

}  // namespace rvfnjobtpl::detail

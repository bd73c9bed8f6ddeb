// The class library's error and its shell operation: NCcl::CError writes
// its message to the class library's own log session ("CCL") when it is
// made; NCcl::ShellOpen opens an address (a web link) and throws the error
// when no program takes it.
#pragma once

class BlLogging;
class QWidget;

namespace NCcl {

// The class library's log session, started under "CCL" on first use; it
// writes through the application's log manager.
BlLogging* GetCclLogSession();

class CError {
 public:
  // Writes the printf-style message at level 1 to the "CCL" session.
  explicit CError(const char* format, ...) __attribute__((format(printf, 2, 3)));
};

// Opens ADDRESS with the program the desktop associates with it; throws
// CError after logging "ShellExecute(<address>) failed: ErrCode = <n>".
void ShellOpen(const char* address, QWidget* owner = nullptr);

}  // namespace NCcl

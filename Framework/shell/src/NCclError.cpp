#include "shell/NCclError.h"

#include "shell/LogSession.h"

#include <BlLogging.h>
#include <fd/help.h>

#include <cstdarg>
#include <cstdio>
#include <string>

namespace NCcl {

namespace {
// The shell's answer when no program takes an address.
constexpr unsigned long kNoAssociation = 31;
}  // namespace

BlLogging* GetCclLogSession() {
  // The application's session sets up the log manager (file and settings)
  // that this one writes through.
  GetLogSession();
  static BlLogging* const session = [] {
    static BlLogging logging;
    logging.LogStart("CCL");
    return &logging;
  }();
  return session;
}

CError::CError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  const int size = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text(size > 0 ? static_cast<size_t>(size) : 0, '\0');
  if (size > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
  va_end(args);
  GetCclLogSession()->LogWrite(1, "%s", text.c_str());
}

void ShellOpen(const char* address, QWidget* /*owner*/) {
  const char* text = address ? address : "";
  if (!fd::help::open_url(text)) throw CError("ShellExecute(%s) failed: ErrCode = %lu", text, kNoAssociation);
}

}  // namespace NCcl

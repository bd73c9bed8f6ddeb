#include "shell/LogSession.h"

#include <BlLogging.h>
#include <OemKit.h>

#include <string>

namespace {

// The application's session: the log manager points at the "Logging" key
// below the product key of the user's settings and at the program's log
// file before the session starts.
class CSession : public BlLogging {
 public:
  CSession() {
    const std::string key = std::string(NOemKit::GetOemInfoString("ProductRegKey")) + "\\Logging";
    BlLogMgr::GetInstance().Init(HKEY_CURRENT_USER, key.c_str(), "TasklineEditor.log");
  }
};

}  // namespace

BlLogging* GetLogSession() {
  static BlLogging* const session = [] {
    static CSession logging;
    logging.LogStart("Ravelin");
    return &logging;
  }();
  return session;
}

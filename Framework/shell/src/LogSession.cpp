#include "shell/LogSession.h"

#include <BlLogging.h>

BlLogging* GetLogSession() {
  static BlLogging* const session = [] {
    static BlLogging logging;
    logging.LogStart("Ravelin");
    return &logging;
  }();
  return session;
}

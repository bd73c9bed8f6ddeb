#include "rvcommon/CommonLogger.h"

BlLogging* GetCommonLogger() {
  // Never destroyed: records written while other statics unload still land.
  static BlLogging* logger = [] {
    auto* l = new BlLogging;
    l->LogStart("Ravelin_Common");
    return l;
  }();
  return logger;
}

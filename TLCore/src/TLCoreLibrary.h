// The library frame: attach and detach steps, the display-string module.
#pragma once

#include "TLLog.h"

namespace TLCore {

// String ID of the display-string module, in a 256-byte buffer that the next
// call overwrites; "?????" when the module is not loaded or lacks the string.
TLCORE_INTERNAL const char* LoadDisplayText(int id);

// True when the display-string module was found beside the library.
TLCORE_INTERNAL bool IsDisplayTextModuleLoaded();

}  // namespace TLCore

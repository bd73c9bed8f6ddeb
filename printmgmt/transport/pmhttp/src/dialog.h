// The process's question to the user about a refused certificate or a
// password, answered by whatever front end registered a handler.
#pragma once

#include "NHttp.h"

namespace NHttp::detail {

// The handler's answer; 1223 (cancelled) when no handler is registered.
long ask_user(uint32_t owner_window, IHttpSettings* settings, long error, long status);

}  // namespace NHttp::detail

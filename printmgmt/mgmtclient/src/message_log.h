// Hooks of the SOAP message log on the road of one request: after the request
// serializer is made, before the request is posted, and when a response that
// is not a fault is parsed.  The message log itself is not part of the
// client yet; until it is, the hooks write nothing and no request copy is
// made.
#pragma once

#include "logged_serializer.h"

namespace NVxmi::detail {

inline void begin_request_log(CLoggedSerializer&) {}
inline void log_request(CLoggedSerializer&, ConnectorPtr) {}
inline void log_response(ReaderPtr) {}

}  // namespace NVxmi::detail

// Turns a failure of the SOAP toolkit (its code and the HTTP status of the
// exchange) into the client's result code.
#pragma once

namespace NVxmi::detail {

// REPORT_UNAUTHORIZED makes an HTTP 401 (-721) answer -604 instead of -622.
// Codes the map does not know pass through when they are -10 or greater and
// become -9999 otherwise.
long map_toolkit_error(long code, long http_status, bool report_unauthorized);

// True for every toolkit code but 0 and -901 (an HTTP 500, whose body is
// read for a SOAP fault like a success).
inline bool is_toolkit_failure(long code) { return code != 0 && code != -901; }

}  // namespace NVxmi::detail

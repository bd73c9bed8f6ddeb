// Host-name resolution of the application line: whether a text already is
// an IP address, and a name's first address within a time limit.
//
// The resolution runs on a worker thread of its own so that the caller
// waits at most its time-out; a name that cannot be a DNS name (a label
// longer than 63 characters, a name longer than 253) is refused at once,
// without a query.
#pragma once

#include <fd_net_export.h>

#include <mfcstd/CString.h>

class FD_NET_EXPORT CBlAddrResolution {
 public:
  CBlAddrResolution() = default;

  // Non-zero when TEXT is an IPv4 address in dotted-quad form or an IPv6
  // address.
  static int IsValidStringIPAddress(const char* text);

  // 0 and ADDRESS set to the first address of HOST_NAME found within
  // TIMEOUT_MS; -2 for a null or empty name or one that cannot be a DNS
  // name, -10 when it does not resolve, -402 when the time ran out.
  // ADDRESS is unchanged on failure.
  long GetIPAddressFromHostName(const char* host_name, mfcstd::CString& address, unsigned long timeout_ms);
};

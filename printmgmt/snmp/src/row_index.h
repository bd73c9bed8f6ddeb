// The row index under which a device keeps this PC as a trap client: the
// local address and port as OID arcs (IPv4 "1.6.a.b.c.d.hi.lo", IPX
// "5.12.<4 network octets>.<6 node octets>.hi.lo", IPv6 "6.18.<16 octets>.hi.lo").
#pragma once

#include <string>

namespace NPmtRowIndex {

// 0, or -2 for an unknown kind or an address text of the wrong shape.
long make(long address_kind, const std::string& address_text, unsigned short port, std::string* out);

// Expands "::" so that an IPv6 text has eight groups.
std::string expand_ipv6(const std::string& text);

}  // namespace NPmtRowIndex

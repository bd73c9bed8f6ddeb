/*
 * Turns a local address text and a port into the dotted arcs of a row index. The address kind
 * picks the layout: IPv4 text goes in as it stands, IPX hex digits are read in pairs, and IPv6
 * text is first expanded to eight groups, each of which then yields two octets. Every layout ends
 * with the port as two arcs. The output string is written only on success, so a failed call leaves
 * it as it was.
 */
#include "row_index.h"

#include <cstdio>

namespace NPmtRowIndex {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;  // anything else counts as 0
}

int octet(const std::string& text, std::size_t at) { return hex_value(text[at]) * 16 + hex_value(text[at + 1]); }

// High byte first: port 18705 gives ".73.17", as 73 * 256 + 17 = 18705.
std::string port_arcs(unsigned short port) {
  char buf[16];
  std::snprintf(buf, sizeof buf, ".%d.%d", port >> 8, port & 0xff);
  return buf;
}

}  // namespace

// The number of colons picks the filler. "fe80::1" has two, so middle[0] puts six zero groups
// between the two written ones; "::1" takes leading[0], seven zeros before the 1. Counting stops
// at 8, which keeps the table index at 6 or below.
std::string expand_ipv6(const std::string& text) {
  auto at = text.find("::");
  if (at == std::string::npos) return text.substr(0, 43);
  int colons = 0;
  for (char c : text)
    if (c == ':' && colons < 8) ++colons;
  if (colons < 2) return text;
  // Groups missing around "::": 8 minus the groups written.
  static const char* const middle[] = {":0:0:0:0:0:0:", ":0:0:0:0:0:", ":0:0:0:0:", ":0:0:0:", ":0:0:", ":0:", ":"};
  static const char* const leading[] = {"0:0:0:0:0:0:0:", "0:0:0:0:0:0:", "0:0:0:0:0:", "0:0:0:0:", "0:0:0:", "0:0:", "0:"};
  const std::string before = text.substr(0, at);
  const std::string after = text.substr(at + 2);
  std::string out = at == 0 ? std::string(leading[colons - 2]) + after
                            : before + middle[colons - 2] + after;
  if (after.empty()) out += "0";  // "::" at the end closes with a zero group
  return out;
}

long make(long address_kind, const std::string& text, unsigned short port, std::string* out) {
  char buf[160];
  switch (address_kind) {
    case 1:
      *out = "1.6." + text + port_arcs(port);
      return 0;
    case 2: {
      // Eight network digits, a colon and twelve node digits make 21 characters; the node octets
      // therefore start at offset 9.
      if (text.size() != 21 || text[8] != ':') return -2;
      std::snprintf(buf, sizeof buf, "5.12.%d.%d.%d.%d.%d.%d.%d.%d.%d.%d", octet(text, 0), octet(text, 2),
                    octet(text, 4), octet(text, 6), octet(text, 9), octet(text, 11), octet(text, 13),
                    octet(text, 15), octet(text, 17), octet(text, 19));
      *out = buf + port_arcs(port);
      return 0;
    }
    case 4: {
      unsigned g[8];
      std::string full = expand_ipv6(text);
      if (std::sscanf(full.c_str(), "%x:%x:%x:%x:%x:%x:%x:%x", &g[0], &g[1], &g[2], &g[3], &g[4], &g[5], &g[6],
                      &g[7]) != 8)
        return -2;
      std::string s = "6.18";
      // The group fe80 becomes ".254.128".
      for (unsigned v : g) {
        std::snprintf(buf, sizeof buf, ".%u.%u", (v >> 8) & 0xff, v & 0xff);
        s += buf;
      }
      *out = s + port_arcs(port);
      return 0;
    }
    default:
      return -2;
  }
}

}  // namespace NPmtRowIndex

// Network addresses and datagram sockets of the printer-management line.
//
// An address has a kind (1 IPv4, 2 IPX, 4 IPv6), a host text and a port.
// IPX exists only as a kind that can carry its text form: nothing on Linux
// can send over it, so every socket operation for it answers
// NPmcNetKit::ERR_NOT_SUPPORTED.  Results are 0 or a negative code.
#pragma once

#include <fd_net_export.h>

#include "IPmcPtrList.h"
#include "IPmcStringBuffer.h"

#include <cstddef>
#include <string>
#include <sys/socket.h>

namespace NPmcNetKit {
enum EAddressKind : long { KIND_IPV4 = 1, KIND_IPX = 2, KIND_IPV6 = 4 };

inline constexpr long ERR_BAD_ARGUMENT = -2;
inline constexpr long ERR_NO_MEMORY = -3;
inline constexpr long ERR_NOT_SUPPORTED = -5;
inline constexpr long ERR_RESOLUTION = -10;
inline constexpr long ERR_SOCKET = -401;
inline constexpr long ERR_TIMEOUT = -402;
inline constexpr long ERR_SEND = -403;
}  // namespace NPmcNetKit

class IPmcNetworkAddress {
 public:
  virtual void release() = 0;
  virtual long get_kind() const = 0;
  // Sets the host from a literal address or a host name (resolved; the kind
  // follows the address found).  For IPX the text must be NNNNNNNN:HHHHHHHHHHHH.
  virtual long set_host(const char* text) = 0;
  // The numeric address text ("10.1.2.3", "fe80::1"); empty when unset.
  virtual const char* get_address_text() const = 0;
  virtual unsigned short get_port() const = 0;
  virtual long set_port(unsigned short port) = 0;
  virtual long copy(IPmcNetworkAddress** out) const = 0;
  // Same kind and same host address; the port is not compared (a device
  // answers and sends traps from ports of its own choosing).
  virtual bool equals(const IPmcNetworkAddress* other) const = 0;
  // The socket form (IPv4/IPv6 only); false for IPX or an unset address.
  virtual bool to_sockaddr(sockaddr_storage* out, socklen_t* length) const = 0;

 protected:
  virtual ~IPmcNetworkAddress() = default;
};

class IPmcDataGramSocket {
 public:
  virtual void release() = 0;
  virtual long set_broadcast(bool on) = 0;
  // Binds to a local port (0: any) on the wildcard address of the protocol.
  virtual long bind_port(unsigned short port) = 0;
  virtual long send_to(const void* data, std::size_t length, const IPmcNetworkAddress* to) = 0;
  // Waits up to TIMEOUT_MS for one datagram; at most CAPACITY bytes are kept.
  // FROM (optional) receives a new address that the caller releases.
  virtual long receive_from(void* buffer, std::size_t capacity, std::size_t* received,
                            IPmcNetworkAddress** from, unsigned long timeout_ms) = 0;
  virtual long get_local_address(IPmcNetworkAddress** out) const = 0;
  virtual int native_handle() const = 0;

 protected:
  virtual ~IPmcDataGramSocket() = default;
};

// An unset IPv4 address; null with ERR_NO_MEMORY.
FD_NET_EXPORT IPmcNetworkAddress* pmc_create_network_address(long* result);
// An address from a host text and port; null with the code on failure.
FD_NET_EXPORT IPmcNetworkAddress* pmc_create_network_address_from(const char* host,
                                                                  unsigned short port,
                                                                  long* result);
// An address from a socket address (IPv4 or IPv6).
FD_NET_EXPORT IPmcNetworkAddress* pmc_create_network_address_sockaddr(const sockaddr* address,
                                                                      socklen_t length,
                                                                      long* result);
// A datagram socket for PROTOCOL (an address kind).
FD_NET_EXPORT IPmcDataGramSocket* pmc_create_data_gram_socket(long protocol, long* result);

namespace NPmcSocketUtil {
// The local address this machine would use to reach TOWARD (no traffic is
// sent: a connected datagram socket only asks the routing table).
FD_NET_EXPORT long best_local_address(const IPmcNetworkAddress* toward, IPmcNetworkAddress** out);
// Resolves a host text to its first address text; 0 or ERR_RESOLUTION.
FD_NET_EXPORT long name_resolution(const char* host, std::string* address_text);
// Resolves a host text (name or address) to every address it has, in the
// resolver's order; the list owns and releases them.  0, or ERR_RESOLUTION
// with no list when nothing was found.
FD_NET_EXPORT long name_resolution(const char* host, IPmcPtrList<IPmcNetworkAddress>** out);
// Resolves an address text to a host name; 0 or ERR_RESOLUTION.
FD_NET_EXPORT long reverse_resolution(const char* address, std::string* host_name);
// The same, with the name in a new buffer that the caller releases.
FD_NET_EXPORT long reverse_resolution(const char* address, IPmcStringBuffer<char>** out);
}  // namespace NPmcSocketUtil

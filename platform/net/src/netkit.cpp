// Network addresses and datagram sockets over the BSD socket interface.
#include "pmcNetKit.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <new>
#include <poll.h>
#include <unistd.h>

using namespace NPmcNetKit;

namespace {

bool is_hex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// NNNNNNNN:HHHHHHHHHHHH: network number and node, both hexadecimal.
bool valid_ipx_text(const char* text) {
  // 8 digits, a colon and 12 digits make 21 characters; the length is tested first so that text[8]
  // exists.
  if (std::strlen(text) != 21 || text[8] != ':') return false;
  for (int i = 0; i < 21; ++i)
    if (i != 8 && !is_hex(text[i])) return false;
  return true;
}

// An address held in three parts: the kind, the numeric text and the socket form. A new object is
// of kind IPv4 with an empty text, and the empty text is what marks it as unset. The port is kept
// apart in port_, whatever port the socket form carries.
class CNetworkAddress final : public IPmcNetworkAddress {
 public:
  // The interface's destructor is protected, so holders of an interface pointer free the object
  // through this call; it must have come from new.
  void release() override { delete this; }
  long get_kind() const override { return kind_; }

  long set_host(const char* text) override {
    if (text == nullptr || *text == '\0') return ERR_BAD_ARGUMENT;
    // Tested before the resolver is asked. No IPv6 text can be taken for IPX, since its groups
    // have at most four digits and this form needs eight before the colon.
    if (std::strchr(text, ':') && valid_ipx_text(text)) {
      kind_ = KIND_IPX;
      text_ = text;
      std::memset(&raw_, 0, sizeof raw_);
      return 0;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Naming one socket type keeps the resolver from listing the same address once for each type.
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    // Takes literal addresses and names alike, and may block while a name is looked up. With both
    // families allowed, the first result decides the kind.
    if (getaddrinfo(text, nullptr, &hints, &found) != 0 || found == nullptr) return ERR_RESOLUTION;
    // assign copies what it needs, so the resolver's list can be freed right after.
    long rc = assign(found->ai_addr, found->ai_addrlen);
    freeaddrinfo(found);
    return rc;
  }

  // Takes over the host from a socket address. An unknown family or a length too short for its
  // family is refused before any member changes. port_ is left alone, so callers set it
  // themselves.
  long assign(const sockaddr* sa, socklen_t len) {
    char buf[INET6_ADDRSTRLEN] = {};
    if (sa->sa_family == AF_INET && len >= sizeof(sockaddr_in)) {
      auto* in = reinterpret_cast<const sockaddr_in*>(sa);
      inet_ntop(AF_INET, &in->sin_addr, buf, sizeof buf);
      kind_ = KIND_IPV4;
    } else if (sa->sa_family == AF_INET6 && len >= sizeof(sockaddr_in6)) {
      auto* in6 = reinterpret_cast<const sockaddr_in6*>(sa);
      // The text leaves out the IPv6 scope id, which stays in raw_ and so still reaches
      // to_sockaddr.
      inet_ntop(AF_INET6, &in6->sin6_addr, buf, sizeof buf);
      kind_ = KIND_IPV6;
    } else {
      return ERR_NOT_SUPPORTED;
    }
    std::memset(&raw_, 0, sizeof raw_);
    std::memcpy(&raw_, sa, len);
    text_ = buf;
    return 0;
  }

  const char* get_address_text() const override { return text_.c_str(); }
  unsigned short get_port() const override { return port_; }
  long set_port(unsigned short port) override {
    port_ = port;
    return 0;
  }
  // The copy carries the port as well as the host, and the caller releases it.
  long copy(IPmcNetworkAddress** out) const override {
    if (out == nullptr) return ERR_BAD_ARGUMENT;
    *out = new (std::nothrow) CNetworkAddress(*this);
    return *out ? 0 : ERR_NO_MEMORY;
  }
  bool equals(const IPmcNetworkAddress* other) const override {
    if (other == nullptr || other->get_kind() != kind_) return false;
    auto* o = dynamic_cast<const CNetworkAddress*>(other);
    // Another implementation does not expose its socket form, so only the texts can be compared.
    if (o == nullptr) return text_ == other->get_address_text();
    switch (kind_) {
      case KIND_IPV4:
        return reinterpret_cast<const sockaddr_in&>(raw_).sin_addr.s_addr ==
               reinterpret_cast<const sockaddr_in&>(o->raw_).sin_addr.s_addr;
      case KIND_IPV6:
        // Compares the 16 address bytes alone; port, flow label and scope id play no part.
        return std::memcmp(&reinterpret_cast<const sockaddr_in6&>(raw_).sin6_addr,
                           &reinterpret_cast<const sockaddr_in6&>(o->raw_).sin6_addr,
                           sizeof(in6_addr)) == 0;
      default:
        // IPX texts are hexadecimal, so "0000ABCD:..." and "0000abcd:..." name the same network.
        return strcasecmp(text_.c_str(), o->text_.c_str()) == 0;
    }
  }
  bool to_sockaddr(sockaddr_storage* out, socklen_t* length) const override {
    // The kind alone does not show an unset address, since a new one already says IPv4.
    if (out == nullptr || length == nullptr || text_.empty()) return false;
    if (kind_ == KIND_IPV4) {
      *out = raw_;
      // raw_ may hold the port of the socket address it came from, so the current port_ is written
      // over it in the caller's copy, in network byte order.
      reinterpret_cast<sockaddr_in*>(out)->sin_port = htons(port_);
      *length = sizeof(sockaddr_in);
      return true;
    }
    if (kind_ == KIND_IPV6) {
      *out = raw_;
      reinterpret_cast<sockaddr_in6*>(out)->sin6_port = htons(port_);
      *length = sizeof(sockaddr_in6);
      return true;
    }
    return false;
  }

 private:
  long kind_ = KIND_IPV4;
  std::string text_;
  unsigned short port_ = 0;
  // The socket form of an IPv4 or IPv6 host; all zero for IPX or an unset address.
  sockaddr_storage raw_{};
};

// Owns one descriptor from construction until release, which closes it. The family is fixed at
// creation and decides both the wildcard address for binding and which targets send_to accepts.
class CDataGramSocket final : public IPmcDataGramSocket {
 public:
  CDataGramSocket(int fd, int family) : fd_(fd), family_(family) {}
  ~CDataGramSocket() override { ::close(fd_); }
  void release() override { delete this; }

  long set_broadcast(bool on) override {
    int v = on ? 1 : 0;
    // Without this option the kernel refuses to send to a broadcast address.
    return setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &v, sizeof v) == 0 ? 0 : ERR_SOCKET;
  }

  long bind_port(unsigned short port) override {
    sockaddr_storage ss{};
    socklen_t len;
    // The factory makes sockets for IPv4 and IPv6 only, so the other branch can take IPv6 for
    // granted.
    if (family_ == AF_INET) {
      auto* in = reinterpret_cast<sockaddr_in*>(&ss);
      in->sin_family = AF_INET;
      in->sin_addr.s_addr = htonl(INADDR_ANY);
      in->sin_port = htons(port);
      len = sizeof(sockaddr_in);
    } else {
      auto* in6 = reinterpret_cast<sockaddr_in6*>(&ss);
      in6->sin6_family = AF_INET6;
      in6->sin6_addr = in6addr_any;
      in6->sin6_port = htons(port);
      len = sizeof(sockaddr_in6);
    }
    // Port 0 lets the kernel choose a free port; get_local_address then tells which one.
    return ::bind(fd_, reinterpret_cast<sockaddr*>(&ss), len) == 0 ? 0 : ERR_SOCKET;
  }

  long send_to(const void* data, std::size_t length, const IPmcNetworkAddress* to) override {
    if (data == nullptr || to == nullptr) return ERR_BAD_ARGUMENT;
    sockaddr_storage ss{};
    socklen_t len = 0;
    // Refuses IPX and unset addresses, which have no socket form, and also an address of the other
    // family, such as an IPv6 target on an IPv4 socket.
    if (!to->to_sockaddr(&ss, &len) || ss.ss_family != family_) return ERR_BAD_ARGUMENT;
    ssize_t sent = ::sendto(fd_, data, length, 0, reinterpret_cast<sockaddr*>(&ss), len);
    return sent == static_cast<ssize_t>(length) ? 0 : ERR_SEND;
  }

  // Waits with poll first, because recvfrom alone on a blocking socket has no time limit. RECEIVED
  // is set only once a datagram has been read.
  long receive_from(void* buffer, std::size_t capacity, std::size_t* received,
                    IPmcNetworkAddress** from, unsigned long timeout_ms) override {
    if (buffer == nullptr || received == nullptr) return ERR_BAD_ARGUMENT;
    pollfd p{fd_, POLLIN, 0};
    int ready;
    do {
      ready = ::poll(&p, 1, static_cast<int>(timeout_ms));
    } while (ready < 0 && errno == EINTR);
    if (ready == 0) return ERR_TIMEOUT;
    if (ready < 0) return ERR_SOCKET;
    sockaddr_storage ss{};
    socklen_t len = sizeof ss;
    // The part of a datagram beyond CAPACITY is dropped and not kept for the next call. An empty
    // datagram is a success with 0 bytes.
    ssize_t got = ::recvfrom(fd_, buffer, capacity, 0, reinterpret_cast<sockaddr*>(&ss), &len);
    if (got < 0) return ERR_SOCKET;
    *received = static_cast<std::size_t>(got);
    if (from != nullptr) {
      long rc = 0;
      *from = pmc_create_network_address_sockaddr(reinterpret_cast<sockaddr*>(&ss), len, &rc);
      // The datagram is already consumed here: BUFFER and RECEIVED are filled although the call
      // fails, and FROM holds null.
      if (rc != 0) return rc;
    }
    return 0;
  }

  long get_local_address(IPmcNetworkAddress** out) const override {
    if (out == nullptr) return ERR_BAD_ARGUMENT;
    sockaddr_storage ss{};
    socklen_t len = sizeof ss;
    // On a socket not yet bound this gives the wildcard address and port 0.
    if (getsockname(fd_, reinterpret_cast<sockaddr*>(&ss), &len) != 0) return ERR_SOCKET;
    long rc = 0;
    *out = pmc_create_network_address_sockaddr(reinterpret_cast<sockaddr*>(&ss), len, &rc);
    return rc;
  }

  int native_handle() const override { return fd_; }

 private:
  int fd_;
  int family_;
};

// Lets callers of the factories pass null when they do not want the code.
void put(long* result, long value) {
  if (result) *result = value;
}

}  // namespace

IPmcNetworkAddress* pmc_create_network_address(long* result) {
  auto* a = new (std::nothrow) CNetworkAddress();
  put(result, a ? 0 : ERR_NO_MEMORY);
  return a;
}

IPmcNetworkAddress* pmc_create_network_address_from(const char* host, unsigned short port,
                                                    long* result) {
  auto* a = new (std::nothrow) CNetworkAddress();
  if (a == nullptr) {
    put(result, ERR_NO_MEMORY);
    return nullptr;
  }
  long rc = a->set_host(host);
  // A half-made address never leaves the factory: it is released and only the code goes out.
  if (rc != 0) {
    a->release();
    put(result, rc);
    return nullptr;
  }
  a->set_port(port);
  put(result, 0);
  return a;
}

IPmcNetworkAddress* pmc_create_network_address_sockaddr(const sockaddr* address, socklen_t length,
                                                        long* result) {
  if (address == nullptr) {
    put(result, ERR_BAD_ARGUMENT);
    return nullptr;
  }
  auto* a = new (std::nothrow) CNetworkAddress();
  if (a == nullptr) {
    put(result, ERR_NO_MEMORY);
    return nullptr;
  }
  long rc = a->assign(address, length);
  if (rc != 0) {
    a->release();
    put(result, rc);
    return nullptr;
  }
  // assign has accepted the family and the length, so anything but IPv4 is IPv6 here, and the port
  // lies within the given structure.
  if (address->sa_family == AF_INET)
    a->set_port(ntohs(reinterpret_cast<const sockaddr_in*>(address)->sin_port));
  else
    a->set_port(ntohs(reinterpret_cast<const sockaddr_in6*>(address)->sin6_port));
  put(result, 0);
  return a;
}

// Maps an address kind to a socket family. IPX is a known kind without a transport and gets its
// own code, -5, while an unknown number gets -2.
IPmcDataGramSocket* pmc_create_data_gram_socket(long protocol, long* result) {
  int family;
  switch (protocol) {
    case KIND_IPV4: family = AF_INET; break;
    case KIND_IPV6: family = AF_INET6; break;
    case KIND_IPX: put(result, ERR_NOT_SUPPORTED); return nullptr;
    default: put(result, ERR_BAD_ARGUMENT); return nullptr;
  }
  // Close-on-exec keeps the descriptor out of programs that this process starts.
  int fd = ::socket(family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    put(result, ERR_SOCKET);
    return nullptr;
  }
  auto* s = new (std::nothrow) CDataGramSocket(fd, family);
  // No object has taken the descriptor over yet, so it has to be closed by hand here.
  if (s == nullptr) {
    ::close(fd);
    put(result, ERR_NO_MEMORY);
    return nullptr;
  }
  put(result, 0);
  return s;
}

namespace NPmcSocketUtil {

// Connects a temporary socket toward the target and reads back the local address the kernel chose
// for it.
long best_local_address(const IPmcNetworkAddress* toward, IPmcNetworkAddress** out) {
  if (toward == nullptr || out == nullptr) return ERR_BAD_ARGUMENT;
  if (toward->get_kind() == KIND_IPX) return ERR_NOT_SUPPORTED;
  sockaddr_storage ss{};
  socklen_t len = 0;
  if (!toward->to_sockaddr(&ss, &len)) return ERR_BAD_ARGUMENT;
  // The port lies at the same offset in the IPv4 and IPv6 structures, so one cast serves both
  // families.
  if (reinterpret_cast<sockaddr_in*>(&ss)->sin_port == 0)
    reinterpret_cast<sockaddr_in*>(&ss)->sin_port = htons(9);  // any port: nothing is sent
  int fd = ::socket(ss.ss_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return ERR_SOCKET;
  // Stands for a failed connect or getsockname; the factory call overwrites it with its own
  // result.
  long rc = ERR_SOCKET;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&ss), len) == 0) {
    sockaddr_storage local{};
    socklen_t llen = sizeof local;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &llen) == 0) {
      *out = pmc_create_network_address_sockaddr(reinterpret_cast<sockaddr*>(&local), llen, &rc);
      // The port belonged to the temporary socket closed below and would mean nothing to the
      // caller.
      if (rc == 0) (*out)->set_port(0);
    }
  }
  ::close(fd);
  return rc;
}

long name_resolution(const char* host, std::string* address_text) {
  if (host == nullptr || address_text == nullptr) return ERR_BAD_ARGUMENT;
  long rc = 0;
  IPmcNetworkAddress* a = pmc_create_network_address_from(host, 0, &rc);
  // Every failure of the factory, even lack of memory, comes out as ERR_RESOLUTION.
  if (a == nullptr) return ERR_RESOLUTION;
  *address_text = a->get_address_text();
  a->release();
  return 0;
}

long name_resolution(const char* host, IPmcPtrList<IPmcNetworkAddress>** out) {
  if (host == nullptr || *host == '\0' || out == nullptr) return ERR_BAD_ARGUMENT;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host, nullptr, &hints, &found) != 0 || found == nullptr) return ERR_RESOLUTION;
  // With this policy the list releases its elements, so an address belongs to it once add_tail has
  // succeeded, and to this function until then.
  IPmcPtrList<IPmcNetworkAddress>* list =
      pmc_create_ptr_list(CPmcAdoptPolicy<IPmcNetworkAddress, PmcReleaseElement>::instance());
  long rc = list ? 0 : ERR_NO_MEMORY;
  // The first real error ends the loop; the clean-up below then frees both lists.
  for (addrinfo* a = found; a != nullptr && rc == 0; a = a->ai_next) {
    IPmcNetworkAddress* address = pmc_create_network_address_sockaddr(a->ai_addr, a->ai_addrlen, &rc);
    if (address == nullptr) {
      rc = rc == ERR_NOT_SUPPORTED ? 0 : rc;  // a family we do not carry
      continue;
    }
    bool seen = false;
    IPmcPosition* p = list->create_head_position(nullptr);
    for (IPmcNetworkAddress* e; p && (e = list->get_data(p)) != nullptr; list->get_next(p))
      seen = seen || e->equals(address);
    list->destroy_position(p);
    if (seen) {
      address->release();
      continue;
    }
    if ((rc = list->add_tail(address)) != 0) address->release();
  }
  freeaddrinfo(found);
  // Results that were all of foreign families count as not found, so a caller never gets an empty
  // list with code 0.
  if (rc == 0 && list->get_count() == 0) rc = ERR_RESOLUTION;
  if (rc != 0) {
    // Releasing the list also releases the addresses already added to it. OUT is written only on
    // success.
    if (list) list->release();
    return rc;
  }
  *out = list;
  return 0;
}

long reverse_resolution(const char* address, IPmcStringBuffer<char>** out) {
  if (out == nullptr) return ERR_BAD_ARGUMENT;
  std::string name;
  // The std::string pointer selects the other overload, which does the lookup.
  long rc = reverse_resolution(address, &name);
  if (rc != 0) return rc;
  IPmcStringBuffer<char>* buffer = pmc_create_string_buffer<char>();
  if (buffer == nullptr) return ERR_NO_MEMORY;
  // The buffer still belongs to this function until OUT is set, so a failed copy has to release
  // it.
  if (buffer->assign(name.c_str()) != 0) {
    buffer->release();
    return ERR_NO_MEMORY;
  }
  *out = buffer;
  return 0;
}

long reverse_resolution(const char* address, std::string* host_name) {
  if (address == nullptr || host_name == nullptr) return ERR_BAD_ARGUMENT;
  long rc = 0;
  // A host name is accepted too: it is resolved to its first address, and that address is then
  // looked up in reverse.
  IPmcNetworkAddress* a = pmc_create_network_address_from(address, 0, &rc);
  if (a == nullptr) return ERR_RESOLUTION;
  sockaddr_storage ss{};
  socklen_t len = 0;
  // An IPX text gets through the factory but has no socket form, so it ends as ERR_RESOLUTION. The
  // socket form is a copy, which lets the address go before the lookup.
  bool ok = a->to_sockaddr(&ss, &len);
  a->release();
  if (!ok) return ERR_RESOLUTION;
  char name[NI_MAXHOST] = {};
  // Without NI_NAMEREQD, an address that has no name would come back as its own numeric text and
  // pass for a host name.
  if (getnameinfo(reinterpret_cast<sockaddr*>(&ss), len, name, sizeof name, nullptr, 0,
                  NI_NAMEREQD) != 0)
    return ERR_RESOLUTION;
  *host_name = name;
  return 0;
}

}  // namespace NPmcSocketUtil

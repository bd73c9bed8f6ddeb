// The SNMP find method (pmfSnmpFind.h): all requests from one socket, the
// answers sorted by snmp_find_answers.
#include "pmfSnmpFind.h"

#include "snmp_find_answers.h"

#include "CPmcCriticalSection.h"
#include "pmcNetKit.h"

#include <fd/secret_setting.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/errqueue.h>
#include <netinet/in.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <new>
#include <random>
#include <string>

namespace {

using pmm::detail::CSnmpFindAnswers;
using Clock = std::chrono::steady_clock;

constexpr unsigned short kSnmpPort = 161;
constexpr unsigned long kDefaultTimeoutMs = 3000;
constexpr unsigned long kDefaultRetries = 1;
constexpr const char* kCommunitySetting = "StandardDevice.ReadCommunity";
// The answers to a round arrive close together and wait here while SendRound is still sending,
// since nothing is read in between.
constexpr int kReceiveBuffer = 1 << 20;  // room for the answers of a whole /24

// A socket closed with its owner.
class Socket {
 public:
  // Non-blocking, because SendRound does its own waiting with poll. A failed open leaves a
  // negative descriptor, which find() tests.
  Socket() : m_fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)) {}
  ~Socket() {
    if (m_fd >= 0) ::close(m_fd);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return m_fd; }

 private:
  int m_fd;
};

// A community text wiped when it goes.
struct Community {
  std::string text = fd::secret_setting::value(kCommunitySetting);
  ~Community() {
    if (!text.empty()) explicit_bzero(text.data(), text.size());
  }
};

// Asks one host, the hosts of a /24 or the broadcast address for sysObjectID. find() copies the
// settings under m_lock and then works without it, so a setter may run during a search and takes
// effect with the next one.
class CSnmpFindMethod final : public IPmfFindMethod {
 public:
  ~CSnmpFindMethod() override {
    if (m_address) m_address->release();
  }

  long query_interface(const char* id, const void** out) const override {
    if (id == nullptr || out == nullptr) return -2;
    *out = known(id) ? this : nullptr;
    return *out ? 0 : -4;
  }
  long query_interface(const char* id, void** out) override {
    if (id == nullptr || out == nullptr) return -2;
    *out = known(id) ? this : nullptr;
    return *out ? 0 : -4;
  }
  long create_interface(const char* id, void** out) override {
    if (id == nullptr || out == nullptr) return -2;
    *out = nullptr;
    return -4;
  }
  void destroy() override { delete this; }

  long find(IPmcPtrList<CPmfFindResult>** out) override;
  long find_with_range(const IPmcNetworkAddress*, const IPmcNetworkAddress*,
                       IPmcPtrList<CPmfFindResult>**) override {
    return -5;
  }

  long get_broadcast_address(IPmcNetworkAddress** out) override {
    if (out == nullptr) return -2;
    std::lock_guard<CPmcCriticalSection> g(m_lock);
    if (m_address == nullptr) return NPmfFind::ERR_NO_ADDRESS;
    // The caller gets a copy, so a later set_broadcast_address cannot release what the caller
    // holds.
    return m_address->copy(out);
  }
  long set_broadcast_address(const IPmcNetworkAddress* address) override {
    if (address == nullptr || address->get_kind() != NPmcNetKit::KIND_IPV4) return -2;
    IPmcNetworkAddress* copy = nullptr;
    long rc = address->copy(&copy);
    if (rc != 0) return rc;
    // Port 0 becomes 161 in the copy. find() both sends to this port and expects the answers to
    // come from it, so it needs the real number.
    if (copy->get_port() == 0 && (rc = copy->set_port(kSnmpPort)) != 0) {
      copy->release();
      return rc;
    }
    // The copy is finished before the lock is taken: a failure leaves the old address in force,
    // and the lock covers only the exchange.
    std::lock_guard<CPmcCriticalSection> g(m_lock);
    if (m_address) m_address->release();
    m_address = copy;
    return 0;
  }
  unsigned long get_timeout() override {
    std::lock_guard<CPmcCriticalSection> g(m_lock);
    return m_timeout;
  }
  long set_timeout(unsigned long ms) override {
    std::lock_guard<CPmcCriticalSection> g(m_lock);
    m_timeout = ms;
    return 0;
  }
  unsigned long get_retry_count() override {
    std::lock_guard<CPmcCriticalSection> g(m_lock);
    return m_retries;
  }
  long set_retry_count(unsigned long n) override {
    std::lock_guard<CPmcCriticalSection> g(m_lock);
    m_retries = n;
    return 0;
  }

 private:
  static bool known(const char* id) {
    return std::strcmp(id, NPmfFind::ROOT_INTERFACE_ID) == 0 || std::strcmp(id, NPmfFind::FIND_METHOD_ID) == 0 ||
           std::strcmp(id, NPmfFind::FIND_METHOD2_ID) == 0;
  }

  mutable CPmcCriticalSection m_lock;
  // Milliseconds for the whole search, shared out among its rounds, not for each round.
  unsigned long m_timeout = kDefaultTimeoutMs;
  // Rounds after the first, so 0 still sends every request once.
  unsigned long m_retries = kDefaultRetries;
  IPmcNetworkAddress* m_address = nullptr;
};

// HOST and PORT come in host byte order, as CSnmpFindAnswers keeps them, and are swapped here for
// the socket calls.
sockaddr_in HostAddress(std::uint32_t host, std::uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(host);
  a.sin_port = htons(port);
  return a;
}

// Sends the requests of every host still waiting.
void SendRound(int fd, const CSnmpFindAnswers& answers, const std::string& community, std::uint16_t port) {
  for (std::size_t i = 0; i < answers.HostCount(); ++i) {
    // A host that has answered or refused gets no further request. The single entry of a broadcast
    // search stays waiting, so it is sent again in each round.
    if (!answers.Waiting(i)) continue;
    const std::string request = answers.Request(i, community);
    const sockaddr_in to = HostAddress(answers.Host(i), port);
    // A full send buffer is waited out briefly; a host that cannot be sent
    // to at all simply never answers.
    for (int attempt = 0; attempt < 50; ++attempt) {
      if (::sendto(fd, request.data(), request.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) >= 0)
        break;
      // EAGAIN and ENOBUFS mean that there is no room yet. ECONNREFUSED belongs to an earlier
      // request and is merely reported by this call, so the send is tried again. With 50 tries of
      // about 10 ms each, one host delays the round by roughly half a second at most.
      if (errno != EAGAIN && errno != ENOBUFS && errno != ECONNREFUSED) break;
      pollfd p{fd, POLLOUT, 0};
      ::poll(&p, 1, 10);
    }
  }
}

// Takes the refusals (ICMP port or host unreachable) reported for sent
// requests: the destination of each failed request is its host.
void TakeRefusals(int fd, CSnmpFindAnswers& answers) {
  for (;;) {
    sockaddr_in dest{};
    char control[512];
    // Receives the start of the failed request. It may be cut off, since only the address is used.
    char data[64];
    iovec io{data, sizeof data};
    msghdr msg{};
    // For an entry of the error queue the kernel stores the destination of the failed packet here,
    // not a sender.
    msg.msg_name = &dest;
    msg.msg_namelen = sizeof dest;
    msg.msg_iov = &io;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    // Each call takes one entry, and an empty queue ends the loop through the error return.
    if (::recvmsg(fd, &msg, MSG_ERRQUEUE | MSG_DONTWAIT) < 0) return;
    for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c != nullptr; c = CMSG_NXTHDR(&msg, c)) {
      if (c->cmsg_level != SOL_IP || c->cmsg_type != IP_RECVERR) continue;
      sock_extended_err err{};
      // Copied out instead of cast, so that nothing depends on the alignment of the control data.
      std::memcpy(&err, CMSG_DATA(c), sizeof err);
      // Port unreachable arrives as ECONNREFUSED and host unreachable as EHOSTUNREACH. Errors of
      // another origin, such as local ones, leave the host waiting for the next round.
      if (err.ee_origin == SO_EE_ORIGIN_ICMP && (err.ee_errno == ECONNREFUSED || err.ee_errno == EHOSTUNREACH))
        answers.Refused(ntohl(dest.sin_addr.s_addr));
    }
  }
}

// Reads until the socket is empty. Accept decides which datagrams count, so its result is not
// needed here.
void TakeAnswers(int fd, CSnmpFindAnswers& answers) {
  for (;;) {
    // A longer datagram is cut to 1500 bytes; its outer length then exceeds what was read, and the
    // decoder refuses it.
    std::uint8_t buffer[1500];
    sockaddr_in from{};
    socklen_t length = sizeof from;
    const ssize_t got =
        ::recvfrom(fd, buffer, sizeof buffer, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &length);
    if (got < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK) return;
      continue;  // an error of an earlier send; it is in the error queue as well
    }
    if (from.sin_family != AF_INET) continue;
    answers.Accept(buffer, static_cast<std::size_t>(got), ntohl(from.sin_addr.s_addr), ntohs(from.sin_port));
  }
}

long CSnmpFindMethod::find(IPmcPtrList<CPmfFindResult>** out) {
  if (out == nullptr) return -2;
  *out = nullptr;
  std::uint32_t target = 0;
  std::uint16_t port = 0;
  unsigned long timeout = 0, retries = 0;
  {
    std::lock_guard<CPmcCriticalSection> g(m_lock);
    if (m_address == nullptr) return NPmfFind::ERR_NO_ADDRESS;
    sockaddr_storage ss{};
    socklen_t len = 0;
    if (!m_address->to_sockaddr(&ss, &len) || ss.ss_family != AF_INET) return -2;
    const auto* in = reinterpret_cast<const sockaddr_in*>(&ss);
    target = ntohl(in->sin_addr.s_addr);
    port = m_address->get_port();
    timeout = m_timeout;
    retries = m_retries;
  }
  bool broadcast = false;
  std::vector<std::uint32_t> hosts = pmm::detail::FindHosts(target, &broadcast);
  // A random start for the request ids makes it unlikely that an answer meant for another search
  // fits this one.
  std::random_device seed;
  CSnmpFindAnswers answers(std::move(hosts), broadcast, port, seed());

  Socket socket;
  if (socket.fd() < 0) return NPmcNetKit::ERR_SOCKET;
  // Without IP_RECVERR an unconnected UDP socket is not told of ICMP errors, and a refusing host
  // would be waited for until the time is up. The search also works without this option and the
  // larger buffer, so their results are not checked.
  const int on = 1;
  ::setsockopt(socket.fd(), SOL_IP, IP_RECVERR, &on, sizeof on);
  ::setsockopt(socket.fd(), SOL_SOCKET, SO_RCVBUF, &kReceiveBuffer, sizeof kReceiveBuffer);
  // Linux refuses to send to the broadcast address without this option, so here a failure ends the
  // search.
  if (broadcast && ::setsockopt(socket.fd(), SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0)
    return NPmcNetKit::ERR_SOCKET;

  Community community;
  const auto start = Clock::now();
  const unsigned long rounds = retries + 1;
  // A host keeps its request id in all rounds, so a late answer to an earlier round still counts.
  for (unsigned long round = 0; round < rounds && !answers.Done(); ++round) {
    SendRound(socket.fd(), answers, community.text, port);
    // Measured from the common start, so the time spent sending is part of the round: 3000 ms and
    // one retry give two rounds, ending at 1500 and 3000 ms.
    const auto round_end = start + std::chrono::milliseconds(timeout * (round + 1) / rounds);
    for (;;) {
      // The error queue has to be emptied before poll, which returns at once with POLLERR while an
      // entry is pending, even though only POLLIN is asked for.
      TakeRefusals(socket.fd(), answers);
      TakeAnswers(socket.fd(), answers);
      if (answers.Done()) break;
      const auto now = Clock::now();
      if (now >= round_end) break;
      // The cast rounds down: with 0.4 ms left poll would get 0 and the loop would spin until the
      // end of the round. The added millisecond prevents that.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(round_end - now).count() + 1;
      pollfd p{socket.fd(), POLLIN, 0};
      ::poll(&p, 1, static_cast<int>(left));
    }
  }

  IPmcPtrList<CPmfFindResult>* list = pmc_create_ptr_list(CPmfFindResultPolicy::instance());
  if (list == nullptr) return -3;
  // An answer that cannot be turned into a result is dropped, and the others are still returned.
  for (const CSnmpFindAnswers::Found& f : answers.GetFound()) {
    const sockaddr_in at = HostAddress(f.host, port);
    long rc = 0;
    IPmcNetworkAddress* address =
        pmc_create_network_address_sockaddr(reinterpret_cast<const sockaddr*>(&at), sizeof at, &rc);
    CPmfFindResult* r = address ? CPmfFindResult::create() : nullptr;
    if (r && r->set_network_address(address) == 0 && r->set_product_id(f.sys_object_id.c_str()) == 0 &&
        list->add_tail(r) == 0)
      r = nullptr;
    // r is null once the list has it, so this destroys only a result that was not added.
    if (r) r->destroy();
    if (address) address->release();
  }
  *out = list;
  return 0;
}

}  // namespace

extern "C" IPmfFindMethod* pmf_create_snmp_find_method(long* result) {
  auto* method = new (std::nothrow) CSnmpFindMethod();
  if (result) *result = method ? 0 : -3;
  return method;
}

// The trap listener: a UDP socket on the trap port and a thread that
// decodes SNMP v1/v2c traps with net-snmp's parser and calls back.
#include "internal.h"

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <netinet/in.h>
#include <new>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace fdsnmp {

// Receives SNMP v1 and v2c notifications on a UDP socket, decodes them with net-snmp and passes
// them to a callback on the listener's own thread. start opens the socket and a wake pipe before
// it launches the thread; stop writes to the pipe, joins the thread and then closes both. lock_
// serialises start and stop, while the callback pointer and the drop counter are atomic because
// the thread uses them without the lock. A decoded trap lives just for the length of the callback.
IPmcAsnDatum* value_of(const netsnmp_variable_list* vb);

namespace {

// The name of the variable whose value identifies an SNMPv2 notification.
const std::vector<std::uint32_t> kSnmpTrapOid = {1, 3, 6, 1, 6, 3, 1, 1, 4, 1, 0};
// The parent of the standard notifications, to which decode adds one arc for a generic v1 trap.
const std::vector<std::uint32_t> kSnmpTraps = {1, 3, 6, 1, 6, 3, 1, 1, 5};

struct TrapVar {
  Owned<IPmcAsnObjectId> oid;
  Owned<IPmcAsnDatum> value;
};

class CTrap final : public IPmsTrap {
 public:
  const IPmcNetworkAddress* get_sender() const override { return sender.get(); }
  // Gives an empty string, not null, when there is no sender.
  const char* get_sender_text() const override { return sender ? sender->get_address_text() : ""; }
  long get_version() const override { return version; }
  const char* get_notification_oid() const override { return notification.c_str(); }
  long get_count() const override { return static_cast<long>(vars.size()); }
  long get_variable(long index, const IPmcAsnObjectId** oid, const IPmcAsnDatum** value) const override {
    if (index < 0 || index >= get_count()) return -2;
    if (oid) *oid = vars[index].oid.get();
    if (value) *value = vars[index].value.get();
    return 0;
  }

  Owned<IPmcNetworkAddress> sender;
  long version = 0;
  std::string notification;
  std::vector<TrapVar> vars;
};

// Decodes one datagram; false when it is not an SNMP v1/v2c trap.
bool decode(unsigned char* data, std::size_t length, CTrap* trap) {
  u_char community[256];
  size_t community_len = sizeof community;
  long version = 0;
  size_t left = length;
  // Reads past version and community, which stand before the PDU. Afterwards left counts the bytes
  // that remain, as snmp_pdu_parse needs.
  u_char* pdu_data = snmp_comstr_parse(data, &left, community, &community_len, &version);
  if (pdu_data == nullptr || (version != SNMP_VERSION_1 && version != SNMP_VERSION_2c)) return false;
  // The 0 is a placeholder: parsing sets the command, which is why it is tested after
  // snmp_pdu_parse.
  netsnmp_pdu* pdu = snmp_pdu_create(0);
  if (pdu == nullptr) return false;
  pdu->version = version;
  bool ok = snmp_pdu_parse(pdu, pdu_data, &left) == 0 &&
            (pdu->command == SNMP_MSG_TRAP || pdu->command == SNMP_MSG_TRAP2 ||
             pdu->command == SNMP_MSG_INFORM);
  if (ok) {
    trap->version = version == SNMP_VERSION_1 ? 0 : 1;
    std::vector<std::uint32_t> notification;
    if (pdu->command == SNMP_MSG_TRAP) {
      // The SNMPv1 trap's identity as an SNMPv2 notification OID.
      if (pdu->trap_type != SNMP_TRAP_ENTERPRISESPECIFIC) {
        // Generic types count from 0 and the notifications from 1, so linkDown, type 2, becomes
        // 1.3.6.1.6.3.1.1.5.3.
        notification = kSnmpTraps;
        notification.push_back(static_cast<std::uint32_t>(pdu->trap_type + 1));
      } else {
        // The notification is the enterprise OID, a 0 and the specific type: enterprise E with
        // type 7 gives E.0.7.
        notification.assign(pdu->enterprise, pdu->enterprise + pdu->enterprise_length);
        notification.push_back(0);
        notification.push_back(static_cast<std::uint32_t>(pdu->specific_type));
      }
    }
    for (netsnmp_variable_list* vb = pdu->variables; vb; vb = vb->next_variable) {
      std::vector<std::uint32_t> name(vb->name, vb->name + vb->name_length);
      // val_len counts bytes, so it is divided by the size of one arc: 80 bytes of 8-byte arcs are
      // 10 arcs. A v1 trap that carries this variable has its derived OID replaced by the value.
      // The comparison must come before name is moved from below.
      if (name == kSnmpTrapOid && vb->type == ASN_OBJECT_ID)
        notification.assign(vb->val.objid, vb->val.objid + vb->val_len / sizeof(oid));
      TrapVar v;
      v.oid.reset(CAsnValue::make_oid(std::move(name)));
      v.value.reset(value_of(vb));
      if (!v.oid) {
        // Leaves the loop without returning, so that the PDU is still freed below.
        ok = false;
        break;
      }
      trap->vars.push_back(std::move(v));
    }
    trap->notification = NPmcAsnDatum::format_oid(notification);
  }
  snmp_free_pdu(pdu);
  return ok;
}

class CTrapListener final : public IPmsTrapListener {
 public:
  CTrapListener(long kind, unsigned short port) : kind_(kind), port_(port) {}
  ~CTrapListener() override { stop(); }
  void release() override { delete this; }

  long start() override {
    std::lock_guard<std::mutex> g(lock_);
    // socket_ doubles as the sign that the listener is running.
    if (socket_) return NPmsSnmp::ERR_BUSY;
    init_library();
    long rc = 0;
    // Held in a local until the last step that can return an error, so a failed start closes the
    // socket and can be tried again.
    Owned<IPmcDataGramSocket> s(pmc_create_data_gram_socket(kind_, &rc));
    if (!s) return rc;
    if (kind_ == NPmcNetKit::KIND_IPV6) {
      int on = 1;
      // Keeps IPv4 traffic off this socket, so that an IPv4 listener can use the same port. It has
      // to be set before the bind.
      setsockopt(s->native_handle(), IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
    }
    int big = 4 * 1024 * 1024;  // bursts of traps must not overflow the queue
    // The result is not checked because a smaller buffer still works; the system may cap the size.
    setsockopt(s->native_handle(), SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
    rc = s->bind_port(port_);
    if (rc != 0) return rc;
    if (pipe2(wake_, O_CLOEXEC) != 0) return NPmcNetKit::ERR_SOCKET;
    // Must come before the thread starts, since run reads socket_ at once.
    socket_ = std::move(s);
    thread_ = std::thread([this] { run(); });
    return 0;
  }

  long stop() override {
    std::lock_guard<std::mutex> g(lock_);
    // Stopping an idle listener succeeds, which lets the destructor call stop in either state.
    if (!socket_) return 0;
    // A callback runs on this thread, and a thread cannot join itself.
    if (std::this_thread::get_id() == thread_.get_id()) return NPmsSnmp::ERR_BUSY;
    char c = 0;
    [[maybe_unused]] ssize_t n = ::write(wake_[1], &c, 1);
    // Waits for a callback in progress to return. Pipe and socket are closed after it because run
    // may still be polling them.
    thread_.join();
    ::close(wake_[0]);
    ::close(wake_[1]);
    socket_.reset();
    return 0;
  }

  long set_callback(IPmsTrapCallback* callback) override {
    // Null is allowed: traps are then decoded and discarded without counting as dropped.
    callback_.store(callback);
    return 0;
  }

  long get_local_address(IPmcNetworkAddress** out) const override {
    if (out == nullptr) return -2;
    if (!socket_) return -2;
    return socket_->get_local_address(out);
  }
  long get_transport_kind() const override { return kind_; }
  // The port asked for, not the one bound: after a start with port 0 this still gives 0.
  unsigned short get_port() const override { return port_; }
  unsigned long get_dropped_count() const override { return dropped_.load(); }

 private:
  void run() {
    // Larger than the biggest UDP payload, so a datagram is not cut short.
    std::vector<unsigned char> buffer(65536);
    pollfd fds[2] = {{socket_->native_handle(), POLLIN, 0}, {wake_[0], POLLIN, 0}};
    for (;;) {
      int n = ::poll(fds, 2, -1);
      if (n < 0 && errno == EINTR) continue;
      // The pipe is looked at before the socket, so a steady stream of traps cannot hold up stop.
      if (n < 0 || (fds[1].revents & POLLIN)) return;
      if (!(fds[0].revents & POLLIN)) continue;
      std::size_t got = 0;
      IPmcNetworkAddress* from = nullptr;
      if (socket_->receive_from(buffer.data(), buffer.size(), &got, &from, 0) != 0) continue;
      CTrap trap;
      trap.sender.reset(from);
      if (!decode(buffer.data(), got, &trap)) {
        // Counts datagrams that decode rejects, not those lost in the system's queue.
        ++dropped_;
        continue;
      }
      // Loaded once, so the pointer tested is the one called even if set_callback runs in between.
      // The callback must copy what it wants to keep.
      if (IPmsTrapCallback* cb = callback_.load()) cb->on_trap(&trap);
    }
  }

  long kind_;
  unsigned short port_;
  std::mutex lock_;
  Owned<IPmcDataGramSocket> socket_;
  int wake_[2] = {-1, -1};
  std::thread thread_;
  std::atomic<IPmsTrapCallback*> callback_{nullptr};
  std::atomic<unsigned long> dropped_{0};
};

}  // namespace
}  // namespace fdsnmp

IPmsTrapListener* pms_create_trap_listener(long transport_kind, unsigned short port, long* result) {
  auto fail = [result](long code) -> IPmsTrapListener* {
    if (result) *result = code;
    return nullptr;
  };
  // IPX gets a code of its own, apart from the -2 for an unknown kind. The port is not tried until
  // start, so one already in use shows up there.
  if (transport_kind == NPmcNetKit::KIND_IPX) return fail(NPmcNetKit::ERR_NOT_SUPPORTED);
  if (transport_kind != NPmcNetKit::KIND_IPV4 && transport_kind != NPmcNetKit::KIND_IPV6) return fail(-2);
  auto* l = new (std::nothrow) fdsnmp::CTrapListener(transport_kind, port);
  if (l == nullptr) return fail(-3);
  if (result) *result = 0;
  return l;
}

// The two process-wide trap managers and their shared state.
#include "trap_internal.h"

#include <mutex>
#include <new>

namespace NPmtInternal {
namespace {

// Trap receiver's MIB modules, in registration order, and the objects of
// the template that decodes every trap.
constexpr long kModules[] = {7, 41, 279, 280, 1514, 1759, 1907, 1213};
constexpr long kTemplate[] = {1907, 1702, 2015, 3007, 1134, 1135, 1137, 1138, 1139,
                              1140, 10006, 12021, 12143, 12118, 12120, 12128, 12130};

// Holds the receivers of one registration mode, one of the two in Globals. Its methods take the
// manager lock that both instances share.
class Manager final : public IPmtTrapManager {
 public:
  explicit Manager(bool register_on_device) : register_on_device_(register_on_device) {}
  // Managers belong to Globals and live as long as the process, so a caller's release must not
  // delete one.
  void release() override {}
  long register_observer(IPmtObserver* observer, IPmtTarget* target) override;
  long unregister_observer(IPmtObserver* observer) override;
  void destroy_receivers() { receivers_.clear(); }

 private:
  bool register_on_device_;
  std::vector<std::shared_ptr<Receiver>> receivers_;
};

// The manager lock guards both receiver lists and the retired list. The engine has a lock of its
// own, so a listener thread can decode a trap while another thread holds the manager lock.
struct Globals {
  std::shared_mutex manager_lock;
  Manager managers[2] = {Manager(false), Manager(true)};
  // Receivers dropped from their own listener thread wait here until
  // another thread can stop their listener.
  std::vector<std::shared_ptr<Receiver>> retired;

  std::mutex engine_lock;
  Owned<IPmaMibCatalog> engine;
  Owned<IPmaDataAccess> trap_template;
  long engine_result = 0;
  bool engine_tried = false;

  // Receivers must go here in the body: members are destroyed afterwards in reverse order, which
  // would take the engine and template away before the listeners that decode with them had
  // stopped.
  ~Globals() {
    std::unique_lock<std::shared_mutex> g(manager_lock);
    for (auto& m : managers) m.destroy_receivers();
    retired.clear();
  }

  // Needs the manager lock. Register and unregister call it first, so a parked receiver goes at
  // the next such call from another thread, or at process exit.
  void reap() {
    for (auto it = retired.begin(); it != retired.end();)
      it = (*it)->on_listener_thread() ? it + 1 : retired.erase(it);
  }
};

Globals& globals() {
  static Globals g;
  return g;
}

struct TargetDestroyer {
  void operator()(IPmtTarget* t) const {
    if (t) t->destroy();
  }
};
using OwnedTarget = std::unique_ptr<IPmtTarget, TargetDestroyer>;

long Manager::register_observer(IPmtObserver* observer, IPmtTarget* target) {
  if (observer == nullptr || target == nullptr) return -2;
  Globals& G = globals();
  std::unique_lock<std::shared_mutex> g(G.manager_lock);
  G.reap();
  IPmaTargetBase* device = target->get_target();
  if (device == nullptr) return -2;
  const long transport = device->get_address_kind();

  // The manager without device registration listens on the standard trap
  // port of the transport when the target names none.
  OwnedTarget with_port;
  IPmtTarget* use = target;
  // An IPv4 target with port 0 gets IP_TRAP_PORT here. The port is set on a clone, so the caller's
  // target keeps its 0.
  if (!register_on_device_ && target->get_port() == 0) {
    unsigned short port;
    if (transport == NPmcNetKit::KIND_IPV4 || transport == NPmcNetKit::KIND_IPV6)
      port = NPmtTrap::IP_TRAP_PORT;
    else if (transport == NPmcNetKit::KIND_IPX)
      port = NPmtTrap::IPX_TRAP_SOCKET;
    else
      return -2;
    IPmtTarget* copy = nullptr;
    long rc = target->clone(&copy);
    if (rc != 0) return rc;
    with_port.reset(copy);
    with_port->set_port(port);
    use = with_port.get();
  }
  IPmtTarget* raw = nullptr;
  long rc = use->clone(&raw);
  if (rc != 0) return rc;
  OwnedTarget entry(raw);

  // With device registration the port can still be 0, which matches the first receiver of the
  // transport whatever its port.
  for (auto& r : receivers_)
    if (r->matches(transport, entry->get_port())) return r->add(observer, entry.get());
  std::shared_ptr<Receiver> receiver;
  try {
    receiver = std::make_shared<Receiver>(register_on_device_, transport, entry->get_port());
  } catch (const std::bad_alloc&) {
    return -3;
  }
  // The listener must run before add, which hands it to a new client entry for building the row
  // index. The receiver joins the list only when both steps worked; otherwise it is dropped on
  // return and its listener stopped.
  rc = receiver->start();
  if (rc == 0) rc = receiver->add(observer, entry.get());
  if (rc != 0) return rc;
  receivers_.push_back(std::move(receiver));
  return 0;
}

long Manager::unregister_observer(IPmtObserver* observer) {
  if (observer == nullptr) return -2;
  Globals& G = globals();
  std::unique_lock<std::shared_mutex> g(G.manager_lock);
  G.reap();
  if (receivers_.empty()) return -1;
  long last = NPmtTrap::ERR_NOT_FOUND;
  // Only "not found" and similar codes move on to the next receiver. The first successful removal
  // ends the walk, so an observer held by a second receiver stays there until another call.
  for (auto it = receivers_.begin(); it != receivers_.end(); ++it) {
    bool empty = false;
    long rc = (*it)->remove(observer, &empty);
    if (rc == NPmtTrap::ERR_BUSY) return rc;
    if (rc == 0) {
      if (empty) {
        std::shared_ptr<Receiver> gone = std::move(*it);
        // This invalidates the iterator, which is harmless only because the function returns
        // without another loop step.
        receivers_.erase(it);
        // Closing comes before the drop, so a trap being handed out right now skips its remaining
        // deliveries.
        gone->close();
        // A receiver is never destroyed on its own listener thread (that
        // would wait for itself): it is parked and stopped later.
        if (gone->on_listener_thread()) G.retired.push_back(std::move(gone));
      }
      return 0;
    }
    last = rc;
  }
  return last;
}

}  // namespace

IPmaMibCatalog* engine(long* result) {
  Globals& G = globals();
  std::lock_guard<std::mutex> g(G.engine_lock);
  // Loading is tried once per process. After a failure the partly built objects are released, and
  // each later call returns null with the same stored code.
  if (!G.engine_tried) {
    G.engine_tried = true;
    long rc = 0;
    Owned<IPmaMibCatalog> mib(pma_create_mib_access(0, &rc));
    for (long m : kModules)
      if (rc == 0 && mib) rc = mib->register_module(m);
    Owned<IPmaDataAccess> tmpl(rc == 0 ? pma_create_data_access(&rc) : nullptr);
    for (long id : kTemplate)
      if (rc == 0) rc = tmpl->add_read(id, nullptr);
    G.engine_result = rc;
    if (rc == 0) {
      G.engine = std::move(mib);
      G.trap_template = std::move(tmpl);
    }
  }
  if (result) *result = G.engine_result;
  return G.engine.get();
}

// The engine call makes sure loading has been tried. The pointer is set only during that one
// attempt, so it can be read afterwards without the engine lock.
const IPmaDataAccess* trap_template() {
  engine(nullptr);
  return globals().trap_template.get();
}

}  // namespace NPmtInternal

// Callers with the same flag share one manager, and the result code is 0 in both cases.
extern "C" IPmtTrapManager* pmt_create_trap_manager(bool register_on_device, long* result) {
  auto& G = NPmtInternal::globals();
  std::unique_lock<std::shared_mutex> g(G.manager_lock);
  if (result) *result = 0;
  return &G.managers[register_on_device ? 1 : 0];
}

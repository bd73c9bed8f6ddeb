// Receivers: one trap listener and the client entries of the devices that
// send to it.  Traps are delivered on the listener's thread with no lock of
// the receiver held during an observer's update.
#include "trap_internal.h"

#include "pmcJournal.h"

#include <algorithm>

namespace NPmtInternal {
namespace {

// OID text PREFIX equals OID or continues in it at an arc boundary.
bool covers(const std::string& prefix, const std::string& oid) {
  return oid.compare(0, prefix.size(), prefix) == 0 &&
         (oid.size() == prefix.size() || oid[prefix.size()] == '.');
}

}  // namespace

Receiver::~Receiver() {
  closed_ = true;
  if (listener_) listener_->stop();
  listener_.reset();
  clients_.clear();
}

long Receiver::start() {
  if (listener_) return NPmtTrap::ERR_BUSY;
  long rc = 0;
  Owned<IPmsTrapListener> listener(pms_create_trap_listener(transport_, port_, &rc));
  if (!listener) return rc;
  listener->set_callback(this);
  rc = listener->start();
  if (rc != 0) return rc;
  listener_ = std::move(listener);
  return 0;
}

long Receiver::add(IPmtObserver* observer, IPmtTarget* target) {
  std::unique_lock<std::shared_mutex> g(lock_);
  IPmaTargetBase* device = target->get_target();
  if (device == nullptr) return -2;
  long rc = 0;
  IPmcNetworkAddress* raw = nullptr;
  if (device->get_address_kind() == NPmcNetKit::KIND_IPX)
    raw = pmc_create_network_address_from(device->get_address(), device->get_port(), &rc);
  else
    rc = device->get_network_address(&raw);
  if (rc != 0) return rc;
  Owned<IPmcNetworkAddress> address(raw);
  for (auto& c : clients_)
    if (c->same_device(address.get())) return c->add(observer, target);
  auto entry = std::make_shared<ClientEntry>(register_on_device_);
  rc = entry->create(target, listener_.get());
  if (rc == 0) rc = entry->add(observer, target);
  if (rc != 0) {
    g.unlock();  // the entry may talk to its device while it goes
    return rc;
  }
  clients_.push_back(std::move(entry));
  return 0;
}

long Receiver::remove(IPmtObserver* observer, bool* empty) {
  std::unique_lock<std::shared_mutex> g(lock_);
  long last = NPmtTrap::ERR_NOT_FOUND;
  for (auto it = clients_.begin(); it != clients_.end(); ++it) {
    bool entry_empty = false;
    long rc = (*it)->remove(observer, &entry_empty);
    if (rc == NPmtTrap::ERR_BUSY) return rc;
    if (rc == 0) {
      std::shared_ptr<ClientEntry> gone;
      if (entry_empty) {
        gone = std::move(*it);
        gone->removed = true;
        clients_.erase(it);
      }
      *empty = clients_.empty();
      g.unlock();
      gone.reset();  // removes the client row on the device, outside the lock
      return 0;
    }
    last = rc;
  }
  *empty = clients_.empty();
  return last;
}

void Receiver::on_trap(const IPmsTrap* trap) {
  listener_thread_ = std::this_thread::get_id();
  std::shared_lock<std::shared_mutex> g(lock_);
  if (closed_ || !listener_) return;
  long rc = 0;
  IPmaMibCatalog* mib = engine(&rc);
  if (mib == nullptr) return;
  Owned<IPmaDataAccess> decoded(pma_create_trap_data_access(mib, trap_template(), trap, &rc));
  if (!decoded) return;
  const std::string oid = decoded->get_notification_oid();
  const char* sender = trap->get_sender_text();
  pmc_log_write("Pmtrap", NPmcJournal::LOG_INFO, "[TRAP] Recieved From %s : OID[%s]",
                *sender ? sender : "[**Unknown**]", oid.c_str());

  // Who gets it: observers of matching subscriptions of the sending device
  // only.  The list is taken first so that registering or unregistering
  // from inside an update cannot disturb the walk.
  std::vector<std::pair<std::shared_ptr<Subscription>, IPmtObserver*>> deliveries;
  bool known = false;
  for (const auto& c : clients_) {
    if (!c->same_device(trap->get_sender())) continue;
    known = true;
    for (const auto& s : c->subscriptions)
      if (covers(s->oid, oid))
        for (IPmtObserver* o : s->observers) deliveries.emplace_back(s, o);
  }
  if (!known) {
    pmc_log_write("Pmtrap", NPmcJournal::LOG_WARNING, "[TRAP] dropped: %s is not a registered device",
                  *sender ? sender : "[**Unknown**]");
    return;
  }
  for (auto& [s, observer] : deliveries) {
    // Still subscribed? An earlier update may have unregistered it.
    if (closed_ || s->removed ||
        std::find(s->observers.begin(), s->observers.end(), observer) == s->observers.end())
      continue;
    IPmaDataAccess* copy = nullptr;
    if (decoded->copy(&copy) != 0) continue;
    s->notifying = observer;
    g.unlock();
    observer->update(copy);
    g.lock();
    s->notifying = nullptr;
  }
}

}  // namespace NPmtInternal

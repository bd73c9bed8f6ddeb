// Client entries: one device within a receiver, its subscriptions, and its
// registration as a trap client on the device.
#include "row_index.h"
#include "trap_internal.h"

#include "pmcJournal.h"

#include <algorithm>
#include <sys/syscall.h>
#include <unistd.h>

namespace NPmtInternal {
namespace {

// Catalogue numbers of the device's trap client table.
constexpr long kClientRowStatus = 3880;
constexpr long kClientIndex = 3881;
constexpr long kClientKind = 3882;
constexpr long kFilterRowStatus = 3888;
// RowStatus values as SNMPv2-TC defines them: 4 is createAndGo, which makes and activates a row in
// one SET, and 6 is destroy.
constexpr long kCreate = 4;
constexpr long kDestroy = 6;

unsigned thread_number() { return static_cast<unsigned>(syscall(SYS_gettid)); }

void log_thread(const char* what) {
  pmc_log_write("Pmtrap", NPmcJournal::LOG_INFO, "[THREAD:%s] on %x", what, thread_number());
}

// Empty when creation fails, so every caller tests the result before using it.
Owned<IPmaDataAccess> new_access() { return Owned<IPmaDataAccess>(pma_create_data_access(nullptr)); }

// Any variable of a SET reply with an SNMP error status fails the request.
long check_set_reply(const IPmaDataAccess* reply) {
  for (long i = 0; i < reply->get_count(); ++i) {
    long status = 0;
    reply->get_error_status(i, &status);
    if (status != 0) return NPmtTrap::ERR_SNMP_STATUS;
  }
  return 0;
}

std::string instance_of(const std::string& client_index, const Subscription& s) {
  return client_index + "." + std::to_string(s.arcs) + "." + s.oid;
}

}  // namespace

// ---------------------------------------------------------------- kicker

long Kicker::start() {
  // The first registration runs on the calling thread, so its result reaches add(), which already
  // holds the entry's lock; none is taken here. After a failure, or with interval 0, no thread
  // exists and started_ stays false, which turns stop() into a no-op.
  if (started_) return NPmtTrap::ERR_BUSY;
  long rc = entry_->register_on_device();
  if (rc != 0 || interval_ == 0) return rc;
  try {
    thread_ = std::thread([this] { run(); });
  } catch (const std::system_error&) {
    return -3;
  }
  started_ = true;
  return 0;
}

// join() waits for a registration in progress, and that one needs the entry's lock in shared mode.
// Calling this with the lock held exclusively would therefore deadlock.
void Kicker::stop() {
  if (!started_) return;
  {
    std::lock_guard<std::mutex> g(lock_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
  started_ = false;
  log_thread("Stop ClientEntry Kicker");
}

void Kicker::run() {
  log_thread("Start ClientEntry Kicker");
  for (;;) {
    {
      std::unique_lock<std::mutex> g(lock_);
      // The predicate absorbs spurious wake-ups: true means stop, false means the interval ran
      // out. The wait starts afresh after each registration, so the period is the interval plus
      // the time the requests took.
      if (wake_.wait_for(g, std::chrono::seconds(interval_), [this] { return stop_; })) return;
    }
    log_thread("Kick ClientEntry Register");
    long rc;
    {
      // Registration only reads the subscriptions, so a shared lock is enough to keep add() and
      // remove() out. It is dropped before a failure is logged; the next round simply tries again.
      std::shared_lock<std::shared_mutex> g(entry_->lock);
      rc = entry_->register_on_device();
    }
    if (rc != 0)
      pmc_log_write("Pmtrap", NPmcJournal::LOG_ERROR, "[THREAD:%s] by [%d] on %x", "Regist Client Entry",
                    static_cast<int>(rc), thread_number());
  }
}

// ---------------------------------------------------------- client entry

ClientEntry::~ClientEntry() {
  // The thread must be gone first: it works on this object, and a late kick would create the
  // client row again after its removal.
  if (kicker_) kicker_->stop();
  if (register_on_device_ && device_ && !row_index_.empty()) remove_client_row();
}

long ClientEntry::create(IPmtTarget* target, IPmsTrapListener* listener) {
  kind_ = target->get_client_kind();
  interval_ = target->get_kick_interval();
  IPmaTargetBase* device = target->get_target();
  if (device == nullptr) return -2;
  IPmaTargetBase* copy = nullptr;
  long rc = device->clone(&copy);
  if (rc != 0) return rc;
  // The entry keeps its own clone, so later requests do not depend on the caller's target.
  device_.reset(copy);

  // The device's address: how traps from it are recognised.
  IPmcNetworkAddress* address = nullptr;
  if (device_->get_address_kind() == NPmcNetKit::KIND_IPX) {
    address = pmc_create_network_address_from(device_->get_address(), device_->get_port(), &rc);
  } else {
    rc = device_->get_network_address(&address);
  }
  if (rc != 0 || address == nullptr) return rc != 0 ? rc : -2;
  address_.reset(address);

  // The address the device is to send to: the listener's own, or better
  // the local address that faces the device, with the listener's port.
  IPmcNetworkAddress* local = nullptr;
  rc = listener->get_local_address(&local);
  if (rc != 0) return rc;
  Owned<IPmcNetworkAddress> chosen(local);
  IPmcNetworkAddress* best = nullptr;
  // A failure here is no error; the listener's own address then stays in use.
  if (NPmcSocketUtil::best_local_address(address_.get(), &best) == 0) {
    best->set_port(chosen->get_port());
    chosen.reset(best);
  }
  // This text names the entry's row in the client table. It stays empty when an earlier step
  // fails, which register_on_device() and the destructor both test.
  return NPmtRowIndex::make(chosen->get_kind(), chosen->get_address_text(), chosen->get_port(), &row_index_);
}

bool ClientEntry::same_device(const IPmcNetworkAddress* address) const {
  return address != nullptr && address_ && address_->equals(address);
}

long ClientEntry::add(IPmtObserver* observer, IPmtTarget* target) {
  // One client row serves the whole entry and carries a single kind, so a target of another kind
  // cannot join.
  if (target->get_client_kind() != kind_) return NPmtTrap::ERR_CLIENT_KIND;
  long rc = 0;
  IPmaMibCatalog* mib = engine(&rc);
  if (mib == nullptr) return rc;
  std::vector<std::uint32_t> arcs;
  const char* filter = target->get_filter();
  rc = mib->resolve(target->get_trap_id(), filter, &arcs);
  if (rc != 0) return rc;
  std::string oid = NPmcAsnDatum::format_oid(arcs);

  // Held exclusively through the device requests below, so a kick cannot walk the list while it
  // changes.
  std::unique_lock<std::shared_mutex> g(lock);
  for (auto& s : subscriptions)
    if (s->oid == oid) {
      // The OID already has its subscription, so no device request is made. Duplicates are not
      // filtered: an observer added twice needs two calls of remove().
      s->observers.push_back(observer);
      return 0;
    }
  auto s = std::make_shared<Subscription>();
  s->oid = oid;
  s->arcs = arcs.size();
  s->observers.push_back(observer);
  // Listed before registration because register_on_device() walks this list; a failure takes it
  // out again below.
  subscriptions.push_back(s);
  if (!register_on_device_) return 0;
  if (!kicker_) {
    kicker_ = std::make_unique<Kicker>(this, interval_);
    rc = kicker_->start();
    // Dropping the kicker lets the next new subscription start one afresh.
    if (rc != 0) kicker_.reset();
  } else {
    rc = register_on_device();
  }
  if (rc != 0) {
    s->removed = true;
    subscriptions.pop_back();
  }
  return rc;
}

long ClientEntry::remove(IPmtObserver* observer, bool* empty) {
  std::unique_lock<std::shared_mutex> g(lock);
  *empty = subscriptions.empty();
  for (auto it = subscriptions.begin(); it != subscriptions.end(); ++it) {
    Subscription& s = **it;
    auto found = std::find(s.observers.begin(), s.observers.end(), observer);
    if (found == s.observers.end()) continue;
    // An observer being notified right now is refused, and nothing has been changed at this point.
    if (s.notifying == observer) return NPmtTrap::ERR_BUSY;
    s.observers.erase(found);
    if (s.observers.empty()) {
      // The result is ignored on purpose of the local state: the subscription goes away here even
      // if the device does not answer.
      if (register_on_device_) remove_filter(s);
      s.removed = true;
      subscriptions.erase(it);
    }
    *empty = subscriptions.empty();
    return 0;
  }
  return NPmtTrap::ERR_NOT_FOUND;
}

// Reads the index the device gave our row; if the row is absent, creates it and reads again. A
// positive code or ERR_MISSING from the first read counts as absent, other negative codes end the
// call.
long ClientEntry::client_index(std::string* index) {
  long rc = 0;
  IPmaMibCatalog* mib = engine(&rc);
  if (mib == nullptr) return rc;
  auto read = [&](long* value) -> long {
    auto req = new_access();
    if (!req) return -3;
    req->add_read(kClientIndex, row_index_.c_str());
    IPmaDataAccess* raw = nullptr;
    long r = mib->get(device_.get(), req.get(), NPmaAccess::REQUEST_GET, &raw);
    if (r != 0) return r;
    Owned<IPmaDataAccess> reply(raw);
    return reply->find_number(kClientIndex, row_index_.c_str(), value);
  };
  long value = 0;
  rc = read(&value);
  if (rc < 0 && rc != NPmaError::ERR_MISSING) return rc;  // time-out and the like
  if (rc != 0) {
    auto req = new_access();
    if (!req) return -3;
    req->add_write_number(kClientRowStatus, row_index_.c_str(), NPmcAsnDatum::ASNTYPE_INTEGER, kCreate);
    // The kind goes into the same SET as the row's creation, and only when it differs from the
    // default of 3.
    if (kind_ != NPmtTrap::DEFAULT_CLIENT_KIND)
      req->add_write_number(kClientKind, row_index_.c_str(), NPmcAsnDatum::ASNTYPE_INTEGER, kind_);
    IPmaDataAccess* raw = nullptr;
    rc = mib->set(device_.get(), req.get(), &raw);
    if (rc != 0) return rc;
    Owned<IPmaDataAccess> reply(raw);
    // The request itself can succeed while the reply carries a refusal, so both are checked.
    rc = check_set_reply(reply.get());
    if (rc != 0) return rc;
    rc = read(&value);
    // After a successful creation a positive code no longer means "create it", so it becomes an
    // error code.
    if (rc > 0) return NPmtTrap::ERR_SNMP_STATUS;
    if (rc != 0) return rc;
  }
  *index = std::to_string(value);
  return 0;
}

// Safe to repeat, which the kicker relies on: rows that exist are left alone and missing ones are
// created, so a device that lost its table is filled again. The first failure ends the walk. The
// caller holds the entry's lock.
long ClientEntry::register_on_device() {
  if (!device_ || row_index_.empty()) return NPmtTrap::ERR_CANNOT_REGISTER;
  long rc = 0;
  IPmaMibCatalog* mib = engine(&rc);
  if (mib == nullptr) return rc;
  std::string index;
  rc = client_index(&index);
  if (rc != 0) return rc;
  for (const auto& s : subscriptions) {
    const std::string instance = instance_of(index, *s);
    auto req = new_access();
    if (!req) return -3;
    req->add_read(kFilterRowStatus, instance.c_str());
    IPmaDataAccess* raw = nullptr;
    rc = mib->get(device_.get(), req.get(), NPmaAccess::REQUEST_GET, &raw);
    if (rc != 0) return rc;
    Owned<IPmaDataAccess> reply(raw);
    const IPmcAsnDatum* value = nullptr;
    if (reply->find_value(kFilterRowStatus, instance.c_str(), &value) == 0) continue;
    // Without this the SET would also carry the variable added for the GET.
    req->clear();
    req->add_write_number(kFilterRowStatus, instance.c_str(), NPmcAsnDatum::ASNTYPE_INTEGER, kCreate);
    rc = mib->set(device_.get(), req.get(), &raw);
    if (rc != 0) return rc;
    Owned<IPmaDataAccess> set_reply(raw);
    rc = check_set_reply(set_reply.get());
    if (rc != 0) return rc;
  }
  return 0;
}

long ClientEntry::remove_filter(const Subscription& s) {
  long rc = 0;
  IPmaMibCatalog* mib = engine(&rc);
  if (mib == nullptr) return rc;
  std::string index;
  rc = client_index(&index);
  if (rc != 0) return rc;
  auto req = new_access();
  if (!req) return -3;
  const std::string instance = instance_of(index, s);
  req->add_write_number(kFilterRowStatus, instance.c_str(), NPmcAsnDatum::ASNTYPE_INTEGER, kDestroy);
  IPmaDataAccess* raw = nullptr;
  rc = mib->set(device_.get(), req.get(), &raw);
  if (rc != 0) return rc;
  Owned<IPmaDataAccess> reply(raw);
  return check_set_reply(reply.get());
}

// Called from the destructor, which has nobody to report to, so failures are dropped and a reply
// is released unread.
void ClientEntry::remove_client_row() {
  long rc = 0;
  IPmaMibCatalog* mib = engine(&rc);
  if (mib == nullptr) return;
  auto req = new_access();
  if (!req) return;
  req->add_write_number(kClientRowStatus, row_index_.c_str(), NPmcAsnDatum::ASNTYPE_INTEGER, kDestroy);
  IPmaDataAccess* raw = nullptr;
  if (mib->set(device_.get(), req.get(), &raw) == 0) raw->release();
}

}  // namespace NPmtInternal

// Inside the trap receiver: managers, receivers (one per listener),
// client entries (one per device) and subscriptions (one per trap OID).
#pragma once

#include "pmaMibCatalog.h"
#include "pmcNetKit.h"
#include "pmsSnmpKit.h"
#include "pmtTrap.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

namespace NPmtInternal {

struct Releaser {
  template <typename T>
  void operator()(T* p) const {
    if (p) p->release();
  }
};
template <typename T>
using Owned = std::unique_ptr<T, Releaser>;

// The process-wide MIB engine with the trap receiver's modules, and the
// template that decodes every trap; null when the catalogue is missing.
IPmaMibCatalog* engine(long* result);
const IPmaDataAccess* trap_template();

struct Subscription {
  std::string oid;  // the trap's OID with the filter arcs
  std::size_t arcs = 0;
  std::vector<IPmtObserver*> observers;
  std::atomic<IPmtObserver*> notifying{nullptr};
  std::atomic<bool> removed{false};
};

class ClientEntry;

// Renews a client entry's registration on its device every interval.
class Kicker {
 public:
  explicit Kicker(ClientEntry* entry, long interval) : entry_(entry), interval_(interval) {}
  ~Kicker() { stop(); }
  // Registers once; starts the thread when that worked and the interval is not 0.
  long start();
  void stop();

 private:
  void run();
  ClientEntry* entry_;
  long interval_;
  std::thread thread_;
  std::mutex lock_;
  std::condition_variable wake_;
  bool stop_ = false;
  bool started_ = false;
};

class ClientEntry {
 public:
  ClientEntry(bool register_on_device) : register_on_device_(register_on_device) {}
  ~ClientEntry();
  // Takes kind, interval and a clone of the device target from TARGET and
  // builds the row index from the listener's local address.
  long create(IPmtTarget* target, IPmsTrapListener* listener);
  // Adds OBSERVER for the OID of TARGET (under the entry's write lock).
  long add(IPmtObserver* observer, IPmtTarget* target);
  // 0 removed, -7 being notified, -302 not held.  *EMPTY tells whether the
  // entry has no subscription left.
  long remove(IPmtObserver* observer, bool* empty);
  // Writes the client row and the filter rows (caller holds a lock).
  long register_on_device();
  bool same_device(const IPmcNetworkAddress* address) const;
  const IPmcNetworkAddress* device_address() const { return address_.get(); }

  std::shared_mutex lock;
  std::vector<std::shared_ptr<Subscription>> subscriptions;
  bool removed = false;

 private:
  long client_index(std::string* index);
  long set_numbers(const std::vector<std::pair<long, std::string>>& vars, long value, long kind_var_value);
  long remove_filter(const Subscription& s);
  void remove_client_row();

  bool register_on_device_;
  Owned<IPmaTargetBase> device_;
  Owned<IPmcNetworkAddress> address_;
  std::string row_index_;
  long kind_ = NPmtTrap::DEFAULT_CLIENT_KIND;
  long interval_ = NPmtTrap::DEFAULT_KICK_INTERVAL;
  std::unique_ptr<Kicker> kicker_;
};

class Receiver final : public IPmsTrapCallback {
 public:
  Receiver(bool register_on_device, long transport, unsigned short port)
      : register_on_device_(register_on_device), transport_(transport), port_(port) {}
  ~Receiver() override;
  long start();
  bool matches(long transport, unsigned short port) const {
    return transport == transport_ && (port == 0 || port == port_);
  }
  long add(IPmtObserver* observer, IPmtTarget* target);
  // As ClientEntry::remove; *EMPTY when no client entry is left.
  long remove(IPmtObserver* observer, bool* empty);
  // True on the listener's own thread, which must never destroy its receiver.
  bool on_listener_thread() const { return std::this_thread::get_id() == listener_thread_.load(); }
  // No more deliveries: set before the receiver is dropped.
  void close() { closed_ = true; }
  void on_trap(const IPmsTrap* trap) override;

 private:
  bool register_on_device_;
  long transport_;
  unsigned short port_;
  Owned<IPmsTrapListener> listener_;
  std::shared_mutex lock_;
  std::vector<std::shared_ptr<ClientEntry>> clients_;
  std::atomic<std::thread::id> listener_thread_{};
  std::atomic<bool> closed_{false};
};

}  // namespace NPmtInternal

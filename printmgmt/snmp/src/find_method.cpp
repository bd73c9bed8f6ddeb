// A find method that asks one product family on the local network to
// answer a fixed UDP datagram sent to a broadcast address.
#include "pmfFindMethod.h"

#include "CPmcCriticalSection.h"

#include <chrono>
#include <memory>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

constexpr unsigned short kFindPort = 18705;
constexpr char kRequest[] = "BL453 BROADCAST";  // sent without its zero
constexpr char kReply[] = "MDS453 SUCCESS";     // accepted only exactly
constexpr const char* kProductId = "Quillbay";
constexpr std::size_t kReadLimit = 256;

// Lets unique_ptr own objects that are given back through release() instead of delete.
struct Releaser {
  template <typename T>
  void operator()(T* p) const {
    if (p) p->release();
  }
};
template <typename T>
using Owned = std::unique_ptr<T, Releaser>;

class CMdsFindMethod final : public IPmfFindMethod {
 public:
  ~CMdsFindMethod() override {
    if (address_) address_->release();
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
  // This class offers no further interfaces, so any id gives -4 with a null result.
  long create_interface(const char* id, void** out) override {
    if (id == nullptr || out == nullptr) return -2;
    *out = nullptr;
    return -4;
  }
  void destroy() override { delete this; }

  long find(IPmcPtrList<CPmfFindResult>** out) override;

  // Searching a range is not supported; the out pointer is left untouched.
  long find_with_range(const IPmcNetworkAddress*, const IPmcNetworkAddress*,
                       IPmcPtrList<CPmfFindResult>**) override {
    return -5;
  }

  long get_broadcast_address(IPmcNetworkAddress** out) override {
    if (out == nullptr) return -2;
    std::lock_guard<CPmcCriticalSection> g(lock_);
    if (address_ == nullptr) return NPmfFind::ERR_NO_ADDRESS;
    // The caller gets its own copy, which carries port 18705 whatever port was passed in when the
    // address was set.
    return address_->copy(out);
  }

  long set_broadcast_address(const IPmcNetworkAddress* address) override {
    if (address == nullptr ||
        (address->get_kind() != NPmcNetKit::KIND_IPV4 && address->get_kind() != NPmcNetKit::KIND_IPV6))
      return -2;
    // The copy is completed before the lock is taken and the old address given up, so a failure
    // leaves the previous setting in force.
    IPmcNetworkAddress* copy = nullptr;
    long rc = address->copy(&copy);
    if (rc != 0) return rc;
    rc = copy->set_port(kFindPort);
    if (rc != 0) {
      copy->release();
      return rc;
    }
    std::lock_guard<CPmcCriticalSection> g(lock_);
    if (address_) address_->release();
    address_ = copy;
    return 0;
  }

  unsigned long get_timeout() override {
    std::lock_guard<CPmcCriticalSection> g(lock_);
    return timeout_;
  }
  long set_timeout(unsigned long ms) override {
    std::lock_guard<CPmcCriticalSection> g(lock_);
    timeout_ = ms;
    return 0;
  }
  unsigned long get_retry_count() override {
    std::lock_guard<CPmcCriticalSection> g(lock_);
    return retries_;
  }
  long set_retry_count(unsigned long n) override {
    std::lock_guard<CPmcCriticalSection> g(lock_);
    retries_ = n;
    return 0;
  }

 private:
  // All three ids lead to the same object, and no reference is counted; destroy() ends it whatever
  // was queried.
  static bool known(const char* id) {
    return std::strcmp(id, NPmfFind::ROOT_INTERFACE_ID) == 0 || std::strcmp(id, NPmfFind::FIND_METHOD_ID) == 0 ||
           std::strcmp(id, NPmfFind::FIND_METHOD2_ID) == 0;
  }

  mutable CPmcCriticalSection lock_;
  unsigned long timeout_ = 2000;
  unsigned long retries_ = 0;
  IPmcNetworkAddress* address_ = nullptr;
};

long CMdsFindMethod::find(IPmcPtrList<CPmfFindResult>** out) {
  if (out == nullptr) return -2;
  // Held for the entire search, so setters and getters on other threads wait until it ends, and
  // the settings cannot change between rounds.
  std::lock_guard<CPmcCriticalSection> g(lock_);
  if (address_ == nullptr) return NPmfFind::ERR_NO_ADDRESS;
  using clock = std::chrono::steady_clock;
  std::vector<Owned<IPmcNetworkAddress>> found;
  long rc = 0;
  // One round more than the retry count. Replies do not end a round early, since further devices
  // may still answer: with a time-out of 2000 ms and 2 retries, a search takes about 6 seconds.
  for (unsigned long round = 0; round <= retries_; ++round) {
    // A new socket for each round, so late answers to an earlier round are not read in this one.
    Owned<IPmcDataGramSocket> socket(pmc_create_data_gram_socket(address_->get_kind(), &rc));
    if (!socket) return rc;
    rc = socket->set_broadcast(true);
    if (rc != 0) return rc;
    rc = socket->send_to(kRequest, sizeof kRequest - 1, address_);
    // A failed send costs this round only; the next one tries again.
    if (rc != 0) continue;
    const auto sent = clock::now();
    const auto limit = sent + std::chrono::milliseconds(timeout_);
    for (;;) {
      const auto now = clock::now();
      if (now >= limit) {  // the time-out is used up
        rc = NPmcNetKit::ERR_TIMEOUT;
        break;
      }
      // Each wait gets only what remains of the round: 500 ms after sending with a 2000 ms
      // time-out, 1500 ms are left. Unrelated datagrams thus cannot prolong it.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(limit - now).count();
      char buffer[kReadLimit];
      std::size_t got = 0;
      IPmcNetworkAddress* from = nullptr;
      rc = socket->receive_from(buffer, sizeof buffer, &got, &from, static_cast<unsigned long>(left));
      // A time-out or any other receive error ends the round; devices found so far are kept.
      if (rc != 0) break;
      Owned<IPmcNetworkAddress> sender(from);
      // The length is compared first, so a longer datagram that merely begins with the 14 expected
      // bytes is rejected too.
      if (got != sizeof kReply - 1 || std::memcmp(buffer, kReply, got) != 0) continue;
      bool seen = false;
      // A device that answers in several rounds must appear once in the result, so known senders
      // are skipped.
      for (const auto& a : found) seen = seen || a->equals(sender.get());
      if (!seen) found.push_back(std::move(sender));
    }
  }
  IPmcPtrList<CPmfFindResult>* list = pmc_create_ptr_list(CPmfFindResultPolicy::instance());
  if (list == nullptr) return -3;
  for (const auto& a : found) {
    CPmfFindResult* r = CPmfFindResult::create();
    if (r == nullptr) continue;
    rc = r->set_network_address(a.get());
    if (rc == 0) rc = r->set_product_id(kProductId);
    if (rc == 0) rc = list->add_tail(r);
    // Once added, the result belongs to the list; it is destroyed here only if one of the steps
    // failed.
    if (rc != 0) r->destroy();
  }
  *out = list;
  return rc;
}

}  // namespace

// The caller ends the object with destroy(). The result pointer may be null; a failed allocation
// returns null and reports -3.
extern "C" __attribute__((visibility("default"))) IPmfFindMethod* pmf_create_mds_find_method(long* result) {
  auto* m = new (std::nothrow) CMdsFindMethod();
  if (result) *result = m ? 0 : -3;
  return m;
}

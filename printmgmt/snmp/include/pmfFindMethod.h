// The find-method contract of the device search and its find results.
//
// A find method is created by its plug-in's factory, configured by the
// search (address, time-out, retries), and asked to find; it answers a list
// of find results, one per device that answered.  Results are 0 or a
// negative code.
#pragma once

#include "CPmcString.h"
#include "IPmcPtrList.h"
#include "pmcNetKit.h"

#include <new>

// One device found: its network address and the product family it belongs to.
class CPmfFindResult {
 public:
  static CPmfFindResult* create() { return new (std::nothrow) CPmfFindResult(); }
  void destroy() { delete this; }
  long set_network_address(const IPmcNetworkAddress* address) {
    if (address == nullptr) return -2;
    IPmcNetworkAddress* copy = nullptr;
    long rc = address->copy(&copy);
    if (rc != 0) return rc;
    if (address_) address_->release();
    address_ = copy;
    return 0;
  }
  const IPmcNetworkAddress* get_network_address() const { return address_; }
  long set_product_id(const char* id) {
    if (id == nullptr) return -2;
    product_id_ = id;
    return 0;
  }
  const char* get_product_id() const { return product_id_.c_str(); }

 private:
  CPmfFindResult() = default;
  ~CPmfFindResult() {
    if (address_) address_->release();
  }
  IPmcNetworkAddress* address_ = nullptr;
  CPmcString product_id_;
};

using CPmfFindResultPolicy = CPmcAdoptPolicy<CPmfFindResult, PmcDestroyElement>;

namespace NPmfFind {
inline constexpr const char* ROOT_INTERFACE_ID = "da74598a-9178-43c9-86c6-cee9988f1b7f";
inline constexpr const char* FIND_METHOD_ID = "7079d38b-8789-4288-852b-c64e54957073";
inline constexpr const char* FIND_METHOD2_ID = "2e8aa6d6-4f0c-454a-9f79-7ee284c113a6";
inline constexpr long ERR_NO_ADDRESS = -8;
}  // namespace NPmfFind

class IPmfFindMethod {
 public:
  virtual long query_interface(const char* id, const void** out) const = 0;
  virtual long query_interface(const char* id, void** out) = 0;
  virtual long create_interface(const char* id, void** out) = 0;
  virtual void destroy() = 0;
  // A new list of find results (the caller releases it).
  virtual long find(IPmcPtrList<CPmfFindResult>** out) = 0;
  virtual long find_with_range(const IPmcNetworkAddress* from, const IPmcNetworkAddress* to,
                               IPmcPtrList<CPmfFindResult>** out) = 0;
  virtual long get_broadcast_address(IPmcNetworkAddress** out) = 0;
  virtual long set_broadcast_address(const IPmcNetworkAddress* address) = 0;
  virtual unsigned long get_timeout() = 0;
  virtual long set_timeout(unsigned long milliseconds) = 0;
  virtual unsigned long get_retry_count() = 0;
  virtual long set_retry_count(unsigned long count) = 0;
  virtual ~IPmfFindMethod() = default;
};

// The factory a find-method plug-in exports.
extern "C" {
typedef IPmfFindMethod* (*PmfCreateFindMethod)(long* result);
}

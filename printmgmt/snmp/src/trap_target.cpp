// Trap targets: what a plug-in wants to receive and how it is registered.
#include "pmtTrap.h"

#include "CPmcString.h"

#include <new>

namespace {

// Plain settings holder that owns its device target. Numbers are stored as given, with no range
// check.
class CPmtTrapTarget final : public IPmtTarget {
 public:
  ~CPmtTrapTarget() override {
    if (device_) device_->release();
  }
  void destroy() override { delete this; }
  // Takes over the pointer: the object releases it later, so the caller must not. The comparison
  // keeps a device that is set twice from being released while still in use. Null is refused and
  // leaves the old device in place.
  long set_target(IPmaTargetBase* target) override {
    if (target == nullptr) return -2;
    if (device_ && device_ != target) device_->release();
    device_ = target;
    return 0;
  }
  IPmaTargetBase* get_target() override { return device_; }
  long set_port(unsigned short port) override {
    port_set_ = true;
    port_ = port;
    return 0;
  }
  // A result of 0 means that no port is named, which lets a manager choose one.
  unsigned short get_port() override { return port_set_ ? port_ : 0; }
  long set_trap_id(long id) override {
    trap_id_ = id;
    return 0;
  }
  long get_trap_id() override { return trap_id_; }
  long set_filter(const char* filter) override {
    if (filter == nullptr) return -2;
    filter_ = filter;
    return 0;
  }
  const char* get_filter() override { return filter_.c_str(); }
  long set_client_kind(long kind) override {
    kind_ = kind;
    return 0;
  }
  long get_client_kind() override { return kind_; }
  // The device is cloned too, so source and copy each release their own. On failure the output
  // pointer stays untouched.
  long clone(IPmtTarget** out) override {
    if (out == nullptr) return -2;
    auto* copy = new (std::nothrow) CPmtTrapTarget();
    if (copy == nullptr) return -3;
    if (device_) {
      IPmaTargetBase* device = nullptr;
      long rc = device_->clone(&device);
      if (rc != 0) {
        // The copy's device is still null here, so its destructor has nothing to release.
        copy->destroy();
        return rc;
      }
      copy->device_ = device;
    }
    copy->port_set_ = port_set_;
    copy->port_ = port_;
    copy->trap_id_ = trap_id_;
    copy->filter_ = filter_;
    copy->kind_ = kind_;
    copy->interval_ = interval_;
    *out = copy;
    return 0;
  }
  bool is_valid() override { return true; }
  long set_kick_interval(long seconds) override {
    interval_ = seconds;
    return 0;
  }
  long get_kick_interval() override { return interval_; }

 private:
  IPmaTargetBase* device_ = nullptr;
  bool port_set_ = false;
  unsigned short port_ = 0;
  long trap_id_ = 0;
  CPmcString filter_;
  long kind_ = NPmtTrap::DEFAULT_CLIENT_KIND;
  long interval_ = NPmtTrap::DEFAULT_KICK_INTERVAL;
};

}  // namespace

// The caller ends the target with destroy(). Without memory it gets null, and -3 if it passed a
// result pointer.
extern "C" IPmtTarget* pmt_create_trap_target(long* result) {
  auto* t = new (std::nothrow) CPmtTrapTarget();
  if (result) *result = t ? 0 : -3;
  return t;
}

// The abstract device: target, settings, engine, locks, write path,
// interfaces and references.
#include "CPmdAddOnManager.h"
#include "CPmdDevice.h"
#include "CPmdDeviceFactory.h"
#include "CPmdSystemFault.h"
#include "internal.h"
#include "pmaMibCatalog.h"
#include "pmcNetKit.h"
#include "pmdBase.h"

#include "fd/log.h"

#include <dlfcn.h>
#include <link.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>

using pmdbase::Owned;

namespace {

// Binds a device to a network address and carries out its SNMP reads and writes. initialize builds
// the target and the engine, and has to succeed before requests can work. A request then copies
// the current settings onto the target, clones it and runs on the clone. m_rwlock lets reads run
// side by side and writes run alone, m_target_mutex guards the target, and m_device_cs guards the
// reference count and the objects made on first use. Those objects live as long as the device,
// which deletes itself when its last reference is given back.
constexpr unsigned short kIpPort = 161;
constexpr unsigned short kIpxPort = 36879;

bool same(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// RAII holders of the device's read-write lock.
class ReadLock {
 public:
  explicit ReadLock(CPmcReadWriteLock& l) : m_l(l) { m_l.read_lock(); }
  ~ReadLock() { m_l.read_unlock(); }

 private:
  CPmcReadWriteLock& m_l;
};
class WriteLock {
 public:
  explicit WriteLock(CPmcReadWriteLock& l) : m_l(l) { m_l.write_lock(); }
  ~WriteLock() { m_l.write_unlock(); }

 private:
  CPmcReadWriteLock& m_l;
};

}  // namespace

// ------------------------------------------------------------ support objects

// Reads sysObjectID once; a failed read is not kept.
class CPmdDevice::CDeviceType final : public IPmdDeviceType {
 public:
  explicit CDeviceType(const CPmdDevice* device) : m_device(device) {}
  long get_device_type(const char** out) override {
    if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
    std::lock_guard<CPmcCriticalSection> g(m_cs);
    // An empty m_text means "not read yet". Once filled it is not changed again, so the pointer
    // handed out stays valid as long as this object, which the device deletes in its destructor.
    if (m_text.empty()) {
      long rc = 0;
      Owned<IPmaDataAccess> access(m_device->create_data_access(&rc));
      if (!access) return rc ? rc : NPmdResult::NO_MEMORY;
      if ((rc = access->add_read(pmdbase::kSysObjectIdMib, nullptr)) != 0) return rc;
      IPmaDataAccess* raw = nullptr;
      rc = m_device->get_mib_instance(access.get(), &raw, NPmaAccess::REQUEST_GET);
      // Owned takes the reply before rc is looked at, so that the early returns below free it as
      // well. The same order is used for targets and replies throughout.
      Owned<IPmaDataAccess> reply(raw);
      if (rc != 0) return rc;
      const IPmcAsnDatum* value = nullptr;
      if (reply->find_value(pmdbase::kSysObjectIdMib, nullptr, &value) != 0 || value == nullptr)
        return NPmdResult::NOT_BOUND;
      std::string text;
      // Empty text counts as a failure; stored, it would look like a value that was never read.
      if (value->get_text(&text) != 0 || text.empty()) return NPmdResult::NOT_BOUND;
      m_text = text;
    }
    *out = m_text.c_str();
    return 0;
  }

 private:
  const CPmdDevice* m_device;
  CPmcCriticalSection m_cs;
  std::string m_text;
};

// Writes the properties of several objects of the device in one SET.
class CPmdDevice::CMultiObjectSet final : public IPmdMultiObjectSet {
 public:
  explicit CMultiObjectSet(const CPmdDevice* device) : m_device(device) {}

  // Works in two passes over the same list. The first collects the MIB values of all the objects
  // in one request, so a bad record stops the call before anything is sent. The second reads the
  // one reply back into a result list for each object.
  long set_property_list(IPmcPtrList<CPmdObjectPropertyList>* in,
                         IPmcPtrList<CPmdObjectPropertyList>** out) const override {
    if (m_device == nullptr) return NPmdResult::NOT_BOUND;
    if (in == nullptr) return NPmdResult::BAD_ARGUMENT;
    long rc = 0;
    Owned<IPmaDataAccess> access(m_device->create_data_access(&rc));
    if (!access) return NPmdResult::NO_MEMORY;
    CPmdDeviceResetMode mode;
    bool lock = false;
    {
      CPmdListWalker<CPmdObjectPropertyList> walk(in);
      if (walk.result() != 0) return walk.result();
      while (CPmdObjectPropertyList* record = walk.next()) {
        if (record->object == nullptr || record->values == nullptr) return NPmdResult::BAD_ARGUMENT;
        IPmdConverterForSetProperty* converter = converter_of(record->object);
        if (converter == nullptr) return NPmdResult::BAD_ARGUMENT;
        // Fresh for each record, so that the wishes of one object cannot leak into the next; they
        // are merged below.
        NPmdDeviceResetMode::EResetMode level = NPmdDeviceResetMode::RESET_NONE;
        NPmdSetPropertyMode::EWaitMode wait = NPmdSetPropertyMode::WAIT_FOR_STARTUP;
        bool wish = false;
        if ((rc = converter->convert_property_to_mib(record->values, access.get(), &level, &wait, &wish)) != 0)
          return rc;
        // The strongest wish wins, because there is one SET and so at most one restart for all
        // records. The lock works likewise: wishes of false, true and false give true.
        if (level > mode.level) mode.level = level;
        if (wait > mode.wait) mode.wait = wait;
        lock = lock || wish;
      }
    }
    IPmaDataAccess* raw = nullptr;
    rc = m_device->set_mib_instance(access.get(), mode, lock, &raw);
    Owned<IPmaDataAccess> reply(raw);
    if (rc != 0) return rc;
    IPmcPtrList<CPmdObjectPropertyList>* output = pmd_create_property_list();
    if (output == nullptr) return NPmdResult::NO_MEMORY;
    bool failed = false;
    CPmdListWalker<CPmdObjectPropertyList> walk(in);
    while (CPmdObjectPropertyList* record = walk.next()) {
      IPmdConverterForSetProperty* converter = converter_of(record->object);
      if (converter == nullptr) {
        rc = NPmdResult::BAD_ARGUMENT;
        break;
      }
      IPmcPtrList<IPmdObject::CSetPropertyResult>* results = pmd_create_set_property_result_list();
      if (results == nullptr) {
        rc = NPmdResult::NO_MEMORY;
        break;
      }
      rc = converter->convert_mib_to_property(record->values, reply.get(), results);
      // After the first partial failure the later objects are still converted, so that their
      // results reach the caller, but are no longer checked: the answer is already PARTLY_FAILED.
      // A different error from the check ends the loop and drops the output.
      if (rc == 0 && !failed) {
        long confirmed = CPmdObject::confirm_successful_for_set_property(results);
        if (confirmed == NPmdResult::PARTLY_FAILED)
          failed = true;
        else
          rc = confirmed;
      }
      if (rc != 0) {
        results->release();
        break;
      }
      // Until add_tail succeeds, results belongs to this loop and must be released here on
      // failure.
      CPmdObjectPropertyList entry;
      entry.object = record->object;
      entry.results = results;
      if ((rc = output->add_tail(&entry)) != 0) {
        results->release();
        break;
      }
    }
    if (rc != 0) {
      output->release();
      return rc;
    }
    // PARTLY_FAILED, and RESET_NEEDED below, are returned with the list already stored in out. A
    // caller has to take and release the list for these codes too, not just for 0.
    rc = failed ? NPmdResult::PARTLY_FAILED : 0;
    if (out != nullptr)
      *out = output;
    else
      output->release();
    // Reported only when everything succeeded; a partial failure takes precedence over the hint
    // that the user must restart the device.
    if (rc == 0 && mode.level == NPmdDeviceResetMode::RESET_BY_USER) rc = NPmdResult::RESET_NEEDED;
    return rc;
  }

 private:
  // Null if the object offers no such converter. The void pointer is cast straight back, so
  // query_interface must have stored exactly an IPmdConverterForSetProperty pointer.
  static IPmdConverterForSetProperty* converter_of(IPmdObject* object) {
    void* p = nullptr;
    if (object->query_interface(NPmdInterfaceId::CONVERTER_FOR_SET_PROPERTY, &p) != 0) return nullptr;
    return static_cast<IPmdConverterForSetProperty*>(p);
  }
  const CPmdDevice* m_device;
};

// ------------------------------------------------------------ construction

CPmdDevice::CPmdDevice(const char* product_id, const char* model_name)
    : CPmdObject(nullptr),
      m_product_id(product_id ? product_id : ""),
      m_model_name(model_name ? model_name : ""),
      m_clock(&pmd_system_clock()) {}

// The objects made on first use may still be null here if nobody asked for them; delete accepts
// that, while the fault history needs the test because it is ended through its own destroy.
CPmdDevice::~CPmdDevice() {
  if (m_target) m_target->release();
  if (m_engine) m_engine->release();
  delete m_device_type.load();
  delete m_multi_set.load();
  if (CPmdSystemFaultHistory* history = m_fault_history.load()) history->destroy();
  delete m_addons.load();
}

long CPmdDevice::initialize(const IPmcNetworkAddress* address) {
  return initialize(address, NPmaTarget::COMMUNITY_TARGET_ID);
}

// Builds the new target and engine in local owners and swaps them in at the end. A failure on the
// way leaves the earlier target, engine and address text in place, though m_setting may already
// have changed.
long CPmdDevice::initialize(const IPmcNetworkAddress* address, const char* target_kind) {
  if (address == nullptr) return NPmdResult::BAD_ARGUMENT;
  const long kind = address->get_kind();
  if (kind != NPmcNetKit::KIND_IPV4 && kind != NPmcNetKit::KIND_IPX && kind != NPmcNetKit::KIND_IPV6)
    return NPmdResult::NOT_SUPPORTED;
  if (target_kind == nullptr) return NPmdResult::BAD_ARGUMENT;
  long rc = m_setting.set_target_kind(target_kind);
  if (rc != 0) return rc;
  IPmaTargetBase* created = nullptr;
  if (same(target_kind, NPmaTarget::COMMUNITY_TARGET_ID))
    created = pma_create_community_target(&rc);
  else if (same(target_kind, NPmaTarget::USM_TARGET_ID))
    created = pma_create_usm_target(&rc);
  else
    return NPmdResult::BAD_ARGUMENT;
  if (created == nullptr) return rc ? rc : NPmdResult::NO_MEMORY;
  Owned<IPmaTargetBase> target(created);
  // A port in the address wins over the default. An IPv4 address with port 0 gets 161 and one with
  // port 1161 keeps 1161; an IPX address with port 0 gets 36879.
  unsigned short port = kind == NPmcNetKit::KIND_IPX ? kIpxPort : kIpPort;
  if (address->get_port() != 0) port = address->get_port();
  if ((rc = target->set_address(address->get_address_text(), kind, port)) != 0) return rc;
  // The order counts: defaults are filled in first, complete then works on the filled settings,
  // and initialize_target sees the target after both.
  if ((rc = initialize_default_setting(&m_setting.get_setting())) != 0) return rc;
  if ((rc = m_setting.complete()) != 0) return rc;
  if ((rc = initialize_target(target.get())) != 0) return rc;
  IPmaMibCatalog* made = pma_create_mib_access(0, &rc);
  if (made == nullptr) return rc ? rc : NPmdResult::NO_MEMORY;
  Owned<IPmaMibCatalog> engine(made);
  if ((rc = initialize_mib_access(engine.get())) != 0) return rc;
  {
    // From here on nothing can fail with an error code, so target and engine change together. The
    // old pair is released first, which also makes a second initialize possible.
    std::lock_guard<std::mutex> g(m_target_mutex);
    if (m_target) m_target->release();
    if (m_engine) m_engine->release();
    m_target = target.release();
    m_engine = engine.release();
    m_address_text = address->get_address_text();
  }
  // Never the communities or pass phrases: only where and how.
  fd::log::writef(pmdbase::kLogFile, fd::log::kInfo, "device %s [%s]:%u bound (%s target)", m_product_id.c_str(),
                  m_address_text.c_str(), port, same(target_kind, NPmaTarget::USM_TARGET_ID) ? "SNMPv3" : "community");
  return 0;
}

// Asks a clone of the target, after the settings have been applied to it. Null stands for every
// failure, including a device that is not initialized.
IPmcNetworkAddress* CPmdDevice::get_network_address() const {
  IPmaTargetBase* raw_target = nullptr;
  if (prepare_target(&raw_target) != 0) return nullptr;
  Owned<IPmaTargetBase> target(raw_target);
  IPmcNetworkAddress* address = nullptr;
  if (target->get_network_address(&address) != 0) return nullptr;
  return address;
}

// ------------------------------------------------------------ target and settings

IPmaTargetBase* CPmdDevice::get_target() const {
  std::lock_guard<std::mutex> g(m_target_mutex);
  return apply_settings(m_target) == 0 ? m_target : nullptr;
}

// Copies onto the target just those settings that have been set; the others keep the target's own
// value. Callers hold m_target_mutex when they pass m_target. An error stops the copying midway,
// with the earlier fields already changed.
long CPmdDevice::apply_settings(IPmaTargetBase* target) const {
  if (target == nullptr) return NPmdResult::BAD_ARGUMENT;
  // The cast is needed because query_interface on the settings is not const; the settings are only
  // read here.
  CPmdSNMPSetting& setting = const_cast<CPmdSNMPSetting&>(m_setting);
  void* part = nullptr;
  auto* community = setting.query_interface(NPmaTarget::COMMUNITY_TARGET_ID, &part) == 0
                        ? static_cast<CPmdSNMPCommunitySetting*>(part)
                        : nullptr;
  auto* user = setting.query_interface(NPmaTarget::USM_TARGET_ID, &part) == 0
                   ? static_cast<CPmdSNMPUserSetting*>(part)
                   : nullptr;
  long rc = 0;
  // The target's kind decides which part of the settings counts. If just the part for the other
  // kind is present, neither branch runs and the common timeout and retry count are still applied.
  if (target->get_kind() == NPmaTarget::KIND_COMMUNITY && community != nullptr) {
    auto* t = dynamic_cast<IPmaCommunityTarget*>(target);
    if (t == nullptr) return NPmdResult::BAD_ARGUMENT;
    if (community->read_community.is_set() && (rc = t->set_read_community(community->read_community.get())) != 0)
      return rc;
    if (community->write_community.is_set() && (rc = t->set_write_community(community->write_community.get())) != 0)
      return rc;
    if (community->trap_community.is_set() && (rc = t->set_trap_community(community->trap_community.get())) != 0)
      return rc;
    if (community->version != NPmdSNMPSetting::UNSET) t->set_version(community->version);
  } else if (target->get_kind() == NPmaTarget::KIND_USM && user != nullptr) {
    auto* t = dynamic_cast<IPmaUSMTarget*>(target);
    if (t == nullptr) return NPmdResult::BAD_ARGUMENT;
    if (user->user_name.is_set() && (rc = t->set_user_name(user->user_name.get())) != 0) return rc;
    if (user->security_level != NPmdSNMPSetting::UNSET && (rc = t->set_security_level(user->security_level)) != 0)
      return rc;
    if (user->auth_protocol != NPmdSNMPSetting::UNSET && (rc = t->set_auth_protocol(user->auth_protocol)) != 0)
      return rc;
    if (user->priv_protocol != NPmdSNMPSetting::UNSET && (rc = t->set_priv_protocol(user->priv_protocol)) != 0)
      return rc;
    if (user->auth_password.is_set() && (rc = t->set_auth_password(user->auth_password.get())) != 0) return rc;
    if (user->priv_password.is_set() && (rc = t->set_priv_password(user->priv_password.get())) != 0) return rc;
  } else if (community == nullptr && user == nullptr) {
    return NPmdResult::BAD_ARGUMENT;
  }
  if (setting.get_timeout() != NPmdSNMPSetting::UNSET)
    target->set_timeout(static_cast<unsigned long>(setting.get_timeout()));
  if (setting.get_retry_times() != NPmdSNMPSetting::UNSET)
    target->set_retry_count(static_cast<unsigned long>(setting.get_retry_times()));
  return 0;
}

// Settings and clone are done under one lock, so the clone is a consistent picture of both. The
// request that uses it is not affected by later changes to m_target. The null check in
// apply_settings also protects the clone call.
long CPmdDevice::prepare_target(IPmaTargetBase** out) const {
  std::lock_guard<std::mutex> g(m_target_mutex);
  long rc = apply_settings(m_target);
  if (rc != 0) return rc;
  return m_target->clone(out);
}

// Waits for a running SET through the read lock. out is written on success only, and the caller
// then owns the clone.
long CPmdDevice::clone_target(IPmaTargetBase** out) const {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  ReadLock g(m_rwlock);
  IPmaTargetBase* raw_target = nullptr;
  long rc = prepare_target(&raw_target);
  Owned<IPmaTargetBase> target(raw_target);
  if (rc != 0) return rc;
  *out = target.release();
  return 0;
}

// The _nolock functions do not take m_rwlock and so do not wait for a running request; the target
// itself is still guarded by m_target_mutex.
long CPmdDevice::get_timeout_tick_nolock(unsigned long* out) const {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  IPmaTargetBase* target = get_target();
  if (target == nullptr) return NPmdResult::BAD_ARGUMENT;
  *out = target->get_timeout();
  return 0;
}

long CPmdDevice::set_timeout_tick_nolock(unsigned long milliseconds) {
  // The setting must change along with the target, or apply_settings would put the old timeout
  // back at the next request. It is kept even if there is no target yet and the call returns
  // BAD_ARGUMENT.
  m_setting.set_timeout(static_cast<long>(milliseconds));
  std::lock_guard<std::mutex> g(m_target_mutex);
  if (m_target == nullptr) return NPmdResult::BAD_ARGUMENT;
  m_target->set_timeout(milliseconds);
  return 0;
}

long CPmdDevice::get_retry_times_nolock(unsigned long* out) const {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  IPmaTargetBase* target = get_target();
  if (target == nullptr) return NPmdResult::BAD_ARGUMENT;
  *out = target->get_retry_count();
  return 0;
}

long CPmdDevice::set_retry_times_nolock(unsigned long count) {
  // Stored in both places for the same reason as the timeout.
  m_setting.set_retry_times(static_cast<long>(count));
  std::lock_guard<std::mutex> g(m_target_mutex);
  if (m_target == nullptr) return NPmdResult::BAD_ARGUMENT;
  m_target->set_retry_count(count);
  return 0;
}

// ------------------------------------------------------------ MIB access

IPmaDataAccess* CPmdDevice::create_data_access(long* result) const { return pma_create_data_access(result); }

// Takes the read lock and leaves the work to the _direct form. The _direct forms do not touch
// m_rwlock, so they suit code that runs while it is already held.
long CPmdDevice::get_mib_instance(IPmaDataAccess* access, IPmaDataAccess** reply, long request_type) const {
  if (access == nullptr || reply == nullptr) return NPmdResult::BAD_ARGUMENT;
  ReadLock g(m_rwlock);
  return get_mib_instance_direct(access, reply, request_type);
}

long CPmdDevice::get_mib_instance_list(IPmaDataAccess* access, IPmaDataAccessListList** reply) const {
  if (access == nullptr || reply == nullptr) return NPmdResult::BAD_ARGUMENT;
  ReadLock g(m_rwlock);
  return get_mib_instance_list_direct(access, reply);
}

// The plain write: exclusive against other requests of this object, but without device lock, reset
// or waiting for a restart.
long CPmdDevice::set_mib_instance(IPmaDataAccess* access, IPmaDataAccess** reply) const {
  if (access == nullptr || reply == nullptr) return NPmdResult::BAD_ARGUMENT;
  WriteLock g(m_rwlock);
  return set_mib_instance_direct(access, reply);
}

long CPmdDevice::get_mib_instance_direct(IPmaDataAccess* access, IPmaDataAccess** reply, long request_type) const {
  IPmaTargetBase* raw_target = nullptr;
  long rc = prepare_target(&raw_target);
  Owned<IPmaTargetBase> target(raw_target);
  if (rc != 0) return rc;
  if (m_engine == nullptr) return NPmdResult::BAD_ARGUMENT;
  return m_engine->get(target.get(), access, request_type, reply);
}

long CPmdDevice::get_mib_instance_list_direct(IPmaDataAccess* access, IPmaDataAccessListList** reply) const {
  IPmaTargetBase* raw_target = nullptr;
  long rc = prepare_target(&raw_target);
  Owned<IPmaTargetBase> target(raw_target);
  if (rc != 0) return rc;
  if (m_engine == nullptr) return NPmdResult::BAD_ARGUMENT;
  return m_engine->walk(target.get(), access, reply);
}

long CPmdDevice::set_mib_instance_direct(IPmaDataAccess* access, IPmaDataAccess** reply) const {
  IPmaTargetBase* raw_target = nullptr;
  long rc = prepare_target(&raw_target);
  Owned<IPmaTargetBase> target(raw_target);
  if (rc != 0) return rc;
  if (m_engine == nullptr) return NPmdResult::BAD_ARGUMENT;
  return m_engine->set(target.get(), access, reply);
}

// The full write: device lock if wished, the SET, the reset, then the wait for the device to come
// back. The write lock is held to the end, so locked reads wait until the restart is over.
long CPmdDevice::set_mib_instance(IPmaDataAccess* access, const CPmdDeviceResetMode& mode, bool lock_device,
                                  IPmaDataAccess** reply) const {
  WriteLock g(m_rwlock);
  if (lock_device) {
    long rc = lock();
    if (rc != 0) return rc;
  }
  long rc = set_mib_instance_procedure(access, mode, lock_device, reply);
  const bool restart = mode.level == NPmdDeviceResetMode::RESET_BY_PLUGIN ||
                       mode.level == NPmdDeviceResetMode::RESET_BY_DEVICE;
  // RESET_BY_DEVICE needs no do_reset, since the device restarts by itself; both levels share the
  // waiting below. After a failed SET there is no reset.
  if (rc == 0 && mode.level == NPmdDeviceResetMode::RESET_BY_PLUGIN) rc = do_reset(access);
  if (rc == 0 && restart) {
    // The device lock goes with the restart.
    if (mode.wait != NPmdSetPropertyMode::WAIT_FOR_STARTUP) return 0;
    IPmaTargetBase* raw_target = nullptr;
    if (prepare_target(&raw_target) != 0) return NPmdResult::BAD_ARGUMENT;
    Owned<IPmaTargetBase> target(raw_target);
    // The longest time one request can take with all its repeats: with 2 retries and a timeout of
    // 5000 ms it is (2 + 1) * 5000 = 15000 ms.
    const long limit = static_cast<long>((target->get_retry_count() + 1) * target->get_timeout());
    return wait_for_startup(limit);
  }
  // Reached without a restart, or when the SET or do_reset failed, so a failure does not leave the
  // device locked. The result of the write is returned, not that of unlock.
  if (lock_device) unlock();
  return rc;
}

// ------------------------------------------------------------ interfaces

template <class T, class Make>
static long lazily(std::atomic<T*>& slot, CPmcCriticalSection& cs, T** out, Make make) {
  // Makes an object on first use with double-checked locking. The acquire load pairs with the
  // release store below, so a thread that sees the pointer also sees the finished object. The
  // second look under cs stops two threads from both making one. If make fails, the slot stays
  // null and the next call tries again.
  T* p = slot.load(std::memory_order_acquire);
  if (p == nullptr) {
    std::lock_guard<CPmcCriticalSection> g(cs);
    p = slot.load(std::memory_order_relaxed);
    if (p == nullptr) {
      long rc = make(&p);
      if (rc != 0) return rc;
      slot.store(p, std::memory_order_release);
    }
  }
  *out = p;
  return 0;
}

// Works into a local pointer, so a null out gives the BAD_ARGUMENT or result code of the other
// overload without being written through.
long CPmdDevice::query_interface(const char* iid, const void** out) const {
  void* p = nullptr;
  long rc = const_cast<CPmdDevice*>(this)->query_interface(iid, &p);
  if (out) *out = p;
  return rc;
}

// The pointers handed out belong to the device and no reference is counted for them here. Each is
// cast to its interface before it becomes a void pointer, because the receiver can only cast back
// to that same type.
long CPmdDevice::query_interface(const char* iid, void** out) {
  if (iid == nullptr || out == nullptr) return NPmdResult::BAD_ARGUMENT;
  if (same(iid, NPmdInterfaceId::DEVICE)) {
    *out = static_cast<IPmdDevice*>(this);
    return 0;
  }
  if (same(iid, NPmdInterfaceId::MIB_ACCESS)) {
    *out = static_cast<IPmdMibAccess*>(this);
    return 0;
  }
  if (same(iid, NPmdInterfaceId::DEVICE_TYPE)) {
    CDeviceType* reader = nullptr;
    long rc = lazily(m_device_type, m_device_cs, &reader, [this](CDeviceType** made) {
      *made = new (std::nothrow) CDeviceType(this);
      return *made ? 0 : NPmdResult::NO_MEMORY;
    });
    *out = rc == 0 ? static_cast<IPmdDeviceType*>(reader) : nullptr;
    return rc;
  }
  if (same(iid, NPmdInterfaceId::MULTI_OBJECT_SET)) {
    CMultiObjectSet* writer = nullptr;
    long rc = lazily(m_multi_set, m_device_cs, &writer, [this](CMultiObjectSet** made) {
      *made = new (std::nothrow) CMultiObjectSet(this);
      return *made ? 0 : NPmdResult::NO_MEMORY;
    });
    *out = rc == 0 ? static_cast<IPmdMultiObjectSet*>(writer) : nullptr;
    return rc;
  }
  if (same(iid, NPmdInterfaceId::SYSTEM_FAULT_HISTORY)) {
    CPmdSystemFaultHistory* history = nullptr;
    long rc = lazily(m_fault_history, m_device_cs, &history,
                     [this](CPmdSystemFaultHistory** made) { return create_sytem_fault_history(this, made); });
    *out = rc == 0 ? history : nullptr;
    return rc;
  }
  if (same(iid, NPmdInterfaceId::ROOT) || same(iid, NPmdInterfaceId::OBJECT) ||
      same(iid, NPmdInterfaceId::CONVERTER_FOR_SET_PROPERTY))
    return CPmdObject::query_interface(iid, out);
  // Everything else goes to the settings, so their parts, such as the community or user settings,
  // can be reached through the device.
  return m_setting.query_interface(iid, out);
}

// Asks the add-ons, which are loaded at the first call. Without a plug-in handle, as in the base
// version below, there is no folder to search and the answer is UNKNOWN_INTERFACE.
long CPmdDevice::create_interface(const char* iid, void** out) const {
  if (iid == nullptr || out == nullptr) return NPmdResult::BAD_ARGUMENT;
  if (get_plugin_handle() != nullptr) {
    CPmdAddOnManager* addons = nullptr;
    long rc = lazily(m_addons, m_device_cs, &addons, [this](CPmdAddOnManager** made) {
      std::string path;
      long r = get_plugin_path(&path);
      if (r != 0) return r;
      auto* manager = new (std::nothrow) CPmdAddOnManager();
      if (manager == nullptr) return NPmdResult::NO_MEMORY;
      r = manager->initialize(const_cast<CPmdDevice*>(this), path.c_str());
      // A manager that could not initialize is not kept, so a later call searches the folder
      // again.
      if (r != 0) {
        delete manager;
        return r;
      }
      *made = manager;
      // The suffix matters: a lambda with a deduced return type needs the same type in every
      // return, and r is a long.
      return 0L;
    });
    if (rc != 0) return rc;
    rc = addons->create_interface(iid, out);
    if (rc != NPmdResult::UNKNOWN_INTERFACE) return rc;
  }
  *out = nullptr;
  return NPmdResult::UNKNOWN_INTERFACE;
}

// Finds the file of the loaded plug-in through the dynamic linker. An empty name, as the main
// program has, is refused. realpath follows symbolic links, so a plug-in linked from /usr/lib to
// /opt/p/x.so has its add-ons looked up in /opt/p.
long CPmdDevice::get_plugin_path(std::string* out) const {
  void* handle = get_plugin_handle();
  link_map* map = nullptr;
  if (handle == nullptr || dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr || map->l_name == nullptr ||
      map->l_name[0] == '\0')
    return NPmdResult::MODULE_UNREADABLE;
  char resolved[PATH_MAX];
  if (realpath(map->l_name, resolved) == nullptr) return NPmdResult::MODULE_UNREADABLE;
  *out = resolved;
  return 0;
}

void* CPmdDevice::get_plugin_handle() const { return nullptr; }

// The base device has no fault history. The error keeps lazily from storing anything, so
// query_interface returns this code with a null pointer.
long CPmdDevice::create_sytem_fault_history(CPmdDevice*, CPmdSystemFaultHistory** out) const {
  if (out) *out = nullptr;
  return NPmdResult::UNKNOWN_INTERFACE;
}

long CPmdDevice::create_object_list(EClassId family, IPmcPtrList<IPmdObject>** out) const {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  IPmcPtrList<IPmdObject>* list = pmd_create_object_list();
  if (list == nullptr) return NPmdResult::NO_MEMORY;
  long rc;
  // The generation is levelled out for the choice alone; the add functions get the family as it
  // was asked for.
  switch (get_generation_class_id(family, GENERATION_1)) {
    case CLASS_SUBDEVICE: rc = add_subdevice_to_list(family, list); break;
    case CLASS_NETWORK: rc = add_network_to_list(family, list); break;
    case CLASS_BILLING_METER: rc = add_billing_meter_to_list(family, list); break;
    default: rc = NPmdResult::NOT_SUPPORTED; break;
  }
  // A successful call never yields an empty list: a device that adds nothing is reported as not
  // supporting the family.
  if (rc == 0 && list->get_count() == 0) rc = NPmdResult::NOT_SUPPORTED;
  if (rc != 0) {
    list->release();
    return rc;
  }
  *out = list;
  return 0;
}

long CPmdDevice::add_billing_meter_to_list(EClassId, IPmcPtrList<IPmdObject>*) const {
  return NPmdResult::NOT_SUPPORTED;
}

// ------------------------------------------------------------ references

void CPmdDevice::increase_reference_count() {
  std::lock_guard<CPmcCriticalSection> g(m_device_cs);
  ++m_references;
}

// Gives back one reference and deletes the device with the last. The table lock is taken before
// m_device_cs and held until the entry is gone, so code holding that lock cannot find a device
// whose count has reached zero.
void CPmdDevice::destroy() {
  CPmdDeviceFactory::lock_device_table();
  bool remaining;
  {
    // The inner block ends this guard before delete this, because the lock it holds is a member of
    // the device.
    std::lock_guard<CPmcCriticalSection> g(m_device_cs);
    // A count of 2 falls to 1 and the device stays; 1 falls to 0 and it goes.
    remaining = --m_references > 0;
  }
  if (remaining) {
    CPmdDeviceFactory::unlock_device_table();
    return;
  }
  if (m_in_table) CPmdDeviceFactory::remove_device_from_table(m_table_key, m_table_kind.c_str());
  CPmdDeviceFactory::unlock_device_table();
  delete this;
}

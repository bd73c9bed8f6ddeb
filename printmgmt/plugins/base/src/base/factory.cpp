// The device factory base and the process's device table.
#include "CPmdDevice.h"
#include "CPmdDeviceFactory.h"
#include "pmaToolkit.h"
#include "pmcNetKit.h"

#include <cstdio>
#include <cstring>
#include <list>
#include <mutex>

namespace {

// One row of the table. Key and kind identify a device together, so one address and port can have
// two rows, one for the community target and one for the user target. The device is a plain
// pointer: erasing a row does not destroy it.
struct CDeviceCache {
  std::string key;
  std::string kind;
  CPmdDevice* device;
};

// The table lives as long as the library; entries left at unload are
// dropped without touching their devices.
struct DeviceTable {
  // Guards entries. The create path holds it across the search and the insertion; removal and the
  // size query take it for their own duration.
  CPmcCriticalSection cs;
  std::list<CDeviceCache> entries;
};

DeviceTable& table() {
  // A function-local static is built on first use, so the table is ready even if a static object
  // in another file asks for it during start-up, and concurrent first calls build it once.
  static DeviceTable t;
  return t;
}

bool same(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// An address that cannot name one device: unset, "any" or broadcast.
bool usable(const IPmcNetworkAddress* address) {
  const char* text = address->get_address_text();
  if (text == nullptr || *text == '\0') return false;
  return !same(text, "0.0.0.0") && !same(text, "255.255.255.255") && !same(text, "::");
}

}  // namespace

CPmdDeviceFactory::CPmdDeviceFactory() : m_types{NPmdInterfaceId::DEVICE_FACTORY} {}
CPmdDeviceFactory::CPmdDeviceFactory(const char* type) : m_types{type ? type : ""} {}
CPmdDeviceFactory::CPmdDeviceFactory(const CPmdDeviceFactory&) = default;
CPmdDeviceFactory& CPmdDeviceFactory::operator=(const CPmdDeviceFactory&) = default;
CPmdDeviceFactory::~CPmdDeviceFactory() = default;

// The lookup writes to a local pointer, so out may be null here, and on any failure a non-null out
// receives null.
long CPmdDeviceFactory::query_interface(const char* iid, const void** out) const {
  void* p = nullptr;
  long rc = const_cast<CPmdDeviceFactory*>(this)->query_interface(iid, &p);
  if (out) *out = p;
  return rc;
}

long CPmdDeviceFactory::query_interface(const char* iid, void** out) {
  if (iid == nullptr || out == nullptr) return NPmdResult::BAD_ARGUMENT;
  // ROOT is answered for every factory, but the two factory interfaces only when m_types lists
  // them. The casts matter because the two interface bases can lie at different addresses within
  // the object, and a void pointer no longer carries that adjustment.
  if (same(iid, NPmdInterfaceId::ROOT) ||
      (same(iid, NPmdInterfaceId::DEVICE_FACTORY) && is_supported_type(iid))) {
    *out = static_cast<IPmdDeviceFactory*>(this);
    return 0;
  }
  if (same(iid, NPmdInterfaceId::SNMP_USER_DEVICE_FACTORY) && is_supported_type(iid)) {
    *out = static_cast<IPmdSNMPUserDeviceFactory*>(this);
    return 0;
  }
  *out = nullptr;
  return NPmdResult::UNKNOWN_INTERFACE;
}

long CPmdDeviceFactory::create_interface(const char* iid, void** out) const {
  if (iid == nullptr || out == nullptr) return NPmdResult::BAD_ARGUMENT;
  *out = nullptr;
  return NPmdResult::UNKNOWN_INTERFACE;
}

// Requires an object allocated with new; the pointer is invalid afterwards.
void CPmdDeviceFactory::destroy() { delete this; }

bool CPmdDeviceFactory::is_supported_type(const char* type) const {
  for (const std::string& t : m_types)
    if (t == type) return true;
  return false;
}

// Differs from the SNMP user variant only in the target kind, which also becomes part of the table
// lookup.
long CPmdDeviceFactory::create_device_object(const IPmcNetworkAddress* address, const char* product_id,
                                             IPmdDevice** out) {
  return create_device_object_imp(address, product_id, NPmaTarget::COMMUNITY_TARGET_ID, out);
}

long CPmdDeviceFactory::create_snmp_user_device_object(const IPmcNetworkAddress* address, const char* product_id,
                                                       IPmdDevice** out) {
  return create_device_object_imp(address, product_id, NPmaTarget::USM_TARGET_ID, out);
}

// Builds the address half of the table identity: text "h" with port 161 gives "[h]:161". The
// brackets keep the colons of an IPv6 address apart from the port.
std::string CPmdDeviceFactory::make_key(const char* address_text, unsigned short port) {
  // The largest port, 65535, takes five digits and a terminator, so eight bytes are enough.
  char number[8];
  std::snprintf(number, sizeof number, "%u", static_cast<unsigned>(port));
  return std::string("[") + (address_text ? address_text : "") + "]:" + number;
}

// Returns the device already held for this address, port and kind, or creates and registers one.
// Either way the caller receives a reference of its own.
long CPmdDeviceFactory::create_device_object_imp(const IPmcNetworkAddress* address, const char* product_id,
                                                 const char* kind, IPmdDevice** out) {
  if (address == nullptr || product_id == nullptr || out == nullptr) return NPmdResult::BAD_ARGUMENT;
  if (!is_supported_product_id(product_id)) return NPmdResult::REFUSED;
  IPmcNetworkAddress* copy = nullptr;
  // The key and the device are both made from this one copy. It must be released on each path from
  // here on.
  long rc = address->copy(&copy);
  if (rc != 0) return rc;
  if (!usable(copy)) {
    copy->release();
    return NPmdResult::REFUSED;
  }
  const std::string key = make_key(copy->get_address_text(), copy->get_port());
  // Stays locked from the search until the new row is complete. Unlocking in between would let two
  // threads both miss the row and create two devices for one key and kind.
  lock_device_table();
  for (CDeviceCache& entry : table().entries) {
    // The product id takes no part in the match: a second request with another supported id gets
    // the device that already exists.
    if (entry.key == key && entry.kind == kind) {
      // The reference is taken while the table is still locked, before the pointer is handed out.
      entry.device->increase_reference_count();
      *out = entry.device;
      unlock_device_table();
      copy->release();
      return 0;
    }
  }
  CPmdDevice* device = nullptr;
  rc = create_real_device_object(product_id, &device);
  if (rc == 0 && device != nullptr) rc = device->initialize(copy, kind);
  if (rc != 0 || device == nullptr) {
    // The device has no row yet and its table fields are still unset, so destroying it is all the
    // undoing needed.
    if (device != nullptr) device->destroy();
    unlock_device_table();
    copy->release();
    return NPmdResult::NO_MEMORY;
  }
  // Copying the strings or growing the list can throw. Uncaught, that would leave the table locked
  // and both the device and the address copy unreleased.
  try {
    table().entries.push_back(CDeviceCache{key, kind, device});
  } catch (...) {
    device->destroy();
    unlock_device_table();
    copy->release();
    return NPmdResult::NO_MEMORY;
  }
  // The device keeps the key and kind it is held under, so that its last
  // destroy removes exactly this entry.
  device->m_table_key = key;
  device->m_table_kind = kind;
  device->m_in_table = true;
  device->increase_reference_count();
  *out = device;
  unlock_device_table();
  copy->release();
  return 0;
}

void CPmdDeviceFactory::lock_device_table() { table().cs.enter(); }
void CPmdDeviceFactory::unlock_device_table() { table().cs.leave(); }

// Key and kind must both match, or the row of the other target kind could be dropped. Creation
// searches before it inserts, so the first match is the only one. A row that is not found is no
// error.
void CPmdDeviceFactory::remove_device_from_table(std::string key, const char* kind) {
  if (kind == nullptr) return;
  std::lock_guard<CPmcCriticalSection> g(table().cs);
  auto& entries = table().entries;
  for (auto it = entries.begin(); it != entries.end(); ++it) {
    if (it->key == key && it->kind == kind) {
      entries.erase(it);
      return;
    }
  }
}

// The count is exact only while the lock is held; another thread may change it before the caller
// looks at it.
unsigned long CPmdDeviceFactory::get_device_table_size() {
  std::lock_guard<CPmcCriticalSection> g(table().cs);
  return static_cast<unsigned long>(table().entries.size());
}

// The KCMI device factory over a model table.
#include "CPmdKCMIDeviceFactory.h"

#include "CPmdDevice.h"

#include <cstring>

namespace {

// The SAP server types the KCMI devices advertise (octets 07 6C and 05 09
// in memory), ended by 0.
const std::uint16_t* server_types() {
  // Three zeroed entries, of which the four octets below fill two. The third stays 0 and ends the
  // list.
  static std::uint16_t types[3] = {};
  // A function-local static is initialised once, even when threads arrive together, so the copy
  // runs a single time and later calls only return the array.
  static const bool filled = [] {
    const unsigned char octets[] = {0x07, 0x6C, 0x05, 0x09};
    // Copying bytes fixes their order in memory whatever the host's byte order. As a number, the
    // first entry is 0x6C07 on a little-endian host and 0x076C on a big-endian one.
    std::memcpy(types, octets, sizeof octets);
    return true;
  }();
  (void)filled;
  return types;
}

// A null on either side never matches, not even another null, so table rows with a missing string
// are passed over.
bool same(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

}  // namespace

// Takes over the pointers without copying what they point to, so the tables must outlive the
// factory. count must not exceed the rows in models, as the lookups run up to it.
CPmdKCMIDeviceFactory::CPmdKCMIDeviceFactory(const CModel* models, long count, const char* const* product_ids,
                                             const char* const* sap_codes)
    : m_models(models), m_count(count), m_product_ids(product_ids), m_sap_codes(sap_codes) {}

CPmdKCMIDeviceFactory::CPmdKCMIDeviceFactory(const CModel* models, long count, const char* const* product_ids,
                                             const char* const* sap_codes, const char* type)
    : CPmdDeviceFactory(type), m_models(models), m_count(count), m_product_ids(product_ids), m_sap_codes(sap_codes) {}

CPmdKCMIDeviceFactory::~CPmdKCMIDeviceFactory() = default;

// Forwards to the non-const overload through a local pointer. out may be null here, in which case
// only the result code comes back.
long CPmdKCMIDeviceFactory::query_interface(const char* iid, const void** out) const {
  void* p = nullptr;
  long rc = const_cast<CPmdKCMIDeviceFactory*>(this)->query_interface(iid, &p);
  if (out) *out = p;
  return rc;
}

long CPmdKCMIDeviceFactory::query_interface(const char* iid, void** out) {
  if (iid == nullptr || out == nullptr) return NPmdResult::BAD_ARGUMENT;
  // The cast to the interface type comes before the conversion to void*, because with several
  // bases the interface's address can differ from the object's.
  if (same(iid, NPmdInterfaceIdKCMI::SAP_DEVICE_FACTORY)) {
    *out = static_cast<IPmdSAPDeviceFactory*>(this);
    return 0;
  }
  return CPmdDeviceFactory::query_interface(iid, out);
}

// Linear search in which the first matching row wins. Returns null for a null id, an id not in the
// table or a row without a name, and the callers treat all three as an unknown product.
const char* CPmdKCMIDeviceFactory::model_name_of(const char* product_id) const {
  for (long i = 0; product_id && i < m_count; ++i)
    if (same(m_models[i].sys_object_id, product_id)) return m_models[i].model_name;
  return nullptr;
}

// On an unknown product *model_name is set to null as well as REFUSED being returned.
long CPmdKCMIDeviceFactory::get_model_name(const char* product_id, const IPmcNetworkAddress*,
                                           const char** model_name) const {
  if (product_id == nullptr || model_name == nullptr) return NPmdResult::BAD_ARGUMENT;
  *model_name = model_name_of(product_id);
  return *model_name ? 0 : NPmdResult::REFUSED;
}

bool CPmdKCMIDeviceFactory::is_supported_product_id(const char* product_id) const {
  return model_name_of(product_id) != nullptr;
}

// *out is written only on success. An unknown product gives NOT_SUPPORTED here, where
// get_model_name answers REFUSED.
long CPmdKCMIDeviceFactory::create_real_device_object(const char* product_id, CPmdDevice** out) {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  const char* model = model_name_of(product_id);
  if (model == nullptr) return NPmdResult::NOT_SUPPORTED;
  CPmdDevice* device = new_device(product_id, model);
  if (device == nullptr) return NPmdResult::NO_MEMORY;
  *out = device;
  return 0;
}

const std::uint16_t* CPmdKCMIDeviceFactory::get_supported_server_types() const { return server_types(); }

// Goes from the SAP code back to the product id. The first row with the code wins, and *primary is
// written only on a match, so a caller must not read it after a null return.
const char* CPmdKCMIDeviceFactory::get_product_id(const char* sap_code, bool* primary) const {
  for (long i = 0; sap_code && i < m_count; ++i) {
    if (m_models[i].sap_product_code && same(m_models[i].sap_product_code, sap_code)) {
      if (primary) *primary = m_models[i].primary;
      return m_models[i].sys_object_id;
    }
  }
  return nullptr;
}

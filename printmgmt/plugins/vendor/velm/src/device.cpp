// The VELM device (what it withdraws from the QVCMI device, its device
// types and objects) and the device factory of its per-model plug-ins.
#include "CPmdVELMDevice.h"

#include "CPmdVELMPrinter.h"

#include <cstring>
#include <new>

using CData = IPmdObject::CPropertyCommon::CData;
using GetResults = IPmcPtrList<IPmdObject::CGetPropertyResult>;
using SetResults = IPmcPtrList<IPmdObject::CSetPropertyResult>;

namespace {

// In milliseconds; initialize_default_setting pairs it with zero retries.
constexpr unsigned long kTimeoutMs = 10000;

// Common body of the create_ methods below that go through it. The null check comes before the
// allocation, and *out is written last, so on BAD_ARGUMENT or NO_MEMORY the caller's pointer keeps
// the value it had. The nothrow form turns a failed allocation of T into NO_MEMORY; an exception
// thrown by T's constructor would still pass through to the caller.
template <class T, class... Args>
long make(IPmdObject** out, Args&&... args) {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  auto* object = new (std::nothrow) T(std::forward<Args>(args)...);
  if (object == nullptr) return NPmdResult::NO_MEMORY;
  *out = object;
  return 0;
}

}  // namespace

CPmdVELMDevice::CPmdVELMDevice(const char* product_id, const char* model_name)
    : CPmdQVCMIDevice(product_id, model_name) {}

CPmdVELMDevice::~CPmdVELMDevice() = default;

// Answers from a constant without asking the device. The printer jobs and their manager are built
// with the same NPmdVELM::CHARSET, so changing it moves device and jobs together.
long CPmdVELMDevice::get_character_set(long* out) const {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  *out = static_cast<long>(NPmdVELM::CHARSET);
  return 0;
}

// Pairs each device type with the index string that get_device_index later hands out:
// create_printer gets "101" for the host system and "151" for its history from here. A type left
// out of the table, such as the scanner, is answered with NOT_SUPPORTED.
long CPmdVELMDevice::create_device_type_table() {
  return fill_device_type_table({{NPmdHrDeviceType::strHrDevicePrinter, "1"},
                                 {NPmdHrDeviceType::strHrDeviceProcessor, "10"},
                                 {NPmdHrDeviceType::strKHrDeviceHostSystem, "101"},
                                 {NPmdHrDeviceType::strKHrDeviceHostSystemHistory, "151"}});
}

// A write that asks for a lock fails here before its data is sent, so callers have to pass lock as
// false for the write to go out.
long CPmdVELMDevice::lock() const { return NPmdResult::NOT_SUPPORTED; }
long CPmdVELMDevice::unlock() const { return NPmdResult::NOT_SUPPORTED; }

// The qualified call is not virtual: it goes straight to the IETF procedure and passes over
// whatever the QVCMI base does around a write.
long CPmdVELMDevice::set_mib_instance_procedure(IPmaDataAccess* access, const CPmdDeviceResetMode& mode, bool lock,
                                                IPmaDataAccess** reply) const {
  return CPmdIETFDevice::set_mib_instance_procedure(access, mode, lock, reply);
}

// A write whose mode needs a plug-in reset, or a wait for startup, is sent first and then reports
// this error. The caller therefore can't take NOT_SUPPORTED as proof that the device was left
// unchanged.
long CPmdVELMDevice::do_reset(IPmaDataAccess*) const { return NPmdResult::NOT_SUPPORTED; }
long CPmdVELMDevice::wait_for_startup(long) const { return NPmdResult::NOT_SUPPORTED; }

// The KCMI defaults go in first because the two calls after them replace its timeout and retry
// count; in the reverse order the KCMI values would win. If the base fails, its code is returned
// and neither value is set here.
long CPmdVELMDevice::initialize_default_setting(CPmcSNMPSetting* setting) {
  long rc = CPmdKCMIDevice::initialize_default_setting(setting);
  if (rc != 0) return rc;
  setting->set_timeout(static_cast<long>(kTimeoutMs));
  setting->set_retry_times(0);
  return 0;
}

// The four description methods are redirected to the IETF level as a set. The result half looks
// for what the request half asked for, so moving one of a pair to another level would leave it
// searching the reply for values that were not requested.
long CPmdVELMDevice::add_mib_for_get_description(IPmaDataAccess* s, IPmaDataAccess* t) const {
  return CPmdIETFDevice::add_mib_for_get_description(s, t);
}
long CPmdVELMDevice::add_property_result_for_get_description(const IPmaDataAccess* s, const IPmaDataAccessListList* t,
                                                            GetResults* r) const {
  return CPmdIETFDevice::add_property_result_for_get_description(s, t, r);
}
long CPmdVELMDevice::add_mib_for_set_description(const CData& d, IPmaDataAccess* a, CPmdDeviceResetMode* m,
                                                 bool* l) const {
  return CPmdIETFDevice::add_mib_for_set_description(d, a, m, l);
}
long CPmdVELMDevice::add_property_result_for_set_description(const IPmaDataAccess* reply, SetResults* r) const {
  return CPmdIETFDevice::add_property_result_for_set_description(reply, r);
}

// The properties the plain device does not offer: nothing is sent.
#define VELM_PLAIN_GET(name)                                                                                  \
  long CPmdVELMDevice::add_mib_for_get_##name(IPmaDataAccess* s, IPmaDataAccess* t) const {                   \
    return CPmdDevice::add_mib_for_get_##name(s, t);                                                          \
  }                                                                                                           \
  long CPmdVELMDevice::add_property_result_for_get_##name(const IPmaDataAccess* s,                            \
                                                          const IPmaDataAccessListList* t, GetResults* r)     \
      const {                                                                                                 \
    return CPmdDevice::add_property_result_for_get_##name(s, t, r);                                           \
  }
// The write half of the pair. A property that is withdrawn for reading and writing needs both
// macros, as powerSaveTime and sleepTime do below; productCode and serialNumber use the read macro
// alone.
#define VELM_PLAIN_SET(name)                                                                                  \
  long CPmdVELMDevice::add_mib_for_set_##name(const CData& d, IPmaDataAccess* a, CPmdDeviceResetMode* m,      \
                                              bool* l) const {                                                \
    return CPmdDevice::add_mib_for_set_##name(d, a, m, l);                                                    \
  }                                                                                                           \
  long CPmdVELMDevice::add_property_result_for_set_##name(const IPmaDataAccess* reply, SetResults* r) const { \
    return CPmdDevice::add_property_result_for_set_##name(reply, r);                                          \
  }
VELM_PLAIN_GET(productCode)
VELM_PLAIN_GET(serialNumber)
VELM_PLAIN_GET(powerSaveTime)
VELM_PLAIN_SET(powerSaveTime)
VELM_PLAIN_GET(sleepTime)
VELM_PLAIN_SET(sleepTime)
#undef VELM_PLAIN_GET
#undef VELM_PLAIN_SET

long CPmdVELMDevice::create_printer(IPmdObject** out) const {
  // Checked here as well as in make, so that a null out is refused before the two index lookups.
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  std::string host, history;
  long rc = get_device_index(NPmdHrDeviceType::strKHrDeviceHostSystem, &host);
  if (rc != 0) return rc;
  if ((rc = get_device_index(NPmdHrDeviceType::strKHrDeviceHostSystemHistory, &history)) != 0) return rc;
  // This method is const while the printer takes a non-const device, hence the cast. The two index
  // strings are locals whose c_str() pointers end with this call, so the constructor must not keep
  // the bare pointers.
  return make<CPmdVELMPrinter>(out, const_cast<CPmdVELMDevice*>(this), printer_index(), controller_index(),
                               host.c_str(), history.c_str());
}

// Refusing these two leaves the web server and Ethernet as the network objects a caller gets when
// it lists that class.
long CPmdVELMDevice::create_TCPIP(IPmdObject**) const { return NPmdResult::NOT_SUPPORTED; }
long CPmdVELMDevice::create_IPXSPX(IPmdObject**) const { return NPmdResult::NOT_SUPPORTED; }

long CPmdVELMDevice::create_EWS(IPmdObject** out) const {
  return make<CPmdVELMEWS>(out, const_cast<CPmdVELMDevice*>(this));
}

long CPmdVELMDevice::create_ethernet(IPmdObject** out) const {
  return make<CPmdVELMEthernet>(out, const_cast<CPmdVELMDevice*>(this));
}

// ------------------------------------------------------------ factory

CPmdVELMDeviceFactory::CPmdVELMDeviceFactory(const CModel* models, long count, const char* const* product_ids)
    : m_models(models), m_count(count), m_product_ids(product_ids) {}

CPmdVELMDeviceFactory::~CPmdVELMDeviceFactory() = default;

// Scans the table in order and returns the name of the first row whose id matches in full: with
// one id on two rows the earlier name wins, and an id ending in .80 does not match one ending in
// .800. Rows without an id are skipped, as strcmp can't take null. The result points into the
// caller's table, which the factory does not copy, so the table must outlive it.
const char* CPmdVELMDeviceFactory::model_name_of(const char* product_id) const {
  if (product_id == nullptr || m_models == nullptr) return nullptr;
  for (long i = 0; i < m_count; ++i)
    if (m_models[i].product_id != nullptr && std::strcmp(m_models[i].product_id, product_id) == 0)
      return m_models[i].model_name;
  return nullptr;
}

// On an unknown id *model_name is overwritten with null as well as REFUSED being returned, so a
// name from an earlier call does not survive. The network address plays no part.
long CPmdVELMDeviceFactory::get_model_name(const char* product_id, const IPmcNetworkAddress*,
                                           const char** model_name) const {
  if (product_id == nullptr || model_name == nullptr) return NPmdResult::BAD_ARGUMENT;
  *model_name = model_name_of(product_id);
  return *model_name ? 0 : NPmdResult::REFUSED;
}

// Decided by the model table, not by the product id list given to the constructor; an id present
// in that list alone is not supported.
bool CPmdVELMDeviceFactory::is_supported_product_id(const char* product_id) const {
  return model_name_of(product_id) != nullptr;
}

// The name is looked up before anything is built, so new_device receives a product id and a name
// that are both non-null. A null product id ends as NOT_SUPPORTED, and a null from new_device is
// reported as NO_MEMORY whatever its cause. *out changes on success alone.
long CPmdVELMDeviceFactory::create_real_device_object(const char* product_id, CPmdDevice** out) {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  const char* model = model_name_of(product_id);
  if (model == nullptr) return NPmdResult::NOT_SUPPORTED;
  CPmdDevice* device = new_device(product_id, model);
  if (device == nullptr) return NPmdResult::NO_MEMORY;
  *out = device;
  return 0;
}

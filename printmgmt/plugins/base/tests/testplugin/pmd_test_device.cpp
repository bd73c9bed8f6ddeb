// The test device plug-in: a device class over the test agents' objects.
#include "pmd_test_device.h"

#include "NPmdMIBUtility.h"
#include "pmaMibCatalog.h"
#include "pmdBase.h"

#include <dlfcn.h>

#include <cstring>
#include <mutex>
#include <new>
#include <string>

// C linkage keeps the plain name that the loader looks up, and default visibility exports it even
// when the module is built with hidden symbols.
#define PMD_TEST_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using CData = IPmdObject::CPropertyCommon::CData;
using EType = IPmdObject::CPropertyCommon::EDataType;
using GetResults = IPmcPtrList<IPmdObject::CGetPropertyResult>;
using SetResults = IPmcPtrList<IPmdObject::CSetPropertyResult>;

constexpr long kSysDescr = 1700, kSysUpTime = 1702, kSysContact = 1703, kSysName = 1704, kSysLocation = 1705;
// The two ranges adjoin: 30 scalars take 9010 to 9039 and four columns take 9040 to 9043. A 31st
// scalar would run into the first column.
constexpr long kTestColumn = 9001, kTestText = 9002, kTestNumber = 9003, kScalarBase = 9010, kColumnBase = 9040;
constexpr const char* kPrinterIndex = "1";

// The result of a scalar (or single instance) read.
long scalar_result(const IPmaDataAccess* reply, long mib, const char* instance, unsigned long id, EType type,
                   GetResults* results) {
  IPmdObject::CGetPropertyResult r;
  // Id and type are filled in first, so that an entry for a failed read still tells which property
  // it belongs to.
  r.id = id;
  r.data.type = type;
  const IPmcAsnDatum* value = nullptr;
  // Without a reply the property is marked NOT_BOUND instead of ending the call. Negative codes
  // from find_value() pass through unchanged; positive ones are replaced on the next line.
  long rc = reply ? reply->find_value(mib, instance, &value) : NPmdResult::NOT_BOUND;
  if (rc > 0) rc = NPmdResult::PROPERTY_NOT_SUPPORTED;  // the device has no such object
  std::string text;
  if (rc == 0 && type == IPmdObject::CPropertyCommon::TYPE_TEXT) {
    if (value->get_text(&text) != 0) rc = NPmdResult::PROPERTY_NOT_SUPPORTED;
    // Stored even when the conversion failed, so readers must look at the result code before the
    // data.
    r.data = CData::text(text.data(), static_cast<unsigned long>(text.size()));
  } else if (rc == 0) {
    long long n = 0;
    if (value->get_number(&n) != 0) rc = NPmdResult::PROPERTY_NOT_SUPPORTED;
    r.data = CData::number(type, static_cast<long>(n));
  }
  r.result = rc;
  // Only a failure to extend the list is returned. The property's own error travels in r.result,
  // so one missing object does not spoil the other properties of the request.
  return results->add_tail(&r);  // the list copies the text bytes
}

// The number of rows a walked column gave.
long rows_result(const IPmaDataAccessListList* tables, long mib, unsigned long id, GetResults* results) {
  IPmdObject::CGetPropertyResult r;
  r.id = id;
  r.data.type = IPmdObject::CPropertyCommon::TYPE_UNSIGNED;
  const IPmaDataAccess* rows = nullptr;
  r.result = tables ? tables->find_list(mib, &rows) : NPmdResult::NOT_BOUND;
  // The value is the number of rows, not their contents: a column walked with five rows gives 5.
  // After an error only the type is set.
  if (r.result == 0) r.data = CData::number(r.data.type, rows->get_count());
  return results->add_tail(&r);
}

long text_write(IPmaDataAccess* access, long mib, const CData& data) {
  // Refused before anything is added, so a number sent to a text property leaves the request as it
  // was.
  if (data.type != IPmdObject::CPropertyCommon::TYPE_TEXT) return NPmdResult::BAD_ARGUMENT;
  return access->add_write(mib, nullptr, NPmcAsnDatum::ASNTYPE_OCTET_STRING, data.text_bytes(), data.text_length());
}

long number_write(IPmaDataAccess* access, long mib, const CData& data) {
  return access->add_write_number(mib, nullptr, NPmcAsnDatum::ASNTYPE_INTEGER, data.get_number());
}

// Looks up how the write of this object went in the reply and reports it under the property id. As
// with reads, the outcome goes into the entry and only a list failure is returned.
long set_result(const IPmaDataAccess* reply, unsigned long id, long mib, SetResults* results) {
  IPmdObject::CSetPropertyResult r;
  CPmdSetPropertyResult(reply).get_result(id, mib, nullptr, &r);
  return results->add_tail(&r);
}

// For properties that write no MIB object and so have nothing to look up in the reply. The entry
// keeps the result it was constructed with, which has to mean success.
long ok_result(unsigned long id, SetResults* results) {
  IPmdObject::CSetPropertyResult r;
  r.id = id;
  return results->add_tail(&r);
}

// Finds the module from the address of this very function, so no path needs to be configured. The
// static runs once, even with several threads, and a failure is remembered as null.
void* own_handle() {
  static void* handle = [] {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&own_handle), &info) == 0 || info.dli_fname == nullptr) return (void*)nullptr;
    // Already loaded: this only finds the handle (and gives back the extra
    // reference at once; the module stays loaded while its devices live).
    void* h = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    if (h) dlclose(h);
    return h;
  }();
  return handle;
}

// A sub-device: 0x4200 testText, 0x4201 testNumber, 0x4202 sysName, 0x4203
// read-only.
class CTestChild final : public CPmdObject {
 public:
  // The child reads and writes through the device it is given and has no connection or data of its
  // own.
  explicit CTestChild(CPmdDevice* device) : CPmdObject(device) {}
  EClassId get_class_id() const override { return static_cast<EClassId>(0x4200); }

 protected:
  long convert_property_to_mib_for_get(IPmcPtrList<unsigned long>* ids, IPmaDataAccess* scalars,
                                       IPmaDataAccess*) const override {
    // First half of a read: turns property ids into MIB objects to fetch. Ids without a branch,
    // such as 0x4202, add nothing and are no error.
    CPmdListWalker<unsigned long> walk(ids);
    while (unsigned long* id = walk.next()) {
      long rc = 0;
      if (*id == 0x4200) rc = scalars->add_read(kTestText, nullptr);
      if (*id == 0x4201) rc = scalars->add_read(kTestNumber, nullptr);
      if (rc != 0) return rc;
    }
    // next() gives null at the end of the list; returning the walker's result keeps a failed walk
    // from passing as a finished one.
    return walk.result();
  }
  long convert_mib_to_property_for_get(IPmcPtrList<unsigned long>* ids, const IPmaDataAccess* scalars,
                                       const IPmaDataAccessListList*, GetResults* results) const override {
    // Second half of a read, run on the reply. It must pair the same ids with the same objects as
    // the first half, or it would look for values that were never requested.
    CPmdListWalker<unsigned long> walk(ids);
    while (unsigned long* id = walk.next()) {
      long rc = 0;
      if (*id == 0x4200) rc = scalar_result(scalars, kTestText, nullptr, *id, IPmdObject::CPropertyCommon::TYPE_TEXT, results);
      if (*id == 0x4201) rc = scalar_result(scalars, kTestNumber, nullptr, *id, IPmdObject::CPropertyCommon::TYPE_NUMBER, results);
      if (rc != 0) return rc;
    }
    return walk.result();
  }
  long convert_property_to_mib_for_set(IPmcPtrList<CProperty>* values, IPmaDataAccess* access,
                                       CPmdDeviceResetMode*, bool*) const override {
    CPmdListWalker<CProperty> walk(values);
    while (CProperty* v = walk.next()) {
      long rc = 0;
      if (v->id == 0x4200) rc = text_write(access, kTestText, v->data);
      if (v->id == 0x4201) rc = number_write(access, kTestNumber, v->data);
      if (v->id == 0x4202) rc = text_write(access, kSysName, v->data);
      // One such value anywhere in the list ends the conversion with READ_ONLY, even when values
      // before it were already added to the request.
      if (v->id == 0x4203) rc = NPmdResult::READ_ONLY;
      if (rc != 0) return rc;
    }
    return walk.result();
  }
  long convert_mib_to_property_for_set(IPmcPtrList<CProperty>* values, const IPmaDataAccess* reply,
                                       SetResults* results) const override {
    // There is no branch for 0x4203, since the conversion above has already failed for a list that
    // holds it.
    CPmdListWalker<CProperty> walk(values);
    while (CProperty* v = walk.next()) {
      long rc = 0;
      if (v->id == 0x4200) rc = set_result(reply, v->id, kTestText, results);
      if (v->id == 0x4201) rc = set_result(reply, v->id, kTestNumber, results);
      if (v->id == 0x4202) rc = set_result(reply, v->id, kSysName, results);
      if (rc != 0) return rc;
    }
    return walk.result();
  }
};

// Answers the base class's dispatch calls for its own ids and passes the others down. It also
// notes the steps of locking, setting, resetting and waiting in a text that tests read through the
// hooks interface.
class CTestDevice final : public CPmdDevice, public pmdtest::ITestDeviceHooks {
 public:
  CTestDevice(const char* product, const char* model, bool has_handle)
      : CPmdDevice(product, model), m_has_handle(has_handle) {
    // Three minutes for the slow product. wait_for_startup() takes this as the lower bound of its
    // waiting time, whatever smaller time the caller asks for.
    if (std::strcmp(product, pmdtest::kSlowProduct) == 0) m_restart_wait_limit = 180000;
  }

  using CPmdDevice::query_interface;
  // The cast matters: the hooks are the second base class and sit at another address than the
  // device, and the caller turns the void* straight back into the hooks type. Null arguments are
  // left to the base class.
  long query_interface(const char* iid, void** out) override {
    if (iid != nullptr && out != nullptr && std::strcmp(iid, pmdtest::kHooksId) == 0) {
      *out = static_cast<pmdtest::ITestDeviceHooks*>(this);
      return 0;
    }
    return CPmdDevice::query_interface(iid, out);
  }
  long get_character_set(long* out) const override {
    if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
    *out = 106;
    return 0;
  }

  // Hooks.
  std::string trace() const override {
    // Returns a copy made under the lock, because another thread may add to the trace meanwhile.
    std::lock_guard<std::mutex> g(m_trace_lock);
    return m_trace;
  }
  void clear_trace() override {
    std::lock_guard<std::mutex> g(m_trace_lock);
    m_trace.clear();
  }
  // Lets a test stage a failing lock; set_reset_result() does the same for the reset. The trace
  // lock does not cover these values, so set them before other threads use the device.
  void set_lock_result(long result) override { m_lock_result = result; }
  void set_reset_result(long result) override { m_reset_result = result; }
  long target_limit() const override { return m_limit; }
  // Opens the protected wait to tests, which can then run it without a reset before it.
  long run_wait_for_startup(long milliseconds) override { return wait_for_startup(milliseconds); }

 protected:
  // The attempt is noted even when the staged result is a failure, so the trace shows that the
  // lock was tried.
  long lock() const override {
    note("lock");
    return m_lock_result;
  }
  long unlock() const override {
    note("unlock");
    return 0;
  }
  long set_mib_instance_procedure(IPmaDataAccess* access, const CPmdDeviceResetMode&, bool,
                                  IPmaDataAccess** reply) const override {
    // Noted before sending, so the trace holds the step even when the agent does not answer.
    note("set");
    return set_mib_instance_direct(access, reply);
  }
  // Sends nothing: the reset is only noted and answered with the staged result.
  long do_reset(IPmaDataAccess*) const override {
    note("reset");
    return m_reset_result;
  }
  // Probes sysUpTime every 2.5 s until the device answers or the limit
  // (the larger of the caller's and the class's) has passed.
  long wait_for_startup(long milliseconds) const override {
    note("wait:" + std::to_string(milliseconds));
    // A caller asking for 60000 ms on the slow product gets 180000; one asking for 200000 keeps
    // it.
    const long limit = milliseconds > m_restart_wait_limit ? milliseconds : m_restart_wait_limit;
    // Reading the time and sleeping go through the same clock object, so the elapsed time fits the
    // sleeps whichever clock is behind it.
    IPmdClock& c = clock();
    const long long start = c.now_ms();
    // The probe comes before the time check, so there is at least one even with a limit of 0. If
    // probes take no time, a limit of 180000 gives 73 probes with 72 sleeps between them.
    for (;;) {
      note("probe");
      IPmaDataAccess* access = create_data_access(nullptr);
      if (access == nullptr) return NPmdResult::NO_MEMORY;
      access->add_read(kSysUpTime, nullptr);
      IPmaDataAccess* reply = nullptr;
      long rc = get_mib_instance_direct(access, &reply, NPmaAccess::REQUEST_GET);
      // Both objects are made anew in each round and released before the code is looked at;
      // otherwise the return paths below would leak them.
      access->release();
      if (reply) reply->release();
      if (rc == 0) return 0;
      // Returns the error of the last probe, so the caller learns why the device did not answer.
      if (c.now_ms() - start >= limit) return rc;
      c.sleep_ms(2500);
    }
  }
  // Settings a new device starts with before a test changes them. The first setter that fails ends
  // the method with its code.
  long initialize_default_setting(CPmcSNMPSetting* setting) override {
    long rc;
    if ((rc = setting->set_read_community("public")) != 0) return rc;
    if ((rc = setting->set_write_community("private")) != 0) return rc;
    setting->community().version = NPmaTarget::VERSION_2C;
    setting->set_timeout(1000);
    setting->set_retry_times(1);
    return 0;
  }
  long initialize_target(IPmaTargetBase* target) override {
    // Kept in the device as well as in the target, so that target_limit() can report it; it is 0
    // until a target has been initialised.
    m_limit = target->get_address_kind() == 2 ? 400 : 1000;
    target->set_limit(static_cast<unsigned long>(m_limit));
    return 0;
  }
  long initialize_mib_access(IPmaMibCatalog* access) override {
    // These modules are required: the first that cannot be registered ends the initialisation with
    // its code.
    for (long module : {1213L, 1514L, 1759L}) {
      long rc = access->register_module(module);
      if (rc != 0) return rc;
    }
    // The result is ignored, so a catalogue without the test objects still gives a usable device.
    access->register_module(9000);  // the test objects, where the catalogue has them
    return 0;
  }
  long add_subdevice_to_list(EClassId family, IPmcPtrList<IPmdObject>* list) const override {
    // The child is given both for the general sub-device family and for its exact class id; other
    // families are refused before anything is made.
    if (family != CLASS_SUBDEVICE && family != static_cast<EClassId>(0x4200)) return NPmdResult::NOT_SUPPORTED;
    // The method is const but the child wants a changeable device, hence the cast.
    auto* child = new (std::nothrow) CTestChild(const_cast<CTestDevice*>(this));
    if (child == nullptr) return NPmdResult::NO_MEMORY;
    long rc = list->add_tail(child);
    // A child the list did not take has no other owner and would leak.
    if (rc != 0) child->destroy();
    return rc;
  }
  // Returning 0 without adding anything means that the device has no network objects, which is not
  // an error.
  long add_network_to_list(EClassId, IPmcPtrList<IPmdObject>*) const override { return 0; }
  // Null for the product made without a handle, so tests can also run with a device that does not
  // know its module.
  void* get_plugin_handle() const override { return m_has_handle ? own_handle() : nullptr; }

// Makes the two halves of a read from one line, so both use the same object. The name must match a
// method of the base class; override makes the compiler reject a misspelt one.
#define TEST_TEXT_GET(name, mib, id)                                                                          \
  long add_mib_for_get_##name(IPmaDataAccess* scalars, IPmaDataAccess*) const override {                     \
    return scalars->add_read(mib, nullptr);                                                                   \
  }                                                                                                           \
  long add_property_result_for_get_##name(const IPmaDataAccess* scalars, const IPmaDataAccessListList*,       \
                                          GetResults* results) const override {                               \
    return scalar_result(scalars, mib, nullptr, id, IPmdObject::CPropertyCommon::TYPE_TEXT, results);         \
  }
// The same for writes. The reset mode and lock arguments go unused, so these text properties ask
// for neither.
#define TEST_TEXT_SET(name, mib, id)                                                                          \
  long add_mib_for_set_##name(const CPropertyCommon::CData& data, IPmaDataAccess* access,                    \
                              CPmdDeviceResetMode*, bool*) const override {                                   \
    return text_write(access, mib, data);                                                                     \
  }                                                                                                           \
  long add_property_result_for_set_##name(const IPmaDataAccess* reply, SetResults* results) const override { \
    return set_result(reply, id, mib, results);                                                               \
  }
  // productName has no SET line and so keeps the base class's handling of writes. The name and
  // description share their objects with the child's 0x4202 and 0x4200, so a write through one
  // shows in the other.
  TEST_TEXT_GET(productName, kSysDescr, 0x100)
  TEST_TEXT_GET(name, kSysName, 0x101)
  TEST_TEXT_SET(name, kSysName, 0x101)
  TEST_TEXT_GET(location, kSysLocation, 0x102)
  TEST_TEXT_SET(location, kSysLocation, 0x102)
  TEST_TEXT_GET(description, kTestText, 0x103)
  TEST_TEXT_SET(description, kTestText, 0x103)
  TEST_TEXT_GET(contact, kSysContact, 0x104)
  TEST_TEXT_SET(contact, kSysContact, 0x104)
#undef TEST_TEXT_GET
#undef TEST_TEXT_SET

  // The properties this class adds above the device's.
  long dispatch_mib_for_get(unsigned long id, IPmaDataAccess* scalars, IPmaDataAccess* tables,
                            bool* known) const override {
    *known = true;
    // known is set to true up front; for ids not listed here the base class receives the pointer
    // and decides.
    if (id == 0x10A) return scalars->add_read(kTestNumber, nullptr);
    if (id == 0x110) return tables->add_read(kTestColumn, nullptr);
    // Ids 0x120 to 0x13D map in order to 9010 to 9039: 0x125 is 5 above the start and reads 9015.
    if (id >= 0x120 && id < 0x120 + 30) return scalars->add_read(kScalarBase + long(id - 0x120), nullptr);
    // Ids 0x140 to 0x143 go to the table request with the printer index as instance: 0x142 reads
    // column 9042 below index 1.
    if (id >= 0x140 && id < 0x140 + 4) return tables->add_read(kColumnBase + long(id - 0x140), kPrinterIndex);
    // Known ids that can only be written: nothing is requested, and the result half reports them
    // as not supported.
    if (id == 0x10B || id == 0x10C) return 0;
    return CPmdDevice::dispatch_mib_for_get(id, scalars, tables, known);
  }
  long dispatch_property_result_for_get(unsigned long id, const IPmaDataAccess* scalars,
                                        const IPmaDataAccessListList* tables, GetResults* results,
                                        bool* known) const override {
    *known = true;
    // The ids and ranges must match those of dispatch_mib_for_get(); an id handled in only one of
    // the two would be requested without a result, or looked up without a request.
    if (id == 0x10A) return scalar_result(scalars, kTestNumber, nullptr, id, CPropertyCommon::TYPE_NUMBER, results);
    if (id == 0x110) return rows_result(tables, kTestColumn, id, results);
    if (id >= 0x120 && id < 0x120 + 30)
      return scalar_result(scalars, kScalarBase + long(id - 0x120), nullptr, id, CPropertyCommon::TYPE_NUMBER, results);
    if (id >= 0x140 && id < 0x140 + 4) return rows_result(tables, kColumnBase + long(id - 0x140), id, results);
    if (id == 0x10B || id == 0x10C)
      return add_property_result_for_get_propertyNotSupported(id, CPropertyCommon::TYPE_UNSIGNED, results);
    return CPmdDevice::dispatch_property_result_for_get(id, scalars, tables, results, known);
  }
  long dispatch_mib_for_set(unsigned long id, const CData& data, IPmaDataAccess* access, CPmdDeviceResetMode* mode,
                            bool* lock, bool* known) const override {
    *known = true;
    if (id == 0x10A) return number_write(access, kTestNumber, data);
    // Writes no object. The value goes into the reset mode handed in by the caller, which is how a
    // set list can ask for a reset.
    if (id == 0x10B) {
      mode->level = static_cast<NPmdDeviceResetMode::EResetMode>(data.get_number());
      return 0;
    }
    if (id == 0x10C) {
      *lock = data.get_number() != 0;
      return 0;
    }
    return CPmdDevice::dispatch_mib_for_set(id, data, access, mode, lock, known);
  }
  long dispatch_property_result_for_set(unsigned long id, const IPmaDataAccess* reply, SetResults* results,
                                        bool* known) const override {
    *known = true;
    if (id == 0x10A) return set_result(reply, id, kTestNumber, results);
    // These two only steer how the set is carried out, so the reply holds nothing about them and
    // success is reported directly.
    if (id == 0x10B || id == 0x10C) return ok_result(id, results);
    return CPmdDevice::dispatch_property_result_for_set(id, reply, results, known);
  }

 private:
  // Adds a word, with a space between words but none in front, so three notes read like "lock set
  // unlock" and tests can compare the whole text.
  void note(const std::string& what) const {
    std::lock_guard<std::mutex> g(m_trace_lock);
    if (!m_trace.empty()) m_trace += ' ';
    m_trace += what;
  }

  const bool m_has_handle;
  // Mutable because the noted steps are const methods; m_trace is touched only under this lock.
  mutable std::mutex m_trace_lock;
  mutable std::string m_trace;
  long m_lock_result = 0;
  long m_reset_result = 0;
  long m_limit = 0;
};

// Supplies what the shared factory code needs from a plug-in: the product list, the model name and
// the making of a device. The constructor chosen decides which factory interface is offered.
class CTestDeviceFactory final : public CPmdDeviceFactory {
 public:
  CTestDeviceFactory() = default;
  explicit CTestDeviceFactory(const char* type) : CPmdDeviceFactory(type) {}
  const char* const* get_supported_product_ids() const override {
    // The closing null ends the loop in is_supported_product_id(), so new products go before it.
    static const char* const kIds[] = {pmdtest::kProduct, pmdtest::kSlowProduct, pmdtest::kNoHandleProduct,
                                       nullptr};
    return kIds;
  }
  long get_model_name(const char* product_id, const IPmcNetworkAddress*, const char** model_name) const override {
    // Checked first, because the product comparison must not be given a null text.
    if (product_id == nullptr || model_name == nullptr) return NPmdResult::BAD_ARGUMENT;
    if (!is_supported_product_id(product_id)) return NPmdResult::REFUSED;
    *model_name = "Test Device";
    return 0;
  }

 private:
  long create_real_device_object(const char* product_id, CPmdDevice** out) override {
    // Only this one product is made without a module handle; the flag is fixed for the life of the
    // device.
    const bool handle = std::strcmp(product_id, pmdtest::kNoHandleProduct) != 0;
    *out = new (std::nothrow) CTestDevice(product_id, "Test Device", handle);
    // After a failed allocation *out is null, so the caller gets no half-made device together with
    // the error.
    return *out ? 0 : NPmdResult::NO_MEMORY;
  }
  bool is_supported_product_id(const char* product_id) const override {
    // The comparison is exact, including upper and lower case.
    for (const char* const* id = get_supported_product_ids(); *id; ++id)
      if (std::strcmp(*id, product_id) == 0) return true;
    return false;
  }
};

}  // namespace

// The factory a plug-in manager asks for (the per-model form: SNMPv3 users).
PMD_TEST_EXPORT IPmdDeviceFactory* pmd_create_factory(long* result) {
  // A failed allocation gives null instead of an exception crossing the C interface. The caller
  // owns the factory and ends it with destroy(); result may be null when the code is not wanted.
  auto* f = new (std::nothrow) CTestDeviceFactory(NPmdInterfaceId::SNMP_USER_DEVICE_FACTORY);
  if (result) *result = f ? 0 : NPmdResult::NO_MEMORY;
  return f;
}

// A factory built with the default constructor (communities only).
PMD_TEST_EXPORT IPmdDeviceFactory* pmd_test_create_plain_factory(long* result) {
  // Without an interface id the factory answers for plain devices and refuses the SNMP user
  // interface, the reverse of the one above.
  auto* f = new (std::nothrow) CTestDeviceFactory();
  if (result) *result = f ? 0 : NPmdResult::NO_MEMORY;
  return f;
}

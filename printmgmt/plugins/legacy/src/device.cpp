// The legacy device: settings, modules, sub-objects, capabilities and the
// fault history.
#include "CPmdLegacyDevice.h"

#include "CPmdLegacyJob.h"
#include "CPmdLegacyNetwork.h"
#include "CPmdLegacyPrinter.h"
#include "NPmdLegacyText.h"
#include "access.h"
#include "legacy_settings.h"
#include "pmaMibCatalog.h"

#include <cstring>
#include <new>
#include <utility>

using namespace pmdold;
namespace L = NPmdLegacyMib;

CPmdLegacyDevice::CPmdLegacyDevice(const char* product_id, const char* model_name)
    : CPmdDevice(product_id, model_name) {
  m_restart_wait_limit = L::STARTUP_BUDGET_MS;
}

CPmdLegacyDevice::~CPmdLegacyDevice() = default;

// Only the job manager is answered here; other ids go to the base class. Ids are compared by their
// characters, so the caller need not pass the same pointer.
long CPmdLegacyDevice::create_interface(const char* iid, void** out) const {
  if (iid == nullptr || out == nullptr) return NPmdResult::BAD_ARGUMENT;
  if (std::strcmp(iid, NPmdLegacyInterfaceId::JOB_MANAGER) == 0) return create_job_manager_interface(out);
  return CPmdDevice::create_interface(iid, out);
}

// The answer is a constant; the device is not asked.
long CPmdLegacyDevice::get_character_set(long* out) const {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  *out = 17;
  return 0;
}

// Zero is accepted apart from the range: 0, 25 and 120 pass, while 1, 24 and 121 are refused. The
// step that writes the power-save time calls this before it queues anything.
long CPmdLegacyDevice::validate_power_save_time(long minutes) const {
  return minutes == 0 || (minutes >= 25 && minutes <= 120) ? 0 : NPmdResult::BAD_ARGUMENT;
}

// ------------------------------------------------------------ settings

long CPmdLegacyDevice::initialize_default_setting(CPmcSNMPSetting* setting) {
  if (setting == nullptr) return NPmdResult::BAD_ARGUMENT;
  // The three communities are set one after another and the first failure ends the call. Those
  // already set then stay in SETTING, while the timeout and retry count have not been applied yet.
  const CLegacyCommunities c = legacy_communities();
  long rc;
  if ((rc = setting->set_read_community(c.read.c_str())) != 0) return rc;
  if ((rc = setting->set_write_community(c.write.c_str())) != 0) return rc;
  if ((rc = setting->set_trap_community(c.trap.c_str())) != 0) return rc;
  setting->set_timeout(kLegacyTimeoutMs);
  setting->set_retry_times(kLegacyRetries);
  return 0;
}

long CPmdLegacyDevice::initialize_target(IPmaTargetBase*) { return 0; }

long CPmdLegacyDevice::initialize_mib_access(IPmaMibCatalog* access) {
  if (access == nullptr) return NPmdResult::BAD_ARGUMENT;
  for (long module : L::MODULES) access->register_module(module);
  return 0;
}

// ------------------------------------------------------------ sub-objects

namespace {
// Creates one sub-object of type T for DEVICE. The const_cast is needed because the create methods
// are const while T's constructor is handed a non-const device. The caller owns the new object; on
// failure OUT is left unwritten.
template <class T>
long make(IPmdObject** out, const CPmdLegacyDevice* device) {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  T* object = new (std::nothrow) T(const_cast<CPmdLegacyDevice*>(device));
  if (object == nullptr) return NPmdResult::NO_MEMORY;
  *out = object;
  return 0;
}
}  // namespace

long CPmdLegacyDevice::create_legacy_printer(IPmdObject** out) const { return make<CPmdLegacyPrinter>(out, this); }
// The result leaves as a void pointer, so the type it had just before matters: it is an
// IPmdJobManager pointer, and the caller must cast back to exactly that type. Casting to another
// base could give a wrong address, as bases of one object may lie at different places.
long CPmdLegacyDevice::create_job_manager_interface(void** out) const {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  auto* manager = new (std::nothrow) CPmdLegacyJobManager(const_cast<CPmdLegacyDevice*>(this), CLASS_DEVICE);
  if (manager == nullptr) return NPmdResult::NO_MEMORY;
  *out = static_cast<IPmdJobManager*>(static_cast<IPmdJobManagerInternal*>(manager));
  return 0;
}
// This and the next three answer that the class does not exist on this device.
// add_subdevice_to_list relies on that code, since each_kind skips it and treats other codes as
// failures.
long CPmdLegacyDevice::create_legacy_hostsystem(IPmdObject**) const { return NPmdResult::NOT_SUPPORTED; }
long CPmdLegacyDevice::create_legacy_scanner(IPmdObject**) const { return NPmdResult::NOT_SUPPORTED; }
long CPmdLegacyDevice::create_legacy_copier(IPmdObject**) const { return NPmdResult::NOT_SUPPORTED; }
long CPmdLegacyDevice::create_legacy_fax(IPmdObject**) const { return NPmdResult::NOT_SUPPORTED; }
long CPmdLegacyDevice::create_legacy_TCPIP(IPmdObject** out) const { return make<CPmdLegacyTCPIP>(out, this); }
long CPmdLegacyDevice::create_legacy_IPXSPX(IPmdObject** out) const { return make<CPmdLegacyIPXSPX>(out, this); }
long CPmdLegacyDevice::create_legacy_ethernet(IPmdObject** out) const { return make<CPmdLegacyEthernet>(out, this); }

// Creates one sub-object through the given member function and hands it to LIST. Until add_tail
// succeeds the object belongs to this method, so a refused object is destroyed here; after that it
// is left to the list.
long CPmdLegacyDevice::append_created(long (CPmdLegacyDevice::*create)(IPmdObject**) const,
                                      IPmcPtrList<IPmdObject>* list) const {
  IPmdObject* object = nullptr;
  long rc = (this->*create)(&object);
  if (rc != 0) return rc;
  rc = list->add_tail(object);
  if (rc != 0) object->destroy();
  return rc;
}

namespace {
// Runs ONE for each class of KINDS: -5 answers are skipped, another failure
// ends the walk; 0 when at least one added an object, else -5.
template <class One>
long each_kind(std::initializer_list<IPmdObject::EClassId> kinds, One one) {
  bool any = false;
  for (IPmdObject::EClassId kind : kinds) {
    long rc = one(kind);
    if (rc == NPmdResult::NOT_SUPPORTED) continue;
    // Objects added before the failure stay in the list; the walk does not take them back.
    if (rc != 0) return rc;
    any = true;
  }
  return any ? 0 : NPmdResult::NOT_SUPPORTED;
}
}  // namespace

long CPmdLegacyDevice::add_subdevice_to_list(EClassId family, IPmcPtrList<IPmdObject>* list) const {
  if (list == nullptr) return NPmdResult::BAD_ARGUMENT;
  switch (family) {
    case CLASS_SUBDEVICE:
      // Each kind comes back through this same method as a single class, so the recursion is one
      // level deep. Here the printer is added, the other four answer NOT_SUPPORTED and are
      // skipped, and the family as a whole returns 0.
      return each_kind({CLASS_PRINTER, CLASS_HOST_SYSTEM, CLASS_SCANNER, CLASS_COPIER, CLASS_FAX},
                       [&](EClassId kind) { return add_subdevice_to_list(kind, list); });
    case CLASS_PRINTER: return append_created(&CPmdLegacyDevice::create_legacy_printer, list);
    case CLASS_HOST_SYSTEM: return append_created(&CPmdLegacyDevice::create_legacy_hostsystem, list);
    case CLASS_SCANNER: return append_created(&CPmdLegacyDevice::create_legacy_scanner, list);
    case CLASS_COPIER: return append_created(&CPmdLegacyDevice::create_legacy_copier, list);
    case CLASS_FAX: return append_created(&CPmdLegacyDevice::create_legacy_fax, list);
    // A family outside the sub-devices gets the code that a missing class gets, so a caller can
    // try several families and skip those that do not apply.
    default: return NPmdResult::NOT_SUPPORTED;
  }
}

long CPmdLegacyDevice::add_network_to_list(EClassId family, IPmcPtrList<IPmdObject>* list) const {
  if (list == nullptr) return NPmdResult::BAD_ARGUMENT;
  switch (family) {
    case CLASS_NETWORK:
      // Works like the sub-device family, but each of the three kinds has an object to create, so
      // a full success adds three entries in this order.
      return each_kind({CLASS_TCPIP, CLASS_IPXSPX, CLASS_ETHERNET},
                       [&](EClassId kind) { return add_network_to_list(kind, list); });
    case CLASS_ETHERNET: return append_created(&CPmdLegacyDevice::create_legacy_ethernet, list);
    case CLASS_TCPIP: return append_created(&CPmdLegacyDevice::create_legacy_TCPIP, list);
    case CLASS_IPXSPX: return append_created(&CPmdLegacyDevice::create_legacy_IPXSPX, list);
    default: return NPmdResult::NOT_SUPPORTED;
  }
}

long CPmdLegacyDevice::create_sytem_fault_history(CPmdDevice* device, CPmdSystemFaultHistory** out) const {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  *out = new (std::nothrow) CPmdLegacySystemFaultHistory(device);
  // Unlike make, this writes OUT on failure too: it is null when memory runs out.
  return *out ? 0 : NPmdResult::NO_MEMORY;
}

// ------------------------------------------------------------ capabilities

long CPmdLegacyDevice::read_option_bits(std::string* out) const {
  // Fetches the option bits with a request of its own holding one entry. has_hdd and
  // has_postscript both build on it, each picking its flag from the returned bytes.
  long rc = 0;
  Owned<IPmaDataAccess> access = pmdold::create_data_access(this, &rc);
  if (!access) return rc;
  if ((rc = add_get_entry(access.get(), L::OPTION_BITS, nullptr)) != 0) return rc;
  IPmaDataAccess* raw = nullptr;
  rc = get_mib_instance(access.get(), &raw, NPmaAccess::REQUEST_GET);
  // The reply is taken over before the result code is looked at, so one that comes along with an
  // error is released as well.
  Owned<IPmaDataAccess> reply(raw);
  if (rc != 0) return rc;
  // Each failure to read the value from the reply is reported as NOT_BOUND, while failures of the
  // request itself keep their own code.
  return get_value(reply.get(), L::OPTION_BITS, nullptr, out) != 0 ? NPmdResult::NOT_BOUND : 0;
}

namespace {
// The cached answer of FLAG, or READ's answer kept in it.
template <class Read>
long cached(std::atomic<int>* flag, bool* out, Read read) {
  // FLAG has three states: negative for not known yet, 0 for no and 1 for yes. It is loaded once
  // into KNOWN, so the test and the answer use the same value even if another thread stores
  // meanwhile.
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  const int known = flag->load();
  if (known >= 0) {
    *out = known != 0;
    return 0;
  }
  bool value = false;
  long rc = read(&value);
  // A failure is returned without being stored, so the next call asks the device again; only a
  // real answer is kept.
  if (rc != 0) return rc;
  // Two threads that both found the flag unknown may both ask the device; each then stores its own
  // whole answer, and no lock is held during the request.
  flag->store(value ? 1 : 0);
  *out = value;
  return 0;
}

// This is a view, not a copy: the pointer holds only while the string lives unchanged, so the
// string must outlast the call that uses it.
const unsigned char* bytes_of(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }
}  // namespace

long CPmdLegacyDevice::has_hdd(bool* out) const {
  // The option bits are not shared between the caches: asking for the hard disk leaves the
  // PostScript flag unknown, and has_postscript sends its own request.
  return cached(&m_hdd, out, [this](bool* value) {
    std::string bits;
    long rc = read_option_bits(&bits);
    return rc != 0 ? rc : NPmdLegacyText::option_has_hdd(bytes_of(bits), bits.size(), value);
  });
}

long CPmdLegacyDevice::has_postscript(bool* out) const {
  return cached(&m_postscript, out, [this](bool* value) {
    std::string bits;
    long rc = read_option_bits(&bits);
    return rc != 0 ? rc : NPmdLegacyText::option_has_postscript(bytes_of(bits), bits.size(), value);
  });
}

// The finisher type is read as a table column, since a device may report several rows. One row
// with a type from 3 to 5 is enough for yes.
long CPmdLegacyDevice::has_finisher(bool* out) const {
  return cached(&m_finisher, out, [this](bool* value) {
    long rc = 0;
    Owned<IPmaDataAccess> access = pmdold::create_data_access(this, &rc);
    if (!access) return rc;
    if ((rc = add_get_entry(access.get(), L::FINISHER_TYPE, nullptr)) != 0) return rc;
    IPmaDataAccessListList* raw = nullptr;
    rc = get_mib_instance_list(access.get(), &raw);
    Owned<IPmaDataAccessListList> reply(raw);
    if (rc != 0) return rc;
    const IPmaDataAccess* rows = get_column(reply.get(), L::FINISHER_TYPE);
    // A reply without rows counts as no answer rather than as no finisher, so the flag stays
    // unknown and a later call tries again.
    if (rows == nullptr || rows->get_count() <= 0) return NPmdResult::NOT_BOUND;
    long last = 0;
    for (long i = 0; i < rows->get_count(); ++i) {
      const IPmcAsnDatum* v = nullptr;
      long long n = 0;
      last = rows->get_value(i, &v);
      if (last == 0) last = v->get_number(&n);
      // A matching row settles the question at once, whatever the rows before it gave. Type 3 or 5
      // matches; 2 or 6 lets the loop go on.
      if (last == 0 && n >= 3 && n <= 5) {
        *value = true;
        // The suffix matters: the lambda's return type is deduced, and its other returns are long,
        // so a plain 0 would not compile.
        return 0L;
      }
    }
    *value = false;
    return last;
  });
}

// ------------------------------------------------------------ fault history

CPmdLegacySystemFaultHistory::CPmdLegacySystemFaultHistory(CPmdDevice* device) : CPmdSystemFaultHistory(device) {}
CPmdLegacySystemFaultHistory::~CPmdLegacySystemFaultHistory() = default;

long CPmdLegacySystemFaultHistory::add_mib_for_fault_table(IPmaDataAccess* access) const {
  static constexpr long kColumns[] = {L::FAULT_TIME, L::FAULT_CODE, 0};
  return add_get_entries(access, kColumns);
}

// The time column decides which rows the history has. Its entries supply the instances under which
// row_bytes finds the other values.
const IPmaDataAccess* CPmdLegacySystemFaultHistory::get_fault_rows(const IPmaDataAccessListList* reply) const {
  return get_column(reply, L::FAULT_TIME);
}

namespace {
// The bytes of column MIB in the row of ROW.
long row_bytes(const CPmdSystemFaultHistory::CRow& row, long mib, std::string* out) {
  // Values of one row are joined by instance, not by position: the instance comes from the time
  // column and is then looked up in the wanted column. A gap in one column thus gives NOT_BOUND
  // for that row and does not shift the later ones.
  const char* at = nullptr;
  long rc = row.rows->get_instance(row.index, &at);
  if (rc != 0) return rc;
  const IPmaDataAccess* column = get_column(row.table, mib);
  if (column == nullptr) return NPmdResult::NOT_BOUND;
  return get_value(column, mib, at, out) != 0 ? NPmdResult::NOT_BOUND : 0;
}
}  // namespace

// Reads the raw bytes, then parses them. OUT is written only when both steps succeed, so the
// caller's value survives a failure.
long CPmdLegacySystemFaultHistory::get_fault_code(const CRow& row, long* out) const {
  std::string bytes;
  long rc = row_bytes(row, L::FAULT_CODE, &bytes);
  unsigned long code = 0;
  if (rc == 0) rc = NPmdLegacyText::parse_fault_code(bytes_of(bytes), bytes.size(), &code);
  if (rc == 0) *out = static_cast<long>(code);
  return rc;
}

// The fault table request holds just time and code columns, so there is no text to hand out.
long CPmdLegacySystemFaultHistory::get_fault_description(const CRow&, const IPmcAsnDatum**) const {
  return NPmdResult::NOT_SUPPORTED;
}

// An entry that cannot be read returns its own code without being parsed; otherwise the result is
// that of parse_date, the parser also used for the device's clock.
long CPmdLegacySystemFaultHistory::get_fault_time(const CRow& row, NPmdTypes::CTime* out) const {
  std::string text;
  long rc = row_bytes(row, L::FAULT_TIME, &text);
  return rc != 0 ? rc : NPmdLegacyText::parse_date(bytes_of(text), text.size(), out);
}

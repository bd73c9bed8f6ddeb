// The standard-MIB device: settings, modules, the write path, reset, the
// wait for start-up, object lists and the cached device facts.
#include "CPmdIETFDevice.h"

#include "CPmdIETFPrinter.h"

#include "NPmdMIBUtility.h"
#include "pmaMibCatalog.h"
#include "pmaToolkit.h"

#include <fd/secret_setting.h>

#include <memory>
#include <mutex>
#include <new>
#include <string>

namespace {

// Lets unique_ptr give an object back through release() instead of delete, so that each early
// return in the methods below drops its request and reply.
struct Releaser {
  template <class T>
  void operator()(T* p) const {
    if (p) p->release();
  }
};
template <class T>
using Owned = std::unique_ptr<T, Releaser>;

// The communities a new device starts from are settings of the
// installation (a factory default, overridable per user).
constexpr const char* kReadCommunitySetting = "StandardDevice.ReadCommunity";
constexpr const char* kWriteCommunitySetting = "StandardDevice.WriteCommunity";
constexpr const char* kTrapCommunitySetting = "StandardDevice.TrapCommunity";
constexpr long kDefaultTimeoutMs = 3000;
constexpr long kDefaultRetries = 1;

}  // namespace

namespace NPmdIETFMib {
// OIDs of hrStorageTypes as dotted text, ended by null. The entry at position i ends in i + 1.
const char* const HR_STORAGE_TYPES[] = {
    "1.3.6.1.2.1.25.2.1.1", "1.3.6.1.2.1.25.2.1.2", "1.3.6.1.2.1.25.2.1.3", "1.3.6.1.2.1.25.2.1.4",
    "1.3.6.1.2.1.25.2.1.5", "1.3.6.1.2.1.25.2.1.6", "1.3.6.1.2.1.25.2.1.7", "1.3.6.1.2.1.25.2.1.8",
    nullptr};
// Here the position does not follow the OID's last number: the numbering jumps from 6 to 10, so
// position 5 holds 6 but position 6 holds 10.
const char* const HR_DEVICE_TYPES[] = {
    "1.3.6.1.2.1.25.3.1.1",  "1.3.6.1.2.1.25.3.1.2",  "1.3.6.1.2.1.25.3.1.3",  "1.3.6.1.2.1.25.3.1.4",
    "1.3.6.1.2.1.25.3.1.5",  "1.3.6.1.2.1.25.3.1.6",  "1.3.6.1.2.1.25.3.1.10", "1.3.6.1.2.1.25.3.1.11",
    "1.3.6.1.2.1.25.3.1.12", "1.3.6.1.2.1.25.3.1.13", "1.3.6.1.2.1.25.3.1.14", "1.3.6.1.2.1.25.3.1.15",
    "1.3.6.1.2.1.25.3.1.16", "1.3.6.1.2.1.25.3.1.17", "1.3.6.1.2.1.25.3.1.18", "1.3.6.1.2.1.25.3.1.19",
    "1.3.6.1.2.1.25.3.1.20", "1.3.6.1.2.1.25.3.1.21", nullptr};
// These run without a gap again: position 0 ends in 1 and position 20 in 21, followed by the null.
const char* const HR_FS_TYPES[] = {
    "1.3.6.1.2.1.25.3.9.1",  "1.3.6.1.2.1.25.3.9.2",  "1.3.6.1.2.1.25.3.9.3",  "1.3.6.1.2.1.25.3.9.4",
    "1.3.6.1.2.1.25.3.9.5",  "1.3.6.1.2.1.25.3.9.6",  "1.3.6.1.2.1.25.3.9.7",  "1.3.6.1.2.1.25.3.9.8",
    "1.3.6.1.2.1.25.3.9.9",  "1.3.6.1.2.1.25.3.9.10", "1.3.6.1.2.1.25.3.9.11", "1.3.6.1.2.1.25.3.9.12",
    "1.3.6.1.2.1.25.3.9.13", "1.3.6.1.2.1.25.3.9.14", "1.3.6.1.2.1.25.3.9.15", "1.3.6.1.2.1.25.3.9.16",
    "1.3.6.1.2.1.25.3.9.17", "1.3.6.1.2.1.25.3.9.18", "1.3.6.1.2.1.25.3.9.19", "1.3.6.1.2.1.25.3.9.20",
    "1.3.6.1.2.1.25.3.9.21", nullptr};
}  // namespace NPmdIETFMib

CPmdIETFDevice::CPmdIETFDevice(const char* product_id, const char* model_name)
    : CPmdDevice(product_id, model_name) {}

CPmdIETFDevice::~CPmdIETFDevice() = default;

// Standard devices have no advisory lock.
long CPmdIETFDevice::lock() const { return 0; }
long CPmdIETFDevice::unlock() const { return 0; }

// Writes straight away, ignoring the reset mode and the flag. REPLY is set only if the exchange
// worked and the device accepted the write; on failure it keeps its old value.
long CPmdIETFDevice::set_mib_instance_procedure(IPmaDataAccess* access, const CPmdDeviceResetMode&, bool,
                                                IPmaDataAccess** reply) const {
  IPmaDataAccess* raw = nullptr;
  long rc = set_mib_instance_direct(access, &raw);
  if (rc != 0) return rc;
  Owned<IPmaDataAccess> answer(raw);
  // An exchange that worked can still carry an SNMP error status, so the reply itself must be
  // examined before the write counts as done.
  rc = CPmdSNMPErrorStatusToCommonResult(answer.get()).get_result();
  if (rc != 0) return rc;
  *reply = answer.release();
  return 0;
}

// Sends a request of its own and ignores the one passed in. The reset object is a column of a
// table indexed by the printer's device index, so that index is needed first, which may cost a
// walk of the device table.
long CPmdIETFDevice::do_reset(IPmaDataAccess*) const {
  const char* index = nullptr;
  long rc = get_printer_index(&index);
  if (rc != 0) return rc;
  Owned<IPmaDataAccess> access(create_data_access(nullptr));
  if (!access) return NPmdResult::NO_MEMORY;
  rc = access->add_write_number(NPmdIETFMib::PRT_GENERAL_RESET, index, NPmcAsnDatum::ASNTYPE_INTEGER,
                                NPmdIETFMib::RESET_TO_NVRAM);
  if (rc != 0) return rc;
  IPmaDataAccess* raw = nullptr;
  rc = set_mib_instance_direct(access.get(), &raw);
  // Taken over before the result is looked at, so that a reply delivered along with an error is
  // released too.
  Owned<IPmaDataAccess> reply(raw);
  if (rc != 0) return rc;
  return CPmdSNMPErrorStatusToCommonResult(reply.get()).get_result();
}

// Probes sysUpTime after a pause, as many times as the restart limit
// allows for probes of MILLISECONDS each; the device counts as started once
// it answers.
long CPmdIETFDevice::wait_for_startup(long milliseconds) const {
  Owned<IPmaDataAccess> access(create_data_access(nullptr));
  if (!access) return NPmdResult::NO_MEMORY;
  // The division rounds down and the 1 guarantees at least one probe. If a probe and its pause
  // came to 5000 ms together, a limit of 62000 would give 12 + 1 = 13 attempts. The sum in the
  // divisor must not be zero.
  const long attempts = get_restart_wait_limit() / (milliseconds + NPmdIETFMib::STARTUP_PROBE_PAUSE_MS) + 1;
  long rc = 0;
  for (long i = 0; i < attempts; ++i) {
    // Added anew in each round, because the request is emptied after each probe; without that
    // clear the variable would pile up in it.
    if ((rc = access->add_read(NPmdIETFMib::SYS_UP_TIME, nullptr)) != 0) return rc;
    // The pause comes before the first probe as well, so even a device that is already up costs
    // one pause.
    clock().sleep_ms(NPmdIETFMib::STARTUP_PROBE_PAUSE_MS);
    IPmaDataAccess* raw = nullptr;
    rc = get_mib_instance_direct(access.get(), &raw, NPmaAccess::REQUEST_GET);
    Owned<IPmaDataAccess> reply(raw);
    access->clear();
    if (rc == 0) return 0;
  }
  // No probe was answered: the caller gets the error of the last one.
  return rc;
}

// Stops at the first setter that fails, which leaves the fields before it already changed.
long CPmdIETFDevice::initialize_default_setting(CPmcSNMPSetting* setting) {
  long rc;
  // An unreadable or missing setting leaves that community empty: the
  // device then answers nobody rather than a community nobody chose.
  if ((rc = setting->set_read_community(fd::secret_setting::value(kReadCommunitySetting).c_str())) != 0)
    return rc;
  if ((rc = setting->set_write_community(fd::secret_setting::value(kWriteCommunitySetting).c_str())) != 0)
    return rc;
  if ((rc = setting->set_trap_community(fd::secret_setting::value(kTrapCommunitySetting).c_str())) != 0)
    return rc;
  setting->set_timeout(kDefaultTimeoutMs);
  setting->set_retry_times(kDefaultRetries);
  // A reference, so the assignments below land in SETTING itself. Level and protocols are set
  // together to keep them consistent: no authentication and no privacy.
  CPmdSNMPUserSetting& user = setting->user();
  if ((rc = user.user_name.set("")) != 0) return rc;
  user.security_level = NPmaTarget::NO_AUTH_NO_PRIV;
  user.auth_protocol = NPmaTarget::AUTH_NONE;
  user.priv_protocol = NPmaTarget::PRIV_NONE;
  if ((rc = user.auth_password.set("")) != 0) return rc;
  return user.priv_password.set("");
}

long CPmdIETFDevice::initialize_target(IPmaTargetBase*) { return 0; }

long CPmdIETFDevice::initialize_mib_access(IPmaMibCatalog* access) {
  // Registration stops at the first module that fails; the ones before it stay registered.
  for (long module : {NPmdIETFMib::MODULE_MIB2, NPmdIETFMib::MODULE_HOST_RESOURCES, NPmdIETFMib::MODULE_PRINTER}) {
    long rc = access->register_module(module);
    if (rc != 0) return rc;
  }
  return 0;
}

// Runs one of the create_ methods, chosen by member pointer, and appends what it made. A create
// step that fails leaves the list untouched, and its code goes back unchanged, so NOT_SUPPORTED
// reaches the callers as such.
long CPmdIETFDevice::append_created(long (CPmdIETFDevice::*create)(IPmdObject**) const,
                                    IPmcPtrList<IPmdObject>* list) const {
  IPmdObject* object = nullptr;
  long rc = (this->*create)(&object);
  if (rc != 0) return rc;
  rc = list->add_tail(object);
  // The list did not take the object, so nobody else would destroy it.
  if (rc != 0) object->destroy();
  return rc;
}

long CPmdIETFDevice::add_subdevice_to_list(EClassId family, IPmcPtrList<IPmdObject>* list) const {
  // The general family stands for the printer alone, the one subdevice kind handled here.
  if (family == CLASS_SUBDEVICE) return add_subdevice_to_list(CLASS_PRINTER, list);
  if (family == CLASS_PRINTER) return append_created(&CPmdIETFDevice::create_printer, list);
  return NPmdResult::NOT_SUPPORTED;
}

long CPmdIETFDevice::add_network_to_list(EClassId family, IPmcPtrList<IPmdObject>* list) const {
  // The general family tries each kind in turn. A kind that is not supported is skipped, while
  // another error ends the loop at once and leaves the objects appended so far in the list.
  if (family == CLASS_NETWORK) {
    bool any = false;
    for (EClassId kind : {CLASS_TCPIP, CLASS_IPXSPX, CLASS_EWS, CLASS_ETHERNET}) {
      long rc = add_network_to_list(kind, list);
      if (rc == 0) any = true;
      else if (rc != NPmdResult::NOT_SUPPORTED) return rc;
    }
    // One kind that worked is enough: if TCP/IP is created and the other three are not supported,
    // the result is 0. With the create methods below none works, and the result is NOT_SUPPORTED.
    return any ? 0 : NPmdResult::NOT_SUPPORTED;
  }
  switch (family) {
    case CLASS_TCPIP: return append_created(&CPmdIETFDevice::create_TCPIP, list);
    case CLASS_IPXSPX: return append_created(&CPmdIETFDevice::create_IPXSPX, list);
    case CLASS_EWS: return append_created(&CPmdIETFDevice::create_EWS, list);
    case CLASS_ETHERNET: return append_created(&CPmdIETFDevice::create_ethernet, list);
    default: return NPmdResult::NOT_SUPPORTED;
  }
}

long CPmdIETFDevice::create_printer(IPmdObject** out) const {
  const char* index = nullptr;
  long rc = get_printer_index(&index);
  if (rc != 0) return rc;
  // The cast is needed because this method is const while the printer is built on a non-const
  // device.
  auto* printer = new (std::nothrow) CPmdIETFPrinter(const_cast<CPmdIETFDevice*>(this), index);
  if (printer == nullptr) return NPmdResult::NO_MEMORY;
  *out = printer;
  return 0;
}
// These four refuse without touching the out pointer; add_network_to_list reads the code as a kind
// the device does not have.
long CPmdIETFDevice::create_TCPIP(IPmdObject**) const { return NPmdResult::NOT_SUPPORTED; }
long CPmdIETFDevice::create_IPXSPX(IPmdObject**) const { return NPmdResult::NOT_SUPPORTED; }
long CPmdIETFDevice::create_EWS(IPmdObject**) const { return NPmdResult::NOT_SUPPORTED; }
long CPmdIETFDevice::create_ethernet(IPmdObject**) const { return NPmdResult::NOT_SUPPORTED; }

// Returns a pointer into the cached string, so it must not be freed and ends with the device. The
// string is filled only while it is empty, so a found index does not change under its readers.
long CPmdIETFDevice::get_printer_index(const char** out) const {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  // Held during the query too, so a second caller waits and then finds the index instead of
  // walking the table again.
  std::lock_guard<CPmcCriticalSection> g(m_index_lock);
  if (m_printer_index.empty()) {
    std::string found;
    long rc = get_printer_index_from_device(&found);
    if (rc != 0) return rc;
    m_printer_index = found;
  }
  *out = m_printer_index.c_str();
  return 0;
}

long CPmdIETFDevice::get_printer_index_from_device(std::string* out) const {
  Owned<IPmaDataAccess> access(create_data_access(nullptr));
  if (!access) return NPmdResult::NO_MEMORY;
  // No instance is given, so the walk returns the whole type column, one row per device entry.
  long rc = access->add_read(NPmdIETFMib::HR_DEVICE_TYPE, nullptr);
  if (rc != 0) return rc;
  IPmaDataAccessListList* raw = nullptr;
  rc = get_mib_instance_list_direct(access.get(), &raw);
  Owned<IPmaDataAccessListList> reply(raw);
  if (rc != 0) return rc;
  const IPmaDataAccess* rows = nullptr;
  if (reply->find_list(NPmdIETFMib::HR_DEVICE_TYPE, &rows) != 0) return NPmdResult::NO_MEMORY;
  // A device table without rows is an error, unlike a table that has rows but no printer among
  // them.
  if (rows->get_count() == 0) return NPmdResult::NOT_BOUND;
  for (long i = 0; i < rows->get_count(); ++i) {
    const IPmcAsnDatum* value = nullptr;
    std::string type;
    if ((rc = rows->get_value(i, &value)) != 0) return rc;
    if ((rc = value->get_text(&type)) != 0) return rc;
    if (type != NPmdIETFMib::HR_DEVICE_PRINTER) continue;
    const char* instance = nullptr;
    // The instance of the first printer row is its hrDeviceIndex, which also indexes the tables of
    // the Printer MIB.
    if ((rc = rows->get_instance(i, &instance)) != 0) return rc;
    *out = instance ? instance : "";
    return 0;
  }
  // No printer row is not an error: OUT keeps what it had. The caller's string is empty then, so
  // nothing is cached and the next call asks the device again.
  return 0;
}

// Asks the device once and keeps either answer, present or absent. A failed query is not kept, so
// the next call tries again.
long CPmdIETFDevice::has_hrSystemDate(bool* out) const {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  std::lock_guard<CPmcCriticalSection> g(m_cache_lock);
  if (!m_date_known) {
    // The entry with MIB 0 ends the list.
    const NPmdMIBUtility::CMIB list[] = {{NPmdIETFMib::HR_SYSTEM_DATE, nullptr}, {0, nullptr}};
    bool present = false;
    long rc = NPmdMIBUtility::exist_mibs(this, list, &present);
    if (rc != 0) return rc;
    m_date_present = present;
    m_date_known = true;
  }
  *out = m_date_present;
  return 0;
}

// Fails only on a null argument. When a step below goes wrong, the caller gets the default set and
// 0; the default is not cached, so a device that was briefly unreachable is asked again.
long CPmdIETFDevice::get_character_set(long* out) const {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  // The same lock as in has_hrSystemDate, held across both requests, so the two methods wait for
  // each other.
  std::lock_guard<CPmcCriticalSection> g(m_cache_lock);
  if (m_charset_known) {
    *out = static_cast<long>(m_charset);
    return 0;
  }
  *out = static_cast<long>(NPmdIETFMib::DEFAULT_CHARACTER_SET);
  Owned<IPmaDataAccess> access(create_data_access(nullptr));
  if (!access) return 0;
  if (access->add_read(NPmdIETFMib::PRT_GENERAL_CURRENT_LOCALIZATION, nullptr) != 0) return 0;
  IPmaDataAccess* raw = nullptr;
  // The printer's index is not known here, so GETNEXT on the bare column fetches its first row,
  // and the index is read from the instance that comes back.
  if (get_mib_instance(access.get(), &raw, NPmaAccess::REQUEST_GET_NEXT) != 0) return 0;
  Owned<IPmaDataAccess> reply(raw);
  long localization = 0;
  const char* printer = nullptr;
  if (reply->get_count() < 1 || reply->find_number(NPmdIETFMib::PRT_GENERAL_CURRENT_LOCALIZATION, nullptr,
                                                   &localization) != 0)
    return 0;
  if (reply->get_instance(0, &printer) != 0 || printer == nullptr || *printer == '\0') return 0;
  // The localization table is indexed by device and localization: printer "1" with current
  // localization 2 gives "1.2".
  const std::string instance = std::string(printer) + "." + std::to_string(localization);
  // Without this the second request would still ask for the current localization as well.
  access->clear();
  if (access->add_read(NPmdIETFMib::PRT_LOCALIZATION_CHARACTER_SET, instance.c_str()) != 0) return 0;
  raw = nullptr;
  if (get_mib_instance(access.get(), &raw, NPmaAccess::REQUEST_GET) != 0) return 0;
  // This releases the first reply, and the printer text with it; the instance string above already
  // holds a copy.
  reply.reset(raw);
  long charset = 0;
  if (reply->find_number(NPmdIETFMib::PRT_LOCALIZATION_CHARACTER_SET, instance.c_str(), &charset) != 0) return 0;
  // Reached only when both reads succeeded, so the cache holds a value the device reported, not
  // the default.
  m_charset = static_cast<unsigned long>(charset);
  m_charset_known = true;
  *out = charset;
  return 0;
}

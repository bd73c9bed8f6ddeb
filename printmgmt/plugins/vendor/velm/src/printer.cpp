// The VELM printer, jobs and job manager, Ethernet, web server and RAM
// storage.
#include "CPmdVELMPrinter.h"

#include "CPmdIETFPrinterParts.h"
#include "NPmdProperty.h"
#include "internal.h"

#include <cstring>
#include <new>

using namespace pmdkcmi;
namespace M = NPmdIETFMib;
namespace V = NPmdVELM;
using Common = IPmdObject::CPropertyCommon;
using CData = Common::CData;
using GetResults = IPmcPtrList<IPmdObject::CGetPropertyResult>;
using SetResults = IPmcPtrList<IPmdObject::CSetPropertyResult>;

// ------------------------------------------------------------ printer

CPmdVELMPrinter::CPmdVELMPrinter(CPmdDevice* device, const char* printer_index, const char* controller_index,
                                 const char* host_system_index, const char* host_system_history_index)
    : CPmdQVCMIPrinter(device, printer_index, controller_index, host_system_index, host_system_history_index) {}

CPmdVELMPrinter::~CPmdVELMPrinter() = default;

// Refuses the whole listing instead of returning an empty list, so a caller sees an error and the
// list it passed is left as it was.
long CPmdVELMPrinter::add_channel_to_list(EClassId, IPmcPtrList<IPmdObject>*) const {
  return NPmdResult::NOT_SUPPORTED;
}

// Cuts the version out of the device description in the controller's row, using the controller
// index and not the printer's. The text after the first " V" is the version, up to the end of the
// description.
long CPmdVELMPrinter::add_property_result_for_get_romVersion(const IPmaDataAccess* s, const IPmaDataAccessListList*,
                                                             GetResults* r) const {
  const IPmcAsnDatum* value = nullptr;
  long rc = reply_value(s, M::HR_DEVICE_DESCR, controller_index(), &value);
  // A lookup can succeed and still yield no value. Turning that into NOT_BOUND keeps the null
  // pointer from reaching the dereference below.
  if (rc == 0 && value == nullptr) rc = NPmdResult::NOT_BOUND;
  // The failure is stored in the result list with an empty text, and the return value is that of
  // adding the entry, so a missing description is reported against this property.
  if (rc != 0) return add_text_result(r, NPmdPrinterProperty::ROM_VERSION, "", 0, rc);
  // Built from pointer and length because the bytes of an SNMP string need not end in a zero.
  const std::string text(reinterpret_cast<const char*>(value->get_bytes()), value->get_length());
  // Without " V" the version is empty.
  const std::size_t mark = text.find(" V");
  // The + 2 steps over the space and the V. For "X V2.3 (build V9)" the mark is 1 and the text
  // from position 3 is "2.3 (build V9)"; the later " V" stays because find stops at the first. The
  // npos test is needed since npos + 2 wraps round to 1, which would return the description
  // without its first character, or throw when it is empty. A description ending in " V" gives an
  // empty version.
  const std::string version = mark == std::string::npos ? std::string() : text.substr(mark + 2);
  return add_text_result(r, NPmdPrinterProperty::ROM_VERSION, version.data(),
                         static_cast<unsigned long>(version.size()), 0);
}

// The startup page is withdrawn by sending its four methods to the plain printer, past the QVCMI
// ones. They belong together: reads and writes both answer from the same level, and here that is
// PROPERTY_NOT_SUPPORTED for a read.
long CPmdVELMPrinter::add_mib_for_get_startupPage(IPmaDataAccess* s, IPmaDataAccess* t) const {
  return CPmdPrinter::add_mib_for_get_startupPage(s, t);
}
long CPmdVELMPrinter::add_property_result_for_get_startupPage(const IPmaDataAccess* s, const IPmaDataAccessListList* t,
                                                              GetResults* r) const {
  return CPmdPrinter::add_property_result_for_get_startupPage(s, t, r);
}
long CPmdVELMPrinter::add_mib_for_set_startupPage(const CData& d, IPmaDataAccess* a, CPmdDeviceResetMode* m,
                                                  bool* l) const {
  return CPmdPrinter::add_mib_for_set_startupPage(d, a, m, l);
}
long CPmdVELMPrinter::add_property_result_for_set_startupPage(const IPmaDataAccess* reply, SetResults* r) const {
  return CPmdPrinter::add_property_result_for_set_startupPage(reply, r);
}

// Makes the IETF tray, not the KCMI one, so the tray's properties come from the standard printer
// MIB. The number passed with the instance is not used.
long CPmdVELMPrinter::create_inputtray(const char* instance, long, IPmdObject** out) const {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  auto* tray = new (std::nothrow) CPmdIETFInputTray(get_device(), instance);
  if (tray == nullptr) return NPmdResult::NO_MEMORY;
  *out = tray;
  return 0;
}

// No request is made to find out whether the device reports its memory. The object exists either
// way, and a device without the value shows it later as a failed capacity read.
long CPmdVELMPrinter::create_ram(IPmdObject** out) const {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  auto* ram = new (std::nothrow) CPmdVELMStorageRAM(get_device());
  if (ram == nullptr) return NPmdResult::NO_MEMORY;
  *out = ram;
  return 0;
}

// Hands the manager its own copies of the printer index and of the two host system indexes, which
// become the prefixes of the current and the history job tables.
long CPmdVELMPrinter::create_job_manager_interface(void** out) const {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  auto* manager = new (std::nothrow)
      CPmdVELMPrinterJobManager(get_device(), printer_index(), host_system_index(), host_system_history_index());
  if (manager == nullptr) return NPmdResult::NO_MEMORY;
  *out = static_cast<IPmdJobManagerInternal*>(manager);
  return 0;
}

// ------------------------------------------------------------ jobs

CPmdVELMPrinterJob::CPmdVELMPrinterJob(CPmdDevice* device, const char* instance_id, std::string table_prefix,
                                       std::string job_index, std::string current_prefix, std::string history_prefix)
    : CPmdQVCMIPrinterJob(device, instance_id, table_prefix, job_index, current_prefix, history_prefix, V::CHARSET,
                          CLASS_PRINT_JOB, NPmdJob::STATUS_OTHER) {}

CPmdVELMPrinterJob::~CPmdVELMPrinterJob() = default;

// Builds a second job from the identity of this one: instance id, table prefix, job index and the
// two table prefixes. Values refreshed into this job are not passed on, and the constructor sets
// the class to CLASS_PRINT_JOB and the status to STATUS_OTHER, whatever this job has reached
// since.
long CPmdVELMPrinterJob::clone(IPmdJob** out) const {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  // The arguments must follow the constructor's order. Four of them are plain strings in a row, so
  // swapping two would still compile and give a clone that reads another row or table.
  auto* job = new (std::nothrow) CPmdVELMPrinterJob(get_device(), get_instanceId(), get_first_part(),
                                                    get_second_part(), get_current_prefix(), get_history_prefix());
  if (job == nullptr) return NPmdResult::NO_MEMORY;
  *out = job;
  return 0;
}

// Input tray and pages per side go back to the KCMI job for the request as well as for the result,
// past the QVCMI job. Both halves have to move together, or a result would be looked up that was
// not requested.
long CPmdVELMPrinterJob::add_mib_for_refresh_InputTray(IPmaDataAccess* s, IPmaDataAccess* t) const {
  return CPmdKCMIPrinterJob::add_mib_for_refresh_InputTray(s, t);
}
long CPmdVELMPrinterJob::add_mib_for_refresh_Nup(IPmaDataAccess* s, IPmaDataAccess* t) const {
  return CPmdKCMIPrinterJob::add_mib_for_refresh_Nup(s, t);
}
// The result half of the two properties above; a read of either ends as PROPERTY_NOT_SUPPORTED in
// its own entry of the result list.
long CPmdVELMPrinterJob::add_property_result_for_refresh_InputTray(const IPmaDataAccess* row,
                                                                   const IPmaDataAccessListList* walk,
                                                                   Results* results) {
  return CPmdKCMIPrinterJob::add_property_result_for_refresh_InputTray(row, walk, results);
}
long CPmdVELMPrinterJob::add_property_result_for_refresh_Nup(const IPmaDataAccess* row,
                                                             const IPmaDataAccessListList* walk, Results* results) {
  return CPmdKCMIPrinterJob::add_property_result_for_refresh_Nup(row, walk, results);
}

CPmdVELMPrinterJobManager::CPmdVELMPrinterJobManager(CPmdDevice* device, std::string printer_index,
                                                     std::string current_prefix, std::string history_prefix)
    : CPmdQVCMIPrinterJobManager(device, printer_index.c_str(), current_prefix.c_str(), history_prefix.c_str(),
                                 V::CHARSET) {}

CPmdVELMPrinterJobManager::~CPmdVELMPrinterJobManager() = default;

unsigned long CPmdVELMPrinterJobManager::get_supported_job_operations() const { return 1; }

// Called by the base manager to make a job for a table row. The character set, class and status it
// passes are ignored, since the VELM job's constructor fixes them. The prefixes come from this
// manager, so its jobs and their clones share the same two tables. A null return means out of
// memory and has to be checked by the caller.
CPmdKCMIPrinterJob* CPmdVELMPrinterJobManager::create_KCMI_job_object(CPmdDevice* device, const char* instance_id,
                                                                      const std::string& first_part,
                                                                      const std::string& second_part, unsigned long,
                                                                      IPmdObject::EClassId, NPmdJob::EStatus) const {
  return new (std::nothrow) CPmdVELMPrinterJob(device, instance_id, first_part, second_part, get_current_prefix(),
                                               get_history_prefix());
}

// Two job type names are claimed as print jobs before the QVCMI mapping is asked. The comparison
// is exact and case-sensitive: "unknown" is a print job, while "Unknown" falls through and becomes
// a host system job. A null name skips both comparisons, which could not take it, and goes to the
// base.
IPmdObject::EClassId CPmdVELMPrinterJobManager::get_job_classId(const char* name) const {
  if (name != nullptr && (std::strcmp(name, "file-register") == 0 || std::strcmp(name, "unknown") == 0))
    return IPmdObject::CLASS_PRINT_JOB;
  return CPmdQVCMIPrinterJobManager::get_job_classId(name);
}

// ------------------------------------------------------------ Ethernet

CPmdVELMEthernet::CPmdVELMEthernet(CPmdDevice* device) : CPmdKCMIEthernet(device, "", "1") {}
CPmdVELMEthernet::~CPmdVELMEthernet() = default;
// The first macro covers reading and writing of the type, the second reading alone of the detected
// type. Both answer without a request to the device.
PMD_DEFINE_NOT_SUPPORTED(CPmdVELMEthernet, type, NPmdEthernetProperty::TYPE, TYPE_ENUM)
PMD_DEFINE_NOT_SUPPORTED_GET(CPmdVELMEthernet, detectedType, NPmdEthernetProperty::DETECTED_TYPE, TYPE_ENUM)

// ------------------------------------------------------------ web server

CPmdVELMEWS::CPmdVELMEWS(CPmdDevice* device) : CPmdEWS(device) {}
CPmdVELMEWS::~CPmdVELMEWS() = default;

// A fixed value: nothing is asked and nothing can be written.
#define VELM_FIXED_EWS(name, id, type, value)                                                                  \
  long CPmdVELMEWS::add_mib_for_get_##name(IPmaDataAccess*, IPmaDataAccess*) const { return 0; }             \
  long CPmdVELMEWS::add_property_result_for_get_##name(const IPmaDataAccess*, const IPmaDataAccessListList*, \
                                                       GetResults* r) const {                                \
    return add_number_result(r, id, Common::type, value, 0);                                                 \
  }                                                                                                          \
  long CPmdVELMEWS::add_mib_for_set_##name(const CData& d, IPmaDataAccess* a, CPmdDeviceResetMode* m,         \
                                           bool* l) const {                                                  \
    return add_mib_for_set_propertyReadOnly(d, a, m, l);                                                     \
  }                                                                                                          \
  long CPmdVELMEWS::add_property_result_for_set_##name(const IPmaDataAccess* reply, SetResults* r) const {  \
    return add_property_result_for_set_propertyReadOnly(reply, r);                                           \
  }
// The 1 is a constant and not the outcome of a probe, so the status reads as on even when nothing
// answers. A read adds nothing to the request and still succeeds with result 0; a write ends as
// READ_ONLY, which sets these two apart from the unsupported properties below.
VELM_FIXED_EWS(status, NPmdEWSProperty::STATUS, TYPE_BOOL, 1)
VELM_FIXED_EWS(listenSocket, NPmdEWSProperty::LISTEN_SOCKET, TYPE_UNSIGNED, V::WEB_PORT)
#undef VELM_FIXED_EWS
PMD_DEFINE_NOT_SUPPORTED(CPmdVELMEWS, maxConnections, NPmdEWSProperty::MAX_CONNECTIONS, TYPE_UNSIGNED)
PMD_DEFINE_NOT_SUPPORTED(CPmdVELMEWS, connectionTimeout, NPmdEWSProperty::CONNECTION_TIMEOUT, TYPE_UNSIGNED)

// ------------------------------------------------------------ RAM storage

CPmdVELMStorageRAM::CPmdVELMStorageRAM(CPmdDevice* device) : CPmdStorage(device) {}
CPmdVELMStorageRAM::~CPmdVELMStorageRAM() = default;

// The memory size is a scalar and not a table column, so it is asked for without an index, and the
// table request stays untouched.
long CPmdVELMStorageRAM::add_mib_for_get_capacity(IPmaDataAccess* scalars, IPmaDataAccess*) const {
  return add_read_once(scalars, V::HR_MEMORY_SIZE, nullptr);
}

// The lookup must use the same object and the same null index as the request above, or the value
// would not be found in the reply. The number is passed on without conversion: 131072 in the reply
// is a capacity of 131072.
long CPmdVELMStorageRAM::add_property_result_for_get_capacity(const IPmaDataAccess* scalars,
                                                              const IPmaDataAccessListList*, GetResults* r) const {
  long size = 0;
  long rc = reply_number(scalars, V::HR_MEMORY_SIZE, nullptr, &size);
  // On failure the entry carries 0 together with the error code, so a reader has to look at the
  // result before trusting a capacity of 0.
  return add_number_result(r, NPmdStorageProperty::CAPACITY, Common::TYPE_UNSIGNED, rc == 0 ? size : 0, rc);
}

// Free memory can't be derived from the total size, so it is refused and not given as 0.
PMD_DEFINE_NOT_SUPPORTED_GET(CPmdVELMStorageRAM, rest, NPmdStorageProperty::REST, TYPE_UNSIGNED)

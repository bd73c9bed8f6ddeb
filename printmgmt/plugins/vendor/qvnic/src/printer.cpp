// The QVNIC printers: channels by protocol, trays from the Printer MIB
// walks, the standard RAM storage, the firmware version, job managers and
// the client-job trap subject.
#include "CPmdIETFPrinterParts.h"
#include "CPmdKCMIPrinterParts.h"
#include "NPmdProperty.h"
#include "internal.h"
#include "qvnic_private.h"

#include <new>

using namespace pmdkcmi;
using namespace pmdqvnic;
namespace M = NPmdIETFMib;
namespace Q = NPmdQVNICMib;
using GetResults = IPmcPtrList<IPmdObject::CGetPropertyResult>;
using SetResults = IPmcPtrList<IPmdObject::CSetPropertyResult>;
using CData = IPmdObject::CPropertyCommon::CData;

namespace {

// The same index as the LPD_SERVER row of kQVNICChannels in device.cpp. It is written out a second
// time here, so a change to that row has to be repeated.
constexpr const char* kLpdChannel = "3";
// Character set number for job managers that are created without asking the device. The later
// printers take the device's own answer instead.
constexpr unsigned long kJobCharset = 17;

template <class T, class... Args>
long make(IPmdObject** out, Args&&... args) {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  auto* object = new (std::nothrow) T(std::forward<Args>(args)...);
  if (object == nullptr) return NPmdResult::NO_MEMORY;
  *out = object;
  return 0;
}

// The integer and instance of row I of ROWS.
long row_of(const IPmaDataAccess* rows, long i, long* value, const char** at) {
  // Reads one row of a table walk for the two tray lists. A datum that is missing or not a number
  // gives NOT_BOUND. *value is written before the instance is checked, so callers must not use it
  // unless the result is 0.
  const IPmcAsnDatum* datum = nullptr;
  long rc = rows->get_value(i, &datum);
  if (rc != 0) return rc;
  long long number = 0;
  if (datum == nullptr || datum->get_number(&number) != 0) return NPmdResult::NOT_BOUND;
  *value = static_cast<long>(number);
  // The condition covers both tests: an instance that fails to read and one that reads as null
  // both give NOT_BOUND. The tray code can then use the pointer without a check of its own.
  return rows->get_instance(i, at) != 0 || *at == nullptr ? NPmdResult::NOT_BOUND : 0;
}

}  // namespace

// ------------------------------------------------------------ printer

CPmdQVNICPrinter::CPmdQVNICPrinter(CPmdDevice* device, const char* printer_index, const char* controller_index)
    : CPmdKCMIPrinter(device, printer_index, controller_index) {}

CPmdQVNICPrinter::~CPmdQVNICPrinter() = default;

// Gate for the channels that depend on a protocol. It keeps three outcomes apart: NOT_BOUND when
// the device is null or not a CPmdKCMIDevice, the query's own code when the device could not be
// asked, and NOT_SUPPORTED when it answered no. The create_ methods call it before allocating, so
// a refusal leaves nothing to free.
long CPmdQVNICPrinter::require_protocol(const char* code) const {
  const auto* device = dynamic_cast<const CPmdKCMIDevice*>(get_device());
  if (device == nullptr) return NPmdResult::NOT_BOUND;
  bool offered = false;
  long rc = device->is_supported_protocol(code, &offered);
  if (rc != 0) return rc;
  return offered ? 0 : NPmdResult::NOT_SUPPORTED;
}

// Takes the version from the description text at the controller index, as whatever follows the
// first lowercase "v". "Card v2.01" gives "2.01".
long CPmdQVNICPrinter::add_property_result_for_get_romVersion(const IPmaDataAccess* s, const IPmaDataAccessListList*,
                                                              GetResults* r) const {
  const IPmcAsnDatum* value = nullptr;
  long rc = reply_value(s, M::HR_DEVICE_DESCR, controller_index(), &value);
  if (rc == 0 && value == nullptr) rc = NPmdResult::NOT_BOUND;
  // Failures are added to the list as an empty text with a code, so the property has an entry in
  // the results either way. A description without the mark is reported as PROPERTY_NOT_SUPPORTED
  // further down.
  if (rc != 0) return add_text_result(r, NPmdPrinterProperty::ROM_VERSION, "", 0, rc);
  const std::string text(reinterpret_cast<const char*>(value->get_bytes()), value->get_length());
  const std::size_t mark = text.find('v');
  if (mark == std::string::npos)
    return add_text_result(r, NPmdPrinterProperty::ROM_VERSION, "", 0, NPmdResult::PROPERTY_NOT_SUPPORTED);
  // The start is valid even when the mark is the last character: substr then begins at the end of
  // the text and gives an empty version.
  const std::string version = text.substr(mark + 1);
  return add_text_result(r, NPmdPrinterProperty::ROM_VERSION, version.data(),
                         static_cast<unsigned long>(version.size()), 0);
}

long CPmdQVNICPrinter::add_mib_for_get_startupPage(IPmaDataAccess* s, IPmaDataAccess* t) const {
  // The four startupPage methods name the CPmdPrinter versions directly, so request and reply
  // handling stay a matching set. An unqualified call would recurse into the override.
  return CPmdPrinter::add_mib_for_get_startupPage(s, t);
}
long CPmdQVNICPrinter::add_property_result_for_get_startupPage(const IPmaDataAccess* s,
                                                               const IPmaDataAccessListList* t, GetResults* r) const {
  return CPmdPrinter::add_property_result_for_get_startupPage(s, t, r);
}
long CPmdQVNICPrinter::add_mib_for_set_startupPage(const CData& d, IPmaDataAccess* a, CPmdDeviceResetMode* m,
                                                   bool* l) const {
  return CPmdPrinter::add_mib_for_set_startupPage(d, a, m, l);
}
long CPmdQVNICPrinter::add_property_result_for_set_startupPage(const IPmaDataAccess* reply, SetResults* r) const {
  return CPmdPrinter::add_property_result_for_set_startupPage(reply, r);
}

// Builds an input tray for each readable row of the type walk and appends it to the list, using
// the row's instance as the tray's index.
long CPmdQVNICPrinter::create_inputtray_list(const IPmaDataAccessListList* reply,
                                             IPmcPtrList<IPmdObject>* list) const {
  const IPmaDataAccess* rows = nullptr;
  if (reply == nullptr || list == nullptr || reply->find_list(M::PRT_INPUT_TYPE, &rows) != 0 || rows == nullptr)
    return NPmdResult::NOT_BOUND;
  // This starting value is the result for a table without rows, because the loop then does not
  // run.
  long rc = NPmdResult::NOT_BOUND;
  for (long i = 0; i < rows->get_count(); ++i) {
    long type = 0;
    const char* at = nullptr;
    // A row that cannot be read is skipped, so one bad entry does not cost the trays after it.
    if ((rc = row_of(rows, i, &type, &at)) != 0) continue;
    // Maps the table's type number to the tray type of this library: 3 becomes 1, 5 becomes 2, and
    // the rest become 0.
    const long tray_type = type == 3 ? 1 : type == 5 ? 2 : 0;
    IPmdObject* tray = nullptr;
    if ((rc = create_inputtray(at, tray_type, &tray)) != 0) continue;
    if ((rc = list->add_tail(tray)) != 0) {
      // The list did not take the tray, so it still belongs to this method and has to be destroyed
      // here. After a successful add_tail it must not be.
      tray->destroy();
      return rc;
    }
  }
  return rc;
}

// Counterpart of create_inputtray_list with the same skipping of unreadable rows and the same
// result for an empty table. The type mapping differs: 4 becomes 1 and the rest become 0.
long CPmdQVNICPrinter::create_outputtray_list(const IPmaDataAccessListList* reply,
                                              IPmcPtrList<IPmdObject>* list) const {
  const IPmaDataAccess* rows = nullptr;
  if (reply == nullptr || list == nullptr || reply->find_list(M::PRT_OUTPUT_TYPE, &rows) != 0 || rows == nullptr)
    return NPmdResult::NOT_BOUND;
  long rc = NPmdResult::NOT_BOUND;
  for (long i = 0; i < rows->get_count(); ++i) {
    long type = 0;
    const char* at = nullptr;
    if ((rc = row_of(rows, i, &type, &at)) != 0) continue;
    auto* tray = new (std::nothrow)
        CPmdKCMIOutputTray(get_device(), at, static_cast<NPmdOutputTrayProperty::EType>(type == 4 ? 1 : 0));
    // Lack of memory ends the walk, unlike an unreadable row. Trays appended earlier stay in the
    // caller's list.
    if (tray == nullptr) return NPmdResult::NO_MEMORY;
    if ((rc = list->add_tail(tray)) != 0) {
      tray->destroy();
      return rc;
    }
  }
  return rc;
}

long CPmdQVNICPrinter::create_ram(IPmdObject** out) const { return CPmdIETFPrinter::create_ram(out); }

// LPD is created without a protocol check, on the fixed channel index.
long CPmdQVNICPrinter::create_lpd(IPmdObject** out) const {
  return make<CPmdQVNICLPDChannel>(out, get_device(), printer_index(), controller_index(), kLpdChannel);
}

// NetWare depends on the optional card and is tested with the same OPTION_NIC code that the device
// uses before it creates its IPX/SPX object, so both follow the same answer.
long CPmdQVNICPrinter::create_netware(IPmdObject** out) const {
  long rc = require_protocol(Q::OPTION_NIC);
  return rc != 0 ? rc : make<CPmdQVNICNetWareChannel>(out, get_device(), printer_index(), controller_index());
}

// These three channels are refused without asking the device, and the output pointer is not
// written.
long CPmdQVNICPrinter::create_serial(IPmdObject**) const { return NPmdResult::NOT_SUPPORTED; }
long CPmdQVNICPrinter::create_parallel(IPmdObject**) const { return NPmdResult::NOT_SUPPORTED; }
long CPmdQVNICPrinter::create_localtalk(IPmdObject**) const { return NPmdResult::NOT_SUPPORTED; }

long CPmdQVNICPrinter::create_ethertalk(IPmdObject** out) const {
  long rc = require_protocol(Q::ETHERTALK);
  return rc != 0 ? rc : make<CPmdQVNICEtherTalkChannel>(out, get_device(), printer_index(), controller_index());
}

long CPmdQVNICPrinter::create_smb(IPmdObject** out) const {
  long rc = require_protocol(Q::SMB);
  return rc != 0 ? rc : make<CPmdQVNICSMBChannel>(out, get_device(), printer_index(), controller_index());
}

// Creates a job manager with the fixed character set. The pointer is converted to
// IPmdJobManagerInternal before it goes into the void pointer, and the receiver must cast back to
// exactly that type: with several base classes the address of the object and of that base can
// differ.
long CPmdQVNICPrinter::create_job_manager_interface(void** out) const {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  auto* manager = new (std::nothrow) CPmdQVNICPrinterJobManager(get_device(), printer_index(), kJobCharset);
  if (manager == nullptr) return NPmdResult::NO_MEMORY;
  *out = static_cast<IPmdJobManagerInternal*>(manager);
  return 0;
}

// Variant that takes the character set from the device, used by the CPmdQVNIC3Printer and
// CPmdQVNICI18NPrinter overrides. With a CPmdQVNICI18NDevice the manager gets CHARSET_UTF8. The
// pointer stored in *out follows the same rule as in create_job_manager_interface.
long CPmdQVNICPrinter::create_device_charset_job_manager(void** out) const {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  long charset = 0;
  // A printer without a device gives NOT_BOUND; there is no fallback to kJobCharset.
  long rc = get_device() ? get_device()->get_character_set(&charset) : NPmdResult::NOT_BOUND;
  if (rc != 0) return rc;
  auto* manager = new (std::nothrow)
      CPmdQVNICPrinterJobManager(get_device(), printer_index(), static_cast<unsigned long>(charset));
  if (manager == nullptr) return NPmdResult::NO_MEMORY;
  *out = static_cast<IPmdJobManagerInternal*>(manager);
  return 0;
}

// Reports lack of memory as a null pointer, since there is no result code, so callers have to
// check for it.
IPmdClientJobTrapSubject* CPmdQVNICPrinter::new_client_job_trap_subject(IPmaTargetBase* target,
                                                                      IPmdJobManagerInternal* manager) const {
  auto* subject = new (std::nothrow) CPmdQVNICClientJobTrapSubject(target, printer_index(), manager);
  // The subject is given the address of the device's own clock and not a copy, so both work from
  // the same one. Without a device it keeps the clock it was constructed with.
  if (subject && get_device()) subject->set_clock(&get_device()->clock());
  return subject;
}

CPmdQVNIC3Printer::~CPmdQVNIC3Printer() = default;

long CPmdQVNIC3Printer::create_job_manager_interface(void** out) const {
  return create_device_charset_job_manager(out);
}

CPmdQVNICI18NPrinter::~CPmdQVNICI18NPrinter() = default;

// Repeats the base check because the base method creates its own channel class directly. Calling
// it would give the channel without the I18N type, so a change to the condition has to be made in
// both.
long CPmdQVNICI18NPrinter::create_netware(IPmdObject** out) const {
  long rc = require_protocol(Q::OPTION_NIC);
  return rc != 0 ? rc : make<CPmdQVNICI18NNetWareChannel>(out, get_device(), printer_index(), controller_index());
}

long CPmdQVNICI18NPrinter::create_ethertalk(IPmdObject** out) const {
  long rc = require_protocol(Q::ETHERTALK);
  return rc != 0 ? rc
                 : make<CPmdQVNICI18NEtherTalkChannel>(out, get_device(), printer_index(), controller_index());
}

long CPmdQVNICI18NPrinter::create_smb(IPmdObject** out) const {
  long rc = require_protocol(Q::SMB);
  return rc != 0 ? rc : make<CPmdQVNICI18NSMBChannel>(out, get_device(), printer_index(), controller_index());
}

long CPmdQVNICI18NPrinter::create_job_manager_interface(void** out) const {
  return create_device_charset_job_manager(out);
}

// ------------------------------------------------------------ job manager

CPmdQVNICPrinterJobManager::CPmdQVNICPrinterJobManager(CPmdDevice* device, const char* printer_index)
    : CPmdKCMIPrinterJobManager(device, printer_index, kJobCharset) {}

CPmdQVNICPrinterJobManager::CPmdQVNICPrinterJobManager(CPmdDevice* device, const char* printer_index,
                                                       unsigned long charset)
    : CPmdKCMIPrinterJobManager(device, printer_index, charset) {}

CPmdQVNICPrinterJobManager::~CPmdQVNICPrinterJobManager() = default;

// The object deletes itself, so it must have been created with new, as the two methods above do,
// and must not be used after this call.
void CPmdQVNICPrinterJobManager::destroy() { delete this; }

unsigned long CPmdQVNICPrinterJobManager::get_supported_job_operations() const { return 0; }

// ------------------------------------------------------------ client-job trap subject

CPmdQVNICClientJobTrapSubject::CPmdQVNICClientJobTrapSubject(IPmaTargetBase* target, const char* printer_index,
                                                             IPmdJobManagerInternal* manager)
    : CPmdKCMIClientJobTrapSubject(target, printer_index, "", manager, false, true) {}

CPmdQVNICClientJobTrapSubject::~CPmdQVNICClientJobTrapSubject() = default;

// Converts the filter text into the numeric form of a table index and starts the base class with
// that. The filter becomes an octet string, the string is appended to an object identifier, and
// the identifier's text is passed on.
long CPmdQVNICClientJobTrapSubject::initialize(const char* filter, unsigned short port, long kick_interval) {
  if (filter == nullptr) return NPmdResult::BAD_ARGUMENT;
  long rc = 0;
  Owned<IPmcAsnDatum> value(pmc_create_asn_value(filter, NPmcAsnDatum::ASNTYPE_OCTET_STRING, &rc));
  // The factory reports its error through rc. If it returns nothing and leaves rc at 0, NO_MEMORY
  // is used, so a failure cannot come back as success. The same holds for the object identifier
  // below.
  if (!value) return rc != 0 ? rc : NPmdResult::NO_MEMORY;
  Owned<IPmcAsnObjectId> oid(pmc_create_asn_object_id(nullptr, &rc));
  if (!oid) return rc != 0 ? rc : NPmdResult::NO_MEMORY;
  // An implied index is encoded without a leading length: "AB" adds the numbers 65 and 66, whereas
  // the ordinary form would add 2, 65 and 66. With the length in front, the index would address a
  // different row.
  if ((rc = oid->append_index(value.get(), NPmcAsnDatum::INDEX_IMPLIED)) != 0) return rc;
  std::string index;
  if ((rc = oid->get_text(&index)) != 0) return rc;
  return CPmdKCMIClientJobTrapSubject::initialize(index.c_str(), port, kick_interval);
}

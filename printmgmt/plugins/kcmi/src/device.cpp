// The KCMI device: initialisation, settings, modules, the device type
// table, sub-objects, capabilities, languages and billing meters.
#include "CPmdKCMIDevice.h"

#include "CPmdKCMIObjects.h"
#include "NPmdKCMIText.h"
#include "NPmdMIBUtility.h"
#include "internal.h"
#include "kcmi_settings.h"
#include "pmaMibCatalog.h"
#include "pmcNetKit.h"

#include <mutex>
#include <new>

using namespace pmdkcmi;
using NPmdChannelType::ECode;

namespace {

// Maps each channel type to the index string that get_channel_index looks up through m_profile.
// The numbering has gaps (no "8", "10" or "11"), so an index can't be worked out from a row's
// position. The END row with its null index closes the table and has to stay last.
constexpr CPmdChannelProfile::CCannelTypeIndex kBuiltInChannels[] = {
    {ECode::IEEE1284_PORT, "1"}, {ECode::SERIAL_PORT, "2"},        {ECode::APPLETALK_PAP, "3"},
    {ECode::NONE, "4"},          {ECode::LPD_SERVER, "5"},         {ECode::NETWARE_PSERVER, "6"},
    {ECode::NETWARE_RPRINTER, "7"}, {ECode::SERVER_MESSAGE_BLOCK, "9"}, {ECode::IPP, "12"},
    {ECode::USB, "13"},          {ECode::PORT9100, "14"},          {ECode::END, nullptr},
};

// Host Resources device indexes of the hard disk and the PostScript option.
constexpr long kHardDiskIndex = 11;
constexpr long kPostScriptIndex = 18;
constexpr long kProductCodeLength = 8;
constexpr long kSerialNumberLength = 6;
constexpr long kReconfOptionIndexMinimum = 10;
constexpr long kJclIndex = 8;
// Target request size limits by address kind.
constexpr unsigned long kIpLimit = 1000;
constexpr unsigned long kIpxLimit = 400;

// Detail codes of the capability rows.
constexpr const char* kWritableDateCode = "10";
constexpr const char* kAutoIpCode = "14130410";
// has_scanner accepts either this code or the next one as proof of scanning, and asks for this one
// first.
constexpr const char* kSalutationCode = "14156100";
constexpr const char* kFtpClientCode = "14150400";
constexpr const char* kMeterTable = "20";

}  // namespace

// A null table selects kBuiltInChannels; a caller with other channel indexes passes its own table,
// laid out the same way with an END row.
CPmdKCMIDevice::CPmdKCMIDevice(const char* product_id, const char* model_name,
                               const CPmdChannelProfile::CCannelTypeIndex* table)
    : CPmdIETFDevice(product_id, model_name), m_profile(table ? table : kBuiltInChannels) {}

CPmdKCMIDevice::~CPmdKCMIDevice() { clear_device_type_table(); }

// Brings the device up in a fixed order: base class, device type table, then the two indexes
// looked up in that table. With the rows filled in below, the printer index becomes "1" and the
// controller index "10". The first failure ends the call and its code is returned, so the
// controller index may still be unset after an error. Capability queries and most sub-objects
// build on the controller index and need this call to have succeeded.
long CPmdKCMIDevice::initialize(const IPmcNetworkAddress* address, const char* target_kind) {
  if (address == nullptr || address->get_kind() == 0) return NPmdResult::BAD_ARGUMENT;
  long rc = CPmdIETFDevice::initialize(address, target_kind);
  if (rc != 0) return rc;
  // Must come before the lookups, because get_device_index answers NOT_BOUND while the table is
  // empty.
  if ((rc = create_device_type_table()) != 0) return rc;
  std::string index;
  if ((rc = get_device_index(NPmdHrDeviceType::strHrDevicePrinter, &index)) != 0) return rc;
  m_printer_index = index;
  if ((rc = get_device_index(NPmdHrDeviceType::strHrDeviceProcessor, &index)) != 0) return rc;
  m_controller_index = index;
  return 0;
}

// ------------------------------------------------------------ settings

long CPmdKCMIDevice::initialize_default_setting(CPmcSNMPSetting* setting) {
  // The base defaults go in first, so that the values set below are the ones that remain. A
  // failure further down returns at once and leaves the setting partly filled.
  long rc = CPmdIETFDevice::initialize_default_setting(setting);
  if (rc != 0) return rc;
  // Held in a local so that the strings behind the c_str() pointers stay alive through all the
  // calls below.
  const pmdkcmi::CDefaultSecrets secrets = pmdkcmi::default_secrets();
  if ((rc = setting->set_write_community(secrets.write_community.c_str())) != 0) return rc;
  if ((rc = setting->set_trap_community(secrets.trap_community.c_str())) != 0) return rc;
  CPmdSNMPUserSetting& user = setting->user();
  if ((rc = user.user_name.set(secrets.user_name.c_str())) != 0) return rc;
  // This level uses both authentication and privacy, which is why both protocols and both pass
  // phrases are filled in after it.
  user.security_level = NPmaTarget::AUTH_PRIV;
  user.auth_protocol = NPmaTarget::AUTH_MD5;
  user.priv_protocol = NPmaTarget::PRIV_DES;
  if ((rc = user.auth_password.set(secrets.auth_pass_phrase.c_str())) != 0) return rc;
  return user.priv_password.set(secrets.priv_pass_phrase.c_str());
}

// Sets the request size limit from the address kind: 1000 for IPv4 and IPv6, 400 for IPX. Any
// other kind, a null target or a target without an address is refused and no limit is set.
long CPmdKCMIDevice::initialize_target(IPmaTargetBase* target) {
  if (target == nullptr || target->get_address() == nullptr) return NPmdResult::REFUSED;
  switch (target->get_address_kind()) {
    case NPmcNetKit::KIND_IPV4:
    case NPmcNetKit::KIND_IPV6: target->set_limit(kIpLimit); return 0;
    case NPmcNetKit::KIND_IPX: target->set_limit(kIpxLimit); return 0;
    default: return NPmdResult::REFUSED;
  }
}

// Adds the KCMI modules on top of those the base class registers. The check at the head of the
// loop covers the base call as well as the previous registration, so nothing more is registered
// after a failure and that first error is returned.
long CPmdKCMIDevice::initialize_mib_access(IPmaMibCatalog* access) {
  long rc = CPmdIETFDevice::initialize_mib_access(access);
  for (long module : NPmdKCMIMib::MODULES) {
    if (rc != 0) break;
    rc = access->register_module(module);
  }
  return rc;
}

// ------------------------------------------------------------ device types

long CPmdKCMIDevice::create_device_type_table() {
  return fill_device_type_table(
      {{NPmdHrDeviceType::strHrDevicePrinter, "1"},       {NPmdHrDeviceType::strHrDeviceProcessor, "10"},
       {NPmdHrDeviceType::strKHrDeviceHostSystem, "101"}, {NPmdHrDeviceType::strKHrDeviceScanner, "102"},
       {NPmdHrDeviceType::strKHrDeviceCopier, "103"},     {NPmdHrDeviceType::strKHrDeviceFax, "104"}});
}

// Fills the table once under m_table_lock. A second call finds rows and returns 0 without adding
// any, so repeated initialisation makes no duplicates; replacing the rows takes
// clear_device_type_table first.
long CPmdKCMIDevice::fill_device_type_table(std::initializer_list<std::pair<const char*, const char*>> rows) {
  std::lock_guard<CPmcCriticalSection> g(m_table_lock);
  if (!m_device_types.empty()) return 0;
  try {
    for (const auto& row : rows) m_device_types.emplace_back(row.first, row.second);
  } catch (const std::bad_alloc&) {
    // Rows added before the allocation failed are dropped, since a partial table would look filled
    // to the next call and never be completed.
    m_device_types.clear();
    return NPmdResult::NO_MEMORY;
  }
  return 0;
}

void CPmdKCMIDevice::clear_device_type_table() {
  std::lock_guard<CPmcCriticalSection> g(m_table_lock);
  m_device_types.clear();
}

long CPmdKCMIDevice::get_device_type_count() const {
  std::lock_guard<CPmcCriticalSection> g(m_table_lock);
  return static_cast<long>(m_device_types.size());
}

// Looks up the index for a device type and copies it out while the lock is held, so the caller's
// string doesn't depend on the table afterwards. NOT_BOUND means the table has not been filled;
// NOT_SUPPORTED means it has, but without this type. On either result the caller's string is left
// unchanged.
long CPmdKCMIDevice::get_device_index(const char* type_oid, std::string* index) const {
  if (type_oid == nullptr || index == nullptr) return NPmdResult::BAD_ARGUMENT;
  std::lock_guard<CPmcCriticalSection> g(m_table_lock);
  if (m_device_types.empty()) return NPmdResult::NOT_BOUND;
  for (const auto& row : m_device_types) {
    if (row.first == type_oid) {
      *index = row.second;
      return 0;
    }
  }
  return NPmdResult::NOT_SUPPORTED;
}

// ------------------------------------------------------------ sub-objects

long CPmdKCMIDevice::append_created(long (CPmdKCMIDevice::*create)(IPmdObject**) const,
                                    IPmcPtrList<IPmdObject>* list) const {
  // The object belongs to this method until add_tail succeeds. If the list refuses it, it is
  // destroyed here, as nobody else has a pointer to it.
  IPmdObject* object = nullptr;
  long rc = (this->*create)(&object);
  if (rc != 0) return rc;
  rc = list->add_tail(object);
  if (rc != 0) object->destroy();
  return rc;
}

// Adds one kind of sub-object, or for CLASS_SUBDEVICE tries every kind by calling itself. A kind
// that answers NOT_SUPPORTED is passed over; any other error stops the walk, and objects added
// before it stay in the list.
long CPmdKCMIDevice::add_subdevice_to_list(EClassId family, IPmcPtrList<IPmdObject>* list) const {
  switch (family) {
    case CLASS_SUBDEVICE: {
      long rc = NPmdResult::NOT_SUPPORTED;
      bool any = false;
      for (EClassId kind : {CLASS_PRINTER, CLASS_HOST_SYSTEM, CLASS_SCANNER, CLASS_COPIER, CLASS_FAX}) {
        rc = add_subdevice_to_list(kind, list);
        if (rc == 0) any = true;
        else if (rc != NPmdResult::NOT_SUPPORTED) return rc;
      }
      // rc holds only the result of the last kind, fax. If a scanner was added and fax is not
      // supported, rc is NOT_SUPPORTED but any is true, so the result is 0. NOT_SUPPORTED comes
      // back only when no kind could be added.
      return rc == NPmdResult::NOT_SUPPORTED && any ? 0 : rc;
    }
    case CLASS_PRINTER: return append_created(&CPmdKCMIDevice::create_printer, list);
    case CLASS_HOST_SYSTEM: return append_created(&CPmdKCMIDevice::create_hostsystem, list);
    case CLASS_SCANNER: return append_created(&CPmdKCMIDevice::create_scanner, list);
    case CLASS_COPIER: return append_created(&CPmdKCMIDevice::create_copier, list);
    case CLASS_FAX: return append_created(&CPmdKCMIDevice::create_fax, list);
    default: return NPmdResult::NOT_SUPPORTED;
  }
}

namespace {
// Common body of the sub-object creators. The out pointer is written only on success, and the new
// object is then the caller's to destroy. The creators are const while the objects take a
// non-const device, hence the const_cast in the calls.
template <class T, class... A>
long make(IPmdObject** out, A&&... args) {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  T* object = new (std::nothrow) T(std::forward<A>(args)...);
  if (object == nullptr) return NPmdResult::NO_MEMORY;
  *out = object;
  return 0;
}
}  // namespace

// These four answer NOT_SUPPORTED, which the CLASS_SUBDEVICE walk takes as "no such part" and not
// as a failure.
long CPmdKCMIDevice::create_printer(IPmdObject**) const { return NPmdResult::NOT_SUPPORTED; }
long CPmdKCMIDevice::create_hostsystem(IPmdObject**) const { return NPmdResult::NOT_SUPPORTED; }
long CPmdKCMIDevice::create_copier(IPmdObject**) const { return NPmdResult::NOT_SUPPORTED; }
long CPmdKCMIDevice::create_fax(IPmdObject**) const { return NPmdResult::NOT_SUPPORTED; }

// An absent scanner is reported as NOT_SUPPORTED so that the CLASS_SUBDEVICE walk goes on to the
// next kind, whereas a failed query keeps its own code and stops the walk.
long CPmdKCMIDevice::create_scanner(IPmdObject** out) const {
  bool present = false;
  long rc = has_scanner(&present);
  if (rc != 0) return rc;
  if (!present) return NPmdResult::NOT_SUPPORTED;
  return make<CPmdKCMIScanner>(out, const_cast<CPmdKCMIDevice*>(this), controller_index());
}

long CPmdKCMIDevice::create_TCPIP(IPmdObject** out) const {
  return make<CPmdKCMITCPIP>(out, const_cast<CPmdKCMIDevice*>(this), controller_index());
}
long CPmdKCMIDevice::create_IPXSPX(IPmdObject** out) const {
  return make<CPmdKCMIIPXSPX>(out, const_cast<CPmdKCMIDevice*>(this), controller_index());
}
long CPmdKCMIDevice::create_EWS(IPmdObject** out) const {
  return make<CPmdKCMIEWS>(out, const_cast<CPmdKCMIDevice*>(this), controller_index());
}
long CPmdKCMIDevice::create_ethernet(IPmdObject** out) const {
  return make<CPmdKCMIEthernet>(out, const_cast<CPmdKCMIDevice*>(this), controller_index(), "1");
}

// Unlike the other creators, this one passes on the device given by the caller and not this
// object. On allocation failure the out pointer is set to null.
long CPmdKCMIDevice::create_sytem_fault_history(CPmdDevice* device, CPmdSystemFaultHistory** out) const {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  *out = new (std::nothrow) CPmdKCMISystemFaultHistory(device);
  return *out ? 0 : NPmdResult::NO_MEMORY;
}

// ------------------------------------------------------------ capabilities

long CPmdKCMIDevice::has_hrSystemDate(bool* out) const {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  *out = true;
  return 0;
}

long CPmdKCMIDevice::has_dhcp(bool* out) const {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  *out = true;
  return 0;
}

// Tests for a row addressed by the controller index combined with the detail code. The {0,
// nullptr} entry ends the list.
long CPmdKCMIDevice::detail_exists(long mib, const char* code, bool* out) const {
  const std::string at = instance(m_controller_index, code);
  const NPmdMIBUtility::CMIB list[] = {{mib, at.c_str()}, {0, nullptr}};
  return NPmdMIBUtility::is_effective_rows(this, list, out);
}

// Answers from the flag once it is known and queries the device only the first time. m_flag_lock
// is held during that query, so threads asking together cause one request, but they also wait for
// it. A failed query leaves the flag unknown and the next call tries again.
long CPmdKCMIDevice::cached_detail(CFlag* flag, long mib, const char* code, bool invert, bool* out) const {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  std::lock_guard<CPmcCriticalSection> g(m_flag_lock);
  if (!flag->known) {
    bool rows = false;
    long rc = detail_exists(mib, code, &rows);
    if (rc != 0) return rc;
    // With invert set, a missing row means the capability is there: rows false gives value true.
    flag->value = invert ? !rows : rows;
    flag->known = true;
  }
  *out = flag->value;
  return 0;
}

// The detail row marks a date that can't be written, so the answer is inverted;
// has_dhcp_with_auto_ip takes its row as it is.
long CPmdKCMIDevice::has_writable_hrSystemDate(bool* out) const {
  return cached_detail(&m_writable_date, NPmdKCMIMib::DETAIL_ROW, kWritableDateCode, true, out);
}

long CPmdKCMIDevice::has_dhcp_with_auto_ip(bool* out) const {
  return cached_detail(&m_dhcp_auto_ip, NPmdKCMIMib::DETAIL_ROW, kAutoIpCode, false, out);
}

long CPmdKCMIDevice::is_supported_protocol(const char* protocol_code, bool* out) const {
  if (protocol_code == nullptr || out == nullptr) return NPmdResult::BAD_ARGUMENT;
  return detail_exists(NPmdKCMIMib::DETAIL_PRESENT, protocol_code, out);
}

// Needs two things: a run status at instance "4" or "5", and one of the two scan-related detail
// codes. For example, if only "5" answers and the Salutation code is absent, the FTP client code
// decides. The result is not cached, so each call queries the device again.
long CPmdKCMIDevice::has_scanner(bool* out) const {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  bool any = false;
  for (const char* at : {"4", "5"}) {
    const NPmdMIBUtility::CMIB list[] = {{NPmdKCMIMib::HR_SW_RUN_STATUS, at}, {0, nullptr}};
    bool present = false;
    long rc = NPmdMIBUtility::exist_mibs(this, list, &present);
    if (rc != 0) return rc;
    any = any || present;
  }
  // Without either run status the answer is already no, and the detail queries are saved.
  if (!any) {
    *out = false;
    return 0;
  }
  long rc = detail_exists(NPmdKCMIMib::DETAIL_PRESENT, kSalutationCode, out);
  // Stops on an error or as soon as the first code is found; the second is asked for only after a
  // clear "not present".
  if (rc != 0 || *out) return rc;
  return detail_exists(NPmdKCMIMib::DETAIL_PRESENT, kFtpClientCode, out);
}

// The flag has three states: negative for not known yet, 0 for absent, 1 for present. No lock is
// taken, so two threads may both query the device at first, each then storing its own answer.
// Errors are not stored, so a later call asks again.
long CPmdKCMIDevice::cached_device(std::atomic<int>* flag, long device_index, bool* out) const {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  const int known = flag->load(std::memory_order_acquire);
  if (known >= 0) {
    *out = known != 0;
    return 0;
  }
  long rc = has_device(device_index, out);
  if (rc == 0) flag->store(*out ? 1 : 0, std::memory_order_release);
  return rc;
}

long CPmdKCMIDevice::has_hdd(bool* out) const { return cached_device(&m_hdd, kHardDiskIndex, out); }
long CPmdKCMIDevice::has_postscript(bool* out) const { return cached_device(&m_postscript, kPostScriptIndex, out); }

// Reads the whole device index column and leaves the search to find_device, which works on the
// reply alone.
long CPmdKCMIDevice::has_device(long device_index, bool* out) const {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  Owned<IPmaDataAccess> access(create_data_access(nullptr));
  if (!access) return NPmdResult::NO_MEMORY;
  long rc = access->add_read(NPmdKCMIMib::HR_DEVICE_INDEX, nullptr);
  if (rc != 0) return rc;
  IPmaDataAccessListList* raw = nullptr;
  rc = get_mib_instance_list(access.get(), &raw);
  // Takes ownership before rc is checked, so that a reply handed back along with an error is
  // released too.
  Owned<IPmaDataAccessListList> reply(raw);
  if (rc != 0) return rc;
  return find_device(reply.get(), device_index, out);
}

long CPmdKCMIDevice::find_device(const IPmaDataAccessListList* reply, long device_index, bool* out) const {
  if (reply == nullptr || out == nullptr) return NPmdResult::BAD_ARGUMENT;
  const IPmaDataAccess* rows = nullptr;
  if (reply->find_list(NPmdKCMIMib::HR_DEVICE_INDEX, &rows) != 0 || rows == nullptr) return NPmdResult::NO_MEMORY;
  *out = false;
  for (long i = 0; i < rows->get_count(); ++i) {
    const IPmcAsnDatum* value = nullptr;
    long long number = 0;
    // A row whose value can't be read or is not a number is skipped, so one bad row doesn't hide a
    // match further down.
    if (rows->get_value(i, &value) == 0 && value->get_number(&number) == 0 && number == device_index) {
      *out = true;
      break;
    }
  }
  return 0;
}

// ------------------------------------------------------------ constants and tables

unsigned long CPmdKCMIDevice::get_product_code_length() const { return kProductCodeLength; }
unsigned long CPmdKCMIDevice::get_serial_number_length() const { return kSerialNumberLength; }
long CPmdKCMIDevice::get_power_save_time_mib() const { return NPmdKCMIMib::POWER_SAVE_TIME; }
long CPmdKCMIDevice::validate_power_save_time(long) const { return -6; }
long CPmdKCMIDevice::get_kcmGenReconfOptionIndex_minimum_value() const { return kReconfOptionIndexMinimum; }
long CPmdKCMIDevice::get_jcl_index() const { return kJclIndex; }

// Turns a kind into a language number; get_interpreter_index is the reverse and the two must be
// changed together. Kind 12 gives 40, and 40 gives index 12 again. Kinds not listed give 2, which
// has no entry in the reverse table and is answered there with BAD_ARGUMENT.
long CPmdKCMIDevice::get_pdl(long kind, unsigned long* language) const {
  if (language == nullptr) return NPmdResult::BAD_ARGUMENT;
  switch (kind) {
    case 1: *language = 4; break;
    case 2: *language = 6; break;
    case 3: *language = 9; break;
    case 4: *language = 36; break;
    case 5: *language = 37; break;
    case 6: *language = 41; break;
    case 7: *language = 48; break;
    case 8: *language = 53; break;
    case 9: *language = 1000; break;
    case 12: *language = 40; break;
    default: *language = 2; break;
  }
  return 0;
}

long CPmdKCMIDevice::get_interpreter_index(unsigned long language, long* index) const {
  if (index == nullptr) return NPmdResult::BAD_ARGUMENT;
  switch (language) {
    case 4: *index = 1; return 0;
    case 6: *index = 2; return 0;
    case 9: *index = 3; return 0;
    case 36: *index = 4; return 0;
    case 37: *index = 5; return 0;
    case 40: *index = 12; return 0;
    case 41: *index = 6; return 0;
    case 48: *index = 7; return 0;
    case 53: *index = 8; return 0;
    case 1000: *index = 9; return 0;
    default: return NPmdResult::BAD_ARGUMENT;
  }
}

long CPmdKCMIDevice::get_channel_index(NPmdChannelType::ECode type, const char** index) const {
  return m_profile.get_channel_index(type, index);
}

// ------------------------------------------------------------ billing meters

long CPmdKCMIDevice::add_billing_meter_to_list(EClassId, IPmcPtrList<IPmdObject>* list) const {
  Owned<IPmaDataAccess> access(create_data_access(nullptr));
  if (!access) return NPmdResult::NO_MEMORY;
  long rc = add_mib_for_create_billing_meter_list(access.get());
  if (rc != 0) return rc;
  // An add step that succeeds without adding a column leaves nothing to ask for, so the request is
  // not sent.
  if (access->get_count() == 0) return NPmdResult::REFUSED;
  IPmaDataAccessListList* raw = nullptr;
  rc = get_mib_instance_list(access.get(), &raw);
  Owned<IPmaDataAccessListList> reply(raw);
  if (rc != 0) return rc;
  return create_billing_meter_list(reply.get(), list);
}

// Both columns are read below the same table instance, built from the host system's index ("101"
// in the default table) and kMeterTable. That shared instance lets create_billing_meter_list match
// a description to its meter.
long CPmdKCMIDevice::add_mib_for_create_billing_meter_list(IPmaDataAccess* access) const {
  if (access == nullptr) return NPmdResult::BAD_ARGUMENT;
  std::string host;
  long rc = get_device_index(NPmdHrDeviceType::strKHrDeviceHostSystem, &host);
  if (rc != 0) return rc;
  const std::string table = instance(host, kMeterTable);
  if ((rc = access->add_read(NPmdKCMIMib::METER_VALID, table.c_str())) != 0) return rc;
  return access->add_read(NPmdKCMIMib::GEN_DESCRIPTION, table.c_str());
}

// Builds a meter for each row that is marked valid and has a description that parses. A missing
// valid column gives NOT_SUPPORTED and an empty one NOT_BOUND, but if every row is passed over the
// result is 0 with nothing added. An error part way through leaves the meters already appended in
// the list.
long CPmdKCMIDevice::create_billing_meter_list(const IPmaDataAccessListList* reply,
                                               IPmcPtrList<IPmdObject>* list) const {
  if (reply == nullptr || list == nullptr) return NPmdResult::BAD_ARGUMENT;
  const IPmaDataAccess* valid = nullptr;
  if (reply->find_list(NPmdKCMIMib::METER_VALID, &valid) != 0 || valid == nullptr) return NPmdResult::NOT_SUPPORTED;
  if (valid->get_count() == 0) return NPmdResult::NOT_BOUND;
  // A meter row without its description (or a walk that brought no
  // description at all) is passed over; the other meters still answer.
  const IPmaDataAccess* texts = nullptr;
  if (reply->find_list(NPmdKCMIMib::GEN_DESCRIPTION, &texts) != 0) texts = nullptr;
  long rc = 0;
  for (long i = 0; i < valid->get_count(); ++i) {
    const IPmcAsnDatum* value = nullptr;
    long long marker = 0;
    if ((rc = valid->get_value(i, &value)) != 0) return rc;
    if ((rc = value->get_number(&marker)) != 0) return rc;
    // Only a marker of 1 makes a usable row; other values are skipped without an error.
    if (marker != 1) continue;
    const char* row = nullptr;
    if ((rc = valid->get_instance(i, &row)) != 0) return rc;
    if (row == nullptr || *row == '\0') return NPmdResult::NOT_BOUND;
    const IPmcAsnDatum* text = nullptr;
    // The row's instance is the key into the description column, so the two columns need not have
    // the same length or order.
    if (texts == nullptr || texts->find_value(NPmdKCMIMib::GEN_DESCRIPTION, row, &text) != 0) continue;
    if (text->get_length() == 0) continue;
    long number = 0, type = 0;
    // Number and type come out of the description text; a text that doesn't parse drops only this
    // meter.
    if (!NPmdKCMIText::parse_meter_text(text->get_bytes(), text->get_length(), &number, &type)) continue;
    auto* meter = new (std::nothrow)
        CPmdKCMIBillingMeter(const_cast<CPmdKCMIDevice*>(this), row, number, type);
    if (meter == nullptr) return NPmdResult::NO_MEMORY;
    if ((rc = list->add_tail(meter)) != 0) {
      // The list did not take the meter, so it is still owned here and has to be destroyed before
      // returning.
      meter->destroy();
      return rc;
    }
  }
  return 0;
}

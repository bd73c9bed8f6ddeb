// The legacy printer's status and its error object.
#include "CPmdLegacyPrinterStatus.h"

#include "CPmdDevice.h"
#include "CPmdJobList.h"
#include "channel_steps.h"
#include "pmdBase.h"

#include <cstring>
#include <new>

using namespace pmdold;

namespace {

// An object that set_from_status or get_status_from_data_access looks up in the reply must also
// stand in kStatusMibs, since the status GET asks for nothing else. kTrapCode is the exception: it
// is looked up in traps alone.
constexpr long kJobProcessor = 10043, kIotStatus = 10054, kIotError = 10055, kTrayPaper = 12166, kUiStatus = 12172;
constexpr long kTrapCode = 12021, kS12175 = 12175, kS12179 = 12179;
// Columns of the two tray tables, each a number column paired with its status column.
// get_status_data_access_list_list requests them and tray_records joins each pair.
constexpr long kInNumber = 10057, kInStatus = 10059, kOutNumber = 10064, kOutStatus = 10066;
// Returned when the walk holds no number column. It makes set_from_status fail, and with it the
// whole error list.
constexpr long kNoTrayColumn = -102;
constexpr long kNotSet = NPmdResult::NOT_READY;

// The status GET, in order; the error's values follow the same order.
constexpr long kStatusMibs[] = {kJobProcessor, kIotStatus, kIotError, kTrayPaper, 12167, 12168, 12169, 12173,
                                kS12175, kS12179, 12170, 12171, kUiStatus, 12018, 12019, 12020, 0};

// Compares interface ids by their text, so equal ids match even when their pointers differ.
// Neither argument may be null, which is why each query_interface checks iid first.
bool same(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// Makes a new buffer that the caller must release. On failure it returns null with the reason in
// *rc; on success *rc is the 0 that assign returned. The size is passed along with the data
// because the bytes are raw octets and may contain zeros.
IPmcStringBuffer<char>* new_buffer(const std::string& bytes, long* rc) {
  IPmcStringBuffer<char>* b = pmc_create_string_buffer<char>();
  if (b == nullptr) {
    *rc = NPmdResult::NO_MEMORY;
    return nullptr;
  }
  if ((*rc = b->assign(bytes.data(), static_cast<IPmcStringBuffer<char>::size_type>(bytes.size()))) != 0) {
    // The buffer has not been handed out yet, so it has to be released here or it would leak.
    b->release();
    return nullptr;
  }
  return b;
}

// The trays of one table of a status walk, row by row.
long tray_records(const IPmaDataAccessListList* walk, long number_mib, long status_mib,
                  std::vector<CPmdLegacyTrayInfoRecord>* out) {
  // The number column decides which trays exist; the status column is only looked up for those
  // rows. Records are appended to *out, so the caller clears it first, and rows added before a
  // failure stay in it.
  const IPmaDataAccess* rows = get_column(walk, number_mib);
  if (rows == nullptr) return kNoTrayColumn;
  // This may be null. An empty table then still succeeds, while the first row of a filled one ends
  // the walk with NOT_BOUND.
  const IPmaDataAccess* statuses = get_column(walk, status_mib);
  for (long i = 0; i < rows->get_count(); ++i) {
    const IPmcAsnDatum* value = nullptr;
    const char* at = nullptr;
    long long number = 0;
    long rc = rows->get_value(i, &value);
    if (rc == 0) rc = value->get_number(&number);
    if (rc == 0) rc = rows->get_instance(i, &at);
    std::string status;
    // The status is found by the row's instance, not by its position, so a gap in the status
    // column cannot give one tray the status of another.
    if (rc == 0) rc = statuses ? get_value(statuses, status_mib, at, &status) : NPmdResult::NOT_BOUND;
    if (rc != 0) return rc;
    out->emplace_back(static_cast<std::int32_t>(number), status);
  }
  return 0;
}

}  // namespace

// ------------------------------------------------------------ tray records

CPmdLegacyTrayInfoRecord::CPmdLegacyTrayInfoRecord(std::int32_t number, const std::string& status)
    : m_valid(true), m_number(number), m_status(status), m_has_status(true) {}
CPmdLegacyTrayInfoRecord::~CPmdLegacyTrayInfoRecord() = default;

// Both accepted ids yield the address of the IPmdLegacyTrayInfo base. The cast matters because the
// caller gets a plain void pointer and must turn it back into that same type.
long CPmdLegacyTrayInfoRecord::query_interface(const char* iid, const void** out) const {
  if (iid == nullptr || out == nullptr) return NPmdResult::BAD_ARGUMENT;
  if (same(iid, NPmdInterfaceId::ROOT) || same(iid, NPmdLegacyInterfaceId::TRAY_INFO)) {
    *out = static_cast<const IPmdLegacyTrayInfo*>(this);
    return 0;
  }
  *out = nullptr;
  return NPmdResult::UNKNOWN_INTERFACE;
}
// Shares the const lookup. Removing const is sound here because this overload is only reached
// through a non-const object. As p starts as null, a failed lookup gives the caller null.
long CPmdLegacyTrayInfoRecord::query_interface(const char* iid, void** out) {
  const void* p = nullptr;
  long rc = static_cast<const CPmdLegacyTrayInfoRecord*>(this)->query_interface(iid, &p);
  if (out) *out = const_cast<void*>(p);
  return rc;
}
long CPmdLegacyTrayInfoRecord::create_interface(const char* iid, void** out) const {
  if (iid == nullptr || out == nullptr) return NPmdResult::BAD_ARGUMENT;
  *out = nullptr;
  return NPmdResult::UNKNOWN_INTERFACE;
}
// Only for records made with new, such as the copies in copy_list. The records inside m_inputs and
// m_outputs belong to their vectors and must not be destroyed this way.
void CPmdLegacyTrayInfoRecord::destroy() { delete this; }
long CPmdLegacyTrayInfoRecord::get_tray_index(std::int32_t* out) const {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  if (!m_valid) return kNotSet;
  *out = m_number;
  return 0;
}
// Each call makes a fresh buffer that the caller releases. If that fails, *out is null and the
// code from new_buffer is returned.
long CPmdLegacyTrayInfoRecord::get_tray_error_status(IPmcStringBuffer<char>** out) const {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  if (!m_has_status) return kNotSet;
  long rc = 0;
  *out = new_buffer(m_status, &rc);
  return rc;
}

// ------------------------------------------------------------ error object

CPmdLegacyPrinterError::CPmdLegacyPrinterError() = default;
// Members are copied by hand, so a new field must be added here too, or clone() will hand out
// errors without it. The value array is copied in the loop, with each slot's set flag.
CPmdLegacyPrinterError::CPmdLegacyPrinterError(const CPmdLegacyPrinterError& other)
    : IPmdPrinterError(), CPmdPrinterError(other), IPmdLegacyPrinterErrorDetail(), m_priority(other.m_priority),
      m_iot_error(other.m_iot_error), m_12175(other.m_12175), m_12179(other.m_12179), m_inputs(other.m_inputs),
      m_outputs(other.m_outputs) {
  for (int i = 0; i < VALUE_COUNT; ++i) m_values[i] = other.m_values[i];
}
CPmdLegacyPrinterError::~CPmdLegacyPrinterError() = default;

// The two legacy ids are answered here and all others go to the base class. The detail id needs
// the cast to its own base, whose address may differ from that of the whole object.
long CPmdLegacyPrinterError::query_interface(const char* iid, const void** out) const {
  if (iid == nullptr || out == nullptr) return NPmdResult::BAD_ARGUMENT;
  if (same(iid, NPmdLegacyInterfaceId::PRINTER_ERROR_DETAIL)) {
    *out = static_cast<const IPmdLegacyPrinterErrorDetail*>(this);
    return 0;
  }
  if (same(iid, NPmdLegacyInterfaceId::PRINTER_ERROR)) {
    *out = this;
    return 0;
  }
  return CPmdPrinterError::query_interface(iid, out);
}
long CPmdLegacyPrinterError::query_interface(const char* iid, void** out) {
  const void* p = nullptr;
  long rc = static_cast<const CPmdLegacyPrinterError*>(this)->query_interface(iid, &p);
  if (out) *out = const_cast<void*>(p);
  return rc;
}

// The copy has its own values and tray records and belongs to the caller, so it outlives changes
// to or destruction of this error.
long CPmdLegacyPrinterError::clone(IPmdPrinterError** out) const {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  *out = new (std::nothrow) CPmdLegacyPrinterError(*this);
  return *out ? 0 : NPmdResult::NO_MEMORY;
}

// A number that was never set gives NOT_READY and leaves *out untouched, so callers must look at
// the result before using the value.
long CPmdLegacyPrinterError::get(const CValue& v, long* out) {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  if (!v.set) return kNotSet;
  *out = v.value;
  return 0;
}
// Unlike the number overload, unset bytes count as success with a null buffer. A value that was
// read but is empty gives a buffer instead, so null means "not read".
long CPmdLegacyPrinterError::get(const CBytes& v, IPmcStringBuffer<char>** out) {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  *out = nullptr;
  if (!v.set) return 0;
  long rc = 0;
  *out = new_buffer(v.bytes, &rc);
  return rc;
}

// This and the getters below read slots that set_from_status fills. An error built only by
// set_from_trap answers NOT_READY for the numbers and a null buffer for the octet values.
long CPmdLegacyPrinterError::get_qvPSJobProcessor(long* out) const { return get(m_values[JOB_PROCESSOR], out); }
long CPmdLegacyPrinterError::get_qvIOTStatus(long* out) const { return get(m_values[IOT_STATUS], out); }
long CPmdLegacyPrinterError::get_qvIOTErrorStatus(IPmcStringBuffer<char>** out) const { return get(m_iot_error, out); }
long CPmdLegacyPrinterError::get_qvOPSPSJobTrayPaperErrorStatus(long* out) const {
  return get(m_values[TRAY_PAPER], out);
}
long CPmdLegacyPrinterError::get_status12167(long* out) const { return get(m_values[S12167], out); }
long CPmdLegacyPrinterError::get_status12168(long* out) const { return get(m_values[S12168], out); }
long CPmdLegacyPrinterError::get_status12169(long* out) const { return get(m_values[S12169], out); }
long CPmdLegacyPrinterError::get_status12173(long* out) const { return get(m_values[S12173], out); }
long CPmdLegacyPrinterError::get_status12175(IPmcStringBuffer<char>** out) const { return get(m_12175, out); }
long CPmdLegacyPrinterError::get_status12179(IPmcStringBuffer<char>** out) const { return get(m_12179, out); }
long CPmdLegacyPrinterError::get_status12170(long* out) const { return get(m_values[S12170], out); }
long CPmdLegacyPrinterError::get_status12171(long* out) const { return get(m_values[S12171], out); }
long CPmdLegacyPrinterError::get_qvOPSPSUIStatusDaughter(long* out) const { return get(m_values[UI_STATUS], out); }
// Filled by set_from_trap alone, so an error built only from a status reply answers NOT_READY
// here.
long CPmdLegacyPrinterError::get_trap_status_code(long* out) const { return get(m_values[TRAP_CODE], out); }
long CPmdLegacyPrinterError::get_status12018(long* out) const { return get(m_values[S12018], out); }
long CPmdLegacyPrinterError::get_status12019(long* out) const { return get(m_values[S12019], out); }
long CPmdLegacyPrinterError::get_status12020(long* out) const { return get(m_values[S12020], out); }

// The priority from set_priority wins; without one the event bits serve as the sort value.
long CPmdLegacyPrinterError::get_sort_value(long* out) const {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  if (m_priority.set) {
    *out = m_priority.value;
    return 0;
  }
  return get_event(out);
}

// Copies the records into a new list that the caller releases. *out is written only once the list
// is complete, so a failure leaves it as it was.
long CPmdLegacyPrinterError::copy_list(const std::vector<CPmdLegacyTrayInfoRecord>& from,
                                       IPmcPtrList<IPmdLegacyTrayInfo>** out) {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  // The list keeps the pointers it is given and destroys the records it drops.
  struct Policy final : IPmcElementPolicy<IPmdLegacyTrayInfo> {
    IPmdLegacyTrayInfo* duplicate(IPmdLegacyTrayInfo* e) const override { return e; }
    void dispose(IPmdLegacyTrayInfo* e) const override {
      if (e) e->destroy();
    }
  };
  // Static so that the policy outlives any list that still refers to it.
  static const Policy policy;
  IPmcPtrList<IPmdLegacyTrayInfo>* list = pmc_create_ptr_list<IPmdLegacyTrayInfo>(policy);
  if (list == nullptr) return NPmdResult::NO_MEMORY;
  for (const auto& record : from) {
    auto* copy = new (std::nothrow) CPmdLegacyTrayInfoRecord(record);
    long rc = copy ? list->add_tail(copy) : NPmdResult::NO_MEMORY;
    if (rc != 0) {
      // A record that add_tail refused is not in the list yet, so it is destroyed separately;
      // releasing the list takes care of the earlier ones.
      if (copy) copy->destroy();
      list->release();
      return rc;
    }
  }
  *out = list;
  return 0;
}

long CPmdLegacyPrinterError::create_input_tray_list(IPmcPtrList<IPmdLegacyTrayInfo>** out) const {
  return copy_list(m_inputs, out);
}
long CPmdLegacyPrinterError::create_output_tray_list(IPmcPtrList<IPmdLegacyTrayInfo>** out) const {
  return copy_list(m_outputs, out);
}

// Fills the error from one status reply and one tray walk. Any object that cannot be read stops it
// at once, with the earlier fields already changed, so after a failure the error should be
// discarded, as create_printer_error_list does.
long CPmdLegacyPrinterError::set_from_status(const IPmaDataAccess* reply, const IPmaDataAccessListList* walk,
                                             long event) {
  long rc = set_event(event);
  if (rc != 0) return rc;
  // Ties each value slot to the object it is read from. The pairing is explicit, so the order of
  // the enum and that of the request need not agree.
  static constexpr std::pair<EValue, long> kInts[] = {
      {JOB_PROCESSOR, kJobProcessor}, {IOT_STATUS, kIotStatus}, {TRAY_PAPER, kTrayPaper}, {S12167, 12167},
      {S12168, 12168}, {S12169, 12169}, {S12173, 12173}, {S12170, 12170}, {S12171, 12171}, {UI_STATUS, kUiStatus},
      {S12018, 12018}, {S12019, 12019}, {S12020, 12020}};
  for (const auto& [slot, mib] : kInts) {
    long value = 0;
    if ((rc = get_integer(reply, mib, nullptr, &value)) != 0) return rc;
    m_values[slot] = {true, static_cast<std::int32_t>(value)};
  }
  for (auto [bytes, mib] : {std::pair<CBytes*, long>{&m_iot_error, kIotError}, {&m_12175, kS12175}, {&m_12179, kS12179}}) {
    std::string value;
    if ((rc = get_value(reply, mib, nullptr, &value)) != 0) return rc;
    *bytes = {true, value};
  }
  // tray_records appends, so without clearing, a second call on the same error would list every
  // tray twice.
  m_inputs.clear();
  m_outputs.clear();
  // A failure in the input table, including a missing number column, returns before the output
  // table is read.
  if ((rc = tray_records(walk, kInNumber, kInStatus, &m_inputs)) != 0) return rc;
  return tray_records(walk, kOutNumber, kOutStatus, &m_outputs);
}

// Derives the event from the trap alone, without asking the device. Two codes give 0x9000, four
// give 0, and any other code gives 2.
long CPmdLegacyPrinterError::set_from_trap(const IPmaDataAccess* trap) {
  long code = 0;
  if (has_entry(trap, kTrapCode)) {
    long rc = get_integer(trap, kTrapCode, nullptr, &code);
    if (rc != 0) return rc;
    // Narrowing to 32 signed bits makes the comparisons independent of how the number arrived:
    // 3221291008 and -1073676288 both become 0xC0010000 and match the first constant.
    const std::int32_t value = static_cast<std::int32_t>(code);
    m_values[TRAP_CODE] = {true, value};
    long event = 2;
    if (value == static_cast<std::int32_t>(0xC0010000u) || value == static_cast<std::int32_t>(0xC0010001u)) event = 0x9000;
    else if (value == static_cast<std::int32_t>(0xC1006040u) || value == static_cast<std::int32_t>(0xC1096040u) ||
             value == static_cast<std::int32_t>(0xC1096080u) || value == static_cast<std::int32_t>(0xC4001000u))
      event = 0;
    return set_event(event);
  }
  // Without a code in the trap, -1 is stored as a set value, so get_trap_status_code succeeds with
  // -1 instead of NOT_READY. The event then depends only on whether the trap carries object 10055.
  m_values[TRAP_CODE] = {true, -1};
  return set_event(has_entry(trap, kIotError) ? 0x20002 : 2);
}

// Call this after set_from_status or set_from_trap, since the strategy is given this error to
// judge. A null strategy is a success that leaves the priority unset, and a failing one keeps the
// earlier priority.
long CPmdLegacyPrinterError::set_priority(IPmdPrioritySortStrategy* strategy) {
  if (strategy == nullptr) return 0;
  long priority = 0;
  long rc = strategy->get_priority(this, &priority);
  if (rc == 0) m_priority = {true, static_cast<std::int32_t>(priority)};
  return rc;
}

// ------------------------------------------------------------ status

CPmdLegacyPrinterStatus::CPmdLegacyPrinterStatus(CPmdDevice* device) : m_device(device) {}
CPmdLegacyPrinterStatus::~CPmdLegacyPrinterStatus() = default;

// All three ids yield the same IPmdPrinterStatusInternal address. An unknown id clears *out.
long CPmdLegacyPrinterStatus::query_interface(const char* iid, const void** out) const {
  if (iid == nullptr || out == nullptr) return NPmdResult::BAD_ARGUMENT;
  if (same(iid, NPmdInterfaceId::PRINTER_STATUS) || same(iid, NPmdLegacyInterfaceId::PRINTER_STATUS_INTERNAL) ||
      same(iid, NPmdInterfaceId::ROOT)) {
    *out = static_cast<const IPmdPrinterStatusInternal*>(this);
    return 0;
  }
  *out = nullptr;
  return NPmdResult::UNKNOWN_INTERFACE;
}
long CPmdLegacyPrinterStatus::query_interface(const char* iid, void** out) {
  const void* p = nullptr;
  long rc = static_cast<const CPmdLegacyPrinterStatus*>(this)->query_interface(iid, &p);
  if (out) *out = const_cast<void*>(p);
  return rc;
}
long CPmdLegacyPrinterStatus::create_interface(const char* iid, void** out) const {
  if (iid == nullptr || out == nullptr) return NPmdResult::BAD_ARGUMENT;
  *out = nullptr;
  return NPmdResult::UNKNOWN_INTERFACE;
}
void CPmdLegacyPrinterStatus::destroy() { delete this; }
long CPmdLegacyPrinterStatus::get_operationpanel_string(IPmcPtrList<CPmdPrtConsoleDisplayBuffer>**) const {
  return NPmdResult::NOT_SUPPORTED;
}

// Turns one device value into status bits. A value without a case gives 0, which adds nothing when
// get_status_from_data_access ORs the parts together.
long CPmdLegacyPrinterStatus::get_status_from_qvPSJobProcessor(long v) {
  switch (v) {
    case 1: case 13: return 0x200;
    case 2: return 0x8000;
    case 3: return 0x2000;
    case 4: return 0x100;
    case 5: return 0x400;
    case 6: case 12: return 0x101002;
    case 7: return 0x1;
    default: return 0;
  }
}

long CPmdLegacyPrinterStatus::get_status_from_qvIOTStatus(long v) {
  switch (v) {
    case 2: return 0x8000;
    case 3: return 0x1000;
    case 4: return 0x1;
    case 5: return 0x10000;
    case 6: return 0x2000;
    case 7: return 0x400;
    case 9: return 0x101002;
    default: return 0;
  }
}

// The low three bits choose the result; the higher ones count only when those are 0 or 1. So 1
// gives 0, but 9 has the same low bits and gives 0x181002, because it is not below 8. 12 has low
// bits 4 and gives 0x181012.
long CPmdLegacyPrinterStatus::get_status_from_qvOPSPSJobTrayPaperErrorStatus(long v) {
  switch (v & 7) {
    case 0: case 1: return v < 8 ? 0 : 0x181002;
    case 3: case 7: return 0x181002;
    case 4: return 0x181012;
    default: return 0x181042;
  }
}

long CPmdLegacyPrinterStatus::get_status_from_qvOPSPSUIStatusDaughter(long v) { return v == 2 ? 0x1000000 : 0; }

// Reads the four octets as one number, first octet highest, and ORs the status of each set bit.
// Octets 00 00 00 44 set bits 2 and 6, so the result is 0x12 | 0x42 = 0x52. Any other length gives
// 0, the same as no error.
long CPmdLegacyPrinterStatus::get_status_from_qvIOTErrorStatus(const std::string& octets) {
  if (octets.size() != 4) return 0;
  std::uint32_t w = 0;
  // The cast keeps an octet of 0x80 or more from being sign-extended, which would set all the bits
  // above it.
  for (char c : octets) w = (w << 8) | static_cast<unsigned char>(c);
  // Indexed by bit number, where bit 0 is the lowest bit of the last octet. Every entry includes
  // 0x2, so any bit listed here sets it; bits 27 to 31 are ignored.
  static constexpr long kBits[27] = {0x2,      0x2,      0x12,     0x2,     0x2,      0x2,      0x42,
                                     0x802,    0x501002, 0x10100A, 0x20002, 0x141002, 0x2,      0x2,
                                     0x2,      0x101002, 0x101002, 0x2,     0x2,      0x2,      0x2,
                                     0x2,      0x2,      0x101002, 0x2,     0x2,      0x2};
  long status = 0;
  for (int bit = 0; bit < 27; ++bit)
    if ((w >> bit) & 1u) status |= kBits[bit];
  return status;
}

// The status objects are read with one GET-NEXT of each object's own OID:
// it answers the object's first instance, a scalar's and a column's alike
// (10055 is also the supply table's column).
long CPmdLegacyPrinterStatus::get_status_data_access(IPmaDataAccess** out) const {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  // The device pointer may be null, and there is then nothing to ask.
  if (m_device == nullptr) return NPmdResult::REFUSED;
  long rc = 0;
  Owned<IPmaDataAccess> access = pmdold::create_data_access(m_device, &rc);
  if (!access) return rc;
  if ((rc = add_get_entries(access.get(), kStatusMibs)) != 0) return rc;
  return m_device->get_mib_instance(access.get(), out, NPmaAccess::REQUEST_GET_NEXT);
}

// Walks both tray tables in one request. The result keeps the columns apart, and tray_records
// later joins them by instance.
long CPmdLegacyPrinterStatus::get_status_data_access_list_list(IPmaDataAccessListList** out) const {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  if (m_device == nullptr) return NPmdResult::REFUSED;
  long rc = 0;
  Owned<IPmaDataAccess> access = pmdold::create_data_access(m_device, &rc);
  if (!access) return rc;
  static constexpr long kColumns[] = {kInNumber, kInStatus, kOutNumber, kOutStatus, 0};
  if ((rc = add_get_entries(access.get(), kColumns)) != 0) return rc;
  return m_device->get_mib_instance_list(access.get(), out);
}

// With a null argument it returns 0 and writes nothing, so callers should initialise *out.
// Otherwise *out is written only when all five objects could be read.
long CPmdLegacyPrinterStatus::get_status_from_data_access(const IPmaDataAccess* reply, long* out) const {
  if (reply == nullptr || out == nullptr) return 0;
  long processor = 0, iot = 0, tray = 0, ui = 0;
  std::string error;
  long rc;
  if ((rc = get_integer(reply, kJobProcessor, nullptr, &processor)) != 0 ||
      (rc = get_integer(reply, kIotStatus, nullptr, &iot)) != 0 ||
      (rc = get_integer(reply, kTrayPaper, nullptr, &tray)) != 0 ||
      (rc = get_integer(reply, kUiStatus, nullptr, &ui)) != 0 || (rc = get_value(reply, kIotError, nullptr, &error)) != 0)
    return rc;
  *out = get_status_from_qvPSJobProcessor(processor) | get_status_from_qvIOTStatus(iot) |
         get_status_from_qvOPSPSJobTrayPaperErrorStatus(tray) | get_status_from_qvOPSPSUIStatusDaughter(ui) |
         get_status_from_qvIOTErrorStatus(error);
  return 0;
}

// The reply is owned before rc is checked, so whatever the request handed back is freed on failure
// too.
long CPmdLegacyPrinterStatus::get_general_status(long* out) const {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  IPmaDataAccess* raw = nullptr;
  long rc = get_status_data_access(&raw);
  Owned<IPmaDataAccess> reply(raw);
  return rc != 0 ? rc : get_status_from_data_access(reply.get(), out);
}

// Builds a list with exactly one error, which carries the whole state of the printer; it is added
// even when the status is 0. The GET and the walk are separate requests, so the device may change
// between them. *out stays null unless every step succeeds.
long CPmdLegacyPrinterStatus::create_printer_error_list(IPmcPtrList<IPmdPrinterError>** out,
                                                        IPmdPrioritySortStrategy* strategy) const {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  *out = nullptr;
  Owned<IPmcPtrList<IPmdPrinterError>> list(pmd_create_printer_error_list());
  if (!list) return NPmdResult::NO_MEMORY;
  IPmaDataAccess* raw = nullptr;
  long rc = get_status_data_access(&raw);
  Owned<IPmaDataAccess> reply(raw);
  if (rc != 0) return rc;
  IPmaDataAccessListList* walked = nullptr;
  rc = get_status_data_access_list_list(&walked);
  Owned<IPmaDataAccessListList> walk(walked);
  if (rc != 0) return rc;
  auto* error = new (std::nothrow) CPmdLegacyPrinterError();
  if (error == nullptr) return NPmdResult::NO_MEMORY;
  long status = 0;
  rc = get_status_from_data_access(reply.get(), &status);
  // The order matters: the status becomes the error's event, and the strategy in the next step may
  // look at that event and at the values read here.
  if (rc == 0) rc = error->set_from_status(reply.get(), walk.get(), status);
  if (rc == 0) rc = error->set_priority(strategy);
  if (rc == 0) rc = list->add_tail(error);
  if (rc != 0) {
    // The list takes over the error only when add_tail succeeds. Since that is the last step, any
    // failure means the error is still owned here.
    error->destroy();
    return rc;
  }
  *out = list.release();
  return 0;
}

// Returns a new error that the caller destroys, or null with the reason in *result, which may
// itself be null. No priority is set, so the error sorts by its event until set_priority is
// called.
IPmdPrinterError* CPmdLegacyPrinterStatus::create_error_object_internal(const IPmaDataAccess* trap,
                                                                        long* result) const {
  long rc = 0;
  CPmdLegacyPrinterError* error = nullptr;
  if (trap == nullptr) rc = NPmdResult::BAD_ARGUMENT;
  else if ((error = new (std::nothrow) CPmdLegacyPrinterError()) == nullptr) rc = NPmdResult::NO_MEMORY;
  else if ((rc = error->set_from_trap(trap)) != 0) {
    // A partly filled error is never returned: it is destroyed and the pointer cleared, so a
    // non-null return always goes with result 0.
    error->destroy();
    error = nullptr;
  }
  if (result) *result = rc;
  return error;
}

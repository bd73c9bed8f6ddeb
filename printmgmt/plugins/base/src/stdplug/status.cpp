// The standard-MIB printer status: general status word, alert list and
// operator panel; and the alert as a printer error.
#include "CPmdIETFPrinterStatus.h"

#include "CPmdUtf8AnsiString.h"
#include "access.h"
#include "pmdBase.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

using namespace pmstd;
namespace M = NPmdIETFMib;
namespace S = NPmdIETFStatus;

// ------------------------------------------------------------ printer error

namespace {

// Both ends belong to the range.
bool in(long v, long lo, long hi) { return v >= lo && v <= hi; }

// The codes set_prtAlertCode stores unchanged; any other number is stored as 2. A code added to
// get_event_in_IETF must be listed here as well, or the error object will not show it.
bool known_alert_code(long c) {
  return in(c, 1, 38) || in(c, 501, 507) || in(c, 801, 813) || in(c, 901, 904) || in(c, 1001, 1005) ||
         in(c, 1101, 1115) || in(c, 1301, 1303) || in(c, 1501, 1509) || c == 1801;
}

// Returns null both for a null text and when memory runs out; set_description tells the two apart
// by looking at its argument. The copy comes from new[] and must go back through delete[].
char* duplicate(const char* text) {
  if (text == nullptr) return nullptr;
  const std::size_t n = std::strlen(text);
  char* copy = new (std::nothrow) char[n + 1];
  if (copy) std::memcpy(copy, text, n + 1);
  return copy;
}

}  // namespace

// The description is copied deeply, since each object deletes its own. A constructor has no result
// to return, so a failed allocation shows as a null description; clone reports that case as
// NO_MEMORY.
CPmdIETFPrinterError::CPmdIETFPrinterError(const CPmdIETFPrinterError& other)
    : IPmdPrinterError(),
      CPmdPrinterError(other),
      IPmdIETFPrinterError(),
      m_description(duplicate(other.m_description)),
      m_training(other.m_training),
      m_severity(other.m_severity),
      m_priority(other.m_priority),
      m_group(other.m_group),
      m_group_index(other.m_group_index),
      m_location(other.m_location),
      m_code(other.m_code) {}

CPmdIETFPrinterError& CPmdIETFPrinterError::operator=(const CPmdIETFPrinterError& other) {
  // Without this test, assigning an object to itself would free the description before it is
  // copied.
  if (this == &other) return *this;
  CPmdPrinterError::operator=(other);
  delete[] m_description;
  m_description = duplicate(other.m_description);
  m_training = other.m_training;
  m_severity = other.m_severity;
  m_priority = other.m_priority;
  m_group = other.m_group;
  m_group_index = other.m_group_index;
  m_location = other.m_location;
  m_code = other.m_code;
  return *this;
}

CPmdIETFPrinterError::~CPmdIETFPrinterError() { delete[] m_description; }

// Runs the non-const overload on a local pointer that starts as null, so an id that nobody
// recognises leaves null in *out.
long CPmdIETFPrinterError::query_interface(const char* iid, const void** out) const {
  void* p = nullptr;
  long rc = const_cast<CPmdIETFPrinterError*>(this)->query_interface(iid, &p);
  if (out) *out = p;
  return rc;
}

long CPmdIETFPrinterError::query_interface(const char* iid, void** out) {
  if (iid == nullptr || out == nullptr) return NPmdResult::BAD_ARGUMENT;
  // This id is answered here and the rest by the base class. The cast picks the
  // IPmdIETFPrinterError part of the object, whose address may differ from that of the whole.
  if (std::strcmp(iid, M::IID_IETF_PRINTER_ERROR) == 0) {
    *out = static_cast<IPmdIETFPrinterError*>(this);
    return 0;
  }
  return CPmdPrinterError::query_interface(iid, out);
}

// Copies into a default object field by field. The members are assigned directly, bypassing the
// substitutions in the setters; the description goes through set_description, whose NO_MEMORY can
// be returned.
long CPmdIETFPrinterError::clone(IPmdPrinterError** out) const {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  auto* copy = new (std::nothrow) CPmdIETFPrinterError();
  if (copy == nullptr) return NPmdResult::NO_MEMORY;
  long event = 0;
  get_event(&event);
  copy->set_event(event);
  copy->m_training = m_training;
  copy->m_severity = m_severity;
  copy->m_priority = m_priority;
  copy->m_group = m_group;
  copy->m_group_index = m_group_index;
  copy->m_location = m_location;
  copy->m_code = m_code;
  const char* text = nullptr;
  long rc = get_description(&text);
  if (rc == 0) rc = copy->set_description(text);
  if (rc != 0) {
    // The half-filled copy is destroyed and *out stays untouched.
    copy->destroy();
    return rc;
  }
  *out = copy;
  return 0;
}

#define IETF_ERROR_GETTER(name, member)                      \
  long CPmdIETFPrinterError::get_##name(long* out) const {   \
    if (out == nullptr) return NPmdResult::BAD_ARGUMENT;     \
    *out = member;                                           \
    return 0;                                                \
  }
// These getters return the stored member, which is the value after the setter's substitution: an
// alert code of 600 reads back as 2.
IETF_ERROR_GETTER(traininglevel, m_training)
IETF_ERROR_GETTER(severitylevel, m_severity)
IETF_ERROR_GETTER(priority, m_priority)
IETF_ERROR_GETTER(prtAlertGroup, m_group)
IETF_ERROR_GETTER(prtAlertGroupIndex, m_group_index)
IETF_ERROR_GETTER(prtAlertLocation, m_location)
IETF_ERROR_GETTER(prtAlertCode, m_code)
#undef IETF_ERROR_GETTER

long CPmdIETFPrinterError::get_description(const char** out) const {
  // The caller gets the object's own buffer, not a copy. It is good until the next
  // set_description, an assignment to the object or its destruction, and it is null when no text
  // is set.
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  *out = m_description;
  return 0;
}

long CPmdIETFPrinterError::set_description(const char* text) {
  char* copy = nullptr;
  // The new copy is made before the old text is deleted. So a failed allocation leaves the old
  // description in place, and TEXT may even be the object's current description.
  if (text != nullptr && (copy = duplicate(text)) == nullptr) return NPmdResult::NO_MEMORY;
  delete[] m_description;
  m_description = copy;
  return 0;
}

long CPmdIETFPrinterError::set_traininglevel(long v) {
  // Out-of-range values are replaced and not refused, so this and the three setters below return 0
  // for any number. A training level of 9 becomes 2.
  m_training = in(v, 1, 7) ? v : 2;
  return 0;
}
long CPmdIETFPrinterError::set_severitylevel(long v) {
  // Levels 3 to 5 are kept; anything else is stored as 1.
  m_severity = in(v, 3, 5) ? v : 1;
  return 0;
}
long CPmdIETFPrinterError::set_prtAlertGroup(long v) {
  // Groups 3 to 18 and 30 to 33 are kept; the gap between them and everything outside becomes 1.
  m_group = in(v, 3, 18) || in(v, 30, 33) ? v : 1;
  return 0;
}
long CPmdIETFPrinterError::set_prtAlertCode(long v) {
  m_code = known_alert_code(v) ? v : 2;
  return 0;
}
long CPmdIETFPrinterError::set_priority(long v) {
  // Taken without a range check, so a sort strategy may use any scale it likes.
  m_priority = v;
  return 0;
}
long CPmdIETFPrinterError::set_prtAlertGroupIndex(long v) {
  m_group_index = v;
  return 0;
}
long CPmdIETFPrinterError::set_prtAlertLocation(long v) {
  m_location = v;
  return 0;
}

// ------------------------------------------------------------ requests

namespace {

// One alert's columns: a row of the walked alert table, or the variables of
// a received trap.
class AlertRow {
 public:
  // The implementations below return 0 or an error, never a positive "not found". The datum is
  // borrowed: the callers do not release it and use it while the reply is alive.
  virtual long value(long mib, const IPmcAsnDatum** out) const = 0;
  // Leaves *out alone when the column is missing or its value is not a number.
  long number(long mib, long* out) const {
    const IPmcAsnDatum* v = nullptr;
    long long n = 0;
    long rc = value(mib, &v);
    if (rc == 0 && (rc = v->get_number(&n)) == 0) *out = static_cast<long>(n);
    return rc;
  }

 protected:
  // Protected and not virtual: rows are short-lived objects passed by reference and cannot be
  // deleted through this base.
  ~AlertRow() = default;
};

// Addresses a cell by column and instance, so the columns need not list their rows in the same
// order. Both pointers are borrowed and must outlive the row.
class TableRow final : public AlertRow {
 public:
  TableRow(const IPmaDataAccessListList* tables, const char* instance) : m_tables(tables), m_instance(instance) {}
  long value(long mib, const IPmcAsnDatum** out) const override {
    const IPmaDataAccess* rows = nullptr;
    long rc = m_tables->find_list(mib, &rows);
    if (rc == 0) rc = rows->find_value(mib, m_instance, out);
    // A positive result is turned into PROPERTY_NOT_SUPPORTED, so that callers pass on a proper
    // result code.
    return rc > 0 ? NPmdResult::PROPERTY_NOT_SUPPORTED : rc;
  }

 private:
  const IPmaDataAccessListList* m_tables;
  const char* m_instance;
};

// A trap carries the variables of a single alert, so they are looked up by column alone, with no
// instance.
class TrapRow final : public AlertRow {
 public:
  explicit TrapRow(const IPmaDataAccess* access) : m_access(access) {}
  long value(long mib, const IPmcAsnDatum** out) const override {
    long rc = m_access->find_value(mib, nullptr, out);
    return rc > 0 ? NPmdResult::PROPERTY_NOT_SUPPORTED : rc;
  }

 private:
  const IPmaDataAccess* m_access;
};

// The basic fields of an alert: severity, group, group index, location,
// code and the event word.
long set_basic_fields(const CPmdIETFPrinterStatus& status, const AlertRow& row, CPmdIETFPrinterError* error) {
  // The values as read stay in these locals, because the setters may store something else and the
  // event is worked out from the originals.
  long severity = 0, group = 0, group_index = 0, location = 0, code = 0, event = 0;
  long rc;
  if ((rc = row.number(M::PRT_ALERT_SEVERITY_LEVEL, &severity)) != 0 ||
      (rc = error->set_severitylevel(severity)) != 0)
    return rc;
  if ((rc = row.number(M::PRT_ALERT_GROUP, &group)) != 0 || (rc = error->set_prtAlertGroup(group)) != 0) return rc;
  if ((rc = row.number(M::PRT_ALERT_GROUP_INDEX, &group_index)) != 0 ||
      (rc = error->set_prtAlertGroupIndex(group_index)) != 0)
    return rc;
  if ((rc = row.number(M::PRT_ALERT_LOCATION, &location)) != 0 || (rc = error->set_prtAlertLocation(location)) != 0)
    return rc;
  if ((rc = row.number(M::PRT_ALERT_CODE, &code)) != 0) return rc;
  // For some supply alerts this asks the device again, so it can fail for reasons outside the row.
  // It gets the raw code: one that is stored as 2 still takes part with its real number.
  if ((rc = status.get_event_in_IETF(code, group, group_index, severity, &event)) != 0) return rc;
  if ((rc = error->set_prtAlertCode(code)) != 0) return rc;
  return error->set_event(event);
}

// Every field: the basic ones, the training level, the priority and the
// description in the device's character set.
long set_all_fields(const CPmdIETFPrinterStatus& status, const CPmdDevice* device, const AlertRow& row,
                    CPmdIETFPrinterError* error) {
  long rc = set_basic_fields(status, row, error);
  long training = 0, code = 0, severity = 0, priority = 0;
  if (rc == 0) rc = row.number(M::PRT_ALERT_TRAINING_LEVEL, &training);
  if (rc == 0) rc = error->set_traininglevel(training);
  // Code and severity are read back from the error, so the priority follows the stored values
  // after any substitution. The training level goes in as read, which makes no difference: a level
  // outside 1 to 7 has no rank there, and neither has its substitute 2.
  if (rc == 0) rc = error->get_prtAlertCode(&code);
  if (rc == 0) rc = error->get_severitylevel(&severity);
  if (rc == 0) rc = CPmdIETFPrinterStatus::get_priority_in_IETF(code, severity, training, &priority);
  if (rc == 0) rc = error->set_priority(priority);
  if (rc != 0) return rc;
  const IPmcAsnDatum* value = nullptr;
  std::string text;
  // The description is required: an alert row without one makes the whole call fail. Traps avoid
  // this by filling the basic fields alone.
  if ((rc = row.value(M::PRT_ALERT_DESCRIPTION, &value)) != 0) return rc;
  if ((rc = device_text(device, value->get_bytes(), value->get_length(), &text)) != 0) return rc;
  return error->set_description(text.c_str());
}

// Runs the scalar request (GET) and the table request (walk) the ADD step
// filled, each only when it holds a variable, and gives the replies to USE
// when at least one run succeeded.  Otherwise: the scalar run's error
// unless it is -1 (nothing to run), else the table run's.
template <class Add, class Use>
long run_requests(const CPmdDevice* device, Add add, Use use) {
  long rc = 0;
  Owned<IPmaDataAccess> scalars = new_request(device, &rc);
  if (!scalars) return rc;
  Owned<IPmaDataAccess> tables = new_request(device, &rc);
  if (!tables) return rc;
  if ((rc = add(scalars.get(), tables.get())) != 0) return rc;
  // Both start as REFUSED, so a request that is not run counts as one that did not succeed.
  long scalar_rc = NPmdResult::REFUSED, table_rc = NPmdResult::REFUSED;
  Owned<IPmaDataAccess> scalar_reply;
  Owned<IPmaDataAccessListList> table_reply;
  if (scalars->get_count() > 0) {
    IPmaDataAccess* raw = nullptr;
    scalar_rc = device->get_mib_instance(scalars.get(), &raw, NPmaAccess::REQUEST_GET);
    // Adopted whatever the result, so a reply that comes with an error is freed as well.
    scalar_reply.reset(raw);
  }
  if (tables->get_count() > 0) {
    IPmaDataAccessListList* raw = nullptr;
    table_rc = device->get_mib_instance_list(tables.get(), &raw);
    table_reply.reset(raw);
  }
  // USE gets null for the run that failed or was not made and has to test for it. The replies die
  // when this function returns, so USE must copy whatever it wants to keep.
  if (scalar_rc == 0 || table_rc == 0)
    return use(scalar_rc == 0 ? scalar_reply.get() : nullptr, table_rc == 0 ? table_reply.get() : nullptr);
  return scalar_rc != NPmdResult::REFUSED ? scalar_rc : table_rc;
}

}  // namespace

// ------------------------------------------------------------ status object

CPmdIETFPrinterStatus::CPmdIETFPrinterStatus(CPmdDevice* device, std::string printer_index)
    : m_device(device), m_printer_index(std::move(printer_index)) {}
CPmdIETFPrinterStatus::~CPmdIETFPrinterStatus() = default;

long CPmdIETFPrinterStatus::query_interface(const char* iid, const void** out) const {
  void* p = nullptr;
  long rc = const_cast<CPmdIETFPrinterStatus*>(this)->query_interface(iid, &p);
  if (out) *out = p;
  return rc;
}

// The one object serves two interfaces. Each id gets the address of its own base part, and the
// caller must cast back to that same interface.
long CPmdIETFPrinterStatus::query_interface(const char* iid, void** out) {
  if (iid == nullptr || out == nullptr) return NPmdResult::BAD_ARGUMENT;
  if (std::strcmp(iid, NPmdInterfaceId::PRINTER_STATUS) == 0) {
    *out = static_cast<IPmdPrinterStatus*>(this);
    return 0;
  }
  if (std::strcmp(iid, M::IID_PRINTER_STATUS_INTERNAL) == 0) {
    *out = static_cast<IPmdPrinterStatusInternal*>(this);
    return 0;
  }
  return NPmdResult::UNKNOWN_INTERFACE;
}

// This object creates no further interfaces; *out is cleared so that the caller does not keep an
// old pointer.
long CPmdIETFPrinterStatus::create_interface(const char* iid, void** out) const {
  if (iid == nullptr || out == nullptr) return NPmdResult::BAD_ARGUMENT;
  *out = nullptr;
  return NPmdResult::UNKNOWN_INTERFACE;
}

// For objects made with new, as CPmdIETFPrinter::create_interface does; the pointer is dead after
// the call.
void CPmdIETFPrinterStatus::destroy() { delete this; }

// ------------------------------------------------------------ general status

long CPmdIETFPrinterStatus::get_general_status(long* out) const {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  *out = 0;
  // All the data comes from the scalar request. The table request stays empty and is not sent, so
  // an error of the scalar read is the result of this call, with *out at 0.
  return run_requests(
      m_device, [&](IPmaDataAccess* s, IPmaDataAccess* t) { return add_mib_for_general_status_own(s, t); },
      [&](const IPmaDataAccess* s, const IPmaDataAccessListList* t) { return get_general_status_own(s, t, out); });
}

// The three values are read at the exact printer index the object was built with, and
// get_general_status_own needs all of them.
long CPmdIETFPrinterStatus::add_mib_for_general_status_own(IPmaDataAccess* s, IPmaDataAccess*) const {
  const char* at = m_printer_index.c_str();
  long rc = s->add_read(M::HR_DEVICE_STATUS, at);
  if (rc == 0) rc = s->add_read(M::HR_PRINTER_STATUS, at);
  return rc != 0 ? rc : s->add_read(M::HR_PRINTER_DETECTED_ERROR_STATE, at);
}

long CPmdIETFPrinterStatus::get_general_status_own(const IPmaDataAccess* s, const IPmaDataAccessListList*,
                                                   long* out) const {
  if (s == nullptr) return NPmdResult::NOT_BOUND;
  const char* at = m_printer_index.c_str();
  long device_status = 0, printer_status = 0;
  const IPmcAsnDatum* state = nullptr;
  long rc = scalar_number(s, M::HR_DEVICE_STATUS, at, &device_status);
  if (rc == 0) rc = scalar_number(s, M::HR_PRINTER_STATUS, at, &printer_status);
  if (rc == 0) rc = scalar_value(s, M::HR_PRINTER_DETECTED_ERROR_STATE, at, &state);
  if (rc != 0) return rc;
  // The error state may have one or two octets. An empty or longer one is refused, which also
  // keeps the access to o[1] inside the data.
  const unsigned long n = state->get_length();
  if (n < 1 || n > 2) return NPmdResult::NOT_BOUND;
  const unsigned char* o = state->get_bytes();
  // The first octet goes to word bits 31 to 24 and the second to 23 to 16. Octets 0x40 0x80 give
  // 0x40800000, that is bits 1 and 8 in the counting of the table below. With one octet the lower
  // part stays 0.
  const unsigned long errors = (static_cast<unsigned long>(o[0]) << 24) | (n == 2 ? o[1] << 16 : 0);
  return convert_hostresources_to_general_status(device_status, printer_status, errors, out);
}

long CPmdIETFPrinterStatus::convert_hostresources_to_general_status(long device_status, long printer_status,
                                                                    unsigned long errors, long* out) {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  long status;
  // The device status gives the starting word. Values 1 and 2 start clear, and an unlisted value
  // is treated like 3, as a warning.
  switch (device_status) {
    case 1:
    case 2: status = 0; break;
    case 3: status = S::WARNING; break;
    case 4: status = S::ERROR; break;
    case 5: status = S::ERROR | S::WARNING; break;
    default: status = S::WARNING; break;
  }
  // This one combination replaces the word, dropping the error and warning flags set for 5 above.
  // The other two add to it: device 5 with printer 4 gives ERROR, WARNING and PRINTING.
  if (device_status == 5 && printer_status == 5) status = S::DOWN_WARMUP | S::WARMUP;
  else if (printer_status == 4) status |= S::PRINTING;
  else if (printer_status == 5) status |= S::WARMUP;
  // hrPrinterDetectedErrorState bits 0..14, bit n at word bit 31 - n.
  static constexpr long kErrorBits[] = {
      S::LOW_PAPER, S::NO_PAPER, S::LOW_TONER, S::NO_TONER, S::DOOR_OPEN, S::JAM, S::OFFLINE, S::SERVICE,
      S::SERVICE,   S::SERVICE,  S::SERVICE,   0,           S::OUTPUT_FULL, S::NO_PAPER, S::WARNING};
  // The bound must equal the number of table entries. Bit 1 selects NO_PAPER and bit 7 SERVICE, so
  // a single octet 0x41 adds both. The 0 at bit 11 makes that bit add nothing. The flags are added
  // last and therefore show during warm-up too.
  for (int bit = 0; bit < 15; ++bit)
    if (errors & (1UL << (31 - bit))) status |= kErrorBits[bit];
  *out = status;
  return 0;
}

// ------------------------------------------------------------ alerts

long CPmdIETFPrinterStatus::get_event_in_IETF(long code, long group, long group_index, long severity,
                                              long* out) const {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  *out = 0;
  // Tested before the severity, so this code yields no event even at a critical level.
  if (code == 1801) return 0;  // alertRemovalOfBinaryChangeEntry
  long event = 0;
  // The severity gives the base of the event and the code adds the cause. Any other severity
  // starts from 0.
  if (severity == 3) event = S::SERVICE | S::ERROR | S::WARNING;
  else if (severity == 4 || severity == 5) event = S::WARNING;
  *out = event;
  long supply_type = 0;
  // Only these codes in group 11 depend on what the supply is, so the extra walk of the supplies
  // table is limited to them. If it fails, *out already holds the severity part but the error is
  // returned.
  if ((code == 12 || code == 13) && group == 11) {
    long rc = get_marker_supplies_type_in_own(group_index, &supply_type);
    if (rc != 0) return rc;
  }
  const bool toner = supply_type == 3 || supply_type == 21;
  // A code without a case keeps the severity flags alone. Severity 3 with code 13 gives NO_PAPER
  // on top of them in group 8, NO_TONER in group 11 if the supply is toner, and nothing more for
  // another supply.
  switch (code) {
    case 8: event |= S::JAM; break;
    case 12:
      if (group == 8) event |= S::LOW_PAPER;
      else if (group == 11 && toner) event |= S::LOW_TONER;
      break;
    case 13:
      if (group == 8) event |= S::NO_PAPER;
      else if (group == 11 && toner) event |= S::NO_TONER;
      break;
    case 15:
      if (group == 9) event |= S::OUTPUT_FULL;
      break;
    case 22: event |= S::OFFLINE; break;
    case 23: event |= S::POWER_SAVER; break;
    case 34: event |= S::MEMORY_EXHAUSTED; break;
    case 3:
    case 5:
    case 18:
    case 501: event |= S::DOOR_OPEN; break;
    case 807:
    case 809: event |= S::LOW_PAPER; break;
    case 808: event |= S::NO_PAPER; break;
    case 903: event |= S::OUTPUT_FULL; break;
    case 1101: event |= S::NO_TONER; break;
    case 1104: event |= S::LOW_TONER; break;
    default: break;
  }
  *out = event;
  return 0;
}

// Ranks an alert on a scale where a higher number is more urgent, as create_printer_error_list
// sorts it.
long CPmdIETFPrinterStatus::get_priority_in_IETF(long code, long severity, long training, long* out) {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  const bool critical = severity == 3, warning = severity == 4 || severity == 5;
  long priority = 0;
  // Code 1 is ranked by training level: 3, 4 and 5 give 5, 6 and 7 when critical, while 3 and 4
  // give 3 and 4 as a warning. These beat the 2 and 1 of all other codes, but code 1 with any
  // other level falls to 0.
  if (code == 1) {
    if (critical) priority = training == 3 ? 5 : training == 4 ? 6 : training == 5 ? 7 : 0;
    else if (warning) priority = training == 3 ? 3 : training == 4 ? 4 : 0;
  } else {
    priority = critical ? 2 : warning ? 1 : 0;
  }
  *out = priority;
  return 0;
}

// Finds the type of the supply with the given index. No match, or no index column, is a success
// that leaves 2 in *out, so the caller then treats the supply as not being toner.
long CPmdIETFPrinterStatus::get_marker_supplies_type_in_own(long supply, long* out) const {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  *out = 2;  // unknown
  Owned<IPmaDataAccessListList> reply;
  long rc = walk(m_device, {M::PRT_MARKER_SUPPLIES_INDEX, M::PRT_MARKER_SUPPLIES_TYPE}, &reply);
  if (rc != 0) return rc;
  const IPmaDataAccess* rows = nullptr;
  if (reply->find_list(M::PRT_MARKER_SUPPLIES_INDEX, &rows) != 0) return 0;
  for (long i = 0; i < rows->get_count(); ++i) {
    long index = 0;
    if ((rc = row_number(rows, i, &index)) != 0) return rc;
    // The match is on the value of the index column. The instance of the matching row then leads
    // to its type, and the first match wins.
    if (index != supply) continue;
    const char* instance = nullptr;
    if ((rc = rows->get_instance(i, &instance)) != 0) return rc;
    return column_number(reply.get(), M::PRT_MARKER_SUPPLIES_TYPE, instance, out);
  }
  return 0;
}

long CPmdIETFPrinterStatus::create_printer_error_list(IPmcPtrList<IPmdPrinterError>** out,
                                                      IPmdPrioritySortStrategy* strategy) const {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  // The Owned list frees the errors collected so far on each early return; *out is written at the
  // very end.
  Owned<IPmcPtrList<IPmdPrinterError>> list(pmd_create_printer_error_list());
  if (!list) return NPmdResult::NO_MEMORY;
  long rc = run_requests(
      m_device, [&](IPmaDataAccess* s, IPmaDataAccess* t) { return add_mib_for_printer_error_list_own(s, t); },
      [&](const IPmaDataAccess* s, const IPmaDataAccessListList* t) {
        return get_list_for_printer_error_list_own(s, t, list.get(), strategy);
      });
  if (rc != 0) return rc;
  // Without a strategy the list stays in alert-table order, even though each error carries a
  // priority.
  if (strategy != nullptr) {
    // Highest priority first; a stable sort keeps the alert-table order
    // among equal priorities.  Elements without the alert fields compare
    // equal to every other.
    struct Item {
      IPmdPrinterError* error;
      long priority;
      bool ranked;
    };
    std::vector<Item> items;
    while (list->get_count() > 0) {
      IPmcPosition* at = list->create_head_position(&rc);
      if (at == nullptr) return rc;
      // The element is fetched before its position is removed and used afterwards, so remove_at
      // must not destroy it. From then on the vector holds the only pointer.
      IPmdPrinterError* e = list->get_data(at);
      list->remove_at(at);
      list->destroy_position(at);
      void* fields = nullptr;
      long priority = 0;
      // With a strategy given, this reads the priority that the strategy assigned while the list
      // was filled.
      const bool ranked = e->query_interface(M::IID_IETF_PRINTER_ERROR, &fields) == 0 &&
                          static_cast<IPmdIETFPrinterError*>(fields)->get_priority(&priority) == 0;
      items.push_back({e, priority, ranked});
    }
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
      return a.ranked && b.ranked && a.priority > b.priority;
    });
    for (std::size_t i = 0; i < items.size(); ++i) {
      if ((rc = list->add_tail(items[i].error)) != 0) {
        // The refused element and those after it are in no list, so they are destroyed here. The
        // ones already put back go with the Owned list.
        for (std::size_t j = i; j < items.size(); ++j) items[j].error->destroy();
        return rc;
      }
    }
  }
  *out = list.release();
  return 0;
}

long CPmdIETFPrinterStatus::add_mib_for_printer_error_list_own(IPmaDataAccess*, IPmaDataAccess* t) const {
  // These are the columns set_all_fields looks up by instance; leaving one out would make every
  // alert row fail. PRT_ALERT_GROUP_INDEX also supplies the rows to loop over.
  for (long mib : {M::PRT_ALERT_GROUP_INDEX, M::PRT_ALERT_TRAINING_LEVEL, M::PRT_ALERT_SEVERITY_LEVEL,
                   M::PRT_ALERT_GROUP, M::PRT_ALERT_CODE, M::PRT_ALERT_LOCATION, M::PRT_ALERT_DESCRIPTION}) {
    long rc = t->add_read(mib, nullptr);
    if (rc != 0) return rc;
  }
  return 0;
}

long CPmdIETFPrinterStatus::get_list_for_printer_error_list_own(const IPmaDataAccess*,
                                                                const IPmaDataAccessListList* t,
                                                                IPmcPtrList<IPmdPrinterError>* list,
                                                                IPmdPrioritySortStrategy* strategy) const {
  const IPmaDataAccess* rows = nullptr;
  // No alert table in the reply counts as no alerts: success with an empty list.
  if (t == nullptr || t->find_list(M::PRT_ALERT_GROUP_INDEX, &rows) != 0) return 0;
  for (long i = 0; i < rows->get_count(); ++i) {
    const char* instance = nullptr;
    long rc = rows->get_instance(i, &instance);
    if (rc != 0) return rc;
    auto* error = new (std::nothrow) CPmdIETFPrinterError();
    if (error == nullptr) return NPmdResult::NO_MEMORY;
    // The row object is a temporary that borrows the reply and the instance, which is enough
    // because the error copies what it needs during the call.
    rc = set_all_fields(*this, m_device, TableRow(t, instance), error);
    if (rc == 0 && strategy != nullptr) {
      long priority = 0;
      // The strategy sees a completely filled error, with the standard priority in it, and its
      // answer replaces that priority.
      rc = strategy->get_priority(error, &priority);
      if (rc == 0) rc = error->set_priority(priority);
    }
    if (rc == 0) rc = list->add_tail(error);
    // One place handles a failure of any step above: the error is not in the list yet, so it must
    // be destroyed here. A single bad alert fails the whole list.
    if (rc != 0) {
      error->destroy();
      return rc;
    }
  }
  return 0;
}

// Turns a received trap into an error object that the caller then owns, or returns null on
// failure. The result code is optional. Only the basic fields are read; training level, priority
// and description keep what the constructor gave them.
IPmdPrinterError* CPmdIETFPrinterStatus::create_error_object_internal(const IPmaDataAccess* alert,
                                                                      long* result) const {
  long rc = NPmdResult::BAD_ARGUMENT;
  CPmdIETFPrinterError* error = nullptr;
  if (alert != nullptr) {
    error = new (std::nothrow) CPmdIETFPrinterError();
    rc = error == nullptr ? NPmdResult::NO_MEMORY : set_basic_fields(*this, TrapRow(alert), error);
    if (rc != 0 && error != nullptr) {
      error->destroy();
      // Cleared after destroy so that the caller gets null and not a dead pointer.
      error = nullptr;
    }
  }
  if (result != nullptr) *result = rc;
  return error;
}

// ------------------------------------------------------------ operator panel

long CPmdIETFPrinterStatus::get_operationpanel_string(IPmcPtrList<CPmdPrtConsoleDisplayBuffer>** out) const {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  // The panel's character set: prtLocalizationCharacterSet of the console's
  // localization.
  long rc = 0;
  Owned<IPmaDataAccess> access = new_request(m_device, &rc);
  if (!access) return rc;
  if ((rc = access->add_read(M::PRT_CONSOLE_LOCALIZATION, nullptr)) != 0) return rc;
  IPmaDataAccess* raw = nullptr;
  // No instance is known yet, so GET_NEXT fetches the first console localization, and the instance
  // in the reply tells which printer it belongs to.
  rc = m_device->get_mib_instance(access.get(), &raw, NPmaAccess::REQUEST_GET_NEXT);
  Owned<IPmaDataAccess> reply(raw);
  if (rc != 0) return rc;
  long localization = 0;
  const char* printer = nullptr;
  if ((rc = reply->find_number(M::PRT_CONSOLE_LOCALIZATION, nullptr, &localization)) != 0 ||
      (rc = reply->get_instance(0, &printer)) != 0)
    return rc > 0 ? NPmdResult::PROPERTY_NOT_SUPPORTED : rc;
  // The localization table is indexed by printer and localization number: printer "1" with
  // localization 2 gives "1.2".
  const std::string at = std::string(printer ? printer : "") + "." + std::to_string(localization);
  // The same request object is used again; without clearing it the first read would be sent along
  // with the second.
  access->clear();
  if ((rc = access->add_read(M::PRT_LOCALIZATION_CHARACTER_SET, at.c_str())) != 0) return rc;
  raw = nullptr;
  rc = m_device->get_mib_instance(access.get(), &raw, NPmaAccess::REQUEST_GET);
  // Replaces the first reply. Its instance text has already been copied into AT, so nothing refers
  // to it any more.
  reply.reset(raw);
  if (rc != 0) return rc;
  long charset = 0;
  if ((rc = reply->find_number(M::PRT_LOCALIZATION_CHARACTER_SET, at.c_str(), &charset)) != 0)
    return rc > 0 ? NPmdResult::PROPERTY_NOT_SUPPORTED : rc;

  IPmcPtrList<CPmdPrtConsoleDisplayBuffer>* lines = nullptr;
  // LINES is still null if this fails, because the list step writes it only after all rows are
  // done.
  rc = run_requests(
      m_device, [&](IPmaDataAccess* s, IPmaDataAccess* t) { return add_mib_for_operationpanel_string_own(s, t); },
      [&](const IPmaDataAccess* s, const IPmaDataAccessListList* t) {
        return get_list_for_operationpanel_string_own(s, t, &lines);
      });
  if (rc != 0) return rc;
  Owned<IPmcPtrList<CPmdPrtConsoleDisplayBuffer>> list(lines);
  // With any other character set the lines stay as the device sent them.
  if (charset == CPmdUtf8AnsiString::CHARSET_UTF8) {
    // UTF-8 lines become the PC's text; a line that is not UTF-8 fails the
    // whole panel.
    IPmcPosition* pos = list->create_head_position(&rc);
    if (pos == nullptr) return rc;
    for (CPmdPrtConsoleDisplayBuffer* line; (line = list->get_data(pos)) != nullptr; list->get_next(pos)) {
      // A line without text has nothing to convert and stays in the list, so the panel keeps all
      // its lines.
      if (line->text == nullptr || line->text->get_length() == 0) continue;
      CPmdUtf8AnsiString text;
      text.set_utf8_string(reinterpret_cast<const char*>(line->text->get_bytes()), line->text->get_length());
      const char* ansi = text.get_ansi_string();
      IPmcAsnDatum* converted = nullptr;
      // The failure mark is compared by address, not by content, so an ordinary converted text
      // cannot be mistaken for it.
      if (ansi != CPmdUtf8AnsiString::ErrorString)
        converted = pmc_create_asn_bytes(NPmcAsnDatum::ASNTYPE_OCTET_STRING, ansi, text.get_ansi_length(), &rc);
      if (converted == nullptr) {
        // The position must be given back before leaving; the Owned list then frees the lines,
        // converted or not.
        list->destroy_position(pos);
        return ansi == CPmdUtf8AnsiString::ErrorString ? NPmdResult::NOT_BOUND : rc;
      }
      // The old text is released only now, after the new one exists, so a failed conversion leaves
      // the line with a valid text.
      line->text->release();
      line->text = converted;
    }
    list->destroy_position(pos);
  }
  *out = list.release();
  return 0;
}

long CPmdIETFPrinterStatus::add_mib_for_operationpanel_string_own(IPmaDataAccess*, IPmaDataAccess* t) const {
  // A null instance again, since the number of display lines is not known beforehand.
  return t->add_read(M::PRT_CONSOLE_DISPLAY_BUFFER_TEXT, nullptr);
}

long CPmdIETFPrinterStatus::get_list_for_operationpanel_string_own(const IPmaDataAccess*,
                                                                   const IPmaDataAccessListList* t,
                                                                   IPmcPtrList<CPmdPrtConsoleDisplayBuffer>** out) const {
  Owned<IPmcPtrList<CPmdPrtConsoleDisplayBuffer>> list(pmd_create_console_display_buffer_list());
  if (!list) return NPmdResult::NO_MEMORY;
  if (t == nullptr) return NPmdResult::BAD_ARGUMENT;
  const IPmaDataAccess* rows = nullptr;
  // A reply without this column gives an empty list and success.
  if (t->find_list(M::PRT_CONSOLE_DISPLAY_BUFFER_TEXT, &rows) == 0) {
    for (long i = 0; i < rows->get_count(); ++i) {
      const IPmcAsnDatum* value = nullptr;
      const char* instance = nullptr;
      long rc = rows->get_value(i, &value);
      if (rc == 0) rc = rows->get_instance(i, &instance);
      if (rc != 0) return rc;
      const char* dot = instance ? std::strrchr(instance, '.') : nullptr;
      const long index = dot ? std::strtol(dot + 1, nullptr, 10) : 0;
      if (index == 0) return NPmdResult::NOT_BOUND;
      auto* line = new (std::nothrow) CPmdPrtConsoleDisplayBuffer;
      if (line == nullptr) return NPmdResult::NO_MEMORY;
      line->line_index = static_cast<std::int32_t>(index);
      // The text is copied because the reply is freed when run_requests returns, before the lines
      // are used. If the copy succeeds but the list refuses the line, the copied text has to be
      // released by hand before the line is deleted.
      if ((rc = value->copy(&line->text)) != 0 || (rc = list->add_tail(line)) != 0) {
        if (line->text) line->text->release();
        delete line;
        return rc;
      }
    }
  }
  *out = list.release();
  return 0;
}

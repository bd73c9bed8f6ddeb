// A job of a legacy device's active or completed job table.
#include "CPmdLegacyJob.h"

#include "CPmdDevice.h"
#include "CPmdObject.h"
#include "NPmdMIBUtility.h"
#include "NPmdProperty.h"
#include "access.h"
#include "pmmDevShared.h"

#include <cstring>
#include <mutex>
#include <new>

using namespace pmdold;
namespace M = NPmdLegacyJobMib;
namespace J = NPmdJob;
using CP = IPmdObject::CPropertyCommon;

// ------------------------------------------------------------ values

namespace NPmdLegacyJobValue {

namespace {
// Takes sets rather than ranges because the status groups below are not contiguous: 4, 6, 10, 11
// and 12 belong together while 5 and 9 between them do not.
bool in(long v, std::initializer_list<long> set) {
  for (long x : set)
    if (v == x) return true;
  return false;
}
}  // namespace

// Translates a status of the active table. Each code from 102 to 112 mirrors the code 100 below
// it, so 103 and 3 both give 6; job_class reads the same offset as the mark of a fax job. The sets
// do not overlap, so the order of the tests does not matter. A code in no set, such as 1 or 13,
// gives STATUS_UNKNOWN.
long active_status(long s) {
  if (in(s, {2, 3, 102, 103})) return 6;
  // These codes become one status here, but active_state_reason still tells them apart: 4, 6 and
  // 12 give 8192, 10 gives 2048 and 11 gives 1024.
  if (in(s, {4, 6, 10, 11, 12, 104, 106, 110, 111, 112})) return J::STATUS_COMPLETED;
  if (in(s, {5, 9, 105, 109})) return 12;
  if (in(s, {7, 8, 107, 108})) return 7;
  return J::STATUS_UNKNOWN;
}

// The completed table numbers its states differently from the active one: 5 is STATUS_COMPLETED
// here, while active_status turns 5 into 12. A caller must therefore choose the function by the
// table the code was read from.
long completed_status(long s) {
  return (s >= 2 && s <= 6) || (s >= 102 && s <= 106) ? J::STATUS_COMPLETED : J::STATUS_UNKNOWN;
}

// Works on the same raw code as active_status and must be kept in step with it: each code that
// function knows has a nonzero reason here, and a code it does not know gives 0. Each nonzero
// reason is a single bit.
long active_state_reason(long s) {
  if (in(s, {2, 3, 102, 103})) return 4;
  if (in(s, {4, 6, 12, 104, 106, 112})) return 8192;
  if (in(s, {5, 9, 105, 109})) return 256;
  if (in(s, {7, 8, 107, 108})) return 4096;
  if (in(s, {10, 110})) return 2048;
  if (in(s, {11, 111})) return 1024;
  return 0;
}

// Separates what completed_status folds into one value: 3 gives 8192, 105 gives 2048 and 6 gives
// 1024. Codes outside both ranges give 0, matching the unknown status.
long completed_state_reason(long s) {
  if ((s >= 2 && s <= 4) || (s >= 102 && s <= 104)) return 8192;
  if (s == 5 || s == 105) return 2048;
  if (s == 6 || s == 106) return 1024;
  return 0;
}

// Codes 1 to 11 pass through unchanged; 0, which is also what a failed read leaves behind, and 12
// or more become the unknown value. The long{...} gives both branches the same type.
long host_interface(long code) { return code >= 1 && code <= 11 ? code : long{J::HOST_INTERFACE_UNKNOWN}; }
long print_mode(long code) { return code >= 1 && code <= 23 ? code : long{J::PRINT_MODE_UNKNOWN}; }

// Reads six two-digit fields, each followed by one separator except the last, which makes 17
// characters. For example "05/03/07 14:30:09" gives 2005, month 3, day 7, 14:30:09. Another length
// or a non-digit in a field gives an all-zero time rather than an error, so a caller has to look
// at the value to notice it.
NPmdTypes::CTime submit_time(const std::string& bytes) {
  NPmdTypes::CTime zero{};
  if (bytes.size() != 17) return zero;
  int field[6];
  for (int i = 0; i < 6; ++i) {
    // The step of 3 puts the fields at positions 0, 3, 6, 9, 12 and 15, so the last character read
    // is at 16, the end of the 17 checked above. The separators at 2, 5, 8, 11 and 14 are skipped
    // without being compared.
    const unsigned char hi = static_cast<unsigned char>(bytes[i * 3]);
    const unsigned char lo = static_cast<unsigned char>(bytes[i * 3 + 1]);
    if (hi < '0' || hi > '9' || lo < '0' || lo > '9') return zero;
    field[i] = (hi - '0') * 10 + (lo - '0');
  }
  NPmdTypes::CTime t{};
  // The two-digit year turns over at 90: 90 becomes 1990, 99 becomes 1999, 0 becomes 2000 and 89
  // becomes 2089.
  t.year = static_cast<std::uint16_t>(field[0] >= 90 ? 1900 + field[0] : 2000 + field[0]);
  t.month = static_cast<std::uint8_t>(field[1]);
  t.day = static_cast<std::uint8_t>(field[2]);
  t.hour = static_cast<std::uint8_t>(field[3]);
  t.minute = static_cast<std::uint8_t>(field[4]);
  t.second = static_cast<std::uint8_t>(field[5]);
  return t;
}

// Takes the four characters between brackets at positions 0 and 5: "[0042] text" gives "0042", and
// what follows the bracket is ignored. The length is tested first so that bytes[5] exists. The
// four characters are not required to be digits, and a null out only checks the form.
long fax_document_number(const std::string& bytes, std::string* out) {
  if (bytes.size() < 6 || bytes[0] != '[' || bytes[5] != ']') return NPmdResult::PROPERTY_NOT_SUPPORTED;
  if (out) out->assign(bytes, 1, 4);
  return 0;
}

// The status is tested before the host code, so a job with status 103 and host 11 is a fax job,
// not a scan job. Status 100 itself is not above the limit. The raw device codes are needed here,
// not the values translated by active_status or host_interface.
IPmdObject::EClassId job_class(long status, long host) {
  if (status > 100) return IPmdObject::CLASS_FAX_JOB;
  if (host == 11) return IPmdObject::CLASS_SCAN_JOB;
  return IPmdObject::CLASS_PRINT_JOB;
}

// A printer manager also takes fax jobs, while a fax manager takes nothing else. A manager class
// without a case of its own, CLASS_DEVICE among them if it has none, accepts every job. A job of
// CLASS_NONE, left when its row could not be read, is refused by the scanner, printer and fax
// cases.
bool manager_takes(IPmdObject::EClassId manager, IPmdObject::EClassId job) {
  switch (manager) {
    case IPmdObject::CLASS_SCANNER: return job == IPmdObject::CLASS_SCAN_JOB;
    case IPmdObject::CLASS_PRINTER: return job == IPmdObject::CLASS_PRINT_JOB || job == IPmdObject::CLASS_FAX_JOB;
    case IPmdObject::CLASS_FAX: return job == IPmdObject::CLASS_FAX_JOB;
    case IPmdObject::CLASS_HOST_SYSTEM: return job == IPmdObject::CLASS_HOST_SYSTEM_JOB;
    default: return true;
  }
}

}  // namespace NPmdLegacyJobValue

namespace V = NPmdLegacyJobValue;

// ------------------------------------------------------------ properties

namespace {

// How a property is read: from one variable of the job's table (the
// active and the completed variable), or by a rule of its own.
enum class EKind { NAME, OWNER, ORIGINATOR, CLIENT_ID, TIME, HOST, MODE, COUNT, STATUS, REASON, TEXT, TRAY, FAX, NONE };

// One row drives both halves of a refresh: convert requests the column named here and add_result
// reads that same column back, so a changed column number stays consistent between the two.
struct CPropertyRow {
  unsigned long id;
  EKind kind;
  long active;     // 0: none read; -1: not supported for an active job
  long completed;  // the same for a completed job
  // Passed on with the number kinds; the text and time branches of add_result leave the type to
  // their own helpers.
  CP::EDataType type;
};

// Being negative, it falls under the "mib <= 0" test in convert together with 0, so neither is
// requested. add_result separates them again: kNo yields an unsupported result, while 0 goes on to
// the rule of the property's kind.
constexpr long kNo = -1;

// Ids must be unique, since find_property stops at the first match. The rows of kind NONE are
// needed: they make a request for such a property end in a result of its own saying it is
// unsupported, whereas an id with no row aborts the whole request. STATUS and STATE_REASON share a
// column, as do OWNER_NAME and ORIGINATOR.
constexpr CPropertyRow kProperties[] = {
    {J::JOB_NAME, EKind::NAME, 0, 0, CP::TYPE_TEXT},
    {J::OWNER_NAME, EKind::OWNER, M::ACTIVE_OWNER, M::COMPLETED_OWNER, CP::TYPE_TEXT},
    {J::JOB_CLIENT_ID, EKind::CLIENT_ID, 0, 0, CP::TYPE_TEXT},
    {J::SUBMIT_TIME, EKind::TIME, M::ACTIVE_SUBMIT_TIME, M::COMPLETED_SUBMIT_TIME, CP::TYPE_DATE_TIME},
    {J::COMPLETE_TIME, EKind::NONE, kNo, kNo, CP::TYPE_NONE},
    {J::HOST_INTERFACE, EKind::HOST, M::ACTIVE_HOST_INTERFACE, M::COMPLETED_HOST_INTERFACE, CP::TYPE_ENUM},
    {J::PRINT_MODE, EKind::MODE, M::ACTIVE_PRINT_MODE, M::COMPLETED_PRINT_MODE, CP::TYPE_ENUM},
    {J::MEDIA_SHEETS, EKind::COUNT, kNo, M::COMPLETED_MEDIA_SHEETS, CP::TYPE_COUNTER},
    {J::IMPRESSIONS, EKind::COUNT, kNo, M::COMPLETED_IMPRESSIONS, CP::TYPE_COUNTER},
    {J::STATUS, EKind::STATUS, M::ACTIVE_STATUS, M::COMPLETED_STATUS, CP::TYPE_ENUM},
    {J::STATE_REASON, EKind::REASON, M::ACTIVE_STATUS, M::COMPLETED_STATUS, CP::TYPE_UNSIGNED},
    {J::ORIGINATOR, EKind::ORIGINATOR, M::ACTIVE_OWNER, M::COMPLETED_OWNER, CP::TYPE_TEXT},
    {J::ACCOUNTING_USER_NAME, EKind::TEXT, M::ACTIVE_ACCOUNTING_USER, M::COMPLETED_ACCOUNTING_USER, CP::TYPE_TEXT},
    {J::OUTPUT_TRAY, EKind::TRAY, kNo, M::COMPLETED_OUTPUT_TRAY, CP::TYPE_TEXT},
    {J::INPUT_TRAY, EKind::NONE, kNo, kNo, CP::TYPE_NONE},
    {J::NUP, EKind::NONE, kNo, kNo, CP::TYPE_NONE},
    {J::FAX_DOCUMENT_NUMBER, EKind::FAX, kNo, M::COMPLETED_FAX_NUMBER, CP::TYPE_TEXT},
};

const CPropertyRow* find_property(unsigned long id) {
  for (const CPropertyRow& row : kProperties)
    if (row.id == id) return &row;
  return nullptr;
}

std::string decimal(std::int32_t n) { return std::to_string(n); }

// The value of MIB at INSTANCE from a GET reply or a column walk.
long source_value(const CPmdLegacyJobSource& s, long mib, const char* instance, std::string* out) {
  // The sources are tried in the order row index, walk, single reply. The list code sets both rows
  // and walk, and the index wins because it finds a row without scanning the column.
  if (s.rows) {
    const IPmcAsnDatum* value = nullptr;
    // find passes on an entry's own error status; a positive one is folded into SNMP_REFUSED here,
    // while other nonzero results go back unchanged.
    long rc = s.rows->find(mib, instance, &value);
    if (rc > 0) return NPmdResult::SNMP_REFUSED;
    if (rc != 0) return rc;
    // Copied by length, not up to a terminator, so zero bytes inside the value are kept.
    out->assign(reinterpret_cast<const char*>(value->get_bytes()), value->get_length());
    return 0;
  }
  if (s.walk) return get_value(get_column(s.walk, mib), mib, instance, out);
  return get_value(s.reply, mib, instance, out);
}

long source_integer(const CPmdLegacyJobSource& s, long mib, const char* instance, long* out) {
  // Same order of sources and same folding of errors as source_value. On this path *out is written
  // only after the number has been read, so a caller that starts with 0 still has 0 after a
  // failure.
  if (s.rows) {
    const IPmcAsnDatum* value = nullptr;
    long rc = s.rows->find(mib, instance, &value);
    if (rc > 0) return NPmdResult::SNMP_REFUSED;
    if (rc != 0) return rc;
    long long n = 0;
    // A value that does not read as a number is reported as BAD_ARGUMENT, which the caller stores
    // as the property's result.
    if (value->get_number(&n) != 0) return NPmdResult::BAD_ARGUMENT;
    *out = static_cast<long>(n);
    return 0;
  }
  if (s.walk) return get_integer(get_column(s.walk, mib), mib, instance, out);
  return get_integer(s.reply, mib, instance, out);
}

long add_time_result(GetResults* results, unsigned long id, long rc, const NPmdTypes::CTime& t) {
  IPmdObject::CGetPropertyResult r;
  r.id = id;
  // Set before the result is known so that a failed read still carries the date-time type; on
  // success the whole data member is replaced below.
  r.data.type = CP::TYPE_DATE_TIME;
  r.result = rc;
  if (rc == 0) r.data = CP::CData::time(t);
  return results->add_tail(&r);
}

// The supported-entry limits: a text's longest length in the second
// word; a code's allowed values as an array in the record, their count in
// the second word.
long add_entry(IPmcPtrList<IPmdObject::CSupportedProperty>* list, unsigned long id, CP::EDataType type,
               std::uint32_t limit = 0, const std::int32_t* values = nullptr) {
  IPmdObject::CSupportedProperty e;
  e.id = id;
  e.type = type;
  e.words[1] = limit;
  // The entry holds a pointer to the array, not a copy, so the array must outlive the list. The
  // tables passed here are namespace constants and live as long as the program.
  e.record = values;
  return list->add_tail(&e);
}

constexpr std::int32_t kHostInterfaces[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                            14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27,
                                            28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41};
constexpr std::int32_t kPrintModes[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                        12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22};
constexpr std::int32_t kStatuses[] = {1, 2, 3, 6, 7, 8, 11, 12, 14, 17, 20};

}  // namespace

// ------------------------------------------------------------ job

CPmdLegacyJob::CPmdLegacyJob(CPmdDevice* device, std::int32_t active_index, std::int32_t completed_index,
                             bool active, EClassId class_id)
    : CPmdPrinterJob(device, class_id),
      m_active(active),
      m_active_index(active_index),
      m_completed_index(completed_index),
      m_instance(decimal(active_index != 0 ? active_index : completed_index)) {}

CPmdLegacyJob::~CPmdLegacyJob() = default;

// The first call decides: once an id is stored, later calls return 0 and change nothing. A null
// m_client_id means "not looked up yet" and an empty string means "looked up, none found", which
// is why a null text still creates the string.
long CPmdLegacyJob::set_job_client_id(const char* text) {
  std::lock_guard<CPmcCriticalSection> g(m_cs);
  if (m_client_id) return 0;
  m_client_id.reset(new (std::nothrow) std::string());
  if (!m_client_id) return NPmdResult::NO_MEMORY;
  if (text) m_client_id->assign(text);
  return 0;
}

// False means no id has been set yet, not that the id is empty. A null out just asks that
// question. The copy is made under the lock, so the caller's string does not depend on the member
// afterwards.
bool CPmdLegacyJob::get_job_client_id(std::string* out) const {
  std::lock_guard<CPmcCriticalSection> g(m_cs);
  if (!m_client_id) return false;
  if (out) *out = *m_client_id;
  return true;
}

// Writes 2 to the cancel variable at this job's row. A failure to build or send the request is
// returned directly; otherwise the answer is the device's result for that one variable.
long CPmdLegacyJob::cancel() {
  // A completed job's instance is its index in the other table. Sent to the active table, the
  // completed job 7 would cancel whatever active job is also numbered 7.
  if (!m_active) return NPmdResult::NOT_REFRESHED;
  if (get_device() == nullptr) return NPmdResult::NOT_BOUND;
  long rc = 0;
  Owned<IPmaDataAccess> access = create_data_access(get_device(), &rc);
  if (!access) return NPmdResult::NO_MEMORY;
  rc = add_set_integer(access.get(), M::ACTIVE_CANCEL, m_instance.c_str(), NPmcAsnDatum::ASNTYPE_INTEGER, 2);
  if (rc != 0) return rc;
  CPmdDeviceResetMode mode;
  IPmaDataAccess* raw = nullptr;
  rc = get_device()->set_mib_instance(access.get(), mode, false, &raw);
  // The reply is taken into ownership before rc is tested, so one handed back along with an error
  // is still freed.
  Owned<IPmaDataAccess> reply(raw);
  if (rc != 0) return rc;
  IPmdObject::CSetPropertyResult result;
  // A request that went through does not mean the write was accepted, so the outcome is read from
  // the reply entry.
  CPmdSetPropertyResult(reply.get()).get_result(0, M::ACTIVE_CANCEL, m_instance.c_str(), &result);
  return result.result;
}

// The copy keeps the table and the class: a clone of a completed job is
// still that completed job (never an active job of the same index, whose
// cancel would stop another job).
long CPmdLegacyJob::clone(IPmdJob** out) const {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  *out = nullptr;
  auto* copy = new (std::nothrow)
      CPmdLegacyJob(get_device(), m_active_index, m_completed_index, m_active, get_class_id());
  if (copy == nullptr) return NPmdResult::NO_MEMORY;
  std::string id;
  // The client id is copied when this job has one. Otherwise the copy stays without, and its own
  // refresh looks the id up when asked. The cached properties are not carried over here.
  if (get_job_client_id(&id)) {
    long rc = copy->set_job_client_id(id.c_str());
    if (rc != 0) {
      // The copy is still a raw pointer at this point, so this path has to release it itself.
      copy->destroy();
      return rc;
    }
  }
  *out = copy;
  return 0;
}

// The table is compared before the index, because active job 5 and completed job 5 are different
// rows. A job of another type or of the other table gives the value 0 with a successful return;
// null arguments are an error.
long CPmdLegacyJob::is_same_job(const IPmdJob* other, NPmdJob::EIsSame* out) const {
  if (other == nullptr || out == nullptr) return NPmdResult::BAD_ARGUMENT;
  auto* job = dynamic_cast<const CPmdLegacyJob*>(other);
  if (job == nullptr || job->m_active != m_active) {
    *out = static_cast<NPmdJob::EIsSame>(0);
    return 0;
  }
  *out = job->m_instance == m_instance ? NPmdJob::SAME_JOB : NPmdJob::OTHER_JOB;
  return 0;
}

long CPmdLegacyJob::add_mib_to_data_access(long mib, bool for_active, IPmaDataAccess* request,
                                           IPmaDataAccess* list) const {
  // With a request, the variable is asked for at this job's own row; with a list, as a whole
  // column. The request wins if both are given. The has_entry tests keep a variable from being
  // added twice, as would happen when STATUS and STATE_REASON are asked together.
  if (request != nullptr) return has_entry(request, mib) ? 0 : add_get_entry(request, mib, m_instance.c_str());
  if (list == nullptr) return NPmdResult::BAD_ARGUMENT;
  if (has_entry(list, mib)) return 0;
  // A walk under an exact row's instance answers no rows, so a list walks
  // the whole column; the rows of a given job are picked by its index when
  // the list is built.
  (void)for_active;
  return add_get_entry(list, mib, nullptr);
}

// Turns property ids into request entries through kProperties. An unknown id stops the conversion
// with NOT_REFRESHED, and the entries already added stay in the caller's request, so a failed
// request should be dropped rather than sent.
long CPmdLegacyJob::convert(bool for_active, IPmcPtrList<unsigned long>* ids, IPmaDataAccess* request,
                            IPmaDataAccess* list) const {
  CPmdListWalker<unsigned long> walk(ids);
  if (walk.result() != 0) return walk.result();
  while (unsigned long* id = walk.next()) {
    const CPropertyRow* row = find_property(*id);
    if (row == nullptr) return NPmdResult::NOT_REFRESHED;
    const long mib = for_active ? row->active : row->completed;
    // Skips properties the table cannot give and those made without a column, such as JOB_NAME.
    // They still get their result later, in add_result.
    if (mib <= 0) continue;
    long rc = 0;
    // Owner and originator are read from one column, and add_result needs the host interface code
    // to tell which of the two the text is. Without this extra entry that lookup would have
    // nothing to read.
    if (row->kind == EKind::OWNER || row->kind == EKind::ORIGINATOR) {
      rc = add_mib_to_data_access(for_active ? M::ACTIVE_HOST_INTERFACE : M::COMPLETED_HOST_INTERFACE, for_active,
                                  request, list);
    }
    if (rc == 0) rc = add_mib_to_data_access(mib, for_active, request, list);
    if (rc != 0) return rc;
  }
  return 0;
}

long CPmdLegacyJob::convert_property_to_mib_for_active_Job(IPmcPtrList<unsigned long>* ids, IPmaDataAccess* request,
                                                           IPmaDataAccess* list) const {
  return convert(true, ids, request, list);
}

long CPmdLegacyJob::convert_property_to_mib_for_complete_Job(IPmcPtrList<unsigned long>* ids,
                                                             IPmaDataAccess* request, IPmaDataAccess* list) const {
  return convert(false, ids, request, list);
}

long CPmdLegacyJob::convert_property_to_mib_for_active_Job_list(IPmcPtrList<unsigned long>* ids,
                                                                IPmaDataAccess* list) const {
  // These three columns are requested even when no property is asked: the manager's fill_list
  // makes one job per index row and needs host interface and status to find its class. Properties
  // that use them again are not added twice.
  for (long mib : {M::ACTIVE_INDEX, M::ACTIVE_HOST_INTERFACE, M::ACTIVE_STATUS}) {
    long rc = add_mib_to_data_access(mib, true, nullptr, list);
    if (rc != 0) return rc;
  }
  return convert_property_to_mib_for_active_Job(ids, nullptr, list);
}

long CPmdLegacyJob::convert_property_to_mib_for_complete_Job_list(IPmcPtrList<unsigned long>* ids,
                                                                  IPmaDataAccess* list) const {
  // The counterpart of the three active columns, with the same use in fill_list; leaving one out
  // would make the building of the completed list fail at its first row.
  for (long mib : {M::COMPLETED_INDEX, M::COMPLETED_HOST_INTERFACE, M::COMPLETED_STATUS}) {
    long rc = add_mib_to_data_access(mib, false, nullptr, list);
    if (rc != 0) return rc;
  }
  return convert_property_to_mib_for_complete_Job(ids, nullptr, list);
}

long CPmdLegacyJob::convert_property_to_mib_for_get(IPmcPtrList<unsigned long>* ids, IPmaDataAccess* request,
                                                    IPmaDataAccess* list) const {
  // The table is chosen by the completed index, not by m_active. The manager gives a job at most
  // one nonzero index, so a nonzero completed index identifies a completed job.
  if (m_completed_index != 0) return convert_property_to_mib_for_complete_Job(ids, request, list);
  return convert_property_to_mib_for_active_Job(ids, request, list);
}

// Wraps a single reply as a source, so the readers fall through to it. With no client table in the
// source, a request for the job client id makes the function below walk that table itself.
long CPmdLegacyJob::set_property_for_refresh(IPmcPtrList<unsigned long>* ids, const IPmaDataAccess* reply) {
  CPmdLegacyJobSource source;
  source.reply = reply;
  return set_property_for_refresh_from(ids, source);
}

// The tray number of the job, then the name of the output tray row whose
// instance ends in that number.
long CPmdLegacyJob::read_output_tray(const CPmdLegacyJobSource& source, std::string* name) const {
  long number = 0;
  long rc = source_integer(source, M::COMPLETED_OUTPUT_TRAY, m_instance.c_str(), &number);
  if (rc != 0) return rc;
  // Tray number 0 names no tray, so the property is reported as unsupported without asking the
  // device again.
  if (number == 0) return NPmdResult::PROPERTY_NOT_SUPPORTED;
  if (get_device() == nullptr) return NPmdResult::NOT_BOUND;
  // The tray names are not among the columns a job list walks, so each job whose tray is read
  // costs a further walk of the device here.
  Owned<IPmaDataAccess> access = create_data_access(get_device(), &rc);
  if (!access) return NPmdResult::NO_MEMORY;
  if ((rc = add_get_entry(access.get(), M::OUTPUT_TRAY_NAME, nullptr)) != 0) return rc;
  IPmaDataAccessListList* raw = nullptr;
  rc = get_device()->get_mib_instance_list(access.get(), &raw);
  Owned<IPmaDataAccessListList> walk(raw);
  if (rc != 0) return rc;
  const IPmaDataAccess* rows = get_column(walk.get(), M::OUTPUT_TRAY_NAME);
  const std::string wanted = std::to_string(number);
  for (long i = 0; rows != nullptr && i < rows->get_count(); ++i) {
    const char* instance = nullptr;
    if (rows->get_instance(i, &instance) != 0 || instance == nullptr) continue;
    // Compares the whole last component, not the tail of the text: for tray 3 the instance "1.3"
    // matches and "1.13" does not. An instance without a dot is compared as it stands.
    const char* last = std::strrchr(instance, '.');
    if (wanted != (last ? last + 1 : instance)) continue;
    const IPmcAsnDatum* value = nullptr;
    // A matching row without a readable value does not end the search; NOT_BOUND follows only when
    // no row has given a name.
    if (rows->get_value(i, &value) != 0 || value == nullptr) continue;
    name->assign(reinterpret_cast<const char*>(value->get_bytes()), value->get_length());
    return 0;
  }
  return NPmdResult::NOT_BOUND;
}

// Adds the result of one property. A failed read is stored as that property's result and the
// refresh goes on; a nonzero return ends the whole refresh and is kept for an unknown id, lack of
// memory in the tray lookup, or a result that could not be added.
long CPmdLegacyJob::add_result(unsigned long id, const CPmdLegacyJobSource& source, GetResults* out) const {
  const CPropertyRow* row = find_property(id);
  if (row == nullptr) return NPmdResult::NOT_REFRESHED;
  const long mib = m_active ? row->active : row->completed;
  if (mib == kNo || row->kind == EKind::NONE) return add_property_result_for_error(id, NPmdResult::PROPERTY_NOT_SUPPORTED, out);
  const char* at = m_instance.c_str();
  std::string bytes;
  long number = 0;
  long rc = 0;
  switch (row->kind) {
    // Made from the row number without reading the device: job 12 is named "Job#12".
    case EKind::NAME: return add_text_result(out, id, 0, "Job#" + m_instance);
    case EKind::OWNER:
    case EKind::ORIGINATOR: {
      // The host interface code decides whose text the shared column holds: 7 for the owner, 6 for
      // the originator. With code 6, ORIGINATOR gets the text and OWNER_NAME an empty one, still
      // with result 0; with code 3 both are empty.
      const long wanted = row->kind == EKind::OWNER ? 7 : 6;
      rc = source_integer(source, m_active ? M::ACTIVE_HOST_INTERFACE : M::COMPLETED_HOST_INTERFACE, at, &number);
      if (rc == 0 && number == wanted) rc = source_value(source, mib, at, &bytes);
      return add_text_result(out, id, rc, bytes);
    }
    case EKind::TIME:
      rc = source_value(source, mib, at, &bytes);
      // After a failed read the bytes are empty and the time is zero, but rc carries the error.
      // Text that cannot be parsed gives a zero time with result 0.
      return add_time_result(out, id, rc, V::submit_time(bytes));
    case EKind::HOST:
    case EKind::MODE:
    case EKind::STATUS:
    case EKind::REASON:
    case EKind::COUNT: {
      // On a failed read the value below is derived from whatever number holds, so it has meaning
      // only when rc is 0. COUNT passes the device's number on unchanged.
      rc = source_integer(source, mib, at, &number);
      long value = number;
      if (row->kind == EKind::HOST) value = V::host_interface(number);
      else if (row->kind == EKind::MODE) value = V::print_mode(number);
      else if (row->kind == EKind::STATUS) value = m_active ? V::active_status(number) : V::completed_status(number);
      else if (row->kind == EKind::REASON)
        value = m_active ? V::active_state_reason(number) : V::completed_state_reason(number);
      return add_number_result(out, id, row->type, rc, value);
    }
    case EKind::TEXT:
      rc = source_value(source, mib, at, &bytes);
      return add_text_result(out, id, rc, bytes);
    case EKind::FAX: {
      rc = source_value(source, mib, at, &bytes);
      std::string digits;
      // Text without the bracketed form turns a successful read into an unsupported result for
      // this property alone.
      if (rc == 0) rc = V::fax_document_number(bytes, &digits);
      return add_text_result(out, id, rc, digits);
    }
    case EKind::TRAY: {
      std::string name;
      rc = read_output_tray(source, &name);
      // Running out of memory ends the refresh; other tray failures, such as no matching row, are
      // stored as this property's result.
      if (rc == NPmdResult::NO_MEMORY) return rc;
      return add_text_result(out, id, rc, name);
    }
    case EKind::CLIENT_ID:  // added after the others
    case EKind::NONE: break;
  }
  return 0;
}

// Builds a complete new result list and swaps it in as the last step, so a failure on the way
// leaves the earlier cache in place. The ids are walked twice: first to learn whether the client
// table is needed, then to add the results.
long CPmdLegacyJob::set_property_for_refresh_from(IPmcPtrList<unsigned long>* ids,
                                                  const CPmdLegacyJobSource& source) {
  bool want_client = false;
  {
    CPmdListWalker<unsigned long> walk(ids);
    if (walk.result() != 0) return walk.result();
    while (unsigned long* id = walk.next()) want_client = want_client || *id == J::JOB_CLIENT_ID;
  }
  // The client id table, walked here unless the caller walked it already.
  Owned<IPmaDataAccessListList> own_clients;
  const IPmaDataAccessListList* clients = source.clients;
  // The walk is skipped when the id is not asked, when the caller supplied the table, or when this
  // job already has its id.
  if (want_client && clients == nullptr && !get_job_client_id(nullptr)) {
    if (get_device() == nullptr) return NPmdResult::NOT_BOUND;
    long rc = 0;
    Owned<IPmaDataAccess> access = create_data_access(get_device(), &rc);
    if (!access) return NPmdResult::NO_MEMORY;
    const long mibs[] = {M::CLIENT_ID, M::CLIENT_ACTIVE_INDEX, M::CLIENT_COMPLETED_INDEX, 0};
    if ((rc = add_get_entries(access.get(), mibs)) != 0) return rc;
    IPmaDataAccessListList* raw = nullptr;
    rc = get_device()->get_mib_instance_list(access.get(), &raw);
    own_clients.reset(raw);
    if (rc != 0) return rc;
    clients = own_clients.get();
  }

  Owned<GetResults> results(pmd_create_get_property_result_list());
  if (!results) return NPmdResult::NO_MEMORY;
  {
    CPmdListWalker<unsigned long> walk(ids);
    if (walk.result() != 0) return walk.result();
    while (unsigned long* id = walk.next()) {
      long rc = add_result(*id, source, results.get());
      if (rc != 0) return rc;
    }
  }

  // add_result adds nothing for JOB_CLIENT_ID, so its result is appended here and comes last,
  // wherever the id stood in the request.
  if (want_client) {
    if (!get_job_client_id(nullptr)) {
      // The row of the client id table whose index in this job's table is
      // the job's index gives the id; none gives an empty id.
      std::string text;
      // The client table has one index column per job table. If active job 12 is looked for, the
      // row whose active index is 12 is found, and the client id is then read at that row's
      // instance.
      const long index_mib = m_active ? M::CLIENT_ACTIVE_INDEX : M::CLIENT_COMPLETED_INDEX;
      const IPmaDataAccess* indexes = get_column(clients, index_mib);
      for (long i = 0; indexes != nullptr && i < indexes->get_count(); ++i) {
        const char* instance = nullptr;
        long index = 0;
        if (indexes->get_instance(i, &instance) != 0 || instance == nullptr ||
            get_integer(indexes, index_mib, instance, &index) != 0 || index != own_index())
          continue;
        if (get_value(get_column(clients, M::CLIENT_ID), M::CLIENT_ID, instance, &text) == 0) break;
        // Drops what a failed read may have left, so the next matching row or the empty default
        // starts clean.
        text.clear();
      }
      // Stored even when empty, which marks the lookup as done and spares later refreshes the
      // walk.
      long rc = set_job_client_id(text.c_str());
      if (rc != 0) return rc;
    }
    std::string id;
    get_job_client_id(&id);
    long rc = add_text_result(results.get(), J::JOB_CLIENT_ID, 0, id);
    if (rc != 0) return rc;
  }
  // Ownership of the list passes to the cache here, so nothing may fail after this point.
  replace_cache(results.release());
  return 0;
}

// Appends to the caller's list and stops at the first failure, leaving earlier entries in it. Some
// readable properties have no entry, for example ORIGINATOR and OUTPUT_TRAY.
long CPmdLegacyJob::add_supported_property_entries(IPmcPtrList<CSupportedProperty>* list) const {
  if (list == nullptr) return NPmdResult::BAD_ARGUMENT;
  long rc;
  if ((rc = add_entry(list, J::OWNER_NAME, CP::TYPE_TEXT, 255)) != 0) return rc;
  if ((rc = add_entry(list, J::JOB_CLIENT_ID, CP::TYPE_TEXT, 48)) != 0) return rc;
  if ((rc = add_entry(list, J::SUBMIT_TIME, CP::TYPE_DATE_TIME)) != 0) return rc;
  if ((rc = add_entry(list, J::HOST_INTERFACE, CP::TYPE_ENUM, std::size(kHostInterfaces), kHostInterfaces)) != 0)
    return rc;
  if ((rc = add_entry(list, J::PRINT_MODE, CP::TYPE_ENUM, std::size(kPrintModes), kPrintModes)) != 0) return rc;
  if ((rc = add_entry(list, J::MEDIA_SHEETS, CP::TYPE_COUNTER)) != 0) return rc;
  if ((rc = add_entry(list, J::IMPRESSIONS, CP::TYPE_COUNTER)) != 0) return rc;
  if ((rc = add_entry(list, J::STATUS, CP::TYPE_ENUM, std::size(kStatuses), kStatuses)) != 0) return rc;
  if ((rc = add_entry(list, J::STATE_REASON, CP::TYPE_UNSIGNED)) != 0) return rc;
  return add_entry(list, J::ACCOUNTING_USER_NAME, CP::TYPE_TEXT, 255);
}

// ------------------------------------------------------------ row index

CPmdLegacyRowIndex::CPmdLegacyRowIndex(const IPmaDataAccessListList* walk) {
  // The index keeps pointers into the walk and copies no values, so the walk must outlive it. A
  // null walk gives an empty index, in which each lookup ends in NOT_BOUND.
  for (long c = 0; walk != nullptr && c < walk->get_count(); ++c) {
    const IPmaDataAccess* rows = nullptr;
    long mib = 0;
    // A column is identified by the variable of its first row, so an empty column cannot be
    // entered; looking in it gives the same NOT_BOUND as a missing row.
    if (walk->get_list(c, &rows) != 0 || rows == nullptr || rows->get_count() == 0 || rows->get_mib_id(0, &mib) != 0)
      continue;
    CColumn& column = m_columns[mib];
    column.rows = rows;
    for (long i = 0; i < rows->get_count(); ++i) {
      const char* instance = nullptr;
      if (rows->get_instance(i, &instance) == 0 && instance != nullptr) column.at.emplace(instance, i);
    }
  }
}

long CPmdLegacyRowIndex::find(long mib, const std::string& instance, const IPmcAsnDatum** out) const {
  auto column = m_columns.find(mib);
  if (column == m_columns.end()) return NPmdResult::NOT_BOUND;
  auto row = column->second.at.find(instance);
  if (row == column->second.at.end()) return NPmdResult::NOT_BOUND;
  long status = 0;
  // The entry's error status is checked before its value and returned as it is. Callers therefore
  // test for a positive result and replace it with SNMP_REFUSED.
  if (column->second.rows->get_error_status(row->second, &status) == 0 && status != 0) return status;
  return column->second.rows->get_value(row->second, out);
}

// ------------------------------------------------------------ list

CPmdLegacyJobList::CPmdLegacyJobList(CPmdDevice* device) : CPmdPrinterJobList(device) {}
CPmdLegacyJobList::~CPmdLegacyJobList() = default;

long CPmdLegacyJobList::find_by_job_object(const IPmdJob* job, IPmdJob** out) {
  // Nulls are refused here before the base class does the search.
  if (job == nullptr || out == nullptr) return NPmdResult::BAD_ARGUMENT;
  return CPmdPrinterJobList::find_by_job_object(job, out);
}

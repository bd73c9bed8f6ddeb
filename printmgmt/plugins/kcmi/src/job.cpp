// A print job of a KCMI printer: where each property lives in the job
// tables, how the device's values become property values, and cancelling.
#include "CPmdKCMIPrinterJob.h"

#include "CPmdAsnOidString.h"
#include "CPmdDevice.h"
#include "CPmdObject.h"
#include "CPmdUtf8AnsiString.h"
#include "internal.h"
#include "pmmDevShared.h"

#include <cstring>
#include <new>

using namespace pmdkcmi;
namespace J = NPmdKCMIJob;
using IPmd = IPmdObject;
using Common = IPmdObject::CPropertyCommon;

namespace NPmdKCMIJob {

// Maps the device's code in the first column to the property value in the second: 3 stays 3, while
// 4 becomes 2 and 27 becomes 12. Codes without a row, such as 2 or 22 to 25, give
// HOST_INTERFACE_UNKNOWN.
long translate_hostinterface_int_to_enum(long code) {
  static constexpr long kTable[][2] = {
      {1, 1},   {3, 3},   {4, 2},   {5, 14},  {6, 15},  {7, 13},  {8, 6},   {9, 8},   {10, 7},
      {11, 16}, {12, 17}, {13, 18}, {14, 19}, {15, 20}, {16, 21}, {17, 22}, {18, 23}, {19, 24},
      {20, 25}, {21, 26}, {26, 27}, {27, 12}, {28, 28}, {31, 29}, {32, 30}, {33, 31}, {34, 32},
      {35, 33}, {36, 34}, {37, 35}, {38, 36}, {39, 37}, {40, 38}, {41, 39}, {42, 40}, {43, 41}};
  for (const auto& row : kTable)
    if (row[0] == code) return row[1];
  return NPmdJob::HOST_INTERFACE_UNKNOWN;
}

// The listed codes mean the same on both sides and pass through. Two more are folded into them, 13
// into 12 and 18 into 7, and the rest become STATUS_UNKNOWN.
long translate_status_int_to_enum(long code) {
  switch (code) {
    case 1: case 3: case 6: case 7: case 8: case 11: case 12: case 14: case 17: return code;
    case 13: return 12;
    case 18: return 7;
    default: return NPmdJob::STATUS_UNKNOWN;
  }
}

// Folds the three device words into one set of result bits. With word1 = 0x18 and the others 0,
// bits 0x8 and 0x10 give 0x4 | 0x800 = 0x804. If word2 is 0x1 as well, which the table does not
// name, the result is 0x805.
long translate_state_reason_int_to_enum(unsigned long word1, unsigned long word2, unsigned long word3) {
  struct Bit {
    int word;
    unsigned long device;
    unsigned long result;
  };
  // word counts from 1. Several device bits may share a result bit, as 0x4 and 0x800 of word 2
  // both do with 0x2.
  static constexpr Bit kBits[] = {
      {1, 0x8, 0x4},         {1, 0x10, 0x800},     {1, 0x20, 0x400},       {1, 0x40, 0x200},
      {1, 0x80, 0x10},       {1, 0x100, 0x20},     {1, 0x200, 0x80},       {2, 0x4, 0x2},
      {2, 0x800, 0x2},       {2, 0x400000, 0x100}, {2, 0x2000000, 0x4000}, {3, 0x8000000, 0x8},
      {3, 0x20000000, 0x40},
  };
  // Only the low 32 bits of each word count, since long may be wider than the device's words.
  unsigned long words[3] = {word1 & 0xffffffffUL, word2 & 0xffffffffUL, word3 & 0xffffffffUL};
  unsigned long result = 0;
  for (const Bit& b : kBits) {
    unsigned long& w = words[b.word - 1];
    if (w & b.device) {
      result |= b.result;
      // Clearing each bit that was translated leaves only the unnamed ones behind, which is what
      // the test after the loop depends on.
      w &= ~b.device;
    }
  }
  // Any reason the table does not name counts as "other".
  if (words[0] | words[1] | words[2]) result |= 0x1;
  return static_cast<long>(result);
}

// Reads the year from two octets, high one first: 07 E8 gives 7 * 256 + 232 = 2024. Null or fewer
// than 8 octets gives an all-zero time, not an error. The eighth octet and whatever follows are
// ignored.
NPmdTypes::CTime translate_octet_to_CTime(const unsigned char* bytes, unsigned long length) {
  NPmdTypes::CTime t{};
  if (bytes == nullptr || length < 8) return t;
  t.year = static_cast<std::uint16_t>(bytes[0] * 256 + bytes[1]);
  t.month = bytes[2];
  t.day = bytes[3];
  t.hour = bytes[4];
  t.minute = bytes[5];
  t.second = bytes[6];
  return t;
}

}  // namespace NPmdKCMIJob

namespace {

constexpr long kPrtOutputDescription = 1054;
// Given as the first word of each text property in the supported list.
constexpr unsigned long kTextLimit = 255;
constexpr std::uint32_t kHostInterfaceValues[] = {2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                                  16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29,
                                                  30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42};
constexpr std::uint32_t kStatusValues[] = {1, 2, 3, 6, 7, 8, 11, 12, 14, 17, 20};

// The other add_ functions for results end here. With a nonzero result the data is cut down to its
// type, so a caller may pass a half-read value without it reaching the list.
long add_entry(IPmcPtrList<IPmd::CGetPropertyResult>* results, unsigned long id, const Common::CData& data,
               long result) {
  IPmd::CGetPropertyResult r;
  r.id = id;
  r.data = data;
  if (result != 0) r.data = Common::CData{data.type, 0, 0};
  r.result = result;
  return results->add_tail(&r);
}

long add_text(IPmcPtrList<IPmd::CGetPropertyResult>* results, unsigned long id, const std::string& text,
              long result) {
  return add_entry(results, id, Common::CData::text(text.data(), static_cast<unsigned long>(text.size())), result);
}

long add_number(IPmcPtrList<IPmd::CGetPropertyResult>* results, unsigned long id, Common::EDataType type, long value,
                long result) {
  return add_entry(results, id, Common::CData::number(type, value), result);
}

// A failed read or a null value leaves the time all zero. The entry is still appended with the
// given result code.
long add_time(IPmcPtrList<IPmd::CGetPropertyResult>* results, unsigned long id, const IPmcAsnDatum* value,
              long result) {
  NPmdTypes::CTime t{};
  if (result == 0 && value != nullptr) t = J::translate_octet_to_CTime(value->get_bytes(), value->get_length());
  return add_entry(results, id, Common::CData::time(t), result);
}

long add_text_entry(IPmcPtrList<IPmd::CSupportedProperty>* list, unsigned long id) {
  IPmd::CSupportedProperty e;
  e.id = id;
  e.type = Common::TYPE_TEXT;
  e.words[0] = kTextLimit;
  return list->add_tail(&e);
}

long add_plain_entry(IPmcPtrList<IPmd::CSupportedProperty>* list, unsigned long id, Common::EDataType type) {
  IPmd::CSupportedProperty e;
  e.id = id;
  e.type = type;
  return list->add_tail(&e);
}

// An enumeration with its allowed values: their count and the values.
template <std::size_t N>
long add_enum_entry(IPmcPtrList<IPmd::CSupportedProperty>* list, unsigned long id, const std::uint32_t (&values)[N]) {
  IPmd::CSupportedProperty e;
  e.id = id;
  e.type = Common::TYPE_ENUM;
  // The count is deduced from the array, so it follows when a value is added to the table.
  e.words[0] = N;
  // The entry refers to the caller's array, so pass only arrays that live as long as the program,
  // like the two tables above.
  e.record = values;
  return list->add_tail(&e);
}

// The MIB whose column holds a property's row in a walk.
long row_mib_of(unsigned long id) {
  // 0 means that no single column stands for the property. SUBMIT_TIME is such a case, because it
  // is spread over two columns and handled separately by the callers.
  switch (id) {
    case NPmdJob::JOB_NAME: return J::NAME_CODE;
    case NPmdJob::OWNER_NAME: return J::OWNER_CODE;
    case NPmdJob::JOB_CLIENT_ID: return J::CLIENT_ID;
    case NPmdJob::COMPLETE_TIME: return J::COMPLETE_TIME;
    case NPmdJob::HOST_INTERFACE: return J::HOST_INTERFACE;
    case NPmdJob::MEDIA_SHEETS: return J::MEDIA_SHEETS;
    case NPmdJob::IMPRESSIONS: return J::IMPRESSIONS;
    case NPmdJob::STATUS: return J::STATE;
    // Only the first of the three reason columns is named here. It serves to find the job's row,
    // while add_result reads all three.
    case NPmdJob::STATE_REASON: return J::STATE_REASON_1;
    case NPmdJob::ORIGINATOR: return J::ORIGINATOR_CODE;
    case NPmdJob::ACCOUNTING_USER_NAME: return J::ACCOUNTING_USER_CODE;
    case NPmdJob::OUTPUT_TRAY: return J::OUTPUT_TRAY;
    case NPmdJob::INPUT_TRAY: return J::INPUT_TRAY;
    case NPmdJob::NUP: return J::NUP;
    default: return 0;
  }
}

// These columns hold a number that points into the text table, not the text itself, so they need a
// second read. JOB_CLIENT_ID is a text as well but sits directly in its column, which is why it is
// absent here.
bool is_text_property(unsigned long id) {
  return id == NPmdJob::JOB_NAME || id == NPmdJob::OWNER_NAME || id == NPmdJob::ORIGINATOR ||
         id == NPmdJob::ACCOUNTING_USER_NAME;
}

}  // namespace

// instance_id is taken as given and not built from the two parts, so the caller must pass values
// that agree. A null instance_id becomes an empty string.
CPmdKCMIPrinterJob::CPmdKCMIPrinterJob(CPmdDevice* device, const char* instance_id, const std::string& first_part,
                                       const std::string& second_part, unsigned long charset, EClassId class_id,
                                       NPmdJob::EStatus status)
    : CPmdPrinterJob(device, class_id),
      m_status(status),
      m_first_part(first_part),
      m_second_part(second_part),
      m_instance_id(instance_id ? instance_id : ""),
      m_charset(charset) {}

CPmdKCMIPrinterJob::~CPmdKCMIPrinterJob() = default;

long CPmdKCMIPrinterJob::query_interface(const char* iid, const void** out) const {
  void* p = nullptr;
  long rc = const_cast<CPmdKCMIPrinterJob*>(this)->query_interface(iid, &p);
  if (out) *out = p;
  return rc;
}

long CPmdKCMIPrinterJob::query_interface(const char* iid, void** out) {
  if (iid == nullptr || out == nullptr) return NPmdResult::BAD_ARGUMENT;
  // The job's own index interface is answered here and all other ids go to the base class. The
  // cast to the interface type must stay, since its address may differ from that of the job.
  if (std::strcmp(iid, J::IID_MIB_INDEX) == 0) {
    *out = static_cast<IPmdKCMIMIBIndex*>(this);
    return 0;
  }
  return CPmdPrinterJob::query_interface(iid, out);
}

long CPmdKCMIPrinterJob::get_index(long*) const { return NPmdResult::NOT_SUPPORTED; }

// ------------------------------------------------------------ job control

long CPmdKCMIPrinterJob::cancel() {
  CPmdDevice* device = get_device();
  if (device == nullptr) return NPmdResult::NOT_BOUND;
  Owned<IPmaDataAccess> access(device->create_data_access(nullptr));
  if (!access) return NPmdResult::NO_MEMORY;
  // Cancelling is a single write of the cancel code to the job's operation variable, at the
  // instance that names this job.
  long rc = access->add_write_number(J::OPERATION, m_instance_id.c_str(), NPmcAsnDatum::ASNTYPE_INTEGER,
                                     J::OPERATION_CANCEL);
  if (rc != 0) return rc;
  IPmaDataAccess* raw = nullptr;
  rc = device->set_mib_instance(access.get(), CPmdDeviceResetMode{}, false, &raw);
  // The reply is owned before rc is checked, so it is released on either path.
  Owned<IPmaDataAccess> reply(raw);
  if (rc != 0) return rc;
  // An exchange that worked does not yet mean that the job was cancelled. The device's answer for
  // the operation variable decides the result.
  return variable_result(reply.get(), J::OPERATION, m_instance_id.c_str());
}

// The copy gets the same device, instance, index parts and character set. Its status is not taken
// over but starts as STATUS_OTHER.
long CPmdKCMIPrinterJob::clone(IPmdJob** out) const {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  auto* job = new (std::nothrow) CPmdKCMIPrinterJob(get_device(), m_instance_id.c_str(), m_first_part, m_second_part,
                                                    m_charset, CLASS_PRINT_JOB, NPmdJob::STATUS_OTHER);
  if (job == nullptr) return NPmdResult::NO_MEMORY;
  *out = job;
  return 0;
}

// Compares only the job's own number: the part of the other job's instance after the first dot
// against m_second_part. An instance "1.57" therefore matches a second part "57" whatever stands
// before the dot. Without a dot the whole instance is compared.
long CPmdKCMIPrinterJob::is_same_job(const IPmdJob* other, NPmdJob::EIsSame* out) const {
  if (other == nullptr || out == nullptr) return NPmdResult::BAD_ARGUMENT;
  const auto* job = dynamic_cast<const CPmdPrinterJob*>(other);
  const char* instance = job ? job->get_instanceId() : nullptr;
  // A job that is not a CPmdPrinterJob, or has no instance, cannot be compared and is refused, not
  // reported as a different job.
  if (instance == nullptr) return NPmdResult::BAD_ARGUMENT;
  const char* dot = std::strchr(instance, '.');
  const char* second = dot ? dot + 1 : instance;
  *out = m_second_part == second ? NPmdJob::SAME_JOB : NPmdJob::OTHER_JOB;
  return 0;
}

// ------------------------------------------------------------ supported list

long CPmdKCMIPrinterJob::add_supported_property_entries(IPmcPtrList<CSupportedProperty>* list) const {
  if (list == nullptr) return NPmdResult::BAD_ARGUMENT;
  // Each step runs only while rc is 0, so the first failure is what gets returned. Entries added
  // before it stay in the list.
  long rc = 0;
  for (unsigned long id : {NPmdJob::JOB_NAME, NPmdJob::OWNER_NAME, NPmdJob::JOB_CLIENT_ID})
    if (rc == 0) rc = add_text_entry(list, id);
  if (rc == 0) rc = add_plain_entry(list, NPmdJob::SUBMIT_TIME, Common::TYPE_DATE_TIME);
  if (rc == 0) rc = add_enum_entry(list, NPmdJob::HOST_INTERFACE, kHostInterfaceValues);
  if (rc == 0) rc = add_plain_entry(list, NPmdJob::MEDIA_SHEETS, Common::TYPE_COUNTER);
  if (rc == 0) rc = add_plain_entry(list, NPmdJob::IMPRESSIONS, Common::TYPE_COUNTER);
  if (rc == 0) rc = add_enum_entry(list, NPmdJob::STATUS, kStatusValues);
  if (rc == 0) rc = add_plain_entry(list, NPmdJob::STATE_REASON, Common::TYPE_UNSIGNED);
  for (unsigned long id : {NPmdJob::ORIGINATOR, NPmdJob::ACCOUNTING_USER_NAME})
    if (rc == 0) rc = add_text_entry(list, id);
  if (rc == 0) rc = add_plain_entry(list, NPmdJob::COMPLETE_TIME, Common::TYPE_DATE_TIME);
  // The output tray is served but not listed.
  return rc;
}

// ------------------------------------------------------------ queuing

long CPmdKCMIPrinterJob::add_mib_for_get_property(long mib, IPmaDataAccess* scalars, IPmaDataAccess* tables) const {
  // A non-null scalars selects reading this one job, and tables is then ignored. Both ways go
  // through add_read_once, because several properties may need the same column.
  if (scalars != nullptr) return add_read_once(scalars, mib, m_instance_id.c_str());
  if (tables == nullptr) return NPmdResult::BAD_ARGUMENT;
  // A job without its own number stands for every job: the whole column.
  return add_read_once(tables, mib, m_second_part.empty() ? nullptr : m_instance_id.c_str());
}

// Queues nothing and still succeeds, because the result step for this property answers without
// data from the device. The same holds for Nup.
long CPmdKCMIPrinterJob::add_mib_for_refresh_InputTray(IPmaDataAccess*, IPmaDataAccess*) const { return 0; }

// The time may stand in the column of finished jobs or in that of running ones. Both are queued
// unless the job is read alone and already known to be finished.
// add_property_result_for_refresh_SubmitTime later picks the one that holds a value.
long CPmdKCMIPrinterJob::add_mib_for_refresh_SubmitTime(IPmaDataAccess* s, IPmaDataAccess* t) const {
  long rc = add_mib_for_get_property(J::DONE_SUBMIT_TIME, s, t);
  // A finished job read alone needs no submit time of a running one.
  if (rc != 0 || (s != nullptr && get_status() == NPmdJob::STATUS_COMPLETED)) return rc;
  return add_mib_for_get_property(J::SUBMIT_TIME, s, t);
}

void CPmdKCMIPrinterJob::set_first_part(const std::string& first_part) {
  m_first_part = first_part;
  // The instance must follow at once, since reads and lookups use it and not the parts: "3" and
  // "57" give "3.57". An empty part adds no dot, so an empty first part leaves "57".
  m_instance_id = join(first_part, m_second_part);
}
long CPmdKCMIPrinterJob::add_mib_for_refresh_Nup(IPmaDataAccess*, IPmaDataAccess*) const { return 0; }

long CPmdKCMIPrinterJob::add_mib_for_property(unsigned long id, IPmaDataAccess* s, IPmaDataAccess* t) const {
  switch (id) {
    case NPmdJob::SUBMIT_TIME: return add_mib_for_refresh_SubmitTime(s, t);
    // The reason needs all three words, so three columns are queued for one property.
    case NPmdJob::STATE_REASON: {
      long rc = 0;
      for (long mib : {J::STATE_REASON_1, J::STATE_REASON_2, J::STATE_REASON_3})
        if (rc == 0) rc = add_mib_for_get_property(mib, s, t);
      return rc;
    }
    case NPmdJob::INPUT_TRAY: return add_mib_for_refresh_InputTray(s, t);
    case NPmdJob::NUP: return add_mib_for_refresh_Nup(s, t);
    // Nothing to ask for: the second refresh pass enters these two as not supported without
    // looking at the reply.
    case NPmdJob::PRINT_MODE:
    case NPmdJob::FAX_DOCUMENT_NUMBER: return 0;
    default: {
      long mib = row_mib_of(id);
      // An id that row_mib_of does not know ends the whole request with NOT_REFRESHED, not just
      // this property.
      return mib != 0 ? add_mib_for_get_property(mib, s, t) : NPmdResult::NOT_REFRESHED;
    }
  }
}

// Stops at the first id that fails. Reads queued before it stay in the data accesses, so after an
// error the caller should not send them.
long CPmdKCMIPrinterJob::convert_property_to_mib_for_get(IPmcPtrList<unsigned long>* ids, IPmaDataAccess* scalars,
                                                         IPmaDataAccess* tables) const {
  CPmdListWalker<unsigned long> walk(ids);
  if (walk.result() != 0) return walk.result();
  while (unsigned long* id = walk.next()) {
    long rc = add_mib_for_property(*id, scalars, tables);
    if (rc != 0) return rc;
  }
  return 0;
}

// Queues the state and type columns ahead of the requested properties, whether or not the ids ask
// for them. The null scalars makes each read go to tables.
long CPmdKCMIPrinterJob::convert_property_to_mib_for_manager(IPmcPtrList<unsigned long>* ids,
                                                             IPmaDataAccess* tables) const {
  if (tables == nullptr) return NPmdResult::BAD_ARGUMENT;
  long rc = add_mib_for_get_property(J::STATE, nullptr, tables);
  if (rc == 0) rc = add_mib_for_get_property(J::TYPE, nullptr, tables);
  return rc != 0 ? rc : convert_property_to_mib_for_get(ids, nullptr, tables);
}

// ------------------------------------------------------------ reading rows

const IPmaDataAccess* CPmdKCMIPrinterJob::get_data_access_from_listlist(const IPmaDataAccessListList* walk, long mib,
                                                                         const char* instance) {
  // Finds the column first and then checks that this job has a row in it. Null stands for both a
  // missing column and a missing row, which lets the callers tell where a job is listed.
  const IPmaDataAccess* column = nullptr;
  if (walk == nullptr || walk->find_list(mib, &column) != 0 || column == nullptr) return nullptr;
  const IPmcAsnDatum* value = nullptr;
  // A row is there when the column holds a variable at the instance.
  return column->find_value(mib, instance, &value) == 0 ? column : nullptr;
}

// With a walk, row is replaced by the column found for mib, so the caller's row matters only when
// a single job was read. A missing column gives NOT_BOUND, a column without this job
// PROPERTY_NOT_SUPPORTED.
long CPmdKCMIPrinterJob::read_value(const IPmaDataAccess* row, const IPmaDataAccessListList* walk, long mib,
                                    const IPmcAsnDatum** out) const {
  if (walk != nullptr) {
    row = nullptr;
    if (walk->find_list(mib, &row) != 0) return NPmdResult::NOT_BOUND;
  }
  return reply_value(row, mib, m_instance_id.c_str(), out);
}

// Picks the source as read_value does, but for an integer.
long CPmdKCMIPrinterJob::read_number(const IPmaDataAccess* row, const IPmaDataAccessListList* walk, long mib,
                                     long* out) const {
  if (walk != nullptr) {
    row = nullptr;
    if (walk->find_list(mib, &row) != 0) return NPmdResult::NOT_BOUND;
  }
  return reply_number(row, mib, m_instance_id.c_str(), out);
}

// Builds the text table's index from the first part, the text's number and the character set: "1",
// 42 and 106 give "1.42.106". The job's own number is not part of it. Queuing and lookup both use
// this function, so the two cannot drift apart.
std::string CPmdKCMIPrinterJob::text_instance(long code) const {
  CPmdAsnOidString at(m_first_part.c_str());
  at.append(static_cast<unsigned long>(code));
  at.append(m_charset);
  return at.c_str();
}

// ------------------------------------------------------------ refresh

long CPmdKCMIPrinterJob::set_property_for_refresh(IPmcPtrList<unsigned long>* ids, const IPmaDataAccess* reply) {
  CPmdDevice* device = get_device();
  if (device == nullptr) return NPmdResult::NOT_BOUND;
  // A refresh takes two passes because some properties hold only the number of a text. The first
  // pass collects those numbers as reads in texts, one GET fetches them, and the second pass
  // builds the results from both replies.
  Owned<IPmaDataAccess> texts(device->create_data_access(nullptr));
  if (!texts) return NPmdResult::NO_MEMORY;
  long rc = set_property_for_refresh_first(ids, reply, nullptr, texts.get());
  Owned<IPmaDataAccess> text_reply;
  // Without any text to fetch no GET is sent and text_reply stays null. The second pass can cope,
  // as it looks into the texts only for a number other than 0.
  if (rc == 0 && texts->get_count() > 0) {
    IPmaDataAccess* raw = nullptr;
    rc = device->get_mib_instance(texts.get(), &raw, NPmaAccess::REQUEST_GET);
    text_reply.reset(raw);
  }
  if (rc == 0) rc = set_property_for_refresh_second(ids, reply, nullptr, text_reply.get());
  return rc;
}

// row only shows that the job's row was found, and read_number does the reading.
long CPmdKCMIPrinterJob::add_CodeIndex_for_refresh(const IPmaDataAccess* row, const IPmaDataAccessListList* walk,
                                                   long mib, IPmaDataAccess* texts) const {
  if (row == nullptr) return NPmdResult::NOT_BOUND;
  long code = 0;
  long rc = read_number(row, walk, mib, &code);
  // Number 0 stands for no text. Nothing is queued and 0 is returned, which add_text_result later
  // turns into an empty text.
  if (rc != 0 || code == 0) return rc;
  return texts->add_read(J::TEXT, text_instance(code).c_str());
}

// Looks only at the text properties among ids and queues their texts. An error here ends the
// refresh before the second pass, so the cached results stay as they were.
long CPmdKCMIPrinterJob::set_property_for_refresh_first(IPmcPtrList<unsigned long>* ids, const IPmaDataAccess* reply,
                                                        const IPmaDataAccessListList* walk, IPmaDataAccess* texts) {
  if (texts == nullptr) return NPmdResult::BAD_ARGUMENT;
  CPmdListWalker<unsigned long> list(ids);
  if (list.result() != 0) return list.result();
  while (unsigned long* id = list.next()) {
    if (!is_text_property(*id)) continue;
    const long mib = row_mib_of(*id);
    // Without a walk the reply itself serves as the row. With one, the job must have a row in the
    // column, otherwise row is null and the next call fails with NOT_BOUND.
    const IPmaDataAccess* row = walk ? get_data_access_from_listlist(walk, mib, m_instance_id.c_str()) : reply;
    long rc = add_CodeIndex_for_refresh(row, walk, mib, texts);
    if (rc != 0) return rc;
  }
  return 0;
}

// Looks a text up by its number and converts it from the job's character set to the ANSI one. The
// buffer is changed only once the lookup has worked.
long CPmdKCMIPrinterJob::set_propertyResult_from_CodeIndex(long code, const IPmaDataAccess* texts,
                                                           std::string* buffer) const {
  const IPmcAsnDatum* value = nullptr;
  long rc = reply_value(texts, J::TEXT, text_instance(code).c_str(), &value);
  if (rc != 0) return rc;
  buffer->clear();
  // An empty text is a valid answer and needs no conversion.
  if (value == nullptr || value->get_length() == 0) return 0;
  CPmdUtf8AnsiString text;
  text.set_string(reinterpret_cast<const char*>(value->get_bytes()), value->get_length(),
                  static_cast<long>(m_charset));
  const char* ansi = text.get_ansi_string();
  // The failed conversion is recognised by the address of ErrorString, not by its content, so a
  // job that happens to bear the same text is not mistaken for an error.
  if (ansi == CPmdUtf8AnsiString::ErrorString) return NPmdResult::NOT_BOUND;
  // Copied here because text, which provides the string, ends with this function.
  buffer->assign(ansi, text.get_ansi_length());
  return 0;
}

// Second half of the text properties: reads the number again from the same row and takes the text
// from the reply the first pass led to. Read errors are recorded in the entry, so one missing text
// does not stop the others.
long CPmdKCMIPrinterJob::add_text_result(unsigned long id, long code_mib, const IPmaDataAccess* row,
                                         const IPmaDataAccessListList* walk, const IPmaDataAccess* texts,
                                         Results* results) const {
  long code = 0;
  long rc = read_number(row, walk, code_mib, &code);
  std::string buffer;
  if (rc == 0 && code != 0) rc = set_propertyResult_from_CodeIndex(code, texts, &buffer);
  return add_text(results, id, buffer, rc);
}

// Tries the column of finished jobs (row3049) first and falls back to that of running ones
// (row3032). Either row may be null. If both are, the entry carries NOT_BOUND.
long CPmdKCMIPrinterJob::add_property_result_for_refresh_SubmitTime(const IPmaDataAccess* row3032,
                                                                    const IPmaDataAccess* row3049,
                                                                    const IPmaDataAccessListList* walk,
                                                                    Results* results) {
  const IPmcAsnDatum* value = nullptr;
  long rc = NPmdResult::NOT_BOUND;
  // A value here settles two things: the submit time and the fact that the job is finished. The
  // status is kept, so a later read of this job alone can skip the other column.
  if (row3049 != nullptr) {
    rc = read_value(row3049, walk, J::DONE_SUBMIT_TIME, &value);
    if (rc == 0 && value != nullptr && value->get_length() > 0) {
      // The device gives a finish time only for a finished job.
      m_status.store(NPmdJob::STATUS_COMPLETED);
      return add_time(results, NPmdJob::SUBMIT_TIME, value, 0);
    }
    // An absent or empty value counts as REFUSED. That code reaches the entry only if there is no
    // running row, as the read below overwrites rc.
    if (rc == 0 || rc == NPmdResult::NOT_BOUND) rc = NPmdResult::REFUSED;
    value = nullptr;
  }
  if (row3032 != nullptr) rc = read_value(row3032, walk, J::SUBMIT_TIME, &value);
  return add_time(results, NPmdJob::SUBMIT_TIME, value, rc);
}

// The job's row holds just a tray number, so the tray's description is fetched with a GET of its
// own, in the middle of the second pass. Most failures go into the entry. Only a missing device or
// data access ends the refresh.
long CPmdKCMIPrinterJob::add_property_result_for_refresh_OutputTray(const IPmaDataAccess* row,
                                                                    const IPmaDataAccessListList* walk,
                                                                    Results* results) const {
  CPmdDevice* device = get_device();
  if (device == nullptr) return NPmdResult::NOT_BOUND;
  long rc = 0;
  Owned<IPmaDataAccess> request(device->create_data_access(&rc));
  if (!request) return rc != 0 ? rc : NPmdResult::NO_MEMORY;
  long tray = 0;
  rc = read_number(row, walk, J::OUTPUT_TRAY, &tray);
  // Tray 0 means there is no tray to name, so no request is sent.
  if (rc == 0 && tray == 0) rc = NPmdResult::PROPERTY_NOT_SUPPORTED;
  std::string text;
  Owned<IPmaDataAccess> reply;
  // Tray 3 is looked up at "1.3". The same string serves the request and the lookup, so both name
  // the same variable.
  const std::string at = "1." + std::to_string(tray);
  if (rc == 0) rc = request->add_read(kPrtOutputDescription, at.c_str());
  if (rc == 0) {
    IPmaDataAccess* raw = nullptr;
    rc = device->get_mib_instance(request.get(), &raw, NPmaAccess::REQUEST_GET);
    reply.reset(raw);
  }
  const IPmcAsnDatum* value = nullptr;
  if (rc == 0) rc = reply_value(reply.get(), kPrtOutputDescription, at.c_str(), &value);
  long charset = 0;
  // The description belongs to the printer and not to the job, so it is converted with the
  // device's character set instead of m_charset.
  if (rc == 0) rc = device->get_character_set(&charset);
  if (rc == 0 && value != nullptr) {
    CPmdUtf8AnsiString converted;
    converted.set_string(reinterpret_cast<const char*>(value->get_bytes()), value->get_length(), charset);
    const char* ansi = converted.get_ansi_string();
    if (ansi == CPmdUtf8AnsiString::ErrorString) rc = NPmdResult::NOT_BOUND;
    else text.assign(ansi, converted.get_ansi_length());
  }
  return add_text(results, NPmdJob::OUTPUT_TRAY, text, rc);
}

// Answers without reading the row, in step with the queuing side, which asked for nothing. The Nup
// step is built the same way.
long CPmdKCMIPrinterJob::add_property_result_for_refresh_InputTray(const IPmaDataAccess*, const IPmaDataAccessListList*,
                                                                   Results* results) {
  return add_property_result_for_error(NPmdJob::INPUT_TRAY, NPmdResult::PROPERTY_NOT_SUPPORTED, results);
}
long CPmdKCMIPrinterJob::add_property_result_for_refresh_Nup(const IPmaDataAccess*, const IPmaDataAccessListList*,
                                                             Results* results) {
  return add_property_result_for_error(NPmdJob::NUP, NPmdResult::PROPERTY_NOT_SUPPORTED, results);
}

// The entry of property ID, whose row (found by the caller) is ROW.
long CPmdKCMIPrinterJob::add_result(unsigned long id, unsigned long, const IPmaDataAccess* row,
                                    const IPmaDataAccessListList* walk, Results* results) {
  // number stays 0 when a read fails. The translations below still run on it, but add_entry drops
  // their result because rc is not 0.
  long number = 0;
  long rc = 0;
  const IPmcAsnDatum* value = nullptr;
  switch (id) {
    case NPmdJob::JOB_CLIENT_ID: {
      rc = read_value(row, walk, J::CLIENT_ID, &value);
      // No value is an empty id.
      if (rc == NPmdResult::NOT_BOUND) rc = 0;
      std::string text;
      // The bytes are taken over as they are, without the character set conversion that the other
      // texts go through.
      if (rc == 0 && value != nullptr)
        text.assign(reinterpret_cast<const char*>(value->get_bytes()), value->get_length());
      return add_text(results, id, text, rc);
    }
    case NPmdJob::COMPLETE_TIME:
      rc = read_value(row, walk, J::COMPLETE_TIME, &value);
      return add_time(results, id, value, rc);
    case NPmdJob::HOST_INTERFACE:
      rc = read_number(row, walk, J::HOST_INTERFACE, &number);
      return add_number(results, id, Common::TYPE_ENUM, J::translate_hostinterface_int_to_enum(number), rc);
    case NPmdJob::STATUS:
      rc = read_number(row, walk, J::STATE, &number);
      return add_number(results, id, Common::TYPE_ENUM, J::translate_status_int_to_enum(number), rc);
    case NPmdJob::MEDIA_SHEETS:
    case NPmdJob::IMPRESSIONS:
      rc = read_number(row, walk, id == NPmdJob::MEDIA_SHEETS ? J::MEDIA_SHEETS : J::IMPRESSIONS, &number);
      return add_number(results, id, Common::TYPE_COUNTER, number, rc);
    case NPmdJob::STATE_REASON: {
      long words[3] = {0, 0, 0};
      const long mibs[3] = {J::STATE_REASON_1, J::STATE_REASON_2, J::STATE_REASON_3};
      // Stops at the first word that cannot be read. The reason is then reported as failed, not
      // built from part of the words.
      for (int i = 0; i < 3 && rc == 0; ++i) rc = read_number(row, walk, mibs[i], &words[i]);
      return add_number(results, id, Common::TYPE_UNSIGNED,
                        J::translate_state_reason_int_to_enum(static_cast<unsigned long>(words[0]),
                                                              static_cast<unsigned long>(words[1]),
                                                              static_cast<unsigned long>(words[2])),
                        rc);
    }
    case NPmdJob::OUTPUT_TRAY: return add_property_result_for_refresh_OutputTray(row, walk, results);
    case NPmdJob::INPUT_TRAY: return add_property_result_for_refresh_InputTray(row, walk, results);
    case NPmdJob::NUP: return add_property_result_for_refresh_Nup(row, walk, results);
    default: return NPmdResult::NOT_REFRESHED;
  }
}

// Builds a complete new result list and swaps it in at the end. A read error inside an entry still
// lets the refresh go on, while an early return releases the new list and leaves the old cache in
// place.
long CPmdKCMIPrinterJob::set_property_for_refresh_second(IPmcPtrList<unsigned long>* ids, const IPmaDataAccess* reply,
                                                         const IPmaDataAccessListList* walk,
                                                         const IPmaDataAccess* texts) {
  Owned<Results> results(pmd_create_get_property_result_list());
  if (!results) return NPmdResult::NO_MEMORY;
  CPmdListWalker<unsigned long> list(ids);
  if (list.result() != 0) return list.result();
  // Points into m_instance_id, which must not change while the loop runs.
  const char* at = m_instance_id.c_str();
  while (unsigned long* id = list.next()) {
    long rc = 0;
    switch (*id) {
      case NPmdJob::PRINT_MODE:
      case NPmdJob::FAX_DOCUMENT_NUMBER:
        rc = add_property_result_for_error(*id, NPmdResult::PROPERTY_NOT_SUPPORTED, results.get());
        break;
      case NPmdJob::INPUT_TRAY:
      case NPmdJob::NUP:
        // Without the extended attributes these two get an error entry right away. Otherwise they
        // go through the default case like any other property and need a row of their own.
        if (!isAvailableQVPropJMExtAcctAttr()) {
          rc = add_property_result_for_error(*id, NPmdResult::PROPERTY_NOT_SUPPORTED, results.get());
          break;
        }
        [[fallthrough]];
      default: {
        const long mib = row_mib_of(*id);
        // SUBMIT_TIME has to be let through, because row_mib_of gives 0 for it as it does for
        // unknown ids.
        if (mib == 0 && *id != NPmdJob::SUBMIT_TIME) return NPmdResult::NOT_REFRESHED;
        if (*id == NPmdJob::SUBMIT_TIME) {
          // In a walk each column is searched on its own, so a running job normally finds one row
          // and a finished job the other. For a single job both pointers are the same reply, and
          // the lookups inside tell the two apart.
          const IPmaDataAccess* row3032 = walk ? get_data_access_from_listlist(walk, J::SUBMIT_TIME, at) : reply;
          const IPmaDataAccess* row3049 =
              walk ? get_data_access_from_listlist(walk, J::DONE_SUBMIT_TIME, at) : reply;
          rc = add_property_result_for_refresh_SubmitTime(row3032, row3049, walk, results.get());
          break;
        }
        const IPmaDataAccess* row = walk ? get_data_access_from_listlist(walk, mib, at) : reply;
        // A job without a row in a walked column ends the whole refresh, not just this property.
        if (row == nullptr) return NPmdResult::NOT_BOUND;
        rc = is_text_property(*id) ? add_text_result(*id, mib, row, walk, texts, results.get())
                                   : add_result(*id, mib, row, walk, results.get());
      }
    }
    // rc tells whether an entry could be made, not whether the device gave the value, which is
    // recorded in the entry itself.
    if (rc != 0) return rc;
  }
  // Ownership goes over to the cache here, so results must not be used afterwards.
  replace_cache(results.release());
  return 0;
}

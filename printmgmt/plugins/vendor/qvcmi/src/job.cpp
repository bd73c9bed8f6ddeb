// A print job of a QVCMI printer: the table switch on refresh, the submit
// time, input tray and pages per side.
#include "CPmdQVCMIPrinterJob.h"

#include "CPmdDevice.h"
#include "internal.h"
#include "pmmDevShared.h"

#include <new>

using namespace pmdkcmi;
namespace J = NPmdKCMIJob;
namespace Q = NPmdQVCMIJob;
using Common = IPmdObject::CPropertyCommon;

// The job keeps both table prefixes besides the one it starts in, so set_active can move it
// between the tables without help from the manager that created it.
CPmdQVCMIPrinterJob::CPmdQVCMIPrinterJob(CPmdDevice* device, const char* instance_id,
                                         const std::string& table_prefix, const std::string& job_index,
                                         const std::string& current_prefix, const std::string& history_prefix,
                                         unsigned long charset, EClassId class_id, NPmdJob::EStatus status)
    : CPmdKCMIPrinterJob(device, instance_id, table_prefix, job_index, charset, class_id, status),
      m_current_prefix(current_prefix),
      m_history_prefix(history_prefix) {}

CPmdQVCMIPrinterJob::~CPmdQVCMIPrinterJob() = default;

// The copy takes over the present first part, so a job already switched to the history table
// yields a clone that reads there too. Class and status are not carried over: a clone starts as a
// print job with STATUS_OTHER. The new object goes to the caller, who has to destroy it, and *out
// stays untouched on failure.
long CPmdQVCMIPrinterJob::clone(IPmdJob** out) const {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  auto* job = new (std::nothrow)
      CPmdQVCMIPrinterJob(get_device(), get_instanceId(), get_first_part(), get_second_part(), m_current_prefix,
                          m_history_prefix, get_charset(), CLASS_PRINT_JOB, NPmdJob::STATUS_OTHER);
  if (job == nullptr) return NPmdResult::NO_MEMORY;
  *out = job;
  return 0;
}

// Only the first part of the table index changes; the job index in the second part is the same in
// both tables.
void CPmdQVCMIPrinterJob::set_active(bool active) { set_first_part(active ? m_current_prefix : m_history_prefix); }

long CPmdQVCMIPrinterJob::refresh(IPmcPtrList<unsigned long>* ids) {
  long rc = CPmdPrinterJob::refresh(ids);
  // A second attempt is made only for a job that still pointed at the current table. One already
  // in the history table has nowhere else to look, so its error goes straight back.
  if (rc == 0 || get_first_part() != m_current_prefix) return rc;
  // The job may have finished meanwhile: the history table holds it now.
  set_active(false);
  return CPmdPrinterJob::refresh(ids);
}

// Tells a job that has left the table from one that merely lacks some properties. If the reply has
// three entries for this instance and all three carry an error, the result is NOT_BOUND; if one of
// them is good, the base class sorts out the rest. A reply that is null or has no entry for this
// instance also goes to the base class.
long CPmdQVCMIPrinterJob::set_property_for_refresh(IPmcPtrList<unsigned long>* ids, const IPmaDataAccess* reply) {
  if (reply != nullptr) {
    bool asked = false, answered = false;
    for (long i = 0; i < reply->get_count(); ++i) {
      const char* at = nullptr;
      if (reply->get_instance(i, &at) != 0 || at == nullptr || get_instanceId() != std::string(at)) continue;
      asked = true;
      long status = 0;
      if (reply->get_error_status(i, &status) == 0 && status == 0) answered = true;
    }
    if (asked && !answered) return NPmdResult::NOT_BOUND;
  }
  return CPmdKCMIPrinterJob::set_property_for_refresh(ids, reply);
}

long CPmdQVCMIPrinterJob::convert_property_to_mib_for_manager(IPmcPtrList<unsigned long>* ids,
                                                              IPmaDataAccess* tables) const {
  if (tables == nullptr) return NPmdResult::BAD_ARGUMENT;
  // STATE has to be added first: create_job_in_QVCMI looks at entry 0 of the answer to decide
  // whether the walk is still inside the table.
  long rc = add_mib_for_get_property(J::STATE, nullptr, tables);
  if (rc == 0) rc = add_mib_for_get_property(Q::TYPE_CODE, nullptr, tables);
  // The walk passes null ids and asks for these two columns alone.
  if (rc != 0 || ids == nullptr) return rc;
  return convert_property_to_mib_for_get(ids, nullptr, tables);
}

// ------------------------------------------------------------ properties

long CPmdQVCMIPrinterJob::add_mib_for_refresh_SubmitTime(IPmaDataAccess* s, IPmaDataAccess* t) const {
  return add_mib_for_get_property(J::DONE_SUBMIT_TIME, s, t);
}
long CPmdQVCMIPrinterJob::add_mib_for_refresh_InputTray(IPmaDataAccess* s, IPmaDataAccess* t) const {
  return add_mib_for_get_property(J::INPUT_TRAY, s, t);
}
long CPmdQVCMIPrinterJob::add_mib_for_refresh_Nup(IPmaDataAccess* s, IPmaDataAccess* t) const {
  return add_mib_for_get_property(J::NUP, s, t);
}

long CPmdQVCMIPrinterJob::add_property_result_for_refresh_SubmitTime(const IPmaDataAccess*,
                                                                     const IPmaDataAccess* row3049,
                                                                     const IPmaDataAccessListList* walk,
                                                                     Results* results) {
  CGetPropertyResult r;
  r.id = NPmdJob::SUBMIT_TIME;
  // An empty time is set beforehand, so the entry has a value of the right type even when the read
  // fails. The failure itself travels in r.result, while the return value only tells whether the
  // entry could be added.
  r.data = Common::CData::time(NPmdTypes::CTime{});
  const IPmcAsnDatum* value = nullptr;
  r.result = row3049 == nullptr ? NPmdResult::NOT_BOUND : read_value(row3049, walk, J::DONE_SUBMIT_TIME, &value);
  if (r.result == 0 && value != nullptr)
    r.data = Common::CData::time(J::translate_octet_to_CTime(value->get_bytes(), value->get_length()));
  return results->add_tail(&r);
}

// The row holds just a tray number, so the text takes a further GET to the device while the
// results are being built. Each step runs only while rc is 0; the first error therefore skips the
// rest and is reported with an empty text.
long CPmdQVCMIPrinterJob::add_property_result_for_refresh_InputTray(const IPmaDataAccess* row,
                                                                   const IPmaDataAccessListList* walk,
                                                                   Results* results) {
  long tray = 0;
  long rc = read_number(row, walk, J::INPUT_TRAY, &tray);
  // Tray number 0 is taken as no tray, which spares the device a request for a row "1.0".
  if (rc == 0 && tray == 0) rc = NPmdResult::PROPERTY_NOT_SUPPORTED;
  std::string text;
  CPmdDevice* device = get_device();
  if (rc == 0 && device == nullptr) rc = NPmdResult::NOT_BOUND;
  Owned<IPmaDataAccess> request(rc == 0 ? device->create_data_access(nullptr) : nullptr);
  if (rc == 0 && !request) rc = NPmdResult::NO_MEMORY;
  // The tray number becomes the last arc of the row index: tray 3 is looked up at "1.3".
  const std::string at = "1." + std::to_string(tray);
  if (rc == 0) rc = request->add_read(Q::INPUT_DESCRIPTION, at.c_str());
  Owned<IPmaDataAccess> reply;
  if (rc == 0) {
    IPmaDataAccess* raw = nullptr;
    rc = device->get_mib_instance(request.get(), &raw, NPmaAccess::REQUEST_GET);
    reply.reset(raw);
  }
  const IPmcAsnDatum* value = nullptr;
  if (rc == 0) rc = reply_value(reply.get(), Q::INPUT_DESCRIPTION, at.c_str(), &value);
  if (rc == 0 && value != nullptr) text.assign(reinterpret_cast<const char*>(value->get_bytes()), value->get_length());
  return pmdkcmi::add_text_result(results, NPmdJob::INPUT_TRAY, text.data(), static_cast<unsigned long>(text.size()), rc);
}

long CPmdQVCMIPrinterJob::add_property_result_for_refresh_Nup(const IPmaDataAccess* row,
                                                             const IPmaDataAccessListList* walk, Results* results) {
  long pages = 0;
  // On a failed read the entry is still added, with rc as its result.
  long rc = read_number(row, walk, J::NUP, &pages);
  return pmdkcmi::add_number_result(results, NPmdJob::NUP, Common::TYPE_UNSIGNED, pages, rc);
}

// The job managers of a QVCMI printer: the walk of the current jobs, job
// classes from the job type names, the jobs of traps and the character set
// of job texts.
#include "CPmdQVCMIPrinterJob.h"

#include "CPmdAsnOidString.h"
#include "CPmdDevice.h"
#include "CPmdObject.h"
#include "internal.h"
#include "pmmDevShared.h"

#include <cstring>
#include <mutex>
#include <new>
#include <set>
#include <vector>

using namespace pmdkcmi;
namespace J = NPmdKCMIJob;
namespace Q = NPmdQVCMIJob;
using IPmd = IPmdObject;

namespace {

// One row pairs a job type name with a code whose upper 16 bits hold the category flags below.
struct CJobTypeName {
  unsigned long code;
  const char* name;
};
#include "job_types.inc"

// The values are single bits, so one job type can belong to several categories; job_type_class
// decides which of them wins.
enum : unsigned long {
  CATEGORY_COPY = 0x0001, CATEGORY_PRINT = 0x0002, CATEGORY_FAX = 0x0004, CATEGORY_DIRECT_FAX = 0x0008,
  CATEGORY_SCAN = 0x0010, CATEGORY_REPORT = 0x0020,
};

// Cuts at the first dot only: "1.23" gives "1" and "23", and "1.23.4" gives "1" and "23.4".
// Without a dot the whole text is the first part and the second is empty.
void split_instance(const std::string& instance, std::string* first, std::string* second) {
  const std::size_t dot = instance.find('.');
  *first = dot == std::string::npos ? instance : instance.substr(0, dot);
  *second = dot == std::string::npos ? std::string() : instance.substr(dot + 1);
}

// The arcs of an instance text (an arc that is no number ends them).
std::vector<unsigned long> arcs_of(const std::string& text) {
  // Comparing arcs as numbers keeps the order of the table. As plain text "1.10" would sort before
  // "1.9", whereas the arcs {1, 10} come after {1, 9}.
  std::vector<unsigned long> arcs;
  const char* p = text.c_str();
  while (*p != '\0') {
    char* end = nullptr;
    const unsigned long arc = std::strtoul(p, &end, 10);
    // When strtoul consumes nothing, end equals p; without this break the loop would never
    // advance.
    if (end == p) break;
    arcs.push_back(arc);
    p = *end == '.' ? end + 1 : end;
  }
  return arcs;
}

// Jobs are given up through destroy() and lists through release(), so each needs its own deleter
// for unique_ptr.
struct DestroyJob {
  void operator()(IPmdJob* job) const {
    if (job) job->destroy();
  }
};
using OwnedJob = std::unique_ptr<IPmdJob, DestroyJob>;
struct ReleaseJobList {
  void operator()(IPmdJobList* list) const {
    if (list) list->release();
  }
};
using OwnedJobList = std::unique_ptr<IPmdJobList, ReleaseJobList>;

}  // namespace

namespace NPmdQVCMIJob {

// The name must match a table row exactly, including case. The shift drops the lower 16 bits, so a
// code of 0x00020001 would give 0x0002, the print category. Null and unknown names give 0, which
// has no category bit set.
unsigned long job_type_category(const char* name) {
  if (name == nullptr) return 0;
  for (const CJobTypeName& row : kJobTypeNames)
    if (std::strcmp(row.name, name) == 0) return row.code >> 16;
  return 0;
}

IPmdObject::EClassId job_type_class(const char* name) {
  const unsigned long category = job_type_category(name);
  // The order of the tests settles types with several bits: print together with scan (0x0012) is a
  // print job. Reports and direct faxes count as print jobs as well, so the fax test below sees
  // only CATEGORY_FAX.
  if (category & (CATEGORY_PRINT | CATEGORY_REPORT | CATEGORY_DIRECT_FAX)) return IPmd::CLASS_PRINT_JOB;
  if (category & CATEGORY_FAX) return IPmd::CLASS_FAX_JOB;
  if (category & CATEGORY_SCAN) return IPmd::CLASS_SCAN_JOB;
  if (category & CATEGORY_COPY) return IPmd::CLASS_COPY_JOB;
  // Names without a known category end up here, a class that is_valid_classId does not accept.
  return IPmd::CLASS_HOST_SYSTEM_JOB;
}

long job_type_count() { return static_cast<long>(std::size(kJobTypeNames)); }

}  // namespace NPmdQVCMIJob

CPmdQVCMIPrinterJobManager::CPmdQVCMIPrinterJobManager(CPmdDevice* device, const char* printer_index,
                                                       const char* current_prefix, const char* history_prefix,
                                                       unsigned long charset)
    : CPmdKCMIPrinterJobManager(device, printer_index, charset),
      m_current_prefix(current_prefix ? current_prefix : ""),
      m_history_prefix(history_prefix ? history_prefix : "") {}

CPmdQVCMIPrinterJobManager::~CPmdQVCMIPrinterJobManager() = default;

// ------------------------------------------------------------ job classes

bool CPmdQVCMIPrinterJobManager::is_valid_classId(IPmdObject::EClassId class_id) const {
  // Scan, copy and host system jobs are still recognized by get_job_classId, but the walk passes
  // over them and create_job_object_internal turns them down with NOT_SUPPORTED.
  return class_id == IPmd::CLASS_PRINT_JOB || class_id == IPmd::CLASS_FAX_JOB;
}

long CPmdQVCMIPrinterJobManager::get_job_type_mib() const { return Q::TYPE_CODE; }

const IPmaDataAccess* CPmdQVCMIPrinterJobManager::find_data_access_list_with_job_type(
    const IPmaDataAccessListList* walk) const {
  const IPmaDataAccess* column = nullptr;
  // A null walk and a walk without the type column both give null.
  return walk != nullptr && walk->find_list(Q::TYPE_CODE, &column) == 0 ? column : nullptr;
}

IPmdObject::EClassId CPmdQVCMIPrinterJobManager::get_job_classId(const char* name) const {
  return Q::job_type_class(name);
}

// Finds the class in two steps: the type code comes from the row already read, and a GET then
// fetches the name that belongs to the code, which get_job_classId maps to a class. Every call
// that gets past the early checks costs a request to the device. *out is written only on success.
long CPmdQVCMIPrinterJobManager::get_classId_from_data_access(const IPmaDataAccess* row, const char* instance,
                                                              IPmdObject::EClassId* out) const {
  if (out == nullptr || instance == nullptr) return NPmdResult::BAD_ARGUMENT;
  long code = 0;
  long rc = reply_number(row, Q::TYPE_CODE, instance, &code);
  if (rc != 0) return rc;
  // A code of 0 names no job type, so no text is looked up for it.
  if (code == 0) return NPmdResult::REFUSED;
  std::string device_index, rest;
  split_instance(instance, &device_index, &rest);
  // The text row is indexed by device, code and character set. For the job "1.23" with type code 5
  // and character set 7 the index is "1.5.7"; the job index 23 plays no part in it.
  CPmdAsnOidString at(device_index.c_str());
  at.append(static_cast<unsigned long>(code));
  at.append(get_character_set());
  CPmdDevice* device = get_device();
  if (device == nullptr) return NPmdResult::NOT_BOUND;
  Owned<IPmaDataAccess> request(device->create_data_access(&rc));
  if (!request) return rc != 0 ? rc : NPmdResult::NO_MEMORY;
  if ((rc = request->add_read(J::TEXT, at.c_str())) != 0) return rc;
  IPmaDataAccess* raw = nullptr;
  rc = device->get_mib_instance(request.get(), &raw, NPmaAccess::REQUEST_GET);
  // The answer is taken into ownership before rc is tested, so it is freed on the error path too.
  Owned<IPmaDataAccess> reply(raw);
  if (rc != 0) return rc;
  const IPmcAsnDatum* value = nullptr;
  if ((rc = reply_value(reply.get(), J::TEXT, at.c_str(), &value)) != 0) return rc;
  if (value == nullptr || value->get_length() == 0) return NPmdResult::REFUSED;
  // The value is copied by its length because get_job_classId expects a terminated string.
  const std::string name(reinterpret_cast<const char*>(value->get_bytes()), value->get_length());
  *out = get_job_classId(name.c_str());
  return 0;
}

CPmdKCMIPrinterJob* CPmdQVCMIPrinterJobManager::create_KCMI_job_object(CPmdDevice* device, const char* instance_id,
                                                                       const std::string& first_part,
                                                                       const std::string& second_part,
                                                                       unsigned long charset,
                                                                       IPmdObject::EClassId class_id,
                                                                       NPmdJob::EStatus status) const {
  // Both prefixes go along besides first_part, since the job needs them to switch tables later.
  // Null means that memory ran out.
  return new (std::nothrow) CPmdQVCMIPrinterJob(device, instance_id, first_part, second_part, m_current_prefix,
                                                m_history_prefix, charset, class_id, status);
}

// ------------------------------------------------------------ the walk of the current jobs

long CPmdQVCMIPrinterJobManager::create_job_in_QVCMI(const IPmaDataAccess* row, const std::string& previous,
                                                     CPmdKCMIPrinterJob** job, bool* more) const {
  *job = nullptr;
  *more = false;
  // Handles one GET-NEXT answer of the walk. A null *job, false *more and result 0 mean a normal
  // end. A job with true *more means go on, even when the result is NOT_SUPPORTED, because the
  // walk still needs that job as its next starting point.
  if (row == nullptr || row->get_count() < 1) return NPmdResult::NOT_BOUND;
  // An answer past the state column (or none) ends the walk.
  long mib = 0, status = 0;
  if (row->get_mib_id(0, &mib) != 0 || mib != J::STATE ||
      (row->get_error_status(0, &status) == 0 && status != 0))
    return 0;
  const char* found = nullptr;
  if (row->get_instance(0, &found) != 0 || found == nullptr || *found == '\0') return NPmdResult::REFUSED;
  // The instance is copied into a string of its own and used for all later lookups in this row.
  const std::string instance(found);
  // A device that answers the same job again, or an earlier one, would
  // keep the walk going for ever.
  if (!previous.empty() && !(arcs_of(previous) < arcs_of(instance))) return NPmdResult::NOT_BOUND;
  long state = 0;
  long rc = reply_number(row, J::STATE, instance.c_str(), &state);
  if (rc != 0) return rc;
  std::string prefix, index;
  // The prefix tells which table the row belongs to; it is tested before the class lookup, so a
  // history row costs no request for its type name.
  split_instance(instance, &prefix, &index);
  // The history table follows the current one: the current jobs are done.
  if (prefix == m_history_prefix) return 0;
  IPmd::EClassId class_id = IPmd::CLASS_NONE;
  if ((rc = get_classId_from_data_access(row, instance.c_str(), &class_id)) != 0) return rc;
  // Values outside 1 to STATUS_COMPLETED, 0 for instance, become STATUS_UNKNOWN before the cast to
  // the enum.
  if (state < 1 || state > NPmdJob::STATUS_COMPLETED) state = NPmdJob::STATUS_UNKNOWN;
  *job = create_KCMI_job_object(get_device(), instance.c_str(), prefix, index, get_character_set(), class_id,
                                static_cast<NPmdJob::EStatus>(state));
  if (*job == nullptr) return NPmdResult::NO_MEMORY;
  *more = true;
  // The job is handed out in either case and belongs to the caller; the result only says whether
  // it should be listed.
  return is_valid_classId(class_id) ? 0 : NPmdResult::NOT_SUPPORTED;
}

// Handles the current jobs itself and leaves any call that wants completed jobs to the base class.
// It first walks the table with GET-NEXT to find the jobs, then reads the wanted properties of all
// of them in one GET. *current is set only after every step has succeeded; until then the smart
// pointers free everything on an early return.
long CPmdQVCMIPrinterJobManager::create_job_list_internal(IPmdJob* job, IPmcPtrList<unsigned long>* ids,
                                                          IPmdJobList** current, IPmdJobList** completed) {
  if (current == nullptr || completed != nullptr)
    return CPmdKCMIPrinterJobManager::create_job_list(job, ids, current, completed);
  CPmdDevice* device = get_device();
  if (device == nullptr) return NPmdResult::NOT_BOUND;
  Owned<IPmaDataAccess> access(device->create_data_access(nullptr));
  if (!access) return NPmdResult::NO_MEMORY;

  // The template: the job whose row the next GET-NEXT starts after.
  OwnedJob owned_template;
  CPmdKCMIPrinterJob* model = nullptr;
  if (job != nullptr) {
    IPmdJob* copy = nullptr;
    // A copy is used because the walk replaces and destroys its template, which must not happen to
    // the caller's job.
    if (job->clone(&copy) != 0 || copy == nullptr) return NPmdResult::NO_MEMORY;
    owned_template.reset(copy);
    model = dynamic_cast<CPmdKCMIPrinterJob*>(copy);
    // The copy is already owned at this point, so a job of a foreign type is destroyed on return.
    if (model == nullptr) return NPmdResult::BAD_ARGUMENT;
  } else {
    // With empty index parts the first GET-NEXT has no job to start after and so begins at the
    // front of the table.
    model = create_KCMI_job_object(device, "", "", "", get_character_set(), IPmd::CLASS_PRINT_JOB,
                                   NPmdJob::STATUS_OTHER);
    if (model == nullptr) return NPmdResult::NO_MEMORY;
    owned_template.reset(model);
  }
  OwnedJobList list(create_KCMI_printer_job_list(device));
  if (!list) return NPmdResult::NO_MEMORY;

  long rc = 0;
  bool more = true;
  while (more) {
    // The same access object serves every round; without clearing it, the columns of earlier jobs
    // would be requested again.
    access->clear();
    if ((rc = model->convert_property_to_mib_for_manager(nullptr, access.get())) != 0) break;
    IPmaDataAccess* raw = nullptr;
    rc = device->get_mib_instance(access.get(), &raw, NPmaAccess::REQUEST_GET_NEXT);
    Owned<IPmaDataAccess> reply(raw);
    if (rc != 0) break;
    CPmdKCMIPrinterJob* next = nullptr;
    // An empty previous instance turns off the order check for the first answer, since there is no
    // job yet to compare with. Later on, after "1.23", an answer "1.24" is accepted and a second
    // "1.23" stops the walk with NOT_BOUND.
    rc = create_job_in_QVCMI(reply.get(), model->get_second_part().empty() ? "" : model->get_instanceId(), &next,
                             &more);
    // The old template is destroyed only if it is still owned here, which holds for the starting
    // template and for skipped jobs. The new job is owned at once, so it is freed if adding it to
    // the list fails.
    if (next != nullptr) {
      // The template the walk goes on from; one already listed stays in
      // its list.
      if (owned_template.get() != nullptr) owned_template.reset();
      model = next;
      owned_template.reset(next);
    }
    if (rc == NPmdResult::NOT_SUPPORTED) {
      // The skipped job stays as the template, so the next GET-NEXT starts after it. It is
      // destroyed when a later job takes its place or when the call ends.
      rc = 0;  // a job of a class this manager does not list
      continue;
    }
    if (rc != 0) break;
    if (more) {
      if ((rc = list->add_tail(next)) != 0) break;
      // Ownership passes to the list, but model still points to the job and is used for the next
      // request. That works because the list outlives the loop.
      owned_template.release();  // the list owns it now
    }
  }
  // Leaving here releases the list with all jobs found so far; no partial list is handed out.
  if (rc != 0) return rc;

  // The listed properties of all jobs in one GET.
  if (ids == nullptr || ids->get_count() == 0) return NPmdResult::BAD_ARGUMENT;
  // Repeated ids are dropped, keeping the order of their first appearance: 5, 7, 5 becomes 5, 7.
  // Otherwise the same column would be asked for twice per job.
  Owned<IPmcPtrList<unsigned long>> unique(pmd_create_property_id_list());
  if (!unique) return NPmdResult::NO_MEMORY;
  {
    std::set<unsigned long> seen;
    CPmdListWalker<unsigned long> walk(ids);
    if ((rc = walk.result()) != 0) return rc;
    while (unsigned long* id = walk.next())
      if (seen.insert(*id).second && (rc = unique->add_tail(id)) != 0) return rc;
  }
  // These pointers are only borrowed; the jobs remain the property of the list.
  std::vector<CPmdKCMIPrinterJob*> jobs;
  // The lambda collects the jobs first, so its walker is gone before the loop body runs. The
  // returned vector lives until the loop ends.
  for (IPmdJob* listed : [&] {
         std::vector<IPmdJob*> all;
         CPmdListWalker<IPmdJob> walk(list.get());
         while (IPmdJob* j = walk.next()) all.push_back(j);
         return all;
       }())
    if (auto* kcmi = dynamic_cast<CPmdKCMIPrinterJob*>(listed)) jobs.push_back(kcmi);
  access->clear();
  for (CPmdKCMIPrinterJob* listed : jobs)
    if ((rc = listed->convert_property_to_mib_for_get(unique.get(), access.get(), nullptr)) != 0) return rc;
  Owned<IPmaDataAccess> reply;
  // With no jobs, or no property that needs the device, nothing is sent and reply stays null,
  // which set_property_for_refresh accepts.
  if (access->get_count() > 0) {
    IPmaDataAccess* raw = nullptr;
    rc = device->get_mib_instance(access.get(), &raw, NPmaAccess::REQUEST_GET);
    reply.reset(raw);
    if (rc != 0) return rc;
  }
  // The list is still this call's own: no other thread reads it yet.
  for (CPmdKCMIPrinterJob* listed : jobs)
    if ((rc = listed->set_property_for_refresh(unique.get(), reply.get())) != 0) return rc;
  *current = list.release();
  return 0;
}

// Splits a request for both kinds of jobs into one call per table. The job is cloned because
// set_active changes it, and the caller's job has to keep its own table. Without a job there is no
// table to switch, so the request is passed on as it is.
long CPmdQVCMIPrinterJobManager::create_job_list(IPmdJob* job, IPmcPtrList<unsigned long>* ids,
                                                 IPmdJobList** current, IPmdJobList** completed) {
  if (current == nullptr && completed == nullptr) return NPmdResult::BAD_ARGUMENT;
  if (job == nullptr) return create_job_list_internal(nullptr, ids, current, completed);
  IPmdJob* raw = nullptr;
  long rc = job->clone(&raw);
  if (rc != 0) return rc;
  OwnedJob copy(raw);
  auto* qv = dynamic_cast<CPmdQVCMIPrinterJob*>(raw);
  // set_active exists on this job type, so a clone of another type cannot be used; copy destroys
  // it on return.
  if (qv == nullptr) return NPmdResult::BAD_ARGUMENT;
  IPmdJobList* now = nullptr;
  IPmdJobList* done = nullptr;
  if (current != nullptr) {
    // Whichever table the given job was in, each list is read with the prefix that belongs to it.
    qv->set_active(true);
    rc = create_job_list_internal(qv, ids, &now, nullptr);
  }
  if (rc == 0 && completed != nullptr) {
    qv->set_active(false);
    rc = create_job_list_internal(qv, ids, nullptr, &done);
  }
  // Both results stay in local variables until here. If the completed jobs fail after the current
  // ones succeeded, the finished list is released and neither output is written.
  if (rc != 0) {
    if (now) now->release();
    if (done) done->release();
    return rc;
  }
  if (current) *current = now;
  if (completed) *completed = done;
  return 0;
}

// ------------------------------------------------------------ jobs of traps

IPmdJob* CPmdQVCMIPrinterJobManager::create_job_object_internal(const IPmaDataAccess* trap, long* result) {
  long ignored = 0;
  // A caller may pass no result pointer; the reference then binds to a local, so the code below
  // can set rc without checking.
  long& rc = result ? *result : ignored;
  rc = 0;
  if (trap == nullptr) {
    rc = NPmdResult::BAD_ARGUMENT;
    return nullptr;
  }
  const IPmcAsnDatum* value = nullptr;
  // The trap carries the instance of the job as text, such as "1.23", which is the same form the
  // table rows use.
  if ((rc = reply_value(trap, J::TRAP_JOB_INSTANCE, nullptr, &value)) != 0) return nullptr;
  if (value == nullptr || value->get_length() == 0) {
    rc = NPmdResult::REFUSED;
    return nullptr;
  }
  const std::string instance(reinterpret_cast<const char*>(value->get_bytes()), value->get_length());
  std::string prefix, index;
  split_instance(instance, &prefix, &index);
  CPmdDevice* device = get_device();
  if (device == nullptr) {
    rc = NPmdResult::NOT_BOUND;
    return nullptr;
  }
  Owned<IPmaDataAccess> request(device->create_data_access(nullptr));
  if (!request) {
    rc = NPmdResult::NO_MEMORY;
    return nullptr;
  }
  // The trap is used only for the instance, so the type code is read from the device first.
  // get_classId_from_data_access then sends a second GET for the name, which makes two requests
  // per trap.
  if ((rc = request->add_read(Q::TYPE_CODE, instance.c_str())) != 0) return nullptr;
  IPmaDataAccess* raw = nullptr;
  rc = device->get_mib_instance(request.get(), &raw, NPmaAccess::REQUEST_GET);
  Owned<IPmaDataAccess> reply(raw);
  if (rc != 0) return nullptr;
  IPmd::EClassId class_id = IPmd::CLASS_NONE;
  if ((rc = get_classId_from_data_access(reply.get(), instance.c_str(), &class_id)) != 0) return nullptr;
  if (!is_valid_classId(class_id)) {
    rc = NPmdResult::NOT_SUPPORTED;
    return nullptr;
  }
  // No state was read, hence STATUS_OTHER. The job belongs to the caller; a null return comes with
  // the reason in rc.
  CPmdKCMIPrinterJob* job = create_KCMI_job_object(device, instance.c_str(), prefix, index, get_character_set(),
                                                   class_id, NPmdJob::STATUS_OTHER);
  if (job == nullptr) rc = NPmdResult::NO_MEMORY;
  return job;
}

// ------------------------------------------------------------ character set of the texts

CPmdQVCMIMultiCharSetPrinterJobManager::CPmdQVCMIMultiCharSetPrinterJobManager(CPmdDevice* device,
                                                                               const char* printer_index,
                                                                               const char* current_prefix,
                                                                               const char* history_prefix)
    : CPmdQVCMIPrinterJobManager(device, printer_index, current_prefix, history_prefix, Q::DEFAULT_CHARSET) {}

CPmdQVCMIMultiCharSetPrinterJobManager::~CPmdQVCMIMultiCharSetPrinterJobManager() = default;

// Takes two requests: the first finds the current localization of the device, the second the
// character set of that localization. Only a complete answer is cached. After any failure the
// default is returned and the next call asks again, so a device that was unreachable for a while
// is not stuck with the default.
unsigned long CPmdQVCMIMultiCharSetPrinterJobManager::get_character_set() const {
  // The lock is held during the requests too. Threads that arrive meanwhile wait and then find the
  // cached value instead of asking the device again.
  std::lock_guard<CPmcCriticalSection> g(m_cs);
  if (m_cached) return m_charset;
  CPmdDevice* device = get_device();
  if (device == nullptr) return Q::DEFAULT_CHARSET;
  Owned<IPmaDataAccess> access(device->create_data_access(nullptr));
  // No instance is given, because the row index is not known yet; GET-NEXT delivers the first row
  // and its index with it.
  if (!access || access->add_read(Q::CURRENT_LOCALIZATION, nullptr) != 0) return Q::DEFAULT_CHARSET;
  IPmaDataAccess* raw = nullptr;
  long rc = device->get_mib_instance(access.get(), &raw, NPmaAccess::REQUEST_GET_NEXT);
  Owned<IPmaDataAccess> reply(raw);
  long mib = 0, status = 0;
  const char* at = nullptr;
  // GET-NEXT can run past the end of a column and answer with another one, so the column is
  // checked before the value is used.
  if (rc != 0 || reply->get_count() < 1 || reply->get_mib_id(0, &mib) != 0 || mib != Q::CURRENT_LOCALIZATION ||
      (reply->get_error_status(0, &status) == 0 && status != 0) || reply->get_instance(0, &at) != 0 ||
      at == nullptr)
    return Q::DEFAULT_CHARSET;
  const std::string localization_at(at);
  long localization = 0;
  if (reply_number(reply.get(), Q::CURRENT_LOCALIZATION, localization_at.c_str(), &localization) != 0)
    return Q::DEFAULT_CHARSET;
  // The localization number is appended to the index of the row it was found in: row "1" with
  // localization 2 leads to "1.2".
  CPmdAsnOidString charset_at(localization_at.c_str());
  charset_at.append(static_cast<unsigned long>(localization));
  long charset = 0;
  if (read_numbers_now(device, {{Q::LOCALIZATION_CHARSET, charset_at.c_str()}}, &charset) != 0)
    return Q::DEFAULT_CHARSET;
  m_charset = static_cast<unsigned long>(charset);
  m_cached = true;
  return m_charset;
}

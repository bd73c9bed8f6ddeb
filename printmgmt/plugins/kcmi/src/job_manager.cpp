// The job manager of a KCMI printer: job lists from one walk of the job
// tables and one GET of the texts, the job a trap names and the job of a
// job client id.
#include "CPmdDevice.h"
#include "CPmdJobList.h"
#include "CPmdKCMIPrinterJob.h"
#include "CPmdObject.h"
#include "internal.h"
#include "pmmDevShared.h"

#include <cstring>
#include <new>
#include <set>
#include <vector>

using namespace pmdkcmi;
namespace J = NPmdKCMIJob;
using IPmd = IPmdObject;

namespace {

// The reply of a GET of one job's row, answered as a walk whose columns
// hold that row alone (a walk from a row's own instance would start after
// it).
class CReplyAsWalk final : public IPmaDataAccessListList {
 public:
  // The reply is borrowed and has to outlive this object, which only passes the pointer on.
  explicit CReplyAsWalk(const IPmaDataAccess* reply) : m_reply(reply) {}
  ~CReplyAsWalk() override = default;
  // Does nothing because create_job_list keeps this object on its stack and the reply has an owner
  // of its own.
  void release() override {}
  long get_count() const override { return 1; }
  long get_list(long index, const IPmaDataAccess** out) const override {
    if (out == nullptr || index != 0) return NPmdResult::BAD_ARGUMENT;
    *out = m_reply;
    return 0;
  }
  // A column counts as present if at least one entry of the reply carries its id. What comes back
  // is the whole reply, with the row's other columns in it, so a reader has to check the id of
  // each entry, as the state loop of the list builder does.
  long find_list(long mib_id, const IPmaDataAccess** out) const override {
    if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
    for (long i = 0; i < m_reply->get_count(); ++i) {
      long id = 0;
      if (m_reply->get_mib_id(i, &id) == 0 && id == mib_id) {
        *out = m_reply;
        return 0;
      }
    }
    return NPmdResult::NOT_BOUND;
  }

 private:
  const IPmaDataAccess* m_reply;
};

// Cuts at the first dot only: "12.5.6" gives "12" and "5.6", while "12" gives "12" and an empty
// second part. create_job_list takes an empty second part as the sign that a job does not name a
// full row.
void split_instance(const std::string& instance, std::string* first, std::string* second) {
  const std::size_t dot = instance.find('.');
  *first = dot == std::string::npos ? instance : instance.substr(0, dot);
  *second = dot == std::string::npos ? std::string() : instance.substr(dot + 1);
}

// Lists are given back through release(), not delete, so the smart pointer needs this deleter.
struct DestroyJobList {
  void operator()(IPmdJobList* list) const {
    if (list) list->release();
  }
};
using OwnedJobList = std::unique_ptr<IPmdJobList, DestroyJobList>;

// The jobs of CURRENT then COMPLETED (either may be null), in order.
std::vector<CPmdKCMIPrinterJob*> jobs_of(IPmdJobList* current, IPmdJobList* completed) {
  // The pointers are borrowed from the lists and hold only as long as the lists do.
  std::vector<CPmdKCMIPrinterJob*> jobs;
  for (IPmdJobList* list : {current, completed}) {
    if (list == nullptr) continue;
    CPmdListWalker<IPmdJob> walk(list);
    while (IPmdJob* job = walk.next())
      if (auto* kcmi = dynamic_cast<CPmdKCMIPrinterJob*>(job)) jobs.push_back(kcmi);
  }
  return jobs;
}

}  // namespace

CPmdKCMIPrinterJobManager::CPmdKCMIPrinterJobManager(CPmdDevice* device, const char* printer_index,
                                                     unsigned long charset)
    : m_device(device), m_printer_index(printer_index ? printer_index : ""), m_charset(charset) {}

CPmdKCMIPrinterJobManager::~CPmdKCMIPrinterJobManager() = default;

long CPmdKCMIPrinterJobManager::query_interface(const char* iid, const void** out) const {
  void* p = nullptr;
  // The work goes through a local pointer, so the caller's *out keeps its old value when the
  // interface is unknown.
  long rc = const_cast<CPmdKCMIPrinterJobManager*>(this)->query_interface(iid, &p);
  if (rc == 0) *out = p;
  return rc;
}

long CPmdKCMIPrinterJobManager::query_interface(const char* iid, void** out) {
  if (iid == nullptr || out == nullptr) return NPmdResult::BAD_ARGUMENT;
  // Each cast selects one base of this object, and the address may differ from base to base. Since
  // void* drops the type, a caller must cast back to exactly the interface it asked for; ROOT
  // yields the same pointer as JOB_MANAGER.
  if (std::strcmp(iid, NPmdInterfaceId::ROOT) == 0 || std::strcmp(iid, NPmdInterfaceId::JOB_MANAGER) == 0) {
    *out = static_cast<IPmdJobManagerInternal*>(this);
  } else if (std::strcmp(iid, NPmdInterfaceId::JOB_CREATOR_WITH_JCID) == 0) {
    *out = static_cast<IPmdJobCreatorWithJCID*>(this);
  } else if (std::strcmp(iid, NPmdInterfaceId::JOB_CLIENT_ID_INFORMATION) == 0) {
    *out = static_cast<IPmdJobClientIdInformation*>(this);
  } else {
    return NPmdResult::UNKNOWN_INTERFACE;
  }
  return 0;
}

long CPmdKCMIPrinterJobManager::create_interface(const char* iid, void** out) const {
  if (iid == nullptr || out == nullptr) return NPmdResult::BAD_ARGUMENT;
  return NPmdResult::UNKNOWN_INTERFACE;
}

// ------------------------------------------------------------ job classes

IPmdObject::EClassId CPmdKCMIPrinterJobManager::class_of_job_type(const std::string& type) {
  // The match is on the complete text of the type's object id. Two ids stand for print jobs, and a
  // type not listed here becomes a host system job, which is_valid_classId then turns away.
  if (type == "1.3.6.1.4.1.253.8.58.2.8" || type == "1.3.6.1.4.1.253.8.58.2.12") return IPmd::CLASS_PRINT_JOB;
  if (type == "1.3.6.1.4.1.253.8.58.2.9") return IPmd::CLASS_FAX_JOB;
  if (type == "1.3.6.1.4.1.253.8.58.2.1") return IPmd::CLASS_SCAN_JOB;
  if (type == "1.3.6.1.4.1.253.8.58.2.2") return IPmd::CLASS_COPY_JOB;
  return IPmd::CLASS_HOST_SYSTEM_JOB;
}

// The list builder finds a job's type row by this id, and get_classId_from_data_access then reads
// it by J::TYPE, so the two must stay the same.
long CPmdKCMIPrinterJobManager::get_job_type_mib() const { return J::TYPE; }

// This is the filter for both job lists and trap jobs: fax, scan, copy and host system types are
// recognised but do not become job objects here.
bool CPmdKCMIPrinterJobManager::is_valid_classId(IPmdObject::EClassId class_id) const {
  return class_id == IPmd::CLASS_PRINT_JOB;
}

// An empty type value is a success that leaves *out untouched. Callers therefore set it to
// CLASS_NONE beforehand, which is_valid_classId rejects.
long CPmdKCMIPrinterJobManager::get_classId_from_data_access(const IPmaDataAccess* row, const char* instance,
                                                             IPmdObject::EClassId* out) const {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  const IPmcAsnDatum* value = nullptr;
  long rc = reply_value(row, J::TYPE, instance, &value);
  if (rc != 0) return rc;
  if (value == nullptr || value->get_length() == 0) return 0;
  *out = class_of_job_type(std::string(reinterpret_cast<const char*>(value->get_bytes()), value->get_length()));
  return 0;
}

// Gives null both for a missing walk and for a missing type column, so the caller has one case to
// test.
const IPmaDataAccess* CPmdKCMIPrinterJobManager::find_data_access_list_with_job_type(
    const IPmaDataAccessListList* walk) const {
  const IPmaDataAccess* column = nullptr;
  return walk != nullptr && walk->find_list(J::TYPE, &column) == 0 ? column : nullptr;
}

IPmdJobList* CPmdKCMIPrinterJobManager::create_KCMI_printer_job_list(CPmdDevice* device) const {
  return new (std::nothrow) CPmdPrinterJobList(device);
}

// Allocation does not throw; callers must test for null and report NO_MEMORY themselves.
CPmdKCMIPrinterJob* CPmdKCMIPrinterJobManager::create_KCMI_job_object(CPmdDevice* device, const char* instance_id,
                                                                      const std::string& first_part,
                                                                      const std::string& second_part,
                                                                      unsigned long charset,
                                                                      IPmdObject::EClassId class_id,
                                                                      NPmdJob::EStatus status) const {
  return new (std::nothrow) CPmdKCMIPrinterJob(device, instance_id, first_part, second_part, charset, class_id, status);
}

// ------------------------------------------------------------ job lists

long CPmdKCMIPrinterJobManager::create_job_list(IPmdJob* job, IPmcPtrList<unsigned long>* ids, IPmdJobList** current,
                                                IPmdJobList** completed) {
  // The output pointers decide what is collected: both set gives MASK_BOTH, one alone gives its
  // own mask, and none is an error because there would be nothing to return.
  long mask = 0;
  if (current != nullptr) mask = completed != nullptr ? MASK_BOTH : MASK_CURRENT;
  else if (completed != nullptr) mask = MASK_COMPLETED;
  else return NPmdResult::BAD_ARGUMENT;
  if (m_device == nullptr) return NPmdResult::NOT_BOUND;

  Owned<IPmaDataAccess> request(m_device->create_data_access(nullptr));
  if (!request) return NPmdResult::NO_MEMORY;
  CPmdKCMIPrinterJob* given = nullptr;
  // Only this plugin's own job class can translate property ids to MIB objects, so a job of
  // another class is refused.
  if (job != nullptr && (given = dynamic_cast<CPmdKCMIPrinterJob*>(job)) == nullptr) return NPmdResult::BAD_ARGUMENT;
  // Without a given job, a throwaway one with an empty instance stands in, just to translate the
  // property ids into the request. It does not enter a list.
  CPmdKCMIPrinterJob* temporary = nullptr;
  if (given == nullptr) {
    temporary = create_KCMI_job_object(m_device, "", "", "", get_character_set(), IPmd::CLASS_PRINT_JOB,
                                       NPmdJob::STATUS_OTHER);
    if (temporary == nullptr) return NPmdResult::NO_MEMORY;
  }
  const CPmdKCMIPrinterJob* model = given ? given : temporary;

  // Each asked id once, in the order of its first appearance.
  Owned<IPmcPtrList<unsigned long>> unique(ids ? pmd_create_property_id_list() : nullptr);
  // A null id list is an error, yet the code does not return at once: the steps below are skipped
  // by rc until the temporary job has been destroyed.
  long rc = unique ? 0 : NPmdResult::BAD_ARGUMENT;
  if (rc == 0) {
    // The set only remembers what was seen, and the list keeps the order: ids 5, 3, 5 become 5, 3.
    std::set<unsigned long> seen;
    CPmdListWalker<unsigned long> walk(ids);
    rc = walk.result();
    while (rc == 0) {
      unsigned long* id = walk.next();
      if (id == nullptr) break;
      if (seen.insert(*id).second) rc = unique->add_tail(id);
    }
  }
  if (rc == 0) rc = model->convert_property_to_mib_for_manager(unique.get(), request.get());
  // A given job with a second part names one full row, so a GET of that row is enough; in the
  // other cases the tables are walked.
  const bool one_row = given != nullptr && !given->get_second_part().empty();
  // Must come after the conversion, since model may point at this object, and before the return on
  // error, which would otherwise leak it.
  if (temporary) temporary->destroy();
  if (rc != 0) return rc;

  IPmaDataAccessListList* walk_raw = nullptr;
  IPmaDataAccess* get_raw = nullptr;
  if (one_row) rc = m_device->get_mib_instance(request.get(), &get_raw, NPmaAccess::REQUEST_GET);
  else rc = m_device->get_mib_instance_list(request.get(), &walk_raw);
  // Both raw results get their owners before rc is tested, so a reply handed out along with an
  // error is still released.
  Owned<IPmaDataAccessListList> walk(walk_raw);
  Owned<IPmaDataAccess> row_reply(get_raw);
  if (rc != 0) return rc;
  // For a table walk this wraps a null reply, which does no harm because the next line then picks
  // the real walk. It must stay below row_reply, whose object it borrows.
  CReplyAsWalk row_walk(row_reply.get());
  const IPmaDataAccessListList* reply = one_row ? static_cast<const IPmaDataAccessListList*>(&row_walk) : walk.get();

  // Locals take the lists first, so the caller's pointers are not changed when the build fails.
  IPmdJobList* now = nullptr;
  IPmdJobList* done = nullptr;
  rc = create_job_list_from_data_access_list(mask, unique.get(), reply, current ? &now : nullptr,
                                             completed ? &done : nullptr);
  if (rc != 0) return rc;
  if (current) *current = now;
  if (completed) *completed = done;
  return 0;
}

// Builds the lists in two stages. The state column decides which jobs exist and which list each
// goes to; then the jobs queue the texts they need, one GET fetches these, and the jobs fill in
// their properties from walk and texts. The walk has to stay alive throughout. An output pointer
// is required for each list the mask selects.
long CPmdKCMIPrinterJobManager::create_job_list_from_data_access_list(long mask, IPmcPtrList<unsigned long>* ids,
                                                                      const IPmaDataAccessListList* walk,
                                                                      IPmdJobList** current,
                                                                      IPmdJobList** completed) {
  if (walk == nullptr || (mask != MASK_COMPLETED && current == nullptr) ||
      (mask != MASK_CURRENT && completed == nullptr))
    return NPmdResult::BAD_ARGUMENT;
  OwnedJobList now(mask != MASK_COMPLETED ? create_KCMI_printer_job_list(m_device) : nullptr);
  OwnedJobList done(mask != MASK_CURRENT ? create_KCMI_printer_job_list(m_device) : nullptr);
  if ((mask != MASK_COMPLETED && !now) || (mask != MASK_CURRENT && !done)) return NPmdResult::NO_MEMORY;

  const IPmaDataAccess* states = nullptr;
  // A walk without a state column is not an error: the loop is skipped and the result is empty
  // lists.
  if (walk->find_list(J::STATE, &states) != 0) states = nullptr;
  const IPmaDataAccess* types = find_data_access_list_with_job_type(walk);
  // State rows without a type column cannot be classified. This return also guarantees that types
  // is not null inside the loop.
  if (states != nullptr && states->get_count() > 0 && types == nullptr) return NPmdResult::NOT_BOUND;

  for (long i = 0; states != nullptr && i < states->get_count(); ++i) {
    long mib = 0, status = 0;
    // Only the state column's rows that carry a value are jobs.
    if (states->get_mib_id(i, &mib) != 0 || mib != J::STATE) continue;
    if (states->get_error_status(i, &status) == 0 && status != 0) continue;
    const IPmcAsnDatum* value = nullptr;
    long rc = states->get_value(i, &value);
    long long state = 0;
    if (rc == 0) rc = value->get_number(&state);
    if (rc != 0) return rc;
    const char* at = nullptr;
    // A row without an instance cannot be tied to a job, so the whole build stops instead of
    // passing over it.
    if (states->get_instance(i, &at) != 0 || at == nullptr || *at == '\0') return NPmdResult::REFUSED;
    // Completed jobs belong to one list and jobs in every other state to the other. Dropping the
    // unwanted side here also ensures that the target chosen further down is a list that was
    // created.
    if (mask == MASK_CURRENT && state == NPmdJob::STATUS_COMPLETED) continue;
    if (mask == MASK_COMPLETED && state != NPmdJob::STATUS_COMPLETED) continue;
    // The type of this job's own row: a job whose type row is missing is
    // passed over rather than paired with another job's type.
    const IPmcAsnDatum* type = nullptr;
    if (types->find_value(get_job_type_mib(), at, &type) != 0) continue;
    // Stays CLASS_NONE if the type row is empty, and the job is then skipped.
    IPmd::EClassId class_id = IPmd::CLASS_NONE;
    rc = get_classId_from_data_access(types, at, &class_id);
    if (rc != 0) return rc;
    if (!is_valid_classId(class_id)) continue;
    std::string first, second;
    split_instance(at, &first, &second);
    // Keeps the cast to EStatus within the known range: a state below 1 or above STATUS_COMPLETED
    // is stored as STATUS_UNKNOWN.
    if (state < 1 || state > NPmdJob::STATUS_COMPLETED) state = NPmdJob::STATUS_UNKNOWN;
    CPmdKCMIPrinterJob* job = create_KCMI_job_object(m_device, at, first, second, get_character_set(), class_id,
                                                     static_cast<NPmdJob::EStatus>(state));
    if (job == nullptr) return NPmdResult::NO_MEMORY;
    IPmdJobList* target = state == NPmdJob::STATUS_COMPLETED ? done.get() : now.get();
    rc = target->add_tail(job);
    // The job passes to the list only when add_tail succeeds; until then it must be destroyed
    // here.
    if (rc != 0) {
      job->destroy();
      return rc;
    }
  }

  // All texts of all jobs in one GET, each text once.
  const std::vector<CPmdKCMIPrinterJob*> jobs = jobs_of(now.get(), done.get());
  Owned<IPmaDataAccess> texts(m_device->create_data_access(nullptr));
  if (!texts) return NPmdResult::NO_MEMORY;
  // First stage: each job adds the text reads it needs to the shared request, so the number of
  // GETs does not grow with the number of jobs.
  for (CPmdKCMIPrinterJob* job : jobs) {
    long rc = job->set_property_for_refresh_first(ids, nullptr, walk, texts.get());
    if (rc != 0) return rc;
  }
  Owned<IPmaDataAccess> text_reply;
  // With no text queued no GET is sent, and the second stage receives a null text reply.
  if (texts->get_count() > 0) {
    Owned<IPmaDataAccess> once(m_device->create_data_access(nullptr));
    if (!once) return NPmdResult::NO_MEMORY;
    // Jobs may refer to the same text. Queued instances 7, 9, 7 go into the request as 7, 9, each
    // read from J::TEXT.
    std::set<std::string> queued;
    for (long i = 0; i < texts->get_count(); ++i) {
      const char* at = nullptr;
      long rc = texts->get_instance(i, &at);
      if (rc == 0 && queued.insert(at ? at : "").second) rc = once->add_read(J::TEXT, at);
      if (rc != 0) return rc;
    }
    IPmaDataAccess* raw = nullptr;
    long rc = m_device->get_mib_instance(once.get(), &raw, NPmaAccess::REQUEST_GET);
    text_reply.reset(raw);
    if (rc != 0) return rc;
  }
  // Second stage, possible only now that the texts are there. It uses the same jobs, ids and walk
  // as the first.
  for (CPmdKCMIPrinterJob* job : jobs) {
    long rc = job->set_property_for_refresh_second(ids, nullptr, walk, text_reply.get());
    if (rc != 0) return rc;
  }
  // Ownership moves to the caller only after every step has succeeded; on an earlier return the
  // smart pointers release both lists.
  if (current) *current = now.release();
  if (completed) *completed = done.release();
  return 0;
}

// ------------------------------------------------------------ single jobs

IPmdJob* CPmdKCMIPrinterJobManager::create_job_object_internal(const IPmaDataAccess* trap, long* result) {
  long ignored = 0;
  // The result pointer is optional; the reference lets the rest of the method write rc without
  // testing for null each time.
  long& rc = result ? *result : ignored;
  rc = 0;
  if (trap == nullptr) {
    rc = NPmdResult::BAD_ARGUMENT;
    return nullptr;
  }
  const IPmcAsnDatum* value = nullptr;
  if ((rc = reply_value(trap, J::TRAP_JOB_INSTANCE, nullptr, &value)) != 0) return nullptr;
  if (value == nullptr || value->get_length() == 0) {
    rc = NPmdResult::REFUSED;
    return nullptr;
  }
  // The value is bytes with a length, not a terminated string, so the length must be passed along.
  const std::string instance(reinterpret_cast<const char*>(value->get_bytes()), value->get_length());
  std::string first, second;
  split_instance(instance, &first, &second);
  if (m_device == nullptr) {
    rc = NPmdResult::NOT_BOUND;
    return nullptr;
  }
  Owned<IPmaDataAccess> request(m_device->create_data_access(nullptr));
  if (!request) {
    rc = NPmdResult::NO_MEMORY;
    return nullptr;
  }
  // The job's type is read from the device under the instance the trap names, because the class
  // must be known before a job object may be made.
  if ((rc = request->add_read(J::TYPE, instance.c_str())) != 0) return nullptr;
  IPmaDataAccess* raw = nullptr;
  rc = m_device->get_mib_instance(request.get(), &raw, NPmaAccess::REQUEST_GET);
  Owned<IPmaDataAccess> reply(raw);
  if (rc != 0) return nullptr;
  IPmd::EClassId class_id = IPmd::CLASS_NONE;
  if ((rc = get_classId_from_data_access(reply.get(), instance.c_str(), &class_id)) != 0) return nullptr;
  // An empty type value also ends here, as class_id is then still CLASS_NONE.
  if (!is_valid_classId(class_id)) {
    rc = NPmdResult::NOT_SUPPORTED;
    return nullptr;
  }
  // No state was read for this job, hence STATUS_OTHER.
  CPmdKCMIPrinterJob* job = create_KCMI_job_object(m_device, instance.c_str(), first, second, get_character_set(),
                                                   class_id, NPmdJob::STATUS_OTHER);
  if (job == nullptr) rc = NPmdResult::NO_MEMORY;
  return job;
}

// Looks up a job by using the client id as a table index. Say the id's index text is 2.97.98 and
// the next row is 2.97.98.5.1 with the value 17: removing the prefix leaves 5.1, and the job's
// instance becomes 17.5.1, with first part 17 and second part 5.1.
long CPmdKCMIPrinterJobManager::create_job(const char* job_client_id, IPmdJob** out) {
  if (job_client_id == nullptr || out == nullptr) return NPmdResult::BAD_ARGUMENT;
  if (m_device == nullptr) return NPmdResult::NOT_BOUND;
  long rc = 0;
  Owned<IPmaDataAccess> request(m_device->create_data_access(&rc));
  if (!request) return rc != 0 ? rc : NPmdResult::NO_MEMORY;
  Owned<IPmcAsnDatum> value(pmc_create_asn_value(job_client_id, NPmcAsnDatum::ASNTYPE_OCTET_STRING, &rc));
  if (!value) return rc;
  Owned<IPmcAsnObjectId> index(pmc_create_asn_object_id(nullptr, &rc));
  if (!index) return rc;
  if ((rc = index->append_index(value.get(), NPmcAsnDatum::INDEX_WITH_LENGTH)) != 0) return rc;
  std::string index_text;
  if ((rc = index->get_text(&index_text)) != 0) return rc;
  if ((rc = request->add_read(J::INDEX_OF_CLIENT_ID, index_text.c_str())) != 0) return rc;
  IPmaDataAccess* raw = nullptr;
  // GET_NEXT is needed because the arcs after the client id are not known yet; a plain GET would
  // need the full instance.
  rc = m_device->get_mib_instance(request.get(), &raw, NPmaAccess::REQUEST_GET_NEXT);
  Owned<IPmaDataAccess> reply(raw);
  if (rc != 0) return rc;

  // The next row of the index column: its value is the job index, its
  // instance the client id's index arcs and then the job's own arcs.
  long mib = 0, status = 0;
  const char* found = nullptr;
  const IPmcAsnDatum* number = nullptr;
  long long job_index = 0;
  if (reply->get_count() < 1 || reply->get_mib_id(0, &mib) != 0 || mib != J::INDEX_OF_CLIENT_ID ||
      (reply->get_error_status(0, &status) == 0 && status != 0) || reply->get_instance(0, &found) != 0 ||
      found == nullptr)
    return NPmcAsnDatum::ERR_NO_INDEX_PREFIX;  // past the column: no row of this client id
  if ((rc = reply->get_value(0, &number)) != 0 || (rc = number->get_number(&job_index)) != 0) return rc;
  Owned<IPmcAsnObjectId> rest(pmc_create_asn_object_id(found, &rc));
  if (!rest) return rc;
  // GET_NEXT may land on the row of a different client id in the same column. Its instance lacks
  // this prefix, so the error returned here is what keeps another client's job from being handed
  // out.
  if ((rc = rest->remove_index_prefix(index.get())) != 0) return rc;
  std::string second;
  if ((rc = rest->get_text(&second)) != 0) return rc;
  const std::string first = std::to_string(job_index);
  // Without further arcs the dot is left out, so the instance does not end in one.
  const std::string instance = second.empty() ? first : first + "." + second;
  // Neither type nor state is read on this path: the class is set to print job and the status to
  // STATUS_OTHER.
  CPmdKCMIPrinterJob* job = create_KCMI_job_object(m_device, instance.c_str(), first, second, get_character_set(),
                                                   IPmd::CLASS_PRINT_JOB, NPmdJob::STATUS_OTHER);
  // *out is written only after this test, so a failed call leaves it as it was.
  if (job == nullptr) return NPmdResult::NO_MEMORY;
  *out = job;
  return 0;
}

// The legacy job manager: jobs by job client id, from a job trap, and the
// lists of active and completed jobs.
#include "CPmdAsnOidString.h"
#include "CPmdDevice.h"
#include "CPmdLegacyJob.h"
#include "CPmdObject.h"
#include "access.h"
#include "pmmDevShared.h"

#include <cstring>
#include <new>
#include <string>

using namespace pmdold;
namespace M = NPmdLegacyJobMib;
namespace V = NPmdLegacyJobValue;

namespace {

bool same(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// Gives unique_ptr the job's own destroy() instead of delete, so the many early returns below
// release a half-prepared job the proper way.
struct DestroyJob {
  void operator()(CPmdLegacyJob* job) const {
    if (job) job->destroy();
  }
};
using JobPtr = std::unique_ptr<CPmdLegacyJob, DestroyJob>;

// The index of a job client id in the client id table: the id's length,
// then each character's code.
std::string client_instance(const char* id) {
  // The id "AB" becomes the components 2, 65, 66. An empty id becomes the length 0 alone.
  const unsigned long length = std::strlen(id);
  CPmdAsnOidString instance(length);
  // The inner cast keeps a byte above 127 positive where char is signed: 0xE9 becomes 233 instead
  // of a huge unsigned number.
  for (unsigned long i = 0; i < length; ++i) instance.append(static_cast<unsigned long>(static_cast<unsigned char>(id[i])));
  return instance.c_str();
}

// Serves two purposes: dropping repeated ids in create_job_list, and finding out whether the
// client table has to be walked for a list.
bool has_id(IPmcPtrList<unsigned long>* ids, unsigned long wanted) {
  CPmdListWalker<unsigned long> walk(ids);
  while (unsigned long* id = walk.next())
    if (*id == wanted) return true;
  return false;
}

}  // namespace

// The device may be null; the methods that create jobs test for it and return NOT_BOUND. The class
// id is what takes() compares each job's class with.
CPmdLegacyJobManager::CPmdLegacyJobManager(CPmdDevice* device, IPmdObject::EClassId class_id)
    : m_device(device), m_class_id(class_id) {}

CPmdLegacyJobManager::~CPmdLegacyJobManager() = default;

long CPmdLegacyJobManager::query_interface(const char* iid, void** out) {
  if (iid == nullptr || out == nullptr) return NPmdResult::BAD_ARGUMENT;
  *out = nullptr;
  // The casts matter because the result is a void pointer: each interface is a separate base with
  // its own address, and the receiver will treat the pointer as exactly that base. A new interface
  // needs its own cast here. ROOT and JOB_MANAGER give the same pointer.
  if (same(iid, NPmdInterfaceId::ROOT) || same(iid, NPmdInterfaceId::JOB_MANAGER))
    *out = static_cast<IPmdJobManagerInternal*>(this);
  else if (same(iid, NPmdInterfaceId::JOB_CREATOR_WITH_JCID))
    *out = static_cast<IPmdJobCreatorWithJCID*>(this);
  else if (same(iid, NPmdInterfaceId::JOB_CLIENT_ID_INFORMATION))
    *out = static_cast<IPmdJobClientIdInformation*>(this);
  else
    return NPmdResult::UNKNOWN_INTERFACE;
  return 0;
}

long CPmdLegacyJobManager::query_interface(const char* iid, const void** out) const {
  if (iid == nullptr || out == nullptr) return NPmdResult::BAD_ARGUMENT;
  void* p = nullptr;
  // The cast away from const only reuses the lookup above, which changes no member of the manager.
  long rc = const_cast<CPmdLegacyJobManager*>(this)->query_interface(iid, &p);
  *out = p;
  return rc;
}

// This manager creates no interface objects: after the null check the output is cleared and every
// id is refused.
long CPmdLegacyJobManager::create_interface(const char* iid, void** out) const {
  if (iid == nullptr || out == nullptr) return NPmdResult::BAD_ARGUMENT;
  *out = nullptr;
  return NPmdResult::UNKNOWN_INTERFACE;
}

// The manager must have been created with new, and no member may be used after this call.
void CPmdLegacyJobManager::destroy() { delete this; }

bool CPmdLegacyJobManager::takes(IPmdObject::EClassId job_class) const {
  return V::manager_takes(m_class_id, job_class);
}

CPmdLegacyJob* CPmdLegacyJobManager::create_Legacy_job_object(CPmdDevice* device, std::int32_t active_index,
                                                              std::int32_t completed_index, bool active,
                                                              IPmdObject::EClassId class_id) const {
  // Returns null instead of throwing when memory runs out, so each caller tests the pointer.
  return new (std::nothrow) CPmdLegacyJob(device, active_index, completed_index, active, class_id);
}

// Works in two requests: the first turns the client id into an index of the active or the
// completed table, the second reads that row to find the job's class. The caller owns the job that
// is returned.
long CPmdLegacyJobManager::create_job(const char* job_client_id, IPmdJob** out) {
  if (job_client_id == nullptr || out == nullptr) return NPmdResult::BAD_ARGUMENT;
  *out = nullptr;
  if (m_device == nullptr) return NPmdResult::NOT_BOUND;
  const std::string instance = client_instance(job_client_id);
  long rc = 0;
  Owned<IPmaDataAccess> access = create_data_access(m_device, &rc);
  if (!access) return NPmdResult::NO_MEMORY;
  if ((rc = add_get_entry(access.get(), M::CLIENT_ACTIVE_INDEX, instance.c_str())) != 0) return rc;
  if ((rc = add_get_entry(access.get(), M::CLIENT_COMPLETED_INDEX, instance.c_str())) != 0) return rc;
  IPmaDataAccess* raw = nullptr;
  rc = m_device->get_mib_instance(access.get(), &raw, NPmaAccess::REQUEST_GET);
  Owned<IPmaDataAccess> reply(raw);
  if (rc != 0) return rc;
  // A client id the device does not know reads as index 0.
  long active_index = 0, completed_index = 0;
  if (get_integer(reply.get(), M::CLIENT_ACTIVE_INDEX, instance.c_str(), &active_index) != 0) active_index = 0;
  if (get_integer(reply.get(), M::CLIENT_COMPLETED_INDEX, instance.c_str(), &completed_index) != 0)
    completed_index = 0;
  // The active table wins when both indexes are set: active 12 and completed 7 give active job 12.
  // Only when the active index is 0 is the completed one used.
  const bool active = active_index != 0;
  const long index = active ? active_index : completed_index;

  // The class from the job's row; a read failure leaves class 0.  No job
  // (index 0) is refused by every manager: a job of index 0 names no row.
  IPmdObject::EClassId class_id = IPmdObject::CLASS_NONE;
  if (index == 0) return NPmdResult::NOT_SUPPORTED;
  // The request object is used again; without this the second GET would repeat the two client
  // table entries.
  access->clear();
  const std::string at = std::to_string(index);
  const long host_mib = active ? M::ACTIVE_HOST_INTERFACE : M::COMPLETED_HOST_INTERFACE;
  const long status_mib = active ? M::ACTIVE_STATUS : M::COMPLETED_STATUS;
  // A failure in this block is not returned. The class stays CLASS_NONE, with which a device
  // manager still gets its job, while scanner, printer and fax managers refuse it below.
  if (add_get_entry(access.get(), host_mib, at.c_str()) == 0 && add_get_entry(access.get(), status_mib, at.c_str()) == 0) {
    raw = nullptr;
    long read = m_device->get_mib_instance(access.get(), &raw, NPmaAccess::REQUEST_GET);
    Owned<IPmaDataAccess> row(raw);
    long host = 0, status = 0;
    if (read == 0 && get_integer(row.get(), host_mib, at.c_str(), &host) == 0 &&
        get_integer(row.get(), status_mib, at.c_str(), &status) == 0)
      class_id = V::job_class(status, host);
  }
  if (m_class_id != IPmdObject::CLASS_DEVICE && !takes(class_id)) return NPmdResult::NOT_SUPPORTED;

  // Exactly one index is nonzero. The job's constructor prefers a nonzero active index for its
  // row, so passing both would tie a completed job to the wrong row.
  JobPtr job(create_Legacy_job_object(m_device, active ? static_cast<std::int32_t>(index) : 0,
                                      active ? 0 : static_cast<std::int32_t>(index), active, class_id));
  if (!job) return NPmdResult::NO_MEMORY;
  // The id is already known, so storing it now saves the job a walk of the client table at its
  // first refresh.
  if ((rc = job->set_job_client_id(job_client_id)) != 0) return rc;
  *out = job.release();
  return 0;
}

// Makes a job from a trap: index and status come from the trap itself, the host interface is read
// from the device. On failure it returns null and puts the code in result, which may be null if
// the caller does not want it.
IPmdJob* CPmdLegacyJobManager::create_job_object_internal(const IPmaDataAccess* trap, long* result) {
  long rc = 0;
  JobPtr job;
  auto fail = [&](long code) -> IPmdJob* {
    if (result) *result = code;
    return nullptr;
  };
  if (trap == nullptr) return fail(NPmdResult::BAD_ARGUMENT);

  // An active job's trap names its active index; a completed job's has an
  // active index of 0 (or none) and names its completed index.
  long index = 0;
  if (get_integer(trap, M::ACTIVE_INDEX, nullptr, &index) != 0) index = 0;
  const bool active = index != 0;
  // An absent completed index is an error, because then the trap names no job at all. A trap with
  // active index 0 and completed index 31 gives completed job 31.
  if (!active && (rc = get_integer(trap, M::COMPLETED_INDEX, nullptr, &index)) != 0) return fail(rc);
  long status = 0;
  if ((rc = get_integer(trap, active ? M::ACTIVE_STATUS : M::COMPLETED_STATUS, nullptr, &status)) != 0)
    return fail(rc);

  if (m_device == nullptr) return fail(NPmdResult::NOT_BOUND);
  const std::string at = std::to_string(index);
  const long host_mib = active ? M::ACTIVE_HOST_INTERFACE : M::COMPLETED_HOST_INTERFACE;
  Owned<IPmaDataAccess> access = create_data_access(m_device, &rc);
  if (!access) return fail(NPmdResult::NO_MEMORY);
  if ((rc = add_get_entry(access.get(), host_mib, at.c_str())) != 0) return fail(rc);
  IPmaDataAccess* raw = nullptr;
  rc = m_device->get_mib_instance(access.get(), &raw, NPmaAccess::REQUEST_GET);
  Owned<IPmaDataAccess> reply(raw);
  long host = 0;
  // Unlike in create_job, a failed read of the row ends the creation here, for a device manager
  // too.
  if (rc == 0) rc = get_integer(reply.get(), host_mib, at.c_str(), &host);
  if (rc != 0) return fail(rc);
  // The class needs the raw status from the trap: 104 makes a fax job whatever the host code, and
  // 4 with host 11 makes a scan job.
  const IPmdObject::EClassId class_id = V::job_class(status, host);
  if (m_class_id != IPmdObject::CLASS_DEVICE && !takes(class_id)) return fail(NPmdResult::NOT_SUPPORTED);

  job.reset(create_Legacy_job_object(m_device, active ? static_cast<std::int32_t>(index) : 0,
                                     active ? 0 : static_cast<std::int32_t>(index), active, class_id));
  if (!job) return fail(NPmdResult::NO_MEMORY);
  std::string client;
  if (get_value(trap, M::CLIENT_ID, nullptr, &client) != 0) client.clear();
  // An active job whose trap has no client id is left without one, so a later refresh can look it
  // up. A completed job is given the empty id, which counts as known and prevents that lookup.
  if ((!client.empty() || !active) && (rc = job->set_job_client_id(client.c_str())) != 0) return fail(rc);
  if (result) *result = 0;
  return job.release();
}

// The output pointers choose the tables: a null one means that table is neither requested nor
// built, and both null is an error. A given job narrows its own table to its row; without one all
// rows are considered.
long CPmdLegacyJobManager::create_job_list(IPmdJob* job, IPmcPtrList<unsigned long>* ids, IPmdJobList** active,
                                           IPmdJobList** completed) {
  if (active == nullptr && completed == nullptr) return NPmdResult::BAD_ARGUMENT;
  if (active) *active = nullptr;
  if (completed) *completed = nullptr;
  const EMaskType mask = completed == nullptr ? MASK_ACTIVE : active == nullptr ? MASK_COMPLETED : MASK_BOTH;
  if (m_device == nullptr) return NPmdResult::NOT_BOUND;

  // The asked ids, each once, in the order of their first appearance.
  Owned<IPmcPtrList<unsigned long>> unique(pmd_create_property_id_list());
  if (!unique) return NPmdResult::NO_MEMORY;
  if (ids != nullptr) {
    CPmdListWalker<unsigned long> walk(ids);
    if (walk.result() != 0) return walk.result();
    while (unsigned long* id = walk.next()) {
      if (has_id(unique.get(), *id)) continue;
      long rc = unique->add_tail(id);
      if (rc != 0) return rc;
    }
  }

  const CPmdLegacyJob* given = nullptr;
  // A job of another implementation has no legacy index to select by, so it is refused.
  if (job != nullptr && (given = dynamic_cast<const CPmdLegacyJob*>(job)) == nullptr) return NPmdResult::BAD_ARGUMENT;
  JobPtr temporary;
  if (given == nullptr) {
    // The conversion methods belong to a job, so a placeholder is used when none is given. Its
    // zero indexes have no effect, because a list request asks for whole columns.
    temporary.reset(create_Legacy_job_object(m_device, 0, 0, true, IPmdObject::CLASS_PRINT_JOB));
    if (!temporary) return NPmdResult::NO_MEMORY;
  }
  const CPmdLegacyJob* queuer = given ? given : temporary.get();

  long rc = 0;
  Owned<IPmaDataAccess> access = create_data_access(m_device, &rc);
  if (!access) return NPmdResult::NO_MEMORY;
  // Both tables go into the same request, so a single walk serves both lists.
  if (mask != MASK_ACTIVE && (rc = queuer->convert_property_to_mib_for_complete_Job_list(unique.get(), access.get())) != 0)
    return rc;
  if (mask != MASK_COMPLETED && (rc = queuer->convert_property_to_mib_for_active_Job_list(unique.get(), access.get())) != 0)
    return rc;
  IPmaDataAccessListList* raw = nullptr;
  rc = m_device->get_mib_instance_list(access.get(), &raw);
  Owned<IPmaDataAccessListList> walk(raw);
  if (rc != 0) return rc;
  // Passes the given job, not the placeholder: null here means that no row is singled out.
  return create_job_list_from_data_access_list(walk.get(), unique.get(), mask, given, active, completed);
}

long CPmdLegacyJobManager::create_job_list_from_data_access_list(const IPmaDataAccessListList* walk,
                                                                 IPmcPtrList<unsigned long>* ids, EMaskType mask,
                                                                 const CPmdLegacyJob* only, IPmdJobList** active,
                                                                 IPmdJobList** completed) const {
  long rc = 0;
  CPmdLegacyJobSource source;
  source.walk = walk;
  // Built once and shared by all jobs of both lists, so a property is looked up by row instead of
  // by a scan of its column. It points into the walk, which the caller keeps until this method
  // returns.
  const CPmdLegacyRowIndex rows(walk);
  source.rows = &rows;
  Owned<IPmaDataAccessListList> clients;
  // Walked once for all jobs. If source.clients stayed null, each job's refresh would walk the
  // whole client table by itself.
  if (has_id(ids, NPmdJob::JOB_CLIENT_ID)) {
    Owned<IPmaDataAccess> access = create_data_access(m_device, &rc);
    if (!access) return NPmdResult::NO_MEMORY;
    const long mibs[] = {M::CLIENT_ID, M::CLIENT_ACTIVE_INDEX, M::CLIENT_COMPLETED_INDEX, 0};
    if ((rc = add_get_entries(access.get(), mibs)) != 0) return rc;
    IPmaDataAccessListList* raw = nullptr;
    rc = m_device->get_mib_instance_list(access.get(), &raw);
    clients.reset(raw);
    if (rc != 0) return rc;
    source.clients = clients.get();
  }

  // The lists are held here until both are complete. If the second one fails, the first is
  // released as well and the caller's pointers remain null.
  Owned<IPmdJobList> done, current;
  if (mask != MASK_ACTIVE) {
    done.reset(new (std::nothrow) CPmdLegacyJobList(m_device));
    if (!done) return NPmdResult::NO_MEMORY;
    if ((rc = fill_list(walk, source, ids, false, only, done.get())) != 0) return rc;
  }
  if (mask != MASK_COMPLETED) {
    current.reset(new (std::nothrow) CPmdLegacyJobList(m_device));
    if (!current) return NPmdResult::NO_MEMORY;
    if ((rc = fill_list(walk, source, ids, true, only, current.get())) != 0) return rc;
  }
  if (active) *active = current.release();
  if (completed) *completed = done.release();
  return 0;
}

// One job per row of the table's index column, of a class the manager
// takes, refreshed from the walk.  With ONLY given, its own table keeps
// only its row.
long CPmdLegacyJobManager::fill_list(const IPmaDataAccessListList* walk, const CPmdLegacyJobSource& source,
                                     IPmcPtrList<unsigned long>* ids, bool active, const CPmdLegacyJob* only,
                                     IPmdJobList* list) const {
  const long index_mib = active ? M::ACTIVE_INDEX : M::COMPLETED_INDEX;
  const long host_mib = active ? M::ACTIVE_HOST_INTERFACE : M::COMPLETED_HOST_INTERFACE;
  const long status_mib = active ? M::ACTIVE_STATUS : M::COMPLETED_STATUS;
  const IPmaDataAccess* rows = get_column(walk, index_mib);
  const CPmdLegacyRowIndex& at = *source.rows;
  // Reads through the row index with the same treatment of errors as the job's own integer reads.
  auto number = [&at](long mib, const char* instance, long* out) {
    const IPmcAsnDatum* value = nullptr;
    long long n = 0;
    long rc = at.find(mib, instance, &value);
    if (rc > 0) return NPmdResult::SNMP_REFUSED;
    if (rc == 0 && value->get_number(&n) != 0) rc = NPmdResult::BAD_ARGUMENT;
    if (rc == 0) *out = static_cast<long>(n);
    return rc;
  };
  // 0 means no restriction. If active job 5 is given and both tables are asked, the active list
  // keeps row 5 alone while the completed list keeps all its rows.
  std::int32_t wanted = 0;
  if (only != nullptr && only->is_active() == active)
    wanted = active ? only->get_active_index() : only->get_completed_index();
  for (long i = 0; rows != nullptr && i < rows->get_count(); ++i) {
    const char* instance = nullptr;
    long rc = rows->get_instance(i, &instance);
    if (rc != 0) return rc;
    long index = 0, host = 0, status = 0;
    // A row that cannot be read ends the whole list instead of being left out. The job will read
    // its properties at the text of this index, not at instance, so the two have to agree: the row
    // at "12" must hold 12.
    if ((rc = number(index_mib, instance, &index)) != 0) return rc;
    // Tested before host and status are read, so an unreadable value there in an unwanted row does
    // not spoil the result.
    if (wanted != 0 && index != wanted) continue;
    if ((rc = number(host_mib, instance, &host)) != 0) return rc;
    if ((rc = number(status_mib, instance, &status)) != 0) return rc;
    const IPmdObject::EClassId class_id = V::job_class(status, host);
    // Jobs of another class are left out without an error, so a scanner manager's list can be
    // empty while the table has rows.
    if (!takes(class_id)) continue;
    JobPtr job(create_Legacy_job_object(m_device, active ? static_cast<std::int32_t>(index) : 0,
                                        active ? 0 : static_cast<std::int32_t>(index), active, class_id));
    if (!job) return NPmdResult::NO_MEMORY;
    // The job is refreshed from the shared source before it enters the list, and a failure here
    // gives up the whole list.
    if ((rc = job->set_property_for_refresh_from(ids, source)) != 0) return rc;
    if ((rc = list->add_tail(job.get())) != 0) return rc;
    // The list takes over the job once add_tail has succeeded. Releasing earlier would leak the
    // job on failure, and not releasing would destroy one the list still holds.
    job.release();
  }
  return 0;
}

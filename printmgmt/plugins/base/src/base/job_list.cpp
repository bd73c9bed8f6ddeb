// Job lists: the jobs in insertion order, under the list's lock.
#include "CPmdJobList.h"
#include "CPmdObject.h"
#include "internal.h"
#include "pmmDevShared.h"

#include <cstring>
#include <mutex>

using pmdbase::Owned;
using Guard = std::lock_guard<CPmcCriticalSection>;

namespace {
// The list ends a job it drops through the job's destroy().
IPmcPtrList<IPmdJob>* make_inner_list() {
  // The adopt policy makes the inner list the owner of the jobs put into it, so a caller must not
  // destroy a job after adding it.
  return pmc_create_ptr_list<IPmdJob>(CPmcAdoptPolicy<IPmdJob, PmcDestroyElement>::instance());
}
}  // namespace

CPmdJobList::CPmdJobList(CPmdDevice* device) : m_device(device), m_jobs(make_inner_list()) {}

CPmdJobList::~CPmdJobList() {
  if (m_jobs) m_jobs->release();
}

// The inner list can be null when its creation failed in the constructor. Adding then gives
// REFUSED, removals do nothing and the count is 0, so each method tests the pointer first.
long CPmdJobList::add_head(IPmdJob* job) {
  Guard g(m_cs);
  return m_jobs ? m_jobs->add_head(job) : NPmdResult::REFUSED;
}

long CPmdJobList::add_tail(IPmdJob* job) {
  Guard g(m_cs);
  return m_jobs ? m_jobs->add_tail(job) : NPmdResult::REFUSED;
}

// Removal can end the job, so pointers obtained earlier from get_data or a find method must not be
// used for it afterwards.
void CPmdJobList::remove_head() {
  Guard g(m_cs);
  if (m_jobs) m_jobs->remove_head();
}

void CPmdJobList::remove_tail() {
  Guard g(m_cs);
  if (m_jobs) m_jobs->remove_tail();
}

void CPmdJobList::remove_all() {
  Guard g(m_cs);
  if (m_jobs) m_jobs->remove_all();
}

unsigned long CPmdJobList::get_count() const {
  Guard g(m_cs);
  return m_jobs ? m_jobs->get_count() : 0;
}

// The lock covers this one call, not the life of the position. A caller that steps with get_data
// and get_next takes and drops the lock at each step, so other threads can change the list between
// two steps.
IPmcPosition* CPmdJobList::create_head_position(long* result) {
  Guard g(m_cs);
  if (m_jobs) return m_jobs->create_head_position(result);
  if (result) *result = NPmdResult::REFUSED;
  return nullptr;
}

void CPmdJobList::set_head_position(IPmcPosition* position) {
  Guard g(m_cs);
  if (m_jobs) m_jobs->set_head_position(position);
}

void CPmdJobList::destroy_position(IPmcPosition* position) {
  Guard g(m_cs);
  if (m_jobs) m_jobs->destroy_position(position);
}

IPmdJob* CPmdJobList::get_data(IPmcPosition* position) const {
  Guard g(m_cs);
  return m_jobs ? m_jobs->get_data(position) : nullptr;
}

void CPmdJobList::get_next(IPmcPosition* position) const {
  Guard g(m_cs);
  if (m_jobs) m_jobs->get_next(position);
}

void CPmdJobList::remove_at(IPmcPosition* position) {
  Guard g(m_cs);
  if (m_jobs) m_jobs->remove_at(position);
}

const IPmcElementPolicy<IPmdJob>* CPmdJobList::get_duplicator() const {
  Guard g(m_cs);
  return m_jobs ? m_jobs->get_duplicator() : nullptr;
}

// There is no reference count: a single release ends the list, which must therefore have been
// created with new.
void CPmdJobList::release() { delete this; }

// ------------------------------------------------------------ lookups

CPmdPrinterJobList::CPmdPrinterJobList(CPmdDevice* device) : CPmdJobList(device) {}
CPmdPrinterJobList::~CPmdPrinterJobList() = default;

// Asks each job for its client id through get_property_list and compares the bytes. The walk uses
// m_jobs directly under the list's lock, and a CPmdPrinterJob takes its own lock inside, so the
// order is list first, then job. The job found still belongs to the list. No match is a success
// with a null output.
long CPmdPrinterJobList::find_by_job_client_id(const char* text, IPmdJob** out) {
  if (text == nullptr || out == nullptr) return NPmdResult::BAD_ARGUMENT;
  Guard g(m_cs);
  IPmdJob* match = nullptr;
  if (m_jobs) {
    // One identifier list serves every job of the walk.
    Owned<IPmcPtrList<unsigned long>> ids(pmd_create_property_id_list());
    unsigned long client_id = NPmdJob::JOB_CLIENT_ID;
    if (!ids || ids->add_tail(&client_id) != 0) return NPmdResult::NO_MEMORY;
    const std::size_t length = std::strlen(text);
    CPmdListWalker<IPmdJob> jobs(m_jobs);
    if (jobs.result() != 0) return jobs.result();
    while (match == nullptr) {
      IPmdJob* job = jobs.next();
      if (job == nullptr) break;
      IPmcPtrList<IPmdObject::CGetPropertyResult>* raw = nullptr;
      long rc = job->get_property_list(ids.get(), &raw);
      Owned<IPmcPtrList<IPmdObject::CGetPropertyResult>> results(raw);
      // A job that cannot deliver its id, for instance one never refreshed, ends the search with
      // its code, and the output is not written.
      if (rc != 0) return rc;
      CPmdListWalker<IPmdObject::CGetPropertyResult> entries(results.get());
      while (IPmdObject::CGetPropertyResult* e = entries.next()) {
        // The length test comes before memcmp, so the comparison stays within both texts. An empty
        // search text matches no job, because a length of 0 is ruled out even when both sides are
        // empty.
        if (e->id == NPmdJob::JOB_CLIENT_ID && e->result == 0 && e->data.text_bytes() != nullptr &&
            e->data.text_length() > 0 && e->data.text_length() == length &&
            std::memcmp(e->data.text_bytes(), text, length) == 0) {
          match = job;
          break;
        }
      }
    }
  }
  *out = match;
  return 0;
}

// Matches by instance id rather than by address, so a different object for the same job is found
// as well. A job of another class, or one without an instance id, gives success with a null
// output.
long CPmdPrinterJobList::find_by_job_object(const IPmdJob* job, IPmdJob** out) {
  if (job == nullptr || out == nullptr) return NPmdResult::BAD_ARGUMENT;
  *out = nullptr;
  auto* wanted = dynamic_cast<const CPmdPrinterJob*>(job);
  const char* wanted_id = wanted ? wanted->get_instanceId() : nullptr;
  if (wanted_id == nullptr) return 0;
  Guard g(m_cs);
  if (m_jobs == nullptr) return 0;
  CPmdListWalker<IPmdJob> jobs(m_jobs);
  while (IPmdJob* candidate = jobs.next()) {
    auto* other = dynamic_cast<const CPmdPrinterJob*>(candidate);
    const char* id = other ? other->get_instanceId() : nullptr;
    if (id != nullptr && std::strcmp(id, wanted_id) == 0) {
      *out = candidate;
      break;
    }
  }
  return 0;
}

// Latest means last in list order: the walk runs to the tail and keeps the final job. No time is
// compared, so a job put in with add_head does not count as the newest. An empty list gives null
// and success.
long CPmdPrinterJobList::find_latest_job(IPmdJob** out) {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  Guard g(m_cs);
  IPmdJob* last = nullptr;
  if (m_jobs) {
    CPmdListWalker<IPmdJob> jobs(m_jobs);
    while (IPmdJob* job = jobs.next()) last = job;
  }
  *out = last;
  return 0;
}

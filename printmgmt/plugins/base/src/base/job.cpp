// The job base: a cache of the values read at the last refresh.
#include "CPmdDevice.h"
#include "CPmdPrinterJob.h"
#include "CPmdObject.h"
#include "internal.h"
#include "pmaToolkit.h"
#include "pmmDevShared.h"

#include <cstring>
#include <mutex>

using pmdbase::Owned;

// The device is kept as a bare pointer that the destructor does not release, so it has to outlive
// every refresh of this job. A null device is accepted here: refresh then answers NOT_BOUND, while
// get_property_list never touches the device and can still serve a filled cache.
CPmdPrinterJob::CPmdPrinterJob(CPmdDevice* device, EClassId class_id) : m_device(device), m_class_id(class_id) {}

CPmdPrinterJob::~CPmdPrinterJob() {
  if (m_cache) m_cache->release();
}

long CPmdPrinterJob::query_interface(const char* iid, const void** out) const {
  void* p = nullptr;
  long rc = const_cast<CPmdPrinterJob*>(this)->query_interface(iid, &p);
  if (out) *out = p;
  return rc;
}

// Each branch casts to the interface asked for before the pointer becomes void*. With several
// bases the addresses may differ, and the caller turns the void* back into exactly that interface.
// An unknown id clears the output; a null argument returns before anything is written.
long CPmdPrinterJob::query_interface(const char* iid, void** out) {
  if (iid == nullptr || out == nullptr) return NPmdResult::BAD_ARGUMENT;
  if (std::strcmp(iid, NPmdInterfaceId::ROOT) == 0 || std::strcmp(iid, NPmdInterfaceId::OBJECT) == 0) {
    *out = static_cast<IPmdObject*>(this);
    return 0;
  }
  if (std::strcmp(iid, NPmdInterfaceId::JOB) == 0) {
    *out = static_cast<IPmdJob*>(this);
    return 0;
  }
  *out = nullptr;
  return NPmdResult::UNKNOWN_INTERFACE;
}

long CPmdPrinterJob::create_interface(const char* iid, void** out) const {
  if (iid == nullptr || out == nullptr) return NPmdResult::BAD_ARGUMENT;
  *out = nullptr;
  return NPmdResult::UNKNOWN_INTERFACE;
}

// Ends the object itself, so the job must come from new and must not be used after this call.
void CPmdPrinterJob::destroy() { delete this; }

long CPmdPrinterJob::create_supported_property_list(IPmcPtrList<CSupportedProperty>** out) const {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  IPmcPtrList<CSupportedProperty>* list = pmd_create_supported_property_list();
  if (list == nullptr) return NPmdResult::NO_MEMORY;
  add_supported_property_entries(list);
  *out = list;
  return 0;
}

// Answers from the cache alone, without device traffic. The lock is held for the whole copy
// because replace_cache releases the old list as soon as it has swapped it out. Results follow the
// order of the ids, and an id asked for twice yields two records.
long CPmdPrinterJob::get_property_list(IPmcPtrList<unsigned long>* ids, IPmcPtrList<CGetPropertyResult>** out) const {
  if (ids == nullptr || out == nullptr || ids->get_count() == 0) return NPmdResult::BAD_ARGUMENT;
  std::lock_guard<CPmcCriticalSection> g(m_cs);
  if (m_cache == nullptr || m_cache->get_count() == 0) return NPmdResult::NOT_REFRESHED;
  Owned<IPmcPtrList<CGetPropertyResult>> results(pmd_create_get_property_result_list());
  if (!results) return NPmdResult::NO_MEMORY;
  CPmdListWalker<unsigned long> walk(ids);
  if (walk.result() != 0) return walk.result();
  while (unsigned long* id = walk.next()) {
    CGetPropertyResult* found = nullptr;
    CPmdListWalker<CGetPropertyResult> cached(m_cache);
    if (cached.result() != 0) return cached.result();
    while (CGetPropertyResult* entry = cached.next()) {
      if (entry->id == *id) {
        found = entry;
        break;
      }
    }
    // One id that the last refresh did not bring fails the whole call. The partly built list is
    // released by its owner and the output stays untouched.
    if (found == nullptr) return NPmdResult::BAD_ARGUMENT;
    long rc = results->add_tail(found);  // the list copies the record and its text
    if (rc != 0) return rc;
  }
  *out = results.release();
  return 0;
}

long CPmdPrinterJob::set_property_list(IPmcPtrList<CProperty>*, IPmcPtrList<CSetPropertyResult>**) const {
  return NPmdResult::NOT_SUPPORTED;
}

long CPmdPrinterJob::create_object_list(EClassId, IPmcPtrList<IPmdObject>**) const {
  return NPmdResult::NOT_SUPPORTED;
}

long CPmdPrinterJob::cancel() { return NPmdResult::NOT_SUPPORTED; }
long CPmdPrinterJob::pause() { return NPmdResult::NOT_SUPPORTED; }
long CPmdPrinterJob::resume() { return NPmdResult::NOT_SUPPORTED; }
long CPmdPrinterJob::promote() { return NPmdResult::NOT_SUPPORTED; }

// Works in three steps: reduce the ids to a unique list, let the conversion fill one request, then
// hand the ids and the reply to set_property_for_refresh. An error before the last step returns
// early, so that step never sees a failed read.
long CPmdPrinterJob::refresh(IPmcPtrList<unsigned long>* ids) {
  if (ids == nullptr || ids->get_count() == 0) return NPmdResult::BAD_ARGUMENT;
  Owned<IPmcPtrList<unsigned long>> unique(pmd_create_property_id_list());
  if (!unique) return NPmdResult::BAD_ARGUMENT;
  {
    CPmdListWalker<unsigned long> walk(ids);
    if (walk.result() != 0) return walk.result();
    while (unsigned long* id = walk.next()) {
      bool seen = false;
      CPmdListWalker<unsigned long> kept(unique.get());
      if (kept.result() != 0) return kept.result();
      while (unsigned long* k = kept.next()) seen = seen || *k == *id;
      // Ids 5, 7, 5 become 5, 7: the first occurrence keeps its place and the later one is
      // dropped.
      if (seen) continue;
      long rc = unique->add_tail(id);
      if (rc != 0) return rc;
    }
  }
  if (m_device == nullptr) return NPmdResult::NOT_BOUND;
  Owned<IPmaDataAccess> access(m_device->create_data_access(nullptr));
  if (!access) return NPmdResult::NO_MEMORY;
  long rc = convert_property_to_mib_for_get(unique.get(), access.get(), nullptr);
  if (rc != 0) return rc;
  Owned<IPmaDataAccess> reply;
  // The ids may need no MIB at all. Then no request is sent and set_property_for_refresh receives
  // a null reply, which it has to accept.
  if (access->get_count() > 0) {
    IPmaDataAccess* raw = nullptr;
    rc = m_device->get_mib_instance(access.get(), &raw, NPmaAccess::REQUEST_GET);
    // The reply gets its owner before the code is checked, so a reply delivered together with an
    // error is released too.
    reply.reset(raw);
    if (rc != 0) return rc;
  }
  return set_property_for_refresh(unique.get(), reply.get());
}

long CPmdPrinterJob::add_property_result_for_error(unsigned long id, long code,
                                                   IPmcPtrList<CGetPropertyResult>* results) const {
  if (results == nullptr) return NPmdResult::BAD_ARGUMENT;
  CGetPropertyResult r;
  r.id = id;
  r.result = code;
  return results->add_tail(&r);
}

// Takes ownership of the new list. Only the pointer swap runs under the lock, which keeps the
// release of the old list from holding up readers. Passing null empties the cache, and
// get_property_list then reports NOT_REFRESHED.
void CPmdPrinterJob::replace_cache(IPmcPtrList<CGetPropertyResult>* fresh) {
  IPmcPtrList<CGetPropertyResult>* old;
  {
    std::lock_guard<CPmcCriticalSection> g(m_cs);
    old = m_cache;
    m_cache = fresh;
  }
  // No reader can reach the old list any more.
  if (old) old->release();
}

// A job of a printer or another sub-device.
//
// The job answers gets from the values its plug-in class stored at the last
// refresh, never from the device: a caller refreshes first (one read of the
// device), then reads any of the refreshed properties.  The cache is
// replaced and read under the job's lock, so a reader never sees a list
// that a refresh on another thread is destroying.
#pragma once

#include <pmdbase_export.h>

#include "CPmcCriticalSection.h"
#include "IPmdObject.h"
#include "NPmdProperty.h"

class CPmdDevice;

class IPmdJob : public virtual IPmdObject {
 public:
  // 1-4: job control on the device; -5 where the job's class offers none.
  virtual long cancel() = 0;
  virtual long pause() = 0;
  virtual long resume() = 0;
  virtual long promote() = 0;
  // 5: a new job object for the same job.
  virtual long clone(IPmdJob** out) const = 0;
  // 6: reads IDS from the device into the job's cache.
  virtual long refresh(IPmcPtrList<unsigned long>* ids) = 0;
  // 7: whether OTHER stands for the same job on the device.
  virtual long is_same_job(const IPmdJob* other, NPmdJob::EIsSame* out) const = 0;

 protected:
  ~IPmdJob() override = default;
};

class PMDBASE_EXPORT CPmdPrinterJob : public IPmdJob {
 public:
  CPmdPrinterJob(CPmdDevice* device, EClassId class_id);
  CPmdPrinterJob(const CPmdPrinterJob&) = delete;
  CPmdPrinterJob& operator=(const CPmdPrinterJob&) = delete;

  // IPmdObject
  long query_interface(const char* iid, const void** out) const override;
  long query_interface(const char* iid, void** out) override;
  long create_interface(const char* iid, void** out) const override;
  void destroy() override;
  EClassId get_class_id() const override { return m_class_id; }
  // Fills a new list through add_supported_property_entries; 0 whatever
  // the step answered.
  long create_supported_property_list(IPmcPtrList<CSupportedProperty>** out) const override;
  // Copies of the cached results of IDS, in the order asked; -7 before the
  // first refresh, -2 (no list) when an identifier is not in the cache.
  long get_property_list(IPmcPtrList<unsigned long>* ids, IPmcPtrList<CGetPropertyResult>** out) const override;
  long set_property_list(IPmcPtrList<CProperty>* values, IPmcPtrList<CSetPropertyResult>** out) const override;
  long create_object_list(EClassId family, IPmcPtrList<IPmdObject>** out) const override;

  // IPmdJob
  long cancel() override;
  long pause() override;
  long resume() override;
  long promote() override;
  // Asks the class for the variables of IDS (each once, in the order of
  // their first appearance), reads them in one GET and lets the class store
  // the values.
  long refresh(IPmcPtrList<unsigned long>* ids) override;

  // The steps of the plug-in's job class.
  // Adds the variables of IDS to the request (TABLES is null on a refresh).
  virtual long convert_property_to_mib_for_get(IPmcPtrList<unsigned long>* ids, IPmaDataAccess* scalars,
                                               IPmaDataAccess* tables) const = 0;
  // Stores the values of IDS from REPLY (null when nothing was read) with
  // replace_cache.
  virtual long set_property_for_refresh(IPmcPtrList<unsigned long>* ids, const IPmaDataAccess* reply) = 0;
  // The job's instance on the device; the job lists compare it.
  virtual const char* get_instanceId() const = 0;
  virtual long add_supported_property_entries(IPmcPtrList<CSupportedProperty>* list) const = 0;

 protected:
  ~CPmdPrinterJob() override;

  // Appends {ID, CODE} for a property the class cannot read (tag and value
  // carry no meaning).
  long add_property_result_for_error(unsigned long id, long code, IPmcPtrList<CGetPropertyResult>* results) const;
  // Makes FRESH the cache (the job takes it over) and destroys the
  // previous one, under the job's lock.
  void replace_cache(IPmcPtrList<CGetPropertyResult>* fresh);
  CPmdDevice* get_device() const { return m_device; }

  // Guards the cache; a class that keeps more values may guard them too.
  mutable CPmcCriticalSection m_cs;

 private:
  CPmdDevice* const m_device;
  IPmcPtrList<CGetPropertyResult>* m_cache = nullptr;
  const EClassId m_class_id;
};

// The job lists a printer's job manager hands out.
//
// A job list owns its jobs: it keeps the pointers it is given and destroys
// a job it drops.  Jobs stay in the order they were added; every operation
// and each whole lookup runs under the list's lock, and a lookup reads the
// jobs under it (the list's lock is always taken before a job's).
#pragma once

#include <pmdbase_export.h>

#include "CPmcCriticalSection.h"
#include "CPmdPrinterJob.h"

class IPmdJobList : public IPmcPtrList<IPmdJob> {
 public:
  // 15: the first job whose JobClientId is TEXT exactly (out null when
  // none); the error of reading a job's properties ends the search.
  virtual long find_by_job_client_id(const char* text, IPmdJob** out) = 0;
  // 16: the first job whose instance equals JOB's (out null when none).
  virtual long find_by_job_object(const IPmdJob* job, IPmdJob** out) = 0;
  // 17: the job added last at the tail (out null for an empty list).
  virtual long find_latest_job(IPmdJob** out) = 0;
  virtual ~IPmdJobList() = default;
};

class PMDBASE_EXPORT CPmdJobList : public IPmdJobList {
 public:
  explicit CPmdJobList(CPmdDevice* device);
  CPmdJobList(const CPmdJobList&) = delete;
  CPmdJobList& operator=(const CPmdJobList&) = delete;
  ~CPmdJobList() override;

  // -1 when the list could not make its inner list (it then stays empty).
  long add_head(IPmdJob* job) override;
  long add_tail(IPmdJob* job) override;
  void remove_head() override;
  void remove_tail() override;
  void remove_all() override;
  unsigned long get_count() const override;
  IPmcPosition* create_head_position(long* result) override;
  void set_head_position(IPmcPosition* position) override;
  void destroy_position(IPmcPosition* position) override;
  IPmdJob* get_data(IPmcPosition* position) const override;
  void get_next(IPmcPosition* position) const override;
  void remove_at(IPmcPosition* position) override;
  const IPmcElementPolicy<IPmdJob>* get_duplicator() const override;
  void release() override;

 protected:
  CPmdDevice* get_device() const { return m_device; }

  CPmdDevice* const m_device;
  mutable CPmcCriticalSection m_cs;
  // Null when it could not be made.
  IPmcPtrList<IPmdJob>* const m_jobs;
};

class PMDBASE_EXPORT CPmdPrinterJobList : public CPmdJobList {
 public:
  explicit CPmdPrinterJobList(CPmdDevice* device);
  ~CPmdPrinterJobList() override;

  long find_by_job_client_id(const char* text, IPmdJob** out) override;
  long find_by_job_object(const IPmdJob* job, IPmdJob** out) override;
  long find_latest_job(IPmdJob** out) override;
};

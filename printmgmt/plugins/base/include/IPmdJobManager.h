// The job manager of a printer and the trap subjects through which a
// caller hears of new jobs and printer alerts.
//
// A plug-in's printer hands these out by interface identifier; the classes
// live in the plug-ins (each MIB family reads its own job tables and traps).
// The virtual operations are declared in the order every implementation and
// caller relies on; do not reorder them.
#pragma once

#include "CPmdJobList.h"
#include "CPmdPrinterError.h"

class IPmaDataAccess;

namespace NPmdInterfaceId {
inline constexpr const char* PRINTER_TRAP_SUBJECT = "c7dedea0-e2e0-11d3-b85c-00e029352a9d";
inline constexpr const char* JOB_TRAP_SUBJECT = "fc47ec40-e2e0-11d3-b85c-00e029352a9d";
inline constexpr const char* CLIENT_JOB_TRAP_SUBJECT = "709af9c0-e2e1-11d3-b85c-00e029352a9d";
inline constexpr const char* JOB_MANAGER = "13133a50-7b73-4108-88fe-51ddc771759f";
inline constexpr const char* JOB_MANAGER_INTERNAL = "fcb1eee3-a932-47c5-9149-ebbd29837528";
inline constexpr const char* JOB_CREATOR_WITH_JCID = "abe28ea1-503f-4369-80a6-d57302dca580";
inline constexpr const char* JOB_CLIENT_ID_INFORMATION = "b4accce8-cfde-46bd-8c95-5eb374118b88";
}  // namespace NPmdInterfaceId

class IPmdJobManager {
 public:
  // 1, 2: the manager's views by identifier; -2 for null arguments, -4
  // for an identifier the manager does not know.
  virtual long query_interface(const char* iid, const void** out) const = 0;
  virtual long query_interface(const char* iid, void** out) = 0;
  // 3: -2 for null arguments, else -4.
  virtual long create_interface(const char* iid, void** out) const = 0;
  // 4: ends the manager.
  virtual void destroy() = 0;
  // 5: the current and completed jobs with IDS refreshed; JOB (or null)
  // limits the read to that job.  Either list may be left out (null); the
  // caller owns the lists handed out.
  virtual long create_job_list(IPmdJob* job, IPmcPtrList<unsigned long>* ids, IPmdJobList** current,
                               IPmdJobList** completed) = 0;
  // 6: the job operations the manager offers (a bit set).
  virtual unsigned long get_supported_job_operations() const = 0;

 protected:
  virtual ~IPmdJobManager() = default;
};

// The manager with the operation the trap subjects use.
class IPmdJobManagerInternal : public IPmdJobManager {
 public:
  // 7: a new job for the job a received trap names (no stored results);
  // null on failure, the code in *RESULT.
  virtual IPmdJob* create_job_object_internal(const IPmaDataAccess* trap, long* result) = 0;

 protected:
  ~IPmdJobManagerInternal() override = default;
};

// Finds the job a client marked with its job client id.
class IPmdJobCreatorWithJCID {
 public:
  virtual long create_job(const char* job_client_id, IPmdJob** out) = 0;

 protected:
  virtual ~IPmdJobCreatorWithJCID() = default;
};

class IPmdJobClientIdInformation {
 public:
  // Whether the device recommends that clients mark their jobs.
  virtual bool is_recommendable() const = 0;

 protected:
  virtual ~IPmdJobClientIdInformation() = default;
};

// An observer of a trap subject: receives its own copy of each new object
// (a job or a printer error) and owns it.
template <class T>
class IPmdObserver {
 public:
  virtual void update(T object) = 0;

 protected:
  virtual ~IPmdObserver() = default;
};

// The objects made from one device's traps, handed to each attached
// observer.  The first attach registers with the trap receiver, the last
// detach unregisters.
template <class T>
class IPmdTrapSubject {
 public:
  // -7 while observers are attached (the subject stays usable).
  virtual long destroy() = 0;
  virtual long attach(IPmdObserver<T>* observer) = 0;
  virtual long detach(IPmdObserver<T>* observer) = 0;
  // Once, before the first attach: the trap port (0: the receiver's
  // default) and the interval at which the device registration is renewed.
  virtual long initialize(unsigned short port, long kick_interval) = 0;

 protected:
  virtual ~IPmdTrapSubject() = default;
};

// The jobs of one client: FILTER (arcs after the trap's OID) picks them.
class IPmdClientJobTrapSubject {
 public:
  virtual long destroy() = 0;
  virtual long attach(IPmdObserver<IPmdJob*>* observer) = 0;
  virtual long detach(IPmdObserver<IPmdJob*>* observer) = 0;
  virtual long initialize(const char* filter, unsigned short port, long kick_interval) = 0;

 protected:
  virtual ~IPmdClientJobTrapSubject() = default;
};

// The trap subjects of a KCMI printer: job traps become jobs, printer alert
// traps become printer errors, and each attached observer gets its own
// copy.
//
// A subject is an observer of the trap receiver: the first attach
// registers it there (the receiver then registers this PC on the device),
// the last detach unregisters it.  States: 0 not initialised, 1 initialised
// without observers, 2 registered with observers, 3 registering, 4
// unregistering.  The subject's lock is released while the receiver is
// called and while an observer's update runs, so an observer may detach
// other observers from inside its update (never itself: -7).
#pragma once

#include <pmdkcmi_export.h>

#include "CPmcCriticalSection.h"
#include "IPmdJobManager.h"
#include "IPmdPrinterStatus.h"
#include "pmdClock.h"
#include "pmtTrap.h"

#include <string>
#include <vector>

namespace NPmdKCMITrap {
// The notifications the subjects subscribe to.
inline constexpr long JOB_TRAP = 3065;
inline constexpr long PRINTER_ALERT_TRAP = 1143;
// hrDeviceIndex in a job trap: the printer the job belongs to.
inline constexpr long HR_DEVICE_INDEX = 2015;
// How long the last detach keeps asking the receiver while it still
// delivers to the subject.
inline constexpr long long UNREGISTER_RETRY_MS = 2000;
inline constexpr long long UNREGISTER_RETRY_STEP_MS = 10;
}  // namespace NPmdKCMITrap

// The part both subjects share; T is IPmdJob* or IPmdPrinterError*.
template <class T>
class PMDKCMI_EXPORT CPmdKCMITrapSubjectBase : public IPmdTrapSubject<T>, public IPmtObserver {
 public:
  enum EState : long { STATE_NEW = 0, STATE_IDLE = 1, STATE_ATTACHED = 2, STATE_REGISTERING = 3,
                       STATE_UNREGISTERING = 4 };

  long destroy() override;
  long attach(IPmdObserver<T>* observer) override;
  long detach(IPmdObserver<T>* observer) override;
  long initialize(unsigned short port, long kick_interval) override;

  long get_state() const;
  // The clock of the last detach's retries (the system clock by default).
  void set_clock(IPmdClock* clock) { m_clock = clock ? clock : &pmd_system_clock(); }

 protected:
  // TARGET is the device's SNMP target (owned; handed to the trap target).
  CPmdKCMITrapSubjectBase(IPmaTargetBase* target, bool client_kind, bool register_on_device);
  ~CPmdKCMITrapSubjectBase() override;

  // Sets the trap id (and filter) the subject listens for.
  virtual long initialize_trap_target(IPmtTarget* target) = 0;
  // Hands a clone of OBJECT to each observer, then destroys OBJECT.
  long notify(T object);

 private:
  mutable CPmcCriticalSection m_cs;
  long m_state = STATE_NEW;
  IPmaTargetBase* m_device_target;
  IPmtTrapManager* m_manager = nullptr;
  IPmtTarget* m_trap_target = nullptr;
  const bool m_client_kind;
  const bool m_register_on_device;
  std::vector<IPmdObserver<T>*> m_observers;
  IPmdObserver<T>* m_notifying = nullptr;
  IPmdClock* m_clock;
};

extern template class PMDKCMI_EXPORT CPmdKCMITrapSubjectBase<IPmdJob*>;
extern template class PMDKCMI_EXPORT CPmdKCMITrapSubjectBase<IPmdPrinterError*>;

class PMDKCMI_EXPORT CPmdKCMIJobTrapSubject : public CPmdKCMITrapSubjectBase<IPmdJob*> {
 public:
  // INDEX (and SECOND_INDEX when not null or empty) are the hrDeviceIndex
  // values the subject accepts; MANAGER (owned) makes the jobs; FILTER (null
  // or empty: none) picks the traps of one client.
  CPmdKCMIJobTrapSubject(IPmaTargetBase* target, const char* index, const char* second_index,
                         IPmdJobManagerInternal* manager, const char* filter, bool client_kind,
                         bool register_on_device);

  // A job trap of this printer becomes a job for the observers.
  void update(IPmaDataAccess* trap) override;
  virtual bool is_valid_trap(const IPmaDataAccess* trap) const;

 protected:
  ~CPmdKCMIJobTrapSubject() override;
  long initialize_trap_target(IPmtTarget* target) override;

 private:
  std::string m_index;
  std::string m_second_index;
  std::string m_filter;
  IPmdJobManagerInternal* m_manager;
};

class PMDKCMI_EXPORT CPmdKCMIPrinterTrapSubject : public CPmdKCMITrapSubjectBase<IPmdPrinterError*> {
 public:
  // STATUS (owned) makes the printer errors.
  CPmdKCMIPrinterTrapSubject(IPmaTargetBase* target, IPmdPrinterStatusInternal* status, bool client_kind,
                             bool register_on_device);

  void update(IPmaDataAccess* trap) override;

 protected:
  ~CPmdKCMIPrinterTrapSubject() override;
  long initialize_trap_target(IPmtTarget* target) override;

 private:
  IPmdPrinterStatusInternal* m_status;
};

// The jobs of one client: a job trap subject with the client's filter,
// made by initialize.
class PMDKCMI_EXPORT CPmdKCMIClientJobTrapSubject : public IPmdClientJobTrapSubject {
 public:
  CPmdKCMIClientJobTrapSubject(IPmaTargetBase* target, const char* index, const char* second_index,
                               IPmdJobManagerInternal* manager, bool client_kind, bool register_on_device);

  long destroy() override;
  long attach(IPmdObserver<IPmdJob*>* observer) override;
  long detach(IPmdObserver<IPmdJob*>* observer) override;
  // -9 once the inner subject exists.
  long initialize(const char* filter, unsigned short port, long kick_interval) override;
  void set_clock(IPmdClock* clock) { m_clock = clock; }

 protected:
  ~CPmdKCMIClientJobTrapSubject() override;

 private:
  CPmdKCMIJobTrapSubject* create_kcmi_job_trap_subject(const char* filter);

  mutable CPmcCriticalSection m_cs;
  IPmaTargetBase* m_target;
  std::string m_index;
  std::string m_second_index;
  IPmdJobManagerInternal* m_manager;
  const bool m_client_kind;
  const bool m_register_on_device;
  CPmdKCMIJobTrapSubject* m_inner = nullptr;
  IPmdClock* m_clock = nullptr;
};

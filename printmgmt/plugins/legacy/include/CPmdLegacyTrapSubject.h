// The trap subjects of a legacy printer: observers attached to one hear of
// the device's printer errors or job changes.  The subject registers itself
// with the trap receiver (pmtrap, bound by ordinal) when the first observer
// comes and unregisters when the last one goes; each received trap becomes
// one printer error or job, of which every attached observer gets a copy
// of its own.
#pragma once

#include <pmoldplug_export.h>

#include "IPmdJobManager.h"
#include "IPmdPrinterStatus.h"
#include "pmtTrap.h"

#include <mutex>
#include <string>
#include <vector>

// The state, registration and delivery shared by the printer and job
// subjects; observers are kept untyped and handed their objects by the
// subject class.
class PMOLDPLUG_EXPORT CPmdLegacyTrapSubjectCore : public IPmtObserver {
 public:
  enum EState : long {
    STATE_CONSTRUCTED = 0,  // not initialized
    STATE_IDLE = 1,         // initialized, no observer, not registered
    STATE_REGISTERED = 2,   // registered, one or more observers
    STATE_REGISTERING = 3,  // registering the first observer (lock released)
    STATE_UNREGISTERING = 4 // unregistering after the last one (lock released)
  };

  // Makes the object of TRAP and hands each attached observer its own
  // copy; called on the trap receiver's thread.  TRAP is released.
  void update(IPmaDataAccess* trap) override;
  long get_state() const;
  // The trap target once initialized (null before).
  IPmtTarget* get_trap_target() const { return m_target; }

 protected:
  // Takes TARGET (the device's SNMP target) over.
  explicit CPmdLegacyTrapSubjectCore(IPmaTargetBase* target);
  ~CPmdLegacyTrapSubjectCore() override;

  long initialize_core(unsigned short port, long interval);
  long attach_core(void* observer);
  long detach_core(void* observer);
  // Whether the subject may be deleted (no observer attached).
  bool may_destroy() const;

  virtual long initialize_trap_target(IPmtTarget* target) = 0;
  // The object of a trap (null and the code when none).
  virtual void* make_object(const IPmaDataAccess* trap, long* result) = 0;
  virtual void* clone_object(const void* object, long* result) = 0;
  virtual void release_object(void* object) = 0;
  // OBSERVER's update with OBJECT, which it then owns.
  virtual void deliver(void* observer, void* object) = 0;

 private:
  bool attached(void* observer) const;

  mutable std::mutex m_lock;
  EState m_state = STATE_CONSTRUCTED;
  IPmaTargetBase* m_snmp;  // owned until the trap target takes it
  IPmtTrapManager* m_manager = nullptr;
  IPmtTarget* m_target = nullptr;
  std::vector<void*> m_observers;  // in order of attachment
  void* m_notifying = nullptr;
};

class PMOLDPLUG_EXPORT CPmdLegacyPrinterTrapSubject : public IPmdTrapSubject<IPmdPrinterError*>,
                                                      public CPmdLegacyTrapSubjectCore {
 public:
  // Takes TARGET and STATUS over.
  CPmdLegacyPrinterTrapSubject(IPmaTargetBase* target, IPmdPrinterStatusInternal* status);
  long destroy() override;
  long attach(IPmdObserver<IPmdPrinterError*>* observer) override;
  long detach(IPmdObserver<IPmdPrinterError*>* observer) override;
  long initialize(unsigned short port, long interval) override;

 protected:
  ~CPmdLegacyPrinterTrapSubject() override;
  // The printer trap id on the target.
  long initialize_trap_target(IPmtTarget* target) override;
  void* make_object(const IPmaDataAccess* trap, long* result) override;
  void* clone_object(const void* object, long* result) override;
  void release_object(void* object) override;
  void deliver(void* observer, void* object) override;

 private:
  IPmdPrinterStatusInternal* m_status;
};

class PMOLDPLUG_EXPORT CPmdLegacyJobTrapSubject : public IPmdTrapSubject<IPmdJob*>, public CPmdLegacyTrapSubjectCore {
 public:
  // Takes TARGET and MANAGER over; FILTER (null or empty: none) picks the
  // traps of one client.
  CPmdLegacyJobTrapSubject(IPmaTargetBase* target, IPmdJobManagerInternal* manager, const char* filter);
  long destroy() override;
  long attach(IPmdObserver<IPmdJob*>* observer) override;
  long detach(IPmdObserver<IPmdJob*>* observer) override;
  long initialize(unsigned short port, long interval) override;

 protected:
  ~CPmdLegacyJobTrapSubject() override;
  // The job trap id on the target, and the filter when there is one.
  long initialize_trap_target(IPmtTarget* target) override;
  void* make_object(const IPmaDataAccess* trap, long* result) override;
  void* clone_object(const void* object, long* result) override;
  void release_object(void* object) override;
  void deliver(void* observer, void* object) override;

 private:
  IPmdJobManagerInternal* m_manager;
  std::string m_filter;
};

// The jobs of one client: a job subject with the client's filter, made at
// initialize.
class PMOLDPLUG_EXPORT CPmdLegacyClientJobTrapSubject : public IPmdClientJobTrapSubject {
 public:
  // Takes TARGET and MANAGER over (they pass to the inner subject).
  CPmdLegacyClientJobTrapSubject(IPmaTargetBase* target, IPmdJobManagerInternal* manager);
  // The inner subject's refusal, else the subject is deleted.
  long destroy() override;
  long attach(IPmdObserver<IPmdJob*>* observer) override;
  long detach(IPmdObserver<IPmdJob*>* observer) override;
  long initialize(const char* filter, unsigned short port, long interval) override;
  // The inner subject once initialized (null before).
  CPmdLegacyJobTrapSubject* get_inner() const;

 protected:
  virtual ~CPmdLegacyClientJobTrapSubject();

 private:
  mutable std::mutex m_lock;
  IPmaTargetBase* m_snmp;
  IPmdJobManagerInternal* m_manager;
  CPmdLegacyJobTrapSubject* m_inner = nullptr;
};

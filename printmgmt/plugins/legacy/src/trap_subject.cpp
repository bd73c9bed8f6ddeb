// The trap subjects of the legacy printer.
#include "CPmdLegacyTrapSubject.h"

#include "CPmdLegacyJob.h"
#include "IPmdObject.h"

#include "fd/dynlib.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <thread>

namespace {

using CreateTarget = IPmtTarget* (*)(long*);
using CreateManager = IPmtTrapManager* (*)(bool, long*);

// Forwards printer and job traps from a dynamically loaded receiver to attached observers. A core
// class holds the lock, the observer list and a state that moves from constructed to idle, then
// through registering to registered and back through unregistering. Its subclasses choose the trap
// and say how an object is made from it, cloned, delivered and released. Initialize comes first;
// the first attach registers with the receiver and the last detach unregisters. A further wrapper
// builds its job subject only when initialized, once the filter is known.
struct CEntryPoints {
  CreateTarget target = nullptr;
  CreateManager manager = nullptr;
  long result = 0;
};

// The trap receiver's two factories, bound once by ordinal from the
// receiver library beside this one; the library stays loaded (its trap
// managers live as long as it does).
const CEntryPoints& entry_points() {
  // The static is initialized once, even with several threads calling, and a failure is kept too:
  // later calls get the same result without trying to load the library again.
  static const CEntryPoints points = [] {
    CEntryPoints p;
    fd::dynlib::Handle h = fd::dynlib::open_in(fd::dynlib::module_folder(reinterpret_cast<const void*>(&entry_points)),
                                               "pmtrap");
    if (h == nullptr) {
      p.result = NPmdResult::MODULE_UNREADABLE;
      return p;
    }
    p.target = reinterpret_cast<CreateTarget>(
        fd::dynlib::symbol_by_ordinal(h, kPmtrapOrdinals, std::size(kPmtrapOrdinals), 1));
    p.manager = reinterpret_cast<CreateManager>(
        fd::dynlib::symbol_by_ordinal(h, kPmtrapOrdinals, std::size(kPmtrapOrdinals), 2));
    // Both factories are needed, so a library that offers just one counts as unreadable.
    if (p.target == nullptr || p.manager == nullptr) p.result = NPmdResult::MODULE_UNREADABLE;
    return p;
  }();
  return points;
}

// The receiver answers -7 to an unregister while its delivery to the
// observer has not quite finished; such an answer is retried for a short
// while (about a second at most).
constexpr int kUnregisterTries = 100;
constexpr auto kUnregisterPause = std::chrono::milliseconds(10);

}  // namespace

// ------------------------------------------------------------ core

CPmdLegacyTrapSubjectCore::CPmdLegacyTrapSubjectCore(IPmaTargetBase* target) : m_snmp(target) {}

CPmdLegacyTrapSubjectCore::~CPmdLegacyTrapSubjectCore() {
  // The SNMP target is still held here only if it was never handed to the trap target; otherwise
  // the pointer is null and the trap target has it.
  if (m_snmp) m_snmp->release();
  if (m_target) m_target->destroy();
  if (m_manager) m_manager->release();
}

long CPmdLegacyTrapSubjectCore::get_state() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_state;
}

// Takes no lock itself: the caller must already hold m_lock, which is not recursive.
bool CPmdLegacyTrapSubjectCore::attached(void* observer) const {
  return std::find(m_observers.begin(), m_observers.end(), observer) != m_observers.end();
}

// Refuses while observers remain or while attach or detach is inside a receiver call with the lock
// released, since that call still uses this object.
bool CPmdLegacyTrapSubjectCore::may_destroy() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_observers.empty() && m_state != STATE_REGISTERING && m_state != STATE_UNREGISTERING;
}

long CPmdLegacyTrapSubjectCore::initialize_core(unsigned short port, long interval) {
  std::lock_guard<std::mutex> g(m_lock);
  // The state leaves STATE_CONSTRUCTED only when every step below has succeeded, so a second
  // successful initialization is impossible.
  if (m_state != STATE_CONSTRUCTED) return NPmdResult::ALREADY_INITIALIZED;
  const CEntryPoints& pmt = entry_points();
  if (pmt.result != 0) return pmt.result;
  long rc = 0;
  IPmtTarget* target = pmt.target(&rc);
  // A factory may give null without an error code; that case is reported as lack of memory, so a
  // null target never looks like success.
  if (target == nullptr) return rc != 0 ? rc : NPmdResult::NO_MEMORY;
  IPmtTrapManager* manager = nullptr;
  // The subclass sets its trap id, and a filter if it has one, before the target receives its
  // address and port.
  rc = initialize_trap_target(target);
  if (rc == 0 && m_snmp == nullptr) rc = NPmdResult::BAD_ARGUMENT;
  // Clearing the pointer marks the change of owner and keeps the destructor from releasing the
  // target a second time. If a later step fails, the SNMP target is no longer here, and another
  // attempt ends in BAD_ARGUMENT.
  if (rc == 0 && (rc = target->set_target(m_snmp)) == 0) m_snmp = nullptr;  // the trap target owns it now
  if (rc == 0) rc = target->set_port(port);
  if (rc == 0 && (manager = pmt.manager(true, &rc)) == nullptr && rc == 0) rc = NPmdResult::NO_MEMORY;
  if (rc == 0) rc = target->set_kick_interval(interval);
  if (rc != 0) {
    target->destroy();
    return rc;
  }
  // The members are set only after the last step, so a failed attempt leaves no pointer to the
  // destroyed target.
  m_target = target;
  m_manager = manager;
  m_state = STATE_IDLE;
  return 0;
}

long CPmdLegacyTrapSubjectCore::attach_core(void* observer) {
  if (observer == nullptr) return NPmdResult::BAD_ARGUMENT;
  std::unique_lock<std::mutex> g(m_lock);
  switch (m_state) {
    case STATE_CONSTRUCTED: return NPmdResult::NOT_READY;
    case STATE_REGISTERING:
    case STATE_UNREGISTERING: return NPmdResult::NOT_REFRESHED;
    // The receiver knows only this subject, so further observers just join the list. Duplicates
    // are not filtered out: an observer attached twice gets two copies of each trap and needs two
    // detaches.
    case STATE_REGISTERED: m_observers.push_back(observer); return 0;
    case STATE_IDLE: break;
  }
  // The intermediate state is set before the lock is released; it makes other attach and detach
  // calls answer NOT_REFRESHED and blocks destruction while the receiver is being called.
  m_state = STATE_REGISTERING;
  g.unlock();
  const long rc = m_manager->register_observer(this, m_target);
  // The lock is taken again before the result is recorded. A trap that arrives before this point
  // finds the state not yet registered and is dropped.
  g.lock();
  if (rc != 0) {
    m_state = STATE_IDLE;
    return rc;
  }
  m_observers.push_back(observer);
  m_state = STATE_REGISTERED;
  return 0;
}

long CPmdLegacyTrapSubjectCore::detach_core(void* observer) {
  if (observer == nullptr) return NPmdResult::BAD_ARGUMENT;
  std::unique_lock<std::mutex> g(m_lock);
  if (m_state == STATE_CONSTRUCTED) return NPmdResult::NOT_READY;
  // An observer cannot detach itself from within its own update: for the last one, the unregister
  // would wait for the very delivery it is called from.
  if (m_state != STATE_REGISTERED || observer == m_notifying) return NPmdResult::NOT_REFRESHED;
  auto at = std::find(m_observers.begin(), m_observers.end(), observer);
  if (at == m_observers.end()) return NPmdResult::BAD_ARGUMENT;
  // While others remain, only one entry is removed and the receiver's registration stays as it is.
  if (m_observers.size() > 1) {
    m_observers.erase(at);
    return 0;
  }
  m_state = STATE_UNREGISTERING;
  // The lock must be free during the unregister and its pauses, because a delivery still running
  // in update() needs it to finish.
  g.unlock();
  long rc = m_manager->unregister_observer(this);
  // The first call was made above, so there are at most 100 calls with 99 pauses between them, or
  // 990 ms of waiting. Any answer other than ERR_BUSY ends the loop at once.
  for (int i = 1; i < kUnregisterTries && rc == NPmtTrap::ERR_BUSY; ++i) {
    std::this_thread::sleep_for(kUnregisterPause);
    rc = m_manager->unregister_observer(this);
  }
  g.lock();
  if (rc != 0) {
    // The observer was not removed from the list, so after a failure it stays attached, goes on
    // receiving traps and can be detached again later.
    m_state = STATE_REGISTERED;
    return rc;
  }
  m_observers.clear();
  m_state = STATE_IDLE;
  return 0;
}

// Each observer of a snapshot taken at the start gets a copy, unless it
// was detached meanwhile (an observer may detach others from its update).
void CPmdLegacyTrapSubjectCore::update(IPmaDataAccess* trap) {
  if (trap == nullptr) return;
  long rc = 0;
  void* object = make_object(trap, &rc);
  trap->release();
  if (object == nullptr) return;
  std::unique_lock<std::mutex> g(m_lock);
  if (m_state == STATE_REGISTERED) {
    const std::vector<void*> snapshot = m_observers;
    for (void* observer : snapshot) {
      // A detach of the last observer is waiting for this delivery to end, so the round stops
      // early.
      if (m_state == STATE_UNREGISTERING) break;
      if (!attached(observer)) continue;
      void* copy = clone_object(object, &rc);
      // A failed clone ends the round: observers further down the snapshot do not get this trap.
      if (copy == nullptr) break;
      // Names the observer being called, so that detach_core can refuse it; it is set and cleared
      // under the lock.
      m_notifying = observer;
      g.unlock();
      // The copy is passed on for good and not released here; only the original object is released
      // at the end.
      deliver(observer, copy);
      g.lock();
      m_notifying = nullptr;
    }
  }
  g.unlock();
  release_object(object);
}

// ------------------------------------------------------------ printer

CPmdLegacyPrinterTrapSubject::CPmdLegacyPrinterTrapSubject(IPmaTargetBase* target, IPmdPrinterStatusInternal* status)
    : CPmdLegacyTrapSubjectCore(target), m_status(status) {}

CPmdLegacyPrinterTrapSubject::~CPmdLegacyPrinterTrapSubject() {
  if (m_status) m_status->destroy();
}

// Observers have to be detached first; until then this answers NOT_REFRESHED and the object lives
// on.
long CPmdLegacyPrinterTrapSubject::destroy() {
  if (!may_destroy()) return NPmdResult::NOT_REFRESHED;
  delete this;
  return 0;
}

long CPmdLegacyPrinterTrapSubject::attach(IPmdObserver<IPmdPrinterError*>* observer) { return attach_core(observer); }
long CPmdLegacyPrinterTrapSubject::detach(IPmdObserver<IPmdPrinterError*>* observer) { return detach_core(observer); }
long CPmdLegacyPrinterTrapSubject::initialize(unsigned short port, long interval) {
  return initialize_core(port, interval);
}

long CPmdLegacyPrinterTrapSubject::initialize_trap_target(IPmtTarget* target) {
  return target->set_trap_id(NPmdLegacyJobMib::PRINTER_TRAP);
}

void* CPmdLegacyPrinterTrapSubject::make_object(const IPmaDataAccess* trap, long* result) {
  // Without a status source no object can be made, and update() drops the trap.
  if (m_status == nullptr) return nullptr;
  return m_status->create_error_object_internal(trap, result);
}

void* CPmdLegacyPrinterTrapSubject::clone_object(const void* object, long* result) {
  IPmdPrinterError* copy = nullptr;
  *result = static_cast<const IPmdPrinterError*>(object)->clone(&copy);
  // The pointer counts only when the clone reports success, so update() can test for null alone.
  return *result == 0 ? copy : nullptr;
}

void CPmdLegacyPrinterTrapSubject::release_object(void* object) { static_cast<IPmdPrinterError*>(object)->destroy(); }

void CPmdLegacyPrinterTrapSubject::deliver(void* observer, void* object) {
  // The core keeps observers as untyped pointers. This cast must name the same type that attach()
  // accepted, or the call would go through a wrong pointer.
  static_cast<IPmdObserver<IPmdPrinterError*>*>(observer)->update(static_cast<IPmdPrinterError*>(object));
}

// ------------------------------------------------------------ job

CPmdLegacyJobTrapSubject::CPmdLegacyJobTrapSubject(IPmaTargetBase* target, IPmdJobManagerInternal* manager,
                                                   const char* filter)
    : CPmdLegacyTrapSubjectCore(target), m_manager(manager), m_filter(filter ? filter : "") {}

CPmdLegacyJobTrapSubject::~CPmdLegacyJobTrapSubject() {
  // Runs before the core's destructor, so the job manager goes first and the trap target and trap
  // manager after it.
  if (m_manager) m_manager->destroy();
}

long CPmdLegacyJobTrapSubject::destroy() {
  if (!may_destroy()) return NPmdResult::NOT_REFRESHED;
  delete this;
  return 0;
}

long CPmdLegacyJobTrapSubject::attach(IPmdObserver<IPmdJob*>* observer) { return attach_core(observer); }
long CPmdLegacyJobTrapSubject::detach(IPmdObserver<IPmdJob*>* observer) { return detach_core(observer); }
long CPmdLegacyJobTrapSubject::initialize(unsigned short port, long interval) {
  return initialize_core(port, interval);
}

long CPmdLegacyJobTrapSubject::initialize_trap_target(IPmtTarget* target) {
  long rc = target->set_trap_id(NPmdLegacyJobMib::JOB_TRAP);
  // An empty filter, which a null argument also becomes, is not passed on at all.
  if (rc == 0 && !m_filter.empty()) rc = target->set_filter(m_filter.c_str());
  return rc;
}

void* CPmdLegacyJobTrapSubject::make_object(const IPmaDataAccess* trap, long* result) {
  if (m_manager == nullptr) return nullptr;
  return m_manager->create_job_object_internal(trap, result);
}

void* CPmdLegacyJobTrapSubject::clone_object(const void* object, long* result) {
  IPmdJob* copy = nullptr;
  *result = static_cast<const IPmdJob*>(object)->clone(&copy);
  return *result == 0 ? copy : nullptr;
}

void CPmdLegacyJobTrapSubject::release_object(void* object) { static_cast<IPmdJob*>(object)->destroy(); }

void CPmdLegacyJobTrapSubject::deliver(void* observer, void* object) {
  static_cast<IPmdObserver<IPmdJob*>*>(observer)->update(static_cast<IPmdJob*>(object));
}

// ------------------------------------------------------------ client jobs

CPmdLegacyClientJobTrapSubject::CPmdLegacyClientJobTrapSubject(IPmaTargetBase* target,
                                                               IPmdJobManagerInternal* manager)
    : m_snmp(target), m_manager(manager) {}

CPmdLegacyClientJobTrapSubject::~CPmdLegacyClientJobTrapSubject() {
  if (m_snmp) m_snmp->release();
  if (m_manager) m_manager->destroy();
}

long CPmdLegacyClientJobTrapSubject::destroy() {
  {
    std::lock_guard<std::mutex> g(m_lock);
    if (m_inner) {
      long rc = m_inner->destroy();
      // While the inner subject still has observers it refuses, and this object then stays whole
      // and usable.
      if (rc != 0) return rc;
      m_inner = nullptr;
    }
  }
  delete this;
  return 0;
}

long CPmdLegacyClientJobTrapSubject::initialize(const char* filter, unsigned short port, long interval) {
  std::lock_guard<std::mutex> g(m_lock);
  if (m_inner) return NPmdResult::ALREADY_INITIALIZED;
  // The constructor only stores the two pointers, so if the allocation fails they still belong to
  // this object and initialize can be called again.
  auto* inner = new (std::nothrow) CPmdLegacyJobTrapSubject(m_snmp, m_manager, filter);
  if (inner == nullptr) return NPmdResult::NO_MEMORY;
  // The target and the manager belong to the inner subject now.
  m_snmp = nullptr;
  // Both are cleared before the inner initialize, because a failure there destroys the inner
  // subject together with them. A later attempt then has no target left and fails with
  // BAD_ARGUMENT.
  m_manager = nullptr;
  long rc = inner->initialize(port, interval);
  if (rc != 0) {
    inner->destroy();
    return rc;
  }
  m_inner = inner;
  return 0;
}

long CPmdLegacyClientJobTrapSubject::attach(IPmdObserver<IPmdJob*>* observer) {
  if (observer == nullptr) return NPmdResult::BAD_ARGUMENT;
  // The pointer is fetched under the lock but used without it, so a detach that waits for the
  // receiver does not hold up other calls on this object.
  CPmdLegacyJobTrapSubject* inner = get_inner();
  return inner ? inner->attach(observer) : NPmdResult::NOT_READY;
}

long CPmdLegacyClientJobTrapSubject::detach(IPmdObserver<IPmdJob*>* observer) {
  if (observer == nullptr) return NPmdResult::BAD_ARGUMENT;
  CPmdLegacyJobTrapSubject* inner = get_inner();
  return inner ? inner->detach(observer) : NPmdResult::NOT_READY;
}

CPmdLegacyJobTrapSubject* CPmdLegacyClientJobTrapSubject::get_inner() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_inner;
}

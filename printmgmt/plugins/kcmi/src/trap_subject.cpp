// The trap subjects of a KCMI printer.
#include "CPmdKCMITrapSubject.h"

#include "IPmdObject.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <mutex>
#include <new>

namespace T = NPmdKCMITrap;

namespace {

// The decimal value of TEXT; false when it is not one.
bool number_of(const std::string& text, long long* out) {
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, *out);
  // The whole text must be consumed: "12a", " 12" and a value too large for long long are refused,
  // while "-1" passes. OUT may already have been written when this returns false, so callers must
  // look at the result first.
  return ec == std::errc() && p == end && !text.empty();
}

}  // namespace

// ------------------------------------------------------------ common part

template <class TObject>
CPmdKCMITrapSubjectBase<TObject>::CPmdKCMITrapSubjectBase(IPmaTargetBase* target, bool client_kind,
                                                          bool register_on_device)
    : m_device_target(target),
      m_client_kind(client_kind),
      m_register_on_device(register_on_device),
      m_clock(&pmd_system_clock()) {}

// After a successful initialize the trap target holds the device target, so just one of the two is
// freed here. After an initialize that failed past set_target both pointers are null, because the
// device target went with the trap target.
template <class TObject>
CPmdKCMITrapSubjectBase<TObject>::~CPmdKCMITrapSubjectBase() {
  if (m_trap_target) m_trap_target->destroy();  // with the device target it took over
  else if (m_device_target) m_device_target->release();
  if (m_manager) m_manager->release();
}

template <class TObject>
long CPmdKCMITrapSubjectBase<TObject>::get_state() const {
  std::lock_guard<CPmcCriticalSection> g(m_cs);
  return m_state;
}

// Builds the trap target and the manager in locals and stores them in the members once every step
// has succeeded, so a failure leaves the state at STATE_NEW. The whole sequence runs under the
// lock. A call after a failure past set_target finds no device target and returns BAD_ARGUMENT.
template <class TObject>
long CPmdKCMITrapSubjectBase<TObject>::initialize(unsigned short port, long kick_interval) {
  std::lock_guard<CPmcCriticalSection> g(m_cs);
  if (m_state != STATE_NEW) return NPmdResult::ALREADY_INITIALIZED;
  if (m_device_target == nullptr) return NPmdResult::BAD_ARGUMENT;
  long rc = 0;
  IPmtTarget* target = pmt_create_trap_target(&rc);
  if (target == nullptr) return rc != 0 ? rc : NPmdResult::NO_MEMORY;
  // The subclass sets its trap id, and a filter if it has one, before the device target is handed
  // over; a failure here still leaves the device target with this object.
  rc = initialize_trap_target(target);
  if (rc == 0) rc = target->set_target(m_device_target);
  // The trap target owns the device target from here, even on failure.
  if (rc == 0) m_device_target = nullptr;
  if (rc == 0) rc = target->set_port(port);
  IPmtTrapManager* manager = nullptr;
  if (rc == 0) {
    manager = pmt_create_trap_manager(m_register_on_device, &rc);
    // A null manager with a result of 0 would otherwise pass for success and be called by the
    // first attach.
    if (manager == nullptr && rc == 0) rc = NPmdResult::NO_MEMORY;
  }
  if (rc == 0 && m_client_kind) rc = target->set_client_kind(4);
  if (rc == 0) rc = target->set_kick_interval(kick_interval);
  if (rc != 0) {
    // A device target the trap target took over goes with it.
    if (manager) manager->release();
    target->destroy();
    return rc;
  }
  m_manager = manager;
  m_trap_target = target;
  m_state = STATE_IDLE;
  return 0;
}

// The first observer triggers the registration with the manager; later ones are just added to the
// list. An observer attached twice is listed twice, gets two copies per object and needs two
// detach calls.
template <class TObject>
long CPmdKCMITrapSubjectBase<TObject>::attach(IPmdObserver<TObject>* observer) {
  if (observer == nullptr) return NPmdResult::BAD_ARGUMENT;
  std::unique_lock<CPmcCriticalSection> g(m_cs);
  switch (m_state) {
    case STATE_NEW: return NPmdResult::NOT_READY;
    case STATE_IDLE: {
      m_state = STATE_REGISTERING;
      // The lock is given up for the call into the manager. Meanwhile STATE_REGISTERING makes
      // attach, detach, destroy and notify answer ERR_BUSY, so the list and the state cannot
      // change underneath.
      g.unlock();
      long rc = m_manager->register_observer(this, m_trap_target);
      g.lock();
      if (rc != 0) {
        m_state = STATE_IDLE;
        return rc;
      }
      m_state = STATE_ATTACHED;
      m_observers.push_back(observer);
      return 0;
    }
    case STATE_ATTACHED: m_observers.push_back(observer); return 0;
    default: return NPmtTrap::ERR_BUSY;  // registering or unregistering
  }
}

// Removing the last observer first unregisters from the manager; if that fails, the observer stays
// listed and the state returns to STATE_ATTACHED, so the caller can try again.
template <class TObject>
long CPmdKCMITrapSubjectBase<TObject>::detach(IPmdObserver<TObject>* observer) {
  if (observer == nullptr) return NPmdResult::BAD_ARGUMENT;
  std::unique_lock<CPmcCriticalSection> g(m_cs);
  if (m_state == STATE_NEW) return NPmdResult::NOT_READY;
  // An observer whose update is running cannot be detached, neither from inside that update nor by
  // another thread. So once detach has succeeded, the caller knows that this walk is not inside
  // the observer.
  if (m_state != STATE_ATTACHED || observer == m_notifying) return NPmtTrap::ERR_BUSY;
  auto it = std::find(m_observers.begin(), m_observers.end(), observer);
  if (it == m_observers.end()) return NPmdResult::BAD_ARGUMENT;
  if (m_observers.size() == 1) {
    m_state = STATE_UNREGISTERING;
    g.unlock();
    // Right after a delivery has returned the receiver may still hold this
    // subject's delivery mark and answer -7 for a moment: ask again within a
    // short bound.
    IPmdClock& clock = *m_clock;
    const long long start = clock.now_ms();
    long rc = m_manager->unregister_observer(this);
    // Only ERR_BUSY is worth asking again; another error ends the loop at once. When the time is
    // up the last ERR_BUSY goes back to the caller.
    while (rc == NPmtTrap::ERR_BUSY && clock.now_ms() - start < T::UNREGISTER_RETRY_MS) {
      clock.sleep_ms(T::UNREGISTER_RETRY_STEP_MS);
      rc = m_manager->unregister_observer(this);
    }
    g.lock();
    if (rc != 0) {
      m_state = STATE_ATTACHED;
      return rc;
    }
    // The lock was released in between, so the old iterator is not reused.
    it = std::find(m_observers.begin(), m_observers.end(), observer);
    if (it != m_observers.end()) m_observers.erase(it);
    m_state = m_observers.empty() ? STATE_IDLE : STATE_ATTACHED;
    return 0;
  }
  m_observers.erase(it);
  return 0;
}

// Refuses with ERR_BUSY while observers are listed or a registration call is under way; otherwise
// the object is gone when this returns 0.
template <class TObject>
long CPmdKCMITrapSubjectBase<TObject>::destroy() {
  {
    std::lock_guard<CPmcCriticalSection> g(m_cs);
    if (!m_observers.empty() || m_state == STATE_REGISTERING || m_state == STATE_UNREGISTERING)
      return NPmtTrap::ERR_BUSY;
  }
  // The inner block has released the lock by now; deleting inside it would make the guard unlock a
  // member that no longer exists.
  delete this;
  return 0;
}

// Takes over OBJECT and destroys it on each path. The observers get clones, which are not
// destroyed here. An object that arrives during unregistering is dropped and counts as delivered.
template <class TObject>
long CPmdKCMITrapSubjectBase<TObject>::notify(TObject object) {
  std::unique_lock<CPmcCriticalSection> g(m_cs);
  if (m_state == STATE_UNREGISTERING) {
    object->destroy();
    return 0;
  }
  if (m_state != STATE_ATTACHED) {
    object->destroy();
    return NPmtTrap::ERR_BUSY;
  }
  // The walk goes over the observers as they were when the object arrived;
  // one that was detached meanwhile (by another observer's update) is
  // passed over.
  const std::vector<IPmdObserver<TObject>*> snapshot = m_observers;
  long result = 0;
  for (IPmdObserver<TObject>* observer : snapshot) {
    if (std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end()) continue;
    TObject copy = nullptr;
    long rc = object->clone(&copy);
    // A failed clone ends the walk: observers before this one have had their copy, the rest get
    // none, and the error is returned.
    if (rc != 0 || copy == nullptr) {
      result = rc != 0 ? rc : NPmdResult::NO_MEMORY;
      break;
    }
    m_notifying = observer;
    // The update runs without the lock, so it may attach or detach other observers; m_notifying
    // protects the one being called.
    g.unlock();
    observer->update(copy);
    g.lock();
    m_notifying = nullptr;
    if (m_state == STATE_UNREGISTERING) break;
  }
  object->destroy();
  return result;
}

// The member functions are defined in this source file, so a subject for another object type needs
// its own line here to link.
template class CPmdKCMITrapSubjectBase<IPmdJob*>;
template class CPmdKCMITrapSubjectBase<IPmdPrinterError*>;

// ------------------------------------------------------------ job subject

CPmdKCMIJobTrapSubject::CPmdKCMIJobTrapSubject(IPmaTargetBase* target, const char* index, const char* second_index,
                                               IPmdJobManagerInternal* manager, const char* filter, bool client_kind,
                                               bool register_on_device)
    : CPmdKCMITrapSubjectBase<IPmdJob*>(target, client_kind, register_on_device),
      m_index(index ? index : ""),
      m_second_index(second_index ? second_index : ""),
      m_filter(filter ? filter : ""),
      m_manager(manager) {}

// This m_manager is the job manager. It hides the base class's member of the same name, the trap
// manager, which the base destructor releases.
CPmdKCMIJobTrapSubject::~CPmdKCMIJobTrapSubject() {
  if (m_manager) m_manager->destroy();
}

long CPmdKCMIJobTrapSubject::initialize_trap_target(IPmtTarget* target) {
  long rc = target->set_trap_id(T::JOB_TRAP);
  if (rc == 0 && !m_filter.empty()) rc = target->set_filter(m_filter.c_str());
  return rc;
}

// The indexes are compared as numbers, so "01" matches 1. A trap without a device index is
// refused, and an index text that is not a number matches nothing.
bool CPmdKCMIJobTrapSubject::is_valid_trap(const IPmaDataAccess* trap) const {
  long device_index = 0;
  if (trap == nullptr || trap->find_number(T::HR_DEVICE_INDEX, nullptr, &device_index) != 0) return false;
  long long wanted = 0;
  if (number_of(m_index, &wanted) && wanted == device_index) return true;
  return !m_second_index.empty() && number_of(m_second_index, &wanted) && wanted == device_index;
}

// Releases the trap whether or not it is accepted. A trap for another device, or one from which no
// job can be made, ends here without a word to the observers; a job that was made passes to
// notify, which destroys it.
void CPmdKCMIJobTrapSubject::update(IPmaDataAccess* trap) {
  IPmdJob* job = nullptr;
  if (trap != nullptr && is_valid_trap(trap) && m_manager != nullptr) {
    long rc = 0;
    job = m_manager->create_job_object_internal(trap, &rc);
  }
  if (trap) trap->release();
  if (job) notify(job);
}

// ------------------------------------------------------------ printer subject

CPmdKCMIPrinterTrapSubject::CPmdKCMIPrinterTrapSubject(IPmaTargetBase* target, IPmdPrinterStatusInternal* status,
                                                       bool client_kind, bool register_on_device)
    : CPmdKCMITrapSubjectBase<IPmdPrinterError*>(target, client_kind, register_on_device), m_status(status) {}

CPmdKCMIPrinterTrapSubject::~CPmdKCMIPrinterTrapSubject() {
  if (m_status) m_status->destroy();
}

long CPmdKCMIPrinterTrapSubject::initialize_trap_target(IPmtTarget* target) {
  return target->set_trap_id(T::PRINTER_ALERT_TRAP);
}

// Unlike the job subject, no device index is checked here: each trap goes to the status object,
// which decides by returning an error object or null.
void CPmdKCMIPrinterTrapSubject::update(IPmaDataAccess* trap) {
  IPmdPrinterError* error = nullptr;
  if (trap != nullptr && m_status != nullptr) {
    long rc = 0;
    error = m_status->create_error_object_internal(trap, &rc);
  }
  if (trap) trap->release();
  if (error) notify(error);
}

// ------------------------------------------------------------ client-job subject

CPmdKCMIClientJobTrapSubject::CPmdKCMIClientJobTrapSubject(IPmaTargetBase* target, const char* index,
                                                           const char* second_index, IPmdJobManagerInternal* manager,
                                                           bool client_kind, bool register_on_device)
    : m_target(target),
      m_index(index ? index : ""),
      m_second_index(second_index ? second_index : ""),
      m_manager(manager),
      m_client_kind(client_kind),
      m_register_on_device(register_on_device) {}

CPmdKCMIClientJobTrapSubject::~CPmdKCMIClientJobTrapSubject() {
  // Before initialize the wrapper still owns what the inner subject takes.
  if (m_target) m_target->release();
  if (m_manager) m_manager->destroy();
}

CPmdKCMIJobTrapSubject* CPmdKCMIClientJobTrapSubject::create_kcmi_job_trap_subject(const char* filter) {
  return new (std::nothrow)
      CPmdKCMIJobTrapSubject(m_target, m_index.c_str(), m_second_index.empty() ? nullptr : m_second_index.c_str(),
                             m_manager, filter, m_client_kind, m_register_on_device);
}

// Creates the inner subject, hands it the target and the manager, and then initializes it. If
// memory runs out the wrapper still owns both and can be asked again; if the inner initialize
// fails they are destroyed with it, and a later call returns NOT_BOUND.
long CPmdKCMIClientJobTrapSubject::initialize(const char* filter, unsigned short port, long kick_interval) {
  std::lock_guard<CPmcCriticalSection> g(m_cs);
  if (m_inner != nullptr) return NPmdResult::ALREADY_INITIALIZED;
  if (m_target == nullptr || m_manager == nullptr) return NPmdResult::NOT_BOUND;
  CPmdKCMIJobTrapSubject* inner = create_kcmi_job_trap_subject(filter);
  if (inner == nullptr) return NPmdResult::NO_MEMORY;
  // The inner subject owns the target and the manager from here.
  m_target = nullptr;
  m_manager = nullptr;
  // Set before anything can be attached, so that the retry loop in detach runs on the given clock.
  if (m_clock) inner->set_clock(m_clock);
  long rc = inner->initialize(port, kick_interval);
  if (rc != 0) {
    inner->destroy();
    return rc;
  }
  m_inner = inner;
  return 0;
}

// The lock covers only the reading of m_inner. Registration may block, and holding the lock
// through it would stall the wrapper's other calls.
long CPmdKCMIClientJobTrapSubject::attach(IPmdObserver<IPmdJob*>* observer) {
  if (observer == nullptr) return NPmdResult::BAD_ARGUMENT;
  CPmdKCMIJobTrapSubject* inner;
  {
    std::lock_guard<CPmcCriticalSection> g(m_cs);
    inner = m_inner;
  }
  return inner ? inner->attach(observer) : NPmdResult::NOT_READY;
}

long CPmdKCMIClientJobTrapSubject::detach(IPmdObserver<IPmdJob*>* observer) {
  if (observer == nullptr) return NPmdResult::BAD_ARGUMENT;
  CPmdKCMIJobTrapSubject* inner;
  {
    std::lock_guard<CPmcCriticalSection> g(m_cs);
    inner = m_inner;
  }
  return inner ? inner->detach(observer) : NPmdResult::NOT_READY;
}

// The inner subject decides first: while it still has observers its ERR_BUSY is passed on and the
// wrapper stays whole and usable.
long CPmdKCMIClientJobTrapSubject::destroy() {
  {
    std::lock_guard<CPmcCriticalSection> g(m_cs);
    if (m_inner != nullptr) {
      long rc = m_inner->destroy();
      if (rc != 0) return rc;
      m_inner = nullptr;
    }
  }
  delete this;
  return 0;
}

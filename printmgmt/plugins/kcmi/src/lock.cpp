// The KCMI write path: the advisory lock row, the SET, the reconfiguration
// row that validates and activates the changed settings, the reset and the
// wait for the restart.  Everything here runs while the device base holds
// the device's write lock, so the direct (unlocked) MIB access is used.
#include "CPmdKCMIDevice.h"

#include "NPmdMIBUtility.h"
#include "internal.h"
#include "pmaMibCatalog.h"

#include <algorithm>
#include <cstring>

using namespace pmdkcmi;
namespace K = NPmdKCMIMib;

namespace {

// The last part of the reconfiguration row's index; instance() puts m_controller_index before it.
// The lock, the unlock and the validation all address this one row, so a row left by an earlier
// write can be found and destroyed.
constexpr const char* kReconfRow = "1";
// Reconfiguration requests: validate and activate, for a write that ends
// with a restart by the device (level 2) and for the others.
constexpr long kValidate = 2, kValidateRestart = 4, kActivate = 6, kActivateRestart = 8;
// Reconfiguration errors that mean the device refused the values.
constexpr long kRefusedErrors[] = {8, 10, 12, 17, 18};

}  // namespace

// The write path is const while the setters are not, hence the cast. When the timeout cannot be
// set, the retry count is left as it was.
long CPmdKCMIDevice::set_reconf_snmp_setting(unsigned long timeout, unsigned long retries) const {
  auto* self = const_cast<CPmdKCMIDevice*>(this);
  long rc = self->set_timeout_tick_nolock(timeout);
  return rc != 0 ? rc : self->set_retry_times_nolock(retries);
}

// Saves the SNMP settings, raises them, runs BODY and puts them back. The restore also runs when
// raising failed, because the timeout may already have changed by then; its own result is dropped
// so that the caller sees the error of the raise or of BODY.
template <class Body>
long CPmdKCMIDevice::with_raised_settings(Body body) const {
  unsigned long retries = 0, timeout = 0;
  long rc = get_retry_times_nolock(&retries);
  if (rc == 0) rc = get_timeout_tick_nolock(&timeout);
  if (rc != 0) return rc;
  // A configured timeout longer than LOCK_TIMEOUT_MS is kept; only a shorter one is raised.
  rc = set_reconf_snmp_setting(std::max(timeout, K::LOCK_TIMEOUT_MS), 0);
  if (rc == 0) rc = body();
  set_reconf_snmp_setting(timeout, retries);
  return rc;
}

long CPmdKCMIDevice::lock() const {
  return with_raised_settings([this] { return advisory_lock(); });
}

long CPmdKCMIDevice::unlock() const {
  return with_raised_settings([this] { return advisory_unlock(); });
}

// A SET can fail in two ways: the call itself fails, or it succeeds and the reply carries an SNMP
// error status. Both end up in the one return value. RAW is owned before the first check, so a
// reply handed out along with an error is released too.
long CPmdKCMIDevice::send_set(IPmaDataAccess* access) const {
  IPmaDataAccess* raw = nullptr;
  long rc = set_mib_instance_direct(access, &raw);
  Owned<IPmaDataAccess> reply(raw);
  if (rc != 0) return rc;
  return CPmdSNMPErrorStatusToCommonResult(reply.get()).get_result();
}

// Reads the lock state and the lock parameter in one GET, then creates the lock row in one SET
// that writes the parameter back unchanged. The lock counts as taken only when the old
// reconfiguration row is gone as well.
long CPmdKCMIDevice::advisory_lock() const {
  Owned<IPmaDataAccess> access(create_data_access(nullptr));
  if (!access) return NPmdResult::NO_MEMORY;
  long rc = access->add_read(K::LOCK_STATE, nullptr);
  if (rc == 0) rc = access->add_read(K::LOCK_PARAMETER, nullptr);
  if (rc != 0) return rc;
  long state = 0, parameter = 0;
  {
    IPmaDataAccess* raw = nullptr;
    rc = get_mib_instance_direct(access.get(), &raw, NPmaAccess::REQUEST_GET);
    Owned<IPmaDataAccess> reply(raw);
    if (rc != 0) return rc;
    if ((rc = reply_number(reply.get(), K::LOCK_STATE, nullptr, &state)) != 0) return rc;
    if ((rc = reply_number(reply.get(), K::LOCK_PARAMETER, nullptr, &parameter)) != 0) return rc;
  }
  // Nothing has been written yet, so a refusal here needs no undoing.
  if (state != 0) return NPmdResult::REFUSED;

  // The request object is reused; without the clear the two reads would still be queued beside the
  // writes.
  access->clear();
  const unsigned long owner_length = static_cast<unsigned long>(std::strlen(K::LOCK_OWNER_NAME));
  const unsigned long subtree_length = static_cast<unsigned long>(std::strlen(K::LOCKED_SUBTREE));
  // Each non-zero result ends the || chain, so rc holds the first failure and nothing is sent from
  // a partly filled request.
  if ((rc = access->add_write_number(K::LOCK_ROW_STATUS, K::LOCK_ROW, NPmcAsnDatum::ASNTYPE_INTEGER, K::ROW_CREATE)) ||
      (rc = access->add_write(K::LOCK_OWNER, K::LOCK_ROW, NPmcAsnDatum::ASNTYPE_OCTET_STRING, K::LOCK_OWNER_NAME,
                              owner_length)) ||
      (rc = access->add_write(K::LOCK_SUBTREE, K::LOCK_ROW, NPmcAsnDatum::ASNTYPE_OBJECT_ID, K::LOCKED_SUBTREE,
                              subtree_length)) ||
      (rc = access->add_write_number(K::LOCK_PARAMETER_SET, K::LOCK_ROW, NPmcAsnDatum::ASNTYPE_INTEGER, parameter)))
    return rc;
  if ((rc = send_set(access.get())) != 0) return rc;

  // A reconfiguration row left from an earlier write goes first; when that
  // fails, the lock is given back before the failure is reported.
  access->clear();
  const std::string reconf = instance(m_controller_index, kReconfRow);
  rc = access->add_write_number(K::RECONF_ROW_STATUS, reconf.c_str(), NPmcAsnDatum::ASNTYPE_INTEGER, K::ROW_DESTROY);
  if (rc == 0) rc = send_set(access.get());
  if (rc != 0) {
    // The result of this SET is ignored on purpose of the return value: rc still holds the failure
    // that made the lock useless.
    access->clear();
    if (access->add_write_number(K::LOCK_ROW_STATUS, K::LOCK_ROW, NPmcAsnDatum::ASNTYPE_INTEGER, K::ROW_DESTROY) == 0)
      send_set(access.get());
    return rc;
  }
  return 0;
}

// Tries to destroy both rows even when the first attempt fails, so one error does not leave the
// other row behind. The lock row's error takes precedence; the reconfiguration row's error is
// returned only when the lock row went without one.
long CPmdKCMIDevice::advisory_unlock() const {
  Owned<IPmaDataAccess> access(create_data_access(nullptr));
  if (!access) return NPmdResult::NO_MEMORY;
  long first = access->add_write_number(K::LOCK_ROW_STATUS, K::LOCK_ROW, NPmcAsnDatum::ASNTYPE_INTEGER, K::ROW_DESTROY);
  if (first == 0) first = send_set(access.get());
  access->clear();
  const std::string reconf = instance(m_controller_index, kReconfRow);
  long second =
      access->add_write_number(K::RECONF_ROW_STATUS, reconf.c_str(), NPmcAsnDatum::ASNTYPE_INTEGER, K::ROW_DESTROY);
  if (second == 0) second = send_set(access.get());
  return first != 0 ? first : second;
}

// Creates the reconfiguration row with a validate request, reads back its state and error, and
// sends the activate request to the same row only when both are 0. The row is not destroyed here:
// advisory_unlock does that, or the next advisory_lock.
long CPmdKCMIDevice::validate_and_activate_reconf_table(const CPmdDeviceResetMode& mode) const {
  Owned<IPmaDataAccess> access(create_data_access(nullptr));
  if (!access) return NPmdResult::NO_MEMORY;
  // Picks the pair of requests: a restart by the device sends 4 and then 8, any other mode 2 and
  // then 6.
  const bool restart = mode.level == NPmdDeviceResetMode::RESET_BY_DEVICE;
  const std::string reconf = instance(m_controller_index, kReconfRow);
  // Points into reconf, which must stay alive and unchanged until the last request is built.
  const char* at = reconf.c_str();
  long rc;
  if ((rc = access->add_write_number(K::RECONF_ROW_STATUS, at, NPmcAsnDatum::ASNTYPE_INTEGER, K::ROW_CREATE)) ||
      (rc = access->add_write_number(K::RECONF_REQUEST, at, NPmcAsnDatum::ASNTYPE_INTEGER,
                                     restart ? kValidateRestart : kValidate)) ||
      (rc = access->add_write_number(K::RECONF_OPTION_INDEX, at, NPmcAsnDatum::ASNTYPE_INTEGER,
                                     get_kcmGenReconfOptionIndex_minimum_value())))
    return rc;
  if ((rc = send_set(access.get())) != 0) return rc;

  access->clear();
  if ((rc = access->add_read(K::RECONF_STATE, at)) || (rc = access->add_read(K::RECONF_ERROR, at))) return rc;
  long state = 0, error = 0;
  {
    IPmaDataAccess* raw = nullptr;
    rc = get_mib_instance_direct(access.get(), &raw, NPmaAccess::REQUEST_GET);
    Owned<IPmaDataAccess> reply(raw);
    if (rc != 0) return rc;
    if ((rc = reply_number(reply.get(), K::RECONF_STATE, nullptr, &state)) != 0) return rc;
    if ((rc = reply_number(reply.get(), K::RECONF_ERROR, nullptr, &error)) != 0) return rc;
  }
  if (state == 0 && error == 0) {
    access->clear();
    rc = access->add_write_number(K::RECONF_REQUEST, at, NPmcAsnDatum::ASNTYPE_INTEGER,
                                  restart ? kActivateRestart : kActivate);
    return rc != 0 ? rc : send_set(access.get());
  }
  // Tells refused values from other trouble: error 10 gives BAD_ARGUMENT, while error 9, or a
  // non-zero state with error 0, gives NOT_BOUND.
  for (long refused : kRefusedErrors)
    if (error == refused) return NPmdResult::BAD_ARGUMENT;
  return NPmdResult::NOT_BOUND;
}

// Sends the caller's SET and, when LOCK is set, validates and activates what it changed, all under
// the raised settings. *reply is written only when every step succeeded, and the caller then owns
// it; otherwise it stays untouched and the answer is released here.
long CPmdKCMIDevice::set_mib_instance_procedure(IPmaDataAccess* access, const CPmdDeviceResetMode& mode, bool lock,
                                                IPmaDataAccess** reply) const {
  return with_raised_settings([&]() -> long {
    IPmaDataAccess* raw = nullptr;
    long rc = set_mib_instance_direct(access, &raw);
    if (rc != 0) return rc;
    Owned<IPmaDataAccess> answer(raw);
    rc = CPmdSNMPErrorStatusToCommonResult(answer.get()).get_result();
    if (rc == 0 && lock) rc = validate_and_activate_reconf_table(mode);
    if (rc == 0 && reply != nullptr) *reply = answer.release();
    return rc;
  });
}

// Ignores the request passed in and builds its own, so the reset is the only write in its SET.
long CPmdKCMIDevice::do_reset(IPmaDataAccess*) const {
  Owned<IPmaDataAccess> access(create_data_access(nullptr));
  if (!access) return NPmdResult::NO_MEMORY;
  long rc = access->add_write_number(NPmdIETFMib::PRT_GENERAL_RESET, m_printer_index.c_str(),
                                     NPmcAsnDatum::ASNTYPE_INTEGER, NPmdIETFMib::RESET_TO_NVRAM);
  return rc != 0 ? rc : send_set(access.get());
}

// Sleeps the first part of the restart limit, then probes sysUpTime after
// a pause, as often as the rest of the limit allows probes of BUDGET ms; a
// probe that failed early (not by a time-out) sleeps the rest of its budget.
long CPmdKCMIDevice::wait_for_startup(long budget) const {
  Owned<IPmaDataAccess> access(create_data_access(nullptr));
  if (!access) return NPmdResult::NO_MEMORY;
  // With a limit of 60000, a first sleep of 20000, a budget of 3000 and a pause of 2000, step is
  // 5000 and attempts is 40000 / 5000 + 1 = 9. The + 1 gives one probe even when the first sleep
  // uses up the whole limit.
  const long limit = get_restart_wait_limit();
  const long first = std::min(limit, K::RESTART_FIRST_SLEEP_MS);
  if (first > 0) clock().sleep_ms(first);
  const long step = budget + K::RESTART_PROBE_PAUSE_MS;
  const long attempts = step > 0 ? (limit - first) / step + 1 : 1;
  long rc = 0;
  for (long i = 0; i < attempts; ++i) {
    // Queued anew on each turn, because the request is cleared after every probe.
    if ((rc = access->add_read(NPmdIETFMib::SYS_UP_TIME, nullptr)) != 0) return rc;
    clock().sleep_ms(K::RESTART_PROBE_PAUSE_MS);
    // Taken after the pause, so that only the probe itself counts against the budget.
    const long long tick = clock().now_ms();
    IPmaDataAccess* raw = nullptr;
    rc = get_mib_instance_direct(access.get(), &raw, NPmaAccess::REQUEST_GET);
    Owned<IPmaDataAccess> reply(raw);
    access->clear();
    if (rc == 0) return 0;
    const long long spent = clock().now_ms() - tick;
    // With a budget of 3000, a probe that failed after 200 ms sleeps another 2800. Without this,
    // quick failures would use up the attempts long before the restart limit.
    if (rc != NPmaError::ERR_TIMEOUT && spent < budget) clock().sleep_ms(budget - spent);
  }
  return rc;
}

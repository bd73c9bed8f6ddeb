// The legacy device's write path: wake the device and pause it for
// maintenance, the SET, the resets the written settings need, the wait for
// the restart and the resume.  The device base runs all of it under its
// write lock, so the direct (unlocked) MIB access is used.
#include "CPmdLegacyDevice.h"

#include "NPmdMIBUtility.h"
#include "access.h"

#include <algorithm>

using namespace pmdold;
namespace L = NPmdLegacyMib;

long CPmdLegacyDevice::send_control(long mib, long value) const {
  long rc = 0;
  Owned<IPmaDataAccess> access = pmdold::create_data_access(this, &rc);
  if (!access) return rc;
  if ((rc = add_set_integer(access.get(), mib, nullptr, NPmcAsnDatum::ASNTYPE_INTEGER, value)) != 0) return rc;
  IPmaDataAccess* raw = nullptr;
  rc = set_mib_instance_direct(access.get(), &raw);
  Owned<IPmaDataAccess> reply(raw);
  if (rc != 0) return rc;
  return CPmdSNMPErrorStatusToCommonResult(reply.get()).get_result();
}

// Wakes the device and polls its state until it is awake.  A poll that
// fails waits like a state still changing, and the polls end with the
// start-up budget, so that the device's write lock is never held without
// end.
long CPmdLegacyDevice::wake_up() const {
  long rc = send_control(L::CONTROL, L::CONTROL_WAKE_UP);
  if (rc != 0) return rc;
  Owned<IPmaDataAccess> access = pmdold::create_data_access(this, &rc);
  if (!access) return rc;
  const long long start = clock().now_ms();
  for (;;) {
    access->clear();
    long state = 0;
    rc = add_get_entry(access.get(), L::WAKE_STATE, nullptr);
    if (rc != 0) return rc;
    IPmaDataAccess* raw = nullptr;
    long polled = get_mib_instance_direct(access.get(), &raw, NPmaAccess::REQUEST_GET);
    Owned<IPmaDataAccess> reply(raw);
    if (polled == 0) polled = get_integer(reply.get(), L::WAKE_STATE, nullptr, &state);
    if (polled == 0) {
      if (state == L::STATE_AWAKE) return 0;
      if (std::find(std::begin(L::STATES_CHANGING), std::end(L::STATES_CHANGING), state) ==
          std::end(L::STATES_CHANGING))
        return NPmdResult::NOT_BOUND;
    }
    if (clock().now_ms() - start >= L::STARTUP_BUDGET_MS) return NPmdResult::NOT_BOUND;
    clock().sleep_ms(L::WAKE_POLL_MS);
  }
}

long CPmdLegacyDevice::maintainable_pause() const { return send_control(L::CONTROL, L::CONTROL_PAUSE); }
long CPmdLegacyDevice::resume() const { return send_control(L::CONTROL, L::CONTROL_RESUME); }

long CPmdLegacyDevice::lock() const {
  long rc = wake_up();
  return rc != 0 ? rc : maintainable_pause();
}

long CPmdLegacyDevice::unlock() const { return resume(); }

long CPmdLegacyDevice::set_mib_instance_procedure(IPmaDataAccess* access, const CPmdDeviceResetMode&, bool,
                                                  IPmaDataAccess** reply) const {
  IPmaDataAccess* raw = nullptr;
  long rc = set_mib_instance_direct(access, &raw);
  if (rc != 0) return rc;
  Owned<IPmaDataAccess> answer(raw);
  rc = CPmdSNMPErrorStatusToCommonResult(answer.get()).get_result();
  if (rc != 0) return rc;
  if (reply != nullptr) *reply = answer.release();
  return 0;
}

namespace {
template <std::size_t N>
bool holds_any(const IPmaDataAccess* access, const long (&mibs)[N]) {
  for (long mib : mibs)
    if (has_entry(access, mib)) return true;
  return false;
}
}  // namespace

long CPmdLegacyDevice::do_reset(IPmaDataAccess* access) const {
  long rc = 0;
  if (holds_any(access, L::JT_RESET_MIBS)) {
    if ((rc = send_control(L::JT_CONTROL, L::JT_RESET)) != 0) return rc;
    clock().sleep_ms(L::JT_RESET_PAUSE_MS);
  }
  if (holds_any(access, L::SYSTEM_RESET_MIBS)) return send_control(L::CONTROL, L::CONTROL_SYSTEM_RESET);
  return 0;
}

// Polls the start-up state as often as the start-up budget allows polls of
// PER_REQUEST ms plus the pause before each.  A device still starting when
// the polls run out is reported as such (-9999), never as started.
long CPmdLegacyDevice::wait_for_startup(long per_request) const {
  long rc = 0;
  Owned<IPmaDataAccess> access = pmdold::create_data_access(this, &rc);
  if (!access) return rc;
  const long step = std::max(0L, per_request) + L::STARTUP_POLL_PAUSE_MS;
  const long polls = get_restart_wait_limit() / step + 1;
  static constexpr long kStates[] = {L::STARTUP_STATE, L::READY_STATE, 0};
  for (long i = 0; i < polls; ++i) {
    if ((rc = add_get_entries(access.get(), kStates)) != 0) return rc;
    clock().sleep_ms(L::STARTUP_POLL_PAUSE_MS);
    IPmaDataAccess* raw = nullptr;
    rc = get_mib_instance_direct(access.get(), &raw, NPmaAccess::REQUEST_GET);
    Owned<IPmaDataAccess> reply(raw);
    access->clear();
    if (rc != 0) continue;
    long starting = 0, ready = 0;
    rc = get_integer(reply.get(), L::STARTUP_STATE, nullptr, &starting);
    if (rc != 0) continue;
    if (starting == L::STARTUP_STARTING) {
      rc = NPmdResult::NOT_BOUND;
      continue;
    }
    if ((rc = get_integer(reply.get(), L::READY_STATE, nullptr, &ready)) != 0) return rc;
    if (ready == L::READY) return 0;
    rc = NPmdResult::NOT_BOUND;
  }
  return rc;
}

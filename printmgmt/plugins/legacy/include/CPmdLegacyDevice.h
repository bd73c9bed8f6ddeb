// The device object of devices of the older MIB set (legacy devices).
//
// pmoldplug has no factory of its own: a device plug-in's factory makes the
// object with a product id and a model name.  Beside the device base it
// gives the default SNMP settings, the catalogue modules, the MIB steps of
// the device properties (Japanese texts travel as JIS and reach callers as
// Shift-JIS), the sub-objects of a legacy device, the maintenance pause
// around a write, the resets a write needs and the wait for the restart,
// and three cached capability tests the other legacy objects ask.
#pragma once

#include <pmoldplug_export.h>

#include "CPmdDevice.h"
#include "CPmdSystemFault.h"

#include <atomic>

// Catalogue ids and values of the legacy device's own procedures.
namespace NPmdLegacyMib {
inline constexpr long MODULES[] = {1213, 279, 280};

inline constexpr long SYS_DESCR = 1700;
inline constexpr long SYS_NAME = 1704;
inline constexpr long DESCRIPTION = 10000;
inline constexpr long CONTACT = 10001;
inline constexpr long LOCATION = 10002;
inline constexpr long FAULT_TIME = 10048;
inline constexpr long FAULT_CODE = 10049;
inline constexpr long FINISHER_TYPE = 10064;
inline constexpr long OPTION_BITS = 12014;
inline constexpr long DATE_TIME = 12015;
inline constexpr long READY_STATE = 12019;
inline constexpr long CONTROL = 12022;
inline constexpr long JT_CONTROL = 12116;
inline constexpr long STARTUP_STATE = 12172;
inline constexpr long WAKE_STATE = 12173;
inline constexpr long POWER_SAVE_TIME = 12180;

// Values written to CONTROL and JT_CONTROL.
inline constexpr long CONTROL_PAUSE = 4;
inline constexpr long CONTROL_RESUME = 6;
inline constexpr long CONTROL_SYSTEM_RESET = 7;
inline constexpr long CONTROL_WAKE_UP = 9;
inline constexpr long JT_RESET = 2;
// WAKE_STATE: awake, and the states of a device still changing.
inline constexpr long STATE_AWAKE = 9;
inline constexpr long STATES_CHANGING[] = {6, 7, 10};
// STARTUP_STATE while starting; READY_STATE once started.
inline constexpr long STARTUP_STARTING = 1;
inline constexpr long READY = 1;

// Waits, in milliseconds.
inline constexpr long WAKE_POLL_MS = 500;
inline constexpr long JT_RESET_PAUSE_MS = 1000;
inline constexpr long STARTUP_POLL_PAUSE_MS = 2500;
inline constexpr long STARTUP_BUDGET_MS = 90000;

// Settings whose write needs a reset of the JT service, and those whose
// write needs a system reset (NetWare ones first).
inline constexpr long JT_RESET_MIBS[] = {12111, 12112, 12113, 12114, 12115};
inline constexpr long SYSTEM_RESET_MIBS[] = {12060, 12061, 12062, 12063, 12064, 12065, 12066, 12069, 12072, 12073,
                                             12075, 12006, 12017, 12033, 12046, 12059, 12076, 12082, 12086, 12094,
                                             12095, 12096, 12097, 12099, 12101, 12102, 12104, 12117, 12186};
}  // namespace NPmdLegacyMib

namespace NPmdLegacyInterfaceId {
// The job manager a legacy device hands out through create_interface.
inline constexpr const char* JOB_MANAGER = "13133a50-7b73-4108-88fe-51ddc771759f";
}  // namespace NPmdLegacyInterfaceId

class PMOLDPLUG_EXPORT CPmdLegacyDevice : public CPmdDevice {
 public:
  CPmdLegacyDevice(const char* product_id, const char* model_name);

  // -2 for null arguments; the job manager's id makes the job manager,
  // others go to the device base (its add-ons).
  long create_interface(const char* iid, void** out) const override;
  // Texts reach callers in Shift-JIS (17).
  long get_character_set(long* out) const override;

  // 0 for 0 and for 25..120 minutes, else -2.
  virtual long validate_power_save_time(long minutes) const;
  virtual long create_legacy_printer(IPmdObject** out) const;
  // A legacy device has no host system, scanner, copier or fax: -5.
  virtual long create_legacy_hostsystem(IPmdObject** out) const;
  virtual long create_legacy_scanner(IPmdObject** out) const;
  virtual long create_legacy_copier(IPmdObject** out) const;
  virtual long create_legacy_fax(IPmdObject** out) const;
  virtual long create_legacy_TCPIP(IPmdObject** out) const;
  virtual long create_legacy_IPXSPX(IPmdObject** out) const;
  virtual long create_legacy_ethernet(IPmdObject** out) const;
  virtual long create_job_manager_interface(void** out) const;
  // Capability tests, each answered once from the device and then kept.
  virtual long has_hdd(bool* out) const;
  virtual long has_postscript(bool* out) const;
  virtual long has_finisher(bool* out) const;

 protected:
  ~CPmdLegacyDevice() override;

  long lock() const override;
  long unlock() const override;
  long set_mib_instance_procedure(IPmaDataAccess* access, const CPmdDeviceResetMode& mode, bool lock,
                                  IPmaDataAccess** reply) const override;
  long do_reset(IPmaDataAccess* access) const override;
  long wait_for_startup(long milliseconds) const override;
  long initialize_default_setting(CPmcSNMPSetting* setting) override;
  long initialize_target(IPmaTargetBase* target) override;
  long initialize_mib_access(IPmaMibCatalog* access) override;
  long add_subdevice_to_list(EClassId family, IPmcPtrList<IPmdObject>* list) const override;
  long add_network_to_list(EClassId family, IPmcPtrList<IPmdObject>* list) const override;
  long create_sytem_fault_history(CPmdDevice* device, CPmdSystemFaultHistory** out) const override;

  PMD_GET_STEPS(productName, override)
  PMD_GET_STEPS(name, override)
  PMD_SET_STEPS(name, override)
  PMD_GET_STEPS(location, override)
  PMD_SET_STEPS(location, override)
  PMD_GET_STEPS(description, override)
  PMD_SET_STEPS(description, override)
  PMD_GET_STEPS(contact, override)
  PMD_SET_STEPS(contact, override)
  PMD_GET_STEPS(dateTime, override)
  PMD_SET_STEPS(dateTime, override)
  PMD_GET_STEPS(powerSaveTime, override)
  PMD_SET_STEPS(powerSaveTime, override)

  // The pieces of the write path: wake the device, pause it for
  // maintenance, let it resume.
  long wake_up() const;
  long maintainable_pause() const;
  long resume() const;

 private:
  // One SET of CONTROL (or another MIB) = VALUE, sent directly: the
  // request's failure or the reply's mapped status.
  long send_control(long mib, long value) const;
  long append_created(long (CPmdLegacyDevice::*create)(IPmdObject**) const, IPmcPtrList<IPmdObject>* list) const;
  // The option bits, read once for both tests that use them.
  long read_option_bits(std::string* out) const;
  long text_get_result(long mib, unsigned long id, const IPmaDataAccess* scalars,
                       IPmcPtrList<CGetPropertyResult>* results) const;
  long text_set(long mib, const CPropertyCommon::CData& data, IPmaDataAccess* access, CPmdDeviceResetMode* mode,
                bool* lock) const;

  // -1 unanswered, else 0 or 1; a race writes the same answer.
  mutable std::atomic<int> m_hdd{-1};
  mutable std::atomic<int> m_postscript{-1};
  mutable std::atomic<int> m_finisher{-1};
};

// The fault history of a legacy device: the time text and the 4-octet code
// of each row; the legacy MIB has no fault description.
class PMOLDPLUG_EXPORT CPmdLegacySystemFaultHistory : public CPmdSystemFaultHistory {
 public:
  explicit CPmdLegacySystemFaultHistory(CPmdDevice* device);
  ~CPmdLegacySystemFaultHistory() override;

 protected:
  long add_mib_for_fault_table(IPmaDataAccess* access) const override;
  const IPmaDataAccess* get_fault_rows(const IPmaDataAccessListList* reply) const override;
  long get_fault_code(const CRow& row, long* out) const override;
  long get_fault_description(const CRow& row, const IPmcAsnDatum** out) const override;
  long get_fault_time(const CRow& row, NPmdTypes::CTime* out) const override;
};

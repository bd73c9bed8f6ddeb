// The device object of devices that carry the KCMI MIB family beside the
// standard MIBs; the base of the vendor and per-model devices.
//
// Beside the standard device it registers the KCMI modules, keeps the
// fixed device indexes of the Host Resources device types (printer "1",
// controller "10", ...), reads the KCMI forms of some device properties,
// answers capability queries, makes the objects that live under the
// controller and the billing meters, and runs every write under the
// device's advisory lock and through its reconfiguration table.  The KCMI
// device itself makes no printer, host system, copier or fax (-5): the
// derived devices do.
#pragma once

#include <pmdkcmi_export.h>

#include "CPmcCriticalSection.h"
#include "CPmdChannelProfile.h"
#include "CPmdIETFDevice.h"

#include <atomic>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

// Catalogue ids and constants of the KCMI objects the KCMI classes use.
namespace NPmdKCMIMib {
inline constexpr long MODULES[] = {11, 7, 16, 53, 41, 43, 22};

inline constexpr long SYS_DESCR = 1700;
inline constexpr long HR_DEVICE_INDEX = 2015;
inline constexpr long HR_SW_RUN_STATUS = 2051;
inline constexpr long PRODUCT_INFO = 2515;
inline constexpr long POWER_SAVE_UNITS = 2541;
inline constexpr long POWER_SAVE_TIME = 2546;
inline constexpr long FAULT_CODE = 2568;
inline constexpr long FAULT_DESCRIPTION = 2569;
inline constexpr long FAULT_TIME = 2572;
inline constexpr long METER_VALID = 2597;
inline constexpr long METER_COUNTER = 2600;
inline constexpr long GEN_DESCRIPTION = 2602;
inline constexpr long LOCK_PARAMETER = 3833;
inline constexpr long LOCK_STATE = 3835;
inline constexpr long LOCK_ROW_STATUS = 3839;
inline constexpr long LOCK_OWNER = 3840;
inline constexpr long LOCK_SUBTREE = 3841;
inline constexpr long LOCK_PARAMETER_SET = 3842;
inline constexpr long RECONF_ROW_STATUS = 3847;
inline constexpr long RECONF_OPTION_INDEX = 3848;
inline constexpr long RECONF_REQUEST = 3849;
inline constexpr long RECONF_STATE = 3850;
inline constexpr long RECONF_ERROR = 3851;
inline constexpr long DETAIL_ROW = 3855;
inline constexpr long DETAIL_WRITE_INTEGER = 3858;
inline constexpr long DETAIL_WRITE_OCTETS = 3860;
inline constexpr long DETAIL_PRESENT = 5307;
inline constexpr long DETAIL_INTEGER = 5310;
inline constexpr long DETAIL_OCTETS = 5312;
// The option table (instances "1." group "." item) and the Printer MIB
// channel columns the channels use.
inline constexpr long OPTION_SWITCH = 2617;
inline constexpr long OPTION_VALUE = 2620;
inline constexpr long CHANNEL_JCL_INDEX = 1110;
inline constexpr long CHANNEL_PDL_INDEX = 1111;
inline constexpr long CHANNEL_STATE = 1112;

// Row status values of the lock and reconfiguration rows.
inline constexpr long ROW_CREATE = 4;
inline constexpr long ROW_DESTROY = 6;
// The owner name written into the lock row and the subtree it locks.
inline constexpr const char* LOCK_OWNER_NAME = "TarnWelbyHarrow";
inline constexpr const char* LOCKED_SUBTREE = "1.3.6.1.4.1.253.8.51.8.2";
inline constexpr const char* LOCK_ROW = "1";
// SNMP time-out (at least) and retries of lock, unlock and the write.
inline constexpr unsigned long LOCK_TIMEOUT_MS = 50000;
// Restart wait: longest first sleep, pause before each probe.
inline constexpr long RESTART_FIRST_SLEEP_MS = 30000;
inline constexpr long RESTART_PROBE_PAUSE_MS = 2500;

// Meter type codes by the names a meter row's text carries.
enum EMeterType : long {
  METER_NONE = 0, METER_OTHER = 1, METER_TOTAL = 4, METER_BLACK_AND_WHITE = 5, METER_HIGHLIGHT_COLOR = 6,
  METER_FULL_COLOR = 7, METER_ONE_VISIBLE_COLOR = 11, METER_LIMITED_VISIBLE_COLOR = 19, METER_ONE_COLORANT = 21,
  METER_TWO_COLORANTS = 22, METER_THREE_COLORANTS = 23, METER_FOUR_COLORANTS = 24,
};
}  // namespace NPmdKCMIMib

// Host Resources device types (hrDeviceType values) and the KCMI ones.
namespace NPmdHrDeviceType {
// The Host Resources device types of the device-type table, fixed when the
// library is loaded.
PMDKCMI_EXPORT extern const char* strHrDevicePrinter;
PMDKCMI_EXPORT extern const char* strHrDeviceProcessor;
PMDKCMI_EXPORT extern const char* strKHrDeviceHostSystem;
PMDKCMI_EXPORT extern const char* strKHrDeviceScanner;
PMDKCMI_EXPORT extern const char* strKHrDeviceCopier;
PMDKCMI_EXPORT extern const char* strKHrDeviceFax;
PMDKCMI_EXPORT extern const char* strKHrDeviceHostSystemHistory;
PMDKCMI_EXPORT extern const char* strKHrDeviceScannerHistory;
PMDKCMI_EXPORT extern const char* strKHrDeviceCopierHistory;
PMDKCMI_EXPORT extern const char* strKHrDeviceFaxHistory;
}  // namespace NPmdHrDeviceType

class PMDKCMI_EXPORT CPmdKCMIDevice : public CPmdIETFDevice {
 public:
  // TABLE: the model's channel table (null: the built-in one).
  CPmdKCMIDevice(const char* product_id, const char* model_name,
                 const CPmdChannelProfile::CCannelTypeIndex* table = nullptr);

  using CPmdIETFDevice::initialize;
  long initialize(const IPmcNetworkAddress* address, const char* target_kind) override;
  long has_hrSystemDate(bool* out) const override;

  // The device index of the Host Resources device type TYPE_OID: -9999
  // before the table is built, -5 for a type it does not hold.
  long get_device_index(const char* type_oid, std::string* index) const;
  // The number of rows of the device type table.
  long get_device_type_count() const;
  // The printer's and the controller's device index ("1" and "10" with the
  // built-in table), valid after initialize.
  const char* printer_index() const { return m_printer_index.c_str(); }
  const char* controller_index() const { return m_controller_index.c_str(); }

  virtual unsigned long get_product_code_length() const;
  virtual unsigned long get_serial_number_length() const;
  virtual long get_power_save_time_mib() const;
  virtual long get_power_save_time_factor(long* factor) const;
  virtual long validate_power_save_time(long minutes) const;
  virtual long create_device_type_table();
  virtual void clear_device_type_table();
  virtual long create_hostsystem(IPmdObject** out) const;
  virtual long create_scanner(IPmdObject** out) const;
  virtual long create_copier(IPmdObject** out) const;
  virtual long create_fax(IPmdObject** out) const;
  virtual long add_mib_for_create_billing_meter_list(IPmaDataAccess* access) const;
  virtual long create_billing_meter_list(const IPmaDataAccessListList* reply, IPmcPtrList<IPmdObject>* list) const;
  virtual long get_kcmGenReconfOptionIndex_minimum_value() const;
  virtual long has_hdd(bool* out) const;
  virtual long has_postscript(bool* out) const;
  virtual long has_device(long device_index, bool* out) const;
  virtual long find_device(const IPmaDataAccessListList* reply, long device_index, bool* out) const;
  virtual long get_pdl(long kind, unsigned long* language) const;
  virtual long get_interpreter_index(unsigned long language, long* index) const;
  virtual long get_jcl_index() const;
  virtual long has_dhcp(bool* out) const;
  virtual long has_dhcp_with_auto_ip(bool* out) const;
  virtual long has_scanner(bool* out) const;
  virtual long has_writable_hrSystemDate(bool* out) const;
  virtual long is_supported_protocol(const char* protocol_code, bool* out) const;
  virtual long get_channel_index(NPmdChannelType::ECode type, const char** index) const;

 protected:
  ~CPmdKCMIDevice() override;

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
  long add_billing_meter_to_list(EClassId family, IPmcPtrList<IPmdObject>* list) const override;

  PMD_GET_STEPS(productName, override)
  PMD_GET_STEPS(description, override)
  PMD_SET_STEPS(description, override)
  PMD_GET_STEPS(productCode, override)
  PMD_GET_STEPS(serialNumber, override)
  PMD_SET_STEPS(dateTime, override)
  PMD_GET_STEPS(powerSaveTime, override)
  PMD_SET_STEPS(powerSaveTime, override)

  long create_sytem_fault_history(CPmdDevice* device, CPmdSystemFaultHistory** out) const override;
  long create_printer(IPmdObject** out) const override;
  long create_TCPIP(IPmdObject** out) const override;
  long create_IPXSPX(IPmdObject** out) const override;
  long create_EWS(IPmdObject** out) const override;
  long create_ethernet(IPmdObject** out) const override;

  // The write path's pieces: the advisory lock row, the reconfiguration
  // row, and the SNMP settings the lock, unlock and write run with.
  long advisory_lock() const;
  long advisory_unlock() const;
  long validate_and_activate_reconf_table(const CPmdDeviceResetMode& mode) const;
  long set_reconf_snmp_setting(unsigned long timeout, unsigned long retries) const;
  // Fills the device type table with ROWS ({type OID, device index}) under
  // the table lock, only while it is empty.
  long fill_device_type_table(std::initializer_list<std::pair<const char*, const char*>> rows);

 private:
  // Runs BODY with the time-out raised to at least 50 s and no retries,
  // restoring both whatever it returns.
  template <class Body>
  long with_raised_settings(Body body) const;
  // One SET of ACCESS: the request's failure or the reply's mapped status.
  long send_set(IPmaDataAccess* access) const;
  long append_created(long (CPmdKCMIDevice::*create)(IPmdObject**) const, IPmcPtrList<IPmdObject>* list) const;
  // The model and serial parts of the product information.
  long read_product_info(const IPmaDataAccess* scalars, std::string* model, std::string* serial) const;
  // Whether the detail row MIB at controller index + CODE is in effect.
  long detail_exists(long mib, const char* code, bool* out) const;
  struct CFlag {
    bool known = false;
    bool value = false;
  };
  long cached_detail(CFlag* flag, long mib, const char* code, bool invert, bool* out) const;
  long cached_device(std::atomic<int>* flag, long device_index, bool* out) const;

  mutable CPmcCriticalSection m_table_lock;
  std::vector<std::pair<std::string, std::string>> m_device_types;
  mutable CPmcCriticalSection m_flag_lock;
  // Hard disk and PostScript: -1 unknown, else 0/1; filled without a lock
  // (a repeated query is harmless), so atomics keep them race-free.
  mutable std::atomic<int> m_hdd{-1};
  mutable std::atomic<int> m_postscript{-1};
  mutable CFlag m_writable_date;
  mutable CFlag m_dhcp_auto_ip;
  std::string m_printer_index;
  std::string m_controller_index;
  CPmdChannelProfile m_profile;
};

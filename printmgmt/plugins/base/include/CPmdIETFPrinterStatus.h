// The status of a standard-MIB printer: the general status word from the
// Host Resources MIB, the alert table as printer errors with an event word
// and a priority, and the operator panel's lines.
//
// A status object keeps only its device and printer index; every operation
// asks the device again.  Derived plug-ins replace the *_own steps.
#pragma once

#include <pmstdplug_export.h>

#include "CPmdDevice.h"
#include "CPmdIETFDevice.h"
#include "CPmdPrinterError.h"
#include "IPmdPrinterStatus.h"

#include <string>

// The alert fields of a standard-MIB printer error.
class IPmdIETFPrinterError {
 public:
  virtual long get_description(const char** out) const = 0;
  virtual long get_traininglevel(long* out) const = 0;
  virtual long get_severitylevel(long* out) const = 0;
  virtual long get_priority(long* out) const = 0;
  virtual long get_prtAlertGroup(long* out) const = 0;
  virtual long get_prtAlertGroupIndex(long* out) const = 0;
  virtual long get_prtAlertLocation(long* out) const = 0;
  virtual long get_prtAlertCode(long* out) const = 0;
  virtual long set_description(const char* text) = 0;
  virtual long set_traininglevel(long value) = 0;
  virtual long set_severitylevel(long value) = 0;
  virtual long set_priority(long value) = 0;
  virtual long set_prtAlertGroup(long value) = 0;
  virtual long set_prtAlertGroupIndex(long value) = 0;
  virtual long set_prtAlertLocation(long value) = 0;
  virtual long set_prtAlertCode(long value) = 0;

 protected:
  virtual ~IPmdIETFPrinterError() = default;
};

// One alert.  The setters keep only the values the Printer MIB defines
// (training level 1-7, else 2; severity 3-5, else 1; group 3-18 and
// 30-33, else 1; the defined alert codes, else 2).
class PMSTDPLUG_EXPORT CPmdIETFPrinterError : public CPmdPrinterError, public IPmdIETFPrinterError {
 public:
  CPmdIETFPrinterError() = default;
  CPmdIETFPrinterError(const CPmdIETFPrinterError& other);
  CPmdIETFPrinterError& operator=(const CPmdIETFPrinterError& other);
  ~CPmdIETFPrinterError() override;

  // IID_IETF_PRINTER_ERROR: the alert fields; others as CPmdPrinterError.
  long query_interface(const char* iid, const void** out) const override;
  long query_interface(const char* iid, void** out) override;
  long clone(IPmdPrinterError** out) const override;

  long get_description(const char** out) const override;
  long get_traininglevel(long* out) const override;
  long get_severitylevel(long* out) const override;
  long get_priority(long* out) const override;
  long get_prtAlertGroup(long* out) const override;
  long get_prtAlertGroupIndex(long* out) const override;
  long get_prtAlertLocation(long* out) const override;
  long get_prtAlertCode(long* out) const override;
  long set_description(const char* text) override;
  long set_traininglevel(long value) override;
  long set_severitylevel(long value) override;
  long set_priority(long value) override;
  long set_prtAlertGroup(long value) override;
  long set_prtAlertGroupIndex(long value) override;
  long set_prtAlertLocation(long value) override;
  long set_prtAlertCode(long value) override;

 private:
  char* m_description = nullptr;
  long m_training = 0, m_severity = 0, m_priority = 0, m_group = 0, m_group_index = 0, m_location = 0, m_code = 0;
};

// The general status bits (of get_general_status and the errors' events).
namespace NPmdIETFStatus {
enum : long {
  WARNING = 0x2, JAM = 0x8, NO_PAPER = 0x10, LOW_PAPER = 0x40, OFFLINE = 0x80, PRINTING = 0x400,
  OUTPUT_FULL = 0x800, ERROR = 0x1000, DOWN_WARMUP = 0x8000, WARMUP = 0x10000, LOW_TONER = 0x20000,
  NO_TONER = 0x40000, SERVICE = 0x100000, MEMORY_EXHAUSTED = 0x200000, DOOR_OPEN = 0x400000,
  POWER_SAVER = 0x1000000,
};
}  // namespace NPmdIETFStatus

class PMSTDPLUG_EXPORT CPmdIETFPrinterStatus : public IPmdPrinterStatusInternal {
 public:
  CPmdIETFPrinterStatus(CPmdDevice* device, std::string printer_index);
  CPmdIETFPrinterStatus(const CPmdIETFPrinterStatus&) = default;
  CPmdIETFPrinterStatus& operator=(const CPmdIETFPrinterStatus&) = default;

  long query_interface(const char* iid, const void** out) const override;
  long query_interface(const char* iid, void** out) override;
  long create_interface(const char* iid, void** out) const override;
  void destroy() override;
  long get_general_status(long* out) const override;
  long create_printer_error_list(IPmcPtrList<IPmdPrinterError>** out,
                                 IPmdPrioritySortStrategy* strategy) const override;
  long get_operationpanel_string(IPmcPtrList<CPmdPrtConsoleDisplayBuffer>** out) const override;
  IPmdPrinterError* create_error_object_internal(const IPmaDataAccess* alert, long* result) const override;
  virtual ~CPmdIETFPrinterStatus();

  // The status word of hrDeviceStatus, hrPrinterStatus and the error-state
  // word (bit n of hrPrinterDetectedErrorState is bit 31 - n).
  static long convert_hostresources_to_general_status(long device_status, long printer_status, unsigned long errors,
                                                      long* out);
  // The event word of an alert; code 1801 gives 0.
  long get_event_in_IETF(long code, long group, long group_index, long severity, long* out) const;
  // The priority of an alert from its stored code and severity and its raw
  // training level.
  static long get_priority_in_IETF(long code, long severity, long training, long* out);

  // The type of the marker supply with prtMarkerSuppliesIndex SUPPLY (2
  // when no row has it).
  virtual long get_marker_supplies_type_in_own(long supply, long* out) const;

 protected:
  virtual long add_mib_for_general_status_own(IPmaDataAccess* scalars, IPmaDataAccess* tables) const;
  virtual long add_mib_for_printer_error_list_own(IPmaDataAccess* scalars, IPmaDataAccess* tables) const;
  virtual long add_mib_for_operationpanel_string_own(IPmaDataAccess* scalars, IPmaDataAccess* tables) const;
  virtual long get_general_status_own(const IPmaDataAccess* scalars, const IPmaDataAccessListList* tables,
                                      long* out) const;
  virtual long get_list_for_printer_error_list_own(const IPmaDataAccess* scalars,
                                                   const IPmaDataAccessListList* tables,
                                                   IPmcPtrList<IPmdPrinterError>* list,
                                                   IPmdPrioritySortStrategy* strategy) const;
  virtual long get_list_for_operationpanel_string_own(const IPmaDataAccess* scalars,
                                                      const IPmaDataAccessListList* tables,
                                                      IPmcPtrList<CPmdPrtConsoleDisplayBuffer>** out) const;

  CPmdDevice* device() const { return m_device; }
  const std::string& printer_index() const { return m_printer_index; }

 private:
  CPmdDevice* m_device;
  std::string m_printer_index;
};

// The status of a legacy printer: the general status bits condensed from
// the device's status objects, and its error list, which always holds one
// error object carrying every status value read.  The same error object,
// filled from a received trap, is what printer-trap observers get.
#pragma once

#include <pmoldplug_export.h>

#include "CPmdPrinterError.h"
#include "CPmdLegacyTray.h"
#include "IPmdPrinterStatus.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CPmdDevice;

namespace NPmdLegacyInterfaceId {
inline constexpr const char* PRINTER_STATUS_INTERNAL = "1f4e7cda-b282-4dbd-8428-254e03e39edd";
inline constexpr const char* PRINTER_ERROR_DETAIL = "729ef060-980e-11d3-9067-00e029420591";
inline constexpr const char* PRINTER_ERROR = "f5a5ef49-0f48-4d94-abd0-79181819a48f";
}  // namespace NPmdLegacyInterfaceId

// One tray of a status walk: its number and status bytes.
class PMOLDPLUG_EXPORT CPmdLegacyTrayInfoRecord : public IPmdLegacyTrayInfo {
 public:
  CPmdLegacyTrayInfoRecord() = default;
  CPmdLegacyTrayInfoRecord(std::int32_t number, const std::string& status);
  long query_interface(const char* iid, const void** out) const override;
  long query_interface(const char* iid, void** out) override;
  long create_interface(const char* iid, void** out) const override;
  void destroy() override;
  // -8 when the record was not made from a row.
  long get_tray_index(std::int32_t* out) const override;
  // -8 without status bytes.
  long get_tray_error_status(IPmcStringBuffer<char>** out) const override;
  ~CPmdLegacyTrayInfoRecord() override;

 private:
  bool m_valid = false;
  std::int32_t m_number = 0;
  std::string m_status;
  bool m_has_status = false;
};

// The detail interface: every status value, one getter each.  Integer
// getters answer -2 for a null pointer, -8 when the value is not set; byte
// getters a null buffer when absent, else a copy the caller releases.
class IPmdLegacyPrinterErrorDetail {
 public:
  virtual long get_qvPSJobProcessor(long* out) const = 0;
  virtual long get_qvIOTStatus(long* out) const = 0;
  virtual long get_qvIOTErrorStatus(IPmcStringBuffer<char>** out) const = 0;
  virtual long get_qvOPSPSJobTrayPaperErrorStatus(long* out) const = 0;
  virtual long get_status12167(long* out) const = 0;
  virtual long get_status12168(long* out) const = 0;
  virtual long get_status12169(long* out) const = 0;
  virtual long get_status12173(long* out) const = 0;
  virtual long get_status12175(IPmcStringBuffer<char>** out) const = 0;
  virtual long get_status12179(IPmcStringBuffer<char>** out) const = 0;
  virtual long get_status12170(long* out) const = 0;
  virtual long get_status12171(long* out) const = 0;
  virtual long get_qvOPSPSUIStatusDaughter(long* out) const = 0;
  virtual long get_trap_status_code(long* out) const = 0;

 protected:
  virtual ~IPmdLegacyPrinterErrorDetail() = default;
};

class PMOLDPLUG_EXPORT CPmdLegacyPrinterError : public CPmdPrinterError, public IPmdLegacyPrinterErrorDetail {
 public:
  CPmdLegacyPrinterError();
  CPmdLegacyPrinterError(const CPmdLegacyPrinterError& other);
  CPmdLegacyPrinterError& operator=(const CPmdLegacyPrinterError&) = delete;
  ~CPmdLegacyPrinterError() override;

  long query_interface(const char* iid, const void** out) const override;
  long query_interface(const char* iid, void** out) override;
  // A deep copy: values, byte values and tray records.
  long clone(IPmdPrinterError** out) const override;

  long get_qvPSJobProcessor(long* out) const override;
  long get_qvIOTStatus(long* out) const override;
  long get_qvIOTErrorStatus(IPmcStringBuffer<char>** out) const override;
  long get_qvOPSPSJobTrayPaperErrorStatus(long* out) const override;
  long get_status12167(long* out) const override;
  long get_status12168(long* out) const override;
  long get_status12169(long* out) const override;
  long get_status12173(long* out) const override;
  long get_status12175(IPmcStringBuffer<char>** out) const override;
  long get_status12179(IPmcStringBuffer<char>** out) const override;
  long get_status12170(long* out) const override;
  long get_status12171(long* out) const override;
  long get_qvOPSPSUIStatusDaughter(long* out) const override;
  long get_trap_status_code(long* out) const override;

  // The sort value: the priority when one was set, else the event.
  virtual long get_sort_value(long* out) const;
  virtual long get_status12018(long* out) const;
  virtual long get_status12019(long* out) const;
  virtual long get_status12020(long* out) const;
  // New lists of copies of the tray records; the caller releases them.
  virtual long create_input_tray_list(IPmcPtrList<IPmdLegacyTrayInfo>** out) const;
  virtual long create_output_tray_list(IPmcPtrList<IPmdLegacyTrayInfo>** out) const;
  // Fills the error from a status GET and walk, with EVENT as its event;
  // -102 for a walk without a tray-number column.
  virtual long set_from_status(const IPmaDataAccess* reply, const IPmaDataAccessListList* walk, long event);
  // Fills the error from a received trap.
  virtual long set_from_trap(const IPmaDataAccess* trap);
  virtual long set_priority(IPmdPrioritySortStrategy* strategy);

 private:
  struct CValue {
    bool set = false;
    std::int32_t value = 0;
  };
  struct CBytes {
    bool set = false;
    std::string bytes;
  };
  static long get(const CValue& v, long* out);
  static long get(const CBytes& v, IPmcStringBuffer<char>** out);
  static long copy_list(const std::vector<CPmdLegacyTrayInfoRecord>& from, IPmcPtrList<IPmdLegacyTrayInfo>** out);

  // In the order of the status GET's scalars.
  enum EValue { JOB_PROCESSOR, IOT_STATUS, TRAY_PAPER, S12167, S12168, S12169, S12173, S12170, S12171, UI_STATUS,
                TRAP_CODE, S12018, S12019, S12020, VALUE_COUNT };
  CValue m_values[VALUE_COUNT];
  CValue m_priority;
  CBytes m_iot_error, m_12175, m_12179;
  std::vector<CPmdLegacyTrayInfoRecord> m_inputs;
  std::vector<CPmdLegacyTrayInfoRecord> m_outputs;
};

class PMOLDPLUG_EXPORT CPmdLegacyPrinterStatus : public IPmdPrinterStatusInternal {
 public:
  explicit CPmdLegacyPrinterStatus(CPmdDevice* device = nullptr);
  CPmdLegacyPrinterStatus(const CPmdLegacyPrinterStatus& other) : IPmdPrinterStatusInternal(), m_device(other.m_device) {}
  CPmdLegacyPrinterStatus& operator=(const CPmdLegacyPrinterStatus& other) {
    m_device = other.m_device;
    return *this;
  }

  long query_interface(const char* iid, const void** out) const override;
  long query_interface(const char* iid, void** out) override;
  long create_interface(const char* iid, void** out) const override;
  void destroy() override;
  long get_general_status(long* out) const override;
  long create_printer_error_list(IPmcPtrList<IPmdPrinterError>** out,
                                 IPmdPrioritySortStrategy* strategy) const override;
  // -5: a legacy printer has no panel text.
  long get_operationpanel_string(IPmcPtrList<CPmdPrtConsoleDisplayBuffer>** out) const override;
  IPmdPrinterError* create_error_object_internal(const IPmaDataAccess* trap, long* result) const override;
  ~CPmdLegacyPrinterStatus() override;

  virtual void set_device(CPmdDevice* device) { m_device = device; }
  // The status objects read in one GET; the reply goes to the caller.
  virtual long get_status_data_access(IPmaDataAccess** out) const;
  // The general status bits of a status reply.
  virtual long get_status_from_data_access(const IPmaDataAccess* reply, long* out) const;
  // The tray tables walked; the reply goes to the caller.
  virtual long get_status_data_access_list_list(IPmaDataAccessListList** out) const;

  // The five translations of the general status.
  static long get_status_from_qvPSJobProcessor(long value);
  static long get_status_from_qvIOTStatus(long value);
  static long get_status_from_qvOPSPSJobTrayPaperErrorStatus(long value);
  static long get_status_from_qvOPSPSUIStatusDaughter(long value);
  static long get_status_from_qvIOTErrorStatus(const std::string& octets);

 private:
  CPmdDevice* m_device;
};

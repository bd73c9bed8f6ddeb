// The one printer of a legacy device: its printer properties, the lists of
// its channels, trays, storage, supplies and interpreters as the device
// reports them, and the interfaces callers ask for by id.  It holds only
// its device; every list and property is read fresh.
#pragma once

#include <pmoldplug_export.h>

#include "CPmdPrinter.h"

namespace NPmdLegacyPrinterInterfaceId {
inline constexpr const char* PRINTER_TRAP_SUBJECT = "c7dedea0-e2e0-11d3-b85c-00e029352a9d";
inline constexpr const char* JOB_TRAP_SUBJECT = "fc47ec40-e2e0-11d3-b85c-00e029352a9d";
inline constexpr const char* CLIENT_JOB_TRAP_SUBJECT = "709af9c0-e2e1-11d3-b85c-00e029352a9d";
inline constexpr const char* PRINTER_STATUS = "6a8efb00-7a64-46d6-924d-1bb144cf9574";
inline constexpr const char* PRINTER_STATUS_INTERNAL = "1f4e7cda-b282-4dbd-8428-254e03e39edd";
inline constexpr const char* JOB_MANAGER = "13133a50-7b73-4108-88fe-51ddc771759f";
inline constexpr const char* JOB_MANAGER_INTERNAL = "fcb1eee3-a932-47c5-9149-ebbd29837528";
}  // namespace NPmdLegacyPrinterInterfaceId

class PMOLDPLUG_EXPORT CPmdLegacyPrinter : public CPmdPrinter {
 public:
  explicit CPmdLegacyPrinter(CPmdDevice* device);

  // -2 for a null argument, else the printer base's answer.
  long query_interface(const char* iid, const void** out) const override;
  long query_interface(const char* iid, void** out) override;
  // -2 for null arguments; the ids of the trap subjects, the status and
  // the job manager make those; others go to the printer base.
  long create_interface(const char* iid, void** out) const override;

  virtual long create_legacy_lpd(IPmdObject** out) const;
  virtual long create_legacy_netware(IPmdObject** out) const;
  virtual long create_legacy_serial(IPmdObject** out) const;
  virtual long create_legacy_parallel(IPmdObject** out) const;
  virtual long create_legacy_localtalk(IPmdObject** out) const;
  virtual long create_legacy_ethertalk(IPmdObject** out) const;
  virtual long add_mib_for_create_legacy_inputtray_list(IPmaDataAccess* access) const;
  virtual long create_legacy_inputtray_list(const IPmaDataAccessListList* reply, IPmcPtrList<IPmdObject>* list) const;
  virtual long create_legacy_inputtray(const char* instance, long type, IPmdObject** out) const;
  virtual long add_mib_for_create_legacy_outputtray_list(IPmaDataAccess* scalars, IPmaDataAccess* tables) const;
  virtual long create_legacy_outputtray_list(const IPmaDataAccess* scalars, const IPmaDataAccessListList* tables,
                                             IPmcPtrList<IPmdObject>* list) const;
  virtual long create_legacy_outputtray(const char* instance, long number, long type, IPmdObject** out) const;
  virtual long create_legacy_ram(IPmdObject** out) const;
  virtual long create_legacy_hdd(IPmdObject** out) const;
  virtual long create_printer_trap_subject_interface(void** out) const;
  virtual long create_job_trap_subject_interface(void** out) const;
  virtual long create_client_job_trap_subject_interface(void** out) const;
  virtual long create_printer_status_interface(void** out) const;
  virtual long create_printer_status_internal_interface(void** out) const;
  virtual long create_job_manager_interface(void** out) const;
  virtual long create_job_manager_internal_interface(void** out) const;

  // Whether the device offers the channel of class CHANNEL (its bit in the
  // second octet of 12025); false with 0 for a class without one.
  long is_available_channel(EClassId channel, bool* out) const;
  // The page-control octet (12023), read alone; -9999 unless one octet.
  long get_qvOPSPSPageControl(unsigned char* out) const;

 protected:
  ~CPmdLegacyPrinter() override;

  long add_channel_to_list(EClassId family, IPmcPtrList<IPmdObject>* list) const override;
  long add_inputtray_to_list(EClassId family, IPmcPtrList<IPmdObject>* list) const override;
  long add_outputtray_to_list(EClassId family, IPmcPtrList<IPmdObject>* list) const override;
  long add_storage_to_list(EClassId family, IPmcPtrList<IPmdObject>* list) const override;
  long add_supply_to_list(EClassId family, IPmcPtrList<IPmdObject>* list) const override;
  long add_interpreter_to_list(EClassId family, IPmcPtrList<IPmdObject>* list) const override;

  // startupPage and jamRecovery are two bits of one octet: a request that
  // writes both (or one twice) reads the octet once and writes it once.
  long convert_property_to_mib_for_set(IPmcPtrList<CProperty>* values, IPmaDataAccess* access,
                                       CPmdDeviceResetMode* mode, bool* lock) const override;

  PMD_GET_STEPS(lifeCount, override)
  PMD_GET_STEPS(maxResolution, override)
  PMD_GET_STEPS(duplexUnit, override)
  PMD_GET_STEPS(romVersion, override)
  PMD_ALL_STEPS(startupPage, override)
  PMD_GET_STEPS(colorMode, override)
  PMD_ALL_STEPS(jamRecovery, override)

 private:
  long append_created(long (CPmdLegacyPrinter::*create)(IPmdObject**) const, IPmcPtrList<IPmdObject>* list) const;
  long page_control_set(unsigned char bit, const CPropertyCommon::CData& data, IPmaDataAccess* access,
                        CPmdDeviceResetMode* mode, bool* lock) const;
};

// The printer of a QVCMI device and its RAM storage.
//
// The KCMI printer with the port-9100, IPP and USB channels, the QVCMI job
// manager and job trap subjects bound to the host system's and its
// history's device indexes, and the firmware version taken from the
// controller description after " v".  The per-model printers derive from
// it.
#pragma once

#include <pmdqvcmi_export.h>

#include "CPmdKCMIPrinter.h"
#include "CPmdKCMIPrinterParts.h"

#include <string>

class PMDQVCMI_EXPORT CPmdQVCMIPrinter : public CPmdKCMIPrinter {
 public:
  CPmdQVCMIPrinter(CPmdDevice* device, const char* printer_index, const char* controller_index,
                   const char* host_system_index, const char* host_system_history_index);

 protected:
  ~CPmdQVCMIPrinter() override;

  PMD_GET_RESULT_STEP(romVersion, override)
  long create_port9100(IPmdObject** out) const override;
  long create_ipp(IPmdObject** out) const override;
  // One channel per USB port the device offers; -5 for none.
  long add_usb_to_list(IPmcPtrList<IPmdObject>* list) const override;
  long create_ram(const IPmcPtrList<IPmdObject>* interpreters, IPmdObject** out) const override;
  using CPmdKCMIPrinter::create_ram;
  long create_job_manager_interface(void** out) const override;
  IPmdTrapSubject<IPmdJob*>* new_job_trap_subject(IPmaTargetBase* target,
                                                 IPmdJobManagerInternal* manager) const override;
  IPmdClientJobTrapSubject* new_client_job_trap_subject(IPmaTargetBase* target,
                                                       IPmdJobManagerInternal* manager) const override;

  const char* host_system_index() const { return m_host_system_index.c_str(); }
  const char* host_system_history_index() const { return m_host_system_history_index.c_str(); }

 private:
  const std::string m_host_system_index;
  const std::string m_host_system_history_index;
};

// The RAM storage of a QVCMI printer: no form and logo area on a device
// with a hard disk, and a PLW area that is read-only where offered.
class PMDQVCMI_EXPORT CPmdQVCMIStorageRAM : public CPmdKCMIStorageRAM {
 public:
  CPmdQVCMIStorageRAM(CPmdDevice* device, const char* controller_index, IPmcPtrList<IPmdObject>* interpreters);

 protected:
  ~CPmdQVCMIStorageRAM() override;

  PMD_ALL_STEPS(formLogoAreaSize, override)
  PMD_SET_STEPS(PLWAreaSize, override)

 private:
  // The device's answer whether it has a hard disk.
  long has_hdd(bool* out) const;
  // -1003 where a PLW interpreter exists, else -1005; the failure of the
  // language lookup otherwise.
  long plw_write_result() const;
};

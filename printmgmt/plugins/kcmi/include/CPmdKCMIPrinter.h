// The printer of a device with the KCMI MIBs: the standard-MIB printer
// with KCMI channels, input trays, interpreters and RAM storage, the ROM
// version and the start-up page; it hands out the job manager, the printer
// status and the trap subjects of jobs, client jobs and printer alerts.  The KCMI device makes no printer itself;
// the devices derived from it make printers derived from this class and
// override the creation hooks (serial, LocalTalk, port 9100, IPP and USB
// channels answer -5 here).
#pragma once

#include <pmdkcmi_export.h>

#include "CPmdIETFPrinter.h"
#include "CPmdIETFPrinterParts.h"
#include "IPmdJobManager.h"

class IPmaTargetBase;

#include <string>

// An interpreter whose language is the KCMI device's language of its
// interpreter index (the second number of its instance).
class PMDKCMI_EXPORT CPmdKCMIInterpreter : public CPmdIETFInterpreter {
 public:
  CPmdKCMIInterpreter(CPmdDevice* device, const char* instance);

 protected:
  ~CPmdKCMIInterpreter() override;
  long get_language(const char* instance, long family) const override;
};

class PMDKCMI_EXPORT CPmdKCMIPrinter : public CPmdIETFPrinter {
 public:
  CPmdKCMIPrinter(CPmdDevice* device, const char* printer_index, const char* controller_index);

  long query_interface(const char* iid, const void** out) const override;
  long query_interface(const char* iid, void** out) override;
  long create_interface(const char* iid, void** out) const override;

 protected:
  ~CPmdKCMIPrinter() override;

  long add_channel_to_list(EClassId family, IPmcPtrList<IPmdObject>* list) const override;
  PMD_GET_STEPS(romVersion, override)
  PMD_ALL_STEPS(startupPage, override)
  long create_inputtray(const char* instance, long tray_type, IPmdObject** out) const override;
  long create_ram(IPmdObject** out) const override;
  long create_interpreter(const char* instance, IPmdObject** out) const override;

  virtual long create_lpd(IPmdObject** out) const;
  virtual long create_netware(IPmdObject** out) const;
  virtual long create_serial(IPmdObject** out) const;
  virtual long create_parallel(IPmdObject** out) const;
  virtual long create_localtalk(IPmdObject** out) const;
  virtual long create_ethertalk(IPmdObject** out) const;
  virtual long create_smb(IPmdObject** out) const;
  virtual long create_port9100(IPmdObject** out) const;
  virtual long create_ipp(IPmdObject** out) const;
  virtual long add_usb_to_list(IPmcPtrList<IPmdObject>* list) const;
  // The RAM storage of the interpreters in INTERPRETERS (read, not kept).
  virtual long create_ram(const IPmcPtrList<IPmdObject>* interpreters, IPmdObject** out) const;
  virtual long create_printer_trap_subject_interface(void** out) const;
  virtual long create_job_trap_subject_interface(void** out) const;
  virtual long create_client_job_trap_subject_interface(void** out) const;
  virtual long create_job_manager_interface(void** out) const;
  virtual long create_job_manager_internal_interface(void** out) const;
  virtual long create_printer_status_internal_interface(void** out) const;
  // The subjects over TARGET (a clone of the device's) with MANAGER; both
  // owned by the subject; null without memory.
  virtual IPmdTrapSubject<IPmdJob*>* new_job_trap_subject(IPmaTargetBase* target,
                                                         IPmdJobManagerInternal* manager) const;
  virtual IPmdClientJobTrapSubject* new_client_job_trap_subject(IPmaTargetBase* target,
                                                               IPmdJobManagerInternal* manager) const;

  // A clone of the device's target and a new internal job manager.
  long create_job_trap_subject_parameters(IPmaTargetBase** target, IPmdJobManagerInternal** manager) const;

  const char* printer_index() const { return m_printer_index.c_str(); }
  const char* controller_index() const { return m_controller_index.c_str(); }

 private:
  // The channel of one kind appended to LIST.
  long append_channel(long (CPmdKCMIPrinter::*create)(IPmdObject**) const, IPmcPtrList<IPmdObject>* list) const;
  std::string m_printer_index;
  std::string m_controller_index;
};

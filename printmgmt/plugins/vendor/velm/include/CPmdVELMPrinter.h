// The objects of a VELM device: the QVCMI printer without print channels,
// with standard input trays and a RAM storage sized by hrMemorySize; jobs
// in US-ASCII, where "file-register" and "unknown" jobs are print jobs and
// input tray and pages per side are not offered; an Ethernet interface that
// knows only its address; and a web server object that answers fixed
// values without asking the device.
#pragma once

#include <pmvelmplug_export.h>

#include "CPmdKCMIObjects.h"
#include "CPmdNetwork.h"
#include "CPmdPrinterParts.h"
#include "CPmdQVCMIPrinter.h"
#include "CPmdQVCMIPrinterJob.h"

#include <string>

namespace NPmdVELM {
// hrMemorySize, read without instance.
inline constexpr long HR_MEMORY_SIZE = 2007;
// US-ASCII, the character set of the device's job texts.
inline constexpr unsigned long CHARSET = 3;
// The web server's fixed port.
inline constexpr long WEB_PORT = 80;
}  // namespace NPmdVELM

class PMVELMPLUG_EXPORT CPmdVELMPrinter : public CPmdQVCMIPrinter {
 public:
  CPmdVELMPrinter(CPmdDevice* device, const char* printer_index, const char* controller_index,
                  const char* host_system_index, const char* host_system_history_index);

 protected:
  ~CPmdVELMPrinter() override;

  // -5: the printer has no channels.
  long add_channel_to_list(EClassId family, IPmcPtrList<IPmdObject>* list) const override;
  // Everything after the first " V" of the controller description.
  PMD_GET_RESULT_STEP(romVersion, override)
  PMD_ALL_STEPS(startupPage, override)
  // A standard input tray (the tray type is not used).
  long create_inputtray(const char* instance, long tray_type, IPmdObject** out) const override;
  long create_ram(IPmdObject** out) const override;
  using CPmdQVCMIPrinter::create_ram;
  long create_job_manager_interface(void** out) const override;
};

class PMVELMPLUG_EXPORT CPmdVELMPrinterJob : public CPmdQVCMIPrinterJob {
 public:
  // A print job with status 1 in US-ASCII.
  CPmdVELMPrinterJob(CPmdDevice* device, const char* instance_id, std::string table_prefix, std::string job_index,
                     std::string current_prefix, std::string history_prefix);

  long clone(IPmdJob** out) const override;

 protected:
  ~CPmdVELMPrinterJob() override;

  // Input tray and pages per side are not offered (-1005, nothing queued).
  long add_mib_for_refresh_InputTray(IPmaDataAccess* scalars, IPmaDataAccess* tables) const override;
  long add_mib_for_refresh_Nup(IPmaDataAccess* scalars, IPmaDataAccess* tables) const override;
  long add_property_result_for_refresh_InputTray(const IPmaDataAccess* row, const IPmaDataAccessListList* walk,
                                                 Results* results) override;
  long add_property_result_for_refresh_Nup(const IPmaDataAccess* row, const IPmaDataAccessListList* walk,
                                           Results* results) override;
  bool isAvailableQVPropJMExtAcctAttr() const override { return false; }
};

class PMVELMPLUG_EXPORT CPmdVELMPrinterJobManager : public CPmdQVCMIPrinterJobManager {
 public:
  CPmdVELMPrinterJobManager(CPmdDevice* device, std::string printer_index, std::string current_prefix,
                            std::string history_prefix);
  CPmdVELMPrinterJobManager(const CPmdVELMPrinterJobManager&) = default;

  unsigned long get_supported_job_operations() const override;
  // A VELM job for the row; the character set, class and status given are
  // not used.
  CPmdKCMIPrinterJob* create_KCMI_job_object(CPmdDevice* device, const char* instance_id,
                                             const std::string& first_part, const std::string& second_part,
                                             unsigned long charset, IPmdObject::EClassId class_id,
                                             NPmdJob::EStatus status) const override;
  // "file-register" and "unknown" are print jobs; other names as on a
  // QVCMI device.
  IPmdObject::EClassId get_job_classId(const char* name) const override;

 protected:
  ~CPmdVELMPrinterJobManager() override;
};

// The physical address of interface "1"; the link type is not offered.
class PMVELMPLUG_EXPORT CPmdVELMEthernet : public CPmdKCMIEthernet {
 public:
  explicit CPmdVELMEthernet(CPmdDevice* device);

 protected:
  ~CPmdVELMEthernet() override;
  PMD_ALL_STEPS(type, override)
  PMD_GET_STEPS(detectedType, override)
};

// Always on at port 80; connection count and time-out not offered; nothing
// can be written.
class PMVELMPLUG_EXPORT CPmdVELMEWS : public CPmdEWS {
 public:
  explicit CPmdVELMEWS(CPmdDevice* device);

 protected:
  ~CPmdVELMEWS() override;
  PMD_ALL_STEPS(status, override)
  PMD_ALL_STEPS(listenSocket, override)
  PMD_ALL_STEPS(maxConnections, override)
  PMD_ALL_STEPS(connectionTimeout, override)
};

// RAM storage whose capacity is hrMemorySize (kilobytes).
class PMVELMPLUG_EXPORT CPmdVELMStorageRAM : public CPmdStorage {
 public:
  explicit CPmdVELMStorageRAM(CPmdDevice* device);
  EClassId get_class_id() const override { return CLASS_STORAGE_RAM; }

 protected:
  ~CPmdVELMStorageRAM() override;
  PMD_GET_STEPS(capacity, override)
  PMD_GET_STEPS(rest, override)
};

// The printer of a QVNIC device and the objects it hands out.
//
// The card offers fewer settings than a KCMI controller, so these are the
// KCMI classes with properties withdrawn (unsupported or read-only) or
// fixed: every channel answers JCL true without asking and has no buffer
// size; no port 9100, IPP, USB, serial, parallel or LocalTalk channel;
// NetWare only with the optional card, EtherTalk and SMB only where the
// device offers them; the RAM storage of the standard MIB; the trays of the
// Printer MIB walks; the firmware version after the "v" of the controller
// description.  The job manager offers no job operation, and the client-job
// trap subject filters on the octet-string index form of its filter.
#pragma once

#include <pmdqvnic_export.h>

#include "CPmdKCMIChannels.h"
#include "CPmdKCMIObjects.h"
#include "CPmdKCMIPrinter.h"
#include "CPmdKCMIPrinterJob.h"
#include "CPmdKCMITrapSubject.h"

// The steps of the two channel properties every QVNIC channel fixes.
#define PMD_QVNIC_CHANNEL_STEPS            \
  PMD_ALL_STEPS(JCL, override)             \
  PMD_ALL_STEPS(bufferSize, override)

class PMDQVNIC_EXPORT CPmdQVNICPrinter : public CPmdKCMIPrinter {
 public:
  CPmdQVNICPrinter(CPmdDevice* device, const char* printer_index, const char* controller_index);

 protected:
  ~CPmdQVNICPrinter() override;

  // Everything after the first "v" of the controller description; -1005
  // without one.
  PMD_GET_RESULT_STEP(romVersion, override)
  PMD_ALL_STEPS(startupPage, override)
  // Input tray type 1 for prtInputType 3, 2 for 5, else 0; -9999 for a
  // reply without the column or without rows.
  long create_inputtray_list(const IPmaDataAccessListList* reply, IPmcPtrList<IPmdObject>* list) const override;
  // KCMI output trays, type 1 for prtOutputType 4, else 0.
  long create_outputtray_list(const IPmaDataAccessListList* reply, IPmcPtrList<IPmdObject>* list) const override;
  // The standard-MIB RAM storage.
  long create_ram(IPmdObject** out) const override;
  using CPmdKCMIPrinter::create_ram;
  long create_lpd(IPmdObject** out) const override;
  long create_netware(IPmdObject** out) const override;
  long create_serial(IPmdObject** out) const override;
  long create_parallel(IPmdObject** out) const override;
  long create_localtalk(IPmdObject** out) const override;
  long create_ethertalk(IPmdObject** out) const override;
  long create_smb(IPmdObject** out) const override;
  // A QVNIC job manager with character set 17.
  long create_job_manager_interface(void** out) const override;
  IPmdClientJobTrapSubject* new_client_job_trap_subject(IPmaTargetBase* target,
                                                       IPmdJobManagerInternal* manager) const override;

  // Whether the device offers the protocol code; -5 when it does not.
  long require_protocol(const char* code) const;
  // A job manager in the device's own character set.
  long create_device_charset_job_manager(void** out) const;
};

class PMDQVNIC_EXPORT CPmdQVNICLPDChannel : public CPmdChannelLPDKCMI {
 public:
  CPmdQVNICLPDChannel(CPmdDevice* device, const char* printer_index, const char* controller_index,
                      const char* channel_index);

 protected:
  ~CPmdQVNICLPDChannel() override;
  PMD_QVNIC_CHANNEL_STEPS
  PMD_SET_STEPS(LPDTransport, override)
  PMD_SET_STEPS(LPDSpoolKind, override)
  PMD_ALL_STEPS(LPDSpoolSize, override)
};

class PMDQVNIC_EXPORT CPmdQVNICNetWareChannel : public CPmdChannelNetWareKCMI {
 public:
  CPmdQVNICNetWareChannel(CPmdDevice* device, const char* printer_index, const char* controller_index);

 protected:
  ~CPmdQVNICNetWareChannel() override;
  PMD_QVNIC_CHANNEL_STEPS
};

// The web server; its connection count cannot be written.
class PMDQVNIC_EXPORT CPmdQVNICEWS : public CPmdKCMIEWS {
 public:
  CPmdQVNICEWS(CPmdDevice* device, const char* controller_index);

 protected:
  ~CPmdQVNICEWS() override;
  long add_mib_for_set_maxConnections(const CPropertyCommon::CData& data, IPmaDataAccess* access,
                                      CPmdDeviceResetMode* mode, bool* lock) const override;
};

class PMDQVNIC_EXPORT CPmdQVNICPrinterJobManager : public CPmdKCMIPrinterJobManager {
 public:
  CPmdQVNICPrinterJobManager(CPmdDevice* device, const char* printer_index);
  CPmdQVNICPrinterJobManager(CPmdDevice* device, const char* printer_index, unsigned long charset);

  void destroy() override;
  // No job operation is offered.
  unsigned long get_supported_job_operations() const override;

 protected:
  ~CPmdQVNICPrinterJobManager() override;
};

class PMDQVNIC_EXPORT CPmdQVNICClientJobTrapSubject : public CPmdKCMIClientJobTrapSubject {
 public:
  CPmdQVNICClientJobTrapSubject(IPmaTargetBase* target, const char* printer_index, IPmdJobManagerInternal* manager);

  // The filter is passed on as the index form (option 1) of the octet
  // string of FILTER; -2 for a null filter.
  long initialize(const char* filter, unsigned short port, long kick_interval) override;

 protected:
  ~CPmdQVNICClientJobTrapSubject() override;
};

// Classes of the QVNIC library that per-model plug-ins reach only through
// the devices and printers that make them (not installed, not exported).
#pragma once

#include "CPmdQVNICDevice.h"
#include "CPmdQVNICPrinter.h"

namespace pmdqvnic {

class CPmdQVNICEtherTalkChannel : public CPmdKCMIChannelEtherTalk {
 public:
  CPmdQVNICEtherTalkChannel(CPmdDevice* device, const char* printer_index, const char* controller_index);

 protected:
  ~CPmdQVNICEtherTalkChannel() override;
  PMD_QVNIC_CHANNEL_STEPS
};

// SMB: spool kind and connection count read-only, no spool size.
class CPmdQVNICSMBChannel : public CPmdKCMIChannelSMB {
 public:
  CPmdQVNICSMBChannel(CPmdDevice* device, const char* printer_index, const char* controller_index);

 protected:
  ~CPmdQVNICSMBChannel() override;
  PMD_QVNIC_CHANNEL_STEPS
  PMD_SET_STEPS(spoolKind, override)
  PMD_ALL_STEPS(spoolSize, override)
  PMD_SET_STEPS(maxConnection, override)
};

// The international channels: their texts are UTF-8 on the device.
#define PMD_QVNIC_I18N_HOOKS                                                   \
  long convert_charset_for_get(IPmcStringBuffer<char>* text) const override;   \
  long convert_charset_for_set(IPmcStringBuffer<char>* text) const override;

class CPmdQVNICI18NNetWareChannel final : public CPmdQVNICNetWareChannel {
 public:
  using CPmdQVNICNetWareChannel::CPmdQVNICNetWareChannel;

 protected:
  ~CPmdQVNICI18NNetWareChannel() override;
  PMD_QVNIC_I18N_HOOKS
};

class CPmdQVNICI18NEtherTalkChannel final : public CPmdQVNICEtherTalkChannel {
 public:
  using CPmdQVNICEtherTalkChannel::CPmdQVNICEtherTalkChannel;

 protected:
  ~CPmdQVNICI18NEtherTalkChannel() override;
  PMD_QVNIC_I18N_HOOKS
};

class CPmdQVNICI18NSMBChannel final : public CPmdQVNICSMBChannel {
 public:
  using CPmdQVNICSMBChannel::CPmdQVNICSMBChannel;

 protected:
  ~CPmdQVNICI18NSMBChannel() override;
  PMD_QVNIC_I18N_HOOKS
};

// A text read from the device (UTF-8) in the local form, and back; -9999
// and TEXT unchanged when it does not convert.
long utf8_to_local(IPmcStringBuffer<char>* text);
long local_to_utf8(IPmcStringBuffer<char>* text);

// The printer of the later generations: jobs in the device's character set.
class CPmdQVNIC3Printer : public CPmdQVNICPrinter {
 public:
  using CPmdQVNICPrinter::CPmdQVNICPrinter;

 protected:
  ~CPmdQVNIC3Printer() override;
  long create_job_manager_interface(void** out) const override;
};

class CPmdQVNICI18NPrinter final : public CPmdQVNICPrinter {
 public:
  using CPmdQVNICPrinter::CPmdQVNICPrinter;

 protected:
  ~CPmdQVNICI18NPrinter() override;
  long create_netware(IPmdObject** out) const override;
  long create_ethertalk(IPmdObject** out) const override;
  long create_smb(IPmdObject** out) const override;
  long create_job_manager_interface(void** out) const override;
};

// TCP/IP of the later generations: the card switches between a fixed
// address and DHCP through one addressing-method setting, written once per
// request (the first value queued wins).
class CPmdQVNIC3TCPIP final : public CPmdKCMITCPIP {
 public:
  CPmdQVNIC3TCPIP(CPmdDevice* device, const char* controller_index);

 protected:
  ~CPmdQVNIC3TCPIP() override;
  PMD_SET_STEPS(IPAddress, override)
  PMD_SET_STEPS(dhcpStatus, override)

 private:
  long queue_addressing(IPmaDataAccess* access, long method) const;
  std::string m_controller_index;
};

}  // namespace pmdqvnic

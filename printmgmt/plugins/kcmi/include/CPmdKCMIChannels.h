// The print channels of a KCMI printer.
//
// A channel's settings live in the controller's setting tables: each has a
// setting code appended to the controller index; its integer is read from
// 5310, its text from 5312, its entry from 5307 (2 marks a setting the
// device does not offer); a new value goes into the reconfiguration table
// (3858 integer, 3860 text), which asks for the device lock and usually a
// restart.  The state and language indexes come from the channel's row of
// the Printer MIB channel table (printer index + channel index), written
// without the lock.  On/off settings hold 1 for on and 2 for off.
//
// CPmdKCMISimpleChannel serves the four properties every channel has; the
// six channel kinds hold one and hand it those properties.  The LPD and
// NetWare channels serve them themselves.
#pragma once

#include <pmdkcmi_export.h>

#include "CPmcCriticalSection.h"
#include "CPmdChannel.h"
#include "IPmcStringBuffer.h"

#include <string>

class CPmdKCMIDevice;

class PMDKCMI_EXPORT CPmdKCMISimpleChannel : public CPmdChannel {
 public:
  // CHANNEL_INDEX null or empty: the device's channel index of the channel
  // type of CLASS_ID (empty when it has none).  Buffer size: 2620 at
  // "1.10." + BUFFER_READ_CODE, written at controller index +
  // BUFFER_WRITE_CODE; status: the setting STATUS_CODE.
  CPmdKCMISimpleChannel(CPmdDevice* device, const char* printer_index, const char* controller_index,
                        EClassId class_id, const char* channel_index, const char* buffer_read_code,
                        const char* buffer_write_code, const char* status_code);
  ~CPmdKCMISimpleChannel() override;

  EClassId get_class_id() const override { return m_class_id; }
  const char* get_channel_index() const { return m_channel_index.c_str(); }

  PMD_ALL_STEPS(channelStatus, override)
  PMD_ALL_STEPS(defaultPDL, override)
  PMD_ALL_STEPS(JCL, override)
  PMD_ALL_STEPS(bufferSize, override)

 private:
  std::string channel_at() const;
  std::string m_printer_index;
  std::string m_controller_index;
  EClassId m_class_id;
  std::string m_channel_index;
  std::string m_buffer_read_code;
  std::string m_buffer_write_code;
  std::string m_status_code;
};

class PMDKCMI_EXPORT CPmdChannelLPDKCMI : public CPmdChannelLPD {
 public:
  // CHANNEL_INDEX null or empty: the device's LPD channel index.
  CPmdChannelLPDKCMI(CPmdDevice* device, const char* printer_index, const char* controller_index,
                     const char* channel_index);

 protected:
  ~CPmdChannelLPDKCMI() override;

  PMD_ALL_STEPS(channelStatus, override)
  PMD_ALL_STEPS(defaultPDL, override)
  PMD_ALL_STEPS(JCL, override)
  PMD_ALL_STEPS(bufferSize, override)
  PMD_ALL_STEPS(LPDTransport, override)
  PMD_ALL_STEPS(LPDSpoolKind, override)
  PMD_ALL_STEPS(LPDSpoolSize, override)

 private:
  std::string channel_at() const;
  std::string m_printer_index;
  std::string m_controller_index;
  std::string m_channel_index;
};

// NetWare printing runs as print server (PServer) or remote printer
// (RPrinter), each with its own Printer MIB channel; the language indexes
// are those of the channel of the mode the device runs now, read anew each
// time.  Passwords are written and read like any text and never logged.
class PMDKCMI_EXPORT CPmdChannelNetWareKCMI : public CPmdChannelNetWare {
 public:
  CPmdChannelNetWareKCMI(CPmdDevice* device, const char* printer_index, const char* controller_index);

 protected:
  ~CPmdChannelNetWareKCMI() override;

  PMD_ALL_STEPS(channelStatus, override)
  PMD_ALL_STEPS(defaultPDL, override)
  PMD_ALL_STEPS(JCL, override)
  PMD_ALL_STEPS(bufferSize, override)
  PMD_ALL_STEPS(SAPUnitName, override)
  PMD_ALL_STEPS(serviceMode, override)
  PMD_ALL_STEPS(masterFileServerName, override)
  PMD_ALL_STEPS(NDSTreeName, override)
  PMD_ALL_STEPS(NDSContextName, override)
  PMD_ALL_STEPS(printerMode, override)
  PMD_ALL_STEPS(PServerPassword, override)
  PMD_ALL_STEPS(PServerNotifyLocale, override)
  PMD_ALL_STEPS(PServerPollInterval, override)
  PMD_ALL_STEPS(RPrinterPassword, override)
  PMD_ALL_STEPS(relatedPServerName, override)
  PMD_ALL_STEPS(RPrinterJobTimeout, override)

  // The printer mode the device runs now: 0 none, 1 PServer, 2 RPrinter
  // (always 1 without an RPrinter channel).
  virtual long get_current_printerMode(NPmdChannelNetWareProperty::EPrinterMode* mode) const;
  // Converts a text read from or to be written to the device in place;
  // this class leaves it unchanged.
  virtual long convert_charset_for_get(IPmcStringBuffer<char>* text) const;
  virtual long convert_charset_for_set(IPmcStringBuffer<char>* text) const;

  // A text setting of CODE: read from 5312, written to 3860 (level at least
  // 2, lock) with the two conversions.
  long add_mib_for_get_CommsStringData(const char* code, IPmaDataAccess* scalars, IPmaDataAccess* tables) const;
  long add_property_result_for_get_CommsStringData(const IPmaDataAccess* scalars, const IPmaDataAccessListList* tables,
                                                   const char* code, unsigned long id,
                                                   IPmcPtrList<CGetPropertyResult>* results) const;
  long add_mib_for_set_CommsStringData(const CPropertyCommon::CData& data, const char* code, IPmaDataAccess* access,
                                       CPmdDeviceResetMode* mode, bool* lock) const;
  long add_property_result_for_set_CommsStringData(const IPmaDataAccess* reply, const char* code, unsigned long id,
                                                   IPmcPtrList<CSetPropertyResult>* results) const;

 private:
  const CPmdKCMIDevice* kcmi() const;
  // Printer index + the channel index of MODE (1 PServer, else RPrinter).
  std::string channel_at(long mode) const;
  long mode_channel_result(const IPmaDataAccess* reply, long mib, unsigned long id,
                           IPmcPtrList<CSetPropertyResult>* results) const;
  // An integer setting written as it is: level at least 2, lock.
  long queue_number_write(IPmaDataAccess* access, const char* code, const CPropertyCommon::CData& data,
                          CPmdDeviceResetMode* mode, bool* lock) const;
  std::string m_printer_index;
  std::string m_controller_index;
  std::string m_pserver_index;
  std::string m_rprinter_index;
  bool m_has_rprinter = true;
};

// The steps of the four common properties, handed to the simple channel.
#define PMD_KCMI_SIMPLE_CHANNEL_STEPS           \
  PMD_ALL_STEPS(channelStatus, override)        \
  PMD_ALL_STEPS(defaultPDL, override)           \
  PMD_ALL_STEPS(JCL, override)                  \
  PMD_ALL_STEPS(bufferSize, override)

class PMDKCMI_EXPORT CPmdKCMIChannelEtherTalk : public CPmdChannelEtherTalk {
 public:
  CPmdKCMIChannelEtherTalk(CPmdDevice* device, const char* printer_index, const char* controller_index,
                           const char* channel_index);
  EClassId get_class_id() const override { return CLASS_CHANNEL_ETHERTALK; }

 protected:
  ~CPmdKCMIChannelEtherTalk() override;
  PMD_KCMI_SIMPLE_CHANNEL_STEPS
  PMD_ALL_STEPS(printerName, override)
  PMD_ALL_STEPS(printerType, override)
  PMD_ALL_STEPS(zone, override)

  virtual long convert_charset_for_get(IPmcStringBuffer<char>* text) const;
  virtual long convert_charset_for_set(IPmcStringBuffer<char>* text) const;

  long add_mib_for_get_CommsStringData(const char* code, IPmaDataAccess* scalars, IPmaDataAccess* tables) const;
  long add_property_result_for_get_CommsStringData(const IPmaDataAccess* scalars, const IPmaDataAccessListList* tables,
                                                   const char* code, unsigned long id,
                                                   IPmcPtrList<CGetPropertyResult>* results) const;
  // Queues the text and sets the lock flag; the calling step raises the
  // reset level.
  long add_mib_for_set_CommsStringData(const CPropertyCommon::CData& data, const char* code, IPmaDataAccess* access,
                                       bool* lock) const;
  long add_property_result_for_set_CommsStringData(const IPmaDataAccess* reply, const char* code, unsigned long id,
                                                   IPmcPtrList<CSetPropertyResult>* results) const;

 private:
  std::string m_printer_index;
  std::string m_controller_index;
  CPmdKCMISimpleChannel m_simple;
};

class PMDKCMI_EXPORT CPmdKCMIChannelIPP : public CPmdChannelIPP {
 public:
  CPmdKCMIChannelIPP(CPmdDevice* device, const char* printer_index, const char* controller_index,
                     const char* channel_index);

 protected:
  ~CPmdKCMIChannelIPP() override;
  PMD_KCMI_SIMPLE_CHANNEL_STEPS
  PMD_ALL_STEPS(spoolKind, override)

 private:
  std::string m_printer_index;
  std::string m_controller_index;
  CPmdKCMISimpleChannel m_simple;
};

class PMDKCMI_EXPORT CPmdKCMIChannelLocalTalk : public CPmdChannelLocalTalk {
 public:
  CPmdKCMIChannelLocalTalk(CPmdDevice* device, const char* printer_index, const char* controller_index);

 protected:
  ~CPmdKCMIChannelLocalTalk() override;
  PMD_KCMI_SIMPLE_CHANNEL_STEPS
  PMD_ALL_STEPS(printerName, override)
  PMD_ALL_STEPS(printerType, override)

 private:
  std::string m_printer_index;
  std::string m_controller_index;
  CPmdKCMISimpleChannel m_simple;
};

// Whether the device offers the input-prime setting is learned once per
// object (its entry 5307) and kept.
class PMDKCMI_EXPORT CPmdKCMIChannelParallel : public CPmdChannelParallel {
 public:
  CPmdKCMIChannelParallel(CPmdDevice* device, const char* printer_index, const char* controller_index);

 protected:
  ~CPmdKCMIChannelParallel() override;
  PMD_KCMI_SIMPLE_CHANNEL_STEPS
  PMD_ALL_STEPS(inputTimeout, override)
  PMD_ALL_STEPS(inputPrime, override)
  PMD_GET_STEPS(handshake, override)
  PMD_ALL_STEPS(protocol, override)
  PMD_ALL_STEPS(bidirectional, override)

 private:
  std::string m_printer_index;
  std::string m_controller_index;
  CPmdKCMISimpleChannel m_simple;
  mutable CPmcCriticalSection m_prime_lock;
  mutable bool m_prime_known = false;
  mutable bool m_prime_offered = false;
};

class PMDKCMI_EXPORT CPmdKCMIChannelSerial : public CPmdChannelSerial {
 public:
  CPmdKCMIChannelSerial(CPmdDevice* device, const char* printer_index, const char* controller_index);

 protected:
  ~CPmdKCMIChannelSerial() override;
  PMD_KCMI_SIMPLE_CHANNEL_STEPS
  PMD_ALL_STEPS(inputSpeed, override)
  PMD_ALL_STEPS(inputTimeout, override)
  PMD_ALL_STEPS(parity, override)
  PMD_ALL_STEPS(dataBits, override)
  PMD_ALL_STEPS(flowControl, override)
  PMD_ALL_STEPS(stopBits, override)
  PMD_ALL_STEPS(DTR, override)
  PMD_ALL_STEPS(protocol, override)

 private:
  std::string m_printer_index;
  std::string m_controller_index;
  CPmdKCMISimpleChannel m_simple;
};

// The SMB channel switches itself on and off through its two transport
// switches (transport bits 2 and 1): its status is read from its Printer MIB row and
// written as both transports on or off, unless the same write sets the
// transports, which must then agree with it.
class PMDKCMI_EXPORT CPmdKCMIChannelSMB : public CPmdChannelSMB {
 public:
  CPmdKCMIChannelSMB(CPmdDevice* device, const char* printer_index, const char* controller_index,
                     const char* channel_index);
  EClassId get_class_id() const override { return CLASS_CHANNEL_SMB; }

 protected:
  ~CPmdKCMIChannelSMB() override;
  long convert_property_to_mib_for_set(IPmcPtrList<CProperty>* values, IPmaDataAccess* access,
                                       CPmdDeviceResetMode* mode, bool* lock) const override;
  long convert_mib_to_property_for_set(IPmcPtrList<CProperty>* values, const IPmaDataAccess* reply,
                                       IPmcPtrList<CSetPropertyResult>* results) const override;
  PMD_KCMI_SIMPLE_CHANNEL_STEPS
  PMD_ALL_STEPS(transport, override)
  PMD_ALL_STEPS(spoolKind, override)
  PMD_ALL_STEPS(spoolSize, override)
  PMD_ALL_STEPS(name, override)
  PMD_ALL_STEPS(groupName, override)
  PMD_ALL_STEPS(maxConnection, override)

  // The status steps of a write, seeing the whole list written.
  virtual long add_mib_for_set_channelStatus(IPmcPtrList<CProperty>* values, const CPropertyCommon::CData& data,
                                             IPmaDataAccess* access, CPmdDeviceResetMode* mode, bool* lock) const;
  virtual long add_property_result_for_set_channelStatus(IPmcPtrList<CProperty>* values, const IPmaDataAccess* reply,
                                                         IPmcPtrList<CSetPropertyResult>* results) const;
  virtual long convert_charset_for_get(IPmcStringBuffer<char>* text) const;
  virtual long convert_charset_for_set(IPmcStringBuffer<char>* text) const;

  long add_mib_for_get_CommsStringData(const char* code, IPmaDataAccess* scalars, IPmaDataAccess* tables) const;
  long add_property_result_for_get_CommsStringData(const IPmaDataAccess* scalars, const IPmaDataAccessListList* tables,
                                                   const char* code, unsigned long id,
                                                   IPmcPtrList<CGetPropertyResult>* results) const;
  long add_mib_for_set_CommsStringData(const CPropertyCommon::CData& data, const char* code, IPmaDataAccess* access,
                                       CPmdDeviceResetMode* mode, bool* lock) const;
  long add_property_result_for_set_CommsStringData(const IPmaDataAccess* reply, const char* code, unsigned long id,
                                                   IPmcPtrList<CSetPropertyResult>* results) const;

 private:
  long find_transport_property(IPmcPtrList<CProperty>* values, bool* found, long* value) const;
  long find_channelStatus_property(IPmcPtrList<CProperty>* values, bool* found, bool* value) const;
  long get_property_result_for_set_transport(unsigned long id, const IPmaDataAccess* reply, const char* code,
                                             CSetPropertyResult* out) const;
  std::string m_printer_index;
  std::string m_controller_index;
  CPmdKCMISimpleChannel m_simple;
};

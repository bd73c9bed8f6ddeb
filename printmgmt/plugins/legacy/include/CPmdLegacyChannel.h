// The print channels of a legacy printer: LPD, NetWare, the parallel and
// serial ports, EtherTalk and LocalTalk.  Each turns the properties of its
// base channel kind into variables of the legacy MIB.  The four port-like
// channels share CPmdLegacySimpleChannel, which serves the four common
// channel properties from a constant record of their variables.
#pragma once

#include <pmoldplug_export.h>

#include "CPmdChannel.h"

#include <cstdint>

// The common channel properties (status, default PDL, JCL, buffer size)
// from a record of variables.  It answers the class id it is made with, so
// that it speaks for the channel that embeds it; it is never handed out.
class PMOLDPLUG_EXPORT CPmdLegacySimpleChannel : public CPmdChannel {
 public:
  // One row of a PDL map: the interpreter language family of the property
  // and the device's value.
  struct CPdlRow {
    std::int32_t language;
    std::int32_t mibValue;
  };
  struct CBaseData {
    std::int32_t statusGetMib;
    std::int32_t statusSetMib;
    std::int32_t statusOnValue;
    // A read value other than this one reads as enabled.
    std::int32_t statusOffValue;
    std::int32_t jclMib;
    std::int32_t jclOnValue;
    // A read value other than this one reads as on.
    std::int32_t jclOffValue;
    // Instance of the buffer size variables (read 12005, write 12006).
    const char* bufferInstance;
    std::int32_t pdlMib;
    std::uint32_t pdlCount;
    const CPdlRow* pdlTable;
  };

  CPmdLegacySimpleChannel(CPmdDevice* device, EClassId class_id, const CBaseData* data);
  ~CPmdLegacySimpleChannel() override;
  EClassId get_class_id() const override { return m_class_id; }

  // The device's value of LANGUAGE: 0, or -1 when the map is empty or
  // lacks it.
  long convert_property_to_mib_for_pdl(long language, long* mib_value) const;
  // The language of MIB_VALUE, 2 when the map lacks it.
  long convert_mib_to_property_for_pdl(long mib_value) const;

  // The steps of the common properties, called by the embedding channel.
  PMD_ALL_STEPS(channelStatus, override)
  PMD_ALL_STEPS(defaultPDL, override)
  PMD_ALL_STEPS(JCL, override)
  PMD_ALL_STEPS(bufferSize, override)

 private:
  const EClassId m_class_id;
  const CBaseData* const m_data;
};

// The common steps of a channel that embeds a simple channel, handed to it.
#define PMD_LEGACY_SIMPLE_CHANNEL_STEPS    \
  PMD_ALL_STEPS(channelStatus, override) \
  PMD_ALL_STEPS(defaultPDL, override)    \
  PMD_ALL_STEPS(JCL, override)           \
  PMD_ALL_STEPS(bufferSize, override)

class PMOLDPLUG_EXPORT CPmdLegacyChannelLPD : public CPmdChannelLPD {
 public:
  explicit CPmdLegacyChannelLPD(CPmdDevice* device);
  long create_supported_property_list(IPmcPtrList<CSupportedProperty>** out) const override;
  // The first property ID of VALUES (null when none): 0, or the list's error.
  static long find_property(IPmcPtrList<CProperty>* values, unsigned long id, const CProperty** out);

 protected:
  ~CPmdLegacyChannelLPD() override;
  // The spool rules first: the spool kind that goes with the size being
  // written is set in a write of its own; then the property steps.
  long convert_property_to_mib_for_set(IPmcPtrList<CProperty>* values, IPmaDataAccess* access,
                                       CPmdDeviceResetMode* mode, bool* lock) const override;

  PMD_ALL_STEPS(channelStatus, override)
  PMD_ALL_STEPS(defaultPDL, override)
  PMD_ALL_STEPS(JCL, override)
  PMD_ALL_STEPS(bufferSize, override)
  PMD_ALL_STEPS(LPDTransport, override)
  PMD_ALL_STEPS(LPDSpoolKind, override)
  PMD_ALL_STEPS(LPDSpoolSize, override)

  // Spool kinds: 0 in memory (bufferSize), 1 none, 2 on disk (spool size).
  virtual long get_current_spoolKind(long* out) const;
  virtual long check_combination_spoolKind_and_size(long current, const CProperty* kind, const CProperty* buffer,
                                                    const CProperty* spool, long* out) const;
  virtual long set_spoolKind(long kind) const;
};

class PMOLDPLUG_EXPORT CPmdLegacyChannelNetWare : public CPmdChannelNetWare {
 public:
  explicit CPmdLegacyChannelNetWare(CPmdDevice* device);
  long create_supported_property_list(IPmcPtrList<CSupportedProperty>** out) const override;

  // The service and printer modes of a reply holding 12052 and 12060, and
  // of the device itself; -9999 for a value outside 1..5.
  long get_current_mode(const IPmaDataAccess* reply, long* service, long* printer) const;
  long get_current_mode(long* service, long* printer) const;
  // The modes a write of VALUES leads to: its own, the device's for those it
  // lacks.
  long get_next_mode(IPmcPtrList<CProperty>* values, long* service, long* printer) const;

 protected:
  ~CPmdLegacyChannelNetWare() override;
  // The common properties, then the NetWare ones; the modes and passwords
  // are written with the modes the write leads to.
  long convert_property_to_mib_for_set(IPmcPtrList<CProperty>* values, IPmaDataAccess* access,
                                       CPmdDeviceResetMode* mode, bool* lock) const override;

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

  // The mode and password variables, with the other mode of the write.
  virtual long add_mib_for_set_serviceMode(long value, long printer_mode, IPmaDataAccess* access) const;
  virtual long add_mib_for_set_printerMode(long value, long service_mode, IPmaDataAccess* access) const;
  virtual long add_mib_for_set_PServerPassword(const CPropertyCommon::CData& value, long printer_mode,
                                               IPmaDataAccess* access) const;
  virtual long add_mib_for_set_RPrinterPassword(const CPropertyCommon::CData& value, long printer_mode,
                                                IPmaDataAccess* access) const;

 private:
  long password_result(unsigned long id, long wanted_mode, const IPmaDataAccess* reply,
                       IPmcPtrList<CGetPropertyResult>* results) const;
};

class PMOLDPLUG_EXPORT CPmdLegacyChannelParallel : public CPmdChannelParallel {
 public:
  explicit CPmdLegacyChannelParallel(CPmdDevice* device);
  long create_supported_property_list(IPmcPtrList<CSupportedProperty>** out) const override;

 protected:
  ~CPmdLegacyChannelParallel() override;
  PMD_LEGACY_SIMPLE_CHANNEL_STEPS
  PMD_ALL_STEPS(inputTimeout, override)
  PMD_ALL_STEPS(inputPrime, override)
  PMD_GET_STEPS(handshake, override)
  PMD_ALL_STEPS(protocol, override)
  PMD_ALL_STEPS(bidirectional, override)

 private:
  CPmdLegacySimpleChannel m_simple;
};

class PMOLDPLUG_EXPORT CPmdLegacyChannelSerial : public CPmdChannelSerial {
 public:
  explicit CPmdLegacyChannelSerial(CPmdDevice* device);
  long create_supported_property_list(IPmcPtrList<CSupportedProperty>** out) const override;

 protected:
  ~CPmdLegacyChannelSerial() override;
  PMD_LEGACY_SIMPLE_CHANNEL_STEPS
  PMD_ALL_STEPS(inputSpeed, override)
  PMD_ALL_STEPS(inputTimeout, override)
  PMD_ALL_STEPS(parity, override)
  PMD_ALL_STEPS(dataBits, override)
  PMD_ALL_STEPS(flowControl, override)
  PMD_ALL_STEPS(stopBits, override)
  PMD_ALL_STEPS(DTR, override)
  PMD_ALL_STEPS(protocol, override)

 private:
  CPmdLegacySimpleChannel m_simple;
};

class PMOLDPLUG_EXPORT CPmdLegacyChannelEtherTalk : public CPmdChannelEtherTalk {
 public:
  explicit CPmdLegacyChannelEtherTalk(CPmdDevice* device);
  long create_supported_property_list(IPmcPtrList<CSupportedProperty>** out) const override;

 protected:
  ~CPmdLegacyChannelEtherTalk() override;
  PMD_LEGACY_SIMPLE_CHANNEL_STEPS
  PMD_ALL_STEPS(printerName, override)
  PMD_ALL_STEPS(printerType, override)
  PMD_ALL_STEPS(zone, override)

 private:
  CPmdLegacySimpleChannel m_simple;
};

class PMOLDPLUG_EXPORT CPmdLegacyChannelLocalTalk : public CPmdChannelLocalTalk {
 public:
  explicit CPmdLegacyChannelLocalTalk(CPmdDevice* device);
  long create_supported_property_list(IPmcPtrList<CSupportedProperty>** out) const override;

 protected:
  ~CPmdLegacyChannelLocalTalk() override;
  PMD_LEGACY_SIMPLE_CHANNEL_STEPS
  PMD_ALL_STEPS(printerName, override)
  PMD_ALL_STEPS(printerType, override)

 private:
  CPmdLegacySimpleChannel m_simple;
};

// Print channels: the four settings every channel has and the eight
// channel kinds with the settings of their protocol.
//
// A kind's converters first run CPmdChannel's converter on the whole list
// (and stop when it fails), then dispatch the kind's own identifiers;
// identifiers of other kinds are skipped.  Channels of kinds without a class
// of their own (USB, Port 9100) derive from CPmdChannel and report their
// class identifier.
#pragma once

#include <pmdbase_export.h>

#include "CPmdObject.h"
#include "NPmdProperty.h"
#include "pmdSteps.h"

class PMDBASE_EXPORT CPmdChannel : public CPmdObject {
 public:
  explicit CPmdChannel(CPmdDevice* device);
  EClassId get_class_id() const override { return CLASS_CHANNEL; }

 protected:
  ~CPmdChannel() override;
  PMD_CONVERTERS

  PMD_ALL_STEPS(channelStatus, = 0)
  PMD_ALL_STEPS(defaultPDL, = 0)
  PMD_ALL_STEPS(JCL, = 0)
  PMD_ALL_STEPS(bufferSize, = 0)
};

class PMDBASE_EXPORT CPmdChannelSerial : public CPmdChannel {
 public:
  explicit CPmdChannelSerial(CPmdDevice* device);
  EClassId get_class_id() const override { return CLASS_CHANNEL_SERIAL; }

 protected:
  ~CPmdChannelSerial() override;
  PMD_CONVERTERS

  PMD_ALL_STEPS(inputSpeed, )
  PMD_ALL_STEPS(inputTimeout, )
  PMD_ALL_STEPS(parity, )
  PMD_ALL_STEPS(dataBits, )
  PMD_ALL_STEPS(flowControl, )
  PMD_ALL_STEPS(stopBits, )
  PMD_ALL_STEPS(DTR, )
  PMD_ALL_STEPS(protocol, )
};

// The handshake can only be read.
class PMDBASE_EXPORT CPmdChannelParallel : public CPmdChannel {
 public:
  explicit CPmdChannelParallel(CPmdDevice* device);
  EClassId get_class_id() const override { return CLASS_CHANNEL_PARALLEL; }

 protected:
  ~CPmdChannelParallel() override;
  PMD_CONVERTERS

  PMD_ALL_STEPS(inputTimeout, )
  PMD_ALL_STEPS(inputPrime, )
  PMD_GET_STEPS(handshake, )
  PMD_ALL_STEPS(protocol, )
  PMD_ALL_STEPS(bidirectional, )
};

class PMDBASE_EXPORT CPmdChannelLPD : public CPmdChannel {
 public:
  explicit CPmdChannelLPD(CPmdDevice* device);
  EClassId get_class_id() const override { return CLASS_CHANNEL_LPD; }

 protected:
  ~CPmdChannelLPD() override;
  PMD_CONVERTERS

  PMD_ALL_STEPS(LPDTransport, = 0)
  PMD_ALL_STEPS(LPDSpoolKind, = 0)
  PMD_ALL_STEPS(LPDSpoolSize, = 0)
};

class PMDBASE_EXPORT CPmdChannelNetWare : public CPmdChannel {
 public:
  explicit CPmdChannelNetWare(CPmdDevice* device);
  EClassId get_class_id() const override { return CLASS_CHANNEL_NETWARE; }

 protected:
  ~CPmdChannelNetWare() override;
  PMD_CONVERTERS

  PMD_ALL_STEPS(SAPUnitName, = 0)
  PMD_ALL_STEPS(serviceMode, = 0)
  PMD_ALL_STEPS(masterFileServerName, = 0)
  PMD_ALL_STEPS(NDSTreeName, = 0)
  PMD_ALL_STEPS(NDSContextName, = 0)
  PMD_ALL_STEPS(printerMode, = 0)
  PMD_ALL_STEPS(PServerPassword, = 0)
  PMD_ALL_STEPS(PServerNotifyLocale, = 0)
  PMD_ALL_STEPS(PServerPollInterval, = 0)
  PMD_ALL_STEPS(RPrinterPassword, = 0)
  PMD_ALL_STEPS(relatedPServerName, = 0)
  PMD_ALL_STEPS(RPrinterJobTimeout, = 0)
};

class PMDBASE_EXPORT CPmdChannelSMB : public CPmdChannel {
 public:
  explicit CPmdChannelSMB(CPmdDevice* device);
  EClassId get_class_id() const override { return CLASS_CHANNEL_SMB; }

 protected:
  ~CPmdChannelSMB() override;
  PMD_CONVERTERS

  PMD_ALL_STEPS(transport, = 0)
  PMD_ALL_STEPS(spoolKind, = 0)
  PMD_ALL_STEPS(spoolSize, = 0)
  PMD_ALL_STEPS(name, = 0)
  PMD_ALL_STEPS(groupName, = 0)
  PMD_ALL_STEPS(maxConnection, = 0)
};

// LocalTalk has only the AppleTalk properties it shares with EtherTalk.
class PMDBASE_EXPORT CPmdChannelLocalTalk : public CPmdChannel {
 public:
  explicit CPmdChannelLocalTalk(CPmdDevice* device);
  EClassId get_class_id() const override { return CLASS_CHANNEL_LOCALTALK; }

 protected:
  ~CPmdChannelLocalTalk() override;
  PMD_CONVERTERS

  PMD_ALL_STEPS(printerName, )
  PMD_ALL_STEPS(printerType, )
};

class PMDBASE_EXPORT CPmdChannelEtherTalk : public CPmdChannel {
 public:
  explicit CPmdChannelEtherTalk(CPmdDevice* device);
  EClassId get_class_id() const override { return CLASS_CHANNEL_ETHERTALK; }

 protected:
  ~CPmdChannelEtherTalk() override;
  PMD_CONVERTERS

  PMD_ALL_STEPS(printerName, )
  PMD_ALL_STEPS(printerType, )
  PMD_ALL_STEPS(zone, = 0)
};

class PMDBASE_EXPORT CPmdChannelIPP : public CPmdChannel {
 public:
  explicit CPmdChannelIPP(CPmdDevice* device);
  EClassId get_class_id() const override { return CLASS_CHANNEL_IPP; }

 protected:
  ~CPmdChannelIPP() override;
  PMD_CONVERTERS

  PMD_ALL_STEPS(spoolKind, = 0)
};

// The network objects of a device: its Ethernet interface, TCP/IP and
// IPX/SPX protocol settings and embedded web server.
//
// Changing the TCP/IP address or the DHCP setting of a device reached over
// IP asks the device object not to wait for the device to start again
// after the write: the device will not answer at the address it was
// reached at.
#pragma once

#include <pmdbase_export.h>

#include "CPmdObject.h"
#include "NPmdProperty.h"
#include "pmdSteps.h"

// The hardware address and the detected type can only be read.
class PMDBASE_EXPORT CPmdEthernet : public CPmdObject {
 public:
  explicit CPmdEthernet(CPmdDevice* device);
  EClassId get_class_id() const override { return CLASS_ETHERNET; }

 protected:
  ~CPmdEthernet() override;
  PMD_CONVERTERS

  PMD_GET_STEPS(address, = 0)
  PMD_ALL_STEPS(type, )
  PMD_GET_STEPS(detectedType, )
};

class PMDBASE_EXPORT CPmdTCPIP : public CPmdObject {
 public:
  explicit CPmdTCPIP(CPmdDevice* device);
  EClassId get_class_id() const override { return CLASS_TCPIP; }

 protected:
  ~CPmdTCPIP() override;
  PMD_CONVERTERS

  PMD_ALL_STEPS(IPAddress, = 0)
  PMD_ALL_STEPS(subnetMask, = 0)
  PMD_ALL_STEPS(defaultGateWay, = 0)
  PMD_ALL_STEPS(dhcpStatus, )

 private:
  // The kind of the address the device is reached at (0 when it has none)
  // and whether TEXT differs from that address.
  long reached_address_kind(const CPropertyCommon::CData* text, bool* differs) const;
};

// A set skips the IPX address (it is not written and yields no result).
class PMDBASE_EXPORT CPmdIPXSPX : public CPmdObject {
 public:
  explicit CPmdIPXSPX(CPmdDevice* device);
  EClassId get_class_id() const override { return CLASS_IPXSPX; }

 protected:
  ~CPmdIPXSPX() override;
  PMD_CONVERTERS

  PMD_GET_STEPS(IPXAddress, = 0)
  PMD_ALL_STEPS(frameType, = 0)
};

class PMDBASE_EXPORT CPmdEWS : public CPmdObject {
 public:
  explicit CPmdEWS(CPmdDevice* device);
  EClassId get_class_id() const override { return CLASS_EWS; }

 protected:
  ~CPmdEWS() override;
  PMD_CONVERTERS

  PMD_ALL_STEPS(status, = 0)
  PMD_ALL_STEPS(listenSocket, = 0)
  PMD_ALL_STEPS(maxConnections, = 0)
  PMD_ALL_STEPS(connectionTimeout, = 0)
};

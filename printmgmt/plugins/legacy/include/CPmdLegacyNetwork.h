// The network objects of a legacy device: the Ethernet interface, IPX/SPX
// and TCP/IP.  All their variables are scalars of the legacy MIB.
#pragma once

#include <pmoldplug_export.h>

#include "CPmdNetwork.h"

// The hardware address; type and detected type read as 0.
class PMOLDPLUG_EXPORT CPmdLegacyEthernet : public CPmdEthernet {
 public:
  explicit CPmdLegacyEthernet(CPmdDevice* device);
  long create_supported_property_list(IPmcPtrList<CSupportedProperty>** out) const override;

 protected:
  ~CPmdLegacyEthernet() override;
  PMD_GET_STEPS(address, override)
  PMD_ALL_STEPS(type, override)
  PMD_GET_STEPS(detectedType, override)
};

// The IPX address; the frame type is read from one variable and written to
// another, each with its own numbering.
class PMOLDPLUG_EXPORT CPmdLegacyIPXSPX : public CPmdIPXSPX {
 public:
  explicit CPmdLegacyIPXSPX(CPmdDevice* device);
  long create_supported_property_list(IPmcPtrList<CSupportedProperty>** out) const override;

 protected:
  ~CPmdLegacyIPXSPX() override;
  PMD_GET_STEPS(IPXAddress, override)
  PMD_ALL_STEPS(frameType, override)
};

// IP address, subnet mask and gateway as dotted texts; a write resets the
// device under the maintenance pause.  DHCP is not supported.
class PMOLDPLUG_EXPORT CPmdLegacyTCPIP : public CPmdTCPIP {
 public:
  explicit CPmdLegacyTCPIP(CPmdDevice* device);
  long create_supported_property_list(IPmcPtrList<CSupportedProperty>** out) const override;

 protected:
  ~CPmdLegacyTCPIP() override;
  PMD_ALL_STEPS(IPAddress, override)
  PMD_ALL_STEPS(subnetMask, override)
  PMD_ALL_STEPS(defaultGateWay, override)
  PMD_ALL_STEPS(dhcpStatus, override)
};

// The objects a KCMI device keeps under its controller: Ethernet, embedded
// web server, IPX/SPX, TCP/IP, scanner services, the fault history, and the
// billing meters of its host system.
//
// Their values are rows of the device's detail table, addressed as the
// controller index followed by an eight-digit detail code: read as integer
// (5310), octets (5312) or presence (5307), written as integer (3858) or
// octets (3860).  Writes that change the device's network settings ask for
// the device lock and a restart.
#pragma once

#include <pmdkcmi_export.h>

#include "CPmdIETFPrinterParts.h"
#include "CPmdNetwork.h"
#include "CPmdPrinter.h"
#include "CPmdPrinterParts.h"
#include "CPmdSystemFault.h"

#include <string>

class CPmdKCMIDevice;

// The hardware address is the standard interface's (ifPhysAddress at the
// interface index); type and detected type are controller settings.
class PMDKCMI_EXPORT CPmdKCMIEthernet : public CPmdIETFEthernet {
 public:
  CPmdKCMIEthernet(CPmdDevice* device, const char* controller_index, const char* interface_index);

 protected:
  ~CPmdKCMIEthernet() override;
  PMD_ALL_STEPS(type, override)
  PMD_GET_STEPS(detectedType, override)

 private:
  std::string m_controller_index;
};

class PMDKCMI_EXPORT CPmdKCMIEWS : public CPmdEWS {
 public:
  CPmdKCMIEWS(CPmdDevice* device, const char* controller_index);

 protected:
  ~CPmdKCMIEWS() override;
  PMD_ALL_STEPS(status, override)
  PMD_ALL_STEPS(listenSocket, override)
  PMD_ALL_STEPS(maxConnections, override)
  PMD_ALL_STEPS(connectionTimeout, override)

 private:
  std::string m_controller_index;
};

class PMDKCMI_EXPORT CPmdKCMIIPXSPX : public CPmdIPXSPX {
 public:
  CPmdKCMIIPXSPX(CPmdDevice* device, const char* controller_index);

 protected:
  ~CPmdKCMIIPXSPX() override;
  PMD_GET_STEPS(IPXAddress, override)
  PMD_ALL_STEPS(frameType, override)

 private:
  std::string m_controller_index;
};

class PMDKCMI_EXPORT CPmdKCMITCPIP : public CPmdTCPIP {
 public:
  CPmdKCMITCPIP(CPmdDevice* device, const char* controller_index);

  // Adds the DHCP switch (ON) and, on a device with automatic IP, automatic
  // IP off, each unless ACCESS already holds it.
  long add_mib_for_set_dhcp(bool on, IPmaDataAccess* access) const;

 protected:
  ~CPmdKCMITCPIP() override;
  PMD_ALL_STEPS(IPAddress, override)
  PMD_ALL_STEPS(subnetMask, override)
  PMD_ALL_STEPS(defaultGateWay, override)
  PMD_ALL_STEPS(dhcpStatus, override)

 private:
  const CPmdKCMIDevice* kcmi() const;
  std::string m_controller_index;
};

class PMDKCMI_EXPORT CPmdKCMIScanner : public CPmdScanner {
 public:
  CPmdKCMIScanner(CPmdDevice* device, const char* controller_index);

 protected:
  ~CPmdKCMIScanner() override;
  PMD_ALL_STEPS(salutationStatus, override)
  PMD_ALL_STEPS(ftpClientStatus, override)

 private:
  long service_set(unsigned long id, const char* code, const CPropertyCommon::CData& data, IPmaDataAccess* access,
                   CPmdDeviceResetMode* mode, bool* lock) const;
  std::string m_controller_index;
};

class PMDKCMI_EXPORT CPmdKCMISystemFaultHistory : public CPmdSystemFaultHistory {
 public:
  explicit CPmdKCMISystemFaultHistory(CPmdDevice* device);

 protected:
  long add_mib_for_fault_table(IPmaDataAccess* access) const override;
  const IPmaDataAccess* get_fault_rows(const IPmaDataAccessListList* reply) const override;
  long get_fault_code(const CRow& row, long* out) const override;
  long get_fault_description(const CRow& row, const IPmcAsnDatum** out) const override;
  long get_fault_time(const CRow& row, NPmdTypes::CTime* out) const override;
};

// One meter row of the device's meter table: number and type come with the
// row; the count is read anew on every request.
class PMDKCMI_EXPORT CPmdKCMIBillingMeter : public CPmdBillingMeter {
 public:
  CPmdKCMIBillingMeter(CPmdDevice* device, const char* instance, long number, long type);

 protected:
  ~CPmdKCMIBillingMeter() override;
  PMD_GET_STEPS(number, override)
  PMD_GET_STEPS(type, override)
  PMD_GET_STEPS(count, override)

 private:
  std::string m_instance;
  long m_number;
  long m_type;
};

// CRVCommonFunctionTarget: the base of every concrete function target.
//
// It keeps the ID of its managed target and the outcome of the last
// management-service call (result, fault code, fault subcode; all 0 after
// construction and after ResetAllVXMiCode).  Run does nothing and succeeds;
// CreateThreadToRun runs Run on the calling thread and answers
// kNotSupported.  GetTargetFunctionName is left to each concrete target.
// The virtual destructor is the one slot it adds after the interface's.
//
// It also carries the device access every concrete function target needs:
// its managed target, the target's address, a device object over SNMP v1
// or v3 (GetDeviceObject), a connection to the device's management service
// (ConnectDevice: account, port, SSL as the device reports it), the
// device's type OID and the version of the target's device type.  Objects
// made for the caller are handed out on success and on failure alike; the
// caller releases each one that is not null: the SOAP parameter and the
// management factory with release / destroy, the device with destroy, the
// plug-in manager with destroy.
#pragma once

#include <rvcommon_export.h>
#include <rvcommon/CRVDMPVersion.h>
#include <rvcommon/IRVFunctionTarget.h>
#include <rvcommon/NRVResult.h>

#include <mfcstd/CString.h>
#include <qvstd/CQVString.h>

class CRVCommonTarget;
class IKORRINiManagement;
class IPmdDevice;
class IPmmPluginManager;
class IRVService;
namespace NVxmi {
class ISoapParameter;
}

class RVCOMMON_EXPORT CRVCommonFunctionTarget : public IRVFunctionTarget {
 public:
  CRVCommonFunctionTarget();
  // The same as the default constructor: none of the arguments is kept.
  CRVCommonFunctionTarget(IRVService* service, EFunctionType type, qvstd::CQVString id);
  CRVCommonFunctionTarget(const CRVCommonFunctionTarget& other);
  CRVCommonFunctionTarget& operator=(const CRVCommonFunctionTarget& other);

  void destroy() override;
  EFunctionStatus Run(const char* function, CRVPropertyMap*& map) override;
  EFunctionStatus CreateThreadToRun(const char* function, CRVPropertyMap*& map) override;
  ETargetStatus TargetStatus() override;
  void SetLastVXMiCode(long result, NVxmi::IFault::ECode fault, NVxmi::IFault::ESubCode subcode) override;
  void ResetAllVXMiCode() override;
  long GetLastVXMiResultCode() override;
  NVxmi::IFault::ECode GetLastVXMiFaultCode() override;
  NVxmi::IFault::ESubCode GetLastVXMiFaultSubCode() override;
  virtual ~CRVCommonFunctionTarget();

  void SetTargetID(const qvstd::CQVString& id) { m_strTargetID = id; }
  const qvstd::CQVString& GetTargetID() const { return m_strTargetID; }

  // The setting (machine hive, product key + "\Settings", a DWORD) by which
  // an administrator lets devices that made their own certificate be
  // reached without the HTTP layer's certificate checks; off by default.
  static constexpr const char* kAllowDeviceCertificates = "AllowDeviceCertificates";

  // 1 when the managed target of this target ID was copied into OUT.
  int GetTargetByID(CRVCommonTarget& out);
  // Non-zero when ADDRESS is usable: a text with a colon after its first
  // character as it stands (kConnectIPX), an IP address as it stands, or a
  // host name resolved within 5 seconds (kConnectIP).
  int GetIPAddress(mfcstd::CString address, mfcstd::CString& ip_address, EConnectionType& type);
  // The device object of the managed target over SNMPv3 (SNMPv3 target of a
  // device type of version 7 or later) or SNMPv1 with the target's
  // communities; 0, -1 (no target, address not resolved) or the failing
  // call's code.
  long GetDeviceObject(IPmdDevice*& device, IPmmPluginManager*& manager);
  // The device object, its management factory and a SOAP parameter with
  // the target's account, its management port, encryption for devices of
  // 6.2 or later, and HTTPS on the port the device reports when it has SSL.
  // 0, -1 (no target) or -61 (device or management service not reached).
  NRVResult::ECode ConnectDevice(IPmdDevice*& device, IPmmPluginManager*& manager, IKORRINiManagement*& factory,
                                 NVxmi::ISoapParameter*& parameter);
  // True after a ConnectDevice whose device reported SSL with a certificate
  // it made itself while kAllowDeviceCertificates is off: the HTTP layer
  // then refuses the device's certificate (unless the machine trusts it),
  // and the callers name the setting when the device's requests fail.
  bool DeviceCertificateRefused() const { return m_bDeviceCertificateRefused; }
  // Asks the device, without credentials over plain HTTP on PARAMETER's
  // port, whether it has SSL and on which port.  kSuccess, kInvalidArgument
  // for a null argument, kError when the answer cannot be had or its port
  // is out of range.
  static EFunctionStatus GetDevSSLMode(IKORRINiManagement* factory, NVxmi::ISoapParameter* parameter, bool& ssl,
                                       unsigned short& ssl_port);
  // The known device type compatible with the device's sysObjectID (the
  // unknown type's OID when none is); ADDRESS is not used.
  long GetTypeOIDFromDevice(qvstd::CQVString address, qvstd::CQVString& oid);
  // The version of the managed target's device type; "0" when unknown.
  CRVDMPVersion GetCIV();
  bool Is62Device();

  // Restarts the device, through its management service or over SNMP as
  // its device type says; WRITE_COMMUNITY (may be null) is used over SNMP
  // when the target has none.  kSuccess or kRebootFailed.
  EFunctionStatus DeviceReboot(const qvstd::CQVString* write_community);
  // Whether the device's management service offers SSL and on which port,
  // asked as GetDevSSLMode does; PARAMETER is not changed.
  static EFunctionStatus GetDevSSLStatus(IKORRINiManagement* factory, NVxmi::ISoapParameter* parameter, bool& ssl,
                                         unsigned short& ssl_port);
  // Switches PARAMETER to SSL on SSL_PORT when a request over SSL succeeds;
  // else PARAMETER stays as it was and kError is answered.
  static EFunctionStatus SetSSLConnMode(IKORRINiManagement* factory, NVxmi::ISoapParameter* parameter,
                                        unsigned short ssl_port);

 protected:
  // The device's own reboot through its management service: kSuccess,
  // kInvalidAddress (address not usable), kConnectFailed (no device object
  // or management factory), kSSLModeFailed (SSL probe failed) or
  // kRebootFailed (no target, plug-in manager or network address, or the
  // device refused).  DeviceReboot answers kRebootFailed for each failure.
  EFunctionStatus DeviceRebootBySOAP();

  qvstd::CQVString m_strTargetID;
  long m_lLastResultCode = 0;
  NVxmi::IFault::ECode m_eLastFaultCode = NVxmi::IFault::kCodeNone;
  NVxmi::IFault::ESubCode m_eLastFaultSubCode = NVxmi::IFault::kSubCodeNone;
  bool m_bDeviceCertificateRefused = false;

 private:
  // The step of GetDeviceObject at which it stopped.
  enum class EDeviceObjectStep { kTarget, kPluginManager, kAddress, kDevice };
  long GetDeviceObject(IPmdDevice*& device, IPmmPluginManager*& manager, EDeviceObjectStep& failed);
  static bool DeviceCertificatesAllowed();
  // GetDevSSLMode; CERTIFICATE_REFUSED tells whether the device's own
  // certificate was left to the HTTP layer's checks for want of the setting.
  static EFunctionStatus GetDevSSLMode(IKORRINiManagement* factory, NVxmi::ISoapParameter* parameter, bool& ssl,
                                       unsigned short& ssl_port, bool& certificate_refused);
  EFunctionStatus DeviceRebootBySNMP(const qvstd::CQVString* write_community);
};

// CRVDeviceType: one device type of the device-type list, a value record.
// Declared here with the reboot mode that the files record and the names
// the display maps show; the service framework adds the type's other fields.
#pragma once

#include <rvcommon_export.h>

#include <qvstd/CQVString.h>

class RVCOMMON_EXPORT CRVDeviceType {
 public:
  // How a device of the type is rebooted.
  enum ERebootMode : int {
    SoapMode = 0,  // through the management service
    SNMPMode = 1,
  };

  CRVDeviceType() = default;
  virtual ~CRVDeviceType() = default;
  CRVDeviceType(const CRVDeviceType&) = default;
  CRVDeviceType& operator=(const CRVDeviceType&) = default;

  // The OID, the key of the type.
  const qvstd::CQVString& GetDeviceTypeID() const { return m_strID; }
  void SetDeviceTypeID(const qvstd::CQVString& oid) { m_strID = oid; }
  const qvstd::CQVString& GetDeviceTypeName() const { return m_strName; }
  void SetDeviceTypeName(const qvstd::CQVString& name) { m_strName = name; }
  // Device version and its display name; either may be empty.
  const qvstd::CQVString& GetDeviceVersion() const { return m_strDeviceVersion; }
  void SetDeviceVersion(const qvstd::CQVString& version) { m_strDeviceVersion = version; }
  const qvstd::CQVString& GetDeviceVersionName() const { return m_strDeviceVersionName; }
  void SetDeviceVersionName(const qvstd::CQVString& name) { m_strDeviceVersionName = name; }
  const qvstd::CQVString& GetSoftwareVersion() const { return m_strSoftwareVersion; }
  void SetSoftwareVersion(const qvstd::CQVString& version) { m_strSoftwareVersion = version; }
  const qvstd::CQVString& GetSoftwareVersionName() const { return m_strSoftwareVersionName; }
  void SetSoftwareVersionName(const qvstd::CQVString& name) { m_strSoftwareVersionName = name; }

 private:
  qvstd::CQVString m_strID;
  qvstd::CQVString m_strName;
  qvstd::CQVString m_strDeviceVersion;
  qvstd::CQVString m_strDeviceVersionName;
  qvstd::CQVString m_strSoftwareVersion;
  qvstd::CQVString m_strSoftwareVersionName;
};

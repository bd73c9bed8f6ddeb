// CRVCommonTarget: the record of one managed target (device, host or
// service) as the target manager hands out copies of it.
//
// Declared here with the fields the display maps read; the service
// framework adds the credentials, ports and the rest of the record.
#pragma once

#include <rvcommon_export.h>

#include <qvstd/CQVString.h>

class RVCOMMON_EXPORT CRVCommonTarget {
 public:
  CRVCommonTarget() = default;
  virtual ~CRVCommonTarget() = default;
  CRVCommonTarget(const CRVCommonTarget&) = default;
  CRVCommonTarget& operator=(const CRVCommonTarget&) = default;

  const qvstd::CQVString& GetTargetID() const { return m_strTargetID; }
  void SetTargetID(const qvstd::CQVString& id) { m_strTargetID = id; }
  // IP address or host name; may be empty.
  const qvstd::CQVString& GetAddress() const { return m_strAddress; }
  void SetAddress(const qvstd::CQVString& address) { m_strAddress = address; }
  // The device-type OID, the key of the device-type list.
  const qvstd::CQVString& GetDeviceType() const { return m_strDeviceType; }
  void SetDeviceType(const qvstd::CQVString& oid) { m_strDeviceType = oid; }

 private:
  qvstd::CQVString m_strTargetID;
  qvstd::CQVString m_strAddress;
  qvstd::CQVString m_strDeviceType;
};

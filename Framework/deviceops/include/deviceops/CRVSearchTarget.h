// CRVSearchTarget: one device the search found (its device type, address,
// managed target, location, name and MAC address); CRVAddTargetEntry: one
// device added to one service, as the frame turns it into a tree item.
#pragma once

#include <qvstd/CQVString.h>

class IRVService;
class IRVServiceTarget;

class CRVSearchTarget {
 public:
  CRVSearchTarget() = default;
  CRVSearchTarget(const CRVSearchTarget& other) = default;
  CRVSearchTarget& operator=(const CRVSearchTarget& other) = default;
  virtual ~CRVSearchTarget() = default;

  // Stores the known device type compatible with the sysObjectID OID, else
  // the default type; nothing changes without a device-type manager.
  void SetDeviceType(qvstd::CQVString oid);
  qvstd::CQVString GetDeviceType() const { return m_strDeviceType; }
  // Takes the display name of the stored device type when it is known.
  void UpdateDeviceTypeName();
  qvstd::CQVString GetDeviceTypeName() const { return m_strDeviceTypeName; }
  void SetAddress(qvstd::CQVString text) { m_strAddress = std::move(text); }
  qvstd::CQVString GetAddress() const { return m_strAddress; }
  void SetTargetID(qvstd::CQVString id) { m_strTargetID = std::move(id); }
  qvstd::CQVString GetTargetID() const { return m_strTargetID; }
  void SetDeviceLocation(qvstd::CQVString text) { m_strLocation = std::move(text); }
  qvstd::CQVString GetDeviceLocation() const { return m_strLocation; }
  void SetDeviceName(qvstd::CQVString text) { m_strName = std::move(text); }
  qvstd::CQVString GetDeviceName() const { return m_strName; }
  // Hexadecimal digits without separators.
  void SetMACAddress(qvstd::CQVString text) { m_strMACAddress = std::move(text); }
  qvstd::CQVString GetMACAddress() const { return m_strMACAddress; }

 private:
  qvstd::CQVString m_strDeviceTypeName;
  qvstd::CQVString m_strDeviceType;
  qvstd::CQVString m_strAddress;
  qvstd::CQVString m_strTargetID;
  qvstd::CQVString m_strLocation;
  qvstd::CQVString m_strName;
  qvstd::CQVString m_strMACAddress;
};

struct CRVAddTargetEntry {
  IRVService* pService = nullptr;               // not owned
  IRVServiceTarget* pServiceTarget = nullptr;   // owned by the service
  qvstd::CQVString strDeviceTypeName;
  qvstd::CQVString strAddress;
  // Added, but the latest attributes could not be read from the device.
  bool bAttributesMissing = false;
};

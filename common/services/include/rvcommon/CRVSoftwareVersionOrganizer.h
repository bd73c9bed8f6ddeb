// CRVSoftwareVersionOrganizer: the device versions of the known device
// types with their software versions below them (owned), built from a
// device-type list; and the way back from a choice to a device type OID.
#pragma once

#include <rvcommon_export.h>
#include <rvcommon/CRVDeviceType.h>
#include <rvcommon/CRVDeviceVersion.h>
#include <rvcommon/NRVResult.h>

#include <qvstd/CQVString.h>

#include <vector>

class RVCOMMON_EXPORT CRVSoftwareVersionOrganizer {
 public:
  CRVSoftwareVersionOrganizer() = default;
  // Not copied: the device versions have one owner.
  CRVSoftwareVersionOrganizer(const CRVSoftwareVersionOrganizer&) = delete;
  CRVSoftwareVersionOrganizer& operator=(const CRVSoftwareVersionOrganizer&) = delete;
  virtual ~CRVSoftwareVersionOrganizer();

  // Adds the types of LIST in order (the organizer is not emptied first):
  // 0; -1 at the first type that cannot be added (those before stay).
  NRVResult::ECode Initialize(const CRVDeviceTypeList& list);
  int GetDeviceVersionCount() const { return static_cast<int>(m_deviceVersions.size()); }
  // Null outside 0 .. count-1.
  CRVDeviceVersion* GetDeviceVersion(int index) const;
  // The first device version whose text is VERSION exactly; null when none.
  CRVDeviceVersion* GetDeviceVersion(const qvstd::CQVString& version) const;
  void SortSoftwareVersion(bool ascending);

  // The device type OID of a choice: "device.software", or the one of the
  // two that is not empty; "" for a null argument or two empty texts.
  static qvstd::CQVString GetDeviceTypeOID(const CRVDeviceVersion* device, const CRVSoftwareVersion* software);
  // The device and software version texts of OID (the OID itself and ""
  // for a type without device version): 0; -1 without device-type manager;
  // the manager's code (-12) otherwise, with the outputs unchanged.
  static NRVResult::ECode GetVersionInfo(const qvstd::CQVString& oid, qvstd::CQVString& device_version,
                                         qvstd::CQVString& software_version);

 protected:
  bool Append(CRVDeviceVersion* version);
  bool InsertAt(int index, CRVDeviceVersion* version);
  bool RemoveAt(int index);
  void RemoveAll();

 private:
  NRVResult::ECode AddDeviceType(const CRVDeviceType* type);

  std::vector<CRVDeviceVersion*> m_deviceVersions;
};

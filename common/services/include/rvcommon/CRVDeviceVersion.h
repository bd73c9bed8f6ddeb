// Device and software versions: device types that share one device
// (hardware) version and differ in their software (firmware) version are
// grouped, so that a model is chosen first and then one of its firmware
// versions.
//
// CRVSoftwareVersion: one software version (its text, the last component of
// the device type OID, and its display name).  CRVDeviceVersion: one device
// version with its software versions (owned), their ordering, the default
// choice, and the built-in OIDs of one device generation.
#pragma once

#include <rvcommon_export.h>

#include <qvstd/CQVString.h>

#include <vector>

class CRVCommonServiceTarget;

class RVCOMMON_EXPORT CRVSoftwareVersion {
 public:
  CRVSoftwareVersion() = default;
  CRVSoftwareVersion(const qvstd::CQVString& version, const qvstd::CQVString& name)
      : m_strSoftwareVersion(version), m_strSoftwareVersionName(name) {}
  CRVSoftwareVersion(const CRVSoftwareVersion&) = default;
  CRVSoftwareVersion& operator=(const CRVSoftwareVersion&) = default;
  virtual ~CRVSoftwareVersion();

  const qvstd::CQVString& GetSoftwareVersion() const { return m_strSoftwareVersion; }
  void SetSoftwareVersion(const qvstd::CQVString& version) { m_strSoftwareVersion = version; }
  const qvstd::CQVString& GetSoftwareVersionName() const { return m_strSoftwareVersionName; }
  void SetSoftwareVersionName(const qvstd::CQVString& name) { m_strSoftwareVersionName = name; }

 private:
  qvstd::CQVString m_strSoftwareVersion;
  qvstd::CQVString m_strSoftwareVersionName;
};

class RVCOMMON_EXPORT CRVDeviceVersion {
 public:
  CRVDeviceVersion() = default;
  // Copies own copies of the software versions.
  CRVDeviceVersion(const CRVDeviceVersion& other);
  CRVDeviceVersion& operator=(const CRVDeviceVersion& other);
  // Deletes every software version.
  virtual ~CRVDeviceVersion();

  const qvstd::CQVString& GetDeviceVersion() const { return m_strDeviceVersion; }
  void SetDeviceVersion(const qvstd::CQVString& version) { m_strDeviceVersion = version; }
  const qvstd::CQVString& GetDeviceVersionName() const { return m_strDeviceVersionName; }
  void SetDeviceVersionName(const qvstd::CQVString& name) { m_strDeviceVersionName = name; }

  int GetSoftwareVersionCount() const { return static_cast<int>(m_softwareVersions.size()); }
  // Null outside 0 .. count-1.
  CRVSoftwareVersion* GetSoftwareVersion(int index) const;
  // The first entry whose text is VERSION exactly; null when none.
  CRVSoftwareVersion* GetSoftwareVersion(const qvstd::CQVString& version) const;
  // Take VERSION over; false (nothing taken) for null or a bad index.
  bool Append(CRVSoftwareVersion* version);
  bool InsertAt(int index, CRVSoftwareVersion* version);
  // Deletes the entry; false for a bad index.
  bool RemoveAt(int index);
  void RemoveAll();
  // Orders the entries by their texts as strcmp does (not numerically).
  void Sort(bool ascending);

  // The software version chosen by default in a list sorted descending: 1
  // (firmware "3" before "4") for the six device versions of the generation
  // when the first two entries are "4" and "3", else 0.
  static int DefaultIndexAdjust(const CRVDeviceVersion* version);
  // Whether the managed target of TARGET has one of the 18 device type OIDs
  // of the generation.
  static bool IsMorrowDevice(CRVCommonServiceTarget* target);

  static const qvstd::CQVString CSTR_OID_r130, CSTR_OID_r120, CSTR_OID_r110;
  static const qvstd::CQVString CSTR_OID_s130, CSTR_OID_s120, CSTR_OID_s110;
  static const qvstd::CQVString CSTR_OID_R130, CSTR_OID_R130PL, CSTR_OID_R130PL2;
  static const qvstd::CQVString CSTR_OID_R120, CSTR_OID_R120PL, CSTR_OID_R120PL2;
  static const qvstd::CQVString CSTR_OID_R110, CSTR_OID_R110PL, CSTR_OID_R110PL2;
  static const qvstd::CQVString CSTR_OID_S130, CSTR_OID_S130PL, CSTR_OID_S130PL2;
  static const qvstd::CQVString CSTR_OID_S120, CSTR_OID_S120PL, CSTR_OID_S120PL2;
  static const qvstd::CQVString CSTR_OID_S110, CSTR_OID_S110PL, CSTR_OID_S110PL2;
  static const qvstd::CQVString CSTR_ROM_V13;
  static const qvstd::CQVString CSTR_ROM_V12;
  static constexpr int MORROW_DEVICE_COUNT = 18;
  static const qvstd::CQVString CSTR_MORROW[MORROW_DEVICE_COUNT];

 protected:
  static bool SortCompareAscending(const CRVSoftwareVersion* first, const CRVSoftwareVersion* second);
  static bool SortCompareDescending(const CRVSoftwareVersion* first, const CRVSoftwareVersion* second);

 private:
  std::vector<CRVSoftwareVersion*> m_softwareVersions;
  qvstd::CQVString m_strDeviceVersion;
  qvstd::CQVString m_strDeviceVersionName;
};

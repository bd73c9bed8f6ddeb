// CRVDeviceType: one known device type, a value record keyed by its OID,
// with what the framework must know before it talks to such a device.
// CRVDeviceTypeList: an ordered list of such records held by value.
#pragma once

#include <rvcommon_export.h>
#include <rvcommon/CRVDMPVersion.h>

#include <qvstd/CQVString.h>

#include <vector>

class RVCOMMON_EXPORT CRVDeviceType {
 public:
  // How a device of the type is rebooted.
  enum ERebootMode : int {
    SoapMode = 0,  // through the management service
    SNMPMode = 1,
  };

  CRVDeviceType();
  CRVDeviceType(const qvstd::CQVString& id, const qvstd::CQVString& name, bool support_korrin);
  virtual ~CRVDeviceType();
  CRVDeviceType(const CRVDeviceType&);
  CRVDeviceType& operator=(const CRVDeviceType&);

  // The OID, the key of the type.
  const qvstd::CQVString& GetDeviceTypeID() const { return m_strID; }
  void SetDeviceTypeID(const qvstd::CQVString& oid) { m_strID = oid; }
  // The text shown for the type: the device version name when the type has
  // a device version, else the name.
  const qvstd::CQVString& GetDeviceTypeName() const {
    return m_strDeviceVersion.empty() ? m_strName : m_strDeviceVersionName;
  }
  void SetDeviceTypeName(const qvstd::CQVString& name) { m_strName = name; }
  bool IsSupportKorrin() const { return m_bSupportKorrin; }
  void SetSupportKorrin(bool on) { m_bSupportKorrin = on; }
  bool IsSupportSNMP() const { return m_bSupportSNMP; }
  void SetSupportSNMP(bool on) { m_bSupportSNMP = on; }
  bool IsSupportHTTP() const { return m_bSupportHTTP; }
  void SetSupportHTTP(bool on) { m_bSupportHTTP = on; }
  unsigned int GetIconID() const { return m_nIconID; }
  void SetIconID(unsigned int id) { m_nIconID = id; }
  CRVDMPVersion GetCIV() const { return m_CIV; }
  void SetCIV(CRVDMPVersion civ) { m_CIV = civ; }
  ERebootMode GetRebootMode() const { return m_eRebootMode; }
  void SetRebootMode(ERebootMode mode) { m_eRebootMode = mode; }
  bool IsKOMode() const { return m_bKOMode; }
  void SetKOMode(bool on) { m_bKOMode = on; }
  bool IsSupportSMIME() const { return m_bSupportSMIME; }
  void SetSupportSMIME(bool on) { m_bSupportSMIME = on; }
  bool IsSupportIFAXSMIME() const { return m_bSupportIFAXSMIME; }
  void SetSupportIFAXSMIME(bool on) { m_bSupportIFAXSMIME = on; }
  // Device version and its display name; either may be empty.
  const qvstd::CQVString& GetDeviceVersion() const { return m_strDeviceVersion; }
  void SetDeviceVersion(const qvstd::CQVString& version) { m_strDeviceVersion = version; }
  const qvstd::CQVString& GetDeviceVersionName() const { return m_strDeviceVersionName; }
  void SetDeviceVersionName(const qvstd::CQVString& name) { m_strDeviceVersionName = name; }
  const qvstd::CQVString& GetSoftwareVersion() const { return m_strSoftwareVersion; }
  void SetSoftwareVersion(const qvstd::CQVString& version) { m_strSoftwareVersion = version; }
  const qvstd::CQVString& GetSoftwareVersionName() const { return m_strSoftwareVersionName; }
  void SetSoftwareVersionName(const qvstd::CQVString& name) { m_strSoftwareVersionName = name; }
  unsigned int GetSMBLoginNameLength() const { return m_nSMBLoginNameLength; }
  void SetSMBLoginNameLength(unsigned int length) { m_nSMBLoginNameLength = length; }

 private:
  qvstd::CQVString m_strID;
  qvstd::CQVString m_strName;
  bool m_bSupportKorrin = false;
  bool m_bSupportSNMP = false;
  bool m_bSupportHTTP = false;
  unsigned int m_nIconID = 0;
  CRVDMPVersion m_CIV{mfcstd::CString("0")};
  ERebootMode m_eRebootMode = SNMPMode;
  bool m_bKOMode = false;
  bool m_bSupportSMIME = false;
  bool m_bSupportIFAXSMIME = false;
  qvstd::CQVString m_strDeviceVersion;
  qvstd::CQVString m_strDeviceVersionName;
  qvstd::CQVString m_strSoftwareVersion;
  qvstd::CQVString m_strSoftwareVersionName;
  unsigned int m_nSMBLoginNameLength = 0;
};

class RVCOMMON_EXPORT CRVDeviceTypeList {
 public:
  CRVDeviceTypeList();
  virtual ~CRVDeviceTypeList();
  CRVDeviceTypeList(const CRVDeviceTypeList&);
  CRVDeviceTypeList& operator=(const CRVDeviceTypeList&);

  unsigned int GetItemCount() const { return static_cast<unsigned int>(m_items.size()); }
  // False (OUT untouched) when INDEX is not below the count.
  bool GetItem(unsigned int index, CRVDeviceType& out) const;
  bool IsDeviceTypeExist(const qvstd::CQVString& id) const;
  bool Append(const CRVDeviceType& type);
  // False when INDEX is above the count; the count itself appends.
  bool InsertAt(unsigned int index, const CRVDeviceType& type);
  bool RemoveAt(unsigned int index);
  void RemoveAll() { m_items.clear(); }

 private:
  std::vector<CRVDeviceType> m_items;
};

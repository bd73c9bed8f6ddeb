// CRVDefaultPropertyMgr: the defaults of one service, read from the
// service's default-property file: per set of device types, the property
// map a new service target starts with, and for each list attribute of that
// map a default item from which new entries are made.  A default listed for
// the empty device-type ID is the fallback for every type without its own.
//
//   <DeviceTypeDefaultList>
//     <DeviceTypeDefault>
//       <DeviceTypeIDList><DeviceTypeID>1.3.6...</DeviceTypeID>...</DeviceTypeIDList>
//       <PropertyMap .../>                        (the default map)
//       <ListDefault><PropertyMap .../>...</ListDefault>
//     </DeviceTypeDefault>...
//   </DeviceTypeDefaultList>
//
// A list-item default's root name is the path of the list it serves.  The
// file is never written.  Results are NRVResult codes: -1 file, XML or no
// owning service; -2 bad argument or index; -5 the owning service does not
// support the device type; -12 no default; the property-map reader's codes
// pass through.  Every map handed out stays owned by the manager.  Errors
// are logged at level 1 through GetCommonLogger.
#pragma once

#include <rvcommon_export.h>
#include <rvcommon/CRVQVStringList.h>
#include <rvcommon/CRVXMLReader.h>
#include <rvcommon/NRVResult.h>

#include <qvstd/CQVString.h>

#include <vector>

class CRVCommonService;
class CRVPropertyMap;
class CRVPropertyMapListOrStruct;

class RVCOMMON_EXPORT CRVDeviceTypeDefault {
 public:
  // No IDs, no map, an empty "ROOT" structure for list-item defaults.
  CRVDeviceTypeDefault();
  // IDS copied; MAP taken over.
  CRVDeviceTypeDefault(const CRVQVStringList& ids, CRVPropertyMap* map);
  CRVDeviceTypeDefault(const CRVDeviceTypeDefault&) = delete;
  CRVDeviceTypeDefault& operator=(const CRVDeviceTypeDefault&) = delete;
  virtual ~CRVDeviceTypeDefault();

  void GetDeviceTypeIDList(CRVQVStringList& out) const;
  void SetDeviceTypeIDList(const CRVQVStringList& ids);
  CRVPropertyMap* GetDefaultPropertyMap() const { return m_pDefaultPropertyMap; }
  // Takes MAP over; the old map is deleted unless it is MAP.
  void SetDefaultPropertyMap(CRVPropertyMap* map);
  // Appends MAP under "ROOT" (taken over); false for null.
  bool AddListItemDefault(CRVPropertyMap* map);
  // The first list-item default whose name equals PATH exactly; null when none.
  CRVPropertyMap* GetListItemDefault(const qvstd::CQVString& path) const;
  bool IsDeviceTypeIDExist(const qvstd::CQVString& id) const;

 private:
  CRVQVStringList m_DeviceTypeIDList;
  CRVPropertyMap* m_pDefaultPropertyMap = nullptr;
  CRVPropertyMapListOrStruct* m_pListItemDefaults = nullptr;
};

class RVCOMMON_EXPORT CRVDefaultPropertyMgr {
 public:
  explicit CRVDefaultPropertyMgr(CRVCommonService* service);
  CRVDefaultPropertyMgr(const CRVDefaultPropertyMgr&) = delete;
  CRVDefaultPropertyMgr& operator=(const CRVDefaultPropertyMgr&) = delete;
  virtual ~CRVDefaultPropertyMgr();

  static const qvstd::CQVString m_strPathRoot;                // "DeviceTypeDefaultList"
  static const qvstd::CQVString m_strPathDeviceTypeDefault;   // "DeviceTypeDefault"
  static const qvstd::CQVString m_strPathDeviceTypeIDList;    // "DeviceTypeIDList"
  static const qvstd::CQVString m_strPathDeviceTypeID;        // "DeviceTypeID"
  static const qvstd::CQVString m_strPathListDefault;         // "ListDefault"

  // Keeps PATH and reads the file; a failure is logged and answered.
  NRVResult::ECode Initialize(const qvstd::CQVString& path);
  // Reads the file; defaults read before a bad entry stay.
  NRVResult::ECode LoadFile(qvstd::CQVString path);

  unsigned int GetDefaultCount() const { return static_cast<unsigned int>(m_defaults.size()); }
  NRVResult::ECode GetDefaultByIndex(unsigned int index, CRVDeviceTypeDefault*& out);
  // The first default, in file order, listing ID; -12 when none.
  NRVResult::ECode GetDefaultByID(const qvstd::CQVString& id, CRVDeviceTypeDefault*& out);
  // The default map of device type ID: its own default, else the fallback.
  NRVResult::ECode GetPropertyMapByID(const qvstd::CQVString& id, CRVPropertyMap*& out);
  // The default item of the list at PATH for device type ID: from the
  // type's own default, else from the fallback.
  NRVResult::ECode GetListItemDefault(const qvstd::CQVString& id, const qvstd::CQVString& path,
                                      CRVPropertyMap*& out);
  NRVResult::ECode DeleteDeviceTypeDefault(unsigned int index);

 private:
  NRVResult::ECode GetDeviceTypeIDList(CRVXMLReader* reader, const IXMLDOMNode* entry, CRVQVStringList& ids);
  NRVResult::ECode AddDeviceTypeDefault(const CRVQVStringList& ids, CRVPropertyMap* map,
                                        CRVDeviceTypeDefault*& out);
  NRVResult::ECode AddDeviceTypeListItemDefault(CRVXMLReader* reader, const IXMLDOMNode* list_default,
                                                CRVDeviceTypeDefault* target);
  // The type's own default, else the fallback; -1/-5/-12 as the lookups say.
  NRVResult::ECode FindDefault(const qvstd::CQVString& id, CRVDeviceTypeDefault*& out);

  std::vector<CRVDeviceTypeDefault*> m_defaults;
  CRVCommonService* m_pService = nullptr;
  qvstd::CQVString m_strFilePath;
};

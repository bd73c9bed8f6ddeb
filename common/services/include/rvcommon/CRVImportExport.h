// CRVImportExport: exports the settings of one service (its service targets
// with the managed target behind each) as an XML settings file (".mb1") or
// a CSV settings file, imports such a file into a service here or on
// another installation, and keeps a backup of the service's targets so that
// a failed import can be undone.
//
// The shell uses one object per command: for an import the check that
// matches the file (it stores the file's version, which the import uses),
// BackupData, the import, and RestoreData when the import fails.
//
// The XML settings file:
//   <Service name="<service>" version="3.0.3">
//     <TargetList>
//       <Target>
//         <CommonTarget commonTargetType="Device|Host|Service">
//           CommonTargetID, Address (isAsIdentity), DeviceType (isAsIdentity),
//           UserName, Password (Base64), CommunityRead, CommunityWrite,
//           KorrinPort, SNMPPort, HTTPPort
//         </CommonTarget>
//         <ServiceTarget>
//           CommonTargetID, TargetSourceType, PropertyMap (committed copy)
//         </ServiceTarget>
//       </Target> ...
// Export files carry settings to another installation, so they hold the
// secrets in the file format's own encoding (the password and security
// strings as Base64, the communities as they are; in CSV all as plain
// text), never in this installation's protected form, and are created
// owner-only (0600).  Imported secrets reach the managed targets and the
// maps as plain values, which their own files store protected; a protected
// text of this installation in an imported file also reads.
//
// Results are NRVResult::ECode: -2 missing argument, -1 missing element or
// failure, -26 disk full, -51 file unreadable, -52 CSV not convertible, -53
// file of another service, -54 managed target not added or reused, -55
// service target not added, -56 map not fitted, -57 address managed with
// another device type, -58 file too new, -59 device type not supported,
// -19 cancelled.  Nothing here locks; the caller's thread only.
#pragma once

#include <rvcommon_export.h>
#include <rvcommon/CRVCommonTarget.h>
#include <rvcommon/CRVServiceTargetList.h>
#include <rvcommon/CRVXMLReader.h>
#include <rvcommon/NRVResult.h>

#include <qvstd/CQVString.h>

#include <vector>

class CRVCommonService;
class CRVCommonServiceTarget;
class CRVCommonTargetMgr;
class CRVDefaultPropertyMgr;
class CRVPropertyMap;
class CRVPropertyMapListOrStruct;

// The device-type conflict behind -57.
struct ErrorInfoCheckDeviceTypeTag {
  qvstd::CQVString strFileDeviceType;      // display name of the file's device type
  qvstd::CQVString strExistingDeviceType;  // display name of the managed target's device type
  qvstd::CQVString strIdentityInfo;        // the managed target's address
};

class RVCOMMON_EXPORT CRVImportExport {
 public:
  static const qvstd::CQVString STR_EXPORT_ROOT;          // "Service"
  static const qvstd::CQVString STR_SERVICE_NAME;         // "name"
  static const qvstd::CQVString STR_VERSION;              // "version"
  static const qvstd::CQVString STR_VERSION_NO;           // "3.0.3"
  static const qvstd::CQVString STR_TARGET_LIST;          // "TargetList"
  static const qvstd::CQVString STR_TARGET;               // "Target"
  static const qvstd::CQVString STR_COMMON_TARGET;        // "CommonTarget"
  static const qvstd::CQVString STR_SERVICE_TARGET;       // "ServiceTarget"
  static const qvstd::CQVString STR_SERVICE_TARGET_TYPE;  // "commonTargetType"
  static const qvstd::CQVString STR_ADDRESS;              // "Address"
  static const qvstd::CQVString STR_IS_AS_IDENTITY;       // "isAsIdentity"
  static const qvstd::CQVString STR_DEVICE_TYPE;          // "DeviceType"
  static const qvstd::CQVString STR_USER_NAME;            // "UserName"
  static const qvstd::CQVString STR_PASSWORD;             // "Password"
  static const qvstd::CQVString STR_COMMUNITY;            // "CommunityRead"
  static const qvstd::CQVString STR_COMMUNITY_WRITE;      // "CommunityWrite"
  static const qvstd::CQVString STR_KORRIN_PORT;          // "KorrinPort"
  static const qvstd::CQVString STR_SNMP_PORT;            // "SNMPPort"
  static const qvstd::CQVString STR_HTTP_PORT;            // "HTTPPort"
  static const qvstd::CQVString PATH_SERVICE;             // "Service/"
  static const qvstd::CQVString PATH_COMMONTARGET;        // "Service/CommonTarget/"

  CRVImportExport();
  // Copies the conflict record, the declined devices, the flag and the file
  // version; the backup stays with its object (the copy's is empty).
  CRVImportExport(const CRVImportExport& other);
  CRVImportExport& operator=(const CRVImportExport& other);
  // Destroys the backup copies still held.
  virtual ~CRVImportExport();

  // Writes the XML settings file; nothing is written on failure.
  NRVResult::ECode ExportService(CRVCommonTargetMgr* target_mgr, CRVCommonService* service,
                                 const qvstd::CQVString& path);
  // Writes the CSV settings file.
  NRVResult::ECode ExportServiceCSV(CRVCommonTargetMgr* target_mgr, CRVCommonService* service,
                                    const qvstd::CQVString& path);

  // Read the file's service name and version: -53 with the file's name in
  // SERVICE_NAME for another service's file, -58 for a newer file; on 0 the
  // version is kept for the import.
  NRVResult::ECode ImportServiceFile_CheckServiceInfo(CRVCommonTargetMgr* target_mgr, CRVCommonService* service,
                                                      const qvstd::CQVString& path, qvstd::CQVString& service_name);
  NRVResult::ECode ImportServiceFileCSV_CheckServiceInfo(CRVCommonTargetMgr* target_mgr, CRVCommonService* service,
                                                         const qvstd::CQVString& path,
                                                         qvstd::CQVString& service_name);
  // Import every target of the file; with ADD_TO_EXISTING false the
  // service's targets are deleted first.  Stops at the first failing
  // target (what was done stays until RestoreData).
  NRVResult::ECode ImportServiceFile(CRVCommonTargetMgr* target_mgr, CRVCommonService* service,
                                     const qvstd::CQVString& path, bool add_to_existing);
  NRVResult::ECode ImportServiceFileCSV(CRVCommonTargetMgr* target_mgr, CRVCommonService* service,
                                        const qvstd::CQVString& path, bool add_to_existing);

  // Copies of every service target of SERVICE, replacing an earlier backup.
  NRVResult::ECode BackupData(CRVCommonTargetMgr* target_mgr, CRVCommonService* service);
  // The service gets the backed-up targets back (managed targets stay as
  // the import left them); one backup serves one restore.
  NRVResult::ECode RestoreData(CRVCommonTargetMgr* target_mgr, CRVCommonService* service);

  void SetClearJobTemplateID(int clear) { m_bClearJobTemplateID = clear; }
  int IsClearJobTemplateID() const { return m_bClearJobTemplateID; }
  const qvstd::CQVString& GetFileVersion() const { return m_strFileVersion; }

  // 0 when DEVICE_TYPE is EXISTING's; else -57 and the conflict record
  // (-1 when a display name is missing).
  NRVResult::ECode CheckDeviceType(qvstd::CQVString device_type, CRVCommonTarget& existing);
  ErrorInfoCheckDeviceTypeTag GetErrorCheckDeviceType() const { return m_errorCheckDeviceType; }
  // "<device-type name>:<address>" of each device whose upgrade was declined.
  std::vector<qvstd::CQVString> GetCanceledDeviceInfo() const { return m_canceledDeviceInfo; }
  int GetCanceledDeviceNumber() const { return static_cast<int>(m_canceledDeviceInfo.size()); }

  static NRVResult::ECode ConvertETargetTypeToString(CRVCommonTarget::ETargetType type, qvstd::CQVString& out);
  NRVResult::ECode ConvertStringToETargetType(qvstd::CQVString text, CRVCommonTarget::ETargetType& out);

 private:
  virtual NRVResult::ECode AddTargetNode(CRVCommonTarget* target, CRVCommonServiceTarget* service_target,
                                         CRVXMLReader* reader, IXMLDOMNode* target_element);

  int IsOldVersion() const;
  NRVResult::ECode ClearNodes(CRVCommonTargetMgr* target_mgr, CRVCommonService* service);
  NRVResult::ECode AdjustPropertyMap(CRVCommonService* service, const qvstd::CQVString& id);
  // The steps after the managed target is resolved, shared by both imports:
  // fit MAP (not taken over), replace or add the service target, upgrade
  // and adjust it.
  NRVResult::ECode AddImportedTarget(CRVCommonTargetMgr* target_mgr, CRVCommonService* service,
                                     const qvstd::CQVString& id, const qvstd::CQVString& device_type,
                                     CRVPropertyMap* map, bool add_to_existing);

  NRVResult::ECode CheckPM(CRVPropertyMap*& map, CRVCommonService* service, CRVCommonTargetMgr* target_mgr,
                           qvstd::CQVString id);
  NRVResult::ECode FillList(CRVPropertyMapListOrStruct& destination, CRVPropertyMapListOrStruct& source,
                            const qvstd::CQVString& device_type, CRVDefaultPropertyMgr*& mgr);
  NRVResult::ECode FillChild(CRVPropertyMap* destination, CRVPropertyMap* source,
                             const qvstd::CQVString& device_type, CRVDefaultPropertyMgr*& mgr);
  NRVResult::ECode FillListItems(CRVPropertyMapListOrStruct& destination, CRVPropertyMapListOrStruct& source,
                                 const qvstd::CQVString& device_type, CRVDefaultPropertyMgr*& mgr);

  NRVResult::ECode AddCommonTarget(CRVCommonTargetMgr* target_mgr, CRVCommonService* service,
                                   CRVXMLReader* reader, IXMLDOMNode* element, qvstd::CQVString& id);
  NRVResult::ECode AddCommonTargetCSV(CRVCommonTargetMgr* target_mgr, CRVCommonService* service,
                                      CRVPropertyMap* entry, qvstd::CQVString& id);
  // The common part of both: upgrade question, support check, reuse or add.
  NRVResult::ECode ResolveCommonTarget(CRVCommonTargetMgr* target_mgr, CRVCommonService* service,
                                       const CRVCommonTarget& wanted, bool has_name_style, qvstd::CQVString& id);
  void SetErrorCheckDeviceType(qvstd::CQVString file_type, qvstd::CQVString existing_type,
                               qvstd::CQVString identity);
  int GetDeviceTypeCaptionFromID(const qvstd::CQVString& device_type, qvstd::CQVString& out);
  NRVResult::ECode AppendCanceledDeviceInfo(qvstd::CQVString device_type, qvstd::CQVString address);
  void DestroyBackup();

  CRVServiceTargetList m_backupTargetList;
  ErrorInfoCheckDeviceTypeTag m_errorCheckDeviceType;
  std::vector<qvstd::CQVString> m_canceledDeviceInfo;
  int m_bClearJobTemplateID = 1;
  qvstd::CQVString m_strFileVersion;
};

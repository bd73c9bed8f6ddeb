// CRVImportExport: fields, constants, the two exports and the backup.
#include "rvcommon/CRVImportExport.h"

#include "rvcommon/CRVCommonService.h"
#include "rvcommon/CRVCommonServiceTarget.h"
#include "rvcommon/CRVCommonTargetMgr.h"
#include "rvcommon/CRVCommonUtility.h"
#include "rvcommon/CRVPropertyMapReader.h"
#include "rvcommon/CRVPropertyMapService.h"
#include "rvcommon/CRVPropertyMapToCSV.h"
#include "rvcommon/CRVXMLValueInterpreter.h"

#include <fd/paths.h>

#include <cerrno>
#include <memory>
#include <string>

using NRVResult::ECode;
using qvstd::CQVString;
using IE = CRVImportExport;

// The names of the XML export: the root element, its attributes, and the elements below it. They
// are part of the file format, so changing one makes files exported earlier unreadable where the
// import looks the name up through the same constant.
const CQVString IE::STR_EXPORT_ROOT = "Service";
const CQVString IE::STR_SERVICE_NAME = "name";
const CQVString IE::STR_VERSION = "version";
// The export stamps this text on the root element. On import it is the limit: the checks refuse a
// file whose version is greater, and AddCommonTarget treats passwords as Base64 from this version
// on.
const CQVString IE::STR_VERSION_NO = CRVCommonService::kCurrentVersionText;
const CQVString IE::STR_TARGET_LIST = "TargetList";
const CQVString IE::STR_TARGET = "Target";
const CQVString IE::STR_COMMON_TARGET = "CommonTarget";
const CQVString IE::STR_SERVICE_TARGET = "ServiceTarget";
const CQVString IE::STR_SERVICE_TARGET_TYPE = "commonTargetType";
// The export writes address, device type, account, password and ports under these names, while
// AddCommonTarget reads them under the names of CRVCommonTargetMgr. The two sets have to agree for
// an exported file to be read back.
const CQVString IE::STR_ADDRESS = "Address";
// Used as an attribute on both the Address and the DeviceType element, where it tells whether that
// value is part of the shown name.
const CQVString IE::STR_IS_AS_IDENTITY = "isAsIdentity";
const CQVString IE::STR_DEVICE_TYPE = "DeviceType";
const CQVString IE::STR_USER_NAME = "UserName";
const CQVString IE::STR_PASSWORD = "Password";
const CQVString IE::STR_COMMUNITY = "CommunityRead";
const CQVString IE::STR_COMMUNITY_WRITE = "CommunityWrite";
const CQVString IE::STR_KORRIN_PORT = "KorrinPort";
const CQVString IE::STR_SNMP_PORT = "SNMPPort";
const CQVString IE::STR_HTTP_PORT = "HTTPPort";
const CQVString IE::PATH_SERVICE = "Service/";
// Ends with a slash because CsvPath appends an element name and a closing slash to it directly.
const CQVString IE::PATH_COMMONTARGET = "Service/CommonTarget/";

namespace {

// The reader whose document the export writes itself (owner-only).
class ExportDocument : public CRVXMLReader {
 public:
  std::string Bytes() {
    IXMLDOMDocument* document = GetDocument();
    // Without a document the result is an empty string, not an error, so a caller has to check
    // CreateDocument first, as ExportService does.
    return document ? document->saveToBytes() : std::string();
  }
};

// The text for the isAsIdentity attributes, which AddCommonTarget hands to GetBoolValueFromString.
const char* BoolText(bool value) { return value ? "true" : "false"; }

// Base 10, as PortNumber expects when the import reads the ports back.
CQVString Decimal(unsigned value) { return std::to_string(value).c_str(); }

// Writes the export file owner-only, replacing PATH atomically, when the
// folder has the free space every XML file of the framework asks for.
ECode WriteExportFile(const CQVString& path, const std::string& bytes) {
  CQVString folder;
  CRVCommonUtility::GetDirectory(path, folder);
  // A bare file name may give an empty folder, so the current directory is measured then. The
  // result has three meanings: 0 is too little space, a negative value is a failed query, and
  // anything above 0 lets the write go on.
  const int space = CRVCommonUtility::CheckDiskSpace(folder.empty() ? CQVString("./") : folder,
                                                     CRVXMLReader::kSaveSpaceNeeded);
  if (space == 0) return NRVResult::kDiskFull;
  if (space < 0) return NRVResult::kFailed;
  // Cleared so that an ENOSPC left over from some earlier call is not taken for the reason of a
  // failure here.
  errno = 0;
  if (fd::paths::write_file_atomic(path.c_str(), bytes, 0600)) return NRVResult::kSuccess;
  // A used-up quota counts as a full disk too, so the user gets the same message for both.
  return errno == ENOSPC || errno == EDQUOT ? NRVResult::kDiskFull : NRVResult::kFailed;
}

// A committed deep copy of MAP (current values become origin values,
// Deleted nodes are dropped), so that the file holds the settled tree and
// the service target's own map stays as it is.
ECode CommittedCopy(CRVPropertyMap* map, std::unique_ptr<CRVPropertyMap>& out) {
  CRVPropertyMap* copy = nullptr;
  ECode rc = CRVPropertyMapReader::CreatePropertyMapCopy(map, &copy);
  if (rc != NRVResult::kSuccess) return rc;
  // OUT takes the copy before the commit is tried, so a failed commit does not leak it: the
  // caller's unique_ptr frees it.
  out.reset(copy);
  CRVPropertyMapListOrStruct* root = copy->getPropertyMapListOrStruct();
  if (!root || !CRVPropertyMapService::commitList(*root)) return NRVResult::kFailed;
  return NRVResult::kSuccess;
}

}  // namespace

IE::CRVImportExport() = default;

// The backup list is left out on purpose of ownership: DestroyBackup destroys its entries, so two
// objects sharing them would destroy each target twice. The new object starts without a backup.
IE::CRVImportExport(const CRVImportExport& other)
    : m_errorCheckDeviceType(other.m_errorCheckDeviceType),
      m_canceledDeviceInfo(other.m_canceledDeviceInfo),
      m_bClearJobTemplateID(other.m_bClearJobTemplateID),
      m_strFileVersion(other.m_strFileVersion) {}

// Takes over the results and settings of OTHER but not its backup. This object keeps the backup it
// already has.
IE& IE::operator=(const CRVImportExport& other) {
  if (this == &other) return *this;
  m_errorCheckDeviceType = other.m_errorCheckDeviceType;
  m_canceledDeviceInfo = other.m_canceledDeviceInfo;
  m_bClearJobTemplateID = other.m_bClearJobTemplateID;
  m_strFileVersion = other.m_strFileVersion;
  return *this;
}

IE::~CRVImportExport() { DestroyBackup(); }

// The list holds raw pointers that this class owns, so each copy is destroyed by hand before the
// list is emptied. Emptying it makes a second call harmless, which matters because BackupData and
// the destructor both call this.
void IE::DestroyBackup() {
  for (unsigned i = 0; i < m_backupTargetList.GetItemCount(); ++i)
    if (IRVServiceTarget* copy = m_backupTargetList.GetItem(i)) copy->destroy();
  m_backupTargetList.RemoveAll();
}

// OUT is written on success and left as it was otherwise. The switch has no default label, so a
// value outside the three kinds falls through to kFailed.
ECode IE::ConvertETargetTypeToString(CRVCommonTarget::ETargetType type, CQVString& out) {
  switch (type) {
    case CRVCommonTarget::kDevice:
      out = CRVCommonTargetMgr::m_strServiceTargetTypeDevice;
      return NRVResult::kSuccess;
    case CRVCommonTarget::kHost:
      out = CRVCommonTargetMgr::m_strServiceTargetTypePC;
      return NRVResult::kSuccess;
    case CRVCommonTarget::kService:
      out = CRVCommonTargetMgr::m_strServiceTargetTypeService;
      return NRVResult::kSuccess;
  }
  return NRVResult::kFailed;
}

// The inverse of ConvertETargetTypeToString over the same three strings. The comparison needs an
// exact match, and OUT stays unset on failure, so a caller must check the result before using it.
ECode IE::ConvertStringToETargetType(CQVString text, CRVCommonTarget::ETargetType& out) {
  if (text == CRVCommonTargetMgr::m_strServiceTargetTypeDevice) {
    out = CRVCommonTarget::kDevice;
  } else if (text == CRVCommonTargetMgr::m_strServiceTargetTypePC) {
    out = CRVCommonTarget::kHost;
  } else if (text == CRVCommonTargetMgr::m_strServiceTargetTypeService) {
    out = CRVCommonTarget::kService;
  } else {
    return NRVResult::kFailed;
  }
  return NRVResult::kSuccess;
}

// ------------------------------------------------------------------ export

ECode IE::ExportService(CRVCommonTargetMgr* target_mgr, CRVCommonService* service, const CQVString& path) {
  // The document is built completely in memory and PATH is first used in the last statement, so an
  // error at any target leaves an existing file at PATH as it was.
  if (!target_mgr || !service || path.empty()) return NRVResult::kInvalidArgument;
  // A service without targets is refused instead of giving a file with an empty TargetList.
  if (service->GetServiceTargetCount() == 0) return NRVResult::kFailed;
  ExportDocument document;
  IXMLDOMNode root, list;
  if (!document.CreateDocument() || !document.CreateRootNode(STR_EXPORT_ROOT) || !document.GetRootNode(&root) ||
      root.isNull())
    return NRVResult::kFailed;
  // The checks on import read both attributes from the root: the name must equal that of the
  // importing service, and the version must not be greater than its own.
  if (!document.AddAttribute(&root, STR_SERVICE_NAME, service->GetServiceName()) ||
      !document.AddAttribute(&root, STR_VERSION, STR_VERSION_NO))
    return NRVResult::kFailed;
  if (!document.AddNewNode(&list, &root, STR_TARGET_LIST, "")) return NRVResult::kFailed;
  // Security strings of the maps go into the file as Base64.
  CRVPropertyMapReader::PortableSecrets portable;
  for (unsigned i = 0; i < service->GetServiceTargetCount(); ++i) {
    IXMLDOMNode target_element;
    if (!document.AddNewNode(&target_element, &list, STR_TARGET, "")) return NRVResult::kFailed;
    IRVServiceTarget* service_target = nullptr;
    ECode rc = service->GetServiceTargetByIndex(i, service_target);
    if (rc != NRVResult::kSuccess) return rc;
    // The service target holds the settings, while the address, account and ports belong to the
    // managed target of the same ID. An ID the manager does not know ends the export.
    CRVCommonTarget managed;
    rc = target_mgr->GetTargetByID(service_target->GetTargetID(), managed);
    if (rc != NRVResult::kSuccess) return rc;
    // The cast gives null for a service target of another class, and AddTargetNode answers that
    // with kInvalidArgument.
    rc = AddTargetNode(&managed, dynamic_cast<CRVCommonServiceTarget*>(service_target), &document,
                       &target_element);
    if (rc != NRVResult::kSuccess) return rc;
  }
  return WriteExportFile(path, document.Bytes());
}

// Fills one Target element with two siblings: CommonTarget describes the managed target,
// ServiceTarget holds the ID, the source type and the property map. After an error the nodes added
// so far stay in the document, so the caller has to give the document up.
ECode IE::AddTargetNode(CRVCommonTarget* target, CRVCommonServiceTarget* service_target, CRVXMLReader* reader,
                        IXMLDOMNode* target_element) {
  if (!target || !service_target || !reader || !target_element) return NRVResult::kInvalidArgument;
  // Both halves must describe one target, otherwise the file would tie the settings of one device
  // to the address of another.
  if (service_target->GetTargetID() != target->GetTargetID()) return NRVResult::kInvalidArgument;
  IXMLDOMNode common, address, device_type;
  if (!reader->AddNewNode(&common, target_element, STR_COMMON_TARGET, "")) return NRVResult::kFailed;
  CQVString kind;
  ECode rc = ConvertETargetTypeToString(target->GetTargetType(), kind);
  if (rc != NRVResult::kSuccess) return rc;
  if (!reader->AddAttribute(&common, STR_SERVICE_TARGET_TYPE, kind)) return NRVResult::kFailed;
  CQVString password;
  // An empty password stays an empty element. Others are Base64, which AddCommonTarget decodes for
  // files of this version.
  if (!target->GetPassword().empty()) CRVPropertyMapReader::Base64Encode(target->GetPassword(), password);
  // The chain stops at the first node that cannot be added. Order matters within it: ADDRESS and
  // DEVICE_TYPE are set by their AddNewNode calls, and the attribute calls after them need those
  // nodes. The communities are written as they are, matching the import, which does not decode
  // them.
  const bool added =
      reader->AddNewNode(&common, CRVCommonTargetMgr::m_strPathCommonTargetID, target->GetTargetID()) &&
      reader->AddNewNode(&address, &common, STR_ADDRESS, target->GetAddress()) &&
      reader->AddAttribute(&address, STR_IS_AS_IDENTITY, BoolText(target->IsShowAddress())) &&
      reader->AddNewNode(&device_type, &common, STR_DEVICE_TYPE, target->GetDeviceType()) &&
      reader->AddAttribute(&device_type, STR_IS_AS_IDENTITY, BoolText(target->IsShowDeviceType())) &&
      reader->AddNewNode(&common, STR_USER_NAME, target->GetAccountName()) &&
      reader->AddNewNode(&common, STR_PASSWORD, password) &&
      reader->AddNewNode(&common, STR_COMMUNITY, target->GetCommunity()) &&
      reader->AddNewNode(&common, STR_COMMUNITY_WRITE, target->GetWriteCommunity()) &&
      reader->AddNewNode(&common, STR_KORRIN_PORT, Decimal(target->GetKorrinPort())) &&
      reader->AddNewNode(&common, STR_SNMP_PORT, Decimal(target->GetSNMPPort())) &&
      reader->AddNewNode(&common, STR_HTTP_PORT, Decimal(target->GetHTTPPort()));
  if (!added) return NRVResult::kFailed;
  IXMLDOMNode service_element, map_element;
  if (!reader->AddNewNode(&service_element, target_element, STR_SERVICE_TARGET, "") ||
      !reader->AddNewNode(&service_element, CRVCommonService::m_strPathCommonTargetID, service_target->GetTargetID()))
    return NRVResult::kFailed;
  CQVString source;
  // The source type is written for completeness of the element: the import adds its targets as
  // FileLoaded whatever stands here.
  if (!CRVXMLValueInterpreter::GetSourceStringFromType(service_target->GetSourceType(), source) ||
      !reader->AddNewNode(&service_element, CRVCommonService::m_strPathSourceType, source))
    return NRVResult::kFailed;
  if (!reader->AddNewNode(&map_element, &service_element, CRVPropertyMapReader::m_strPathPropertyMap, ""))
    return NRVResult::kFailed;
  CRVPropertyMap* map = service_target->GetPropertyMap();
  if (!map) return NRVResult::kFailed;
  std::unique_ptr<CRVPropertyMap> copy;
  rc = CommittedCopy(map, copy);
  if (rc != NRVResult::kSuccess) return rc;
  // The hook is null when the service behind the target is not a CRVCommonService, and
  // SetPropertyMap is then called without one.
  auto* hook = dynamic_cast<CRVCommonService*>(service_target->GetService());
  return CRVPropertyMapReader::SetPropertyMap(reader, &map_element, copy.get(), hook);
}

// Feeds one converter with every service target in turn and writes the CSV once at the end. PATH
// is first used after the loop, so an error at the third of five targets leaves no partial file.
ECode IE::ExportServiceCSV(CRVCommonTargetMgr* target_mgr, CRVCommonService* service, const CQVString& path) {
  if (!target_mgr || !service || path.empty()) return NRVResult::kInvalidArgument;
  if (service->GetServiceTargetCount() == 0) return NRVResult::kFailed;
  CRVPropertyMapToCSV converter;
  const CQVString name = service->GetServiceName();
  for (unsigned i = 0; i < service->GetServiceTargetCount(); ++i) {
    IRVServiceTarget* service_target = nullptr;
    ECode rc = service->GetServiceTargetByIndex(i, service_target);
    if (rc != NRVResult::kSuccess) return rc;
    auto* common = dynamic_cast<CRVCommonServiceTarget*>(service_target);
    // A target of another class and a target without a map end in the same error, because the cast
    // and the map test share one null check.
    CRVPropertyMap* map = common ? common->GetPropertyMap() : nullptr;
    if (!map) return NRVResult::kFailed;
    // The copy and MANAGED live for one round of the loop, so the pointers given to
    // readPropertyMap are valid during that round and must not be relied on later.
    std::unique_ptr<CRVPropertyMap> copy;
    rc = CommittedCopy(map, copy);
    if (rc != NRVResult::kSuccess) return rc;
    CRVCommonTarget managed;
    rc = target_mgr->GetTargetByID(service_target->GetTargetID(), managed);
    if (rc != NRVResult::kSuccess) return rc;
    if (!converter.readPropertyMap(copy->getPropertyMapListOrStruct(), &managed, name)) return NRVResult::kFailed;
  }
  const int written = converter.writeCSV(path.c_str());
  // Of the converter's results, kWritten and kDiskFull are told apart, and everything else becomes
  // kFailed.
  if (written == CRVPropertyMapToCSV::kWritten) return NRVResult::kSuccess;
  return written == CRVPropertyMapToCSV::kDiskFull ? NRVResult::kDiskFull : NRVResult::kFailed;
}

// ------------------------------------------------------------------ backup

ECode IE::BackupData(CRVCommonTargetMgr* target_mgr, CRVCommonService* service) {
  // Replaces an earlier backup, even when the new one then fails. Copies made before a failure
  // stay in the list and are freed by the next DestroyBackup, so after an error the backup may be
  // partial and is not fit for RestoreData.
  if (!target_mgr || !service) return NRVResult::kInvalidArgument;
  DestroyBackup();
  CRVServiceTargetList targets;
  ECode rc = service->GetServiceTargetList(targets);
  if (rc != NRVResult::kSuccess) return rc;
  for (unsigned i = 0; i < targets.GetItemCount(); ++i) {
    IRVServiceTarget* copy = nullptr;
    rc = service->CopyServiceTarget(targets.GetItem(i), copy);
    if (rc != NRVResult::kSuccess) return rc;
    // From here the list owns the copy, and DestroyBackup is what ends its life.
    m_backupTargetList.Append(copy);
  }
  return NRVResult::kSuccess;
}

// Empties the service and adds the backed-up targets again in their old order. With an empty
// backup the service ends up empty. The maps move to the service, so one backup serves one
// restore. An error at the third target leaves the first two restored.
ECode IE::RestoreData(CRVCommonTargetMgr* target_mgr, CRVCommonService* service) {
  if (!target_mgr || !service) return NRVResult::kInvalidArgument;
  ECode rc = ClearNodes(target_mgr, service);
  if (rc != NRVResult::kSuccess) return rc;
  for (unsigned i = 0; i < m_backupTargetList.GetItemCount(); ++i) {
    auto* copy = dynamic_cast<CRVCommonServiceTarget*>(m_backupTargetList.GetItem(i));
    if (!copy) return NRVResult::kFailed;
    // A copy whose map an earlier restore handed over has none: the
    // service's add refuses it (-2).
    CRVPropertyMap* map = copy->GetPropertyMap();
    // Detached before the add, so that the backup copy and the new service target do not hold the
    // same map at once and both delete it.
    copy->SetPropertyMap(nullptr);
    rc = service->AddServiceTarget(copy->GetTargetID(), copy->GetSourceType(), map);
    if (rc != NRVResult::kSuccess) {
      copy->SetPropertyMap(map);  // still the copy's: it deletes it
      return rc;
    }
    // The result is not looked at, so a map that cannot be adjusted does not stop the restore of
    // the remaining targets.
    AdjustPropertyMap(service, copy->GetTargetID());
  }
  return NRVResult::kSuccess;
}

// CRVImportExport: the checks and imports of settings files, the managed
// targets of an import and the fitting of imported maps to the defaults of
// their device type.
#include "rvcommon/CRVImportExport.h"

#include "rvcommon/CRVAdjustContext.h"
#include "rvcommon/CRVCSVParser.h"
#include "rvcommon/CRVCSVToPropertyMap.h"
#include "rvcommon/CRVCommonService.h"
#include "rvcommon/CRVCommonServiceTarget.h"
#include "rvcommon/CRVCommonTargetMgr.h"
#include "rvcommon/CRVCommonUtility.h"
#include "rvcommon/CRVDefaultPropertyMgr.h"
#include "rvcommon/CRVDeviceType.h"
#include "rvcommon/CRVDeviceTypeMgr.h"
#include "rvcommon/CRVPropertyMapReader.h"
#include "rvcommon/CRVPropertyMapService.h"
#include "rvcommon/CRVSecretText.h"
#include "rvcommon/CRVXMLValueInterpreter.h"
#include "rvcommon/CommonLogger.h"

#include "../propertymap/LeafCopy.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_map>

using NRVResult::ECode;
using qvstd::CQVString;
using IE = CRVImportExport;
using PMS = CRVPropertyMapService;

namespace {

// Gives versions as numbers so that they can be compared by size, which a comparison of the texts
// would not do reliably.
int VersionNumber(const CQVString& version) { return CRVCommonUtility::GetVersionFromString(version); }

// A file of exactly the current version passes, since the comparison is strict.
bool IsTooNew(const CQVString& version) { return VersionNumber(version) > VersionNumber(IE::STR_VERSION_NO); }

// A secret of an imported file: a protected text of this installation is
// opened; otherwise the text is Base64 when BASE64 is set, else as it is.
// A protected text that does not open (another installation's) reads as
// empty; the value itself is never logged.
CQVString ImportedSecret(const CQVString& text, bool base64, const char* what) {
  CQVString plain;
  if (text.empty()) return plain;
  // Tested before BASE64 is looked at, because a protected text may stand in a file of any version
  // and must not go through the Base64 decoder.
  if (CRVSecretText::IsProtected(text)) {
    if (!CRVSecretText::Reveal(text, plain))
      GetCommonLogger()->LogWrite(2, "CRVImportExport:Protected value of the file unreadable, left empty:%s", what);
    return plain;
  }
  if (!base64) return text;
  CRVPropertyMapReader::Base64Decode(text, plain);
  return plain;
}

// Reads the leading decimal digits: "161" gives 161, while an empty text or one without digits
// gives 0.
unsigned PortNumber(const CQVString& text) {
  return static_cast<unsigned>(std::strtoul(text.c_str(), nullptr, 10));
}

// Kinds of a CSV entry's managed-target values, by path.
const CQVString kCsvKindPath = "Service/commonTargetType/";
// ImportServiceFileCSV compares this value of every entry with the service's name before it
// changes anything.
const CQVString kCsvServiceNamePath = "Service/ServiceName/";
const CQVString kCsvVersionPath = "Service/Version/";
// The node below which an entry holds the service's own settings. It is the part that
// AddImportedTarget fits to the defaults.
const CQVString kCsvRootPath = "Service/Root/";

// Builds the path of one managed-target value: for "CommunityWrite" the result is
// "Service/CommonTarget/CommunityWrite/".
CQVString CsvPath(const CQVString& element) { return IE::PATH_COMMONTARGET + element + "/"; }

}  // namespace

// Compares the current version with m_strFileVersion, which the two CheckServiceInfo methods
// store. The check of a file therefore has to run before its import, otherwise the answer refers
// to an earlier file or to none.
int IE::IsOldVersion() const { return CRVCommonUtility::IsOldVersion(STR_VERSION_NO, m_strFileVersion); }

// ------------------------------------------------------------------ checks

ECode IE::ImportServiceFile_CheckServiceInfo(CRVCommonTargetMgr* target_mgr, CRVCommonService* service,
                                             const CQVString& path, CQVString& service_name) {
  // Looks at the file without changing the service. Besides the verdict it records the file's
  // version, on which the import that follows depends for the password format and for upgrades.
  if (!target_mgr || !service || path.empty()) return NRVResult::kInvalidArgument;
  // Cleared first, so that a name in it afterwards means kFileOfOtherService and nothing else.
  service_name = "";
  CRVXMLReader reader;
  if (!reader.LoadFile(path)) return NRVResult::kImportFileUnreadable;
  IXMLDOMNode root;
  if (!reader.GetRootNode(&root) || root.isNull()) return NRVResult::kFailed;
  CQVString name, version;
  if (!reader.GetAttributeValue(&root, STR_SERVICE_NAME, name)) return NRVResult::kFailed;
  // The name is tested before the version, so a file of another service is reported as such even
  // if it is also too new.
  if (name != service->GetServiceName()) {
    service_name = name;
    return NRVResult::kFileOfOtherService;
  }
  if (!reader.GetAttributeValue(&root, STR_VERSION, version)) return NRVResult::kFailed;
  if (IsTooNew(version)) return NRVResult::kFileTooNew;
  // Stored after both tests have passed. A refused file leaves the version of the last accepted
  // one in place.
  m_strFileVersion = version;
  return NRVResult::kSuccess;
}

// The CSV counterpart of ImportServiceFile_CheckServiceInfo, with the same order of tests. It
// writes SERVICE_NAME only on kFileOfOtherService and does not clear it before, so the caller
// should look at it for that result alone.
ECode IE::ImportServiceFileCSV_CheckServiceInfo(CRVCommonTargetMgr* target_mgr, CRVCommonService* service,
                                                const CQVString& path, CQVString& service_name) {
  if (!target_mgr || !service || path.empty()) return NRVResult::kInvalidArgument;
  CRVCSVParser parser;
  // Set before open_csv, so that the parser knows the mode when it opens the file.
  parser.set_IsValidServiceFile(1);
  if (!parser.open_csv(path.c_str())) return NRVResult::kImportFileUnreadable;
  CRVCSVToPropertyMap converter;
  converter.setCSVParser(&parser);
  CRVPropertyMap* info = nullptr;
  // INFO is not deleted here, as the converter keeps the maps it makes. It must therefore not be
  // used after CONVERTER goes out of scope.
  if (!converter.getPmServiceInfo(info)) return NRVResult::kCSVNotConvertible;
  parser.close_csv();
  CQVString name, version;
  if (!PMS::getValueStringByPath(info, kCsvServiceNamePath, name)) return NRVResult::kFailed;
  if (name != service->GetServiceName()) {
    service_name = name;
    return NRVResult::kFileOfOtherService;
  }
  if (!PMS::getValueStringByPath(info, kCsvVersionPath, version)) return NRVResult::kFailed;
  if (IsTooNew(version)) return NRVResult::kFileTooNew;
  m_strFileVersion = version;
  return NRVResult::kSuccess;
}

// ------------------------------------------------------------------ imports

ECode IE::ImportServiceFile(CRVCommonTargetMgr* target_mgr, CRVCommonService* service, const CQVString& path,
                            bool add_to_existing) {
  // Imports in two phases. Up to ClearNodes the service's targets are untouched by this method.
  // After that each target of the file is resolved to a managed target, its map is read and
  // fitted, and the result is added. An error in the second phase keeps what was added so far, so
  // a caller that wants the old state back needs BackupData before and RestoreData after.
  if (!target_mgr || !service || path.empty()) return NRVResult::kInvalidArgument;
  CRVXMLReader reader;
  if (!reader.LoadFile(path)) return NRVResult::kImportFileUnreadable;
  IXMLDOMNode root, list;
  if (!reader.GetRootNode(&root) || root.isNull()) return NRVResult::kFailed;
  CQVString name;
  if (!reader.GetAttributeValue(&root, STR_SERVICE_NAME, name)) return NRVResult::kFailed;
  // The name is tested again here, but the version is not: that is left to the check method, which
  // also stores it.
  if (name != service->GetServiceName()) return NRVResult::kFileOfOtherService;
  // Asked before any target is removed, so a service that refuses the import keeps its targets.
  // The second argument is 1 for XML and 0 for CSV.
  ECode rc = service->OnBeginImport(m_strFileVersion, 1);
  if (rc != NRVResult::kSuccess) return rc;
  IXMLDOMNodeList targets;
  long count = 0;
  // The target list is read before ClearNodes, so a file without a usable TargetList fails while
  // the existing targets are still there.
  if (!reader.GetChildNode(&root, STR_TARGET_LIST, &list) || !reader.GetListByPath(&list, STR_TARGET, &targets) ||
      !reader.GetListLength(&targets, &count))
    return NRVResult::kFailed;
  if (!add_to_existing) {
    rc = ClearNodes(target_mgr, service);
    if (rc != NRVResult::kSuccess) return rc;
  }
  for (long i = 0; i < count; ++i) {
    IXMLDOMNode target, common, service_element, map_element;
    if (!reader.GetNodeAt(&targets, static_cast<int>(i), &target) ||
        !reader.GetChildNode(&target, STR_COMMON_TARGET, &common))
      return NRVResult::kFailed;
    CQVString id;
    rc = AddCommonTarget(target_mgr, service, &reader, &common, id);
    // A declined device type upgrade skips this one target and the import goes on.
    // ResolveCommonTarget has noted the device for the caller by then.
    if (rc == NRVResult::kCancelled) continue;
    // These two codes are passed on unchanged because the user can act on them, the first with the
    // details in m_errorCheckDeviceType. Other failures are merged into kManagedTargetNotAdded.
    if (rc == NRVResult::kAddressOfOtherDeviceType || rc == NRVResult::kDeviceTypeNotSupported) return rc;
    if (rc != NRVResult::kSuccess) return NRVResult::kManagedTargetNotAdded;
    CRVCommonTarget::EUpgradeState state = CRVCommonTarget::kUpgradeNone;
    CQVString device_type;
    rc = service->GetTargetUpgradeState(id, state, device_type);
    if (rc != NRVResult::kSuccess) return rc;
    // A second way to skip: here the managed target exists already, but its state says the upgrade
    // was cancelled, so it gets no service target.
    if (state == CRVCommonTarget::kUpgradeCancelled) continue;
    // The new service target counts as loaded from a file whatever source
    // the file names.
    if (!reader.GetChildNode(&target, STR_SERVICE_TARGET, &service_element) ||
        !reader.GetChildNode(&service_element, CRVPropertyMapReader::m_strPathPropertyMap, &map_element))
      return NRVResult::kFailed;
    CRVPropertyMap* map = nullptr;
    rc = CRVPropertyMapReader::GetPropertyMap(&reader, &map_element, &map, service);
    if (rc != NRVResult::kSuccess) return rc;
    // Owns the map as read from the file. AddImportedTarget gives the service a fitted copy, so
    // this one is freed at the end of the round.
    std::unique_ptr<CRVPropertyMap> read(map);
    rc = AddImportedTarget(target_mgr, service, id, device_type, read.get(), add_to_existing);
    if (rc != NRVResult::kSuccess) return rc;
  }
  return NRVResult::kSuccess;
}

// Follows the steps of ImportServiceFile with entries of a CSV instead of XML nodes, and ends in
// the same AddImportedTarget. Like it, it uses the file version that the check method stored.
ECode IE::ImportServiceFileCSV(CRVCommonTargetMgr* target_mgr, CRVCommonService* service, const CQVString& path,
                               bool add_to_existing) {
  if (!target_mgr || !service || path.empty()) return NRVResult::kInvalidArgument;
  CRVCSVParser parser;
  if (!parser.open_csv(path.c_str())) return NRVResult::kImportFileUnreadable;
  CRVCSVToPropertyMap converter;
  converter.setCSVParser(&parser);
  // Plain pointers to maps that the converter keeps, so CONVERTER has to outlive both loops below.
  std::vector<CRVPropertyMap*> entries;
  if (!converter.getPmList(entries)) return NRVResult::kCSVNotConvertible;
  parser.close_csv();
  const CQVString service_name = service->GetServiceName();
  // Every entry is checked before the service is touched. If the third of five entries names
  // another service, the import ends here and not after two targets have been replaced.
  for (CRVPropertyMap* entry : entries) {
    CQVString name;
    if (!PMS::getValueStringByPath(entry, kCsvServiceNamePath, name)) return NRVResult::kFailed;
    if (name != service_name) return NRVResult::kFileOfOtherService;
  }
  // 0 marks a CSV import, where ImportServiceFile passes 1. As there, the service can refuse
  // before its targets are cleared.
  ECode rc = service->OnBeginImport(m_strFileVersion, 0);
  if (rc != NRVResult::kSuccess) return rc;
  if (!add_to_existing) {
    rc = ClearNodes(target_mgr, service);
    if (rc != NRVResult::kSuccess) return rc;
  }
  for (CRVPropertyMap* entry : entries) {
    CQVString id;
    rc = AddCommonTargetCSV(target_mgr, service, entry, id);
    // The results are treated as in ImportServiceFile: a cancelled target is skipped, two codes
    // are passed on, and the rest become kManagedTargetNotAdded.
    if (rc == NRVResult::kCancelled) continue;
    if (rc == NRVResult::kAddressOfOtherDeviceType || rc == NRVResult::kDeviceTypeNotSupported) return rc;
    if (rc != NRVResult::kSuccess) return NRVResult::kManagedTargetNotAdded;
    CRVCommonTarget::EUpgradeState state = CRVCommonTarget::kUpgradeNone;
    CQVString device_type;
    rc = service->GetTargetUpgradeState(id, state, device_type);
    if (rc != NRVResult::kSuccess) return rc;
    if (state == CRVCommonTarget::kUpgradeCancelled) continue;
    // The entry's map stays with the converter; only the fitted copy passes
    // to the service.
    rc = AddImportedTarget(target_mgr, service, id, device_type, entry->getNodeByPath(kCsvRootPath),
                           add_to_existing);
    if (rc != NRVResult::kSuccess) return rc;
  }
  return NRVResult::kSuccess;
}

// The common end of both imports: fit the map to the defaults, replace a service target of the
// same ID, add the new one, upgrade it if the file is old, then adjust it. MAP stays the caller's
// property whatever the result.
ECode IE::AddImportedTarget(CRVCommonTargetMgr* target_mgr, CRVCommonService* service, const CQVString& id,
                            const CQVString& device_type, CRVPropertyMap* map, bool /*add_to_existing*/) {
  // A second pointer, because CheckPM replaces the pointer it is given by a new map. MAP still
  // points to the caller's map afterwards.
  CRVPropertyMap* fitted = map;
  ECode rc = CheckPM(fitted, service, target_mgr, id);
  // Kept apart from other fitting errors, so that the caller can tell an unsupported device type
  // from a map that does not fit.
  if (rc == NRVResult::kNotSupported) return NRVResult::kDeviceTypeNotSupported;
  if (rc != NRVResult::kSuccess) return NRVResult::kPropertyMapNotFitted;
  // The fitted map is newly made by CheckPM and belongs to this method until the service has taken
  // it.
  std::unique_ptr<CRVPropertyMap> owned(fitted);
  // A service target of this ID is replaced: when adding to the existing
  // targets, and also when two targets of the file resolve to one managed
  // target, so that a service never holds two service targets of one ID.
  IRVServiceTarget* existing = nullptr;
  // Done after the fitting, so a map that cannot be fitted does not cost the service the target it
  // already has.
  if (service->FindServiceTarget(id, existing) == NRVResult::kSuccess) service->DeleteServiceTarget(id);
  // The pointer is lent with get() and given up by release() after success. If the add fails,
  // OWNED still frees the map, so the service must not have kept it.
  rc = service->AddServiceTarget(id, IRVServiceTarget::FileLoaded, owned.get());
  if (rc != NRVResult::kSuccess) return NRVResult::kServiceTargetNotAdded;
  owned.release();
  // The upgrade needs the target inside the service, so it runs after the add. An upgrade that
  // fails ends the import with its own code and leaves the new target in the service.
  if (IsOldVersion()) {
    IRVServiceTarget* made = nullptr;
    if (service->FindServiceTarget(id, made) == NRVResult::kSuccess)
      if (auto* common = dynamic_cast<CRVCommonServiceTarget*>(made)) {
        rc = common->UpgradeData(device_type, m_strFileVersion);
        if (rc != NRVResult::kSuccess) return rc;
      }
  }
  // Comes last so that it works on upgraded data. Its result is not looked at, and the target
  // counts as imported even if the adjustment fails.
  AdjustPropertyMap(service, id);
  return NRVResult::kSuccess;
}

ECode IE::ClearNodes(CRVCommonTargetMgr* target_mgr, CRVCommonService* service) {
  if (!target_mgr || !service) return NRVResult::kInvalidArgument;
  // Runs from the end, so a deletion does not shift the indexes still to come: with three targets
  // it deletes 2, 1 and 0. The test precedes the decrement, so an empty service gives no round and
  // the unsigned index does not wrap into the loop.
  for (unsigned i = service->GetServiceTargetCount(); i-- > 0;) {
    // Selects the overload that deletes by index. AddImportedTarget uses the one that takes an ID.
    const ECode rc = service->DeleteServiceTarget(static_cast<unsigned int>(i));
    if (rc != NRVResult::kSuccess) return rc;
  }
  return NRVResult::kSuccess;
}

// Works on a target that is already in the service, so RestoreData and AddImportedTarget call it
// after their add. It finds the defaults by the device type of the managed target, not by one
// named in a file, and lets the service target adjust its own map in place.
ECode IE::AdjustPropertyMap(CRVCommonService* service, const CQVString& id) {
  if (!service || id.empty()) return NRVResult::kFailed;
  IRVServiceTarget* found = nullptr;
  ECode rc = service->FindServiceTarget(id, found);
  if (rc != NRVResult::kSuccess) return rc;
  auto* target = dynamic_cast<CRVCommonServiceTarget*>(found);
  if (!target) return NRVResult::kFailed;
  CRVCommonTarget managed;
  rc = target->GetTarget(managed);
  if (rc != NRVResult::kSuccess) return rc;
  CQVString device_type = managed.GetDeviceType();
  CRVDeviceTypeDefault* defaults = nullptr;
  rc = target->GetDeviceTypeDefault(device_type, defaults);
  if (rc != NRVResult::kSuccess) return rc;
  // Lives on the stack for this one call and carries the choice whether job template IDs are to be
  // cleared.
  CRVImportAdjustContext context;
  context.SetClearJobTemplate(m_bClearJobTemplateID);
  return target->AdjustPropertyMap(defaults, target->GetPropertyMap(), &context);
}

// ------------------------------------------------------------------ managed targets

ECode IE::AddCommonTarget(CRVCommonTargetMgr* target_mgr, CRVCommonService* service, CRVXMLReader* reader,
                          IXMLDOMNode* element, CQVString& id) {
  // Reads a CommonTarget element into a temporary target and leaves it to ResolveCommonTarget to
  // find or create the real one. Target type, ID, address and device type are required; for the
  // other values a failed read does not end the method.
  if (!target_mgr || !service || !reader || !element) return NRVResult::kInvalidArgument;
  CQVString text;
  if (!reader->GetAttributeValue(element, STR_SERVICE_TARGET_TYPE, text)) return NRVResult::kFailed;
  // Has no value until the conversion succeeds, hence the return right after a failure.
  CRVCommonTarget::ETargetType kind;
  ECode rc = ConvertStringToETargetType(text, kind);
  if (rc != NRVResult::kSuccess) return rc;
  CQVString file_id, address, device_type;
  // The ID must be present in the file, but the target is found by its address: the ID that goes
  // back to the caller is the one of the manager.
  if (!reader->GetChildNodeValue(element, CRVCommonTargetMgr::m_strPathCommonTargetID, file_id) ||
      !reader->GetChildNodeValue(element, CRVCommonTargetMgr::m_strPathAddress, address) ||
      !reader->GetChildNodeValue(element, CRVCommonTargetMgr::m_strPathDeviceType, device_type))
    return NRVResult::kFailed;
  // The name style when the file lacks the attributes: the device type is shown and the address is
  // not.
  bool show_address = false, show_device_type = true;
  IXMLDOMNode child;
  if (reader->GetChildNode(element, CRVCommonTargetMgr::m_strPathAddress, &child) &&
      reader->GetAttributeValue(&child, CRVCommonTargetMgr::m_strPathIsAsIdentity, text))
    CRVXMLValueInterpreter::GetBoolValueFromString(text, show_address);
  if (reader->GetChildNode(element, CRVCommonTargetMgr::m_strPathDeviceType, &child) &&
      reader->GetAttributeValue(&child, CRVCommonTargetMgr::m_strPathIsAsIdentity, text))
    CRVXMLValueInterpreter::GetBoolValueFromString(text, show_device_type);

  // A carrier for the values of the file. The manager does not know this object, and it gets no
  // ID.
  CRVCommonTarget wanted;
  wanted.SetTargetType(kind);
  wanted.SetAddress(address);
  wanted.SetDeviceType(device_type);
  reader->GetChildNodeValue(element, CRVCommonTargetMgr::m_strPathAccountName, text);
  wanted.SetAccountName(text);
  // Files of this version and later hold the password as Base64; older
  // ones as it is.
  const bool base64 = VersionNumber(m_strFileVersion) >= VersionNumber(STR_VERSION_NO);
  reader->GetChildNodeValue(element, CRVCommonTargetMgr::m_strPathPassword, text);
  // The last argument is a label for the log line about an unreadable value; it does not affect
  // the result.
  wanted.SetPassword(ImportedSecret(text, base64, "Password"));
  // The read community is "CommunityRead" (older files: "Community").
  if (!reader->GetChildNodeValue(element, STR_COMMUNITY, text))
    reader->GetChildNodeValue(element, CRVCommonTargetMgr::m_strPathCommunity, text);
  // Not Base64 in any version: AddTargetNode writes both communities as they are, and decoding
  // them here would spoil them.
  wanted.SetCommunity(ImportedSecret(text, false, "CommunityRead"));
  reader->GetChildNodeValue(element, STR_COMMUNITY_WRITE, text);
  wanted.SetWriteCommunity(ImportedSecret(text, false, "CommunityWrite"));
  reader->GetChildNodeValue(element, CRVCommonTargetMgr::m_strPathKorrinPort, text);
  wanted.SetKorrinPort(PortNumber(text));
  reader->GetChildNodeValue(element, CRVCommonTargetMgr::m_strPathSNMPPort, text);
  wanted.SetSNMPPort(PortNumber(text));
  reader->GetChildNodeValue(element, CRVCommonTargetMgr::m_strPathHTTPPort, text);
  wanted.SetHTTPPort(PortNumber(text));
  // The device type flag comes first and the address flag second, the reverse of the order in
  // which they are declared above.
  wanted.SetNameStyle(show_device_type, show_address);
  // TRUE because the XML element carries a name style. A CSV entry has none and passes FALSE.
  return ResolveCommonTarget(target_mgr, service, wanted, true, id);
}

// Does for a CSV entry what AddCommonTarget does for an XML element, but is stricter: account,
// password, read community and the three ports must be there too, or the entry fails.
ECode IE::AddCommonTargetCSV(CRVCommonTargetMgr* target_mgr, CRVCommonService* service, CRVPropertyMap* entry,
                             CQVString& id) {
  if (!target_mgr || !service || !entry) return NRVResult::kInvalidArgument;
  CQVString kind_text, file_id, address, device_type, account, password, community, write_community;
  std::uint32_t korrin = 0, snmp = 0, http = 0;
  // The ports are read as unsigned numbers by the property map, so a port entry that cannot be
  // read as one fails here, where the XML path would take text without digits as 0.
  if (!PMS::getValueStringByPath(entry, kCsvKindPath, kind_text) ||
      !PMS::getValueStringByPath(entry, CsvPath(CRVCommonTargetMgr::m_strPathCommonTargetID), file_id) ||
      !PMS::getValueStringByPath(entry, CsvPath(CRVCommonTargetMgr::m_strPathAddress), address) ||
      !PMS::getValueStringByPath(entry, CsvPath(CRVCommonTargetMgr::m_strPathDeviceType), device_type) ||
      !PMS::getValueStringByPath(entry, CsvPath(CRVCommonTargetMgr::m_strPathAccountName), account) ||
      !PMS::getValueStringByPath(entry, CsvPath(CRVCommonTargetMgr::m_strPathPassword), password) ||
      !PMS::getValueStringByPath(entry, CsvPath(CRVCommonTargetMgr::m_strPathCommunity), community) ||
      !PMS::getValueNumberUnsignedByPath(entry, CsvPath(CRVCommonTargetMgr::m_strPathKorrinPort), korrin) ||
      !PMS::getValueNumberUnsignedByPath(entry, CsvPath(CRVCommonTargetMgr::m_strPathSNMPPort), snmp) ||
      !PMS::getValueNumberUnsignedByPath(entry, CsvPath(CRVCommonTargetMgr::m_strPathHTTPPort), http))
    return NRVResult::kFailed;
  // The write community is taken when the entry has it.
  PMS::getValueStringByPath(entry, CsvPath(STR_COMMUNITY_WRITE), write_community);
  CRVCommonTarget::ETargetType kind;
  ECode rc = ConvertStringToETargetType(kind_text, kind);
  if (rc != NRVResult::kSuccess) return rc;
  CRVCommonTarget wanted;
  wanted.SetTargetType(kind);
  wanted.SetAddress(address);
  wanted.SetDeviceType(device_type);
  wanted.SetAccountName(account);
  // CSV values are not Base64, so FALSE is passed whatever the file's version. A protected text is
  // still opened.
  wanted.SetPassword(ImportedSecret(password, false, "Password"));
  wanted.SetCommunity(ImportedSecret(community, false, "CommunityRead"));
  wanted.SetWriteCommunity(ImportedSecret(write_community, false, "CommunityWrite"));
  wanted.SetKorrinPort(korrin);
  wanted.SetSNMPPort(snmp);
  wanted.SetHTTPPort(http);
  // FALSE leaves the name style of a newly added target as the manager sets it.
  return ResolveCommonTarget(target_mgr, service, wanted, false, id);
}

// Turns the wanted values into a managed target. The order is: settle the device type, check that
// the service supports it, look for a target with the address, and either reuse that one or add a
// new one. ID receives the manager's ID in both cases.
ECode IE::ResolveCommonTarget(CRVCommonTargetMgr* target_mgr, CRVCommonService* service,
                              const CRVCommonTarget& wanted, bool has_name_style, CQVString& id) {
  // A copy, because an upgrade may replace the type while WANTED stays unchanged. Everything below
  // uses this variable, not the type in WANTED.
  CQVString device_type = wanted.GetDeviceType();
  const CQVString& address = wanted.GetAddress();
  CRVCommonTarget::EUpgradeState state = CRVCommonTarget::kUpgradeNone;
  // Files of the current version skip the question about an upgrade and keep kUpgradeNone.
  if (IsOldVersion()) {
    CQVString new_type;
    const ECode rc = target_mgr->CheckDeviceTypeUpgradeNeeded(device_type, address,
                                                              IRVTargetObserver::kUpgradeOnImport, new_type);
    // Three outcomes matter: a chosen upgrade switches to the new type, a cancelled one records
    // the device and skips the target, and any other code except success is an error. Plain
    // success keeps the type of the file.
    if (rc == NRVResult::kUpgradeChosen) {
      device_type = new_type;
      state = CRVCommonTarget::kUpgraded;
    } else if (rc == NRVResult::kCancelled) {
      AppendCanceledDeviceInfo(device_type, address);
      return NRVResult::kCancelled;
    } else if (rc != NRVResult::kSuccess) {
      return rc;
    }
  }
  // Tested after the upgrade. An old type that the service no longer supports can thus still be
  // imported if the type it is upgraded to is supported.
  if (!service->IsDeviceTypeSupported(device_type)) return NRVResult::kDeviceTypeNotSupported;
  CRVCommonTarget existing;
  if (target_mgr->IsTargetAddressExist(address, existing)) {
    // Compares with the settled type: if the file says A, the upgrade gives B and the existing
    // target is a B, they match and the target is reused.
    ECode rc = CheckDeviceType(device_type, existing);
    if (rc != NRVResult::kSuccess) return rc;
    // A reused target keeps its own account, credentials, ports and style.
    id = existing.GetTargetID();
    // The state of this import replaces the former one, also with kUpgradeNone. The import loop
    // asks the service for the state of this ID right afterwards.
    existing.SetUpgradeState(state);
    return target_mgr->SetTarget(existing, 0);
  }
  // The file's settings are set while the manager still holds its lock:
  // another thread (a command's worker) never sees the new target without
  // them, nor reads it while they are being written.
  auto fill = [&](CRVCommonTarget& added) {
    // Type and address are missing here because AddTarget gets them as arguments. The lambda
    // captures by reference, so it must not be kept beyond the AddTarget call.
    added.SetAccountName(wanted.GetAccountName());
    added.SetPassword(wanted.GetPassword());
    added.SetCommunity(wanted.GetCommunity());
    added.SetWriteCommunity(wanted.GetWriteCommunity());
    added.SetKorrinPort(wanted.GetKorrinPort());
    added.SetSNMPPort(wanted.GetSNMPPort());
    added.SetHTTPPort(wanted.GetHTTPPort());
    if (has_name_style) added.SetNameStyle(wanted.IsShowDeviceType(), wanted.IsShowAddress());
    added.SetUpgradeState(state);
  };
  CRVCommonTarget added;
  ECode rc = target_mgr->AddTarget(wanted.GetTargetType(), device_type, address, fill, added);
  if (rc != NRVResult::kSuccess) return rc;
  id = added.GetTargetID();
  return NRVResult::kSuccess;
}

// Compares the type IDs; the captions are fetched for the message alone. If a caption cannot be
// found the result is kFailed, which the imports report as kManagedTargetNotAdded, without the
// details of the conflict.
ECode IE::CheckDeviceType(CQVString device_type, CRVCommonTarget& existing) {
  if (device_type == existing.GetDeviceType()) return NRVResult::kSuccess;
  CQVString file_name, existing_name;
  if (!GetDeviceTypeCaptionFromID(device_type, file_name) ||
      !GetDeviceTypeCaptionFromID(existing.GetDeviceType(), existing_name))
    return NRVResult::kFailed;
  SetErrorCheckDeviceType(file_name, existing_name, existing.GetAddress());
  return NRVResult::kAddressOfOtherDeviceType;
}

// Overwrites the former details, so the struct describes the latest conflict. It is meaningful
// after an import that returned kAddressOfOtherDeviceType.
void IE::SetErrorCheckDeviceType(CQVString file_type, CQVString existing_type, CQVString identity) {
  m_errorCheckDeviceType.strFileDeviceType = file_type;
  m_errorCheckDeviceType.strExistingDeviceType = existing_type;
  m_errorCheckDeviceType.strIdentityInfo = identity;
}

// Returns 1 with the name in OUT, or 0 with OUT left as it was when the type manager is not there
// or does not know the ID.
int IE::GetDeviceTypeCaptionFromID(const CQVString& device_type, CQVString& out) {
  CRVDeviceTypeMgr* types = CRVDeviceTypeMgr::GetDeviceTypeMgr(nullptr);
  CRVDeviceType found;
  if (!types || types->GetDeviceTypeByID(device_type, found) != NRVResult::kSuccess) return 0;
  out = found.GetDeviceTypeName();
  return 1;
}

// Adds one text of the form name:address to the list. ResolveCommonTarget ignores the result, so a
// device whose type has no known name is skipped without an entry here.
ECode IE::AppendCanceledDeviceInfo(CQVString device_type, CQVString address) {
  CQVString name;
  if (!GetDeviceTypeCaptionFromID(device_type, name)) return NRVResult::kFailed;
  m_canceledDeviceInfo.push_back(name + ":" + address);
  return NRVResult::kSuccess;
}

// ------------------------------------------------------------------ fitting

ECode IE::CheckPM(CRVPropertyMap*& map, CRVCommonService* service, CRVCommonTargetMgr* target_mgr, CQVString id) {
  // Starts from a copy of the defaults for the device type and fills in the values of the file.
  // The result therefore has the structure of the defaults, whatever the file contains. MAP is
  // both input and output.
  if (!service || !target_mgr) return NRVResult::kBadData;
  CRVDefaultPropertyMgr* defaults = nullptr;
  ECode rc = service->GetDefaultPropertyMgr(defaults);
  if (rc != NRVResult::kSuccess) return rc;
  CRVCommonTarget managed;
  rc = target_mgr->GetTargetByID(id, managed);
  if (rc != NRVResult::kSuccess) return rc;
  // The type comes from the managed target, so after an upgrade the map is fitted to the defaults
  // of the new type.
  const CQVString device_type = managed.GetDeviceType();
  if (!CRVDeviceTypeMgr::GetDeviceTypeMgr(nullptr)) return NRVResult::kFailed;
  if (!service->IsDeviceTypeSupported(device_type)) return NRVResult::kNotSupported;
  CRVPropertyMap* default_map = nullptr;
  rc = defaults->GetPropertyMapByID(device_type, default_map);
  if (rc != NRVResult::kSuccess) return rc;
  CRVPropertyMap* made = nullptr;
  // The defaults belong to their manager and serve later imports too, so a copy is filled and not
  // the original.
  if (!PMS::CreatePropertyMapCopy(default_map, made)) return NRVResult::kFailed;
  std::unique_ptr<CRVPropertyMap> copy(made);
  // A null map is allowed and gives the plain defaults.
  if (map) {
    CRVPropertyMapListOrStruct* destination = copy->getPropertyMapListOrStruct();
    CRVPropertyMapListOrStruct* source = map->getPropertyMapListOrStruct();
    if (!destination || !source) return NRVResult::kFailed;
    rc = FillList(*destination, *source, device_type, defaults);
    if (rc != NRVResult::kSuccess) return rc;
  }
  // Reached on success alone: after an error MAP still points to the caller's map and the copy is
  // freed. The former map is not deleted here, so the caller must keep its own pointer to it, as
  // AddImportedTarget does.
  map = copy.release();
  return NRVResult::kSuccess;
}

// Copies the values of SOURCE into the children of DESTINATION that match by name and type.
// Destination children without a partner keep their default values. The two containers must agree
// in type and name themselves, which is why FillListItems renames an item for the call.
ECode IE::FillList(CRVPropertyMapListOrStruct& destination, CRVPropertyMapListOrStruct& source,
                   const CQVString& device_type, CRVDefaultPropertyMgr*& mgr) {
  if (destination.getType() != source.getType() || destination.getAttrName() != source.getAttrName())
    return NRVResult::kFailed;
  // Destination children by name and type (the first of each), so that
  // large containers are matched without a scan per child.
  std::unordered_map<std::string, CRVPropertyMap*> by_name;
  by_name.reserve(destination.count());
  // The line break keeps name and type number apart: without it, name "A1" with type 2 and name
  // "A" with type 12 would both give "A12". emplace ignores a key that is already there, so the
  // first child of each kind is kept.
  for (unsigned i = 0; i < destination.count(); ++i) {
    CRVPropertyMap* child = destination[i];
    if (child)
      by_name.emplace(std::string(child->getAttrName().c_str()) + '\n' + std::to_string(child->getType()), child);
  }
  const unsigned count = source.count();
  for (unsigned i = 0; i < count; ++i) {
    CRVPropertyMap* child = source[i];
    // An empty slot in the source is an error, while one in the destination was merely passed over
    // above.
    if (!child) return NRVResult::kFailed;
    // The type is part of the key, so a member whose type has changed since the file was written
    // counts as missing and the default stays.
    auto found = by_name.find(std::string(child->getAttrName().c_str()) + '\n' + std::to_string(child->getType()));
    if (found == by_name.end()) continue;  // a node the defaults lack is dropped
    const ECode rc = FillChild(found->second, child, device_type, mgr);
    if (rc != NRVResult::kSuccess) return rc;
  }
  return NRVResult::kSuccess;
}

// Expects two nodes of the same type, which both callers ensure. Together with FillList and
// FillListItems it walks down the tree recursively.
ECode IE::FillChild(CRVPropertyMap* destination, CRVPropertyMap* source, const CQVString& device_type,
                    CRVDefaultPropertyMgr*& mgr) {
  // An empty result means that the node is not a leaf, and the switch takes over. Otherwise the
  // value is the outcome of the copy, good or bad.
  if (const auto leaf = rvcommon_internal::CopyAnyLeaf(destination, source)) return *leaf;
  switch (source->getType()) {
    case CRVPropertyMap::Structure: {
      CRVPropertyMapListOrStruct* d = destination->getPropertyMapListOrStruct();
      CRVPropertyMapListOrStruct* s = source->getPropertyMapListOrStruct();
      if (!d || !s) return NRVResult::kFailed;
      // Any error below a structure comes up as kFailed, while the list case passes its code on
      // unchanged.
      return FillList(*d, *s, device_type, mgr) == NRVResult::kSuccess ? NRVResult::kSuccess : NRVResult::kFailed;
    }
    case CRVPropertyMap::List: {
      CRVPropertyMapListOrStruct* d = destination->getPropertyMapListOrStruct();
      CRVPropertyMapListOrStruct* s = source->getPropertyMapListOrStruct();
      if (!d || !s) return NRVResult::kFailed;
      return FillListItems(*d, *s, device_type, mgr);
    }
    default:
      return NRVResult::kFailed;
  }
}

// Rebuilds a list to the length the file has: the default items are dropped, one copy of the item
// default is made per item of the file, and each copy is filled from its partner. SOURCE is
// changed on the way, as items without members are removed from it.
ECode IE::FillListItems(CRVPropertyMapListOrStruct& destination, CRVPropertyMapListOrStruct& source,
                        const CQVString& device_type, CRVDefaultPropertyMgr*& mgr) {
  if (source.count() == 0) return NRVResult::kSuccess;  // the defaults' items stay
  CRVPropertyMap* first = source[0];
  if (!first) return NRVResult::kFailed;
  // The name of the first item, without its number, stands for the whole list: one default serves
  // all items.
  const CQVString item_name = first->getAttrNameWithoutNo();
  CRVPropertyMap* item_default = nullptr;
  std::unique_ptr<CRVPropertyMap> made;
  // Fetched before the destination is cleared, so an error here leaves the default items in place.
  ECode rc = mgr ? mgr->GetListItemDefault(device_type, item_name, item_default) : NRVResult::kFailed;
  if (rc == NRVResult::kNotFound && first->getType() == CRVPropertyMap::String) {
    // Lists of plain strings may have no default of their own, so an empty string item stands in.
    // MADE owns it and has to live until the copies are taken below.
    made = std::make_unique<CRVPropertyMapString>(item_name, "");
    item_default = made.get();
  } else if (rc != NRVResult::kSuccess) {
    return rc;
  }
  // From here the default items are gone. If every item of the file turns out to have no members,
  // the list ends up empty, unlike a list that was empty in the file, which keeps the defaults.
  destination.clear_all();
  destination.setChildrenCount(0);
  // Items without members carry nothing to keep.
  for (unsigned i = source.count(); i-- > 0;) {
    CRVPropertyMapListOrStruct* item = source[i] ? source[i]->getPropertyMapListOrStruct() : nullptr;
    // remove hands the item out and it is deleted here. Going backwards keeps the indexes of the
    // items still to be checked: with items 0 to 2 and nothing in item 1, two remain and two
    // defaults are made. Leaf items have no member list and are kept.
    if (item && item->count() == 0) delete source.remove(i);
  }
  for (unsigned i = 0; i < source.count(); ++i) {
    CRVPropertyMap* copy = nullptr;
    if (!PMS::CreatePropertyMapCopy(item_default, copy)) return NRVResult::kFailed;
    // The list takes the copy. After this loop both lists have the same length, on which the
    // pairing below relies.
    destination.append(copy);
  }
  // Items are paired by position: the file's numbering may have gaps.
  for (unsigned i = 0; i < source.count(); ++i) {
    CRVPropertyMap* d = destination[i];
    CRVPropertyMap* s = source[i];
    if (!d || !s) return NRVResult::kFailed;
    if (d->getType() != s->getType()) continue;  // keeps the default item
    // Items with members go to FillList directly because of the renaming; leaf items take the
    // branch with FillChild.
    if (CRVPropertyMapListOrStruct* ds = d->getPropertyMapListOrStruct()) {
      CRVPropertyMapListOrStruct* ss = s->getPropertyMapListOrStruct();
      // The members are matched by name; the item names differ by number.
      const CQVString name = ds->getAttrName();
      // FillList refuses containers of different names. If the file has items numbered 1 and 3,
      // the second pair differs in name although it belongs together, so the destination borrows
      // the name of its partner for the call.
      ds->setAttrName(ss->getAttrName());
      rc = FillList(*ds, *ss, device_type, mgr);
      // Put back before the result is looked at, so the destination keeps its own numbering on the
      // error path as well.
      ds->setAttrName(name);
      if (rc != NRVResult::kSuccess) return NRVResult::kFailed;
    } else if (FillChild(d, s, device_type, mgr) != NRVResult::kSuccess) {
      return NRVResult::kFailed;
    }
  }
  return NRVResult::kSuccess;
}

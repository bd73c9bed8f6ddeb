// The files of a service's folder: the service targets, the supported
// device types and the two display styles.
#include "rvcommon/CRVAttributeDisplayStyle.h"
#include "rvcommon/CRVAttributeDisplayStyleFile.h"
#include "rvcommon/CRVCommonService.h"
#include "rvcommon/CRVCommonServiceTarget.h"
#include "rvcommon/CRVCommonUtility.h"
#include "rvcommon/CRVDeviceTypeMgr.h"
#include "rvcommon/CRVPropertyMap.h"
#include "rvcommon/CRVPropertyMapReader.h"
#include "rvcommon/CRVXMLValueInterpreter.h"
#include "rvcommon/CommonLogger.h"

using NRVResult::ECode;
using qvstd::CQVString;
using CVI = CRVXMLValueInterpreter;

namespace {
// Reads and writes the XML files in a service's folder. Loading targets goes entry by entry: those
// whose managed target is gone or whose upgrade was cancelled are skipped, the rest are handed to
// AddServiceTarget and, if the file is of an old version, upgraded. Saving builds a new document
// from the target list. The display styles are loaded on first use and cached: the origin style is
// the starting point, and the modified one is what callers change and save.
BlLogging* log() { return GetCommonLogger(); }
}  // namespace

// The slash at the end is needed, since GetServicePath joins the parts without adding one here.
const CQVString CRVCommonService::m_strPluginPath = "Plugin/";
const CQVString CRVCommonService::STR_SERVICETARGET_FILENAME = "BLRVServiceTarget.xml";
const CQVString CRVCommonService::STR_SUPPORTED_DEVICETYPE_FILENAME = "BLRVSupportedDeviceType.xml";
const CQVString CRVCommonService::STR_DEFAULT_PROPERTY_FILENAME = "BLRVDefaultProperty.xml";
const CQVString CRVCommonService::STR_ATTRIBUTE_DISPLAYSTYLE_FILENAME_ORIGIN = "BLRVAttributeDisplayStyle.xml";
const CQVString CRVCommonService::STR_ATTRIBUTE_DISPLAYSTYLE_FILENAME = "BLRVAttributeDisplayStyleModified.xml";
// These element and attribute names are used by both the loading and the saving code; changing one
// makes files already written unreadable.
const CQVString CRVCommonService::m_strPathRoot = "ServiceTargetList";
const CQVString CRVCommonService::m_strPathVersion = "version";
// Written into each saved target file and compared with the file's version on loading to decide
// whether targets need upgrading.
const CQVString CRVCommonService::STR_CURRENT_VERSION = kCurrentVersionText;
const CQVString CRVCommonService::m_strPathServiceTarget = "ServiceTarget";
const CQVString CRVCommonService::m_strPathCommonTargetID = "CommonTargetID";
const CQVString CRVCommonService::m_strPathSourceType = "TargetSourceType";
const CQVString CRVCommonService::m_strPathSupportAll = "supportAll";
const CQVString CRVCommonService::m_strPathDeviceType = "SupportedDeviceType";
const CQVString CRVCommonService::m_strPathID = "OID";

int CRVCommonService::CheckFileExist(CQVString path) { return CRVCommonUtility::CheckFileExist(path); }

// ---- service targets ----

ECode CRVCommonService::LoadServiceTarget(const CQVString& path) {
  // Appends to the current list and does not undo: targets added before an error stay in the list
  // when the load returns that error.
  CRVXMLReader reader;
  if (!reader.LoadFile(path)) {
    log()->LogWrite(1, "CRVCommonService:XML file load failed:%s", path.c_str());
    return NRVResult::kFailed;
  }
  IXMLDOMElement root;
  if (!reader.GetRootNode(&root) || !root) return NRVResult::kFailed;
  CQVString version;
  // A file without a version attribute is still loaded; it is compared as an empty version.
  if (!reader.GetAttributeValue(&root, m_strPathVersion, version)) version = "";
  m_strFileVersion = version;
  const bool old_data = CRVCommonUtility::IsOldVersion(STR_CURRENT_VERSION, version) != 0;

  ECode rc = OnBeginLoad(version);
  if (rc != NRVResult::kSuccess) return rc;

  IXMLDOMNodeList entries;
  long count = 0;
  if (!reader.GetListByPath(&root, m_strPathServiceTarget, &entries) || !reader.GetListLength(&entries, &count))
    return NRVResult::kFailed;

  // The flag says whether any upgraded target gained attributes, not only
  // the last one.
  int any_added = 0;
  // Writes the combined flag back on every way out of the loop, early returns included. It does so
  // only once an upgrade has run, so that otherwise the service's flag keeps its value. any_added
  // is declared first because the destructor still reads it.
  struct FlagGuard {
    CRVCommonService* service;
    int* any_added;
    bool used = false;
    ~FlagGuard() {
      if (used) service->SetNewPropertyAdded(*any_added);
    }
  } guard{this, &any_added};

  for (int i = 0; i < count; ++i) {
    IXMLDOMNode entry;
    if (!reader.GetNodeAt(&entries, i, &entry)) return NRVResult::kFailed;
    CQVString id;
    if (!reader.GetChildNodeValue(&entry, m_strPathCommonTargetID, id)) {
      log()->LogWrite(1, "CRVCommonService:XML node failed:%s", m_strPathCommonTargetID.c_str());
      return NRVResult::kFailed;
    }
    CRVCommonTarget::EUpgradeState state = CRVCommonTarget::kUpgradeNone;
    CQVString device_type;
    // Asked before the rest of the entry is parsed, so damaged data in an entry that is to be
    // skipped does not stop the load.
    rc = GetTargetUpgradeState(id, state, device_type);
    if (rc == NRVResult::kNotFound) continue;
    if (rc != NRVResult::kSuccess) return rc;
    if (state == CRVCommonTarget::kUpgradeCancelled) continue;

    CQVString source_text;
    if (!reader.GetChildNodeValue(&entry, m_strPathSourceType, source_text)) {
      log()->LogWrite(1, "CRVCommonService:XML node failed:%s", m_strPathSourceType.c_str());
      return NRVResult::kFailed;
    }
    IXMLDOMNode map_element;
    if (!reader.GetChildNode(&entry, CRVPropertyMapReader::m_strPathPropertyMap, &map_element)) {
      log()->LogWrite(1, "CRVCommonService:XML node failed:%s", CRVPropertyMapReader::m_strPathPropertyMap.c_str());
      return NRVResult::kFailed;
    }
    IRVServiceTarget::ESourceType source = IRVServiceTarget::Other;
    // Source text that is not recognised ends the whole load with kBadData; it is not replaced by
    // Other.
    if (!CVI::GetSourceTypeFromString(source_text, source)) {
      log()->LogWrite(1, "CRVCommonService:XML value failed:%s:%s", m_strPathSourceType.c_str(), source_text.c_str());
      return NRVResult::kBadData;
    }
    CRVPropertyMap* map = nullptr;
    rc = CRVPropertyMapReader::GetPropertyMap(&reader, &map_element, &map, this);
    if (rc != NRVResult::kSuccess) {
      log()->LogWrite(1, "CRVCommonService:XML property map render failed");
      return rc;
    }
    // The map passes to the new target only if this succeeds. On failure it is deleted below, also
    // when the entry is merely skipped.
    rc = AddServiceTarget(id, source, map);
    if (rc != NRVResult::kSuccess) {
      delete map;
      if (rc == NRVResult::kNoManagedTarget) continue;
      return rc;
    }
    IRVServiceTarget* added = nullptr;
    if (old_data && FindServiceTarget(id, added) == NRVResult::kSuccess) {
      auto* common = dynamic_cast<CRVCommonServiceTarget*>(added);
      if (!common) return NRVResult::kFailed;
      rc = common->UpgradeData(device_type, version);
      guard.used = true;
      // UpgradeData's outcome is read from the member after each target. Results of 1 and then 0
      // combine to 1, where the last one alone would give 0. This happens before the code is
      // checked, so a failed upgrade counts too.
      any_added |= m_nNewPropertyAdded;
      if (rc != NRVResult::kSuccess) return rc;
    }
  }
  return NRVResult::kSuccess;
}

// The document is complete in memory before SaveFile is called, so a target that cannot be written
// leaves the file on disk as it was. An empty list gives a root element with only the version.
ECode CRVCommonService::SaveServiceTarget(const CQVString& path) {
  CRVXMLReader reader;
  IXMLDOMElement root;
  if (!reader.CreateDocument() || !reader.CreateRootNode(m_strPathRoot) || !reader.GetRootNode(&root) || !root)
    return NRVResult::kFailed;
  if (!reader.AddAttribute(&root, m_strPathVersion, STR_CURRENT_VERSION)) return NRVResult::kFailed;
  for (IRVServiceTarget* target : m_ServiceTargets) {
    // An entry that is not a CRVCommonServiceTarget becomes null in the cast and is refused with
    // kInvalidArgument, which ends the save.
    const ECode rc = AddServiceTargetNode(dynamic_cast<CRVCommonServiceTarget*>(target), &reader, &root);
    if (rc != NRVResult::kSuccess) {
      log()->LogWrite(1, "CRVCommonService:Add service target node failed:code=%d", rc);
      return rc;
    }
  }
  const int saved = reader.SaveFile(path);
  if (saved != 0) {
    log()->LogWrite(1, "CRVCommonService:Save XML file failed:%s", path.c_str());
    return NRVResult::FromSaveResult(saved);
  }
  return NRVResult::kSuccess;
}

// Writes the three parts that LoadServiceTarget requires of an entry: target ID, source type and
// property map. A failure can leave a half-filled element behind, which is harmless because the
// caller then drops the document.
ECode CRVCommonService::AddServiceTargetNode(CRVCommonServiceTarget* target, CRVXMLReader* reader,
                                             const IXMLDOMNode* parent) {
  if (!target || !reader || !parent) return NRVResult::kInvalidArgument;
  IXMLDOMNode element;
  if (!reader->AddNewNode(&element, parent, m_strPathServiceTarget, CQVString()) ||
      !reader->AddNewNode(&element, m_strPathCommonTargetID, target->GetTargetID()))
    return NRVResult::kFailed;
  CQVString source;
  if (!CVI::GetSourceStringFromType(target->GetSourceType(), source)) {
    log()->LogWrite(1, "CRVCommonService:App value failed:%s", m_strPathSourceType.c_str());
    return NRVResult::kFailed;
  }
  if (!reader->AddNewNode(&element, m_strPathSourceType, source)) return NRVResult::kFailed;
  IXMLDOMNode map_element;
  if (!reader->AddNewNode(&map_element, &element, CRVPropertyMapReader::m_strPathPropertyMap, CQVString()))
    return NRVResult::kFailed;
  CRVPropertyMap* map = target->GetPropertyMap();
  if (!map) return NRVResult::kFailed;
  auto* service = dynamic_cast<CRVCommonService*>(target->GetService());
  const ECode rc = CRVPropertyMapReader::SetPropertyMap(reader, &map_element, map, service);
  if (rc != NRVResult::kSuccess) {
    log()->LogWrite(1, "CRVCommonService:Save propertymap failed:code=%d", rc);
    return rc;
  }
  return NRVResult::kSuccess;
}

// ---- supported device types ----

ECode CRVCommonService::LoadSupportedDeviceTypes(const CQVString& path) {
  // The supportAll attribute does not replace the list: the entries are read and checked even when
  // it is true, and a bad one still fails the load.
  CRVXMLReader reader;
  if (!reader.LoadFile(path)) {
    log()->LogWrite(1, "CRVCommonService:Load xml file failed:%s", path.c_str());
    return NRVResult::kFailed;
  }
  IXMLDOMElement root;
  if (!reader.GetRootNode(&root) || !root) return NRVResult::kFailed;
  CQVString all_text;
  bool all = false;
  // A missing attribute and a text that is no boolean both mean false, so support for all has to
  // be stated explicitly.
  if (!reader.GetAttributeValue(&root, m_strPathSupportAll, all_text) || !CVI::GetBoolValueFromString(all_text, all))
    all = false;
  m_bSupportAll = all;

  IXMLDOMNodeList entries;
  long count = 0;
  if (!reader.GetListByPath(&root, m_strPathDeviceType, &entries) || !reader.GetListLength(&entries, &count))
    return NRVResult::kFailed;
  bool failed = false;
  for (int i = 0; i < count; ++i) {
    IXMLDOMNode entry;
    if (!reader.GetNodeAt(&entries, i, &entry)) return NRVResult::kFailed;
    CQVString oid;
    if (!reader.GetChildNodeValue(&entry, m_strPathID, oid)) {
      log()->LogWrite(1, "CRVCommonService:XML node failed:%s", m_strPathID.c_str());
      return NRVResult::kFailed;
    }
    CRVDeviceTypeMgr* types = CRVDeviceTypeMgr::GetDeviceTypeMgr(nullptr);
    if (!types) return NRVResult::kFailed;
    // An OID that the device type manager accepts directly goes into the list as it stands.
    if (types->IsSupportedByHarrow(oid)) {
      m_SupportedDeviceTypes.Append(oid);
      continue;
    }
    const std::string text = oid.c_str();
    const size_t dot = text.rfind('.');
    const CQVString parent = dot == std::string::npos ? CQVString() : CQVString(text.substr(0, dot).c_str());
    if (types->IsSupportedByHarrow(parent)) {
      m_SupportedDeviceTypes.Append(oid);
    } else {
      log()->LogWrite(1, "CRVCommonService:DeviceTypeNotSupportError:OID=%s", parent.c_str());
      // The loop goes on, so that one run logs every unsupported entry. The accepted ones remain
      // in the list although the result is kDeviceTypeNotSupported.
      failed = true;
    }
  }
  return failed ? NRVResult::kDeviceTypeNotSupported : NRVResult::kSuccess;
}

// ---- display styles ----

ECode CRVCommonService::LoadAttrDef(const CQVString& path, CRVAttributeDisplayStyle*& out) {
  return CRVAttributeDisplayStyleFile::GetAttributeDisplayStyle(path, GetServiceName(), out);
}

// Writes the cached modified style whatever path is given; the origin style is never saved.
ECode CRVCommonService::SaveAttrDef(const CQVString& path) {
  return CRVAttributeDisplayStyleFile::SetAttributeDisplayStyle(path, GetServiceName(), m_pAttributeDisplayStyle);
}

// Prefers the modified file and falls back to the origin style when that file cannot be loaded.
// The pointer handed out belongs to the service.
ECode CRVCommonService::GetAttributeDisplayStyle(const CRVAttributeDisplayStyle*& out) {
  if (!m_pAttributeDisplayStyle) {
    CRVAttributeDisplayStyle* modified = nullptr;
    if (LoadAttrDef(GetServicePath() + STR_ATTRIBUTE_DISPLAYSTYLE_FILENAME, modified) == NRVResult::kSuccess &&
        modified) {
      m_pAttributeDisplayStyle = modified;
    } else {
      const CRVAttributeDisplayStyle* origin = nullptr;
      const ECode rc = GetAttributeDisplayStyleOrigin(origin);
      if (rc != NRVResult::kSuccess || !origin) {
        log()->LogWrite(1, "CRVCommonService:Attribute display style load failed:code=%d", rc);
        out = nullptr;
        // The code can be kSuccess here when the origin came back null, so callers have to test
        // the pointer as well.
        return rc;
      }
      // A separate object is needed: SetAttributeDisplayStyle overwrites the modified style, and
      // the origin must keep its values.
      m_pAttributeDisplayStyle = new CRVAttributeDisplayStyle(*origin);
    }
  }
  out = m_pAttributeDisplayStyle;
  return NRVResult::kSuccess;
}

// Gives the caller its own copy, which stays usable after the service's style changes.
ECode CRVCommonService::GetAttributeDisplayStyle(CRVAttributeDisplayStyle& out) {
  const CRVAttributeDisplayStyle* style = nullptr;
  const ECode rc = GetAttributeDisplayStyle(style);
  if (rc != NRVResult::kSuccess) return rc;
  if (!style) return NRVResult::kFailed;
  out = *style;
  return NRVResult::kSuccess;
}

ECode CRVCommonService::GetAttributeDisplayStyleOrigin(const CRVAttributeDisplayStyle*& out) {
  // Only a loaded style is cached. After a failure the member stays null, so the next call tries
  // the file again.
  if (!m_pAttributeDisplayStyleOrigin) {
    CRVAttributeDisplayStyle* origin = nullptr;
    const ECode rc = LoadAttrDef(GetServicePath() + STR_ATTRIBUTE_DISPLAYSTYLE_FILENAME_ORIGIN, origin);
    if (rc != NRVResult::kSuccess || !origin) {
      // Covers a call that reports an error but still produced an object; deleting null does
      // nothing.
      delete origin;
      out = nullptr;
      return rc;
    }
    m_pAttributeDisplayStyleOrigin = origin;
  }
  out = m_pAttributeDisplayStyleOrigin;
  return NRVResult::kSuccess;
}

ECode CRVCommonService::GetAttributeDisplayStyleOrigin(CRVAttributeDisplayStyle& out) {
  const CRVAttributeDisplayStyle* style = nullptr;
  const ECode rc = GetAttributeDisplayStyleOrigin(style);
  if (rc != NRVResult::kSuccess) return rc;
  if (!style) return NRVResult::kFailed;
  out = *style;
  return NRVResult::kSuccess;
}

// Needs a style that has already been loaded, as Initialize does. The new values stay in memory
// even if writing the file fails.
ECode CRVCommonService::SetAttributeDisplayStyle(const CRVAttributeDisplayStyle& style) {
  if (!m_pAttributeDisplayStyle) return NRVResult::kFailed;
  *m_pAttributeDisplayStyle = style;
  return SaveAttrDef(GetServicePath() + STR_ATTRIBUTE_DISPLAYSTYLE_FILENAME);
}

// The service base: the plug-in contract's lifecycle, the list of service
// targets, device-type support, target changes, copy and paste, and the
// provider view.  The files of the service folder are in
// CRVCommonServiceFiles.cpp, the result messages in
// CRVCommonServiceMessages.cpp.
#include "rvcommon/CRVCommonService.h"

#include "rvcommon/CRVAttributeDisplayStyle.h"
#include "rvcommon/CRVCommonServiceProvider.h"
#include "rvcommon/CRVCommonServiceTarget.h"
#include "rvcommon/CRVCommonTargetMgr.h"
#include "rvcommon/CRVDefaultPropertyMgr.h"
#include "rvcommon/CRVDeviceTypeMgr.h"
#include "rvcommon/CRVPropertyMap.h"
#include "rvcommon/CRVPropertyMapReader.h"
#include "rvcommon/CRVPropertyMapService.h"
#include "rvcommon/CRVServiceTargetList.h"
#include "rvcommon/CRVSimpleAdjustContext.h"
#include "rvcommon/CommonLogger.h"

#include <algorithm>

using NRVResult::ECode;
using qvstd::CQVString;

namespace {
// Keeps the list of service targets of one service and carries them through loading, adding,
// copying, pasting, deleting and saving. Initialize sets the data path and then loads the display
// style, the default properties, the supported device types and the saved targets, in that order.
// CreateServiceTarget is the common point where a target object is built around a property map;
// its callers decide whether the result joins m_ServiceTargets. That list owns its entries, so
// deletion and the destructor destroy them. The provider at the end forwards to the service and
// hands out the provider of each target.
BlLogging* log() { return GetCommonLogger(); }
}  // namespace

CRVCommonService::CRVCommonService() = default;

// The event observer and the service manager provider are borrowed and are left alone here.
// Targets end through destroy(), the others through delete.
CRVCommonService::~CRVCommonService() {
  delete m_pAttributeDisplayStyle;
  delete m_pAttributeDisplayStyleOrigin;
  delete m_pDefaultPropertyMgr;
  for (IRVServiceTarget* target : m_ServiceTargets)
    if (target) target->destroy();
  delete m_pServiceProvider;
}

// The object must have been created with new, and no pointer to it may be used after this call.
void CRVCommonService::destroy() { delete this; }

// The name adds a folder level only if it is not empty. With data path "D/" and name
// "CommonService" the result is "D/Plugin/CommonService" plus the separator; with an empty name it
// is "D/Plugin/".
CQVString CRVCommonService::GetServicePath() const {
  CQVString path = m_strDataPath + m_strPluginPath;
  const CQVString name = GetServiceName();
  if (!name.empty()) path += name + CRVCommonTargetMgr::STR_PATH_SEPERATOR;
  return path;
}

// Stops at the first step that fails and keeps what the earlier steps have set, such as the
// observer and the data path. The order matters: the paths come first because every later step
// builds its file name from them.
ECode CRVCommonService::Initialize(CQVString& data_path, IRVEventObserver* observer) {
  m_pEventObserver = observer;
  CQVString path = data_path;
  if (!path.empty()) {
    if (path.c_str()[path.length() - 1] != CRVCommonTargetMgr::STR_PATH_SEPERATOR[0])
      path += CRVCommonTargetMgr::STR_PATH_SEPERATOR;
    // The length is checked after the separator was added. With a one-character separator, "a"
    // grows to length 2 and is refused, while "ab" grows to 3 and passes. An empty path skips the
    // check and gives a relative service path.
    if (path.length() < 3) return NRVResult::kInvalidArgument;
  }
  m_strDataPath = path;
  CQVString folder = GetServiceName();
  if (!folder.empty()) folder += CRVCommonTargetMgr::STR_PATH_SEPERATOR;
  log()->LogWrite(4, "CRVCommonService:Service Path:%s %s", m_strDataPath.c_str(), folder.c_str());

  const CRVAttributeDisplayStyle* style = nullptr;
  // Called here for its effect: it loads and caches the style, so a broken style file shows up at
  // start rather than at first use.
  ECode rc = GetAttributeDisplayStyle(style);
  if (rc != NRVResult::kSuccess) {
    log()->LogWrite(1, "CRVCommonService:Get attribue definition failed:code=%d", rc);
    return rc;
  }
  // The getter can report success with a null style, when the file call succeeds but yields no
  // object, so the code alone is not enough.
  if (!style) return NRVResult::kFailed;

  const CQVString service_path = GetServicePath();
  // Allows Initialize to run again. A manager pointer obtained earlier from GetDefaultPropertyMgr
  // is dead after this.
  delete m_pDefaultPropertyMgr;
  m_pDefaultPropertyMgr = new CRVDefaultPropertyMgr(this);
  const CQVString defaults = service_path + STR_DEFAULT_PROPERTY_FILENAME;
  rc = m_pDefaultPropertyMgr->Initialize(defaults);
  if (rc != NRVResult::kSuccess) {
    log()->LogWrite(1, "CRVCommonService:Load default propertyMap failed:code=%d %s", rc, defaults.c_str());
    return rc;
  }

  const CQVString supported = service_path + STR_SUPPORTED_DEVICETYPE_FILENAME;
  rc = LoadSupportedDeviceTypes(supported);
  if (rc == NRVResult::kDeviceTypeNotSupported) {
    log()->LogWrite(1, "CRVCommonService:DeviceTypeNotSupportError:code=%d %s", rc, supported.c_str());
    return rc;
  }
  if (rc != NRVResult::kSuccess) {
    log()->LogWrite(1, "CRVCommonService:Load supported device types failed:code=%d %s", rc, supported.c_str());
    return rc;
  }

  const CQVString targets = service_path + STR_SERVICETARGET_FILENAME;
  // Zero means there is no file yet, which is normal for a service that has saved nothing; a
  // negative result is an error; anything else leads to loading.
  const int exists = CheckFileExist(targets);
  if (exists == 0) return NRVResult::kSuccess;
  if (exists < 0) return NRVResult::kFailed;
  rc = LoadServiceTarget(targets);
  if (rc != NRVResult::kSuccess) {
    log()->LogWrite(1, "CRVCommonService:Load service target failed:code= %d %s", rc, targets.c_str());
    return rc;
  }
  return NRVResult::kSuccess;
}

// Only kFinalizeModeTemp writes the targets. Other modes report success without touching the file,
// so success does not prove that anything was saved.
ECode CRVCommonService::Finalize(EFinalizeMode mode) {
  if (mode != kFinalizeModeTemp) return NRVResult::kSuccess;
  return SaveServiceTarget(GetServicePath() + STR_SERVICETARGET_FILENAME);
}

mfcstd::CString CRVCommonService::GetPasswordType(CRVServiceTargetList*) { return mfcstd::CString(""); }

CQVString CRVCommonService::GetServiceName() const { return "CommonService"; }

IRVService::EServiceTargetType CRVCommonService::GetServiceTargetType() { return kServiceTargetNone; }

IRVEventObserver* CRVCommonService::GetEventObserver() const { return m_pEventObserver; }

// Adds a target for a managed target that must already exist, refusing a second one for the same
// ID and a device type the service does not support. The checks come before anything is allocated,
// so those refusals need no cleanup.
ECode CRVCommonService::AddServiceTarget(const CQVString& id, IRVServiceTarget::ESourceType source,
                                         bool read_attributes, IRVServiceTarget*& out) {
  CRVCommonTargetMgr* targets = CRVCommonTargetMgr::GetTargetMgr(nullptr, nullptr);
  if (!targets) return NRVResult::kFailed;
  CRVCommonTarget managed;
  ECode rc = targets->GetTargetByID(id, managed);
  if (rc != NRVResult::kSuccess) return rc;
  IRVServiceTarget* existing = nullptr;
  if (FindServiceTarget(id, existing) == NRVResult::kSuccess) return NRVResult::kAlreadyExists;
  if (!IsDeviceTypeSupported(managed.GetDeviceType())) return NRVResult::kNotSupported;
  CRVPropertyMap* defaults = nullptr;
  rc = GetDefaultPropertyMap(managed.GetDeviceType(), defaults);
  if (rc != NRVResult::kSuccess) return rc;
  CRVPropertyMap* copy = nullptr;
  // The default map belongs to the default property manager and serves all targets of that device
  // type. Each target gets its own copy, so that changing one target does not change the defaults.
  rc = CRVPropertyMapReader::CreatePropertyMapCopy(defaults, &copy);
  if (rc != NRVResult::kSuccess) return rc;
  IRVServiceTarget* created = nullptr;
  rc = CreateServiceTarget(id, copy, created);
  if (rc != NRVResult::kSuccess) {
    // CreateServiceTarget leaves the map with its caller when it fails, so the copy must be freed
    // here.
    delete copy;
    return rc;
  }
  if (auto* common = dynamic_cast<CRVCommonServiceTarget*>(created)) common->SetSourceType(source);
  m_ServiceTargets.push_back(created);
  out = created;
  // The target is already in the list and in out at this point. kAttributeReadFailed therefore
  // means "added, but without attributes read", and the caller must not add it again.
  if (read_attributes && GetProperty(created) != NRVResult::kSuccess) return NRVResult::kAttributeReadFailed;
  return NRVResult::kSuccess;
}

ECode CRVCommonService::AddServiceTarget(const CQVString& id, IRVServiceTarget::ESourceType source,
                                         bool read_attributes) {
  IRVServiceTarget* out = nullptr;
  return AddServiceTarget(id, source, read_attributes, out);
}

// Takes over the map only on success; after any other result the caller still owns it and must
// delete it. It neither looks for an existing entry with this ID nor tests the device type, so a
// caller that needs those checks makes them first.
ECode CRVCommonService::AddServiceTarget(const CQVString& id, IRVServiceTarget::ESourceType source,
                                         CRVPropertyMap* map) {
  if (!map) return NRVResult::kInvalidArgument;
  CRVCommonTargetMgr* targets = CRVCommonTargetMgr::GetTargetMgr(nullptr, nullptr);
  if (!targets) return NRVResult::kFailed;
  CRVCommonTarget managed;
  ECode rc = targets->GetTargetByID(id, managed);
  // Given its own code so that LoadServiceTarget can skip an entry whose managed target is gone,
  // while other errors end the load.
  if (rc == NRVResult::kNotFound) return NRVResult::kNoManagedTarget;
  if (rc != NRVResult::kSuccess) return rc;
  IRVServiceTarget* created = nullptr;
  rc = CreateServiceTarget(id, map, created);
  if (rc != NRVResult::kSuccess) return rc;
  if (auto* common = dynamic_cast<CRVCommonServiceTarget*>(created)) common->SetSourceType(source);
  m_ServiceTargets.push_back(created);
  return NRVResult::kSuccess;
}

// Builds a target but does not put it in the list: until the caller does so, the caller owns it.
// ID and map are set before Initialize runs, so that it finds a complete target.
ECode CRVCommonService::CreateServiceTarget(const CQVString& id, CRVPropertyMap* map, IRVServiceTarget*& out) {
  auto* target = new CRVCommonServiceTarget();
  target->SetTargetID(id);
  target->SetPropertyMap(map);
  const ECode rc = target->Initialize(this, m_pEventObserver);
  if (rc != NRVResult::kSuccess) {
    target->SetPropertyMap(nullptr);  // the map stays with the caller
    target->destroy();
    return rc;
  }
  out = target;
  return NRVResult::kSuccess;
}

// Turns the ID into an index and leaves the removal to the index overload. It stops at the first
// match, and null entries are passed over.
ECode CRVCommonService::DeleteServiceTarget(const CQVString& id) {
  for (size_t i = 0; i < m_ServiceTargets.size(); ++i) {
    IRVServiceTarget* target = m_ServiceTargets[i];
    if (target && target->GetTargetID() == id) return DeleteServiceTarget(static_cast<unsigned int>(i));
  }
  return NRVResult::kNotFound;
}

ECode CRVCommonService::DeleteServiceTarget(unsigned int index) {
  if (index >= m_ServiceTargets.size()) return NRVResult::kInvalidArgument;
  IRVServiceTarget* target = m_ServiceTargets[index];
  // The entry leaves the list before the object is destroyed, so the list never holds a dead
  // pointer, even during destroy(). Later entries move down by one: after removing index 1 of
  // four, the former 2 and 3 are found at 1 and 2.
  m_ServiceTargets.erase(m_ServiceTargets.begin() + index);
  if (target) target->destroy();
  return NRVResult::kSuccess;
}

// Searches by pointer, not by ID, so a copy from CopyServiceTarget that was never listed gives
// kNotFound and is not destroyed.
ECode CRVCommonService::DeleteServiceTarget(IRVServiceTarget* target) {
  if (!target) return NRVResult::kInvalidArgument;
  const auto it = std::find(m_ServiceTargets.begin(), m_ServiceTargets.end(), target);
  if (it == m_ServiceTargets.end()) return NRVResult::kNotFound;
  return DeleteServiceTarget(static_cast<unsigned int>(it - m_ServiceTargets.begin()));
}

// On a miss out is left as it was, so callers set it to null beforehand. The pointer found still
// belongs to the service.
ECode CRVCommonService::FindServiceTarget(const CQVString& id, IRVServiceTarget*& out) {
  for (IRVServiceTarget* target : m_ServiceTargets) {
    if (target && target->GetTargetID() == id) {
      out = target;
      return NRVResult::kSuccess;
    }
  }
  return NRVResult::kNotFound;
}

// Whatever the caller's list held is dropped first. It then receives the service's own pointers,
// which become stale once the service deletes a target.
ECode CRVCommonService::GetServiceTargetList(CRVServiceTargetList& out) {
  out.RemoveAll();
  for (IRVServiceTarget* target : m_ServiceTargets) out.Append(target);
  return NRVResult::kSuccess;
}

unsigned int CRVCommonService::GetServiceTargetCount() { return static_cast<unsigned int>(m_ServiceTargets.size()); }

// Success with a null pointer is possible if the slot itself is null; the provider methods below
// test for that.
ECode CRVCommonService::GetServiceTargetByIndex(unsigned int index, IRVServiceTarget*& out) {
  if (index >= m_ServiceTargets.size()) return NRVResult::kInvalidArgument;
  out = m_ServiceTargets[index];
  return NRVResult::kSuccess;
}

HICON CRVCommonService::GetIcon(EIconType) { return nullptr; }

HBITMAP CRVCommonService::GetBitmap() { return nullptr; }

ECode CRVCommonService::GetContextMenu(CRVMenuItemList&) { return NRVResult::kFailed; }

ECode CRVCommonService::GetSTContextMenu(const CRVServiceTargetList&, CRVMenuItemList&) { return NRVResult::kFailed; }

int CRVCommonService::IsSTContextMenuItemAvaliable(const CRVServiceTargetList&, int) { return 1; }

int CRVCommonService::IsTargetAddAllowed(CQVString) { return 1; }

ECode CRVCommonService::OnCommand(unsigned int, long) { return NRVResult::kFailed; }

ECode CRVCommonService::GetSupportedDeviceTypeList(CRVDeviceTypeList& out) {
  CRVDeviceTypeMgr* types = CRVDeviceTypeMgr::GetDeviceTypeMgr(nullptr);
  if (!types) return NRVResult::kFailed;
  // With support for all, the answer is every type the device type manager knows; otherwise the
  // stored IDs are resolved through it.
  if (m_bSupportAll) return types->GetDeviceTypeList(out);
  return types->GetDeviceTypeByID(m_SupportedDeviceTypes, out);
}

bool CRVCommonService::IsDeviceTypeSupported(const CQVString& oid) {
  // A target without a device type is accepted whatever the supported list says.
  if (oid.empty()) return true;
  if (!m_bSupportAll) {
    CQVString item;
    for (unsigned int i = 0; i < m_SupportedDeviceTypes.GetItemCount(); ++i)
      if (m_SupportedDeviceTypes.GetItem(i, item) && item == oid) return true;
    return false;
  }
  CRVDeviceTypeMgr* types = CRVDeviceTypeMgr::GetDeviceTypeMgr(nullptr);
  CRVDeviceType type;
  // Support for all still requires that the device type manager knows the type.
  return types && types->GetDeviceTypeByID(oid, type) == NRVResult::kSuccess;
}

ECode CRVCommonService::IsDeviceTypeChangeAllowed(const CRVCommonTarget&, const CQVString&, CQVString&) {
  return NRVResult::kSuccess;
}

// Passes a change of the managed target on to its service target, or removes that target when the
// new device type is not supported. The type is tested only if it differs from the old one.
ECode CRVCommonService::TargetInfoChanged(const CRVCommonTarget& old_target, const CRVCommonTarget& new_target) {
  IRVServiceTarget* found = nullptr;
  const ECode rc = FindServiceTarget(old_target.GetTargetID(), found);
  if (rc != NRVResult::kSuccess) return rc;
  if (!found) return NRVResult::kFailed;
  if (old_target.GetDeviceType() != new_target.GetDeviceType() && !IsDeviceTypeSupported(new_target.GetDeviceType())) {
    const ECode deleted = DeleteServiceTarget(found);
    // This code tells the caller that the target was removed as intended; pointers to it are no
    // longer valid.
    return deleted != NRVResult::kSuccess ? deleted : NRVResult::kDeviceTypeDropped;
  }
  auto* common = dynamic_cast<CRVCommonServiceTarget*>(found);
  if (!common) return NRVResult::kFailed;
  return common->TargetInfoChanged(old_target, new_target);
}

bool CRVCommonService::IsSearchMethodSupported(ESearchMethodType) { return false; }

// The copy keeps the ID and source type of the original but is not added to the list, as two
// entries with one ID would result. The caller owns it and has to destroy it.
ECode CRVCommonService::CopyServiceTarget(IRVServiceTarget* source, IRVServiceTarget*& out) {
  if (!source) return NRVResult::kInvalidArgument;
  auto* common = dynamic_cast<CRVCommonServiceTarget*>(source);
  CRVPropertyMap* map = common ? common->GetPropertyMap() : nullptr;
  if (!map) return NRVResult::kFailed;
  CRVPropertyMap* copy = nullptr;
  ECode rc = CRVPropertyMapReader::CreatePropertyMapCopy(map, &copy);
  if (rc != NRVResult::kSuccess) return rc;
  IRVServiceTarget* created = nullptr;
  rc = CreateServiceTarget(source->GetTargetID(), copy, created);
  if (rc != NRVResult::kSuccess) {
    delete copy;
    return rc;
  }
  if (auto* made = dynamic_cast<CRVCommonServiceTarget*>(created)) made->SetSourceType(source->GetSourceType());
  out = created;
  return NRVResult::kSuccess;
}

// Puts a copy of the source's properties either on the managed target named by id or, if there is
// none, on a managed target added for the purpose. On success the new target is in the list and
// owned by the service.
ECode CRVCommonService::PasteServiceTarget(IRVServiceTarget* source, const CQVString& device_type,
                                           const CQVString& id, IRVServiceTarget*& out) {
  if (!source) return NRVResult::kInvalidArgument;
  auto* common = dynamic_cast<CRVCommonServiceTarget*>(source);
  CRVPropertyMap* map = common ? common->GetPropertyMap() : nullptr;
  // Other map types have no list or structure to commit, and the commit step below dereferences
  // that part without a further test.
  if (!map || (map->getType() != CRVPropertyMap::List && map->getType() != CRVPropertyMap::Structure))
    return NRVResult::kFailed;
  CRVCommonTargetMgr* targets = CRVCommonTargetMgr::GetTargetMgr(nullptr, nullptr);
  if (!targets) return NRVResult::kFailed;

  CQVString target_id = id;
  bool created_managed = false;
  CRVCommonTarget managed;
  // An ID that is given but unknown takes the same path as an empty one. The pasted target then
  // has the ID assigned by AddTarget, not the one passed in.
  if (!id.empty() && targets->GetTargetByID(id, managed) == NRVResult::kSuccess) {
    // One service target per managed target: a second one would be kept,
    // saved and loaded back beside the first.
    IRVServiceTarget* existing = nullptr;
    if (FindServiceTarget(id, existing) == NRVResult::kSuccess) return NRVResult::kAlreadyExists;
  } else {
    CRVCommonTarget::ETargetType type;
    // Only these three kinds can be turned into a managed target. GetServiceTargetType as defined
    // above returns kServiceTargetNone, which ends in the default branch.
    switch (GetServiceTargetType()) {
      case kServiceTargetDevice: type = CRVCommonTarget::kDevice; break;
      case kServiceTargetHost: type = CRVCommonTarget::kHost; break;
      case kServiceTargetService: type = CRVCommonTarget::kService; break;
      default: return NRVResult::kFailed;
    }
    CRVCommonTarget added;
    const ECode rc = targets->AddTarget(type, device_type, CQVString(), added);
    if (rc != NRVResult::kSuccess) return rc;
    target_id = added.GetTargetID();
    created_managed = true;
  }
  // Removes the managed target only if this call added it; one that existed before is never
  // deleted. Each failure from here on has to call this, or an unused managed target would remain.
  auto undo_managed = [&] {
    if (created_managed) targets->DeleteTarget(target_id);
  };

  CRVPropertyMap* copy = nullptr;
  ECode rc = CRVPropertyMapReader::CreatePropertyMapCopy(map, &copy);
  if (rc != NRVResult::kSuccess) {
    undo_managed();
    return rc;
  }
  // Works on the copy, so the source keeps its state whether the paste succeeds or not.
  if (!CRVPropertyMapService::commitList(*copy->getPropertyMapListOrStruct())) {
    delete copy;
    undo_managed();
    return NRVResult::kFailed;
  }
  IRVServiceTarget* created = nullptr;
  rc = CreateServiceTarget(target_id, copy, created);
  if (rc != NRVResult::kSuccess) {
    delete copy;
    undo_managed();
    return rc;
  }
  auto* made = dynamic_cast<CRVCommonServiceTarget*>(created);
  if (made) {
    // Unlike CopyServiceTarget, a paste does not take over the source type of the original.
    made->SetSourceType(IRVServiceTarget::Other);
    CQVString type = device_type;
    CRVDeviceTypeDefault* defaults = nullptr;
    // The adjustment fits the pasted values to the given device type. It is optional: without
    // defaults for the type the paste goes on unadjusted.
    if (made->GetDeviceTypeDefault(type, defaults) == NRVResult::kSuccess) {
      CRVSimpleAdjustContext context;
      context.SetOperation(CRVSimpleAdjustContext::kPasted);
      made->AdjustPropertyMap(defaults, made->GetPropertyMap(), &context);
    }
  }
  // Comes after the last step that can fail, so the failure paths never have to take an entry out
  // of the list.
  m_ServiceTargets.push_back(created);
  out = created;
  return NRVResult::kSuccess;
}

// Created on first request and kept; each later call returns the same object. The service deletes
// it, so callers must not.
IRVServiceProvider* CRVCommonService::GetServiceProvider() {
  if (!m_pServiceProvider) m_pServiceProvider = new CRVCommonServiceProvider(this);
  return m_pServiceProvider;
}

void CRVCommonService::SetServiceMgrProvider(IRVServiceMgrProvider* provider) { m_pServiceMgrProvider = provider; }

IRVServiceMgrProvider* CRVCommonService::GetServiceMgrProvider() { return m_pServiceMgrProvider; }

ECode CRVCommonService::GetProperty(IRVServiceTarget*) { return NRVResult::kFailed; }

int CRVCommonService::IsPasswordWarningNeeded(CQVString&) { return 0; }

int CRVCommonService::IsNewPropertyAdded() { return m_nNewPropertyAdded; }

ECode CRVCommonService::OnBeginLoad(const CQVString&) { return NRVResult::kSuccess; }

ECode CRVCommonService::OnBeginImport(const CQVString&, int) { return NRVResult::kSuccess; }

ECode CRVCommonService::LoadCustomized(CRVXMLReader*, const IXMLDOMNode*, CRVPropertyMapListOrStruct*) {
  return NRVResult::kNotSupported;
}

ECode CRVCommonService::SaveCustomized(CRVXMLReader*, const IXMLDOMNode*, CRVPropertyMapListOrStruct*) {
  return NRVResult::kNotSupported;
}

// Fails until Initialize has created the manager. The map returned is the shared default, which
// AddServiceTarget copies before use.
ECode CRVCommonService::GetDefaultPropertyMap(const CQVString& device_type, CRVPropertyMap*& out) {
  if (!m_pDefaultPropertyMgr) return NRVResult::kFailed;
  return m_pDefaultPropertyMgr->GetPropertyMapByID(device_type, out);
}

ECode CRVCommonService::GetDefaultPropertyMgr(CRVDefaultPropertyMgr*& out) {
  if (!m_pDefaultPropertyMgr) return NRVResult::kFailed;
  out = m_pDefaultPropertyMgr;
  return NRVResult::kSuccess;
}

// kNotFound is passed through unchanged because LoadServiceTarget relies on it to skip an entry.
// Both outputs are written only on success.
ECode CRVCommonService::GetTargetUpgradeState(const CQVString& id, CRVCommonTarget::EUpgradeState& state,
                                              CQVString& device_type) {
  CRVCommonTargetMgr* targets = CRVCommonTargetMgr::GetTargetMgr(nullptr, nullptr);
  if (!targets) return NRVResult::kInvalidArgument;
  CRVCommonTarget managed;
  const ECode rc = targets->GetTargetByID(id, managed);
  if (rc != NRVResult::kSuccess) return rc;
  state = managed.GetUpgradeState();
  device_type = managed.GetDeviceType();
  return NRVResult::kSuccess;
}

// ---- the provider view ----

CRVCommonServiceProvider::~CRVCommonServiceProvider() = default;

// The provider keeps only a pointer to its service and no data of its own, so it must not be used
// after the service is gone.
CQVString CRVCommonServiceProvider::GetServiceName() const { return m_pService->GetServiceName(); }

unsigned int CRVCommonServiceProvider::GetServiceTargetCount() { return m_pService->GetServiceTargetCount(); }

// Positions follow the service's list and shift when a target is deleted, so an index should not
// be kept across a deletion. An empty slot gives success with a null provider.
ECode CRVCommonServiceProvider::GetServiceTarget(unsigned int index, IRVServiceTargetProvider*& out) {
  IRVServiceTarget* target = nullptr;
  const ECode rc = m_pService->GetServiceTargetByIndex(index, target);
  if (rc != NRVResult::kSuccess) return rc;
  out = target ? target->GetServiceTargetProvider() : nullptr;
  return NRVResult::kSuccess;
}

// On a miss out stays untouched, so the return code must be checked before the pointer is used.
ECode CRVCommonServiceProvider::GetServiceTarget(const CQVString& id, IRVServiceTargetProvider*& out) {
  IRVServiceTarget* target = nullptr;
  const ECode rc = m_pService->FindServiceTarget(id, target);
  if (rc != NRVResult::kSuccess) return rc;
  out = target ? target->GetServiceTargetProvider() : nullptr;
  return NRVResult::kSuccess;
}

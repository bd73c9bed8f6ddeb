// CRVDSJTServiceTarget: life cycle, menus, command routing, reading all job
// templates of the device, device-type change and the data upgrade.
#include <rvuijobtpl/CRVDSJTServiceTarget.h>

#include <rvuijobtpl/CRVDSJTService.h>
#include <rvuijobtpl/CRVDSJTTargetProvider.h>
#include <rvuijobtpl/IRVPrivateBoxTarget.h>
#include <rvuijobtpl/JTServiceCommon.h>

#include <rvfnjobtpl/CRVDSJTFunctionTarget.h>
#include <rvfnjobtpl/CRVDSTLEAccess.h>
#include <rvfnjobtpl/JobTemplateKeys.h>

#include <rvcommon/CRVCommonUtility.h>
#include <rvcommon/CRVMenuItem.h>
#include <rvcommon/CRVPropertyMap.h>
#include <rvcommon/CRVPropertyMapService.h>
#include <rvcommon/CRVSimpleAdjustContext.h>
#include <rvcommon/CRVTasklineKey.h>
#include <rvcommon/IRVEventObserver.h>

#include <rvcommonui/CRVCommonDialog.h>

#include <BlLogging.h>

#include <cstdio>
#include <new>

using namespace rvuijobtpl;
namespace K = NRVJobTemplateKey;

// First part of the path that GetLimitationPath puts together when the map has no limitation node.
const char CRVDSJTServiceTarget::kRoot[] = "Root";
// Full path of the one node that IsUpgradable excludes; the comparison is exact, so nodes below it
// are not covered.
const char CRVDSJTServiceTarget::kLimitationPath[] = "Root/Limitation/SupportOIDList";
// Stored data that counts as older than this version has its header fields read again in
// AdjustPropertyMap. Raising the number makes more stored files go through that step.
const char CRVDSJTServiceTarget::kDataVersion[] = "2.2.0";
const char CRVDSJTServiceTarget::kDataFolder[] = "Data Files/Brightline Ravelin/Plugin/DeviceSettingJobTemplate/";
// Name under which GetPrivateBoxTarget asks the service manager for the other service. It must
// match that service's own name, otherwise the links are silently left alone.
const char CRVDSJTServiceTarget::kPrivateBoxService[] = "DeviceSettingPrivateBox";

CRVDSJTServiceTarget::CRVDSJTServiceTarget() = default;

// Both helpers belong to the target. The function target is released through its own destroy(),
// the provider with a plain delete.
CRVDSJTServiceTarget::~CRVDSJTServiceTarget() {
  if (m_pFunctionTarget) {
    m_pFunctionTarget->destroy();
    m_pFunctionTarget = nullptr;
  }
  delete m_pProvider;
  m_pProvider = nullptr;
}

void CRVDSJTServiceTarget::destroy() { delete this; }

HICON CRVDSJTServiceTarget::GetIcon(EIconType) { return nullptr; }

// Created on the first request and then reused, so callers get the same pointer each time and must
// not delete it. If the allocation fails the result is null, and the next call tries again.
IRVServiceTargetProvider* CRVDSJTServiceTarget::GetServiceTargetProvider() {
  if (!m_pProvider) m_pProvider = new (std::nothrow) CRVDSJTTargetProvider(this);
  return m_pProvider;
}

// Hands over a new function target that already knows the device's ID. Without memory the result
// is -3 and out stays untouched.
NRVResult::ECode CRVDSJTServiceTarget::CreateFunctionTarget(IRVFunctionTarget*& out) {
  auto* target = new (std::nothrow) CRVDSJTFunctionTarget();
  if (!target) return NJTResult::Code(-3);
  target->SetTargetID(m_strTargetID);
  out = target;
  return NRVResult::kSuccess;
}

CRVDSJTService* CRVDSJTServiceTarget::GetJTService() { return dynamic_cast<CRVDSJTService*>(m_pService); }

// Finds the list in the map anew at each call, so no pointer goes stale when the map changes. Null
// means that the map, its content or the list node is missing. The list belongs to the map and
// must not be deleted by the caller.
CRVPropertyMapListOrStruct* CRVDSJTServiceTarget::GetJobTemplateList() {
  if (!m_pPropertyMap || !m_pPropertyMap->getPropertyMapListOrStruct()) return nullptr;
  CRVPropertyMap* list = m_pPropertyMap->getPropertyMapListOrStruct()->find(K::kJobTemplateList);
  return list ? list->getPropertyMapListOrStruct() : nullptr;
}

// ------------------------------------------------------------------ menus

namespace {

// A substring test, so a longer name that contains the entry name passes too. GetContextMenu
// therefore compares with the list's exact name first.
bool IsEntryName(const qvstd::CQVString& name) { return name.find(K::kJobTemplate) != qvstd::CQVString::npos; }

CRVMenuItem MenuItem(unsigned command, bool enabled = true) {
  return CRVMenuItem(static_cast<int>(command), LoadText(MenuTextId(command)), enabled, false, false,
                     CRVMenuItem::MenuNoCheck);
}

CRVMenuItem Separator() { return CRVMenuItem(0, "", true, true, false, CRVMenuItem::MenuNoCheck); }

// Whether ENTRY, with its state refreshed, is not marked deleted.
bool IsLiveEntry(CRVPropertyMap* entry) {
  if (!entry) return false;
  if (auto* s = entry->getPropertyMapListOrStruct()) s->getAndRefreshState();
  return entry->getState() != CRVPropertyMap::Deleted;
}

}  // namespace

// Builds the menu for the selected rows; the first path decides whether it is the menu of the list
// or of entries. If that path lies outside the template list or can't be found, the call succeeds
// and leaves the menu untouched.
NRVResult::ECode CRVDSJTServiceTarget::GetContextMenu(CRVQVStringList& paths, CRVMenuItemList& menu) {
  qvstd::CQVString first;
  if (!paths.GetItem(0, first) || first.find(K::kJobTemplateList) == qvstd::CQVString::npos)
    return NRVResult::kSuccess;
  CRVPropertyMap* node = CRVPropertyMapService::getNodeByPath(m_pPropertyMap, first);
  if (!node) return NRVResult::kSuccess;
  const bool is_list = node->getAttrName() == K::kJobTemplateList;
  if (!is_list && !IsEntryName(node->getAttrName())) return NRVResult::kSuccess;
  menu.RemoveAll();
  const unsigned count = paths.GetItemCount();
  if (is_list) {
    // The list row selected together with others has no menu: the old items are already gone at
    // this point, and the caller gets kNoSelection.
    if (count > 1) return NJTResult::kNoSelection;
    bool copy = false;
    // Copy on the list row is enabled as soon as one entry is not marked deleted; the loop stops
    // at the first such entry.
    if (auto* list = node->getPropertyMapListOrStruct())
      for (unsigned i = 0; i < list->count() && !copy; ++i) copy = IsLiveEntry((*list)[i]);
    menu.Append(MenuItem(kCmdNew));
    menu.Append(MenuItem(kCmdCopy, copy));
    menu.Append(MenuItem(kCmdPaste, IsPasteAllowed()));
    menu.Append(MenuItem(kCmdDelete));
    menu.Append(MenuItem(kCmdSettings));
    menu.Append(Separator());
    menu.Append(MenuItem(kCmdImport));
    return NRVResult::kSuccess;
  }
  bool copy = false;
  // One live entry in the selection is enough for Copy. With three entries selected, two of them
  // marked deleted, the menu is Copy (enabled), Delete and Settings; Edit and Export need exactly
  // one selected row.
  for (unsigned i = 0; i < count && !copy; ++i) {
    qvstd::CQVString path;
    paths.GetItem(i, path);
    copy = IsLiveEntry(CRVPropertyMapService::getNodeByPath(m_pPropertyMap, path));
  }
  if (count == 1) {
    menu.Append(MenuItem(kCmdEdit));
    menu.Append(MenuItem(kCmdCopy, copy));
    menu.Append(MenuItem(kCmdDelete));
    menu.Append(MenuItem(kCmdSettings));
    menu.Append(Separator());
    menu.Append(MenuItem(kCmdExport));
  } else {
    menu.Append(MenuItem(kCmdCopy, copy));
    menu.Append(MenuItem(kCmdDelete));
    menu.Append(MenuItem(kCmdSettings));
  }
  return NRVResult::kSuccess;
}

// --------------------------------------------------------------- commands

NRVResult::ECode CRVDSJTServiceTarget::OnCommand(unsigned int command_id, long parameter) {
  auto* paths = reinterpret_cast<CRVQVStringList*>(parameter);
  qvstd::CQVString first;
  if (!paths || !paths->GetItem(0, first)) return NRVResult::kFailed;
  // A '#' in the path marks a single entry, in contrast to the list row. The handlers use the flag
  // to refuse a command on the wrong kind of row: New refuses an entry, Edit requires one.
  const bool entry = first.find('#') != qvstd::CQVString::npos;
  CRVPropertyMap* node = CRVPropertyMapService::getNodeByPath(m_pPropertyMap, first);
  if (!node) return NRVResult::kFailed;
  // Every command starts from a clean slate: no Abort mark of an earlier
  // command, and the overwrite question asked again (a "Yes to all" of an
  // earlier run never overwrites unasked).
  m_nCancelMark = 0;
  // The overwrite decision lives in the service, while the Abort mark is a member of this target,
  // so both places need a reset.
  if (CRVDSJTService* service = GetJTService()) service->SetOverwriteDecision(CRVDSJTService::kAskEachTime);

  switch (command_id) {
    case kCmdNew:
      return OnNewCommand(*paths, node, entry);
    case kCmdEdit:
    case kCmdEnterKey:
    case kCmdDoubleClick:
      return OnEditCommand(*paths, node, entry);
    case kCmdCopy:
      return OnCopyCommand(*paths, node, entry);
    case kCmdPaste:
      return OnPasteCommand(*paths, node, entry);
    case kCmdDelete:
    case kCmdDeleteKey:
      return OnDeleteCommand(*paths, node, entry);
    case kCmdSettings:
      return OnSettingsCommand(*paths, node, entry);
    case kCmdImport:
      return OnImportCommand(*paths, node, entry);
    case kCmdExport:
      return OnExportCommand(*paths, node, entry);
    default:
      return NRVResult::kSuccess;
  }
}

// Adds a template from the list row. More than one path or an entry row is refused, and a device
// without the needed scanner is reported before the new template is started.
NRVResult::ECode CRVDSJTServiceTarget::OnNewCommand(CRVQVStringList& paths, CRVPropertyMap*, bool entry) {
  if (paths.GetItemCount() > 1) return NRVResult::kFailed;
  if (const NRVResult::ECode code = CheckScannerOptionAndReport(51010); code != NRVResult::kSuccess) return code;
  if (entry) return NRVResult::kFailed;
  const NRVResult::ECode code = AddNewJobTemplate();
  // A cancel leaves the view alone, but other failures still refresh it. If the list can't be
  // found, NotifyRefresh gets null and falls back to the whole map.
  if (code != NRVResult::kCancelled) NotifyRefresh(GetJobTemplateList());
  CRVPropertyMap* root = m_pPropertyMap;
  if (code == NRVResult::kSuccess) {
    ReportResult(CRVDSJTService::kHeadingStatus, root, 20351, 20331, CRVDSJTService::kSuccess);
    ShowChangeOwnerHint();
    return NJTResult::kReported;
  }
  // These codes go back to the caller without a result dialog; other failures are reported and
  // reduced to kFailed.
  if (code == NRVResult::kCancelled || code == NJTResult::kLocalOnly || code == NJTResult::kInternal) return code;
  ReportResult(CRVDSJTService::kHeadingStatus, root, 20379, 20333, CRVDSJTService::kFailure);
  return NRVResult::kFailed;
}

// Edits exactly one entry and then tells the private box and the view about it. The node is
// checked for null again after SetJobTemplate, so later steps must not take it for granted either.
NRVResult::ECode CRVDSJTServiceTarget::OnEditCommand(CRVQVStringList& paths, CRVPropertyMap*& node, bool entry) {
  if (paths.GetItemCount() > 1) return NRVResult::kFailed;
  if (const NRVResult::ECode code = CheckScannerOptionAndReport(51013); code != NRVResult::kSuccess) return code;
  if (!entry) return NRVResult::kFailed;
  m_nFullSave = 0;
  CRVTasklineKey old_key;
  // The key has to be read before the edit, because afterwards the entry may hold new values and
  // the old key could no longer be built.
  if (auto* s = node->getPropertyMapListOrStruct()) old_key.Initialize(*s);
  const NRVResult::ECode code = SetJobTemplate(node);
  // A refusal for the language has its own message and ends the command before the private box or
  // the view is told.
  if (code == NJTResult::kLanguage) {
    ShowMessage(20352, 20413, CRVDSJTService::kFailure);
    return NRVResult::kFailed;
  }
  if (code == NRVResult::kCancelled) {
    // A plain cancel leaves the view as it is; a cancel that carries the Abort mark still redraws
    // the entry.
    if (m_nCancelMark == kCancelMarkAbort) NotifyRefresh(node);
    return code;
  }
  CRVTasklineKey new_key;
  if (node)
    if (auto* s = node->getPropertyMapListOrStruct()) new_key.Initialize(*s);
  // Runs for failures too, apart from the language refusal and the cancel handled above. The box
  // receives the old and the new key as a pair, so that links kept under the old one can follow
  // the template.
  if (IRVPrivateBoxTarget* box = GetPrivateBoxTarget()) {
    Log().LogWrite(16, "Call PrivateBox UpdateModifiedJTData. Old keyword=%s, New keyword=%s",
                   old_key.GetKeyword().c_str(), new_key.GetKeyword().c_str());
    box->UpdateModifiedJTData(old_key, new_key);
  }
  NotifyRefresh(node);
  if (code == NRVResult::kSuccess) {
    ReportResult(CRVDSJTService::kHeadingStatus, m_pPropertyMap, 20352, 20334, CRVDSJTService::kSuccess);
    ShowChangeOwnerHint();
    return NJTResult::kReported;
  }
  if (code == NJTResult::kNotOverwritten || code == NJTResult::kLocalOnly || code == NJTResult::kInternal)
    return code;
  ReportResult(CRVDSJTService::kHeadingStatus, m_pPropertyMap, 20379, 20335, CRVDSJTService::kFailure);
  return NRVResult::kFailed;
}

// Passes the node's full path to the observer. A null node stands for the whole map, and without
// an observer nothing happens.
void CRVDSJTServiceTarget::NotifyRefresh(CRVPropertyMap* node) {
  if (!m_pEventObserver) return;
  CRVPropertyMap* shown = node ? node : m_pPropertyMap;
  m_pEventObserver->UpdateNotify(IRVEventObserver::kModeRefresh, this,
                                 shown ? shown->getFullPath() : qvstd::CQVString());
}

void CRVDSJTServiceTarget::ShowMessage(long title_id, long message_id, int kind) {
  const qvstd::CQVString name = m_pService ? m_pService->GetServiceName() : qvstd::CQVString();
  CRVCommonDialog dialog(name, "");
  const qvstd::CQVString message = LoadText(static_cast<unsigned>(message_id));
  const qvstd::CQVString title = LoadText(static_cast<unsigned>(title_id));
  if (kind == CRVDSJTService::kFailure) dialog.ShowError(message, title);
  else if (kind == CRVDSJTService::kSuccess) dialog.ShowInfo(message, title);
}

// Counterpart of the service's ReportResult for a node inside one device. The failure details come
// from the service's FormatNotifyMsg; if the service is not a CRVCommonService, the dialog still
// opens, with empty details.
void CRVDSJTServiceTarget::ReportResult(int heading, CRVPropertyMap* node, long title_id, long message_id,
                                        int kind) {
  unsigned heading_id = 0;
  if (heading == CRVDSJTService::kHeadingStatus) heading_id = 20385;
  else if (heading == CRVDSJTService::kHeadingDeletion) heading_id = 20383;
  else if (heading == CRVDSJTService::kHeadingRetrieval) heading_id = 20384;
  const qvstd::CQVString heading_text = heading_id ? LoadText(heading_id) : qvstd::CQVString();
  const qvstd::CQVString message = LoadText(static_cast<unsigned>(message_id));
  const qvstd::CQVString name = m_pService ? m_pService->GetServiceName() : qvstd::CQVString();
  CRVCommonDialog dialog(name, "");
  if (kind == CRVDSJTService::kFailure) {
    qvstd::CQVString details;
    if (auto* service = dynamic_cast<CRVCommonService*>(m_pService))
      service->FormatNotifyMsg(this, node, details, true, false, false, true, false);
    dialog.ResultReport(message, heading_text, LoadText(static_cast<unsigned>(title_id)), details);
  } else if (kind == CRVDSJTService::kSuccess) {
    dialog.ResultReport(message, heading_text, "", "");
  }
}

// ------------------------------------------------------ reading all of them

NRVResult::ECode CRVDSJTServiceTarget::GetAllJobTemplate() {
  CRVPropertyMapListOrStruct* root = m_pPropertyMap ? m_pPropertyMap->getPropertyMapListOrStruct() : nullptr;
  if (!root) return NJTResult::kNoTargetInfo;
  CRVPropertyMapService::setSettingResultOrigin(*root);

  const NRVResult::ECode type = CheckDeviceType();
  if (type == NJTResult::kWrongDeviceType) {
    // Each of the three known failures gets its own result number: 18 for another device type, 17
    // for no connection, 3 for missing target data.
    SetResult(root, 18);
    return type;
  }
  if (type == NJTResult::kNoConnection) {
    SetResult(root, 17);
    return type;
  }
  if (type == NJTResult::kNoTargetInfo) {
    SetResult(root, 3);
    return type;
  }
  if (type != NRVResult::kSuccess) return type;

  CRVPropertyMap* limitation = nullptr;
  if (const NRVResult::ECode code = GetOwnerLimitation(limitation); code != NRVResult::kSuccess) {
    if (code == NJTResult::kNoManagementService) SetResult(root, 44);
    return code;
  }

  CRVPropertyMap* copy = nullptr;
  // From here on the copy belongs to this method, so each way out has to delete it.
  if (!CRVPropertyMapService::CreatePropertyMapCopy(m_pPropertyMap, copy) || !copy) {
    SetResult(root, 3);
    return NJTResult::kNoTargetInfo;
  }
  CRVPropertyMap* copy_list_node =
      copy->getPropertyMapListOrStruct() ? copy->getPropertyMapListOrStruct()->find(K::kJobTemplateList) : nullptr;
  CRVPropertyMapListOrStruct* copy_list = copy_list_node ? copy_list_node->getPropertyMapListOrStruct() : nullptr;
  if (!copy_list || copy_list->getType() != CRVPropertyMap::List) {
    delete copy;
    SetResult(root, 3);
    return NJTResult::kNoTargetInfo;
  }
  // Counts down so that a removal doesn't shift the entries still to be visited. remove() hands
  // the entry back, and it has to be deleted here.
  for (unsigned i = copy_list->count(); i > 0; --i) delete copy_list->remove(i - 1);
  CRVPropertyMap* prototype = nullptr;
  if (CreateDefaultJobTemplate(prototype) != NRVResult::kSuccess || !prototype) {
    delete copy;
    SetResult(root, 3);
    return NJTResult::kNoTargetInfo;
  }
  // The function gets a list that holds one default entry and nothing else. Once appended, that
  // entry belongs to the copy and goes away with it.
  copy_list->append(prototype);

  // A separate variable, because the result is read from run_node after the run and it may then be
  // null; copy_list itself is not used again.
  CRVPropertyMap* run_node = copy_list;
  const IRVFunctionTarget::EFunctionStatus status =
      m_pFunctionTarget ? m_pFunctionTarget->Run("GetAllJobTemplate", run_node) : IRVFunctionTarget::kError;
  if (status != IRVFunctionTarget::kSuccess) {
    delete copy;
    // Whatever the status was, the root gets result 12. The service's table turns that into text
    // 20371, the same text that its retrieval report shows for a failure.
    SetResult(root, 12);
    return NJTResult::kGetAllFailed;
  }

  CRVPropertyMapListOrStruct* own = GetJobTemplateList();
  if (own) {
    auto* returned = run_node ? run_node->getPropertyMapListOrStruct() : nullptr;
    // Copies the content by value and has to happen before the copy is deleted, since the returned
    // list may lie inside it.
    if (returned) *own = *returned;
  }
  delete copy;
  if (own) {
    // The values just read become the new baseline of each entry. Without this step freshly read
    // templates could show up as local changes. The list's own state is refreshed afterwards,
    // because it depends on the states of its entries.
    for (unsigned i = 0; i < own->count(); ++i) CommitEntry((*own)[i]);
    own->refreshState();
  }
  SetSourceType(static_cast<ESourceType>(1));
  SetResult(root, 13);
  return NRVResult::kSuccess;
}

// ------------------------------------------------- device type and upgrade

NRVResult::ECode CRVDSJTServiceTarget::DeviceTypeChanged(qvstd::CQVString& old_oid, qvstd::CQVString& new_oid) {
  // Decided before the base class runs, because that call receives both OIDs by non-const
  // reference.
  const bool compatible = IsCompatibleType(old_oid, new_oid);
  if (const NRVResult::ECode code = CRVCommonServiceTarget::DeviceTypeChanged(old_oid, new_oid);
      code != NRVResult::kSuccess)
    return code;
  if (compatible) return NRVResult::kSuccess;
  CRVPropertyMapListOrStruct* list = GetJobTemplateList();
  if (!list) {
    SetResult(m_pPropertyMap, 3);
    return NJTResult::kNoTargetInfo;
  }
  for (unsigned i = list->count(); i > 0; --i) delete list->remove(i - 1);
  if (IRVPrivateBoxTarget* box = GetPrivateBoxTarget()) {
    Log().LogWrite(16, "Call PrivateBox ClearAllLinkJT.");
    box->ClearAllLinkJT();
  } else {
    Log().LogWrite(16, "Private Box ClearAllLinkJT Not Called.");
  }
  return NRVResult::kSuccess;
}

// Gives the path of the limitation node, or, if the map has none, a path composed of kRoot, a
// slash and the node's name. It succeeds in both cases, so a returned path does not prove that the
// node exists.
NRVResult::ECode CRVDSJTServiceTarget::GetLimitationPath(qvstd::CQVString& out) {
  CRVPropertyMap* limitation = nullptr;
  if (GetLimitation(limitation) == NRVResult::kSuccess && limitation) out = limitation->getFullPath();
  else out = qvstd::CQVString(kRoot) + "/" + K::kLimitation;
  return NRVResult::kSuccess;
}

NRVResult::ECode CRVDSJTServiceTarget::IsUpgradable(CRVPropertyMap* node) {
  if (node && node->getFullPath() == kLimitationPath) return NRVResult::kNotUpgradable;
  return NRVResult::kSuccess;
}

// Brings stored templates up to the current data version. For each entry the stored instruction
// file is decoded into a file on disk, its header is read, and the header's fields are written
// back into the entry. Other contexts, other operations and data that is recent enough return
// success unchanged. The first entry that fails stops the run, while entries before it keep their
// new values.
NRVResult::ECode CRVDSJTServiceTarget::AdjustPropertyMap(CRVDeviceTypeDefault* defaults, CRVPropertyMap* map,
                                                         CRVAdjustContext* context) {
  if (!defaults || !map || !context) return NRVResult::kFailed;
  // This check has to stay ahead of the static_cast below, which does no check of its own.
  if (!context->IsKindOf(CRVSimpleAdjustContext::_GetBaseClass())) return NRVResult::kSuccess;
  auto* simple = static_cast<CRVSimpleAdjustContext*>(context);
  if (simple->GetOperation() != CRVSimpleAdjustContext::kUpgradeStoredData) return NRVResult::kSuccess;
  if (!CRVCommonUtility::IsOldVersion(kDataVersion, simple->GetFileVersion())) return NRVResult::kSuccess;
  CRVPropertyMap* list_node =
      map->getPropertyMapListOrStruct() ? map->getPropertyMapListOrStruct()->find(K::kJobTemplateList) : nullptr;
  CRVPropertyMapListOrStruct* list = list_node ? list_node->getPropertyMapListOrStruct() : nullptr;
  if (!list) return NRVResult::kFailed;
  for (unsigned i = 0; i < list->count(); ++i) {
    CRVPropertyMap* entry = (*list)[i];
    JobTemplateAttr attr;
    // The attributes start from what the entry holds, so a field that the header doesn't set keeps
    // its stored value when they are written back.
    GetJTAttrFromEntry(entry, attr);
    qvstd::CQVString path;
    if (!CRVDSTLEAccess::DecodeBuffToFile(attr.strInstructionFile, path)) return NRVResult::kFailed;
    CRVDSTLEAccess access;
    const NRVResult::ECode read = access.load_Header(&attr, path);
    // The decoded file is removed before the result is examined, so an unreadable header doesn't
    // leave it behind.
    std::remove(path.c_str());
    if (read != NRVResult::kSuccess) return NRVResult::kFailed;
    SetJTAttrToEntry(entry, attr);
  }
  return NRVResult::kSuccess;
}

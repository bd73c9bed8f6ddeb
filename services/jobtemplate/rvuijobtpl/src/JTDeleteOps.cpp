// Deleting job templates: selected entries or all entries of one device, in
// the application only (entries stay marked Deleted until the next save) or
// on the device at once, with the private-box links cleared.
#include "CRVDSJTProgressDlg.h"
#include "JTOpsCommon.h"
#include "rvuijobtpl/CRVDSJTService.h"
#include "rvuijobtpl/CRVDSJTServiceTarget.h"
#include "rvuijobtpl/IRVPrivateBoxTarget.h"

#include <rvfnjobtpl/CRVDSJTFunctionTarget.h>

#include <rvcommon/CRVServiceTargetList.h>
#include <rvcommon/CRVTasklineKey.h>
#include <rvcommonui/CRVCommonDialog.h>
#include <rvcommonui/CRVProgressDlg.h>

#include <BlLogging.h>

#include <vector>

using NRVResult::ECode;
using qvstd::CQVString;
using namespace rvuijobtpl;
namespace K = NRVJobTemplateKey;

namespace {

constexpr ECode kLocalOnly = NRVResult::ECode(-69);

CRVDSJTFunctionTarget* JTFunction(CRVDSJTServiceTarget* target) {
  return dynamic_cast<CRVDSJTFunctionTarget*>(target->GetFunctionTarget());
}

void ResetResults(CRVPropertyMap* root) {
  if (auto* container = root ? root->getPropertyMapListOrStruct() : nullptr)
    CRVPropertyMapService::setSettingResultOrigin(*container);
}

void RefreshState(CRVPropertyMap* root) {
  if (auto* container = root ? root->getPropertyMapListOrStruct() : nullptr) container->refreshState();
}

// "<identifier>:<name>", or the name alone without identifier.
CQVString ItemText(CRVPropertyMap* entry) {
  if (!entry) return CQVString();
  const CQVString id = EntryString(entry, K::kIdentifier);
  const CQVString name = EntryString(entry, K::kName);
  return id.empty() ? name : id + ":" + name;
}

// Cancel gives none, OK a local delete and SaveTo a delete on the device. Another answer leaves
// kind as it came in, so the caller's starting value decides what happens then.
int KindOfAnswer(CRVCommonDialog::EButtonID answer, int kind) {
  if (answer == CRVCommonDialog::kBtnCancel) return CRVDSJTServiceTarget::kDeleteNone;
  if (answer == CRVCommonDialog::kBtnOK) return CRVDSJTServiceTarget::kDeleteLocal;
  if (answer == CRVCommonDialog::kBtnSaveTo) return CRVDSJTServiceTarget::kDeleteOnDevice;
  return kind;
}

// Takes ENTRY out of its parent list and deletes it.
void RemoveEntry(CRVPropertyMap* entry) {
  CRVPropertyMapListOrStruct* parent = entry->getParentPropertyMap();
  if (parent) {
    for (unsigned i = 0; i < parent->count(); ++i) {
      if ((*parent)[i] == entry) {
        // The entry is found by its pointer, and what remove() gives back is deleted. The return
        // matters: falling through would delete the same entry again.
        delete parent->remove(i);
        return;
      }
    }
  }
  // Reached only by an entry with no parent or one its parent does not list. After this method the
  // caller must not touch the entry or its container.
  delete entry;
}

void MarkDeleted(CRVPropertyMap* entry) {
  if (auto* container = entry->getPropertyMapListOrStruct())
    container->setAllNodeState(CRVPropertyMap::Deleted);
  else
    entry->setState(CRVPropertyMap::Deleted);
}

// The device-type check and the connection test before a device delete.
ECode CheckDeviceReachable(CRVDSJTServiceTarget* target) {
  CRVPropertyMap* root = target->GetPropertyMap();
  ECode rc = target->CheckDeviceType();
  if (rc == -61) SetResult(root, kResultNoConnection);
  if (rc == -18) SetResult(root, kResultWrongDeviceType);
  if (rc == -15) SetResult(root, kResultNoTargetInfo);
  if (rc != NRVResult::kSuccess) return rc;
  CRVDSJTFunctionTarget* function = JTFunction(target);
  if (!function) return NRVResult::kFailed;
  CRVPropertyMap* map = root;
  const IRVFunctionTarget::EFunctionStatus status = function->Run("ConnectKorrinDevice", map);
  if (status != IRVFunctionTarget::kSuccess) return target->TranslateStatus(status, root);
  return NRVResult::kSuccess;
}

// A copy of the pointers, which lets a loop remove entries from the list without shifting the ones
// still to come. A null list gives an empty result.
std::vector<CRVPropertyMap*> Children(CRVPropertyMapListOrStruct* list) {
  std::vector<CRVPropertyMap*> out;
  for (unsigned i = 0; list && i < list->count(); ++i) out.push_back((*list)[i]);
  return out;
}

// The limitation read again after a device delete.
ECode RereadLimitation(CRVDSJTServiceTarget* target) {
  CRVPropertyMap* limitation = nullptr;
  const ECode rc = target->GetOwnerLimitation(limitation);
  if (rc == NRVResult::kSuccess) return rc;
  if (rc == -84) {
    SetResult(target->GetPropertyMap(), kResultNoManagementService);
    return rc;
  }
  // Failures other than -84 all become -63, so -15 for example comes back as -63 with the
  // unreadable-limitation result.
  SetResult(target->GetPropertyMap(), kResultLimitationUnreadable);
  return NRVResult::ECode(-63);
}

}  // namespace

void CRVDSJTServiceTarget::ConfirmDeleteSelected(int& kind, CRVQVStringList& paths, CRVDSJTServiceTarget* target) {
  CRVCommonDialog dialog(CRVDSJTService::kServiceName, "");
  CQVString first;
  CRVPropertyMap* entry = nullptr;
  // The question shows the first selected entry and the number of paths: for three paths, the text
  // of the first and a count of 3.
  if (target && paths.GetItem(0, first)) entry = CRVPropertyMapService::getNodeByPath(target->GetPropertyMap(), first);
  const CRVCommonDialog::EButtonID answer = dialog.Confirmation4DelAttr(
      target, LoadText(20313), LoadText(20332), ItemText(entry), static_cast<long>(paths.GetItemCount()), 1);
  kind = KindOfAnswer(answer, kind);
}

void CRVDSJTServiceTarget::ConfirmDeleteAll(int& kind, int flag, CRVDSJTServiceTarget* target) {
  CRVCommonDialog dialog(CRVDSJTService::kServiceName, "");
  CRVPropertyMapListOrStruct* list = target ? target->GetJobTemplateList() : nullptr;
  CRVPropertyMap* first = list ? (*list)[0] : nullptr;
  const long count = list ? static_cast<long>(list->count()) : 0;
  const CRVCommonDialog::EButtonID answer = dialog.Confirmation4DelAttr(
      target, LoadText(flag == 1 ? 20321 : 20313), LoadText(20332), ItemText(first), count, 1);
  kind = KindOfAnswer(answer, kind);
}

ECode CRVDSJTServiceTarget::DeleteJobtemplate(CRVQVStringList& paths) {
  Log().LogWrite(16, "CRVDSJTServiceTarget::DeleteJobtemplate() In.");
  if (paths.GetItemCount() == 0) return NRVResult::kCancelled;
  CRVPropertyMap* root = GetPropertyMap();
  ResetResults(root);
  int kind = kDeleteNone;
  ConfirmDeleteSelected(kind, paths, this);
  if (kind == kDeleteNone) return NRVResult::kCancelled;
  JTWaitCursor wait;
  ResetResults(root);
  ECode rc = NRVResult::kSuccess;
  if (kind == kDeleteOnDevice) {
    // The device is tested once, before an entry is marked or a link cleared, so an unreachable
    // device leaves the list as it was.
    rc = RunDeviceWork(nullptr, [this] { return CheckDeviceReachable(this); });
    if (rc != NRVResult::kSuccess) return rc;
  }
  // One entry runs directly for either kind; several entries on the device go through the progress
  // dialog, and several local ones through the plain loop below.
  if (paths.GetItemCount() == 1) {
    CQVString path;
    paths.GetItem(0, path);
    CRVPropertyMap* entry = CRVPropertyMapService::getNodeByPath(root, path);
    rc = RunDeviceWork(nullptr, [this, entry, kind] { return DeleteOneJobTemplate(entry, kind); });
  } else if (kind == kDeleteOnDevice) {
    CRVDSJTProgressDlg progress(&paths, kDeleteSelected, 1, this);
    progress.DoModal();
    rc = static_cast<ECode>(progress.m_nResult);
  } else {
    // Resolve every path first: a removed entry must not shift the others.
    std::vector<CRVPropertyMap*> entries;
    for (unsigned i = 0; i < paths.GetItemCount(); ++i) {
      CQVString path;
      paths.GetItem(i, path);
      entries.push_back(CRVPropertyMapService::getNodeByPath(root, path));
    }
    for (CRVPropertyMap* entry : entries) {
      const ECode one = DeleteOneJobTemplate(entry, kind);
      // A failure does not stop the loop and a later success does not hide it: success, kNotFound,
      // success ends as kNotFound. Of two failures the last one counts.
      if (one != NRVResult::kSuccess) rc = one;
    }
  }
  if (rc != NRVResult::kSuccess && rc != NRVResult::kCancelled) {
    SetResult(root, kResultDeleteFailed);
    SetResult(GetJobTemplateList(), kResultDeleteFailed);
    return rc;
  }
  SetResult(root, kResultDeleted);
  if (kind == kDeleteOnDevice) {
    // Only a device delete reads the limitation again; if that fails, its code becomes the result
    // and the refresh below is skipped.
    const ECode reread = RunDeviceWork(nullptr, [this] { return RereadLimitation(this); });
    if (reread != NRVResult::kSuccess) return reread;
  }
  RefreshState(root);
  Log().LogWrite(16, "CRVDSJTServiceTarget::DeleteJobtemplate() Out.");
  return kind == kDeleteLocal ? kLocalOnly : NRVResult::kSuccess;
}

// Works in a fixed order: clear the private-box link, mark the entry Deleted, delete it on the
// device if asked, then take it out of the list. A local delete stops after the mark and leaves
// the entry in the list.
ECode CRVDSJTServiceTarget::DeleteOneJobTemplate(CRVPropertyMap* entry, int kind) {
  CRVPropertyMap* root = GetPropertyMap();
  auto* container = entry ? entry->getPropertyMapListOrStruct() : nullptr;
  // An unresolved path arrives here as a null entry and ends as kNotFound, before a key is built
  // or a link cleared.
  if (!container || !container->find(K::kIdentifier)) {
    SetResult(root, kResultNoTargetInfo);
    return NRVResult::kNotFound;
  }
  CRVTasklineKey key(*container);
  IRVPrivateBoxTarget* box = GetPrivateBoxTarget();
  if (box) {
    Log().LogWrite(16, "Call PrivateBox ClearLinkJT. Keyword=%s", key.GetKeyword().c_str());
    box->ClearLinkJT(key);
  }
  // An entry in state Added is dropped at once, without a call to the device even for
  // kDeleteOnDevice. It is freed here, so nothing after this may use it.
  if (entry->getState() == CRVPropertyMap::Added) {
    RemoveEntry(entry);
    return NRVResult::kSuccess;
  }
  MarkDeleted(entry);
  if (kind == kDeleteOnDevice) {
    CRVDSJTFunctionTarget* function = JTFunction(this);
    if (!function) return NRVResult::kFailed;
    function->ResetAllVXMiCode();
    CRVPropertyMap* node = entry;
    const IRVFunctionTarget::EFunctionStatus status = function->Run("Delete", node);
    if (status != IRVFunctionTarget::kSuccess) {
      SetResult(root, kResultDeleteFailed);
      SetResult(GetJobTemplateList(), kResultDeleteFailed);
      const ECode rc = TranslateStatus(status, entry);
      CheckDeviceBusy(entry);
      return rc;
    }
    // Build this key before RemoveEntry, which frees the entry that the container belongs to.
    CRVTasklineKey deleted(*container);
    if (box) {
      Log().LogWrite(16, "Call PrivateBox OnDeviceTasklineDeleted. keyword=%s", deleted.GetKeyword().c_str());
      // A failure in the private box is only logged: the device has already deleted the entry, so
      // the delete still counts as done.
      if (box->OnDeviceTasklineDeleted(deleted) != 0)
        Log().LogWrite(16, "Call PrivateBox OnDeviceTasklineDeleted failed");
    }
    // The parent has to be read first, as the entry is gone after RemoveEntry and the result still
    // has to be set on the list.
    CRVPropertyMapListOrStruct* parent = entry->getParentPropertyMap();
    RemoveEntry(entry);
    SetResult(parent, kResultDeleted);
    SetResult(root, kResultDeleted);
  }
  return NRVResult::kSuccess;
}

ECode CRVDSJTServiceTarget::DeleteEachJobTemplate(int kind) {
  // The log line names the all-entries delete, as the support staff know it.
  Log().LogWrite(16, "CRVDSJTServiceTarget::DeleteAllJobTemplate() In.");
  CRVPropertyMap* root = GetPropertyMap();
  ResetResults(root);
  if (kind == kDeleteNone) return NRVResult::kCancelled;
  JTWaitCursor wait;
  ECode rc = NRVResult::kSuccess;
  if (kind == kDeleteOnDevice) {
    rc = RunDeviceWork(nullptr, [this] { return CheckDeviceReachable(this); });
    if (rc != NRVResult::kSuccess) return rc;
  }
  CRVPropertyMapListOrStruct* list = GetJobTemplateList();
  const std::vector<CRVPropertyMap*> entries = Children(list);
  // The progress dialog is used only for two or more entries on the device. A single entry runs
  // directly, and an empty list goes straight on to the results with kSuccess.
  if (entries.size() > 1) {
    if (kind == kDeleteOnDevice) {
      CRVDSJTProgressDlg progress(list, kDeleteListed, 1, this);
      progress.DoModal();
      rc = static_cast<ECode>(progress.m_nResult);
    } else {
      for (CRVPropertyMap* entry : entries) {
        const ECode one = DeleteOneJobTemplate(entry, kind);
        if (one != NRVResult::kSuccess) rc = one;
      }
    }
  } else if (entries.size() == 1) {
    rc = RunDeviceWork(nullptr, [this, &entries, kind] { return DeleteOneJobTemplate(entries.front(), kind); });
  }
  if (rc != NRVResult::kSuccess && rc != NRVResult::kCancelled) {
    SetResult(root, kResultDeleteFailed);
    SetResult(list, kResultDeleteFailed);
    return rc;
  }
  SetResult(root, kResultDeleted);
  SetResult(list, kResultDeleted);
  if (kind == kDeleteOnDevice) {
    const ECode reread = RunDeviceWork(nullptr, [this] { return RereadLimitation(this); });
    if (reread != NRVResult::kSuccess) return reread;
  }
  RefreshState(root);
  Log().LogWrite(16, "CRVDSJTServiceTarget::DeleteJobtemplate() Out.");
  return kind == kDeleteLocal ? kLocalOnly : NRVResult::kSuccess;
}

// Called by DeleteJobTemplates for a whole device. Unlike DeleteEachJobTemplate it first marks or
// drops the entries and clears their links with one call, and only then turns to the device.
ECode CRVDSJTServiceTarget::DeleteAllJobTemplate(int kind) {
  Log().LogWrite(16, "CRVDSJTServiceTarget::DeleteAllJobTemplate() In.");
  if (kind == kDeleteNone) return NRVResult::kCancelled;
  CRVPropertyMap* root = GetPropertyMap();
  ResetResults(root);
  ECode rc = CheckScannerOption();
  if (rc == -71) SetResult(root, kResultNoScanner);
  if (rc != NRVResult::kSuccess) return rc;
  CRVPropertyMapListOrStruct* list = GetJobTemplateList();
  CRVTasklineKeyList keys;
  // Runs from the end so that removing entry i shifts only entries already handled: with three
  // entries the order is 2, 1, 0. A null list skips the loop.
  for (unsigned i = list ? list->count() : 0; i-- > 0;) {
    CRVPropertyMap* entry = (*list)[i];
    // The key must be taken before the entry may be deleted a few lines on; links of Added entries
    // are therefore cleared as well.
    if (auto* container = entry ? entry->getPropertyMapListOrStruct() : nullptr) keys.Append(*container);
    if (!entry) continue;
    if (entry->getState() == CRVPropertyMap::Added)
      delete list->remove(i);
    else
      MarkDeleted(entry);
  }
  if (IRVPrivateBoxTarget* box = GetPrivateBoxTarget()) {
    Log().LogWrite(16, "Call PrivateBox ClearLinkJTList for local delete and device delete.");
    box->ClearLinkJTList(keys);
  }
  rc = NRVResult::kSuccess;
  if (kind == kDeleteOnDevice) {
    rc = RunDeviceWork(nullptr, [this] { return CheckDeviceReachable(this); });
    if (rc != NRVResult::kSuccess) return rc;
    CRVDSJTFunctionTarget* function = JTFunction(this);
    if (!function) return NRVResult::kFailed;
    bool failed = false;
    // The Added entries are gone by now, so the device is not asked about them. The snapshot lets
    // RemoveEntry shorten the list inside the loop.
    for (CRVPropertyMap* entry : Children(list)) {
      function->ResetAllVXMiCode();
      CRVPropertyMap* node = entry;
      const IRVFunctionTarget::EFunctionStatus status = function->Run("Delete", node);
      if (status != IRVFunctionTarget::kSuccess) {
        rc = TranslateStatus(status, entry);
        // A failed entry stays in the list with its own result while the loop goes on; rc keeps
        // the code of the last failure.
        SetResult(entry, kResultDeleteFailed);
        CheckDeviceBusy(entry);
        failed = true;
      } else {
        RemoveEntry(entry);
        SetResult(list, kResultDeleted);
      }
    }
    RefreshState(root);
    if (failed) {
      SetResult(root, kResultDeleteFailed);
      SetResult(list, kResultDeleteFailed);
    } else {
      SetResult(root, kResultDeleted);
      SetResult(list, kResultDeleted);
      // The source type becomes Active only when no delete on the device failed.
      SetSourceType(IRVServiceTarget::Active);
    }
    CRVPropertyMap* limitation = nullptr;
    // A failed reread leaves a result on the root but does not change rc, so the return value
    // speaks for the deletes alone.
    const ECode reread = GetOwnerLimitation(limitation);
    if (reread == -84) SetResult(root, kResultNoManagementService);
    if (reread == -63) SetResult(root, kResultLimitationUnreadable);
  }
  RefreshState(root);
  Log().LogWrite(16, "CRVDSJTServiceTarget::DeleteAllJobTemplate() Out.");
  return rc;
}

// --- The service's delete for one device and its question. ---

void CRVDSJTService::ConfirmDelete(int& scope, int selection, CRVServiceTargetList* targets) {
  CRVCommonDialog dialog(GetServiceName(), "");
  // No entry is named and the count is 1, however many targets are passed.
  const CRVCommonDialog::EButtonID answer =
      dialog.Confirmation4DelAttr(targets, LoadText(selection == 1 ? 20321 : 20313), "", "", 1, 1);
  scope = KindOfAnswer(answer, scope);
}

ECode CRVDSJTService::DeleteJobTemplates(CRVServiceTargetList* targets, int scope) {
  auto* target = targets ? dynamic_cast<CRVDSJTServiceTarget*>(targets->GetItem(0)) : nullptr;
  if (!target) return NRVResult::kFailed;
  CRVTimerProgressDlg* progress = nullptr;
  if (scope == CRVDSJTServiceTarget::kDeleteOnDevice) {
    // Only a device delete shows progress, and even then the dialog may be null, so RunDeviceWork
    // has to cope with a null progress.
    progress = CRVTimerProgressDlg::CreateInstance(0, 100, 1, LoadText(20411).c_str());
    if (progress) progress->Show(LoadText(20327).c_str());
  }
  const ECode rc = RunDeviceWork(progress, [target, scope] { return target->DeleteAllJobTemplate(scope); });
  if (progress) progress->Close();
  if (rc == NRVResult::kSuccess)
    ReportResult(kHeadingDeletion, targets, 20354, 20337, kSuccess);
  else if (rc != NRVResult::kCancelled && rc != kLocalOnly)
    ReportResult(kHeadingDeletion, targets, 20380, 20336, kFailure);
  // Refreshes after each outcome, a cancel included; the code is passed on unchanged for
  // OnDeleteCommand to return.
  NotifyRefresh(target);
  return rc;
}

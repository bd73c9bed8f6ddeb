// Owner changes of the job-template service target: the settings command on
// selected entries or on the whole list, the service's form for one device,
// and the write of one entry's owner to the device.
#include "CRVDSJTOwnerDlg.h"
#include "CRVDSJTProgressDlg.h"
#include "JTOpsCommon.h"
#include "rvuijobtpl/CRVDSJTService.h"
#include "rvuijobtpl/CRVDSJTServiceTarget.h"
#include "rvuijobtpl/IRVPrivateBoxTarget.h"

#include <rvfnjobtpl/CRVDSJTFunctionTarget.h>

#include <rvcommon/CRVTasklineKey.h>
#include <rvcommonui/CRVCommonDialog.h>
#include <rvcommonui/CRVProgressDlg.h>

#include <BlLogging.h>

#include <memory>
#include <vector>

using NRVResult::ECode;
using qvstd::CQVString;
using namespace rvuijobtpl;
namespace K = NRVJobTemplateKey;

namespace {

// The answer when the owners were changed in the property map alone and nothing was written to the
// device.
constexpr ECode kLocalOnly = NRVResult::ECode(-69);

// Null when the target has no function target or one of another class; callers must test it, and
// they treat null as a failure.
CRVDSJTFunctionTarget* JTFunction(CRVDSJTServiceTarget* target) {
  return dynamic_cast<CRVDSJTFunctionTarget*>(target->GetFunctionTarget());
}

// The device-type check before a device write, with its setting results.
ECode CheckDeviceTypeMarked(CRVDSJTServiceTarget* target, CRVPropertyMap* root) {
  // Codes other than these three go back without a setting result, so only the returned code tells
  // the caller of them.
  const ECode rc = target->CheckDeviceType();
  if (rc == -61) SetResult(root, kResultNoConnection);
  if (rc == -18) SetResult(root, kResultWrongDeviceType);
  if (rc == -15) SetResult(root, kResultNoTargetInfo);
  return rc;
}

// The owner limitation read again, with its setting results.
ECode ReadLimitationMarked(CRVDSJTServiceTarget* target, CRVPropertyMap* root, CRVPropertyMap*& limitation) {
  // LIMITATION is passed by reference, so the caller's pointer is the one filled; success leaves
  // the results untouched.
  const ECode rc = target->GetOwnerLimitation(limitation);
  if (rc == -63) SetResult(root, kResultLimitationUnreadable);
  if (rc == -84) SetResult(root, kResultNoManagementService);
  return rc;
}

// The five values are fetched only to learn whether the call succeeds, and are dropped on return.
bool TargetInfoOK(CRVDSJTServiceTarget* target) {
  CQVString type, address, name, account, password;
  return target->GetTargetInfo(type, address, name, account, password) == NRVResult::kSuccess;
}

// Runs at the start of a command, before the command sets any result of its own, since a later
// call would act on those too. A null ROOT is ignored.
void ResetResults(CRVPropertyMap* root) {
  if (auto* container = root ? root->getPropertyMapListOrStruct() : nullptr)
    CRVPropertyMapService::setSettingResultOrigin(*container);
}

// Type and owner are set as a pair, because the same owner text means something else under the
// other type. An entry without these children is left as it is.
void SetOwnerValues(CRVPropertyMap* entry, const CQVString& type, const CQVString& owner) {
  SetEntryString(entry, K::kOwnerType, type);
  SetEntryString(entry, K::kOwner, owner);
}

}  // namespace

// Changes the owner of the entries named by PATHS. The dialog is asked first; its answer then
// decides between a change in the map alone and a device write. Two or more entries to be written
// go through the progress dialog, a single one through a worker. The setting results are put on
// the root and, on failure, also on the list.
ECode CRVDSJTServiceTarget::SetJobTemplateOwner(CRVQVStringList& paths) {
  Log().LogWrite(16, "CRVDSJTServiceTarget::SetJobTemplateOwner() In");
  CRVPropertyMap* root = GetPropertyMap();
  ResetResults(root);
  CRVPropertyMapListOrStruct* list = GetJobTemplateList();
  CQVString first_path;
  CRVPropertyMap* first = nullptr;
  // The first path stands for the selection: an empty list, or a path that no longer leads to a
  // node, ends the command before a dialog opens.
  if (paths.GetItem(0, first_path)) first = CRVPropertyMapService::getNodeByPath(root, first_path);
  if (!first) {
    SetResult(root, kResultNoTargetInfo);
    return NRVResult::ECode(-15);
  }
  CRVPropertyMap* limitation = nullptr;
  // The answer is not tested, so LIMITATION may still be null here; the dialog is given whatever
  // was obtained.
  GetLimitation(limitation);
  if (!TargetInfoOK(this)) {
    SetResult(root, kResultNoTargetInfo);
    return NRVResult::ECode(-15);
  }
  // The dialog reports through this variable, so a dialog that never writes to it counts as
  // cancelled.
  int result = CRVDSJTOwnerDlg::kResultCancelled;
  CRVDSJTOwnerDlg dialog(&paths, nullptr, this, static_cast<int>(paths.GetItemCount()), limitation, &result);
  dialog.DoModal();
  if (result == CRVDSJTOwnerDlg::kResultCancelled) return NRVResult::kCancelled;
  const CQVString owner_type = dialog.GetOwnerType();
  const CQVString owner = dialog.GetOwner();
  // Made only after the dialog has closed, so the user does not work in the dialog under a wait
  // cursor.
  JTWaitCursor wait;
  ECode rc = NRVResult::kSuccess;
  if (result == CRVDSJTOwnerDlg::kResultSaveToDevice) {
    // Checked once for the whole selection, before any entry is changed; a failure has already set
    // its result and is returned as it is.
    rc = RunDeviceWork(nullptr, [this, root] { return CheckDeviceTypeMarked(this, root); });
    if (rc != NRVResult::kSuccess) return rc;
  }
  if (paths.GetItemCount() >= 2) {
    if (result == CRVDSJTOwnerDlg::kResultSaveToDevice) {
      // Option 1 stands for a device write, as in SetOneJobTemplateOwner; the type and owner must
      // be set before DoModal starts the run.
      CRVDSJTProgressDlg progress(&paths, kOwnerSelected, 1, this);
      progress.m_strOwnerType = owner_type;
      progress.m_strOwner = owner;
      progress.DoModal();
      rc = static_cast<ECode>(progress.m_nResult);
    } else {
      for (unsigned i = 0; i < paths.GetItemCount(); ++i) {
        CQVString path;
        paths.GetItem(i, path);
        CRVPropertyMap* entry = CRVPropertyMapService::getNodeByPath(root, path);
        // Option 2 changes the map only, so the one failure possible here is a path without an
        // entry. The loop goes on with the other entries and keeps the last failure.
        const ECode one = SetOneJobTemplateOwner(entry, 2, owner_type, owner, nullptr, true);
        if (one != NRVResult::kSuccess) rc = one;
      }
    }
  } else {
    // One entry: its device work runs on a worker while the windows paint.
    // A check that fails answers at once, as it stands.
    bool ended_early = true;
    // The lambda captures by reference, which needs RunDeviceWork to return only when the work has
    // ended; the code after it reads rc and ended_early.
    rc = RunDeviceWork(nullptr, [&]() -> ECode {
      if (result == CRVDSJTOwnerDlg::kResultSaveToDevice) {
        const ECode read = ReadLimitationMarked(this, root, limitation);
        if (read != NRVResult::kSuccess) return read;
      }
      const ECode scanner = CheckScannerOption();
      if (scanner == -71) SetResult(root, kResultNoScanner);
      if (scanner != NRVResult::kSuccess) return scanner;
      if (result == CRVDSJTOwnerDlg::kResultSaveToDevice) {
        // The check looks at the entry, not at separate values, so the new owner has to be in the
        // entry before CheckPropertyMapValue is called.
        SetOwnerValues(first, owner_type, owner);
        CRVDSJTFunctionTarget* function = JTFunction(this);
        const ECode allowed = function ? function->CheckPropertyMapValue(limitation, first) : NRVResult::kFailed;
        if (allowed != NRVResult::kSuccess) {
          SetResult(first, kResultOwnerRefused);
          SetResult(root, kResultOwnerFailed);
          SetResult(list, kResultOwnerFailed);
          return allowed;
        }
      }
      // From here on a failure belongs to the write itself and gets the common results at the end
      // of the method.
      ended_early = false;
      // The dialog's result doubles as the option: SetOneJobTemplateOwner goes on to the device
      // for 1 and stops after the map change for other values.
      return SetOneJobTemplateOwner(first, result, owner_type, owner, nullptr, true);
    });
    if (ended_early) return rc;
  }
  if (rc == NRVResult::kSuccess) {
    SetResult(root, kResultOwnerWritten);
    Log().LogWrite(16, "CRVDSJTServiceTarget::SetJobTemplateOwner() Out");
    return result == CRVDSJTOwnerDlg::kResultApplicationOnly ? kLocalOnly : NRVResult::kSuccess;
  }
  // The user kept the device's version (-22) or aborted: this is not treated as a failure, but the
  // code is passed on so that the caller can tell it from success.
  if (rc == -22 || rc == NRVResult::kCancelled) {
    SetResult(root, kResultOwnerWritten);
    return rc;
  }
  SetResult(root, kResultOwnerFailed);
  SetResult(list, kResultOwnerFailed);
  return rc;
}

namespace {

// Steps 1-4 shared by both "all entries" forms: the checks and the dialog.
// Answers the dialog's result (0 cancelled) or a failure through RC.
int AskOwnerOfAll(CRVDSJTServiceTarget* target, CRVPropertyMap*& limitation, CQVString& owner_type,
                  CQVString& owner, ECode& rc) {
  Log().LogWrite(16, "CRVDSJTServiceTarget::SetAllJobTemplateOwner() In");
  CRVPropertyMap* root = target->GetPropertyMap();
  ResetResults(root);
  CRVPropertyMapListOrStruct* list = target->GetJobTemplateList();
  // Read before the checks because the dialog needs it; as its answer is not tested, LIMITATION
  // can stay null.
  target->GetLimitation(limitation);
  rc = NRVResult::kSuccess;
  if (!TargetInfoOK(target)) {
    SetResult(root, kResultNoTargetInfo);
    rc = NRVResult::ECode(-15);
    return 0;
  }
  // For all entries the scanner option is checked before the dialog opens, while the command on
  // selected entries checks it after the dialog.
  rc = target->CheckScannerOption();
  if (rc == -71) {
    SetResult(root, kResultNoScanner);
    target->ShowMessage(20395, 20388, CRVDSJTService::kFailure);
  }
  if (rc != NRVResult::kSuccess) return 0;
  int result = CRVDSJTOwnerDlg::kResultCancelled;
  // No paths are given here: the dialog gets the list itself, and kAllEntries takes the place of
  // the entry count as its mode.
  CRVDSJTOwnerDlg dialog(nullptr, list, target, OwnerDialogLogic::kAllEntries, limitation, &result);
  dialog.DoModal();
  if (result == CRVDSJTOwnerDlg::kResultCancelled) {
    rc = NRVResult::kCancelled;
    return 0;
  }
  owner_type = dialog.GetOwnerType();
  owner = dialog.GetOwner();
  return result;
}

// Copies the pointers, not the entries, so a caller can walk them while the list changes, as long
// as the entries themselves live on. A null list gives an empty vector.
std::vector<CRVPropertyMap*> Children(CRVPropertyMapListOrStruct* list) {
  std::vector<CRVPropertyMap*> out;
  for (unsigned i = 0; list && i < list->count(); ++i) out.push_back((*list)[i]);
  return out;
}

}  // namespace

// Changes the owner of every listed entry, without a progress window of the caller's.
// AskOwnerOfAll makes the checks and shows the dialog; the rest follows the pattern of
// SetJobTemplateOwner, with the "settings" results in place of the "owner" ones.
ECode CRVDSJTServiceTarget::SetAllJobTemplateOwner() {
  CRVPropertyMap* root = GetPropertyMap();
  CRVPropertyMapListOrStruct* list = GetJobTemplateList();
  CRVPropertyMap* limitation = nullptr;
  CQVString owner_type, owner;
  ECode rc = NRVResult::kSuccess;
  const int result = AskOwnerOfAll(this, limitation, owner_type, owner, rc);
  // Zero covers both a cancelled dialog and a failed check; rc tells which of them it was.
  if (result == 0) return rc;
  JTWaitCursor wait;
  if (result == CRVDSJTOwnerDlg::kResultSaveToDevice) {
    rc = RunDeviceWork(nullptr, [this, root] { return CheckDeviceTypeMarked(this, root); });
    if (rc != NRVResult::kSuccess) return rc;
  }
  // With an empty list neither branch below runs, rc stays at success and the results are set as
  // done.
  const std::vector<CRVPropertyMap*> entries = Children(list);
  if (entries.size() > 1) {
    if (result == CRVDSJTOwnerDlg::kResultSaveToDevice) {
      CRVDSJTProgressDlg progress(list, kOwnerListed, 1, this);
      progress.m_strOwnerType = owner_type;
      progress.m_strOwner = owner;
      progress.DoModal();
      rc = static_cast<ECode>(progress.m_nResult);
    } else {
      for (CRVPropertyMap* entry : entries) {
        // As with the selected entries, option 2 touches the map only and the last failure is
        // kept.
        const ECode one = SetOneJobTemplateOwner(entry, 2, owner_type, owner, nullptr, false);
        if (one != NRVResult::kSuccess) rc = one;
      }
    }
  } else if (entries.size() == 1) {
    // One entry: its device work runs on a worker while the windows paint.
    bool limitation_failed = false;
    rc = RunDeviceWork(nullptr, [&]() -> ECode {
      if (result == CRVDSJTOwnerDlg::kResultSaveToDevice) {
        const ECode read = ReadLimitationMarked(this, root, limitation);
        if (read != NRVResult::kSuccess) {
          // Separates a limitation that could not be read, whose result is already set, from a
          // failed write, which still needs the common results below.
          limitation_failed = true;
          return read;
        }
      }
      CRVPropertyMap* entry = entries.front();
      return SetOneJobTemplateOwner(entry, result, owner_type, owner, nullptr, false);
    });
    if (limitation_failed) return rc;
  }
  // A declined overwrite (-22) and an abort count as done for the results, yet their codes are
  // returned unchanged.
  if (rc == NRVResult::kSuccess || rc == -22 || rc == NRVResult::kCancelled) {
    SetResult(root, kResultSettingsDone);
    SetResult(list, kResultSettingsDone);
    // Only a plain success is turned into kLocalOnly, so no other code is hidden by it.
    if (rc == NRVResult::kSuccess && result == CRVDSJTOwnerDlg::kResultApplicationOnly) return kLocalOnly;
    return rc;
  }
  SetResult(root, kResultSettingsFailed);
  SetResult(list, kResultSettingsFailed);
  return rc;
}

// The same command for a caller that shows a progress window. The window is made here and handed
// out through PROGRESS; the caller gets it still open unless the user aborted. Unlike the other
// form, this one walks the entries itself, in one piece of worker work, rather than through the
// progress dialog.
ECode CRVDSJTServiceTarget::SetAllJobTemplateOwner(CRVTimerProgressDlg*& progress) {
  CRVPropertyMap* root = GetPropertyMap();
  CRVPropertyMapListOrStruct* list = GetJobTemplateList();
  CRVPropertyMap* limitation = nullptr;
  CQVString owner_type, owner;
  ECode rc = NRVResult::kSuccess;
  const int result = AskOwnerOfAll(this, limitation, owner_type, owner, rc);
  if (result == 0) return rc;
  const bool device = result == CRVDSJTOwnerDlg::kResultSaveToDevice;
  if (device) {
    // Made after the dialog and only for a device write. CreateInstance may give null, which
    // RunDeviceWork and the later uses here allow for.
    progress = CRVTimerProgressDlg::CreateInstance(0, 100, 1, LoadText(20411).c_str());
    if (progress) progress->Show(LoadText(20325).c_str());
  }
  // Ended before any entry (the check marked the map) or by Abort in the
  // overwrite question: answered as it stands.
  bool ended_early = false;
  bool aborted = false;
  // The device part runs on a worker while the progress window advances.
  const ECode written = RunDeviceWork(progress, [&]() -> ECode {
    if (device) {
      // Set before the two checks and cleared after them, so that either early return leaves it
      // true and the results set by the check are not overwritten.
      ended_early = true;
      const ECode checked = CheckDeviceTypeMarked(this, root);
      if (checked != NRVResult::kSuccess) return checked;
      const ECode read = ReadLimitationMarked(this, root, limitation);
      if (read != NRVResult::kSuccess) return read;
      ended_early = false;
    }
    CRVDSJTFunctionTarget* function = JTFunction(this);
    // Holds the last failure. One refused or failed entry does not stop the others, but it keeps
    // the whole command from ending in success.
    ECode remembered = NRVResult::kSuccess;
    for (CRVPropertyMap* entry : Children(list)) {
      SetOwnerValues(entry, owner_type, owner);
      // Without a device write, setting the values in the map is all there is to do for an entry.
      if (!device) continue;
      const ECode check = function ? function->CheckPropertyMapValue(limitation, entry) : NRVResult::kFailed;
      if (check != NRVResult::kSuccess) {
        SetResult(entry, kResultOwnerRefused);
        remembered = check;
      }
      CRVPropertyMap* entry_written = entry;
      const ECode one = SetOneJobTemplateOwner(entry_written, 1, owner_type, owner, progress, false);
      if (one != NRVResult::kSuccess) {
        remembered = one;
        // The return code alone does not end the loop; the mark does. Skipping one overwrite
        // answers -22 without setting it, so the next entry is still handled.
        if (GetCancelMark() == kCancelMarkAbort) {
          aborted = true;
          return one;
        }
      }
    }
    return remembered;
  });
  // The pointer is cleared along with the close, so that the caller does not go on using a closed
  // window.
  if (aborted) {
    if (progress) progress->Close();
    progress = nullptr;
  }
  // An early end already has its results, and an abort gets none here; both skip the summary
  // below.
  if (ended_early || aborted) return written;
  Log().LogWrite(16, "CRVDSJTServiceTarget::SetAllJobTemplateOwner() Out");
  if (written == NRVResult::kSuccess) {
    SetResult(root, kResultSettingsDone);
    return device ? NRVResult::kSuccess : kLocalOnly;
  }
  SetResult(root, kResultSettingsFailed);
  SetResult(list, kResultSettingsFailed);
  return written;
}

// Sets the owner of one entry and, for option 1, writes it to the device. The entry is checked
// against a freshly read limitation, then compared with the device's own copy; after a possible
// overwrite question it is set on the device or added again. Each step returns on failure, so the
// entry is committed only once the device has accepted it.
ECode CRVDSJTServiceTarget::SetOneJobTemplateOwner(CRVPropertyMap*& entry, int option, const CQVString& owner_type,
                                                   const CQVString& owner, CRVTimerProgressDlg* progress,
                                                   bool last) {
  if (!entry) return NRVResult::kFailed;
  SetOwnerValues(entry, owner_type, owner);
  // The values are in the map by now; no device call is made for other options.
  if (option != 1) return NRVResult::kSuccess;
  CRVPropertyMap* root = GetPropertyMap();
  CRVPropertyMapListOrStruct* list = GetJobTemplateList();
  CRVPropertyMap* limitation = nullptr;
  // Read anew for each entry, into a pointer of its own, so the check does not depend on what a
  // caller read earlier.
  ECode rc = ReadLimitationMarked(this, root, limitation);
  if (rc != NRVResult::kSuccess) return rc;
  CRVDSJTFunctionTarget* function = JTFunction(this);
  if (!function) return NRVResult::kFailed;
  rc = function->CheckPropertyMapValue(limitation, entry);
  if (rc != NRVResult::kSuccess) {
    SetResult(entry, kResultOwnerRefused);
    SetResult(root, kResultOwnerFailed);
    SetResult(list, kResultOwnerFailed);
    return rc;
  }
  // The device's own copy of the template, to see whether it changed there.
  CRVPropertyMap* copy = nullptr;
  // The device's answer is read into a copy, because reading it into ENTRY would put the new owner
  // and other unsaved changes at risk.
  if (!CRVPropertyMapService::CreatePropertyMapCopy(entry, copy) || !copy) return NRVResult::kFailed;
  std::unique_ptr<CRVPropertyMap> device_copy(copy);
  IRVFunctionTarget::EFunctionStatus status = function->Run("GetJobTemplate", copy);
  // A template the device does not know is not an error here; it is added again further down.
  // Other failures end the write.
  if (status != IRVFunctionTarget::kSuccess && status != IRVFunctionTarget::kTargetUnkown) {
    if (static_cast<int>(status) == 9) status = static_cast<IRVFunctionTarget::EFunctionStatus>(18);
    SetResult(entry, kResultOwnerFailed);
    SetResult(root, kResultOwnerFailed);
    return TranslateStatus(status, entry);
  }
  const bool found = status == IRVFunctionTarget::kSuccess;
  // Only an active source with an entry that is not newly added has an earlier device state to
  // compare with; otherwise the question is skipped.
  if (GetSourceType() == IRVServiceTarget::Active && entry->getState() != CRVPropertyMap::Added) {
    auto* mine = entry->getPropertyMapListOrStruct();
    auto* theirs = device_copy->getPropertyMapListOrStruct();
    // Needs FOUND as well, so a template gone from the device counts as changed and the user is
    // asked before it is added again.
    const bool unchanged = found && mine && theirs && CRVPropertyMapService::compareWithOrigin(*mine, *theirs, "");
    if (!unchanged) {
      // A negative answer aborts the whole command, 0 leaves out this entry, and a positive one
      // lets the write go on.
      const int answer = AskOverwrite(entry, LoadText(20359), progress, last);
      if (answer < 0) {
        // The mark carries the abort to the loop over all entries, which tests it to stop.
        SetCancelMark(kCancelMarkAbort);
        return NRVResult::kCancelled;
      }
      if (answer == 0) return NRVResult::ECode(-22);
    }
  }
  // The comparison is over, so the copy is released before the write instead of being kept until
  // the return.
  device_copy.reset();
  function->ResetAllVXMiCode();
  auto* container = entry->getPropertyMapListOrStruct();
  if (status == IRVFunctionTarget::kTargetUnkown) {
    // Gone from the device: added again, and the private boxes follow the
    // new key.
    CRVTasklineKey old_key;
    // Taken before AddJobTemplate runs, because afterwards ENTRY yields the new key and the old
    // one could no longer be read from it.
    if (container) old_key.Initialize(*container);
    status = function->Run("AddJobTemplate", entry);
    CRVTasklineKey new_key;
    if (container) new_key.Initialize(*container);
    // The boxes are moved to the new key only when the device took the template; a target without
    // a private box has nothing to update.
    if (status == IRVFunctionTarget::kSuccess) {
      if (IRVPrivateBoxTarget* box = GetPrivateBoxTarget()) {
        Log().LogWrite(16, "Call PrivateBox UpdateModifiedJTData. Old keyword=%s,new keyword=%s",
                       old_key.GetKeyword().c_str(), new_key.GetKeyword().c_str());
        box->UpdateModifiedJTData(old_key, new_key);
      }
    }
  } else {
    status = function->Run("SetJobTemplate", entry);
  }
  if (status != IRVFunctionTarget::kSuccess) {
    SetResult(root, kResultOwnerFailed);
    SetResult(list, kResultOwnerFailed);
    // Translated before CheckDeviceBusy is called, and kept in rc, so the answer is that of the
    // failed write.
    rc = TranslateStatus(status, entry);
    CheckDeviceBusy(entry);
    return rc;
  }
  // Reached only after a successful write; committing earlier would make a failed change look
  // saved.
  CommitEntry(entry);
  SetResult(entry, kResultOwnerWritten);
  SetResult(root, kResultOwnerWritten);
  SetResult(list, kResultOwnerWritten);
  // Comes last, after the entry has been committed and the results set, so that the root's state
  // is worked out from the final ones.
  if (auto* root_container = root ? root->getPropertyMapListOrStruct() : nullptr) root_container->refreshState();
  return NRVResult::kSuccess;
}

void CRVDSJTServiceTarget::ShowChangeOwnerHint() {
  CRVCommonDialog(CRVDSJTService::kServiceName, "").ShowInfo(LoadText(20349), LoadText(20360));
}

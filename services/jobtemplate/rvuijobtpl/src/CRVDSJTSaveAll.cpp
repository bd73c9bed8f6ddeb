// CRVDSJTServiceTarget: writing all pending changes of the device's job
// templates in one run (deleted, added and changed entries) and the
// overwrite question asked before a template changed on the device is
// overwritten.
#include <rvuijobtpl/CRVDSJTServiceTarget.h>

#include <rvuijobtpl/CRVDSJTService.h>
#include <rvuijobtpl/IRVPrivateBoxTarget.h>
#include <rvuijobtpl/JTServiceCommon.h>

#include <rvfnjobtpl/CRVDSJTFunctionTarget.h>
#include <rvfnjobtpl/JobTemplateKeys.h>

#include <rvcommon/CRVPropertyMap.h>
#include <rvcommon/CRVPropertyMapService.h>
#include <rvcommon/CRVTasklineKey.h>

#include <rvcommonui/CRVCommonDialog.h>
#include <rvcommonui/CRVProgressDlg.h>

#include <BlLogging.h>

#include <fd/ui.h>

#include <QWidget>

#include <vector>

using namespace rvuijobtpl;
namespace K = NRVJobTemplateKey;

// Sends each entry by its state: deleted ones through "Delete", added ones through
// "AddJobTemplate", all others through SetOneJobTemplate. A failed entry does not stop the rest;
// result keeps the code of the last failure. Only a cancel, or a refused overwrite of the sole
// entry, leaves the loop early.
NRVResult::ECode CRVDSJTServiceTarget::SaveJobTemplatesToDevice(CRVTimerProgressDlg* progress) {
  CRVPropertyMapListOrStruct* root = m_pPropertyMap ? m_pPropertyMap->getPropertyMapListOrStruct() : nullptr;
  if (!root) return NJTResult::kNoTargetInfo;
  CRVPropertyMapService::setSettingResultOrigin(*root);
  NRVResult::ECode result = NRVResult::kSuccess;

  CRVPropertyMap* limitation = nullptr;
  // A failed check may leave its code on the root through the callback and ends the run before any
  // entry is sent.
  const NRVResult::ECode checked = CheckBeforeDeviceWrite(limitation, [root](int code) { SetResult(root, code); }, true);
  if (checked != NRVResult::kSuccess) return checked;
  auto* function = dynamic_cast<CRVDSJTFunctionTarget*>(m_pFunctionTarget);
  CRVPropertyMapListOrStruct* list = GetJobTemplateList();
  if (!function || !list) return NRVResult::kFailed;

  // The loop works on a copy because deleted entries are taken out of the live list on the way.
  // With entries 0, 1, 2 and 0 removed, a live index going on to 1 would skip the old entry 1.
  std::vector<CRVPropertyMap*> entries;
  for (unsigned i = 0; i < list->count(); ++i) entries.push_back((*list)[i]);
  // Counted before any removal, so two entries of which one gets deleted still count as several.
  const bool single = entries.size() == 1;
  for (CRVPropertyMap* entry : entries) {
    CRVPropertyMapListOrStruct* fields = entry->getPropertyMapListOrStruct();
    const CRVPropertyMap::EStateType state = entry->getState();
    if (state == CRVPropertyMap::Deleted) {
      function->ResetAllVXMiCode();
      CRVPropertyMap* node = entry;
      if (function->Run("Delete", node) != IRVFunctionTarget::kSuccess) {
        // The entry gets its own code, root and list the general 14. The continue skips the
        // removal below, so the entry stays in the list.
        SetResult(entry, 11);
        SetResult(root, 14);
        SetResult(list, 14);
        result = NRVResult::kFailed;
        CheckDeviceBusy(entry);
        continue;
      }
      // The key must be read now, since the fields belong to the entry that is freed below.
      CRVTasklineKey key;
      if (fields) key.Initialize(*fields);
      if (IRVPrivateBoxTarget* box = GetPrivateBoxTarget()) {
        Log().LogWrite(16, "Call PrivateBox OnDeviceTasklineDeleted. keyword=%s", key.GetKeyword().c_str());
        // A failure here is only logged: the device has already deleted the template, so the local
        // entry goes too.
        if (box->OnDeviceTasklineDeleted(key) != 0) Log().LogWrite(16, "Call PrivateBox OnDeviceTasklineDeleted failed");
      }
      if (CRVPropertyMapListOrStruct* parent = entry->getParentPropertyMap()) {
        const int index = parent->findIndex(entry->getAttrName());
        // remove() takes the entry out of its parent and delete frees it. Neither entry nor fields
        // may be used after this, hence the continue.
        if (index >= 0) delete parent->remove(static_cast<unsigned>(index));
      }
      continue;
    }
    if (state == CRVPropertyMap::Added) {
      // An added entry is checked against the owner limitation before it is sent. A refusal marks
      // this entry and lets the others go on.
      if (function->CheckPropertyMapValue(limitation, entry) != NRVResult::kSuccess) {
        SetResult(entry, 19);
        SetResult(root, 14);
        SetResult(list, 14);
        result = NJTResult::kOwnerNotAllowed;
        continue;
      }
      // The key is taken before and after the call, as adding may change the fields it is built
      // from. The private box needs both to find its old data and move it to the new key.
      CRVTasklineKey old_key;
      if (fields) old_key.Initialize(*fields);
      function->ResetAllVXMiCode();
      CRVPropertyMap* node = entry;
      const IRVFunctionTarget::EFunctionStatus status = function->Run("AddJobTemplate", node);
      CRVTasklineKey new_key;
      if (fields) new_key.Initialize(*fields);
      if (status == IRVFunctionTarget::kSuccess) {
        if (IRVPrivateBoxTarget* box = GetPrivateBoxTarget()) {
          Log().LogWrite(16, "Call PrivateBox UpdateModifiedJTData. Old keyword=%s,new keyword=%s",
                         old_key.GetKeyword().c_str(), new_key.GetKeyword().c_str());
          box->UpdateModifiedJTData(old_key, new_key);
        }
        CommitEntry(entry);
        SetResult(entry, 8);
      } else {
        SetResult(entry, 9);
        SetResult(root, 14);
        SetResult(list, 14);
        result = NRVResult::kFailed;
        CheckDeviceBusy(entry);
      }
      continue;
    }
    m_nFullSave = 1;
    CRVPropertyMap* node = entry;
    const NRVResult::ECode code = SetOneJobTemplate(node, kSaveToDevice, progress, false);
    // Returns at once, without refreshState or a new source type. Entries written before the
    // cancel stay written.
    if (code == NRVResult::kCancelled) return code;
    // Keeping the device's version is not a failure. Among several entries the run goes on and can
    // still succeed; for a single one the caller gets the code.
    if (code == NJTResult::kNotOverwritten) {
      if (single) return code;
      continue;
    }
    if (code != NRVResult::kSuccess) {
      SetResult(root, 14);
      SetResult(list, 14);
      result = NRVResult::kFailed;
    }
  }
  root->refreshState();
  if (result == NRVResult::kSuccess) SetSourceType(static_cast<ESourceType>(1));
  return result;
}

// Answers 1 to overwrite, 0 to leave the template alone and -1 to abort or when there is no
// service. The decision is kept in the service between calls: after "yes to all" for the first of
// three entries, the second and third return 1 without a question, and the last resets it to
// kAskEachTime. A stored "no" covers one entry only, as the next call asks again.
int CRVDSJTServiceTarget::AskOverwrite(CRVPropertyMap* entry, const qvstd::CQVString&, CRVTimerProgressDlg* progress,
                                       bool last) {
  CRVDSJTService* service = GetJTService();
  if (!service) return -1;
  if (service->GetOverwriteDecision() != CRVDSJTService::kYesToAll) {
    // Asked from the command's worker: the question and the progress window
    // are the GUI thread's, and the work waits for the answer.
    const int answer = fd::ui::call_on_gui_thread([this, entry, progress] {
      QWidget* window = progress ? progress->window() : nullptr;
      // The progress window is hidden while the question is open and comes back unless the user
      // aborts.
      if (window) window->hide();
      const int chosen = ShowMismatchWarning(entry);
      if (window && chosen != CRVDSJTService::kAbort) window->show();
      return chosen;
    });
    service->SetOverwriteDecision(answer);
    if (answer == CRVDSJTService::kAbort) return -1;
  }
  if (service->GetOverwriteDecision() == CRVDSJTService::kNo) return 0;
  if (last) service->SetOverwriteDecision(CRVDSJTService::kAskEachTime);
  return 1;
}

// Opens a dialog, so it must run on the GUI thread, as AskOverwrite arranges.
int CRVDSJTServiceTarget::ShowMismatchWarning(CRVPropertyMap* entry) {
  qvstd::CQVString name;
  if (CRVPropertyMapListOrStruct* s = entry ? entry->getPropertyMapListOrStruct() : nullptr)
    CRVPropertyMapService::getValueString(s->find(K::kName), name);
  CRVCommonDialog dialog(m_pService ? m_pService->GetServiceName() : qvstd::CQVString(), "");
  return dialog.Warn4MisMatch(this, LoadText(20332) + ":" + name);
}

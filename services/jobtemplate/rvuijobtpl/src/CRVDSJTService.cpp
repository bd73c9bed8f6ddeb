/*
 * Carries out the job-template commands that a user gives for whole devices, and creates the
 * target object that stands for one device. OnCommand receives the selected targets, clears what
 * earlier commands left behind, and then calls the first target directly, runs one device's work
 * behind a progress dialog, or passes several devices to RunProgressDialog. The work comes back as
 * a result code, which ReportListResult and ReportResult turn into dialogs, while NotifyRefresh
 * tells the event observer which path to redraw. The overwrite decision is kept here and shared by
 * the targets, so it has to be reset before a command starts its work.
 */
#include <rvuijobtpl/CRVDSJTService.h>

#include <rvuijobtpl/CRVDSJTServiceTarget.h>
#include <rvuijobtpl/IRVPrivateBoxTarget.h>
#include <rvuijobtpl/JTServiceCommon.h>

#include "JTOpsCommon.h"

#include <rvcommon/CRVMenuItem.h>
#include <rvcommon/CRVPropertyMap.h>
#include <rvcommon/CRVPropertyMapService.h>
#include <rvcommon/CRVServiceTargetList.h>
#include <rvcommon/IRVEventObserver.h>

#include <rvcommonui/CRVCommonDialog.h>
#include <rvcommonui/CRVProgressDlg.h>

#include <BlLogging.h>

#include <QPixmap>

#include <iterator>
#include <map>

using namespace rvuijobtpl;

const char CRVDSJTService::kServiceName[] = "DeviceSettingJobTemplate";

namespace {

// The progress dialog's operations the service starts for several devices.
constexpr int kProgressGetAll = 1;
constexpr int kProgressSaveAll = 2;

// Setting result -> text number.
const std::map<int, unsigned>& CodeTexts() {
  // Built once, on the first call. A result without a row has no text: 3, for instance, which the
  // targets record when their data is unusable, is missing here, so GetCodeString gives an empty
  // string for it.
  static const std::map<int, unsigned> table = {
      {4, 20334},  {5, 20335},  {6, 20365},  {7, 20366},  {8, 20331},  {9, 20333},  {10, 20337},
      {11, 20336}, {12, 20371}, {13, 20372}, {14, 20373}, {15, 20374}, {16, 20367}, {17, 20368},
      {18, 20369}, {19, 20370}, {21, 20359}, {24, 20390}, {26, 20388}, {27, 20391}, {29, 20400},
      {30, 20401}, {37, 20412}, {44, 20477},
  };
  return table;
}

// The service's icons as pictures it keeps for the shell (HICON points to a
// QPixmap); null when the resource module lacks the picture.
QPixmap* IconPixmap(unsigned id) {
  // Entries of a std::map keep their place when others are added, so a pointer handed out for one
  // icon stays valid after another icon is loaded.
  static std::map<unsigned, QPixmap> cache;
  auto found = cache.find(id);
  if (found == cache.end()) {
    QPixmap pixmap;
    const std::string bytes = LoadIcon(id);
    // A picture that is missing or can't be decoded leaves the pixmap null. It is cached all the
    // same, so the resource is not looked up again, and the return below turns it into nullptr.
    if (!bytes.empty()) pixmap.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<uint>(bytes.size()));
    found = cache.emplace(id, pixmap).first;
  }
  return found->second.isNull() ? nullptr : &found->second;
}

// Gives null both for a null pointer and for a target of another class, so callers have to check
// the result before use.
CRVDSJTServiceTarget* AsJT(IRVServiceTarget* target) { return dynamic_cast<CRVDSJTServiceTarget*>(target); }

}  // namespace

// The copy store is created and destroyed together with the service, so nothing may hold on to it
// beyond the service's own life.
CRVDSJTService::CRVDSJTService() { m_pCopyStore = CreateCopyStore(); }

CRVDSJTService::~CRVDSJTService() {
  DestroyCopyStore(m_pCopyStore);
  m_pCopyStore = nullptr;
}

// The object has to come from new, and nothing may touch it after this call.
void CRVDSJTService::destroy() { delete this; }

NRVResult::ECode CRVDSJTService::Finalize(EFinalizeMode mode) { return CRVCommonService::Finalize(mode); }

qvstd::CQVString CRVDSJTService::GetServiceName() const { return kServiceName; }

IRVService::EServiceTargetType CRVDSJTService::GetServiceTargetType() { return static_cast<EServiceTargetType>(0); }

// Maps type 0 to picture 30016 and type 16 to 30017; other types have no icon. The handle is
// really a pointer into the cache of IconPixmap, so the caller must neither free it nor pass it to
// a native icon function.
HICON CRVDSJTService::GetIcon(EIconType type) {
  unsigned id = 0;
  if (static_cast<int>(type) == 0) id = 30016;
  else if (static_cast<int>(type) == 16) id = 30017;
  else return nullptr;
  return reinterpret_cast<HICON>(IconPixmap(id));
}

HBITMAP CRVDSJTService::GetBitmap() { return nullptr; }

NRVResult::ECode CRVDSJTService::GetContextMenu(CRVMenuItemList& menu) {
  menu.RemoveAll();
  return NRVResult::kSuccess;
}

// Builds the menu from the number of selected devices: one device gets New, Delete, Settings and
// Import, several get Delete alone. An empty selection returns before RemoveAll, so the caller's
// menu then keeps its old items.
NRVResult::ECode CRVDSJTService::GetSTContextMenu(const CRVServiceTargetList& targets, CRVMenuItemList& menu) {
  if (targets.GetItemCount() == 0) return NJTResult::kNoSelection;
  menu.RemoveAll();
  // The command number serves twice: as the item's own id, which comes back in OnCommand, and as
  // the key by which MenuTextId finds the item's text.
  auto add = [&menu](unsigned command) {
    menu.Append(CRVMenuItem(static_cast<int>(command), LoadText(MenuTextId(command)), true, false, false,
                            CRVMenuItem::MenuNoCheck));
  };
  if (targets.GetItemCount() == 1) {
    add(kCmdNew);
    add(kCmdDelete);
    add(kCmdSettings);
    menu.Append(CRVMenuItem(0, "", true, true, false, CRVMenuItem::MenuNoCheck));
    add(kCmdImport);
  } else {
    add(kCmdDelete);
  }
  return NRVResult::kSuccess;
}

qvstd::CQVString CRVDSJTService::LoadText(unsigned id) { return rvuijobtpl::LoadText(id); }

// Looks the result up in CodeTexts, for example 26 to text 20388. An unknown code is no error: the
// string is emptied first and the call still succeeds, so a caller has to test the string and not
// the return value.
NRVResult::ECode CRVDSJTService::GetCodeString(int code, qvstd::CQVString& out) {
  out = "";
  const auto& table = CodeTexts();
  if (auto found = table.find(code); found != table.end()) out += LoadText(found->second);
  return NRVResult::kSuccess;
}

// Shows a plain message box, without the per-target details that ReportResult adds. A kind other
// than kFailure or kSuccess shows nothing.
void CRVDSJTService::ShowMessage(long title_id, long message_id, int kind) {
  CRVCommonDialog dialog(GetServiceName(), "");
  const qvstd::CQVString message = LoadText(static_cast<unsigned>(message_id));
  const qvstd::CQVString title = LoadText(static_cast<unsigned>(title_id));
  if (kind == kFailure) dialog.ShowError(message, title);
  else if (kind == kSuccess) dialog.ShowInfo(message, title);
}

// Shows the outcome for a list of targets. A failure gets the title and the details that
// FormatNotifyMsg gathers from the targets, so their setting results must be recorded before this
// call. A success shows the message and heading alone, and title_id goes unused.
void CRVDSJTService::ReportResult(int heading, CRVServiceTargetList* targets, long title_id, long message_id,
                                  int kind) {
  // Stays 0 for a heading without a text of its own; the dialog then gets an empty heading instead
  // of a lookup of text 0.
  unsigned heading_id = 0;
  if (heading == kHeadingStatus) heading_id = 20385;
  else if (heading == kHeadingDeletion) heading_id = 20383;
  else if (heading == kHeadingRetrieval) heading_id = 20384;
  const qvstd::CQVString heading_text = heading_id ? LoadText(heading_id) : qvstd::CQVString();
  const qvstd::CQVString message = LoadText(static_cast<unsigned>(message_id));
  CRVCommonDialog dialog(GetServiceName(), "");
  if (kind == kFailure) {
    qvstd::CQVString details;
    FormatNotifyMsg(targets, details, false, false, true, false);
    dialog.ResultReport(message, heading_text, LoadText(static_cast<unsigned>(title_id)), details);
  } else if (kind == kSuccess) {
    dialog.ResultReport(message, heading_text, "", "");
  }
}

// Sends the observer the full path of the target's map, or an empty path if the target has no map.
// A null target, or one that is not a CRVCommonServiceTarget, is ignored. The log line is written
// even when no observer is set.
void CRVDSJTService::NotifyRefresh(IRVServiceTarget* target) {
  auto* jt = dynamic_cast<CRVCommonServiceTarget*>(target);
  if (!jt) return;
  const qvstd::CQVString path = jt->GetPropertyMap() ? jt->GetPropertyMap()->getFullPath() : qvstd::CQVString();
  if (m_pEventObserver) m_pEventObserver->UpdateNotify(IRVEventObserver::kModeRefresh, target, path);
  Log().LogWrite(4, "JobTemplate  kModeRefresh  %s", path.c_str());
}

// Returns the user's answer. On false, OnCommand gives back kCancelled before a save has started.
bool CRVDSJTService::ConfirmSave(CRVServiceTargetList* targets) {
  CRVCommonDialog dialog(GetServiceName(), LoadText(20358));
  return dialog.Confirmation4Set(targets, "", false, LoadText(20332), static_cast<CRVCommonDialog::ESetConfirmType>(0));
}

// Picks the dialog for a finished run and passes the code through unchanged. kCancelled and
// kLocalOnly stay silent. A retrieval that ends in kSuccess shows text 20372, while another code,
// such as kGetAllFailed, shows 20371 under title 20381. The failure title is handed over on
// success too, where ReportResult ignores it.
NRVResult::ECode CRVDSJTService::ReportListResult(CRVServiceTargetList* targets, NRVResult::ECode code, int heading,
                                                  long success_id, long failure_title_id, long failure_id) {
  if (code == NRVResult::kSuccess) ReportResult(heading, targets, failure_title_id, success_id, kSuccess);
  else if (code != NRVResult::kCancelled && code != NJTResult::kLocalOnly)
    ReportResult(heading, targets, failure_title_id, failure_id, kFailure);
  return code;
}

// Reads the templates of one device, the first of the list. The order matters to the user: the
// progress dialog closes before the result dialog opens, and the view is refreshed last, whether
// the run worked or not.
NRVResult::ECode CRVDSJTService::RetrieveJobTemplates(CRVServiceTargetList* targets) {
  CRVDSJTServiceTarget* target = AsJT(targets->GetItem(0));
  if (!target) return NRVResult::kFailed;
  // The dialog may come back null. The work then still runs, which is why each use of the pointer
  // here is guarded.
  CRVTimerProgressDlg* progress = CRVTimerProgressDlg::CreateInstance(0, 100, 1, LoadText(20411).c_str());
  if (progress) progress->Show(LoadText(20322).c_str());
  const NRVResult::ECode code = RunDeviceWork(progress, [target] { return target->GetAllJobTemplate(); });
  if (progress) progress->Close();
  if (code == NRVResult::kSuccess) {
    // A successful read has replaced the whole template list, so the private box is told to update
    // what it keeps about the templates. The target is null where no such service exists, and the
    // step is then skipped.
    if (IRVPrivateBoxTarget* box = target->GetPrivateBoxTarget()) {
      Log().LogWrite(16, "Call PrivateBox UpdateAll.");
      box->UpdateAll();
    }
  }
  ReportListResult(targets, code, kHeadingRetrieval, 20372, 20381, 20371);
  NotifyRefresh(target);
  return code;
}

// Writes the templates of one device, the first of the list. Unlike the retrieval, the work gets
// the progress dialog itself, so the dialog must not be closed before RunDeviceWork has returned.
NRVResult::ECode CRVDSJTService::SaveJobTemplates(CRVServiceTargetList* targets) {
  CRVDSJTServiceTarget* target = AsJT(targets->GetItem(0));
  if (!target) return NRVResult::kFailed;
  CRVTimerProgressDlg* progress = CRVTimerProgressDlg::CreateInstance(0, 100, 1, LoadText(20411).c_str());
  if (progress) progress->Show(LoadText(20325).c_str());
  const NRVResult::ECode code =
      RunDeviceWork(progress, [target, progress] { return target->SaveJobTemplatesToDevice(progress); });
  if (progress) progress->Close();
  // kNotOverwritten is left out here in addition to the codes that ReportListResult itself keeps
  // silent, so that outcome shows no dialog; the view is still refreshed.
  if (code != NJTResult::kNotOverwritten) ReportListResult(targets, code, kHeadingStatus, 20374, 20379, 20373);
  NotifyRefresh(target);
  return code;
}

// Entry point for commands on whole devices. The long carries a pointer to the
// CRVServiceTargetList, which stays the caller's. Preparation runs before the switch, so even a
// command number that the switch doesn't know resets the results and marks of the selected
// targets.
NRVResult::ECode CRVDSJTService::OnCommand(unsigned int command_id, long parameter) {
  auto* targets = reinterpret_cast<CRVServiceTargetList*>(parameter);
  if (!targets) {
    Log().LogWrite(1, "CRVDSJTService OnCommand() lServiceTargetList = 0.");
    return NRVResult::kFailed;
  }
  // Every command starts from a clean slate: no setting result of an earlier
  // command, no Abort mark, and the overwrite question asked again (a "Yes
  // to all" of an earlier run never overwrites unasked).
  m_nOverwriteDecision = kAskEachTime;
  for (unsigned i = 0; i < targets->GetItemCount(); ++i) {
    auto* target = dynamic_cast<CRVCommonServiceTarget*>(targets->GetItem(i));
    // Items of other classes are passed over. Setting results are reset for any common target that
    // has a map, the Abort mark just for job-template targets.
    if (!target) continue;
    if (CRVPropertyMap* map = target->GetPropertyMap(); map && map->getPropertyMapListOrStruct())
      CRVPropertyMapService::setSettingResultOrigin(*map->getPropertyMapListOrStruct());
    if (auto* jt = AsJT(target)) jt->SetCancelMark(0);
  }
  const unsigned count = targets->GetItemCount();
  // Null for an empty selection or when the first item is of another class; the New command
  // depends on this check.
  CRVDSJTServiceTarget* first = count ? AsJT(targets->GetItem(0)) : nullptr;

  switch (command_id) {
    case kCmdNew: {
      if (!first) return NRVResult::kFailed;
      // CheckScannerOptionAndReport has already shown its message when it fails, so the code goes
      // back without a second dialog.
      if (const NRVResult::ECode code = first->CheckScannerOptionAndReport(51010); code != NRVResult::kSuccess)
        return code;
      const NRVResult::ECode code = first->AddNewJobTemplate();
      // The refresh comes before the code is examined, so the view is brought up to date after a
      // failure or cancel as well.
      NotifyRefresh(first);
      if (code == NRVResult::kSuccess) {
        first->ReportResult(kHeadingStatus, first->GetPropertyMap(), 20351, 20331, kSuccess);
        first->ShowChangeOwnerHint();
        return NJTResult::kReported;
      }
      if (code == NRVResult::kCancelled || code == NJTResult::kLocalOnly) return code;
      first->ReportResult(kHeadingStatus, first->GetPropertyMap(), 20379, 20333, kFailure);
      return NRVResult::kFailed;
    }
    case kCmdDelete:
      return OnDeleteCommand(targets);
    case kCmdSettings:
      return OnSettingsCommand(targets);
    case kCmdImport:
      return OnImportCommand(targets);
    case kCmdGetFromDevice:
    case kCmdSaveToDevice: {
      // Reading and saving share one path and differ in the texts, the progress operation and the
      // question beforehand: saving asks for confirmation, reading does not.
      const bool get = command_id == kCmdGetFromDevice;
      if (!get) {
        if (!ConfirmSave(targets)) return NRVResult::kCancelled;
        m_nOverwriteDecision = kAskEachTime;
      }
      if (count == 1) return get ? RetrieveJobTemplates(targets) : SaveJobTemplates(targets);
      NRVResult::ECode code = NRVResult::kSuccess;
      // The outcome of the devices arrives in code, which is looked at only if RunProgressDialog
      // returns true. On false the command ends without a report or refresh.
      if (!RunProgressDialog(targets, get ? kProgressGetAll : kProgressSaveAll, 0, code)) return NRVResult::kSuccess;
      if (get) ReportListResult(targets, code, kHeadingRetrieval, 20372, 20381, 20371);
      else ReportListResult(targets, code, kHeadingStatus, 20374, 20379, 20373);
      if (code == NRVResult::kCancelled || code == NJTResult::kLocalOnly) return code;
      for (unsigned i = 0; i < count; ++i) NotifyRefresh(targets->GetItem(i));
      return NJTResult::kReported;
    }
    // Works in two passes: first each job-template target is undone, then the observer is told. An
    // observer that redraws at once therefore never meets a selection that is half undone.
    case kCmdUndoAll: {
      for (unsigned i = 0; i < count; ++i)
        if (auto* jt = AsJT(targets->GetItem(i))) jt->UndoChanges();
      if (m_pEventObserver) {
        for (unsigned i = 0; i < count; ++i) {
          auto* target = dynamic_cast<CRVCommonServiceTarget*>(targets->GetItem(i));
          if (!target) continue;
          const qvstd::CQVString path =
              target->GetPropertyMap() ? target->GetPropertyMap()->getFullPath() : qvstd::CQVString();
          Log().LogWrite(4, "CRVDSJTService Undo()  %s", path.c_str());
          m_pEventObserver->UpdateNotify(IRVEventObserver::kModeRefresh, target, path);
        }
      }
      return NJTResult::kReported;
    }
    default:
      return NRVResult::kSuccess;
  }
}

// Answers before the device type is changed. Targets without job templates, an unchanged type and
// a compatible type pass. Otherwise the message warns the user, because
// CRVDSJTServiceTarget::DeviceTypeChanged then empties the template list. Both sides rely on
// IsCompatibleType, so the warning and the deletion have to keep using the same test.
NRVResult::ECode CRVDSJTService::IsDeviceTypeChangeAllowed(const CRVCommonTarget& target,
                                                           const qvstd::CQVString& new_device_type,
                                                           qvstd::CQVString& message) {
  IRVServiceTarget* found = nullptr;
  if (FindServiceTarget(target.GetTargetID(), found) != NRVResult::kSuccess || !found) return NRVResult::kSuccess;
  auto* jt = AsJT(found);
  if (!jt || target.GetDeviceType() == new_device_type) return NRVResult::kSuccess;
  if (jt->IsDeviceTypeCompatible(new_device_type)) return NRVResult::kSuccess;
  message = LoadText(20389);
  return NJTResult::kTypeChangeDrops;
}

NRVResult::ECode CRVDSJTService::TargetInfoChanged(const CRVCommonTarget& old_target,
                                                   const CRVCommonTarget& new_target) {
  return CRVCommonService::TargetInfoChanged(old_target, new_target);
}

bool CRVDSJTService::IsSearchMethodSupported(ESearchMethodType method) { return static_cast<int>(method) == 1; }

// Reads the templates without dialogs or notifications. This path doesn't go through OnCommand, so
// it clears the Abort mark itself.
NRVResult::ECode CRVDSJTService::GetProperty(IRVServiceTarget* target) {
  auto* jt = AsJT(target);
  if (!jt) return NRVResult::kFailed;
  jt->SetCancelMark(0);
  return jt->GetAllJobTemplate();
}

int CRVDSJTService::IsPasswordWarningNeeded(qvstd::CQVString&) { return 0; }

// Creates the target for one device. The map and the ID are set before Initialize, and out is
// written just on success, so after a failure the caller's pointer is as it was. Running out of
// memory gives code -3.
NRVResult::ECode CRVDSJTService::CreateServiceTarget(const qvstd::CQVString& id, CRVPropertyMap* map,
                                                     IRVServiceTarget*& out) {
  auto* target = new (std::nothrow) CRVDSJTServiceTarget();
  if (!target) return NJTResult::Code(-3);
  target->SetPropertyMap(map);
  target->SetTargetID(id);
  const NRVResult::ECode code = target->Initialize(this, m_pEventObserver);
  if (code != NRVResult::kSuccess) {
    // The caller keeps the map.
    target->SetPropertyMap(nullptr);
    target->destroy();
    return code;
  }
  out = target;
  return NRVResult::kSuccess;
}

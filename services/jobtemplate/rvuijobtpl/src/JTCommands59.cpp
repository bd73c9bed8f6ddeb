// Command rows of the job-template service and its targets for copy, paste,
// delete, owner settings, import and export, the multi-device progress run
// and the clipboard's life.
#include "CRVDSJTCopyStore.h"
#include "CRVDSJTProgressDlg.h"
#include "JTOpsCommon.h"
#include "rvuijobtpl/CRVDSJTService.h"
#include "rvuijobtpl/CRVDSJTServiceTarget.h"

#include <rvcommon/CRVServiceTargetList.h>
#include <rvcommonui/CRVProgressDlg.h>

#include <fd/ui.h>

#include <QApplication>

#include <new>
#include <string>

using NRVResult::ECode;
using qvstd::CQVString;
using namespace rvuijobtpl;

namespace {

// Returned in place of kSuccess once a row has dealt with its outcome. The multi-device delete
// returns it even after a run that failed.
constexpr ECode kReported = NRVResult::ECode(1);
// DeleteJobtemplate and DeleteEachJobTemplate return -69 after a delete made in the application
// only. The rows that test for it show no message, so both definitions of this constant must keep
// the same value.
constexpr ECode kLocalOnly = NRVResult::ECode(-69);
constexpr ECode kUnreadable = NRVResult::ECode(-9999);
constexpr ECode kImportReported = NRVResult::ECode(-66);

}  // namespace

// --- The clipboard. ---

CRVDSJTCopyStore* CRVDSJTService::CreateCopyStore() { return new (std::nothrow) CRVDSJTCopyStore(); }

void CRVDSJTService::DestroyCopyStore(CRVDSJTCopyStore* store) { delete store; }

bool CRVDSJTServiceTarget::IsPasteAllowed() {
  CRVDSJTService* service = GetJTService();
  CRVDSJTCopyStore* store = service ? service->GetCopyStore() : nullptr;
  // Paste needs a service, a non-empty clipboard and a device type this target supports; a missing
  // service or store simply means no.
  return store && store->GetCount() > 0 && IsSupportedOID(store->GetDeviceType());
}

// --- Target command rows. ---

ECode CRVDSJTServiceTarget::OnCopyCommand(CRVQVStringList& paths, CRVPropertyMap*, bool entry) {
  CRVDSJTService* service = GetJTService();
  CRVDSJTCopyStore* store = service ? service->GetCopyStore() : nullptr;
  if (!store) return NRVResult::kFailed;
  // With entry set, only the entries named by paths are copied; otherwise the paths are ignored
  // and the whole list is taken.
  const ECode rc = entry ? CopySelectedJobTemplates(store, this, &paths) : CopyAllJobTemplates(store, this);
  if (rc != NRVResult::kSuccess && rc != NRVResult::kCancelled) ShowMessage(20332, 20344, CRVDSJTService::kFailure);
  return rc;
}

ECode CRVDSJTServiceTarget::OnPasteCommand(CRVQVStringList&, CRVPropertyMap*, bool) {
  CRVDSJTService* service = GetJTService();
  if (!service) return NRVResult::kFailed;
  ECode rc = CheckScannerOptionAndReport(51015);
  if (rc != NRVResult::kSuccess) return rc;
  CRVDSJTCopyStore* store = service->GetCopyStore();
  if (!store) return NRVResult::kFailed;
  rc = PasteJobTemplates(store, service, this);
  // Success leaves here as kReported without a message, while a failure code is shown and then
  // returned as it is.
  if (rc == NRVResult::kSuccess) return kReported;
  if (rc != NRVResult::kCancelled) ShowMessage(20332, 20345, CRVDSJTService::kFailure);
  return rc;
}

// The two branches ask at different places: DeleteJobtemplate puts its own question for selected
// paths, while the whole-list branch asks here and hands the chosen kind to DeleteEachJobTemplate,
// which asks nothing.
ECode CRVDSJTServiceTarget::OnDeleteCommand(CRVQVStringList& paths, CRVPropertyMap*, bool entry) {
  ECode rc = CheckScannerOptionAndReport(51014);
  if (rc != NRVResult::kSuccess) return rc;
  if (entry) {
    rc = DeleteJobtemplate(paths);
  } else {
    // Must start as kDeleteNone: KindOfAnswer leaves kind unchanged for a button it does not know,
    // and such an answer then counts as a cancel.
    int kind = kDeleteNone;
    ConfirmDeleteAll(kind, 1, this);
    if (kind == kDeleteNone) return NRVResult::kCancelled;
    rc = DeleteEachJobTemplate(kind);
  }
  if (rc == NRVResult::kCancelled) return rc;
  // Refresh after failures as well, because some entries may already be removed or marked Deleted
  // when a later one fails.
  NotifyRefresh(GetJobTemplateList());
  if (rc == NRVResult::kSuccess) {
    ReportResult(CRVDSJTService::kHeadingDeletion, GetPropertyMap(), 20354, 20337, CRVDSJTService::kSuccess);
    return kReported;
  }
  // A local-only delete comes back as -69, not kSuccess, so it skips the success report above and
  // leaves here without one.
  if (rc == kLocalOnly || rc == kUnreadable) return rc;
  ReportResult(CRVDSJTService::kHeadingDeletion, GetPropertyMap(), 20380, 20336, CRVDSJTService::kFailure);
  return NRVResult::kFailed;
}

ECode CRVDSJTServiceTarget::OnSettingsCommand(CRVQVStringList& paths, CRVPropertyMap*, bool entry) {
  ECode rc = CheckScannerOptionAndReport(51011);
  if (rc != NRVResult::kSuccess) return rc;
  rc = entry ? SetJobTemplateOwner(paths) : SetAllJobTemplateOwner();
  if (rc == NRVResult::kCancelled) {
    // A plain cancel skips the refresh; only a cancel marked kCancelMarkAbort still refreshes the
    // list.
    if (GetCancelMark() == kCancelMarkAbort) NotifyRefresh(GetJobTemplateList());
    return rc;
  }
  NotifyRefresh(GetJobTemplateList());
  if (rc == NRVResult::kSuccess) {
    ReportResult(CRVDSJTService::kHeadingStatus, GetPropertyMap(), 20353, 20338, CRVDSJTService::kSuccess);
    return kReported;
  }
  if (rc == -22 || rc == kLocalOnly || rc == kUnreadable) return rc;
  ReportResult(CRVDSJTService::kHeadingStatus, GetPropertyMap(), 20379, 20339, CRVDSJTService::kFailure);
  return NRVResult::kFailed;
}

ECode CRVDSJTServiceTarget::OnImportCommand(CRVQVStringList& paths, CRVPropertyMap*, bool entry) {
  if (paths.GetItemCount() > 1) return NRVResult::kFailed;
  ECode rc = CheckScannerOptionAndReport(51012);
  if (rc != NRVResult::kSuccess) return rc;
  // Import works on the whole target, so a call for a single entry is refused, though only after
  // the scanner check has run.
  if (entry) return NRVResult::kFailed;
  rc = ImportJobTemplate();
  if (rc != NRVResult::kCancelled) NotifyRefresh(GetJobTemplateList());
  if (rc == NRVResult::kSuccess) {
    ShowMessage(20407, 20340, CRVDSJTService::kSuccess);
    return kReported;
  }
  if (rc == NRVResult::kCancelled || rc == kImportReported || rc == kLocalOnly) return rc;
  // An unsupported file gets its own message through the service; without a service nothing is
  // shown, and kFailed is returned either way.
  if (rc == NRVResult::kNotSupported) {
    if (CRVDSJTService* service = GetJTService()) service->ShowUnsupportedImport(this);
  } else {
    ShowMessage(20355, 20341, CRVDSJTService::kFailure);
  }
  return NRVResult::kFailed;
}

ECode CRVDSJTServiceTarget::OnExportCommand(CRVQVStringList& paths, CRVPropertyMap* node, bool entry) {
  if (paths.GetItemCount() > 1) return NRVResult::kFailed;
  // Only entries are exported: a call for the target itself does nothing and counts as success.
  if (!entry) return NRVResult::kSuccess;
  const int secure = IsSIMEExportJT(node);
  if (secure == 0) {
    ShowMessage(20410, 20409, CRVDSJTService::kFailure);
    return NRVResult::kFailed;
  }
  // 0 and -9999 stop the export with different messages; any other value goes on to the question
  // below.
  if (secure == kUnreadable) {
    ShowMessage(20356, 20343, CRVDSJTService::kFailure);
    return NRVResult::kFailed;
  }
  // Declining the warning returns kFailed, not kCancelled, and shows nothing more.
  if (fd::ui::message_box(QApplication::activeWindow(), LoadText(20414).c_str(), LoadText(20402).c_str(),
                          fd::ui::MB_YESNO | fd::ui::MB_ICONWARNING) != fd::ui::IDYES)
    return NRVResult::kFailed;
  const ECode rc = ExportJobTemplate(node);
  if (rc != NRVResult::kCancelled) NotifyRefresh(node);
  if (rc == NRVResult::kSuccess) return kReported;
  if (rc == NRVResult::kCancelled || rc == kLocalOnly) return rc;
  ShowMessage(20356, 20343, CRVDSJTService::kFailure);
  return NRVResult::kFailed;
}

// --- Service command rows. ---

namespace {

CRVDSJTServiceTarget* FirstTarget(CRVServiceTargetList* targets) {
  return targets && targets->GetItemCount() > 0 ? dynamic_cast<CRVDSJTServiceTarget*>(targets->GetItem(0))
                                                : nullptr;
}

}  // namespace

bool CRVDSJTService::RunProgressDialog(CRVServiceTargetList* targets, int operation, int option, ECode& result) {
  CRVDSJTProgressDlg dialog(targets, operation, option);
  const int end = dialog.DoModal();
  result = static_cast<ECode>(dialog.m_nResult);
  return end == fd::ui::IDOK;
}

ECode CRVDSJTService::OnDeleteCommand(CRVServiceTargetList* targets) {
  int scope = CRVDSJTServiceTarget::kDeleteNone;
  ConfirmDelete(scope, 1, targets);
  if (scope == CRVDSJTServiceTarget::kDeleteNone) return NRVResult::kSuccess;
  // One device needs no dialog here: DeleteJobTemplates runs, reports and refreshes by itself, and
  // its code is returned as is.
  if (targets->GetItemCount() == 1) return DeleteJobTemplates(targets, scope);
  ECode rc = NRVResult::kSuccess;
  // A dialog ended without OK returns at once, with neither report nor refresh.
  if (!RunProgressDialog(targets, kDeleteAll, scope, rc)) return NRVResult::kSuccess;
  if (rc == NRVResult::kSuccess)
    ReportResult(kHeadingDeletion, targets, 20354, 20337, kSuccess);
  else if (rc != NRVResult::kCancelled && rc != kLocalOnly)
    ReportResult(kHeadingDeletion, targets, 20380, 20336, kFailure);
  for (unsigned i = 0; i < targets->GetItemCount(); ++i) NotifyRefresh(targets->GetItem(i));
  return kReported;
}

ECode CRVDSJTService::OnSettingsCommand(CRVServiceTargetList* targets) {
  CRVDSJTServiceTarget* first = FirstTarget(targets);
  if (!first) return NRVResult::kFailed;
  ECode rc = first->CheckScannerOptionAndReport(51011);
  if (rc != NRVResult::kSuccess) return rc;
  CRVTimerProgressDlg* progress = nullptr;
  rc = first->SetAllJobTemplateOwner(progress);
  // The pointer stays null unless the call sets it, and the dialog is closed before the refresh
  // and the report.
  if (progress) progress->Close();
  NotifyRefresh(first);
  if (rc == NRVResult::kSuccess) {
    ReportResult(kHeadingStatus, targets, 20353, 20338, kSuccess);
    return kReported;
  }
  if (rc == NRVResult::kCancelled || rc == -22 || rc == kLocalOnly) return rc;
  ReportResult(kHeadingStatus, targets, 20379, 20339, kFailure);
  return NRVResult::kFailed;
}

ECode CRVDSJTService::OnImportCommand(CRVServiceTargetList* targets) {
  CRVDSJTServiceTarget* first = FirstTarget(targets);
  if (!first) return NRVResult::kFailed;
  ECode rc = first->CheckScannerOptionAndReport(51012);
  if (rc != NRVResult::kSuccess) return rc;
  rc = first->ImportJobTemplate();
  NotifyRefresh(first);
  if (rc == NRVResult::kSuccess) {
    ShowMessage(20355, 20340, kSuccess);
    return kReported;
  }
  if (rc == NRVResult::kCancelled || rc == kImportReported || rc == kLocalOnly) return rc;
  if (rc == NRVResult::kNotSupported)
    ShowUnsupportedImport(first);
  else
    ShowMessage(20355, 20341, kFailure);
  return NRVResult::kFailed;
}

void CRVDSJTService::ShowUnsupportedImport(CRVDSJTServiceTarget* target) {
  CRVQVStringList& files = target->GetImportFiles();
  // The message names a single file, so with no file or several the general import failure is
  // shown instead.
  if (files.GetItemCount() != 1) {
    ShowMessage(20355, 20341, kFailure);
    return;
  }
  CQVString path;
  files.GetItem(0, path);
  std::string name = path.c_str();
  const std::size_t slash = name.find_last_of('/');
  // Keeps the part after the last slash: for "/tmp/scan.xml" slash is 4, five characters go and
  // "scan.xml" remains. Without a slash the whole string is shown.
  if (slash != std::string::npos) name.erase(0, slash + 1);
  fd::ui::message_box(QApplication::activeWindow(), name + LoadText(20403).c_str(), LoadText(20404).c_str(),
                      fd::ui::MB_OK | fd::ui::MB_ICONERROR);
}

// Placeholders of the owner, delete, import/export, clipboard and
// multi-device progress operations, so that the plug-in links and loads
// before they are written.  Each answers "not done" (-1, false or nothing)
// and changes nothing.  The real operations replace these definitions in
// their own source files; this file then goes.
#include <rvuijobtpl/CRVDSJTService.h>
#include <rvuijobtpl/CRVDSJTServiceTarget.h>

// --- CRVDSJTService ---
NRVResult::ECode CRVDSJTService::DeleteJobTemplates(CRVServiceTargetList*, int) { return NRVResult::kFailed; }
// Scope is an output, so it is written even though nothing is asked; a caller that passed an
// uninitialised int still reads a defined 0.
void CRVDSJTService::ConfirmDelete(int& scope, int, CRVServiceTargetList*) { scope = 0; }
// The command handlers answer kSuccess although they do nothing, while the operations such as
// DeleteJobTemplates answer kFailed. A success from here therefore does not show that the targets
// in the list changed.
NRVResult::ECode CRVDSJTService::OnDeleteCommand(CRVServiceTargetList*) { return NRVResult::kSuccess; }
NRVResult::ECode CRVDSJTService::OnSettingsCommand(CRVServiceTargetList*) { return NRVResult::kSuccess; }
NRVResult::ECode CRVDSJTService::OnImportCommand(CRVServiceTargetList*) { return NRVResult::kSuccess; }
void CRVDSJTService::ShowUnsupportedImport(CRVDSJTServiceTarget*) {}
// Failure is reported twice, through the output and through the return value, so a caller that
// looks at just one of them cannot take the work as done.
bool CRVDSJTService::RunProgressDialog(CRVServiceTargetList*, int, int, NRVResult::ECode& result) {
  result = NRVResult::kFailed;
  return false;
}
// No store is handed out, so code that asks for one has to cope with null, and DestroyCopyStore
// has nothing to release.
CRVDSJTCopyStore* CRVDSJTService::CreateCopyStore() { return nullptr; }
void CRVDSJTService::DestroyCopyStore(CRVDSJTCopyStore*) {}

// --- CRVDSJTServiceTarget ---
NRVResult::ECode CRVDSJTServiceTarget::SetJobTemplateOwner(CRVQVStringList&) { return NRVResult::kFailed; }
NRVResult::ECode CRVDSJTServiceTarget::SetAllJobTemplateOwner() { return NRVResult::kFailed; }
// The dialog pointer is passed by reference but stays as the caller set it: no progress window is
// created here that the caller would have to close.
NRVResult::ECode CRVDSJTServiceTarget::SetAllJobTemplateOwner(CRVTimerProgressDlg*&) { return NRVResult::kFailed; }
// The entry pointer is also a reference and is left alone, so the caller's entry remains the one
// it passed in.
NRVResult::ECode CRVDSJTServiceTarget::SetOneJobTemplateOwner(CRVPropertyMap*&, int, const qvstd::CQVString&,
                                                              const qvstd::CQVString&, CRVTimerProgressDlg*, bool) {
  return NRVResult::kFailed;
}
void CRVDSJTServiceTarget::ShowChangeOwnerHint() {}
NRVResult::ECode CRVDSJTServiceTarget::DeleteJobtemplate(CRVQVStringList&) { return NRVResult::kFailed; }
// kDeleteNone is stored whatever kind held before, so a preset choice cannot survive an unasked
// confirmation.
void CRVDSJTServiceTarget::ConfirmDeleteAll(int& kind, int, CRVDSJTServiceTarget*) { kind = kDeleteNone; }
void CRVDSJTServiceTarget::ConfirmDeleteSelected(int& kind, CRVQVStringList&, CRVDSJTServiceTarget*) {
  kind = kDeleteNone;
}
NRVResult::ECode CRVDSJTServiceTarget::DeleteEachJobTemplate(int) { return NRVResult::kFailed; }
NRVResult::ECode CRVDSJTServiceTarget::DeleteAllJobTemplate(int) { return NRVResult::kFailed; }
NRVResult::ECode CRVDSJTServiceTarget::DeleteOneJobTemplate(CRVPropertyMap*, int) { return NRVResult::kFailed; }
NRVResult::ECode CRVDSJTServiceTarget::ImportJobTemplate() { return NRVResult::kFailed; }
// Differs from both answers device_ops_test.cpp expects, -1 for the plain entry and 0 for the
// secure one, so this value cannot be mistaken for either.
int CRVDSJTServiceTarget::IsSIMEExportJT(CRVPropertyMap*) { return -9999; }
NRVResult::ECode CRVDSJTServiceTarget::ExportJobTemplate(CRVPropertyMap*) { return NRVResult::kFailed; }
NRVResult::ECode CRVDSJTServiceTarget::AdjustFileMachineOID(const qvstd::CQVString&) { return NRVResult::kFailed; }
bool CRVDSJTServiceTarget::IsPasteAllowed() { return false; }
// As in the service, the target's command handlers answer kSuccess without reading the paths or
// the entry; after this copy the clipboard is no fuller than before.
NRVResult::ECode CRVDSJTServiceTarget::OnCopyCommand(CRVQVStringList&, CRVPropertyMap*, bool) {
  return NRVResult::kSuccess;
}
NRVResult::ECode CRVDSJTServiceTarget::OnPasteCommand(CRVQVStringList&, CRVPropertyMap*, bool) {
  return NRVResult::kSuccess;
}
NRVResult::ECode CRVDSJTServiceTarget::OnDeleteCommand(CRVQVStringList&, CRVPropertyMap*, bool) {
  return NRVResult::kSuccess;
}
NRVResult::ECode CRVDSJTServiceTarget::OnSettingsCommand(CRVQVStringList&, CRVPropertyMap*, bool) {
  return NRVResult::kSuccess;
}
NRVResult::ECode CRVDSJTServiceTarget::OnImportCommand(CRVQVStringList&, CRVPropertyMap*, bool) {
  return NRVResult::kSuccess;
}
NRVResult::ECode CRVDSJTServiceTarget::OnExportCommand(CRVQVStringList&, CRVPropertyMap*, bool) {
  return NRVResult::kSuccess;
}

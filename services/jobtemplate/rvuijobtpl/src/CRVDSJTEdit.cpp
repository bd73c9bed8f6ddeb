// CRVDSJTServiceTarget: editing one job template and writing it.
#include <rvuijobtpl/CRVDSJTServiceTarget.h>

#include <rvuijobtpl/JTServiceCommon.h>

using namespace rvuijobtpl;

NRVResult::ECode CRVDSJTServiceTarget::SetJobTemplate(CRVPropertyMap*&) { return NJTResult::kInternal; }

NRVResult::ECode CRVDSJTServiceTarget::AddNewJobTemplate() { return NJTResult::kInternal; }

NRVResult::ECode CRVDSJTServiceTarget::SetOneJobTemplate(CRVPropertyMap*&, int, CRVTimerProgressDlg*, bool) {
  return NRVResult::kFailed;
}

int CRVDSJTServiceTarget::RunSaveDialog(JobTemplateAttr&) { return kSaveCancelled; }

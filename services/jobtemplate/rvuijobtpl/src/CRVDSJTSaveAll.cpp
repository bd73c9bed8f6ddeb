// CRVDSJTServiceTarget: saving all pending changes of the device and the
// overwrite question.
#include <rvuijobtpl/CRVDSJTServiceTarget.h>

#include <rvuijobtpl/JTServiceCommon.h>

using namespace rvuijobtpl;

NRVResult::ECode CRVDSJTServiceTarget::SaveJobTemplatesToDevice(CRVTimerProgressDlg*) { return NRVResult::kFailed; }

int CRVDSJTServiceTarget::AskOverwrite(CRVPropertyMap*, const qvstd::CQVString&, CRVTimerProgressDlg*, bool) {
  return -1;
}

int CRVDSJTServiceTarget::ShowMismatchWarning(CRVPropertyMap*) { return 5; }

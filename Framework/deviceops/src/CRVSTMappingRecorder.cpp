// The one place the mapping code reaches the tree pane's recording of
// changes, apart from the model, so that the model and the dialog are
// linked (and tested) without the pane.
#include "deviceops/CRVSTMapping.h"

#include <views/CRVLeftView.h>

CRVSTMappingRecorder MakeLeftViewRecorder(CRVLeftView* tree) {
  if (!tree) return {};
  return [tree](IRVService* service, IRVServiceTarget* target, int add) {
    tree->AddMappingChange(service, target, add);
  };
}

#include "deviceops/CRVSTMappingDlg.h"
#include "deviceops/DeviceSettingCommands.h"

#include <shell/CRVServiceMgr.h>

int tleframe::OnMenuServiceTargetMapping(QWidget* /*frame*/, CRVLeftView* tree) {
  CRVSTMappingDlg dialog(nullptr);
  dialog.SetServiceMgr(CRVServiceMgr::GetInstance());
  dialog.SetLeftView(tree);
  dialog.SetRecorder(MakeLeftViewRecorder(tree));
  const int answer = dialog.DoModal();
  // Changes are recorded also when the dialog is cancelled (deleted devices).
  if (tree) {
    tree->setFocus();
    tree->ApplyMappingChanges();
    tree->RefreshAllIcons();
  }
  return answer;
}

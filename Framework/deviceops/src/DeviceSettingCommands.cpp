/*
 * Opens the two device-setting dialogs for the frame, giving each its managers before DoModal and
 * returning its result.
 */
#include "deviceops/DeviceSettingCommands.h"

#include "deviceops/CRVTargetComSetDlg.h"
#include "deviceops/CRVTargetNameSetDlg.h"

#include <shell/CRVController.h>

#include <rvcommon/IRVServiceTarget.h>

int tleframe::OnMenuTargetSettingPort(QWidget* frame, const std::vector<IRVServiceTarget*>& selected) {
  CRVCommonTargetMgr* targets = CRVController::GetInstance()->GetTargetMgr();
  // Needs exactly one non-null target; otherwise no dialog opens and the result is 0.
  if (!targets || selected.size() != 1 || !selected.front()) return 0;
  CRVTargetComSetDlg dialog(frame);
  dialog.SetService(selected.front()->GetService());
  dialog.SetServiceTarget(selected.front());
  dialog.SetTargetMgr(targets);
  return dialog.DoModal();
}

int tleframe::OnMenuTargetNameSet(QWidget* frame) {
  CRVTargetNameSetDlg dialog(frame);
  // Set before DoModal, which reads the current style from it.
  dialog.SetSettingsMgr(CRVController::GetInstance()->GetSettingsMgr());
  return dialog.DoModal();
}

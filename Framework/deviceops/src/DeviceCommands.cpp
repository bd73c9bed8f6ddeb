// The frame's device commands over the panes' declared operations.
#include "deviceops/DeviceCommands.h"

#include "deviceops/CRVDeviceDisplayNameSetDlg.h"
#include "deviceops/CRVSearchAddMgr.h"
#include "deviceops/CRVServiceTargetAddAttrDeviceDlg.h"
#include "deviceops/DeviceItems.h"

#include <shell/CRVController.h>
#include <shell/CRVServiceMgr.h>
#include <views/CRVLeftView.h>
#include <views/CRVServiceItem.h>
#include <views/CRVServiceTargetItem.h>

#include <fd/ui.h>

namespace tleframe {

namespace {

// Inserts the device items of ENTRIES, then selects and shows ACTIVE's item.
void ShowAdded(const CDeviceCommandViews& views, const std::vector<CRVAddTargetEntry>& entries, IRVService* active) {
  CRVServiceMgr* services = CRVServiceMgr::GetInstance();
  const auto added = deviceops::MakeDeviceItems(services, entries);
  if (views.tree == nullptr) return;
  views.tree->setFocus();
  views.tree->InsertItems(added);
  if (CRVServiceItem* item = services->GetServiceItem(active)) {
    views.tree->SelectNode(item->GetTreeItem());
    if (views.show_in_list) views.show_in_list(item);
  }
}

}  // namespace

void OnMenuTargetAddSearch(const CDeviceCommandViews& views) {
  CRVSearchAddMgr search;
  std::vector<CRVAddTargetEntry> entries;
  CRVCommonTargetMgr* targets = CRVController::GetInstance()->GetTargetMgr();
  CRVServiceMgr* services = CRVServiceMgr::GetInstance();
  IRVService* active = services->GetActiveService();
  if (active == nullptr || services->GetServiceItem(active) == nullptr) return;
  search.Run(services, targets);
  if (!search.GetAddedTargets(entries)) return;
  ShowAdded(views, entries, active);
}

void OnMenuTargetAddAttr(const CDeviceCommandViews& views) {
  CRVServiceMgr* services = CRVServiceMgr::GetInstance();
  IRVService* active = services->GetActiveService();
  CRVServiceTargetAddAttrDeviceDlg dialog(nullptr);
  dialog.SetActiveService(active);
  dialog.exec();
  // Service targets made before a refusal are shown too, however the dialog
  // ended: they exist in their services.
  std::vector<CRVAddTargetEntry> entries;
  dialog.GetAddedTargets(entries);
  if (!entries.empty()) ShowAdded(views, entries, active);
}

void OnMenuTargetDelete(const CDeviceCommandViews& views) {
  CRVServiceTargetDeleteMsgDlg confirm(views.frame);
  if (confirm.DoModal() != fd::ui::IDYES) return;
  if (views.tree) views.tree->DeleteSelectedTarget();
}

void OnMenuDeviceIdentity(const CDeviceCommandViews& views) {
  if (views.tree == nullptr) return;
  auto* item = dynamic_cast<CRVServiceTargetItem*>(views.tree->GetSelectedItem());
  if (item == nullptr) return;
  CRVServiceMgr* services = CRVServiceMgr::GetInstance();
  CRVDeviceDisplayNameSetDlg dialog(views.frame);
  dialog.SetServiceMgr(services);
  dialog.SetTargetMgr(CRVController::GetInstance()->GetTargetMgr());
  dialog.SetService(item->GetService());
  dialog.SetServiceTarget(item->GetServiceTarget());
  if (dialog.exec() != QDialog::Accepted) return;
  for (CRVItem* removed : dialog.GetRemovedItems()) views.tree->DeleteNode(removed->GetTreeItem());
  for (CRVItem* moved : dialog.GetMovedItems())
    if (auto* target = dynamic_cast<CRVServiceTargetItem*>(moved)) views.tree->RefreshTargetItem(target);
  if (CRVItem* selected = views.tree->GetSelectedItem(); selected && views.show_in_list) views.show_in_list(selected);
}

}  // namespace tleframe

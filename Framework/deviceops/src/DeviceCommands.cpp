// The frame's device commands over the panes' declared operations.
#include "deviceops/DeviceCommands.h"

#include "deviceops/CRVDeviceDisplayNameSetDlg.h"
#include "deviceops/CRVSearchAddMgr.h"
#include "deviceops/CRVServiceTargetAddAttrDeviceDlg.h"
#include "deviceops/DeviceItems.h"

#include <shell/CRVController.h>
#include <shell/CRVServiceMgr.h>
#include <views/CRVLeftView.h>
#include <views/CRVRightView.h>
#include <views/CRVTreeMgr.h>
#include <views/CRVServiceItem.h>
#include <views/CRVServiceTargetItem.h>

#include <rvcommon/IRVService.h>

#include <fd/ui.h>

#include <algorithm>
#include <vector>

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

namespace {

// The device items of the pane the user works in: the list's selected rows
// when the list is active, else the tree's selected item.
std::vector<CRVItem*> SelectedDeviceItems(const CDeviceCommandViews& views) {
  std::vector<CRVItem*> items;
  if (views.list_active) {
    if (views.list) views.list->GetSelectedItems(items);
  } else if (views.tree && views.tree->GetSelectedItem()) {
    items.push_back(views.tree->GetSelectedItem());
  }
  return items;
}

// Deletes ITEM's node and then ITEM (its parent frees it).
void RemoveDeviceItem(const CDeviceCommandViews& views, CRVItem* item) {
  views.tree->DeleteNode(item->GetTreeItem());
  if (CRVTreeMgr* tree = CRVTreeMgr::GetInstance(); !tree || !tree->DeleteItem(item))
    if (CRVItem* parent = item->GetParent()) parent->RemoveChild(item);
}

// "Only from this service": each selected device leaves its own service;
// the managed devices and the other services keep it.
void DeleteFromOwnService(const CDeviceCommandViews& views) {
  const std::vector<CRVItem*> items = SelectedDeviceItems(views);
  if (items.empty()) return;
  CRVItem* parent = items.front()->GetParent();
  for (CRVItem* selected : items) {
    auto* item = dynamic_cast<CRVServiceTargetItem*>(selected);
    IRVService* service = item ? item->GetService() : nullptr;
    if (!service) continue;
    const NRVResult::ECode rc = views.list_active ? service->DeleteServiceTarget(item->GetTargetID())
                                                  : service->DeleteServiceTarget(item->GetServiceTarget());
    if (rc == NRVResult::kSuccess) RemoveDeviceItem(views, item);
  }
  if (!parent) return;
  views.tree->setFocus();
  views.tree->SelectNode(parent->GetTreeItem());
  if (views.show_in_list) views.show_in_list(parent);
}

}  // namespace

void OnMenuTargetDelete(const CDeviceCommandViews& views) {
  if (views.tree == nullptr) return;
  CRVServiceTargetDeleteMsgDlg confirm(views.frame);
  if (confirm.DoModal() != fd::ui::IDYES) return;
  if (!confirm.m_bDeleteFromAllServices) {
    DeleteFromOwnService(views);
  } else if (views.list_active) {
    if (views.list) views.list->DeleteSelectedTargets();
  } else {
    views.tree->DeleteSelectedTarget();
  }
}

void OnMenuDeviceIdentity(const CDeviceCommandViews& views) {
  if (views.tree == nullptr) return;
  const std::vector<CRVItem*> items = SelectedDeviceItems(views);
  if (items.size() != 1) return;
  auto* item = dynamic_cast<CRVServiceTargetItem*>(items.front());
  if (item == nullptr || !item->GetServiceTarget() || !item->GetService()) return;
  CRVItem* parent = item->GetParent();
  if (parent == nullptr) return;
  CRVTreeMgr* tree_mgr = CRVTreeMgr::GetInstance();
  // What the observer collects from here on is this dialog's doing.
  if (tree_mgr) tree_mgr->ClearModifiedItems();

  CRVServiceMgr* services = CRVServiceMgr::GetInstance();
  CRVDeviceDisplayNameSetDlg dialog(views.frame);
  dialog.SetServiceMgr(services);
  dialog.SetTargetMgr(CRVController::GetInstance()->GetTargetMgr());
  dialog.SetService(item->GetService());
  dialog.SetServiceTarget(item->GetServiceTarget());
  dialog.exec();

  // However the dialog ended (a store can fail after the managed device
  // changed), the tree follows the devices as they are now.  ITEM itself
  // may be gone after this.
  // Each collected item is refreshed once (a refresh deletes an item marked
  // removed), and not the items the dialog removed: they go below.
  views.tree->setFocus();
  bool collected = false;
  if (tree_mgr) {
    if (tree_mgr->GetUpdatedItemCount() > 0) tree_mgr->ClearUpdatedItems();
    const std::vector<CRVItem*>& removed = dialog.GetRemovedItems();
    for (CRVServiceTargetItem* changed : tree_mgr->TakeModifiedItems()) {
      collected = true;
      if (std::find(removed.begin(), removed.end(), changed) == removed.end()) views.tree->RefreshTargetItem(changed);
    }
  }
  for (CRVItem* removed : dialog.GetRemovedItems()) RemoveDeviceItem(views, removed);
  for (CRVItem* moved : dialog.GetMovedItems())
    if (auto* target = dynamic_cast<CRVServiceTargetItem*>(moved)) {
      target->BuildPropertyTree();
      views.tree->RefreshTargetItem(target);
    }
  if (collected) {
    views.tree->SelectNode(parent->GetTreeItem());
    if (views.show_in_list) views.show_in_list(parent);
  }
}

}  // namespace tleframe

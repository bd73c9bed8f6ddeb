/*
 * Creates a tree item for each added service target and hangs it under its service's item.
 */
#include "deviceops/DeviceItems.h"

#include <shell/CRVServiceMgr.h>
#include <views/CRVServiceItem.h>
#include <views/CRVServiceTargetItem.h>

namespace deviceops {

// Returns pairs of parent node and new item, ready for insertion into the tree. The items belong
// to their parent, so the caller must not delete them.
std::vector<std::pair<RVTreeNodeHandle, CRVItem*>> MakeDeviceItems(CRVServiceMgr* services,
                                                                    const std::vector<CRVAddTargetEntry>& entries) {
  std::vector<std::pair<RVTreeNodeHandle, CRVItem*>> added;
  if (services == nullptr) return added;
  for (const CRVAddTargetEntry& entry : entries) {
    CRVServiceItem* service_item = services->GetServiceItem(entry.pService);
    // Such entries are skipped, so the result can be shorter than ENTRIES.
    if (service_item == nullptr) continue;
    auto* item = new CRVServiceTargetItem();
    item->SetServiceTarget(entry.pServiceTarget);
    service_item->AddChild(item);
    item->SetParent(service_item);
    item->BuildPropertyTree();
    added.emplace_back(service_item->GetTreeItem(), item);
  }
  return added;
}

}  // namespace deviceops

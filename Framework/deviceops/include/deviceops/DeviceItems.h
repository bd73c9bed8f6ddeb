// The tree items of devices just added: one device item per added entry,
// bound to its service target, with its attribute items, as a child of its
// service's item.
#pragma once

#include "deviceops/CRVSearchTarget.h"

#include <views/CRVItem.h>

#include <utility>
#include <vector>

class CRVServiceMgr;

namespace deviceops {

// For each entry in order: the new item added below its service's item,
// paired with that item's tree node (entries whose service has no item are
// left out).
std::vector<std::pair<RVTreeNodeHandle, CRVItem*>> MakeDeviceItems(CRVServiceMgr* services,
                                                                    const std::vector<CRVAddTargetEntry>& entries);

}  // namespace deviceops

// CRVLeftView: the tree pane of the main window, one node per item of the
// item tree.  The frame creates it in the left splitter pane and hands it
// the list pane; commands of the tree reach the selected item through
// dispatch, after which the tree manager's collected updates are applied.
//
// The operations the shell and the frame rely on are declared here; the
// pane's implementation completes them.
#pragma once

#include "views/CRVItem.h"

#include <QTreeView>

#include <cstdint>
#include <utility>
#include <vector>

class CRVRightView;
class CRVServiceItem;
class CRVServiceTargetItem;

class CRVLeftView : public QTreeView {
 public:
  // Stores the list pane; called once by the frame after both panes exist.
  void SetRightView(CRVRightView* view);
  // Routes command ID to the selected item (service, device, list or
  // structure attribute), then applies the tree manager's updates.
  void dispatch(unsigned int id, std::intptr_t lparam);
  // The item of the selected node; null when nothing is selected.
  CRVItem* GetSelectedItem();
  std::intptr_t GetSelectedItemData();
  // The service item owning the selected node (walking up to a service);
  // null when nothing is selected.
  CRVServiceItem* GetSelectedServiceItem();
  QTreeView* GetTree();
  // Selects NODE when it carries an item.
  void SelectNode(RVTreeNodeHandle node);
  // Deletes every child node of NODE (clearing their item data); NODE stays
  // selected.
  void DeleteChildNodes(RVTreeNodeHandle node);
  // Inserts ITEM's children below NODE with name, image and item data,
  // recursively.
  void InsertChildItems(CRVItem* item, RVTreeNodeHandle node);
  // Inserts each (parent node, item) pair with its children.
  void InsertItems(const std::vector<std::pair<RVTreeNodeHandle, CRVItem*>>& items);
  // Selects NODE's parent, then deletes NODE.
  void DeleteNode(RVTreeNodeHandle node);
  // Re-reads ITEM into its node (text, image, children), selects and shows
  // it; removes node and item when the item is marked removed (type 9).
  void RefreshTargetItem(CRVServiceTargetItem* item);
  void RefreshAllIcons();
  // Applies the service/device mapping changes the mapping dialog recorded.
  void ApplyMappingChanges();
  // Deletes the selected device from all services, the tree and the target
  // manager, then selects the parent.
  void DeleteSelectedTarget();
};

// CRVLeftView: the tree pane of the main window, one node per item of the
// item tree (services, devices, list and structure attributes).  The frame
// creates it in the left splitter pane and hands it the list pane; commands
// of the tree reach the selected item through dispatch, after which the tree
// manager's collected updates are applied.  The rules live in CRVTreePane;
// this class is its tree control over a QTreeView.
#pragma once

#include "views/CRVItem.h"
#include "views/CRVPaneHost.h"
#include "views/CRVTreePane.h"
#include "views/RVPaneControls.h"

#include <QTreeView>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class CRVRightView;
class IRVService;
class IRVServiceTarget;
class CRVServiceItem;
class CRVServiceTargetItem;
class QStandardItem;
class QStandardItemModel;

class CRVLeftView : public QTreeView {
  Q_OBJECT

 public:
  static constexpr int kItemHeight = 18;

  explicit CRVLeftView(QWidget* parent = nullptr);
  ~CRVLeftView() override;

  // Stores the list pane; called once by the frame after both panes exist.
  void SetRightView(CRVRightView* view);
  // The frame's seam (active view, next pane, posted commands); without one
  // the pane uses a default host over the two panes.
  void SetPaneHost(IRVPaneHost* host);
  // Image list and item height, then the nodes of the tree manager's items.
  void OnInitialUpdate();
  // Expands the first levels and selects the first service (the list pane's
  // initial update calls it).
  void ExpandInitialNodes();

  // Routes command ID to the selected item (service, device, list or
  // structure attribute), then applies the tree manager's updates.
  void dispatch(unsigned int id, std::intptr_t lparam);
  // The item of the selected node; null when nothing is selected.
  CRVItem* GetSelectedItem();
  std::intptr_t GetSelectedItemData();
  // The service item owning the selected node (walking up to a service);
  // null when nothing, the top item or a category is selected.
  CRVServiceItem* GetSelectedServiceItem();
  QTreeView* GetTree();
  // Selects NODE when it carries an item.
  void SelectNode(RVTreeNodeHandle node);
  // Deletes every child node of NODE; NODE is selected first, so no deleted
  // child stays selected.
  void DeleteChildNodes(RVTreeNodeHandle node);
  // Inserts ITEM's children below NODE with name, image and item data, and
  // their list and structure attributes.
  void InsertChildItems(CRVItem* item, RVTreeNodeHandle node);
  // Inserts each (parent node, item) pair with its list and structures.
  void InsertItems(const std::vector<std::pair<RVTreeNodeHandle, CRVItem*>>& items);
  // Clears NODE's item data and deletes it.
  void DeleteNode(RVTreeNodeHandle node);
  // Re-reads ITEM into its node (text, image, children), selects and shows
  // it; removes node and item when the item is marked removed (type 9).
  void RefreshTargetItem(CRVServiceTargetItem* item);
  void RefreshAllIcons();
  // Records one change made by the mapping dialog: SERVICE got TARGET (ADD
  // 1) or lost it (ADD 0); false when either is null.  ApplyMappingChanges
  // puts them into the tree.
  bool AddMappingChange(IRVService* service, IRVServiceTarget* target, int add);
  // Applies the service/device mapping changes the mapping dialog recorded.
  void ApplyMappingChanges();
  // Deletes the selected device from all services, the tree and the target
  // manager, then selects the parent.
  void DeleteSelectedTarget();
  // Removes each device item of ITEMS that its service lets go; true when
  // every service let go.
  bool DeleteTargetItems(const std::vector<CRVItem*>& items);

  CRVTreePane& Pane() { return m_pane; }
  // The node of ITEM's row in the widget's model (tests, screenshots).
  QModelIndex IndexOf(RVTreeNodeHandle node) const;

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  // The tree control the pane works on, over this widget's model.
  class Control;
  friend class Control;
  void OnCurrentChanged(const QModelIndex& current);

  QStandardItemModel* m_model;
  std::unique_ptr<Control> m_control;
  CRVDefaultPaneHost m_defaultHost;
  CRVTreePane m_pane;
};

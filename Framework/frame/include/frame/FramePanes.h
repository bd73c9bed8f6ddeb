// The two panes of the main window's splitter as the frame and its command
// handlers use them: the tree of services and devices on the left, the list
// of an item's children on the right.  The frame holds one FramePanes object
// that made both widgets inside its splitter; the splitter owns the widgets,
// the frame owns this object.
#pragma once

#include <views/CRVItem.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class CRVLeftView;
class CRVRightView;
class CRVServiceItem;
class CRVServiceTargetItem;
class QMenu;
class QSplitter;
class QWidget;

namespace tleframe {

class FramePanes {
 public:
  virtual ~FramePanes() = default;

  // The two widgets in the splitter.
  virtual QWidget* TreeWidget() = 0;
  virtual QWidget* ListWidget() = 0;
  // The real panes; null for stand-ins.
  virtual CRVLeftView* LeftView() { return nullptr; }
  virtual CRVRightView* RightView() { return nullptr; }

  // Tree pane.
  virtual void TreeDispatch(unsigned int id, std::intptr_t lparam) = 0;
  virtual CRVItem* GetSelectedItem() = 0;
  virtual CRVServiceItem* GetSelectedServiceItem() = 0;
  virtual void SelectNode(RVTreeNodeHandle node) = 0;
  virtual void DeleteChildNodes(RVTreeNodeHandle node) = 0;
  virtual void InsertChildItems(CRVItem* item, RVTreeNodeHandle node) = 0;
  virtual void InsertItems(const std::vector<std::pair<RVTreeNodeHandle, CRVItem*>>& items) = 0;
  virtual void DeleteNode(RVTreeNodeHandle node) = 0;
  virtual void RefreshTargetItem(CRVServiceTargetItem* item) = 0;
  virtual void RefreshAllIcons() = 0;
  virtual void ApplyMappingChanges() = 0;
  virtual void DeleteSelectedTarget() = 0;
  // Shows TEXT as the label of NODE.
  virtual void SetNodeText(RVTreeNodeHandle /*node*/, const qvstd::CQVString& /*text*/) {}

  // List pane.
  virtual void ListDispatch(unsigned int id, std::intptr_t lparam) = 0;
  // The item of every selected row, in row order.
  virtual void GetSelectedItems(std::vector<CRVItem*>& items) = 0;
  // The item of the first row when that row has the focus; null otherwise.
  virtual CRVItem* GetFocusedFirstItem() = 0;
  // The item of the first row; null for an empty list.
  virtual CRVItem* GetFirstItem() = 0;
  virtual void SelectAll() = 0;
  virtual void ShowItem(CRVItem* item) = 0;
  virtual void DeleteSelectedTargets() = 0;

  // Called whenever the selection of either pane changes (the frame
  // refreshes its command states).
  void SetSelectionChanged(std::function<void()> callback) { m_selectionChanged = std::move(callback); }

 protected:
  void NotifySelectionChanged() {
    if (m_selectionChanged) m_selectionChanged();
  }

 private:
  std::function<void()> m_selectionChanged;
};

// What the panes ask of the frame.
class FrameHost {
 public:
  virtual ~FrameHost() = default;
  // Queues command ID for the frame (run after the current event).
  virtual void PostFrameCommand(unsigned id) = 0;
  // The frame's active view becomes KIND (0 tree, 1 list).
  virtual void SetActiveView(int kind) = 0;
  // Owner of the panes' context menus.
  virtual QWidget* MenuOwner() = 0;
  // Before the context menu POPUP of pane KIND (0 tree, 1 list) is shown:
  // KIND becomes the active view and each frame command in POPUP is enabled
  // by the rule the menu bar follows.
  virtual void EnableMenuCommands(QMenu* /*popup*/, int /*kind*/) {}
};

// Makes the panes inside SPLITTER (the tree first, the list second) for
// HOST.
using FramePaneFactory = std::function<std::unique_ptr<FramePanes>(QSplitter* splitter, FrameHost* host)>;

// The factory of the program's tree and list panes.
FramePaneFactory DefaultPaneFactory();

}  // namespace tleframe

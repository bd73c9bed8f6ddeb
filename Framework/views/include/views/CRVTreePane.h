// The rules of the left pane without its window: which items get a node,
// building and expanding the tree, selection, context menu, keys, the
// routing of commands to the selected service, device or attribute, and the
// replay of the changes the tree manager collected meanwhile.  It works on
// an IRVTreeControl; CRVLeftView puts it over a QTreeView.
#pragma once

#include "views/CRVItem.h"
#include "views/CRVPaneHost.h"
#include "views/RVPaneControls.h"

#include <cstdint>
#include <unordered_set>
#include <utility>
#include <vector>

class CRVListPane;
class CRVServiceItem;
class CRVServiceTargetItem;
class CRVTreeMgr;
class CRVUIMgr;
class IRVService;
class IRVServiceTarget;
class QWidget;

// One change the mapping dialog recorded: SERVICE_ITEM got (add 1) or lost
// (add 0) TARGET.
struct CRVMappingChange {
  CRVServiceItem* serviceItem = nullptr;
  IRVServiceTarget* target = nullptr;
  std::uint8_t add = 0;
};

class CRVTreePane {
 public:
  // Command numbers the pane issues or treats specially.
  enum : unsigned {
    kCmdDeleteDevice = 32775,
    kCmdUndoAll = 32778,
    kCmdGetAttributes = 40000,
    kCmdSaveAttributes = 40001,
    kCmdDeleteElements = 60000,
    kCmdEditElementKey = 60001,
    kCmdEditElementDblClk = 60002,
  };
  // Keys the pane reacts to (Qt key codes).
  enum Key : int { kKeyTab = 0x01000001, kKeyEnter = 0x01000004, kKeyReturn = 0x01000005,
                   kKeyDelete = 0x01000007, kKeyF6 = 0x01000035 };

  CRVTreePane(IRVTreeControl* tree, IRVPaneHost* host);
  CRVTreePane(const CRVTreePane&) = delete;
  CRVTreePane& operator=(const CRVTreePane&) = delete;

  void SetListPane(CRVListPane* list) { m_list = list; }
  CRVListPane* GetListPane() const { return m_list; }
  void SetHost(IRVPaneHost* host) { m_host = host; }
  // The owner of message boxes (the view); may be null.
  void SetOwner(QWidget* owner) { m_owner = owner; }
  IRVTreeControl* GetTree() const { return m_tree; }

  // Building.
  void BuildTree();
  void ExpandInitialNodes();
  CRVServiceItem* FindFirstLoadedServiceItem(CRVItem* item);
  void InsertItems(const std::vector<std::pair<RVTreeNodeHandle, CRVItem*>>& items);
  void InsertChildItems(CRVItem* item, RVTreeNodeHandle node);
  void InsertListStructNodes(RVTreeNodeHandle node, CRVItem* item);

  // Selection.
  CRVItem* GetSelectedItem();
  CRVServiceItem* GetSelectedServiceItem();
  void SelectNode(RVTreeNodeHandle node);
  // A selection change of the control; ignored while the lock is set.
  void OnSelChanged(RVTreeNodeHandle node);
  bool IsSelectionLocked() const { return m_selectionLock != 0; }

  // Input.  POINT is in client coordinates; FROM_KEYBOARD asks for the menu
  // at the selected node.
  void OnContextMenu(const QPoint& point, bool from_keyboard);
  // True when the key is taken (no default handling).
  bool OnKeyDown(int key);
  void OnDblClk();

  // Commands.
  void dispatch(unsigned id, std::intptr_t parameter);
  // Replays the tree manager's updated and modified device items, each once;
  // afterwards the list shows its item again when a removal may have taken
  // one of its rows.  LOG writes the count of updated items first.
  void ApplyObserverChanges(bool log = true);

  // Replay steps.
  void UpdateFromObserver(CRVServiceTargetItem* item);
  void RefreshTargetItem(CRVServiceTargetItem* item);
  void RefreshImagesUpward(CRVItem* item);
  void RefreshAllIcons();

  // Node maintenance.
  void DeleteChildNodes(RVTreeNodeHandle node);
  void DeleteNode(RVTreeNodeHandle node);
  void ForgetNode(RVTreeNodeHandle node);
  void ExpandAgain(RVTreeNodeHandle node);

  // Mapping changes and device deletion.
  bool AddMappingChange(IRVService* service, IRVServiceTarget* target, int add);
  void ApplyMappingChanges();
  const std::vector<CRVMappingChange>& GetMappingChanges() const { return m_mappingChanges; }
  void DeleteSelectedTarget();
  // Removes each device item that its service lets go; true when every
  // service let its item go (only then may the device leave the common
  // target manager).
  bool DeleteTargetItems(const std::vector<CRVItem*>& items);

  int GetItemImage(CRVItem* item);

 private:
  RVTreeNodeHandle AppendNode(RVTreeNodeHandle parent, CRVItem* item);
  void InsertCategoryNode(RVTreeNodeHandle parent, CRVItem* item);
  void InsertServiceNode(RVTreeNodeHandle parent, CRVServiceItem* item);
  void DispatchToService(CRVServiceItem* item, unsigned id, std::intptr_t parameter);
  void DispatchToServiceTarget(CRVServiceTargetItem* item, unsigned id);
  void DispatchToProperty(CRVItem* item, unsigned id);
  bool AskUndoAll();
  void UpdateFromObserverAdd(CRVServiceTargetItem* item);
  void UpdateFromObserverModify(CRVItem* item);
  void UpdateFromObserverRefresh(CRVItem* item);
  void SetNodeTextsAndImages(CRVItem* item);
  // Makes the tree the active view, selects ITEM's node (or its nearest
  // ancestor with one) and shows that item in the list.
  void ActivateAndShow(CRVItem* item);
  // Makes the tree the active view (after the replay, while one runs).
  void ActivateTree();
  void ShowInList(CRVItem* item);
  bool IsListElementSelected();

  IRVTreeControl* m_tree;
  CRVListPane* m_list = nullptr;
  IRVPaneHost* m_host;
  CRVTreeMgr* m_treeMgr;
  CRVUIMgr* m_uiMgr;
  QWidget* m_owner = nullptr;
  std::vector<CRVMappingChange> m_mappingChanges;
  std::int32_t m_selectionLock = 0;
  CRVItem* m_selectedItem = nullptr;
  // While the tree manager's updated devices are replayed: the ancestors
  // whose images are set afterwards (each once, in the order first met), the
  // node to select afterwards, whether a selection change of the control
  // waits to be reported and whether the tree is to be made active.
  bool m_deferImages = false;
  bool m_deferSelection = false;
  bool m_selectionPending = false;
  bool m_activatePending = false;
  RVTreeNodeHandle m_wantedNode = 0;
  std::vector<CRVItem*> m_pendingImages;
  std::unordered_set<CRVItem*> m_pendingImageSet;
  std::unordered_set<RVTreeNodeHandle> m_pendingExpansions;  // device nodes a replay expands at its end
  CRVItem* m_pendingShown = nullptr;                          // the item a replay shows in the list at its end
  RVTreeNodeHandle m_pendingShownNode = 0;                    // and its node
};

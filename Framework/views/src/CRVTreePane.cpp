/*
 * Keeps a tree control in step with the item model: a node stores its item as data, and a shown
 * item stores its node handle. Commands go from the selected node to a service, a service target
 * or a property, and the changes they cause come back through the tree manager, where
 * ApplyObserverChanges replays them. During that replay the m_defer flags turn selection,
 * activation, list display and ancestor images into pending members that are carried out once at
 * its end. Nodes must pass through ForgetNode before they are deleted, because those pending
 * members hold node handles and item pointers.
 */
#include "views/CRVTreePane.h"

#include "views/CRVListPane.h"
#include "views/CRVPropertyItem.h"
#include "views/CRVServiceItem.h"
#include "views/CRVServiceTargetItem.h"
#include "views/CRVTreeMgr.h"
#include "views/FrameStrings.h"

#include <shell/CRVController.h>
#include <shell/CRVScopeTrace.h>
#include <shell/CRVServiceMgr.h>
#include <shell/CRVUIMgr.h>
#include <shell/FrameMenus.h>
#include <shell/FrameMessage.h>
#include <shell/LogSession.h>

#include <rvcommon/CRVCommonTargetMgr.h>
#include <rvcommon/CRVQVStringList.h>
#include <rvcommon/CRVServiceTargetList.h>
#include <rvcommon/IRVService.h>
#include <rvcommon/IRVServiceTarget.h>

#include <BlLogging.h>
#include <fd/ui.h>

#include <QMenu>

#include <algorithm>
#include <exception>
#include <utility>

namespace {

constexpr unsigned kUndoQuestion = 61511;
constexpr unsigned kNoAddress = 61576;

// Decides which attributes get a node below a device. A null item counts as kTypeNone and so gives
// false, as does a simple property.
bool IsListOrStruct(CRVItem* item) {
  const int type = item ? item->GetType() : CRVItem::kTypeNone;
  return type == CRVItem::kTypeListProperty || type == CRVItem::kTypeStructProperty;
}

// The command parameter that carries a list to a service or service target.
template <class List>
long AsParameter(List& list) {
  // What travels is the address of the caller's own list. The callers here keep that list on their
  // stack, so the address is good only until OnCommand returns.
  return static_cast<long>(reinterpret_cast<std::intptr_t>(&list));
}

// Whether TARGET is ROOT or lies below it.  Only ROOT's live subtree is
// walked: TARGET is compared, never read, since it may be gone already.
bool Contains(CRVItem* root, const CRVItem* target) {
  if (!root || !target) return false;
  if (root == target) return true;
  for (int i = 0; i < root->GetChildCount(); ++i)
    if (Contains(root->GetChild(i), target)) return true;
  return false;
}

}  // namespace

CRVTreePane::CRVTreePane(IRVTreeControl* tree, IRVPaneHost* host)
    : m_tree(tree), m_host(host), m_treeMgr(CRVTreeMgr::GetInstance()), m_uiMgr(CRVUIMgr::GetInstance()) {}

int CRVTreePane::GetItemImage(CRVItem* item) { return m_uiMgr->GetItemImage(item, false); }

// Links both ways: the node gets the item as its data and the item gets the node handle.
// GetSelectedItem relies on the first link, and the refresh methods rely on the second. A result
// of 0 means the control made no node, and the item's handle is then left as it was.
RVTreeNodeHandle CRVTreePane::AppendNode(RVTreeNodeHandle parent, CRVItem* item) {
  const RVTreeNodeHandle node = m_tree->InsertNode(parent, item->GetName().c_str());
  if (!node) return 0;
  m_tree->SetNodeData(node, item);
  item->SetTreeItem(node);
  m_tree->SetNodeImage(node, GetItemImage(item));
  return node;
}

// ---------------------------------------------------------------- building

void CRVTreePane::BuildTree() {
  CRVItem* top = m_treeMgr->GetTopItem();
  if (!top) return;
  const RVTreeNodeHandle root = AppendNode(0, top);
  if (!root) return;
  for (int i = 0; i < top->GetChildCount(); ++i) InsertCategoryNode(root, top->GetChild(i));
}

// Recurses through nested categories until it meets services. Children of other types get no node,
// and a category without a node takes its whole branch out of the tree.
void CRVTreePane::InsertCategoryNode(RVTreeNodeHandle parent, CRVItem* item) {
  if (!item) return;
  if (item->GetType() == CRVItem::kTypeCategory) {
    const RVTreeNodeHandle node = AppendNode(parent, item);
    if (!node) return;
    for (int i = 0; i < item->GetChildCount(); ++i) InsertCategoryNode(node, item->GetChild(i));
  } else if (item->GetType() == CRVItem::kTypeService) {
    InsertServiceNode(parent, static_cast<CRVServiceItem*>(item));
  }
}

void CRVTreePane::InsertServiceNode(RVTreeNodeHandle parent, CRVServiceItem* item) {
  const RVTreeNodeHandle node = AppendNode(parent, item);
  // A service that failed to load still gets its own node, but no devices are put below it.
  if (node && item->GetLoadError() == 0) InsertChildItems(item, node);
}

// Follows list and struct attributes to any depth. A simple attribute is skipped together with
// whatever lies below it, which is why other methods must cope with items that have no node.
void CRVTreePane::InsertListStructNodes(RVTreeNodeHandle node, CRVItem* item) {
  if (!node || !item) return;
  for (int i = 0; i < item->GetChildCount(); ++i) {
    CRVItem* child = item->GetChild(i);
    if (!IsListOrStruct(child)) continue;
    if (const RVTreeNodeHandle sub = AppendNode(node, child)) InsertListStructNodes(sub, child);
  }
}

void CRVTreePane::InsertChildItems(CRVItem* item, RVTreeNodeHandle node) {
  if (!item) return;
  // The index advances only when the child stays in the model. With children A, B and C, if B gets
  // no node and is deleted, C moves to index 1 and i must stay at 1 to reach it. If the deletion
  // fails, i has to advance or the loop would try B forever.
  for (int i = 0; i < item->GetChildCount();) {
    CRVItem* child = item->GetChild(i);
    const RVTreeNodeHandle sub = AppendNode(node, child);
    if (!sub) {
      // A device without a node leaves the model; the next child moves up.
      if (m_treeMgr->DeleteItem(child)) continue;
      ++i;
      continue;
    }
    InsertListStructNodes(sub, child);
    ++i;
  }
}

void CRVTreePane::InsertItems(const std::vector<std::pair<RVTreeNodeHandle, CRVItem*>>& items) {
  for (const auto& [parent, item] : items) {
    if (!item) continue;
    if (const RVTreeNodeHandle node = AppendNode(parent, item)) InsertListStructNodes(node, item);
  }
}

// Searches depth first in child order, so a service inside an earlier category wins over a later
// sibling. Service items without a service object are passed over.
CRVServiceItem* CRVTreePane::FindFirstLoadedServiceItem(CRVItem* item) {
  if (!item) return nullptr;
  for (int i = 0; i < item->GetChildCount(); ++i) {
    CRVItem* child = item->GetChild(i);
    if (child->GetType() == CRVItem::kTypeService) {
      auto* service = static_cast<CRVServiceItem*>(child);
      if (service->GetService()) return service;
    } else if (child->GetType() == CRVItem::kTypeCategory) {
      if (CRVServiceItem* found = FindFirstLoadedServiceItem(child)) return found;
    }
  }
  return nullptr;
}

void CRVTreePane::ExpandInitialNodes() {
  CRVServiceItem* first = CRVServiceMgr::GetInstance()->SortServices();
  CRVItem* top = m_treeMgr->GetTopItem();
  if (!top) return;
  for (int i = 0; i < top->GetChildCount(); ++i) {
    CRVItem* child = top->GetChild(i);
    m_tree->Expand(child->GetTreeItem(), true);
    CRVItem* grandchild = child->GetChild(0);
    // The first grandchild stands for its siblings: if it is not a service, the second level is
    // opened as well. An empty child gives no grandchild and is left at one level.
    if (grandchild && grandchild->GetType() != CRVItem::kTypeService) {
      for (int j = 0; j < child->GetChildCount(); ++j) m_tree->Expand(child->GetChild(j)->GetTreeItem(), true);
    }
  }
  // The node to start on is the service that SortServices returns, else the first loaded service
  // in tree order, else the top item, so there is a selection even when no service loaded.
  CRVItem* chosen = first;
  if (!chosen) chosen = FindFirstLoadedServiceItem(top);
  if (!chosen) chosen = top;
  SelectNode(chosen->GetTreeItem());
  m_tree->Expand(chosen->GetTreeItem(), true);
}

// --------------------------------------------------------------- selection

CRVItem* CRVTreePane::GetSelectedItem() {
  // The result is null without a selection, and also for a node whose data ForgetNode has cleared.
  const RVTreeNodeHandle node = m_tree->GetSelectedNode();
  return node ? m_tree->GetNodeData(node) : nullptr;
}

CRVServiceItem* CRVTreePane::GetSelectedServiceItem() {
  CRVItem* item = GetSelectedItem();
  if (!item) return nullptr;
  if (item->GetType() == CRVItem::kTypeTop || item->GetType() == CRVItem::kTypeCategory) return nullptr;
  // Climbs from the selected item to the service that holds it, for example from a struct through
  // its list and its device. A selected service is its own answer.
  for (; item; item = item->GetParent())
    if (item->GetType() == CRVItem::kTypeService) return static_cast<CRVServiceItem*>(item);
  return nullptr;
}

void CRVTreePane::SelectNode(RVTreeNodeHandle node) {
  // A node without data is refused. ForgetNode clears the data of a node about to go, so such a
  // node cannot be selected again.
  if (!node || !m_tree->GetNodeData(node)) return;
  if (m_deferSelection) {
    // A later request overwrites an earlier one, so after a replay that selects A, then B, then C,
    // only C is selected.
    m_wantedNode = node;
    return;
  }
  m_tree->SelectNode(node);
}

void CRVTreePane::ActivateTree() {
  if (m_deferSelection) {
    m_activatePending = true;
    return;
  }
  if (m_host) m_host->SetActiveView(IRVPaneHost::kTreePane);
}

void CRVTreePane::OnSelChanged(RVTreeNodeHandle node) {
  // A change under the lock is dropped for good, whereas a deferred one leaves a flag behind and
  // is made up for at the end of the replay.
  if (m_selectionLock) return;
  if (m_deferSelection) {
    m_selectionPending = true;
    return;
  }
  // Losing the selection clears the remembered item but leaves the list and the command states as
  // they are.
  if (!node) {
    m_selectedItem = nullptr;
    return;
  }
  CRVItem* item = m_tree->GetNodeData(node);
  if (!item) return;
  m_selectedItem = item;
  ShowInList(item);
  m_uiMgr->UpdateCommandStates({item}, 0);
  // The frame follows the selection with its command states.
  if (m_host) m_host->SetActiveView(IRVPaneHost::kTreePane);
}

void CRVTreePane::ShowInList(CRVItem* item) {
  // The node handle is stored beside the item so that ForgetNode can recognise the entry without
  // reading an item that may be deleted. An item without a node is not deferred and goes straight
  // to the list.
  if (m_deferSelection && item && item->GetTreeItem()) {
    m_pendingShown = item;
    m_pendingShownNode = item->GetTreeItem();
    return;
  }
  if (m_list) m_list->ShowItem(item);
}

// ------------------------------------------------------------------- input

void CRVTreePane::OnContextMenu(const QPoint& point, bool from_keyboard) {
  QPoint at = point;
  CRVItem* item = nullptr;
  if (from_keyboard) {
    item = GetSelectedItem();
    if (!item) return;
    // A menu opened from the keyboard has no mouse position, so it is placed at the top right
    // corner of the selected node's text.
    at = m_tree->GetNodeTextRect(m_tree->GetSelectedNode()).topRight();
  } else {
    const RVTreeNodeHandle node = m_tree->HitTest(point);
    if (!node) {
      m_selectedItem = GetSelectedItem();
      return;
    }
    // The node under the pointer is selected before the menu is built, so the command posted below
    // acts on the item that was clicked.
    m_tree->SelectNode(node);
    item = m_tree->GetNodeData(node);
    m_selectedItem = item;
    if (!item || item->GetType() == CRVItem::kTypeTop || item->GetType() == CRVItem::kTypeCategory) return;
  }
  QMenu* menu = m_uiMgr->GetContextMenu({item}, 0);
  if (!menu || menu->actions().isEmpty()) return;
  QMenu* popup = tleframe::FirstPopup(menu);
  if (!popup) return;
  if (m_host) m_host->EnableMenuCommands(popup, IRVPaneHost::kTreePane);
  const int command = m_tree->TrackMenu(popup, at);
  m_uiMgr->ResetContextMenu(menu);
  // A command of 0 means nothing was chosen. The chosen command is posted to the frame rather than
  // run here.
  if (command && m_host) m_host->PostFrameCommand(static_cast<unsigned>(command));
}

// True for a list itself and for its direct children. A struct inside a list counts, while a
// struct directly below a device does not.
bool CRVTreePane::IsListElementSelected() {
  CRVItem* item = GetSelectedItem();
  if (!item) return false;
  if (item->GetType() == CRVItem::kTypeListProperty) return true;
  CRVItem* parent = item->GetParent();
  return parent && parent->GetType() == CRVItem::kTypeListProperty;
}

// Tab and F6 are the keys that return true. Enter and Delete return false even after they have
// started a command.
bool CRVTreePane::OnKeyDown(int key) {
  switch (key) {
    case kKeyTab:
    case kKeyF6:
      if (m_host) m_host->ActivateNextPane(IRVPaneHost::kTreePane);
      return true;
    case kKeyEnter:
    case kKeyReturn:
      if (IsListElementSelected()) dispatch(kCmdEditElementKey, 0);
      return false;
    case kKeyDelete:
      // Elements of a list are deleted through dispatch at once. For other selected items the
      // frame gets kCmdDeleteDevice as a posted command.
      if (IsListElementSelected())
        dispatch(kCmdDeleteElements, 0);
      else if (GetSelectedItem() && m_host)
        m_host->PostFrameCommand(kCmdDeleteDevice);
      return false;
    default:
      return false;
  }
}

void CRVTreePane::OnDblClk() {
  if (IsListElementSelected()) dispatch(kCmdEditElementDblClk, 0);
}

// ---------------------------------------------------------------- commands

void CRVTreePane::dispatch(unsigned id, std::intptr_t parameter) {
  BlLogging* log = GetLogSession();
  if (CRVItem* item = GetSelectedItem()) {
    const int type = item->GetType();
    const qvstd::CQVString name = item->GetName();
    if (type == CRVItem::kTypeService) {
      log->LogWrite(8, "CRVLeftView::dispatch(service) , cmdId is %d, item is %s", static_cast<int>(id), name.c_str());
      DispatchToService(static_cast<CRVServiceItem*>(item), id, parameter);
    } else if (type == CRVItem::kTypeServiceTarget) {
      log->LogWrite(8, "CRVLeftView::dispatch(service target) , cmdId is %d, item is %s", static_cast<int>(id),
                    name.c_str());
      DispatchToServiceTarget(static_cast<CRVServiceTargetItem*>(item), id);
    } else if (IsListOrStruct(item)) {
      log->LogWrite(8, "CRVLeftView::dispatch(property) , cmdId is %d, item is %s", static_cast<int>(id),
                    name.c_str());
      DispatchToProperty(item, id);
    } else {
      return;
    }
  }
  ApplyObserverChanges();
}

bool CRVTreePane::AskUndoAll() {
  return tleframe::FrameMessage(kUndoQuestion, fd::ui::MB_ICONINFORMATION | fd::ui::MB_YESNO, m_owner) ==
         fd::ui::IDYES;
}

void CRVTreePane::DispatchToService(CRVServiceItem* item, unsigned id, std::intptr_t parameter) {
  IRVService* service = item->GetService();
  if (!service) return;
  if (id == kCmdUndoAll) {
    if (!AskUndoAll()) return;
    CRVServiceTargetList edited;
    // The undo is sent with the list of edited targets in place of the caller's parameter. If
    // GetEditedTargets returns false, the service is not called although the user agreed.
    if (m_uiMgr->GetEditedTargets(item, edited)) service->OnCommand(id, AsParameter(edited));
  } else if (id == kCmdGetAttributes) {
    // For this command the parameter must be the address of a CRVServiceTargetList. It goes to the
    // list pane, which does the work with the service.
    if (m_list) m_list->GetAttributes(service, reinterpret_cast<CRVServiceTargetList*>(parameter));
  } else {
    service->OnCommand(id, static_cast<long>(parameter));
  }
}

void CRVTreePane::DispatchToServiceTarget(CRVServiceTargetItem* item, unsigned id) {
  auto* parent = item->GetParent();
  // The parent's type is checked before the cast. A target item that does not sit directly below a
  // service has no receiver, and the command is dropped.
  IRVService* service =
      parent && parent->GetType() == CRVItem::kTypeService ? static_cast<CRVServiceItem*>(parent)->GetService() : nullptr;
  IRVServiceTarget* target = item->GetServiceTarget();
  if (!service || !target) return;
  // The service takes its targets as a list, so the single device is wrapped in a list of one that
  // lives until this method returns.
  CRVServiceTargetList list;
  list.Append(target);
  if (id == kCmdUndoAll) {
    if (AskUndoAll()) service->OnCommand(id, AsParameter(list));
  } else if (id == kCmdGetAttributes || id == kCmdSaveAttributes) {
    // Getting or saving attributes needs an address. Without one the user sees a message that ends
    // with the device's name, and neither the list pane nor the service is called.
    if (item->GetAddress().empty()) {
      const std::string text = std::string(tleframe::FrameString(kNoAddress).c_str()) + item->GetName().c_str();
      tleframe::FrameMessage(text, fd::ui::MB_ICONERROR | fd::ui::MB_OK, nullptr);
      return;
    }
    if (id == kCmdGetAttributes) {
      if (m_list) m_list->GetAttributes(service, &list);
    } else {
      service->OnCommand(id, AsParameter(list));
    }
  } else {
    service->OnCommand(id, AsParameter(list));
  }
}

// The item must be a list or struct attribute, as dispatch has checked, for the cast to hold. The
// command goes to the target itself rather than its service, with the attribute's full path as the
// single entry of the list.
void CRVTreePane::DispatchToProperty(CRVItem* item, unsigned id) {
  auto* property = static_cast<CRVPropertyItem*>(item);
  IRVServiceTarget* target = property->GetServiceTarget();
  if (!target) return;
  qvstd::CQVString path;
  property->GetFullPath(path);
  CRVQVStringList paths;
  paths.Append(path);
  target->OnCommand(id, AsParameter(paths));
}

// Works in two passes. The updated items are replayed first with the costly steps held back, then
// the modified items are refreshed one by one with those steps taking effect at once.
void CRVTreePane::ApplyObserverChanges(bool log) {
  if (log) GetLogSession()->LogWrite(4, "TreeView: observer size is %d", m_treeMgr->GetUpdatedItemCount());
  // A command may have updated every device of a service.  The image of a
  // service or category looks at every device below it, and moving the
  // selection or making the tree active lays the whole tree out again and
  // updates the list and the command states, which look at every device of
  // the service: done per device, a thousand devices kept the window busy
  // for seconds.  So the ancestors' images are set once for all, and only
  // the last node the replay selects is selected, once, and the tree made
  // active once; the list shows the last item the replay shows, once; and
  // each device's state, which its image and its ancestors' look at, is
  // read once.
  m_deferImages = true;
  m_deferSelection = true;
  m_uiMgr->KeepTargetStates(true);
  for (int i = 0; i < m_treeMgr->GetUpdatedItemCount(); ++i)
    if (CRVServiceTargetItem* item = m_treeMgr->GetUpdatedItem(i)) UpdateFromObserver(item);
  m_treeMgr->ClearUpdatedItems();
  // The nodes are opened while the deferral is still on, so a selection change caused by an
  // expansion is noted rather than handled. The set is emptied before the loop starts.
  for (const RVTreeNodeHandle node : std::exchange(m_pendingExpansions, {})) m_tree->Expand(node, true);
  // Both flags must be off before the steps below, since SelectNode, ShowInList and ActivateTree
  // would otherwise just record their requests again.
  m_deferImages = false;
  m_deferSelection = false;
  std::vector<CRVItem*> pending;
  pending.swap(m_pendingImages);
  m_pendingImageSet.clear();
  for (CRVItem* item : pending)
    if (const RVTreeNodeHandle node = item->GetTreeItem()) m_tree->SetNodeImage(node, GetItemImage(item));
  // The kept states have served the images above. They are dropped here so that the second pass
  // reads the devices' present states.
  m_uiMgr->KeepTargetStates(false);
  if (CRVItem* shown = std::exchange(m_pendingShown, nullptr)) ShowInList(shown);
  m_pendingShownNode = 0;
  const RVTreeNodeHandle wanted = std::exchange(m_wantedNode, 0);
  const bool changed = std::exchange(m_selectionPending, false);
  // If the wanted node is already selected, selecting it again may report nothing. A change noted
  // during the replay is then handled by hand with the node that is selected now, so the list and
  // the command states still catch up.
  if (wanted && wanted != m_tree->GetSelectedNode())
    SelectNode(wanted);  // the change is reported as it happens
  else if (changed)
    OnSelChanged(m_tree->GetSelectedNode());
  if (std::exchange(m_activatePending, false)) ActivateTree();

  // The target observer may list one device item more than once, and a
  // device item marked removed is deleted by its first refresh: each item is
  // refreshed once, so no later entry reaches a deleted item.
  const std::vector<CRVServiceTargetItem*> modified = m_treeMgr->TakeModifiedItems();
  bool removed_shown = false;
  bool removed_any = false;
  for (CRVServiceTargetItem* item : modified) {
    if (item->GetType() == CRVItem::kTypeRemoved && item->GetTreeItem()) {
      removed_any = true;
      // This has to be asked before RefreshTargetItem, which deletes the item whose subtree is
      // walked here.
      if (m_list && Contains(item, m_list->GetShownItem())) removed_shown = true;
    }
    RefreshTargetItem(item);
  }
  // A removed device may still be a row of the list (its service's device
  // list) or the list's shown item: the list is rebuilt from live items.
  if (m_list && removed_any) ShowInList(removed_shown ? GetSelectedItem() : m_list->GetShownItem());
}

// ------------------------------------------------------------------ replay

void CRVTreePane::UpdateFromObserver(CRVServiceTargetItem* item) {
  CRVScopeTrace trace(GetLogSession(), this, "CRVLeftView::UpdateFromObserver()");
  // A standard exception from one device is logged and ends that device's update alone, so the
  // replay goes on with the next one.
  try {
    if (!item->IsUpdated()) {
      GetLogSession()->LogWrite(1, "a_pItem is %d", static_cast<int>(reinterpret_cast<std::intptr_t>(item)));
      GetLogSession()->LogWrite(1, "refresh flag is %d", 0);
      return;
    }
    CRVItem* updated = item->GetUpdatedItem();
    // A whole device rebuilt its attribute items: its nodes are made anew
    // whatever the mode, since every node below it showed a deleted item.
    if (updated == item) {
      UpdateFromObserverRefresh(item);
      return;
    }
    switch (item->GetUpdateMode()) {
      case CRVServiceTargetItem::kUpdateAdd:
        // Adding needs the device item itself, since it holds both the list that grew and the new
        // element. The other modes need just the updated item.
        UpdateFromObserverAdd(item);
        break;
      case CRVServiceTargetItem::kUpdateModify:
        UpdateFromObserverModify(updated);
        break;
      case CRVServiceTargetItem::kUpdateRefresh:
        UpdateFromObserverRefresh(updated);
        break;
      default:
        break;
    }
  } catch (const std::exception&) {
    GetLogSession()->LogWrite(1, "Exception Occurs in TreeView::UpdateFromObserver(), service target is %s",
                              item->GetName().c_str());
  }
}

void CRVTreePane::UpdateFromObserverAdd(CRVServiceTargetItem* item) {
  CRVItem* list = item->GetUpdatedItem();
  CRVItem* created = item->GetNewItem();
  if (!list) return;
  // Without a new element there is no node to make, so the list's ancestors get their images
  // refreshed and the list is shown.
  if (!created) {
    RefreshImagesUpward(list);
    ActivateAndShow(list);
    return;
  }
  if (created->GetType() == CRVItem::kTypeSimpleProperty) return;
  GetLogSession()->LogWrite(8, "TreeView::UpdateFromObserverAdd(), service target is %s", item->GetName().c_str());
  GetLogSession()->LogWrite(8, "TreeView::UpdateFromObserverAdd(), parent is %s, child is %s",
                            list->GetName().c_str(), created->GetName().c_str());
  // If the list itself has no node, the new element gets none either, but the images above it are
  // still refreshed.
  if (list->GetTreeItem()) {
    if (const RVTreeNodeHandle node = AppendNode(list->GetTreeItem(), created)) InsertListStructNodes(node, created);
  }
  RefreshImagesUpward(created->GetParent());
  ActivateAndShow(list);
}

// Also walks through items without a node, in case something below them has one. These images are
// set at once even during a replay; only those of the ancestors wait.
void CRVTreePane::SetNodeTextsAndImages(CRVItem* item) {
  if (const RVTreeNodeHandle node = item->GetTreeItem()) {
    m_tree->SetNodeText(node, item->GetName().c_str());
    m_tree->SetNodeImage(node, GetItemImage(item));
  }
  for (int i = 0; i < item->GetChildCount(); ++i) SetNodeTextsAndImages(item->GetChild(i));
}

void CRVTreePane::UpdateFromObserverModify(CRVItem* item) {
  if (!item) return;
  GetLogSession()->LogWrite(8, "TreeView::UpdateFromObserverModify(), the item is %s", item->GetName().c_str());
  SetNodeTextsAndImages(item);
  RefreshImagesUpward(item->GetParent());
  ActivateAndShow(item);
}

void CRVTreePane::UpdateFromObserverRefresh(CRVItem* item) {
  if (!item) return;
  CRVScopeTrace trace(GetLogSession(), this, "CRVLeftView::updateFromObserverRefresh()");
  // The nodes below are not compared with the items but removed and made again from the live
  // children. The removal comes first, or the new nodes would be added beside the old ones.
  if (const RVTreeNodeHandle node = item->GetTreeItem()) {
    m_tree->SetNodeText(node, item->GetName().c_str());
    m_tree->SetNodeImage(node, GetItemImage(item));
    DeleteChildNodes(node);
    InsertListStructNodes(node, item);
    RefreshImagesUpward(item->GetParent());
    SelectNode(node);
    ExpandAgain(node);
    ShowInList(item);
    ActivateTree();
    return;
  }
  // A simple attribute has no node: its nearest ancestor with one is shown.
  RefreshImagesUpward(item->GetParent());
  ActivateAndShow(item);
}

// Collapses NODE and expands it again, which shows its new children.  In a
// replay the expansion waits for its end: each expanded node costs every
// later removal of nodes a look, and a thousand devices expanded one by one
// while the next ones lost their nodes kept the window busy.
void CRVTreePane::ExpandAgain(RVTreeNodeHandle node) {
  // The collapse happens at once even in a replay. The pending nodes form a set, so a node
  // refreshed twice is opened once at the end.
  m_tree->Expand(node, false);
  if (m_deferSelection) {
    m_pendingExpansions.insert(node);
    return;
  }
  m_tree->Expand(node, true);
}

void CRVTreePane::ActivateAndShow(CRVItem* item) {
  CRVItem* shown = item;
  while (shown && !shown->GetTreeItem()) shown = shown->GetParent();
  // The tree is made active even if neither the item nor an ancestor has a node. Selection and
  // list then stay as they are.
  ActivateTree();
  if (!shown) return;
  SelectNode(shown->GetTreeItem());
  ShowInList(shown);
}

void CRVTreePane::RefreshTargetItem(CRVServiceTargetItem* item) {
  if (!item || !item->GetTreeItem()) return;
  const RVTreeNodeHandle node = item->GetTreeItem();
  if (item->GetType() == CRVItem::kTypeRemoved) {
    // The node goes first and the item after it, because RemoveChild deletes the item. Nothing may
    // read the item from then on.
    DeleteNode(node);
    if (CRVItem* parent = item->GetParent()) parent->RemoveChild(item);
    return;
  }
  m_tree->Expand(node, false);
  // The old child nodes have to go before InsertListStructNodes runs, and their items are not read
  // on the way, since the device may have rebuilt them.
  DeleteChildNodes(node);
  m_tree->SetNodeText(node, item->GetName().c_str());
  m_tree->SetNodeImage(node, GetItemImage(item));
  RefreshImagesUpward(item->GetParent());
  InsertListStructNodes(node, item);
  ActivateTree();
  SelectNode(node);
  m_tree->Expand(node, true);
  ShowInList(item);
}

// Climbs from the given item to just below the top item, whose image does not depend on its
// children.
void CRVTreePane::RefreshImagesUpward(CRVItem* item) {
  for (; item && item->GetType() != CRVItem::kTypeTop; item = item->GetParent()) {
    if (m_deferImages) {
      // The set admits an item once and the vector keeps the order. If a thousand devices of one
      // service change, the service and its category are queued once each, not a thousand times.
      if (m_pendingImageSet.insert(item).second) m_pendingImages.push_back(item);
      continue;
    }
    if (const RVTreeNodeHandle node = item->GetTreeItem()) m_tree->SetNodeImage(node, GetItemImage(item));
  }
}

// Starts at the service items, so device images stay untouched. A category that holds several
// services is set once per service unless images are deferred.
void CRVTreePane::RefreshAllIcons() {
  CRVServiceMgr* services = CRVServiceMgr::GetInstance();
  for (int i = 0; i < services->GetServiceCount(); ++i) {
    IRVService* service = services->GetService(i);
    if (!service) continue;
    RefreshImagesUpward(services->GetServiceItem(service));
  }
}

// --------------------------------------------------------- node maintenance

// The parent is selected first, so that the selection does not wander
// through the children as they go; they go in one change of the control.
void CRVTreePane::DeleteChildNodes(RVTreeNodeHandle node) {
  if (!node || !m_tree->GetFirstChildNode(node)) return;
  SelectNode(node);
  // The children are forgotten while they still exist, because ForgetNode asks the control for
  // parent nodes.
  for (RVTreeNodeHandle child = m_tree->GetFirstChildNode(node); child; child = m_tree->GetNextSiblingNode(child))
    ForgetNode(child);
  m_tree->DeleteChildNodes(node);
}

// The node's item is not read: it may have been deleted already.
void CRVTreePane::DeleteNode(RVTreeNodeHandle node) {
  if (!node) return;
  ForgetNode(node);
  m_tree->DeleteNode(node);
}

// What the pane knows of NODE, about to be deleted: its item, and the
// node the replay wants selected when that goes with NODE (then its parent,
// as the replay selects the parent before it deletes children).
void CRVTreePane::ForgetNode(RVTreeNodeHandle node) {
  // Climbs from the wanted node to see whether it lies in the branch that goes. If list L below
  // device D is wanted and D is deleted, the climb from L reaches D, and D's parent becomes the
  // wanted node.
  if (m_deferSelection)
    for (RVTreeNodeHandle at = m_wantedNode; at; at = m_tree->GetParentNode(at))
      if (at == node) {
        m_wantedNode = m_tree->GetParentNode(node);
        break;
      }
  m_pendingExpansions.erase(node);
  // The item waiting to be shown may be deleted with its node, so it is dropped by comparing
  // handles, without reading the item.
  if (node == m_pendingShownNode) {
    m_pendingShown = nullptr;
    m_pendingShownNode = 0;
  }
  m_tree->SetNodeData(node, nullptr);
}

// ------------------------------------------- mapping changes and deletion

bool CRVTreePane::AddMappingChange(IRVService* service, IRVServiceTarget* target, int add) {
  if (!service || !target) return false;
  CRVMappingChange change;
  // Only queues the change; the tree stays as it is until ApplyMappingChanges. The service item is
  // looked up now and may be null, in which case the change is skipped there.
  change.serviceItem = CRVServiceMgr::GetInstance()->GetServiceItem(service);
  change.target = target;
  change.add = static_cast<std::uint8_t>(add);
  m_mappingChanges.push_back(change);
  return true;
}

void CRVTreePane::ApplyMappingChanges() {
  // While nodes come and go the control may report selection changes. The lock makes OnSelChanged
  // ignore them, and it is a counter, so it can be nested.
  ++m_selectionLock;
  for (const CRVMappingChange& change : m_mappingChanges) {
    CRVServiceItem* service = change.serviceItem;
    if (!service) continue;
    if (change.add) {
      auto* item = new CRVServiceTargetItem();
      item->SetServiceTarget(change.target);
      item->SetParent(service);
      service->AddChild(item);
      // The attribute items must exist before InsertItems, which makes nodes from the children it
      // finds at that moment.
      item->BuildPropertyTree();
      InsertItems({{service->GetTreeItem(), item}});
    } else {
      // A removal naming a target the service item does not show changes
      // nothing.
      CRVServiceTargetItem* item = service->FindTargetItemByServiceTarget(change.target);
      if (!item) continue;
      // The handle is read before RemoveChild, since the item may be gone afterwards. DeleteNode
      // then needs nothing but the handle.
      const RVTreeNodeHandle node = item->GetTreeItem();
      service->RemoveChild(item);
      DeleteNode(node);
    }
  }
  // Released before the selection below, so that OnSelChanged handles that one. The service of the
  // first queued change is the one that ends up selected and shown.
  --m_selectionLock;
  if (!m_mappingChanges.empty()) {
    CRVServiceItem* first = m_mappingChanges.front().serviceItem;
    if (first) {
      m_selectedItem = first;
      SelectNode(first->GetTreeItem());
      ShowInList(first);
    }
  }
  m_mappingChanges.clear();
}

bool CRVTreePane::DeleteTargetItems(const std::vector<CRVItem*>& items) {
  bool all_gone = true;
  for (CRVItem* item : items) {
    if (!item || item->GetType() != CRVItem::kTypeServiceTarget) continue;
    auto* target_item = static_cast<CRVServiceTargetItem*>(item);
    IRVService* service = target_item->GetService();
    IRVServiceTarget* target = target_item->GetServiceTarget();
    // An answer of 0 means the service let the target go. A missing service or target counts as a
    // refusal with -1.
    const int answer = service && target ? service->DeleteServiceTarget(target) : -1;
    // A refused device keeps both its item and its node, and the remaining devices are still
    // tried. Entries that are not service targets are skipped without counting as refusals.
    if (answer != 0) {
      all_gone = false;
      GetLogSession()->LogWrite(1, "CRVLeftView::DeleteTargetItems(), service %s keeps %s (%d)",
                                service ? service->GetServiceName().c_str() : "(none)",
                                target_item->GetName().c_str(), answer);
      continue;
    }
    // Node and parent are taken before DeleteItem, after which the item must not be read.
    const RVTreeNodeHandle node = target_item->GetTreeItem();
    CRVItem* parent = target_item->GetParent();
    m_treeMgr->DeleteItem(target_item);
    if (parent && parent->GetTreeItem()) m_tree->Expand(parent->GetTreeItem(), false);
    DeleteNode(node);
  }
  return all_gone;
}

void CRVTreePane::DeleteSelectedTarget() {
  CRVItem* selected = GetSelectedItem();
  if (!selected || selected->GetType() != CRVItem::kTypeServiceTarget) return;
  const RVTreeNodeHandle parent_node = m_tree->GetParentNode(m_tree->GetSelectedNode());
  std::vector<CRVItem*> items;
  CRVServiceMgr::GetInstance()->FindTargetItems(selected, items);
  // The id is copied now because the selected item may be among those deleted next, and the id is
  // still needed for the managed device and the log.
  const qvstd::CQVString id = static_cast<CRVServiceTargetItem*>(selected)->GetTargetID();
  const bool all_gone = DeleteTargetItems(items);
  // The managed device stays while any service still holds a target of it.
  if (all_gone) {
    if (CRVCommonTargetMgr* targets = CRVCommonTargetMgr::GetTargetMgr(nullptr, nullptr))
      targets->DeleteTarget(id);
  } else {
    GetLogSession()->LogWrite(1, "CRVLeftView::DeleteSelectedTarget(), device %s kept: a service refused",
                              id.c_str());
  }
  if (parent_node) {
    // DeleteTargetItems collapsed the parent, so it is opened again before it takes over the
    // selection from the deleted device.
    m_tree->Expand(parent_node, true);
    SelectNode(parent_node);
    m_selectedItem = m_tree->GetNodeData(parent_node);
    ShowInList(m_selectedItem);
  }
}

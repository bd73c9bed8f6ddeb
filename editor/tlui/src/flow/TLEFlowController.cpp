/*
 * Runs the flow editor: it keeps the displayed nodes in step with the document's service items,
 * decides which commands are available and carries them out. nodes_ owns the nodes, with the start
 * node at the front, while the selection and the tab order only point into it; code that destroys
 * a node must therefore also renew the tab order. Commands act on the selected node, with
 * insertions going through InsertNode() and removals through Delete(). The frame, the observer and
 * the document are optional, and their pointers are tested before use.
 */
#include "TLEFlowController.h"

#include "TLEFrameIf.h"
#include "TLEItemHelpers.h"
#include "TLEModelInfo.h"
#include "TLESession.h"

#include <TLCore/TLComplexAttribute.h>
#include <TLCore/TLDirectionsDocument.h>
#include <TLCore/TLServiceItem.h>
#include <fd/ui.h>

#include <algorithm>

namespace {

using TLCore::TLVariant;

TLCore::TLOIDs oid(int id) { return static_cast<TLCore::TLOIDs>(id); }

struct InsertCommand {
  unsigned command;
  int kind;
};
// Box has just kind 2 here. Kinds 3 and 4 have no command of their own, because InsertNode()
// derives them from the target.
constexpr InsertCommand kInsertCommands[] = {
    {TLE_CMD_INSERT_SCAN, 1},  {TLE_CMD_INSERT_BOX, 2},           {TLE_CMD_INSERT_PRINT, 8},
    {TLE_CMD_INSERT_FAX, 5},   {TLE_CMD_INSERT_IFAX, 6},          {TLE_CMD_INSERT_FILE_TRANSFER, 9},
    {TLE_CMD_INSERT_MAIL, 7},  {TLE_CMD_INSERT_EXTERNAL, 10},
};

// The operation code of the capability rules that enables an edit command.
int EditOperation(unsigned command) {
  switch (command) {
    case TLE_CMD_CUT: return TLE_OP_CUT;
    case TLE_CMD_COPY: return TLE_OP_COPY;
    case TLE_CMD_DELETE: return TLE_OP_DELETE;
    case TLE_CMD_MOVE_UP: return TLE_OP_MOVE_UP;
    case TLE_CMD_MOVE_DOWN: return TLE_OP_MOVE_DOWN;
    case TLE_CMD_RESET: return TLE_OP_RESET;
    // Callers test for >= 0, so -1 marks a command that is no edit command and leaves 0 usable as
    // an operation code.
    default: return -1;
  }
}

void LogFailure(int core_result) {
  if (core_result != 0) TLE_LOG_RESULT(TLEConvertCoreResult(core_result));
}

}  // namespace

// 0 means that the command inserts nothing. It cannot be mistaken for a result, because no table
// entry has kind 0.
int TLEInsertCommandKind(unsigned command) {
  for (const auto& c : kInsertCommands)
    if (c.command == command) return c.kind;
  return 0;
}

// ---- TLEFlowClipboard -------------------------------------------------------

void TLEFlowClipboard::Copy(TLCore::TLServiceItem* item, int kind) {
  // Keeps values and the kind instead of a pointer to the item, because a cut deletes the node
  // right after this call. The previous content is dropped even if the item is null.
  kind_ = kind;
  values_.clear();
  structured_.clear();
  if (!item) return;
  const TLEAttsInfo* rows = TLEGetAttsTable(kind);
  for (int i = 0; rows && i < TLEGetAttsTableSize(kind); ++i) {
    TLVariant value;
    // Plain values carry 70000 in the structure field. Paste() starts from the same number, to
    // mean that no structure has been added yet.
    if (item->GetAttributeValue(value, oid(rows[i].attribute), 0) == 0)
      values_.push_back({value, rows[i].attribute, 70000});
  }
  TLCore::TLServiceItemMeta* meta = item->GetMeta();
  for (int i = 0; meta && i < meta->GetComplexAttributeCount(); ++i) {
    TLCore::TLComplexAttributeMeta* structure = meta->GetComplexAttribute(i);
    TLCore::TLComplexAttribute* values = structure ? item->GetComplexAttribute(structure) : nullptr;
    if (!values || !structure->GetAttributeMeta()) continue;
    const int structure_id = structure->GetAttributeMeta()->GetOID();
    for (int m = 0; m < structure->GetAttributeCount(); ++m) {
      TLCore::TLAttributeMeta* member = structure->GetAttribute(m);
      if (!member) continue;
      // A member can hold several values, and each becomes an entry of its own. All entries of one
      // structure end up side by side, which Paste() relies on.
      const int count = values->GetCount(member);
      for (int index = 0; index < count; ++index) {
        TLVariant value;
        if (values->GetValue(value, member, index) == 0)
          structured_.push_back({value, member->GetOID(), structure_id});
      }
    }
  }
}

void TLEFlowClipboard::Paste(TLCore::TLServiceItem* item) const {
  if (!item) return;
  // A setting that the item refuses is logged, and the remaining ones are still written.
  for (const TLEClipValue& v : values_) LogFailure(item->SetAttributeValue(oid(v.attribute), v.value, 0));
  int current = 70000;
  TLCore::TLComplexAttribute* structure = nullptr;
  for (const TLEClipValue& v : structured_) {
    // A structure is added once, when its id first differs from the one before. Entries for
    // structures A, A, B add A, then two values, then B.
    if (v.structure != current) {
      // current is left alone here, so the next entry of the refused structure tries again and its
      // value does not land in the previous structure.
      if (item->AddComplexAttribute(oid(v.structure)) == TLCore::eInvalidArgument) continue;
      current = v.structure;
      structure = item->GetComplexAttribute(oid(current));
    }
    if (structure) LogFailure(structure->AddValue(oid(v.attribute), v.value));
  }
}

// ---- TLEFlowController: nodes, selection, layout ----------------------------

TLEFlowObserver::~TLEFlowObserver() = default;

TLEFlowController::TLEFlowController(TLEFrameIf* frame) : frame_(frame) {
  // Kind 0 is the start node. It goes in first, and InsertNode() refuses to create a second one.
  nodes_.push_back(TLECreateFlowNode(0));
  nodes_.front()->SetHost(this);
  RebuildTabOrder();
}

TLEFlowController::~TLEFlowController() = default;

std::vector<TLEFlowNode*> TLEFlowController::GetNodes() const {
  std::vector<TLEFlowNode*> out;
  out.reserve(nodes_.size());
  for (const auto& node : nodes_) out.push_back(node.get());
  return out;
}

// Null clears the selection. The observer is told even if the selection stays the same.
void TLEFlowController::Select(TLEFlowNode* node) {
  selected_ = node;
  if (observer_) observer_->OnSelectionChanged(node);
}

void TLEFlowController::OnNodeFocus(TLEFlowNode* node) { Select(node); }

// Looks for the next enabled node behind the selection. Past the end it goes back to the first
// node of the order without asking enabled().
TLEFlowNode* TLEFlowController::NextInTabOrder(bool (*enabled)(TLEFlowNode*)) const {
  if (!selected_ || tab_order_.empty()) return nullptr;
  auto it = std::find(tab_order_.begin(), tab_order_.end(), selected_);
  if (it == tab_order_.end()) return nullptr;
  for (++it; it != tab_order_.end(); ++it)
    if (!enabled || enabled(*it)) return *it;
  return tab_order_.front();
}

// The area must reach the right and lower edge of the outermost buttons, hence position plus
// button size.
void TLEFlowController::GetScrollSize(int& width, int& height) const {
  width = height = 0;
  for (const auto& node : nodes_) {
    int x = 0, y = 0;
    node->GetPosition(x, y);
    width = std::max(width, x + TLE_FLOW_BUTTON);
    height = std::max(height, y + TLE_FLOW_BUTTON);
  }
}

void TLEFlowController::RebuildTabOrder() {
  tab_order_.clear();
  for (const auto& node : nodes_) tab_order_.push_back(node.get());
  // A stable sort keeps nodes that compare equal in the order in which they were added.
  std::stable_sort(tab_order_.begin(), tab_order_.end(), [](TLEFlowNode* a, TLEFlowNode* b) {
    return TLEFlowNode::CompareTabOrder(a, b) < 0;
  });
}

void TLEFlowController::LayoutChanged() {
  // Comes before the notifications, so an observer that asks for the next node already gets the
  // new order.
  RebuildTabOrder();
  if (observer_) {
    observer_->OnLayoutChanged();
    observer_->OnScrollSizeChanged();
  }
}

// Only creates and stores the node. Linking it to a parent, telling the observer and renewing the
// tab order are left to InsertNode().
TLEFlowNode* TLEFlowController::AddNode(int kind, TLCore::TLServiceItem* item) {
  std::unique_ptr<TLEFlowNode> node = TLECreateFlowNode(kind);
  if (!node) return nullptr;
  node->SetItem(item);
  node->SetHost(this);
  nodes_.push_back(std::move(node));
  return nodes_.back().get();
}

// The observer is told while the node still exists. The parent's child list and tab_order_ are not
// touched here, so the caller has to detach the node and rebuild the order. The start node is
// refused.
void TLEFlowController::DestroyNode(TLEFlowNode* node) {
  if (!node || node == GetRoot()) return;
  if (observer_) observer_->OnNodeRemoved(node);
  if (selected_ == node) selected_ = nullptr;
  auto it = std::find_if(nodes_.begin(), nodes_.end(),
                         [node](const auto& owned) { return owned.get() == node; });
  if (it != nodes_.end()) nodes_.erase(it);
}

// ---- Insertion ---------------------------------------------------------------

TLCore::TLServiceItem* TLEFlowController::CreateServiceItem(int kind,
                                                            TLCore::TLServiceItem* parent) {
  TLCore::TLDocumentProcess* process = document_ ? document_->GetDocumentProcess() : nullptr;
  // The process is needed only for an item without a parent, which then becomes a first-level item
  // of the document.
  if (!parent && !process) return nullptr;
  TLCore::TLServiceItem* item = nullptr;
  const auto type = static_cast<TLCore::TLServiceType>(TLEToDocumentServiceType(kind));
  if (TLCore::TLServiceItemMeta::CreateInstance(type, item) != 0 || !item) return nullptr;
  if (parent) {
    parent->AddNextServiceItem(item);
  } else {
    process->AddNextServiceItem(item);
  }
  ResetToDefaults(item);
  // Fax and file transfer items (5 and 9) also get an error notification from the frame's
  // information values, if it supplies any.
  if ((kind == 5 || kind == 9) && frame_) {
    std::vector<std::string> addresses;
    std::string subject, comment;
    if (frame_->GetInformationValues(addresses, subject, comment))
      SetErrorNotification(item, addresses, subject, comment);
  }
  return item;
}

// Adds a node below the target. A given item is only displayed, while a null item means that a new
// one is created in the document. Null is returned if the target or kind is unsuitable or the item
// cannot be created, before any node is added.
TLEFlowNode* TLEFlowController::InsertNode(TLEFlowNode* target, int kind,
                                           TLCore::TLServiceItem* item) {
  if (!target || (target->HasBranchAbove() && !target->GetChildren().empty())) return nullptr;
  // Only services follow a node; the start node stands once, at the front.
  if (kind < 1 || kind > 10) return nullptr;
  // A box placed directly after the start node becomes kind 3 and one after kind 1 becomes kind 4;
  // elsewhere it stays 2. Delete() depends on this, since it treats 3 as the input of the flow.
  int placed = kind;
  if (kind == 2 && target->GetKind() == 0) placed = 3;
  if (kind == 2 && target->GetKind() == 1) placed = 4;
  TLCore::TLServiceItem* shown = item;
  if (!shown) {
    shown = CreateServiceItem(placed, target->GetItem());
    if (!shown) return nullptr;
  }
  TLEFlowNode* node = AddNode(placed, shown);
  items_.push_back(shown);
  target->AddChild(node);
  if (observer_) {
    observer_->OnNodeAdded(node);
    observer_->OnScrollSizeChanged();
  }
  RebuildTabOrder();
  // Reaching TLE_FLOW_MAX_BUTTONS nodes turns the service buttons off, in line with the limit in
  // InsertRule().
  if (frame_ && GetNodeCount() > TLE_FLOW_MAX_BUTTONS - 1) frame_->EnableServiceButtons(false);
  // While building_ is set the views are not refreshed for each node.
  if (frame_ && !building_) {
    frame_->ShowItemInViews(item, kind);
    frame_->UpdateSelectionDisplay();
  }
  return node;
}

TLEFlowNode* TLEFlowController::InsertFromPalette(int kind) {
  TLEFlowNode* node = InsertNode(selected_, kind, nullptr);
  if (node) TLESetModified(true);
  return node;
}

// Only a kind that may not follow the target brings up the message. If MoveHere() declines, the
// result is false without one.
bool TLEFlowController::DropNode(TLEFlowNode* dragged, TLEFlowNode* target) {
  if (!dragged || !target || dragged == target) return false;
  if (target->IsAvailableNext(TLE_OP_DROP, dragged->GetKind())) {
    if (!target->MoveHere(dragged)) return false;
    LayoutChanged();
    return true;
  }
  std::string name;
  TLELoadServiceTypeName(dragged->GetKind(), name);
  TLEMessageBox(TLEInsertTexts(TLELoadString(1011), {name}), fd::ui::MB_ICONEXCLAMATION, owner_);
  return false;
}

bool TLEFlowController::CanPaste() const {
  return clipboard_.HasContent() && GetNodeCount() < TLE_FLOW_MAX_BUTTONS && selected_ &&
         selected_->IsAvailableNext(TLE_OP_APPEND, clipboard_.GetKind());
}

// ---- Commands ----------------------------------------------------------------

bool TLEFlowController::IsFlowCommand(unsigned command) {
  return TLEInsertCommandKind(command) != 0 || EditOperation(command) >= 0 ||
         command == TLE_CMD_PASTE;
}

// The test for a supported service applies to insert commands only. A paste also comes through
// here, with the clip's kind, and skips that test.
bool TLEFlowController::InsertRule(unsigned command, int kind) const {
  if (TLEInsertCommandKind(command) != 0 && frame_ && !frame_->IsServiceSupported(kind))
    return false;
  return GetNodeCount() <= TLE_FLOW_MAX_BUTTONS - 1 && selected_ && selected_->IsEditable() &&
         selected_->IsAvailableNext(TLE_OP_APPEND, kind);
}

bool TLEFlowController::EditRule(int op) const {
  return selected_ && selected_->IsEditable() && selected_->IsAvailableSelf(op);
}

bool TLEFlowController::IsCommandEnabled(unsigned command) const {
  if (const int kind = TLEInsertCommandKind(command)) return InsertRule(command, kind);
  if (command == TLE_CMD_PASTE)
    return clipboard_.HasContent() && InsertRule(command, clipboard_.GetKind());
  const int op = EditOperation(command);
  return op >= 0 && EditRule(op);
}

// Does not ask IsCommandEnabled() itself, so callers should do that first.
void TLEFlowController::RunCommand(unsigned command) {
  if (const int kind = TLEInsertCommandKind(command)) {
    InsertNode(selected_, kind, nullptr);
    TLESetModified(true);
    return;
  }
  TLEFlowNode* node = selected_;
  switch (command) {
    case TLE_CMD_CUT:
      if (!node) return;
      // The copy must come before Delete(), which destroys the node.
      clipboard_.Copy(node->GetItem(), node->GetKind());
      Delete();
      TLESetModified(true);
      return;
    case TLE_CMD_COPY:
      if (node) clipboard_.Copy(node->GetItem(), node->GetKind());
      return;
    case TLE_CMD_PASTE:
      if (node && clipboard_.HasContent()) {
        // The new item starts with its defaults and the clip is written over them, so settings
        // missing from the clip keep their default.
        if (TLEFlowNode* added = InsertNode(node, clipboard_.GetKind(), nullptr)) {
          clipboard_.Paste(added->GetItem());
          TLESetModified(true);
        }
      }
      return;
    case TLE_CMD_DELETE:
      Delete();
      return;
    case TLE_CMD_MOVE_UP:
    case TLE_CMD_MOVE_DOWN:
      if (!node) return;
      if (command == TLE_CMD_MOVE_UP) {
        node->MoveUp();
      } else {
        node->MoveDown();
      }
      // Moving a node changes the positions on which the tab order is based.
      LayoutChanged();
      TLESetModified(true);
      return;
    case TLE_CMD_RESET:
      if (!node || !node->GetItem()) return;
      ResetToDefaults(node->GetItem());
      TLESetModified(true);
      if (frame_) frame_->UpdateSelectionDisplay();
      return;
    default:
      return;
  }
}

// Clears the settings listed in the table of the node's kind. It reads the item through the node,
// so it has to run before DestroyNode().
void TLEFlowController::RemoveKindAttributes(TLEFlowNode* node) {
  TLCore::TLServiceItem* item = node->GetItem();
  const TLEAttsInfo* rows = TLEGetAttsTable(node->GetKind());
  for (int i = 0; item && rows && i < TLEGetAttsTableSize(node->GetKind()); ++i)
    item->RemoveAttributeValue(oid(rows[i].attribute));
  // Operator inputs bound to the removed settings go with them.
  RemoveEmptyEditGroups();
}

void TLEFlowController::ClearOperatorInput() {
  TLCore::TLSetupNode* setup = document_ ? document_->GetSetupNode() : nullptr;
  while (setup && setup->GetEditGroupCount() > 0) {
    TLCore::TLEditGroup* group = setup->GetEditGroup(0);
    if (!group) break;
    while (group->GetEditItemDetailInfoCount() > 0) {
      // The loops take the first entry until none is left. Comparing the count before and after
      // ends them if a removal has no effect, where they would otherwise run forever.
      const int before = group->GetEditItemDetailInfoCount();
      group->RemoveEditItemDetailInfo(0);
      if (group->GetEditItemDetailInfoCount() >= before) break;
    }
    const int before = setup->GetEditGroupCount();
    setup->RemoveEditGroup(group);
    if (setup->GetEditGroupCount() >= before) break;
  }
}

// Handles three cases: an input service takes the whole flow with it, a node with several children
// takes its descendants along, and any other node goes alone. Questions come before the first
// change, so a No leaves everything as it was.
void TLEFlowController::Delete() {
  TLEFlowNode* node = selected_;
  if (!node || node == GetRoot()) return;
  const int kind = node->GetKind();
  auto confirmed = [&] {
    std::string name;
    TLELoadServiceTypeName(kind, name);
    return TLEMessageBox(TLEInsertTexts(TLELoadString(1010), {name}),
                         fd::ui::MB_YESNO | fd::ui::MB_ICONEXCLAMATION | fd::ui::MB_DEFBUTTON2,
                         owner_) == fd::ui::IDYES;
  };
  // Nodes are destroyed from the back until one is left, which is the start node at the front. The
  // question is skipped if nothing else would be lost.
  if (kind == 1 || kind == 3) {
    // The input service takes the whole flow with it, services standing
    // beside it included.
    const bool others = !node->GetChildren().empty() || GetRoot()->GetChildren().size() > 1;
    if (others && !confirmed()) return;
    while (nodes_.size() > 1) DestroyNode(nodes_.back().get());
    GetRoot()->ClearChildren();
    ClearOperatorInput();
    if (TLCore::TLDocumentProcess* process = document_ ? document_->GetDocumentProcess() : nullptr)
      process->RemoveAllNextServiceItems();
    // These pointers refer to the items the process has just removed.
    items_.clear();
  } else if (node->GetChildren().size() > 1) {
    if (!confirmed()) return;
    // The descendants are listed first, because destroying nodes while walking the tree would pull
    // it away under the walk. Each one loses its settings while its node still exists.
    std::vector<TLEFlowNode*> below;
    node->CollectDescendants(below);
    for (TLEFlowNode* d : below) {
      RemoveKindAttributes(d);
      DestroyNode(d);
    }
    RemoveKindAttributes(node);
    node->ClearChildren();
    node->Remove();
    DestroyNode(node);
  } else {
    // With at most one child no question is asked. Only this node is destroyed, and a child stays
    // in nodes_.
    RemoveKindAttributes(node);
    node->Remove();
    DestroyNode(node);
  }
  // tab_order_ still points to destroyed nodes until this call rebuilds it.
  LayoutChanged();
  // DestroyNode() has already cleared selected_ without a word; this call is what tells the
  // observer.
  Select(nullptr);
  if (frame_) frame_->ClearSelectionDisplay();
  TLESetModified(true);
}

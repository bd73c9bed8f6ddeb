// What each kind of flow node allows: the shape of the flow decides part of
// it, the capability rules of the selected device models the rest.  Every
// question is a query without side effects.
#include "TLEFlowNode.h"

#include <tldevadapter.h>

#include <memory>

namespace {

bool AdapterNext(int input_kind, int service_kind, int kind, int op) {
  return TLA_IsAvailableAct4NextItem(static_cast<TLE_item_t>(input_kind), service_kind,
                                     static_cast<TLE_item_t>(kind), op, nullptr) != 0;
}

bool AdapterSelf(int service_kind, int parent_kind, int op) {
  return TLA_IsAvailableAct4SelfItem(service_kind, static_cast<TLE_item_t>(parent_kind), op,
                                     nullptr) != 0;
}

bool HasChildOfKind(const TLEFlowNode& node, int kind) {
  for (const TLEFlowNode* child : node.GetChildren())
    if (child->GetKind() == kind) return true;
  return false;
}

// The node's own child count is left out: with no branch above it, a node with two childless
// followers passes, so an append may add a third branch. Once its first follower has one of its
// own, the append is refused.
bool BranchesNear(const TLEFlowNode& node) {
  return node.HasBranchAbove() || node.HasBranchBelow() || node.HasGrandchild();
}

// Move down needs exactly one editable follower.
bool CanMoveDown(const TLEFlowNode& node) {
  return node.GetChildren().size() == 1 && node.GetChildren().front()->IsEditable();
}

// Both nodes must be free of branches, as MoveUp also demands, and the parent editable; only then
// can the two swap places.
bool CanMoveUp(const TLEFlowNode& node, int service_kind) {
  const TLEFlowNode* parent = node.GetParent();
  return parent && parent->IsEditable() &&
         AdapterSelf(service_kind, parent->GetKind(), TLE_OP_MOVE_UP) &&
         parent->GetChildren().size() <= 1 && node.GetChildren().size() <= 1;
}

}  // namespace

bool TLEStartNode::IsAvailableNext(int, int kind) const {
  // The start takes one follower, a scan or a box, whatever the operation.
  return GetChildren().empty() && (kind == 1 || kind == 2);
}

bool TLEStartNode::IsAvailableSelf(int) const { return false; }

// A scan passes 0 as its input kind.
bool TLEScanNode::IsAvailableNext(int op, int kind) const {
  if (op == TLE_OP_APPEND) {
    if (BranchesNear(*this)) return false;
    if (!AdapterNext(0, 1, kind, op)) return false;
    // One box storage after a scan.
    return !(kind == 2 && HasChildOfKind(*this, 4));
  }
  // MoveHere puts a dropped node between this one and a single child; where that child is the
  // scan's box of kind 4, the drop is refused. With more children the drop adds a branch, and the
  // adapter's answer decides.
  if (op == TLE_OP_DROP) {
    if (!AdapterNext(0, 1, kind, op)) return false;
    return !(HasChildOfKind(*this, 4) && GetChildren().size() <= 1);
  }
  return true;
}

bool TLEScanNode::IsAvailableSelf(int op) const { return AdapterSelf(1, 0, op); }

bool TLEBoxNode::IsAvailableNext(int op, int kind) const {
  // The adapter is asked with 2 even for boxes of kind 3 or 4.
  if (op == TLE_OP_APPEND) return !BranchesNear(*this) && AdapterNext(GetInputKind(), 2, kind, op);
  if (op == TLE_OP_DROP) return !HasBranchAbove() && AdapterNext(GetInputKind(), 2, kind, op);
  return true;
}

bool TLEBoxNode::IsAvailableSelf(int op) const { return AdapterSelf(2, 0, op); }

bool TLEOutputNode::IsAvailableNext(int op, int kind) const {
  // Unlike scans and boxes, the adapter is asked here for any operation, not just append and drop.
  if (!AdapterNext(GetInputKind(), GetKind(), kind, op)) return false;
  if (op == TLE_OP_APPEND) return !BranchesNear(*this);
  if (op == TLE_OP_DROP) return !HasBranchAbove();
  return true;
}

bool TLEOutputNode::IsAvailableSelf(int op) const {
  if (op == TLE_OP_MOVE_DOWN) return CanMoveDown(*this);
  if (op == TLE_OP_MOVE_UP) return CanMoveUp(*this, GetKind());
  return true;
}

bool TLEExternalServiceNode::IsAvailableSelf(int op) const {
  // Cut and copy are refused; the rest follows the rules of an output.
  if (op == TLE_OP_CUT || op == TLE_OP_COPY) return false;
  return TLEOutputNode::IsAvailableSelf(op);
}

// Kinds 2, 3 and 4 share a class and keep the number given; an unknown kind yields null, which the
// caller must check.
std::unique_ptr<TLEFlowNode> TLECreateFlowNode(int kind) {
  switch (kind) {
    case 0: return std::make_unique<TLEStartNode>();
    case 1: return std::make_unique<TLEScanNode>();
    case 2: case 3: case 4: return std::make_unique<TLEBoxNode>(kind);
    case 5: return std::make_unique<TLEFaxNode>();
    case 6: return std::make_unique<TLEIFaxNode>();
    case 7: return std::make_unique<TLEMailNode>();
    case 8: return std::make_unique<TLEPrintNode>();
    case 9: return std::make_unique<TLEFileTransferNode>();
    case 10: return std::make_unique<TLEExternalServiceNode>();
    default: return nullptr;
  }
}

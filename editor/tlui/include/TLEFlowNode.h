// The node behind every button of the flow view: its place in the tree of
// services, its grid position, the tree operations the flow's commands use,
// the connector segments drawn to its followers, and (in the per-kind
// subclasses) which operations the node allows and which kinds may follow it.
//
// Nodes do not own each other; the flow controller owns every node.  The
// tree keeps one shape rule: a node that has a branching node on its path to
// the start node has at most one follower, so only nodes of row 0 branch.
#pragma once

#include <tlui_export.h>

#include <memory>
#include <vector>

namespace TLCore {
class TLServiceItem;
}

class TLEFlowNode;

// Told when a tree operation hands the keyboard focus to a node (the node
// whose follower list just changed).
class TLUI_EXPORT TLEFlowNodeHost {
 public:
  virtual ~TLEFlowNodeHost();
  virtual void OnNodeFocus(TLEFlowNode* node) = 0;
};

// Grid geometry in document pixels.
constexpr int TLE_FLOW_CELL = 88;
constexpr int TLE_FLOW_BUTTON = 66;
constexpr int TLE_FLOW_BUTTON_LEFT = 22;
constexpr int TLE_FLOW_BUTTON_TOP = 23;
constexpr int TLE_FLOW_LINE_Y = 56;
constexpr int TLE_FLOW_LINE_WIDTH = 8;

// One straight connector segment (document or window coordinates).
struct TLEFlowLine {
  int x1, y1, x2, y2;
  bool operator==(const TLEFlowLine&) const = default;
};

class TLUI_EXPORT TLEFlowNode {
 public:
  explicit TLEFlowNode(int kind);
  virtual ~TLEFlowNode();
  TLEFlowNode(const TLEFlowNode&) = delete;
  TLEFlowNode& operator=(const TLEFlowNode&) = delete;

  // Rules (operation codes of the capability rules: 0 move up ... 8 drop).
  // May a node of KIND follow this one, or take part in OP with it.
  virtual bool IsAvailableNext(int op, int kind) const = 0;
  // May OP be applied to this node.
  virtual bool IsAvailableSelf(int op) const = 0;

  int GetKind() const { return kind_; }
  void SetKind(int kind) { kind_ = kind; }
  int GetColumn() const { return column_; }
  int GetRow() const { return row_; }
  void SetCell(int column, int row) {
    column_ = column;
    row_ = row;
  }
  bool IsEditable() const { return editable_; }
  void SetEditable(bool editable) { editable_ = editable; }
  TLCore::TLServiceItem* GetItem() const { return item_; }
  void SetItem(TLCore::TLServiceItem* item) { item_ = item; }
  void SetHost(TLEFlowNodeHost* host) { host_ = host; }

  // Structure.
  TLEFlowNode* GetParent() const { return parent_; }
  void SetParent(TLEFlowNode* node) { parent_ = node; }
  const std::vector<TLEFlowNode*>& GetChildren() const { return children_; }
  TLEFlowNode* GetFirstChild() const { return children_.empty() ? nullptr : children_.front(); }
  void ClearChildren() { children_.clear(); }
  // Appends NODE as the last follower: an unplaced box (2) becomes box
  // storage (4) after a scan, and after the start node box retrieval (3)
  // when it is the first follower, else box storage.  Sets its cell.
  void AddChild(TLEFlowNode* node);
  // NEW goes before OLD, which leaves; NEW is appended when OLD is no child.
  void ReplaceChild(TLEFlowNode* old_node, TLEFlowNode* new_node);
  // Focus to this node, then CHILD leaves the followers.
  void DetachChild(TLEFlowNode* child);
  void CollectChildren(std::vector<TLEFlowNode*>& out) const;
  // All descendants, each follower's subtree before the follower itself.
  void CollectDescendants(std::vector<TLEFlowNode*>& out) const;
  // The followers' service items become ITEM's next items, in branch order.
  void LinkItems() const;

  // Tests of the shape.
  bool HasBranchAbove() const;
  bool HasBranchBelow() const;
  bool HasGrandchild() const;
  // Kind of the first service of this node's branch (1 or 3 in a valid flow).
  int GetInputKind() const;

  // Top-left corner of the button in document pixels.
  void GetPosition(int& x, int& y) const;
  // The connector segments to the followers, moved by the scroll position.
  std::vector<TLEFlowLine> GetConnectors(int scroll_x, int scroll_y) const;
  // Re-computes the followers' cells and closes one gap in their rows.
  void Relayout();

  // Tree operations of the commands.
  // Takes the node out (it has at most one follower, which takes its place).
  // The caller destroys it afterwards.
  void Remove();
  // Swaps with the parent / the only follower; nothing when the shape forbids.
  void MoveUp();
  void MoveDown();
  // Moves DRAGGED after this node; false when the shape forbids it.
  bool MoveHere(TLEFlowNode* dragged);

  // Tab order: by row, then by column (-1, 0, 1).
  static int CompareTabOrder(const TLEFlowNode* a, const TLEFlowNode* b);

 private:
  void Focus() {
    if (host_) host_->OnNodeFocus(this);
  }

  int column_ = 0;
  int row_ = 0;
  TLEFlowNode* parent_ = nullptr;
  std::vector<TLEFlowNode*> children_;
  int kind_;
  bool editable_ = true;
  TLCore::TLServiceItem* item_ = nullptr;
  TLEFlowNodeHost* host_ = nullptr;
};

// The start node (kind 0): one scan or box may follow it; nothing applies to it.
class TLUI_EXPORT TLEStartNode : public TLEFlowNode {
 public:
  TLEStartNode() : TLEFlowNode(0) {}
  bool IsAvailableNext(int op, int kind) const override;
  bool IsAvailableSelf(int op) const override;
};

class TLUI_EXPORT TLEScanNode : public TLEFlowNode {
 public:
  TLEScanNode() : TLEFlowNode(1) {}
  bool IsAvailableNext(int op, int kind) const override;
  bool IsAvailableSelf(int op) const override;
};

// Boxes: unplaced (2), retrieval (3) and storage (4).
class TLUI_EXPORT TLEBoxNode : public TLEFlowNode {
 public:
  explicit TLEBoxNode(int kind) : TLEFlowNode(kind) {}
  bool IsAvailableNext(int op, int kind) const override;
  bool IsAvailableSelf(int op) const override;
};

// The output services; SERVICE is the kind the capability rules are asked for.
class TLUI_EXPORT TLEOutputNode : public TLEFlowNode {
 public:
  explicit TLEOutputNode(int kind) : TLEFlowNode(kind) {}
  bool IsAvailableNext(int op, int kind) const override;
  bool IsAvailableSelf(int op) const override;
};

class TLUI_EXPORT TLEFaxNode : public TLEOutputNode {
 public:
  TLEFaxNode() : TLEOutputNode(5) {}
};
class TLUI_EXPORT TLEIFaxNode : public TLEOutputNode {
 public:
  TLEIFaxNode() : TLEOutputNode(6) {}
};
class TLUI_EXPORT TLEMailNode : public TLEOutputNode {
 public:
  TLEMailNode() : TLEOutputNode(7) {}
};
class TLUI_EXPORT TLEPrintNode : public TLEOutputNode {
 public:
  TLEPrintNode() : TLEOutputNode(8) {}
};
class TLUI_EXPORT TLEFileTransferNode : public TLEOutputNode {
 public:
  TLEFileTransferNode() : TLEOutputNode(9) {}
};
// Never cut or copied.
class TLUI_EXPORT TLEExternalServiceNode : public TLEOutputNode {
 public:
  TLEExternalServiceNode() : TLEOutputNode(10) {}
  bool IsAvailableSelf(int op) const override;
};

// The node subclass of KIND (0 to 10); null for any other kind.
TLUI_EXPORT std::unique_ptr<TLEFlowNode> TLECreateFlowNode(int kind);

/*
 * Builds and reshapes the tree of flow steps and derives its picture on a grid. A node holds plain
 * pointers to its parent and children plus a column (depth) and a row (branch), and the editing
 * methods rewire these links and then bring the grid cells back in line through AddChild or
 * Relayout. ReplaceChild and DetachChild touch only the child list, so their callers set parent,
 * column and row themselves. Connector lines and tab order are read from the cells, so stale cells
 * show up there.
 */
#include "TLEFlowNode.h"

#include "TLESession.h"

#include <TLCore/TLServiceItem.h>

#include <algorithm>

TLEFlowNodeHost::~TLEFlowNodeHost() = default;

TLEFlowNode::TLEFlowNode(int kind) : kind_(kind) {}

TLEFlowNode::~TLEFlowNode() = default;

// A box of kind 2 is settled by its place: under a scan (1) it becomes 4, under the start (0) it
// becomes 3 as first child and 4 after that. The row counts on from the parent's: with two
// children in rows 0 and 1, the third gets row 2.
void TLEFlowNode::AddChild(TLEFlowNode* node) {
  if (!node) return;
  if (node->kind_ == 2) {
    if (kind_ == 1) {
      node->kind_ = 4;
    } else if (kind_ == 0) {
      node->kind_ = children_.empty() ? 3 : 4;
    }
  }
  node->column_ = column_ + 1;
  node->row_ = row_ + static_cast<int>(children_.size());
  children_.push_back(node);
  node->parent_ = this;
}

void TLEFlowNode::ReplaceChild(TLEFlowNode* old_node, TLEFlowNode* new_node) {
  auto it = std::find(children_.begin(), children_.end(), old_node);
  if (it != children_.end()) {
    // insert returns the new element, so one past it is the old one, which is then erased; the
    // branch order stays.
    if (new_node) it = children_.insert(it, new_node) + 1;
    children_.erase(it);
  } else if (new_node) {
    children_.push_back(new_node);
  }
}

void TLEFlowNode::DetachChild(TLEFlowNode* child) {
  Focus();
  if (!child || children_.empty()) return;
  auto it = std::find(children_.begin(), children_.end(), child);
  if (it != children_.end()) children_.erase(it);
}

void TLEFlowNode::CollectChildren(std::vector<TLEFlowNode*>& out) const {
  out.insert(out.end(), children_.begin(), children_.end());
}

void TLEFlowNode::CollectDescendants(std::vector<TLEFlowNode*>& out) const {
  // Children come out before their parent, and this node itself is not added.
  for (TLEFlowNode* child : children_) {
    child->CollectDescendants(out);
    out.push_back(child);
  }
}

void TLEFlowNode::LinkItems() const {
  if (!item_) return;
  for (TLEFlowNode* child : children_)
    if (child->item_) item_->AddNextServiceItem(child->item_);
}

bool TLEFlowNode::HasBranchAbove() const {
  // Looks at ancestors only; this node's own children do not count.
  for (const TLEFlowNode* p = parent_; p; p = p->parent_)
    if (p->children_.size() > 1) return true;
  return false;
}

bool TLEFlowNode::HasBranchBelow() const {
  for (const TLEFlowNode* child : children_)
    if (child->children_.size() > 1 || child->HasBranchBelow()) return true;
  return false;
}

bool TLEFlowNode::HasGrandchild() const {
  const TLEFlowNode* first = GetFirstChild();
  return first && first->GetFirstChild();
}

int TLEFlowNode::GetInputKind() const {
  const TLEFlowNode* node = this;
  while (node->parent_ && node->parent_->kind_ != 0) node = node->parent_;
  return node->kind_;
}

void TLEFlowNode::GetPosition(int& x, int& y) const {
  x = column_ * TLE_FLOW_CELL + TLE_FLOW_BUTTON_LEFT;
  y = row_ * TLE_FLOW_CELL + TLE_FLOW_BUTTON_TOP;
}

std::vector<TLEFlowLine> TLEFlowNode::GetConnectors(int scroll_x, int scroll_y) const {
  std::vector<TLEFlowLine> lines;
  if (children_.empty()) return lines;
  const int x0 = column_ * TLE_FLOW_CELL + TLE_FLOW_CELL - scroll_x;
  const int y0 = row_ * TLE_FLOW_CELL + TLE_FLOW_LINE_Y - scroll_y;
  lines.push_back({x0, y0, x0 + 22, y0});
  const int count = static_cast<int>(children_.size());
  if (count == 1) return lines;
  // Branches hang from row 0, the only row with branching nodes.
  int last = y0;
  for (int k = 1; k < count; ++k) {
    last = k * TLE_FLOW_CELL + TLE_FLOW_LINE_Y - scroll_y;
    lines.push_back({x0 + 11, last, x0 + 22, last});
  }
  lines.push_back({x0 + 11, y0, x0 + 11, last});
  return lines;
}

void TLEFlowNode::Relayout() {
  for (TLEFlowNode* child : children_) {
    child->column_ = column_ + 1;
    child->Relayout();
  }
  // Removing one branch leaves a gap of exactly one row: close it.
  int counter = row_;
  // counter is not raised after a move: with rows 0, 2, 3 the first stays, then 2 and 3 both
  // differ from 1 and become 1 and 2.
  for (TLEFlowNode* child : children_) {
    if (child->row_ == counter) {
      ++counter;
    } else {
      --child->row_;
      child->Relayout();
    }
  }
}

void TLEFlowNode::Remove() {
  TLEFlowNode* first = GetFirstChild();
  TLEFlowNode* parent = parent_;
  if (parent) {
    parent->ReplaceChild(this, first);
    parent->DetachChild(this);
  }
  for (TLEFlowNode* child : children_) child->parent_ = parent;
  if (parent) {
    parent->Relayout();
  } else {
    for (TLEFlowNode* child : children_) {
      child->column_ = column_;
      child->Relayout();
    }
  }
  children_.clear();
  parent_ = nullptr;
}

void TLEFlowNode::MoveUp() {
  if (!parent_ || children_.size() > 1 || parent_->children_.size() > 1) return;
  TLEFlowNode* p = parent_;
  TLEFlowNode* g = p->parent_;
  TLEFlowNode* c = GetFirstChild();
  // With g, p, this, c in columns 0 to 3 the result is g, this, p, c: this drops to 1, AddChild
  // puts p in 2 and c back in 3.
  p->DetachChild(this);
  p->parent_ = this;
  if (g) g->ReplaceChild(p, this);
  --column_;
  DetachChild(c);
  parent_ = g;
  AddChild(p);
  p->AddChild(c);
}

void TLEFlowNode::MoveDown() {
  if (children_.size() != 1) return;
  TLEFlowNode* d = children_.front();
  if (d->children_.size() > 1) return;
  TLEFlowNode* e = d->GetFirstChild();
  TLEFlowNode* p = parent_;
  const int column = column_, row = row_;
  if (e) e->parent_ = this;
  DetachChild(d);
  parent_ = d;
  if (p) p->ReplaceChild(this, d);
  d->DetachChild(e);
  // d must have its cell before AddChild, which works out this node's cell from it.
  d->column_ = column;
  d->row_ = row;
  d->parent_ = p;
  d->AddChild(this);
  AddChild(e);
}

bool TLEFlowNode::MoveHere(TLEFlowNode* dragged) {
  if (!dragged || dragged == this || dragged->children_.size() > 1) return false;
  if (children_.size() > 1 &&
      std::find(children_.begin(), children_.end(), dragged) != children_.end()) {
    return false;
  }
  TLEFlowNode* p = dragged->parent_;
  TLEFlowNode* c = dragged->GetFirstChild();
  dragged->DetachChild(c);
  if (p) p->ReplaceChild(dragged, c);
  if (c) {
    c->column_ = dragged->column_;
    c->row_ = dragged->row_;
    c->parent_ = p;
  }
  if (p) p->Relayout();
  if (children_.size() > 1) {
    AddChild(dragged);
  } else {
    // Read after the dragged node was taken out, so f is already its former follower if it hung
    // here.
    TLEFlowNode* f = GetFirstChild();
    DetachChild(f);
    AddChild(dragged);
    if (f != dragged) dragged->AddChild(f);
    Relayout();
  }
  TLESetModified(true);
  return true;
}

int TLEFlowNode::CompareTabOrder(const TLEFlowNode* a, const TLEFlowNode* b) {
  const int d = a->row_ != b->row_ ? a->row_ - b->row_ : a->column_ - b->column_;
  return (d > 0) - (d < 0);
}

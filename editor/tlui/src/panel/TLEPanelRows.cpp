/*
 * Keeps the flat list of visible rows in step with the tree of root, groups, items and steps, and
 * decides which operations a row allows. The children lists and collapsed flags are the truth;
 * rows_ is derived from them, either patched in place when a node is folded, added or deleted, or
 * rebuilt after a move. Nodes are only pointed to here and not freed. The move and delete methods
 * do not check whether nodes are movable, so callers ask CanDo or CanDelete first.
 */
#include "TLEPanelNode.h"

#include "TLEModelInfo.h"

#include <algorithm>

namespace {

int IndexIn(const std::vector<TLEPanelNode*>& list, const TLEPanelNode* node) {
  auto it = std::find(list.begin(), list.end(), node);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// Removes NODE from every children list below FROM (FROM included).
void Unlink(TLEPanelNode* from, const TLEPanelNode* node) {
  if (!from) return;
  auto& children = from->children;
  // Only the pointer is dropped; the node itself lives on, so DeleteNode can still look up its
  // row.
  children.erase(std::remove(children.begin(), children.end(), node), children.end());
  for (TLEPanelNode* child : children) Unlink(child, node);
}

}  // namespace

// Gives the text id for the menu entry of an operation, or 0 for an unknown one.
unsigned TLEPanelMenuCommand(int operation) {
  switch (operation) {
    case TLE_PANEL_UP: return 32824;
    case TLE_PANEL_DOWN: return 32825;
    case TLE_PANEL_DELETE: return 32828;
    case TLE_PANEL_RENAME: return 32827;
    case TLE_PANEL_NEW_GROUP: return 32826;
    default: return 0;
  }
}

unsigned TLECheckPanelLabel(const std::string& label) {
  // An empty label is tested first so that it gets its own message instead of the length message.
  if (label.empty()) return 1004;
  if (TLEIsLengthOutside(label.c_str(), 1, 32)) return 1002;
  return 0;
}

// Returns null for any row outside the list, so callers may pass -1 for no selection.
TLEPanelNode* TLEPanelRows::Node(int row) const {
  if (row < 0 || row >= Count()) return nullptr;
  return rows_[static_cast<std::size_t>(row)];
}

int TLEPanelRows::RowOf(const TLEPanelNode* node) const { return IndexIn(rows_, node); }

int TLEPanelRows::InsertNodeRow(TLEPanelNode* node, int row) {
  // The root goes to the top whatever row is asked for; other rows are clamped to the list.
  if (node->type == TLEPanelNode::kRoot) row = 0;
  row = std::clamp(row, 0, Count());
  rows_.insert(rows_.begin() + row, node);
  return row;
}

// Inserts the descendants below the node, leaving collapsed children folded. On entry row is the
// node's own row, on return that of the last one inserted: a group at row 1 with two folded items
// fills rows 2 and 3 and returns 3.
void TLEPanelRows::ExpandNode(TLEPanelNode* node, int& row) {
  node->collapsed = false;
  if (node->type == TLEPanelNode::kStep) return;
  for (TLEPanelNode* child : node->children) {
    ++row;
    InsertNodeRow(child, row);
    // Sets the parent link again from the children list, which is what decides the structure.
    child->parent = node;
    if (!child->collapsed) ExpandNode(child, row);
  }
}

// Removes the descendants' rows; with mark false the collapsed flag stays as it was. A node that
// is not shown has no rows to remove.
void TLEPanelRows::CollapseNode(TLEPanelNode* node, bool mark) {
  int row = RowOf(node);
  if (row >= 0) {
    auto first = rows_.begin() + row + 1;
    auto last = first;
    while (last != rows_.end() && (*last)->indent > node->indent) ++last;
    rows_.erase(first, last);
  }
  if (mark) node->collapsed = true;
}

void TLEPanelRows::Toggle(int row) {
  TLEPanelNode* node = Node(row);
  if (!node) return;
  if (node->collapsed)
    ExpandNode(node, row);
  else
    CollapseNode(node, true);
}

int TLEPanelRows::AppendGroup(TLEPanelNode* group) {
  if (!root_) return -1;
  // Only the root is showing, so its groups are unfolded first. This must come before push_back,
  // or the new group would be inserted twice.
  if (Count() == 1) {
    int row = 0;
    ExpandNode(root_, row);
  }
  root_->children.push_back(group);
  group->parent = root_;
  return InsertNodeRow(group, Count());
}

void TLEPanelRows::DeleteNode(int row) {
  TLEPanelNode* node = Node(row);
  if (!node) return;
  // The children's rows must go while the node still has a row, as CollapseNode finds them by it.
  CollapseNode(node, false);
  Unlink(root_, node);
  rows_.erase(rows_.begin() + RowOf(node));
}

void TLEPanelRows::Rebuild() {
  rows_.clear();
  if (!root_) return;
  InsertNodeRow(root_, 0);
  int row = 0;
  // ExpandNode clears the root's collapsed flag, so the groups are shown after a rebuild even if
  // the root was folded.
  ExpandNode(root_, row);
}

// Returns -1 when the node sits in a collapsed group.
int TLEPanelRows::RebuildAndFind(const TLEPanelNode* node) {
  Rebuild();
  return RowOf(node);
}

// A group swaps places with the one before it and takes its items along. An item swaps within its
// group, or, if it is the first, goes to the end of the previous group. At the top nothing
// changes.
int TLEPanelRows::MoveUp(int row) {
  TLEPanelNode* node = Node(row);
  if (!node || !root_) return row;
  auto& groups = root_->children;
  if (node->type == TLEPanelNode::kGroup) {
    int i = IndexIn(groups, node);
    if (i > 0) std::swap(groups[i], groups[i - 1]);
  } else if (node->type == TLEPanelNode::kItem && node->parent) {
    auto& items = node->parent->children;
    int j = IndexIn(items, node);
    int e = IndexIn(groups, node->parent);
    if (j > 0) {
      std::swap(items[j], items[j - 1]);
    } else if (j == 0 && e > 0) {
      TLEPanelNode* previous = groups[e - 1];
      items.erase(items.begin());
      previous->children.push_back(node);
      // Set here because Rebuild does not visit the children of a collapsed group, and the list
      // control needs the new parent to select it.
      node->parent = previous;
    }
  }
  return RebuildAndFind(node);
}

// Mirror of MoveUp: the last item of a group becomes the first of the next one.
int TLEPanelRows::MoveDown(int row) {
  TLEPanelNode* node = Node(row);
  if (!node || !root_) return row;
  auto& groups = root_->children;
  int last_group = static_cast<int>(groups.size()) - 1;
  if (node->type == TLEPanelNode::kGroup) {
    int i = IndexIn(groups, node);
    if (i >= 0 && i < last_group) std::swap(groups[i], groups[i + 1]);
  } else if (node->type == TLEPanelNode::kItem && node->parent) {
    auto& items = node->parent->children;
    int j = IndexIn(items, node);
    int n = static_cast<int>(items.size());
    int e = IndexIn(groups, node->parent);
    if (j >= 0 && j < n - 1) {
      std::swap(items[j], items[j + 1]);
    } else if (j == n - 1 && e >= 0 && e < last_group) {
      TLEPanelNode* next = groups[e + 1];
      items.pop_back();
      next->children.insert(next->children.begin(), node);
      node->parent = next;
    }
  }
  return RebuildAndFind(node);
}

// True for a group without items.
bool TLEPanelRows::AllItemsMovable(const TLEPanelNode* group) {
  return std::all_of(group->children.begin(), group->children.end(),
                     [](const TLEPanelNode* item) { return item->movable; });
}

bool TLEPanelRows::GroupsMovableFrom(std::size_t first) const {
  const auto& groups = root_->children;
  for (std::size_t g = first; g < groups.size(); ++g)
    if (!groups[g]->movable) return false;
  return true;
}

bool TLEPanelRows::CanDo(int operation, int row) const {
  const TLEPanelNode* node = Node(row);
  if (!editable_ || !node || !root_) return false;
  if (node->type == TLEPanelNode::kRoot) return operation == TLE_PANEL_NEW_GROUP;
  if (node->type == TLEPanelNode::kStep) return false;
  const auto& groups = root_->children;
  if (node->type == TLEPanelNode::kGroup) {
    // Renaming changes no positions, so it is allowed for a group that is not movable too.
    if (operation == TLE_PANEL_RENAME) return true;
    if (operation == TLE_PANEL_NEW_GROUP || !node->movable) return false;
    int i = IndexIn(groups, node);
    int n = static_cast<int>(groups.size());
    if (i < 0) return false;
    switch (operation) {
      case TLE_PANEL_UP: return i > 0 && groups[i - 1]->movable;
      case TLE_PANEL_DOWN: return i < n - 1 && groups[i + 1]->movable;
      // Deleting a group shifts the position of the groups after it, so they must all be movable.
      case TLE_PANEL_DELETE: return GroupsMovableFrom(static_cast<std::size_t>(i) + 1);
      default: return false;
    }
  }
  // An operator-input item.
  if (operation == TLE_PANEL_NEW_GROUP || !node->movable || !node->parent) return false;
  const auto& items = node->parent->children;
  int i = IndexIn(items, node);
  int n = static_cast<int>(items.size());
  if (i < 0) return false;
  // A swap also moves the neighbour, so the neighbour has to be movable as well.
  if (operation == TLE_PANEL_DOWN && i < n - 1 && !items[i + 1]->movable) return false;
  if (operation == TLE_PANEL_UP && i > 0 && !items[i - 1]->movable) return false;
  // Cases that reach beyond the item's group: the first item going up, the last going down, or the
  // only one being deleted, which leaves the group empty. With a single item all three apply.
  bool across = (operation == TLE_PANEL_UP && i == 0) ||
                (operation == TLE_PANEL_DOWN && i == n - 1) ||
                (operation == TLE_PANEL_DELETE && n == 1);
  if (!across) {
    if (operation == TLE_PANEL_DELETE) {
      return std::all_of(items.begin() + i + 1, items.end(),
                         [](const TLEPanelNode* item) { return item->movable; });
    }
    return operation == TLE_PANEL_UP || operation == TLE_PANEL_DOWN ||
           operation == TLE_PANEL_RENAME;
  }
  int e = IndexIn(groups, node->parent);
  int last = static_cast<int>(groups.size()) - 1;
  if (e < 0) return false;
  // Going up needs a previous group and a group of movable items only; going down or deleting the
  // only item needs the later groups to be movable.
  if (operation == TLE_PANEL_UP) return e > 0 && AllItemsMovable(node->parent);
  if (operation == TLE_PANEL_DOWN && e == last) return false;
  return GroupsMovableFrom(static_cast<std::size_t>(e) + 1);
}

// Looser than CanDo: later items and groups and the editable flag are not looked at. The root and
// steps are refused.
bool TLEPanelRows::CanDelete(int row) const {
  const TLEPanelNode* node = Node(row);
  if (!node) return false;
  if (node->type == TLEPanelNode::kItem) return node->movable;
  if (node->type == TLEPanelNode::kGroup) return AllItemsMovable(node);
  return false;
}

// The panel layout as the panel setting editor edits it: a tree of nodes
// (root, edit groups, operator-input items and the service step behind each
// item) and the rows of the report-style list that shows it.  TLEPanelRows
// holds the rule of every operation (which row may move, be renamed or be
// deleted, how moves cross group borders); the list control only draws it.
#pragma once

#include <tlui_export.h>

#include <string>
#include <vector>

struct TLEPanelNode {
  enum Type { kRoot = -1, kGroup = 0, kItem = 1, kStep = 2 };

  int indent = 0;
  int image = 0;
  int type = kRoot;
  int itemIndex = 0;   // item: its position in its edit group when the editor opened
  int groupIndex = 0;  // item: the index of its edit group when the editor opened
  std::string label;
  std::string detail;  // step: the attribute's display name
  std::string name;    // group: the edit group's name (empty for a new group)
  bool collapsed = true;
  bool movable = true;
  TLEPanelNode* parent = nullptr;
  std::vector<TLEPanelNode*> children;  // not owned
};

// Operation codes of the buttons and the context menu.
enum TLEPanelOperation {
  TLE_PANEL_UP = 0,
  TLE_PANEL_DOWN = 1,
  TLE_PANEL_DELETE = 2,
  TLE_PANEL_RENAME = 3,
  TLE_PANEL_NEW_GROUP = 4,
};
// Context-menu command of each operation code (menu 4037).
TLUI_EXPORT unsigned TLEPanelMenuCommand(int operation);

// The string id of the message refusing LABEL (1004 empty, 1002 outside 1..32
// code-page-932 bytes), 0 when LABEL is acceptable.
TLUI_EXPORT unsigned TLECheckPanelLabel(const std::string& label);

// The visible rows of the tree: row i shows node rows()[i].  Nodes are owned
// by the caller.
class TLUI_EXPORT TLEPanelRows {
 public:
  const std::vector<TLEPanelNode*>& rows() const { return rows_; }
  int Count() const { return static_cast<int>(rows_.size()); }
  TLEPanelNode* Node(int row) const;
  int RowOf(const TLEPanelNode* node) const;  // -1 when not shown
  void Clear() { rows_.clear(); }

  void SetRoot(TLEPanelNode* root) { root_ = root; }
  TLEPanelNode* Root() const { return root_; }
  void SetEditable(bool editable) { editable_ = editable; }
  bool IsEditable() const { return editable_; }

  int InsertNodeRow(TLEPanelNode* node, int row);
  // Shows NODE's children after ROW (advanced past them), depth first for
  // children that are expanded themselves.
  void ExpandNode(TLEPanelNode* node, int& row);
  void CollapseNode(TLEPanelNode* node, bool mark);
  // Expands a collapsed node, collapses an expanded one.
  void Toggle(int row);
  // Appends GROUP to the root's children and its row to the end; the new row.
  int AppendGroup(TLEPanelNode* group);
  // Removes the node of ROW from the tree and its rows from the list.
  void DeleteNode(int row);
  // Move the node of ROW; answer the row of the moved node (-1 when it is
  // not shown, i.e. it went into a collapsed group).
  int MoveUp(int row);
  int MoveDown(int row);
  // All rows again from the root (the root expanded).
  void Rebuild();

  bool CanDo(int operation, int row) const;
  bool CanDelete(int row) const;

 private:
  static bool AllItemsMovable(const TLEPanelNode* group);
  bool GroupsMovableFrom(std::size_t first) const;
  int RebuildAndFind(const TLEPanelNode* node);

  std::vector<TLEPanelNode*> rows_;
  TLEPanelNode* root_ = nullptr;
  bool editable_ = true;
};

// The small control interfaces the pane logic works on: a tree of nodes and
// a report list.  The Qt panes implement them over their widgets; tests
// implement them with recording controls, so every rule of the panes runs
// without a window.
#pragma once

#include "views/CRVItem.h"

#include <QPoint>
#include <QRect>

#include <functional>
#include <string>
#include <vector>

class QMenu;

// A tree of nodes; node handles are never 0 (0 is "no node", and as a
// parent the invisible root).
class IRVTreeControl {
 public:
  virtual ~IRVTreeControl() = default;
  // Appends a node with TEXT as the last child of PARENT; 0 when it cannot
  // be made.
  virtual RVTreeNodeHandle InsertNode(RVTreeNodeHandle parent, const std::string& text) = 0;
  // Deletes NODE and its subtree.  When the selection was inside it, the
  // selection moves elsewhere (and the change is reported).
  virtual void DeleteNode(RVTreeNodeHandle node) = 0;
  // Deletes every child of NODE with its subtree; NODE stays.  A control
  // over a model removes them in one change: a view that keeps many
  // expanded nodes pays for each change with a pass over all of them.
  virtual void DeleteChildNodes(RVTreeNodeHandle node) {
    while (const RVTreeNodeHandle child = GetFirstChildNode(node)) DeleteNode(child);
  }
  virtual void SetNodeText(RVTreeNodeHandle node, const std::string& text) = 0;
  virtual void SetNodeImage(RVTreeNodeHandle node, int image) = 0;
  virtual void SetNodeData(RVTreeNodeHandle node, CRVItem* item) = 0;
  virtual CRVItem* GetNodeData(RVTreeNodeHandle node) = 0;
  virtual RVTreeNodeHandle GetParentNode(RVTreeNodeHandle node) = 0;
  virtual RVTreeNodeHandle GetFirstChildNode(RVTreeNodeHandle node) = 0;
  virtual RVTreeNodeHandle GetNextSiblingNode(RVTreeNodeHandle node) = 0;
  virtual RVTreeNodeHandle GetSelectedNode() = 0;
  // Selects NODE (0 clears the selection); a change is reported to the pane
  // before the call returns.
  virtual void SelectNode(RVTreeNodeHandle node) = 0;
  virtual void Expand(RVTreeNodeHandle node, bool expand) = 0;
  // The node under POINT (client coordinates); 0 for none.
  virtual RVTreeNodeHandle HitTest(const QPoint& point) = 0;
  // The rectangle of NODE's text in client coordinates.
  virtual QRect GetNodeTextRect(RVTreeNodeHandle node) = 0;
  // Shows MENU at POINT (client coordinates) until it closes; the command
  // id of the chosen entry, 0 for none.
  virtual int TrackMenu(QMenu* menu, const QPoint& point) = 0;
};

// A report list: columns with a header, rows with texts, an image and the
// item a row shows.
class IRVListControl {
 public:
  // Column formats.
  enum Format { kLeft = 0, kRight = 1, kCenter = 2 };

  virtual ~IRVListControl() = default;
  // Stops (false) or resumes (true) drawing while a list is rebuilt.
  virtual void SetRedraw(bool redraw) = 0;
  virtual void DeleteAllRows() = 0;
  virtual int GetColumnCount() = 0;
  virtual void DeleteColumn(int column) = 0;
  // Inserts a column at COLUMN; its index, or -1.
  virtual int InsertColumn(int column, const std::string& header, int format, int width) = 0;
  virtual std::string GetColumnText(int column) = 0;
  virtual int GetColumnWidth(int column) = 0;
  virtual void SetColumnWidth(int column, int width) = 0;
  // ORDER[position] = the column shown at that position; false when it
  // cannot be read.
  virtual bool GetColumnOrder(std::vector<int>& order) = 0;
  virtual void SetColumnOrder(const std::vector<int>& order) = 0;
  virtual void SetFullRowSelect(bool on) = 0;
  // Inserts a row at ROW with the first cell's TEXT, the row image and ITEM;
  // its index, or -1.
  virtual int InsertRow(int row, const std::string& text, int image, CRVItem* item) = 0;
  virtual void SetRowText(int row, int column, const std::string& text) = 0;
  virtual std::string GetRowText(int row, int column) = 0;
  virtual int GetRowCount() = 0;
  virtual CRVItem* GetRowItem(int row) = 0;
  virtual bool IsRowSelected(int row) = 0;
  virtual void SetRowSelected(int row, bool selected) = 0;
  // Selects every row.  A control that can should do it as one selection
  // change: row by row, a long list is slow to select and to read back.
  virtual void SelectAllRows() {
    for (int row = 0; row < GetRowCount(); ++row) SetRowSelected(row, true);
  }
  virtual bool IsRowFocused(int row) = 0;
  // Orders the rows by COMPARE's answer on their items (below 0: first goes
  // first); equal rows keep their order.
  virtual void SortRows(const std::function<int(CRVItem*, CRVItem*)>& compare) = 0;
  // The label rectangle of ROW in client coordinates.
  virtual QRect GetRowRect(int row) = 0;
  // The cursor position in client coordinates.
  virtual QPoint CursorPos() = 0;
  // As the tree's.
  virtual int TrackMenu(QMenu* menu, const QPoint& point) = 0;
};

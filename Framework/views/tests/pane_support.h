// What the pane tests share: recording tree and list controls, a recording
// frame host, and a small world of services and devices in the tree
// manager (with the real common target manager and context manager).
#pragma once

#include "model_support.h"
#include "target_world.h"

#include <views/CRVItem.h>
#include <views/CRVPaneHost.h>
#include <views/RVPaneControls.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

class CRVCategoryItem;
class CRVServiceItem;
class CRVServiceTargetItem;
class CRVTreePane;

namespace views_test {

class RecordingTree : public IRVTreeControl {
 public:
  struct Node {
    RVTreeNodeHandle parent = 0;
    std::vector<RVTreeNodeHandle> children;
    std::string text;
    int image = -1;
    CRVItem* item = nullptr;
    bool expanded = false;
    int image_sets = 0;  // how often its image was set
  };

  RVTreeNodeHandle InsertNode(RVTreeNodeHandle parent, const std::string& text) override;
  void DeleteNode(RVTreeNodeHandle node) override;
  void SetNodeText(RVTreeNodeHandle node, const std::string& text) override { nodes.at(node).text = text; }
  void SetNodeImage(RVTreeNodeHandle node, int image) override {
    nodes.at(node).image = image;
    ++nodes.at(node).image_sets;
  }
  void SetNodeData(RVTreeNodeHandle node, CRVItem* item) override { nodes.at(node).item = item; }
  CRVItem* GetNodeData(RVTreeNodeHandle node) override;
  RVTreeNodeHandle GetParentNode(RVTreeNodeHandle node) override;
  RVTreeNodeHandle GetFirstChildNode(RVTreeNodeHandle node) override;
  RVTreeNodeHandle GetNextSiblingNode(RVTreeNodeHandle node) override;
  RVTreeNodeHandle GetSelectedNode() override { return selected; }
  // A change is reported to PANE.
  void SelectNode(RVTreeNodeHandle node) override;
  void Expand(RVTreeNodeHandle node, bool expand) override {
    if (node) nodes.at(node).expanded = expand;
  }
  RVTreeNodeHandle HitTest(const QPoint&) override { return hit; }
  QRect GetNodeTextRect(RVTreeNodeHandle) override { return QRect(10, 20, 30, 18); }
  int TrackMenu(QMenu*, const QPoint& point) override {
    menus.push_back(point);
    return menu_answer;
  }

  // The node showing ITEM (0 when none shows it).
  RVTreeNodeHandle NodeOf(const CRVItem* item) const;
  // The texts of NODE's children.
  std::vector<std::string> ChildTexts(RVTreeNodeHandle node) const;

  std::map<RVTreeNodeHandle, Node> nodes;
  std::vector<RVTreeNodeHandle> roots;
  RVTreeNodeHandle selected = 0;
  std::vector<RVTreeNodeHandle> selections;  // every change of the selection
  RVTreeNodeHandle hit = 0;
  RVTreeNodeHandle next = 1;
  CRVTreePane* pane = nullptr;
  std::vector<QPoint> menus;
  int menu_answer = 0;
  // Handles whose insertion fails (0 answered).
  int fail_after = -1;
};

class RecordingList : public IRVListControl {
 public:
  struct Column {
    std::string header;
    int format = 0;
    int width = 0;
  };
  struct Row {
    std::vector<std::string> texts;
    int image = -1;
    CRVItem* item = nullptr;
    bool selected = false;
  };

  void SetRedraw(bool redraw) override { redraws.push_back(redraw); }
  void DeleteAllRows() override { rows.clear(); }
  int GetColumnCount() override { return static_cast<int>(columns.size()); }
  void DeleteColumn(int column) override;
  int InsertColumn(int column, const std::string& header, int format, int width) override;
  std::string GetColumnText(int column) override { return columns.at(column).header; }
  int GetColumnWidth(int column) override { return columns.at(column).width; }
  void SetColumnWidth(int column, int width) override { columns.at(column).width = width; }
  bool GetColumnOrder(std::vector<int>& out) override {
    out = order;
    return true;
  }
  void SetColumnOrder(const std::vector<int>& in) override { order = in; }
  void SetFullRowSelect(bool on) override { full_row = on; }
  int InsertRow(int row, const std::string& text, int image, CRVItem* item) override;
  void SetRowText(int row, int column, const std::string& text) override { rows.at(row).texts.at(column) = text; }
  std::string GetRowText(int row, int column) override { return rows.at(row).texts.at(column); }
  int GetRowCount() override { return static_cast<int>(rows.size()); }
  CRVItem* GetRowItem(int row) override { return rows.at(row).item; }
  bool IsRowSelected(int row) override { return rows.at(row).selected; }
  void SetRowSelected(int row, bool selected) override { rows.at(row).selected = selected; }
  void SelectAllRows() override {
    ++select_all_calls;
    for (Row& row : rows) row.selected = true;
  }
  bool IsRowFocused(int row) override { return row == focused; }
  void SortRows(const std::function<int(CRVItem*, CRVItem*)>& compare) override;
  QRect GetRowRect(int row) override { return QRect(0, row * 20, 100, 20); }
  QPoint CursorPos() override { return QPoint(5, 6); }
  int TrackMenu(QMenu*, const QPoint& point) override {
    menus.push_back(point);
    return 0;
  }

  // Column 0 texts of the rows, and the headers.
  std::vector<std::string> Column0() const;
  std::vector<std::string> Headers() const;
  void Select(std::vector<int> selected_rows);

  std::vector<Column> columns;
  std::vector<int> order;
  std::vector<Row> rows;
  std::vector<bool> redraws;
  bool full_row = false;
  int focused = -1;
  int select_all_calls = 0;
  std::vector<QPoint> menus;
};

class RecordingHost : public IRVPaneHost {
 public:
  void PostFrameCommand(unsigned id) override { posted.push_back(id); }
  void SetActiveView(Pane pane) override { active.push_back(pane); }
  void ActivateNextPane(Pane from) override { next_from.push_back(from); }
  QWidget* MenuOwner() override { return nullptr; }

  std::vector<unsigned> posted;
  std::vector<Pane> active;
  std::vector<Pane> next_from;
};

// The item tree the panes show: top "Root" > category "Devices" > services
// A (two devices with addresses, one without) and B (the first device again),
// and a category "Broken" with service C whose plug-in failed to load.
// Registered with the service manager; a context store in the test's folder.
class PaneWorld {
 public:
  PaneWorld();
  ~PaneWorld();
  PaneWorld(const PaneWorld&) = delete;
  PaneWorld& operator=(const PaneWorld&) = delete;

  CRVServiceTargetItem* Device(FakeService& service, int index);
  CRVServiceItem* ServiceItem(FakeService& service);

  std::unique_ptr<TargetWorld> world;
  FakeService a{"A"};
  FakeService b{"B"};
  FakeService c{"C"};
  std::vector<std::string> ids;  // managed devices: 0, 1 with addresses, 2 without
  CRVItem* top = nullptr;
  CRVCategoryItem* category = nullptr;
};

}  // namespace views_test

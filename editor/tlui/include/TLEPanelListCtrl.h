// The list control of the panel setting editor: one row per visible node of
// the panel tree, indented by its depth, with a state image that expands or
// collapses it, a context menu of the five operations and in-place label
// editing.  The rules live in TLEPanelRows; this class shows them.
#pragma once

#include <tlui_export.h>

#include "TLEPanelNode.h"

#include <QPixmap>
#include <QPushButton>
#include <QTreeWidget>

#include <functional>
#include <vector>

class TLUI_EXPORT TLEPanelListCtrl : public QTreeWidget {
 public:
  explicit TLEPanelListCtrl(QWidget* parent = nullptr);

  TLEPanelRows& Rows() { return rows_; }
  const TLEPanelRows& Rows() const { return rows_; }
  // The small images of the rows (indexed by a node's image).
  void SetImages(std::vector<QPixmap> images) { images_ = std::move(images); }
  // The state images: index 0 collapsed, 1 expanded.
  const std::vector<QPixmap>& StateImages() const { return state_images_; }

  // The operations of TLEPanelRows, with the rows shown again afterwards.
  int InsertNodeRow(TLEPanelNode* node, int row);
  void ExpandNode(TLEPanelNode* node, int& row);
  void CollapseNode(TLEPanelNode* node, bool mark);
  void AppendGroup(TLEPanelNode* group);
  void DeleteNode(int row);
  void MoveUp(int row);
  void MoveDown(int row);
  bool CanDo(int operation, int row) const { return rows_.CanDo(operation, row); }
  bool CanDelete(int row) const { return rows_.CanDelete(row); }
  void SetEditable(bool editable) { rows_.SetEditable(editable); }

  int SelectedRow() const;
  void SelectRow(int row);
  // Starts in-place editing of ROW's label (groups and items only).
  bool EditLabel(int row);
  // The end of a label edit: refused with message 1004 or 1002, else the
  // label is taken and the rows rebuilt.  True when taken.
  bool EndLabelEdit(int row, const std::string& text);

  // Called with an operation code when the context menu chooses one.
  std::function<void(int)> onOperation;
  // Called when the selected row changes.
  std::function<void()> onSelectionChanged;

  // The context menu for the selected row (null without one); its actions
  // carry the operation code as data and are greyed where CanDo refuses.
  QMenu* MakeContextMenu();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void Refresh();
  void ToggleRow(int row);

  TLEPanelRows rows_;
  std::vector<QPixmap> images_;
  std::vector<QPixmap> state_images_;
  bool refreshing_ = false;
};

// The flat push button of the editor's pane captions: a state byte, a drawing
// style and the system colours taken when it is made.  Its user draws it.
class TLUI_EXPORT TLEFlatButton : public QPushButton {
 public:
  explicit TLEFlatButton(QWidget* parent = nullptr);

  unsigned char state = 0;
  bool drawStyle = true;
  unsigned short stateWords[2] = {0, 0};
  QColor highlight, shadow, darkShadow, face, grayText, text;
};

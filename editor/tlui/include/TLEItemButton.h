// The square bitmap button of one flow node: its pictures by kind, the pushed
// look while its node is selected, tool tip, context menu of the flow
// commands greyed by the node's rules, and a drag onto another button that
// follows the mouse with the pointer grabbed.  The start node's button opens
// the panel settings on a double click or Enter.
#pragma once

#include <tlui_export.h>

#include <QAbstractButton>
#include <QPixmap>

#include <functional>
#include <memory>

class QLabel;
class QMenu;
class TLEFlowNode;
class TLEFlowView;

class TLUI_EXPORT TLEItemButton : public QAbstractButton {
 public:
  TLEItemButton(TLEFlowView* view, TLEFlowNode* node);
  ~TLEItemButton() override;

  TLEFlowNode* GetNode() const { return node_; }
  int GetKind() const;
  // The pushed look of the selected node.
  void SetPushed(bool pushed);
  bool IsPushed() const { return pushed_; }
  // Reloads the pictures (the disabled one stands for a read-only service).
  void LoadPictures();
  QString GetToolTipText() const;
  // The context menu as it would be shown; null when none is offered.
  std::unique_ptr<QMenu> BuildContextMenu();
  bool IsDragging() const { return dragging_; }

  // Opens the start node's panel settings; true when they were changed.
  using PanelOpener = std::function<bool(QWidget* owner)>;
  static void SetPanelOpener(PanelOpener opener);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  TLEItemButton* ButtonAt(const QPoint& global) const;
  void OpenPanelSettings();
  void EndDrag();

  TLEFlowView* view_;
  TLEFlowNode* node_;
  QPixmap normal_, selected_, disabled_;
  bool pushed_ = false;
  bool drag_allowed_ = false;
  bool dragging_ = false;
  std::unique_ptr<QLabel> drag_image_;
};

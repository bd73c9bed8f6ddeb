// The centre pane of the editor: the flow of item buttons on a grid, drawn
// over a tinted background with white grid lines and brown connectors.  It
// shows the flow controller and forwards input to it: selection by focus,
// Tab through the buttons, the flow commands and drops.
#pragma once

#include <tlui_export.h>

#include "TLEFlowController.h"

#include <QAbstractScrollArea>

#include <map>

class TLEFrameIf;
class TLEItemButton;

class TLUI_EXPORT TLEFlowView : public QAbstractScrollArea, private TLEFlowObserver {
 public:
  explicit TLEFlowView(TLEFrameIf* frame = nullptr, QWidget* parent = nullptr);
  ~TLEFlowView() override;

  TLEFlowController& GetController() { return flow_; }
  TLEFrameIf* GetFrame() const { return frame_; }
  TLEItemButton* GetButton(TLEFlowNode* node) const;
  TLEItemButton* GetSelectedButton() const;
  TLEItemButton* GetRootButton() const { return GetButton(flow_.GetRoot()); }
  // The button under the global point GLOBAL (null: none).
  TLEItemButton* ButtonAtGlobal(const QPoint& global) const;
  // Whether GLOBAL lies over the visible part of the view.
  bool ContainsGlobal(const QPoint& global) const;
  // The visible flow view under GLOBAL in any window (null: none).
  static TLEFlowView* ViewAtGlobal(const QPoint& global);

  // Forwarded to the controller.
  bool BuildFromDocument(TLCore::TLDirectionsDocument* document);
  TLEFlowNode* InsertFromPalette(int kind);
  void DropNode(TLEItemButton* dragged, TLEItemButton* target);
  bool IsCommandEnabled(unsigned command) const { return flow_.IsCommandEnabled(command); }
  void RunCommand(unsigned command);

  // A button took the focus: its node is the selection.
  void OnButtonFocus(TLEItemButton* button);
  void UpdateScrollSizes();
  void PlaceAllButtons();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void focusInEvent(QFocusEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnNodeAdded(TLEFlowNode* node) override;
  void OnNodeRemoved(TLEFlowNode* node) override;
  void OnLayoutChanged() override;
  void OnScrollSizeChanged() override;
  void OnSelectionChanged(TLEFlowNode* node) override;
  void OnShowNode(TLEFlowNode* node) override;
  TLEItemButton* AddButton(TLEFlowNode* node);
  void PlaceButton(TLEItemButton* button);
  // Where NODE's connectors to its children are drawn (viewport coordinates).
  QRect ConnectorArea(const TLEFlowNode* node) const;
  void NotifyFrameLater();

  TLEFrameIf* frame_;
  TLEFlowController flow_;
  std::map<TLEFlowNode*, TLEItemButton*> buttons_;
  bool update_posted_ = false;
};

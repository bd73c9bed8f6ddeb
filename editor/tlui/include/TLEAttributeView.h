// The two views of the editor's attribute pane, which the frame shows in
// turn: the settings of the selected service item (or, for the start item,
// the overview of every operator input of the flow), and the operator-input
// view that decides which settings the operator may change at the device.
//
// The frame makes them with `new TLEAttributeView(pane, flowView)` and
// `new TLEDetailAttributeView(pane, flowView)` and talks to them by message:
// WM_TLE_SHOWITEM (wParam: the service item or 0, lParam: the editor kind)
// answers 1, or 0 when the flow view has no selected item; WM_TLE_ENDEDIT
// answers nonzero when the pending edit was accepted (or none was pending).
// Before switching views it sends WM_TLE_ENDEDIT to the view it leaves and,
// when that answers nonzero, calls RefreshValues() of the view it shows.
#pragma once

#include <tlui_export.h>

#include "TLEAttributeRows.h"
#include "TLEDefs.h"

#include <QWidget>

class QPushButton;
class TLEFlowView;
class TLEPropertyListCtrl;
namespace TLCore {
class TLServiceItem;
}

// Ends the pending edit of a view (the same number as WM_TLE_CANLEAVEPAGE).
constexpr unsigned WM_TLE_ENDEDIT = fd::ui::kUserMessage + 10;

class TLUI_EXPORT TLEAttributePane : public QWidget {
 public:
  static constexpr int kLeftCaption = 1012;
  static constexpr int kRightCaption = 1013;
  static constexpr int kList = 1006;

  ~TLEAttributePane() override;

  // Shows ITEM of editor kind KIND (null: nothing); 1, or 0 when the flow
  // view has no selected item.
  int ShowItem(TLCore::TLServiceItem* item, int kind);
  int EndEdit();
  virtual void RefreshValues() = 0;

  TLEPropertyListCtrl* List() const { return list_; }
  QPushButton* LeftCaption() const { return left_; }
  QPushButton* RightCaption() const { return right_; }
  const TLEAttributeRows& Rows() const { return rows_; }
  void SetFlowView(TLEFlowView* flow) { flow_ = flow; }
  QSize sizeHint() const override { return QSize(320, 400); }

 protected:
  TLEAttributePane(QWidget* parent, TLEFlowView* flow);
  // Builds the rows of ITEM (KIND); false shows nothing.
  virtual bool Build(TLCore::TLServiceItem* item, int kind) = 0;
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void ShowControls(bool show);

  TLEAttributeRows rows_;
  TLEPropertyListCtrl* list_;

 private:
  QPushButton* left_;
  QPushButton* right_;
  TLEFlowView* flow_;
};

class TLUI_EXPORT TLEAttributeView : public TLEAttributePane {
 public:
  explicit TLEAttributeView(QWidget* parent = nullptr, TLEFlowView* flow = nullptr);
  void RefreshValues() override;

 protected:
  bool Build(TLCore::TLServiceItem* item, int kind) override;
};

class TLUI_EXPORT TLEDetailAttributeView : public TLEAttributePane {
 public:
  explicit TLEDetailAttributeView(QWidget* parent = nullptr, TLEFlowView* flow = nullptr);
  void RefreshValues() override;

 protected:
  bool Build(TLCore::TLServiceItem* item, int kind) override;
};

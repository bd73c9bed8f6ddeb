/*
 * Provides the two panes that show a workflow item's attributes below a pair of caption buttons. A
 * message carrying an item and its kind reaches ShowItem, which empties the list, has the derived
 * view's Build create the rows and fills the list from them. The settings view and the
 * operator-input view differ in which builder they call and which kinds they accept.
 */
#include "TLEAttributeView.h"

#include "TLEFlowNode.h"
#include "TLEFlowView.h"
#include "TLEItemButton.h"
#include "TLEPropertyListCtrl.h"
#include "TLESession.h"

#include <TLCore/TLDirectionsDocument.h>
#include <fd/ui.h>

#include <QPushButton>
#include <QStyle>

TLEAttributePane::TLEAttributePane(QWidget* parent, TLEFlowView* flow)
    : QWidget(parent), flow_(flow) {
  left_ = new QPushButton(QString::fromStdString(TLELoadString(2052)), this);
  left_->setObjectName(QString::number(kLeftCaption));
  right_ = new QPushButton(QString::fromStdString(TLELoadString(2053)), this);
  right_->setObjectName(QString::number(kRightCaption));
  for (QPushButton* caption : {left_, right_}) caption->setFocusPolicy(Qt::NoFocus);
  list_ = new TLEPropertyListCtrl(this);
  list_->SetCaptions(left_, right_);
  // Uses the same scroll bar metric that sets the width of the buttons in the in-place editors, so
  // with 16 pixels a row is 18 high.
  list_->SetRowHeight(style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2);
  ShowControls(false);
}

// Left to QWidget, the child list would be destroyed only after the member rows_.
TLEAttributePane::~TLEAttributePane() {
  // The list points at the rows: it goes first.
  delete list_;
  list_ = nullptr;
}

void TLEAttributePane::ShowControls(bool show) {
  list_->setVisible(show);
  left_->setVisible(show);
  right_->setVisible(show);
}

int TLEAttributePane::ShowItem(TLCore::TLServiceItem* item, int kind) {
  // The list holds plain pointers into rows_, so it has to be emptied before the rows are
  // destroyed.
  list_->ResetContent();
  rows_.Clear();
  if (!Build(item, kind)) {
    ShowControls(false);
    return 1;
  }
  rows_.FillList(*list_);
  list_->PlaceCaptions();
  TLEItemButton* selected = flow_ ? flow_->GetSelectedButton() : nullptr;
  // The only case that returns 0: the rows are built and in the list, but the controls keep their
  // earlier visibility. An item that cannot be built hides them and returns 1.
  if (!selected) {
    TLE_TRACE("Cannot get Selected Item");
    return 0;
  }
  list_->setEnabled(selected->GetNode() && selected->GetNode()->IsEditable());
  ShowControls(true);
  return 1;
}

int TLEAttributePane::EndEdit() { return list_->EndEdit(); }

bool TLEAttributePane::event(QEvent* event) {
  if (fd::ui::MessageEvent* message = fd::ui::MessageEvent::from(event)) {
    if (message->message() == WM_TLE_SHOWITEM) {
      message->set_result(ShowItem(reinterpret_cast<TLCore::TLServiceItem*>(message->wparam()),
                                   static_cast<int>(message->lparam())));
      return true;
    }
    if (message->message() == WM_TLE_ENDEDIT) {
      message->set_result(EndEdit());
      return true;
    }
  }
  return QWidget::event(event);
}

void TLEAttributePane::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Leaves room for the captions: a font height of 15 puts the list at 24. A pane lower than that
  // gives the list a height of 0, not a negative one.
  int top = fontMetrics().height() + 2 + 7;
  list_->setGeometry(0, top, width(), std::max(0, height() - top));
  list_->PlaceCaptions();
}

// ---- settings view

TLEAttributeView::TLEAttributeView(QWidget* parent, TLEFlowView* flow) : TLEAttributePane(parent, flow) {
  setObjectName("TLEAttributeView");
}

bool TLEAttributeView::Build(TLCore::TLServiceItem* item, int kind) {
  // For kind 0 the item pointer really carries a document, so it must not be used as an item.
  if (kind == 0) {
    // The start item: wParam is the document (0: the open one).
    auto* document = reinterpret_cast<TLCore::TLDirectionsDocument*>(item);
    if (!document) document = TLEGetCurrentDocument();
    if (!document) return false;
    rows_.BuildOverview(document);
    return true;
  }
  if (!item) return false;
  rows_.BuildSettings(item, kind);
  return true;
}

void TLEAttributeView::RefreshValues() {
  rows_.RefreshSettings(*list_);
  // The rows were changed in place without refilling the list, so a repaint has to be requested.
  list_->viewport()->update();
}

// ---- operator-input view

TLEDetailAttributeView::TLEDetailAttributeView(QWidget* parent, TLEFlowView* flow)
    : TLEAttributePane(parent, flow) {
  setObjectName("TLEDetailAttributeView");
}

bool TLEDetailAttributeView::Build(TLCore::TLServiceItem* item, int kind) {
  // These kinds have no operator-input rows; returning false makes ShowItem hide the controls.
  if (!item || kind == 0 || kind == 3 || kind == 10) return false;
  rows_.BuildDetail(item, kind);
  return true;
}

void TLEDetailAttributeView::RefreshValues() {
  rows_.RefreshDetail(*list_);
  list_->viewport()->update();
}

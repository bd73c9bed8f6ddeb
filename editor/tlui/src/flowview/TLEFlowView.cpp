/*
 * Shows the flow as a scrollable canvas with one button per node and draws the grid and connector
 * lines beneath them. The view registers as the controller's observer: user input goes to the
 * controller, which reports added, removed and selected nodes back, and the view then creates,
 * hides or moves buttons. The map from node to button is the shared state of these callbacks. Node
 * positions are document coordinates and are shifted by the scroll bars on placing and painting,
 * so a change of layout or scroll has to place the buttons again.
 */
#include "TLEFlowView.h"

#include "TLEFrameIf.h"
#include "TLEItemButton.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

namespace {

const QColor kBackground(0xDA, 0xEC, 0xFE);
const QColor kConnector(0x00, 0x40, 0x80);
constexpr int kGrid = 22;
// The smallest scroll extent: the start node's cell.
constexpr int kMinimumExtent = 132;

bool ButtonEnabled(TLEFlowNode*) { return true; }

}  // namespace

TLEFlowView::TLEFlowView(TLEFrameIf* frame, QWidget* parent)
    : QAbstractScrollArea(parent), frame_(frame), flow_(frame) {
  setFrameShape(QFrame::NoFrame);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  viewport()->setAutoFillBackground(false);
  flow_.SetObserver(this);
  flow_.SetOwnerWindow(this);
  // The root gets its button by hand, before Select, so that the selection finds a button to push.
  AddButton(flow_.GetRoot());
  UpdateScrollSizes();
  setFocusPolicy(Qt::StrongFocus);
  // The start node is selected first; the frame shows it once the view runs.
  flow_.Select(flow_.GetRoot());
  NotifyFrameLater();
}

// flow_ is a member and is destroyed after this body, so it is cut off from the view first.
TLEFlowView::~TLEFlowView() { flow_.SetObserver(nullptr); }

TLEItemButton* TLEFlowView::GetButton(TLEFlowNode* node) const {
  auto it = buttons_.find(node);
  return it == buttons_.end() ? nullptr : it->second;
}

TLEItemButton* TLEFlowView::ButtonAtGlobal(const QPoint& global) const {
  if (!ContainsGlobal(global)) return nullptr;
  const QPoint at = viewport()->mapFromGlobal(global);
  for (const auto& [node, button] : buttons_)
    if (button->isVisible() && button->geometry().contains(at)) return button;
  return nullptr;
}

bool TLEFlowView::ContainsGlobal(const QPoint& global) const {
  return isVisible() && rect().contains(mapFromGlobal(global));
}

// Finds the first visible view under a screen point, whether it is a window of its own or lies
// inside one; null if there is none.
TLEFlowView* TLEFlowView::ViewAtGlobal(const QPoint& global) {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (!top->isVisible()) continue;
    if (auto* view = dynamic_cast<TLEFlowView*>(top); view && view->ContainsGlobal(global)) return view;
    for (QWidget* child : top->findChildren<QWidget*>()) {
      auto* view = dynamic_cast<TLEFlowView*>(child);
      if (view && view->ContainsGlobal(global)) return view;
    }
  }
  return nullptr;
}

TLEItemButton* TLEFlowView::GetSelectedButton() const { return GetButton(flow_.GetSelected()); }

TLEItemButton* TLEFlowView::AddButton(TLEFlowNode* node) {
  auto* button = new TLEItemButton(this, node);
  button->installEventFilter(this);
  buttons_[node] = button;
  PlaceButton(button);
  button->show();
  return button;
}

void TLEFlowView::PlaceButton(TLEItemButton* button) {
  int x = 0, y = 0;
  button->GetNode()->GetPosition(x, y);
  // A node at x 154 with the bar at 22 lands at 132 in the viewport.
  button->setGeometry(x - horizontalScrollBar()->value(), y - verticalScrollBar()->value(),
                      TLE_FLOW_BUTTON, TLE_FLOW_BUTTON);
}

void TLEFlowView::PlaceAllButtons() {
  for (auto& [node, button] : buttons_) PlaceButton(button);
  viewport()->update();
}

void TLEFlowView::UpdateScrollSizes() {
  int width = 0, height = 0;
  flow_.GetScrollSize(width, height);
  width = std::max(width, kMinimumExtent);
  height = std::max(height, kMinimumExtent);
  const QSize page = viewport()->size();
  // The range is the part that does not fit: 500 wide in a page of 300 scrolls from 0 to 200, and
  // content that fits gives 0.
  horizontalScrollBar()->setRange(0, std::max(0, width - page.width()));
  verticalScrollBar()->setRange(0, std::max(0, height - page.height()));
  horizontalScrollBar()->setPageStep(page.width());
  verticalScrollBar()->setPageStep(page.height());
  horizontalScrollBar()->setSingleStep(kGrid);
  verticalScrollBar()->setSingleStep(kGrid);
}

bool TLEFlowView::BuildFromDocument(TLCore::TLDirectionsDocument* document) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const bool built = flow_.BuildFromDocument(document);
  QApplication::restoreOverrideCursor();
  // The picture depends on whether the node is editable, so it is loaded again once the document
  // is read.
  for (auto& [node, button] : buttons_) button->LoadPictures();
  PlaceAllButtons();
  UpdateScrollSizes();
  return built;
}

TLEFlowNode* TLEFlowView::InsertFromPalette(int kind) { return flow_.InsertFromPalette(kind); }

void TLEFlowView::DropNode(TLEItemButton* dragged, TLEItemButton* target) {
  if (dragged && target) flow_.DropNode(dragged->GetNode(), target->GetNode());
}

void TLEFlowView::RunCommand(unsigned command) {
  if (flow_.IsCommandEnabled(command)) flow_.RunCommand(command);
}

void TLEFlowView::NotifyFrameLater() {
  // As a posted message: the frame refreshes its views after the event.
  if (!frame_ || update_posted_) return;
  // Requests made before the timer fires fold into one update; the timer is bound to this view and
  // dies with it.
  update_posted_ = true;
  QTimer::singleShot(0, this, [this] {
    update_posted_ = false;
    if (frame_) frame_->UpdateSelectionDisplay();
  });
}

void TLEFlowView::OnButtonFocus(TLEItemButton* button) {
  // The comparison ends the loop in which selecting a node focuses its button and the focus
  // selects the node.
  if (flow_.GetSelected() != button->GetNode()) flow_.Select(button->GetNode());
  button->SetPushed(true);
  NotifyFrameLater();
}

// ---- Controller notifications ------------------------------------------------

void TLEFlowView::OnNodeAdded(TLEFlowNode* node) {
  AddButton(node);
  // The view draws the connectors itself: the lines of the new node's
  // parent to its children (one more, a longer branch line) are repainted.
  if (TLEFlowNode* parent = node->GetParent()) viewport()->update(ConnectorArea(parent));
}

// Straight lines have no thickness as rectangles, so each is widened by the pen on all sides; a
// node without children gives an empty area.
QRect TLEFlowView::ConnectorArea(const TLEFlowNode* node) const {
  QRect area;
  const int pen = TLE_FLOW_LINE_WIDTH;
  for (const TLEFlowLine& line :
       node->GetConnectors(horizontalScrollBar()->value(), verticalScrollBar()->value()))
    area |= QRect(QPoint(std::min(line.x1, line.x2), std::min(line.y1, line.y2)),
                  QPoint(std::max(line.x1, line.x2), std::max(line.y1, line.y2)))
                .adjusted(-pen, -pen, pen, pen);
  return area;
}

void TLEFlowView::OnNodeRemoved(TLEFlowNode* node) {
  auto it = buttons_.find(node);
  if (it == buttons_.end()) return;
  TLEItemButton* button = it->second;
  // Taken out of the map first, so that no later lookup returns a button that is about to go.
  buttons_.erase(it);
  // The button may be inside one of its own event handlers.
  button->hide();
  button->removeEventFilter(this);
  button->deleteLater();
}

void TLEFlowView::OnLayoutChanged() { PlaceAllButtons(); }

void TLEFlowView::OnScrollSizeChanged() { UpdateScrollSizes(); }

void TLEFlowView::OnSelectionChanged(TLEFlowNode* node) {
  for (auto& [n, button] : buttons_) button->SetPushed(n == node);
  if (TLEItemButton* button = GetButton(node); button && !button->hasFocus())
    button->setFocus(Qt::OtherFocusReason);
}

void TLEFlowView::OnShowNode(TLEFlowNode* node) {
  int x = 0, y = 0;
  node->GetPosition(x, y);
  const QRect visible(horizontalScrollBar()->value(), verticalScrollBar()->value(),
                      viewport()->width(), viewport()->height());
  // Only the button's top left corner is tested, and scrolling puts that corner at the viewport's
  // origin as far as the range allows.
  if (!visible.contains(x, y)) {
    horizontalScrollBar()->setValue(x);
    verticalScrollBar()->setValue(y);
  }
}

// ---- Qt ----------------------------------------------------------------------

void TLEFlowView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  const int sx = horizontalScrollBar()->value();
  const int sy = verticalScrollBar()->value();
  const QRect client = viewport()->rect();
  // Background and grid in one fill: a tile of one grid cell, anchored to
  // the document origin so that the grid scrolls with the content.
  static const QPixmap tile = [] {
    QPixmap cell(kGrid, kGrid);
    cell.fill(kBackground);
    QPainter p(&cell);
    p.setPen(QPen(Qt::white, 1));
    p.drawLine(0, 0, kGrid - 1, 0);
    p.drawLine(0, 0, 0, kGrid - 1);
    return cell;
  }();
  // Scrolled by 30, the tiles start at -30, so grid lines stand at 14, 36 and so on.
  painter.setBrushOrigin(client.left() - sx, client.top() - sy);
  painter.fillRect(client, QBrush(tile));
  painter.setPen(QPen(kConnector, TLE_FLOW_LINE_WIDTH, Qt::SolidLine, Qt::FlatCap));
  for (TLEFlowNode* node : flow_.GetNodes())
    for (const TLEFlowLine& line : node->GetConnectors(sx, sy))
      painter.drawLine(line.x1, line.y1, line.x2, line.y2);
}

void TLEFlowView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollSizes();
}

// The base class is not called: the buttons are placed one by one at their new offsets and the
// viewport repainted.
void TLEFlowView::scrollContentsBy(int, int) { PlaceAllButtons(); }

void TLEFlowView::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  if (TLEItemButton* button = GetSelectedButton()) button->setFocus(Qt::OtherFocusReason);
}

bool TLEFlowView::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && dynamic_cast<TLEItemButton*>(watched)) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Tab walks the flow in tab order and is consumed here; Ctrl+Tab is let through for the
    // frame's shortcut, and without a next node Qt moves the focus as usual.
    if (key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ControlModifier)) {
      TLEFlowNode* next = flow_.NextInTabOrder([](TLEFlowNode* n) { return ButtonEnabled(n); });
      if (next) {
        flow_.Select(next);
        if (frame_) frame_->UpdateSelectionDisplay();
        return true;
      }
    }
  }
  return QAbstractScrollArea::eventFilter(watched, event);
}

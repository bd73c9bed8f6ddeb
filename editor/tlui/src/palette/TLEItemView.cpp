/*
 * Shows a scrollable palette of seven service entries and lets the user drag one onto a flow view.
 * The bar paints the entries and passes mouse events to TLEItemView, which runs the drag: a press
 * starts it, moves carry the picture and set the cursor, and a release ends it and inserts the
 * entry's kind into the view below. The pager only places the bar and shifts it when the window is
 * too low. An entry's index is the same in the bar, in entries_ and in kRows.
 */
#include "TLEItemView.h"

#include "TLEFlowView.h"
#include "TLEItemButton.h"
#include "TLESession.h"
#include "flowview/TLEFlowPictures.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

namespace {

struct PaletteRow {
  int kind;
  unsigned icon;
  unsigned caption;
};
constexpr PaletteRow kRows[7] = {{1, 4005, 2100}, {2, 4006, 2101}, {9, 4010, 2105}, {7, 4011, 2106},
                                 {8, 4009, 2104}, {5, 4007, 2102}, {6, 4008, 2103}};

// The flow view a drop at GLOBAL lands on: the view itself, its viewport or
// one of its buttons; null elsewhere.
TLEFlowView* FlowViewAt(const QPoint& global) { return TLEFlowView::ViewAtGlobal(global); }

}  // namespace

// Repeats the kinds of kRows in the same order, so the two have to be changed together.
const int TLEItemView::kKinds[7] = {1, 2, 9, 7, 8, 5, 6};

// ---- TLEOutlookBar -----------------------------------------------------------

TLEOutlookBar::TLEOutlookBar(TLEItemView* owner, QWidget* parent)
    : QWidget(parent), owner_(owner) {
  setMouseTracking(true);
  setFocusPolicy(Qt::TabFocus);
  QFont font = QApplication::font("QMessageBox");
  font.setPointSizeF(8.5);
  setFont(font);
}

// Keeps the pointer and copies nothing, so the array must outlive its use by the bar. Each entry
// is marked disabled explicitly, because IsEnabled takes an index without a mark as enabled.
void TLEOutlookBar::SetEntries(const TLEPaletteEntry* entries, int count) {
  entries_ = entries;
  count_ = count;
  for (int i = 0; i < count; ++i) enabled_[i] = false;
  update();
}

void TLEOutlookBar::SetEnabled(int index, bool enabled) {
  enabled_[index] = enabled;
  update();
}

bool TLEOutlookBar::IsEnabled(int index) const {
  auto it = enabled_.find(index);
  return it == enabled_.end() || it->second;
}

int TLEOutlookBar::EntryAt(const QPoint& point) const {
  // A negative y is refused before the division, which rounds towards 0 and would otherwise place
  // a point just above the bar in entry 0.
  if (point.x() < 0 || point.x() >= width() || point.y() < 0) return -1;
  const int index = point.y() / kItemHeight;
  return index < count_ ? index : -1;
}

void TLEOutlookBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QPalette& colours = palette();
  painter.fillRect(rect(), colours.color(QPalette::Dark));
  const int w = width();
  for (int i = 0; i < count_; ++i) {
    const QRect r(0, i * kItemHeight, w, kItemHeight);
    const bool enabled = IsEnabled(i);
    // A pressed entry is drawn 2 pixels further right and down, so icon, caption and frame move
    // together.
    const int shift = (pressed_ && i == current_) ? 2 : 0;
    const QRect a = r.adjusted(8, 5, -8, -5);
    const QRect caption(a.left() + shift, a.top() + 45 + shift, a.width(), a.height() - 45 + 30);
    const QPoint icon_at((w - 32) / 2 + shift, r.top() + 15 + shift);
    if (i == current_ && enabled && hover_) {
      const QRect frame(w / 2 - 17 + shift, r.top() + 13 + shift, 37,
                        r.bottom() - 21 - (r.top() + 13));
      const QColor light = colours.color(QPalette::Button);
      const QColor dark = colours.color(QPalette::Shadow);
      // Light at the top left and dark at the bottom right looks raised; swapping them while
      // pressed makes the frame look sunken.
      const QColor& top_left = pressed_ ? dark : light;
      const QColor& bottom_right = pressed_ ? light : dark;
      painter.setPen(top_left);
      painter.drawLine(frame.topLeft(), frame.topRight());
      painter.drawLine(frame.topLeft(), frame.bottomLeft());
      painter.setPen(bottom_right);
      painter.drawLine(frame.bottomLeft(), frame.bottomRight());
      painter.drawLine(frame.topRight(), frame.bottomRight());
    }
    const QIcon& icon = entries_[i].icon;
    painter.drawPixmap(icon_at, icon.pixmap(32, 32, enabled ? QIcon::Normal : QIcon::Disabled));
    painter.setPen(colours.color(QPalette::Base));
    painter.drawText(caption, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                     entries_[i].caption);
  }
}

void TLEOutlookBar::mouseMoveEvent(QMouseEvent* event) {
  hover_ = true;
  const int index = EntryAt(event->position().toPoint());
  // The selection follows the mouse while no button is held.
  if (!pressed_ && index >= 0 && index != current_) current_ = index;
  update();
  // Reported for each move; the owner ignores it unless a drag is running.
  owner_->OnBarMoved(event->globalPosition().toPoint());
}

void TLEOutlookBar::leaveEvent(QEvent*) {
  hover_ = false;
  // While the button is held the current entry is kept, so it stays drawn as pressed when the
  // pointer leaves the bar.
  if (!pressed_) current_ = -1;
  update();
}

void TLEOutlookBar::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const int index = EntryAt(event->position().toPoint());
  if (index >= 0) current_ = index;
  // Remembered for the release, which usually happens over another widget and must still name the
  // entry where the drag began.
  pressed_index_ = current_;
  pressed_ = true;
  update();
  owner_->OnBarPressed(event->globalPosition().toPoint());
}

void TLEOutlookBar::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  pressed_ = false;
  update();
  owner_->OnBarReleased(pressed_index_, event->globalPosition().toPoint());
}

// ---- TLEPagerCtrl ------------------------------------------------------------

TLEPagerCtrl::TLEPagerCtrl(QWidget* parent)
    : QWidget(parent), up_(new QToolButton(this)), down_(new QToolButton(this)) {
  up_->setArrowType(Qt::UpArrow);
  down_->setArrowType(Qt::DownArrow);
  up_->setAutoRepeat(true);
  down_->setAutoRepeat(true);
  connect(up_, &QToolButton::clicked, this, [this] { ScrollBy(-TLEOutlookBar::kItemHeight / 2); });
  connect(down_, &QToolButton::clicked, this, [this] { ScrollBy(TLEOutlookBar::kItemHeight / 2); });
}

void TLEPagerCtrl::SetChild(QWidget* child) {
  child_ = child;
  child_->lower();
  Layout();
}

bool TLEPagerCtrl::HasScrollButtons() const { return height() < kBarHeight; }

// May push the offset out of range; Layout brings it back within its limits.
void TLEPagerCtrl::ScrollBy(int dy) {
  offset_ += dy;
  Layout();
}

void TLEPagerCtrl::resizeEvent(QResizeEvent*) { Layout(); }

// Shows the buttons only when the full bar does not fit, and otherwise puts the offset back to 0.
// The bar keeps its full height and is moved up by the offset.
void TLEPagerCtrl::Layout() {
  const bool buttons = HasScrollButtons();
  up_->setVisible(buttons);
  down_->setVisible(buttons);
  if (!buttons) offset_ = 0;
  const int room = buttons ? height() - 2 * kButtonSize : height();
  // The greatest offset is the part of the bar that does not fit between the buttons, so scrolling
  // stops when its end is in view.
  offset_ = std::clamp(offset_, 0, std::max(0, kBarHeight - room));
  up_->setGeometry(0, 0, width(), kButtonSize);
  down_->setGeometry(0, height() - kButtonSize, width(), kButtonSize);
  // The shifted bar reaches under the buttons, so they have to lie above it to stay visible and
  // clickable.
  up_->raise();
  down_->raise();
  if (child_) child_->setGeometry(0, (buttons ? kButtonSize : 0) - offset_, width(), kBarHeight);
}

// ---- TLEItemView -------------------------------------------------------------

TLEItemView::TLEItemView(QWidget* parent)
    : QWidget(parent), pager_(new TLEPagerCtrl(this)), bar_(new TLEOutlookBar(this, pager_)) {
  for (int i = 0; i < 7; ++i) {
    entries_[i].kind = kRows[i].kind;
    entries_[i].icon = QIcon(TLELoadServiceIcon(kRows[i].icon));
    entries_[i].caption = QString::fromStdString(TLELoadString(kRows[i].caption));
  }
  pager_->SetChild(bar_);
  bar_->SetEntries(entries_, 7);  // all disabled until the frame enables them
}

// Destruction during a drag would otherwise leave the application-wide override cursor in force.
// The bar still exists here, since child widgets are deleted later by the QWidget destructor.
TLEItemView::~TLEItemView() {
  if (dragging_) {
    bar_->releaseMouse();
    QApplication::restoreOverrideCursor();
  }
}

void TLEItemView::resizeEvent(QResizeEvent*) { pager_->setGeometry(rect()); }

void TLEItemView::EnableEntry(int kind, bool enabled) {
  for (int i = 0; i < 7; ++i)
    if (entries_[i].kind == kind) bar_->SetEnabled(i, enabled);
}

bool TLEItemView::IsEntryEnabled(int kind) const {
  for (int i = 0; i < 7; ++i)
    if (entries_[i].kind == kind) return bar_->IsEnabled(i);
  return false;
}

// Starts a drag only for an enabled entry; without one, dragging_ stays false and the later move
// and release calls return at once.
void TLEItemView::OnBarPressed(const QPoint& global) {
  const int index = bar_->GetCurrent();
  if (index < 0 || !bar_->IsEnabled(index)) return;
  drag_image_ = std::make_unique<QLabel>(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
  // The picture lies right under the pointer and must not take mouse events itself.
  drag_image_->setAttribute(Qt::WA_TransparentForMouseEvents);
  drag_image_->setPixmap(entries_[index].icon.pixmap(32, 32));
  drag_image_->resize(32, 32);
  drag_image_->move(global - QPoint(16, 16));
  drag_image_->show();
  // The grab keeps moves and the release coming to the bar while the pointer is over other
  // widgets.
  bar_->grabMouse();
  QApplication::setOverrideCursor(Qt::ArrowCursor);
  dragging_ = true;
}

void TLEItemView::OnBarMoved(const QPoint& global) {
  if (!dragging_) return;
  drag_image_->move(global - QPoint(16, 16));
  const bool allowed =
      FlowViewAt(global) || bar_->rect().contains(bar_->mapFromGlobal(global));
  // Changes the cursor set at the press rather than stacking another, so the single restore at the
  // release is enough.
  QApplication::changeOverrideCursor(allowed ? Qt::ArrowCursor : Qt::ForbiddenCursor);
}

void TLEItemView::OnBarReleased(int index, const QPoint& global) {
  if (!dragging_) return;
  bar_->releaseMouse();
  QApplication::restoreOverrideCursor();
  TLEFlowView* view = FlowViewAt(global);
  drag_image_.reset();
  dragging_ = false;
  // The insertion comes last, when the grab, cursor, picture and dragging_ are already cleared, so
  // it runs with no drag in progress.
  if (view && index >= 0 && index < 7) view->InsertFromPalette(entries_[index].kind);
}

/*
 * Draws one flow node as a push button and turns mouse, key and menu input on it into calls to the
 * view. A plain left press takes the focus, and gaining focus is what selects the node; for
 * draggable kinds the press also arms a drag that runs through the move and release handlers with
 * a floating icon, a grabbed mouse and an override cursor. Pictures come from the resource chain
 * through a shared cache. A drop or a menu command may remove the button, so neither touches it
 * afterwards.
 */
#include "TLEItemButton.h"

#include "TLEFlowNode.h"
#include "TLEFlowPictures.h"
#include "TLEFlowView.h"
#include "TLESession.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPixmapCache>
#include <QMouseEvent>
#include <QPainter>
#include <fd/resource.h>

namespace {

struct KindPictures {
  unsigned normal, selected, disabled;
};

// Kind 10 breaks the row order of the others, whose disabled, normal and selected numbers run
// upwards, so these IDs cannot be computed from one another.
KindPictures PicturesOf(int kind) {
  switch (kind) {
    case 0: return {4045, 4046, 4044};
    case 1: return {4033, 4034, 4032};
    case 2: case 3: case 4: return {4048, 4049, 4047};
    case 5: return {4054, 4055, 4053};
    case 6: return {4057, 4058, 4056};
    case 7: return {4060, 4061, 4059};
    case 8: return {4051, 4052, 4050};
    case 9: return {4063, 4064, 4062};
    case 10: return {4067, 4065, 4066};
    default: return {0, 0, 0};
  }
}

// Each picture is decoded once: every button of a flow shows the same few.
QPixmap LoadPicture(fd::resource::Picture kind, unsigned id) {
  // The resource type is part of the key because a bitmap and an icon may share a number.
  const QString key = QStringLiteral("tle-flow-%1-%2").arg(static_cast<unsigned>(kind)).arg(id);
  QPixmap pixmap;
  if (QPixmapCache::find(key, &pixmap)) return pixmap;
  std::string bytes;
  if (id != 0 && fd::resource::chain_load_picture(kind, id, bytes)) {
    pixmap.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<uint>(bytes.size()));
    // A failed load is not cached and is tried again next time.
    if (!pixmap.isNull()) QPixmapCache::insert(key, pixmap);
  }
  return pixmap;
}

// The entries of the context menu and the operation that enables each.
struct MenuEntry {
  unsigned command;
  int op;
};
constexpr MenuEntry kMenu[] = {{32815, 3}, {32816, 5}, {32817, 4}, {32818, 6},
                               {32823, 0}, {32820, 1}, {32821, 7}};

TLEItemButton::PanelOpener& Opener() {
  static TLEItemButton::PanelOpener opener;
  return opener;
}

}  // namespace

QPixmap TLELoadFlowBitmap(unsigned id) { return LoadPicture(fd::resource::Picture::kBitmap, id); }
QPixmap TLELoadServiceIcon(unsigned id) { return LoadPicture(fd::resource::Picture::kIcon, id); }

unsigned TLEDragIconOfKind(int kind) {
  switch (kind) {
    case 1: return 4005;
    case 2: return 4006;
    case 5: return 4007;
    case 6: return 4008;
    case 7: return 4011;
    case 8: return 4009;
    case 9: return 4010;
    default: return 0;
  }
}

void TLEItemButton::SetPanelOpener(PanelOpener opener) { Opener() = std::move(opener); }

TLEItemButton::TLEItemButton(TLEFlowView* view, TLEFlowNode* node)
    : QAbstractButton(view->viewport()), view_(view), node_(node) {
  // Clicks select through the press handler, which ignores modified clicks.
  setFocusPolicy(Qt::TabFocus);
  // paintEvent fills the whole rectangle itself, so Qt need not clear it first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  resize(TLE_FLOW_BUTTON, TLE_FLOW_BUTTON);
  LoadPictures();
  setToolTip(GetToolTipText());
}

// A button destroyed in mid-drag must still give back the mouse and the override cursor.
TLEItemButton::~TLEItemButton() { EndDrag(); }

int TLEItemButton::GetKind() const { return node_->GetKind(); }

void TLEItemButton::LoadPictures() {
  const KindPictures p = PicturesOf(GetKind());
  // A service that may not be edited shows its disabled picture.
  normal_ = TLELoadFlowBitmap(node_->IsEditable() ? p.normal : p.disabled);
  selected_ = TLELoadFlowBitmap(p.selected);
  disabled_ = TLELoadFlowBitmap(p.disabled);
  update();
}

QString TLEItemButton::GetToolTipText() const {
  std::string name;
  TLELoadServiceTypeName(GetKind(), name);
  return QString::fromStdString(name);
}

void TLEItemButton::SetPushed(bool pushed) {
  if (pushed_ == pushed) return;
  pushed_ = pushed;
  update();
}

void TLEItemButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Disabled wins over pushed, and pushed over normal.
  const QPixmap& picture = !isEnabled() ? disabled_ : pushed_ ? selected_ : normal_;
  painter.fillRect(rect(), palette().button());
  if (!picture.isNull()) painter.drawPixmap(1, 1, width() - 2, height() - 2, picture);
  painter.setPen(Qt::black);
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  if (pushed_ && hasFocus()) {
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.drawRect(rect().adjusted(3, 3, -4, -4));
  }
}

void TLEItemButton::focusInEvent(QFocusEvent* event) {
  QAbstractButton::focusInEvent(event);
  view_->OnButtonFocus(this);
}

void TLEItemButton::mousePressEvent(QMouseEvent* event) {
  // Only a plain left click selects or starts a drag.
  if (event->button() != Qt::LeftButton || event->buttons() != Qt::LeftButton ||
      event->modifiers() != Qt::NoModifier) {
    event->accept();
    return;
  }
  // Only services of kind 5 to 10 arm a drag; kind 10 has no drag icon, so mouseMoveEvent never
  // starts one for it.
  drag_allowed_ = GetKind() >= 5 && GetKind() <= 10;
  if (drag_allowed_) setToolTip(QString());
  setFocus(Qt::MouseFocusReason);
  QAbstractButton::mousePressEvent(event);
}

TLEItemButton* TLEItemButton::ButtonAt(const QPoint& global) const {
  TLEItemButton* button = view_->ButtonAtGlobal(global);
  // The button itself is no target, so letting go over it drops nothing.
  return button != this ? button : nullptr;
}

void TLEItemButton::mouseMoveEvent(QMouseEvent* event) {
  if (!drag_allowed_) return;
  const QPoint global = event->globalPosition().toPoint();
  if (!dragging_) {
    const unsigned icon = TLEDragIconOfKind(GetKind());
    if (icon == 0) return;  // no picture to drag: no drag
    drag_image_ = std::make_unique<QLabel>(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
    // The icon lies under the pointer and must not take the mouse events meant for the drag.
    drag_image_->setAttribute(Qt::WA_TransparentForMouseEvents);
    drag_image_->setPixmap(TLELoadServiceIcon(icon).scaled(32, 32));
    drag_image_->resize(32, 32);
    drag_image_->show();
    grabMouse();
    QApplication::setOverrideCursor(Qt::ForbiddenCursor);
    dragging_ = true;
  }
  drag_image_->move(global - QPoint(16, 16));
  // Changes the one cursor pushed at the start instead of stacking another, so the single restore
  // in EndDrag is enough.
  QApplication::changeOverrideCursor(ButtonAt(global) ? Qt::ArrowCursor : Qt::ForbiddenCursor);
  QAbstractButton::mouseMoveEvent(event);
}

void TLEItemButton::EndDrag() {
  if (!dragging_) return;
  releaseMouse();
  QApplication::restoreOverrideCursor();
  drag_image_.reset();
  dragging_ = false;
}

void TLEItemButton::mouseReleaseEvent(QMouseEvent* event) {
  if (drag_allowed_) {
    const bool was_dragging = dragging_;
    TLEItemButton* target = was_dragging ? ButtonAt(event->globalPosition().toPoint()) : nullptr;
    EndDrag();
    drag_allowed_ = false;
    setToolTip(GetToolTipText());
    if (target) {
      // The base release handler is skipped on this path, so the pressed state is cleared by hand.
      setDown(false);
      view_->DropNode(this, target);  // may rebuild the buttons
      return;
    }
  }
  setToolTip(GetToolTipText());
  QAbstractButton::mouseReleaseEvent(event);
}

void TLEItemButton::OpenPanelSettings() {
  if (GetKind() != 0 || TLEIsReadOnly() || !Opener()) return;
  // A true result counts as a change: the document is marked modified and the frame's display
  // refreshed.
  if (Opener()(this)) {
    TLESetModified(true);
    view_->OnButtonFocus(this);
  }
}

void TLEItemButton::mouseDoubleClickEvent(QMouseEvent* event) {
  // Other kinds swallow the double click without reaching the base class.
  if (GetKind() != 0) return;
  OpenPanelSettings();
  QAbstractButton::mouseDoubleClickEvent(event);
}

void TLEItemButton::keyPressEvent(QKeyEvent* event) {
  if (GetKind() == 0 && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter))
    OpenPanelSettings();
  QAbstractButton::keyPressEvent(event);
}

std::unique_ptr<QMenu> TLEItemButton::BuildContextMenu() {
  // A right press does not select, so the menu exists only for a button that was already selected,
  // editable and not the start; otherwise null.
  if (!pushed_ || GetKind() == 0 || !node_->IsEditable()) return nullptr;
  auto menu = std::make_unique<QMenu>();
  for (const MenuEntry& entry : kMenu) {
    QAction* action = menu->addAction(QString::fromStdString(TLELoadString(entry.command)));
    action->setData(entry.command);
    bool enabled = node_->IsAvailableSelf(entry.op);
    // Paste also needs something to paste, which the node's own rules do not know.
    if (entry.command == 32817) enabled = enabled && view_->GetController().CanPaste();
    action->setEnabled(enabled);
    // The lambda holds copies and not the button, which may be gone when the queued call runs; the
    // view is its context and receiver.
    const unsigned command = entry.command;
    TLEFlowView* view = view_;
    // Queued: the command may remove this button while its menu is open.
    connect(action, &QAction::triggered, view, [view, command] { view->RunCommand(command); },
            Qt::QueuedConnection);
  }
  return menu;
}

void TLEItemButton::contextMenuEvent(QContextMenuEvent* event) {
  std::unique_ptr<QMenu> menu = BuildContextMenu();
  if (!menu) return;
  // From the keyboard the menu opens at the button's centre.
  const QPoint at = rect().contains(event->pos()) ? event->globalPos()
                                                  : mapToGlobal(rect().center());
  menu->exec(at);
}

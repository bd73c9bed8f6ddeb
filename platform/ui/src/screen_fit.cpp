#include "fd/screen_fit.h"

#include <QApplication>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <vector>

namespace fd::ui {

namespace {

constexpr char kScrollName[] = "fdScreenFitScrollArea";
constexpr char kContentsName[] = "fdScreenFitContents";
constexpr char kAsked[] = "fdScreenFitAsked";
constexpr char kFitted[] = "fdScreenFitFitted";
// The shown windows whose frame was not known yet when they were fitted.
std::vector<QPointer<QWidget>>& FramePending() {
  static std::vector<QPointer<QWidget>> windows;
  return windows;
}

bool IsFitted(const QWidget* w) {
  if (!w || !w->isWindow()) return false;
  const Qt::WindowType type = w->windowType();
  return type == Qt::Window || type == Qt::Dialog || type == Qt::Sheet || type == Qt::Tool;
}

QMargins MarginsOf(const QWidget* w) {
  QWindow* handle = w ? w->windowHandle() : nullptr;
  return handle && w->isVisible() ? handle->frameMargins() : QMargins();
}

// The frame the window system draws around WINDOW: its own when it is
// known, else that of another shown window of the program (the same window
// manager draws them alike), else none.
QMargins FrameOf(QWidget* window, bool* known) {
  *known = true;
  QMargins margins = MarginsOf(window);
  if (!margins.isNull()) return margins;
  *known = false;
  QWidget* parent = window->parentWidget() ? window->parentWidget()->window() : nullptr;
  for (QWidget* other : {parent, QApplication::activeWindow()}) {
    margins = other && other != window ? MarginsOf(other) : QMargins();
    if (!margins.isNull()) return margins;
  }
  for (QWidget* other : QApplication::topLevelWidgets()) {
    margins = other != window && IsFitted(other) ? MarginsOf(other) : QMargins();
    if (!margins.isNull()) return margins;
  }
  return {};
}

QScreen* ScreenOf(QWidget* window) {
  QScreen* screen = window->isVisible() ? window->screen() : nullptr;
  if (!screen) screen = QGuiApplication::screenAt(window->geometry().center());
  if (!screen && window->parentWidget()) screen = window->parentWidget()->screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  return screen;
}

// The size below which WINDOW's contents cannot be laid out.
QSize NeededSize(QWidget* window) {
  QSize needed = window->minimumSize();
  if (QLayout* layout = window->layout()) {
    if (layout->sizeConstraint() != QLayout::SetNoConstraint)
      needed = needed.expandedTo(layout->totalMinimumSize());
  } else {
    // Controls at positions of their own: the window must hold them all.
    const QRect children = window->childrenRect();
    if (children.isValid()) needed = needed.expandedTo(QSize(children.right() + 1, children.bottom() + 1));
  }
  return needed;
}

bool ExplicitlyHidden(const QWidget* w) {
  return w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide);
}

// Moves WINDOW's contents (its layout and the children it places itself)
// into a scroll area that fills the window.
void WrapInScrollArea(QWidget* window, const QSize& needed, const QSize& room) {
  const bool shown = window->isVisible();
  auto* contents = new QWidget;
  contents->setObjectName(kContentsName);
  const QList<QWidget*> children = window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  if (QLayout* layout = window->layout()) contents->setLayout(layout);  // takes the layout's widgets along
  for (QWidget* child : children) {
    if (child->parentWidget() != window || child->isWindow()) continue;
    const bool hidden = ExplicitlyHidden(child);
    const QRect where = child->geometry();
    child->setParent(contents);
    child->setGeometry(where);
    if (hidden)
      child->hide();
    else if (shown)
      child->show();
  }
  contents->setMinimumSize(needed);

  auto* scroll = new QScrollArea(window);
  scroll->setObjectName(kScrollName);
  scroll->setFrameShape(QFrame::NoFrame);
  // The scroll area is no stop of the Tab chain; Tab scrolls the focused
  // control into view (QScrollArea::focusNextPrevChild).
  scroll->setFocusPolicy(Qt::NoFocus);
  scroll->setWidgetResizable(true);
  scroll->setWidget(contents);
  auto* outer = new QVBoxLayout(window);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(scroll);
  // The window itself may now be as small as the screen holds.
  window->setMinimumSize(QSize(200, 150).boundedTo(room));
  if (shown) scroll->show();
}

// ACTUAL fitted into AREA less the frame MARGINS.
QRect Fitted(QRect actual, const QRect& area, const QMargins& margins) {
  const QRect room = area.marginsRemoved(margins);
  if (room.isEmpty()) return actual;
  actual.setSize(actual.size().boundedTo(room.size()));
  if (actual.right() > room.right()) actual.moveRight(room.right());
  if (actual.bottom() > room.bottom()) actual.moveBottom(room.bottom());
  if (actual.left() < room.left()) actual.moveLeft(room.left());
  if (actual.top() < room.top()) actual.moveTop(room.top());
  return actual;
}

class ScreenFitter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Show: {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && IsFitted(widget)) fit_to_screen(widget);
        break;
      }
      case QEvent::Expose:
      case QEvent::Move:
      case QEvent::Resize: {
        // The window system told the frame of a window shown before its
        // frame was known (its window is exposed, or moved, once the frame
        // is around it): fitted once more with it.  Only the windows
        // waiting for it are looked at.
        auto& pending = FramePending();
        if (pending.empty()) break;
        for (std::size_t i = 0; i < pending.size(); ++i) {
          QPointer<QWidget> widget = pending[i];
          if (!widget) {
            pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i--));
            continue;
          }
          if (watched != widget && watched != widget->windowHandle()) continue;
          if (!widget->isVisible() || MarginsOf(widget).isNull()) break;
          pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i));
          fit_to_screen(widget);
          break;
        }
        break;
      }
      default:
        break;
    }
    return false;
  }
};

QPointer<ScreenFitter>& fitter() {
  static QPointer<ScreenFitter> instance;
  return instance;
}

}  // namespace

void fit_windows_to_screen() {
  if (fitter() || !qApp) return;
  fitter() = new ScreenFitter(qApp);
  qApp->installEventFilter(fitter());
}

bool fit_to_screen(QWidget* window) {
  if (!window || !window->isWindow()) return false;
  QScreen* screen = ScreenOf(window);
  if (!screen) return false;
  bool frame_known = false;
  const QMargins margins = FrameOf(window, &frame_known);
  const QRect area = screen->availableGeometry();
  const QSize room = area.marginsRemoved(margins).size();
  if (room.isEmpty()) return false;
  bool changed = false;

  const QSize needed = NeededSize(window);
  if (!screen_fit_scroll_area(window) && (needed.width() > room.width() || needed.height() > room.height())) {
    WrapInScrollArea(window, needed, room);
    // Room for the scroll bar of the direction that scrolls, so that the
    // other one does not scroll only for the bar's sake.
    const int bar = window->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    QSize wanted = needed;
    if (needed.height() > room.height()) wanted.rwidth() += bar;
    if (needed.width() > room.width()) wanted.rheight() += bar;
    window->resize(wanted.boundedTo(room));
    changed = true;
  }

  if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) return changed;
  if (window->isVisible() && !frame_known) {
    auto& pending = FramePending();
    if (std::find(pending.begin(), pending.end(), window) == pending.end()) pending.emplace_back(window);
  }
  const QRect actual = window->geometry();
  const QRect fitted = Fitted(actual, area, margins);
  if (fitted != actual) {
    // The first geometry asked for is kept while the window keeps the one
    // it was fitted to.
    if (!window->property(kAsked).isValid() || window->property(kFitted).toRect() != actual)
      window->setProperty(kAsked, actual);
    window->setProperty(kFitted, fitted);
    window->setGeometry(fitted);
    changed = true;
  }
  return changed;
}

QScrollArea* screen_fit_scroll_area(const QWidget* window) {
  return window ? window->findChild<QScrollArea*>(kScrollName, Qt::FindDirectChildrenOnly) : nullptr;
}

QRect asked_geometry(const QWidget* window) {
  if (!window) return {};
  const QRect normal = window->isMaximized() && window->normalGeometry().isValid() ? window->normalGeometry()
                                                                                   : window->geometry();
  const QVariant asked = window->property(kAsked);
  const QRect fitted = window->property(kFitted).toRect();
  if (!asked.isValid() || normal.size() != fitted.size()) return normal;
  // The user left the size: the size asked for, and the position asked for
  // unless the user moved the window.
  QRect out = asked.toRect();
  if (normal.topLeft() != fitted.topLeft()) out.moveTopLeft(normal.topLeft());
  return out;
}

}  // namespace fd::ui

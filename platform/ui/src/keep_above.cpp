#include "fd/ui.h"
#include "fd/keep_above.h"

#include <QEvent>
#include <QWindow>

namespace fd::ui {

namespace {

bool is_press(QEvent::Type type) {
  return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick || type == QEvent::TouchBegin ||
         type == QEvent::TabletPress;
}

// The window-system window of WIDGET's top-level window, made when it has
// none yet.
QWindow* handle_of(QWidget* widget) {
  QWidget* top = widget->window();
  top->winId();
  return top->windowHandle();
}

// Qt's X11 platform writes a window's transient parent (WM_TRANSIENT_FOR)
// only for windows of the dialog kind: a main window (of the plain window
// kind) becomes a dialog that keeps a main window's title-bar buttons.
// Changing the kind hides the window; the caller shows it again.  Never
// for a modal window on show: hiding it would end its loop.
void make_dialog_kind(QWidget* top) {
  if (top->windowType() != Qt::Window || (top->isVisible() && top->isModal())) return;
  const Qt::WindowFlags hints = Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                                Qt::WindowCloseButtonHint;
  top->setWindowFlags((top->windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog | hints);
}

// Sets PARENT's window as the transient parent of TOP's; false when it is
// that already or when PARENT is (through its transient parents) kept
// above TOP.
bool set_transient_parent(QWidget* top, QWidget* parent, QPointer<QWindow>* previous) {
  QWindow* handle = handle_of(top);
  QWindow* parent_handle = handle_of(parent);
  if (!handle || !parent_handle || handle->transientParent() == parent_handle) return false;
  for (QWindow* w = parent_handle; w; w = w->transientParent())
    if (w == handle) return false;
  if (previous) *previous = handle->transientParent();
  handle->setTransientParent(parent_handle);
  return true;
}

}  // namespace

bool make_transient_for(QWidget* window, QWidget* over, QPointer<QWindow>* previous) {
  if (!window || !over) return false;
  QWidget* top = window->window();
  if (over->window() == top) return false;
  const bool was_visible = top->isVisible();
  make_dialog_kind(top);
  const bool made = set_transient_parent(top, over->window(), previous);
  // The window system reads the transient parent when the window is mapped
  // (and a change of kind has hidden it).
  if (was_visible && (made || !top->isVisible()) && !top->isModal()) {
    top->hide();
    top->show();
  }
  return made;
}

void bring_forward(QWidget* window) {
  QWidget* top = window ? window->window() : nullptr;
  if (!top || !top->isVisible()) return;
  top->raise();
  top->activateWindow();
}

KeepAboveOwner::KeepAboveOwner(QWidget* window, QWidget* owner) : m_window(window), m_ownerWidget(owner) {
  if (!window || !owner) return;
  m_set = make_transient_for(window, owner, &m_previous);
  m_owner = handle_of(owner);
  // The press reaches the owner's window-system window first, before any
  // of its widgets (which, disabled, would drop it).
  if (m_owner) m_owner->installEventFilter(this);
}

KeepAboveOwner::~KeepAboveOwner() {
  if (m_owner) m_owner->removeEventFilter(this);
  if (m_set && m_window && m_window->window()->windowHandle())
    m_window->window()->windowHandle()->setTransientParent(m_previous);
}

bool KeepAboveOwner::eventFilter(QObject* watched, QEvent* event) {
  if (watched != m_owner || !is_press(event->type())) return false;
  // Only while the owner is disabled (a window the session enabled again
  // takes its clicks) and there is a window to come forward.
  if (!m_ownerWidget || m_ownerWidget->isEnabled() || !m_window || !m_window->isVisible()) return false;
  bring_forward(m_window);
  return true;
}

}  // namespace fd::ui

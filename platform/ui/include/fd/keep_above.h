// Keeping a window above the window it blocks, as a modal dialog is kept:
// the progress runs' windows and the embedded editor over its owner.
#pragma once

#include <fd_ui_export.h>

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace fd::ui {

// To the window system a window without a transient parent is a window of
// the program as a whole: a click on another window of the program (even a
// disabled one) brings that one above it.
//
// Makes the top-level window of WINDOW transient for the top-level window
// of OVER (either may be a child widget), so that the window manager keeps
// it above that window.  A window of the plain kind (a main window) becomes
// a window of the dialog kind with a main window's title-bar buttons: Qt's
// X11 platform writes the transient parent for dialogs only.  The window
// system reads the transient parent when a window is mapped: a window
// shown already (and not modal, whose show would nest a loop) is shown
// anew.  Answers false, the transient parent unchanged, when either is
// missing or both are one window, when the window is transient for that
// window already, or when that window is (through its transient parents)
// transient for it; else answers true and, when PREVIOUS is given, leaves
// the earlier transient parent there.
FD_UI_EXPORT bool make_transient_for(QWidget* window, QWidget* over, QPointer<QWindow>* previous = nullptr);
// Raises the top-level window of WINDOW and makes it the active window;
// nothing when it is missing or hidden.
FD_UI_EXPORT void bring_forward(QWidget* window);

// For a window that disables its OWNER and runs its own loop over it (the
// embedded editor): while this object lives, WINDOW is transient for OWNER's
// top-level window (make_transient_for), and while OWNER is disabled a mouse
// press on that window, which the window system still hands to it and
// activates, is swallowed and raises and activates WINDOW instead.  On
// destruction WINDOW gets back the transient parent it had.
class FD_UI_EXPORT KeepAboveOwner : public QObject {
 public:
  KeepAboveOwner(QWidget* window, QWidget* owner);
  ~KeepAboveOwner() override;
  KeepAboveOwner(const KeepAboveOwner&) = delete;
  KeepAboveOwner& operator=(const KeepAboveOwner&) = delete;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> m_window;
  QPointer<QWidget> m_ownerWidget;
  QPointer<QWindow> m_owner;
  QPointer<QWindow> m_previous;
  bool m_set = false;
};

}  // namespace fd::ui

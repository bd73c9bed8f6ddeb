// Windows that fit their screen.  A window is made for a size (a dialog's
// minimum, a main window's stored size) that a small screen may not hold:
// its buttons would lie below the screen and the user could not reach them.
//
// Each time a top-level window is shown, the window is fitted into the free
// area of its screen (its frame included):
//  * a window larger than that area is made as large as the area, and a
//    window lying partly outside it is moved inside;
//  * a window whose minimum size exceeds the area gets its contents in a
//    scroll area once (its layout, or its children at their positions, with
//    that minimum), so that it can be made as small as the area and every
//    control is still reached by scrolling, and by Tab, which scrolls the
//    focused control into view.
// What asked for the larger size is not changed: asked_geometry() tells a
// window that saves its size what it was asked to be, so that the stored
// size stays as it was while the user does not change the window.
// Widgets only on the GUI thread.
#pragma once

#include <fd_ui_export.h>

#include <QRect>

class QScrollArea;
class QWidget;

namespace fd::ui {

// Installs the fitting for every top-level window the application shows
// from now on (popups, menus and tool tips excepted).  Once per application;
// later calls do nothing.  Needs the application object.
FD_UI_EXPORT void fit_windows_to_screen();

// Fits WINDOW (a top-level widget) into its screen now, as described above;
// true when it changed the window.  The installed fitting calls it on each
// show; a window may call it itself.
FD_UI_EXPORT bool fit_to_screen(QWidget* window);

// The scroll area fit_to_screen() put WINDOW's contents in; null when none.
FD_UI_EXPORT QScrollArea* screen_fit_scroll_area(const QWidget* window);

// The geometry WINDOW had been given before fit_to_screen() made it smaller
// or moved it, while the window still has the geometry it was fitted to;
// else WINDOW's normal geometry (its geometry when not maximised).
FD_UI_EXPORT QRect asked_geometry(const QWidget* window);

}  // namespace fd::ui

// Acting on a shown window as its user does: a click lands where the user
// would see the control and is carried by the window system's route (the
// window, then whatever the window has at that point), keys go to the
// window's focus widget.  A control the user could not reach is not
// clicked; the answer says why, naming the control.
//
// Every function answers "" when done, else the reason, so that a test
// writes  ASSERT_EQ(fd::test::Click(button), "");  and the driver plug-in
// passes the reason on.  Widgets only on the GUI thread.  A program that
// includes this links fd_user_input (Qt Widgets and Qt Test).
#pragma once

#include <QPoint>
#include <QString>
#include <Qt>

#include <functional>
#include <optional>
#include <string>

class QAbstractItemView;
class QComboBox;
class QModelIndex;
class QTabBar;
class QWidget;

namespace fd::test {

struct ClickAt {
  // The point in the control's own coordinates; its centre when empty.
  std::optional<QPoint> at;
  Qt::MouseButton button = Qt::LeftButton;
  Qt::KeyboardModifiers modifiers = {};
};

// How a failure names CONTROL: its class, object name and text, and the
// title of its window.
std::string Name(const QWidget* control);

// Why the user could not click CONTROL at AT (its own coordinates; its
// centre when empty): "" when they could.  The control must be enabled,
// have a size, its window shown, the point lie inside the window and on a
// screen, and the window's own lookup at that point (QWidget::childAt, the
// lookup a click is delivered by) must find the control or one of its
// children.  isVisible() is not asked: a control laid out 0 pixels high, or
// covered by another, is visible and still out of reach.
std::string Unreachable(const QWidget* control, std::optional<QPoint> at = {});

// Scrolls each scroll area CONTROL lies in so that the control is shown, as
// the user scrolls to it (a dialog's contents in a scroll area that fits
// them to a small screen).  Click() does it first.
void ScrollIntoView(QWidget* control);

// Presses and releases the mouse on CONTROL's window at the control's point
// (QTest::mouseClick on the QWindow, so that a modal window blocks it and an
// open popup takes it as for the user), once Unreachable() found nothing.
// The window is made active first, as a window manager activates the
// window clicked, unless a modal window or a popup is open.
// A click that opens a modal window returns when that window closes.
std::string Click(QWidget* control, const ClickAt& how = {});
std::string DoubleClick(QWidget* control, const ClickAt& how = {});

// A key pressed and released with MODIFIERS, sent to the window of WINDOW
// (any widget of it) as the window system sends it, so that the window's
// focus widget gets it and shortcuts apply.  The window must be shown; it
// is made active as for a click.
std::string Key(QWidget* window, int key, Qt::KeyboardModifiers modifiers = {});
// TEXT typed character by character into the window of WINDOW.
std::string Type(QWidget* window, const QString& text);

// Item views: the row of INDEX clicked in its view's viewport (the view
// scrolled to it first, as the user scrolls), with MODIFIERS (Ctrl adds to
// the selection).  The row's ancestors in a tree are expanded first by a
// click on their branch sign, or by selecting them and pressing Right
// where the tree shows no sign.
std::string ClickRow(QAbstractItemView* view, const QModelIndex& index, Qt::KeyboardModifiers modifiers = {});
// A click on the check box of INDEX's cell.
std::string ClickCheck(QAbstractItemView* view, const QModelIndex& index);
// The tab INDEX of BAR clicked.
std::string ClickTab(QTabBar* bar, int index);
// A combo box's entry INDEX chosen as the user chooses it: a click on the
// box (on its arrow when it is editable) opens its list, a click on the
// entry takes it.
std::string Choose(QComboBox* box, int index);

// Runs ACTION once the next modal window is up (a click or key that opens a
// dialog's exec() returns only when it closes).  A dialog ACTION leaves open
// would hold the test: it is handed to LEFT_OPEN, when given, then rejected.
void WhenModal(std::function<void(QWidget*)> action, std::function<void(QWidget*)> left_open = {});

}  // namespace fd::test

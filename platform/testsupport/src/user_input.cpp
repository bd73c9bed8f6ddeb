/*
 * Sends mouse and key events to widgets through their native windows, so that Qt itself picks the
 * receiver as it does for a real user. The input functions return an empty string on success and
 * otherwise the reason as a sentence, which callers pass up unchanged. Rows, check boxes, tabs and
 * combo box entries are each reduced to a point in a widget and handed to Click, which scrolls,
 * checks the point with Unreachable, activates the window and then sends the event. A dialog run
 * by exec() blocks its caller, so WhenModal has to be set up before that call.
 */
#include "fd/testsupport/user_input.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTimer>
#include <QTest>
#include <QTreeView>
#include <QWindow>

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

namespace fd::test {
namespace {

// The protected members that say where a view and a combo box draw their
// parts, reached through pointers to members (never an object of these).
struct ViewAccess : QAbstractItemView {
  using QAbstractItemView::initViewItemOption;
};
struct DelegateAccess : QStyledItemDelegate {
  using QStyledItemDelegate::initStyleOption;
};
struct ComboAccess : QComboBox {
  using QComboBox::initStyleOption;
};

// Strips the mnemonic markers. A doubled ampersand stands for a real one, so it is parked as \x01
// while the single ones go: "Save && E&xit" becomes "Save \x01 Exit" and then "Save & Exit".
QString Plain(QString text) {
  text.replace(QLatin1String("&&"), QLatin1String("\x01"));
  text.remove(QLatin1Char('&'));
  text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
  return text;
}

std::string Text(const QString& text) { return text.toStdString(); }

// The control's own class: a class without a meta object of its own shows
// in Qt as its nearest Qt base, so the compiler's name is taken.
std::string ClassName(const QWidget* control) {
  int status = 0;
  // Given no buffer, __cxa_demangle allocates the result with malloc, so it is released with free
  // below, after the copy into NAME. On failure it returns null, which free accepts.
  char* demangled = abi::__cxa_demangle(typeid(*control).name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : control->metaObject()->className();
  std::free(demangled);
  return name;
}

std::string Size(const QSize& size) { return std::to_string(size.width()) + "x" + std::to_string(size.height()); }
std::string At(const QPoint& p) { return std::to_string(p.x()) + "," + std::to_string(p.y()); }

// The point of CONTROL a click aims at, in the control's coordinates.
QPoint Aim(const QWidget* control, const std::optional<QPoint>& at) { return at ? *at : control->rect().center(); }

// Makes WINDOW the active window, as the window manager does for the
// window the user clicks or types into (offscreen, nothing activates a
// window again once a dialog over it closed) — unless a modal window or a
// popup stands in the way, which then takes or blocks the input itself.
void Activate(QWidget* window) {
  if (QApplication::activeWindow() == window || QApplication::activePopupWidget()) return;
  if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != window) return;
  window->activateWindow();
  // A window that does not become active still gets the input (offscreen
  // activation is immediate): nothing to report.
  (void)QTest::qWaitForWindowActive(window, 1000);
}

// The order matters: scrolling moves the control, so both the check and the mapped point come
// after it, and the window is activated only once the click is known to be possible.
std::string Press(QWidget* control, const ClickAt& how, bool twice) {
  ScrollIntoView(control);
  if (std::string why = Unreachable(control, how.at); !why.empty()) return why;
  QWidget* window = control->window();
  const QPoint point = control->mapTo(window, Aim(control, how.at));
  // QTest takes the point (0,0) for "the window's centre".
  if (point.isNull()) return Name(control) + ": a click at its window's corner (0,0) cannot be sent";
  Activate(window);
  if (twice)
    QTest::mouseDClick(window->windowHandle(), how.button, how.modifiers, point);
  else
    QTest::mouseClick(window->windowHandle(), how.button, how.modifiers, point);
  return {};
}

// The visible part of RECT in VIEW's viewport, or an empty rectangle.
QRect Shown(QAbstractItemView* view, const QRect& rect) { return rect.intersected(view->viewport()->rect()); }

std::string RowName(const QModelIndex& index) {
  return "row \"" + Text(index.data(Qt::DisplayRole).toString()) + "\"";
}

// Expands ROW of TREE as the user does: a click on its branch sign, or
// where the tree shows none (a top-level row without root decoration), the
// row selected and Right pressed.
std::string Expand(QTreeView* tree, const QModelIndex& row) {
  // Rows outside the viewport have no usable rectangle until they are scrolled in, so this comes
  // before visualRect.
  tree->scrollTo(row);
  const QRect rect = tree->visualRect(row);
  if (Shown(tree, rect).isEmpty()) return Name(tree) + ": " + RowName(row) + " is not shown";
  const bool sign = tree->rootIsDecorated() || row.parent().isValid();
  if (sign) {
    // The branch sign lies in the indentation just outside the row's rectangle, on the side where
    // the text starts. With an indentation of 20 and a row starting at 40, the click goes to x =
    // 30.
    const int x = tree->isRightToLeft() ? rect.right() + tree->indentation() / 2 : rect.left() - tree->indentation() / 2;
    if (std::string why = Click(tree->viewport(), {QPoint(x, rect.center().y())}); !why.empty()) return why;
  }
  // Reached with the row still closed when it has no sign or when the click on the sign did
  // nothing. The row is clicked first because Right acts on the tree's current row. ClickRow opens
  // only a row's ancestors, never the row itself, so the two functions do not call each other
  // without end.
  if (!tree->isExpanded(row)) {
    if (std::string why = ClickRow(tree, row); !why.empty()) return why;
    if (std::string why = Key(tree, Qt::Key_Right); !why.empty()) return why;
  }
  if (!tree->isExpanded(row)) return Name(tree) + ": " + RowName(row) + " does not open";
  return {};
}

}  // namespace

void ScrollIntoView(QWidget* control) {
  if (!control) return;
  // Goes from the innermost scroll area outwards, so nested areas are each scrolled until the
  // control shows.
  for (QWidget* up = control->parentWidget(); up; up = up->parentWidget()) {
    if (up->isWindow()) break;
    auto* area = qobject_cast<QScrollArea*>(up);
    // Only a control within the area's scrolled content can be brought into view; a corner widget
    // or a scroll bar is a child of the area too, but does not move with the content.
    if (area && area->widget() && area->widget()->isAncestorOf(control)) area->ensureWidgetVisible(control);
  }
}

// Builds the name used in the messages: a button with object name "ok" and text "&Save" in a
// window titled "Settings" gives QPushButton "ok" "Save" in "Settings". Null is accepted, so the
// result of focusWidget() can be passed as it is.
std::string Name(const QWidget* control) {
  if (!control) return "(no control)";
  std::string name = ClassName(control);
  if (!control->objectName().isEmpty()) name += " \"" + Text(control->objectName()) + "\"";
  QString text;
  if (auto* b = qobject_cast<const QAbstractButton*>(control)) text = b->text();
  else if (auto* l = qobject_cast<const QLabel*>(control)) text = l->text();
  else if (auto* g = qobject_cast<const QGroupBox*>(control)) text = g->title();
  else if (control->isWindow()) text = control->windowTitle();
  if (!text.isEmpty()) name += " \"" + Text(Plain(text)) + "\"";
  if (!control->isWindow()) name += " in \"" + Text(control->window()->windowTitle()) + "\"";
  return name;
}

// Returns an empty string when a click at AT, or at the centre without AT, would land on the
// control. The checks build on each other: the window handle is tested first because the screen
// position further down is computed from it.
std::string Unreachable(const QWidget* control, std::optional<QPoint> at) {
  if (!control) return "no control";
  QWidget* window = control->window();
  if (!window->isVisible() || !window->windowHandle()) return Name(control) + ": its window is not shown";
  if (!control->isEnabled()) return Name(control) + " is disabled";
  if (control->width() <= 0 || control->height() <= 0)
    return Name(control) + " has no size (" + Size(control->size()) + ")";
  const QPoint local = Aim(control, at);
  // A rectangle ends one short of its size: a control 100 wide covers x from 0 to 99, so the point
  // (100,10) is refused.
  if (!control->rect().contains(local))
    return Name(control) + ": the point " + At(local) + " lies outside it (" + Size(control->size()) + ")";
  // mapTo does not clip, so a control laid out beyond the window's edge yields a point outside the
  // window's rectangle.
  const QPoint point = control->mapTo(window, local);
  if (!window->rect().contains(point))
    return Name(control) + " lies outside its window (at " + At(point) + " of " + Size(window->size()) + ")";
  const QPoint global = window->windowHandle()->mapToGlobal(point);
  if (!QGuiApplication::screenAt(global)) return Name(control) + " lies off the screen (at " + At(global) + ")";
  // childAt gives the deepest visible child there, or null where the window's own surface lies
  // bare. A hidden control is therefore noticed here, as something else is found in its place.
  QWidget* hit = window->childAt(point);
  if (!hit) hit = window;
  // A hit on a descendant counts as the control, such as the line edit inside an editable combo
  // box. A hit on a parent or sibling means the control is covered, clipped or hidden.
  if (hit != control && !control->isAncestorOf(hit))
    return Name(control) + " is not what its window has at " + At(point) + ": " + Name(hit) + " is";
  return {};
}

std::string Click(QWidget* control, const ClickAt& how) { return Press(control, how, false); }

std::string DoubleClick(QWidget* control, const ClickAt& how) { return Press(control, how, true); }

// The key goes to the top window, and Qt hands it to the widget with the focus there. WINDOW may
// thus be any widget inside it, and the caller sets the focus beforehand. An empty result says the
// key was sent, not that anything reacted.
std::string Key(QWidget* window, int key, Qt::KeyboardModifiers modifiers) {
  if (!window) return "no window";
  QWidget* top = window->window();
  if (!top->isVisible() || !top->windowHandle()) return Name(top) + " is not shown";
  Activate(top);
  QTest::keyClick(top->windowHandle(), static_cast<Qt::Key>(key), modifiers);
  return {};
}

std::string Type(QWidget* window, const QString& text) {
  if (!window) return "no window";
  QWidget* top = window->window();
  if (!top->isVisible() || !top->windowHandle()) return Name(top) + " is not shown";
  Activate(top);
  // Each character is a press and release of its own, so whatever reacts to typing sees the text
  // grow step by step.
  for (const QChar c : text) QTest::keyClick(top->windowHandle(), c.toLatin1());
  return {};
}

std::string ClickRow(QAbstractItemView* view, const QModelIndex& index, Qt::KeyboardModifiers modifiers) {
  if (!view || !index.isValid()) return "no row";
  if (auto* tree = qobject_cast<QTreeView*>(view)) {
    QList<QModelIndex> ancestors;
    // Collected outermost first, because a row has no place in the view until its own parent is
    // open: for a row under A and then B, A is expanded before B.
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent()) ancestors.prepend(up);
    for (const QModelIndex& up : ancestors)
      if (!tree->isExpanded(up))
        if (std::string why = Expand(tree, up); !why.empty()) return why;
  }
  view->scrollTo(index);
  // Aims at the middle of the visible part. A row 500 wide in a viewport 200 wide is clicked at x
  // = 99, where the middle of the whole row would be out of sight.
  const QRect rect = Shown(view, view->visualRect(index));
  if (rect.isEmpty()) return Name(view) + ": " + RowName(index) + " is not shown";
  return Click(view->viewport(), {rect.center(), Qt::LeftButton, modifiers});
}

// Unlike ClickRow this opens no ancestors, so in a tree the row's parents have to be expanded
// already.
std::string ClickCheck(QAbstractItemView* view, const QModelIndex& index) {
  if (!view || !index.isValid()) return "no row";
  if (!index.data(Qt::CheckStateRole).isValid()) return Name(view) + ": " + RowName(index) + " has no check box";
  view->scrollTo(index);
  QStyleOptionViewItem option;
  (view->*(&ViewAccess::initViewItemOption))(&option);
  // The style places the check box within this rectangle, and the delegate then adds the text and
  // icon that influence the layout. Both have to be in the option before the style is asked.
  option.rect = view->visualRect(index);
  if (auto* delegate = qobject_cast<QStyledItemDelegate*>(view->itemDelegateForIndex(index)))
    (delegate->*(&DelegateAccess::initStyleOption))(&option, index);
  // Set here as well because a delegate of another kind fills in nothing, and without the flag a
  // style reserves no room for the box.
  option.features |= QStyleOptionViewItem::HasCheckIndicator;
  const QWidget* styled = option.widget ? option.widget : view;
  const QRect box = styled->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, styled);
  // A box partly in view passes here; Click still refuses it when its centre is cut off.
  if (Shown(view, box).isEmpty()) return Name(view) + ": the check box of " + RowName(index) + " is not shown";
  return Click(view->viewport(), {box.center()});
}

std::string ClickTab(QTabBar* bar, int index) {
  if (!bar) return "no tab bar";
  if (index < 0 || index >= bar->count()) return Name(bar) + " has no tab " + std::to_string(index);
  // A tab may run past the bar's end: one covering 180 to 259 in a bar 200 wide is clicked at x =
  // 189, the middle of what shows.
  const QRect rect = bar->tabRect(index).intersected(bar->rect());
  if (rect.isEmpty())
    return Name(bar) + ": its tab \"" + Text(Plain(bar->tabText(index))) + "\" is not shown (" +
           Size(bar->tabRect(index).size()) + " in " + Size(bar->size()) + ")";
  if (!bar->isTabEnabled(index)) return Name(bar) + ": its tab \"" + Text(Plain(bar->tabText(index))) + "\" is disabled";
  return Click(bar, {rect.center()});
}

std::string Choose(QComboBox* box, int index) {
  if (!box) return "no combo box";
  if (index < 0 || index >= box->count()) return Name(box) + " has no entry " + std::to_string(index);
  // An editable box opens its list from its arrow only.
  std::optional<QPoint> at;
  if (box->isEditable()) {
    QStyleOptionComboBox option;
    (box->*(&ComboAccess::initStyleOption))(&option);
    // Where the arrow lies depends on the style and the layout direction, so the style is asked.
    at = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, box).center();
  }
  if (std::string why = Click(box, {at}); !why.empty()) return why;
  QAbstractItemView* list = box->view();
  if (!list->window()->isVisible()) return Name(box) + ": its list did not open";
  // The box may show one column of a table or the children of one node, so the entry's index is
  // built from its model column and root.
  const QModelIndex entry = box->model()->index(index, box->modelColumn(), box->rootModelIndex());
  if (!(entry.flags() & Qt::ItemIsEnabled)) return Name(box) + ": its entry \"" + Text(box->itemText(index)) + "\" is disabled";
  list->scrollTo(entry);
  const QRect rect = Shown(list, list->visualRect(entry));
  if (rect.isEmpty()) return Name(box) + ": its entry \"" + Text(box->itemText(index)) + "\" is not shown";
  // The list is in a popup window of its own. Activate leaves an open popup alone, so the list
  // stays open for this click.
  return Click(list->viewport(), {rect.center()});
}

// Polls every 10 ms, which also works inside the event loop that exec() runs. ACTION is called
// once, for the first modal window seen; there is no time limit on the wait.
void WhenModal(std::function<void(QWidget*)> action, std::function<void(QWidget*)> left_open) {
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, action = std::move(action), left_open = std::move(left_open)] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    // Stopped before ACTION runs, since ACTION may process events and the next tick would call it
    // again. The timer owns this running lambda, so it is deleted later and not here.
    timer->stop();
    timer->deleteLater();
    QPointer<QWidget> guard(modal);
    action(modal);
    // ACTION may have closed or destroyed the dialog, hence the guard. One still open would keep
    // its exec() from returning, so it is reported to LEFT_OPEN and then rejected.
    if (auto* dialog = qobject_cast<QDialog*>(guard.data()); dialog && dialog->isVisible()) {
      if (left_open) left_open(dialog);
      dialog->reject();
    }
  });
  timer->start();
}

}  // namespace fd::test

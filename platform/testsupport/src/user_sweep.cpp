/*
 * Checks whether a window can be used by mouse and by keyboard, and returns what fails as readable
 * sentences. SweepWindow gathers the controls, tests where a click on each would land without
 * clicking, and then walks the focus with real key presses. The focus positions it records can be
 * passed to KeysKeepTheWindow, which tries Return and Escape at each. The two dialog checks press
 * one key and judge which buttons and signals it set off. After a key, Settle lets the effects
 * happen before anything is read, and guarded pointers are used because a key may destroy widgets.
 */
#include "fd/testsupport/user_sweep.h"

#include "fd/testsupport/own_process.h"
#include "fd/testsupport/user_input.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <set>

namespace fd::test {
namespace {

// A part of a control rather than a control: a combo box's or spin box's
// edit, a scroll area's viewport, a tab bar's scroll and close buttons.
bool IsInnerPart(const QWidget* w, const QWidget* window) {
  const QWidget* parent = w->parentWidget();
  if (auto* area = parent ? qobject_cast<const QAbstractScrollArea*>(parent) : nullptr; area && area->viewport() == w)
    return true;
  // Looks at every ancestor below the window, not the parent alone, so a part nested deeper is
  // found too. The walk starts at the parent, so a combo box is not taken for a part of itself.
  for (const QWidget* up = parent; up && up != window; up = up->parentWidget())
    if (qobject_cast<const QComboBox*>(up) || qobject_cast<const QAbstractSpinBox*>(up) ||
        qobject_cast<const QTabBar*>(up))
      return true;
  return false;
}

bool IsControl(const QWidget* w) {
  // Has to come first: a scroll bar is a QAbstractSlider and would pass the test below.
  if (qobject_cast<const QScrollBar*>(w)) return false;
  if (qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QComboBox*>(w) ||
      qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
      qobject_cast<const QAbstractSlider*>(w) || qobject_cast<const QAbstractItemView*>(w) ||
      qobject_cast<const QTabBar*>(w) || qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
      qobject_cast<const QMenuBar*>(w))
    return true;
  // A group box counts only for its check box; a plain one is a frame around other controls.
  if (auto* group = qobject_cast<const QGroupBox*>(w)) return group->isCheckable();
  // Widgets of other classes, such as custom ones, count when they can take the focus at all.
  return w->focusPolicy() != Qt::NoFocus;
}

// The widget that gets the focus for W.
const QWidget* FocusTarget(const QWidget* w) {
  while (w->focusProxy()) w = w->focusProxy();
  return w;
}

// A control counts as reached when the focus was on it, on its focus proxy or on a widget inside
// it. Positions whose widget has since been destroyed are null and are passed over.
bool Reached(const QWidget* control, const std::vector<QPointer<QWidget>>& positions) {
  const QWidget* target = FocusTarget(control);
  for (const QPointer<QWidget>& p : positions)
    if (p && (p == control || p == target || control->isAncestorOf(p))) return true;
  return false;
}

// Handling one event may post others, hence several passes. Deferred deletions are sent explicitly
// because processEvents leaves those posted at the current loop level waiting, and a widget given
// to deleteLater would still look alive.
void Settle() {
  for (int i = 0; i < 3; ++i) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// The click's check on CONTROL; a tab bar by each tab, a menu bar by each title.
std::vector<std::string> ClickChecks(QWidget* control) {
  std::vector<std::string> faults;
  if (auto* bar = qobject_cast<QTabBar*>(control)) {
    for (int i = 0; i < bar->count(); ++i) {
      // Hidden and disabled tabs offer the user nothing to click, so they are no fault.
      if (!bar->isTabVisible(i) || !bar->isTabEnabled(i)) continue;
      const QRect rect = bar->tabRect(i).intersected(bar->rect());
      const std::string tab = "tab \"" + bar->tabText(i).toStdString() + "\" of ";
      if (rect.isEmpty()) faults.push_back(tab + Name(bar) + " is not shown (" +
                                           std::to_string(bar->width()) + "x" + std::to_string(bar->height()) + ")");
      else if (std::string why = Unreachable(bar, rect.center()); !why.empty()) faults.push_back(tab + why);
    }
    return faults;
  }
  if (auto* bar = qobject_cast<QMenuBar*>(control)) {
    for (QAction* title : bar->actions()) {
      if (!title->isVisible() || !title->isEnabled() || title->isSeparator()) continue;
      const QRect rect = bar->actionGeometry(title).intersected(bar->rect());
      const std::string menu = "menu \"" + title->text().toStdString() + "\" of ";
      if (rect.isEmpty()) faults.push_back(menu + Name(bar) + " is not shown");
      else if (std::string why = Unreachable(bar, rect.center()); !why.empty()) faults.push_back(menu + why);
    }
    return faults;
  }
  // The user would scroll to the control first, so lying outside a scroll area's visible part is
  // not a fault in itself.
  ScrollIntoView(control);
  if (std::string why = Unreachable(control); !why.empty()) faults.push_back(why);
  return faults;
}

// Closes what a key opened over WINDOW: popups, then modal windows (by
// Escape, else rejected), naming each in *OPENED.
class Closer {
 public:
  Closer(QWidget* window, std::vector<std::string>* opened) : window_(window), opened_(opened) {
    // A key may open a dialog with exec(), and then the call that sent the key does not return
    // until that dialog closes. The timer still fires in the dialog's own event loop and closes
    // it, so a Closer has to exist before the key is sent.
    QObject::connect(&timer_, &QTimer::timeout, [this] { CloseOne(); });
    timer_.start(10);
  }
  void CloseOne() {
    // A popup lies above any modal window and takes the input, so it goes first. One call closes
    // one thing; what lies beneath is left to the next tick.
    if (QWidget* popup = QApplication::activePopupWidget()) {
      Note(popup);
      popup->close();
      return;
    }
    QWidget* modal = QApplication::activeModalWidget();
    // The window under test may itself be modal and must stay open.
    if (!modal || modal == window_) return;
    Note(modal);
    QPointer<QWidget> guard(modal);
    Key(modal, Qt::Key_Escape);
    QApplication::processEvents();
    // Escape may have closed or even destroyed the window, which the guard shows. One that ignored
    // Escape is closed directly, or its event loop would go on.
    if (guard && guard->isVisible()) {
      if (auto* dialog = qobject_cast<QDialog*>(guard.data())) dialog->reject();
      else guard->close();
    }
  }

 private:
  void Note(QWidget* w) {
    if (opened_) opened_->push_back(Name(w));
  }
  QWidget* window_;
  std::vector<std::string>* opened_;
  QTimer timer_;
};

// Records which buttons of DIALOG are clicked while it lives.
class ButtonWatch {
 public:
  // Connects the buttons that exist now; one added to the dialog later is not watched.
  explicit ButtonWatch(QDialog* dialog) {
    for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
      connections_.push_back(QObject::connect(b, &QAbstractButton::clicked, [this, b] { clicked_.push_back(b); }));
  }
  // The lambdas hold a pointer to this object, and the buttons may live longer than it does.
  ~ButtonWatch() {
    for (const auto& c : connections_) QObject::disconnect(c);
  }
  const std::vector<QPointer<QAbstractButton>>& clicked() const { return clicked_; }

 private:
  std::vector<QMetaObject::Connection> connections_;
  // In order of the clicks, with a button clicked twice listed twice. An entry turns null when its
  // button is destroyed, which still shows that something was pressed.
  std::vector<QPointer<QAbstractButton>> clicked_;
};

}  // namespace

std::vector<QWidget*> UserControls(QWidget* window) {
  std::vector<QWidget*> controls;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    // findChildren also returns the contents of child dialogs, which belong to a window of their
    // own.
    if (w->window() != window || !w->isVisible() || !w->isEnabled()) continue;
    if (IsInnerPart(w, window) || !IsControl(w)) continue;
    controls.push_back(w);
  }
  return controls;
}

// LEFT_OUT returns a reason to skip a control altogether, or an empty string to check it.
// LEFT_OUT_OF_KEYS is asked only about controls that the keys failed to reach. Either may be
// empty.
Sweep SweepWindow(QWidget* window, const LeftOut& left_out, const std::vector<QKeyCombination>& keys_between_parts,
                  const LeftOut& left_out_of_keys) {
  Sweep sweep;
  std::vector<QWidget*> controls;
  for (QWidget* control : UserControls(window)) {
    if (left_out)
      if (std::string why = left_out(control); !why.empty()) {
        sweep.left_out.push_back(Name(control) + ": " + why);
        continue;
      }
    controls.push_back(control);
    for (std::string& fault : ClickChecks(control)) sweep.unreachable.push_back(std::move(fault));
  }

  // The keyboard: Tab round the window, then each key between its parts.
  std::set<QWidget*> seen;
  auto focus = [&] { return window->focusWidget(); };
  // Returns true only for a focus position not met before, which is what keeps the loops below
  // going.
  auto note = [&](QWidget* f) {
    if (!f || seen.count(f)) return false;
    seen.insert(f);
    sweep.focus_positions.emplace_back(f);
    return true;
  };
  auto press = [&](int key, Qt::KeyboardModifiers modifiers = {}) {
    Key(window, key, modifiers);
    Settle();
    return focus();
  };
  // Presses Tab until the focus lands on a known widget. With stops A, B and C and the focus first
  // on A, it records B and C and ends on the return to A. A widget that keeps Tab for itself ends
  // it too; 200 is the upper bound.
  auto tab_round = [&] {
    bool any = false;
    for (int i = 0; i < 200; ++i) {
      if (!note(press(Qt::Key_Tab))) break;
      any = true;
    }
    return any;
  };
  note(focus());
  bool grew = tab_round();
  // A key may lead into a part of the window that Tab alone does not enter, so Tab goes round
  // again after each key. The first round runs even if Tab found nothing new; later ones run only
  // while the last found something, up to 20.
  for (int round = 0; round < 20 && (grew || round == 0); ++round) {
    grew = false;
    for (const QKeyCombination key : keys_between_parts) {
      if (note(press(key.key(), key.keyboardModifiers()))) grew = true;
      if (tab_round()) grew = true;
    }
  }
  for (QWidget* control : controls) {
    // TabFocus is tested as a mask because StrongFocus and WheelFocus contain it. Controls that
    // take the focus by click alone are not expected to be reached.
    if ((control->focusPolicy() & Qt::TabFocus) != Qt::TabFocus || Reached(control, sweep.focus_positions)) continue;
    if (left_out_of_keys)
      if (std::string why = left_out_of_keys(control); !why.empty()) {
        sweep.left_out.push_back(Name(control) + " (from the keys): " + why);
        continue;
      }
    sweep.missed_by_tab.push_back(Name(control));
  }
  return sweep;
}

std::vector<std::string> KeysKeepTheWindow(QWidget* window, const std::vector<QPointer<QWidget>>& positions,
                                           const std::function<std::string(const std::string& key)>& after_key,
                                           std::vector<std::string>* opened) {
  std::vector<std::string> faults;
  QPointer<QWidget> guard(window);
  const std::pair<int, const char*> keys[] = {{Qt::Key_Return, "Return"}, {Qt::Key_Escape, "Escape"}};
  for (const QPointer<QWidget>& position : positions) {
    for (const auto& [key, key_name] : keys) {
      // An earlier key may have removed, hidden or disabled this control; its remaining key is
      // then skipped too.
      if (!position || !position->isVisible() || !position->isEnabled()) break;
      const std::string where = std::string(key_name) + " at " + Name(position);
      // Set again for each key, since the one before may have moved the focus.
      position->setFocus(Qt::TabFocusReason);
      Settle();
      {
        Closer closer(window, opened);
        Key(window, key);
        Settle();
        // Something opened without an event loop of its own may still stand if the timer has not
        // fired yet, so one more is closed by hand before the window is judged.
        closer.CloseOne();
        Settle();
      }
      if (!guard) {
        // Without its window no further position can be tried, so the faults found so far are
        // returned.
        faults.push_back(where + " destroyed the window");
        return faults;
      }
      if (!guard->isVisible()) {
        faults.push_back(where + " closed the window");
        return faults;
      }
      if (after_key)
        if (std::string fault = after_key(where); !fault.empty()) faults.push_back(where + ": " + fault);
    }
  }
  return faults;
}

// Faults are a missing default button, any other button pressed, and an enabled default button not
// pressed. No Closer runs here, so a modal dialog that the button opens with exec() has to be
// closed by the caller's own means, such as WhenModal.
std::string ReturnPressesTheDefault(QDialog* dialog) {
  QPushButton* expected = nullptr;
  for (QPushButton* b : dialog->findChildren<QPushButton*>())
    if (b->isDefault() && b->isVisible() && b->window() == dialog) expected = b;
  QWidget* focus = dialog->focusWidget();
  if (!expected) return Name(dialog) + " has no default button (the focus on " + Name(focus) + ")";
  // Name and state are taken before the key, which may destroy the button or change whether it is
  // enabled. A default button that was disabled and stays unpressed is no fault.
  const std::string expected_name = Name(expected);
  const bool enabled = expected->isEnabled();
  ButtonWatch watch(dialog);
  QPointer<QDialog> guard(dialog);
  Key(dialog, Qt::Key_Return);
  Settle();
  const std::vector<QPointer<QAbstractButton>>& clicked = watch.clicked();
  std::string others;
  bool pressed = false;
  for (const QPointer<QAbstractButton>& b : clicked) {
    if (b == expected) pressed = true;
    else others += " " + (b ? Name(b) : std::string("(a button since gone)"));
  }
  if (!others.empty()) return "Return in " + Name(guard ? guard.data() : nullptr) + " pressed" + others;
  if (enabled && !pressed)
    return "Return at " + Name(focus) + " did not press the default button " + expected_name;
  return {};
}

// Escape has to reject the dialog directly: a click on any button counts as a fault, even on one
// that cancels.
std::string EscapeCancels(QDialog* dialog) {
  ButtonWatch watch(dialog);
  QPointer<QDialog> guard(dialog);
  bool rejected = false;
  const auto connection = QObject::connect(dialog, &QDialog::rejected, [&rejected] { rejected = true; });
  const std::string name = Name(dialog);
  const std::string focus = Name(dialog->focusWidget());
  Key(dialog, Qt::Key_Escape);
  Settle();
  // The lambda writes to a local variable, so it must not outlive this call. If the dialog is
  // gone, its connection went with it.
  if (guard) QObject::disconnect(connection);
  std::string pressed;
  for (const QPointer<QAbstractButton>& b : watch.clicked()) pressed += " " + (b ? Name(b) : std::string("(gone)"));
  if (!pressed.empty()) return "Escape in " + name + " pressed" + pressed;
  // The signal alone is not enough, as the dialog must also have left the screen. One that was
  // destroyed after rejecting passes.
  if (!rejected || (guard && guard->isVisible())) return "Escape at " + focus + " did not cancel " + name;
  return {};
}

}  // namespace fd::test

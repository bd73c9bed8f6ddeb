// A window swept as a user meets it, with the clicks and keys of
// fd/testsupport/user_input.h: every enabled control meant for the user
// must pass the click's check, every control that takes the focus must be
// reached from the keyboard, Return and Escape must do what the window
// promises.  The programs' own sweeps name their windows and what they
// leave out; this finds the faults.  Widgets only on the GUI thread.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QDialog;

namespace fd::test {

// Why CONTROL is left out of a sweep, or "" to sweep it.
using LeftOut = std::function<std::string(const QWidget* control)>;

struct Sweep {
  std::vector<std::string> unreachable;    // controls a user cannot click, each with why
  std::vector<std::string> missed_by_tab;  // controls that take the focus and the keys never reach
  std::vector<std::string> left_out;       // "<control>: <why>", as LEFT_OUT said
  // The focus positions the keys reached, in order.
  std::vector<QPointer<QWidget>> focus_positions;
};

// The shown, enabled controls of WINDOW meant for the user: buttons, combo
// and spin boxes, edits, sliders, item views, tab bars, menu bars, and any
// other widget that takes the focus (by Tab or a click).  The inner parts of a
// control (a combo box's edit, a view's viewport) count as the control.
std::vector<QWidget*> UserControls(QWidget* window);

// Sweeps WINDOW (shown): the click's check on each of UserControls() (each
// tab of a tab bar, each title of a menu bar), then the keyboard: Tab from
// the window's focus until the focus comes round, then KEYS_BETWEEN_PARTS
// (for a window whose parts are left by another key, Ctrl+Tab in the
// editor's frame) and Tab again, until a round reaches nothing new.
// LEFT_OUT_OF_KEYS names the controls that are clicked but not reached
// from the keyboard by design, and why (kept in left_out too).
Sweep SweepWindow(QWidget* window, const LeftOut& left_out = {},
                  const std::vector<QKeyCombination>& keys_between_parts = {},
                  const LeftOut& left_out_of_keys = {});

// At each of POSITIONS of WINDOW (given the focus as Tab gave it), Return
// and then Escape: neither may close WINDOW or end the program.  A modal
// window a key opens is closed again (Escape, else rejected) and named in
// *OPENED.  AFTER_KEY, when given, is asked after each key for a fault of
// the program's own (a question asked twice).  Answers the faults.
std::vector<std::string> KeysKeepTheWindow(QWidget* window, const std::vector<QPointer<QWidget>>& positions,
                                           const std::function<std::string(const std::string& key)>& after_key = {},
                                           std::vector<std::string>* opened = nullptr);

// Return in DIALOG (shown, its focus where it opened) presses its default
// button and no other: "" or why.  The dialog may be closed by it.
std::string ReturnPressesTheDefault(QDialog* dialog);
// Escape in DIALOG rejects it and presses no button: "" or why.
std::string EscapeCancels(QDialog* dialog);

}  // namespace fd::test

// A window of the product that holds the user's unsaved work and asks about
// it when it closes (the embedded job-template editor over the main window
// it disables).  The main window finds it among the windows that hold it
// (dynamic_cast from the QWidget) and asks it at the desktop session's end:
// the session's questions come while the session manager still waits for
// the answer, and the session's end closes the window with that answer.
#pragma once

#include <fd_ui_export.h>

namespace fd::ui {

class FD_UI_EXPORT WorkHolder {
 public:
  virtual ~WorkHolder();

  // True when the window holds a change its close would ask about.
  virtual bool holds_changes() const = 0;
  // Asks the window's own question about its change now, the window staying
  // open: IDYES once the work is saved where the window saves it (it is
  // handed on when the window closes), IDNO, or IDCANCEL (also when the save
  // failed, which the window has reported).
  virtual int ask_about_changes() = 0;
  // Closes the window without its question: IDYES saves the work first (a
  // save that fails is reported and the change dropped), IDNO drops it.
  virtual void close_with_answer(int answer) = 0;
  // The desktop session's end has dropped every change (its exit question's
  // No, confirmed) while the window holds the main window (DROPPED), or that
  // answer no longer stands (!DROPPED: the user worked on, the session goes
  // on).  While it stands, a Yes to the window's own question about its
  // change (open already, or asked later) is taken as the No already given:
  // the change is dropped and nothing is saved or handed on, so that no save
  // is offered that the session's end then throws away.
  virtual void set_changes_dropped(bool dropped) = 0;
};

}  // namespace fd::ui

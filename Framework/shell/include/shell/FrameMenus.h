// The main program's menu resources by number, built in code: each is a
// QMenu whose first item opens the pop-up that serves as the context menu.
// A command item keeps its command id as the action's data; separators are
// separator actions.
#pragma once

class QAction;
class QMenu;

namespace tleframe {

// Command ids named by more than one piece of the shell.
enum : int {
  kCmdExit = 32773,
  kCmdUndoAll = 32778,
  kCmdPasteDevice = 32777,
  kCmdSelectAll = 32793,
  kCmdDummy = 32797,
  kCmdNoServiceFunction = 32834,
  kCmdGetAttributes = 40000,
  kCmdSaveAttributes = 40001,
};

// Menu resource ID as a new menu (the caller owns it); null for an unknown
// number.
QMenu* LoadFrameMenu(int id);
// The first pop-up of MENU; null when there is none.
QMenu* FirstPopup(QMenu* menu);
// The command id of ACTION; 0 for a separator, a pop-up or null.
int CommandId(const QAction* action);
// Appends a command item with CAPTION and ID to MENU.
QAction* AddCommand(QMenu* menu, const char* caption, int id);

}  // namespace tleframe

// CMainFrame: the main window.  A toolbar, the menu bar with its
// accelerators, and a splitter with the device tree on the left and the
// list on the right.  Every command reaches OnCommand, which hands ids
// 32771..39999 (except Undo All) to the frame's own handlers and the rest to
// the active pane.  The window's placement and the pane widths are kept in
// the user's settings between runs; closing asks whether to save the job
// status.
#pragma once

#include "frame/FrameCommands.h"
#include "frame/FramePanes.h"
#include "frame/SessionEnd.h"
#include "frame/SessionRequest.h"
#include "frame/WindowLayout.h"

#include <QMainWindow>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

class CRVLeftView;
class CRVRightView;
class CRVUIMgr;
class QAction;
class QDialog;
class QMenu;
class QSplitter;
class QTimer;
namespace fd::ui {
class WorkHolder;
}
class QToolBar;
namespace tleframe {
struct CDeviceCommandViews;
}

class CMainFrame : public QMainWindow, public tleframe::FrameHost {
 public:
  // Builds the toolbar, the menu bar, the accelerators and the panes (made
  // by PANES, the program's own panes when empty).
  explicit CMainFrame(tleframe::FramePaneFactory panes = {});
  ~CMainFrame() override;

  // False when the toolbar or the panes could not be made.
  bool IsCreated() const { return m_bCreated; }

  // Shows the frame with the stored placement (NCMDSHOW -1: the default).
  void ActivateFrame(int nCmdShow = -1);
  // Routes a command; WPARAM's low 16 bits are the command id.  Refused
  // (false) while a command's work runs (fd::ui::work_running()).
  bool OnCommand(std::uintptr_t wparam, std::intptr_t lparam);
  // Refreshes the service menu for the current selection.
  void OnInitMenu();
  // Enables, disables and checks the frame's commands for the selection.
  // While a command's work runs (a background save) the states read maps
  // the work writes: the refresh waits for the work's end.
  void RefreshCommandStates();
  // The desktop session manager's save request (REQUEST; the session may
  // end after it, or go on, as at a checkpoint: the program cannot tell).
  // It waits for a running save, then answers:
  //  * with the interaction granted, the session's questions are asked
  //    here: the exit question, then, when the embedded editor (a window of
  //    another module that holds the frame and its work, fd::ui::WorkHolder)
  //    holds a change, the editor's question, unless the exit question's No
  //    drops that change.  A Cancel of either cancels the session's end
  //    (REQUEST.cancel()): nothing more is saved or dropped and the program
  //    runs on as it was; a later close asks as usual.  The editor's Yes
  //    saves its document at once (a failed save counts as Cancel).  When
  //    the user's own exit question (File > Exit) is open, no second one
  //    comes: the request waits for that question's answer and acts on it
  //    (Yes saves here, and the window's close saves nothing again; No
  //    drops; Cancel cancels the session's end and the Exit).
  //  * without interaction nothing is asked: the job status is saved as the
  //    exit question's Yes saves it; the editor's change waits for the quit.
  //  * inside a question that a running work asked (and waits for), it
  //    returns at once; the exit question follows the work's end, outside
  //    that question, when the request can no longer be cancelled: it
  //    offers no Cancel, and the editor's change follows the answer.
  // A request while an earlier one waits, asks or saves adds nothing.  The
  // answers stand until the user works on (a key or mouse press in a window
  // of the program, a frame command); the next quit then asks again.
  //
  // The application's quit (the session manager's end of the session) never
  // closes or answers a question, a dialog or a work the user is in: it
  // waits for its end and comes again.  Then it asks what no standing answer
  // covers, one question at most (the exit question, without Cancel, whose
  // answer the editor's change follows; else the
  // editor's question, whose Cancel follows the exit question's answer),
  // closes the editor with its answer, waits for the end of the command that
  // opened it (the plug-in's Save dialog and its save) and ends the program.
  // The user's own exit question open at the quit keeps its Cancel in
  // place, disabled.
  void OnEndSession(tleframe::SessionRequest& request);


  CRVLeftView* GetLeftView() const;
  CRVRightView* GetRightView() const;
  tleframe::FramePanes* GetPanes() const { return m_panes.get(); }
  QToolBar* GetToolBar() const { return m_wndToolBar; }
  QSplitter* GetSplitter() const { return m_wndSplitter; }
  // The frame's action of command ID; null when it has none.
  QAction* GetAction(int id) const;
  // The kind of the active pane (0 tree, 1 list, 2 none).
  int GetActiveViewKind() const { return m_activeView; }
  tleframe::CommandContext GetCommandContext() const;

  // FrameHost
  void PostFrameCommand(unsigned id) override;
  void SetActiveView(int kind) override;
  QWidget* MenuOwner() override { return this; }
  void EnableMenuCommands(QMenu* popup, int kind) override;

  // Exit question of the close: replaces the dialog (tests, session end).
  void SetExitQuestion(std::function<int()> ask) { m_session->SetExitQuestion(std::move(ask)); }

  // The frame's command handlers.
  void OnMenuGetAttributes();
  void OnMenuSaveAttributes();
  void OnMenuFileImport();
  void OnMenuFileExport();
  void OnMenuExit();
  void OnMenuAttrCustomize();
  void OnMenuVersion();
  void OnMenuUndo();
  void OnMenuToolbar();
  void OnMenuTargetValueMapping();
  void OnMenuTargetSetting();
  void OnMenuTargetPaste();
  void OnMenuTargetDelete();
  void OnMenuTargetCopy();
  void OnMenuTargetAddSearch();
  void OnMenuTargetAddAttr();
  void OnMenuSortDescending();
  void OnMenuSortAscending();
  void OnMenuServiceTargetMapping();
  void OnMenuQvSoftwareHelp();
  void OnMenuSelectAll();
  void OnMenuTargetNameSet();
  void OnMenuProductHomePage();
  void OnMenuSave();
  void OnMenuTargetSpecifyAdd();
  void OnMenuHelp();
  void OnMenuTargetSettingPort();
  void OnMenuVendorHomePage();
  void OnMenuPasswordChange();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool CreateToolBar();
  void CreateMenus();
  bool OnCreateClient();
  QAction* MakeAction(int id, const char* text);
  void OnSize();
  // The session's exit question (the dialog, or the test's answer); without
  // CANCELLABLE it offers no Cancel (the program ends whatever the answer).
  int AskExitQuestion(bool cancellable);
  // The answer the user gives to QUESTION, already open, waited for here.
  int AnswerOfTheUsersQuestion(QDialog* question);
  // The save request's answer, while the session manager waits for it.
  void AnswerSaveRequest(tleframe::SessionRequest& request);
  // The exit question of a save request that came during a work's
  // question, after that work's end.
  void AnswerAfterTheWork();
  // The window holding the frame as a holder of the user's work; null when
  // none does.
  fd::ui::WorkHolder* HeldWork() const;
  // Saves "PanePos" and "WindowPos".
  void SaveLayout();
  // Saves the layout; then the exit question.  True when the window may close.
  bool OnClose();
  // The visible window that holds the frame disabled (the active one, else
  // the first visible enabled top-level window); null when there is none.
  QWidget* WindowHoldingTheFrame() const;
  // The application's quit, before it closes the windows; true when it is
  // to wait.
  bool OnQuit();
  // Checks whether control is back in the loop a quit waits for.
  void OnLoopWatch();
  void OpenURL(const std::string& address);
  // The handler of frame command ID; false when the table has none.
  bool RunFrameCommand(int id);
  // The view-to-frame focus tracking.
  void TrackFocus(QWidget* now);
  std::vector<CRVItem*> SelectedListItems() const;
  void RunDeviceCommand(void (*command)(const tleframe::CDeviceCommandViews&));

  int m_bMinimized = 0;
  int m_bMaximized = 0;
  QToolBar* m_wndToolBar = nullptr;
  QSplitter* m_wndSplitter = nullptr;
  std::unique_ptr<tleframe::FramePanes> m_panes;
  const unsigned m_nFrameCmdFirst = tleframe::kFrameCmdFirst;
  const unsigned m_nFrameCmdLast = tleframe::kFrameCmdLast;
  CRVUIMgr* m_pUIMgr = nullptr;

  bool m_bCreated = false;
  int m_activeView = tleframe::kViewNone;
  bool m_refreshAfterWork = false;
  // The desktop session's end: what its events leave for the next one.
  std::unique_ptr<tleframe::SessionEnd> m_session;
  std::map<int, QAction*> m_actions;
  tleframe::FramePaneFactory m_paneFactory;
};

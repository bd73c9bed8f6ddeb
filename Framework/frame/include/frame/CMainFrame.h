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
class QMenu;
class QSplitter;
class QTimer;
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
  // The end of the desktop session: waits for a running save, then asks
  // the exit question and saves or discards accordingly (the window is not
  // closed here).  Inside a question a running work asked (and waits for),
  // it returns at once and the question and the save follow the work's end.
  // A request while an earlier one waits, asks or saves adds nothing.  Once
  // it has been answered, the application's quit (the session manager's end
  // of the session) closes the frame without asking or saving again, until
  // the user works on (a key or mouse press in a window of the program, a
  // frame command): the next quit then asks as any close does.
  // A quit while a window of another module holds the frame (the embedded
  // editor) closes that window first, which asks its own question, and waits
  // for the end of the command that opened it; then the program quits by
  // itself.  When that window stays open (its question cancelled), the
  // program runs on.
  void OnEndSession();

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
  void SetExitQuestion(std::function<int()> ask) { m_askExit = std::move(ask); }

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
  // The exit question of the session's end and the save or discard it asks for.
  void AskAtSessionEnd();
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
  // The user works on after a session end's answer: the next quit asks.
  void EndSessionEndAnswer();
  // The application's quit while another module's window holds the frame.
  void PutOffQuit();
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
  // A session end waits for a running work's end.
  bool m_sessionEndPending = false;
  // The session end's question is open or its save runs.
  bool m_sessionEndAsking = false;
  // The answer of the last session end (and the answer itself) stands: the
  // quit closes the frame without asking.  Ends when the user works on.
  bool m_sessionEndAnswered = false;
  int m_sessionEndAnswer = 0;
  // While the closes of the session end's quit run: the loop level the quit
  // came in at; -1 otherwise.
  int m_sessionQuitLevel = -1;
  // The loop level of the command that opened the window holding the frame.
  int m_heldFromLevel = 0;
  // A quit waits for the end of that command.
  bool m_quitPutOff = false;
  // The quit that waited saves the job status at the exit.
  bool m_saveAtTheQuit = false;
  // Watches for the application's quit and the user's presses.
  QObject* m_quitWatch = nullptr;
  // Runs while a quit waits or the session end's quit closes the windows.
  QTimer* m_loopWatch = nullptr;
  std::map<int, QAction*> m_actions;
  std::function<int()> m_askExit;
  tleframe::FramePaneFactory m_paneFactory;
};

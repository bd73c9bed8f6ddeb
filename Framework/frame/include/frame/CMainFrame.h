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
  // of the session) closes the frame without asking or saving again.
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
  // The application's quit after a session end's answer.
  void OnQuitAfterSessionEnd();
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
  // Watches for the application's quit once a session end's question has
  // been answered; null before.
  QObject* m_quitWatch = nullptr;
  // The application quits after the session end's answer.
  bool m_quitForSessionEnd = false;
  std::map<int, QAction*> m_actions;
  std::function<int()> m_askExit;
  tleframe::FramePaneFactory m_paneFactory;
};

// The frame's command handlers: each finds what is selected, calls a
// service, a manager or a dialog, and brings the tree and the list up to
// date.
#include "frame/CMainFrame.h"

#include "frame/DeviceOperations.h"

#include <shell/CRVController.h>
#include <shell/CRVScopeTrace.h>
#include <shell/CRVServiceMgr.h>
#include <shell/CRVUIMgr.h>
#include <shell/FrameMessage.h>
#include <shell/LogSession.h>
#include <shell/NCclError.h>
#include <shell/ShellDialogs.h>
#include <views/CRVServiceItem.h>
#include <views/FrameStrings.h>

#include <BlAbout.h>
#include <BlLogging.h>
#include <OemKit.h>
#include <fd/help.h>
#include <fd/ui.h>

#include <QToolBar>

namespace {

constexpr unsigned kAboutTitle = 62015;
constexpr unsigned kCannotOpenUrl = 61497;
constexpr char kMainHelp[] = "main.chm";

BlLogging* Log() { return GetLogSession(); }

}  // namespace

// True means that a handler was called, not that it succeeded, since the handlers return nothing.
// The cases are the same ids that FrameCommandIds lists; a new command needs an entry in both and
// a case in GetCommandState, which otherwise leaves its state at the default.
bool CMainFrame::RunFrameCommand(int id) {
  using namespace tleframe;
  switch (id) {
    case kCmdGetAttributes: OnMenuGetAttributes(); return true;
    case kCmdSaveAttributes: OnMenuSaveAttributes(); return true;
    case kCmdFileImport: OnMenuFileImport(); return true;
    case kCmdFileExport: OnMenuFileExport(); return true;
    case kCmdExit: OnMenuExit(); return true;
    case kCmdAttrCustomize: OnMenuAttrCustomize(); return true;
    case kCmdVersion: OnMenuVersion(); return true;
    case kCmdUndoAll: OnMenuUndo(); return true;
    case kCmdToolbar: OnMenuToolbar(); return true;
    case kCmdTargetValueMapping: OnMenuTargetValueMapping(); return true;
    case kCmdTargetSetting: OnMenuTargetSetting(); return true;
    case kCmdPasteDevice: OnMenuTargetPaste(); return true;
    case kCmdTargetDelete: OnMenuTargetDelete(); return true;
    case kCmdTargetCopy: OnMenuTargetCopy(); return true;
    case kCmdTargetAddSearch: OnMenuTargetAddSearch(); return true;
    case kCmdTargetAddAttr: OnMenuTargetAddAttr(); return true;
    case kCmdSortDescending: OnMenuSortDescending(); return true;
    case kCmdSortAscending: OnMenuSortAscending(); return true;
    case kCmdServiceTargetMapping: OnMenuServiceTargetMapping(); return true;
    case kCmdQvSoftwareHelp: OnMenuQvSoftwareHelp(); return true;
    case kCmdSelectAll: OnMenuSelectAll(); return true;
    case kCmdTargetNameSet: OnMenuTargetNameSet(); return true;
    case kCmdProductHomePage: OnMenuProductHomePage(); return true;
    case kCmdSave: OnMenuSave(); return true;
    case kCmdTargetSpecifyAdd: OnMenuTargetSpecifyAdd(); return true;
    case kCmdHelp: OnMenuHelp(); return true;
    case kCmdTargetSettingPort: OnMenuTargetSettingPort(); return true;
    case kCmdVendorHomePage: OnMenuVendorHomePage(); return true;
    case kCmdPasswordChange: OnMenuPasswordChange(); return true;
    default: return false;
  }
}

// Get and Save Attributes go back through the routing, to the active pane.
void CMainFrame::OnMenuGetAttributes() {
  // Without panes, or with neither pane active, the command is dropped silently.
  if (m_activeView == tleframe::kViewTree && m_panes) m_panes->TreeDispatch(tleframe::kCmdGetAttributes, 0);
  if (m_activeView == tleframe::kViewList && m_panes) m_panes->ListDispatch(tleframe::kCmdGetAttributes, 0);
}

// Whether the selection can be saved is not tested again here; that answer comes from
// SaveAttributesAvailable through GetCommandState.
void CMainFrame::OnMenuSaveAttributes() {
  if (m_activeView == tleframe::kViewTree && m_panes) m_panes->TreeDispatch(tleframe::kCmdSaveAttributes, 0);
  if (m_activeView == tleframe::kViewList && m_panes) m_panes->ListDispatch(tleframe::kCmdSaveAttributes, 0);
}

void CMainFrame::OnMenuExit() {
  // The trace has a name so that it lives to the end of the handler; an unnamed temporary would be
  // destroyed at once.
  CRVScopeTrace trace(Log(), this, "CMainFrame::OnMenuExit()");
  // close() sends the window a close event, which may be refused, so the program does not
  // necessarily end here.
  close();
}

void CMainFrame::OnMenuVersion() {
  CRVScopeTrace trace(Log(), this, "CMainFrame::OnMenuVersion");
  NBlAbout::ShowDialog(tleframe::FrameString(kAboutTitle).c_str(), nullptr, nullptr, true);
}

void CMainFrame::OnMenuUndo() { CRVScopeTrace trace(Log(), this, "CMainFrame::OnMenuUndo"); }

void CMainFrame::OnMenuToolbar() {
  CRVScopeTrace trace(Log(), this, "CMainFrame::OnMenuToolbar");
  // The new state is derived from the bar itself and not from a stored flag, so the switch also
  // works after the bar was hidden in another way.
  if (m_wndToolBar) m_wndToolBar->setVisible(!m_wndToolBar->isVisible());
}

void CMainFrame::OnMenuTargetValueMapping() {
  CRVScopeTrace trace(Log(), this, "CMainFrame::OnMenuTargetValueMapping");
}

void CMainFrame::OnMenuSortDescending() { CRVScopeTrace trace(Log(), this, "CMainFrame::OnMenuSortDescending()"); }
void CMainFrame::OnMenuSortAscending() { CRVScopeTrace trace(Log(), this, "CMainFrame::OnMenuSortAscending()"); }
void CMainFrame::OnMenuQvSoftwareHelp() { CRVScopeTrace trace(Log(), this, "CMainFrame::OnMenuQvSoftwareHelp()"); }
void CMainFrame::OnMenuTargetSpecifyAdd() {}

void CMainFrame::OnMenuSelectAll() {
  CRVScopeTrace trace(Log(), this, "OnMenuSelectAll()");
  if (!m_panes) return;
  // The list becomes the active pane before its rows are selected. Handlers that look at
  // m_activeView, such as copy, then work on these rows and not on the item selected in the tree.
  SetActiveView(tleframe::kViewList);
  m_panes->SelectAll();
}

// A failure of ShellOpen arrives here as an exception. Whatever its type, it ends in a log line
// and a box, so callers need no handling of their own and the exception does not travel up into
// the event loop.
void CMainFrame::OpenURL(const std::string& address) {
  try {
    NCcl::ShellOpen(address.c_str(), nullptr);
  } catch (...) {
    Log()->LogWrite(2, "CMainFrame::OpenURL(): Fail to open %s", address.c_str());
    std::string text = tleframe::FrameString(kCannotOpenUrl).c_str();
    // The placeholder is five characters long and its first occurrence is replaced: with the
    // address "a", "Open %1!s!?" becomes "Open a?". A text without the placeholder is shown
    // unchanged, since replacing at npos would throw.
    const std::size_t at = text.find("%1!s!");
    if (at != std::string::npos) text.replace(at, 5, address);
    fd::ui::message_box(this, text, "", fd::ui::MB_OK | fd::ui::MB_ICONERROR);
  }
}

void CMainFrame::OnMenuProductHomePage() { OpenURL(NOemKit::c_objProductHomePage.m_lpszUrl); }
void CMainFrame::OnMenuVendorHomePage() { OpenURL(NOemKit::c_objVendorHomePage.m_lpszUrl); }

void CMainFrame::OnMenuHelp() {
  // A missing help book is logged by the help layer and otherwise ignored.
  fd::help::open_contents(kMainHelp);
}

void CMainFrame::OnMenuPasswordChange() {
  CRVPasswordChangeDlg dialog(this);
  // The dialog's answer is not looked at, as the frame has nothing to refresh after a password
  // change.
  dialog.DoModal();
}

// The frame's handlers that work on devices: import and export of device
// settings, copy and paste, the device dialogs, the attribute definitions,
// the background save of the job status.
#include "frame/CMainFrame.h"

#include "frame/DeviceOperations.h"

#include <deviceops/CRVPrgBar4RW.h>
#include <deviceops/DeviceCommands.h>
#include <deviceops/DeviceSettingCommands.h>
#include <shell/CRVClipBoardMgr.h>
#include <shell/CRVController.h>
#include <shell/CRVFileImportDlg.h>
#include <shell/CRVScopeTrace.h>
#include <shell/CRVServiceMgr.h>
#include <shell/CRVUIMgr.h>
#include <shell/LogSession.h>
#include <views/CRVAttrCustomizeDlg.h>
#include <views/CRVServiceItem.h>
#include <views/CRVServiceTargetItem.h>
#include <views/CRVTreeMgr.h>
#include <views/FrameStrings.h>

#include <rvcommon/CRVCommonService.h>
#include <rvcommon/CRVCommonTargetMgr.h>
#include <rvcommon/CRVDisplayPropertyMap.h>
#include <rvcommon/CRVImportExport.h>
#include <rvcommon/IRVService.h>
#include <rvcommon/IRVServiceTarget.h>

#include <BlLogging.h>
#include <fd/ui.h>

#include <QApplication>
#include <QCursor>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr unsigned kImportCaption = 61595;
constexpr unsigned kExportCaption = 61596;
constexpr unsigned kImportFailed = 61467;
constexpr unsigned kImported = 61466;
constexpr unsigned kExportFailed = 61469;
constexpr unsigned kExported = 61468;
// The texts passed to Fill take their arguments in a fixed order: kOtherService gets the file's
// service and then the active one, kDeviceTypeRefused gets three texts, kDiskFullService gets the
// service name.
constexpr unsigned kOtherService = 61514;
constexpr unsigned kUnknownService = 61560;
constexpr unsigned kDeviceTypeRefused = 61558;
constexpr unsigned kDiskFullService = 61578;
constexpr unsigned kReadingSettings = 61606;
constexpr unsigned kSavingSettings = 61607;
constexpr unsigned kPasteQuestion = 62018;
constexpr unsigned kPasteCaption = 62019;
constexpr unsigned kPasteFailed = 61473;
constexpr unsigned kPasteHeading = 62029;

BlLogging* Log() { return GetLogSession(); }

std::string Text(unsigned id) { return tleframe::FrameString(id).c_str(); }

// A null pointer counts as empty as well; it is tested first because the second test reads through
// it.
bool Empty(const qvstd::CQVString& text) { return !text.c_str() || !*text.c_str(); }

// TEXT with each "%s" replaced by the next of ARGS.
std::string Fill(std::string text, std::initializer_list<std::string> args) {
  // The search goes on behind the text just inserted, so a "%s" inside an argument is not filled
  // in turn: "Got %s, not %s" with "a%s" and "b" gives "Got a%s, not b".
  std::size_t from = 0;
  for (const std::string& arg : args) {
    const std::size_t at = text.find("%s", from);
    // Surplus arguments are dropped; surplus placeholders stay in the text.
    if (at == std::string::npos) break;
    text.replace(at, 2, arg);
    from = at + arg.size();
  }
  return text;
}

// Shows the wait cursor for as long as the object lives, early returns included. Qt keeps override
// cursors on a stack, so these objects may be nested, but each set needs its restore.
class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// Makes the item for a device and links it with its parent in both directions. The tree pane does
// not show it yet: the caller has to pass it to InsertItems with the parent's node. The device is
// set before the property tree is built, so that BuildPropertyTree can work from it.
CRVServiceTargetItem* NewTargetItem(CRVServiceItem* parent, IRVServiceTarget* target) {
  auto* item = new CRVServiceTargetItem();
  item->SetServiceTarget(target);
  item->BuildPropertyTree();
  parent->AddChild(item);
  item->SetParent(parent);
  return item;
}

}  // namespace

// Goes through fixed stages: choose and check the file, ask for the option, take the device nodes
// out of the tree, back up, import, and restore after a failure. Once the nodes are gone, each way
// out has to go through show_devices_again, or the service would stand in the tree without its
// devices.
void CMainFrame::OnMenuFileImport() {
  CRVScopeTrace trace(Log(), this, "CMainFrame::OnMenuFileImport()");
  const std::string caption = Text(kImportCaption);
  auto fail = [&](unsigned id) { fd::ui::message_box(this, Text(id), caption, fd::ui::MB_OK | fd::ui::MB_ICONERROR); };

  const std::string path = fd::ui::file_dialog(
      {fd::ui::FileDialog::kOpen, nullptr, caption, "", "MB1 Files (*.mb1);;CSV Files (*.csv)"});
  // An empty path means that no file was chosen, which is no failure and shows no message.
  if (path.empty()) return;

  CRVServiceMgr* services = CRVServiceMgr::GetInstance();
  IRVService* active = services->GetActiveService();
  CRVCommonTargetMgr* targets = CRVController::GetInstance()->GetTargetMgr();
  // The import needs a CRVCommonService. A null or other kind of active service gives null here
  // and ends in the failure message below.
  auto* service = dynamic_cast<CRVCommonService*>(active);
  CRVServiceItem* service_item = services->GetServiceItem(active);
  if (!active || !service || !targets || !service_item) {
    Log()->LogWrite(1, "IMPORT:Import failed:");
    fail(kImportFailed);
    return;
  }

  // Every step that reads or writes the files and the devices' data runs on
  // a worker (fd::ui::run_with_progress) while the windows stay responsive.
  CRVImportExport import;
  qvstd::CQVString file_service;
  const tleframe::ImportType type = tleframe::ImportFileType(path);
  // The filter of the file dialog does not guarantee the extension, so the name decides again
  // here.
  if (type != tleframe::ImportType::kMb1 && type != tleframe::ImportType::kCsv) {
    Log()->LogWrite(1, "IMPORT:Import failed:");
    fail(kImportFailed);
    return;
  }
  int code;
  {
    WaitCursor wait;
    // The lambda uses local variables by reference. That works because run_with_progress returns
    // the worker's result, and so not before the work has ended.
    code = fd::ui::run_with_progress(nullptr, [&] {
      return type == tleframe::ImportType::kMb1
                 ? import.ImportServiceFile_CheckServiceInfo(targets, service, path.c_str(), file_service)
                 : import.ImportServiceFileCSV_CheckServiceInfo(targets, service, path.c_str(), file_service);
    });
  }
  if (code != 0) {
    Log()->LogWrite(1, "IMPORT:Import failed:code=%d", code);
    if (code == NRVResult::kFileOfOtherService) {
      // The user is told which service the file belongs to. If the file names none, or no display
      // name is found for it, the text for an unknown service takes its place.
      qvstd::CQVString file_name = Empty(file_service) ? qvstd::CQVString() : services->FindServiceDisplayName(file_service);
      const std::string first = Empty(file_name) ? Text(kUnknownService) : std::string(file_name.c_str());
      fd::ui::message_box(this, Fill(Text(kOtherService), {first, services->GetServiceDisplayName(active).c_str()}),
                          caption, fd::ui::MB_OK | fd::ui::MB_ICONERROR);
    } else {
      fail(kImportFailed);
    }
    return;
  }

  // A service without devices leaves nothing to ask, so the import then runs with the option set
  // to true.
  bool option = true;
  if (active->GetServiceTargetCount() > 0) {
    CRVFileImportDlg dialog;
    // The last point where the user can back out with nothing changed: the tree and the devices
    // are still untouched.
    if (dialog.DoModal() != fd::ui::IDOK) return;
    option = dialog.GetOption();
  }

  // The device nodes leave the pane before the worker changes the devices. The windows stay
  // responsive meanwhile, and the pane must not work with items whose devices are being replaced.
  const RVTreeNodeHandle node = service_item->GetTreeItem();
  m_panes->SelectNode(node);
  m_panes->DeleteChildNodes(node);
  auto show_devices_again = [&] {
    WaitCursor wait;
    // The items are loaded anew from the service first, since the pane's nodes are then made from
    // them. This shows the devices as they are now, whether imported, restored or unchanged.
    service_item->LoadTargetItems();
    m_panes->InsertChildItems(service_item, node);
    m_panes->SelectNode(node);
    m_panes->ShowItem(service_item);
    m_panes->RefreshAllIcons();
  };
  if (const int backup = fd::ui::run_with_progress(nullptr, [&] { return import.BackupData(targets, service); });
      backup != 0) {
    // Without a backup a failed import could not be undone: nothing is
    // imported.
    Log()->LogWrite(1, "IMPORT:Backup data failed:code=%d", backup);
    fail(kImportFailed);
    show_devices_again();
    return;
  }

  int result;
  if (type == tleframe::ImportType::kMb1) {
    WaitCursor wait;
    result = fd::ui::run_with_progress(nullptr,
                                       [&] { return import.ImportServiceFile(targets, service, path.c_str(), option); });
  } else {
    WaitCursor wait;
    CRVTargetObserver* observer = CRVTreeMgr::GetInstance();
    CRVPrgBar4RW* progress = CRVPrgBar4RW::Create(0, 100, 1);
    if (progress && observer) {
      // The observer gets the bar and its text before the worker starts, so that progress can be
      // reported from the first device on.
      observer->SetProgressBar(progress);
      observer->SetProgressText(tleframe::FrameString(kReadingSettings));
    }
    if (progress) progress->Start(tleframe::FrameString(kReadingSettings));
    // While the worker runs, the windows still handle events. A disabled frame keeps the user from
    // starting another command on the same devices.
    setEnabled(false);
    result = fd::ui::run_with_progress(progress ? progress->GetWindow() : nullptr, [&] {
      return import.ImportServiceFileCSV(targets, service, path.c_str(), option);
    });
    // The bar is ended in one of the two branches, not in both. The observer's pointer is cleared
    // so that no later report goes to a bar that has ended.
    if (observer && observer->GetProgressBar()) {
      observer->GetProgressBar()->End();
      observer->SetProgressBar(nullptr);
    } else if (progress) {
      progress->End();
    }
    raise();
    activateWindow();
    // The frame has to be enabled again before the results are shown, or it would stay locked once
    // the boxes are closed.
    setEnabled(true);
  }

  if (result != 0) {
    Log()->LogWrite(1, "IMPORT:Import failed:code=%d", result);
    // A device type conflict gets its own text with the details the import recorded. A cancelled
    // import shows no message, yet it goes through the restore below like the other failures.
    if (result == NRVResult::kAddressOfOtherDeviceType) {
      const ErrorInfoCheckDeviceTypeTag error = import.GetErrorCheckDeviceType();
      fd::ui::message_box(this,
                          Fill(Text(kDeviceTypeRefused), {error.strIdentityInfo.c_str(), error.strExistingDeviceType.c_str(),
                                                          error.strFileDeviceType.c_str()}),
                          caption, fd::ui::MB_OK | fd::ui::MB_ICONERROR);
    } else if (result != NRVResult::kCancelled) {
      fail(kImportFailed);
    }
    WaitCursor wait;
    // Puts back what BackupData kept, since a failed import may have changed part of the devices.
    // If this fails too, the user sees a further failure message.
    if (const int restore = fd::ui::run_with_progress(nullptr, [&] { return import.RestoreData(targets, service); });
        restore != 0) {
      Log()->LogWrite(1, "IMPORT:Restore failed:code=%d", restore);
      fail(kImportFailed);
    }
  } else if (import.GetCanceledDeviceNumber() < 1) {
    Log()->LogWrite(4, "IMPORT:Import success:code=%d", result);
    fd::ui::message_box(this, Text(kImported), caption, fd::ui::MB_OK | fd::ui::MB_ICONINFORMATION);
  } else {
    // The import went through but left devices out; their list takes the place of the plain
    // success message.
    tleframe::ShowImportStatus(this, services->GetServiceDisplayName(active), import.GetCanceledDeviceInfo());
  }
  // Needed after success and failure alike, because the nodes were removed before the import.
  show_devices_again();
}

void CMainFrame::OnMenuFileExport() {
  CRVScopeTrace trace(Log(), this, "CMainFrame::OnMenuFileExport()");
  const std::string caption = Text(kExportCaption);
  auto fail = [&] {
    Log()->LogWrite(1, "EXPORT:Export failed:");
    fd::ui::message_box(this, Text(kExportFailed), caption, fd::ui::MB_OK | fd::ui::MB_ICONERROR);
  };
  IRVService* active = CRVServiceMgr::GetInstance()->GetActiveService();
  auto* service = dynamic_cast<CRVCommonService*>(active);
  CRVCommonTargetMgr* targets = CRVController::GetInstance()->GetTargetMgr();
  // FAIL returns nothing, like this method, so its call can stand in the return statement. A
  // missing active service is covered too, because the cast of null gives null.
  if (!service || !targets) return fail();
  const std::string name = service->GetServiceName().c_str();
  if (name.empty()) return fail();

  std::string path =
      fd::ui::file_dialog({fd::ui::FileDialog::kSave, nullptr, caption, name + ".mb1", "MB1 Files (*.mb1)"});
  if (path.empty()) return;
  // The extension is added when the last part of the path has no dot. The search starts at the
  // last slash so that a dot in a folder name does not count: "/a.b/out" becomes "/a.b/out.mb1",
  // while "/a/out.txt" stays as it is.
  if (path.find('.', path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/')) == std::string::npos)
    path += ".mb1";

  CRVImportExport exporter;
  int code;
  {
    WaitCursor wait;
    code = fd::ui::run_with_progress(nullptr, [&] { return exporter.ExportService(targets, service, path.c_str()); });
  }
  if (code == 0) {
    Log()->LogWrite(4, "EXPORT:Export success:code=%d", code);
    fd::ui::message_box(this, Text(kExported), caption, fd::ui::MB_OK | fd::ui::MB_ICONINFORMATION);
    return;
  }
  Log()->LogWrite(1, "EXPORT:Export failed:code=%d", code);
  // A full disk gets a text of its own with the service's name, as the user can do something about
  // it.
  if (code == NRVResult::kDiskFull)
    fd::ui::message_box(this, Fill(Text(kDiskFullService), {name}), caption, fd::ui::MB_OK | fd::ui::MB_ICONERROR);
  else
    fd::ui::message_box(this, Text(kExportFailed), caption, fd::ui::MB_OK | fd::ui::MB_ICONERROR);
}

void CMainFrame::OnMenuTargetCopy() {
  CRVScopeTrace trace(Log(), this, "CMainFrame::OnMenuTargetCopy()");
  if (!m_panes) return;
  CRVClipBoardMgr* clipboard = CRVClipBoardMgr::GetInstance();
  if (m_activeView == tleframe::kViewTree) {
    SetActiveView(tleframe::kViewTree);
    auto* item = dynamic_cast<CRVServiceTargetItem*>(m_panes->GetSelectedItem());
    if (!item) return;
    // The clipboard is cleared only once a device is known to be selected, so a copy without one
    // keeps the earlier content.
    clipboard->Clear();
    clipboard->SetService(item->GetService());
    clipboard->Copy(item->GetServiceTarget());
    // The parent is remembered as the paste source; OnMenuTargetPaste removes the mark after a
    // paste that succeeded.
    if (m_pUIMgr) m_pUIMgr->SetPasteSource(item->GetParent());
  } else if (m_activeView == tleframe::kViewList) {
    const std::vector<CRVItem*> rows = SelectedListItems();
    // The first row has to be a device and gives the service for the whole copy. Later rows that
    // are no devices are skipped.
    auto* first = rows.empty() ? nullptr : dynamic_cast<CRVServiceTargetItem*>(rows.front());
    if (!first) return;
    clipboard->Clear();
    clipboard->SetService(first->GetService());
    for (CRVItem* row : rows)
      if (auto* item = dynamic_cast<CRVServiceTargetItem*>(row)) clipboard->Copy(item->GetServiceTarget());
    if (m_pUIMgr) m_pUIMgr->SetPasteSource(first->GetParent());
  }
}

void CMainFrame::OnMenuTargetPaste() {
  CRVScopeTrace trace(Log(), this, "CMainFrame::OnMenuTargetPaste()");
  CRVClipBoardMgr* clipboard = CRVClipBoardMgr::GetInstance();
  CRVServiceMgr* services = CRVServiceMgr::GetInstance();
  IRVService* active = services->GetActiveService();
  // Devices are pasted only into the service they were copied from; with another service active
  // the command ends without a message.
  if (!m_panes || !active || clipboard->GetService() != active) return;
  // Stands for the answer when no question is needed. Paste gets true for No or for no question,
  // and false for Yes; Cancel returns with the clipboard unchanged.
  int answer = fd::ui::IDNO;
  if (!clipboard->IsFromSourceOnly()) {
    answer = fd::ui::message_box(this, Text(kPasteQuestion), Text(kPasteCaption),
                                 fd::ui::MB_YESNOCANCEL | fd::ui::MB_ICONINFORMATION);
    if (answer == fd::ui::IDCANCEL) return;
  }
  qvstd::CQVString report;
  const bool pasted = clipboard->Paste(answer == fd::ui::IDNO, report);

  // Every device pasted gets its tree item, also those pasted before a
  // later paste failed.
  std::vector<std::pair<RVTreeNodeHandle, CRVItem*>> inserted;
  for (IRVServiceTarget* target : clipboard->GetPastedTargets()) {
    // The parent is looked up for each device from its own service; a device whose service has no
    // item is left out of the tree.
    CRVServiceItem* service_item = services->GetServiceItem(target->GetService());
    if (!service_item) continue;
    inserted.emplace_back(service_item->GetTreeItem(), NewTargetItem(service_item, target));
  }
  if (!pasted) {
    fd::ui::message_box(this, Text(kPasteFailed), "", fd::ui::MB_OK | fd::ui::MB_ICONERROR);
  } else {
    // The clipboard is cleared after the loop above has read the pasted devices from it. After a
    // failed paste, clipboard and paste source stay, so that the user can try again.
    clipboard->Clear();
    if (m_pUIMgr) m_pUIMgr->SetPasteSource(nullptr);
    tleframe::ShowPasteReport(Text(kPasteCaption), Text(kPasteHeading), report.c_str());
  }
  // A paste that failed before its first device leaves the panes and the active view as they were.
  if (inserted.empty()) return;
  m_panes->InsertItems(inserted);
  m_panes->ShowItem(services->GetServiceItem(active));
  SetActiveView(tleframe::kViewTree);
  m_panes->RefreshAllIcons();
}

void CMainFrame::OnMenuAttrCustomize() {
  CRVScopeTrace trace(Log(), this, "CMainFrame::OnMenuAttrCustomize()");
  CRVServiceMgr* services = CRVServiceMgr::GetInstance();
  IRVService* active = services->GetActiveService();
  CRVServiceItem* service_item = services->GetServiceItem(active);
  if (!active || !service_item || !m_panes) return;
  CRVAttrCustomizeDlg dialog(this);
  if (dialog.exec() != QDialog::Accepted) return;
  // The property trees of the items were built before the dialog changed the definitions, so the
  // items are made anew instead of being updated.
  service_item->DeleteAllChildren();
  std::vector<std::pair<RVTreeNodeHandle, CRVItem*>> items;
  for (unsigned i = 0; i < active->GetServiceTargetCount(); ++i) {
    IRVServiceTarget* target = nullptr;
    // A device that cannot be fetched is left out and the loop goes on with the next.
    if (active->GetServiceTargetByIndex(i, target) == NRVResult::kSuccess && target)
      items.emplace_back(service_item->GetTreeItem(), NewTargetItem(service_item, target));
  }
  SetActiveView(tleframe::kViewTree);
  m_panes->DeleteChildNodes(service_item->GetTreeItem());
  // The old nodes are gone by now, so each device appears once; inserting first would have the new
  // nodes deleted with the old.
  m_panes->InsertItems(items);
  m_panes->SelectNode(service_item->GetTreeItem());
  m_panes->ShowItem(service_item);
  m_panes->RefreshAllIcons();
  // Set once more at the end, so that the tree is the active pane whatever the calls above did to
  // it.
  SetActiveView(tleframe::kViewTree);
}

// The device commands work on the selection of the pane the user works in
// and run their dialogs; then the tree's images follow and the tree is the
// active pane.
void CMainFrame::RunDeviceCommand(void (*command)(const tleframe::CDeviceCommandViews&)) {
  if (!m_panes || !GetLeftView()) {
    tleframe::DeviceOperationNotAvailable(this, "This device command");
    return;
  }
  tleframe::CDeviceCommandViews views;
  views.frame = this;
  views.tree = GetLeftView();
  views.list = GetRightView();
  // Read before the command runs, since afterwards the tree is made the active pane. The command
  // thus knows in which pane the user made the selection.
  views.list_active = m_activeView == tleframe::kViewList;
  // The callback uses m_panes unchecked; the test at the top of this method covers it for the time
  // of the command.
  views.show_in_list = [this](CRVItem* item) { m_panes->ShowItem(item); };
  command(views);
  // The command returns nothing, so this is done after a cancelled dialog as well.
  SetActiveView(tleframe::kViewTree);
  m_panes->RefreshAllIcons();
}

// Device operations of the search-and-add and device-dialog pieces.
void CMainFrame::OnMenuTargetAddSearch() {
  CRVScopeTrace trace(Log(), this, "CMainFrame::OnMenuTargetAddSearch()");
  // The namespace has to be written out: within this class the bare name means the member function
  // itself.
  RunDeviceCommand(&tleframe::OnMenuTargetAddSearch);
}

void CMainFrame::OnMenuTargetAddAttr() {
  CRVScopeTrace trace(Log(), this, "CMainFrame::OnMenuTargetAddAttr()");
  RunDeviceCommand(&tleframe::OnMenuTargetAddAttr);
}

void CMainFrame::OnMenuTargetDelete() {
  CRVScopeTrace trace(Log(), this, "CMainFrame::OnMenuTargetDelete()");
  RunDeviceCommand(&tleframe::OnMenuTargetDelete);
}

void CMainFrame::OnMenuTargetSetting() {
  CRVScopeTrace trace(Log(), this, "CMainFrame::OnMenuTargetSetting()");
  // The handler's name differs from the operation it starts: this command opens the device
  // identity operation.
  RunDeviceCommand(&tleframe::OnMenuDeviceIdentity);
}

void CMainFrame::OnMenuTargetSettingPort() {
  CRVScopeTrace trace(Log(), this, "CMainFrame::OnMenuTargetSettingPort()");
  if (!m_panes) return;
  CRVServiceTargetItem* item = nullptr;
  if (m_activeView == tleframe::kViewTree) {
    item = dynamic_cast<CRVServiceTargetItem*>(m_panes->GetSelectedItem());
  } else if (m_activeView == tleframe::kViewList) {
    const std::vector<CRVItem*> rows = SelectedListItems();
    // The same rule as in GetCommandState: one row exactly. It is tested again because the handler
    // takes the front row and would read past an empty selection.
    if (rows.size() != 1) return;
    item = dynamic_cast<CRVServiceTargetItem*>(rows.front());
  }
  if (!item || !item->GetServiceTarget() || !item->GetService()) return;
  // The operation takes a list of devices and gets a single one. It does not go through
  // RunDeviceCommand, so the active pane stays as it is.
  tleframe::OnMenuTargetSettingPort(this, {item->GetServiceTarget()});
}

void CMainFrame::OnMenuTargetNameSet() {
  CRVScopeTrace trace(Log(), this, "CMainFrame::OnMenuTargetNameSet()");
  if (tleframe::OnMenuTargetNameSet(this) != fd::ui::IDOK) return;
  // The display style changed: every device item of every service takes
  // the display name its device's map now gives.
  CRVServiceMgr* services = CRVServiceMgr::GetInstance();
  // Goes through the services one by one and not just the active one, because the display style
  // applies to them all.
  for (int i = 0; i < services->GetServiceCount(); ++i) {
    CRVServiceItem* service_item = services->GetServiceItem(services->GetService(i));
    if (!service_item) continue;
    for (int c = 0; c < service_item->GetChildCount(); ++c) {
      auto* item = dynamic_cast<CRVServiceTargetItem*>(service_item->GetChild(static_cast<unsigned>(c)));
      IRVServiceTarget* target = item ? item->GetServiceTarget() : nullptr;
      if (!target) continue;
      CRVDisplayPropertyMap* raw = nullptr;
      const bool found = target->GetDisplayPropertyMap(raw) == NRVResult::kSuccess && raw;
      // The map belongs to the caller. It is taken over before the result is tested, so that a map
      // handed out along with a failure is freed too.
      std::unique_ptr<CRVDisplayPropertyMap> map(raw);
      if (!found) continue;
      const qvstd::CQVString name = map->getDisplayName();
      item->SetName(name);
      // The item and its tree node each hold the name, so both are set; otherwise the pane would
      // go on showing the old one.
      if (m_panes) m_panes->SetNodeText(item->GetTreeItem(), name);
    }
  }
  if (m_panes) m_panes->RefreshAllIcons();
}

void CMainFrame::OnMenuServiceTargetMapping() {
  CRVScopeTrace trace(Log(), this, "CMainFrame::OnMenuServiceTargetMapping()");
  // The left view is needed because the changes are applied to the tree through it.
  if (!m_panes || !GetLeftView()) return;
  // The entry function applies the recorded changes to the tree and
  // refreshes its icons whatever the dialog's answer.
  tleframe::OnMenuServiceTargetMapping(this, GetLeftView());
  SetActiveView(tleframe::kViewTree);
}

void CMainFrame::OnMenuSave() {
  CRVScopeTrace trace(Log(), this, "CMainFrame::OnMenuSave()");
  // One save at a time: the frame takes no command while one runs.
  if (fd::ui::work_running()) return;
  // The wait cursor covers just the start of the save, as it is restored when this handler
  // returns. Leaving the program does not cut the save off: CRavelinApp::ExitInstance waits for
  // running work before it tears anything down.
  WaitCursor wait;
  // Returns at once; the frame takes no input until the files are saved.
  CRVPrgBar4RW::SaveInBackground(tleframe::FrameString(kSavingSettings), this);
}

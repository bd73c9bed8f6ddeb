/*
 * Decides what a command means at the moment: who handles it, whether it is enabled or checked,
 * and which devices it works on. The answers come from the command id and from a CommandContext
 * that the caller fills with the active pane, its selection and the listed ids. For saving
 * attributes, GetCommandState collects the devices through SelectionTargets and lets their service
 * decide. ImportFileType stands apart and picks the import format from the file's name.
 */
#include "frame/FrameCommands.h"

#include <rvcommon/CRVServiceTargetList.h>
#include <rvcommon/IRVService.h>
#include <views/CRVItem.h>
#include <views/CRVServiceItem.h>
#include <views/CRVServiceTargetItem.h>

#include <algorithm>

namespace tleframe {

CommandRoute RouteCommand(std::uintptr_t wparam) {
  const unsigned id = static_cast<unsigned>(wparam & 0xFFFF);
  // The exclusion compares the whole value, not the masked id: Undo All goes to the active view
  // when the upper bits are zero, and with upper bits set the exclusion does not apply.
  if (id >= kFrameCmdFirst && id <= kFrameCmdLast && wparam != static_cast<std::uintptr_t>(kCmdUndoAll))
    return CommandRoute::kFrameTable;
  return CommandRoute::kActiveView;
}

const std::vector<int>& FrameCommandIds() {
  static const std::vector<int> ids = {
      kCmdGetAttributes,    kCmdSaveAttributes,   kCmdFileImport,      kCmdFileExport,
      kCmdExit,             kCmdAttrCustomize,    kCmdVersion,         kCmdUndoAll,
      kCmdToolbar,          kCmdTargetValueMapping, kCmdTargetSetting, kCmdPasteDevice,
      kCmdTargetDelete,     kCmdTargetCopy,       kCmdTargetAddSearch, kCmdTargetAddAttr,
      kCmdSortDescending,   kCmdSortAscending,    kCmdServiceTargetMapping, kCmdQvSoftwareHelp,
      kCmdSelectAll,        kCmdTargetNameSet,    kCmdProductHomePage, kCmdSave,
      kCmdTargetSpecifyAdd, kCmdHelp,             kCmdTargetSettingPort, kCmdVendorHomePage,
      kCmdPasswordChange,
  };
  return ids;
}

// Fills TARGETS with the selected devices and returns the item of their service. Earlier content
// of TARGETS is dropped first. The tree gives at most one device, the list can give several.
CRVServiceItem* SelectionTargets(const CommandContext& context, CRVServiceTargetList& targets) {
  while (targets.GetItemCount() > 0) targets.RemoveAt(0);
  CRVItem* service_item = nullptr;
  if (context.viewKind == kViewTree && context.treeItem &&
      context.treeItem->GetType() == CRVItem::kTypeServiceTarget) {
    if (auto* device = dynamic_cast<CRVServiceTargetItem*>(context.treeItem)) targets.Append(device->GetServiceTarget());
    service_item = context.treeItem->GetParent();
  } else if (context.viewKind == kViewList && !context.listItems.empty() && context.listItems.front() &&
             context.listItems.front()->GetType() == CRVItem::kTypeServiceTarget) {
    // The first row decides: it had to be a device to get here, and its parent stands for the
    // service of the whole selection. Later rows that are no devices are passed over.
    for (CRVItem* item : context.listItems)
      if (auto* device = dynamic_cast<CRVServiceTargetItem*>(item)) targets.Append(device->GetServiceTarget());
    service_item = context.listItems.front()->GetParent();
  }
  auto* service = dynamic_cast<CRVServiceItem*>(service_item);
  // Without a service item above the devices they are dropped again, so a null result comes with
  // an empty TARGETS.
  if (!service) {
    while (targets.GetItemCount() > 0) targets.RemoveAt(0);
    return nullptr;
  }
  return service;
}

namespace {

bool Listed(const CommandContext& context, int id) {
  return std::find(context.listed.begin(), context.listed.end(), id) != context.listed.end();
}

bool IsPasteSource(const CommandContext& context, CRVItem* item) {
  // A context without the isPasteSource callback offers no paste.
  return item && item->GetType() == CRVItem::kTypeService && context.isPasteSource && context.isPasteSource(item);
}

bool SaveAttributesAvailable(const CommandContext& context) {
  if (context.tallyonData) return false;
  CRVServiceTargetList targets;
  CRVServiceItem* service_item = SelectionTargets(context, targets);
  if (!service_item || targets.GetItemCount() == 0) return false;
  IRVService* service = service_item->GetService();
  // The service has the last word; a non-zero answer means available.
  return service && service->IsSTContextMenuItemAvaliable(targets, kCmdSaveAttributes) != 0;
}

}  // namespace

CommandState GetCommandState(int id, const CommandContext& context) {
  CommandState state;
  // Being listed is a condition for the commands that work on data or devices. Exit, the help and
  // home page commands, the password change and the toolbar switch ignore it.
  const bool listed = Listed(context, id);
  switch (id) {
    case kCmdExit:
    case kCmdVersion:
    case kCmdQvSoftwareHelp:
    case kCmdProductHomePage:
    case kCmdHelp:
    case kCmdVendorHomePage:
    case kCmdPasswordChange:
      state.enabled = true;
      break;
    case kCmdToolbar:
      state.enabled = true;
      state.checked = context.toolbarVisible;
      break;
    case kCmdSaveAttributes:
      state.enabled = listed && SaveAttributesAvailable(context);
      break;
    case kCmdFileExport:
      state.enabled = listed && context.activeService && context.activeService->GetServiceTargetCount() > 0;
      break;
    case kCmdTargetSetting:
    case kCmdTargetSettingPort:
      // These commands work on one device, so the list must have exactly one row selected. For the
      // tree the active pane is enough; the type of its item is not tested here.
      state.enabled = listed && (context.viewKind == kViewTree ||
                                 (context.viewKind == kViewList && context.listItems.size() == 1));
      break;
    case kCmdPasteDevice:
      // In the list a paste is offered with no row selected. The service is then found as the
      // parent of the first row, so a list without rows offers none.
      state.enabled =
          listed && ((context.viewKind == kViewTree && IsPasteSource(context, context.treeItem)) ||
                     (context.viewKind == kViewList && context.listItems.empty() && context.firstRowItem &&
                      IsPasteSource(context, context.firstRowItem->GetParent())));
      break;
    case kCmdTargetAddSearch:
    case kCmdTargetAddAttr:
      state.enabled = listed && context.activeService;
      break;
    case kCmdSelectAll:
      state.enabled = listed && context.firstRowItem;
      break;
    case kCmdGetAttributes:
    case kCmdFileImport:
    case kCmdAttrCustomize:
    case kCmdUndoAll:
    case kCmdTargetValueMapping:
    case kCmdTargetDelete:
    case kCmdTargetCopy:
    case kCmdSortDescending:
    case kCmdSortAscending:
    case kCmdServiceTargetMapping:
    case kCmdTargetNameSet:
    case kCmdSave:
    case kCmdTargetSpecifyAdd:
      state.enabled = listed;
      break;
    default:
      break;
  }
  return state;
}

ImportType ImportFileType(const std::string& path) {
  // The comparison is case-sensitive: "a.CSV" ends up as kNone.
  auto ends_with = [&](const char* suffix) {
    const std::string s(suffix);
    return path.size() >= s.size() && path.compare(path.size() - s.size(), s.size(), s) == 0;
  };
  // A CSV file named after an exported MB1 file ("x.mb1.csv", "dir.mb1/a.csv")
  // is still a CSV file.
  if (ends_with(".csv")) return ImportType::kCsv;
  // The size is unsigned, so a shorter path would wrap around in the subtraction below.
  if (path.size() < 4) return ImportType::kNone;
  const std::size_t from = path.size() - 4;
  // The search runs backwards from the last four characters to the start, so the extension may
  // stand anywhere: "job.mb1.bak" has from = 7, is found at 3 and counts as MB1. MB1 is tried
  // before CSV, so "a.mb1/b.csv.bak" is MB1 too.
  if (path.rfind(".mb1", from) != std::string::npos) return ImportType::kMb1;
  if (path.rfind(".csv", from) != std::string::npos) return ImportType::kCsv;
  return ImportType::kNone;
}

}  // namespace tleframe

// The main window's commands without the window: which commands the frame's
// own table handles and which go to the active pane, the enabling rule of
// each command for a selection, and which reader an import file gets.
#pragma once

#include <shell/FrameMenus.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CRVItem;
class CRVServiceItem;
class CRVServiceTargetList;
class IRVService;

namespace tleframe {

// The frame's command ids (beside those of shell/FrameMenus.h).
enum : int {
  kCmdFileImport = 32771,
  kCmdFileExport = 32772,
  kCmdTargetSetting = 32774,
  kCmdTargetDelete = 32775,
  kCmdTargetCopy = 32776,
  kCmdToolbar = 32779,
  kCmdSortAscending = 32780,
  kCmdSortDescending = 32781,
  kCmdTargetAddAttr = 32782,
  kCmdTargetAddSearch = 32783,
  kCmdServiceTargetMapping = 32784,
  kCmdAttrCustomize = 32785,
  kCmdTargetValueMapping = 32786,
  kCmdHelp = 32788,
  kCmdProductHomePage = 32789,
  kCmdQvSoftwareHelp = 32790,
  kCmdVersion = 32792,
  kCmdTargetNameSet = 32802,
  kCmdSave = 32820,
  kCmdTargetSpecifyAdd = 32821,
  kCmdVendorHomePage = 32832,
  kCmdTargetSettingPort = 32833,
  kCmdPasswordChange = 32841,
  kCmdListMoveUp = 2008,
  kCmdListMoveDown = 2009,
};

// The range of the frame's own command table.
inline constexpr unsigned kFrameCmdFirst = 32771;
inline constexpr unsigned kFrameCmdLast = 39999;

// Where a command goes: the frame's table for ids 32771..39999 (low 16 bits
// of WPARAM) except Undo All; the active pane for everything else.
enum class CommandRoute { kFrameTable, kActiveView };
CommandRoute RouteCommand(std::uintptr_t wparam);

// Which pane is active.
enum ViewKind : int { kViewTree = 0, kViewList = 1, kViewNone = 2 };

// What the enabling rules look at.
struct CommandContext {
  int viewKind = kViewNone;
  CRVItem* treeItem = nullptr;          // the tree's selected item
  std::vector<CRVItem*> listItems;      // the list's selected rows, in row order
  CRVItem* firstRowItem = nullptr;      // the list's first row; null when empty
  std::vector<int> listed;              // the UI manager's commands for the selection
  IRVService* activeService = nullptr;  // the service owning the tree's selection
  bool tallyonData = false;             // the active service keeps tallying data
  bool toolbarVisible = true;
  std::function<bool(CRVItem*)> isPasteSource;  // the service item devices were copied from
};

struct CommandState {
  bool enabled = false;
  bool checked = false;
};

// The frame's commands, in the order of its table.
const std::vector<int>& FrameCommandIds();
// The state of frame command ID for CONTEXT; disabled for an id the frame
// does not handle.
CommandState GetCommandState(int id, const CommandContext& context);

// The service targets of the selection: the tree's device item, or every
// selected row when the first is a device item.  Fills TARGETS (emptied
// first) and answers the device items' service item; null and TARGETS empty
// for any other selection.
CRVServiceItem* SelectionTargets(const CommandContext& context, CRVServiceTargetList& targets);

// The reader an import file gets.  A name ending in ".csv" is CSV; else
// ".mb1", then ".csv", searched backwards from four characters before the
// end, pick the reader; else none.  Letter case counts.
enum class ImportType { kNone, kMb1, kCsv };
ImportType ImportFileType(const std::string& path);

}  // namespace tleframe

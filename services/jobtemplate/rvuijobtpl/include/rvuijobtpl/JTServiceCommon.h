// What the parts of the job-template service plug-in share: command numbers,
// the plug-in's log, its texts and pictures, and a few map helpers.
#pragma once

#include <rvcommon/CRVPropertyMap.h>
#include <rvcommon/NRVResult.h>

#include <qvstd/CQVString.h>

#include <string>

class BlLogging;

namespace rvuijobtpl {

// Commands of the service's and the targets' menus, and the shell's commands
// the service handles.
enum ECommand : unsigned {
  kCmdNew = 30201,
  kCmdEdit = 30202,
  kCmdCopy = 30203,
  kCmdPaste = 30204,
  kCmdDelete = 30205,
  kCmdSettings = 30206,
  kCmdImport = 30207,
  kCmdExport = 30208,
  kCmdDeleteKey = 60000,    // delete key in the tree and list views
  kCmdEnterKey = 60001,     // enter key
  kCmdDoubleClick = 60002,  // double click
  kCmdGetFromDevice = 40000,
  kCmdSaveToDevice = 40001,
  kCmdUndoAll = 32778,
};
// The menu text of a command: string (command - 9898).
inline constexpr unsigned MenuTextId(unsigned command) { return command - 9898; }

// Result codes of the plug-in's operations beyond the framework's names.
namespace NJTResult {
inline constexpr NRVResult::ECode Code(int value) { return static_cast<NRVResult::ECode>(value); }
inline constexpr NRVResult::ECode kReported = Code(1);          // carried out and reported
inline constexpr NRVResult::ECode kUnsupportedDevice = Code(-5);
inline constexpr NRVResult::ECode kNoSelection = Code(-12);
inline constexpr NRVResult::ECode kNoTargetInfo = Code(-15);
inline constexpr NRVResult::ECode kWrongDeviceType = Code(-18);
inline constexpr NRVResult::ECode kNotOverwritten = Code(-22);
inline constexpr NRVResult::ECode kOwnerNotAllowed = Code(-56);
inline constexpr NRVResult::ECode kNoConnection = Code(-61);
inline constexpr NRVResult::ECode kLimitationFailed = Code(-63);
inline constexpr NRVResult::ECode kImportReported = Code(-66);
inline constexpr NRVResult::ECode kGetAllFailed = Code(-67);
inline constexpr NRVResult::ECode kLocalOnly = Code(-69);        // kept in the application only
inline constexpr NRVResult::ECode kNoScanner = Code(-71);
inline constexpr NRVResult::ECode kTypeChangeDrops = Code(-72);
inline constexpr NRVResult::ECode kLanguage = Code(-78);         // language not editable here
inline constexpr NRVResult::ECode kNoManagementService = Code(-84);
inline constexpr NRVResult::ECode kInternal = Code(-9999);       // document not decoded or read
}  // namespace NJTResult

// The plug-in's log "Ravelin_JobTemplate": levels 1 errors, 4 information,
// 16 trace.  Never log a document, a password or a community.
BlLogging& Log();

// String ID of the plug-in's resource module ("" when missing).
qvstd::CQVString LoadText(unsigned id);
// The bytes of picture ID (an icon) of the resource module; "" when missing.
std::string LoadIcon(unsigned id);

// Setting results and states written the same way everywhere.
inline void SetResult(CRVPropertyMap* node, int result) {
  if (node) node->setSettingResult(static_cast<CRVPropertyMap::ESettingResultType>(result));
}

}  // namespace rvuijobtpl

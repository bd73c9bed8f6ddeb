// The main frame's device-setting commands, one entry function each.  The
// frame calls them from its command handlers on the GUI thread; each runs
// its dialog modally and returns the dialog's end code (fd::ui::IDOK /
// IDCANCEL), 0 when nothing was opened.
#pragma once

#include <vector>

class CRVLeftView;
class IRVServiceTarget;
class QWidget;

namespace tleframe {

// The command numbers (32833, 32802, 32784) are the frame's
// (frame/FrameCommands.h).

// 32833: the communication settings of one device.  SELECTED holds the
// service targets selected in the pane that has the focus: the tree's
// selected device, or the list pane's selected devices (none when the focus
// is elsewhere).  Opens nothing unless it holds exactly one target and the
// controller has a target manager.  The dialog stores the settings itself.
int OnMenuTargetSettingPort(QWidget* frame, const std::vector<IRVServiceTarget*>& selected);

// 32802: the display mode of device names.  On IDOK the style changed and
// was saved: the frame then renames every device item of every service in
// the tree from its service target's display name.
int OnMenuTargetNameSet(QWidget* frame);

// 32784: the mapping of services to devices.  Runs the dialog without a
// parent over the service manager and TREE; whatever the answer, activates
// TREE, lets it apply the recorded changes (ApplyMappingChanges) and
// refresh its icons.
int OnMenuServiceTargetMapping(QWidget* frame, CRVLeftView* tree);

}  // namespace tleframe

// The main frame's device commands: "Search and Add Device" (32783), "Add
// Device" (32782), "Delete Device" (32775) and "Device Identity Info"
// (32774).  The frame calls one entry function per command with its panes;
// each runs its dialogs modally and then updates the panes.
#pragma once

#include <functional>

class CRVItem;
class CRVLeftView;
class CRVRightView;
class QWidget;

namespace tleframe {

// What the device commands need of the main frame.
struct CDeviceCommandViews {
  // The frame window (owner of the dialogs); may be null.
  QWidget* frame = nullptr;
  // The tree pane: new device items are inserted into it, and its selection
  // names the active service and the selected device.
  CRVLeftView* tree = nullptr;
  // The list pane; the commands that work on the selection take the
  // selected rows from it when LIST_ACTIVE (the user works in the list).
  CRVRightView* list = nullptr;
  bool list_active = false;
  // Shows ITEM's contents in the list pane (the list pane's ShowItem).
  std::function<void(CRVItem*)> show_in_list;
};

// 32783 OnMenuTargetAddSearch: searches the network, adds the chosen device
// and inserts a device item for every device added, however the dialog
// ended.
void OnMenuTargetAddSearch(const CDeviceCommandViews& views);
// 32782 OnMenuTargetAddAttr: the "Add Device" dialog for the active service;
// inserts a device item for every service target it made.
void OnMenuTargetAddAttr(const CDeviceCommandViews& views);
// 32775 OnMenuTargetDelete: asks for confirmation, then deletes the devices
// selected in the pane the user works in (the list's selected rows, or the
// tree's device) from all services, the tree and the managed devices; with
// the option to delete from all services cleared, from their own service
// only.
void OnMenuTargetDelete(const CDeviceCommandViews& views);
// 32774 OnMenuDeviceIdentity: the "Device Identity Info" dialog for the
// selected device (the tree's, or the one selected list row); however the
// dialog ended, the tree follows what changed: the nodes the target
// observer collected are refreshed, removed device items leave the tree and
// moved ones are rebuilt.
void OnMenuDeviceIdentity(const CDeviceCommandViews& views);

}  // namespace tleframe

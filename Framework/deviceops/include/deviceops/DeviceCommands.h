// The main frame's device commands: "Search and Add Device" (32783), "Add
// Device" (32782), "Delete Device" (32775) and "Device Identity Info"
// (32774).  The frame calls one entry function per command with its panes;
// each runs its dialogs modally and then updates the panes.
#pragma once

#include <functional>

class CRVItem;
class CRVLeftView;
class QWidget;

namespace tleframe {

// What the device commands need of the main frame.
struct CDeviceCommandViews {
  // The frame window (owner of the dialogs); may be null.
  QWidget* frame = nullptr;
  // The tree pane: new device items are inserted into it, and its selection
  // names the active service and the selected device.
  CRVLeftView* tree = nullptr;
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
// 32775 OnMenuTargetDelete: asks for confirmation, then deletes the selected
// device from all services, the tree and the managed devices.
void OnMenuTargetDelete(const CDeviceCommandViews& views);
// 32774 OnMenuDeviceIdentity: the "Device Identity Info" dialog for the
// selected device; afterwards removed device items leave the tree and moved
// ones are shown again.
void OnMenuDeviceIdentity(const CDeviceCommandViews& views);

}  // namespace tleframe

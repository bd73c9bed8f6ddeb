// The device operations the frame's commands start (device search and add,
// the device dialogs, the background save).  Each operation that this build
// does not hold yet goes through DeviceOperationNotAvailable, which logs it
// and tells the user, so that no command silently does nothing.
#pragma once

#include <qvstd/CQVString.h>

#include <string>
#include <vector>

class CMainFrame;

namespace tleframe {

// Logs "<OPERATION> is not available in this build" and shows it.
void DeviceOperationNotAvailable(CMainFrame* frame, const char* operation);

// The import's status report (devices the import skipped) and the paste
// report.  Until the device operations' report dialogs are part of the build
// both show their texts in a plain message box.
void ShowImportStatus(CMainFrame* frame, const qvstd::CQVString& service, const std::vector<qvstd::CQVString>& skipped);
void ShowPasteReport(CMainFrame* frame, const std::string& caption, const std::string& heading,
                     const std::string& report);

}  // namespace tleframe

// The reports the frame's device commands show, and the message of a device
// command that cannot run (DeviceOperationNotAvailable logs it and tells the
// user, so that no command silently does nothing).
#pragma once

#include <qvstd/CQVString.h>

#include <string>
#include <vector>

class CMainFrame;
class QWidget;

namespace tleframe {

// Logs "<OPERATION> is not available in this build" and shows it.
void DeviceOperationNotAvailable(CMainFrame* frame, const char* operation);

// The import's status report: the devices whose settings the import
// skipped (window "<SERVICE> - Status" over FRAME).
void ShowImportStatus(QWidget* frame, const qvstd::CQVString& service, const std::vector<qvstd::CQVString>& skipped);
// The paste report: which devices went to which services (no owner window).
void ShowPasteReport(const std::string& caption, const std::string& heading, const std::string& report);

}  // namespace tleframe

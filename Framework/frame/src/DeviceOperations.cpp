/*
 * Puts the outcome of a device operation on screen: a message for an operation that cannot run,
 * the devices an import skipped, or the report of a paste.
 */
#include "frame/DeviceOperations.h"

#include "frame/CMainFrame.h"

#include <deviceops/CRVUntypedDevicesStatus.h>
#include <deviceops/CRVReportResultDlg.h>
#include <shell/FrameMessage.h>
#include <shell/LogSession.h>

#include <BlLogging.h>
#include <fd/ui.h>

#include <string>

namespace tleframe {

void DeviceOperationNotAvailable(CMainFrame* frame, const char* operation) {
  // OPERATION must not be null. It begins the sentence in both log and box: "This device command"
  // gives "This device command is not available in this build."
  GetLogSession()->LogWrite(1, "%s is not available in this build", operation);
  FrameMessage(std::string(operation) + " is not available in this build.", fd::ui::MB_OK | fd::ui::MB_ICONINFORMATION,
               frame);
}

void ShowImportStatus(QWidget* frame, const qvstd::CQVString& service, const std::vector<qvstd::CQVString>& skipped) {
  CRVDeviceSpecifyResult dialog(frame);
  dialog.SetResult(service, skipped);
  dialog.DoModal();
}

void ShowPasteReport(const std::string& caption, const std::string& heading, const std::string& report) {
  CRVReportResultDlg::ShowReport(caption.c_str(), heading.c_str(), "", report.c_str());
}

}  // namespace tleframe

#include "frame/DeviceOperations.h"

#include "frame/CMainFrame.h"

#include <shell/FrameMessage.h>
#include <shell/LogSession.h>
#include <views/FrameStrings.h>

#include <BlLogging.h>
#include <fd/ui.h>

#include <string>

namespace tleframe {

void DeviceOperationNotAvailable(CMainFrame* frame, const char* operation) {
  GetLogSession()->LogWrite(1, "%s is not available in this build", operation);
  FrameMessage(std::string(operation) + " is not available in this build.", fd::ui::MB_OK | fd::ui::MB_ICONINFORMATION,
               frame);
}

void ShowImportStatus(CMainFrame* frame, const qvstd::CQVString& service, const std::vector<qvstd::CQVString>& skipped) {
  std::string text = service.c_str();
  for (const qvstd::CQVString& line : skipped) {
    GetLogSession()->LogWrite(4, "IMPORT:skipped: %s", line.c_str());
    text += "\n";
    text += line.c_str();
  }
  fd::ui::message_box(frame, text, FrameString(61595).c_str(), fd::ui::MB_OK | fd::ui::MB_ICONINFORMATION);
}

void ShowPasteReport(CMainFrame* frame, const std::string& caption, const std::string& heading,
                     const std::string& report) {
  fd::ui::message_box(frame, heading + "\n\n" + report, caption, fd::ui::MB_OK | fd::ui::MB_ICONINFORMATION);
}

}  // namespace tleframe

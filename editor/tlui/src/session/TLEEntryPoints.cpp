// The six UIC_ entry points: stand-alone and embedded sessions.
#include "tlui.h"

#include "TLEFrameIf.h"
#include "TLEInstructionFile.h"
#include "TLEItemButton.h"
#include "TLEPanelSetting.h"
#include "TLESession.h"
#include "session/session_internal.h"

#include <TLCore/TLDirectionsDocument.h>
#include <tlui/security/TLESecurityDialogsQt.h>
#include <tldevadapter.h>
#include <tldevbase.h>

#include <fd/keep_above.h>
#include <fd/screen_fit.h>

#include <QEventLoop>
#include <QPointer>
#include <QWidget>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The adapter could not start: string 1028 with the document's name.
void report_adapter_failure(const TLEInstructionInfo& info) {
  TLEMessageBox(TLEInsertTexts(TLELoadString(1028), {info.InstructionFile}),
                fd::ui::MB_ICONERROR);
}

// Makes the session's frame and hands it the session's settings; null (result
// 1008 stored) when no frame factory is registered or it makes none.  An
// embedded session's frame is transient for its OWNER's window before it is
// first shown: the window system reads that when the window is mapped, and
// keeps the frame above the window it disables.
TLEFrameIf* create_frame(const TLEInstructionInfo& info, QWidget* owner = nullptr) {
  TLUI::NLogic::TLEInstallSecurityDialogs();
  // The start node's panel button opens the panel setting editor (no parent).
  TLEItemButton::SetPanelOpener([](QWidget*) { return TLERunPanelSetting(nullptr); });
  TLEFrameFactory factory = TLEGetFrameFactory();
  TLEFrameIf* frame = factory ? factory() : nullptr;
  if (!frame) {
    TLE_TRACE("----- The editor frame could not be created -----");
    TLESetLastResult(TLE_SYSTEM);
    return nullptr;
  }
  frame->SetReadOnly(TLEIsReadOnly());
  frame->SetInstructionFilePath(TLEInstructionFilePath());
  if (owner) fd::ui::make_transient_for(frame->Window(), owner);
  frame->Window()->show();
  frame->SetInstructionInfo(info);
  return frame;
}

}  // namespace

void UIC_Init(const char* command_line) {
  // The editor's windows fit the screen they are shown on.
  fd::ui::fit_windows_to_screen();
  TLESetEmbedded(false);
  TLELoadResourceLibrary();
  if (!TLEParseCommandLine(command_line)) {
    TLEMessageBox(1000u, fd::ui::MB_ICONERROR);
    TLESetLastResult(TLE_INVALID_ARG);
    return;
  }
  TLEInstructionInfo info;
  int rc = ReadInstructionFile(TLEInstructionFilePath().c_str(), info);
  if (rc != 0) {
    if (rc == TLE_INVALID_ARG) {
      TLEMessageBox(1000u, fd::ui::MB_ICONERROR);
    } else if (rc == TLE_INVALID_FILE_FORMAT) {
      TLEMessageBox(TLEInsertTexts(TLELoadString(1012), {TLEInstructionFilePath()}),
                    fd::ui::MB_ICONERROR);
    } else if (rc == TLE_NO_MEMORY) {
      TLEMessageBox(1044u, fd::ui::MB_ICONERROR);
    }
    TLESetLastResult(rc);
    return;
  }
  if (!info.MachineOID.empty() && !info.TargetModelList.empty()) info.MachineOID.clear();
  if (TLA_Init(info.MachineOID.c_str()) != 0) {
    report_adapter_failure(info);
    TLESetLastResult(TLE_ADAPTER_FAILED);
    return;
  }
  if (info.MachineOID.empty() && info.EffectiveNumberOfTrees != 14 &&
      info.EffectiveNumberOfTrees != 15) {
    TLEMessageBox(1000u, fd::ui::MB_ICONERROR);
    TLESetLastResult(TLE_INVALID_ARG);
    return;
  }
  TLEFrameIf* frame = create_frame(info);
  if (!frame) return;
  if (!frame->OpenDocument(nullptr)) {
    frame->Close();
  } else {
    frame->AfterOpen();
  }
}

int UIC_InitEx(QWidget* owner, const char* sysoid, const char* model_code, const char* xml) {
  fd::ui::fit_windows_to_screen();
  TLESetModified(false);
  TLESetEmbedded(true);
  TLELoadResourceLibrary();
  if (!owner) return TLE_INVALID_ARG;
  if (xml && *xml == '\0') return TLE_INVALID_ARG;

  TLEInstructionInfo info;
  info.MachineOID = sysoid ? sysoid : "";
  int figures = 15;
  if (!info.MachineOID.empty()) {
    figures = TLDevUtil::GetSysOidFigures(info.MachineOID.c_str());
  } else {
    figures = TLEIsEmptyText(model_code) ? 15 : std::atoi(model_code);
    info.EffectiveNumberOfTrees = figures;
  }
  // A device's sysObjectID of another length than the editor's own models'
  // (14 or 15 components) names a model only when the model map lists it as
  // it stands (the models of the device plug-ins).  Any other one is refused
  // with 10 as before, now with the frame's message for a device it cannot
  // edit: the caller shows nothing of its own when the editor does not start.
  const bool other_length = !info.MachineOID.empty() && figures != 14 && figures != 15;
  if (!other_length && figures != 14 && figures != 15) return TLE_INVALID_ARG;
  info.InstructionFile = TLELoadString(57351);
  const bool adapter_ready = TLA_Init(info.MachineOID.c_str()) == 0;
  if (other_length && (!adapter_ready || TLA_FindDevice(info.MachineOID.c_str(), 0) < 0)) {
    TLEMessageBox(1000u, fd::ui::MB_ICONERROR);
    return TLE_INVALID_ARG;
  }
  if (!adapter_ready) {
    report_adapter_failure(info);
    return TLE_ADAPTER_FAILED;
  }

  TLEFrameIf* frame = create_frame(info, owner);
  if (!frame) return TLEGetLastResult();
  QPointer<QWidget> window(frame->Window());
  // The window belongs to the calling module: closing it ends the session,
  // never the caller's application (even when it is the last window shown).
  window->setAttribute(Qt::WA_QuitOnClose, false);
  QPointer<QWidget> caller(owner);
  caller->setEnabled(false);
  // A click on the disabled owner brings the editor forward, as on a window
  // under a modal dialog.
  fd::ui::KeepAboveOwner keep_above(window, owner);
  if (!frame->OpenDocument(xml)) {
    frame->Close();
  } else {
    frame->AfterOpen();
    // The session runs until the frame's window is gone.
    if (window) {
      QEventLoop loop;
      QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
      loop.exec();
    }
  }
  if (caller) {
    caller->setEnabled(true);
    caller->activateWindow();
  }
  return TLEGetLastResult();
}

int UIC_GetXMLBuff(char* buffer, unsigned int* size) {
  if (!size) return TLE_INVALID_ARG;
  TLCore::TLDirectionsDocument* document = TLEGetCurrentDocument();
  const char* text = document ? document->GetBuff() : nullptr;
  if (TLEIsEmptyText(text)) {
    *size = 0;
    return TLE_WRITE_XML_FAIL;
  }
  std::size_t needed = std::strlen(text) + 1;
  if (needed > 0xFFFFFFFFu) {
    *size = 0;
    return TLE_WRITE_XML_FAIL;
  }
  unsigned int n = static_cast<unsigned int>(needed);
  if (buffer && *size >= n) {
    std::memcpy(buffer, text, n);
    *size = n;
    return 0;
  }
  *size = n;
  return TLE_BUFFER_TOO_SMALL;
}

void UIC_Term() {
  TLEFreeResourceLibrary();
  TLEStopLogging();
  TLA_Term();
}

void UIC_TermEx() { UIC_Term(); }

int UIC_GetLastError() { return TLEGetLastResult(); }

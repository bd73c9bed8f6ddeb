// The editor frame as the rest of the editor sees it.  The entry points make
// exactly one frame per session through the factory that the frame's own
// library registers (TLESetFrameFactory); tests register a fake.
#pragma once

#include <tlui_export.h>

#include "TLEDefs.h"

#include <string>
#include <vector>

class QWidget;
namespace TLCore {
class TLServiceItem;
}

class TLUI_EXPORT TLEFrameIf {
 public:
  virtual ~TLEFrameIf();

  // The frame's window.  It deletes itself (and this object) when closed.
  virtual QWidget* Window() = 0;

  // Session set-up, in the order the entry points call them.
  virtual void SetReadOnly(bool read_only) = 0;
  virtual void SetInstructionFilePath(const std::string& path) = 0;
  virtual void SetInstructionInfo(const TLEInstructionInfo& info) = 0;
  // Opens the document: from XML (embedded; null for a new document) or from
  // the instruction record's file (stand-alone, XML null).  False: the frame
  // has stored the result and shown its message; the caller closes it.
  virtual bool OpenDocument(const char* xml) = 0;
  virtual void AfterOpen() = 0;
  // Asks the frame to close (as the window's close message does).
  virtual void Close() = 0;

  // Services of the selected models.
  virtual bool IsServiceSupported(int editor_type) = 0;
  virtual void LoadSupportedServices(const char* sysoid) = 0;
  virtual void EnableServiceButtons(bool enable) = 0;
  // Selection display of the flow's selected item, and its clearing.
  virtual void UpdateSelectionDisplay() = 0;
  virtual void ClearSelectionDisplay() = 0;
  virtual void ShowItemInViews(TLCore::TLServiceItem* item, int editor_type) = 0;
  // The information values (a text list and two texts); true when in use.
  virtual bool GetInformationValues(std::vector<std::string>& list, std::string& first,
                                    std::string& second) = 0;
  // Selects the chosen models in the capability adapter and rebuilds its tables.
  virtual bool ApplyModelChoice() = 0;
  // Checks the whole flow before a save (each item's validator).
  virtual bool CheckFlow() = 0;
  // The flow's selected item (null for none or the start item) and its type.
  virtual TLCore::TLServiceItem* GetSelectedFlowItem(int* editor_type) = 0;
  virtual bool IsAssociatedWith(const std::string& name, const std::string& by) = 0;
};

using TLEFrameFactory = TLEFrameIf* (*)();
// Registers the factory that makes the session's frame (null: none).
TLUI_EXPORT void TLESetFrameFactory(TLEFrameFactory factory);
TLUI_EXPORT TLEFrameFactory TLEGetFrameFactory();

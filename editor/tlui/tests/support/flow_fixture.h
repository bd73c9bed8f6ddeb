// Documents and a recording frame for the tests of the flow: a job template
// built from service snippets, loaded as the session's current document with
// the first capability model selected.
#pragma once

#include "TLEFrameIf.h"

#include <TLCore/TLDirectionsDocument.h>
#include <TLCore/TLServiceItem.h>
#include <QWidget>

#include <string>
#include <vector>

namespace flowtest {

// Snippets of the document process (operation attributes as given).
std::string Scan(const std::string& attributes = "", const std::string& inside = "");
std::string Output(const std::string& destination, const std::string& attributes = "");
std::string Mail(const std::string& attributes = "", const std::string& format = "");
std::string Fax(const std::string& attributes = "");
std::string FileTransfer(const std::string& attributes = "");
std::string Print(const std::string& attributes = "");
std::string BoxStore(const std::string& number);
std::string Invoke();
std::string Sequence(const std::vector<std::string>& steps);
std::string Concurrence(const std::vector<std::string>& steps);
// A whole document with PROCESS as its document process and SETUP as its
// operator inputs.
std::string Document(const std::string& process, const std::string& setup = "");

// A frame that answers "supported" for every kind unless told otherwise and
// records the flow's calls by name.
class RecordingFrame : public TLEFrameIf {
 public:
  QWidget* Window() override { return nullptr; }
  void SetReadOnly(bool) override {}
  void SetInstructionFilePath(const std::string&) override {}
  void SetInstructionInfo(const TLEInstructionInfo&) override {}
  bool OpenDocument(const char*) override { return true; }
  void AfterOpen() override {}
  void Close() override {}
  bool IsServiceSupported(int kind) override;
  void LoadSupportedServices(const char*) override {}
  void EnableServiceButtons(bool enable) override;
  void UpdateSelectionDisplay() override { calls.push_back("update"); }
  void ClearSelectionDisplay() override { calls.push_back("clear"); }
  void ShowItemInViews(TLCore::TLServiceItem* item, int kind) override;
  bool GetInformationValues(std::vector<std::string>& list, std::string& first,
                            std::string& second) override;
  bool ApplyModelChoice() override { return true; }
  bool CheckFlow() override { return true; }
  TLCore::TLServiceItem* GetSelectedFlowItem(int*) override { return nullptr; }
  bool IsAssociatedWith(const std::string&, const std::string&) override { return false; }

  std::vector<int> unsupported;
  std::vector<std::string> calls;
  std::vector<std::string> notification;  // addresses, then subject and comment
  TLCore::TLServiceItem* shown = nullptr;
  int shown_kind = -1;
};

// Reads TEXT into the one document and makes it current; null on failure.
TLCore::TLDirectionsDocument* Load(const std::string& text);
// The document written back to text.
std::string Written(TLCore::TLDirectionsDocument* document);
// First value of ATTRIBUTE as text ("" when it has none).
std::string Text(TLCore::TLServiceItem* item, int attribute);
// First value of ATTRIBUTE as its keyword text.
std::string KeywordOf(TLCore::TLServiceItem* item, int attribute);
// The keyword text of an identifier.
std::string Keyword(int id);

}  // namespace flowtest

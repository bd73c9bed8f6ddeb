// Any bytes as a job-template document: when the library reads it, the flow
// runs its opening checks, builds, validates, commits and the document is
// written again.  A document is refused or kept whole (the same services
// before the build and after the commit), never a crash.
#include "TLEFlowController.h"
#include "TLEModelInfo.h"
#include "TLESession.h"

#include <TLCore/TLDirectionsDocument.h>
#include <fd/ui_test_seam.h>
#include <tldevadapter.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

int CountItems(TLCore::TLServiceItem* item, int depth = 0) {
  if (!item || depth > 10000) return 0;
  int count = 1;
  for (int i = 0; i < item->GetNextServiceItemCount(); ++i)
    count += CountItems(item->GetNextServiceItem(i), depth + 1);
  return count;
}

int CountAll(TLCore::TLDirectionsDocument* document) {
  TLCore::TLDocumentProcess* process = document->GetDocumentProcess();
  int count = 0;
  for (int i = 0; process && i < process->GetNextServiceItemCount(); ++i)
    count += CountItems(process->GetNextServiceItem(i));
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    TLA_Init("1.3.6.1.4.1.297.1.11.93.1.31.1.1.1");
    TLEUpdateCapabilities();
    return true;
  }();
  (void)ready;
  const std::string text(reinterpret_cast<const char*>(data), size);
  TLCore::TLDirectionsDocument* document = nullptr;
  if (TLCore::TLDirectionsDocument::CreateInstanceEx(text.c_str(), &document) != 0 || !document)
    return 0;
  TLESetCurrentDocument(document);
  fd::ui::BoxAnswerer yes({}, fd::ui::IDYES);
  const int before = CountAll(document);
  {
    TLEFlowController flow;
    if (flow.BuildFromDocument(document)) {
      flow.ValidateForSave();
      flow.CheckAgainstDevice();
      flow.CommitToDocument();
      if (CountAll(document) != before) std::abort();
      document->WriteToBuff();
    }
  }
  TLESetCurrentDocument(nullptr);
  return 0;
}

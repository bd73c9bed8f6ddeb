// Until the document model and its reader are in place, there is no document
// to read into: every read fails cleanly.
#include "TLDocumentSingleton.h"

#include "TLLog.h"
#include "TLSetupNodeImpl.h"

namespace TLCore {

TLDirectionsDocument* ResetAndReadDocument(const char* source, bool isText, TLResult& result) {
  (void)isText;
  TL_LOG(TLCoreDebug::eLogError, "TLDirectionsDocumentImpl::Read()", "読み込み失敗 [%s]",
         isText ? "(buffer)" : source);
  result = eReadFailed;
  return nullptr;
}

void ResetDocument() { DocumentSetupNode().Clear(); }

TLSetupNodeImpl& DocumentSetupNode() {
  static TLSetupNodeImpl node;
  return node;
}

}  // namespace TLCore

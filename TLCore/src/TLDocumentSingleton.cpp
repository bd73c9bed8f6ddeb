// Until the document model and its reader are in place, there is no document
// to read into: every read rebuilds the schema and empties what the document
// holds so far, then fails cleanly.
#include "TLDocumentSingleton.h"

#include "TLLog.h"
#include "TLDirectionsDocumentSchemaImpl.h"
#include "TLRelations.h"
#include "TLSetupNodeImpl.h"

namespace TLCore {

TLDirectionsDocument* ResetAndReadDocument(const char* source, bool isText, TLResult& result) {
  // Every read starts from a freshly built schema.
  TLDirectionsDocumentSchemaImpl::Instance().Clear();
  TLDirectionsDocumentSchemaImpl::Instance().Build();
  ResetDocument();
  TL_LOG(TLCoreDebug::eLogError, "TLDirectionsDocumentImpl::Read()", "読み込み失敗 [%s]",
         isText ? "(buffer)" : source);
  result = eReadFailed;
  return nullptr;
}

void ResetDocument() {
  DocumentSetupNode().Clear();
  TLRelationManager::Instance().ClearRelations();
}

TLSetupNodeImpl& DocumentSetupNode() {
  static TLSetupNodeImpl node;
  return node;
}

}  // namespace TLCore

// The document factories' side of the one document: read into it, empty it.
#include "TLDocumentSingleton.h"

#include "TLDirectionsDocumentImpl.h"

namespace TLCore {

TLDirectionsDocument* ResetAndReadDocument(const char* source, bool isText, TLResult& result) {
  TLDirectionsDocumentImpl& document = TLDirectionsDocumentImpl::Instance();
  result = isText ? document.ReadFromBuff(source) : document.Read("", source);
  return result == eSuccess ? &document : nullptr;
}

void ResetDocument() {
  // At unload the document may be gone already; never make it again then.
  if (TLDirectionsDocumentImpl* document = TLDirectionsDocumentImpl::Existing()) document->Reset();
}

}  // namespace TLCore

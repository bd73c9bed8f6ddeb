// The reader's side of the document's input: a whole read into the one
// document, with the reader's failures as the int values the document
// expects from its input.
#pragma once

#include "TLLog.h"

namespace TLCore {

class TLDirectionsDocumentImpl;

// Reads SOURCE (a path, or with IS_TEXT the whole text) into DOCUMENT, which
// the caller has emptied.  Throws the reader's exception value as an int.
TLCORE_INTERNAL void ReadIntoDocument(TLDirectionsDocumentImpl& document, const char* source,
                                      bool isText);

}  // namespace TLCore

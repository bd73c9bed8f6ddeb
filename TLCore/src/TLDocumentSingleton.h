// The link between the document factories and the one document of the
// process.  The document model supplies these.
#pragma once

#include "TLLog.h"

#include <TLCore/TLDirectionsDocument.h>

namespace TLCore {

class TLSetupNodeImpl;

// The setup node of the one document of the process.
TLCORE_INTERNAL TLSetupNodeImpl& DocumentSetupNode();

// Empties the document and reads SOURCE into it: a file path, or with
// IS_TEXT the whole XML text.  Returns the document on success, with RESULT 0;
// null and the failure code otherwise.
TLDirectionsDocument* ResetAndReadDocument(const char* source, bool isText, TLResult& result);

// Empties the document (between reads and when the library unloads).
void ResetDocument();

}  // namespace TLCore

/*
 * Lets one local reader parse a text or a file and fills the document from it. The document's
 * unregistered attributes go to the reader before it parses; header, setup and process are filled
 * next. The envelope, process request and assign attributes come last, so a failed read throws its
 * int before one of them is added.
 */
#include "TLReaderDocument.h"

#include "TLDirectionsDocumentImpl.h"
#include "reader/TLDirectionsDocumentReader.h"

namespace TLCore {

void ReadIntoDocument(TLDirectionsDocumentImpl& document, const char* source, bool isText) {
  TLDirectionsDocumentReader reader;
  reader.SetUnregisteredAttributes(document.GetUnregisteredAttributes());
  try {
    if (isText)
      reader.ReadFromBuff(source);
    else
      reader.Read(source);
    reader.GetDocument(&document.Header(), &document.Setup(), &document.Process());
  } catch (TLDirectionsDocumentReader::ETLDirectionsDocumentReaderException error) {
    throw static_cast<int>(error);
  }
  const TLDocumentReadParts& parts = reader.GetReadParts();
  for (const auto& [name, value] : parts.envelopeAttributes)
    document.AddEnvelopeAttribute(name.c_str(), value.c_str());
  for (const auto& [name, value] : parts.processRequestAttributes)
    document.AddProcessRequestAttribute(name.c_str(), value.c_str());
  for (const auto& [name, value] : parts.assignAttributes)
    document.AddAssignAttribute(name.c_str(), value.c_str());
}

}  // namespace TLCore

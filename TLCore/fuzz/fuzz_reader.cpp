// Any text handed to the document factory: it is read or refused (11),
// never a crash, a hang or a leak.  The reader is also driven on its own,
// so that the walk over the header and the setup is covered whatever the
// state of the document behind the factory.
#include "ReaderFakes.h"
#include "TLHeaderInfoImpl.h"
#include "reader/TLDirectionsDocumentReader.h"

#include <TLCore/TLDirectionsDocument.h>

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);  // stops at a NUL for the reader

  TLCore::TLDirectionsDocument* document = nullptr;
  TLCore::TLResult result = TLCore::TLDirectionsDocument::CreateInstanceEx(text.c_str(), &document);
  if (result != TLCore::eSuccess && result != TLCore::eReadFailed) std::abort();

  TLCore::TLHeaderInfoImpl header;
  tltest::FakeSetup setup;
  try {
    TLCore::TLDirectionsDocumentReader reader;
    reader.ReadFromBuff(text.c_str());
    reader.GetDocument(&header, &setup, nullptr);
  } catch (TLCore::TLDirectionsDocumentReader::ETLDirectionsDocumentReaderException) {
  }
  return 0;
}

// What the document needs from its reader and writer: filling the model
// from a file or a text, and rendering it as XML text.  The library's own
// reader and writer serve unless a test installs another pair.
#pragma once

#include "TLLog.h"

#include <TLCore/TLResult.h>

#include <string>

namespace TLCore {

class TLDirectionsDocumentImpl;

// Failures of the file output, thrown by value.  Whole-int storage: a value
// from elsewhere (an older or newer writer) is carried as it is and reported
// as an unknown error, never read as an invalid enumeration value.
enum TLWriterException : int {
  eWriterCannotOpenFile = 0,  // opened, written or closed: any other error
  eWriterAccessDenied = 1,
  eWriterOutOfMemory = 2,
  eWriterDiskFull = 3,
};

class TLCORE_INTERNAL TLDocumentIO {
 public:
  virtual ~TLDocumentIO() = default;
  // Fills DOCUMENT (already emptied) from SOURCE: a path, or with IS_TEXT the
  // whole XML text.  Throws the reader's exception value (an int) on failure.
  virtual void Read(TLDirectionsDocumentImpl& document, const char* source, bool isText) = 0;
  // The text of a reader exception value, for the log.
  virtual const char* GetReaderMessage(int exception) = 0;
  // The document as UTF-8 XML text.  Throws a TLWriterException on failure.
  virtual std::string Render(TLDirectionsDocumentImpl& document) = 0;
};

// The installed reader and writer (the library's own unless another is
// installed).  IO stays the caller's; null puts the library's back.
TLCORE_INTERNAL TLDocumentIO& GetDocumentIO();
TLCORE_INTERNAL void SetDocumentIO(TLDocumentIO* io);

// The writer exception for a C error number: EACCES, ENOMEM and ENOSPC have
// their own, everything else is "cannot open".
TLCORE_INTERNAL TLWriterException WriterExceptionOfErrno(int error);
// The text logged for a writer exception value ("不明なエラーです" for any
// other value).
TLCORE_INTERNAL const char* GetWriterExceptionMessage(int exception);
// The result a writer exception value gives the caller.
TLCORE_INTERNAL TLResult ResultOfWriterException(int exception);

// Writes TEXT to PATH in one piece ("wb"); throws a TLWriterException.
TLCORE_INTERNAL void WriteTextToFile(const char* path, const std::string& text);

}  // namespace TLCore

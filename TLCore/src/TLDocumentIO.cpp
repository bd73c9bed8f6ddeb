/*
 * Connects the document to its reader and writer and translates writer failures. GetDocumentIO
 * hands out the installed pair or, without one, the library's own, which forwards to the reader
 * and writer functions. A C error number becomes a writer exception, and that in turn a log
 * message and a result code.
 */
#include "TLDocumentIO.h"

#include "reader/TLDirectionsDocumentReader.h"
#include "reader/TLReaderDocument.h"
#include "writer/TLDirectionsDocumentWriter.h"

#include <cerrno>
#include <cstdio>

namespace TLCore {
namespace {

// The library's own reader and writer.
class LibraryDocumentIO : public TLDocumentIO {
 public:
  void Read(TLDirectionsDocumentImpl& document, const char* source, bool isText) override {
    ReadIntoDocument(document, source, isText);
  }
  const char* GetReaderMessage(int exception) override {
    return TLDirectionsDocumentReader::GetErrorMessage(
        static_cast<TLDirectionsDocumentReader::ETLDirectionsDocumentReaderException>(exception));
  }
  std::string Render(TLDirectionsDocumentImpl& document) override { return RenderDocument(document); }
};

// Returns a reference to the one stored pointer, so SetDocumentIO can assign through it.
TLDocumentIO*& Installed() {
  static TLDocumentIO* io = nullptr;
  return io;
}

}  // namespace

TLDocumentIO& GetDocumentIO() {
  static LibraryDocumentIO library;
  // Looked up on each call, so a change takes effect with the next one. An installed object must
  // outlive its use.
  TLDocumentIO* io = Installed();
  return io ? *io : library;
}

void SetDocumentIO(TLDocumentIO* io) { Installed() = io; }

TLWriterException WriterExceptionOfErrno(int error) {
  switch (error) {
    case EACCES: return eWriterAccessDenied;
    case ENOMEM: return eWriterOutOfMemory;
    case ENOSPC: return eWriterDiskFull;
    default: return eWriterCannotOpenFile;
  }
}

const char* GetWriterExceptionMessage(int exception) {
  switch (exception) {
    case eWriterCannotOpenFile: return "ファイルを開けません";
    case eWriterAccessDenied: return "アクセスが拒否されました";
    case eWriterOutOfMemory: return "メモリが足りません";
    case eWriterDiskFull: return "ディスクに空き容量がありません";
    default: return "不明なエラーです";
  }
}

TLResult ResultOfWriterException(int exception) {
  switch (exception) {
    case eWriterAccessDenied: return eNotPermitted;
    case eWriterOutOfMemory: return eOutOfMemory;
    case eWriterDiskFull: return eDiskFull;
    // "Cannot open" and unknown values share this result, although their messages differ.
    default: return eWriteFailed;
  }
}

void WriteTextToFile(const char* path, const std::string& text) { WriteDocumentFile(path, text); }

}  // namespace TLCore

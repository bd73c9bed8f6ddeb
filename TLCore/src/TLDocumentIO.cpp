#include "TLDocumentIO.h"

#include "writer/TLDirectionsDocumentWriter.h"

#include <cerrno>
#include <cstdio>

namespace TLCore {
namespace {

// Until a reader is installed: nothing can be read; the document is
// rendered by the library's writer.
class NoDocumentIO : public TLDocumentIO {
 public:
  void Read(TLDirectionsDocumentImpl&, const char*, bool) override { throw 1; }
  const char* GetReaderMessage(int) override { return "読み込み機能がない"; }
  std::string Render(TLDirectionsDocumentImpl& document) override { return RenderDocument(document); }
};

TLDocumentIO*& Installed() {
  static TLDocumentIO* io = nullptr;
  return io;
}

}  // namespace

TLDocumentIO& GetDocumentIO() {
  static NoDocumentIO none;
  TLDocumentIO* io = Installed();
  return io ? *io : none;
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
    default: return eWriteFailed;
  }
}

void WriteTextToFile(const char* path, const std::string& text) { WriteDocumentFile(path, text); }

}  // namespace TLCore

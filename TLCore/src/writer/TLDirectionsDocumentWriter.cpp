#include "TLDirectionsDocumentWriter.h"

#include "TLAttribute.h"
#include "TLDirectionsDocumentImpl.h"
#include "TLDocumentIO.h"
#include "TLElementWriter.h"
#include "TLHeaderWriter.h"
#include "TLServiceItemImpl.h"

#include <TLCore/TLServiceItemMeta.h>

#include <fd/paths.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <new>

namespace TLCore {
namespace {

constexpr TLOIDs O(int id) { return static_cast<TLOIDs>(id); }

bool HasValue(TLServiceItemImpl* item, int id) {
  TLAttribute* attribute = FindItemAttribute(item, id);
  return attribute && attribute->GetCount() > 0 && !attribute->ValueAt(0).IsUndefined();
}

}  // namespace

TLDirectionsDocumentWriter::TLDirectionsDocumentWriter() = default;

TLDirectionsDocumentWriter::~TLDirectionsDocumentWriter() {
  for (TLServiceItemImpl* item : m_notificationItems) {
    TLServiceItem* owned = item;
    TLServiceItemMeta::DeleteInstance(owned);
  }
  ForgetAttributeIndex();
}

void TLDirectionsDocumentWriter::ResetCounters() {
  std::fill(std::begin(m_positions), std::end(m_positions), 0);
  m_sequencePosition = 0;
  m_concurrencePosition = 0;
}

std::string TLDirectionsDocumentWriter::WriteDocument(TLDirectionsDocumentImpl& document) {
  m_document = &document;
  m_process = &document.Process();
  m_failed = false;
  // The flow does not change while it is written: its items are listed
  // once.  The list keeps its room from write to write (documents are
  // written one at a time), so that a large write does not ask for a large
  // block right after the previous model's many small ones were freed.
  static thread_local std::vector<TLServiceItemImpl*> items;
  items.clear();
  m_process->CollectAllServiceItems(items);
  m_items = &items;
  RebuildExecutionHints(document);
  EnsureIdentifierKeyword(document.Header(), m_identifierSource);
  // A write that an exception cut short may have left elements open.
  TLElementWriter::ResetState();
  std::string text;
  // Room for about what the last document needed, so that the text is not
  // copied again and again while it grows (documents are written one at a
  // time, see TLElementWriter).
  static std::size_t lastSize = 0;
  text.reserve(std::max<std::size_t>(64 * 1024, lastSize + lastSize / 8));
  if (m_containerID.empty()) m_containerID = TLDirectionsDocumentImpl::GetContainerID();
  for (int pass = 0; pass < 2; ++pass) {
    ResetCounters();
    m_documentLinksWritten = false;
    text.clear();
    WritePass(document, text);
  }
  lastSize = text.size();
  TraceRelations();
  m_process = nullptr;
  m_document = nullptr;
  m_items = nullptr;
  items.clear();
  ForgetAttributeIndex();
  // The text is UTF-8 already: the model holds UTF-8 throughout.
  if (m_failed) throw eWriterCannotOpenFile;
  return text;
}

void TLDirectionsDocumentWriter::WritePass(TLDirectionsDocumentImpl& document, std::string& out) {
  WritePrologue(out);
  TLElementWriter envelope(out, "soapENV:Envelope", false, false);
  std::map<std::string, std::string> kept;
  std::string name, value;
  for (int i = 0; i < document.GetEnvelopeAttributeCount(); ++i) {
    if (document.GetEnvelopeAttribute(i, name, value)) kept[name] = value;
  }
  WriteEnvelopeAttributes(envelope, kept, HasEncryptedData());
  envelope.CloseStartTag(true);
  if (!WriteHeader(out, document.Header())) m_failed = true;
  WriteBody(document, out);
}

bool TLDirectionsDocumentWriter::HasEncryptedData() {
  for (TLServiceItemImpl* item : *m_items) {
    if (HasValue(item, 77130) || HasValue(item, 77133)) return true;
    if (!HasValue(item, 70123)) continue;
    TLComplexAttribute* protection = item->GetComplexAttribute(O(70123));
    TLVariant value;
    if (protection && ((protection->GetCount(O(77131)) > 0 &&
                        protection->GetValue(value, O(77131), 0) == eSuccess) ||
                       (protection->GetCount(O(77132)) > 0 &&
                        protection->GetValue(value, O(77132), 0) == eSuccess)))
      return true;
  }
  return false;
}

void TLDirectionsDocumentWriter::RebuildExecutionHints(TLDirectionsDocumentImpl& document) {
  TLHeaderInfoImpl& header = document.Header();
  header.RemoveAllExecutionHints();
  if (document.Setup().GetEditGroupCount() > 0) header.AddExecutionHint("OperatorInputs/Simple");
  auto addOnce = [&header](const char* hint) {
    if (!header.HasExecutionHint(hint)) header.AddExecutionHint(hint);
  };
  for (TLServiceItemImpl* item : *m_items) {
    switch (static_cast<int>(item->GetItemServiceType())) {
      case TLServiceItemMeta::eScan:
        if (item->IsNeedFunction(eScanColor)) {
          header.AddExecutionHint("Acquire/Scanner/Color");
          if (item->IsNeedFunction(eScanMultiLayers))
            header.AddExecutionHint("Acquire/Scanner/MultiLayers");
        } else {
          header.AddExecutionHint("Acquire/Scanner/BW");
        }
        break;
      case TLServiceItemMeta::eBoxIn: addOnce("Acquire/Mailbox"); break;
      case TLServiceItemMeta::eBoxOut: addOnce("Distribute/Mailbox/Store"); break;
      case TLServiceItemMeta::eMail:
        addOnce(item->IsNeedFunction(eMailSecure) ? "Distribute/SMTP/Secure" : "Distribute/SMTP");
        break;
      case TLServiceItemMeta::eFax:
        addOnce(item->IsNeedFunction(eFaxG4) ? "Distribute/Fax/G4" : "Distribute/Fax/G3");
        break;
      case TLServiceItemMeta::eIFax:
        addOnce(item->IsNeedFunction(eIFaxSecure) ? "Distribute/IFax/Secure" : "Distribute/IFax");
        break;
      case TLServiceItemMeta::eFileTransfer: addOnce("Distribute/FileTransfer"); break;
      case TLServiceItemMeta::ePrint: addOnce("Print"); break;
      case TLServiceItemMeta::eExternalService:
        addOnce(item->IsNeedFunction(eWebServiceAttachment) ? "Invoke/WebService/Attachment"
                                                            : "Invoke/WebService");
        break;
      default: break;
    }
  }
}

void TLDirectionsDocumentWriter::WriteBody(TLDirectionsDocumentImpl& document, std::string& out) {
  TLElementWriter body(out, "soapENV:Body", true, true);
  TLElementWriter request(out, "jt:ProcessRequest", false, false);
  std::string name, value;
  for (int i = 0; i < document.GetProcessRequestAttributeCount(); ++i) {
    if (document.GetProcessRequestAttribute(i, name, value)) request.AddAttribute(name.c_str(), value);
  }
  request.CloseStartTag(true);
  {
    TLElementWriter setup(out, "jt:Setup", true, true);
    WriteSetupNode(document.Setup(), out);
    WriteExceptionHandler(document.Setup(), out);
    out += document.Setup().GetOtherContent();
  }
  TLElementWriter process(out, "jt:DocumentProcess", true, true);
  WriteDocumentProcess(out);
}

void TLDirectionsDocumentWriter::WriteExceptionHandler(TLSetupNodeImpl& setup, std::string& out) {
  if (m_notificationItems.empty() || !m_notificationsPrepared) {
    out += setup.GetExceptionHandler();
    return;
  }
  TLElementWriter handler(out, "jt:ExceptionHandler", false, false);
  std::string name, value;
  for (int i = 0; i < setup.GetExceptionHandlerAttributeCount(); ++i) {
    if (setup.GetExceptionHandlerAttribute(i, name, value)) handler.AddAttribute(name.c_str(), value);
  }
  handler.CloseStartTag(true);
  {
    TLElementWriter element(out, "jt:Catch", false, false);
    element.AddAttribute("jt:exceptionName", "SubSequenceCanceled");
    element.AddAttribute("jt:action", "AbortProcess");
    element.CloseStartTag(true);
  }
  TLElementWriter element(out, "jt:CatchAll", false, false);
  element.AddAttribute("jt:action", "ContinueProcess");
  element.CloseStartTag(true);
}

void TLDirectionsDocumentWriter::WriteDocumentProcess(std::string& out) {
  int count = m_process->GetNextServiceItemCount();
  if (count == 1) {
    WriteFlow(out, m_process->GetNextServiceItem(0), true);
  } else if (count > 1) {
    // Several top-level items are parallel branches: a concurrence directly
    // in the document process holds them all, as it was read.
    TLElementWriter concurrence(out, "jt:Concurrence", true, true, m_concurrencePosition++);
    int saved[eOperationCount + 2];
    std::copy(std::begin(m_positions), std::end(m_positions), saved);
    saved[eOperationCount] = m_sequencePosition;
    saved[eOperationCount + 1] = m_concurrencePosition;
    ResetCounters();
    for (int i = 0; i < count; ++i) WriteFlow(out, m_process->GetNextServiceItem(i), false);
    concurrence.End();
    std::copy(saved, saved + eOperationCount, m_positions);
    m_sequencePosition = saved[eOperationCount];
    m_concurrencePosition = saved[eOperationCount + 1];
  }
  WriteNotifications(out);
  m_notificationsPrepared = true;
}

void TLDirectionsDocumentWriter::WriteFlow(std::string& out, TLServiceItem* item, bool parentFlag) {
  // The counters of the enclosing element, kept while a sequence or a
  // concurrence numbers its own content from zero.
  struct Saved {
    int positions[eOperationCount];
    int sequencePosition;
    int concurrencePosition;
  };
  auto save = [this](Saved& saved) {
    std::copy(std::begin(m_positions), std::end(m_positions), saved.positions);
    saved.sequencePosition = m_sequencePosition;
    saved.concurrencePosition = m_concurrencePosition;
    ResetCounters();
  };
  auto restore = [this](const Saved& saved) {
    std::copy(std::begin(saved.positions), std::end(saved.positions), m_positions);
    m_sequencePosition = saved.sequencePosition;
    m_concurrencePosition = saved.concurrencePosition;
  };
  // An item with one follower goes on with that follower in this loop, not
  // in a call of its own: a flow of tens of thousands of steps in one
  // sequence would otherwise take a stack frame per step.  Only the branches
  // of a concurrence are written by a call each.  The sequences opened
  // along the chain close after its last item, innermost first.
  struct OpenSequence {
    std::unique_ptr<TLElementWriter> element;
    Saved saved;
  };
  // Should a step throw, the open elements end innermost first, as the
  // calls of a recursive walk would unwind.
  struct OpenSequences : std::vector<OpenSequence> {
    ~OpenSequences() {
      while (!empty()) pop_back();
    }
  } sequences;
  while (item) {
    auto* impl = static_cast<TLServiceItemImpl*>(item);
    const std::vector<TLServiceItem*>& next = impl->NextItems();
    std::size_t n = next.size();
    bool ownFlag = n == 0 ? parentFlag : n == 1;
    // An item that opens a branch of a concurrence and has several followers
    // is wrapped in a sequence of its own, so that its followers read back as
    // its followers and not as further branches.
    bool sequence = (ownFlag && !parentFlag) || (n > 1 && !parentFlag);
    if (sequence) {
      sequences.push_back({std::make_unique<TLElementWriter>(out, "jt:Sequence", true, true,
                                                             m_sequencePosition++),
                           Saved()});
      save(sequences.back().saved);
    }
    WriteServiceItem(out, impl, false);
    item = nullptr;
    if (n > 1) {
      TLElementWriter concurrence(out, "jt:Concurrence", true, true, m_concurrencePosition++);
      Saved saved;
      save(saved);
      for (TLServiceItem* follower : next) WriteFlow(out, follower, ownFlag);
      concurrence.End();
      restore(saved);
    } else if (n == 1) {
      item = next.front();
      parentFlag = ownFlag;
    }
  }
  for (auto open = sequences.rbegin(); open != sequences.rend(); ++open) {
    open->element->End();
    restore(open->saved);
  }
}

}  // namespace TLCore

namespace TLCore {

std::string RenderDocument(TLDirectionsDocumentImpl& document) {
  TLDirectionsDocumentWriter writer;
  return writer.WriteDocument(document);
}

}  // namespace TLCore

namespace TLCore {
namespace {

// The process's file mode creation mask, read without changing it (changing
// it, even for a moment, would give another thread's new files no mask).
mode_t CurrentUmask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8) & 0777);
  }
  return 022;  // no /proc: the usual mask
}

}  // namespace

void WriteDocumentFile(const char* path, const std::string& text) {
  if (!path || !*path) throw eWriterCannotOpenFile;
  std::string target = path;
  mode_t mode;
  struct stat status;
  if (::stat(path, &status) == 0) {
    // Replacing the file must not get round its protection.
    if (::access(path, W_OK) != 0) throw WriterExceptionOfErrno(errno);
    mode = status.st_mode & 07777;
    // Through a link the file it names is replaced, not the link.
    std::error_code error;
    std::filesystem::path resolved = std::filesystem::canonical(path, error);
    if (!error) target = resolved.string();
  } else {
    // The file is written with exactly this mode, so the mask is applied here.
    mode = 0666 & ~CurrentUmask();
  }
  errno = 0;
  if (!fd::paths::write_file_atomic(target, text, mode)) {
    int error = errno;
    throw WriterExceptionOfErrno(error);
  }
}

}  // namespace TLCore

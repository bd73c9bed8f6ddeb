// Turns the one job-template document into its XML text.  The writer lays the
// document out twice: the first pass records, through the element writer's
// path record, the XPath at which every operator input and service attribute
// stands, so that the second pass can write the jt:Assign links in front of
// the service elements they point into.  One writer serves one operation.
#pragma once

#include "TLAssignWriter.h"
#include "TLLog.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace TLCore {

class TLDependentItem;
class TLDirectionsDocumentImpl;
class TLDocumentProcessImpl;
class TLEditGroupImpl;
class TLEditItemDetailInfoImpl;
class TLInputItem;
class TLServiceItem;
class TLServiceItemImpl;
class TLSetupNodeImpl;
class TLElementWriter;
class TLRelationalElement;

class TLCORE_INTERNAL TLDirectionsDocumentWriter {
 public:
  TLDirectionsDocumentWriter();
  virtual ~TLDirectionsDocumentWriter();
  TLDirectionsDocumentWriter(const TLDirectionsDocumentWriter&) = delete;
  TLDirectionsDocumentWriter& operator=(const TLDirectionsDocumentWriter&) = delete;

  // The document's UTF-8 text.  Throws a TLWriterException when a part of
  // the document could not be written, so that no partial text is handed
  // out as a success.
  std::string WriteDocument(TLDirectionsDocumentImpl& document);

  // The text of the identifier keyword; tests give a fixed one.
  void SetIdentifierSource(std::function<std::string()> source) {
    m_identifierSource = std::move(source);
  }

  // The container identifier written on every operation element; the
  // document's own unless a test gives a fixed one.
  void SetContainerID(std::string id) { m_containerID = std::move(id); }

  // The operations the service element writers and the operator inputs
  // writer share with the frame.
  enum Operation { eAcquire, eDistribute, ePrint, eInvoke, eMessage, eWorkspace, eOperationCount };

 private:
  struct Parameter {
    const char* name;
    int id;
  };

  // Frame (TLDirectionsDocumentWriter.cpp).
  void WritePass(TLDirectionsDocumentImpl& document, std::string& out);
  void WriteBody(TLDirectionsDocumentImpl& document, std::string& out);
  void WriteExceptionHandler(TLSetupNodeImpl& setup, std::string& out);
  void WriteDocumentProcess(std::string& out);
  void WriteFlow(std::string& out, TLServiceItem* item, bool parentFlag);
  void RebuildExecutionHints(TLDirectionsDocumentImpl& document);
  bool HasEncryptedData();
  void ResetCounters();

  // Operator inputs (TLInputsWriter.cpp).
  void WriteSetupNode(TLSetupNodeImpl& setup, std::string& out);
  void WriteInput(std::string& out, TLEditGroupImpl& group, TLInputItem& input,
                  TLEditItemDetailInfoImpl& item, int position);
  void WriteDestination(std::string& out, TLEditGroupImpl& group, TLInputItem& input,
                        TLEditItemDetailInfoImpl& item, const std::string& type);

  // Service elements (TLServiceWriters.cpp).
  void WriteServiceItem(std::string& out, TLServiceItemImpl* item, bool destinationMode);
  void WriteParameter(std::string& out, TLServiceItemImpl* item, const char* name, int id);
  void WriteParameters(std::string& out, TLServiceItemImpl* item,
                       std::initializer_list<Parameter> parameters);
  void WriteGroup(std::string& out, TLServiceItemImpl* item, const char* name,
                  std::initializer_list<Parameter> parameters, bool onlyWithValue);
  void WriteOperationAttributes(TLElementWriter& element, TLServiceItemImpl* item);
  void WriteMediumSize(std::string& out, TLServiceItemImpl* item, const char* group, int standard,
                       int custom, const int (&box)[4], int unit);
  std::unique_ptr<TLElementWriter> OpenOperation(std::string& out, TLServiceItemImpl* item,
                                                 Operation operation);
  void CloseOperation(std::unique_ptr<TLElementWriter>& element, Operation operation);
  void StartDestination();
  void OpenServiceElement(std::string& out, TLServiceItemImpl* item, const char* name,
                          std::unique_ptr<TLElementWriter>& element);
  void WriteScan(std::string& out, TLServiceItemImpl* item);
  void WriteBoxIn(std::string& out, TLServiceItemImpl* item);
  void WriteBoxOut(std::string& out, TLServiceItemImpl* item);
  void WriteMailLike(std::string& out, TLServiceItemImpl* item, bool internetFax);
  void WriteFax(std::string& out, TLServiceItemImpl* item, int key);
  void WriteFileTransfer(std::string& out, TLServiceItemImpl* item, int key);
  void WritePrint(std::string& out, TLServiceItemImpl* item);
  void WriteInvoke(std::string& out, TLServiceItemImpl* item);
  void WriteSubjectAndComment(std::string& out, TLServiceItemImpl* item);
  void WriteSerialization(std::string& out, TLServiceItemImpl* item);
  void WriteSignature(std::string& out, TLServiceItemImpl* item);
  void WriteProtection(std::string& out, TLServiceItemImpl* item, bool paperlyn);
  bool IsSecure(TLServiceItemImpl* item, bool& encrypt, bool& sign);
  void WriteKeyInfo(std::string& out, TLServiceItemImpl* item);
  void WriteMessageContent(std::string& out, TLServiceItemImpl* item);
  void WriteDependentItems(std::string& out, TLServiceItemImpl* item);

  // Links and notifications (TLLinkWriters.cpp).
  struct ResolvedLink {
    TLRelationalElement* source;
    TLRelationalElement* destination;
    bool counts;
  };
  class FlowElements;
  void WriteAssignGroups(std::string& out);
  void TraceRelations();
  bool WriteAssign(std::string& out, const std::vector<ResolvedLink>& links, std::size_t first,
                   std::size_t last, FlowElements& flow);
  void WriteDependentAssign(std::string& out, TLDependentItem& dependent);
  int PrepareNotification(TLServiceItemImpl* item);
  void AddNotificationAssign(TLServiceItemImpl* item);
  void WriteNotifications(std::string& out);
  void WriteNotification(std::string& out, TLServiceItemImpl* notification);

  std::vector<TLServiceItemImpl*> m_notificationItems;
  TLNotificationRegistry m_registry;
  bool m_notificationsPrepared = false;
  int m_positions[eOperationCount] = {};
  bool m_destinationMode = false;
  int m_sequencePosition = 0;
  int m_concurrencePosition = 0;
  TLDocumentProcessImpl* m_process = nullptr;
  // Every item of the flow, listed once per write.
  const std::vector<TLServiceItemImpl*>* m_items = nullptr;
  TLDirectionsDocumentImpl* m_document = nullptr;
  std::function<std::string()> m_identifierSource;
  std::string m_containerID;
  // Set once the document's links stand before the first input step of the
  // pass: a flow with several input steps carries them once.
  bool m_documentLinksWritten = false;
  // Set when some part could not be written; the write then fails.
  bool m_failed = false;
};

}  // namespace TLCore

namespace TLCore {

// The jt:lang and jt:encoding values of mail subjects and comments.
const char* LanguageText();
const char* EncodingText();
// Drops the writer's index of an item's attributes (the item goes away).
void ForgetAttributeIndex();
// The value object of attribute ID of ITEM; null when the item has none.
class TLAttribute;
TLAttribute* FindItemAttribute(TLServiceItemImpl* item, int id);

// The document's text as Write and WriteToBuff hand it out: what the
// installed document input/output renders.  Throws a TLWriterException.
TLCORE_INTERNAL std::string RenderDocument(TLDirectionsDocumentImpl& document);

}  // namespace TLCore

namespace TLCore {

// Writes TEXT to PATH through a temporary file in the same folder and a
// rename, so that a failure (a full disk above all) leaves the previous file
// as it was.  A file the user may not write stays unwritten; an existing
// file keeps its permissions.  Throws a TLWriterException for the error.
TLCORE_INTERNAL void WriteDocumentFile(const char* path, const std::string& text);

}  // namespace TLCore

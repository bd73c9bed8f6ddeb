// Reads a job-template document (a file or a text) into the document model:
// the envelope and process-request attributes, the header, the setup node
// with its groups and operator inputs.  One reader serves exactly one read:
// Read or ReadFromBuff, then GetDocument, then it is destroyed.
//
// Documents come from devices and from files the user picked, so loading is
// strict: the XML layer never opens another file, fetches anything or
// expands entities, and refuses a DOCTYPE; everything that cannot be read
// ends in one of the exceptions below, never in a crash.
#pragma once

#include "TLLog.h"
#include "TLPathPrefixIndex.h"
#include "TLReaderFlowNames.h"

#include <fd/xml/dom.h>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace TLCore {

class TLHeaderInfo;
class TLSetupNode;
class TLDocumentProcess;
class TLEditGroup;
class TLEditItemDetailInfo;
class TLServiceItem;
class TLServiceItemMeta;
class TLServiceItemImpl;
class TLDependentItem;
class TLPathReference;
class TLUnregisteredAttributes;
class TLLinkPathIndex;

// The job-template namespace the library writes and the metadata tree of the
// reader is built in when a document does not declare the "jt" prefix.
// It lies on the device maker's web host (a product setting), so the reader,
// the writer and the header library use the same text.
TLCORE_INTERNAL std::string JobTemplateNamespace();

using TLNameValue = std::pair<std::string, std::string>;

// What a read yields besides the three model objects; the document takes it
// over after GetDocument.
struct TLDocumentReadParts {
  // The attributes of soapENV:Envelope and of jt:ProcessRequest, one value
  // per name, in name order.
  std::map<std::string, std::string> envelopeAttributes;
  std::map<std::string, std::string> processRequestAttributes;
  // jt:Setup content the model keeps as markup.
  std::string exceptionHandler;
  std::vector<TLNameValue> exceptionHandlerAttributes;
  std::vector<std::string> otherContent;
  // Header lists: execution hints in order, keywords as (text, scope).
  std::vector<std::string> executionHints;
  std::vector<TLNameValue> keywords;
  // The XML attributes of the document-level jt:Assign elements, in order.
  std::vector<TLNameValue> assignAttributes;
};

// One document-level jt:Duplicate whose two ends were found in the document.
struct TLDocumentLink {
  std::string source;
  std::string destination;
  std::string type;
  std::string associationName;
  std::string associatedBy;
};

class TLCORE_INTERNAL TLDirectionsDocumentReader {
 public:
  // Thrown by value by every operation.
  enum ETLDirectionsDocumentReaderException {
    eCreateDomFailed = 0,
    eParseFailed = 1,
    eNotLoaded = 2,
    eInvalidDocument = 3,
    eInvalidHeader = 4,
    eInvalidSetup = 5,
    eInvalidJob = 6,
    eInvalidService = 7,
    eInvalidAttributeValue = 8,
    eNoXPath = 9,
    eInvalidHeaderData = 10,
    eInvalidFilePath = 11,
  };

  TLDirectionsDocumentReader();
  virtual ~TLDirectionsDocumentReader();
  TLDirectionsDocumentReader(const TLDirectionsDocumentReader&) = delete;
  TLDirectionsDocumentReader& operator=(const TLDirectionsDocumentReader&) = delete;

  // Loads the file at PATH.  Throws eCreateDomFailed or eParseFailed.
  void Read(const char* path);
  // Loads a whole document held in memory, with or without its XML
  // declaration; the encoding the declaration names is applied (UTF-8
  // without one).  Anything after the last ">" is ignored.  Throws
  // eCreateDomFailed or eParseFailed.
  void ReadFromBuff(const char* text);
  // Walks the loaded document into the three objects.  Throws eNotLoaded to
  // eNoXPath and eInvalidFilePath.
  void GetDocument(TLHeaderInfo* header, TLSetupNode* setup, TLDocumentProcess* process);
  void Clear();

  // Where the ends of links that name nothing of the model are kept (the
  // document's store); without one the reader keeps them itself, and they
  // go with the reader.
  void SetUnregisteredAttributes(TLUnregisteredAttributes* store) { m_unregistered = store; }

  const TLDocumentReadParts& GetReadParts() const { return m_parts; }
  TLDocumentReadParts& GetReadParts() { return m_parts; }
  // The jt:DocumentProcess element of the last GetDocument (none when the
  // document has none).
  const fd::xml::Node& GetDocumentProcessElement() const { return m_processElement; }
  // The loaded document (none before loading).
  const fd::xml::Document* GetDom() const { return m_dom.get(); }

  static const char* GetErrorMessage(ETLDirectionsDocumentReaderException error);

  // The first child of NODE named NAME (descending depth first when
  // RECURSIVE); false when there is none.
  static bool FindNode(const fd::xml::Node& node, const char* name, fd::xml::Node& found,
                       bool recursive = false);

  // The "SelectionNamespaces" text for the "xmlns:" declarations of ROOT and
  // all its descendants (a later declaration of a name replaces an earlier).
  static std::string BuildSelectionNamespaces(const fd::xml::Node& root);

 private:
  using Exception = ETLDirectionsDocumentReaderException;

  void CreateDom();
  void PrepareLoadedDom();
  void AppendMetadataSkeleton(const std::string& jtNamespace);

  void ReadBody(const fd::xml::Node& body, TLSetupNode* setup, TLDocumentProcess* process);

  // Header (TLReaderHeader.cpp).
  bool CreateHeader(const fd::xml::Node& headerElement, TLHeaderInfo* header);
  void ReadHeaderLists(const fd::xml::Node& jobTemplate, TLHeaderInfo* header);

  // Setup (TLReaderSetup.cpp).
  bool CreateSetupNode(const fd::xml::Node& setupElement, TLSetupNode* setup);
  TLEditGroup* CreateEditGroup(const fd::xml::Node& groupElement, TLSetupNode* setup);

  // Flow (TLReaderFlow.cpp).
  bool CreateDocumentProcess(const fd::xml::Node& processElement, TLDocumentProcess* process);
  void BuildServiceItemTree(TLServiceItem* parent, const fd::xml::Node& element, bool inSequence);
  // NAME is the element's name, which the caller has already asked for:
  // the walks pass each element's name on rather than ask again.
  void ProcessOperationNode(TLServiceItem* target, const fd::xml::Node& element,
                            const std::string& name, bool setCurrent, bool topLevel,
                            bool printAllowed);
  TLServiceItem* CreateServiceItem(int type, const fd::xml::Node& element);
  void ProcessServiceItemNode(TLServiceItem* item, const fd::xml::Node& node, bool keepUnknown);
  void ProcessServiceItemNode(TLServiceItem* item, const fd::xml::Node& node,
                              const std::string& name, bool keepUnknown);
  void ProcessChildNodes(TLServiceItem* item, const fd::xml::Node& element,
                         const std::string& name, bool keepUnknown);
  void SignatureChildNode(TLServiceItem* item, const fd::xml::Node& element);
  void ProtectionChildNode(TLServiceItem* item, const fd::xml::Node& element);
  void EncryptedPasswordChildNode(TLServiceItem* item, const fd::xml::Node& element, int id);
  void ProcessInvokeOrPrintNode(TLServiceItem* target, int type, const fd::xml::Node& element,
                                bool setCurrent);
  void ProcessDependentServiceNode(TLServiceItem* target, int type, const fd::xml::Node& element);
  void ResetFlowState();

 public:
  // One jt:Input into a new operator-input item (null when the element
  // cannot make one).  The caller owns the item.
  static TLEditItemDetailInfo* CreateInputItem(const fd::xml::Node& inputElement);

 private:
  static void AppendChoiceTypeNodes(TLEditItemDetailInfo* item, const fd::xml::Node& input);

  std::unique_ptr<fd::xml::Document> m_dom;
  TLDocumentReadParts m_parts;
  fd::xml::Node m_processElement;

  // State of the flow walk.  The saved item is one field, not a stack: a
  // concurrence restores the item that was current when it began.
  TLServiceItem* m_currentItem = nullptr;
  TLServiceItem* m_savedItem = nullptr;
  bool m_inSequence = false;
  int m_operationKind = 0;
  // The items one top-level operation made, and the nodes outside its
  // service elements whose values every one of those items takes.
  std::vector<TLServiceItem*> m_createdItems;
  std::vector<fd::xml::Node> m_pendingNodes;
  // Element names from the operation down to the node being read; the top
  // is the parent name the schema looks attribute elements up with.
  std::vector<std::string> m_nameStack;
  // (operation XPath, item) for every service element read, in order; the
  // links of jt:Assign are resolved against them.
  std::vector<std::pair<std::string, TLServiceItem*>> m_operationPaths;
  // The same paths by text, ranked by their place in the list.
  TLPathPrefixIndex m_operationPathIndex;
  // Positions of the flow's elements, numbered once per walk.
  TLSiblingPositions m_siblingPositions;
  // What the passes after the flow need to know about it: whether the
  // process held nothing before this read, how many items were given
  // dependent items, and how many items have a signature attribute.  A
  // pass that could find nothing to do skips its walk over the flow (a
  // walk over tens of thousands of items is not free).
  bool m_processWasEmpty = false;
  int m_dependentsAdded = 0;
  int m_signatureItems = 0;
  // Whether a service item meta has the signature attribute, by meta.
  std::vector<std::pair<TLServiceItemMeta*, bool>> m_signatureMetas;

  // Links (TLReaderLinks.cpp).
 public:
  // The normal form of a service-item path: sequence and concurrence steps,
  // the operation and its first service element, each with its position.
  static std::string GetServiceElementPath(const std::string& path);
  // The first item of the flow last read, or service item attached to one,
  // whose path PATH lies on (as read or in normal form), depth first; null
  // when none.  Answered from an index; the walk gives the same answer.
  TLServiceItem* FindServiceItemByXPath(const std::string& path) const;
  TLServiceItem* FindServiceItemByWalk(const std::string& path) const;

 private:
  struct ServiceLink {
    TLServiceItem* item;
    std::string source;
    std::string destination;
  };
  struct PendingEnd {
    bool found = false;
    std::string path;
  };
  // The XML attributes of a jt:Assign, (name, value) in order.
  static std::vector<std::pair<std::string, std::string>> AssignAttributes(
      const fd::xml::Node& element);
  void ProcessAssignOperationNode(const fd::xml::Node& element);
  void ProcessAssignOperationNode(const fd::xml::Node& element, TLDependentItem& dependent);
  // Reads every jt:Duplicate of ASSIGN; COMPLETE decides when a pair of ends
  // is complete and records it (returning true forgets both ends).
  template <typename Complete>
  void ReadDuplicates(const fd::xml::Node& assign, Complete complete);
  bool AttachXPathAttributes(TLSetupNode* setup, TLDocumentProcess* process);
  void ResolveRelations(TLDocumentProcess* process);
  void AdjustSignatureCandidates(TLDocumentProcess* process);
  void BindRelationPath(const std::string& path, TLPathReference& reference) const;
  bool RecordServiceLink(const std::string& source, const std::string& destination);
  TLServiceItem* FindServiceLinkItem(const std::string& path) const;
  void RemoveServiceLinkEntry(TLServiceItem* item, const std::string& path);
  void ProcessMessageNode(TLServiceItem* target, const fd::xml::Node& element);
  // True when MESSAGE (at PATH) became the error notification of the service
  // whose link points at it; the caller then drops the message.
  bool FoldIntoLinkedService(TLServiceItem* message, const std::string& path);
  TLUnregisteredAttributes& UnregisteredStore();
  // True when PATH selects a node of the loaded document (a path the XPath
  // parser refuses selects nothing).
  bool SelectsNode(std::string_view path);

  // In blocks rather than one array: a document with thousands of links
  // would otherwise free one large array right after the links' many small
  // texts, and the allocator merges every small free block it holds before
  // it takes a large one back.
  std::deque<TLDocumentLink> m_documentLinks;
  std::vector<ServiceLink> m_serviceLinks;
  // The document's namespace declarations ("xmlns:jt" -> URI) and the
  // index that answers the link paths.
  std::map<std::string, std::string> m_namespaces;
  std::unique_ptr<TLLinkPathIndex> m_pathIndex;
  TLDocumentProcess* m_process = nullptr;
  // The items of m_process and the service items attached to them, in the
  // order the search for a link's item visits them, by their paths as read
  // and in normal form; built on the first search and again after any
  // change of a flow.
  struct ServiceItemIndex {
    TLDocumentProcess* process = nullptr;
    std::uint64_t generation = 0;
    bool built = false;
    std::vector<TLServiceItem*> items;
    TLPathPrefixIndex byPath;
    TLPathPrefixIndex byNormalPath;
  };
  mutable ServiceItemIndex m_serviceItemIndex;
  TLUnregisteredAttributes* m_unregistered = nullptr;
  std::unique_ptr<TLUnregisteredAttributes> m_ownUnregistered;
};

}  // namespace TLCore

// Loading, the selection namespaces, the metadata tree for link sources and
// the walk over the envelope.
#include "fd/product.h"
#include "TLDirectionsDocumentReader.h"

#include "TLLinkPathIndex.h"
#include "TLRelations.h"
#include "TLSetupNodeImpl.h"

#include "TLHeaderInfoImpl.h"

#include <TLCore/TLHeaderInfo.h>
#include <fd/xml/declarations.h>

#include <algorithm>
#include <new>
#include <string_view>

namespace TLCore {

using fd::xml::ComError;
using fd::xml::Node;

// The text is built on the first call and kept in the local static; callers get their own copy of
// it.
std::string JobTemplateNamespace() {
  static const std::string uri = fd::product::maker_namespace("/2003/12/vxm/jobTemplate");
  return uri;
}

namespace {

constexpr const char* kLabelRead = "TLDirectionsDocumentReader::Read()";
constexpr const char* kLabelGetDocument = "TLDirectionsDocumentReader::GetDocument()";
constexpr const char* kLabelFindNode = "TLDirectionsDocumentReader::FindNode()";

// The run-time metadata a device offers to link sources (//jt:Metadata/...).
// Only the reader's DOM carries it; it never reaches the model.
struct SkeletonNode {
  const char* name;
  // An initializer_list does not own its elements. The nested arrays live as long as the constant
  // they initialise, so a shape has to stay a static constant like kMetadata and cannot be put
  // together in a function and returned.
  std::initializer_list<SkeletonNode> children;
};

const SkeletonNode kMetadata{
    "jt:Metadata",
    {{"jt:Environment",
      {{"jt:SerialNumber", {}},
       {"jt:Hardware", {{"jt:Model", {}}, {"jt:MachineOID", {}}, {"jt:Version", {}}}},
       {"jt:Software", {{"jt:Name", {}}, {"jt:Version", {}}}},
       {"jt:Host", {{"jt:Name", {}}, {"jt:Address", {{"jt:Ipv4", {}}}}}},
       {"jt:CurrentDateTime", {}}}},
     {"jt:Operator",
      {{"jt:AuthInfo",
        {{"jt:Method", {}}, {"jt:Password", {}}, {"jt:OperatorName", {}}, {"jt:KeyInfo", {}}}},
       {"jt:OperatorClass", {}}}},
     {"jt:Job", {{"jt:Identifier", {}}, {"jt:StartDateTime", {}}, {"jt:Observer", {}}}}}};

// Works depth first: a child's whole subtree is finished before it is appended. The names carry a
// literal "jt:" prefix while NS supplies the URI behind it, so both have to fit for a prefixed
// path to select these elements. Leaves stay empty.
Node BuildSkeleton(const fd::xml::Document& dom, const SkeletonNode& shape,
                   const std::string& ns) {
  Node element = dom.createNode(fd::xml::NODE_ELEMENT, shape.name, ns);
  for (const SkeletonNode& child : shape.children) element.appendChild(BuildSkeleton(dom, child, ns));
  return element;
}

// Quotes VALUE with the apostrophe, or with the double quotation mark when
// the value holds an apostrophe (PREFERRED first).
std::string Quoted(const std::string& value, char preferred) {
  char quote = value.find(preferred) == std::string::npos ? preferred
                                                          : (preferred == '\'' ? '"' : '\'');
  return quote + value + quote;
}

}  // namespace

TLDirectionsDocumentReader::TLDirectionsDocumentReader() = default;

// Only the store the reader made itself is unregistered, and this has to happen here, while the
// object still exists. A store handed in through SetUnregisteredAttributes is left alone.
TLDirectionsDocumentReader::~TLDirectionsDocumentReader() {
  Clear();
  if (m_ownUnregistered) TLRelationManager::Instance().UnregisterContainer(m_ownUnregistered.get());
}

// Runs at the start of every load, so it leaves m_unregistered alone: a store set before Read
// stays in use. m_parts and the state of the flow walk are not reset either, which fits one reader
// serving one read.
void TLDirectionsDocumentReader::Clear() {
  m_processElement = Node();
  m_dom.reset();
  m_documentLinks.clear();
  m_serviceLinks.clear();
  m_pathIndex.reset();
  m_namespaces.clear();
  m_process = nullptr;
  m_serviceItemIndex = ServiceItemIndex();
}

// The switch has no default, so a compiler can warn when a new enumerator lacks a text. A value
// outside the enumeration falls through to the assertion and, if execution continues, gets the
// general message.
const char* TLDirectionsDocumentReader::GetErrorMessage(ETLDirectionsDocumentReaderException error) {
  switch (error) {
    case eCreateDomFailed: return "DOMインスタンスの生成に失敗しました";
    case eParseFailed: return "XMLの解析に失敗しました";
    case eNotLoaded: return "指示書が読み込まれていません";
    case eInvalidDocument: return "不正な指示書です";
    case eInvalidHeader: return "不正なヘッダです";
    case eInvalidSetup: return "不正なセットアップ情報です";
    case eInvalidJob: return "不正なジョブ情報です";
    case eInvalidService: return "不正なサービス情報です";
    case eInvalidAttributeValue: return "不正な属性値です";
    case eNoXPath: return "属性に関連付けるXPathがありません";
    case eInvalidHeaderData: return "不正なヘッダです";
    case eInvalidFilePath: return "ファイルパスが不正です";
  }
  TL_ASSERT_FAILED();
  return "不明なエラーです";
}

// Loading is made synchronous because Read and ReadFromBuff take the result of the load call as
// final. When a setting fails, the half-configured document is dropped, so a later GetDocument
// ends in eNotLoaded.
void TLDirectionsDocumentReader::CreateDom() {
  try {
    m_dom = std::make_unique<fd::xml::Document>();
    m_dom->setAsync(false);
    m_dom->setValidateOnParse(false);
  } catch (const ComError& e) {
    TL_LOG(TLCoreDebug::eLogError, kLabelRead, "%s", e.what());
    m_dom.reset();
    throw eCreateDomFailed;
  } catch (const std::bad_alloc&) {
    m_dom.reset();
    throw eCreateDomFailed;
  }
}

void TLDirectionsDocumentReader::Read(const char* path) {
  // Tested before Clear, so a null path leaves a document loaded earlier in place.
  if (!path) throw eParseFailed;
  Clear();
  CreateDom();
  try {
    if (!m_dom->load(path)) {
      TL_LOG(TLCoreDebug::eLogError, kLabelRead, "%s", m_dom->parseError().reason.c_str());
      throw eParseFailed;
    }
    PrepareLoadedDom();
  } catch (const ComError& e) {
    // Only failures of the XML layer are translated here. The exceptions thrown inside the block
    // are enumerators, not ComError, and pass through unchanged, including eNotLoaded from
    // PrepareLoadedDom.
    TL_LOG(TLCoreDebug::eLogError, kLabelRead, "%s", e.what());
    throw eParseFailed;
  }
}

void TLDirectionsDocumentReader::ReadFromBuff(const char* text) {
  if (!text) throw eParseFailed;
  Clear();
  CreateDom();
  // Devices pad what they send; whatever follows the last tag is not part of
  // the document.  The text is loaded as the bytes of a file would be, so an
  // XML declaration may be there or not and its encoding is applied.
  std::string_view bytes(text);
  std::size_t last = bytes.rfind('>');
  // Without this test, last + 1 would wrap from npos to 0 and an empty text would go to the
  // parser. In the normal case "<a></a>  " has its last ">" at index 6, so the first 7 bytes are
  // kept.
  if (last == std::string_view::npos) {
    TL_LOG(TLCoreDebug::eLogError, kLabelRead, "%s", "no markup in the text");
    throw eParseFailed;
  }
  bytes = bytes.substr(0, last + 1);
  try {
    if (!m_dom->loadBytes(bytes)) {
      TL_LOG(TLCoreDebug::eLogError, kLabelRead, "%s", m_dom->parseError().reason.c_str());
      throw eParseFailed;
    }
    PrepareLoadedDom();
  } catch (const ComError& e) {
    TL_LOG(TLCoreDebug::eLogError, kLabelRead, "%s", e.what());
    throw eParseFailed;
  }
}

namespace {

// Every prefixed declaration of LISTED (element by element in document
// order, each element's before its children's), the last of a prefix kept.
std::map<std::string, std::string> PrefixedDeclarations(
    const std::vector<std::pair<std::string, std::string>>& listed) {
  std::map<std::string, std::string> declarations;
  // A default declaration, plain "xmlns", is left out: in XPath 1.0 a name without a prefix means
  // no namespace, so it could not help a selection. The key keeps the "xmlns:" part, which the
  // lookup of "xmlns:jt" relies on.
  for (const auto& [name, uri] : listed)
    if (name.compare(0, 6, "xmlns:") == 0) declarations[name] = uri;
  return declarations;
}

// Walks the subtree of ROOT as it is now, while PrepareLoadedDom uses the list the parser gathered
// during loading.
std::map<std::string, std::string> CollectNamespaceDeclarations(const Node& root) {
  return PrefixedDeclarations(fd::xml::subtreeNamespaceDeclarations(root));
}

// One declaration gives xmlns:a="u" with no space after it; two give xmlns:a='u' xmlns:b='v' with
// a space after each, in name order. An empty map gives an empty text, for which PrepareLoadedDom
// leaves the property unset.
std::string FormatSelectionNamespaces(const std::map<std::string, std::string>& declarations) {
  std::string text;
  if (declarations.size() == 1) {
    text = declarations.begin()->first + "=" + Quoted(declarations.begin()->second, '"');
  } else {
    for (const auto& [name, value] : declarations) text += name + "=" + Quoted(value, '\'') + " ";
  }
  return text;
}

}  // namespace

std::string TLDirectionsDocumentReader::BuildSelectionNamespaces(const Node& root) {
  return FormatSelectionNamespaces(CollectNamespaceDeclarations(root));
}

// The order matters: the selection namespaces have to be set before AppendMetadataSkeleton, whose
// query uses the soapENV prefix.
void TLDirectionsDocumentReader::PrepareLoadedDom() {
  m_dom->setProperty("SelectionLanguage", "XPath");
  Node root = m_dom->documentElement();
  if (!root) throw eNotLoaded;
  // The declarations the parser met: the document as loaded, without a walk
  // over all of it.
  std::map<std::string, std::string> declarations =
      PrefixedDeclarations(m_dom->loadedNamespaceDeclarations());
  m_namespaces = declarations;
  std::string namespaces = FormatSelectionNamespaces(declarations);
  if (!namespaces.empty()) m_dom->setProperty("SelectionNamespaces", namespaces);
  // The document's own URI for "jt" is preferred, so that its jt: paths select the added metadata
  // as well as its own elements.
  auto jt = declarations.find("xmlns:jt");
  AppendMetadataSkeleton(jt != declarations.end() ? jt->second
                                                  : JobTemplateNamespace());
}

void TLDirectionsDocumentReader::AppendMetadataSkeleton(const std::string& jtNamespace) {
  Node body = m_dom->selectSingleNode("/soapENV:Envelope/soapENV:Body");
  if (!body) {
    TL_LOG(TLCoreDebug::eLogError, kLabelRead, "%s", "soapENV:Body not found");
    throw eParseFailed;
  }
  // The tree has to go behind the existing children, because ReadBody takes the first child of the
  // body as the request.
  body.appendChild(BuildSkeleton(*m_dom, kMetadata, jtNamespace));
}

bool TLDirectionsDocumentReader::FindNode(const Node& node, const char* name, Node& found,
                                          bool recursive) {
  try {
    for (Node child = node.firstChild(); child; child = child.nextSibling()) {
      if (child.nodeName() == name) {
        found = child;
        return true;
      }
      // A child's descendants are searched before its next sibling, so a deep match under an early
      // child wins over a shallow one under a later child. Names are compared with their prefix.
      // FOUND is not written when nothing matches.
      if (recursive && FindNode(child, name, found, true)) return true;
    }
  } catch (const ComError& e) {
    // A failure in a recursive call is caught at that level and counts as no match, so the levels
    // above go on with their next sibling.
    TL_LOG(TLCoreDebug::eLogError, kLabelFindNode, "%s", e.what());
  }
  return false;
}

// The two link lists are emptied first so that a second call does not add to the links of the
// first. The walk then fills the model, and the passes after it work on the finished result.
void TLDirectionsDocumentReader::GetDocument(TLHeaderInfo* header, TLSetupNode* setup,
                                             TLDocumentProcess* process) {
  if (!m_dom) throw eNotLoaded;
  m_documentLinks.clear();
  m_serviceLinks.clear();
  m_process = process;
  try {
    Node root = m_dom->documentElement();
    if (!root) throw eNotLoaded;
    if (root.nodeName() != "soapENV:Envelope") throw eInvalidDocument;
    for (Node attribute : root.attributes())
      m_parts.envelopeAttributes[attribute.nodeName()] = attribute.nodeValue();
    for (Node child = root.firstChild(); child; child = child.nextSibling()) {
      std::string name = child.nodeName();
      if (name == "soapENV:Header") {
        // An envelope without a header is accepted; eInvalidHeader is thrown only when
        // CreateHeader refuses one that is there.
        if (!CreateHeader(child, header)) throw eInvalidHeader;
      } else if (name == "soapENV:Body") {
        ReadBody(child, setup, process);
      } else {
        TL_LOG(TLCoreDebug::eLogWarning, kLabelGetDocument, "不明なEnvelopeの子要素を無視 [%s]",
               name.c_str());
      }
    }
  } catch (const ComError& e) {
    // Covers the walk only: an XML failure there means an invalid document, while the more
    // specific exceptions pass through. The passes below run outside this block.
    TL_LOG(TLCoreDebug::eLogError, kLabelGetDocument, "%s", e.what());
    throw eInvalidDocument;
  }
  // The cast gives null for a null header and for one of another implementation, and the update is
  // then skipped.
  if (auto* impl = dynamic_cast<TLHeaderInfoImpl*>(header)) impl->UpdateServiceKinds();
  // The links are bound once the whole flow exists.
  if (!AttachXPathAttributes(setup, process)) throw eNoXPath;
  ResolveRelations(process);
  AdjustSignatureCandidates(process);
}

void TLDirectionsDocumentReader::ReadBody(const Node& body, TLSetupNode* setup,
                                          TLDocumentProcess* process) {
  Node request = body.firstChild();
  // In a body that was empty when loaded, the first child is the appended jt:Metadata, so it is
  // refused here too. Siblings of the request are not visited, which keeps that tree out of the
  // model.
  if (!request || request.nodeName() != "jt:ProcessRequest") throw eInvalidDocument;
  for (Node attribute : request.attributes())
    m_parts.processRequestAttributes[attribute.nodeName()] = attribute.nodeValue();
  for (Node child = request.firstChild(); child; child = child.nextSibling()) {
    std::string name = child.nodeName();
    if (name == "jt:Setup") {
      if (!CreateSetupNode(child, setup)) throw eInvalidSetup;
    } else if (name == "jt:DocumentProcess") {
      // Kept even when PROCESS is null, so GetDocumentProcessElement can still return the element.
      // If there are several, the last one stays.
      m_processElement = child;
      if (process) CreateDocumentProcess(child, process);
    } else {
      TL_LOG(TLCoreDebug::eLogWarning, kLabelGetDocument,
             "不明なProcessRequestの子要素を無視 [%s]", name.c_str());
    }
  }
}

}  // namespace TLCore

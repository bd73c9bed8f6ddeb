// The document object model of the XML layer.
//
// Handles are small values: a Node, NodeList, NamedNodeMap or Document keeps
// the tree it points into alive, so a node stays usable after its document
// handle is gone and after it was removed from its tree.  A default Node is
// "none": operator bool is false and using it raises ComError(kPointer).
//
// Behaviour callers rely on:
//  - nodeName is the qualified name as written ("jt:Setup"); comparisons are
//    the caller's, literal and case-sensitive.
//  - On load, text nodes made only of blanks, tabs and line breaks are dropped
//    unless whitespace preservation is on (or xml:space="preserve" is in scope);
//    with blank content kept, such a text that is the whole content of its
//    element stays (a value of blanks), while indentation is still dropped.
//  - Loading is safe: no network, no external DTD or entity, no entity
//    substitution; a document with a DOCTYPE is refused; nesting is limited.
//  - An XML declaration is kept as a processing instruction named "xml", the
//    first child of the document; saving writes it as the declaration.
//  - Namespace declarations (xmlns, xmlns:p) are attributes of their element.
//  - Failures of an operation raise ComError; load/loadXML report a document
//    that cannot be read through false and parseError().
//
// Texts are UTF-8.  What XML cannot carry in a text given to the tree is
// replaced there by U+FFFD (fd/xml/text.h).
#pragma once

#include <fd_xml_export.h>
#include <fd/xml/error.h>

#include <cstddef>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

struct _xmlNode;

namespace fd::xml {

enum DOMNodeType : int {
  NODE_INVALID = 0,
  NODE_ELEMENT = 1,
  NODE_ATTRIBUTE = 2,
  NODE_TEXT = 3,
  NODE_CDATA_SECTION = 4,
  NODE_ENTITY_REFERENCE = 5,
  NODE_ENTITY = 6,
  NODE_PROCESSING_INSTRUCTION = 7,
  NODE_COMMENT = 8,
  NODE_DOCUMENT = 9,
  NODE_DOCUMENT_TYPE = 10,
  NODE_DOCUMENT_FRAGMENT = 11,
  NODE_NOTATION = 12,
};

namespace detail {
struct Tree;
struct DocState;
// One node of a tree: an xmlNode, or a namespace declaration (xmlNs) shown as
// an attribute of its element OWNER.
struct Ref {
  void* p = nullptr;
  _xmlNode* owner = nullptr;
  bool operator==(const Ref&) const = default;
};
// The nodes of a list: a vector of the layer's own, or a libxml2 result kept
// as it came.
struct Items {
  virtual ~Items() = default;
  virtual size_t size() const = 0;
  virtual Ref at(size_t index) const = 0;
};
}  // namespace detail

class Document;
class NodeList;
class NamedNodeMap;

class FD_XML_EXPORT Node {
 public:
  Node() = default;

  bool isNull() const { return ref_.p == nullptr && !state_; }
  explicit operator bool() const { return !isNull(); }
  // Same node (identity, not content).
  bool operator==(const Node& other) const;

  DOMNodeType nodeType() const;
  // Qualified name of elements and attributes, the target of a processing
  // instruction, "#text", "#cdata-section", "#comment", "#document".
  std::string nodeName() const;
  // True when nodeName() would be NAME; compares without building the name
  // (for walks that test many nodes).
  bool hasName(std::string_view name) const;
  // The namespace declarations an element itself makes, ("xmlns:p" or
  // "xmlns", URI) in document order; empty for other nodes.
  std::vector<std::pair<std::string, std::string>> namespaceDeclarations() const;
  // The name without prefix.
  std::string baseName() const;
  std::string localName() const { return baseName(); }
  std::string prefix() const;
  std::string namespaceURI() const;
  // True when baseName() / namespaceURI() would be NAME / URI; compared in
  // place, like hasName.
  bool hasLocalName(std::string_view name) const;
  bool hasNamespaceURI(std::string_view uri) const;

  // Value of attributes, texts, comments and processing instructions; empty
  // for elements and documents.
  std::string nodeValue() const;
  void setNodeValue(std::string_view value) const;
  // All descendant text (text and CDATA) of elements and documents, the value
  // of other nodes.  Setting it on an element replaces its children by one text.
  std::string text() const;
  void setText(std::string_view text) const;
  // The markup of this node and its subtree, with the namespace declarations
  // the subtree needs from its ancestors.
  std::string xml() const;

  Node parentNode() const;
  Node firstChild() const;
  Node lastChild() const;
  Node previousSibling() const;
  Node nextSibling() const;
  NodeList childNodes() const;
  bool hasChildNodes() const;
  // The attributes of an element (namespace declarations included); an empty
  // map for other nodes.
  NamedNodeMap attributes() const;
  // The same attributes one after the other, without the snapshot list
  // attributes() makes (for readers that visit every attribute of many
  // elements): the element's first, none for other nodes; and, on an
  // attribute or declaration, the one after it on its element, none after
  // the last.
  Node firstAttribute() const;
  Node nextAttribute() const;
  Document ownerDocument() const;

  // Tree changes.  A node of another document is copied in (and removed from
  // its old place); the result is the node now in this tree.  A document
  // fragment inserts its children.
  Node appendChild(const Node& child) const;
  // REF none appends.
  Node insertBefore(const Node& child, const Node& ref) const;
  Node removeChild(const Node& child) const;
  Node replaceChild(const Node& newChild, const Node& oldChild) const;
  Node cloneNode(bool deep) const;

  // XPath 1.0 relative to this node.  Prefixes resolve through the document's
  // "SelectionNamespaces" property, then through the namespaces declared on
  // this node, its ancestors and the root element.
  Node selectSingleNode(std::string_view xpath) const;
  NodeList selectNodes(std::string_view xpath) const;

  // Elements.
  std::optional<std::string> getAttribute(std::string_view name) const;
  void setAttribute(std::string_view name, std::string_view value) const;
  void removeAttribute(std::string_view name) const;
  Node getAttributeNode(std::string_view name) const;
  // Puts ATTR (made by createAttribute) on this element, replacing one of the
  // same name; returns the replaced attribute or none.
  Node setAttributeNode(const Node& attr) const;
  // Descendant elements named NAME ("*" for all), in document order.
  NodeList getElementsByTagName(std::string_view name) const;

  // The underlying libxml2 node (an xmlNodePtr, or an xmlNsPtr for a namespace
  // declaration); for the layer's own modules.
  void* raw() const;

 protected:
  friend struct detail::Tree;
  friend class NodeList;
  friend class NamedNodeMap;
  friend class Document;
  Node(std::shared_ptr<detail::Tree> tree, detail::Ref ref);

  // Resolves a document handle to its current tree; raises kPointer for none.
  void sync() const;
  _xmlNode* node() const;  // checked: not a namespace declaration
  _xmlNode* element() const;  // checked: an element

  mutable std::shared_ptr<detail::Tree> tree_;
  mutable detail::Ref ref_;
  // Set for document handles: loading replaces the tree behind them.
  std::shared_ptr<detail::DocState> state_;
};

class FD_XML_EXPORT NodeList {
 public:
  NodeList() = default;
  long length() const { return static_cast<long>(items_ ? items_->size() : 0); }
  // None for an index outside the list.
  Node item(long index) const;
  // Iteration in the style of the DOM: next node or none at the end.
  Node nextNode();
  void reset() { cursor_ = 0; }

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Node;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = Node;
    const_iterator(const NodeList* list, long index) : list_(list), index_(index) {}
    Node operator*() const { return list_->item(index_); }
    const_iterator& operator++() { ++index_; return *this; }
    const_iterator operator++(int) { auto old = *this; ++index_; return old; }
    bool operator==(const const_iterator& other) const { return index_ == other.index_; }
   private:
    const NodeList* list_;
    long index_;
  };
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, length()}; }

 private:
  friend class Node;
  friend class Document;
  friend struct detail::Tree;
  NodeList(std::shared_ptr<detail::Tree> tree,
           std::shared_ptr<const detail::Items> items)
      : tree_(std::move(tree)), items_(std::move(items)) {}
  std::shared_ptr<detail::Tree> tree_;
  std::shared_ptr<const detail::Items> items_;
  long cursor_ = 0;
};

// The attributes of one element, in document order (namespace declarations
// first).  A snapshot taken when attributes() was called, except that the
// by-name operations act on the element itself.
class FD_XML_EXPORT NamedNodeMap {
 public:
  NamedNodeMap() = default;
  long length() const { return list_.length(); }
  Node item(long index) const { return list_.item(index); }
  Node getNamedItem(std::string_view name) const;
  Node setNamedItem(const Node& attr) const;
  Node removeNamedItem(std::string_view name) const;
  NodeList::const_iterator begin() const { return list_.begin(); }
  NodeList::const_iterator end() const { return list_.end(); }

 private:
  friend class Node;
  NamedNodeMap(Node owner, NodeList list) : owner_(std::move(owner)), list_(std::move(list)) {}
  Node owner_;
  NodeList list_;
};

struct ParseError {
  HResult errorCode = kOk;  // kOk when the last load succeeded
  std::string reason;
  long line = 0;
  long linepos = 0;
  std::string srcText;
  std::string url;
};

class FD_XML_EXPORT Document : public Node {
 public:
  // A new, empty document.  Raises ComError(kOutOfMemory).
  Document();
  // The document a document node stands for (a cloned document, the parent
  // of a top-level node); ComError(kNoInterface) for other nodes.
  explicit Document(const Node& documentNode);

  // Loading replaces the content; nodes of the previous content stay valid
  // on their own.  False (and parseError()) when the document cannot be read;
  // ComError for access denied and out of memory.
  bool load(std::string_view path);
  // Text in UTF-8; an encoding named by its XML declaration is not applied.
  bool loadXML(std::string_view text);
  // Bytes as they would be in a file: the encoding the declaration names
  // (UTF-8 without one) is applied.  URL is remembered as url().
  bool loadBytes(std::string_view bytes, std::string_view url = {});

  // Writes the document to PATH (replacing the file as a whole) in the
  // encoding its declaration names, UTF-8 without one.  ComError on failure
  // (code from the system error: kPathNotFound, kAccessDenied, kDiskFull...).
  void save(std::string_view path) const;
  // Copies the whole document into DEST.
  void save(Document& dest) const;
  // The bytes save() writes.
  std::string saveToBytes() const;

  const ParseError& parseError() const;
  // The location of the last successful load from a file (empty otherwise).
  std::string url() const;
  // The namespace declarations the last load read, ("xmlns:p" or "xmlns",
  // URI) element by element in document order: what
  // subtreeNamespaceDeclarations(documentElement()) answers right after the
  // load, noted while parsing so that no walk over a large tree is needed.
  // Empty after a failed load; changes made to the tree since are not seen.
  const std::vector<std::pair<std::string, std::string>>& loadedNamespaceDeclarations() const;

  Node documentElement() const;
  void setDocumentElement(const Node& element) const;

  // Properties.  Asynchronous loading is not offered: loads always complete
  // before returning.  External resources are never resolved.
  void setAsync(bool on) const;
  bool async() const;
  void setValidateOnParse(bool on) const;
  bool validateOnParse() const;
  void setPreserveWhiteSpace(bool on) const;
  bool preserveWhiteSpace() const;
  // Keeps, on load, blanks that are the whole content of an element (off
  // unless set).
  void setKeepBlankContent(bool on) const;
  bool keepBlankContent() const;
  void setResolveExternals(bool on) const;
  bool resolveExternals() const;
  // "SelectionNamespaces" ("xmlns:a='uri' xmlns:b='uri'"), "SelectionLanguage"
  // ("XPath"), "MaxElementDepth" (0 = the layer's own limit), "ProhibitDTD",
  // "NewParser", "ServerHTTPRequest", "AllowDocumentFunction",
  // "AllowXsltScript", "ResolveExternals", "ValidateOnParse", "UseInlineSchema",
  // "MultipleErrorMessages", "AllowLargeDocuments" (false: a text, or a whole
  // input read through an encoding converter, of more than 10 MB fails to
  // load; true for documents whose size their source already bounds).
  // Unknown names and bad values raise ComError.
  void setProperty(std::string_view name, std::string_view value) const;
  std::string getProperty(std::string_view name) const;

  Node createElement(std::string_view tagName) const;
  Node createTextNode(std::string_view data) const;
  Node createCDATASection(std::string_view data) const;
  Node createComment(std::string_view data) const;
  // Target "xml" makes the XML declaration ("version='1.0' encoding='UTF-8'").
  Node createProcessingInstruction(std::string_view target, std::string_view data) const;
  Node createAttribute(std::string_view name) const;
  Node createDocumentFragment() const;
  // An element or attribute named NAME ("p:local" or "local") in NAMESPACE
  // (empty: none); other kinds as their own factories.
  Node createNode(DOMNodeType type, std::string_view name, std::string_view namespaceURI) const;

 private:
  friend class Node;
  explicit Document(std::shared_ptr<detail::DocState> state);
  bool load_bytes(std::string_view bytes, const char* forcedEncoding, std::string_view url,
                  bool rememberUrl);
};

}  // namespace fd::xml

// Internal state behind the DOM handles.
#pragma once

#include <fd/xml/dom.h>
#include <fd/xml/text.h>

#include <libxml/tree.h>

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fd::xml::detail {

// Settings and load results of one document object; shared by every tree the
// document has held, so that nodes of an old content still see them.
struct Props {
  bool async = true;
  bool validateOnParse = true;
  bool preserveWhiteSpace = false;
  bool keepBlankContent = false;
  bool resolveExternals = false;
  std::string selectionNamespacesText;
  std::vector<std::pair<std::string, std::string>> selectionNamespaces;  // prefix, URI
  std::string selectionLanguage = "XPath";
  long maxElementDepth = 0;
  bool largeDocuments = false;  // texts and inputs past the parser's 10 MB limits
  std::map<std::string, std::string> other;
  ParseError parseError;
  std::string url;
};

// One libxml2 document and everything unlinked from it.  Nodes removed from
// the tree may still be held by handles, so they are kept here and freed with
// the document.
struct Tree {
  explicit Tree(xmlDocPtr d, std::shared_ptr<Props> p) : doc(d), props(std::move(p)) {}
  ~Tree();
  Tree(const Tree&) = delete;
  Tree& operator=(const Tree&) = delete;

  // A handle on NODE (or on a namespace declaration NS of element OWNER).
  static Node make(const std::shared_ptr<Tree>& tree, xmlNodePtr node) {
    return Node(tree, Ref{node, nullptr});
  }
  static Node make(const std::shared_ptr<Tree>& tree, Ref ref) { return Node(tree, ref); }
  static NodeList list(const std::shared_ptr<Tree>& tree, std::shared_ptr<const Items> items) {
    return NodeList(tree, std::move(items));
  }

  void orphan(xmlNodePtr node) { orphans.push_back(node); }
  void orphanNs(xmlNsPtr ns) { orphanedNs.push_back(ns); }
  // NODE was put into a tree, which now frees it.  Nodes are mostly attached
  // right after they were made, so only the latest entries are looked at:
  // the list stays short while a document is built node by node.  An entry
  // left behind is harmless (the teardown skips attached nodes).
  void attached(xmlNodePtr node) {
    constexpr size_t kRecent = 8;
    size_t count = orphans.size(), stop = count > kRecent ? count - kRecent : 0;
    for (size_t i = count; i > stop; --i) {
      if (orphans[i - 1] == node) {
        orphans.erase(orphans.begin() + static_cast<std::ptrdiff_t>(i - 1));
        return;
      }
    }
  }

  xmlDocPtr doc;
  std::shared_ptr<Props> props;
  std::vector<xmlNodePtr> orphans;
  std::vector<xmlNsPtr> orphanedNs;
  std::weak_ptr<DocState> owner;
  // The declarations met while this tree was parsed, in document order.
  std::vector<std::pair<std::string, std::string>> loadedDeclarations;
};

struct RefVector final : Items {
  size_t size() const override { return refs.size(); }
  Ref at(size_t index) const override { return refs[index]; }
  std::vector<Ref> refs;
};

struct DocState {
  std::shared_ptr<Tree> tree;
  std::shared_ptr<Props> props;
};

// Marks a namespace declaration that the layer made for an element created in
// a namespace; it is not an attribute and disappears when an ancestor already
// declares the same prefix and URI.
inline void* const kImplicitNs = reinterpret_cast<void*>(1);
inline bool is_implicit(const xmlNs* ns) { return ns->_private == kImplicitNs; }
// "xmlns:p", or "xmlns" for a default namespace declaration.
std::string ns_decl_name(const xmlNs* ns);

inline bool is_ns_ref(const Ref& r) { return r.owner != nullptr; }
inline xmlNodePtr as_node(const Ref& r) { return static_cast<xmlNodePtr>(r.p); }
inline xmlNsPtr as_ns(const Ref& r) { return static_cast<xmlNsPtr>(r.p); }

inline std::string str(const xmlChar* s) { return s ? reinterpret_cast<const char*>(s) : std::string(); }
inline const xmlChar* xc(const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); }

[[noreturn]] void raise(HResult code, const std::string& text = {});
// Raises kOutOfMemory when P is null.
template <typename T>
T* check_alloc(T* p) {
  if (!p) raise(kOutOfMemory);
  return p;
}

// Names made of ASCII letters, digits and "_.-:" that start with a letter,
// "_" or ":" are valid; anything else needs libxml2's full check.
inline bool plain_ascii_name(std::string_view name) {
  auto start = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':'; };
  if (name.empty() || !start(name.front())) return false;
  for (char c : name)
    if (!start(c) && !(c >= '0' && c <= '9') && c != '.' && c != '-') return false;
  return true;
}

// A new unattached text node of DOC holding DATA.
xmlNodePtr new_text_node(xmlDocPtr doc, std::string_view data);

// A new empty document.  Names of elements and attributes are kept once in
// the document's dictionary, as for parsed documents.
xmlDocPtr new_document();

// Where serialised bytes go.
class Sink {
 public:
  virtual ~Sink() = default;
  // False when the bytes could not be taken (the sink keeps the reason).
  virtual bool write(const char* bytes, size_t length) = 0;
};

// Serialisation (serialize.cpp).
std::string node_markup(const Ref& ref);
// The document's children as save() writes them, in ENCODING (UTF-8 when
// empty), into SINK; raises kFail when the sink refuses bytes.
void write_document(xmlDocPtr doc, const std::string& encoding, Sink& sink);
std::string document_markup(xmlDocPtr doc, const std::string& encoding);
// Encoding named by the document's declaration ("" when none).
std::string declared_encoding(xmlDocPtr doc);
std::string escape_attribute(std::string_view value);

// Deep or shallow copy of N into TREE's document, unattached (node.cpp).
xmlNodePtr copy_into(Tree& tree, xmlNodePtr n, bool deep);
// Carries the layer's namespace marks from SRC's subtree over to its copy DST.
void copy_ns_marks(xmlNodePtr src, xmlNodePtr dst);

// Namespaces (namespaces.cpp).
// After NODE was put under a new parent: let every namespace its subtree uses
// resolve in the new place, dropping declarations made redundant.
void reconcile_namespaces(Tree& tree, xmlNodePtr node);
// Declares (implicitly) on NODE the namespaces its subtree uses but that are
// declared outside it; returns the added declarations for undo_declarations.
std::vector<xmlNsPtr> declare_needed_namespaces(xmlNodePtr node);
void undo_declarations(xmlNodePtr node, const std::vector<xmlNsPtr>& added);

}  // namespace fd::xml::detail

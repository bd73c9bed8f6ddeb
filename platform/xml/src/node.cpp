// Node handles: names, values, navigation, attributes and tree changes.
#include "tree.h"

#include <fd/xml/declarations.h>

#include <libxml/parser.h>
#include <libxml/xmlsave.h>

#include <algorithm>
#include <cstring>

namespace fd::xml {
namespace detail {

// An empty TEXT still gives a readable error, as ComError then takes its own message for CODE.
void raise(HResult code, const std::string& text) { throw ComError(code, text); }

Tree::~Tree() {
  // Unlinked subtrees that were never put back are freed here; the ones that
  // were re-attached go with the tree they are in now.  Decide on every node
  // before freeing any: a freed subtree may hold other registered nodes.  A
  // node may be listed more than once (unlinked, put back, unlinked again).
  std::vector<xmlNodePtr> roots;
  for (xmlNodePtr n : orphans)
    if (n->parent == nullptr) roots.push_back(n);
  // std::unique only drops neighbours, so the list has to be sorted first; a node left in twice
  // would be freed twice.
  std::sort(roots.begin(), roots.end());
  roots.erase(std::unique(roots.begin(), roots.end()), roots.end());
  for (xmlNodePtr n : roots) {
    if (n->type == XML_ATTRIBUTE_NODE)
      xmlFreeProp(reinterpret_cast<xmlAttrPtr>(n));
    else
      xmlFreeNode(n);
  }
  std::sort(orphanedNs.begin(), orphanedNs.end());
  orphanedNs.erase(std::unique(orphanedNs.begin(), orphanedNs.end()), orphanedNs.end());
  for (xmlNsPtr ns : orphanedNs) xmlFreeNs(ns);
  // The document goes last: when libxml2 frees a node it looks through the node's doc for the
  // dictionary that may own its strings, so the loose nodes above need the document to be still
  // there.
  if (doc) xmlFreeDoc(doc);
}

}  // namespace detail

using namespace detail;

std::string detail::ns_decl_name(const xmlNs* ns) {
  return ns->prefix ? "xmlns:" + str(ns->prefix) : std::string("xmlns");
}

namespace {

// The attributes of ELEMENT in the order the DOM lists them: its own
// namespace declarations (the layer's implicit ones left out), then its
// attributes.  A null Ref when it has none.
Ref first_attribute_of(xmlNodePtr element) {
  for (xmlNsPtr ns = element->nsDef; ns; ns = ns->next)
    if (!is_implicit(ns)) return Ref{ns, element};
  return Ref{element->properties, nullptr};
}

// The attribute or declaration after REF on its element, in the same order;
// a null Ref after the last.
Ref attribute_after(const Ref& ref) {
  if (is_ns_ref(ref)) {
    // An xmlNs has no link back to its element, so the Ref carries the owner. Without it the step
    // from the last declaration to the first attribute could not be made.
    xmlNodePtr owner = ref.owner;
    for (xmlNsPtr ns = as_ns(ref)->next; ns; ns = ns->next)
      if (!is_implicit(ns)) return Ref{ns, owner};
    return owner->type == XML_ELEMENT_NODE ? Ref{owner->properties, nullptr} : Ref{};
  }
  return Ref{reinterpret_cast<xmlAttrPtr>(as_node(ref))->next, nullptr};
}

// The kinds whose children count as DOM child nodes. Attributes are left out although libxml2
// keeps their value as child texts; callers that want those texts test for an attribute as well.
bool is_container(const xmlNode* n) {
  return n->type == XML_ELEMENT_NODE || n->type == XML_DOCUMENT_NODE ||
         n->type == XML_DOCUMENT_FRAG_NODE || n->type == XML_HTML_DOCUMENT_NODE;
}

std::string qualified_name(const xmlNode* n) {
  // Without a prefixed namespace the stored name is the whole name. It may hold a colon itself:
  // setAttribute stores "p:a" in one piece when p is not bound to a namespace.
  if (!(n->ns && n->ns->prefix)) return str(n->name);
  // Built in one piece: names are asked for on every step of a walk.
  const char* prefix = reinterpret_cast<const char*>(n->ns->prefix);
  const char* name = n->name ? reinterpret_cast<const char*>(n->name) : "";
  std::size_t prefixLength = std::strlen(prefix), nameLength = std::strlen(name);
  std::string text;
  text.reserve(prefixLength + 1 + nameLength);
  text.append(prefix, prefixLength).append(1, ':').append(name, nameLength);
  return text;
}

// Text content of a node as libxml2 gives it, freed properly.
std::string content_of(const xmlNode* n) {
  // The usual attribute or element, one text or none, read in place (what
  // libxml2 would gather into a buffer and copy).
  if (n->type == XML_ATTRIBUTE_NODE || n->type == XML_ELEMENT_NODE) {
    // Reading in place works for a single text or CDATA child; no child at all means an empty
    // value.
    const xmlNode* only = n->children;
    if (!only) return {};
    if (!only->next && (only->type == XML_TEXT_NODE || only->type == XML_CDATA_SECTION_NODE))
      return str(only->content);
  }
  // Several children or nested markup: libxml2 gathers the text of the subtree, so
  // <a>x<b>y</b></a> gives "xy". The buffer it returns belongs to the caller.
  xmlChar* c = xmlNodeGetContent(n);
  std::string s = str(c);
  xmlFree(c);
  return s;
}

// Climbs from N towards the root, so the cost is the depth of N and not the size of the subtree
// under CANDIDATE.
bool is_ancestor_or_self(const xmlNode* candidate, const xmlNode* n) {
  for (; n; n = n->parent)
    if (n == candidate) return true;
  return false;
}

// Links CHILD into PARENT before REF (at the end when REF is null).  Done by
// hand: libxml2's own helpers merge adjacent texts and free the inserted node,
// which a handle may still hold.
void link_before(xmlNodePtr parent, xmlNodePtr child, xmlNodePtr ref) {
  // CHILD must already be unlinked, because its former neighbours are not touched here, and REF
  // must be a child of PARENT. PARENT may be an attribute cast to xmlNode, since both structs
  // begin with the same link fields.
  child->parent = parent;
  child->next = ref;
  if (ref) {
    child->prev = ref->prev;
    if (ref->prev)
      ref->prev->next = child;
    else
      parent->children = child;
    ref->prev = child;
  } else {
    child->prev = parent->last;
    if (parent->last)
      parent->last->next = child;
    else
      parent->children = child;
    parent->last = child;
  }
}

// Takes N out of its place without freeing it. The tree keeps it on its list, so handles to it
// stay usable, and ~Tree frees it if it has no parent by then.
void unlink_to_orphans(Tree& tree, xmlNodePtr n) {
  xmlUnlinkNode(n);
  tree.orphan(n);
}

// Unlinking moves n->children on to the next child, so the loop takes the first one until none is
// left. The removed nodes live on as orphans of TREE.
void remove_children(Tree& tree, xmlNodePtr n) {
  while (xmlNodePtr c = n->children) unlink_to_orphans(tree, c);
}

xmlNodePtr new_text(xmlDocPtr doc, std::string_view text) { return new_text_node(doc, text); }

void set_attr_value(Tree& tree, xmlAttrPtr attr, std::string_view value) {
  remove_children(tree, reinterpret_cast<xmlNodePtr>(attr));
  // An empty value is kept as an attribute without children, which content_of reads back as an
  // empty string.
  if (value.empty()) return;
  xmlNodePtr t = new_text(attr->doc, value);
  link_before(reinterpret_cast<xmlNodePtr>(attr), t, nullptr);
}

// The copy is made before the old href is freed, so VALUE may even point into the old text. Nodes
// refer to the xmlNs itself, so the elements and attributes that use this declaration take on the
// new URI with it.
void set_ns_href(xmlNsPtr ns, std::string_view value) {
  xmlChar* h = check_alloc(xmlStrndup(reinterpret_cast<const xmlChar*>(value.data()),
                                      static_cast<int>(value.size())));
  xmlFree(const_cast<xmlChar*>(ns->href));
  ns->href = h;
}

[[noreturn]] void wrong_kind(const char* what) {
  raise(kFail, std::string("This operation can not be performed with a Node of type ") + what + ".");
}

const char* kind_name(xmlElementType t) {
  switch (t) {
    case XML_ELEMENT_NODE: return "ELEMENT";
    case XML_ATTRIBUTE_NODE: return "ATTRIBUTE";
    case XML_TEXT_NODE: return "TEXT";
    case XML_CDATA_SECTION_NODE: return "CDATA";
    case XML_COMMENT_NODE: return "COMMENT";
    case XML_PI_NODE: return "PROCESSING_INSTRUCTION";
    case XML_DOCUMENT_NODE: return "DOCUMENT";
    case XML_DOCUMENT_FRAG_NODE: return "DOCUMENT_FRAGMENT";
    default: return "UNKNOWN";
  }
}

xmlAttrPtr find_attr(xmlNodePtr elem, std::string_view name) {
  for (xmlAttrPtr a = elem->properties; a; a = a->next) {
    const char* local = reinterpret_cast<const char*>(a->name);
    if (a->ns && a->ns->prefix) {
      std::string_view p = reinterpret_cast<const char*>(a->ns->prefix);
      // Compares with "prefix:local" without building it. The length test comes first and keeps
      // name[p.size()] in range: for prefix "a" and local name "id" only a NAME of four characters
      // gets past it.
      if (name.size() == p.size() + 1 + std::strlen(local) && name.substr(0, p.size()) == p &&
          name[p.size()] == ':' && name.substr(p.size() + 1) == local)
        return a;
    } else if (name == local) {
      // No prefix: the stored name is compared whole, so an attribute stored as "p:a" without a
      // namespace is found by "p:a" too.
      return a;
    }
  }
  return nullptr;
}

// The namespace declaration named NAME ("xmlns" or "xmlns:p") on ELEM;
// IMPLICIT chooses whether the layer's own declarations count.
xmlNsPtr find_ns_decl(xmlNodePtr elem, std::string_view name, bool implicitToo) {
  for (xmlNsPtr ns = elem->nsDef; ns; ns = ns->next) {
    if (!implicitToo && is_implicit(ns)) continue;
    if (ns_decl_name(ns) == name) return ns;
  }
  return nullptr;
}

// "xmlns:p" is a declaration name, "xmlnsp" is not. For a name shorter than six characters substr
// gives the whole name, which then fails to match.
bool is_ns_decl_name(std::string_view name) {
  return name == "xmlns" || name.substr(0, 6) == "xmlns:";
}

void validate_name(std::string_view name) {
  if (name.empty()) raise(kFail, "This name may not be empty.");
  if (plain_ascii_name(name)) return;
  std::string s(name);
  // The name is refused only when both checks fail. "a:b:c" is no valid QName but is a valid Name,
  // so it passes; "a b" fails both.
  if (xmlValidateQName(xc(s), 0) != 0 && xmlValidateName(xc(s), 0) != 0)
    raise(kFail, "This name contains an invalid character: '" + s + "'.");
}

// Puts an unattached attribute ATTR on ELEM (at the end) and lets its
// namespace resolve there.
void attach_attr(Tree& tree, xmlNodePtr elem, xmlAttrPtr attr) {
  // ATTR must have no parent and no siblings, as its old links are simply overwritten. It goes
  // after the last attribute, so the listing order is the order in which attributes were added.
  attr->parent = elem;
  attr->next = nullptr;
  attr->prev = nullptr;
  if (!elem->properties) {
    elem->properties = attr;
  } else {
    xmlAttrPtr last = elem->properties;
    while (last->next) last = last->next;
    last->next = attr;
    attr->prev = last;
  }
  tree.attached(reinterpret_cast<xmlNodePtr>(attr));
  // The namespace ATTR points at may be declared on another element or on none. Reconciling ELEM
  // points it at a matching declaration in scope or adds one on ELEM, so ATTR has to be linked in
  // before this call.
  if (attr->ns) reconcile_namespaces(tree, elem);
}

}  // namespace

// ---------------------------------------------------------------------------

Node::Node(std::shared_ptr<Tree> tree, Ref ref) : tree_(std::move(tree)), ref_(ref) {}

// Brings the handle up to date before use; the methods here go through it before they touch ref_.
// A handle with a state_ stands for the document that state holds now, so when the state has been
// given another tree the handle moves along to it. A handle without a state_ stays on its node and
// its tree.
void Node::sync() const {
  if (state_) {
    if (tree_ != state_->tree) {
      tree_ = state_->tree;
      // The old ref points into the former tree, so it has to change together with tree_.
      ref_ = Ref{tree_->doc, nullptr};
    }
    return;
  }
  // Neither a state nor a node: this is a null handle, and using it raises kPointer.
  if (!ref_.p) raise(kPointer);
}

// A Ref may point at an xmlNs, which is laid out differently from an xmlNode. Code that needs a
// real node comes through here, so a declaration is refused before it could be read as one.
xmlNodePtr Node::node() const {
  sync();
  if (is_ns_ref(ref_)) wrong_kind("namespace declaration");
  return as_node(ref_);
}

xmlNodePtr Node::element() const {
  xmlNodePtr n = node();
  if (n->type != XML_ELEMENT_NODE) wrong_kind(kind_name(n->type));
  return n;
}

void* Node::raw() const {
  sync();
  return ref_.p;
}

// Two null handles are equal, and a null one never equals one that is set. Both sides are synced
// before the comparison, so document handles are compared by the document they stand for now.
bool Node::operator==(const Node& other) const {
  if (isNull() || other.isNull()) return isNull() == other.isNull();
  sync();
  other.sync();
  return ref_ == other.ref_;
}

DOMNodeType Node::nodeType() const {
  sync();
  // To callers a namespace declaration is an attribute, though libxml2 keeps it in a list of its
  // own. The ref has to be tested before as_node, as an xmlNs is no xmlNode.
  if (is_ns_ref(ref_)) return NODE_ATTRIBUTE;
  switch (as_node(ref_)->type) {
    case XML_ELEMENT_NODE: return NODE_ELEMENT;
    case XML_ATTRIBUTE_NODE: return NODE_ATTRIBUTE;
    case XML_TEXT_NODE: return NODE_TEXT;
    case XML_CDATA_SECTION_NODE: return NODE_CDATA_SECTION;
    case XML_ENTITY_REF_NODE: return NODE_ENTITY_REFERENCE;
    case XML_ENTITY_NODE: case XML_ENTITY_DECL: return NODE_ENTITY;
    case XML_PI_NODE: return NODE_PROCESSING_INSTRUCTION;
    case XML_COMMENT_NODE: return NODE_COMMENT;
    case XML_DOCUMENT_NODE: case XML_HTML_DOCUMENT_NODE: return NODE_DOCUMENT;
    case XML_DOCUMENT_TYPE_NODE: case XML_DTD_NODE: return NODE_DOCUMENT_TYPE;
    case XML_DOCUMENT_FRAG_NODE: return NODE_DOCUMENT_FRAGMENT;
    case XML_NOTATION_NODE: return NODE_NOTATION;
    default: return NODE_INVALID;
  }
}

std::string Node::nodeName() const {
  sync();
  if (is_ns_ref(ref_)) return ns_decl_name(as_ns(ref_));
  xmlNodePtr n = as_node(ref_);
  switch (n->type) {
    case XML_ELEMENT_NODE:
    case XML_ATTRIBUTE_NODE: return qualified_name(n);
    case XML_TEXT_NODE: return "#text";
    case XML_CDATA_SECTION_NODE: return "#cdata-section";
    case XML_COMMENT_NODE: return "#comment";
    case XML_DOCUMENT_NODE: case XML_HTML_DOCUMENT_NODE: return "#document";
    case XML_DOCUMENT_FRAG_NODE: return "#document-fragment";
    default: return str(n->name);
  }
}

// Gives the same answer as nodeName() == name but builds no string for elements and attributes.
// The rule for names is written out in both places, so a change to qualified_name has to be made
// here as well.
bool Node::hasName(std::string_view name) const {
  sync();
  if (is_ns_ref(ref_)) return ns_decl_name(as_ns(ref_)) == name;
  xmlNodePtr n = as_node(ref_);
  if (n->type != XML_ELEMENT_NODE && n->type != XML_ATTRIBUTE_NODE) return nodeName() == name;
  std::string_view local = n->name ? reinterpret_cast<const char*>(n->name) : "";
  if (!(n->ns && n->ns->prefix)) return local == name;
  std::string_view prefix = reinterpret_cast<const char*>(n->ns->prefix);
  // The sizes are compared first, which keeps name[prefix.size()] in range for names shorter than
  // the prefix.
  return name.size() == prefix.size() + 1 + local.size() && name.substr(0, prefix.size()) == prefix &&
         name[prefix.size()] == ':' && name.substr(prefix.size() + 1) == local;
}

std::vector<std::pair<std::string, std::string>> Node::namespaceDeclarations() const {
  sync();
  std::vector<std::pair<std::string, std::string>> declarations;
  if (is_ns_ref(ref_)) return declarations;
  xmlNodePtr n = as_node(ref_);
  if (n->type != XML_ELEMENT_NODE) return declarations;
  // Pairs of attribute name and URI, such as "xmlns:p" with the URI of p. Declarations the layer
  // added itself are left out, as they are in attributes().
  for (xmlNsPtr ns = n->nsDef; ns; ns = ns->next)
    if (!is_implicit(ns)) declarations.emplace_back(ns_decl_name(ns), str(ns->href));
  return declarations;
}

namespace {

// N or the first element among its following siblings; none when none.
xmlNodePtr element_from(xmlNodePtr n) {
  while (n && n->type != XML_ELEMENT_NODE) n = n->next;
  return n;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> subtreeNamespaceDeclarations(const Node& element) {
  std::vector<std::pair<std::string, std::string>> declarations;
  if (element.nodeType() != NODE_ELEMENT) return declarations;
  // nodeType() has synced the handle and a declaration has been turned away above, so raw() gives
  // an xmlNode of element type here. A null handle has already raised in nodeType().
  auto* top = static_cast<xmlNodePtr>(element.raw());
  // Document order without a stack: the first child element, else the next
  // element sibling of the node or of its nearest ancestor below TOP that
  // has one.  Only elements are entered, as only they declare namespaces.
  for (xmlNodePtr n = top; n;) {
    // Declarations are added for each element that carries them, so a prefix declared at several
    // depths appears several times in the result.
    for (xmlNsPtr ns = n->nsDef; ns; ns = ns->next)
      if (!is_implicit(ns)) declarations.emplace_back(ns_decl_name(ns), str(ns->href));
    xmlNodePtr next = element_from(n->children);
    // The climb ends at TOP before its siblings are looked at, which keeps the walk inside the
    // subtree. In <a><b><c/></b><d/></a> with a as TOP, c has no child and no sibling, so b is
    // tried and gives d; after d the climb reaches a, next stays null and the outer loop ends.
    for (xmlNodePtr up = n; !next && up != top; up = up->parent) next = element_from(up->next);
    n = next;
  }
  return declarations;
}

std::string Node::baseName() const {
  sync();
  if (is_ns_ref(ref_)) {
    xmlNsPtr ns = as_ns(ref_);
    // For "xmlns:p" the base name is p and prefix() gives "xmlns"; for a plain "xmlns" the base
    // name is "xmlns" and the prefix is empty.
    return ns->prefix ? str(ns->prefix) : std::string("xmlns");
  }
  xmlNodePtr n = as_node(ref_);
  if (n->type == XML_ELEMENT_NODE || n->type == XML_ATTRIBUTE_NODE) {
    std::string name = str(n->name);
    // A name without a namespace may still hold a colon, when its prefix was not bound. The part
    // after the first colon is the base name then, so "p:a" gives "a".
    if (!n->ns) {
      auto colon = name.find(':');
      if (colon != std::string::npos) return name.substr(colon + 1);
    }
    return name;
  }
  if (n->type == XML_PI_NODE || n->type == XML_ENTITY_REF_NODE) return str(n->name);
  return {};
}

// The comparison baseName() == name without a copy for elements and attributes. It repeats the
// colon rule of baseName(), and the two must stay alike.
bool Node::hasLocalName(std::string_view name) const {
  sync();
  if (is_ns_ref(ref_)) return baseName() == name;
  xmlNodePtr n = as_node(ref_);
  if (n->type != XML_ELEMENT_NODE && n->type != XML_ATTRIBUTE_NODE) return baseName() == name;
  std::string_view local = n->name ? reinterpret_cast<const char*>(n->name) : "";
  if (!n->ns) {
    auto colon = local.find(':');
    if (colon != std::string_view::npos) local.remove_prefix(colon + 1);
  }
  return local == name;
}

bool Node::hasNamespaceURI(std::string_view uri) const {
  sync();
  if (is_ns_ref(ref_)) return namespaceURI() == uri;
  xmlNodePtr n = as_node(ref_);
  if ((n->type == XML_ELEMENT_NODE || n->type == XML_ATTRIBUTE_NODE) && n->ns)
    return (n->ns->href ? std::string_view(reinterpret_cast<const char*>(n->ns->href)) : "") == uri;
  // A node without a namespace matches the empty URI and no other; a namespace whose href is null
  // is treated the same way above.
  return uri.empty();
}

std::string Node::prefix() const {
  sync();
  if (is_ns_ref(ref_)) return as_ns(ref_)->prefix ? "xmlns" : "";
  xmlNodePtr n = as_node(ref_);
  if (n->type != XML_ELEMENT_NODE && n->type != XML_ATTRIBUTE_NODE) return {};
  if (n->ns) return str(n->ns->prefix);
  // No namespace, but perhaps a prefix inside the stored name: "p:a" gives "p", a name without a
  // colon gives an empty prefix.
  std::string name = str(n->name);
  auto colon = name.find(':');
  return colon == std::string::npos ? std::string() : name.substr(0, colon);
}

std::string Node::namespaceURI() const {
  sync();
  // Declarations report the fixed URI that is reserved for xmlns names, not the URI they declare;
  // that one is their value.
  if (is_ns_ref(ref_)) return "http://www.w3.org/2000/xmlns/";
  xmlNodePtr n = as_node(ref_);
  if ((n->type == XML_ELEMENT_NODE || n->type == XML_ATTRIBUTE_NODE) && n->ns)
    return str(n->ns->href);
  return {};
}

std::string Node::nodeValue() const {
  sync();
  if (is_ns_ref(ref_)) return str(as_ns(ref_)->href);
  xmlNodePtr n = as_node(ref_);
  switch (n->type) {
    case XML_ATTRIBUTE_NODE: return content_of(n);
    case XML_TEXT_NODE: case XML_CDATA_SECTION_NODE: case XML_COMMENT_NODE: case XML_PI_NODE:
      return str(n->content);
    // Elements, documents and fragments have no value of their own. Their gathered text comes from
    // text().
    default: return {};
  }
}

void Node::setNodeValue(std::string_view value) const {
  sync();
  // Setting the value of a declaration changes its URI in place, with effect on the nodes that use
  // it.
  if (is_ns_ref(ref_)) return set_ns_href(as_ns(ref_), value);
  xmlNodePtr n = as_node(ref_);
  switch (n->type) {
    case XML_ATTRIBUTE_NODE:
      // Attributes take their own path: for an attribute xmlNodeSetContentLen would read entity
      // references in the value, while a text child made here holds the characters as they are.
      return set_attr_value(*tree_, reinterpret_cast<xmlAttrPtr>(n), value);
    case XML_TEXT_NODE: case XML_CDATA_SECTION_NODE: case XML_COMMENT_NODE: case XML_PI_NODE: {
      std::string replaced;
      // VALUE may view REPLACED after this, so REPLACED has to live until the content has been
      // set.
      value = carriable(value, replaced);
      xmlNodeSetContentLen(n, reinterpret_cast<const xmlChar*>(value.data()),
                           static_cast<int>(value.size()));
      // Failure is read off the node: a non-empty value that left no content means the copy could
      // not be allocated.
      if (!n->content && !value.empty()) raise(kOutOfMemory);
      return;
    }
    default: wrong_kind(kind_name(n->type));
  }
}

std::string Node::text() const {
  sync();
  if (is_ns_ref(ref_)) return str(as_ns(ref_)->href);
  xmlNodePtr n = as_node(ref_);
  switch (n->type) {
    case XML_TEXT_NODE: case XML_CDATA_SECTION_NODE: case XML_COMMENT_NODE: case XML_PI_NODE:
      return str(n->content);
    default: return content_of(n);
  }
}

void Node::setText(std::string_view text) const {
  sync();
  if (is_ns_ref(ref_)) return set_ns_href(as_ns(ref_), text);
  xmlNodePtr n = as_node(ref_);
  if (n->type == XML_ELEMENT_NODE || n->type == XML_DOCUMENT_FRAG_NODE) {
    // The new text is made before the old children go, so an exception while making it leaves the
    // content as it was. An empty text makes no node at all and just leaves N without children.
    xmlNodePtr t = text.empty() ? nullptr : new_text(n->doc, text);
    remove_children(*tree_, n);
    if (t) link_before(n, t, nullptr);
    return;
  }
  if (n->type == XML_DOCUMENT_NODE) wrong_kind("DOCUMENT");
  // Attributes and character data are set as values; kinds that have no value raise there.
  setNodeValue(text);
}

std::string Node::xml() const {
  sync();
  return node_markup(ref_);
}

Node Node::parentNode() const {
  sync();
  if (is_ns_ref(ref_)) return {};
  xmlNodePtr n = as_node(ref_);
  // libxml2 links an attribute to its element as parent, but in the DOM an attribute has no
  // parent, so the link is not shown.
  if (n->type == XML_ATTRIBUTE_NODE || !n->parent) return {};
  return Node(tree_, Ref{n->parent, nullptr});
}

Node Node::firstChild() const {
  sync();
  if (is_ns_ref(ref_)) return {};
  xmlNodePtr n = as_node(ref_);
  // The test also keeps entity references out: libxml2 points their children at the entity's
  // declaration, which is not part of the content here. An attribute does give its value texts.
  if (!is_container(n) && n->type != XML_ATTRIBUTE_NODE) return {};
  return n->children ? Node(tree_, Ref{n->children, nullptr}) : Node();
}

Node Node::lastChild() const {
  sync();
  if (is_ns_ref(ref_)) return {};
  xmlNodePtr n = as_node(ref_);
  if (!is_container(n) && n->type != XML_ATTRIBUTE_NODE) return {};
  return n->last ? Node(tree_, Ref{n->last, nullptr}) : Node();
}

Node Node::previousSibling() const {
  sync();
  if (is_ns_ref(ref_)) return {};
  xmlNodePtr n = as_node(ref_);
  // An attribute's prev and next lead to other attributes, which are not siblings in the DOM;
  // those are reached through nextAttribute(). Documents and fragments stand alone.
  if (n->type == XML_ATTRIBUTE_NODE || (is_container(n) && n->type != XML_ELEMENT_NODE)) return {};
  return n->prev ? Node(tree_, Ref{n->prev, nullptr}) : Node();
}

Node Node::nextSibling() const {
  sync();
  if (is_ns_ref(ref_)) return {};
  xmlNodePtr n = as_node(ref_);
  if (n->type == XML_ATTRIBUTE_NODE || (is_container(n) && n->type != XML_ELEMENT_NODE)) return {};
  return n->next ? Node(tree_, Ref{n->next, nullptr}) : Node();
}

NodeList Node::childNodes() const {
  sync();
  // The list is a snapshot of the children at the time of the call. Nodes added later do not
  // appear in it, and a node removed later stays in it and stays readable, since removal only
  // unlinks it.
  auto items = std::make_shared<RefVector>();
  if (!is_ns_ref(ref_)) {
    xmlNodePtr n = as_node(ref_);
    if (is_container(n) || n->type == XML_ATTRIBUTE_NODE)
      for (xmlNodePtr c = n->children; c; c = c->next) items->refs.push_back(Ref{c, nullptr});
  }
  return NodeList(tree_, std::move(items));
}

bool Node::hasChildNodes() const {
  sync();
  if (is_ns_ref(ref_)) return false;
  xmlNodePtr n = as_node(ref_);
  return (is_container(n) || n->type == XML_ATTRIBUTE_NODE) && n->children != nullptr;
}

NamedNodeMap Node::attributes() const {
  sync();
  auto items = std::make_shared<RefVector>();
  Node owner;
  if (!is_ns_ref(ref_) && as_node(ref_)->type == XML_ELEMENT_NODE) {
    xmlNodePtr n = as_node(ref_);
    owner = *this;
    // Without a state_ the copy stays fixed on this element, because sync() has no state to
    // follow.
    owner.state_.reset();
    std::size_t count = 0;
    // Counting first allows one exact reservation before the second pass fills the list.
    for (Ref r = first_attribute_of(n); r.p; r = attribute_after(r)) ++count;
    items->refs.reserve(count);
    for (Ref r = first_attribute_of(n); r.p; r = attribute_after(r)) items->refs.push_back(r);
  }
  // For anything but an element OWNER is null and the list empty; the map's methods test for that.
  return NamedNodeMap(owner, NodeList(tree_, std::move(items)));
}

Node Node::firstAttribute() const {
  sync();
  if (is_ns_ref(ref_) || as_node(ref_)->type != XML_ELEMENT_NODE) return {};
  Ref first = first_attribute_of(as_node(ref_));
  return first.p ? Node(tree_, first) : Node();
}

// Follows the links as they are now and keeps no list. Removing an attribute clears its next link,
// so a caller that removes while walking has to fetch the next one first.
Node Node::nextAttribute() const {
  sync();
  if (!is_ns_ref(ref_) && as_node(ref_)->type != XML_ATTRIBUTE_NODE) return {};
  Ref next = attribute_after(ref_);
  return next.p ? Node(tree_, next) : Node();
}

Document Node::ownerDocument() const {
  sync();
  if (state_) return Document(state_);
  // The tree knows its document state only weakly. The state is used again when it is alive and
  // still holds this tree; otherwise, for instance after the last document handle has gone, a new
  // state is put over the same tree and its settings.
  std::shared_ptr<DocState> st = tree_->owner.lock();
  if (!st || st->tree != tree_) {
    st = std::make_shared<DocState>(DocState{tree_, tree_->props});
    // Only a dead entry is replaced. A state that is alive but has moved to another tree keeps its
    // place.
    if (tree_->owner.expired()) tree_->owner = st;
  }
  return Document(st);
}

// ---------------------------------------------------------------------------
// Tree changes

namespace detail {

// Copies the ns markers of SRC's subtree onto its copy DST; declarations the
// copy gained at its top (for namespaces declared above SRC) are the layer's own.
void copy_ns_marks(xmlNodePtr src, xmlNodePtr dst) {
  // Walks both trees in step, so DST must have the shape of SRC as far as it goes. The copy keeps
  // the declarations in their order, which lets the two nsDef lists be paired by position.
  xmlNodePtr s = src, d = dst;
  bool top = true;
  while (s && d) {
    if (s->type == XML_ELEMENT_NODE && d->type == XML_ELEMENT_NODE) {
      xmlNsPtr sn = s->nsDef, dn = d->nsDef;
      for (; sn && dn; sn = sn->next, dn = dn->next) dn->_private = sn->_private;
      // xmlNewNs appends, so declarations gained in copying come after the paired ones. Copying
      // <p:b/> whose p is declared on its parent gives the copy an xmlns:p of its own, which gets
      // the layer's mark and is not listed as an attribute.
      if (top)
        for (; dn; dn = dn->next) dn->_private = kImplicitNs;
    }
    top = false;
    // The children of an entity reference belong to the entity's declaration, and their parent
    // links would not lead back here. In a shallow copy D has no children, so the walk ends at the
    // top.
    if (s->children && d->children && s->type != XML_ENTITY_REF_NODE) {
      s = s->children;
      d = d->children;
      continue;
    }
    while (s && s != src && !s->next) {
      s = s->parent;
      d = d->parent;
    }
    if (!s || s == src) break;
    s = s->next;
    d = d->next;
  }
}

// Deep or shallow copy of N into DOC, unattached and registered with TREE.
xmlNodePtr copy_into(Tree& tree, xmlNodePtr n, bool deep) {
  if (n->type == XML_ATTRIBUTE_NODE) {
    xmlAttrPtr a = check_alloc(xmlCopyProp(nullptr, reinterpret_cast<xmlAttrPtr>(n)));
    xmlNodePtr an = reinterpret_cast<xmlNodePtr>(a);
    // xmlCopyProp got no target element to take the document from, so the copy may belong to
    // another document or to none; its strings and children have to move to this one.
    if (a->doc != tree.doc) xmlSetTreeDoc(an, tree.doc);
    // Without a target element xmlCopyProp leaves ns null, so the namespace is carried over by
    // hand. Within one document the declaration is shared. A declaration of another document may
    // be freed before this tree, so a copy is made that TREE keeps; attaching the attribute later
    // replaces it with one in scope.
    if (n->ns) {
      if (n->doc == tree.doc) {
        a->ns = n->ns;
      } else {
        xmlNsPtr ns = check_alloc(xmlNewNs(nullptr, n->ns->href, n->ns->prefix));
        tree.orphanNs(ns);
        a->ns = ns;
      }
    }
    tree.orphan(an);
    return an;
  }
  // For xmlDocCopyNode 1 means the whole subtree and 2 the node with its attributes and
  // declarations but no children.
  xmlNodePtr c = check_alloc(xmlDocCopyNode(n, tree.doc, deep ? 1 : 2));
  copy_ns_marks(n, c);
  tree.orphan(c);
  return c;
}
}  // namespace detail

namespace {

// Brings CHILD (a handle of any tree) into TREE: the node itself when it is
// already there, else a copy, the original being removed from its place.
xmlNodePtr adopt(Tree& tree, const std::shared_ptr<Tree>& childTree, xmlNodePtr child) {
  if (childTree.get() == &tree) return child;
  xmlNodePtr copy = copy_into(tree, child, true);
  // The original stays alive among the orphans of its own tree. Handles to it go on working, but
  // they mean the old node and not the copy.
  if (child->parent && child->type != XML_ATTRIBUTE_NODE) unlink_to_orphans(*childTree, child);
  return copy;
}

bool is_declaration_pi(const xmlNode* n) {
  return n->type == XML_PI_NODE && xmlStrEqual(n->name, BAD_CAST "xml");
}

// Raises when CHILD may not go before REF under PARENT (at the end when REF is null) and changes
// nothing itself, so it can run before nodes are moved.
void check_insert(xmlNodePtr parent, xmlNodePtr child, xmlNodePtr ref) {
  switch (child->type) {
    case XML_ATTRIBUTE_NODE: case XML_DOCUMENT_NODE: case XML_HTML_DOCUMENT_NODE:
    case XML_DTD_NODE: case XML_DOCUMENT_TYPE_NODE:
      wrong_kind(kind_name(child->type));
    default: break;
  }
  // A node without children is above PARENT only when it is PARENT.
  if (child->children ? is_ancestor_or_self(child, parent) : child == parent)
    raise(kFail, "Inserting a Node or its ancestor under itself is not allowed.");
  if (parent->type == XML_DOCUMENT_NODE) {
    if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE ||
        child->type == XML_ENTITY_REF_NODE)
      raise(kFail, "Text cannot be a child of the document.");
    if (child->type == XML_ELEMENT_NODE) {
      // CHILD itself is passed over, so the present root element can be moved to another place in
      // the same document.
      for (xmlNodePtr c = parent->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && c != child)
          raise(kFail, "Only one top level element is allowed in an XML document.");
    }
    // The declaration stays the first node.
    xmlNodePtr first = parent->children == child ? child->next : parent->children;
    // FIRST is the first node apart from CHILD. Into an empty document a declaration may be
    // appended, as REF and FIRST are both null; with a root element present it must go before that
    // one. The next test refuses the reverse, another node placed before a declaration.
    if (is_declaration_pi(child) && ref != first)
      raise(kFail, "The XML declaration must be the first node of the document.");
    if (!is_declaration_pi(child) && first && is_declaration_pi(first) && ref == first)
      raise(kFail, "The XML declaration must be the first node of the document.");
  } else if (is_declaration_pi(child)) {
    raise(kFail, "The XML declaration must be the first node of the document.");
  }
}

bool has_element(xmlNodePtr n) {
  if (n->type == XML_ELEMENT_NODE) return true;
  return false;
}

}  // namespace

Node Node::insertBefore(const Node& childHandle, const Node& refHandle) const {
  xmlNodePtr parent = node();
  if (!is_container(parent)) wrong_kind(kind_name(parent->type));
  if (childHandle.isNull()) raise(kInvalidArg);
  childHandle.sync();
  if (is_ns_ref(childHandle.ref_)) wrong_kind("ATTRIBUTE");
  xmlNodePtr ref = nullptr;
  if (!refHandle.isNull()) {
    refHandle.sync();
    // REF has to be a child of this very node. A node of another tree can not be, and the
    // comparison of trees turns it away.
    if (is_ns_ref(refHandle.ref_) || refHandle.tree_ != tree_ ||
        as_node(refHandle.ref_)->parent != parent)
      raise(kInvalidArg, "Insert position Node must be a Child of the Node to insert under.");
    ref = as_node(refHandle.ref_);
  }
  xmlNodePtr original = as_node(childHandle.ref_);
  if (original->type == XML_ATTRIBUTE_NODE || original->type == XML_DOCUMENT_NODE)
    wrong_kind(kind_name(original->type));
  // Inserting a node before itself changes nothing. Going on would unlink the node that marks the
  // position and then link it to itself.
  if (original == ref) return Node(tree_, Ref{original, nullptr});

  if (original->type == XML_DOCUMENT_FRAG_NODE) {
    // A fragment hands over its children, in order.
    xmlNodePtr frag = adopt(*tree_, childHandle.tree_, original);
    // The children are collected first, because linking a child elsewhere changes its next link
    // and the walk would run on into PARENT's list.
    std::vector<xmlNodePtr> kids;
    for (xmlNodePtr c = frag->children; c; c = c->next) kids.push_back(c);
    // All children are checked before the first is moved, so a refusal leaves PARENT as it was.
    for (xmlNodePtr c : kids) check_insert(parent, c, ref);
    for (xmlNodePtr c : kids) {
      xmlUnlinkNode(c);
      link_before(parent, c, ref);
      tree_->attached(c);
      // This must follow the linking: declarations in scope are searched upwards from the new
      // parent.
      if (has_element(c)) reconcile_namespaces(*tree_, c);
    }
    // The caller gets the fragment back, empty now; for a fragment of another tree it is the copy
    // made here.
    return Node(tree_, Ref{frag, nullptr});
  }

  // A node already in this tree is checked before it leaves its place, so a refused move leaves it
  // where it was.
  if (childHandle.tree_ == tree_) check_insert(parent, original, ref);
  xmlNodePtr child = adopt(*tree_, childHandle.tree_, original);
  // Only a copy still needs the check, as a node of this tree has passed it above.
  if (child != original) check_insert(parent, child, ref);
  // link_before does not detach the child from its old neighbours, so that is done first. REF's
  // own links are right again by the time they are read.
  xmlUnlinkNode(child);
  link_before(parent, child, ref);
  tree_->attached(child);
  if (has_element(child)) reconcile_namespaces(*tree_, child);
  return Node(tree_, Ref{child, nullptr});
}

Node Node::appendChild(const Node& child) const { return insertBefore(child, Node()); }

Node Node::removeChild(const Node& childHandle) const {
  xmlNodePtr parent = node();
  if (childHandle.isNull()) raise(kInvalidArg);
  childHandle.sync();
  // An attribute's parent link is its element too, so the comparison of parents alone would let
  // attributes through.
  if (is_ns_ref(childHandle.ref_) || childHandle.tree_ != tree_ ||
      as_node(childHandle.ref_)->parent != parent ||
      as_node(childHandle.ref_)->type == XML_ATTRIBUTE_NODE)
    raise(kInvalidArg, "The parameter Node is not a child of this Node.");
  xmlNodePtr child = as_node(childHandle.ref_);
  // The subtree keeps pointing at declarations above its old place. They live as long as the tree,
  // and insertBefore sorts them out when the subtree is put back.
  unlink_to_orphans(*tree_, child);
  return Node(tree_, Ref{child, nullptr});
}

Node Node::replaceChild(const Node& newChild, const Node& oldChild) const {
  // Replacing a node by itself must stop here: insertBefore would do nothing and removeChild would
  // then take the node out.
  if (newChild == oldChild) return oldChild;
  Node old = oldChild;
  old.state_.reset();
  // The old child marks the position, so the new one goes in before it and only then is the old
  // one removed. If the insertion raises, the old child is still in place.
  insertBefore(newChild, old);
  return removeChild(old);
}

Node Node::cloneNode(bool deep) const {
  sync();
  if (is_ns_ref(ref_)) {
    // A declaration cloned on its own becomes a plain attribute node.
    xmlNsPtr ns = as_ns(ref_);
    // The name is kept whole, "xmlns:p" for instance, with the URI as value. Passed to
    // setAttributeNode, such an attribute is recognized by its name and becomes a declaration
    // again.
    xmlAttrPtr a = check_alloc(xmlNewDocProp(tree_->doc, xc(ns_decl_name(ns)), ns->href));
    tree_->orphan(reinterpret_cast<xmlNodePtr>(a));
    return Node(tree_, Ref{a, nullptr});
  }
  xmlNodePtr n = as_node(ref_);
  if (n->type == XML_DOCUMENT_NODE || n->type == XML_HTML_DOCUMENT_NODE) {
    xmlDocPtr copy = check_alloc(xmlCopyDoc(tree_->doc, deep ? 1 : 0));
    copy_ns_marks(reinterpret_cast<xmlNodePtr>(tree_->doc), reinterpret_cast<xmlNodePtr>(copy));
    // The copy gets settings of its own, so later changes on one document do not show on the
    // other. The parse error and the URL are not carried over.
    auto props = std::make_shared<Props>(*tree_->props);
    props->parseError = {};
    props->url.clear();
    auto st = std::make_shared<DocState>();
    st->props = props;
    st->tree = std::make_shared<Tree>(copy, props);
    // The tree's link back to its state lets ownerDocument() on nodes of the copy find this same
    // document. It is a weak link, so the two do not keep each other alive.
    st->tree->owner = st;
    return Document(st);
  }
  return Node(tree_, Ref{copy_into(*tree_, n, deep), nullptr});
}

// ---------------------------------------------------------------------------
// Attributes

std::optional<std::string> Node::getAttribute(std::string_view name) const {
  xmlNodePtr e = element();
  if (is_ns_decl_name(name)) {
    if (xmlNsPtr ns = find_ns_decl(e, name, false)) return str(ns->href);
  }
  if (xmlAttrPtr a = find_attr(e, name)) return content_of(reinterpret_cast<xmlNodePtr>(a));
  // No such attribute. One that is present with an empty value gives an empty string instead.
  return std::nullopt;
}

void Node::setAttribute(std::string_view name, std::string_view value) const {
  xmlNodePtr e = element();
  validate_name(name);
  if (is_ns_decl_name(name)) {
    // The layer's own declarations count here, because xmlNewNs refuses a second declaration of
    // the same prefix on one element. Clearing the mark makes the one found visible as an
    // attribute from now on.
    if (xmlNsPtr ns = find_ns_decl(e, name, true)) {
      ns->_private = nullptr;  // now an attribute of its own
      if (str(ns->href) != value) set_ns_href(ns, value);
      return;
    }
    // "xmlns:" is six characters long, so "xmlns:p" leaves "p"; the bare "xmlns" leaves an empty
    // prefix and declares the default namespace.
    std::string prefix = name.size() > 6 ? std::string(name.substr(6)) : std::string();
    std::string href(value);
    if (prefix == "xml" || prefix == "xmlns") raise(kFail, "Reserved namespace prefix: " + prefix);
    // Nodes that exist already keep the namespace they point at; the declaration counts for names
    // resolved after this.
    check_alloc(xmlNewNs(e, xc(href), prefix.empty() ? nullptr : xc(prefix)));
    return;
  }
  // An existing attribute keeps its node and its place in the order, so handles to it see the new
  // value.
  if (xmlAttrPtr a = find_attr(e, name)) return set_attr_value(*tree_, a, value);
  if (name.find(':') == std::string_view::npos) {
    // A name without prefix, made without copies: the name from the
    // document's dictionary, the value as one text child (read, as a C
    // text, up to a NUL).
    name = name.substr(0, name.find('\0'));
    value = value.substr(0, value.find('\0'));
    xmlDocPtr doc = e->doc;
    auto bytes = reinterpret_cast<const xmlChar*>(name.data());
    int length = static_cast<int>(name.size());
    // With a dictionary the string belongs to the dictionary, without one to the attribute.
    // libxml2 tells the two apart when it frees the name, so either can be handed over.
    xmlChar* owned = doc && doc->dict ? const_cast<xmlChar*>(xmlDictLookup(doc->dict, bytes, length))
                                      : xmlStrndup(bytes, length);
    check_alloc(owned);
    // On failure libxml2 releases the name itself.
    xmlAttrPtr a = check_alloc(xmlNewNsPropEatName(e, nullptr, owned, nullptr));
    xmlNodePtr t = new_text(doc, value);
    // The attribute is new and has no children, so its one text is both first and last child.
    t->parent = reinterpret_cast<xmlNodePtr>(a);
    a->children = a->last = t;
    return;
  }
  // The value is read as a C text, up to a NUL, on this path as on the one
  // above.
  std::string n(name), v = carriable(value.substr(0, value.find('\0')));
  xmlAttrPtr a = nullptr;
  auto colon = n.find(':');
  // With p bound in scope, "p:id" is stored as local name "id" in that namespace; with p unbound
  // the whole "p:id" becomes the name, without a namespace. find_attr finds both under "p:id".
  if (colon != std::string::npos) {
    std::string prefix = n.substr(0, colon);
    if (xmlNsPtr ns = xmlSearchNs(e->doc, e, xc(prefix)))
      a = xmlNewNsProp(e, ns, xc(n.substr(colon + 1)), xc(v));
    else
      a = xmlNewProp(e, xc(n), xc(v));
  } else {
    a = xmlNewProp(e, xc(n), xc(v));
  }
  check_alloc(a);
}

void Node::removeAttribute(std::string_view name) const {
  xmlNodePtr e = element();
  if (is_ns_decl_name(name)) {
    // A declaration of the layer's own is not found here, so it can not be removed as an
    // attribute.
    if (xmlNsPtr ns = find_ns_decl(e, name, false)) {
      xmlNsPtr* link = &e->nsDef;
      while (*link != ns) link = &(*link)->next;
      *link = ns->next;
      ns->next = nullptr;
      // The declaration is kept until the tree goes, because nodes and handles may still point at
      // it. The reconciling below also reads its prefix and URI to find or make a replacement.
      tree_->orphanNs(ns);
      // Nodes that used it get a declaration of the layer's own again.
      reconcile_namespaces(*tree_, e);
      return;
    }
  }
  if (xmlAttrPtr a = find_attr(e, name)) unlink_to_orphans(*tree_, reinterpret_cast<xmlNodePtr>(a));
}

Node Node::getAttributeNode(std::string_view name) const {
  xmlNodePtr e = element();
  if (is_ns_decl_name(name))
    if (xmlNsPtr ns = find_ns_decl(e, name, false)) return Node(tree_, Ref{ns, e});
  if (xmlAttrPtr a = find_attr(e, name)) return Node(tree_, Ref{a, nullptr});
  return {};
}

Node Node::setAttributeNode(const Node& attrHandle) const {
  xmlNodePtr e = element();
  if (attrHandle.isNull()) raise(kInvalidArg);
  attrHandle.sync();
  // A declaration has no attribute node to attach, so its name and value are set on this element
  // instead. The handle passed in goes on meaning the declaration on its old element.
  if (is_ns_ref(attrHandle.ref_)) {
    setAttribute(attrHandle.nodeName(), attrHandle.nodeValue());
    return {};
  }
  xmlNodePtr an = as_node(attrHandle.ref_);
  if (an->type != XML_ATTRIBUTE_NODE) wrong_kind(kind_name(an->type));
  // Already on this element, so nothing changes and nothing was replaced.
  if (an->parent == e) return {};
  if (an->parent) raise(kFail, "The attribute is already in use by another element.");
  std::string name = attrHandle.nodeName();
  // A plain attribute with such a name, as cloneNode makes from a declaration, is turned into a
  // real declaration here.
  if (is_ns_decl_name(name)) {
    setAttribute(name, attrHandle.nodeValue());
    return {};
  }
  // An attribute of another tree is copied, so the caller's handle stays with the unattached
  // original.
  xmlAttrPtr a = reinterpret_cast<xmlAttrPtr>(adopt(*tree_, attrHandle.tree_, an));
  Node replaced;
  // The old attribute has to go before the new one is attached, or the element would hold the name
  // twice. It is only unlinked, so the handle returned for it stays usable.
  if (xmlAttrPtr old = find_attr(e, name)) {
    unlink_to_orphans(*tree_, reinterpret_cast<xmlNodePtr>(old));
    replaced = Node(tree_, Ref{old, nullptr});
  }
  attach_attr(*tree_, e, a);
  return replaced;
}

NodeList Node::getElementsByTagName(std::string_view name) const {
  xmlNodePtr top = node();
  auto items = std::make_shared<RefVector>();
  bool all = name == "*";
  // Starts below TOP, which is therefore not in the result itself. The matches are collected in
  // document order at the time of the call, and NAME is compared with the prefix as written, not
  // with the namespace.
  xmlNodePtr n = top->children;
  while (n) {
    if (n->type == XML_ELEMENT_NODE) {
      if (all || qualified_name(n) == name) items->refs.push_back(Ref{n, nullptr});
      if (n->children) {
        n = n->children;
        continue;
      }
    }
    while (n && n != top && !n->next) n = n->parent;
    // The climb has come back to TOP, so the subtree is done; going on to TOP's sibling would
    // leave it.
    if (!n || n == top) break;
    n = n->next;
  }
  return NodeList(tree_, std::move(items));
}

// ---------------------------------------------------------------------------

Node NodeList::item(long index) const {
  // An index outside the list gives a null Node and no error.
  if (!items_ || index < 0 || index >= length()) return {};
  return Node(tree_, items_->at(static_cast<size_t>(index)));
}

Node NodeList::nextNode() {
  // At the end the cursor stays put, so further calls go on giving a null Node.
  if (cursor_ >= length()) return {};
  return item(cursor_++);
}

Node NamedNodeMap::getNamedItem(std::string_view name) const {
  if (owner_.isNull()) return {};
  // Asks the element itself and not the list taken when the map was made, so attributes set since
  // then are found.
  return owner_.getAttributeNode(name);
}

Node NamedNodeMap::setNamedItem(const Node& attr) const {
  if (owner_.isNull()) raise(kFail, "The node has no attributes.");
  owner_.setAttributeNode(attr);
  // Looked up anew by name: setAttributeNode returns the attribute that was replaced, and what now
  // sits on the element may be a copy or a declaration instead of ATTR.
  return owner_.getAttributeNode(attr.nodeName());
}

Node NamedNodeMap::removeNamedItem(std::string_view name) const {
  if (owner_.isNull()) return {};
  // The handle is taken before the removal, as the name finds nothing afterwards. It stays
  // readable, because removal only unlinks the attribute or declaration.
  Node n = owner_.getAttributeNode(name);
  if (n) owner_.removeAttribute(name);
  return n;
}

}  // namespace fd::xml

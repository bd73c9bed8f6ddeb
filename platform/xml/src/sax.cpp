// Reader events from a DOM tree (a text is loaded into a tree first, with
// the loader's safety rules and white space kept).
#include <fd/xml/sax.h>

#include "tree.h"

namespace fd::xml {

using namespace detail;

ContentHandler::~ContentHandler() = default;
LexicalHandler::~LexicalHandler() = default;

// Compares the full qualified name exactly, prefix included. Null means absent, whereas a present
// but empty attribute gives a pointer to an empty string. The pointer refers into `items_`, so it
// lasts only as long as that entry stays in place.
const std::string* SaxAttributes::getValueFromQName(std::string_view qName) const {
  for (const SaxAttribute& a : items_)
    if (a.qName == qName) return &a.value;
  return nullptr;
}

namespace {

class Walker {
 public:
  Walker(ContentHandler* content, LexicalHandler* lexical) : content_(content), lexical_(lexical) {}

  // Walks `top` and its descendants in document order, never its siblings. For `<a><b/>t</a>` the
  // order is enter a, enter b, leave b, text t, leave a.
  void node(xmlNodePtr top) {
    // Iterative, so that deep trees built through the DOM cannot exhaust the stack.
    xmlNodePtr n = top;
    while (n) {
      bool descend = enter(n);
      if (descend && n->children) {
        n = n->children;
        continue;
      }
      // A childless element gets its end event here, since the climb below only leaves parents.
      if (descend) leave(n);
      // Climbing closes each parent whose last child is done. Testing `top` first keeps the walk
      // from escaping the subtree.
      while (n != top && !n->next) {
        n = n->parent;
        leave(n);
      }
      if (n == top) break;
      n = n->next;
    }
  }

 private:
  // Reports the start of N; true when N is an element (whose end follows).
  bool enter(xmlNodePtr n) {
    switch (n->type) {
      case XML_ELEMENT_NODE: {
        SaxAttributes attrs;
        // Prefix mappings are reported before the element that declares them, and `leave` ends
        // them after its end event.
        for (xmlNsPtr ns = n->nsDef; ns; ns = ns->next)
          if (content_) content_->startPrefixMapping(str(ns->prefix), str(ns->href));
        for (xmlAttrPtr a = n->properties; a; a = a->next) {
          // Returns an allocated copy, which must be released with `xmlFree` once `str` has read
          // it.
          xmlChar* v = xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(a));
          // Prefix `x` and name `id` give `x:id`; without a prefix the local name stands alone.
          std::string qname = a->ns && a->ns->prefix ? str(a->ns->prefix) + ":" + str(a->name) : str(a->name);
          attrs.items().push_back({a->ns ? str(a->ns->href) : std::string(), str(a->name), qname, str(v)});
          xmlFree(v);
        }
        if (content_) content_->startElement(uri(n), str(n->name), qname(n), attrs);
        return true;
      }
      case XML_TEXT_NODE:
        if (content_) content_->characters(str(n->content));
        return false;
      case XML_CDATA_SECTION_NODE:
        if (lexical_) lexical_->startCDATA();
        // With no lexical handler, CDATA content is still delivered, as plain characters.
        if (content_) content_->characters(str(n->content));
        if (lexical_) lexical_->endCDATA();
        return false;
      case XML_COMMENT_NODE:
        if (lexical_) lexical_->comment(str(n->content));
        return false;
      case XML_PI_NODE:
        // The declaration is the reader's business, not an instruction.
        if (content_ && !xmlStrEqual(n->name, BAD_CAST "xml"))
          content_->processingInstruction(str(n->name), str(n->content));
        return false;
      // A fragment has no events of its own, but its children are walked; `leave` ignores it.
      case XML_DOCUMENT_FRAG_NODE:
        return true;
      default:
        return false;
    }
  }

  void leave(xmlNodePtr n) {
    if (n->type != XML_ELEMENT_NODE) return;
    if (content_) {
      content_->endElement(uri(n), str(n->name), qname(n));
      for (xmlNsPtr ns = n->nsDef; ns; ns = ns->next) content_->endPrefixMapping(str(ns->prefix));
    }
  }

  static std::string uri(xmlNodePtr n) { return n->ns ? str(n->ns->href) : std::string(); }
  static std::string qname(xmlNodePtr n) {
    return n->ns && n->ns->prefix ? str(n->ns->prefix) + ":" + str(n->name) : str(n->name);
  }

  ContentHandler* content_;
  LexicalHandler* lexical_;
};

}  // namespace

void SaxReader::parse(const Node& node) {
  if (node.isNull()) raise(kInvalidArg);
  auto* raw = static_cast<xmlNodePtr>(node.raw());
  if (node.nodeType() == NODE_ATTRIBUTE) raise(kInvalidArg, "An attribute cannot be parsed.");
  Walker walker(content_.get(), lexical_.get());
  bool isDocument = raw->type == XML_DOCUMENT_NODE;
  // Checked before `startDocument`, so a rootless document produces no events at all.
  if (isDocument && !xmlDocGetRootElement(reinterpret_cast<xmlDocPtr>(raw)))
    raise(kFail, "The document has no root element.");
  if (content_) content_->startDocument();
  if (isDocument) {
    // Each top-level node needs its own walk, which lets comments and instructions around the root
    // be reported.
    for (xmlNodePtr c = raw->children; c; c = c->next) walker.node(c);
  } else {
    walker.node(raw);
  }
  if (content_) content_->endDocument();
}

namespace {
void parse_loaded(SaxReader& reader, Document& doc, bool ok) {
  if (!ok) {
    const ParseError& e = doc.parseError();
    // A failed load that left the code at `kOk` is raised as `kParseError`, so a failure never
    // carries the success code.
    raise(e.errorCode == kOk ? kParseError : e.errorCode,
          e.reason + " (line " + std::to_string(e.line) + ", position " + std::to_string(e.linepos) + ")");
  }
  reader.parse(doc);
}
}  // namespace

void SaxReader::parseText(std::string_view text) {
  Document doc;
  // Must precede the load, because white space is kept or dropped while the tree is built.
  doc.setPreserveWhiteSpace(true);
  parse_loaded(*this, doc, doc.loadXML(text));
}

void SaxReader::parseURL(std::string_view path) {
  Document doc;
  doc.setPreserveWhiteSpace(true);
  parse_loaded(*this, doc, doc.load(path));
}

}  // namespace fd::xml

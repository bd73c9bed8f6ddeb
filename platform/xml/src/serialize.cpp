// Markup of nodes and documents.
//
// A document is written as its top-level nodes, each followed by CR LF; the
// XML declaration is the "xml" processing instruction the document holds, so
// a document without one is written without a declaration.
#include "tree.h"

#include <libxml/encoding.h>
#include <libxml/xmlsave.h>

#include <cctype>
#include <cstring>
#include <utility>

namespace fd::xml::detail {
namespace {

// libxml2's output callbacks report the number of bytes taken, so returning len tells it that the
// whole piece went into the string.
int append_cb(void* ctx, const char* buf, int len) {
  static_cast<std::string*>(ctx)->append(buf, static_cast<size_t>(len));
  return len;
}
// A refusal by the sink becomes -1, which libxml2 records as a write error; Saver::flush then
// turns that into kFail.
int sink_cb(void* ctx, const char* buf, int len) {
  return static_cast<Sink*>(ctx)->write(buf, static_cast<size_t>(len)) ? len : -1;
}
int close_cb(void*) { return 0; }

// Owns one libxml2 save context. The string or sink handed to a constructor must outlive the
// object, because closing the context can still push bytes through the callback.
class Saver {
 public:
  Saver(std::string& out, const char* encoding) {
    // NO_DECL keeps libxml2 from adding a declaration of its own, since the tree already holds one
    // as a node if it has any. AS_XML forces XML rules for HTML documents too.
    ctxt_ = xmlSaveToIO(append_cb, close_cb, &out, encoding, XML_SAVE_NO_DECL | XML_SAVE_AS_XML);
    if (!ctxt_) raise(kOutOfMemory);
  }
  Saver(Sink& sink, const char* encoding) {
    ctxt_ = xmlSaveToIO(sink_cb, close_cb, &sink, encoding, XML_SAVE_NO_DECL | XML_SAVE_AS_XML);
    if (!ctxt_) raise(kOutOfMemory);
  }
  ~Saver() { xmlSaveClose(ctxt_); }
  Saver(const Saver&) = delete;
  Saver& operator=(const Saver&) = delete;
  void tree(xmlNodePtr n) { xmlSaveTree(ctxt_, n); }
  void flush() {
    if (xmlSaveFlush(ctxt_) < 0) raise(kFail, "The document could not be written.");
  }

 private:
  xmlSaveCtxtPtr ctxt_;
};

bool is_utf(const std::string& enc) {
  std::string e;
  for (char c : enc)
    if (c != '-' && c != '_') e += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // An empty name counts as UTF, and so do the UTF-16 and UCS families by prefix: "utf-16le"
  // becomes "UTF16LE" and matches. For all of these write_document stays with UTF-8.
  return e.empty() || e == "UTF8" || e.rfind("UTF16", 0) == 0 || e.rfind("UCS", 0) == 0 ||
         e == "UNICODE";
}

std::string markup_of_children(xmlNodePtr parent) {
  std::string out;
  Saver s(out, "UTF-8");
  for (xmlNodePtr c = parent->children; c; c = c->next) s.tree(c);
  // The flush must come before the return: the destructor closes the context only after the result
  // has been formed.
  s.flush();
  return out;
}

}  // namespace

std::string escape_attribute(std::string_view value) {
  // Backing store for the view that carriable may return, so it has to live as long as value is
  // read.
  std::string replaced;
  value = carriable(value, replaced);
  std::string out;
  out.reserve(value.size());
  for (char c : value) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      // Line breaks and tabs become character references because a parser normalizes literal ones
      // in an attribute value to spaces.
      case '\n': out += "&#10;"; break;
      case '\r': out += "&#13;"; break;
      case '\t': out += "&#9;"; break;
      default: out += c;
    }
  }
  return out;
}

// Gives an empty string unless the document's very first child is the "xml" processing instruction
// and names a quoted encoding.
std::string declared_encoding(xmlDocPtr doc) {
  xmlNodePtr first = doc->children;
  if (!first || first->type != XML_PI_NODE || !xmlStrEqual(first->name, BAD_CAST "xml") ||
      !first->content)
    return {};
  std::string decl = str(first->content);
  auto pos = decl.find("encoding");
  if (pos == std::string::npos) return {};
  // Steps over the word itself. In version="1.0" encoding="windows-1251" the word is found at 14,
  // the equals sign is at 22 and the quote at 23, so the name is the 12 characters from 24 on.
  pos += 8;
  while (pos < decl.size() && (decl[pos] == ' ' || decl[pos] == '=' || decl[pos] == '\t')) ++pos;
  if (pos >= decl.size() || (decl[pos] != '"' && decl[pos] != '\'')) return {};
  char quote = decl[pos++];
  auto end = decl.find(quote, pos);
  if (end == std::string::npos) return {};
  return decl.substr(pos, end - pos);
}

void write_document(xmlDocPtr doc, const std::string& encoding, Sink& sink) {
  std::string enc = "UTF-8";
  if (!is_utf(encoding)) {
    // This lookup only tests whether libxml2 knows the name; the handler is released at once and
    // an unknown name falls back to UTF-8.
    xmlCharEncodingHandlerPtr h = xmlFindCharEncodingHandler(encoding.c_str());
    if (h) {
      enc = encoding;
      xmlCharEncCloseFunc(h);
    }
  }
  Saver s(sink, enc.c_str());
  for (xmlNodePtr c = doc->children; c; c = c->next) {
    // The DTD node is left out, so the output carries no DOCTYPE.
    if (c->type == XML_DTD_NODE) continue;
    s.tree(c);
    // The saver buffers, while the line break goes straight to the sink; without this flush the CR
    // LF could overtake the node's markup.
    s.flush();
    if (!sink.write("\r\n", 2)) raise(kFail, "The document could not be written.");
  }
}

// The returned bytes are in the chosen encoding, which need not be UTF-8.
std::string document_markup(xmlDocPtr doc, const std::string& encoding) {
  struct Text final : Sink {
    bool write(const char* bytes, size_t length) override {
      out.append(bytes, length);
      return true;
    }
    std::string out;
  } text;
  write_document(doc, encoding, text);
  return std::move(text.out);
}

std::string node_markup(const Ref& ref) {
  // Must be tested first: for a namespace declaration the reference points to an xmlNs, which
  // cannot be read as a node.
  if (is_ns_ref(ref)) {
    xmlNsPtr ns = as_ns(ref);
    std::string name = ns->prefix ? "xmlns:" + str(ns->prefix) : std::string("xmlns");
    return name + "=\"" + escape_attribute(str(ns->href)) + "\"";
  }
  xmlNodePtr n = as_node(ref);
  switch (n->type) {
    case XML_DOCUMENT_NODE:
    case XML_HTML_DOCUMENT_NODE:
      // The empty encoding selects UTF-8, like the other branches.
      return document_markup(reinterpret_cast<xmlDocPtr>(n), {});
    case XML_DOCUMENT_FRAG_NODE:
      return markup_of_children(n);
    case XML_ATTRIBUTE_NODE: {
      std::string name = n->ns && n->ns->prefix ? str(n->ns->prefix) + ":" + str(n->name) : str(n->name);
      // xmlNodeGetContent returns an allocated copy that the caller frees.
      xmlChar* v = xmlNodeGetContent(n);
      std::string value = str(v);
      xmlFree(v);
      return name + "=\"" + escape_attribute(value) + "\"";
    }
    case XML_ELEMENT_NODE: {
      // Prefixes declared on ancestors are declared on the element itself for the time of the
      // save, so that its markup stands alone. This changes the live tree, hence the undo on both
      // the normal and the throwing path.
      std::vector<xmlNsPtr> added = declare_needed_namespaces(n);
      std::string out;
      try {
        Saver s(out, "UTF-8");
        s.tree(n);
        s.flush();
      } catch (...) {
        undo_declarations(n, added);
        throw;
      }
      undo_declarations(n, added);
      return out;
    }
    default: {
      std::string out;
      Saver s(out, "UTF-8");
      s.tree(n);
      s.flush();
      return out;
    }
  }
}

}  // namespace fd::xml::detail

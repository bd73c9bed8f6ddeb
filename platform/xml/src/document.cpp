// Documents: loading (safely), saving, properties and node factories.
#include "tree.h"

#include <fd/paths.h>

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/SAX2.h>
#include <libxml/xmlerror.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstddef>
#include <cerrno>
#include <optional>
#include <cstring>
#include <random>

namespace fd::xml {

using namespace detail;

namespace {

void quiet(void*, const char*, ...) {}

// libxml2 sets up its global tables once, before any thread parses.  Its own
// messages (encoding and output errors) would go to stderr: the layer
// reports errors to its callers instead, so they are silenced for every
// thread.
struct ParserSetup {
  ParserSetup() {
    xmlInitParser();
    xmlThrDefSetGenericErrorFunc(nullptr, quiet);
    xmlSetGenericErrorFunc(nullptr, quiet);
  }
} g_parserSetup;

// Nesting limit when the document sets none (the parser's own limit is 256
// as well; this one also covers documents built through the DOM).
constexpr long kDefaultMaxDepth = 256;

// State of one parse, reached from the parser's callbacks.
struct LoadGuard {
  bool doctype = false;
  bool tooDeep = false;
  bool dropBlanks = true;        // whitespace preservation off
  bool keepBlankContent = false; // blanks that are an element's whole content stay
  long maxDepth = kDefaultMaxDepth;
  std::vector<bool> preserve;    // per open element: white space kept there
  // The character data since the last markup, held back while it is only
  // white space: such a text never becomes a node unless preserved.
  std::string pendingBlanks;
  bool textHasContent = false;
  // The namespace declarations of the elements made so far, in order.
  std::vector<std::pair<std::string, std::string>> declarations;
};

LoadGuard* guard_of(void* ctx) {
  return static_cast<LoadGuard*>(static_cast<xmlParserCtxtPtr>(ctx)->_private);
}

// A DOCTYPE stops the parse at once, before its internal subset (entity
// declarations) is read: no formats of the system use one, and refusing it
// rules out entity expansion bombs and external entities alike.
void refuse_doctype(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
  guard_of(ctx)->doctype = true;
  xmlStopParser(static_cast<xmlParserCtxtPtr>(ctx));
}

void refuse_entity_decl(void* ctx, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*) {
  refuse_doctype(ctx, nullptr, nullptr, nullptr);
}

xmlParserInputPtr refuse_resolve(void* ctx, const xmlChar*, const xmlChar*) {
  refuse_doctype(ctx, nullptr, nullptr, nullptr);
  return nullptr;
}

bool all_blank(const xmlChar* ch, int len) {
  for (int i = 0; i < len; ++i)
    if (ch[i] != ' ' && ch[i] != '\t' && ch[i] != '\n' && ch[i] != '\r') return false;
  return true;
}

void on_characters(void* ctx, const xmlChar* ch, int len) {
  LoadGuard* g = guard_of(ctx);
  bool keep = !g->dropBlanks || (!g->preserve.empty() && g->preserve.back());
  if (keep || g->textHasContent) return xmlSAX2Characters(ctx, ch, len);
  if (all_blank(ch, len)) {
    g->pendingBlanks.append(reinterpret_cast<const char*>(ch), static_cast<size_t>(len));
    return;
  }
  g->textHasContent = true;
  if (!g->pendingBlanks.empty()) {
    xmlSAX2Characters(ctx, reinterpret_cast<const xmlChar*>(g->pendingBlanks.data()),
                      static_cast<int>(g->pendingBlanks.size()));
    g->pendingBlanks.clear();
  }
  xmlSAX2Characters(ctx, ch, len);
}

// Any markup ends a text: held-back white space is dropped.
void end_text(void* ctx) {
  LoadGuard* g = guard_of(ctx);
  g->pendingBlanks.clear();
  g->textHasContent = false;
}

void on_start_element(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri,
                      int nbNamespaces, const xmlChar** namespaces, int nbAttributes, int nbDefaulted,
                      const xmlChar** attributes) {
  end_text(ctx);
  LoadGuard* g = guard_of(ctx);
  auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
  if (static_cast<long>(g->preserve.size()) >= g->maxDepth) {
    g->tooDeep = true;
    xmlStopParser(ctxt);
    return;
  }
  bool keep = g->preserve.empty() ? !g->dropBlanks : g->preserve.back();
  // xml:space on this element: attributes come as five pointers each
  // (local name, prefix, URI, value start, value end).
  for (int i = 0; i < nbAttributes; ++i) {
    const xmlChar** a = attributes + 5 * i;
    if (xmlStrEqual(a[0], BAD_CAST "space") && a[2] && xmlStrEqual(a[2], XML_XML_NAMESPACE)) {
      std::string_view v(reinterpret_cast<const char*>(a[3]), static_cast<size_t>(a[4] - a[3]));
      keep = v == "preserve" || !g->dropBlanks;
    }
  }
  g->preserve.push_back(keep);
  xmlSAX2StartElementNs(ctx, localname, prefix, uri, nbNamespaces, namespaces, nbAttributes,
                        nbDefaulted, attributes);
  // The declarations the new element holds, read while it is at hand: the
  // element is the parser's current node once made.
  if (nbNamespaces > 0 && ctxt->node && ctxt->node->type == XML_ELEMENT_NODE)
    for (xmlNsPtr ns = ctxt->node->nsDef; ns; ns = ns->next)
      g->declarations.emplace_back(ns_decl_name(ns), str(ns->href));
}

void on_end_element(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri) {
  LoadGuard* g = guard_of(ctx);
  // Blanks held back since the start tag of an element that has no child
  // are its value, not indentation.
  auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
  if (g->keepBlankContent && !g->pendingBlanks.empty() && ctxt->node && !ctxt->node->children)
    xmlSAX2Characters(ctx, reinterpret_cast<const xmlChar*>(g->pendingBlanks.data()),
                      static_cast<int>(g->pendingBlanks.size()));
  end_text(ctx);
  if (!g->preserve.empty()) g->preserve.pop_back();
  xmlSAX2EndElementNs(ctx, localname, prefix, uri);
}

void on_comment(void* ctx, const xmlChar* value) {
  end_text(ctx);
  xmlSAX2Comment(ctx, value);
}

void on_pi(void* ctx, const xmlChar* target, const xmlChar* data) {
  end_text(ctx);
  xmlSAX2ProcessingInstruction(ctx, target, data);
}

void on_cdata(void* ctx, const xmlChar* value, int len) {
  end_text(ctx);
  xmlSAX2CDataBlock(ctx, value, len);
}

void on_reference(void* ctx, const xmlChar* name) {
  end_text(ctx);
  xmlSAX2Reference(ctx, name);
}

// The declaration as written at the start of TEXT ("version=..." without
// the "<?xml" and "?>"), or empty when TEXT (in an ASCII-compatible
// encoding) has none.
std::optional<std::string> raw_declaration(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  if (text.size() < 6 || text.substr(0, 5) != "<?xml" ||
      !(text[5] == ' ' || text[5] == '\t' || text[5] == '\r' || text[5] == '\n'))
    return std::nullopt;
  auto end = text.find("?>");
  if (end == std::string_view::npos) return std::nullopt;
  std::string_view body = text.substr(5, end - 5);
  while (!body.empty() && std::isspace(static_cast<unsigned char>(body.front()))) body.remove_prefix(1);
  while (!body.empty() && std::isspace(static_cast<unsigned char>(body.back()))) body.remove_suffix(1);
  return std::string(body);
}

std::string rebuilt_declaration(xmlDocPtr doc) {
  std::string d = "version=\"" + (doc->version ? str(doc->version) : std::string("1.0")) + "\"";
  if (doc->encoding) d += " encoding=\"" + str(doc->encoding) + "\"";
  if (doc->standalone == 1) d += " standalone=\"yes\"";
  if (doc->standalone == 0) d += " standalone=\"no\"";
  return d;
}

void add_declaration_pi(xmlDocPtr doc, const std::string& content) {
  xmlNodePtr pi = check_alloc(xmlNewDocPI(doc, BAD_CAST "xml", xc(content)));
  pi->parent = reinterpret_cast<xmlNodePtr>(doc);
  pi->next = doc->children;
  if (doc->children) doc->children->prev = pi;
  else doc->last = pi;
  doc->children = pi;
}

std::string line_of(std::string_view bytes, long line) {
  size_t pos = 0;
  for (long l = 1; l < line && pos != std::string_view::npos; ++l) {
    pos = bytes.find('\n', pos);
    if (pos != std::string_view::npos) ++pos;
  }
  if (pos == std::string_view::npos || pos >= bytes.size()) return {};
  auto end = bytes.find('\n', pos);
  std::string s(bytes.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos));
  if (!s.empty() && s.back() == '\r') s.pop_back();
  if (s.size() > 200) s.resize(200);
  return s;
}

std::string trimmed(const char* msg) {
  std::string s = msg ? msg : "";
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

// Bytes gathered into large blocks and written to a file descriptor; the
// first failure is kept and refuses everything after it.
class FileSink final : public Sink {
 public:
  explicit FileSink(int fd) : fd_(fd) { buffer_.reserve(kBlock); }
  bool write(const char* bytes, size_t length) override {
    if (error_) return false;
    if (buffer_.size() + length > kBlock && !drain()) return false;
    if (length >= kBlock) return put(bytes, length);
    buffer_.append(bytes, length);
    return true;
  }
  bool drain() {
    bool ok = put(buffer_.data(), buffer_.size());
    buffer_.clear();
    return ok;
  }
  int error() const { return error_; }

 private:
  static constexpr size_t kBlock = size_t{1} << 18;
  bool put(const char* bytes, size_t length) {
    while (length > 0 && !error_) {
      ssize_t w = ::write(fd_, bytes, length);
      if (w < 0) {
        if (errno != EINTR) error_ = errno;
        continue;
      }
      bytes += w;
      length -= static_cast<size_t>(w);
    }
    return !error_;
  }
  int fd_;
  int error_ = 0;
  std::string buffer_;
};

// Writes to PATH what WRITE puts into the sink it is given.  The bytes go
// into a temporary file beside the target as they are made, then that file
// is renamed over the target: a failed save leaves the old file as it was.
template <typename Write>
void write_file(const std::string& path, Write&& write) {
  std::string dir = ".";
  auto slash = path.rfind('/');
  if (slash != std::string::npos) dir = slash == 0 ? "/" : path.substr(0, slash);
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0) raise(hresult_from_errno(errno), "Cannot save to " + path + ": " + std::strerror(errno));
  std::random_device rd;
  std::string tmp = path + ".tmp" + std::to_string(rd());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    int e = errno;
    raise(hresult_from_errno(e), "Cannot save to " + path + ": " + std::strerror(e));
  }
  // In a folder shared by its group (the data folder of an installation
  // several administrators keep) what one of them saves stays readable by
  // the others even under a umask that keeps the group out (077), or the
  // next one to start could not read it.
  if (fd::paths::shared_by_group(dir)) {
    struct stat made {};
    if (::fstat(fd, &made) == 0) ::fchmod(fd, (made.st_mode & 07777) | S_IRGRP);
  }
  FileSink sink(fd);
  try {
    write(sink);
  } catch (...) {
    ::close(fd);
    ::unlink(tmp.c_str());
    if (int e = sink.error()) raise(hresult_from_errno(e), "Cannot save to " + path + ": " + std::strerror(e));
    throw;
  }
  sink.drain();
  int err = sink.error();
  if (!err && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && !err) err = errno;
  if (!err && ::rename(tmp.c_str(), path.c_str()) != 0) err = errno;
  if (err) {
    ::unlink(tmp.c_str());
    raise(hresult_from_errno(err), "Cannot save to " + path + ": " + std::strerror(err));
  }
}

std::vector<std::pair<std::string, std::string>> parse_selection_namespaces(std::string_view v) {
  std::vector<std::pair<std::string, std::string>> out;
  size_t i = 0;
  auto fail = [] { raise(kFail, "SelectionNamespaces property value is invalid."); };
  auto ws = [&] { while (i < v.size() && std::isspace(static_cast<unsigned char>(v[i]))) ++i; };
  ws();
  while (i < v.size()) {
    if (v.substr(i, 5) != "xmlns") fail();
    i += 5;
    std::string prefix;
    if (i < v.size() && v[i] == ':') {
      ++i;
      while (i < v.size() && v[i] != '=' && !std::isspace(static_cast<unsigned char>(v[i]))) prefix += v[i++];
      if (prefix.empty() || xmlValidateNCName(xc(prefix), 0) != 0) fail();
    }
    ws();
    if (i >= v.size() || v[i] != '=') fail();
    ++i;
    ws();
    if (i >= v.size() || (v[i] != '\'' && v[i] != '"')) fail();
    char q = v[i++];
    auto end = v.find(q, i);
    if (end == std::string_view::npos) fail();
    std::string uri(v.substr(i, end - i));
    i = end + 1;
    if (!prefix.empty()) out.emplace_back(prefix, uri);
    if (i < v.size() && !std::isspace(static_cast<unsigned char>(v[i]))) fail();
    ws();
  }
  return out;
}

bool parse_bool(std::string_view v) {
  if (v == "true" || v == "1" || v == "-1") return true;
  if (v == "false" || v == "0") return false;
  raise(kInvalidArg, "A boolean property value is expected.");
}

std::pair<std::string, std::string> split_qname(std::string_view name) {
  auto colon = name.find(':');
  if (colon == std::string_view::npos) return {{}, std::string(name)};
  return {std::string(name.substr(0, colon)), std::string(name.substr(colon + 1))};
}

void check_name(std::string_view name) {
  if (name.empty()) raise(kFail, "This name may not be empty.");
  if (plain_ascii_name(name)) return;
  std::string s(name);
  if (xmlValidateQName(xc(s), 0) != 0 && xmlValidateName(xc(s), 0) != 0)
    raise(kFail, "This name contains an invalid character: '" + s + "'.");
}

}  // namespace

xmlDocPtr detail::new_document() {
  xmlDocPtr doc = check_alloc(xmlNewDoc(BAD_CAST "1.0"));
  doc->dict = xmlDictCreate();
  if (!doc->dict) {
    xmlFreeDoc(doc);
    raise(kOutOfMemory);
  }
  return doc;
}

xmlNodePtr detail::new_text_node(xmlDocPtr doc, std::string_view data) {
  // What XML cannot carry becomes U+FFFD here, so a tree never holds a text
  // that would make its document unreadable once saved.
  std::string replaced;
  data = carriable(data, replaced);
  // A short text is kept inside the node, where the parser puts short texts
  // too (libxml2 knows this form everywhere): one allocation less for the
  // many small values documents are built of.
  constexpr size_t kInside = sizeof(xmlNode::properties) + sizeof(xmlNode::nsDef);
  static_assert(offsetof(xmlNode, nsDef) == offsetof(xmlNode, properties) + sizeof(xmlNode::properties));
  if (data.size() < kInside) {
    xmlNodePtr t = check_alloc(xmlNewDocTextLen(doc, nullptr, 0));
    auto* inside = reinterpret_cast<xmlChar*>(&t->properties);
    std::memcpy(inside, data.data(), data.size());
    inside[data.size()] = 0;
    t->content = inside;
    return t;
  }
  return check_alloc(xmlNewDocTextLen(doc, reinterpret_cast<const xmlChar*>(data.data()),
                                      static_cast<int>(data.size())));
}

// ---------------------------------------------------------------------------

Document::Document() {
  auto props = std::make_shared<Props>();
  xmlDocPtr doc = new_document();
  state_ = std::make_shared<DocState>();
  state_->props = props;
  state_->tree = std::make_shared<Tree>(doc, props);
  state_->tree->owner = state_;
}

Document::Document(std::shared_ptr<DocState> state) { state_ = std::move(state); }

Document::Document(const Node& docNode) {
  if (docNode.state_) {
    state_ = docNode.state_;
    return;
  }
  if (docNode.nodeType() != NODE_DOCUMENT) raise(kNoInterface, "The node is not a document.");
  state_ = docNode.ownerDocument().state_;
}

bool Document::load(std::string_view pathIn) {
  std::string path(pathIn);
  if (path.rfind("file://", 0) == 0) path.erase(0, 7);
  auto fail = [&](HResult code, const std::string& reason) {
    auto props = state_->props;
    auto tree = std::make_shared<Tree>(new_document(), props);
    tree->owner = state_;
    state_->tree = tree;
    props->url.clear();
    props->parseError = ParseError{code, reason, 0, 0, {}, path};
    return false;
  };
  if (path.find("://") != std::string::npos)
    return fail(kAccessDenied, "Only local files can be loaded.");
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    int e = errno;
    if (e == EACCES || e == EPERM) raise(kAccessDenied, "Access is denied: " + path);
    if (e == ENOMEM) raise(kOutOfMemory);
    return fail(e == ENOENT ? kFileNotFound : hresult_from_errno(e),
                "The system cannot locate the object specified: " + path);
  }
  std::string bytes;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return fail(kAccessDenied, "The path names a folder: " + path);
  }
  if (st.st_size > 0) bytes.reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    ssize_t r = ::read(fd, buf, sizeof buf);
    if (r < 0) {
      if (errno == EINTR) continue;
      int e = errno;
      ::close(fd);
      return fail(hresult_from_errno(e), std::string("The file could not be read: ") + std::strerror(e));
    }
    if (r == 0) break;
    bytes.append(buf, static_cast<size_t>(r));
  }
  ::close(fd);
  return load_bytes(bytes, nullptr, path, true);
}

bool Document::loadXML(std::string_view text) { return load_bytes(text, "UTF-8", {}, false); }

bool Document::loadBytes(std::string_view bytes, std::string_view url) {
  return load_bytes(bytes, nullptr, url, !url.empty());
}

bool Document::load_bytes(std::string_view bytes, const char* forcedEncoding, std::string_view url,
                          bool rememberUrl) {
  sync();
  auto props = state_->props;
  std::string urlText(url);
  if (bytes.size() > static_cast<size_t>(INT32_MAX)) raise(kOutOfMemory);

  xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
  if (!ctxt) raise(kOutOfMemory);
  LoadGuard guard;
  guard.dropBlanks = !props->preserveWhiteSpace;
  guard.keepBlankContent = props->keepBlankContent;
  guard.maxDepth = props->maxElementDepth > 0 ? props->maxElementDepth : kDefaultMaxDepth;
  ctxt->_private = &guard;
  xmlSAXHandler* sax = ctxt->sax;
  sax->internalSubset = refuse_doctype;
  sax->externalSubset = refuse_doctype;
  sax->entityDecl = refuse_entity_decl;
  sax->resolveEntity = refuse_resolve;
  sax->characters = on_characters;
  sax->ignorableWhitespace = on_characters;
  sax->startElementNs = on_start_element;
  sax->endElementNs = on_end_element;
  sax->comment = on_comment;
  sax->processingInstruction = on_pi;
  sax->cdataBlock = on_cdata;
  sax->reference = on_reference;
  int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_COMPACT;
  // libxml2 refuses a text, and an input read through an encoding converter,
  // of more than 10 MB unless told otherwise.  Only documents that ask for it
  // lift that limit: the nesting guard above and the refusal of DOCTYPEs
  // (so no entity can multiply the input) still hold for them.
  if (props->largeDocuments) options |= XML_PARSE_HUGE;
  xmlDocPtr doc = xmlCtxtReadMemory(ctxt, bytes.data(), static_cast<int>(bytes.size()),
                                    urlText.empty() ? nullptr : urlText.c_str(), forcedEncoding,
                                    options);
  ParseError err;
  err.url = urlText;
  bool ok = doc != nullptr && ctxt->wellFormed && !guard.doctype && !guard.tooDeep;
  if (!ok) {
    xmlErrorPtr e = xmlCtxtGetLastError(ctxt);
    if (e && e->code == XML_ERR_NO_MEMORY) {
      if (doc) xmlFreeDoc(doc);
      xmlFreeParserCtxt(ctxt);
      raise(kOutOfMemory);
    }
    err.errorCode = kParseError;
    if (guard.doctype) {
      err.reason = "A DOCTYPE declaration is not allowed in this document.";
    } else if (guard.tooDeep) {
      err.reason = "Elements are nested too deeply (limit " + std::to_string(guard.maxDepth) + ").";
    } else if (e && e->message) {
      err.reason = trimmed(e->message);
    } else {
      err.reason = "The document is not well-formed XML.";
    }
    if (e) {
      err.line = e->line;
      err.linepos = e->int2;
    }
    if (err.line <= 0) err.line = ctxt->input ? ctxt->input->line : 0;
    err.srcText = line_of(bytes, err.line);
  }
  xmlFreeParserCtxt(ctxt);

  if (ok && doc->standalone != -1) {
    try {
      auto decl = raw_declaration(bytes);
      add_declaration_pi(doc, decl ? *decl : rebuilt_declaration(doc));
    } catch (...) {
      xmlFreeDoc(doc);
      throw;
    }
  }
  if (!ok) {
    if (doc) xmlFreeDoc(doc);
    doc = new_document();
  }
  auto tree = std::make_shared<Tree>(doc, props);
  tree->owner = state_;
  if (ok) tree->loadedDeclarations = std::move(guard.declarations);
  state_->tree = tree;
  props->parseError = err;
  props->url = ok && rememberUrl ? urlText : std::string();
  return ok;
}

void Document::save(std::string_view path) const {
  sync();
  if (path.empty()) raise(kInvalidArg, "No path to save to.");
  std::string p(path);
  if (p.rfind("file://", 0) == 0) p.erase(0, 7);
  xmlDocPtr doc = tree_->doc;
  write_file(p, [doc](Sink& sink) { write_document(doc, declared_encoding(doc), sink); });
}

void Document::save(Document& dest) const {
  sync();
  dest.sync();
  xmlDocPtr copy = check_alloc(xmlCopyDoc(tree_->doc, 1));
  auto tree = std::make_shared<Tree>(copy, dest.state_->props);
  tree->owner = dest.state_;
  // Keep the layer's own namespace marks on the copy.
  copy_ns_marks(reinterpret_cast<xmlNodePtr>(tree_->doc), reinterpret_cast<xmlNodePtr>(copy));
  dest.state_->tree = tree;
  dest.state_->props->parseError = {};
  dest.state_->props->url.clear();
  dest.sync();
}

std::string Document::saveToBytes() const {
  sync();
  return document_markup(tree_->doc, declared_encoding(tree_->doc));
}

const ParseError& Document::parseError() const { return state_->props->parseError; }

const std::vector<std::pair<std::string, std::string>>& Document::loadedNamespaceDeclarations() const {
  sync();
  return tree_->loadedDeclarations;
}
std::string Document::url() const { return state_->props->url; }

Node Document::documentElement() const {
  sync();
  xmlNodePtr root = xmlDocGetRootElement(tree_->doc);
  return root ? Node(tree_, Ref{root, nullptr}) : Node();
}

void Document::setDocumentElement(const Node& element) const {
  sync();
  if (element.isNull()) raise(kInvalidArg);
  if (element.nodeType() != NODE_ELEMENT) raise(kInvalidArg, "The document element must be an element.");
  Node old = documentElement();
  Node self(tree_, Ref{tree_->doc, nullptr});
  if (old) {
    if (old == element) return;
    self.replaceChild(element, old);
  } else {
    self.appendChild(element);
  }
}

void Document::setAsync(bool on) const { state_->props->async = on; }
bool Document::async() const { return state_->props->async; }
void Document::setValidateOnParse(bool on) const { state_->props->validateOnParse = on; }
bool Document::validateOnParse() const { return state_->props->validateOnParse; }
void Document::setPreserveWhiteSpace(bool on) const { state_->props->preserveWhiteSpace = on; }
bool Document::preserveWhiteSpace() const { return state_->props->preserveWhiteSpace; }
void Document::setKeepBlankContent(bool on) const { state_->props->keepBlankContent = on; }
bool Document::keepBlankContent() const { return state_->props->keepBlankContent; }
void Document::setResolveExternals(bool on) const { state_->props->resolveExternals = on; }
bool Document::resolveExternals() const { return state_->props->resolveExternals; }

void Document::setProperty(std::string_view name, std::string_view value) const {
  Props& p = *state_->props;
  if (name == "SelectionNamespaces") {
    p.selectionNamespaces = parse_selection_namespaces(value);
    p.selectionNamespacesText = std::string(value);
  } else if (name == "SelectionLanguage") {
    if (value != "XPath") raise(kFail, "Only the XPath selection language is supported.");
    p.selectionLanguage = std::string(value);
  } else if (name == "MaxElementDepth") {
    std::string v(value);
    char* end = nullptr;
    long d = std::strtol(v.c_str(), &end, 10);
    if (v.empty() || *end || d < 0) raise(kInvalidArg, "MaxElementDepth must be a number.");
    p.maxElementDepth = d;
  } else if (name == "AllowLargeDocuments") {
    p.largeDocuments = parse_bool(value);
  } else if (name == "ProhibitDTD") {
    // DOCTYPEs are always refused; the value is only remembered.
    p.other[std::string(name)] = parse_bool(value) ? "true" : "false";
  } else if (name == "ResolveExternals") {
    p.resolveExternals = parse_bool(value);
  } else if (name == "ValidateOnParse") {
    p.validateOnParse = parse_bool(value);
  } else if (name == "NewParser" || name == "ServerHTTPRequest" || name == "AllowDocumentFunction" ||
             name == "AllowXsltScript" || name == "UseInlineSchema" ||
             name == "MultipleErrorMessages" || name == "ForcedResync") {
    p.other[std::string(name)] = parse_bool(value) ? "true" : "false";
  } else {
    raise(kInvalidArg, "Property name is invalid: " + std::string(name));
  }
}

std::string Document::getProperty(std::string_view name) const {
  const Props& p = *state_->props;
  if (name == "SelectionNamespaces") return p.selectionNamespacesText;
  if (name == "SelectionLanguage") return p.selectionLanguage;
  if (name == "MaxElementDepth") return std::to_string(p.maxElementDepth);
  if (name == "ResolveExternals") return p.resolveExternals ? "true" : "false";
  if (name == "AllowLargeDocuments") return p.largeDocuments ? "true" : "false";
  if (name == "ValidateOnParse") return p.validateOnParse ? "true" : "false";
  if (name == "ProhibitDTD") {
    auto it = p.other.find("ProhibitDTD");
    return it == p.other.end() ? "true" : it->second;
  }
  auto it = p.other.find(std::string(name));
  if (it != p.other.end()) return it->second;
  if (name == "NewParser" || name == "ServerHTTPRequest" || name == "AllowDocumentFunction" ||
      name == "AllowXsltScript" || name == "UseInlineSchema" || name == "MultipleErrorMessages" ||
      name == "ForcedResync")
    return "false";
  raise(kInvalidArg, "Property name is invalid: " + std::string(name));
}

// ---------------------------------------------------------------------------
// Factories: every new node starts unattached and is registered with the tree.

namespace {
Node registered(const std::shared_ptr<Tree>& tree, xmlNodePtr n) {
  tree->orphan(n);
  return Tree::make(tree, n);
}
}  // namespace

Node Document::createElement(std::string_view tagName) const {
  sync();
  check_name(tagName);
  // The name as a C string ends at a NUL, as libxml2 would read it.
  std::string_view name = tagName.substr(0, tagName.find('\0'));
  xmlDocPtr doc = tree_->doc;
  auto bytes = reinterpret_cast<const xmlChar*>(name.data());
  int length = static_cast<int>(name.size());
  xmlChar* owned = doc->dict ? const_cast<xmlChar*>(xmlDictLookup(doc->dict, bytes, length))
                             : xmlStrndup(bytes, length);
  check_alloc(owned);
  // On failure libxml2 releases the name itself.
  return registered(tree_, check_alloc(xmlNewDocNodeEatName(doc, nullptr, owned, nullptr)));
}

Node Document::createTextNode(std::string_view data) const {
  sync();
  return registered(tree_, new_text_node(tree_->doc, data));
}

Node Document::createCDATASection(std::string_view data) const {
  sync();
  std::string replaced;
  data = carriable(data, replaced);
  return registered(tree_, check_alloc(xmlNewCDataBlock(tree_->doc, reinterpret_cast<const xmlChar*>(data.data()),
                                                        static_cast<int>(data.size()))));
}

Node Document::createComment(std::string_view data) const {
  sync();
  std::string d = carriable(data);
  return registered(tree_, check_alloc(xmlNewDocComment(tree_->doc, xc(d))));
}

Node Document::createProcessingInstruction(std::string_view target, std::string_view data) const {
  sync();
  check_name(target);
  std::string t(target), d = carriable(data);
  return registered(tree_, check_alloc(xmlNewDocPI(tree_->doc, xc(t), d.empty() ? nullptr : xc(d))));
}

Node Document::createAttribute(std::string_view name) const {
  sync();
  check_name(name);
  std::string n(name);
  xmlAttrPtr a = check_alloc(xmlNewDocProp(tree_->doc, xc(n), nullptr));
  return registered(tree_, reinterpret_cast<xmlNodePtr>(a));
}

Node Document::createDocumentFragment() const {
  sync();
  return registered(tree_, check_alloc(xmlNewDocFragment(tree_->doc)));
}

Node Document::createNode(DOMNodeType type, std::string_view name, std::string_view namespaceURI) const {
  sync();
  switch (type) {
    case NODE_ELEMENT:
    case NODE_ATTRIBUTE: {
      if (namespaceURI.empty()) return type == NODE_ELEMENT ? createElement(name) : createAttribute(name);
      check_name(name);
      auto [prefix, local] = split_qname(name);
      std::string uri(namespaceURI);
      const xmlChar* pfx = prefix.empty() ? nullptr : xc(prefix);
      if (type == NODE_ELEMENT) {
        xmlNodePtr e = check_alloc(xmlNewDocNode(tree_->doc, nullptr, xc(local), nullptr));
        Node handle = registered(tree_, e);
        xmlNsPtr ns = check_alloc(xmlNewNs(e, xc(uri), pfx));
        ns->_private = kImplicitNs;
        e->ns = ns;
        return handle;
      }
      xmlAttrPtr a = check_alloc(xmlNewDocProp(tree_->doc, xc(local), nullptr));
      Node handle = registered(tree_, reinterpret_cast<xmlNodePtr>(a));
      xmlNsPtr ns = check_alloc(xmlNewNs(nullptr, xc(uri), pfx));
      tree_->orphanNs(ns);
      ns->_private = kImplicitNs;
      a->ns = ns;
      return handle;
    }
    case NODE_TEXT: return createTextNode({});
    case NODE_CDATA_SECTION: return createCDATASection({});
    case NODE_COMMENT: return createComment({});
    case NODE_PROCESSING_INSTRUCTION: return createProcessingInstruction(name, {});
    case NODE_DOCUMENT_FRAGMENT: return createDocumentFragment();
    default: raise(kInvalidArg, "This node type cannot be created.");
  }
}

}  // namespace fd::xml

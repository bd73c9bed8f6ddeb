// Tree-less reading of a local file: libxml2's SAX2 parser with the DOM
// loader's safety rules (no DOCTYPE, so no entity declarations or external
// entities; nesting limit; no network), reporting to a StreamHandler.
#include <fd/xml/stream.h>

#include "tree.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/SAX2.h>
#include <libxml/xmlerror.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

namespace fd::xml {

using namespace detail;

StreamHandler::~StreamHandler() = default;

namespace {

// Same limit as the DOM loader's when a document sets none.
constexpr long kMaxDepth = 256;

std::string_view view(const xmlChar* s) {
  return s ? std::string_view(reinterpret_cast<const char*>(s)) : std::string_view();
}

bool all_blank(std::string_view s) {
  for (char c : s)
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
  return true;
}

// State of one read, reached from the parser's callbacks.
struct Reading {
  StreamHandler* handler = nullptr;
  xmlParserCtxtPtr ctxt = nullptr;
  bool doctype = false;
  bool tooDeep = false;
  bool hugeText = false;
  std::vector<bool> preserve;  // per open element: white space kept there
  std::string text;            // the character data since the last markup
  std::vector<StreamAttribute> attributes;
  // What the handler threw: carried past the parser's C frames and raised
  // again once the parse has returned.
  std::exception_ptr failure;

  void stop() { xmlStopParser(ctxt); }

  // Runs a call of the handler unless an earlier one threw.
  template <class F>
  void call(F&& f) {
    if (failure) return;
    try {
      f();
    } catch (...) {
      failure = std::current_exception();
      stop();
    }
  }

  // Any markup ends a text.  It becomes a node (and is reported) unless it is
  // only white space where white space is not preserved; outside the root
  // element there are no texts.
  void endText() {
    if (text.empty()) return;
    if (!preserve.empty() && (preserve.back() || !all_blank(text))) call([&] { handler->text(text); });
    text.clear();
  }
};

Reading* reading_of(void* ctx) { return static_cast<Reading*>(static_cast<xmlParserCtxtPtr>(ctx)->_private); }

void refuse_doctype(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
  Reading* r = reading_of(ctx);
  r->doctype = true;
  r->stop();
}

void refuse_entity_decl(void* ctx, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*) {
  refuse_doctype(ctx, nullptr, nullptr, nullptr);
}

xmlParserInputPtr refuse_resolve(void* ctx, const xmlChar*, const xmlChar*) {
  refuse_doctype(ctx, nullptr, nullptr, nullptr);
  return nullptr;
}

void on_characters(void* ctx, const xmlChar* ch, int len) {
  Reading* r = reading_of(ctx);
  if (r->preserve.empty()) return;
  // The loader's text nodes are limited like this too.
  if (r->text.size() + static_cast<size_t>(len) > XML_MAX_TEXT_LENGTH) {
    r->hugeText = true;
    r->stop();
    return;
  }
  r->text.append(reinterpret_cast<const char*>(ch), static_cast<size_t>(len));
}

void on_start_element(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri,
                      int, const xmlChar**, int nbAttributes, int, const xmlChar** attributes) {
  Reading* r = reading_of(ctx);
  r->endText();
  if (static_cast<long>(r->preserve.size()) >= kMaxDepth) {
    r->tooDeep = true;
    r->stop();
    return;
  }
  bool keep = !r->preserve.empty() && r->preserve.back();
  // Attributes come as five pointers each (local name, prefix, URI, value
  // start, value end).
  r->attributes.clear();
  for (int i = 0; i < nbAttributes; ++i) {
    const xmlChar** a = attributes + 5 * i;
    StreamAttribute attribute{view(a[0]), view(a[1]), view(a[2]),
                              std::string_view(reinterpret_cast<const char*>(a[3]), static_cast<size_t>(a[4] - a[3]))};
    if (attribute.localName == "space" && a[2] && xmlStrEqual(a[2], XML_XML_NAMESPACE))
      keep = attribute.value == "preserve";
    r->attributes.push_back(attribute);
  }
  r->preserve.push_back(keep);
  r->call([&] {
    r->handler->startElement(view(localname), view(prefix), view(uri), r->attributes.data(), r->attributes.size());
  });
}

void on_end_element(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
  Reading* r = reading_of(ctx);
  r->endText();
  if (!r->preserve.empty()) r->preserve.pop_back();
  r->call([&] { r->handler->endElement(); });
}

// Comments, processing instructions and CDATA sections are nodes of their
// own (inside the root element) and end a text.
void other_node(Reading* r) {
  r->endText();
  if (!r->preserve.empty()) r->call([&] { r->handler->otherNode(); });
}

void on_comment(void* ctx, const xmlChar*) { other_node(reading_of(ctx)); }
void on_pi(void* ctx, const xmlChar*, const xmlChar*) { other_node(reading_of(ctx)); }
void on_cdata(void* ctx, const xmlChar*, int) { other_node(reading_of(ctx)); }

// A file the parser reads through callbacks.
struct FileInput {
  int fd;
  int error = 0;  // errno of a failed read

  static int read(void* context, char* buffer, int length) {
    auto* in = static_cast<FileInput*>(context);
    for (;;) {
      const ssize_t n = ::read(in->fd, buffer, static_cast<size_t>(length));
      if (n >= 0) return static_cast<int>(n);
      if (errno == EINTR) continue;
      in->error = errno;
      return -1;
    }
  }
  // The parser closes its input when it is done with it, and also when it
  // fails to set it up; the reader closes what is left open.
  static int close(void* context) {
    static_cast<FileInput*>(context)->close_now();
    return 0;
  }
  void close_now() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
};

std::string trimmed(const char* message) {
  std::string s = message;
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

}  // namespace

bool StreamReader::read(std::string_view pathIn, StreamHandler& handler) {
  std::string path(pathIn);
  if (path.rfind("file://", 0) == 0) path.erase(0, 7);
  error_ = ParseError{};
  error_.url = path;
  auto fail = [&](HResult code, std::string reason, long line = 0, long linepos = 0) {
    error_.errorCode = code;
    error_.reason = std::move(reason);
    error_.line = line;
    error_.linepos = linepos;
    return false;
  };
  if (path.find("://") != std::string::npos) return fail(kAccessDenied, "Only local files can be loaded.");
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    const int e = errno;
    if (e == ENOMEM) raise(kOutOfMemory);
    if (e == EACCES || e == EPERM) return fail(kAccessDenied, "Access is denied: " + path);
    return fail(e == ENOENT ? kFileNotFound : hresult_from_errno(e),
                "The system cannot locate the object specified: " + path);
  }
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return fail(kAccessDenied, "The path names a folder: " + path);
  }
  // The parser pulls the file in pieces as it goes: no copy of the whole
  // file is held (the file is closed with the parse).
  FileInput input{fd};
  xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
  if (!ctxt) {
    input.close_now();
    raise(kOutOfMemory);
  }
  Reading reading;
  reading.handler = &handler;
  reading.ctxt = ctxt;
  ctxt->_private = &reading;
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
  sax->reference = nullptr;  // without a DOCTYPE every entity is predefined and replaced
  // NOENT: attribute values arrive with the predefined entities and character
  // references replaced (the tree builder would replace them later).  With
  // DOCTYPEs refused, no other entity can exist.
  const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOENT;
  xmlDocPtr doc = xmlCtxtReadIO(ctxt, FileInput::read, FileInput::close, &input, path.c_str(), nullptr, options);
  input.close_now();
  if (reading.failure) {
    if (doc) xmlFreeDoc(doc);
    xmlFreeParserCtxt(ctxt);
    std::rethrow_exception(reading.failure);
  }
  const bool ok = doc != nullptr && ctxt->wellFormed && !reading.doctype && !reading.tooDeep && !reading.hugeText &&
                  input.error == 0;
  if (doc) xmlFreeDoc(doc);
  if (ok) {
    xmlFreeParserCtxt(ctxt);
    return true;
  }
  xmlErrorPtr e = xmlCtxtGetLastError(ctxt);
  const bool noMemory = e && e->code == XML_ERR_NO_MEMORY;
  std::string reason;
  if (reading.doctype) reason = "A DOCTYPE declaration is not allowed in this document.";
  else if (reading.tooDeep) reason = "Elements are nested too deeply (limit " + std::to_string(kMaxDepth) + ").";
  else if (reading.hugeText) reason = "A text is longer than the parser allows.";
  else if (e && e->message) reason = trimmed(e->message);
  else reason = "The document is not well-formed XML.";
  long line = e ? e->line : 0;
  const long linepos = e ? e->int2 : 0;
  if (line <= 0) line = ctxt->input ? ctxt->input->line : 0;
  xmlFreeParserCtxt(ctxt);
  if (noMemory) raise(kOutOfMemory);
  if (input.error != 0)
    return fail(hresult_from_errno(input.error), std::string("The file could not be read: ") + std::strerror(input.error));
  return fail(kParseError, std::move(reason), line, linepos);
}

}  // namespace fd::xml

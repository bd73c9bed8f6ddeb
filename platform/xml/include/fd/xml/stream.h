// Tree-less reading: a StreamReader reads a local file with the rules of
// Document::load and reports its elements and texts to a StreamHandler as
// the parser meets them, without building nodes.  Meant for large files
// whose content is copied into the caller's own structures anyway.
//
// What the handler sees is what a DOM loaded with Document::load (white
// space not preserved) would hold: a text is reported once, whole, as the
// text node the loader would make (white-space-only texts are dropped unless
// xml:space="preserve" applies), entities and character references are
// replaced, and a document the loader refuses (not well-formed, a DOCTYPE,
// nesting deeper than 256 elements) fails here too.  The handler may have
// seen part of a document that fails later: callers that must not act on a
// broken file collect first and act after read() succeeded.
#pragma once

#include <fd_xml_export.h>
#include <fd/xml/dom.h>

#include <cstddef>
#include <string_view>

namespace fd::xml {

// One attribute of an element start.  PREFIX is empty for an attribute
// without one; such an attribute has no namespace.
struct StreamAttribute {
  std::string_view localName;
  std::string_view prefix;
  std::string_view uri;
  std::string_view value;
};

class FD_XML_EXPORT StreamHandler {
 public:
  virtual ~StreamHandler();
  // An element starts.  PREFIX and URI are empty for an element in no
  // namespace; an element whose prefix is not declared has PREFIX and an
  // empty URI (the loader names such an element "prefix:local").  The views
  // are valid during the call only.
  virtual void startElement(std::string_view /*localName*/, std::string_view /*prefix*/,
                            std::string_view /*uri*/, const StreamAttribute* /*attributes*/,
                            std::size_t /*count*/) {}
  virtual void endElement() {}
  // A text node of the element that is open, whole.
  virtual void text(std::string_view /*content*/) {}
  // A node that is neither an element nor a text: a CDATA section, a
  // comment or a processing instruction.  It separates texts.
  virtual void otherNode() {}
};

class FD_XML_EXPORT StreamReader {
 public:
  // Reads the local file PATH (a "file://" prefix is allowed) and reports it
  // to HANDLER.  False when the file cannot be read or is refused, with the
  // reason in parseError().  Raises ComError(kOutOfMemory) only.
  bool read(std::string_view path, StreamHandler& handler);
  const ParseError& parseError() const { return error_; }

 private:
  ParseError error_;
};

}  // namespace fd::xml

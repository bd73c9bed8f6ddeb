// Event-based reading: a SaxReader reports a document (a DOM node or an XML
// text) to a ContentHandler, and comments and CDATA sections to a
// LexicalHandler when one is set.
//
// Namespace declarations are reported through startPrefixMapping before the
// element that declares them, not as attributes.  Without a lexical handler,
// comments are not reported and CDATA content arrives as characters.
#pragma once

#include <fd_xml_export.h>
#include <fd/xml/dom.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace fd::xml {

struct SaxAttribute {
  std::string uri;
  std::string localName;
  std::string qName;
  std::string value;
};

class FD_XML_EXPORT SaxAttributes {
 public:
  int getLength() const { return static_cast<int>(items_.size()); }
  const SaxAttribute& item(int index) const { return items_.at(static_cast<size_t>(index)); }
  // Value of the attribute with qualified name QNAME, or null.
  const std::string* getValueFromQName(std::string_view qName) const;
  std::vector<SaxAttribute>& items() { return items_; }
  const std::vector<SaxAttribute>& items() const { return items_; }

 private:
  std::vector<SaxAttribute> items_;
};

class FD_XML_EXPORT ContentHandler {
 public:
  virtual ~ContentHandler();
  virtual void startDocument() {}
  virtual void endDocument() {}
  virtual void startPrefixMapping(std::string_view /*prefix*/, std::string_view /*uri*/) {}
  virtual void endPrefixMapping(std::string_view /*prefix*/) {}
  virtual void startElement(std::string_view /*uri*/, std::string_view /*localName*/,
                            std::string_view /*qName*/, const SaxAttributes& /*attributes*/) {}
  virtual void endElement(std::string_view /*uri*/, std::string_view /*localName*/,
                          std::string_view /*qName*/) {}
  virtual void characters(std::string_view /*text*/) {}
  virtual void ignorableWhitespace(std::string_view /*text*/) {}
  virtual void processingInstruction(std::string_view /*target*/, std::string_view /*data*/) {}
};

class FD_XML_EXPORT LexicalHandler {
 public:
  virtual ~LexicalHandler();
  virtual void comment(std::string_view /*text*/) {}
  virtual void startCDATA() {}
  virtual void endCDATA() {}
};

class FD_XML_EXPORT SaxReader {
 public:
  void putContentHandler(std::shared_ptr<ContentHandler> handler) { content_ = std::move(handler); }
  std::shared_ptr<ContentHandler> getContentHandler() const { return content_; }
  void putLexicalHandler(std::shared_ptr<LexicalHandler> handler) { lexical_ = std::move(handler); }
  std::shared_ptr<LexicalHandler> getLexicalHandler() const { return lexical_; }

  // Reports NODE: a document (which must have a root element), an element
  // with its subtree, or any other node.  ComError(kFail) for a document
  // without root element.
  void parse(const Node& node);
  // Reads TEXT (UTF-8, loaded as safely as Document::loadXML, white space
  // kept) and reports it; ComError(kParseError) with the reason and line when
  // the text is not well-formed.
  void parseText(std::string_view text);
  // Reads a local file the same way.
  void parseURL(std::string_view path);

 private:
  std::shared_ptr<ContentHandler> content_;
  std::shared_ptr<LexicalHandler> lexical_;
};

}  // namespace fd::xml

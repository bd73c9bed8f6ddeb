// A streaming XML writer driven by reader events (it is a ContentHandler and
// a LexicalHandler), or called directly.
//
// Output: the XML declaration (unless omitted) with the version, encoding and
// standalone="yes"/"no" set; with indentation on, every element, comment and
// processing instruction that does not follow text starts a new line (CR LF)
// indented by one tab per level, and an element without content is written
// as an empty-element tag.  The text is encoded in the named encoding; bytes
// XML cannot carry are written as U+FFFD (fd/xml/text.h).
#pragma once

#include <fd_xml_export.h>
#include <fd/xml/sax.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace fd::xml {

class FD_XML_EXPORT MxWriter : public ContentHandler, public LexicalHandler {
 public:
  MxWriter();

  void putVersion(std::string_view v) { version_ = v; }
  const std::string& version() const { return version_; }
  // "UTF-8" unless set; raises ComError(kInvalidArg) for an encoding the
  // system cannot convert to.
  void putEncoding(std::string_view encoding);
  const std::string& encoding() const { return encoding_; }
  void putIndent(bool on) { indent_ = on; }
  bool indent() const { return indent_; }
  void putStandalone(bool on) { standalone_ = on; }
  bool standalone() const { return standalone_; }
  void putOmitXMLDeclaration(bool on) { omitDeclaration_ = on; }
  bool omitXMLDeclaration() const { return omitDeclaration_; }
  void putByteOrderMark(bool on) { byteOrderMark_ = on; }
  bool byteOrderMark() const { return byteOrderMark_; }

  // Where the encoded bytes go: SINK (appended to as the document is
  // written), or, when none is set, the writer's own text (output()).
  void putOutput(std::shared_ptr<std::string> sink);
  // The bytes written to the writer's own text so far.
  std::string output() const;
  // Forgets what was written and the open elements.
  void reset();
  void flush() {}

  void startDocument() override;
  void endDocument() override;
  void startPrefixMapping(std::string_view prefix, std::string_view uri) override;
  void startElement(std::string_view uri, std::string_view localName, std::string_view qName,
                    const SaxAttributes& attributes) override;
  void endElement(std::string_view uri, std::string_view localName, std::string_view qName) override;
  void characters(std::string_view text) override;
  void ignorableWhitespace(std::string_view text) override;
  void processingInstruction(std::string_view target, std::string_view data) override;
  void comment(std::string_view text) override;
  void startCDATA() override;
  void endCDATA() override;

 private:
  void write(std::string_view utf8);
  void close_start_tag();
  void new_line();

  std::string version_ = "1.0";
  std::string encoding_ = "UTF-8";
  bool indent_ = false;
  bool standalone_ = false;
  bool omitDeclaration_ = false;
  bool byteOrderMark_ = false;
  std::shared_ptr<std::string> sink_;
  std::shared_ptr<std::string> own_;
  std::vector<std::pair<std::string, std::string>> pendingPrefixes_;
  struct Open {
    bool hasChildMarkup = false;
    bool hasText = false;
  };
  std::vector<Open> open_;
  bool startTagOpen_ = false;
  bool inCData_ = false;
  bool wroteSomething_ = false;
};

}  // namespace fd::xml

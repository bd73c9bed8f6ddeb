// The event reader and the streaming writer, alone and together.
#include <fd/xml.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace fd::xml;

namespace {

// Records the events it gets, one line each.
class Recorder : public ContentHandler, public LexicalHandler {
 public:
  // Content and lexical events go into this one string, so a comparison also checks their order
  // relative to each other.
  std::string log;
  void startDocument() override { log += "doc{\n"; }
  void endDocument() override { log += "}doc\n"; }
  void startPrefixMapping(std::string_view p, std::string_view u) override {
    log += "ns " + std::string(p) + "=" + std::string(u) + "\n";
  }
  void endPrefixMapping(std::string_view p) override { log += "/ns " + std::string(p) + "\n"; }
  void startElement(std::string_view uri, std::string_view local, std::string_view q,
                    const SaxAttributes& attrs) override {
    // The qualified name comes first, then the namespace in braces and the local name: a:r with
    // k='1' gives "<a:r {urn:a}r k=1".
    log += "<" + std::string(q) + " {" + std::string(uri) + "}" + std::string(local);
    for (const SaxAttribute& a : attrs.items()) log += " " + a.qName + "=" + a.value;
    log += "\n";
  }
  void endElement(std::string_view, std::string_view, std::string_view q) override {
    log += "</" + std::string(q) + "\n";
  }
  // Each call makes a line of its own, so a text delivered in two pieces would not match an
  // expected log that has it in one.
  void characters(std::string_view t) override { log += "'" + std::string(t) + "'\n"; }
  void processingInstruction(std::string_view t, std::string_view d) override {
    log += "?" + std::string(t) + " " + std::string(d) + "\n";
  }
  void comment(std::string_view t) override { log += "!" + std::string(t) + "\n"; }
  void startCDATA() override { log += "[\n"; }
  void endCDATA() override { log += "]\n"; }
};

const char* kDoc =
    "<?xml version=\"1.0\"?><a:r xmlns:a='urn:a' k='1'><!--c--><b>t &amp; u</b>"
    "<![CDATA[<x>]]><?p d?></a:r>";

}  // namespace

TEST(SaxReader, ReportsDocumentEvents) {
  struct Case {
    bool lexical;
    const char* expected;
  };
  // The XML declaration does not appear as a processing instruction, and xmlns:a appears as a
  // prefix mapping, not as an attribute. Without the lexical handler the comment and the CDATA
  // brackets go, but the CDATA text still arrives as characters.
  const Case cases[] = {
      {true,
       "doc{\nns a=urn:a\n<a:r {urn:a}r k=1\n!c\n<b {}b\n't & u'\n</b\n[\n'<x>'\n]\n?p d\n</a:r\n"
       "/ns a\n}doc\n"},
      {false, "doc{\nns a=urn:a\n<a:r {urn:a}r k=1\n<b {}b\n't & u'\n</b\n'<x>'\n?p d\n</a:r\n/ns a\n}doc\n"},
  };
  for (const Case& c : cases) {
    auto rec = std::make_shared<Recorder>();
    SaxReader reader;
    reader.putContentHandler(rec);
    // The same object is registered for both roles, which puts the lexical events into the same
    // log.
    if (c.lexical) reader.putLexicalHandler(rec);
    Document doc;
    ASSERT_TRUE(doc.loadXML(kDoc));
    reader.parse(doc);
    EXPECT_EQ(rec->log, c.expected);
    // The log is emptied because the text is now parsed directly and must give exactly the events
    // the loaded tree gave.
    rec->log.clear();
    reader.parseText(kDoc);
    EXPECT_EQ(rec->log, c.expected);
  }
}

TEST(SaxReader, Failures) {
  SaxReader reader;
  reader.putContentHandler(std::make_shared<Recorder>());
  EXPECT_THROW(reader.parse(Document()), ComError);  // no root element
  try {
    reader.parseText("<a>\n<b></a>");
    ADD_FAILURE() << "parsed";
  } catch (const ComError& e) {
    EXPECT_EQ(e.Error(), kParseError);
    EXPECT_NE(std::string(e.what()).find("line 2"), std::string::npos) << e.what();
  }
  // A small internal entity is refused too, not just external or runaway ones.
  EXPECT_THROW(reader.parseText("<!DOCTYPE a [<!ENTITY e 'x'>]><a>&e;</a>"), ComError);
}

TEST(MxWriter, WritesWhatTheReaderReports) {
  struct Case {
    const char* in;
    bool indent;
    bool lexical;
    const char* out;
  };
  // The writer makes this declaration from its defaults, since the inputs have none. It is the
  // same for all rows and is therefore left out of their expected output.
  const char* decl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>";
  // With indent on, a tag gets a line break and one tab per level, but an end tag moves to its own
  // line only after child elements: </b> does, </a> after "1" does not. CDATA counts as text, so
  // neither it nor the end tag after it is indented.
  const Case cases[] = {
      {"<r><a>1</a><b><c/></b></r>", true, false, "\r\n<r>\r\n\t<a>1</a>\r\n\t<b>\r\n\t\t<c/>\r\n\t</b>\r\n</r>"},
      {"<r><a>1</a><b><c/></b></r>", false, false, "<r><a>1</a><b><c/></b></r>"},
      // Mixed content is never re-indented.
      {"<r>x<a/>y</r>", true, false, "\r\n<r>x<a/>y</r>"},
      {"<p:r xmlns:p='u' p:k='&quot;&lt;'><p:a>&amp;</p:a></p:r>", true, false,
       "\r\n<p:r xmlns:p=\"u\" p:k=\"&quot;&lt;\">\r\n\t<p:a>&amp;</p:a>\r\n</p:r>"},
      {"<r><!--c--><![CDATA[<x>]]></r>", true, true, "\r\n<r>\r\n\t<!--c--><![CDATA[<x>]]></r>"},
      {"<r><!--c--><![CDATA[<x>]]></r>", true, false, "\r\n<r>&lt;x&gt;</r>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    auto writer = std::make_shared<MxWriter>();
    writer->putIndent(c.indent);
    SaxReader reader;
    reader.putContentHandler(writer);
    // Without this the writer never hears of comments or CDATA bounds: the comment is lost and
    // "<x>" is written as escaped text.
    if (c.lexical) reader.putLexicalHandler(writer);
    reader.parseText(c.in);
    EXPECT_EQ(writer->output(), std::string(decl) + c.out);
  }
}

TEST(MxWriter, PropertiesAndSink) {
  auto sink = std::make_shared<std::string>("kept:");
  MxWriter w;
  w.putOutput(sink);
  w.putVersion("1.1");
  w.putEncoding("Shift_JIS");
  w.putStandalone(true);
  // The version, encoding and standalone values must be set before this call, because they go into
  // the declaration that opens the output.
  w.startDocument();
  SaxAttributes none;
  w.startElement("", "r", "r", none);
  w.characters("\xE6\x97\xA5\xF0\x9F\x98\x80");  // "日" and a character Shift_JIS lacks
  w.endElement("", "r", "r");
  w.endDocument();
  // Output is added after what the sink already holds. "日" becomes the bytes 93 FA, while U+1F600
  // has no Shift_JIS form and is written as the character reference 128512, its decimal value.
  EXPECT_EQ(*sink, "kept:<?xml version=\"1.1\" encoding=\"Shift_JIS\" standalone=\"yes\"?><r>\x93\xFA&#128512;</r>");
  EXPECT_EQ(w.output(), "");
  // An unknown encoding is rejected when it is set, not later when text is written.
  EXPECT_THROW(w.putEncoding("no-such-encoding"), ComError);
  MxWriter bare;
  bare.putOmitXMLDeclaration(true);
  bare.startDocument();
  bare.startElement("", "e", "e", none);
  bare.endElement("", "e", "e");
  // With nothing between start and end the element takes the short form, and the text is complete
  // here without a call to endDocument.
  EXPECT_EQ(bare.output(), "<e/>");
  EXPECT_THROW(bare.endElement("", "e", "e"), ComError);  // nothing open
}

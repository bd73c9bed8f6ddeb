/*
 * Checks how a job document in XML is loaded, validated and walked into a header, a setup node and
 * a flow of services. A test calls Read() or ReadFromBuff() to build the DOM, then GetDocument()
 * to fill its targets; a null setup or process is left out. Fakes record what the reader hands
 * over, and other tests repeat the read with the library's own classes. Content kept outside those
 * targets is looked up in GetReadParts(). Helpers for names, paths and element texts are tested
 * directly, and the last tests read whole flows into the process of the ModelTest fixture.
 */
#include "ReaderFakes.h"
#include "TestFiles.h"
#include "reader/TLDirectionsDocumentReader.h"

#include "TLCoreHelpers.h"
#include "TLEditItemDetailInfoImpl.h"

#include <TLCore/TLServiceItemMeta.h>
#include <TLCore/TLVariant.h>
#include <fd/testsupport.h>
#include <gtest/gtest.h>

#include <string>

namespace TLCore {
namespace {

using Reader = TLDirectionsDocumentReader;

std::string Fixture(const std::string& name) {
  return std::string(FD_TEST_SOURCE_DIR) + "/data/reader/" + name;
}

// The reader goes by prefixes here: jt is bound to "urn:jt" and not to the URI of the fixture
// files, and documents built on this text are still accepted.
const char* const kOpen =
    "<soapENV:Envelope xmlns:soapENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
    "xmlns:jt=\"urn:jt\">";

// A minimal document around BODY_CONTENT (the children of soapENV:Body).
std::string Doc(const std::string& bodyContent, const std::string& header = "") {
  // The header goes before the body, as a child of the envelope; the default empty text leaves the
  // document without one, which the reader accepts.
  return std::string(kOpen) + header + "<soapENV:Body>" + bodyContent +
         "</soapENV:Body></soapENV:Envelope>";
}

// Enough of a request to be read without error, so a test that expects a failure gets it from what
// it puts around or before this text.
const std::string kRequest = "<jt:ProcessRequest><jt:Setup/><jt:DocumentProcess/></jt:ProcessRequest>";

// Loads and walks TEXT; returns -1 when both succeed, else the exception.
int ReadText(const std::string& text) {
  // The null process leaves the flow out, so the result depends on loading, the envelope, the
  // header and the setup alone.
  tltest::FakeHeader header;
  tltest::FakeSetup setup;
  try {
    Reader reader;
    reader.ReadFromBuff(text.c_str());
    reader.GetDocument(&header, &setup, nullptr);
  } catch (Reader::ETLDirectionsDocumentReaderException e) {
    // The enumerator becomes a plain int here, which lets success (-1) and the error codes share
    // one expected column in the table below.
    return e;
  }
  return -1;
}

TEST(Reader, LoadingAndEnvelopeRules) {
  // The entity expands to ten copies of three characters, just 30 in all. Even that small an
  // expansion must end in eParseFailed, so the test does not rest on a size limit being reached.
  const std::string bomb =
      "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">"
      "<!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">]>" +
      Doc(kRequest, "<soapENV:Header><jt:JobTemplate><jt:Name>&lol2;</jt:Name>"
                    "</jt:JobTemplate></soapENV:Header>");
  // The entity points at a local file. The load has to fail; otherwise the text of that file could
  // end up in the template name.
  const std::string external =
      "<?xml version=\"1.0\"?><!DOCTYPE e [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>" +
      Doc(kRequest, "<soapENV:Header><jt:JobTemplate><jt:Name>&x;</jt:Name>"
                    "</jt:JobTemplate></soapENV:Header>");
  std::string deep = Doc(kRequest);
  for (int i = 0; i < 100000; ++i) deep.insert(deep.size() - 18, "<a>");
  // The codes tell the stages apart. A missing body or another envelope prefix is eParseFailed,
  // even when the namespace URI is right. A body whose first child is not the process request is
  // eInvalidDocument, and a comment counts as that first child. A header without a job template is
  // eInvalidHeader, while no header at all is fine. The truncated text stops after 120 characters,
  // in the middle of the tag at "<jt:ProcessR".
  struct Case {
    const char* what;
    std::string text;
    int expected;
  } cases[] = {
      {"with declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" + Doc(kRequest), -1},
      {"without declaration", Doc(kRequest), -1},
      {"text after the last tag", Doc(kRequest) + "\r\n  trailing text", -1},
      {"no markup at all", "just text", Reader::eParseFailed},
      {"empty", "", Reader::eParseFailed},
      {"truncated", Doc(kRequest).substr(0, 120), Reader::eParseFailed},
      {"entity expansion", bomb, Reader::eParseFailed},
      {"external entity", external, Reader::eParseFailed},
      {"nesting without end", deep, Reader::eParseFailed},
      {"no body", std::string(kOpen) + "</soapENV:Envelope>", Reader::eParseFailed},
      {"other envelope prefix",
       "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
       "<soap:Body>" + kRequest + "</soap:Body></soap:Envelope>",
       Reader::eParseFailed},
      {"wrong root",
       "<soapENV:Other xmlns:soapENV=\"urn:s\"><soapENV:Envelope><soapENV:Body/></soapENV:Envelope>"
       "</soapENV:Other>",
       Reader::eParseFailed},
      {"body without the process request",
       "<soapENV:Envelope xmlns:soapENV=\"urn:s\"><soapENV:Body><x/></soapENV:Body>"
       "</soapENV:Envelope>",
       Reader::eInvalidDocument},
      {"body starts with a comment", Doc("<!-- c -->" + kRequest), Reader::eInvalidDocument},
      {"empty body", Doc(""), Reader::eInvalidDocument},
      {"header without job template", Doc(kRequest, "<soapENV:Header/>"), Reader::eInvalidHeader},
      {"no header", Doc(kRequest), -1},
      {"second request ignored", Doc(kRequest + "<jt:ProcessRequest><x/></jt:ProcessRequest>"), -1},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadText(c.text), c.expected) << c.what;
}

// The three steps share one reader on purpose: after two failed loads it must still count as
// having no document, so GetDocument() throws eNotLoaded instead of walking something half loaded.
TEST(Reader, NullBufferAndMissingFile) {
  Reader reader;
  EXPECT_THROW(reader.ReadFromBuff(nullptr), Reader::ETLDirectionsDocumentReaderException);
  EXPECT_THROW(reader.Read((tltest::TempFolder() + "/none.xml").c_str()),
               Reader::ETLDirectionsDocumentReaderException);
  try {
    tltest::FakeHeader header;
    reader.GetDocument(&header, nullptr, nullptr);
    // Reached only if GetDocument() returns normally; without this line a missing exception would
    // pass unnoticed.
    ADD_FAILURE() << "read without a document";
  } catch (Reader::ETLDirectionsDocumentReaderException e) {
    EXPECT_EQ(e, Reader::eNotLoaded);
  }
}

TEST(Reader, ErrorMessages) {
  EXPECT_STREQ(Reader::GetErrorMessage(Reader::eParseFailed), "XMLの解析に失敗しました");
  EXPECT_STREQ(Reader::GetErrorMessage(Reader::eNoXPath), "属性に関連付けるXPathがありません");
  EXPECT_STREQ(Reader::GetErrorMessage(Reader::eInvalidFilePath), "ファイルパスが不正です");
  // 12 has no message of its own, so the cast value gets the fallback text for unknown errors.
  EXPECT_STREQ(Reader::GetErrorMessage(static_cast<Reader::ETLDirectionsDocumentReaderException>(12)),
               "不明なエラーです");
}

// The expected texts are compared exactly, with their quotes and trailing blank. The default
// namespace is left out, since "urn:d" does not appear in the second result. A prefix declared
// twice keeps the later URI: p is urn:1 on the root and urn:2 on its child, and urn:2 stays. A URI
// holding an apostrophe is put in double quotes.
TEST(Reader, SelectionNamespacesFromTheDocument) {
  struct Case {
    std::string xml;
    std::string expected;
  } cases[] = {
      {"<a xmlns:jt=\"urn:x\"/>", "xmlns:jt=\"urn:x\""},
      {"<a xmlns=\"urn:d\" xmlns:jt=\"urn:x\"><b xmlns:ds=\"urn:d's\"/></a>",
       "xmlns:ds=\"urn:d's\" xmlns:jt='urn:x' "},
      {"<a xmlns:p=\"urn:1\"><b xmlns:p=\"urn:2\"/><c xmlns:q=\"urn:3\"/></a>",
       "xmlns:p='urn:2' xmlns:q='urn:3' "},
      {"<a/>", ""},
  };
  for (const Case& c : cases) {
    fd::xml::Document dom;
    ASSERT_TRUE(dom.loadXML(c.xml));
    EXPECT_EQ(Reader::BuildSelectionNamespaces(dom.documentElement()), c.expected) << c.xml;
  }
}

// Read() alone already adds the run-time metadata to the DOM, before GetDocument() is called, so
// link paths that point at metadata can select a node.
TEST(Reader, MetadataTreeIsSelectableButNotInTheModel) {
  Reader reader;
  reader.Read(Fixture("services.xml").c_str());
  const fd::xml::Document& dom = *reader.GetDom();
  fd::xml::Node job = dom.selectSingleNode("//jt:Metadata/jt:Job/jt:Identifier");
  ASSERT_TRUE(job);
  // The added nodes must be in the same namespace as the document's own jt elements, or paths with
  // the jt prefix would not select them.
  EXPECT_EQ(job.namespaceURI(), "http://www.welby.example/2003/12/vxm/jobTemplate");
  EXPECT_TRUE(dom.selectSingleNode("/soapENV:Envelope/soapENV:Body/jt:Metadata/jt:Environment/"
                                   "jt:Host/jt:Address/jt:Ipv4"));
  // The metadata goes in as the last child. The process request has to stay the first child of the
  // body, or the document would be refused as invalid.
  EXPECT_EQ(dom.selectSingleNode("/soapENV:Envelope/soapENV:Body").lastChild().nodeName(),
            "jt:Metadata");
}

TEST(Reader, EnvelopeAndHeader) {
  std::string log = tltest::TempFolder() + "/reader.csv";
  ASSERT_TRUE(TLCoreDebug::OpenLogFile(log.c_str()));
  // The mask is switched to all bits because one of the lines looked for below reports a value
  // that was read, and such result lines are otherwise not written.
  TLCoreDebug::SetOutputType(0xFFFFFFFFUL);  // results too
  tltest::FakeHeader header;
  tltest::FakeSetup setup;
  Reader reader;
  reader.Read(Fixture("header.xml").c_str());
  reader.GetDocument(&header, &setup, nullptr);
  TLCoreDebug::CloseLogFile();
  // The mask belongs to TLCoreDebug and not to this test, so it is set again for the tests that
  // follow: all bits but the one worth 8.
  TLCoreDebug::SetOutputType(0xFFFFFFF7UL);

  const TLDocumentReadParts& parts = reader.GetReadParts();
  std::map<std::string, std::string> envelope{
      {"xmlns:jt", "http://www.welby.example/2003/12/vxm/jobTemplate"},
      {"xmlns:soapENV", "http://schemas.xmlsoap.org/soap/envelope/"},
      {"xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance"},
      {"xsi:schemaLocation", "a b"}};
  // Namespace declarations are kept next to ordinary attributes, so the map holds three xmlns
  // entries and xsi:schemaLocation.
  EXPECT_EQ(parts.envelopeAttributes, envelope);
  EXPECT_EQ(parts.processRequestAttributes, (std::map<std::string, std::string>{{"jt:id", "7"}}));
  EXPECT_EQ(header.version, "1.2");
  EXPECT_EQ(header.profile, 12);
  EXPECT_EQ(header.name, "Monthly scan");
  EXPECT_EQ(header.description, "Scan to the archive");
  EXPECT_EQ(header.copyright, "(c) Office");
  EXPECT_EQ(header.author, "Admin");
  EXPECT_EQ(header.createdBy, "Editor");
  EXPECT_EQ(header.creatorId, 42);
  // 09:00 at +09:00 and 00:30 at -01:30 are both midnight UTC.
  EXPECT_EQ(header.created, 1709251200);
  // A negative offset is added to reach UTC: 00:30 at -01:30 is 02:00, which is the 2 * 3600
  // seconds added here.
  EXPECT_EQ(header.modified, 1709251200 + 2 * 3600);
  EXPECT_EQ(header.targets, (std::vector<std::string>{"1.3.6.1.4.1.99.1", "1.3.6.1.4.1.99.2"}));
  EXPECT_EQ(parts.executionHints,
            (std::vector<std::string>{"Acquire/Scanner/Color", "Distribute/SMTP"}));
  // The second keyword has no scope. It is kept with an empty one, and the log gets the line about
  // the missing jt:scope that is looked for below.
  EXPECT_EQ(parts.keywords,
            (std::vector<TLNameValue>{{"monthly", "user"}, {"archive", ""}}));
  // The flow's element is remembered although no process was passed to GetDocument().
  EXPECT_TRUE(reader.GetDocumentProcessElement());

  std::string text = tltest::ReadAll(log);
  // Unknown children of the envelope, the request and the header are logged and skipped. None of
  // them ends the read, since GetDocument() returned normally above.
  for (const char* expected :
       {"不明なEnvelopeの子要素を無視 [soapENV:Trailer]",
        "不明なProcessRequestの子要素を無視 [jt:Unknown]", "不明な要素のため、無視 [jt:Other]",
        "取得 [jt:Name=Monthly scan]", "ヘッダ属性が見つからない [jt:scope]",
        "TLDirectionsDocumentReader::SetHeaderNodeListKeywords()"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected;
}

// The profile is read as the leading number of its text: "12abc" gives 12 and an empty text 0. A
// value too large for an int stops at the maximum, so 99999999999 gives 2147483647 and does not
// wrap round.
TEST(Reader, ProfileAndIdentifierTexts) {
  struct Case {
    const char* profile;
    int expected;
  } cases[] = {{"12abc", 12}, {"", 0}, {"-3", -3}, {"99999999999", 2147483647}};
  for (const Case& c : cases) {
    tltest::FakeHeader header;
    Reader reader;
    reader.ReadFromBuff(Doc(kRequest, std::string("<soapENV:Header><jt:JobTemplate jt:profile=\"") +
                                          c.profile + "\"/></soapENV:Header>")
                            .c_str());
    reader.GetDocument(&header, nullptr, nullptr);
    EXPECT_EQ(header.profile, c.expected) << c.profile;
  }
}

TEST(Reader, DeclaredEncodingAndEscapedJapaneseText) {
  // Both files must give the same strings. They are passed as raw text through ReadFromBuff(), so
  // the reader has to turn the declared encoding into one internal form.
  for (const char* file : {"japanese.xml", "japanese_sjis.xml"}) {
    tltest::FakeHeader header;
    tltest::FakeSetup setup;
    Reader reader;
    std::string text = tltest::ReadAll(Fixture(file));
    reader.ReadFromBuff(text.c_str());
    reader.GetDocument(&header, &setup, nullptr);
    // Character references are resolved exactly once: the name holds a plain "&" and "<", not
    // their escaped forms.
    EXPECT_EQ(header.name, "請求書 & <控え>") << file;
    EXPECT_EQ(header.description, "「経理部」の\"月次\"処理 'A&B'") << file;
    ASSERT_EQ(setup.GetEditGroupCount(), 1) << file;
    EXPECT_EQ(setup.Group(0).label, "送信先 & 件名");
    ASSERT_EQ(setup.Group(0).items.size(), 1u);
    TLEditItemDetailInfo* item = setup.Group(0).items[0];
    EXPECT_STREQ(item->GetName(), "件名");
    EXPECT_STREQ(item->GetLabel(), "件名 \"必須\" <50字>");
    EXPECT_STREQ(static_cast<const char*>(item->GetValue()), "見積 & 納品 'rev'");
  }
}

// Covers the setup node with fakes: which groups and inputs are kept, which are dropped with a log
// line, and what is kept as text because the model has no member for it. The checks after the
// expected exception work because the fakes were filled before it was thrown.
TEST(Reader, OperatorInputsAndSetupContent) {
  std::string log = tltest::TempFolder() + "/inputs.csv";
  ASSERT_TRUE(TLCoreDebug::OpenLogFile(log.c_str()));
  tltest::FakeHeader header;
  tltest::FakeSetup setup;
  Reader reader;
  reader.Read(Fixture("inputs.xml").c_str());
  // Without the flow the choice input is bound to nothing, which ends the
  // read with 9 once the setup node is filled.
  try {
    reader.GetDocument(&header, &setup, nullptr);
    ADD_FAILURE() << "an unbound choice input was accepted";
  } catch (Reader::ETLDirectionsDocumentReaderException error) {
    EXPECT_EQ(error, Reader::eNoXPath);
  }
  TLCoreDebug::CloseLogFile();

  // The group without a label is dropped with its input; its sibling stays.
  ASSERT_EQ(setup.GetEditGroupCount(), 2);
  // Positions count the kept groups only: the group dropped for its missing label leaves no gap,
  // so "g3" is found at 1.
  tltest::FakeGroup& send = setup.Group(0);
  EXPECT_EQ(send.name, "g1");
  EXPECT_EQ(send.label, "Send");
  EXPECT_EQ(setup.Group(1).name, "g3");
  // The three inputs without a known type, a type or a name are dropped.
  ASSERT_EQ(send.items.size(), 5u);

  // The association names and the address text are read through the implementation class, hence
  // the cast from the interface pointer.
  auto* text = static_cast<TLEditItemDetailInfoImpl*>(send.items[0]);
  EXPECT_EQ(text->GetType(), TLEditItemDetailInfo::eString);
  EXPECT_STREQ(text->GetName(), "subject");
  EXPECT_STREQ(text->GetLabel(), "Subject");
  EXPECT_TRUE(text->IsRequired());
  EXPECT_FALSE(text->IsHidden());  // only "true" is true
  EXPECT_EQ(text->GetPriority(), 3);
  // One variable receives the results of the calls below. Each call is first checked for eSuccess,
  // since after a failure n could still hold the number from the call before.
  int n = 0;
  EXPECT_EQ(text->GetMaxLength(n), eSuccess);
  EXPECT_EQ(n, 64);
  EXPECT_STREQ(text->GetAssociationName(), "an");
  EXPECT_STREQ(text->GetAssociatedBy(), "ab");
  EXPECT_STREQ(static_cast<const char*>(text->GetValue()), "a");  // the first jt:Value

  TLEditItemDetailInfo* number = send.items[1];
  EXPECT_EQ(number->GetType(), TLEditItemDetailInfo::eNumeric);
  EXPECT_EQ(number->GetMaxValue(n), eSuccess);
  EXPECT_EQ(n, 99);
  EXPECT_EQ(number->GetUnitNamePosition(n), eSuccess);
  EXPECT_EQ(n, 2);

  EXPECT_EQ(send.items[2]->GetType(), TLEditItemDetailInfo::ePassword);
  EXPECT_STREQ(static_cast<const char*>(send.items[2]->GetValue()), "secret");

  TLEditItemDetailInfo* choice = send.items[3];
  ASSERT_EQ(choice->GetType(), TLEditItemDetailInfo::eChoice);
  EXPECT_EQ(choice->GetCandidateCount(n), eSuccess);
  EXPECT_EQ(n, 2);  // the candidate without a label is skipped
  bool isDefault = false;
  EXPECT_EQ(choice->IsDefaultCandidate(0, isDefault), eSuccess);
  EXPECT_TRUE(isDefault);
  // isDefault is still true from the first candidate, so the check after this call passes only if
  // the call really writes false.
  EXPECT_EQ(choice->IsDefaultCandidate(1, isDefault), eSuccess);
  EXPECT_FALSE(isDefault);
  TLVariant label;
  EXPECT_EQ(choice->GetCandidateLabel(1, label), eSuccess);
  EXPECT_STREQ(static_cast<const char*>(label), "TIFF");

  auto* destination = static_cast<TLEditItemDetailInfoImpl*>(send.items[4]);
  EXPECT_EQ(destination->GetType(), TLEditItemDetailInfo::eDestination);
  EXPECT_EQ(destination->GetDestinationType(n), eSuccess);
  // The expected number comes from the same conversion function, so the test does not depend on
  // how the destination types are numbered.
  EXPECT_EQ(n, DestinationTypeFromText("SMTP"));
  ASSERT_NE(destination->GetAddressXML(), nullptr);
  fd::xml::Document kept;
  // The address is kept as XML text and must load as a document by itself, with the jt:Smtp
  // element as its root.
  ASSERT_TRUE(kept.loadXML(destination->GetAddressXML()));
  EXPECT_EQ(kept.documentElement().nodeName(), "jt:Smtp");
  EXPECT_EQ(kept.documentElement().text(), "a@example.com");

  // A number that is not one is refused, and the read goes on.
  EXPECT_TRUE(setup.Group(1).items[0]->GetValue().IsUndefined());

  const TLDocumentReadParts& parts = reader.GetReadParts();
  // The handler is kept as XML text including its own element: the document element is the handler
  // and its first child the jt:CatchAll. Its attributes are also listed separately in the read
  // parts.
  fd::xml::Document handler;
  ASSERT_TRUE(handler.loadXML(parts.exceptionHandler));
  EXPECT_EQ(handler.documentElement().firstChild().nodeName(), "jt:CatchAll");
  EXPECT_EQ(parts.exceptionHandlerAttributes, (std::vector<TLNameValue>{{"jt:mode", "strict"}}));
  // Setup children that the model does not know are kept as XML text, one entry per element.
  // jt:Custom is reported in the log as ignored and is still found here.
  ASSERT_EQ(parts.otherContent.size(), 2u);
  EXPECT_NE(parts.otherContent[0].find("<jt:Notifications"), std::string::npos);
  EXPECT_NE(parts.otherContent[1].find("kept</jt:Custom>"), std::string::npos);

  // The trailing underscore avoids a clash with the variable text above, which is the first input.
  std::string text_ = tltest::ReadAll(log);
  for (const char* expected :
       {"不明な属性のため無視 [jt:extra]", "不明なタグの為無視 [jt:Note]",
        "不明なInput型 [jt:DateType]", "型属性が未設定", "名前が未設定",
        "グループラベルが指定されていない", "不明なタグのため、無視 [jt:Stray]",
        "不明な要素の為、無視 [jt:Custom]", "値が不正 [Type:jt:IntegerType = Value:nine]"})
    EXPECT_NE(text_.find(expected), std::string::npos) << expected;
}

}  // namespace
}  // namespace TLCore

namespace TLCore {
namespace {

// The lookup form of a link path: a last step such as text() selects the
// content of the element before it.
std::string LookupPath(const std::string& path) {
  // A path ending in ")" loses its last step: "//jt:Setup/jt:Value/node()" becomes
  // "//jt:Setup/jt:Value". A path ending in a position such as "[1]" is returned as it is.
  if (!path.empty() && path.back() == ')') return path.substr(0, path.rfind('/'));
  return path;
}

// Every link endpoint of the fixtures is one node both in the reader's DOM
// and, checked by xmllint on the file itself, in the document as written;
// run-time metadata exists only in the reader's DOM.
TEST(Reader, LinkEndpointsAgreeWithXmllint) {
  std::string xmllint = fd::test::find_program("xmllint");
  if (xmllint.empty()) GTEST_SKIP() << "xmllint is not installed";
  for (const char* name : {"inputs.xml", "services.xml"}) {
    std::string file = Fixture(name);
    Reader reader;
    reader.Read(file.c_str());
    const fd::xml::Document& dom = *reader.GetDom();
    std::vector<std::string> paths;
    for (const char* end : {"jt:Source", "jt:Destination"}) {
      for (fd::xml::Node node : dom.getElementsByTagName(end)) {
        std::string path = LookupPath(node.getAttribute("jt:xpath").value_or(""));
        paths.push_back(path);
        // Exactly one node is required: none would mean a link to nothing, and several would leave
        // open which node is meant.
        EXPECT_EQ(dom.documentElement().selectNodes(path).length(), 1) << name << ": " << path;
      }
    }
    // Without a minimum the loops could run over nothing and the test would pass with no endpoint
    // checked.
    ASSERT_GE(paths.size(), 4u);
    std::vector<std::string> counts = tltest::XmllintCounts(
        xmllint, file, "http://www.welby.example/2003/12/vxm/jobTemplate", paths);
    // The counts are matched to the paths by position, so there has to be one for each path before
    // the loop indexes both.
    ASSERT_EQ(counts.size(), paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
      // Searching backwards from position 0 can match only at the start, so this is a "starts
      // with" test. Such paths count 0 in the file on disk because Read() adds the metadata to its
      // own DOM.
      bool metadata = paths[i].rfind("//jt:Metadata", 0) == 0;
      EXPECT_EQ(counts[i], metadata ? "0" : "1") << name << ": " << paths[i];
    }
  }
}

}  // namespace
}  // namespace TLCore

#include "TLHeaderInfoImpl.h"

namespace TLCore {
namespace {

// The same fixture as in the fake header test, now read into the library's class, to show that the
// values arrive through the real setters too.
TEST(Reader, FillsTheLibrarysHeader) {
  TLHeaderInfoImpl header;
  Reader reader;
  reader.Read(Fixture("header.xml").c_str());
  reader.GetDocument(&header, nullptr, nullptr);
  EXPECT_STREQ(header.GetName(), "Monthly scan");
  ASSERT_EQ(header.GetExecutionHintCount(), 2);
  EXPECT_STREQ(header.GetExecutionHint(1), "Distribute/SMTP");
  EXPECT_EQ(header.GetKeywordCount(), 2);
  std::string keyword, scope;
  ASSERT_TRUE(header.GetKeyword(0, keyword, scope));
  EXPECT_EQ(keyword, "monthly");
  EXPECT_EQ(scope, "user");
  EXPECT_FALSE(header.HasUniqueKeyword());
}

}  // namespace
}  // namespace TLCore

#include "TLDocumentProcessImpl.h"
#include "TLSetupNodeImpl.h"

namespace TLCore {
namespace {

TEST(Reader, FillsTheLibrarysSetupNode) {
  // The setup node goes first: its bound inputs hand their items back to
  // the attributes of the flow.
  TLDocumentProcessImpl process;
  // Locals are destroyed in reverse order of declaration, so setup has to stay declared after
  // process to be destroyed before it.
  TLSetupNodeImpl setup;
  tltest::FakeHeader header;
  Reader reader;
  reader.Read(Fixture("inputs.xml").c_str());
  // Here the process is passed as well, so the choice input finds the attribute it is linked to.
  // The same file ends with eNoXPath when the flow is left out.
  reader.GetDocument(&header, &setup, &process);
  ASSERT_EQ(setup.GetEditGroupCount(), 2);
  EXPECT_STREQ(setup.GetEditGroup(0)->GetLabel(), "Send");
  EXPECT_EQ(setup.GetEditGroup(0)->GetEditItemDetailInfoCount(), 5);
  EXPECT_EQ(setup.GetExceptionHandler(), reader.GetReadParts().exceptionHandler);
  EXPECT_EQ(setup.GetExceptionHandlerAttributeCount(), 1);
  std::string other = setup.GetOtherContent();
  // The unknown elements are joined into one text in the order in which they were read.
  EXPECT_LT(other.find("<jt:Notifications"), other.find("<jt:Custom"));
}

}  // namespace
}  // namespace TLCore

#include "reader/TLReaderFlowNames.h"

namespace TLCore {
namespace {

// Both helpers return 0 for a name that is not theirs; jt:Sequence gives 0 because it only groups
// operations. The service type depends on the operation as well as on the name: jt:Mailbox is
// eBoxIn under kind 1 and eBoxOut under kind 2.
TEST(ReaderFlow, OperationAndServiceNames) {
  EXPECT_EQ(OperationKind("jt:Acquire"), 1);
  EXPECT_EQ(OperationKind("jt:Workspace"), 7);
  EXPECT_EQ(OperationKind("jt:Sequence"), 0);
  struct Case {
    int kind;
    const char* name;
    int type;
  } cases[] = {{1, "jt:Mailbox", TLServiceItemMeta::eBoxIn},
               {2, "jt:Mailbox", TLServiceItemMeta::eBoxOut},
               {2, "jt:FileTransfer", TLServiceItemMeta::eFileTransfer},
               {3, "jt:Print", TLServiceItemMeta::ePrint},
               {2, "jt:Print", 0},  // a relay fax's print setting is no service
               {1, "jt:Smtp", 0},
               {5, "jt:Duplicate", 0}};
  for (const Case& c : cases) EXPECT_EQ(ServiceTypeOf(c.kind, c.name), c.type) << c.name;
}

// GetNodeXPath() builds a path from the jt:DocumentProcess element down to the node. Positions
// start at 1 and are counted per element name, so a jt:Print after several jt:Distribute elements
// is still jt:Print[1]. For the jt:Destinations element the path stops at its operation, and a
// node outside the flow gives an empty path.
TEST(ReaderFlow, NodePathsSelectTheirOperation) {
  Reader reader;
  reader.Read(Fixture("services.xml").c_str());
  const fd::xml::Document& dom = *reader.GetDom();
  fd::xml::Node root = dom.documentElement();
  const std::string concurrence = "//jt:DocumentProcess/jt:Sequence[1]/jt:Concurrence[1]";
  struct Case {
    const char* select;
    std::string expected;
  } cases[] = {
      {"//jt:Smtp[jt:Address='a@example.com']", concurrence + "/jt:Distribute[1]/jt:Destinations[1]/jt:Smtp[1]"},
      {"//jt:FileTransfer/..", concurrence + "/jt:Distribute[4]"},  // jt:Destinations
      {"//jt:LocalPrint", concurrence + "/jt:Print[1]/jt:LocalPrint[1]"},
      {"//jt:Sequence/jt:Workspace", "//jt:DocumentProcess/jt:Sequence[1]/jt:Workspace[1]"},
      {"//jt:Setup", ""},
  };
  for (const Case& c : cases) {
    fd::xml::Node node = root.selectSingleNode(c.select);
    ASSERT_TRUE(node) << c.select;
    std::string path = GetNodeXPath(node);
    EXPECT_EQ(path, c.expected) << c.select;
    if (!path.empty()) {
      // A path serves to find its node again, so it must select one node and no more.
      EXPECT_EQ(root.selectNodes(path).length(), 1) << path;
    }
  }
  // Positions numbered once per parent give every element of the document
  // the path that counting its earlier siblings gives, in any order of
  // asking.
  TLSiblingPositions positions;
  fd::xml::NodeList all = root.selectNodes("//*");
  // Guards against a fixture too small to show a difference between the two ways of counting.
  ASSERT_GT(all.length(), 50);
  // Going backwards asks for late siblings before early ones, the opposite of the order in which
  // positions are counted. An answer that relied on earlier questions would differ here. The index
  // is signed, so the loop can end below 0.
  for (long i = all.length() - 1; i >= 0; --i) {
    fd::xml::Node node = all.item(i);
    EXPECT_EQ(GetNodeXPath(node, &positions), GetNodeXPath(node)) << node.nodeName();
  }
}

// The outer tags, and the blanks just inside them, go only if there is a child element. An element
// that is empty or holds only text comes back unchanged with its own tags.
TEST(ReaderFlow, InvokeContentWithoutTheElementsOwnTags) {
  struct Case {
    const char* raw;
    const char* expected;
  } cases[] = {
      {"<jt:Invoke a=\"1\"> <jt:A>x</jt:A><jt:B/> </jt:Invoke>", "<jt:A>x</jt:A><jt:B/>"},
      {"<jt:Invoke/>", "<jt:Invoke/>"},
      {"<jt:Invoke a=\"1\"></jt:Invoke>", "<jt:Invoke a=\"1\"></jt:Invoke>"},
      {"<jt:Invoke>text only</jt:Invoke>", "<jt:Invoke>text only</jt:Invoke>"},
  };
  for (const Case& c : cases) EXPECT_EQ(InvokeContentXml(c.raw), c.expected) << c.raw;
}

}  // namespace
}  // namespace TLCore

namespace TLCore {
namespace {

TEST(ReaderFlow, ElementValueTexts) {
  fd::xml::Document dom;
  ASSERT_TRUE(dom.loadXML(
      "<r xmlns:jt=\"urn:jt\"><jt:Comment>A &amp;amp; B &lt;x&gt;</jt:Comment>"
      "<jt:Subject>a &amp; b</jt:Subject><jt:Message><jt:Call a=\"1\"/></jt:Message>"
      "<jt:Attachment jt:transfer=\"inline\">ignored</jt:Attachment><jt:Attachment/></r>"));
  // The text comes from different places. An element with a child element gives that child as XML,
  // with the xmlns:jt declaration added so that it can stand alone. An attachment gives its
  // jt:transfer attribute and not its content; without the attribute the call returns false and
  // the text stays empty.
  struct Case {
    long index;
    bool ok;
    const char* text;
  } cases[] = {
      // Unescaped exactly once: the writer's single escaping gives back the file's text.
      {0, true, "A &amp; B <x>"},
      {1, true, "a & b"},
      {2, true, "<jt:Call xmlns:jt=\"urn:jt\" a=\"1\"/>"},
      {3, true, "inline"},
      {4, false, ""},
  };
  // The table's index is a position among all child nodes. It matches the elements because the
  // text above has no blanks between them, which might otherwise count as nodes.
  fd::xml::NodeList children = dom.documentElement().childNodes();
  for (const Case& c : cases) {
    std::string text;
    EXPECT_EQ(ElementValueText(children.item(c.index), text), c.ok) << c.index;
    EXPECT_EQ(text, c.text) << c.index;
  }
}

}  // namespace
}  // namespace TLCore

#include "TLDirectionsDocumentImpl.h"
#include "reader/TLReaderDocument.h"

namespace TLCore {
namespace {

// The document is a single shared instance, so it is reset before each read and at the end;
// otherwise values of one read would show up in the next, here or in another test.
TEST(ReaderDocument, ReadsIntoTheOneDocumentAndPassesFailuresOn) {
  TLDirectionsDocumentImpl& document = TLDirectionsDocumentImpl::Instance();
  document.Reset();
  // The last argument tells whether the second is the XML text itself (true) or the path of a file
  // (false).
  ReadIntoDocument(document, Fixture("header.xml").c_str(), false);
  EXPECT_STREQ(document.GetHeaderInfo()->GetName(), "Monthly scan");
  EXPECT_EQ(document.GetEnvelopeAttributeCount(), 4);
  EXPECT_EQ(document.GetProcessRequestAttributeCount(), 1);
  std::string name, value;
  // Index 3 is the last of the four attributes in name order, after the three xmlns entries.
  ASSERT_TRUE(document.GetEnvelopeAttribute(3, name, value));
  EXPECT_EQ(name, "xsi:schemaLocation");
  EXPECT_EQ(value, "a b");
  document.Reset();
  try {
    ReadIntoDocument(document, "<broken", true);
    // The handler below catches int, and C++ does not convert an enumerator when it looks for a
    // handler. The error therefore has to be thrown as an int, not as the reader's own
    // enumeration.
    ADD_FAILURE() << "a broken text was read";
  } catch (int error) {
    EXPECT_EQ(error, Reader::eParseFailed);
  }
  document.Reset();
}

}  // namespace
}  // namespace TLCore

#include "ModelFixture.h"
#include "TLDependentItem.h"
#include "TLServiceItemMetaImpl.h"

namespace TLCore {
namespace {

// Reads flows into the process of the model fixture and gives the tests short access to attribute
// texts and paths. Header and setup are fakes, since only the tree of services matters here.
class ReaderFlowTree : public ModelTest {
 protected:
  // Reads TEXT (a file path when FILE) into the document's process.
  void ReadFlow(const std::string& source, bool file) {
    // The fakes and the reader are gone when this function returns. The tests look only at what
    // the read left in process(), so the services must not depend on the reader's DOM.
    tltest::FakeHeader header;
    tltest::FakeSetup setup;
    Reader reader;
    if (file)
      reader.Read(source.c_str());
    else
      reader.ReadFromBuff(source.c_str());
    reader.GetDocument(&header, &setup, &process());
  }
  static std::string Text(TLServiceItem* item, int id, int index = 0) {
    TLVariant value;
    if (item->GetAttributeValue(value, static_cast<TLOIDs>(id), index) != eSuccess)
      return "<none>";
    const char* text = static_cast<const char*>(value);
    // Building a std::string from a null pointer is undefined, so the null case is answered before
    // the conversion.
    return text ? text : "<null>";
  }
  static std::string Path(TLServiceItem* item) {
    return static_cast<TLServiceItemImpl*>(item)->GetPath();
  }
};

// Reads one fixture with many service kinds and checks the shape of the tree first, then values of
// single services: plain attributes, nested security settings, encrypted data and the raw content
// of an invoke.
TEST_F(ReaderFlowTree, EveryServiceKindFromTheFixture) {
  ReadFlow(Fixture("services.xml"), true);
  ASSERT_EQ(process().GetNextServiceItemCount(), 1);
  TLServiceItem* scan = process().GetNextServiceItem(0);
  EXPECT_EQ(scan->GetMeta()->GetServiceType(), TLServiceItemMeta::eScan);
  EXPECT_EQ(Path(scan), "//jt:DocumentProcess/jt:Sequence[1]/jt:Acquire[1]");
  EXPECT_EQ(Text(scan, 71230), "300");

  // The concurrence branches from the scan; the message and the workspace
  // after it hang on the scan too.
  struct Expected {
    TLServiceType type;
    const char* path;
  };
  const std::string concurrence = "//jt:DocumentProcess/jt:Sequence[1]/jt:Concurrence[1]";
  const Expected expected[] = {
      {TLServiceItemMeta::eMail, "/jt:Distribute[1]"},
      {TLServiceItemMeta::eFax, "/jt:Distribute[2]"},
      {TLServiceItemMeta::eIFax, "/jt:Distribute[3]"},
      {TLServiceItemMeta::eFileTransfer, "/jt:Distribute[4]"},
      {TLServiceItemMeta::eBoxOut, "/jt:Distribute[5]"},
      {TLServiceItemMeta::ePrint, "/jt:Print[1]"},
      {TLServiceItemMeta::eExternalService, "/jt:Invoke[1]"},
  };
  // The loop below runs over the scan's followers and indexes the expected table with the same
  // number, so the counts must be equal first.
  ASSERT_EQ(scan->GetNextServiceItemCount(), static_cast<int>(std::size(expected)));
  for (int i = 0; i < scan->GetNextServiceItemCount(); ++i) {
    SCOPED_TRACE(i);
    TLServiceItem* next = scan->GetNextServiceItem(i);
    EXPECT_EQ(next->GetMeta()->GetServiceType(), expected[i].type);
    EXPECT_EQ(Path(next), concurrence + expected[i].path);
    // Branches of a concurrence do not follow one another: each hangs on the scan and has no
    // follower of its own.
    EXPECT_EQ(next->GetNextServiceItemCount(), 0);
  }
  // The message and the workspace are attached to the scan as dependent items, so they are not
  // among the seven following services.
  EXPECT_EQ(static_cast<TLServiceItemImpl*>(scan)->GetDependentItemCount(), 2);

  // Values below the service element, and those of the operation around it.
  TLServiceItem* mail = scan->GetNextServiceItem(0);
  EXPECT_EQ(mail->GetAttributeCount(static_cast<TLOIDs>(70150)), 2);
  EXPECT_EQ(Text(mail, 70150, 1), "b@example.com");
  EXPECT_EQ(Text(mail, 70050), "Report");
  // Security settings: the PDF format picks the PDF identifiers of the
  // signature and protection keywords; the password of an "All" permission.
  TLVariant value;
  // The expected identifier is not simply the first with this keyword: the same keyword in the
  // file stands for different identifiers depending on the document format.
  ASSERT_EQ(mail->GetAttributeValue(value, static_cast<TLOIDs>(70112), 0), eSuccess);
  EXPECT_EQ(static_cast<TLOIDs>(value), static_cast<TLOIDs>(70116));
  ASSERT_EQ(mail->GetAttributeValue(value, static_cast<TLOIDs>(70123), 0), eSuccess);
  EXPECT_EQ(static_cast<TLOIDs>(value), static_cast<TLOIDs>(70129));
  TLComplexAttribute* signature = mail->GetComplexAttribute(static_cast<TLOIDs>(70112));
  ASSERT_NE(signature, nullptr);
  // Settings inside a signature or protection are not attributes of the mail itself; they are read
  // through the complex attribute that belongs to the method's identifier.
  ASSERT_EQ(signature->GetValue(value, static_cast<TLOIDs>(70118), 0), eSuccess);
  EXPECT_EQ(static_cast<TLOIDs>(value), static_cast<TLOIDs>(70120));
  TLComplexAttribute* protection = mail->GetComplexAttribute(static_cast<TLOIDs>(70123));
  ASSERT_NE(protection, nullptr);
  ASSERT_EQ(protection->GetValue(value, static_cast<TLOIDs>(70130), 0), eSuccess);
  EXPECT_STREQ(static_cast<const char*>(value), "open");
  // No value was given for this member, so its count stays 0 while the open password next to it is
  // set.
  EXPECT_EQ(protection->GetCount(static_cast<TLOIDs>(70132)), 0);
  EXPECT_EQ(Text(scan->GetNextServiceItem(1), 70200), "0312345678");
  EXPECT_EQ(Text(scan->GetNextServiceItem(4), 71800), "12");
  EXPECT_EQ(Text(scan->GetNextServiceItem(5), 75050), "2");

  TLServiceItem* transfer = scan->GetNextServiceItem(3);
  EXPECT_EQ(Text(transfer, 72001), "ftp://host/a b/c");
  std::string encrypted = Text(transfer, 77130);
  // The encrypted element is kept as XML text with a line break put before it, so the comparison
  // starts with "\r\n".
  EXPECT_EQ(encrypted.rfind("\r\n<xenc:EncryptedData", 0), 0u) << encrypted;
  EXPECT_NE(encrypted.find("QUJD</xenc:CipherValue>"), std::string::npos);
  auto* transferMeta = static_cast<TLServiceItemMetaImpl*>(transfer->GetMeta());
  TLAttributeMeta* password = transferMeta->FindAttribute("jt:Password", "jt:AuthInfo");
  ASSERT_NE(password, nullptr);
  TLVariant marker;
  ASSERT_EQ(transfer->GetAttributeValue(marker, password, 0), eSuccess);
  // The password attribute holds only this marker text; the encrypted data itself is the value
  // checked just above under its own identifier.
  EXPECT_STREQ(static_cast<const char*>(marker), "CryptedPassword");

  auto* invoke = static_cast<TLServiceItemImpl*>(scan->GetNextServiceItem(6));
  // The raw content starts with the first child, without the jt:Invoke tags around it, as
  // InvokeContentXml() is expected to deliver it.
  EXPECT_STREQ(invoke->GetRawXml(),
               "<jt:Endpoint>http://127.0.0.1/ws</jt:Endpoint>"
               "<jt:Message><jt:Call a=\"1\"/></jt:Message>");
}

// Shows how nesting becomes a tree. Steps of a sequence follow one another and the unknown
// jt:Bogus is skipped. The four followers of the scan are two services from the first branch, one
// from the second, and the fax after the concurrence, which goes back to the scan instead of
// following a branch.
TEST_F(ReaderFlowTree, SequencesChainAndConcurrencesBranch) {
  const std::string flow =
      "<jt:ProcessRequest><jt:DocumentProcess><jt:Sequence>"
      "<jt:Acquire><jt:Scanner/></jt:Acquire>"
      "<jt:Bogus/>"
      "<jt:Concurrence>"
      "<jt:Distribute><jt:Destinations><jt:Smtp/><jt:Fax/></jt:Destinations></jt:Distribute>"
      "<jt:Distribute><jt:Destinations><jt:IFax/></jt:Destinations></jt:Distribute>"
      "</jt:Concurrence>"
      "<jt:Distribute><jt:Destinations><jt:Fax><jt:Print/></jt:Fax></jt:Destinations>"
      "</jt:Distribute>"
      "<jt:Print/>"
      "</jt:Sequence></jt:DocumentProcess></jt:ProcessRequest>";
  // The request has no jt:Setup at all, and the flow is read all the same.
  ReadFlow(Doc(flow), false);
  ASSERT_EQ(process().GetNextServiceItemCount(), 1);
  TLServiceItem* scan = process().GetNextServiceItem(0);
  // Smtp and Fax of one distribution, the IFax branch, then the relay fax
  // after the concurrence: all follow the scan.
  ASSERT_EQ(scan->GetNextServiceItemCount(), 4);
  const TLServiceType types[] = {TLServiceItemMeta::eMail, TLServiceItemMeta::eFax,
                                 TLServiceItemMeta::eIFax, TLServiceItemMeta::eFax};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(scan->GetNextServiceItem(i)->GetMeta()->GetServiceType(), types[i]) << i;
  // The path names the operation and not the service inside it, so two services of one
  // jt:Distribute have the same path.
  EXPECT_EQ(Path(scan->GetNextServiceItem(0)), Path(scan->GetNextServiceItem(1)));
  // The jt:Print inside the fax is one of its values, not a service; the
  // jt:Print of the sequence follows the fax.
  TLServiceItem* relay = scan->GetNextServiceItem(3);
  // One follower and not two: a jt:Print counted from inside the fax would show up here as a
  // second one.
  ASSERT_EQ(relay->GetNextServiceItemCount(), 1);
  EXPECT_EQ(relay->GetNextServiceItem(0)->GetMeta()->GetServiceType(), TLServiceItemMeta::ePrint);
}

// Two permissions fill different members of one protection: the first brings a password, the
// second a certificate and no access control. Both must survive in the same complex attribute, and
// the certificate also changes which method identifier is chosen.
TEST_F(ReaderFlowTree, ProtectionPasswordsAndCertificatesByPermission) {
  const std::string flow =
      "<jt:ProcessRequest><jt:DocumentProcess><jt:Sequence>"
      "<jt:Distribute xmlns:ds=\"urn:ds\"><jt:Serialization><jt:Format>Paperlyn</jt:Format>"
      "<jt:Protection><jt:Method>AES/128</jt:Method>"
      "<jt:Permission><jt:AccessControl>All</jt:AccessControl>"
      "<jt:Keys><jt:Password>a</jt:Password></jt:Keys></jt:Permission>"
      "<jt:Permission><jt:Keys><jt:Certifications><ds:KeyInfo><ds:X509Data>"
      "<ds:X509Certificate>MIIC</ds:X509Certificate></ds:X509Data></ds:KeyInfo>"
      "</jt:Certifications></jt:Keys></jt:Permission>"
      "</jt:Protection></jt:Serialization>"
      "<jt:Destinations><jt:Smtp/></jt:Destinations></jt:Distribute>"
      "</jt:Sequence></jt:DocumentProcess></jt:ProcessRequest>";
  ReadFlow(Doc(flow), false);
  // This sequence has no jt:Acquire, so the mail hangs directly on the process instead of
  // following a scan.
  ASSERT_EQ(process().GetNextServiceItemCount(), 1);
  TLServiceItem* mail = process().GetNextServiceItem(0);
  // Certificates make the method the certified one.
  TLVariant value;
  ASSERT_EQ(mail->GetAttributeValue(value, static_cast<TLOIDs>(70123), 0), eSuccess);
  EXPECT_EQ(static_cast<TLOIDs>(value), static_cast<TLOIDs>(70127));
  TLComplexAttribute* protection = mail->GetComplexAttribute(static_cast<TLOIDs>(70123));
  ASSERT_NE(protection, nullptr);
  ASSERT_EQ(protection->GetValue(value, static_cast<TLOIDs>(70130), 0), eSuccess);
  EXPECT_STREQ(static_cast<const char*>(value), "a");
  ASSERT_EQ(protection->GetValue(value, static_cast<TLOIDs>(70133), 0), eSuccess);
  EXPECT_STREQ(static_cast<const char*>(value), "MIIC");
  // No permission in the flow fills this member, so the password must not be stored here as well.
  EXPECT_EQ(protection->GetCount(static_cast<TLOIDs>(70131)), 0);
}

}  // namespace
}  // namespace TLCore

// The header document through the library's exported interface: reading a
// fixture's header, rewriting only the header, the password-blanked export,
// load failures and the one process-wide document.
#include <TLUtil/TLDirectionsDocument.h>

#include "log_capture.h"

#include <fd/testsupport.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using TLU::TLDirectionsDocument;
using TLU::TLHeaderInfo;

std::string Fixture(const std::string& name) {
  return fd::test::read_text(std::string(FD_TEST_SOURCE_DIR) + "/data/" + name);
}

// Drops every CR, so that text with either kind of line end can be brought to LF form.
std::string Unix(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c != '\r') out += c;
  }
  return out;
}

// Puts a CR before each LF without looking at what precedes it, so the input must have plain LF
// line ends; text that may hold CR LF goes through Unix first.
std::string ToCrLf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// The value of an XPath expression over FILE, as xmllint prints it.
std::string XPath(const std::string& file, const std::string& expression) {
  std::string out;
  // The run's exit status is only expected, not asserted, so a failing expression marks the test
  // as failed and still returns the output for the comparison that follows.
  int status = fd::test::run({fd::test::find_program("xmllint"), "--xpath", expression, file}, &out);
  EXPECT_EQ(status, 0) << expression << ": " << out;
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

bool WellFormed(const std::string& file) {
  std::string out;
  return fd::test::run({fd::test::find_program("xmllint"), "--noout", file}, &out) == 0;
}

// Everything outside the soapENV:Header element.
std::string OutsideHeader(const std::string& text) {
  size_t begin = text.find("<soapENV:Header>");
  size_t end = text.find("</soapENV:Header>");
  if (begin == std::string::npos || end == std::string::npos) return text;
  // The second piece starts at the closing tag, so that tag is part of the result. A text without
  // both tags comes back whole, which turns the caller's comparison into one of the complete
  // files.
  return text.substr(0, begin) + text.substr(end);
}

// Common ground of the tests: a temporary folder, the path of the source copy and the loaded
// document. TearDown releases whatever document_ holds, so a test that releases it early must set
// it back to nullptr.
class DocumentTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (document_) document_->Release();
  }
  // Copies a fixture (optionally with CR LF line ends) into the temp folder and loads it.
  TLHeaderInfo* Load(const std::string& name, bool crlf = false) {
    std::string text = Fixture(name);
    // The fixture must have LF line ends for this to give clean CR LF pairs.
    if (crlf) text = ToCrLf(text);
    source_ = dir_.file(name);
    fd::test::write_text(source_, text);
    // The old pointer is overwritten without a release, so a test that loads twice has to release
    // the first document itself. A failed load leaves nullptr here, and Load then returns nullptr
    // for the caller's ASSERT_NE to catch.
    document_ = nullptr;
    EXPECT_EQ(TLDirectionsDocument::CreateInstance(source_.c_str(), &document_), TLU::TLR_OK);
    return document_ ? document_->GetHeaderInfo() : nullptr;
  }
  // Writes the document (header rewritten) and returns the written file's path.
  std::string Written(const std::string& name = "out.xml") {
    std::string path = dir_.file(name);
    EXPECT_EQ(document_->Write(path.c_str()), TLU::TLR_OK);
    return path;
  }

  fd::test::TempDir dir_{"tludoc"};
  std::string source_;
  TLDirectionsDocument* document_ = nullptr;
};

TEST_F(DocumentTest, ReadsEveryHeaderField) {
  // The capture has to exist before Load, so that the records made while the header is read end up
  // in it.
  LogCapture log;  // all levels, values read included
  TLHeaderInfo* h = Load("full_header.xml");
  ASSERT_NE(h, nullptr);
  EXPECT_STREQ(h->GetVersion(), "3.0.3");
  EXPECT_EQ(h->GetProfile(), 2);
  EXPECT_STREQ(h->GetName(), "Scan to folder");
  EXPECT_STREQ(h->GetDescription(), "Weekly & daily scans");
  EXPECT_STREQ(h->GetCopyright(), "(c) Example Office");
  EXPECT_STREQ(h->GetAuthor(), "Tanaka");
  EXPECT_STREQ(h->GetCreatedBy(), "Admin Station");
  EXPECT_EQ(h->GetIdentifier(), 12);
  // Both times name the same instant through different zone offsets.
  EXPECT_EQ(h->GetCreationDateTime(), 1185239472L);
  EXPECT_EQ(h->GetModificationDateTime(), 1185239472L);
  // An assertion rather than an expectation, so the test stops before it asks for an item that is
  // not there.
  ASSERT_EQ(h->GetTargetInterpreterCount(), 2);
  EXPECT_STREQ(h->GetTargetInterpreter(1), "1.3.6.1.4.1.99999.2.1.2");
  ASSERT_EQ(h->GetExecutionHintCount(), 2);
  EXPECT_STREQ(h->GetExecutionHint(0), "Acquire/Scanner/BW");
  ASSERT_EQ(h->GetKeywordCount(), 4);
  // 0 stands for "System" and 1 for "Human"; -1 is a keyword whose scope is absent or was not
  // recognised.
  const int scopes[] = {0, 1, -1, -1};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(h->GetKeywordScope(i), scopes[i]) << i;
  EXPECT_STREQ(h->GetHumanKeyword(), "weekly");
  EXPECT_STREQ(document_->ToString(), "ja");
  EXPECT_TRUE(log.has(", Result, Get [jt:Name=Scan to folder], "
                      "TLDirectionsDocumentReader::SetHeaderNodeStringValue(), "));
  EXPECT_FALSE(log.has("No node [")) << "every header element of the fixture is there";
}

TEST_F(DocumentTest, RewriteChangesOnlyTheHeader) {
  // The same edits run over both line-end forms, because the header is replaced as a block and has
  // to take on the form of the one it replaces.
  for (bool crlf : {false, true}) {
    SCOPED_TRACE(crlf ? "CR LF" : "LF");
    TLHeaderInfo* h = Load("full_header.xml", crlf);
    ASSERT_NE(h, nullptr);
    // The characters need escaping in XML. WellFormed shows that they were escaped in the file,
    // and the XPath result shows that they read back as given.
    h->SetName("Renamed <&>");
    h->SetModificationDateTime(1169601072L);
    // One interpreter goes and one comes, so the count stays at 2 and the new one must stand
    // second, after the one that was kept.
    h->RemoveTargetInterpreter("1.3.6.1.4.1.99999.2.1.1");
    h->AddTargetInterpreter("1.3.6.1.4.1.99999.2.1.9");
    std::string out = Written();
    ASSERT_TRUE(WellFormed(out));
    const std::string before = fd::test::read_text(source_);
    const std::string after = fd::test::read_text(out);
    // Compares all text before the header's start tag and from its end tag on, which covers
    // quoting, comments and line ends of the body.
    EXPECT_EQ(OutsideHeader(after), OutsideHeader(before));
    EXPECT_EQ(XPath(out, "string(//*[local-name()='JobTemplate']/*[local-name()='Name'])"),
              "Renamed <&>");
    // 1169601072 is 01:11:12 UTC on 2007-01-24. The +00:00 offset holds because the tests run with
    // UTC as local time.
    EXPECT_EQ(XPath(out, "string(//*[local-name()='ModificationDateTime'])"),
              "2007-01-24T01:11:12+00:00");
    EXPECT_EQ(XPath(out, "string(//*[local-name()='Description'])"), "Weekly & daily scans");
    EXPECT_EQ(XPath(out, "count(//*[local-name()='MachineOID'])"), "2");
    EXPECT_EQ(XPath(out, "string(//*[local-name()='MachineOID'][2])"), "1.3.6.1.4.1.99999.2.1.9");
    // The list keeps its place before the execution hints; a human keyword
    // raises the format version.
    EXPECT_EQ(XPath(out, "local-name(//*[local-name()='TargetInterpreters']/following-sibling::*[1])"),
              "ExecutionHints");
    // The loaded 3.0.3 is below 3.0.4 and the keyword "weekly" has the human scope, so the version
    // goes up although no keyword was edited.
    EXPECT_EQ(XPath(out, "string(//*[local-name()='JobTemplate']/@*[local-name()='version'])"), "3.0.4");
    // Unchanged header lines stay as they were, line ends included.
    EXPECT_NE(after.find(crlf ? "\t\t\t<jt:Author>Tanaka</jt:Author>\r\n"
                              : "\t\t\t<jt:Author>Tanaka</jt:Author>\n"),
              std::string::npos);
    // Unix followed by ToCrLf yields the pure CR LF form of the output. The output equals it only
    // when each of its line breaks is CR LF, which must be so in the first form and not in the
    // second.
    EXPECT_EQ(after == ToCrLf(Unix(after)), crlf) << "line ends";
    // Load overwrites document_ in the next round, so the release belongs inside the loop; the
    // nullptr keeps TearDown from releasing a second time.
    document_->Release();
    document_ = nullptr;
  }
}

// Times after 2038-01-19 need more than 32 bits: read, set, written and
// read back unchanged.
TEST_F(DocumentTest, TimesAfter2038SurviveReadAndWrite) {
  // The largest signed 32-bit value is 2147483647, so this time does not fit into one. The leap
  // day also checks the calendar arithmetic: 12:00 at +09:00 is 03:00 UTC on the same day.
  const long k2040 = 2214097200L;  // 2040-02-29T03:00:00Z
  std::string text = Fixture("full_header.xml");
  const std::string old = "2007-07-24T10:11:12+09:00";
  // Guards the replace below, which would throw if the text were not found.
  ASSERT_NE(text.find(old), std::string::npos);
  text.replace(text.find(old), old.size(), "2040-02-29T12:00:00+09:00");
  source_ = dir_.file("late.xml");
  fd::test::write_text(source_, text);
  ASSERT_EQ(TLDirectionsDocument::CreateInstance(source_.c_str(), &document_), TLU::TLR_OK);
  TLHeaderInfo* h = document_->GetHeaderInfo();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->GetCreationDateTime(), k2040);
  // One second more than the creation time, so the two fields cannot be mistaken for each other
  // after the round trip.
  h->SetModificationDateTime(k2040 + 1);
  std::string out = Written();
  // An unchanged element keeps its text; a set one is written in the local zone (UTC here).
  EXPECT_EQ(XPath(out, "string(//*[local-name()='CreationDateTime'])"), "2040-02-29T12:00:00+09:00");
  EXPECT_EQ(XPath(out, "string(//*[local-name()='ModificationDateTime'])"),
            "2040-02-29T03:00:01+00:00");
  document_->Release();
  document_ = nullptr;
  // Loads the written file again, so one time is read back from its original text and the other
  // from text the library produced.
  ASSERT_EQ(TLDirectionsDocument::CreateInstance(out.c_str(), &document_), TLU::TLR_OK);
  EXPECT_EQ(document_->GetHeaderInfo()->GetCreationDateTime(), k2040);
  EXPECT_EQ(document_->GetHeaderInfo()->GetModificationDateTime(), k2040 + 1);
}

TEST_F(DocumentTest, UnchangedHeaderWritesTheDocumentBackUnchanged) {
  TLHeaderInfo* h = Load("sparse_header.xml", true);
  ASSERT_NE(h, nullptr);
  // No setter was called and the file has CR LF line ends, so even a header that was merely
  // serialised again would show up as a difference.
  EXPECT_EQ(fd::test::read_text(Written()), fd::test::read_text(source_));
}

TEST_F(DocumentTest, DocumentInAnotherEncodingKeepsItsBytesOutsideTheHeader) {
  // The bytes E9 and E0 are accented letters in ISO-8859-1 but not valid UTF-8 where they stand.
  // The body also holds an element written with separate start and end tags, a form that
  // serialising again could shorten.
  const std::string latin1 =
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
      "<soapENV:Envelope xmlns:soapENV=\"urn:envelope\" xmlns:jt=\"urn:x/2003/12/vxm/jobTemplate\">\r\n"
      "\t<soapENV:Header>\r\n\t\t<jt:JobTemplate>\r\n\t\t\t<jt:Name>Caf\xe9</jt:Name>\r\n"
      "\t\t</jt:JobTemplate>\r\n\t</soapENV:Header>\r\n"
      "\t<soapENV:Body><jt:Value></jt:Value><jt:Note>\xe0 la carte</jt:Note></soapENV:Body>\r\n"
      "</soapENV:Envelope>\r\n";
  source_ = dir_.file("latin1.xml");
  fd::test::write_text(source_, latin1);
  ASSERT_EQ(TLDirectionsDocument::CreateInstance(source_.c_str(), &document_), TLU::TLR_OK);
  TLHeaderInfo* h = document_->GetHeaderInfo();
  EXPECT_STREQ(h->GetName(), "Caf\xc3\xa9");  // header texts are UTF-8
  // Setters take UTF-8 like the getters return it; C3 A9 and C3 A0 must arrive in the file as the
  // single bytes E9 and E0.
  h->SetDescription("D\xc3\xa9j\xc3\xa0");
  std::string out = Written();
  EXPECT_EQ(OutsideHeader(fd::test::read_text(out)), OutsideHeader(latin1));
  EXPECT_NE(fd::test::read_text(out).find("<jt:Description>D\xe9j\xe0</jt:Description>\r\n"),
            std::string::npos);
  std::string buff = document_->GetBuff();
  // Unlike the written file, the buffer is UTF-8 and says so in its declaration. Searching
  // backwards from position 0 can match at the start alone, so this is a starts-with test.
  EXPECT_EQ(buff.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<soapENV:Envelope", 0), 0u);
  EXPECT_NE(buff.find("<jt:Note>\xc3\xa0 la carte</jt:Note>"), std::string::npos);
}

TEST_F(DocumentTest, NewElementsGoWhereTheElementOrderPutsThem) {
  TLHeaderInfo* h = Load("sparse_header.xml");
  ASSERT_NE(h, nullptr);
  h->SetDescription("new description");  // between Name and Author
  // The modification time would come between these two, but it is absent and was not set, so
  // TargetInterpreters follows directly.
  h->SetCreationDateTime(1185239472L);   // before TargetInterpreters
  h->AddKeyword("appended", 0);          // last in the order: appended
  std::string out = Written();
  ASSERT_TRUE(WellFormed(out));
  EXPECT_EQ(XPath(out, "local-name(//*[local-name()='Description']/following-sibling::*[1])"),
            "Author");
  EXPECT_EQ(XPath(out, "local-name(//*[local-name()='CreationDateTime']/following-sibling::*[1])"),
            "TargetInterpreters");
  EXPECT_EQ(XPath(out, "local-name(//*[local-name()='JobTemplate']/*[last()])"), "Keywords");
  EXPECT_EQ(XPath(out, "string(//*[local-name()='Keyword']/@*[local-name()='scope'])"), "System");
  // New elements are in the document's job-template namespace, without a
  // declaration of their own.
  EXPECT_EQ(XPath(out, "namespace-uri(//*[local-name()='Description'])"),
            "http://www.welby.example/2003/12/vxm/jobTemplate");
  // Looks at the raw text, since a redundant namespace declaration would not alter any of the
  // XPath results.
  EXPECT_EQ(fd::test::read_text(out).find("<jt:Description xmlns"), std::string::npos);
  // The version stays: no human keyword.
  EXPECT_EQ(XPath(out, "string(//*[local-name()='JobTemplate']/@*[local-name()='version'])"), "3.0");
}

// The text of the first ELEMENT of TEXT, its tags included; empty when none.
std::string ElementText(const std::string& text, const std::string& element) {
  const size_t begin = text.find("<" + element);
  const size_t end = text.find("</" + element + ">");
  if (begin == std::string::npos || end == std::string::npos) return std::string();
  // The 3 counts the characters "</" and ">" around the name in the end tag, so the cut includes
  // it. The start tag is searched without its '>' and may therefore carry attributes.
  return text.substr(begin, end + element.size() + 3 - begin);
}

// Emptied hints and keywords leave the document; emptied target
// interpreters leave the file's list as it was.
TEST_F(DocumentTest, EmptiedListsLeaveTheDocumentButTheTargetInterpreters) {
  // Taken from the fixture before anything is loaded and compared byte for byte at the end. This
  // works because the fixture is loaded here with its own line ends.
  const std::string kept = ElementText(Fixture("full_header.xml"), "jt:TargetInterpreters");
  ASSERT_NE(kept.find("<jt:MachineOID>"), std::string::npos);
  TLHeaderInfo* h = Load("full_header.xml");
  ASSERT_NE(h, nullptr);
  h->RemoveAllTargetInterpreters();
  h->RemoveAllExecutionHints();
  h->RemoveAllKeywords();
  std::string out = Written();
  ASSERT_TRUE(WellFormed(out));
  for (const char* list : {"ExecutionHints", "Keywords"}) {
    EXPECT_EQ(XPath(out, std::string("count(//*[local-name()='") + list + "'])"), "0") << list;
  }
  EXPECT_EQ(XPath(out, "count(//*[local-name()='TargetInterpreters'])"), "1");
  EXPECT_EQ(ElementText(fd::test::read_text(out), "jt:TargetInterpreters"), kept);
  // Keywords gone: no human keyword, so the version is left alone.
  EXPECT_EQ(XPath(out, "string(//*[local-name()='JobTemplate']/@*[local-name()='version'])"), "3.0.3");
}

TEST_F(DocumentTest, KeywordsAreRewrittenWithTheirScopes) {
  TLHeaderInfo* h = Load("full_header.xml");
  ASSERT_NE(h, nullptr);
  h->SetHumanKeyword("monthly");
  std::string out = Written();
  // The human keyword is replaced and not added, so there are still four.
  EXPECT_EQ(XPath(out, "count(//*[local-name()='Keyword'])"), "4");
  EXPECT_EQ(XPath(out, "string(//*[local-name()='Keyword'][@*[local-name()='scope']='Human'])"),
            "monthly");
  // The lower-case "system" scope was not understood and is not written back.
  EXPECT_EQ(XPath(out, "count(//*[local-name()='Keyword'][.='lower']/@*)"), "0");
}

TEST_F(DocumentTest, FormatVersionIsRaisedOnlyBelow304WithAHumanKeyword) {
  struct Case {
    const char* version;
    bool human;
    const char* expected;
  };
  // Version parts are compared over the positions both texts have: 3.0 counts as equal to 3.0.4
  // and is not raised, 3.1 is higher, and 3.0.3 is lower. The last case shows that a low version
  // alone is not enough.
  const Case cases[] = {
      {"3.0.3", true, "3.0.4"}, {"3.0", true, "3.0"}, {"3.1", true, "3.1"}, {"3.0.3", false, "3.0.3"}};
  for (const Case& c : cases) {
    std::string text = Fixture("sparse_header.xml");
    // 16 is the length of the attribute text jt:version="3.0", quotes included.
    text.replace(text.find("jt:version=\"3.0\""), 16, std::string("jt:version=\"") + c.version + "\"");
    TLDirectionsDocument* doc = nullptr;
    ASSERT_EQ(TLDirectionsDocument::CreateInstanceEx(text.c_str(), &doc), TLU::TLR_OK);
    if (c.human) doc->GetHeaderInfo()->SetHumanKeyword("k");
    std::string buff = doc->GetBuff();
    EXPECT_NE(buff.find(std::string("jt:version=\"") + c.expected + "\""), std::string::npos)
        << c.version << (c.human ? " with" : " without") << " a human keyword";
    doc->Release();
  }
}

TEST_F(DocumentTest, NestedHeaderIsReadButNotWritten) {
  TLHeaderInfo* h = Load("nested_header.xml");
  ASSERT_NE(h, nullptr);
  EXPECT_STREQ(h->GetName(), "Deep");
  h->SetName("Changed");
  // The setter is accepted, but the new name must not reach the file, which has to equal the
  // source byte for byte.
  EXPECT_EQ(fd::test::read_text(Written()), fd::test::read_text(source_));
}

TEST_F(DocumentTest, GetBuffGivesOneUtf8DeclarationAndEndsAtTheLastTag) {
  std::string text = ToCrLf(Fixture("full_header.xml"));
  ASSERT_EQ(TLDirectionsDocument::CreateInstanceEx(text.c_str(), &document_), TLU::TLR_OK);
  std::string buff = document_->GetBuff();
  const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  EXPECT_EQ(buff.rfind(declaration, 0), 0u);
  // Starting at position 1 skips the declaration at the front, so a second one left over from the
  // loaded text would be found.
  EXPECT_EQ(buff.find("<?xml", 1), std::string::npos);
  EXPECT_TRUE(buff.ends_with("</soapENV:Envelope>"));
  // The rest is the loaded text, with the header's format version raised
  // (the header has a human keyword).
  std::string expected = text.substr(text.find('>') + 1, text.rfind('>') - text.find('>'));
  expected.replace(expected.find("jt:version=\"3.0.3\""), 18, "jt:version=\"3.0.4\"");
  EXPECT_EQ(buff.substr(declaration.size()), expected);
}

TEST_F(DocumentTest, ExportBlanksEveryPasswordAndKeepsTheLoadedDocument) {
  ASSERT_NE(Load("full_header.xml"), nullptr);
  const std::string secrets[] = {"Q0uXGQUTJ3EYNsXN", "PlainSecret1", "CdataSecret2", "CdataPasscode3"};
  std::string blank = dir_.file("blank.xml");
  // The overload with a second argument is the export: nullptr empties the password elements, a
  // text is written in their place.
  ASSERT_EQ(document_->Write(blank.c_str(), nullptr), TLU::TLR_OK);
  ASSERT_TRUE(WellFormed(blank));
  EXPECT_EQ(XPath(blank, "count(//*[local-name()='Password' or local-name()='Passcode'][string-length(.)>0])"), "0");
  // The elements themselves must remain. Together with the count of 0 above, this shows that they
  // were emptied and not removed.
  EXPECT_EQ(XPath(blank, "count(//*[local-name()='Password' or local-name()='Passcode'])"), "5");
  std::string exported = fd::test::read_text(blank);
  for (const std::string& secret : secrets) EXPECT_EQ(exported.find(secret), std::string::npos) << secret;

  std::string coded = dir_.file("coded.xml");
  ASSERT_EQ(document_->Write(coded.c_str(), "NewCode"), TLU::TLR_OK);
  // Four of the five elements take the new code, so an export with a code does not fill every
  // password element.
  EXPECT_EQ(XPath(coded, "count(//*[local-name()='Password' or local-name()='Passcode'][.='NewCode'])"), "4");

  // The loaded document still holds its passwords.
  std::string buff = document_->GetBuff();
  for (const std::string& secret : secrets) EXPECT_NE(buff.find(secret), std::string::npos) << secret;

  // 64 characters is the longest code accepted; the next call shows that 65 is refused.
  EXPECT_EQ(document_->Write(coded.c_str(), std::string(64, 'p').c_str()), TLU::TLR_OK);
  EXPECT_EQ(document_->Write(coded.c_str(), std::string(65, 'p').c_str()), TLU::TLR_INVALID_ARG);
  EXPECT_EQ(document_->Write(nullptr, "x"), TLU::TLR_INVALID_ARG);
}

TEST_F(DocumentTest, LoadFailuresLeaveNoDocument) {
  // The inner element is never closed, so the parser rejects this one, while the next file parses
  // and merely lacks a job template.
  fd::test::write_text(dir_.file("broken.xml"), "<?xml version=\"1.0\"?><a><b></a>");
  fd::test::write_text(dir_.file("plain.xml"), "<?xml version=\"1.0\"?><a><b/></a>");
  const std::string full = Fixture("full_header.xml");
  // Cuts off the declaration, which a document passed as text must have.
  const std::string bare = full.substr(full.find("<soapENV:Envelope"));
  struct Case {
    const char* label;
    bool file;
    std::string argument;
    TLU::TLResult expected;
  };
  const Case cases[] = {
      {"missing file", true, dir_.file("missing.xml"), TLU::TLR_LOAD_FAILED},
      {"not well-formed", true, dir_.file("broken.xml"), TLU::TLR_LOAD_FAILED},
      {"no jt:JobTemplate", true, dir_.file("plain.xml"), TLU::TLR_NO_HEADER},
      {"text without declaration", false, bare, TLU::TLR_LOAD_FAILED},
  };
  for (const Case& c : cases) {
    // A marker that no call would return. With nullptr here, a failed call that stored nullptr
    // could not be told from one that left the argument alone.
    TLDirectionsDocument* doc = reinterpret_cast<TLDirectionsDocument*>(0x1);
    TLU::TLResult result = c.file ? TLDirectionsDocument::CreateInstance(c.argument.c_str(), &doc)
                                  : TLDirectionsDocument::CreateInstanceEx(c.argument.c_str(), &doc);
    EXPECT_EQ(result, c.expected) << c.label;
    EXPECT_EQ(doc, reinterpret_cast<TLDirectionsDocument*>(0x1)) << c.label;
  }
  // The document object is empty now.
  TLDirectionsDocument* doc = nullptr;
  ASSERT_EQ(TLDirectionsDocument::CreateInstanceEx(full.c_str(), &doc), TLU::TLR_OK);
  // The calls below still go through doc after its release: the object stays callable, and each
  // operation has to report that no document is loaded.
  doc->Release();
  EXPECT_EQ(doc->Write(dir_.file("x.xml").c_str()), TLU::TLR_NO_DOCUMENT);
  EXPECT_EQ(doc->Write(dir_.file("x.xml").c_str(), nullptr), TLU::TLR_NO_DOCUMENT);
  EXPECT_EQ(doc->GetBuff(), nullptr);
  EXPECT_EQ(doc->ToString(), nullptr);
}

TEST_F(DocumentTest, NullArgumentsResetTheHeaderOnly) {
  TLHeaderInfo* h = Load("full_header.xml");
  ASSERT_NE(h, nullptr);
  TLDirectionsDocument* untouched = nullptr;
  // The call fails and leaves its output argument alone, yet it clears the header fields. The
  // pointer h from the earlier load sees this because the header object is shared.
  EXPECT_EQ(TLDirectionsDocument::CreateInstance(nullptr, &untouched), TLU::TLR_INVALID_ARG);
  EXPECT_EQ(TLDirectionsDocument::CreateInstanceEx(nullptr, &untouched), TLU::TLR_INVALID_ARG);
  EXPECT_EQ(untouched, nullptr);
  EXPECT_STREQ(h->GetName(), "");
  EXPECT_EQ(h->GetProfile(), -1);
  // The document itself is still loaded.
  EXPECT_STREQ(document_->ToString(), "ja");
}

TEST_F(DocumentTest, FilesThatCannotBeReadOrWrittenAreReported) {
  ASSERT_NE(Load("sparse_header.xml"), nullptr);
  // A folder that does not exist counts as a failed save, while a folder that refuses the file
  // counts as denied access.
  EXPECT_EQ(document_->Write(dir_.file("no/such/folder/out.xml").c_str()), TLU::TLR_SAVE_FAILED);
  // /sys refuses new files even to root.
  EXPECT_EQ(document_->Write("/sys/tlutil-out.xml"), TLU::TLR_ACCESS_DENIED);
  EXPECT_EQ(document_->Write("/sys/tlutil-out.xml", nullptr), TLU::TLR_ACCESS_DENIED);
  // A folder cannot be read as a document.
  TLDirectionsDocument* doc = nullptr;
  // On Linux a folder can be opened for reading and only the read itself fails, so the result
  // differs from that of a missing file, which is a failed load.
  EXPECT_EQ(TLDirectionsDocument::CreateInstance(dir_.path().c_str(), &doc), TLU::TLR_ACCESS_DENIED);
  EXPECT_EQ(doc, nullptr);
}

TEST_F(DocumentTest, EveryHolderSeesTheLatestDocument) {
  TLDirectionsDocument* a = nullptr;
  TLDirectionsDocument* b = nullptr;
  std::string first = Fixture("full_header.xml");
  std::string second = Fixture("sparse_header.xml");
  ASSERT_EQ(TLDirectionsDocument::CreateInstanceEx(first.c_str(), &a), TLU::TLR_OK);
  ASSERT_EQ(TLDirectionsDocument::CreateInstanceEx(second.c_str(), &b), TLU::TLR_OK);
  // Both calls hand out the same object, and the second load replaced its content, so the older
  // pointer now shows the sparse header.
  EXPECT_EQ(a, b);
  EXPECT_STREQ(a->GetHeaderInfo()->GetName(), "Sparse");
  a->Release();
}

TEST_F(DocumentTest, ThreadsHoldingTheLockEachSeeTheirOwnDocument) {
  const std::string base = Fixture("sparse_header.xml");
  std::vector<std::thread> threads;
  // One slot per thread, so no two threads write the same element. The slots are read only after
  // the joins.
  std::vector<int> mismatches(4, 0);
  for (int t = 0; t < 4; ++t) {
    // The index is captured by value because the loop changes it while the threads run; the other
    // variables outlive the joins.
    threads.emplace_back([&, t] {
      const std::string name = "T" + std::to_string(t);
      std::string text = base;
      text.replace(text.find("Sparse"), 6, name);
      for (int i = 0; i < 50; ++i) {
        // Held from the load to the release, since a load in another thread would replace the
        // shared document in between. The mutex is recursive, so the library can lock it again
        // inside these calls. It is dropped at the end of each round, also on continue, which lets
        // the threads alternate.
        TLU::TLDocumentLock lock;
        TLDirectionsDocument* doc = nullptr;
        if (TLDirectionsDocument::CreateInstanceEx(text.c_str(), &doc) != TLU::TLR_OK) {
          ++mismatches[t];
          continue;
        }
        doc->GetHeaderInfo()->SetDescription(name.c_str());
        const char* buff = doc->GetBuff();
        // The null test comes before the buffer is turned into a string, which must not be built
        // from a null pointer. Name and description both carry the thread's own text, so content
        // from another thread counts as a mismatch.
        if (name != doc->GetHeaderInfo()->GetName() || !buff ||
            std::string(buff).find("<jt:Description>" + name + "<") == std::string::npos) {
          ++mismatches[t];
        }
        doc->Release();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < 4; ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

}  // namespace

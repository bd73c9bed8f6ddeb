// The XML document wrapper and the job-template checks: fixture templates for
// every check result, the keyword rewrite, device-type OIDs, the contents list
// (compared with what xmllint selects) and single values.
#include <rvcommon/jt_xml.h>
#include <rvcommon/qvstd_xml.h>

#include <fd/product.h>
#include <fd/testsupport.h>
#include <fd/xml/error.h>

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace {

// The static is built on the first call and then shared, so the fixture templates and the tests'
// namespaceURI() comparisons use the same string.
const std::string& ns() {
  static const std::string uri = fd::product::maker_namespace("/2003/12/vxm/jobTemplate");
  return uri;
}

// The destination snippets are complete elements, so a test can join them in any order; that order
// becomes document order, which the SMB and mail lookups depend on.
const char kSmb[] = "<jt:FileTransfer><jt:Repository>smb://host/share</jt:Repository></jt:FileTransfer>";
const char kFtp[] = "<jt:FileTransfer><jt:Repository>ftp://host/dir</jt:Repository></jt:FileTransfer>";
const char kMail[] = "<jt:Smtp><jt:Address>a@example.com</jt:Address></jt:Smtp>";
// This is the keyword that the rewrite has to keep. The jt:scope attribute sets it apart from the
// plain jt:Keyword elements, which are dropped.
const char kScoped[] = "<jt:Keyword jt:scope='public'>kept</jt:Keyword>";
const char kNone[] = "-";  // leave the element out

// A job template with the given parts.
struct Template {
  // The leading blank belongs to the value: xml() appends it straight after the quote that closes
  // the namespace declaration.
  std::string profile = " jt:profile='1'";
  std::string destinations = kSmb;
  std::string notification;  // inside jt:DocumentProcess, outside jt:Distribute
  std::string inputs = "";   // children of jt:OperatorInputs, or kNone
  // One scoped and one plain keyword let an unchanged Template pass jt_validate and still give the
  // rewrite something to remove.
  std::string keywords = std::string(kScoped) + "<jt:Keyword>old</jt:Keyword>";
  // When false, xml() drops the whole jt:DocumentProcess, and destinations, notification and
  // inputs have no effect.
  bool process = true;

  // Joins the parts without escaping, so each part must be well-formed XML by itself and use the
  // jt prefix. Only keywords and inputs are compared with kNone; in destinations the "-" would end
  // up as plain text.
  std::string xml() const {
    std::string text = "<?xml version='1.0' encoding='utf-8'?>\n<jt:JobTemplate xmlns:jt='" + ns() + "'" + profile + ">";
    // The jt:Comment between the two OIDs checks that reading OIDs passes over other children, and
    // that an update clears them as well.
    text += "<jt:Header><jt:TargetInterpreters><jt:MachineOID>1.3.6.1.4.1.9.1</jt:MachineOID>"
            "<jt:Comment/><jt:MachineOID>1.3.6.1.4.1.9.2</jt:MachineOID></jt:TargetInterpreters>";
    if (keywords != kNone) text += "<jt:Keywords>" + keywords + "</jt:Keywords>";
    text += "</jt:Header>";
    if (process) {
      // The notification is written ahead of jt:Distribute, so a jt:Smtp inside it comes before
      // the destination's own jt:Smtp in document order.
      text += "<jt:DocumentProcess><jt:Acquire><jt:Scanner/></jt:Acquire>" + notification +
              "<jt:Distribute><jt:Destinations>" + destinations +
              "</jt:Destinations><jt:Subject>s</jt:Subject><jt:Comment>c</jt:Comment></jt:Distribute>";
      if (inputs != kNone) text += "<jt:OperatorInputs>" + inputs + "</jt:OperatorInputs>";
      text += "</jt:DocumentProcess>";
    }
    return text + "</jt:JobTemplate>";
  }
};

// A checker loaded from a file holding TEXT.
struct Loaded {
  // Declared before checker, so the directory exists when the constructor body writes the file and
  // outlives the checker. Tests also use it to load t.xml again or to hand the file to xmllint.
  fd::test::TempDir dir{"jtxml"};
  jt_xml checker;
  // A constructor cannot use ASSERT_TRUE, which returns from the function, so a failed load is
  // recorded and the test goes on with an invalid document.
  explicit Loaded(const std::string& text) {
    fd::test::write_text(dir.file("t.xml"), text);
    EXPECT_TRUE(checker.load(dir.file("t.xml").c_str()));
  }
  // Returns a copy, so text taken before a check stays as it was whatever the checker later does
  // with its own buffer. The document must be valid: get_xml_str gives null otherwise, and a
  // std::string cannot be built from null.
  std::string serialised() { return checker.get_xml_str(); }
};

}  // namespace

// ------------------------------------------------------------------ wrapper

TEST(QvstdXml, LoadFailuresAndRecovery) {
  fd::test::TempDir dir("jtxml");
  fd::test::write_text(dir.file("good.xml"), "<a><b/></a>");
  // The b element is never closed, so this file exists but cannot be parsed, whereas missing.xml
  // cannot be opened at all.
  fd::test::write_text(dir.file("bad.xml"), "<a><b></a>");
  qvstd::xml doc;
  EXPECT_TRUE(doc.is_valid());
  ASSERT_TRUE(doc.load(dir.file("good.xml").c_str()));
  EXPECT_FALSE(doc.load(nullptr));
  EXPECT_TRUE(doc.is_valid());  // a null path keeps the document
  // Both kinds of failure must leave the same invalid state, in which parsing from text, saving,
  // serialising and cloning are all refused.
  for (const char* name : {"missing.xml", "bad.xml"}) {
    EXPECT_FALSE(doc.load(dir.file(name).c_str())) << name;
    EXPECT_FALSE(doc.is_valid()) << name;
    // Even well-formed text is refused here. Only a successful load from a file, as at the end of
    // this loop, makes the document usable again.
    EXPECT_FALSE(doc.load_xml("<a/>"));
    EXPECT_FALSE(doc.save(dir.file("x.xml").c_str()));
    EXPECT_EQ(doc.get_xml_str(), nullptr);
    EXPECT_EQ(doc.clone(), nullptr);
    ASSERT_TRUE(doc.load(dir.file("good.xml").c_str()));
  }
  // Unlike a failed load, a failed load_xml does not lock the document: the next call with
  // well-formed text succeeds.
  EXPECT_FALSE(doc.load_xml("<a>"));
  EXPECT_TRUE(doc.load_xml("<c/>"));
}

TEST(QvstdXml, SaveToWhereItWasLoadedFrom) {
  fd::test::TempDir dir("jtxml");
  fd::test::write_text(dir.file("doc.xml"), "<a><b/></a>");
  qvstd::xml doc;
  ASSERT_TRUE(doc.load(dir.file("doc.xml").c_str()));
  IXMLDOMNode b, c;
  ASSERT_TRUE(doc.find_node_from_root("b", b, true));
  // The new element goes under b, the last argument, and is handed back in c. A null parent or a
  // null namespace makes the call fail, as the next two lines check.
  ASSERT_TRUE(doc.create_node("urn:x", "p:c", c, b));
  EXPECT_FALSE(doc.create_node("urn:x", "p:c", c, IXMLDOMNode()));
  EXPECT_FALSE(doc.create_node(nullptr, "p:c", c, b));
  ASSERT_TRUE(doc.save(""));
  // Reading doc.xml back shows that the save went to the file the document was loaded from, with
  // the prefix declared on the new element.
  EXPECT_NE(fd::test::read_text(dir.file("doc.xml")).find("<p:c xmlns:p=\"urn:x\"/>"), std::string::npos);

  qvstd::xml fresh;  // never loaded: no location to save to
  EXPECT_FALSE(fresh.save(nullptr));
  EXPECT_FALSE(doc.save(dir.file("no/such/dir.xml").c_str()));
}

TEST(QvstdXml, CloneIsIndependent) {
  qvstd::xml doc;
  ASSERT_TRUE(doc.load_xml("<a><b/></a>"));
  // The caller owns the clone, so the unique_ptr has to delete it.
  std::unique_ptr<qvstd::xml> copy(doc.clone());
  ASSERT_NE(copy, nullptr);
  IXMLDOMNode b, made;
  ASSERT_TRUE(copy->find_node_from_root("b", b, true));
  ASSERT_TRUE(copy->create_node("urn:x", "c", made, b));
  // The element was added to the copy only. Finding it here would mean that both documents share
  // one tree.
  EXPECT_EQ(std::string(doc.get_xml_str()).find("<c"), std::string::npos);
  EXPECT_NE(std::string(copy->get_xml_str()).find("<c"), std::string::npos);
}

// Raises the process-wide buffer size; the one test that depends on it.
TEST(QvstdXml, SerialisedTextGrowsTheBuffer) {
  qvstd::xml big;
  // Constructed before the size grows, so that its buffer still has the old size when the long
  // text is serialised at the end of the test.
  qvstd::xml other;
  std::string body = "<a>" + std::string(20000, 'x') + "</a>";
  ASSERT_TRUE(big.load_xml(body.c_str()));
  const char* text = big.get_xml_str();
  ASSERT_NE(text, nullptr);
  // A second call, copied at once, gives the reference text. It is compared with the other
  // document's output after the short text has been through big's buffer.
  std::string expected = big.get_xml_str();  // the layer's own serialisation
  ASSERT_GT(expected.size(), 20000u);
  // Deriving from qvstd::xml gives the test access to XMLSTR_SIZE, which is shared by the process
  // and not held per document.
  struct Peek : qvstd::xml {
    static int size() { return XMLSTR_SIZE; }
  };
  // The extra one is for the terminating null: a text of 20010 characters needs a size of 20011.
  EXPECT_EQ(Peek::size(), static_cast<int>(expected.size()) + 1);
  ASSERT_TRUE(big.load_xml("<s/>"));
  std::string small = big.get_xml_str();
  EXPECT_LT(small.size(), 100u);
  // Looks behind the short text's terminator, where the long run of x characters stood before.
  // Sixteen zero bytes show that old content was cleared. The read stays inside the buffer because
  // the short text is under 100 characters and the buffer had grown past 20000.
  EXPECT_EQ(std::string(big.get_xml_str() + small.size() + 1, 16), std::string(16, '\0'));
  ASSERT_TRUE(other.load_xml(body.c_str()));  // a buffer made before the growth
  EXPECT_EQ(std::string(other.get_xml_str()), expected);
}

TEST(QvstdXml, FindNode) {
  qvstd::xml doc;
  // There are two g elements, one below a and one directly below r, so the result tells whether a
  // search went deep or stayed on the first level.
  EXPECT_TRUE(doc.load_xml("<r><a><g>1</g></a><g>2</g></r>"));
  IXMLDOMNode root, found;
  ASSERT_TRUE(doc.find_node_from_root("r", root, false));
  EXPECT_TRUE(qvstd::xml::find_node(root, "r", found, true));  // the start itself
  EXPECT_EQ(found, root);
  ASSERT_TRUE(qvstd::xml::find_node(root, "g", found, true));
  EXPECT_EQ(found.text(), "1");  // pre-order: the grandchild first
  // Without the deep flag only the direct children are looked at, so the g inside a is passed over
  // and the text is "2".
  ASSERT_TRUE(qvstd::xml::find_node(root, "g", found, false));
  EXPECT_EQ(found.text(), "2");
  // A separate null node is used because found already holds a match. It must still be null after
  // the failed search.
  IXMLDOMNode untouched;
  EXPECT_FALSE(doc.find_node_from_root("nothing", untouched, true));
  EXPECT_TRUE(untouched.isNull());
  EXPECT_FALSE(qvstd::xml::find_node(IXMLDOMNode(), "g", found, true));
  EXPECT_FALSE(qvstd::xml::find_node(root, nullptr, found, true));
  EXPECT_TRUE(qvstd::xml::is_text_value(root));

  qvstd::xml empty;
  EXPECT_FALSE(empty.find_node_from_root("r", found, true));
  qvstd::xml deep_only;
  ASSERT_TRUE(deep_only.load_xml("<r><a><only/></a></r>"));
  // The only element is a grandchild of the root element, out of reach for the shallow search but
  // found by the deep one.
  EXPECT_FALSE(deep_only.find_node_from_root("only", found, false));
  EXPECT_TRUE(deep_only.find_node_from_root("only", found, true));
}

// ------------------------------------------------------------------ checks

TEST(JtXml, ValidateResults) {
  // Starts from the passing default and applies one change, so each row of the table states just
  // what differs from a valid template.
  auto with = [](auto change) {
    Template t;
    change(t);
    return t;
  };
  // Rows with several faults also fix which one is reported: mail, SMB, mail, SMB gives
  // jt_many_file_transfers although the second mail comes before the second SMB element. Two
  // scoped keywords give the same code as a missing jt:Keywords.
  struct Case {
    const char* name;
    Template tmpl;
    csv_error_code code;
    // Read for csv_ok rows only, so the failing rows leave it value-initialised.
    jt_node_type type;
  } cases[] = {
      {"SMB only", Template(), csv_ok, jt_node_smb},
      {"mail only", with([](Template& t) { t.destinations = kMail; }), csv_ok, jt_node_mail},
      {"SMB and mail", with([](Template& t) { t.destinations = std::string(kSmb) + kMail; }), csv_ok, jt_node_smb_mail},
      {"profile 2", with([](Template& t) { t.profile = " jt:profile='2'"; }), csv_ok, jt_node_smb},
      {"profile 3", with([](Template& t) { t.profile = " jt:profile='3'"; }), jt_profile_error, {}},
      {"profile 01", with([](Template& t) { t.profile = " jt:profile='01'"; }), jt_profile_error, {}},
      {"profile '1 '", with([](Template& t) { t.profile = " jt:profile='1 '"; }), jt_profile_error, {}},
      {"no profile", with([](Template& t) { t.profile = ""; }), jt_profile_error, {}},
      {"profile and destinations wrong",
       with([](Template& t) {
         // With the profile and the destinations both wrong, the profile error must win over
         // jt_no_destination.
         t.profile = "";
         t.destinations = "";
       }),
       jt_profile_error, {}},
      {"two SMB", with([](Template& t) { t.destinations = std::string(kSmb) + kSmb; }), jt_many_file_transfers, {}},
      {"two mail", with([](Template& t) { t.destinations = std::string(kMail) + kMail; }), jt_many_mail_destinations, {}},
      {"two of each", with([](Template& t) { t.destinations = std::string(kMail) + kSmb + kMail + kSmb; }),
       jt_many_file_transfers, {}},
      {"FTP only", with([](Template& t) { t.destinations = kFtp; }), jt_no_destination, {}},
      {"notification mail only",
       with([](Template& t) {
         // The one jt:Smtp left then stands in jt:Message, outside jt:Distribute, and must not
         // count as a destination.
         t.destinations = "";
         t.notification = std::string("<jt:Message>") + kMail + "</jt:Message>";
       }),
       jt_no_destination, {}},
      {"upper-case SMB",
       with([](Template& t) { t.destinations = "<jt:FileTransfer><jt:Repository>SMB://h/s</jt:Repository></jt:FileTransfer>"; }),
       jt_no_destination, {}},
      {"blank before smb:",
       with([](Template& t) { t.destinations = "<jt:FileTransfer><jt:Repository> smb://h</jt:Repository></jt:FileTransfer>"; }),
       jt_no_destination, {}},
      {"no DocumentProcess", with([](Template& t) { t.process = false; }), jt_element_missing, {}},
      {"no OperatorInputs", with([](Template& t) { t.inputs = kNone; }), jt_element_missing, {}},
      {"an operator input", with([](Template& t) { t.inputs = "<jt:OperatorInput/>"; }), jt_operator_inputs, {}},
      {"only a comment", with([](Template& t) { t.inputs = "<!-- c -->"; }), jt_operator_inputs, {}},
      {"no Keywords", with([](Template& t) { t.keywords = kNone; }), jt_element_missing, {}},
      {"two scoped keywords", with([](Template& t) { t.keywords = std::string(kScoped) + kScoped; }), jt_element_missing,
       {}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    Loaded t(c.tmpl.xml());
    std::string before = t.serialised();
    EXPECT_EQ(t.checker.jt_validate(), c.code);
    // A passing check rewrites the keywords and so changes the text; the comparison with the
    // earlier text therefore applies to failing rows only.
    if (c.code == csv_ok) {
      EXPECT_EQ(t.checker.get_node_type(), c.type);
    } else {
      EXPECT_EQ(t.serialised(), before);  // a failed check changes nothing
    }
  }
}

TEST(JtXml, DestinationFlags) {
  Template t;
  // Password and operator name are given while folder and document name are left out, so that both
  // values of the no_ flags occur in one record.
  t.destinations =
      "<jt:FileTransfer><jt:Repository>smb://h/s</jt:Repository><jt:Password>p</jt:Password>"
      "<jt:OperatorName>o</jt:OperatorName></jt:FileTransfer>" +
      std::string(kMail);
  Loaded loaded(t.xml());
  ASSERT_EQ(loaded.checker.jt_validate(), csv_ok);
  const node_info& info = loaded.checker.get_node_info();
  EXPECT_TRUE(info.any_destination && info.smb_host && info.smb_share && info.mail_address);
  EXPECT_TRUE(info.no_folder_name && info.no_document_name);
  // Subject and comment count as present because xml() writes both into jt:Distribute.
  EXPECT_FALSE(info.no_password || info.no_operator_name || info.no_subject || info.no_comment);

  Template mail;
  mail.destinations = kMail;
  mail.notification = "<jt:Message><jt:Smtp><jt:Address>n@x</jt:Address></jt:Smtp></jt:Message>";
  Loaded m(mail.xml());
  ASSERT_EQ(m.checker.jt_validate(), csv_ok);
  // The notification's grandparent (jt:DocumentProcess) holds the subject and
  // comment of the destination below it, so no flag is set either way.
  EXPECT_FALSE(m.checker.get_node_info().smb_host);
  EXPECT_TRUE(m.checker.get_node_info().mail_address);
}

TEST(JtXml, SizeLimit) {
  fd::test::TempDir dir("jtxml");
  jt_xml checker;
  // The limit itself is accepted and one byte more is refused. The file holds nothing but blanks,
  // so the size check must work without parsing it.
  for (long long size : {jt_xml::kMaxFileSize, jt_xml::kMaxFileSize + 1}) {
    fd::test::write_text(dir.file("t.xml"), std::string(static_cast<size_t>(size), ' '));
    EXPECT_EQ(checker.jt_size_validate(dir.file("t.xml").c_str()),
              size == jt_xml::kMaxFileSize ? csv_ok : jt_file_too_large);
  }
  EXPECT_EQ(checker.jt_size_validate(dir.file("missing.xml").c_str()), jt_no_file);
}

TEST(JtXml, KeywordRewrite) {
  Template t;
  // The scoped keyword stands between items that must go: the rewrite removes a, the comment and
  // b, keeps "kept" and appends one empty jt:Keyword, which takes four children down to two.
  t.keywords = "<jt:Keyword>a</jt:Keyword>" + std::string(kScoped) + "<!-- c --><jt:Keyword>b</jt:Keyword>";
  Loaded loaded(t.xml());
  jt_xml& checker = loaded.checker;
  // set_keyword writes into the element that the last check appended. With no such element it
  // throws and does not return an error code.
  EXPECT_THROW(checker.set_keyword("early"), fd::xml::ComError);  // no check yet
  // The second pass starts from the first one's result, "kept" plus "hello". The count must stay
  // at two, so the check has to drop its own earlier keyword before adding another.
  for (int run = 0; run < 2; ++run) {
    ASSERT_EQ(checker.jt_validate(), csv_ok);
    IXMLDOMNode keywords;
    ASSERT_TRUE(checker.find_node_from_root("jt:Keywords", keywords, true));
    ASSERT_EQ(keywords.childNodes().length(), 2);
    EXPECT_EQ(keywords.firstChild().text(), "kept");
    IXMLDOMNode added = keywords.lastChild();
    EXPECT_EQ(added.nodeName(), "jt:Keyword");
    EXPECT_EQ(added.namespaceURI(), ns());
    // In the second pass an empty element proves that a new one was made and that the one holding
    // "hello" was not used again.
    EXPECT_FALSE(added.hasChildNodes());
    EXPECT_EQ(added.attributes().length(), 0);
    EXPECT_EQ(checker.set_keyword("hello"), csv_ok);
    EXPECT_EQ(added.text(), "hello");
  }
  // An element is there to write to, so the null text alone causes this error, which comes as a
  // code and not as an exception.
  EXPECT_EQ(checker.set_keyword(nullptr), csv_unknown_error);

  // After the document is released or replaced the old keyword element is
  // not written into.
  checker.release_dom();
  EXPECT_THROW(checker.set_keyword("late"), fd::xml::ComError);
  ASSERT_TRUE(checker.load(loaded.dir.file("t.xml").c_str()));
  // keyword_validate is enough by itself to prepare the element for set_keyword; the full
  // jt_validate is not needed.
  ASSERT_EQ(checker.keyword_validate(), csv_ok);
  // Loading again replaces the document while the checker may still remember the element from the
  // old one. That element must be forgotten, or the text would go into a tree that is no longer
  // serialised.
  ASSERT_TRUE(checker.load(loaded.dir.file("t.xml").c_str()));
  EXPECT_THROW(checker.set_keyword("late"), fd::xml::ComError);
  ASSERT_EQ(checker.keyword_validate(), csv_ok);
  EXPECT_EQ(checker.set_keyword("fresh"), csv_ok);
  // Searching the serialised text shows that the keyword reached the current document and not a
  // detached element.
  EXPECT_NE(std::string(checker.get_xml_str()).find(">fresh</jt:Keyword>"), std::string::npos);
}

TEST(JtXml, DeviceOids) {
  Loaded loaded(Template().xml());
  jt_xml& checker = loaded.checker;
  csv_row_col list;
  // The entry put in first shows that get_device_oid appends: one old entry plus two OIDs gives
  // three.
  list.append_copy("earlier");
  ASSERT_EQ(checker.get_device_oid(list), csv_ok);
  ASSERT_EQ(list.size(), 3);
  EXPECT_STREQ(list[0], "earlier");
  EXPECT_STREQ(list[1], "1.3.6.1.4.1.9.1");
  EXPECT_STREQ(list[2], "1.3.6.1.4.1.9.2");

  std::string before = loaded.serialised();
  // The null must be refused before any child is removed, so the text has to be the same
  // afterwards.
  EXPECT_EQ(checker.update_oid(nullptr), csv_unknown_error);
  EXPECT_EQ(loaded.serialised(), before);
  ASSERT_EQ(checker.update_oid("1.3.6.1.4.1.9.7"), csv_ok);
  IXMLDOMNode targets;
  ASSERT_TRUE(checker.find_node_from_root("jt:TargetInterpreters", targets, true));
  // The update replaces everything in the element: two OIDs and a comment before, one new OID
  // after.
  ASSERT_EQ(targets.childNodes().length(), 1);
  EXPECT_EQ(targets.firstChild().nodeName(), "jt:MachineOID");
  EXPECT_EQ(targets.firstChild().namespaceURI(), ns());
  EXPECT_EQ(targets.firstChild().text(), "1.3.6.1.4.1.9.7");

  while (targets.hasChildNodes()) targets.removeChild(targets.lastChild());
  csv_row_col none;
  // The element still exists but has no children left, and this is reported like a missing
  // element.
  EXPECT_EQ(checker.get_device_oid(none), jt_element_missing);
  Loaded bare("<jt:JobTemplate xmlns:jt='" + ns() + "'/>");
  EXPECT_EQ(bare.checker.get_device_oid(none), jt_element_missing);
  EXPECT_EQ(bare.checker.update_oid("1"), jt_element_missing);
  EXPECT_EQ(none.size(), 0);
}

// ------------------------------------------------------------------ contents

namespace {

// Holds at least one match for each of the ten content paths, and some that must be left out: the
// jt:Print inside jt:Permission and everything nested in jt:Invoke. The two jt:Smtp destinations
// are split by other elements, so grouping by kind differs from document order.
const char kContents[] =
    "<jt:DocumentProcess>"
    "<jt:Acquire><jt:Scanner/><jt:Mailbox><jt:BoxIdentifier>12</jt:BoxIdentifier></jt:Mailbox></jt:Acquire>"
    "<jt:Message><jt:Smtp><jt:Address>err@x</jt:Address></jt:Smtp></jt:Message>"
    "<jt:Distribute><jt:Destinations>"
    "<jt:Fax><jt:DialNumber>0123</jt:DialNumber></jt:Fax>"
    "<jt:Smtp><jt:Address>a@x</jt:Address></jt:Smtp>"
    "<jt:Mailbox><jt:BoxIdentifier>34</jt:BoxIdentifier></jt:Mailbox>"
    "<jt:FileTransfer><jt:Repository>smb://h/s</jt:Repository></jt:FileTransfer>"
    "<jt:Smtp><jt:Address>b@x</jt:Address></jt:Smtp>"
    "<jt:IFax><jt:Address>i@x</jt:Address></jt:IFax>"
    "</jt:Destinations></jt:Distribute>"
    "<jt:Permission><jt:Print/></jt:Permission><jt:Print/>"
    "<jt:Invoke><jt:Distribute><jt:Destinations>"
    "<jt:FileTransfer><jt:Repository>ftp://inside</jt:Repository></jt:FileTransfer>"
    "</jt:Destinations></jt:Distribute><jt:Print/><jt:Invoke/></jt:Invoke>"
    "</jt:DocumentProcess>";

// Runs xmllint on the file and strips the line ends from its output, so the result can be compared
// or converted directly. A failing run is recorded as a test failure, but whatever was printed is
// still returned.
std::string xmllint(const std::string& file, const std::string& expression) {
  std::string out;
  EXPECT_EQ(fd::test::run({fd::test::find_program("xmllint"), "--xpath", expression, file}, &out), 0) << expression;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

}  // namespace

TEST(JtXml, ContentsMatchXmllintSelections) {
  Loaded loaded("<jt:JobTemplate xmlns:jt='" + ns() + "' jt:profile='1'>" + kContents + "</jt:JobTemplate>");
  taskline_struct contents;
  // Old entries are put in beforehand; the matching sizes below hold only if read_jt_contents
  // clears both lists first.
  contents.values.append_copy("stale");
  contents.kinds.push_back(5);
  loaded.checker.read_jt_contents(contents);
  ASSERT_EQ(contents.count, static_cast<int>(contents.kinds.size()));
  ASSERT_EQ(contents.count, contents.values.size());
  // Entries are grouped by kind in ascending order. Kind 4 appears twice, for the two mail
  // destinations.
  EXPECT_EQ(contents.kinds, (std::vector<int>{0, 1, 2, 3, 4, 4, 5, 6, 7, 8, 9}));

  // xmllint selects with the same paths (names spelled out, as it takes no
  // prefix bindings) and the same two filters.
  ASSERT_FALSE(fd::test::find_program("xmllint").empty());
  const std::string file = loaded.dir.file("t.xml");
  // Runs on across all kinds, because the contents list holds the matches of kind 0, then those of
  // kind 1, and so on.
  int entry = 0;
  for (int kind = 0; kind < 10; ++kind) {
    // Turns a step such as jt:Smtp into *[name()='jt:Smtp'], which compares the prefixed name as
    // text and so needs no namespace binding.
    std::string path = std::regex_replace(jt_xml::kContentPaths[kind], std::regex("jt:(\\w+)"), "*[name()='jt:$1']");
    std::string selected = "(" + path + ")[not(ancestor::*[name()='jt:Invoke'])]";
    if (kind == 7) selected += "[not(parent::*[name()='jt:Permission'])]";
    int count = std::stoi(xmllint(file, "count(" + selected + ")"));
    for (int i = 1; i <= count; ++i, ++entry) {
      SCOPED_TRACE(kind);
      // Must stop the test here, since the next lines index the lists with entry.
      ASSERT_LT(entry, contents.count);
      EXPECT_EQ(contents.kinds[static_cast<size_t>(entry)], kind);
      // These three kinds are listed without a value, so an empty string is expected and xmllint
      // is not asked for their text.
      bool empty = kind == 0 || kind == 7 || kind == 8;
      // XPath positions start at 1, hence the loop from 1 to count. The outer parentheses make the
      // index count over the whole selection and not within each parent.
      std::string expected = empty ? "" : xmllint(file, "string((" + selected + ")[" + std::to_string(i) + "])");
      EXPECT_EQ(contents.values[entry], expected);
    }
  }
  // Catches surplus entries, which the loop would not notice.
  EXPECT_EQ(entry, contents.count);

  jt_xml empty;
  ASSERT_TRUE(empty.load_xml("<other/>"));
  // The same structure is passed again, so the eleven earlier entries must be gone although
  // nothing matches.
  empty.read_jt_contents(contents);
  EXPECT_EQ(contents.count, 0);
  EXPECT_EQ(contents.values.size(), 0);
}

TEST(JtXml, NodeValues) {
  Template t;
  // The FTP target comes first so that replacing the SMB target has to look at the address and not
  // just take the first jt:FileTransfer.
  t.destinations = std::string(kFtp) + kSmb + kMail;
  Loaded loaded(t.xml());
  jt_xml& c = loaded.checker;

  EXPECT_STREQ(c.get_jtnode_attribute("jt:JobTemplate", "jt:profile"), "1");
  EXPECT_TRUE(c.set_jtnode_attribute("jt:JobTemplate", "jt:profile", "2"));
  EXPECT_STREQ(c.get_jtnode_attribute("jt:JobTemplate", "jt:profile"), "2");
  // Setting changes existing attributes only. The next line confirms that the refused call did not
  // create jt:other.
  EXPECT_FALSE(c.set_jtnode_attribute("jt:JobTemplate", "jt:other", "x"));
  EXPECT_EQ(c.get_jtnode_attribute("jt:JobTemplate", "jt:other"), nullptr);
  EXPECT_FALSE(c.set_jtnode_attribute("jt:Header", "jt:profile", "x"));  // no attributes
  EXPECT_FALSE(c.set_jtnode_attribute(nullptr, "jt:profile", "x"));

  // The names narrow the search step by step, from an outer element to one inside it and then to
  // the element whose text is returned.
  EXPECT_STREQ(c.get_jtnode_value("jt:DocumentProcess", "jt:Smtp", "jt:Address"), "a@example.com");
  EXPECT_EQ(c.get_jtnode_value("jt:DocumentProcess", nullptr, "jt:Address"), nullptr);
  EXPECT_EQ(c.get_jtnode_value("jt:DocumentProcess", "jt:Fax", "jt:Address"), nullptr);
  EXPECT_EQ(c.set_jtnode_value("jt:DocumentProcess", "jt:Smtp", "jt:Address", "z@x"), csv_ok);
  EXPECT_STREQ(c.get_jtnode_value("jt:DocumentProcess", "jt:Smtp", "jt:Address"), "z@x");
  // A null value and a missing element give different codes: the element exists here, while jt:Fax
  // in the next line does not.
  EXPECT_EQ(c.set_jtnode_value("jt:DocumentProcess", "jt:Smtp", "jt:Address", nullptr), csv_unknown_error);
  EXPECT_EQ(c.set_jtnode_value("jt:DocumentProcess", "jt:Fax", "jt:Address", "x"), jt_element_missing);

  EXPECT_EQ(c.set_address_subjectcomment("jt:Subject", "new subject"), csv_ok);
  // The second and third name are the same element here, which the lookup accepts.
  EXPECT_STREQ(c.get_jtnode_value("jt:Distribute", "jt:Subject", "jt:Subject"), "new subject");
  EXPECT_EQ(c.set_address_subjectcomment("jt:Nothing", "x"), jt_element_missing);
  EXPECT_EQ(c.set_address_subjectcomment(nullptr, "x"), jt_element_missing);

  // Only the first SMB target changes; the FTP one before it stays.
  EXPECT_EQ(c.set_smb_node_value("smb://new/share"), csv_ok);
  std::string text = c.get_xml_str();
  EXPECT_NE(text.find("ftp://host/dir"), std::string::npos);
  EXPECT_NE(text.find("smb://new/share"), std::string::npos);
  EXPECT_EQ(c.set_smb_node_value(nullptr), csv_unknown_error);

  IXMLDOMNode process, out;
  ASSERT_TRUE(c.find_node_from_root("jt:DocumentProcess", process, true));
  // csv_cancel is returned for the mail type although the process element does contain a jt:Smtp
  // with an address; the next line gets the same code for a null start node.
  EXPECT_EQ(c.find_specified_node("jt:Smtp", "jt:Address", process, out, jt_node_mail), csv_cancel);
  EXPECT_EQ(c.find_specified_node("jt:FileTransfer", "jt:Repository", IXMLDOMNode(), out, jt_node_smb), csv_cancel);
}

TEST(JtXml, DestinationValuesNeedTheirElements) {
  Template ftp;
  ftp.destinations = kFtp;
  Loaded only_ftp(ftp.xml());
  std::string before = only_ftp.serialised();
  // A lone FTP target is no substitute: the call fails and leaves the document as it was.
  EXPECT_EQ(only_ftp.checker.set_smb_node_value("smb://x"), csv_unknown_error);
  EXPECT_EQ(only_ftp.serialised(), before);

  Template none;
  none.process = false;
  Loaded no_process(none.xml());
  // Without jt:DocumentProcess the two setters report different codes, so callers cannot test both
  // results for the same value.
  EXPECT_EQ(no_process.checker.set_address_subjectcomment("jt:Subject", "x"), jt_element_missing);
  EXPECT_EQ(no_process.checker.set_smb_node_value("smb://x"), csv_unknown_error);

  // The first jt:Smtp in document order belongs to a notification.
  Template note;
  note.destinations = kMail;
  note.notification = "<jt:Message><jt:Smtp><jt:Address>n@x</jt:Address></jt:Smtp></jt:Message>";
  Loaded notified(note.xml());
  // The template does contain a jt:Subject, in jt:Distribute, but the call starts from the
  // notification's jt:Smtp and fails.
  EXPECT_EQ(notified.checker.set_address_subjectcomment("jt:Subject", "x"), jt_element_missing);
}

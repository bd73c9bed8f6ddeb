// The XML document reader: loading, selections, texts, writing and saving
// behind the free-space check.
#include <rvcommon/CRVCommonUtility.h>
#include <rvcommon/CRVXMLReader.h>
#include <rvcommon/NRVResult.h>

#include <fd/testsupport.h>
#include <fd/testsupport/full_disk.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

using qvstd::CQVString;

namespace {

// Converts to std::string so that the checks compare and print the content.
std::string s(const CQVString& t) { return t.c_str(); }

// A reader over TEXT, loaded from a file as callers do.
struct Loaded {
  // Member order matters: the root is destroyed first, then the reader, and the folder last.
  fd::test::TempDir dir{"rvxml"};
  CRVXMLReader reader;
  IXMLDOMElement root;
  explicit Loaded(const std::string& text) {
    fd::test::write_text(dir.file("in.xml"), text);
    // Non-fatal because the fatal assertions of GoogleTest cannot be used in a constructor. A
    // failed load is reported and the test carries on with an empty root.
    EXPECT_EQ(reader.LoadFile(dir.file("in.xml").c_str()), 1);
    EXPECT_EQ(reader.GetRootNode(&root), 1);
  }
};

// The query is a plain function that cannot carry state, so the number it reports has to live
// here.
std::uint64_t g_free = 0;
bool fixed_free(const char*, std::uint64_t& free_bytes) {
  free_bytes = g_free;
  return true;
}

// Replaces the free-space query for the length of a scope. The destructor sets it to null whatever
// was installed before, so two of these must not be nested: the inner one would end the outer one
// too.
struct FreeSpace {
  explicit FreeSpace(std::uint64_t bytes) {
    g_free = bytes;
    rvcommon::testing::SetFreeSpaceQuery(fixed_free);
  }
  ~FreeSpace() { rvcommon::testing::SetFreeSpaceQuery(nullptr); }
};

}  // namespace

TEST(XMLReader, LoadFailuresLeaveNoDocument) {
  fd::test::TempDir dir("rvxml");
  fd::test::write_text(dir.file("bad.xml"), "<a><b></a>");
  fd::test::write_text(dir.file("good.xml"), "<a/>");
  CRVXMLReader reader;
  IXMLDOMElement root;
  EXPECT_EQ(reader.GetRootNode(&root), 0);
  for (const char* name : {"missing.xml", "bad.xml"}) {
    // A good document is loaded before each bad one, so the checks show that a failed load also
    // drops the document held before and does not keep it.
    ASSERT_EQ(reader.LoadFile(dir.file("good.xml").c_str()), 1);
    EXPECT_EQ(reader.LoadFile(dir.file(name).c_str()), 0) << name;
    EXPECT_EQ(reader.GetRootNode(&root), 0) << name;
    // Returns 0 because there is no document left to empty.
    EXPECT_EQ(reader.EmptyDocument(), 0);
  }
}

TEST(XMLReader, FirstPlainTextChild) {
  // In "mixed" the value is the first text directly below the element: the comment and the empty
  // element are passed over, while "x" lies deeper and "tail" comes later. A CDATA section does
  // not count as text, so its element reads as empty.
  Loaded doc("<r><mixed><!--c--><empty/>text<more>x</more>tail</mixed><empty/><cdata><![CDATA[x]]></cdata></r>");
  struct Case {
    const char* child;
    const char* value;
  } cases[] = {{"mixed", "text"}, {"empty", ""}, {"cdata", ""}};
  for (const auto& c : cases) {
    IXMLDOMNode node;
    ASSERT_EQ(doc.reader.GetChildNode(&doc.root, c.child, &node), 1);
    // Preset so that an empty value has to be written and cannot pass by being left alone.
    CQVString value = "preset";
    EXPECT_EQ(doc.reader.GetNodeValue(&node, value), 1);
    EXPECT_EQ(s(value), c.value) << c.child;
    EXPECT_EQ(doc.reader.GetChildNodeValue(&doc.root, c.child, value), 1);
    EXPECT_EQ(s(value), c.value);
  }
  CQVString value = "preset";
  // A missing child returns 0 but still clears the value, unlike a missing attribute, which leaves
  // it alone.
  EXPECT_EQ(doc.reader.GetChildNodeValue(&doc.root, "absent", value), 0);
  EXPECT_EQ(s(value), "");
  EXPECT_EQ(doc.reader.GetNodeValue(nullptr, value), 0);
  IXMLDOMNode none;
  EXPECT_EQ(doc.reader.GetNodeValue(&none, value), 0);
  // No start node is given; the path begins below the root element, so "r" is not part of it.
  EXPECT_EQ(doc.reader.GetNodeValueByPath("mixed/more", value), 1);
  EXPECT_EQ(s(value), "x");
  EXPECT_EQ(doc.reader.GetNodeValueByPath("nothing", value), 0);
}

TEST(XMLReader, SelectionsAttributesAndLists) {
  Loaded doc("<r><e n='1'><deep/></e><e n='2'/><other><deep/></other><id>a</id><id>b</id></r>");
  IXMLDOMNode first;
  ASSERT_EQ(doc.reader.GetChildNode(&doc.root, "e", &first), 1);
  CQVString n = "keep";
  EXPECT_EQ(doc.reader.GetAttributeValue(&first, "n", n), 1);
  EXPECT_EQ(s(n), "1");
  EXPECT_EQ(doc.reader.GetAttributeValue(&first, "absent", n), 0);
  EXPECT_EQ(s(n), "1");  // left as it was
  EXPECT_EQ(doc.reader.GetChildNode(&doc.root, "e", nullptr), 0);
  // A failed selection must leave the caller's node as it was, so it starts as a real node that
  // can be compared.
  IXMLDOMNode untouched = first;
  EXPECT_EQ(doc.reader.GetChildNode(&doc.root, "none", &untouched), 0);
  EXPECT_TRUE(untouched == first);

  IXMLDOMNodeList list;
  long length = -1;
  EXPECT_EQ(doc.reader.GetListByPath(&doc.root, "e", &list), 1);
  EXPECT_EQ(doc.reader.GetListLength(&list, &length), 1);
  EXPECT_EQ(length, 2);
  EXPECT_EQ(doc.reader.GetListByPath(&first, "//deep", &list), 1);  // anywhere, also outside the node
  EXPECT_EQ(doc.reader.GetListLength(&list, &length), 1);
  EXPECT_EQ(length, 2);
  // Selecting nothing is a success with an empty list; 0 is returned for an expression that cannot
  // be parsed. Callers therefore have to check the length as well.
  EXPECT_EQ(doc.reader.GetListByPath(&doc.root, "nothing", &list), 1);
  EXPECT_EQ(doc.reader.GetListLength(&list, &length), 1);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(doc.reader.GetListByPath(&doc.root, "id[. = \"b\"]", &list), 1);
  EXPECT_EQ(doc.reader.GetListLength(&list, &length), 1);
  EXPECT_EQ(length, 1);
  EXPECT_EQ(doc.reader.GetListByPath(&doc.root, "e[", &list), 0);  // not XPath

  EXPECT_EQ(doc.reader.GetChildrenList(&doc.root, &list), 1);
  EXPECT_EQ(doc.reader.GetListLength(&list, &length), 1);
  // Two "e", one "other" and two "id", so the valid indexes below are 0 to 4.
  EXPECT_EQ(length, 5);
  IXMLDOMNode at;
  EXPECT_EQ(doc.reader.GetNodeAt(&list, 4, &at), 1);
  CQVString name;
  EXPECT_EQ(doc.reader.GetNodeName(&at, name), 1);
  EXPECT_EQ(s(name), "id");
  EXPECT_EQ(doc.reader.GetNodeAt(&list, 5, &at), 0);
  EXPECT_EQ(doc.reader.GetNodeAt(&list, -1, &at), 0);
  EXPECT_EQ(doc.reader.GetNodeAt(nullptr, 0, &at), 0);
  IXMLDOMNode parent;
  EXPECT_EQ(doc.reader.GetParentNode(&first, &parent), 1);
  EXPECT_TRUE(parent == doc.root);

  // Unlike after a failed load, the root fetched earlier can still be asked for its children; it
  // just has none.
  EXPECT_EQ(doc.reader.EmptyDocument(), 1);
  EXPECT_EQ(doc.reader.GetChildrenList(&doc.root, &list), 1);
  EXPECT_EQ(doc.reader.GetListLength(&list, &length), 1);
  EXPECT_EQ(length, 0);
}

// An element with no content lists no child however it is written: blanks
// that are its whole content are kept as its value (a String of blanks reads
// back) but are no child of a list.
TEST(XMLReader, EmptyElementsListNoChildHoweverWritten) {
  const struct {
    const char* markup;
    const char* value;
  } cases[] = {
      {"<X/>", ""},
      {"<X></X>", ""},
      {"<X>\n</X>", "\n"},
      {"<X>\n\n</X>", "\n\n"},
      {"<X>\r\n  \r\n\t</X>", "\n  \n\t"},  // line ends read as XML has them
      {"<X>   </X>", "   "},
  };
  for (const auto& c : cases) {
    // Prints the markup with its line breaks escaped, since several rows differ in nothing else.
    SCOPED_TRACE(testing::PrintToString(std::string(c.markup)));
    Loaded doc(std::string("<r>") + c.markup + "</r>");
    IXMLDOMNode x;
    ASSERT_EQ(doc.reader.GetChildNode(&doc.root, "X", &x), 1);
    IXMLDOMNodeList list;
    long length = -1;
    EXPECT_EQ(doc.reader.GetChildrenList(&x, &list), 1);
    EXPECT_EQ(doc.reader.GetListLength(&list, &length), 1);
    // The two views differ on purpose: the list leaves the blanks out, while the value below
    // returns them all. Code that walks children must not take a length of 0 to mean that the
    // value is empty.
    EXPECT_EQ(length, 0);
    IXMLDOMNode at;
    EXPECT_EQ(doc.reader.GetNodeAt(&list, 0, &at), 0);
    CQVString value = "preset";
    EXPECT_EQ(doc.reader.GetNodeValue(&x, value), 1);
    EXPECT_EQ(s(value), c.value);
  }
  // A text that is not all blanks, or blanks beside an element, stay children.
  Loaded doc("<r><t> a </t><m>\n<e/>\n</m></r>");
  IXMLDOMNodeList list;
  long length = -1;
  IXMLDOMNode t;
  ASSERT_EQ(doc.reader.GetChildNode(&doc.root, "t", &t), 1);
  EXPECT_EQ(doc.reader.GetChildrenList(&t, &list), 1);
  EXPECT_EQ(doc.reader.GetListLength(&list, &length), 1);
  EXPECT_EQ(length, 1);
  IXMLDOMNode m;
  ASSERT_EQ(doc.reader.GetChildNode(&doc.root, "m", &m), 1);
  EXPECT_EQ(doc.reader.GetChildrenList(&m, &list), 1);
  EXPECT_EQ(doc.reader.GetListLength(&list, &length), 1);
  // Three child nodes are written, blanks, element and blanks, and one is listed.
  EXPECT_EQ(length, 1);  // the indentation is dropped, the element listed
}

TEST(XMLReader, PlainNamesSelectChildrenInNoNamespace) {
  // As XPath has it: a name without prefix never matches an element in a
  // namespace, the default one included.
  Loaded doc("<r xmlns:p='urn:p'><p:e>1</p:e><x xmlns='urn:d'><e>2</e></x><e>3</e></r>");
  CQVString value;
  // The first child is in the namespace of prefix p and the "e" inside "x" is no child of the
  // root, which leaves the third one.
  EXPECT_EQ(doc.reader.GetChildNodeValue(&doc.root, "e", value), 1);
  EXPECT_EQ(s(value), "3");
  IXMLDOMNode x, e;
  ASSERT_EQ(doc.reader.GetChildNode(&doc.root, "x", &x), 0);
  // "x" puts itself into a namespace by its own xmlns, so its plain name finds nothing and it has
  // to be reached by position.
  ASSERT_EQ(doc.reader.GetChildNode(&doc.root, "*[2]", &x), 1);
  EXPECT_EQ(doc.reader.GetChildNode(&x, "e", &e), 0);
  // The prefix declared in the document can be used in the path without further setup.
  EXPECT_EQ(doc.reader.GetChildNode(&doc.root, "p:e", &e), 1);
  EXPECT_EQ(doc.reader.GetChildNodeValue(&doc.root, "p:e", value), 1);
  EXPECT_EQ(s(value), "1");
}

TEST(XMLReader, WritesADocumentAsUtf8) {
  fd::test::TempDir dir("rvxml");
  CRVXMLReader reader;
  ASSERT_EQ(reader.CreateDocument(), 1);
  IXMLDOMElement root;
  ASSERT_EQ(reader.GetRootNode(&root), 1);
  EXPECT_EQ(root.nodeName(), "root");
  ASSERT_EQ(reader.CreateRootNode("First"), 1);
  // A second root replaces the first: "First" does not appear in the saved text. The root fetched
  // before is outdated, so it is fetched again below.
  ASSERT_EQ(reader.CreateRootNode("PropertyMap"), 1);
  ASSERT_EQ(reader.GetRootNode(&root), 1);
  IXMLDOMNode added;
  ASSERT_EQ(reader.AddNewNode(&added, &root, "AttributeName", "A"), 1);
  EXPECT_EQ(added.nodeName(), "AttributeName");
  // This form returns no node. The text is given as it should read, in UTF-8, and is escaped only
  // on writing, so "<&>" becomes "&lt;&amp;&gt;" in the file.
  ASSERT_EQ(reader.AddNewNode(&root, "Text", "\xC3\xA9 <&>"), 1);
  ASSERT_EQ(reader.AddAttribute(&root, "attrInfo", "a/b/"), 1);
  ASSERT_EQ(reader.AddAttribute(&root, "attrInfo", "c/"), 1);  // replaced
  // A second text is appended beside the first.
  ASSERT_EQ(reader.SetNodeValue(&added, "B"), 1);
  // Reading gives only the first text, "A", although the file will hold "AB". SetNodeValue is thus
  // no replacement for a value already there.
  CQVString value;
  EXPECT_EQ(reader.GetNodeValue(&added, value), 1);
  EXPECT_EQ(s(value), "A");
  // SaveFile returns 0 for success, where the other calls return 1. Its other results are error
  // numbers for FromSaveResult.
  ASSERT_EQ(reader.SaveFile(dir.file("out.xml").c_str()), 0);
  EXPECT_EQ(fd::test::read_text(dir.file("out.xml")),
            "<?xml version='1.0' encoding='utf-8' ?>\r\n"
            "<PropertyMap attrInfo=\"c/\"><AttributeName>AB</AttributeName><Text>\xC3\xA9 &lt;&amp;&gt;</Text></PropertyMap>\r\n");
  std::string out;
  // The check with xmllint is an extra that runs only where the program is installed.
  std::string xmllint = fd::test::find_program("xmllint");
  if (!xmllint.empty()) {
    EXPECT_EQ(fd::test::run({xmllint, "--noout", dir.file("out.xml")}, &out), 0) << out;
  }

  CRVXMLReader bare;
  ASSERT_EQ(bare.CreateRootNode("Only"), 1);  // a document without declaration
  ASSERT_EQ(bare.SaveFile(dir.file("bare.xml").c_str()), 0);
  EXPECT_EQ(fd::test::read_text(dir.file("bare.xml")), "<Only/>\r\n");
}

TEST(XMLReader, SaveNeedsTenMebibytesFree) {
  fd::test::TempDir dir("rvxml");
  std::string path = dir.file("kept.xml");
  fd::test::write_text(path, "<old/>");
  CRVXMLReader reader;
  ASSERT_EQ(reader.CreateDocument(), 1);
  {
    // One byte below 10 * 1024 * 1024 = 10485760. The limit itself is enough, as the second block
    // shows. A refusal returns 112 and must come before the old file is touched.
    FreeSpace space(10485759);
    EXPECT_EQ(reader.SaveFile(path.c_str()), 112);
    EXPECT_EQ(NRVResult::FromSaveResult(112), NRVResult::kDiskFull);
    EXPECT_EQ(fd::test::read_text(path), "<old/>");
  }
  {
    FreeSpace space(10485760);
    EXPECT_EQ(reader.SaveFile(path.c_str()), 0);
    EXPECT_NE(fd::test::read_text(path), "<old/>");
  }
  // A folder that does not exist: the system's error number, a failure of
  // the writer's own.
  int missing = reader.SaveFile(dir.file("no/such/folder/x.xml").c_str());
  // Only a full disk has a result of its own; a missing folder is reported as a general failure.
  EXPECT_EQ(missing, 3);
  EXPECT_EQ(NRVResult::FromSaveResult(missing), NRVResult::kFailed);
  CRVXMLReader empty;
  // With no document there is nothing to write, which is told apart from system errors by -1.
  EXPECT_EQ(empty.SaveFile(path.c_str()), -1);
}

TEST(XMLReader, FullDiskKeepsTheEarlierFile) {
  // 11 MiB: the free-space check passes, the 2 MiB document does not fit.
  fd::test::FullDisk disk(11 * 1024 * 1024);
  if (!disk.available()) GTEST_SKIP() << disk.reason();
  std::string path = disk.folder() + "/settings.xml";
  CRVXMLReader small;
  ASSERT_EQ(small.CreateDocument(), 1);
  ASSERT_EQ(small.SaveFile(path.c_str()), 0);
  // Taken after a save that worked, as the state the failed save has to leave behind.
  std::string before = fd::test::read_text(path);

  // Leaves 4096 bytes above the limit. If 11534336 bytes were free, the filler would take 1044480
  // and leave 10489856.
  fd::test::write_text(disk.folder() + "/filler", std::string(disk.free_bytes() - 10485760 - 4096, 'x'));
  // Guards the purpose of the test: below the limit the save would be refused at once and the
  // writer would never run out of space.
  ASSERT_GE(disk.free_bytes(), 10485760u);
  CRVXMLReader big;
  ASSERT_EQ(big.CreateDocument(), 1);
  IXMLDOMElement root;
  ASSERT_EQ(big.GetRootNode(&root), 1);
  // 12 MiB is 12582912 bytes, more than the space left, so the save passes the check and then
  // fails while writing.
  ASSERT_EQ(big.AddNewNode(&root, "Blob", std::string(12 * 1024 * 1024, 'b').c_str()), 1);
  int rc = big.SaveFile(path.c_str());
  // Either number may come back, and both have to map to kDiskFull, which the next check makes
  // sure of.
  EXPECT_TRUE(rc == 112 || rc == 39) << rc;
  EXPECT_EQ(NRVResult::FromSaveResult(rc), NRVResult::kDiskFull);
  EXPECT_EQ(fd::test::read_text(path), before);
  std::set<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(disk.folder()))
    files.insert(entry.path().filename().string());
  EXPECT_EQ(files, (std::set<std::string>{"filler", "settings.xml"}));  // no temporary file left behind
}

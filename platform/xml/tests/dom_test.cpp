// Nodes, names, texts, markup, tree changes and namespaces of the DOM.
#include <fd/xml.h>
#include <fd/xml/declarations.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace fd::xml;

namespace {

// A load failure is recorded with the parser's reason by EXPECT_TRUE, not ASSERT_TRUE, which can't
// be used in a function that returns a value. The test therefore goes on with whatever the
// document holds after the failure, so read the first reported error before the later ones.
Document parsed(const std::string& text) {
  Document doc;
  EXPECT_TRUE(doc.loadXML(text)) << doc.parseError().reason;
  return doc;
}

// Names come in child order and include "#text" and "#comment", so one comparison checks order,
// node kinds and whether white space nodes are present.
std::vector<std::string> child_names(const Node& n) {
  std::vector<std::string> out;
  for (Node c : n.childNodes()) out.push_back(c.nodeName());
  return out;
}

// Shared by the name and markup tests. The default namespace covers r and e2 but not the attribute
// plain, since unprefixed attributes are in no namespace. The four children of a:e are a text, a
// CDATA section, a comment and a processing instruction, and tests address them by index 0 to 3.
const char* kNsDoc =
    "<r xmlns='urn:d' xmlns:a='urn:a' a:at='1' plain='2'>"
    "<a:e>x<![CDATA[<y>]]><!--c--><?pi data?></a:e><e2/></r>";

}  // namespace

// Runs one table of expected values through the name, namespace and value getters, then through
// the has... predicates, so that the comparing calls can't drift from the getters.
TEST(DomNames, EveryKindOfNode) {
  Document doc = parsed(kNsDoc);
  Node r = doc.documentElement();
  Node e = r.firstChild();
  struct Case {
    Node node;
    DOMNodeType type;
    const char* name;
    const char* base;
    const char* prefix;
    const char* uri;
    const char* value;
  };
  // Text, CDATA, comment and document nodes have a "#" name but an empty base name. A declaration
  // counts as an attribute here: xmlns:a has prefix "xmlns", base name "a" and the declared URI as
  // its value.
  const Case cases[] = {
      {r, NODE_ELEMENT, "r", "r", "", "urn:d", ""},
      {e, NODE_ELEMENT, "a:e", "e", "a", "urn:a", ""},
      {r.getAttributeNode("a:at"), NODE_ATTRIBUTE, "a:at", "at", "a", "urn:a", "1"},
      {r.getAttributeNode("plain"), NODE_ATTRIBUTE, "plain", "plain", "", "", "2"},
      {r.getAttributeNode("xmlns:a"), NODE_ATTRIBUTE, "xmlns:a", "a", "xmlns",
       "http://www.w3.org/2000/xmlns/", "urn:a"},
      {e.childNodes().item(0), NODE_TEXT, "#text", "", "", "", "x"},
      {e.childNodes().item(1), NODE_CDATA_SECTION, "#cdata-section", "", "", "", "<y>"},
      {e.childNodes().item(2), NODE_COMMENT, "#comment", "", "", "", "c"},
      {e.childNodes().item(3), NODE_PROCESSING_INSTRUCTION, "pi", "pi", "", "", "data"},
      {doc, NODE_DOCUMENT, "#document", "", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A handle to no node must end the test here, because calling nodeName() on one throws.
    ASSERT_TRUE(c.node);
    EXPECT_EQ(c.node.nodeType(), c.type);
    EXPECT_EQ(c.node.nodeName(), c.name);
    EXPECT_EQ(c.node.baseName(), c.base);
    EXPECT_EQ(c.node.prefix(), c.prefix);
    EXPECT_EQ(c.node.namespaceURI(), c.uri);
    EXPECT_EQ(c.node.nodeValue(), c.value);
    EXPECT_TRUE(c.node.hasName(c.name));
    // Near misses catch a comparison that stops early or matches a tail. For "a:e" the refused
    // names are "a:ex" and ":e"; for "r" the second one is the empty name.
    EXPECT_FALSE(c.node.hasName(std::string(c.name) + "x"));
    EXPECT_FALSE(c.node.hasName(std::string(c.name).substr(1)));
    EXPECT_TRUE(c.node.hasLocalName(c.base));
    // For a nameless node this asks for "x" against an empty base name, while the line before
    // requires the empty name to match.
    EXPECT_FALSE(c.node.hasLocalName(std::string(c.base) + "x"));
    EXPECT_TRUE(c.node.hasNamespaceURI(c.uri));
    EXPECT_FALSE(c.node.hasNamespaceURI(std::string(c.uri) + "x"));
  }
  // Only an element's own declarations, the implicit xml prefix left out.
  using Declarations = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(r.namespaceDeclarations(), (Declarations{{"xmlns", "urn:d"}, {"xmlns:a", "urn:a"}}));
  // a:e uses a prefix that r declares, so its own list is empty although the prefix is in scope.
  EXPECT_TRUE(e.namespaceDeclarations().empty());
  EXPECT_TRUE(r.getAttributeNode("plain").namespaceDeclarations().empty());
}

// createElement takes no URI, so "jt" stays a prefix in the name with no namespace behind it. The
// name is still split at the colon for baseName() and hasLocalName().
TEST(DomNames, CreatedWithoutNamespaceKeepsNameAsWritten) {
  Document doc;
  Node e = doc.createElement("jt:Name");
  EXPECT_EQ(e.nodeName(), "jt:Name");
  EXPECT_EQ(e.baseName(), "Name");
  EXPECT_EQ(e.prefix(), "jt");
  EXPECT_EQ(e.namespaceURI(), "");
  EXPECT_TRUE(e.hasLocalName("Name"));
  EXPECT_FALSE(e.hasLocalName("jt:Name"));
  EXPECT_TRUE(e.hasNamespaceURI(""));
  // Names that XML doesn't allow, empty or starting with a digit, are refused at creation, before
  // any node could enter a tree.
  EXPECT_THROW(doc.createElement(""), ComError);
  EXPECT_THROW(doc.createElement("1bad"), ComError);
}

TEST(DomText, GetAndSet) {
  Document doc = parsed("<r><a>one<b>two</b><![CDATA[three]]><!--no--></a><c/></r>");
  // The leading slash rules out the plain child walk in evaluate(), so this path goes through the
  // libxml2 engine.
  Node a = doc.selectSingleNode("/r/a");
  // Text is gathered from descendants in document order: "one", "two" from inside b, then the
  // CDATA content. The comment adds nothing.
  EXPECT_EQ(a.text(), "onetwothree");
  EXPECT_EQ(doc.documentElement().text(), "onetwothree");
  // Elements of one child or none (read in place) answer as the others.
  const struct {
    const char* xml;
    const char* text;
  } cases[] = {
      {"<e/>", ""},           {"<e>t</e>", "t"},       {"<e><![CDATA[<c>]]></e>", "<c>"}, {"<e><!--c--></e>", ""},
      {"<e><f>in</f></e>", "in"}, {"<e>a<![CDATA[b]]></e>", "ab"}, {"<e k='v'>&amp;x</e>", "&x"},
  };
  for (const auto& c : cases) EXPECT_EQ(parsed(c.xml).documentElement().text(), c.text) << c.xml;
  // Setting text replaces the whole content, here four children, with a single text node. The
  // value is stored raw and is escaped when markup is written.
  a.setText("x < y & z");
  EXPECT_EQ(a.childNodes().length(), 1);
  EXPECT_EQ(a.xml(), "<a>x &lt; y &amp; z</a>");
  // An empty text leaves the element without children, not with an empty text node.
  a.setText("");
  EXPECT_FALSE(a.hasChildNodes());
  Node c = doc.selectSingleNode("/r/c");
  c.setAttribute("k", "v\"1");
  // The value is set through the attribute's own node and read back through the element, so both
  // must reach the same storage. In markup the quote becomes &quot; because values are written in
  // double quotes.
  c.getAttributeNode("k").setText("q&\"");
  EXPECT_EQ(c.getAttribute("k").value(), "q&\"");
  EXPECT_EQ(c.xml(), "<c k=\"q&amp;&quot;\"/>");
  EXPECT_THROW(doc.setText("x"), ComError);
}

// The later replacement has 40 - length characters, so short texts grow and long ones shrink: 0
// becomes 40, 16 becomes 24, and 40 becomes empty. Replacing a value must work across the limit in
// both directions.
TEST(DomText, ShortAndLongTextsAlike) {
  // Texts of every length around the size kept inside a node.
  for (size_t length : {0, 1, 7, 15, 16, 17, 40}) {
    SCOPED_TRACE(length);
    Document doc;
    std::string value(length, 'v');
    Node root = doc.appendChild(doc.createElement("r"));
    Node t = root.appendChild(doc.createTextNode(value));
    Node loose = doc.createTextNode(value + "&");  // never attached
    EXPECT_EQ(t.nodeValue(), value);
    EXPECT_EQ(loose.xml(), value + "&amp;");
    // An empty text node still counts as content, so length 0 gives "<r></r>" and not "<r/>".
    EXPECT_EQ(doc.saveToBytes(), length ? "<r>" + value + "</r>\r\n" : "<r></r>\r\n");
    // Cloned before the text changes, so the check of copy below fails if clone and original share
    // their characters.
    Node copy = root.cloneNode(true);
    t.setNodeValue(std::string(40 - length, 'w'));
    EXPECT_EQ(t.nodeValue(), std::string(40 - length, 'w'));
    EXPECT_EQ(copy.text(), value);
    t.setNodeValue("s");
    EXPECT_EQ(root.text(), "s");
    // The handle keeps the removed text node usable, with its value intact.
    root.removeChild(t);
    EXPECT_EQ(t.text(), "s");
  }
}

TEST(DomMarkup, NodeCarriesTheNamespacesItNeeds) {
  Document doc = parsed(kNsDoc);
  // The declaration of "a" stands on r, outside the selected node, and has to be added to the
  // markup for it to be readable alone. The query itself can use the prefix because evaluate()
  // registers the root's declarations.
  EXPECT_EQ(doc.selectSingleNode("//a:e").xml(),
            "<a:e xmlns:a=\"urn:a\">x<![CDATA[<y>]]><!--c--><?pi data?></a:e>");
  Node r = doc.documentElement();
  // The inherited default namespace is written out for the same reason, while the unused prefix
  // "a" is left out.
  EXPECT_EQ(r.lastChild().xml(), "<e2 xmlns=\"urn:d\"/>");
  // The tree itself is unchanged by the markup call.
  EXPECT_EQ(r.firstChild().attributes().length(), 0);
  // An attribute's markup is just name and value, with no declaration for its prefix.
  EXPECT_EQ(r.getAttributeNode("a:at").xml(), "a:at=\"1\"");
  EXPECT_EQ(r.getAttributeNode("xmlns:a").xml(), "xmlns:a=\"urn:a\"");
  EXPECT_EQ(doc.createComment("z").xml(), "<!--z-->");
}

TEST(DomWhitespace, IndentedFileWalkedByChildren) {
  Document doc;
  ASSERT_TRUE(doc.load(FD_TEST_SOURCE_DIR "/data/indented.xml")) << doc.parseError().reason;
  Node env = doc.documentElement();
  EXPECT_EQ(child_names(env), (std::vector<std::string>{"soapENV:Header", "soapENV:Body"}));
  // Two steps of firstChild() reach the template only because the indentation is gone from the
  // tree; with white space kept they would meet text nodes.
  Node tpl = env.firstChild().firstChild();
  EXPECT_EQ(tpl.nodeName(), "jt:JobTemplate");
  EXPECT_EQ(child_names(tpl), (std::vector<std::string>{"jt:Name", "#comment", "jt:Description"}));
  // Text that is not only white space is kept as written.
  EXPECT_EQ(tpl.lastChild().text(), "  two  spaces  ");
  EXPECT_EQ(env.lastChild().firstChild().nodeName(), "jt:ProcessRequest");
  // The declaration is the document's first node.
  EXPECT_EQ(doc.firstChild().nodeName(), "xml");
  EXPECT_EQ(doc.firstChild().nodeValue(), "version=\"1.0\" encoding=\"UTF-8\"");
}

// One source is loaded under three option settings. The b element keeps its blanks in all of them
// because of xml:space, giving text, c, text. There is no white space between b and d, which is
// why the preserved root has five children and not six.
TEST(DomWhitespace, PreservationOnRequest) {
  const std::string text = "<r>\n <a> </a>\n <b xml:space='preserve'> <c/> </b><d>\n <e/>\n</d></r>";
  struct Case {
    bool preserve;
    bool keepBlankContent;
    std::vector<std::string> rootChildren;
    long bChildren;
    bool aHasText;
    // The d element holds e between two pieces of indentation: three children when white space is
    // preserved, otherwise one.
    long dChildren;
  };
  const Case cases[] = {
      {false, false, {"a", "b", "d"}, 3, false, 1},
      {true, false, {"#text", "a", "#text", "b", "d"}, 3, true, 3},
      // Blanks that are an element's whole content are its value; the
      // indentation around elements still goes.
      {false, true, {"a", "b", "d"}, 3, true, 1},
  };
  for (const Case& c : cases) {
    Document doc;
    doc.setPreserveWhiteSpace(c.preserve);
    doc.setKeepBlankContent(c.keepBlankContent);
    ASSERT_TRUE(doc.loadXML(text));
    EXPECT_EQ(child_names(doc.documentElement()), c.rootChildren);
    EXPECT_EQ(doc.selectSingleNode("//b").childNodes().length(), c.bChildren);
    EXPECT_EQ(doc.selectSingleNode("//a").hasChildNodes(), c.aHasText);
    // In the first case a has lost its blank, so there is no text to compare.
    if (c.aHasText) {
      EXPECT_EQ(doc.selectSingleNode("//a").text(), " ");
    }
    EXPECT_EQ(doc.selectSingleNode("//d").childNodes().length(), c.dChildren);
  }
}

// Whatever bytes a text holds, the document saved loads again: what XML
// cannot carry is U+FFFD in the tree and in the file, the rest as given.
TEST(DomText, TextsXmlCannotCarryAreReplacedSoTheDocumentLoadsAgain) {
  // The UTF-8 bytes of U+FFFD, which take the place of what can't be carried.
  const std::string r = "\xef\xbf\xbd";
  // Malformed UTF-8 is replaced byte by byte: "\xed\xa0\x80", an encoded surrogate, gives three
  // replacements, and the last case gives seven, three for U+FFFE and four for a value beyond
  // U+10FFFF. The literal "a\x01" is split before "b" because b would be read as another hex
  // digit, and the NUL case passes its length so that the text doesn't end at the NUL.
  const struct {
    std::string given, kept;
    // Byte offset of the first piece to replace, or npos when the text can stay as it is.
    size_t firstBad;
  } cases[] = {
      {"plain \t\n\x7f \xc3\xa9\xf0\x9f\x98\x80", "plain \t\n\x7f \xc3\xa9\xf0\x9f\x98\x80", std::string::npos},
      {"a\x01" "b\x1f", "a" + r + "b" + r, 1},
      {std::string("n\0ul", 4), "n" + r + "ul", 1},
      {"x\xff", "x" + r, 1},
      {"t\xc3", "t" + r, 1},
      {"\xc0\xaf", r + r, 0},
      {"\xed\xa0\x80!", r + r + r + "!", 0},
      {"\xef\xbf\xbe\xf4\x90\x80\x80", r + r + r + r + r + r + r, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.given));
    EXPECT_EQ(find_uncarriable(c.given), c.firstBad);
    EXPECT_EQ(carriable(c.given), c.kept);
    Document doc;
    Node root = doc.appendChild(doc.createElement("r"));
    // The same text enters by the different routes: a created text node, setText(), plain and
    // prefixed attributes, a CDATA section and setNodeValue(). A route that skipped the
    // replacement would fail the reload or a comparison below.
    root.appendChild(doc.createElement("t")).appendChild(doc.createTextNode(c.given));
    root.appendChild(doc.createElement("s")).setText(c.given);
    // The prefix is declared before p:b is set, so that it is in scope for that attribute.
    root.setAttribute("xmlns:p", "urn:p");
    root.setAttribute("a", c.given);
    root.setAttribute("p:b", c.given);
    root.appendChild(doc.createCDATASection(c.given));
    Node text = root.appendChild(doc.createTextNode("v"));
    text.setNodeValue(c.given);
    EXPECT_EQ(text.nodeValue(), c.kept);
    Document again;
    again.setPreserveWhiteSpace(true);
    ASSERT_TRUE(again.loadBytes(doc.saveToBytes())) << again.parseError().reason;
    Node back = again.documentElement();
    EXPECT_EQ(back.selectSingleNode("t").text(), c.kept);
    EXPECT_EQ(back.selectSingleNode("s").text(), c.kept);
    // An attribute value is taken as a C text, up to a NUL.
    const std::string attribute = carriable(c.given.substr(0, c.given.find('\0')));
    // The first case also needs its tab and line feed written as character references, since a
    // parser turns the raw characters in an attribute value into spaces.
    EXPECT_EQ(back.getAttribute("a"), attribute);
    EXPECT_EQ(back.getAttribute("p:b"), attribute);
    // The CDATA section and the text after it must come back as two separate nodes.
    EXPECT_EQ(back.lastChild().previousSibling().nodeValue(), c.kept);
    EXPECT_EQ(back.lastChild().nodeValue(), c.kept);

    // The SAX writer has to apply the same replacement by itself. Its attribute values aren't cut
    // at a NUL, so the full kept text is expected for the attribute too.
    MxWriter writer;
    SaxAttributes attributes;
    attributes.items().push_back({"", "a", "a", c.given});
    writer.startDocument();
    writer.startElement("", "w", "w", attributes);
    writer.characters(c.given);
    writer.endElement("", "w", "w");
    writer.endDocument();
    ASSERT_TRUE(again.loadXML(writer.output())) << again.parseError().reason;
    EXPECT_EQ(again.documentElement().text(), c.kept);
    EXPECT_EQ(again.documentElement().getAttribute("a"), c.kept);
  }
}

TEST(DomTree, AppendInsertRemoveReplaceClone) {
  Document doc = parsed("<r><a/><c/></r>");
  Node r = doc.documentElement();
  Node b = doc.createElement("b");
  // The inserted node is returned, and handles compare equal when they mean the same node.
  EXPECT_EQ(r.insertBefore(b, r.lastChild()), b);
  r.appendChild(doc.createTextNode("t1"));
  r.appendChild(doc.createTextNode("t2"));  // texts stay separate nodes
  EXPECT_EQ(child_names(r), (std::vector<std::string>{"a", "b", "c", "#text", "#text"}));
  Node removed = r.removeChild(r.firstChild());
  EXPECT_EQ(removed.nodeName(), "a");
  EXPECT_FALSE(removed.parentNode());
  // The new node comes first and the one it replaces second: a, taken out above, now stands where
  // b was.
  r.replaceChild(removed, b);
  EXPECT_EQ(r.xml(), "<r><a/><c/>t1t2</r>");
  EXPECT_EQ(b.xml(), "<b/>");  // still usable once out of the tree

  Node deep = r.cloneNode(true), shallow = r.cloneNode(false);
  EXPECT_EQ(deep.xml(), r.xml());
  EXPECT_EQ(shallow.xml(), "<r/>");
  // A change to the deep clone must not show in the original.
  deep.appendChild(doc.createElement("z"));
  EXPECT_EQ(r.xml(), "<r><a/><c/>t1t2</r>");

  // Moving a node within the tree.
  r.appendChild(r.firstChild());
  EXPECT_EQ(child_names(r), (std::vector<std::string>{"c", "#text", "#text", "a"}));
}

TEST(DomTree, RefusedChanges) {
  Document doc = parsed("<r><a><b/></a></r>");
  Node r = doc.documentElement();
  Node a = r.firstChild();
  // The temporary document is gone after this line; the node handle keeps its tree alive.
  Node other = parsed("<x/>").documentElement();
  struct Case {
    const char* what;
    std::function<void()> call;
    HResult code;
  };
  // The codes follow the kind of mistake: kFail for a node that may not stand in that place,
  // kInvalidArg for an argument that is no node or not a child of the parent, kPointer for a call
  // on an empty handle.
  const Case cases[] = {
      {"ancestor under itself", [&] { a.firstChild().appendChild(a); }, kFail},
      {"second root", [&] { doc.appendChild(doc.createElement("r2")); }, kFail},
      {"text at top level", [&] { doc.appendChild(doc.createTextNode("t")); }, kFail},
      {"attribute as child", [&] { r.appendChild(doc.createAttribute("k")); }, kFail},
      {"reference not a child", [&] { r.insertBefore(doc.createElement("n"), a.firstChild()); }, kInvalidArg},
      {"remove a non-child", [&] { r.removeChild(a.firstChild()); }, kInvalidArg},
      {"remove a node of another document", [&] { r.removeChild(other); }, kInvalidArg},
      {"none appended", [&] { r.appendChild(Node()); }, kInvalidArg},
      {"use of none", [&] { Node().nodeName(); }, kPointer},
      {"child of a text", [&] { doc.createTextNode("t").appendChild(doc.createElement("e")); }, kFail},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      c.call();
      // Reached when the call throws nothing, which would otherwise pass unnoticed.
      ADD_FAILURE() << "no error";
    } catch (const ComError& e) {
      EXPECT_EQ(e.Error(), c.code) << e.what();
    }
  }
  // Checked after all the refusals, so a call that changed the tree before throwing is caught
  // here.
  EXPECT_EQ(doc.xml(), "<r><a><b/></a></r>\r\n");
}

TEST(DomTree, NodeOfAnotherDocumentIsCopiedIn) {
  Document target = parsed("<r xmlns:p='urn:p'/>");
  Document source = parsed("<s xmlns:p='urn:p' xmlns:q='urn:q'><p:x q:k='1'><y/></p:x></s>");
  Node x = source.selectSingleNode("//p:x");
  // Use the returned handle for the node in the target. The source loses its child, so the call
  // acts as a move between documents.
  Node in = target.documentElement().appendChild(x);
  EXPECT_EQ(in.ownerDocument().documentElement(), target.documentElement());
  // The target already binds "p" to the same URI, so that declaration is reused; "q" is unknown
  // there and is declared on the copied element.
  EXPECT_EQ(target.documentElement().xml(),
            "<r xmlns:p=\"urn:p\"><p:x xmlns:q=\"urn:q\" q:k=\"1\"><y/></p:x></r>");
  EXPECT_EQ(source.documentElement().childNodes().length(), 0);
  // The declaration the copy needed is not an attribute of it.
  EXPECT_EQ(in.attributes().length(), 1);
  EXPECT_EQ(in.attributes().item(0).nodeName(), "q:k");
}

TEST(DomAttributes, ReadSetRemove) {
  Document doc = parsed("<r xmlns:a='urn:a' a:k='1' k='2'/>");
  Node r = doc.documentElement();
  // The map is fetched before the changes below and later used to add an attribute, so it has to
  // work on the element and not on a snapshot.
  NamedNodeMap attrs = r.attributes();
  ASSERT_EQ(attrs.length(), 3);
  // Declarations are listed along with ordinary attributes and come before them.
  EXPECT_EQ(attrs.item(0).nodeName(), "xmlns:a");
  EXPECT_EQ(attrs.item(1).nodeName(), "a:k");
  EXPECT_EQ(attrs.item(2).nodeName(), "k");
  EXPECT_EQ(attrs.getNamedItem("a:k").text(), "1");
  EXPECT_FALSE(attrs.getNamedItem("A:K"));  // names are case-sensitive
  EXPECT_EQ(r.getAttribute("xmlns:a").value(), "urn:a");
  // A missing attribute gives an empty optional, which differs from an attribute with an empty
  // value, as k has at the end of this test.
  EXPECT_FALSE(r.getAttribute("none").has_value());

  // An existing attribute keeps its place when its value changes, so k is still written before
  // a:new below.
  r.setAttribute("k", "3");
  r.setAttribute("a:new", "4");  // prefix in scope: attribute in that namespace
  r.setAttribute("xmlns:b", "urn:b");
  EXPECT_EQ(r.getAttributeNode("a:new").namespaceURI(), "urn:a");
  Node made = doc.createAttribute("made");
  made.setText("5");
  EXPECT_FALSE(attrs.setNamedItem(made).isNull());
  r.removeAttribute("a:k");
  EXPECT_EQ(r.xml(), "<r xmlns:a=\"urn:a\" xmlns:b=\"urn:b\" k=\"3\" a:new=\"4\" made=\"5\"/>");
  // The attribute pushed out is returned and keeps its value "3", while the fresh k that takes its
  // name has none yet.
  Node replaced = r.setAttributeNode(doc.createAttribute("k"));
  EXPECT_EQ(replaced.text(), "3");
  EXPECT_EQ(r.getAttribute("k").value(), "");
  EXPECT_EQ(doc.createTextNode("t").attributes().length(), 0);
}

TEST(DomAttributes, OneAfterAnotherAsTheMapListsThem) {
  // Declarations before attributes; a child made in a namespace carries the
  // layer's own declaration, which is not listed.
  Document doc = parsed("<r xmlns:a='urn:a' a:k='1' xmlns:b='urn:b' k='2'><e/>t</r>");
  Node r = doc.documentElement();
  Node made = r.appendChild(doc.createNode(NODE_ELEMENT, "m:Made", "urn:m"));
  made.setAttribute("x", "1");
  // Follows the firstAttribute()/nextAttribute() chain, whereas mapped goes through the attribute
  // map. Both build "name=value" strings, so the two ways of listing can be compared directly.
  auto names = [](const Node& element) {
    std::vector<std::string> listed;
    for (Node a = element.firstAttribute(); a; a = a.nextAttribute())
      listed.push_back(a.nodeName() + "=" + a.nodeValue());
    return listed;
  };
  auto mapped = [](const Node& element) {
    std::vector<std::string> listed;
    for (Node a : element.attributes()) listed.push_back(a.nodeName() + "=" + a.nodeValue());
    return listed;
  };
  // In the source a:k stands between the two declarations, yet both declarations are listed first.
  EXPECT_EQ(names(r), (std::vector<std::string>{"xmlns:a=urn:a", "xmlns:b=urn:b", "a:k=1", "k=2"}));
  EXPECT_EQ(names(made), mapped(made));
  EXPECT_EQ(names(made), std::vector<std::string>{"x=1"});
  EXPECT_TRUE(names(r.firstChild()).empty());
  // The children of r are e, the text and the appended m:Made, so the text is the one before the
  // last.
  EXPECT_FALSE(r.lastChild().previousSibling().firstAttribute());  // the text
  EXPECT_FALSE(doc.firstAttribute());
  EXPECT_FALSE(r.firstChild().nextAttribute());  // an element is no attribute
}

// Builds an envelope from createNode() calls alone and checks that a declaration is written where
// a prefix first comes into use and isn't repeated below it.
TEST(DomNamespaces, CreatedElementsDeclareOnlyWhereNeeded) {
  Document doc;
  doc.appendChild(doc.createProcessingInstruction("xml", "version='1.0' encoding='UTF-8' standalone='no'"));
  Node env = doc.appendChild(doc.createNode(NODE_ELEMENT, "S:Envelope", "urn:s"));
  Node body = env.appendChild(doc.createNode(NODE_ELEMENT, "S:Body", "urn:s"));
  Node op = body.appendChild(doc.createNode(NODE_ELEMENT, "m:Op", "urn:m"));
  // m:Arg finds the declaration already on its parent m:Op and writes none of its own.
  op.appendChild(doc.createNode(NODE_ELEMENT, "m:Arg", "urn:m")).setText("1");
  // The attribute is made and given its value while detached; attached to m:Op, it shares that
  // element's declaration.
  Node attr = doc.createNode(NODE_ATTRIBUTE, "m:flag", "urn:m");
  attr.setText("on");
  op.setAttributeNode(attr);
  body.appendChild(doc.createElement("bare"));
  EXPECT_EQ(doc.xml(),
            "<?xml version='1.0' encoding='UTF-8' standalone='no'?>\r\n"
            "<S:Envelope xmlns:S=\"urn:s\"><S:Body><m:Op xmlns:m=\"urn:m\" m:flag=\"on\">"
            "<m:Arg>1</m:Arg></m:Op><bare/></S:Body></S:Envelope>\r\n");
  // The markup shows xmlns:S, but it comes from the element's namespace and was never set as an
  // attribute, so it isn't counted.
  EXPECT_EQ(env.attributes().length(), 0);
  EXPECT_EQ(doc.selectSingleNode("//bare").namespaceURI(), "");
  // Explicit declarations are attributes like any other.
  env.setAttribute("xmlns:S", "urn:s");
  EXPECT_EQ(env.attributes().length(), 1);
  // Moved under an element of another namespace scope, a node keeps its own.
  Node arg = op.selectSingleNode("m:Arg");
  // Leaving m:Op takes the element out of reach of the declaration it relied on, so it must get
  // one of its own.
  env.appendChild(arg);
  EXPECT_EQ(arg.xml(), "<m:Arg xmlns:m=\"urn:m\">1</m:Arg>");
  EXPECT_TRUE(Document().loadXML(doc.xml()));
}

TEST(DomNamespaces, SubtreeDeclarationsInDocumentOrder) {
  using Declarations = std::vector<std::pair<std::string, std::string>>;
  // Declarations at several depths, after text and comments, on a last child
  // and on the sibling of a subtree; one element made in a namespace carries
  // the layer's own declaration, which is no attribute and is not listed.
  Document doc = parsed(
      "<r xmlns='urn:d' xmlns:a='urn:a'>t<!--c-->"
      "<a:e xmlns:b='urn:b'><x><y xmlns:c='urn:c'/></x>text<z xmlns:a='urn:a2'/></a:e>"
      "<f xmlns:d='urn:e'><g/></f>tail</r>");
  Node root = doc.documentElement();
  // The star matches elements alone, so the text and comment before them don't count: *[2] is f,
  // and its child is g. The new element goes under g.
  root.selectSingleNode("*[2]/*").appendChild(doc.createNode(NODE_ELEMENT, "m:Made", "urn:m"));
  // The same list asked element by element through handles.
  Declarations walked;
  // A std::function, because the lambda has to call itself by name. An element's own declarations
  // are added before those of its children, which gives document order.
  std::function<void(const Node&)> walk = [&](const Node& n) {
    for (const auto& d : n.namespaceDeclarations()) walked.push_back(d);
    for (Node c = n.firstChild(); c; c = c.nextSibling())
      if (c.nodeType() == NODE_ELEMENT) walk(c);
  };
  walk(root);
  EXPECT_EQ(walked, (Declarations{{"xmlns", "urn:d"},
                                  {"xmlns:a", "urn:a"},
                                  {"xmlns:b", "urn:b"},
                                  {"xmlns:c", "urn:c"},
                                  {"xmlns:a", "urn:a2"},
                                  {"xmlns:d", "urn:e"}}));
  // The direct call must give the same list as the walk, including the repeated prefix "a" with
  // its second URI.
  EXPECT_EQ(subtreeNamespaceDeclarations(root), walked);
  // A subtree alone stops at its own end; other nodes declare nothing.
  Node e = root.selectSingleNode("*[1]");
  // The list leaves out what a:e inherits from r and also xmlns:d on the sibling f that follows
  // it.
  EXPECT_EQ(subtreeNamespaceDeclarations(e),
            (Declarations{{"xmlns:b", "urn:b"}, {"xmlns:c", "urn:c"}, {"xmlns:a", "urn:a2"}}));
  // g has a child, m:Made, but its declaration is the layer's own, so nothing is listed.
  EXPECT_EQ(subtreeNamespaceDeclarations(root.selectSingleNode("*[2]/*")), Declarations{});
  EXPECT_TRUE(subtreeNamespaceDeclarations(root.firstChild()).empty());
  // The document node gives an empty list although the root below it has declarations; start from
  // documentElement() to get them.
  EXPECT_TRUE(subtreeNamespaceDeclarations(doc).empty());
}

TEST(DomNamespaces, LoadedDeclarationsAreTheWalkRightAfterTheLoad) {
  using Declarations = std::vector<std::pair<std::string, std::string>>;
  // f also declares the xml prefix explicitly. It is missing from the expected list, so a written
  // declaration of that prefix is left out like the implicit one.
  const std::string text =
      "<r xmlns='urn:d' xmlns:a='urn:a'>t<!--c-->"
      "<a:e xmlns:b='urn:b'><x><y xmlns:c='urn:c'/></x>text<z xmlns:a='urn:a2'/></a:e>"
      "<f xmlns:d='urn:e' xmlns:xml='http://www.w3.org/XML/1998/namespace'><g/></f>tail</r>";
  Document doc = parsed(text);
  const Declarations expected{{"xmlns", "urn:d"},   {"xmlns:a", "urn:a"}, {"xmlns:b", "urn:b"},
                              {"xmlns:c", "urn:c"}, {"xmlns:a", "urn:a2"}, {"xmlns:d", "urn:e"}};
  EXPECT_EQ(subtreeNamespaceDeclarations(doc.documentElement()), expected);
  EXPECT_EQ(doc.loadedNamespaceDeclarations(), expected);
  // The same bytes with their declaration and the white space kept.
  Document bytes;
  bytes.setPreserveWhiteSpace(true);
  ASSERT_TRUE(bytes.loadBytes("<?xml version='1.0' encoding='UTF-8'?>\n" + text + "\n"));
  EXPECT_EQ(bytes.loadedNamespaceDeclarations(), expected);
  // A failed load, and a new document, declare nothing.
  EXPECT_FALSE(doc.loadXML("<r xmlns:a='urn:a'><a:e></r>"));
  EXPECT_TRUE(doc.loadedNamespaceDeclarations().empty());
  EXPECT_TRUE(Document().loadedNamespaceDeclarations().empty());
}

TEST(DomHandles, OutliveDocumentAndReload) {
  Node kept;
  {
    Document doc = parsed("<r><a>1</a></r>");
    kept = doc.selectSingleNode("//a");
    Document alias = doc;  // copies share one document object
    // Loading through the alias replaces the content that doc sees too, but the old tree lives on
    // because kept still refers to it.
    ASSERT_TRUE(alias.loadXML("<n/>"));
    EXPECT_EQ(doc.documentElement().nodeName(), "n");
  }
  EXPECT_EQ(kept.text(), "1");
  EXPECT_EQ(kept.parentNode().nodeName(), "r");
  // The owner is the old tree with root r, not the document object's newer content with root n.
  EXPECT_EQ(kept.ownerDocument().documentElement().nodeName(), "r");
}

// The child count of root can be traced: 20 even nodes go in, 10 multiples of 4 come out, 5 odd
// nodes go in carrying a child each, e9 ends up outside and e3 is added, so 10 + 5 - 1 + 1 = 15.
TEST(DomHandles, NodesMovedInAndOutOftenLiveTillTheLastHandle) {
  // Nodes attached, removed, re-attached and dropped in every order: each is
  // freed once, with the last handle on its tree.
  Node kept;
  {
    Document doc;
    Node root = doc.appendChild(doc.createElement("r"));
    std::vector<Node> made;
    for (int i = 0; i < 40; ++i) made.push_back(doc.createElement("e" + std::to_string(i)));
    for (int i = 0; i < 40; i += 2) root.appendChild(made[i]);
    for (int i = 0; i < 40; i += 4) root.removeChild(made[i]);
    for (int i = 0; i < 40; i += 8) made[i + 1].appendChild(made[i]);
    for (int i = 0; i < 40; i += 8) root.appendChild(made[i + 1]);
    root.removeChild(made[9]);
    root.appendChild(made[9]);
    root.removeChild(made[9]);
    made[3].setAttribute("k", "v");
    root.appendChild(made[3]);
    kept = made[8];  // under made[9], which is out of the tree again
    EXPECT_EQ(root.childNodes().length(), 15);
  }
  EXPECT_EQ(kept.nodeName(), "e8");
  // Root and the vector of handles are gone by now. The one handle left keeps e8 and also its
  // parent e9, a detached subtree that root no longer holds.
  EXPECT_EQ(kept.parentNode().nodeName(), "e9");
}

TEST(DomDocument, CloneAndSaveIntoAnotherAreIndependent) {
  Document doc = parsed("<?xml version='1.0'?><r a='1'><c/></r>");
  // A cloned document node can be wrapped as a Document again; the last line of this test shows
  // that an element can't.
  Document clone(doc.cloneNode(true));
  Document copy;
  doc.save(copy);
  // The change comes after both copies are made, so a copy that shared nodes with doc would show
  // "2".
  doc.documentElement().setAttribute("a", "2");
  EXPECT_EQ(clone.documentElement().getAttribute("a").value(), "1");
  EXPECT_EQ(copy.xml(), "<?xml version='1.0'?>\r\n<r a=\"1\"><c/></r>\r\n");
  EXPECT_THROW(Document(doc.documentElement()), ComError);
}

TEST(DomDocument, Properties) {
  Document doc;
  doc.setProperty("SelectionLanguage", "XPath");
  // Both kinds of quotes are accepted, and the value is read back exactly as written. evaluate()
  // registers these prefixes last, so they override the document's own declarations.
  doc.setProperty("SelectionNamespaces", "xmlns:a='urn:a' xmlns:b=\"urn:b\"");
  EXPECT_EQ(doc.getProperty("SelectionNamespaces"), "xmlns:a='urn:a' xmlns:b=\"urn:b\"");
  EXPECT_EQ(doc.getProperty("ProhibitDTD"), "true");
  // The refused pairs cover a declaration without a value, a name that isn't an xmlns one, an
  // unsupported language, an unknown property and a number that doesn't parse.
  const char* bad[][2] = {{"SelectionNamespaces", "xmlns:a="},
                          {"SelectionNamespaces", "a='urn:a'"},
                          {"SelectionLanguage", "XSLPattern"},
                          {"NoSuchProperty", "1"},
                          {"MaxElementDepth", "x"}};
  for (auto& b : bad) EXPECT_THROW(doc.setProperty(b[0], b[1]), ComError) << b[0] << " " << b[1];
}

TEST(DomElements, GetElementsByTagName) {
  Document doc = parsed("<r><jt:a xmlns:jt='u'><jt:a/></jt:a><b/></r>");
  // The qualified name is matched as written, at any depth, so the jt:a nested in another jt:a
  // counts too.
  EXPECT_EQ(doc.documentElement().getElementsByTagName("jt:a").length(), 2);
  // The element asked isn't part of its own result: two jt:a and one b, without r. Asked of the
  // document, as on the next line, the root is included.
  EXPECT_EQ(doc.documentElement().getElementsByTagName("*").length(), 3);
  EXPECT_EQ(doc.getElementsByTagName("r").length(), 1);
}

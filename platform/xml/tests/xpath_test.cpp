// XPath selection and its namespace prefixes.
#include <fd/xml.h>

#include <gtest/gtest.h>

using namespace fd::xml;

namespace {
// Selects nodes by XPath from documents, elements, a text and an attribute, and checks counts,
// order, node identity and the errors raised. Prefixes in a query come from the
// SelectionNamespaces property and from the document's own declarations, and the property wins
// where both define one. This sample serves several tests, each of which loads it into its own
// Document. Its third item, other, is in urn:jt through a default namespace, not through a prefix.
const char* kDoc =
    "<soapENV:Envelope xmlns:soapENV='urn:env' xmlns:jt='urn:jt'>"
    "<soapENV:Body><jt:Item n='1'>a</jt:Item><jt:Item n='2'>b</jt:Item>"
    "<other xmlns='urn:jt'>c</other></soapENV:Body></soapENV:Envelope>";
}

TEST(XPath, SelectionTable) {
  Document doc;
  ASSERT_TRUE(doc.loadXML(kDoc));
  doc.setProperty("SelectionLanguage", "XPath");
  // The prefixes e and j differ from those in the document on purpose: names match by namespace
  // URI, so j:Item finds jt:Item.
  doc.setProperty("SelectionNamespaces", "xmlns:e='urn:env' xmlns:j='urn:jt'");
  Node body = doc.selectSingleNode("/e:Envelope/e:Body");
  ASSERT_TRUE(body);
  struct Case {
    Node from;
    const char* xpath;
    long count;
    const char* firstText;
  };
  const Case cases[] = {
      {doc, "//j:Item", 2, "a"},
      {doc, "//jt:Item", 2, "a"},  // the document's own prefix, in scope
      {doc, "//j:Item[@n='2']", 1, "b"},
      {doc, "//j:Item[.='b']/@n", 1, "2"},
      {doc, "//j:other", 1, "c"},  // default namespace needs a prefix in XPath
      {doc, "//other", 0, nullptr},
      {body, "j:Item", 2, "a"},
      {body, "*", 3, "a"},
      {body.firstChild(), "..", 1, "abc"},
      {body.firstChild(), "following-sibling::*[1]", 1, "b"},
      {doc, "//*", 5, "abc"},
      {doc, "//j:Missing", 0, nullptr},
      {doc, "//j:other | //j:Item[2] | //j:Item[1]", 3, "a"},  // document order
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xpath);
    NodeList list = c.from.selectNodes(c.xpath);
    EXPECT_EQ(list.length(), c.count);
    Node single = c.from.selectSingleNode(c.xpath);
    EXPECT_EQ(bool(single), c.count > 0);
    if (c.firstText) {
      EXPECT_EQ(list.item(0).text(), c.firstText);
      // Compares the nodes, not their texts: the single selection must be the first node of the
      // list.
      EXPECT_EQ(single, list.item(0));
    }
  }
}

TEST(XPath, SelectionNamespacesOverrideDocumentPrefixes) {
  Document doc;
  ASSERT_TRUE(doc.loadXML(kDoc));
  doc.setProperty("SelectionNamespaces", "xmlns:jt='urn:other'");
  // The query's jt now means urn:other while the Items are in urn:jt, so a query that finds two
  // nodes without the property finds none.
  EXPECT_EQ(doc.selectNodes("//jt:Item").length(), 0);
}

TEST(XPath, ErrorsRaise) {
  Document doc;
  ASSERT_TRUE(doc.loadXML(kDoc));
  const char* bad[] = {"//", "count(//*)", "//undeclared:x", "//*[", "string(/)"};
  for (const char* x : bad) {
    SCOPED_TRACE(x);
    try {
      doc.selectNodes(x);
      ADD_FAILURE() << "no error";
    } catch (const ComError& e) {
      EXPECT_EQ(e.Error(), kFail);
      // The message must quote the expression, so that a caller can tell which query failed.
      EXPECT_NE(std::string(e.what()).find(x), std::string::npos) << e.what();
    }
  }
  // Nesting this deep has to end in a ComError and not in an exhausted stack.
  std::string deep(500, '(');
  EXPECT_THROW(doc.selectNodes(deep + "1" + std::string(500, ')')), ComError);
}

TEST(XPath, DocumentOrderAfterMoves) {
  Document doc;
  ASSERT_TRUE(doc.loadXML("<r><a/><b/><c><d/></c></r>"));
  Node r = doc.documentElement();
  // Inserting a node that is already in the tree moves it. The children of r go from a b c to c a
  // b, then c b a, then n c b a, with d inside c throughout.
  r.insertBefore(doc.selectSingleNode("//c"), r.firstChild());  // c (with d) first now
  r.appendChild(doc.selectSingleNode("//a"));
  r.insertBefore(doc.createElement("n"), r.firstChild());
  std::string order;
  for (Node n : doc.selectNodes("//*")) order += n.nodeName();
  EXPECT_EQ(order, "rncdba");
  order.clear();
  for (Node n : doc.selectNodes("//a | //d | //n | //b")) order += n.nodeName();
  // The result follows the tree as it stands after the moves, not the order of the names in the
  // union.
  EXPECT_EQ(order, "ndba");
}

TEST(XPath, NamespaceAxisGivesNoNodes) {
  Document doc;
  ASSERT_TRUE(doc.loadXML(kDoc));
  // The namespace axis is accepted and gives an empty list, not an error.
  EXPECT_EQ(doc.selectNodes("//namespace::*").length(), 0);
  NodeList list = doc.selectNodes("//jt:Item");
  EXPECT_EQ(list.nextNode().text(), "a");
  EXPECT_EQ(list.nextNode().text(), "b");
  // The two calls before this used up the list; past its end nextNode gives a null node, as item
  // does for an index out of range.
  EXPECT_FALSE(list.nextNode());
  EXPECT_FALSE(list.item(5));
}

TEST(XPath, PlainChildPathsSelectAsTheirLongForm) {
  // Paths of plain names are walked directly; they must select exactly what
  // the same steps written with the child axis select.
  Document doc;
  // Four b.x elements count for a/b.x: 1, 3, 4 and 7. Number 5 is in urn:p, 6 lies below d in
  // urn:d, and 7 is written with xmlns='' and so has no namespace.
  ASSERT_TRUE(doc.loadXML(
      "<r><a><b.x>1</b.x><b-y>2</b-y><b.x>3</b.x></a><a/><a><b.x>4</b.x><p:b.x xmlns:p='urn:p'>5</p:b.x>"
      "<d xmlns='urn:d'><b.x>6</b.x></d><b.x xmlns=''>7</b.x></a>text<_u/></r>"));
  Node root = doc.documentElement();
  Node text = root.lastChild().previousSibling();
  ASSERT_EQ(text.nodeType(), NODE_TEXT);
  // An attribute that belongs to no element; as a starting point without child elements it must
  // give an empty list.
  Node attr = doc.createAttribute("n");
  struct Case {
    Node from;
    const char* plain;
    const char* longForm;
    long count;
  };
  // The names with a dot, a hyphen and a leading underscore are there because these characters
  // belong to a name: b-y is one step, not a subtraction.
  const Case cases[] = {
      {root, "a/b.x", "child::a/child::b.x", 4},
      {root, "a", "child::a", 3},
      {root, "a/b-y", "child::a/child::b-y", 1},
      {root, "a/d/b.x", "child::a/child::d/child::b.x", 0},  // in a namespace
      {root, "_u", "child::_u", 1},
      {doc, "r/a/b.x", "child::r/child::a/child::b.x", 4},
      {doc, "a", "child::a", 0},
      {root, "missing/b.x", "child::missing/child::b.x", 0},
      {text, "a", "child::a", 0},
      {attr, "a", "child::a", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plain);
    NodeList plain = c.from.selectNodes(c.plain);
    NodeList full = c.from.selectNodes(c.longForm);
    ASSERT_EQ(plain.length(), c.count);
    ASSERT_EQ(full.length(), c.count);
    for (long i = 0; i < c.count; ++i) EXPECT_EQ(plain.item(i), full.item(i)) << i;
    // When nothing matches, the single selection must equal a null Node.
    EXPECT_EQ(c.from.selectSingleNode(c.plain), c.count ? full.item(0) : Node());
  }
  EXPECT_EQ(root.selectNodes("a/b.x").item(3).text(), "7");
}

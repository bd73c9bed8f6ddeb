// XPath selection and its namespace prefixes.
#include <fd/xml.h>

#include <gtest/gtest.h>

using namespace fd::xml;

namespace {
const char* kDoc =
    "<soapENV:Envelope xmlns:soapENV='urn:env' xmlns:jt='urn:jt'>"
    "<soapENV:Body><jt:Item n='1'>a</jt:Item><jt:Item n='2'>b</jt:Item>"
    "<other xmlns='urn:jt'>c</other></soapENV:Body></soapENV:Envelope>";
}

TEST(XPath, SelectionTable) {
  Document doc;
  ASSERT_TRUE(doc.loadXML(kDoc));
  doc.setProperty("SelectionLanguage", "XPath");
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
      EXPECT_EQ(single, list.item(0));
    }
  }
}

TEST(XPath, SelectionNamespacesOverrideDocumentPrefixes) {
  Document doc;
  ASSERT_TRUE(doc.loadXML(kDoc));
  doc.setProperty("SelectionNamespaces", "xmlns:jt='urn:other'");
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
      EXPECT_NE(std::string(e.what()).find(x), std::string::npos) << e.what();
    }
  }
  std::string deep(500, '(');
  EXPECT_THROW(doc.selectNodes(deep + "1" + std::string(500, ')')), ComError);
}

TEST(XPath, DocumentOrderAfterMoves) {
  Document doc;
  ASSERT_TRUE(doc.loadXML("<r><a/><b/><c><d/></c></r>"));
  Node r = doc.documentElement();
  r.insertBefore(doc.selectSingleNode("//c"), r.firstChild());  // c (with d) first now
  r.appendChild(doc.selectSingleNode("//a"));
  r.insertBefore(doc.createElement("n"), r.firstChild());
  std::string order;
  for (Node n : doc.selectNodes("//*")) order += n.nodeName();
  EXPECT_EQ(order, "rncdba");
  order.clear();
  for (Node n : doc.selectNodes("//a | //d | //n | //b")) order += n.nodeName();
  EXPECT_EQ(order, "ndba");
}

TEST(XPath, NamespaceAxisGivesNoNodes) {
  Document doc;
  ASSERT_TRUE(doc.loadXML(kDoc));
  EXPECT_EQ(doc.selectNodes("//namespace::*").length(), 0);
  NodeList list = doc.selectNodes("//jt:Item");
  EXPECT_EQ(list.nextNode().text(), "a");
  EXPECT_EQ(list.nextNode().text(), "b");
  EXPECT_FALSE(list.nextNode());
  EXPECT_FALSE(list.item(5));
}

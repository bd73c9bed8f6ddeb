// Links of jt:Assign as the reader binds them: operator inputs bound to the
// settings they fill, links from run-time metadata kept as relations, links
// kept with their service, and a mail that a service's link points at
// folded into that service as its error notification.
#include "ModelFixture.h"
#include "TestFiles.h"
#include "TLDependentItem.h"
#include "TLRelations.h"
#include "TLSetupNodeImpl.h"
#include "reader/TLDirectionsDocumentReader.h"
#include "reader/TLReaderDocument.h"
#include "writer/TLDirectionsDocumentWriter.h"

#include <fd/paths.h>
#include <fd/xml/dom.h>

#include <algorithm>
#include <string>

namespace TLCore {
namespace {

using Reader = TLDirectionsDocumentReader;

std::string FixtureText(const char* name) {
  std::string text;
  EXPECT_TRUE(fd::paths::read_file(std::string(FD_TEST_SOURCE_DIR) + "/data/reader/" + name, text));
  return text;
}

// TEXT with the first FROM replaced by TO (the test fails when FROM is missing).
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

std::string FirstText(TLServiceItem* item, int id, int index = 0) {
  TLVariant value;
  if (item->GetAttributeValue(value, OID(id), index) != eSuccess) return "<none>";
  return value.GetType() == eVtOID ? value.GetName() : static_cast<const char*>(value);
}

int DependentCount(TLServiceItemImpl* item, TLDependentItem::Kind kind) {
  int count = 0;
  for (int i = 0; i < item->GetDependentItemCount(); ++i)
    if (item->GetNextDependentItems(i)->GetKind() == kind) ++count;
  return count;
}

class ReaderLinks : public ModelTest {
 protected:
  void Read(const std::string& text) { ReadIntoDocument(document(), text.c_str(), true); }

  TLInputItem* InputAt(int position) {
    std::string path = "//jt:Setup/jt:OperatorInputs/jt:Group[1]/jt:Input[" +
                       std::to_string(position) + "]";
    return setup().FindEditItemDetailInfo(path.c_str());
  }
  TLServiceItemImpl* Step(int index) {
    std::vector<TLServiceItem*> items;
    process().CollectServiceItems(items);
    return index < static_cast<int>(items.size()) ? static_cast<TLServiceItemImpl*>(items[index])
                                                  : nullptr;
  }
  std::string Write() {
    TLDirectionsDocumentWriter writer;
    writer.SetIdentifierSource([] { return std::string("_ID4R_00112233445566778899AABBCCDDEEFF"); });
    return writer.WriteDocument(document());
  }
};

TEST_F(ReaderLinks, InputsAreBoundAndOtherLinksKept) {
  Read(FixtureText("links.xml"));
  TLServiceItemImpl* mail = Step(1);
  TLServiceItemImpl* fax = Step(2);
  ASSERT_NE(mail, nullptr);
  ASSERT_NE(fax, nullptr);
  ASSERT_EQ(mail->GetItemServiceType(), TLServiceItemMeta::eMail);
  ASSERT_EQ(fax->GetItemServiceType(), TLServiceItemMeta::eFax);

  // The text() of an input's value and an attribute element: bound.
  ASSERT_NE(InputAt(1)->GetAttribute(), nullptr);
  EXPECT_EQ(mail->GetEditItemDetailInfo(OID(70050)).GetLabel(), std::string("Subject"));
  // Destination before source in the jt:Duplicate: the same binding.  The
  // choice takes the signature's candidates, and on a PDF the visible
  // signature keyword stands for the PDF signature.
  ASSERT_NE(InputAt(2)->GetAttribute(), nullptr);
  TLEditItemDetailInfo& sign = mail->GetEditItemDetailInfo(OID(70112));
  EXPECT_EQ(sign.GetLabel(), std::string("Sign"));
  TLOIDs candidate = eOIDNone;
  ASSERT_EQ(sign.GetCandidateValue(0, candidate), eSuccess);
  EXPECT_EQ(static_cast<int>(candidate), 70116);
  // A link to nothing in the document is dropped; the input stays unbound.
  EXPECT_EQ(InputAt(3)->GetAttribute(), nullptr);
  EXPECT_EQ(TLRelationManager::Instance().GetRelationCount(), 3);
  EXPECT_EQ(document().GetAssignAttributeCount(), 2);

  // The run-time metadata end is kept as an element of its own.
  TLRelationalElement* metadata =
      document().GetUnregisteredAttributes()->FindElementByName("//jt:Metadata/jt:Job/jt:Identifier");
  ASSERT_NE(metadata, nullptr);
  EXPECT_STREQ(metadata->GetXMLAttribute("xsi:type"), "jt:Replace");  // none given
  ASSERT_EQ(metadata->GetNextAttributeInfoItemCount(), 2);
  EXPECT_EQ(metadata->GetNextAttributeInfoItem(0),
            std::make_pair(std::string("jt:associationName"), std::string("an")));

  // A service's own link is kept with it even though it points at nothing.
  ASSERT_EQ(DependentCount(mail, TLDependentItem::eAssign), 1);
  TLDependentItem* kept = mail->GetNextDependentItems(0);
  EXPECT_EQ(kept->Attributes().at(0), std::make_pair(std::string("jt:kept"), std::string("yes")));
  ASSERT_EQ(kept->Duplicates().size(), 1u);
  std::string destination, type;
  kept->Duplicates()[0].GetDestination(destination, type);
  EXPECT_EQ(destination, "//jt:DocumentProcess/jt:Distribute[9]/jt:Subject");

  // The mail the fax's link points at is the fax's error notification: its
  // addresses, subject and comment move to the fax, the mail and the link go.
  EXPECT_EQ(FirstText(fax, 72009, 0), "ops@example.com");
  EXPECT_EQ(FirstText(fax, 72009, 1), "boss@example.com");
  EXPECT_EQ(FirstText(fax, 72010), "failed");
  EXPECT_EQ(FirstText(fax, 72011), "see log");
  EXPECT_EQ(fax->GetDependentItemCount(), 0);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(DependentCount(Step(i), TLDependentItem::eServiceItem), 0) << i;
}

// Written back, every kept link is there again and selects its node; the
// written text reads back into the same text.
TEST_F(ReaderLinks, LinksAreWrittenBack) {
  Read(FixtureText("links.xml"));
  std::string first = Write();
  fd::xml::Document dom;
  ASSERT_TRUE(dom.loadXML(first));
  dom.setProperty("SelectionNamespaces",
                  "xmlns:jt='http://www.welby.example/2003/12/vxm/jobTemplate' "
                  "xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'");
  struct Expected {
    const char* source;
    const char* destination;
  } const links[] = {
      {"//jt:Setup/jt:OperatorInputs/jt:Group[1]/jt:Input[1]/jt:Value", "/jt:Subject"},
      {"//jt:Setup/jt:OperatorInputs/jt:Group[1]/jt:Input[2]/jt:Value", "/jt:Signature/jt:Method"},
      {"//jt:Metadata/jt:Job/jt:Identifier", "/jt:Comment"},
      {"//jt:DocumentProcess/jt:Distribute[1]/jt:Subject", "jt:Distribute[9]/jt:Subject"},
      {"/jt:Result/jt:Messaging", "/jt:Message[1]/jt:Enabled"},
  };
  fd::xml::NodeList duplicates = dom.selectNodes("//jt:Duplicate");
  ASSERT_EQ(duplicates.length(), static_cast<long>(std::size(links)));
  for (const Expected& link : links) {
    bool found = false;
    for (long i = 0; i < duplicates.length() && !found; ++i) {
      std::string source = duplicates.item(i).selectSingleNode("jt:Source/@jt:xpath").text();
      std::string destination = duplicates.item(i).selectSingleNode("jt:Destination/@jt:xpath").text();
      found = source.find(link.source) != std::string::npos &&
              destination.find(link.destination) != std::string::npos;
    }
    EXPECT_TRUE(found) << link.source << " -> " << link.destination;
  }
  document().Reset();
  Read(first);
  EXPECT_EQ(Write(), first);
}

// A jt:Duplicate end without a path, or with an empty one, ends the read; a
// choice bound to nothing ends it with its own exception.
TEST(ReaderLinkErrors, BrokenEnds) {
  const std::string text = FixtureText("links.xml");
  const std::string metadataEnd = "jt:xpath=\"//jt:Metadata/jt:Job/jt:Identifier\"";
  struct Case {
    std::string text;
    Reader::ETLDirectionsDocumentReaderException expected;
  } const cases[] = {
      {Replaced(text, metadataEnd, "jt:other=\"x\""), Reader::eInvalidAttributeValue},
      {Replaced(text, metadataEnd, ""), Reader::eInvalidAttributeValue},
      {Replaced(text, metadataEnd, "jt:xpath=\"\""), Reader::eInvalidFilePath},
      {Replaced(text, "jt:Group[1]/jt:Input[2]/jt:Value\"", "jt:Group[1]/jt:Input[9]/jt:Value\""),
       Reader::eNoXPath},
  };
  for (const Case& c : cases) {
    TLDirectionsDocumentImpl& document = TLDirectionsDocumentImpl::Instance();
    document.Reset();
    try {
      ReadIntoDocument(document, c.text.c_str(), true);
      ADD_FAILURE() << "read: expected " << c.expected;
    } catch (int error) {
      EXPECT_EQ(error, c.expected);
    }
    document.Reset();
  }
}

// The link after the twelfth distribution belongs to the twelfth: the first
// one's path is a text prefix of the twelfth's, but not a prefix by steps.
TEST_F(ReaderLinks, LinkOfTheTwelfthStepStaysWithIt) {
  std::string text = FixtureText("links.xml");
  std::size_t begin = text.find("<jt:Acquire>");
  std::size_t end = text.find("</jt:DocumentProcess>");
  std::string flow = "<jt:Acquire><jt:Scanner><jt:ColorMode>Color</jt:ColorMode></jt:Scanner></jt:Acquire>";
  for (int i = 0; i < 12; ++i)
    flow += "<jt:Distribute><jt:Destinations><jt:Fax><jt:DialNumber>" + std::to_string(100 + i) +
            "</jt:DialNumber></jt:Fax></jt:Destinations></jt:Distribute>";
  flow +=
      "<jt:Assign><jt:Duplicate xsi:type=\"jt:Replace\">"
      "<jt:Source jt:xpath=\"//jt:DocumentProcess/jt:Distribute[12]/jt:Result/jt:Messaging/node()\"/>"
      "<jt:Destination jt:xpath=\"//jt:DocumentProcess/jt:Message[1]/jt:Enabled/node()\"/>"
      "</jt:Duplicate></jt:Assign>"
      "<jt:Message><jt:Enabled>false</jt:Enabled><jt:Subject>s</jt:Subject>"
      "<jt:Smtp><jt:Address>ops@example.com</jt:Address></jt:Smtp></jt:Message>";
  text.replace(begin, end - begin, flow);
  // The inputs' links now point at nothing, which a choice cannot be.
  text = Replaced(text, "xsi:type=\"jt:ChoiceType\"", "xsi:type=\"jt:StringType\"");
  Read(text);
  EXPECT_EQ(FirstText(Step(12), 72009), "ops@example.com");
  EXPECT_EQ(Step(1)->GetAttributeCount(OID(72009)), 0);
}

// The reader finds the item a link path lies on from an index of the
// flow's paths; it must answer as its walk over the flow and the attached
// service items does, before and after the flow changes.
TEST_F(ReaderLinks, ItemOfAPathIsFoundAsByTheWalk) {
  for (const char* fixture : {"services.xml", "links.xml", "concurrence.xml", "fax_notification.xml"}) {
    SCOPED_TRACE(fixture);
    std::string text = FixtureText(fixture);
    Reader reader;
    reader.ReadFromBuff(text.c_str());
    reader.GetDocument(&document().Header(), &setup(), &process());
    std::vector<TLServiceItem*> items;
    process().CollectServiceItems(items);
    ASSERT_GE(items.size(), 2u);
    std::vector<std::string> paths;
    for (TLServiceItem* item : items) {
      auto* impl = static_cast<TLServiceItemImpl*>(item);
      for (int i = 0; i < impl->GetDependentItemCount(); ++i) {
        TLDependentItem* dependent = impl->GetNextDependentItems(i);
        if (dependent->GetKind() == TLDependentItem::eServiceItem && dependent->GetServiceItem())
          paths.push_back(static_cast<TLServiceItemImpl*>(dependent->GetServiceItem())->GetPath());
      }
      paths.push_back(impl->GetPath());
    }
    // Each path, a path below it, the same step at another position, its
    // normal form and a text that only starts like it.
    std::vector<std::string> questions = {"", "//jt:Setup/jt:OperatorInputs/jt:Group[1]"};
    for (const std::string& path : paths) {
      questions.push_back(path);
      questions.push_back(path + "/jt:Subject/node()");
      questions.push_back(path + "2/jt:Subject");
      questions.push_back(Reader::GetServiceElementPath(path) + "/jt:Address");
      std::string moved = path;
      std::size_t bracket = moved.rfind('[');
      if (bracket != std::string::npos) moved.insert(bracket + 1, "1");
      questions.push_back(moved);
    }
    auto agree = [&](const char* step) {
      int found = 0;
      for (const std::string& question : questions) {
        TLServiceItem* walked = reader.FindServiceItemByWalk(question);
        found += walked != nullptr;
        EXPECT_EQ(reader.FindServiceItemByXPath(question), walked) << step << ": " << question;
      }
      return found;
    };
    EXPECT_GT(agree("read"), 0);
    // A step without followers goes (removing one deletes it alone); its own
    // paths then find nothing or another item.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
      auto* parent = static_cast<TLServiceItemImpl*>(*it);
      if (parent->NextItems().empty() || parent->NextItems().back()->GetNextServiceItemCount() > 0)
        continue;
      parent->RemoveNextServiceItem(parent->NextItems().back());
      agree("removed");
      break;
    }
    document().Reset();
  }
}

}  // namespace
}  // namespace TLCore

#include "reader/TLLinkPathIndex.h"

namespace TLCore {
namespace {

// The index answers every path as XPath would, on the document's own
// prefixes; paths it cannot take apart are handed to XPath.  Each path is
// asked twice (the second answer may come from lists the first collected),
// and the table runs in both orders, so that an answer never depends on
// what was asked before it.  jt:Big has more children than a step walks
// before it collects them, jt:s few: both ways of taking a step are asked.
TEST(LinkPathIndex, AgreesWithXPath) {
  // "j" is bound to the job-template namespace deeper in the document, and
  // the root binds "jt" to another one: names match by namespace, not text.
  std::string big = "<big xmlns:j='urn:jt'>";
  for (int i = 1; i <= 80; ++i)
    big += i % 3 ? "<j:G><j:I>" + std::to_string(i) + "</j:I><j:I/>" + (i % 5 ? "" : "<j:J/>") + "</j:G>"
                 : std::string("<j:H/>");
  big += "</big>";
  std::vector<const char*> paths = {
      "//s/j:G[2]/j:I", "//s/j:G[2]/j:I[2]", "//s/j:G/j:I[2]", "//s/j:G[3]", "//s/jt:G",
      "//s/jt:G[1]/j:I", "//j:G/j:I[1]", "//j:I", "//plain/x", "//plain/x[2]", "//s/j:G[1]/j:I[@a]",
      "//s/j:G[2]/j:I/@a", "//s//j:I", "//nothing", "//s/j:G[0]", "//s/k:G",
      "//big/j:G", "//big/j:G[53]/j:I[2]", "//big/j:G[54]", "//big/j:G[53]/j:I[3]",
      "//big/j:H[26]", "//big/j:H[27]", "//big/j:G/j:I[2]", "//big/j:G/j:I[3]", "//big/jt:G[1]",
      "//r/big/j:G[40]/j:I", "//j:G[2]/j:I[2]", "//j:G/j:H", "//big/j:G[47]/j:J",
      "//big/j:G[48]/j:J", "//big/j:G[1]/j:J", "//big/j:G[54]/j:J[1]"};
  for (bool reversed : {false, true}) {
    fd::xml::Document dom;
    ASSERT_TRUE(dom.loadXML(
        "<r xmlns:jt='urn:other'><s xmlns:j='urn:jt'><j:G><j:I>1</j:I><j:I>2</j:I></j:G>"
        "<j:G><j:I a='x'>3</j:I></j:G><jt:G/></s><plain><x/></plain>" + big + "</r>"));
    std::map<std::string, std::string> namespaces{{"xmlns:jt", "urn:other"}, {"xmlns:j", "urn:jt"}};
    dom.setProperty("SelectionNamespaces", "xmlns:jt='urn:other' xmlns:j='urn:jt'");
    TLLinkPathIndex index(dom.documentElement(), namespaces);
    if (reversed) std::reverse(paths.begin(), paths.end());
    for (const char* path : paths) {
      bool expected = false;
      try {
        expected = static_cast<bool>(dom.documentElement().selectSingleNode(path));
      } catch (const fd::xml::ComError&) {
        EXPECT_THROW(index.Selects(path), fd::xml::ComError) << path;
        continue;
      }
      EXPECT_EQ(index.Selects(path), expected) << path;
      EXPECT_EQ(index.Selects(path), expected) << path << " (asked again)";
    }
  }
}

}  // namespace
}  // namespace TLCore

/*
 * Exercises the job template writer from three sides: the exact text, the structure found in it by
 * XPath, and the files it ends up in. The flow tests link service items in a model document, turn
 * it into text with a fixed identifier, and compare pieces of that text, or a second write, with
 * what is expected. The round trip tests feed written text back to the reader and write once more,
 * so they need reader and writer to agree. The last two tests leave the model out and check how
 * WriteDocumentFile replaces or creates a file.
 */
#include "ModelFixture.h"
#include "TLDocumentIO.h"
#include "reader/TLDirectionsDocumentReader.h"
#include "reader/TLReaderDocument.h"
#include "writer/TLDirectionsDocumentWriter.h"
#include "writer/TLElementWriter.h"

#include <fd/paths.h>
#include <fd/testsupport.h>
#include <fd/xml/dom.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

#include <regex>
#include <string>

namespace TLCore {
namespace {

// Stands in for a generated identifier, so that the keyword in the written header is the same in
// each run and texts can be compared byte for byte.
const char* const kId = "_ID4R_00112233445566778899AABBCCDDEEFF";

class DocumentWriter : public ModelTest {
 protected:
  // Writes the current model with a fresh writer each time. The depth is read through a static
  // call, so it outlives the writer: if a start tag were left without its end tag, the count would
  // not return to 0.
  std::string Write() {
    TLDirectionsDocumentWriter writer;
    writer.SetIdentifierSource([] { return std::string(kId); });
    std::string text = writer.WriteDocument(document());
    EXPECT_EQ(TLElementWriter::GetCurrentDepth(), 0);
    return text;
  }

  // The element names directly below jt:DocumentProcess, nested ones in
  // brackets, e.g. "Acquire Concurrence[Distribute Distribute]".
  static std::string Shape(const std::string& text) {
    std::size_t begin = text.find("<jt:DocumentProcess>");
    std::size_t end = text.find("</jt:DocumentProcess>");
    // The start tag is 20 characters long, so the body begins right behind it and the length
    // shrinks by the same 20. Both tags have to be present in the text.
    std::string body = text.substr(begin + 20, end - begin - 20);
    std::string shape;
    // The space or bracket after the name makes the match end at a whole element name, with or
    // without attributes. Elements that are not in this list do not show up in the shape at all.
    std::regex tag(R"(<(/?)jt:(Acquire|Distribute|Print|Sequence|Concurrence)[ >])");
    for (std::sregex_iterator it(body.begin(), body.end(), tag), stop; it != stop; ++it) {
      std::string name = (*it)[2];
      bool closing = (*it)[1].length() > 0;
      bool container = name == "Sequence" || name == "Concurrence";
      // Steps count once, at their start tag. Only the two containers need their end tag, which
      // becomes the closing bracket.
      if (!container && closing) continue;
      if (closing) {
        shape += "]";
      } else {
        // A space separates siblings, but not the first entry of the text or of a bracket. After
        // "Acquire" a container gives "Acquire Concurrence[", and its first child follows
        // directly.
        if (!shape.empty() && shape.back() != '[') shape += " ";
        shape += name + (container ? "[" : "");
      }
    }
    return shape;
  }

  TLServiceItemImpl* Scan() {
    TLServiceItemImpl* scan = Item(TLServiceItemMeta::eScan);
    scan->SetAttributeValue(OID(71200), TLVariant(OID(71204)), 0);
    return scan;
  }
};

// Pins the complete text, including CRLF line ends, tab indentation, empty header elements and the
// escaped ampersand in the name. A deliberate change to the output format has to be repeated here.
TEST_F(DocumentWriter, NewDocumentWithOneScanIsWrittenByteForByte) {
  process().AddNextServiceItem(Scan());
  document().Header().SetName("Scan & keep");
  // The container identifier is asked for at run time, because the expected text cannot spell it
  // out as a constant the way it does with the fixed keyword.
  std::string container = TLDirectionsDocumentImpl::GetContainerID();
  std::string want =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
      "<!-- edited with task line editor -->\r\n"
      "<soapENV:Envelope xmlns:jt=\"http://www.welby.example/2003/12/vxm/jobTemplate\" "
      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\r\n"
      "\t<soapENV:Header>\r\n"
      "\t\t<jt:JobTemplate>\r\n"
      "\t\t\t<jt:Name>Scan &amp; keep</jt:Name>\r\n"
      "\t\t\t<jt:Description></jt:Description>\r\n"
      "\t\t\t<jt:Copyright></jt:Copyright>\r\n"
      "\t\t\t<jt:Author></jt:Author>\r\n"
      "\t\t\t<jt:CreatedBy></jt:CreatedBy>\r\n"
      "\t\t\t<jt:TargetInterpreters>\r\n"
      "\t\t\t</jt:TargetInterpreters>\r\n"
      "\t\t\t<jt:ExecutionHints>\r\n"
      "\t\t\t\t<jt:Resources>\r\n"
      "\t\t\t\t\t<jt:Resource>Acquire/Scanner/BW</jt:Resource>\r\n"
      "\t\t\t\t</jt:Resources>\r\n"
      "\t\t\t</jt:ExecutionHints>\r\n"
      "\t\t\t<jt:Keywords>\r\n"
      "\t\t\t\t<jt:Keyword>_ID4R_00112233445566778899AABBCCDDEEFF</jt:Keyword>\r\n"
      "\t\t\t</jt:Keywords>\r\n"
      "\t\t</jt:JobTemplate>\r\n"
      "\t</soapENV:Header>\r\n"
      "\t<soapENV:Body>\r\n"
      "\t\t<jt:ProcessRequest>\r\n"
      "\t\t\t<jt:Setup>\r\n"
      "\t\t\t\t<jt:OperatorInputs>\r\n"
      "\t\t\t\t</jt:OperatorInputs>\r\n"
      "\t\t\t</jt:Setup>\r\n"
      "\t\t\t<jt:DocumentProcess>\r\n"
      "\t\t\t\t<jt:Assign></jt:Assign>\r\n"
      "\t\t\t\t<jt:Acquire jt:container=\"" + container + "\">\r\n"
      "\t\t\t\t\t<jt:Scanner>\r\n"
      "\t\t\t\t\t\t<jt:ColorMode>BlackAndWhite</jt:ColorMode>\r\n"
      "\t\t\t\t\t</jt:Scanner>\r\n"
      "\t\t\t\t</jt:Acquire>\r\n"
      "\t\t\t</jt:DocumentProcess>\r\n"
      "\t\t</jt:ProcessRequest>\r\n"
      "\t</soapENV:Body>\r\n"
      "</soapENV:Envelope>\r\n";
  std::string first = Write();
  EXPECT_EQ(first, want);
  // Writing must not change the model in a way that shows: a second write of the same document
  // gives the same text.
  EXPECT_EQ(Write(), first);
}

// Each block builds one flow, checks its shape and, except for the last one, resets the document
// so that the next block starts without the earlier items.
TEST_F(DocumentWriter, FlowStructure) {
  using T = TLServiceItemMeta;
  // scan -> (fax, mail)
  {
    // Two followers of one item become branches of a Concurrence. Each branch is a single step
    // here, so it stands there directly, without a Sequence around it.
    TLServiceItemImpl* scan = Scan();
    process().AddNextServiceItem(scan);
    scan->AddNextServiceItem(Item(T::eFax));
    scan->AddNextServiceItem(Item(T::eMail));
    EXPECT_EQ(Shape(Write()), "Acquire Concurrence[Distribute Distribute]");
    document().Reset();
  }
  // scan -> fax -> mail
  {
    // A plain chain needs no container: items with one follower each are written one after the
    // other at the same level.
    TLServiceItemImpl* scan = Scan();
    TLServiceItemImpl* fax = Item(T::eFax);
    process().AddNextServiceItem(scan);
    scan->AddNextServiceItem(fax);
    fax->AddNextServiceItem(Item(T::eMail));
    EXPECT_EQ(Shape(Write()), "Acquire Distribute Distribute");
    document().Reset();
  }
  // scan -> (box store -> print, mail -> (fax, print))
  {
    // The scan has two followers, which gives the outer Concurrence. The store branch has two
    // steps and is wrapped in a Sequence. The mail branch starts with one step and then forks, so
    // its Sequence holds the Distribute and an inner Concurrence.
    TLServiceItemImpl* scan = Scan();
    TLServiceItemImpl* store = Item(T::eBoxOut);
    TLServiceItemImpl* mail = Item(T::eMail);
    process().AddNextServiceItem(scan);
    scan->AddNextServiceItem(store);
    scan->AddNextServiceItem(mail);
    store->AddNextServiceItem(Item(T::ePrint));
    mail->AddNextServiceItem(Item(T::eFax));
    mail->AddNextServiceItem(Item(T::ePrint));
    // A branch that forks again keeps its followers inside its own sequence.
    EXPECT_EQ(Shape(Write()),
              "Acquire Concurrence[Sequence[Distribute Print] "
              "Sequence[Distribute Concurrence[Distribute Print]]]");
    document().Reset();
  }
  // Two top-level items: both are written, as branches of one concurrence.
  {
    process().AddNextServiceItem(Scan());
    process().AddNextServiceItem(Item(T::eBoxIn));
    // Both items appear as Acquire in the shape, so the shape alone cannot tell them apart. The
    // Mailbox element proves that the second one was written as itself.
    std::string text = Write();
    EXPECT_EQ(Shape(text), "Concurrence[Acquire Acquire]");
    EXPECT_NE(text.find("<jt:Mailbox>"), std::string::npos);
  }
}

// An operator input linked to an item's attribute is written as a Duplicate with a source and a
// destination XPath. The test checks the wording of both paths and then runs them against the same
// text, to show that they lead to existing nodes.
TEST_F(DocumentWriter, OperatorInputLinksSelectTheirNodes) {
  TLServiceItemImpl* scan = Scan();
  TLServiceItemImpl* mail = Item(TLServiceItemMeta::eMail);
  process().AddNextServiceItem(scan);
  scan->AddNextServiceItem(mail);
  mail->SetAttributeValue(OID(70050), TLVariant("a < b & 'c'"), 0);
  mail->SetAttributeValue(OID(70051), TLVariant("R&D"), 0);
  mail->AddAttributeValue(OID(70150), TLVariant("x@example.org"));
  Group("g");
  TLEditItemDetailInfo* to = Input("to");
  // The input is linked to the mail's attribute but not added to the group in this test. The
  // source path expected below still finds it as Input[1] of Group[1].
  ASSERT_EQ(mail->SetEditItemDetailInfo(to, Meta(mail, 70150)), eSuccess);
  std::string text = Write();

  fd::xml::Document dom;
  ASSERT_TRUE(dom.loadXML(text));
  // XPath compares namespaces by URI, not by prefix, so these URIs must equal the ones declared in
  // the written envelope, or the queries would select nothing.
  dom.setProperty("SelectionNamespaces",
                  "xmlns:jt='http://www.welby.example/2003/12/vxm/jobTemplate' "
                  "xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'");
  fd::xml::NodeList duplicates = dom.selectNodes("//jt:Assign/jt:Duplicate");
  ASSERT_EQ(duplicates.length(), 1);
  fd::xml::Node duplicate = duplicates.item(0);
  EXPECT_EQ(duplicate.selectSingleNode("@xsi:type").text(), "jt:Replace");
  std::string source = duplicate.selectSingleNode("jt:Source/@jt:xpath").text();
  std::string destination = duplicate.selectSingleNode("jt:Destination/@jt:xpath").text();
  EXPECT_EQ(source, "//jt:Setup/jt:OperatorInputs/jt:Group[1]/jt:Input[1]/jt:Value/node()");
  EXPECT_EQ(destination,
            "//jt:DocumentProcess/jt:Distribute[1]/jt:Destinations/jt:Smtp/jt:Address/node()");
  // Cutting the last 7 characters removes "/node()", so the query selects the element itself. An
  // element without content has no child nodes, and the full path would find nothing there.
  EXPECT_TRUE(dom.selectSingleNode(source.substr(0, source.size() - 7)));
  EXPECT_EQ(dom.selectSingleNode(destination.substr(0, destination.size() - 7)).text(),
            "x@example.org");
  // The subject is escaped once and carries the language pair.
  EXPECT_NE(text.find("<jt:Subject jt:encoding=\"UTF-8\" jt:lang=\"en\">a &lt; b &amp; 'c'</jt:Subject>"),
            std::string::npos);
  // A comment is escaped exactly once: its text reads back as it was.
  EXPECT_EQ(dom.selectSingleNode("//jt:Distribute[1]/jt:Comment").text(), "R&D");
  // The parser undoes one level of escaping. Text escaped twice would come back as "a &lt; b &amp;
  // 'c'" and fail here.
  EXPECT_EQ(dom.selectSingleNode("//jt:Distribute[1]/jt:Subject").text(), "a < b & 'c'");
  EXPECT_EQ(Write(), text);
}

// The notification is written as a Message whose Enabled is "false", followed by an Assign that
// copies the messaging result of the fax over that value. The checks below follow this chain from
// the fax's Result to the Message.
TEST_F(DocumentWriter, FaxNotificationMail) {
  TLServiceItemImpl* scan = Scan();
  TLServiceItemImpl* fax = Item(TLServiceItemMeta::eFax);
  process().AddNextServiceItem(scan);
  scan->AddNextServiceItem(fax);
  // Adding appends a value where setting replaces the one at an index. Two addresses therefore
  // give two Smtp elements inside a single Message.
  fax->AddAttributeValue(OID(72009), TLVariant("a@example.org"));
  fax->AddAttributeValue(OID(72009), TLVariant("b@example.org"));
  fax->SetAttributeValue(OID(72010), TLVariant("failed"), 0);
  fax->SetAttributeValue(OID(72011), TLVariant("see"), 0);
  std::string text = Write();
  EXPECT_NE(text.find("<jt:CatchAll jt:action=\"ContinueProcess\">"), std::string::npos);
  // Message is not among the names Shape looks for, so the flow still reads as scan and fax only.
  EXPECT_EQ(Shape(text), "Acquire Distribute");
  fd::xml::Document dom;
  ASSERT_TRUE(dom.loadXML(text));
  dom.setProperty("SelectionNamespaces",
                  "xmlns:jt='http://www.welby.example/2003/12/vxm/jobTemplate' "
                  "xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'");
  EXPECT_EQ(dom.selectNodes("//jt:DocumentProcess/jt:Message[1]/jt:Smtp").length(), 2);
  EXPECT_EQ(dom.selectSingleNode("//jt:DocumentProcess/jt:Message[1]/jt:Enabled").text(), "false");
  // The axis demands an Assign behind the fax among its siblings. The order matters, since the
  // source of the copy is the Result of that fax step.
  fd::xml::Node duplicate =
      dom.selectSingleNode("//jt:DocumentProcess/jt:Distribute[1]/following-sibling::jt:Assign/jt:Duplicate");
  ASSERT_TRUE(duplicate);
  EXPECT_EQ(duplicate.selectSingleNode("jt:Source/@jt:xpath").text(),
            "//jt:DocumentProcess/jt:Distribute[1]/jt:Result/jt:Messaging/node()");
  EXPECT_EQ(duplicate.selectSingleNode("jt:Destination/@jt:xpath").text(),
            "//jt:DocumentProcess/jt:Message[1]/jt:Enabled/node()");
  // The link is kept with the fax once, however often it is written.
  EXPECT_EQ(fax->GetDependentItemCount(), 1);
  Write();
  EXPECT_EQ(fax->GetDependentItemCount(), 1);
}

// The destination input has neither a value nor a linked attribute. It must still get its start
// and end tag with nothing in between, and the input after it must begin at the same indentation.
TEST_F(DocumentWriter, UnboundFaxDestinationInputIsWrittenWithoutContent) {
  process().AddNextServiceItem(Scan());
  TLEditGroupImpl* group = Group("g");
  TLEditItemDetailInfo* destination = Input("d", TLEditItemDetailInfo::eDestination);
  destination->SetDestinationType(3);  // Fax/G3
  group->AddEditItemDetailInfo(destination);
  group->AddEditItemDetailInfo(Input("after"));
  std::string text;
  ASSERT_NO_THROW(text = Write());
  EXPECT_NE(text.find("\t\t\t\t\t\t<jt:Input jt:name=\"d\" jt:label=\"d\" jt:required=\"false\" jt:hidden=\"false\" "
                      "jt:priority=\"0\" xsi:type=\"jt:DestinationType\" jt:destinationType=\"Fax/G3\">\r\n"
                      "\t\t\t\t\t\t</jt:Input>\r\n"
                      "\t\t\t\t\t\t<jt:Input jt:name=\"after\""),
            std::string::npos)
      << text;
}

TEST_F(DocumentWriter, ServiceElementDetails) {
  TLServiceItemImpl* box = Item(TLServiceItemMeta::eBoxIn);
  process().AddNextServiceItem(box);
  ASSERT_EQ(box->SetAttributeValue(OID(70939), TLVariant(""), 0), eSuccess);
  // Pairs of attribute and value. They come out as x, y, w and h of one element, in this order,
  // and the two zeros must be written like other numbers instead of being taken as unset.
  const int geometry[][2] = {{71500, 0}, {71501, 0}, {71502, 210}, {71503, 297}};
  for (const auto& [id, value] : geometry)
    ASSERT_EQ(box->SetAttributeValue(OID(id), TLVariant(value), 0), eSuccess);
  ASSERT_EQ(box->SetAttributeValue(OID(71512), TLVariant(OID(71515)), 0), eSuccess);
  ASSERT_EQ(box->SetAttributeValue(OID(70003), TLVariant("plain"), 0), eSuccess);
  // The kept block starts and ends with a line break and is indented from column zero. Written
  // out, its lines move to 8 tabs, so the inner element with its own tab lands at 9, and no blank
  // lines are left around the block.
  ASSERT_EQ(box->SetAttributeValue(OID(77130), TLVariant("\r\n<xenc:EncryptedData>\r\n\t<x/>\r\n</xenc:EncryptedData>\r\n"), 0),
            eSuccess);
  TLServiceItemImpl* transfer = Item(TLServiceItemMeta::eFileTransfer);
  box->AddNextServiceItem(transfer);
  ASSERT_EQ(transfer->SetAttributeValue(OID(77020), TLVariant("0"), 0), eSuccess);
  ASSERT_EQ(transfer->SetAttributeValue(OID(77021), TLVariant("60"), 0), eSuccess);
  std::string text = Write();
  EXPECT_NE(text.find("\t\t\t\t\t\t\t<jt:NonStandardMediumSize jt:x=\"0\" jt:y=\"0\" jt:w=\"210\" "
                      "jt:h=\"297\" jt:unit=\"mm\"></jt:NonStandardMediumSize>\r\n"),
            std::string::npos);
  // Kept encrypted data one level deeper than its element (at depth 8),
  // the end tag back at the element's indentation.
  EXPECT_NE(text.find("\t\t\t\t\t\t\t<jt:Password>\r\n"
                      "\t\t\t\t\t\t\t\t<xenc:EncryptedData>\r\n"
                      "\t\t\t\t\t\t\t\t\t<x/>\r\n"
                      "\t\t\t\t\t\t\t\t</xenc:EncryptedData>\r\n"
                      "\t\t\t\t\t\t\t</jt:Password>\r\n"),
            std::string::npos);
  // A plain value and an encrypted block are both set on the item, but only the block may reach
  // the text.
  EXPECT_EQ(text.find("plain"), std::string::npos);
  // With a retry count of "0" neither attribute is written, although the interval is set to 60.
  // Once the count is 3, both appear, the count first.
  EXPECT_EQ(text.find("jt:numberOfRetry"), std::string::npos);
  EXPECT_EQ(text.find("jt:retryInterval"), std::string::npos);
  ASSERT_EQ(transfer->SetAttributeValue(OID(77020), TLVariant("3"), 0), eSuccess);
  EXPECT_NE(Write().find(" jt:numberOfRetry=\"3\" jt:retryInterval=\"60\">"), std::string::npos);
}

// Goes through the document's own methods and not the helper with the fixed identifier, so
// whatever these methods add must also be the same in both results.
TEST_F(DocumentWriter, WriteAndWriteToBuffGiveTheSameText) {
  process().AddNextServiceItem(Scan());
  document().Header().SetName("名前");
  ASSERT_EQ(document().WriteToBuff(), eSuccess);
  std::string buffer = document().GetBuff();
  // The expected name is given as its UTF-8 bytes, three for each character, so the check fails if
  // the buffer uses another encoding.
  EXPECT_NE(buffer.find("<jt:Name>\xE5\x90\x8D\xE5\x89\x8D</jt:Name>"), std::string::npos);
  fd::test::TempDir dir;
  std::string path = dir.file("job.xml");
  ASSERT_EQ(document().Write(path.c_str()), eSuccess);
  std::string content;
  ASSERT_TRUE(fd::paths::read_file(path, content));
  EXPECT_EQ(content, buffer);
  // A directory that does not exist is reported as a return code here, whereas WriteDocumentFile
  // itself throws.
  EXPECT_EQ(document().Write(dir.file("missing/job.xml").c_str()), eWriteFailed);
}

// What a read leaves in the model's header and operator inputs, as text.
std::string Snapshot(TLDirectionsDocumentImpl& document) {
  TLHeaderInfoImpl& h = document.Header();
  std::string out = std::string(h.GetVersion()) + "|" + std::to_string(h.GetProfile()) + "|" +
                    h.GetName() + "|" + h.GetDescription() + "|" + h.GetCopyright() + "|" +
                    h.GetAuthor() + "|" + h.GetCreatedBy() + "|" +
                    std::to_string(h.GetCreatorIdentifier()) + "|" +
                    std::to_string(h.GetCreationDateTime()) + "|" +
                    std::to_string(h.GetModificationDateTime()) + "\n";
  for (int i = 0; i < h.GetTargetInterpreterCount(); ++i) out += std::string("oid ") + h.GetTargetInterpreter(i) + "\n";
  std::string keyword, scope;
  for (int i = 0; i < h.GetKeywordCount(); ++i) {
    // Identifier keywords are left out: the helper writes its fixed one, which need not match the
    // one in the fixture that was read.
    if (h.GetKeyword(i, keyword, scope) && keyword.find("_ID4R_") == std::string::npos)
      out += "keyword " + keyword + "/" + scope + "\n";
  }
  TLSetupNodeImpl& setup = document.Setup();
  for (int g = 0; g < setup.GetEditGroupCount(); ++g) {
    TLEditGroup* group = setup.GetEditGroup(g);
    out += std::string("group ") + group->GetName() + "/" + group->GetLabel() + "\n";
    for (int u = 0; u < group->GetEditItemDetailInfoCount(); ++u) {
      TLEditItemDetailInfo* item = group->GetEditItemDetailInfo(u);
      TLVariant value = item->GetValue();
      // An undefined value prints as "(none)", which keeps it apart from an empty string. A null
      // text is turned into an empty one further down, before it is appended.
      const char* text = value.IsUndefined() ? "(none)"
                         : value.GetType() == eVtOID ? value.GetName()
                                                     : static_cast<const char*>(value);
      // The results of the getters are not checked. The start values make the output defined in
      // any case, and -1 keeps an untouched limit apart from a real 0.
      int a = -1, b = -1, c = -1, d = -1, count = 0;
      item->GetMinLength(a);
      item->GetMaxLength(b);
      item->GetMinValue(c);
      item->GetMaxValue(d);
      item->GetCandidateCount(count);
      // A password shows only as "-", so two snapshots can be equal while their passwords differ.
      out += "input " + std::to_string(item->GetType()) + " " + item->GetName() + "/" +
             item->GetLabel() + " " + std::to_string(item->IsRequired()) +
             std::to_string(item->IsHidden()) + " " + std::to_string(item->GetPriority()) + " " +
             item->GetAssociationName() + "/" + item->GetAssociatedBy() + " " +
             std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c) + "," +
             std::to_string(d) + " candidates " + std::to_string(count) + " value " +
             (item->GetType() == TLEditItemDetailInfo::ePassword ? "-" : (text ? text : "")) + "\n";
    }
  }
  return out;
}

// Loads a document from a text or, with isText false, from a path. The reset comes first so that
// nothing of the earlier content mixes in. GetDocument is handed the header, setup and process
// only; the attributes of the envelope and of the process request are copied over separately.
void ReadInto(TLDirectionsDocumentImpl& document, const std::string& source, bool isText) {
  document.Reset();
  TLDirectionsDocumentReader reader;
  if (isText)
    reader.ReadFromBuff(source.c_str());
  else
    reader.Read(source.c_str());
  reader.GetDocument(&document.Header(), &document.Setup(), &document.Process());
  for (const auto& [name, value] : reader.GetReadParts().envelopeAttributes)
    document.AddEnvelopeAttribute(name.c_str(), value.c_str());
  for (const auto& [name, value] : reader.GetReadParts().processRequestAttributes)
    document.AddProcessRequestAttribute(name.c_str(), value.c_str());
}

TEST_F(DocumentWriter, HeaderAndOperatorInputsSurviveARoundTrip) {
  for (const char* name : {"header.xml", "inputs.xml", "japanese.xml"}) {
    SCOPED_TRACE(name);
    ReadInto(document(), std::string(FD_TEST_SOURCE_DIR) + "/data/reader/" + name, false);
    std::string before = Snapshot(document());
    std::string first = Write();
    ReadInto(document(), first, true);
    // The snapshot covers the header and operator inputs only. The comparison of the texts also
    // reaches the process flow, which the snapshot leaves out.
    EXPECT_EQ(Snapshot(document()), before);
    // Written again, the document comes out byte for byte the same.
    EXPECT_EQ(Write(), first);
  }
}

// A written document read back writes out byte for byte the same.
TEST_F(DocumentWriter, EveryFixtureReadsBackIntoTheTextItWasWrittenAs) {
  for (const char* name : {"header.xml", "inputs.xml", "japanese.xml", "services.xml"}) {
    SCOPED_TRACE(name);
    document().Reset();
    ReadIntoDocument(document(), (std::string(FD_TEST_SOURCE_DIR) + "/data/reader/" + name).c_str(),
                     false);
    // The reference is the first written text and not the fixture, whose own layout may differ
    // from the writer's.
    std::string first = Write();
    document().Reset();
    ReadIntoDocument(document(), first.c_str(), true);
    EXPECT_EQ(Write(), first);
  }
}

TEST(DocumentFile, ReplacesTheFileOnlyWhenTheWholeTextIsWritten) {
  fd::test::TempDir dir;
  std::string path = dir.path() + "/job.xml";
  // The old file gets mode 0600 on purpose: the replacement has to keep it, where a newly created
  // file would follow the process mask.
  ASSERT_TRUE(fd::paths::write_file_atomic(path, "old", 0600));
  WriteDocumentFile(path.c_str(), "new text");
  std::string content;
  ASSERT_TRUE(fd::paths::read_file(path, content));
  EXPECT_EQ(content, "new text");
  struct stat status {};
  ASSERT_EQ(::stat(path.c_str(), &status), 0);
  // The mask 07777 drops the file type bits, so only the permissions are compared.
  EXPECT_EQ(status.st_mode & 07777, 0600u);

  // A write cut short (here by a file size limit, as a full disk would)
  // leaves the previous file as it was.
  struct rlimit saved {};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the write
  // fail with an error that the code can report.
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  // Only the soft limit goes down. The hard limit stays, so the process may raise the soft one
  // again afterwards.
  small.rlim_cur = 4;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // 64 bytes cannot fit below a limit of 4. EXPECT is used so that a failure here still reaches
  // the lines that restore the limit and the signal handler, which apply to the whole process.
  EXPECT_THROW(WriteDocumentFile(path.c_str(), std::string(64, 'x')), TLWriterException);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  ASSERT_TRUE(fd::paths::read_file(path, content));
  EXPECT_EQ(content, "new text");

  // The exception is caught by hand because its value matters too; EXPECT_THROW would check the
  // type only.
  try {
    WriteDocumentFile((dir.path() + "/missing/job.xml").c_str(), "x");
    ADD_FAILURE() << "no exception";
  } catch (TLWriterException exception) {
    EXPECT_EQ(exception, eWriterCannotOpenFile);
  }
}

// A new file gets the usual mode under the process's mask.
TEST(DocumentFile, NewFileTakesTheProcessMask) {
  fd::test::TempDir dir;
  for (mode_t mask : {mode_t{022}, mode_t{027}, mode_t{077}}) {
    SCOPED_TRACE(mask);
    // Each mask gets its own file name, since an existing file would keep its mode and hide the
    // effect of the mask.
    std::string path = dir.path() + "/new-" + std::to_string(mask) + ".xml";
    const mode_t saved = ::umask(mask);
    WriteDocumentFile(path.c_str(), "text");
    ::umask(saved);
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    // Expected modes are 0644 for mask 022, 0640 for 027 and 0600 for 077.
    EXPECT_EQ(status.st_mode & 07777, 0666u & ~mask);
  }
}

}  // namespace
}  // namespace TLCore

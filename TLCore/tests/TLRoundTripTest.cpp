// Round trips of the job-template fixtures.  Each fixture under data/reader
// is read and written with a fixed identifier keyword (and the tests' TZ=UTC
// clock) and compared byte for byte with its expected text under data/writer;
// every link of the written text selects one node of it, checked by xmllint;
// and the model read back from the written text is the model that was
// written.
#include "ModelFixture.h"
#include "ModelText.h"
#include "TLEditItemDetailInfoImpl.h"
#include "TestFiles.h"
#include "reader/TLDirectionsDocumentReader.h"
#include "reader/TLReaderDocument.h"
#include "writer/TLDirectionsDocumentWriter.h"
#include "writer/TLElementWriter.h"

#include <TLCore/TLCoreDebug.h>
#include <fd/testsupport.h>
#include <fd/xml/dom.h>

#include <pthread.h>

#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace TLCore {
namespace {

const char* const kId = "_ID4R_00112233445566778899AABBCCDDEEFF";
// The container identifier comes from the clock when the library loads.
const char* const kContainer = "1700000000";

// A fixture and the text it is written as.
struct Golden {
  const char* fixture;
  const char* expected;
};

const Golden kGolden[] = {
    {"header.xml", "header.xml"},
    {"inputs.xml", "inputs.xml"},
    {"japanese.xml", "japanese.xml"},
    // Read through its declared encoding, it is the same document.
    {"japanese_sjis.xml", "japanese.xml"},
    {"services.xml", "services.xml"},
    {"layouts.xml", "layouts.xml"},
    {"concurrence.xml", "concurrence.xml"},
    {"fax_notification.xml", "fax_notification.xml"},
    {"links.xml", "links.xml"},
    {"destinations.xml", "destinations.xml"},
};

std::string Fixture(const std::string& name) {
  return std::string(FD_TEST_SOURCE_DIR) + "/data/reader/" + name;
}

class RoundTrip : public ModelTest {
 protected:
  void Read(const std::string& source, bool isText) {
    document().Reset();
    ReadIntoDocument(document(), source.c_str(), isText);
  }

  std::string Write() {
    TLDirectionsDocumentWriter writer;
    writer.SetIdentifierSource([] { return std::string(kId); });
    writer.SetContainerID(kContainer);
    std::string text = writer.WriteDocument(document());
    EXPECT_EQ(TLElementWriter::GetCurrentDepth(), 0);
    return text;
  }
};

TEST_F(RoundTrip, EveryFixtureIsWrittenAsItsExpectedText) {
  for (const Golden& golden : kGolden) {
    SCOPED_TRACE(golden.fixture);
    std::string expected =
        tltest::ReadAll(std::string(FD_TEST_SOURCE_DIR) + "/data/writer/" + golden.expected);
    Read(Fixture(golden.fixture), false);
    std::string first = Write();
    if (first != expected) {
      // Kept beside the test binary for a diff against the expected text.
      tltest::WriteAll(std::string(FD_TEST_BINARY_DIR) + "/written-" + golden.fixture, first);
    }
    EXPECT_EQ(first, expected);
    // The same model written again, and the written text read and written.
    EXPECT_EQ(Write(), first);
    Read(first, true);
    EXPECT_EQ(Write(), first);
  }
}

// What a step carries outside its service element reaches the model: the
// language of a mail text, the mail's own encryption and signature beside
// the signature of its serialised document.
TEST_F(RoundTrip, MailSettingsOutsideTheDestinationAreRead) {
  Read(Fixture("layouts.xml"), false);
  std::vector<TLServiceItem*> items;
  process().CollectServiceItems(items);
  TLServiceItemImpl* mail = nullptr;
  for (TLServiceItem* item : items) {
    auto* impl = static_cast<TLServiceItemImpl*>(item);
    if (impl->GetItemServiceType() == TLServiceItemMeta::eMail) mail = impl;
  }
  ASSERT_NE(mail, nullptr);
  struct Case {
    int id;
    const char* text;
  };
  for (const Case& c : {Case{74003, "S/MIME"}, Case{74004, "S/MIME"}, Case{70112, "PKI/Invisible"}}) {
    SCOPED_TRACE(c.id);
    ASSERT_EQ(mail->GetAttributeCount(OID(c.id)), 1);
    TLVariant value;
    ASSERT_EQ(mail->GetAttributeValue(value, OID(c.id), 0), eSuccess);
    EXPECT_STREQ(value.GetType() == eVtOID ? value.GetName() : static_cast<const char*>(value), c.text);
  }
  TLAttribute* comment = mail->FindAttributeObject(Meta(mail, 70051));
  ASSERT_NE(comment, nullptr);
  std::string name, value;
  ASSERT_EQ(comment->GetXMLAttributeCount(), 1);
  ASSERT_TRUE(comment->GetXMLAttribute(0, name, value));
  EXPECT_EQ(name + "=" + value, "jt:lang=ja");
}

// The jt:xpath of every jt:Source and jt:Destination of TEXT, without a
// last step that selects an element's content.
std::vector<std::string> LinkPaths(const std::string& text) {
  fd::xml::Document dom;
  EXPECT_TRUE(dom.loadXML(text));
  std::vector<std::string> paths;
  for (const char* end : {"jt:Source", "jt:Destination"}) {
    for (fd::xml::Node node : dom.getElementsByTagName(end)) {
      std::string path = node.getAttribute("jt:xpath").value_or("");
      for (const char* content : {"/node()", "/text()"}) {
        std::string suffix = content;
        if (path.size() > suffix.size() &&
            path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0)
          path.erase(path.size() - suffix.size());
      }
      paths.push_back(path);
    }
  }
  return paths;
}

// A link kept with its step is written back as it was read, also when it
// leads nowhere.
const std::pair<const char*, const char*> kLinksAsRead[] = {
    {"links.xml", "//jt:DocumentProcess/jt:Distribute[9]/jt:Subject"},
};

bool IsLinkAsRead(const std::string& fixture, const std::string& path) {
  for (const auto& [name, link] : kLinksAsRead) {
    if (fixture == name && path == link) return true;
  }
  return false;
}

TEST_F(RoundTrip, EveryWrittenLinkSelectsOneNodeOfTheWrittenText) {
  std::string xmllint = fd::test::find_program("xmllint");
  if (xmllint.empty()) GTEST_SKIP() << "xmllint is not installed";
  std::size_t checked = 0;
  // With the library option on, a mail destination input is named by a
  // predicate on its name instead of its position.
  TLCoreConfiguration& configuration = TLCoreConfiguration::GetInstance();
  bool option = configuration.GetOption();
  struct Restore {
    TLCoreConfiguration& configuration;
    bool option;
    ~Restore() { configuration.SetOption(option); }
  } restore{configuration, option};
  for (int run = 0; run < 2 * static_cast<int>(std::size(kGolden)); ++run) {
    const Golden& golden = kGolden[run % std::size(kGolden)];
    bool predicates = run >= static_cast<int>(std::size(kGolden));
    SCOPED_TRACE(std::string(golden.fixture) + (predicates ? " with input predicates" : ""));
    configuration.SetOption(predicates);
    Read(Fixture(golden.fixture), false);
    std::string text = Write();
    if (predicates) {
      EXPECT_EQ(golden.fixture != std::string("inputs.xml"),
                text.find("@jt:name='to'") == std::string::npos);
    }
    std::vector<std::string> paths;
    for (std::string path : LinkPaths(text)) {
      // Run-time metadata is there only while a device runs the job, and so
      // is the result of a step: its operation element must be there.
      if (path.rfind("//jt:Metadata", 0) == 0 || IsLinkAsRead(golden.fixture, path)) continue;
      const std::string result = "/jt:Result/jt:Messaging";
      if (path.size() > result.size() &&
          path.compare(path.size() - result.size(), result.size(), result) == 0)
        path.erase(path.size() - result.size());
      paths.push_back(path);
    }
    if (paths.empty()) continue;
    std::string file = tltest::TempFolder() + "/written.xml";
    tltest::WriteAll(file, text);
    std::vector<std::string> counts =
        tltest::XmllintCounts(xmllint, file, JobTemplateNamespace(), paths);
    ASSERT_EQ(counts.size(), paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
      EXPECT_EQ(counts[i], "1") << paths[i];
      ++checked;
    }
  }
  // The fixtures hold links of every kind: the check must have seen them.
  EXPECT_GE(checked, 16u);
}

// Where the format itself changes a model: a line of the written model that
// the text does not carry, or a line that reading the text adds.
struct FormatChange {
  const char* fixture;
  const char* line;
  bool added;
};

const FormatChange kFormatChanges[] = {
    // A mail certificate is written only for a mail that is encrypted or
    // signed.
    {"services.xml", "      74002 = [MIIB]\n", false},
    // A document protected in the Paperlyn format always carries the
    // second permission, with an empty password when there is none.
    {"layouts.xml", "      70132  member of 70123 []\n", true},
    // The exception handler that the writer makes for notification mails
    // reads back as the document's own.
    {"links.xml",
     "exception handler <jt:ExceptionHandler "
     "xmlns:jt=\"http://www.welby.example/2003/12/vxm/jobTemplate\"><jt:Catch "
     "jt:exceptionName=\"SubSequenceCanceled\" jt:action=\"AbortProcess\"/><jt:CatchAll "
     "jt:action=\"ContinueProcess\"/></jt:ExceptionHandler>",
     true},
    {"links.xml", "exception handler ", false},
    // The empty jt:Smtp written for a mail destination input without a
    // destination reads back as the input's destination.
    {"destinations.xml",
     "    address <jt:Smtp xmlns:jt=\"http://www.welby.example/2003/12/vxm/jobTemplate\"/>\n", true},
};

void Remove(std::string& model, const std::string& line) {
  std::size_t at = model.find(line);
  ASSERT_NE(at, std::string::npos) << line;
  model.erase(at, line.size());
}

// A document with one operator input of TYPE whose start tag carries
// ATTRIBUTES.
std::string OneInput(const char* type, const std::string& attributes) {
  return std::string(
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<soapENV:Envelope xmlns:soapENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
             "xmlns:jt=\"http://www.welby.example/2003/12/vxm/jobTemplate\" "
             "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
             "<soapENV:Header><jt:JobTemplate jt:version=\"1.0\"><jt:Name>n</jt:Name>"
             "</jt:JobTemplate></soapENV:Header><soapENV:Body><jt:ProcessRequest><jt:Setup>"
             "<jt:OperatorInputs><jt:Group jt:name=\"g\" jt:label=\"G\">"
             "<jt:Input xsi:type=\"jt:") +
         type + "\" jt:name=\"i\" jt:label=\"I\" " + attributes +
         "><jt:Value>7</jt:Value></jt:Input></jt:Group></jt:OperatorInputs></jt:Setup>"
         "<jt:DocumentProcess/></jt:ProcessRequest></soapENV:Body></soapENV:Envelope>\n";
}

// A minimum and a maximum are kept together whatever the order of their
// attributes, also when the minimum lies above the other kind's default
// maximum (32 for lengths, 999 for values); a pair with its minimum above
// its maximum still loses its minimum.
TEST_F(RoundTrip, LimitPairsAreKeptInEitherOrder) {
  struct Case {
    const char* type;
    const char* minName;
    const char* maxName;
    int minimum, maximum;
    int readMinimum, readMaximum;
    bool minimumSet;
  };
  const Case cases[] = {
      {"StringType", "jt:minLength", "jt:maxLength", 40, 64, 40, 64, true},
      {"PasswordType", "jt:minLength", "jt:maxLength", 40, 64, 40, 64, true},
      {"IntegerType", "jt:minValue", "jt:maxValue", 1000, 5000, 1000, 5000, true},
      {"StringType", "jt:minLength", "jt:maxLength", 3, 3, 3, 3, true},
      {"IntegerType", "jt:minValue", "jt:maxValue", 0, 0, 0, 0, true},
      {"StringType", "jt:minLength", "jt:maxLength", 50, 40, 0, 40, false},
      {"IntegerType", "jt:minValue", "jt:maxValue", 5000, 1000, 0, 1000, false},
  };
  for (const Case& c : cases) {
    for (bool minimumFirst : {true, false}) {
      std::string minimum = std::string(c.minName) + "=\"" + std::to_string(c.minimum) + "\"";
      std::string maximum = std::string(c.maxName) + "=\"" + std::to_string(c.maximum) + "\"";
      std::string attributes = minimumFirst ? minimum + " " + maximum : maximum + " " + minimum;
      SCOPED_TRACE(std::string(c.type) + " " + attributes);
      Read(OneInput(c.type, attributes), true);
      ASSERT_EQ(setup().GetEditGroupCount(), 1);
      ASSERT_EQ(setup().GetEditGroup(0)->GetEditItemDetailInfoCount(), 1);
      auto* item =
          static_cast<TLEditItemDetailInfoImpl*>(setup().GetEditGroup(0)->GetEditItemDetailInfo(0));
      bool length = std::string(c.minName) == "jt:minLength";
      int low = -1, high = -1;
      EXPECT_EQ(length ? item->GetMinLength(low) : item->GetMinValue(low), eSuccess);
      EXPECT_EQ(length ? item->GetMaxLength(high) : item->GetMaxValue(high), eSuccess);
      EXPECT_EQ(low, c.readMinimum);
      EXPECT_EQ(high, c.readMaximum);
      EXPECT_EQ(length ? item->IsMinLengthSet() : item->IsMinValueSet(), c.minimumSet);

      // Written back minimum first, and read again as the same pair.
      std::string written = Write();
      std::string expected =
          (c.minimumSet ? std::string(c.minName) + "=\"" + std::to_string(c.readMinimum) + "\" "
                        : std::string()) +
          c.maxName + "=\"" + std::to_string(c.readMaximum) + "\"";
      EXPECT_NE(written.find(" " + expected + ">"), std::string::npos) << written;
      Read(written, true);
      EXPECT_EQ(Write(), written);
    }
  }
}

// Header times after 2038-01-19 need more than 32 bits: read, written and
// read back as the same instant.
TEST_F(RoundTrip, HeaderTimesAfter2038) {
  const time_t k2040 = 2214097200;  // 2040-02-29T03:00:00Z
  std::string text = tltest::ReadAll(Fixture("header.xml"));
  for (const char* old : {"2024-03-01T09:00:00+09:00", "2024-03-01T00:30:00-01:30"}) {
    ASSERT_NE(text.find(old), std::string::npos);
    text.replace(text.find(old), std::strlen(old), "2040-02-29T12:00:00+09:00");
  }
  Read(text, true);
  EXPECT_EQ(document().Header().GetCreationDateTime(), k2040);
  document().Header().SetModificationDateTime(k2040 + 1);
  std::string written = Write();
  EXPECT_NE(written.find("<jt:CreationDateTime>2040-02-29T03:00:00+00:00</jt:CreationDateTime>"),
            std::string::npos);
  EXPECT_NE(
      written.find("<jt:ModificationDateTime>2040-02-29T03:00:01+00:00</jt:ModificationDateTime>"),
      std::string::npos);
  Read(written, true);
  EXPECT_EQ(document().Header().GetCreationDateTime(), k2040);
  EXPECT_EQ(document().Header().GetModificationDateTime(), k2040 + 1);
  EXPECT_EQ(Write(), written);
}

// Texts of a document may come from a device with any bytes: what XML
// cannot carry is written as U+FFFD, so the written document reads again.
TEST_F(RoundTrip, TextsXmlCannotCarryAreWrittenSoThatTheDocumentReadsAgain) {
  const std::string r = "\xef\xbf\xbd";
  const struct {
    std::string given, kept;
  } cases[] = {
      {"Scan\x02to\x1f" "box", "Scan" + r + "to" + r + "box"},
      {"\xff\xfe<&>", r + r + "<&>"},
      {"caf\xc3\xa9 \xc3", "caf\xc3\xa9 " + r},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.given));
    Read(Fixture("header.xml"), false);
    document().Header().SetName(c.given.c_str());
    document().Header().SetDescription(c.given.c_str());
    document().Header().SetAuthor(c.given.c_str());
    const std::string written = Write();
    fd::xml::Document parsed;
    ASSERT_TRUE(parsed.loadXML(written)) << parsed.parseError().reason;
    Read(written, true);
    EXPECT_EQ(std::string(document().Header().GetName()), c.kept);
    EXPECT_EQ(std::string(document().Header().GetDescription()), c.kept);
    EXPECT_EQ(std::string(document().Header().GetAuthor()), c.kept);
  }
}

// A destination input whose destination cannot be written (none kept and not
// a mail input, its step not in the flow, kept XML that does not parse) is
// written without content and the write goes on with the next input; the
// written text reads back as it stands and writes again byte for byte.
TEST_F(RoundTrip, DestinationInputsWithoutADestinationAreWrittenEmptyAndWriteAgain) {
  // A document of one scan step, with the operator inputs INPUTS.
  auto document_of = [](const std::string& inputs) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
           "<soapENV:Envelope xmlns:soapENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:jt=\"" + JobTemplateNamespace() + "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
           "<soapENV:Header><jt:JobTemplate><jt:Name>fax</jt:Name></jt:JobTemplate></soapENV:Header>"
           "<soapENV:Body><jt:ProcessRequest><jt:Setup><jt:OperatorInputs>" + inputs +
           "</jt:OperatorInputs></jt:Setup><jt:DocumentProcess>"
           "<jt:Acquire><jt:Scanner><jt:ColorMode>BlackAndWhite</jt:ColorMode></jt:Scanner></jt:Acquire>"
           "</jt:DocumentProcess></jt:ProcessRequest></soapENV:Body></soapENV:Envelope>";
  };
  const std::string empty_fax = document_of(
      "<jt:Group jt:name=\"g\" jt:label=\"g\">"
      "<jt:Input xsi:type=\"jt:DestinationType\" jt:name=\"d\" jt:label=\"d\" jt:destinationType=\"Fax/G3\"/>"
      "<jt:Input xsi:type=\"jt:StringType\" jt:name=\"after\" jt:label=\"after\"><jt:Value>v</jt:Value></jt:Input>"
      "</jt:Group>");
  // The model of one case and the record its write logs.
  struct Case {
    const char* name;
    std::function<void()> build;
    const char* record;
  };
  auto fresh_scan = [&] {
    Read(document_of(""), true);
    return Group("g");
  };
  auto fax_input = [] {
    TLEditItemDetailInfo* input = Input("d", TLEditItemDetailInfo::eDestination);
    input->SetDestinationType(3);  // Fax/G3
    return input;
  };
  TLServiceItemImpl* outside = nullptr;
  const Case cases[] = {
      {"read without destination", [&] { Read(empty_fax, true); },
       "アドレス型アイテムで、TLAttributeと関連づいていない＆アドレスＸＭＬも保持していないものが検出"},
      {"kept XML that does not parse",
       [&] {
         TLEditGroupImpl* group = fresh_scan();
         TLEditItemDetailInfo* input = fax_input();
         static_cast<TLEditItemDetailInfoImpl*>(input)->SetAddressXML("<jt:Fax><jt:DialNumber>1</jt:Fax>");
         group->AddEditItemDetailInfo(input);
         group->AddEditItemDetailInfo(Input("after"));
       },
       "XMLの解析に失敗 [Group=g"},  // the log writes the comma as a blank
      {"bound to a step outside the flow",
       [&] {
         TLEditGroupImpl* group = fresh_scan();
         outside = Item(TLServiceItemMeta::eFax);
         ASSERT_EQ(outside->SetEditItemDetailInfo(fax_input(), Meta(outside, 70200)), eSuccess);
         group->AddEditItemDetailInfo(Input("after"));
       },
       "アドレス型InputItemに対応する属性値を持ったサービスアイテムが見つからない"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string log = tltest::TempFolder() + "/write.csv";
    ASSERT_TRUE(TLCoreDebug::OpenLogFile(log.c_str()));
    c.build();
    std::string first;
    ASSERT_NO_THROW(first = Write());
    TLCoreDebug::CloseLogFile();
    if (outside) {
      TLServiceItem* item = outside;
      TLServiceItemMeta::DeleteInstance(item);  // its input goes with it
      outside = nullptr;
    }
    EXPECT_NE(tltest::ReadAll(log).find(c.record), std::string::npos) << tltest::ReadAll(log);
    // The input holds nothing but its line break; the next one follows.
    const std::size_t at = first.find("jt:destinationType=\"Fax/G3\">\r\n");
    ASSERT_NE(at, std::string::npos) << first;
    const std::size_t end = first.find("</jt:Input>", at);
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(first.substr(at, end - at).find_first_not_of("\t", 30), std::string::npos) << first;
    EXPECT_NE(first.find("jt:name=\"after\"", end), std::string::npos) << first;
    Read(first, true);
    std::string again;
    ASSERT_NO_THROW(again = Write());
    EXPECT_EQ(again, first);
    Read(again, true);
    EXPECT_EQ(Write(), first);
  }
}

// WORK run on a thread of its own whose stack has SIZE bytes.
void OnStackOf(std::size_t size, const std::function<void()>& work) {
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, size), 0);
  pthread_t thread;
  auto run = [](void* argument) -> void* {
    (*static_cast<const std::function<void()>*>(argument))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&work)), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
}

// A flow of 20 000 steps in one sequence is a chain of 20 000 items: it is
// read and written on a 512 KB stack, which a frame per step would overflow.
TEST_F(RoundTrip, AChainOfTwentyThousandStepsFitsASmallStack) {
  constexpr int kSteps = 20000;
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
      "<soapENV:Envelope xmlns:soapENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
      "xmlns:jt=\"" + JobTemplateNamespace() + "\">"
      "<soapENV:Header><jt:JobTemplate jt:version=\"1.0\"><jt:Name>ops</jt:Name></jt:JobTemplate>"
      "</soapENV:Header><soapENV:Body><jt:ProcessRequest><jt:Setup/><jt:DocumentProcess>"
      "<jt:Sequence>";
  for (int i = 0; i < kSteps; ++i) text += "<jt:Print><jt:LocalPrint/></jt:Print>";
  text += "</jt:Sequence></jt:DocumentProcess></jt:ProcessRequest></soapENV:Body></soapENV:Envelope>";
  std::string first, second;
  OnStackOf(512 * 1024, [&] {
    Read(text, true);
    first = Write();
    Read(first, true);
    second = Write();
  });
  std::size_t prints = 0;
  for (std::size_t at = first.find("<jt:Print"); at != std::string::npos;
       at = first.find("<jt:Print", at + 1))
    if (std::strchr(" />", first[at + 9])) ++prints;  // not a longer name
  EXPECT_EQ(prints, static_cast<std::size_t>(kSteps));
  EXPECT_EQ(second, first);
}

TEST_F(RoundTrip, ReadingTheWrittenTextGivesTheWrittenModel) {
  for (const Golden& golden : kGolden) {
    SCOPED_TRACE(golden.fixture);
    Read(Fixture(golden.fixture), false);
    // Writing completes the model (hints, identifier, language of mail
    // texts, notification links); that model is what the text must carry.
    std::string text = Write();
    std::string written = tltest::ModelText::Of(document());
    Read(text, true);
    Write();
    std::string read = tltest::ModelText::Of(document());
    for (const FormatChange& change : kFormatChanges) {
      if (std::string(change.fixture) == golden.fixture) Remove(change.added ? read : written, change.line);
    }
    EXPECT_EQ(read, written);
  }
}

}  // namespace
}  // namespace TLCore

#include "TLHeaderInfoImpl.h"
#include "writer/TLAssignWriter.h"
#include "writer/TLElementWriter.h"
#include "writer/TLHeaderWriter.h"

#include <gtest/gtest.h>

#include <string>

namespace TLCore {
namespace {

class ElementWriter : public ::testing::Test {
 protected:
  void SetUp() override { TLElementWriter::ResetState(); }
  void TearDown() override {
    EXPECT_EQ(TLElementWriter::GetCurrentDepth(), 0);
    TLElementWriter::ResetState();
  }
  std::string out;
};

TEST_F(ElementWriter, LayoutOfNestedElements) {
  {
    TLElementWriter root(out, "soapENV:Envelope", true, true);
    TLElementWriter handler(out, "jt:ExceptionHandler", true, true);
    {
      TLElementWriter empty(out, "jt:CatchAll", false, false);
      empty.AddAttribute("jt:action", "ContinueProcess");
      empty.CloseStartTag(true);
    }
    {
      TLElementWriter source(out, "jt:Source", false, false);
      source.AddAttribute("jt:xpath", "//a");
    }
    { TLElementWriter text(out, "jt:Name", "a\r\nb", true); }
    { TLElementWriter none(out, "jt:Value", "", true); }
  }
  EXPECT_EQ(out,
            "<soapENV:Envelope>\r\n"
            "\t<jt:ExceptionHandler>\r\n"
            "\t\t<jt:CatchAll jt:action=\"ContinueProcess\">\r\n"
            "\t\t</jt:CatchAll>\r\n"
            "\t\t<jt:Source jt:xpath=\"//a\"></jt:Source>\r\n"
            "\t\t<jt:Name>a\r\nb</jt:Name>\r\n"
            "\t\t<jt:Value></jt:Value>\r\n"
            "\t</jt:ExceptionHandler>\r\n"
            "</soapENV:Envelope>\r\n");
}

TEST_F(ElementWriter, AttributesAndEscaping) {
  {
    TLElementWriter e(out, "e", false, false);
    e.AddAttribute("a", "");
    e.AddAttribute("b", static_cast<const char*>(nullptr));
    e.AddAttribute("c", 0);
    e.AddAttribute("d", -1);
    e.AddAttribute("f", "x'<&amp;\">");
    e.WriteText("<&\"'>", true);
    e.WriteText("<raw/>", false);
  }
  EXPECT_EQ(out, "<e c=\"0\" d=\"-1\" f=\"x'&lt;&amp;amp;&quot;&gt;\">&lt;&amp;&quot;'&gt;<raw/></e>\r\n");
}

TEST_F(ElementWriter, AttributeAfterClosedStartTagIsRefused) {
  {
    TLElementWriter e(out, "e", true, false);
    e.AddAttribute("late", "x");
    e.End();
    e.End();  // a second End writes nothing more
  }
  EXPECT_EQ(out, "<e></e>\r\n");
}

TEST_F(ElementWriter, XPathWithPositionsAndSuppression) {
  TLElementWriter envelope(out, "soapENV:Envelope", true, true);
  TLElementWriter body(out, "soapENV:Body", true, true);
  TLElementWriter request(out, "jt:ProcessRequest", true, true);
  TLElementWriter process(out, "jt:DocumentProcess", true, true);
  TLElementWriter acquire(out, "jt:Acquire", true, true, 0);
  EXPECT_EQ(TLElementWriter::GetXPath(3), "//jt:DocumentProcess/jt:Acquire[1]");
  std::size_t before = out.size();
  TLElementWriter::SetOutputSuppressed(true);
  {
    TLElementWriter a(out, "jt:Distribute", true, true, 1);
    TLElementWriter b(out, "jt:Destinations", true, true);
    TLElementWriter c(out, "jt:Hidden", true, true);
    TLElementWriter::SetOutputSuppressed(false);
    TLElementWriter d(out, "jt:Smtp", true, true);
    EXPECT_EQ(TLElementWriter::GetXPath(3), "//jt:DocumentProcess/jt:Acquire[1]/jt:Smtp");
    EXPECT_EQ(TLElementWriter::GetCurrentDepth(), 6);
    d.End();
    TLElementWriter::SetOutputSuppressed(true);
  }
  TLElementWriter::SetOutputSuppressed(false);
  EXPECT_EQ(out.substr(before), "\t\t\t\t\t<jt:Smtp>\r\n\t\t\t\t\t</jt:Smtp>\r\n");
  EXPECT_EQ(TLElementWriter::GetXPath(5), "//");
}

TEST_F(ElementWriter, DeepNestingGrowsThePathRecord) {
  {
    std::vector<std::unique_ptr<TLElementWriter>> open;
    for (int i = 0; i < 40; ++i)
      open.push_back(std::make_unique<TLElementWriter>(out, "s", true, true, i));
    std::string xpath = TLElementWriter::GetXPath(38);
    EXPECT_EQ(xpath, "//s[39]/s[40]");
    while (!open.empty()) open.pop_back();
  }
}

TEST(NormalizeXPaths, Cases) {
  struct Case {
    const char* source;
    const char* destination;
    const char* type;
    const char* wantSource;
    const char* wantDestination;
    const char* wantType;
  } cases[] = {
      // Differently named elements copy the content.
      {"//jt:Setup/jt:OperatorInputs/jt:Group[1]/jt:Input[2]/jt:Value",
       "//jt:DocumentProcess/jt:Distribute[1]/jt:Destinations/jt:Smtp/jt:Address", "jt:Replace",
       "//jt:Setup/jt:OperatorInputs/jt:Group[1]/jt:Input[2]/jt:Value/node()",
       "//jt:DocumentProcess/jt:Distribute[1]/jt:Destinations/jt:Smtp/jt:Address/node()",
       "jt:Replace"},
      // An append copies the source's content into the element.
      {"//a/jt:Value", "//b/jt:Address/node()", "jt:Append", "//a/jt:Value/node()",
       "//b/jt:Address", "jt:Append"},
      // Equal names copy the element; an empty type is a replace.
      {"//a/jt:Value/node()", "//b/jt:Value/node()", "", "//a/jt:Value", "//b/jt:Value",
       "jt:Replace"},
      // A destination input replaces the whole service element.
      {"//jt:Setup/jt:OperatorInputs/jt:Group[1]/jt:Input[1]/jt:Smtp",
       "//jt:DocumentProcess/jt:Distribute[1]/jt:Destinations/jt:Smtp/jt:Address", "jt:Replace",
       "//jt:Setup/jt:OperatorInputs/jt:Group[1]/jt:Input[1]/jt:Smtp",
       "//jt:DocumentProcess/jt:Distribute[1]/jt:Destinations/jt:Smtp", "jt:Replace"},
      // A slash inside a quoted predicate is no step boundary.
      {"//g/jt:Input[@jt:name='a/jt:Smtp']/jt:Smtp", "//d/jt:Smtp/jt:Address", "jt:Replace",
       "//g/jt:Input[@jt:name='a/jt:Smtp']/jt:Smtp", "//d/jt:Smtp", "jt:Replace"},
  };
  for (const Case& c : cases) {
    std::string source = c.source, destination = c.destination, type = c.type;
    ASSERT_TRUE(NormalizeXPaths(source, destination, type)) << c.source;
    EXPECT_EQ(source, c.wantSource);
    EXPECT_EQ(destination, c.wantDestination);
    EXPECT_EQ(type, c.wantType);
  }
  std::string empty = "//", other = "//a", type;
  EXPECT_FALSE(NormalizeXPaths(empty, other, type));
  EXPECT_FALSE(NormalizeXPaths(other, empty, type));
}

TEST(NotificationRegistry, RegisterSetTargetGet) {
  TLNotificationRegistry registry;
  auto* fax = reinterpret_cast<TLServiceItem*>(0x10);
  auto* other = reinterpret_cast<TLServiceItem*>(0x20);
  std::string source, target;
  EXPECT_FALSE(registry.Register(fax, "//s", 0));
  EXPECT_TRUE(registry.Register(fax, "//s", 7));
  EXPECT_FALSE(registry.Register(fax, "//t", 8));
  EXPECT_FALSE(registry.Get(fax, source, target));
  EXPECT_EQ(source, "//s");
  EXPECT_FALSE(registry.SetTarget(9, "//x"));
  EXPECT_TRUE(registry.SetTarget(7, "//m/node()"));
  EXPECT_FALSE(registry.SetTarget(7, "//n"));
  EXPECT_TRUE(registry.Get(fax, source, target));
  EXPECT_EQ(target, "//m/node()");
  EXPECT_FALSE(registry.Get(other, source, target));
}

TEST(EnvelopeWriter, KeptAttributesAndAddedDeclarations) {
  struct Case {
    std::map<std::string, std::string> kept;
    bool encrypted;
    const char* want;
  } cases[] = {
      {{}, false,
       "<soapENV:Envelope xmlns:jt=\"http://www.welby.example/2003/12/vxm/jobTemplate\" "
       "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\r\n"},
      {{{"xmlns:ds", "D"}, {"xmlns:soapENV", "S"}, {"xsi:schemaLocation", "nolocation"},
        {"xmlns:xsi", "X"}},
       false,
       "<soapENV:Envelope xmlns:soapENV=\"S\" xmlns:xsi=\"X\" "
       "xmlns:jt=\"http://www.welby.example/2003/12/vxm/jobTemplate\">\r\n"},
      {{{"xmlns:ds", "D"}, {"xmlns:jt", "J"}, {"xsi:schemaLocation", "n l"}}, true,
       "<soapENV:Envelope xmlns:ds=\"D\" xmlns:jt=\"J\" xsi:schemaLocation=\"n l\" "
       "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\r\n"},
  };
  for (const Case& c : cases) {
    TLElementWriter::ResetState();
    std::string out;
    TLElementWriter envelope(out, "soapENV:Envelope", false, false);
    WriteEnvelopeAttributes(envelope, c.kept, c.encrypted);
    envelope.CloseStartTag(true);
    EXPECT_EQ(out, c.want);
  }
  TLElementWriter::ResetState();
}

TEST(HeaderWriter, GoldenHeader) {
  TLElementWriter::ResetState();
  TLHeaderInfoImpl header;
  header.SetVersion("1.0");
  header.SetProfile(4);
  header.SetName("名前 & <x>");
  header.SetCreatedBy("tool");
  header.SetCreatorIdentifier(0);
  header.SetCreationDateTime(1185240030);
  header.AddTargetInterpreter("1.3.6.1.4.1.253.8.62.1.2");
  header.AddExecutionHint("Acquire/Scanner/BW");
  header.AddKeyword("a", "");
  header.AddKeyword("", "s");
  header.AddKeyword("b", "x");
  EnsureIdentifierKeyword(header, [] { return std::string("_ID4R_0123456789ABCDEF0123456789ABCDEF"); });
  EnsureIdentifierKeyword(header, [] { return std::string("_ID4R_second"); });
  std::string out;
  {
    TLElementWriter envelope(out, "soapENV:Envelope", true, true);
    EXPECT_TRUE(WriteHeader(out, header));
  }
  EXPECT_EQ(out,
            "<soapENV:Envelope>\r\n"
            "\t<soapENV:Header>\r\n"
            "\t\t<jt:JobTemplate jt:version=\"1.0\" jt:profile=\"4\">\r\n"
            "\t\t\t<jt:Name>名前 &amp; &lt;x&gt;</jt:Name>\r\n"
            "\t\t\t<jt:Description></jt:Description>\r\n"
            "\t\t\t<jt:Copyright></jt:Copyright>\r\n"
            "\t\t\t<jt:Author></jt:Author>\r\n"
            "\t\t\t<jt:CreatedBy jt:identifier=\"0\">tool</jt:CreatedBy>\r\n"
            "\t\t\t<jt:CreationDateTime>2007-07-24T01:20:30+00:00</jt:CreationDateTime>\r\n"
            "\t\t\t<jt:TargetInterpreters>\r\n"
            "\t\t\t\t<jt:MachineOID>1.3.6.1.4.1.253.8.62.1.2</jt:MachineOID>\r\n"
            "\t\t\t</jt:TargetInterpreters>\r\n"
            "\t\t\t<jt:ExecutionHints>\r\n"
            "\t\t\t\t<jt:Resources>\r\n"
            "\t\t\t\t\t<jt:Resource>Acquire/Scanner/BW</jt:Resource>\r\n"
            "\t\t\t\t</jt:Resources>\r\n"
            "\t\t\t</jt:ExecutionHints>\r\n"
            "\t\t\t<jt:Keywords>\r\n"
            "\t\t\t\t<jt:Keyword>a</jt:Keyword>\r\n"
            "\t\t\t\t<jt:Keyword jt:scope=\"x\">b</jt:Keyword>\r\n"
            "\t\t\t\t<jt:Keyword>_ID4R_0123456789ABCDEF0123456789ABCDEF</jt:Keyword>\r\n"
            "\t\t\t</jt:Keywords>\r\n"
            "\t\t</jt:JobTemplate>\r\n"
            "\t</soapENV:Header>\r\n"
            "</soapENV:Envelope>\r\n");
}

TEST(HeaderWriter, NewHeaderOmitsUnsetFields) {
  TLElementWriter::ResetState();
  TLHeaderInfoImpl header;
  header.SetCreatedBy("me");
  std::string out;
  EXPECT_TRUE(WriteHeader(out, header));
  EXPECT_NE(out.find("<jt:JobTemplate>\r\n"), std::string::npos);
  EXPECT_NE(out.find("<jt:CreatedBy>me</jt:CreatedBy>"), std::string::npos);
  EXPECT_EQ(out.find("DateTime"), std::string::npos);
  EXPECT_NE(out.find("\t<jt:Keywords>\r\n\t\t</jt:Keywords>\r\n"), std::string::npos);
  EXPECT_EQ(TLElementWriter::GetCurrentDepth(), 0);
}

}  // namespace
}  // namespace TLCore

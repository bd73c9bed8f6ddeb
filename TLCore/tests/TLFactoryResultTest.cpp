// What the two document factories give for hostile or broken documents, as
// text (CreateInstanceEx) and as a file (CreateInstance): the result, a log
// record that says why, and never a look at a file or a URL the document
// names.
#include "ModelFixture.h"
#include "TestFiles.h"
#include "reader/TLLinkPathShape.h"

#include <TLCore/TLCore.h>
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace TLCore {
namespace {

// A TCP port on 127.0.0.1 that listens but never accepts by itself: a
// document that made the library fetch from it leaves a connection waiting.
class Listener {
 public:
  Listener() {
    m_socket = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_socket >= 0 && bind(m_socket, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
        listen(m_socket, 4) == 0 &&
        getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
      m_port = ntohs(address.sin_port);
  }
  ~Listener() {
    if (m_socket >= 0) close(m_socket);
  }
  int Port() const { return m_port; }
  bool Contacted() {
    int peer = accept(m_socket, nullptr, nullptr);
    if (peer < 0) return false;
    close(peer);
    return true;
  }

 private:
  int m_socket = -1;
  int m_port = 0;
};

const char* const kSecret = "SECRET-7f3a9c";

const char* const kOpen =
    "<soapENV:Envelope xmlns:soapENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
    "xmlns:jt=\"urn:jt\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">";

std::string Doc(const std::string& setup, const std::string& process,
                const std::string& header = "") {
  return std::string(kOpen) + header + "<soapENV:Body><jt:ProcessRequest><jt:Setup>" + setup +
         "</jt:Setup><jt:DocumentProcess>" + process +
         "</jt:DocumentProcess></jt:ProcessRequest></soapENV:Body></soapENV:Envelope>";
}

std::string Inputs(const std::string& inputs) {
  return "<jt:OperatorInputs><jt:Group jt:name=\"g\" jt:label=\"G\">" + inputs +
         "</jt:Group></jt:OperatorInputs>";
}

const std::string kSubjectInput =
    Inputs("<jt:Input xsi:type=\"jt:StringType\" jt:name=\"s\" jt:label=\"S\">"
           "<jt:Value>hello</jt:Value></jt:Input>");
const std::string kMail =
    "<jt:Sequence><jt:Distribute><jt:Subject/><jt:Destinations><jt:Smtp>"
    "<jt:Address>a@example.com</jt:Address></jt:Smtp></jt:Destinations></jt:Distribute>"
    "</jt:Sequence>";

// The subject input bound to the mail's subject by a link with these ends.
std::string Link(const std::string& ends) {
  return "<jt:Assign><jt:Duplicate xsi:type=\"jt:Replace\">" + ends +
         "</jt:Duplicate></jt:Assign>" + kMail;
}
const std::string kSource =
    "<jt:Source jt:xpath=\"//jt:Setup/jt:OperatorInputs/jt:Group[1]/jt:Input[1]/jt:Value\"/>";
const std::string kDestination =
    "<jt:Destination jt:xpath=\"//jt:DocumentProcess/jt:Sequence[1]/jt:Distribute[1]/jt:Subject\"/>";

class FactoryResultTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    m_folder = tltest::TempFolder();
    ASSERT_FALSE(m_folder.empty());
    m_secretPath = m_folder + "/secret.txt";
    tltest::WriteAll(m_secretPath, kSecret);
    TLCoreDebug::SetOutputType(0xFFFFFFF7UL);
  }
  void TearDown() override {
    TLCoreDebug::CloseLogFile();
    ModelTest::TearDown();
  }

  std::string m_folder;
  std::string m_secretPath;
};

// Lines of the CSV log LOG at LEVEL whose message holds TEXT.
int CountRecords(const std::string& log, const std::string& level, const std::string& text) {
  std::stringstream lines(log);
  int count = 0;
  for (std::string line; std::getline(lines, line);)
    if (line.find(", " + level + ", ") != std::string::npos && line.find(text) != std::string::npos)
      ++count;
  return count;
}

TEST_F(FactoryResultTest, HostileAndBrokenDocuments) {
  Listener listener;
  ASSERT_NE(listener.Port(), 0);
  const std::string url = "http://127.0.0.1:" + std::to_string(listener.Port()) + "/x";
  const std::string secretUrl = "file://" + m_secretPath;
  const std::string valid = Doc(kSubjectInput, Link(kSource + kDestination));
  auto withDoctype = [&](const std::string& subset) {
    return "<?xml version=\"1.0\"?>\n<!DOCTYPE soapENV:Envelope " + subset + ">\n" +
           Doc("", "", "<soapENV:Header><jt:JobTemplate><jt:Name>&x;</jt:Name></jt:JobTemplate>"
                       "</soapENV:Header>");
  };
  std::string crowd;  // 400 elements kept as other content of the setup
  for (int i = 0; i < 400; ++i) crowd += "<x/>";
  std::string withNul = valid;
  withNul[valid.find("<soapENV:Body>")] = '\0';

  const char* const parseFailed = "XMLの解析に失敗しました";
  struct Case {
    const char* what;
    std::string text;
    TLResult expected;
    const char* level;    // of the record that tells why
    const char* message;  // null: no Error record at all
  } cases[] = {
      {"valid document with a link", valid, eSuccess, "Error", nullptr},
      {"wrong root", "<jt:JobTemplate xmlns:jt=\"urn:jt\"><jt:Name>x</jt:Name></jt:JobTemplate>",
       eReadFailed, "Error", parseFailed},
      {"root in the default namespace",
       "<Envelope xmlns=\"http://schemas.xmlsoap.org/soap/envelope/\"><Body/></Envelope>",
       eReadFailed, "Error", parseFailed},
      // Newer devices may know more operations: skipped with a warning.
      {"unknown service element", Doc("", "<jt:Sequence><jt:Teleport/></jt:Sequence>"), eSuccess,
       "Warning", "不明な操作要素 [jt:Teleport]"},
      {"truncated", valid.substr(0, valid.size() / 2), eReadFailed, "Error", parseFailed},
      {"entity bomb",
       withDoctype("[<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                   "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY x \"&c;&c;&c;&c;&c;\">]"),
       eReadFailed, "Error", parseFailed},
      {"external entity on a system file", withDoctype("[<!ENTITY x SYSTEM \"file:///etc/passwd\">]"),
       eReadFailed, "Error", parseFailed},
      {"external entity on a local file", withDoctype("[<!ENTITY x SYSTEM \"" + secretUrl + "\">]"),
       eReadFailed, "Error", parseFailed},
      {"external entity on a URL", withDoctype("[<!ENTITY x SYSTEM \"" + url + "\">]"), eReadFailed,
       "Error", parseFailed},
      {"external document type", withDoctype("SYSTEM \"" + url + "\""), eReadFailed, "Error",
       parseFailed},
      {"document type alone", withDoctype(""), eReadFailed, "Error", parseFailed},
      // An included file is never read: the element is kept as it stands.
      {"document naming another file",
       Doc("<xi:include xmlns:xi=\"http://www.w3.org/2001/XInclude\" href=\"" + m_secretPath +
               "\" parse=\"text\"/>",
           ""),
       eSuccess, "Error", "不明な要素の為、無視 [xi:include]"},
      {"empty text", "", eReadFailed, "Error", parseFailed},
      {"NUL in the text", withNul, eReadFailed, "Error", parseFailed},
      {"garbage bytes", "\x01\xff\xfe<\x80\x9f>", eReadFailed, "Error", parseFailed},
      {"link with an empty path",
       Doc(kSubjectInput, Link("<jt:Source jt:xpath=\"\"/>" + kDestination)), eReadFailed, "Error",
       "ファイルパスが不正です"},
      {"link end without a path",
       Doc(kSubjectInput, Link("<jt:Source jt:other=\"1\"/>" + kDestination)), eReadFailed, "Error",
       "不正な属性値です"},
      // Evaluated, this path would take hours on this small document.
      {"link path that costs a power of the document's size",
       Doc(kSubjectInput + "<jt:Custom>" + crowd + "</jt:Custom>",
           Link("<jt:Source jt:xpath=\"//jt:Setup[count(//*[count(//*[count(//*[count(//*) &gt; 0])"
                " &gt; 0]) &gt; 0]) = 0]\"/>" + kDestination)),
       eSuccess, "Warning", "評価できないXPathのため無視"},
      {"choice bound to no attribute",
       Doc(Inputs("<jt:Input xsi:type=\"jt:ChoiceType\" jt:name=\"c\" jt:label=\"C\">"
                  "<jt:Choice jt:label=\"A\">A</jt:Choice></jt:Input>"),
           kMail),
       eReadFailed, "Error", "属性に関連付けるXPathがありません"},
  };

  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string log = m_folder + "/log" + std::to_string(round) + ".csv";
    const std::string file = m_folder + "/doc" + std::to_string(round++) + ".xml";
    tltest::WriteAll(file, c.text);
    ASSERT_TRUE(OpenLogFile(log.c_str()));

    TLDirectionsDocument* const untouched = reinterpret_cast<TLDirectionsDocument*>(0x1);
    TLDirectionsDocument* handed = untouched;
    EXPECT_EQ(TLDirectionsDocument::CreateInstanceEx(c.text.c_str(), &handed), c.expected);
    EXPECT_EQ(handed == untouched, c.expected != eSuccess);
    std::string written;
    if (document().WriteToBuff() == eSuccess && document().GetBuff()) written = document().GetBuff();
    handed = untouched;
    EXPECT_EQ(TLDirectionsDocument::CreateInstance(file.c_str(), &handed), c.expected);
    EXPECT_EQ(handed == untouched, c.expected != eSuccess);
    if (document().WriteToBuff() == eSuccess && document().GetBuff()) written += document().GetBuff();
    TLCoreDebug::CloseLogFile();
    if (c.expected == eSuccess) {
      EXPECT_NE(written.find("</soapENV:Envelope>"), std::string::npos);
    }

    const std::string records = tltest::ReadAll(log);
    if (c.message) {
      EXPECT_EQ(CountRecords(records, c.level, c.message), 2) << records;
    } else {
      EXPECT_EQ(CountRecords(records, "Error", ""), 0) << records;
    }
    const char* name = document().GetHeaderInfo()->GetName();
    for (const std::string& seen : {written, records, std::string(name ? name : "")}) {
      EXPECT_EQ(seen.find(kSecret), std::string::npos) << seen;
      EXPECT_EQ(seen.find("root:x:"), std::string::npos) << seen;
    }
    EXPECT_FALSE(listener.Contacted());
  }

  TLDirectionsDocument* kept = nullptr;
  EXPECT_EQ(TLDirectionsDocument::CreateInstanceEx(nullptr, &kept), eInvalidArgument);
  EXPECT_EQ(TLDirectionsDocument::CreateInstance(nullptr, &kept), eInvalidArgument);
  EXPECT_EQ(kept, nullptr);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool kAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool kAddressSanitizer = false;
#endif

// Bytes of the process's data segment in use (VmData).
rlim_t DataInUse() {
  std::stringstream status(tltest::ReadAll("/proc/self/status"));
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmData:", 0) == 0) return std::strtoull(line.c_str() + 7, nullptr, 10) << 10;
  return 0;
}

// Many elements and many links to child names they lack: the link path
// index once kept an empty list for every such pair, over a gigabyte for
// this 200 KB text.  With the heap limited, the text is still read.
TEST(LinkPathIndexMemory, ManyLinksOverManyElementsFitInALimitedHeap) {
  if (kAddressSanitizer) GTEST_SKIP() << "the sanitizer's allocator does not keep to a heap limit";
  std::string text = std::string(kOpen) + "<soapENV:Body><jt:ProcessRequest><jt:Setup><jt:Custom>";
  for (int i = 0; i < 25000; ++i) text += "<x/>";
  text += "</jt:Custom></jt:Setup><jt:DocumentProcess><jt:Assign>";
  for (int i = 0; i < 1000; ++i)
    text += "<jt:Duplicate><jt:Source jt:xpath=\"//x/n" + std::to_string(i) +
            "\"/><jt:Destination jt:xpath=\"//x/m" + std::to_string(i) + "\"/></jt:Duplicate>";
  text += "</jt:Assign></jt:DocumentProcess></jt:ProcessRequest></soapENV:Body></soapENV:Envelope>";
  ASSERT_NE(DataInUse(), 0u);
  EXPECT_EXIT(
      {
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max = DataInUse() + (rlim_t{256} << 20);
        setrlimit(RLIMIT_DATA, &limit);
        TLDirectionsDocument* document = nullptr;
        std::exit(TLDirectionsDocument::CreateInstanceEx(text.c_str(), &document));
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(LinkPathShape, OnlyPathsThatWalkDownTheTreeAreEvaluated) {
  struct Case {
    const char* path;
    bool bounded;
  } cases[] = {
      {"//jt:Setup/jt:OperatorInputs/jt:Group[1]/jt:Input[2]/jt:Value/text()", true},
      {"//jt:Setup/jt:OperatorInputs/jt:Group[1]/jt:Input[@jt:hidden='false' and "
       "@jt:name=\"n\"]/jt:Smtp",
       true},
      {"//jt:Input[@jt:name=concat('a', \"'\", 'b]')]/node()", true},
      {"/soapENV:Envelope/soapENV:Body/*[2]", true},
      {"//jt:Setup/jt:OperatorInputs/jt:Group/jt:Input[1]/@jt:name", true},
      {"//jt:Setup//jt:Input", false},
      {"//jt:DocumentProcess[count(//*) > 0]", false},
      {"//jt:Input[string-length(@jt:name) > 1]", false},
      {"//jt:Input[@jt:name = ../@jt:name]", false},
      {"//jt:Input[jt:Value = jt:Choice]", false},
      {"//jt:Group[jt:Input[1]]", false},
      {"//jt:Setup | //jt:Input", false},
      {"//jt:Input[@jt:name=concat('a']", false},
      {"//jt:Input[@jt:name='a]", false},
      {"jt:Setup/jt:Input", false},
      {"//jt:Setup/", false},
      {"//jt:Setup///jt:Input", false},
      {"//*//*//*/@*", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsBoundedLinkPath(c.path), c.bounded) << c.path;
}

}  // namespace
}  // namespace TLCore

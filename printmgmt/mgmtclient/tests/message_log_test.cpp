// The message log: records and their file, roll-over, a file the log did
// not write, the user attribute, secrets masked, and the hooks on the road
// of a request (a fault answer logs no response).
#include "NVxmiCommon.h"
#include "fake_connector.h"
#include "message_log.h"
#include "namespaces.h"

#include <fd/paths.h>
#include <fd/testsupport.h>
#include <fd/testsupport/full_disk.h>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using NVxmi::detail::CMessageLogFile;

// The exact start of a log file. Records follow it directly, with no line break, and the tests
// expect the root end tag to be the last thing in the file.
const std::string kHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><KORRINiLog>";

// A failed read marks the test as failed and names the path, but the test goes on with whatever
// was read. EXPECT is used because the ASSERT macros only work in functions that return void.
std::string read(const std::string& path) {
  std::string content;
  EXPECT_TRUE(fd::paths::read_file(path, content)) << path;
  return content;
}

// Leaves the judgement to xmllint, run through the shell, and takes exit status 0 as well formed.
// Where the tool is not installed the status is not 0, so the checks fail. The path stands in
// single quotes and must not contain one itself.
bool well_formed(const std::string& path) {
  return std::system(("xmllint --noout '" + path + "' 2>/dev/null").c_str()) == 0;
}

// The search goes on one character after each hit, so overlapping hits count too: "aa" is found
// twice in "aaa".
std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A connector that answers one "AuthUser" property.
class UserConnector final : public NSoapToolKit::ISoapConnector {
 public:
  explicit UserConnector(std::string user) : user_(std::move(user)) {}
  // The tests keep this object on the stack, so destroy frees nothing, and AddRef and Release
  // return a fixed 1 without counting.
  void destroy() override {}
  long Connect() override { return 0; }
  // Any name other than "AuthUser" gets a default variant, with no text set.
  NSoapToolKit::CSoapVariant GetProperty(const char* name) override {
    NSoapToolKit::CSoapVariant v;
    if (std::string(name) == "AuthUser") {
      v.vt = NSoapToolKit::CSoapVariant::VT_BSTR;
      v.bstrVal = user_;
    }
    return v;
  }
  long PutProperty(const char*, long) override { return 0; }
  long PutProperty(const char*, const char*) override { return 0; }
  long BeginMessage() override { return 0; }
  long EndMessage(long*) override { return 0; }
  NHttp::IHttpBuffer* GetRequestBuffer() override { return nullptr; }
  const char* GetResponseBuffer() override { return ""; }
  long AddRef() override { return 1; }
  long Release() override { return 1; }

 private:
  std::string user_;
};

// Passes the text with its length, so the terminating zero is not part of the record.
bool append(CMessageLogFile& log, const std::string& text) { return log.append_record(text.data(), text.size()); }

TEST(MessageLogFile, RecordsFollowOneAnotherBeforeTheRootEnd) {
  fd::test::TempDir dir("msglog");
  const std::string path = dir.file("soap.xml");
  CMessageLogFile log;
  log.set_file_name(path);
  log.set_max_size(NVxmi::detail::kDefaultLogLimit);
  ASSERT_TRUE(append(log, "<a>1</a>"));
  std::string first = read(path);
  EXPECT_TRUE(first.starts_with(kHeader + "<SoapRequest time=\"")) << first;
  // No connector is set yet, so there is no user to ask for and UserID is written empty.
  EXPECT_TRUE(first.ends_with("\" UserID=\"\"><a>1</a></SoapRequest></KORRINiLog>")) << first;
  // The quotes on both sides of the process ID make the match exact: 12 would not be found inside
  // 123.
  EXPECT_NE(first.find("\" ProcessID=\"" + std::to_string(getpid()) + "\" ThreadID=\""), std::string::npos);
  EXPECT_TRUE(well_formed(path));
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The log holds message content, so only its owner may read or write it.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // Kind 2 turns the element into SoapResponse; without the call the records are SoapRequest. It
  // holds for the records appended after it.
  log.set_kind(2);
  // The name holds a quote, a less-than sign and an ampersand, each of which would break the
  // attribute if written unescaped.
  UserConnector user("a\"<&b");
  log.set_connector(&user);
  ASSERT_TRUE(append(log, "<b/>"));
  std::string second = read(path);
  // 13 is the length of the end tag "</KORRINiLog>". Everything before it must be unchanged: the
  // new record goes where the end tag was, and the tag is written again after it.
  EXPECT_TRUE(second.starts_with(first.substr(0, first.size() - 13))) << second;
  EXPECT_TRUE(second.ends_with("UserID=\"a&quot;&lt;&amp;b\"><b/></SoapResponse></KORRINiLog>")) << second;
  EXPECT_EQ(count(second, "</KORRINiLog>"), 1u);
  EXPECT_TRUE(well_formed(path));
}

// A configured user can hold any bytes: what XML cannot carry is written as
// U+FFFD, so the log loads again and later records still follow.
TEST(MessageLogFile, AnyUserTextKeepsTheLogLoadable) {
  // The three bytes of U+FFFD in UTF-8.
  const std::string r = "\xef\xbf\xbd";
  // Two names hold control characters that XML 1.0 forbids even as references. In the third, the
  // byte C3 opens a two-byte sequence but "(" cannot continue it, so only C3 is replaced and "(x"
  // is kept.
  const struct {
    std::string user, written;
  } cases[] = {
      {"ad\x01min", "ad" + r + "min"},
      {"esc\x1b<b>", "esc" + r + "&lt;b&gt;"},
      {"\xc3\x28x", r + "(x"},
  };
  for (const auto& c : cases) {
    // Printed in escaped form, since the raw bytes would not be readable in the test output.
    SCOPED_TRACE(testing::PrintToString(c.user));
    fd::test::TempDir dir("msglog");
    const std::string path = dir.file("soap.xml");
    CMessageLogFile log;
    log.set_file_name(path);
    log.set_max_size(NVxmi::detail::kDefaultLogLimit);
    UserConnector user(c.user);
    log.set_connector(&user);
    ASSERT_TRUE(append(log, "<a/>"));
    EXPECT_TRUE(read(path).ends_with("UserID=\"" + c.written + "\"><a/></SoapRequest></KORRINiLog>")) << read(path);
    EXPECT_TRUE(well_formed(path));
    // The second append has to find the root end tag of the file just written, which would fail if
    // the user's bytes had spoiled it.
    ASSERT_TRUE(append(log, "<b/>"));
    EXPECT_EQ(count(read(path), "<SoapRequest "), 2u);
    EXPECT_TRUE(well_formed(path));
  }
}

TEST(MessageLogFile, StartsAgainPastTheLimitAndKeepsTheOldCopy) {
  fd::test::TempDir dir("msglog");
  const std::string path = dir.file("soap.xml");
  CMessageLogFile log;
  log.set_file_name(path);
  // The first record with its header stays below 1024 bytes, while the second has 2011 bytes of
  // text alone, so the second append must start a new file.
  log.set_max_size(1024);
  ASSERT_TRUE(append(log, "<first/>"));
  const std::string before = read(path);
  const std::string big = "<big>" + std::string(2000, 'x') + "</big>";
  ASSERT_TRUE(append(log, big));
  // The old log is kept byte for byte under the same name with the extension .old, and the checks
  // below hold it to the same file mode.
  EXPECT_EQ(read(dir.file("soap.old")), before);
  std::string now = read(path);
  EXPECT_TRUE(now.starts_with(kHeader + "<SoapRequest "));
  // The new file holds just the big record, complete, though that record is larger than the limit
  // by itself. The limit decides when to start again, not how long a record may be.
  EXPECT_EQ(count(now, "<SoapRequest "), 1u);
  EXPECT_NE(now.find(big + "</SoapRequest></KORRINiLog>"), std::string::npos);
  EXPECT_TRUE(well_formed(path));
  EXPECT_TRUE(well_formed(dir.file("soap.old")));
  struct stat st {};
  ASSERT_EQ(::stat(dir.file("soap.old").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(MessageLogFile, WritesNothingItCannot) {
  fd::test::TempDir dir("msglog");
  CMessageLogFile log;
  log.set_max_size(1024);
  EXPECT_FALSE(append(log, "<a/>"));  // no file name

  // Files the log did not write stay byte for byte as they were.
  for (const std::string foreign : {"", "notes\n", "<KORRINiLog></KORRINiLog>\n", "</KORRINiLo"}) {
    const std::string path = dir.file("foreign.xml");
    ASSERT_TRUE(fd::paths::write_file_atomic(path, foreign));
    log.set_file_name(path);
    EXPECT_FALSE(append(log, "<a/>"));
    EXPECT_EQ(read(path), foreign);
  }
  // A missing folder makes the append fail.
  log.set_file_name(dir.file("missing/soap.xml"));
  EXPECT_FALSE(append(log, "<a/>"));
}

// A record the disk has no room for leaves the log complete and takes
// nothing of what was there; once there is room again logging goes on.
TEST(MessageLogFile, FullDiskLeavesTheLogCompleteAndLoggingGoesOnAfter) {
  // The disk is small so that it can be filled quickly. Where such a disk cannot be set up the
  // test is skipped, not failed.
  fd::test::FullDisk disk(256 * 1024);
  if (!disk.available()) GTEST_SKIP() << disk.reason();
  const std::string path = disk.folder() + "/soap.xml";
  const std::string filler = disk.folder() + "/filler";
  CMessageLogFile log;
  log.set_file_name(path);
  // The limit is far above the size of the disk, so the log never starts again here and free space
  // alone decides the outcome.
  log.set_max_size(64 * 1024 * 1024);
  // The order matters: each step works on the log the step before has left, so the record count
  // grows by one at each step that is written and stays as it was at the others.
  const struct {
    const char* step;
    std::uint64_t leave_free;  // bytes left free by the filler; 0: no filler
    std::size_t bytes;         // size of the record's text
    bool written;
    std::size_t records;       // in the file afterwards; 0: no file
  } steps[] = {
      {"room for the file, not for the start of the log", 1, 10, false, 0},
      {"a first record", 0, 10, true, 1},
      {"a record cut short by the full disk", 8 * 1024, 64 * 1024, false, 1},
      {"room again", 0, 64 * 1024, true, 2},
      {"the disk full to the last byte", 1, 8 * 1024, false, 2},
      {"room again after that", 0, 10, true, 3},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.step);
    // Removed before the free space is measured, so that the space the old filler took counts as
    // free again. The log itself stays.
    std::filesystem::remove(filler);
    if (step.leave_free) {
      const std::uint64_t free_now = disk.free_bytes();
      // The stream is local to this block, so its data is flushed and the file closed before the
      // record is appended.
      std::ofstream out(filler, std::ios::binary);
      const std::string block(4096, 'f');
      // Writes whole blocks and cuts the last one to fit. With 10000 bytes free and 1 to leave,
      // the blocks are 4096, 4096 and 1807 bytes. The loop also ends if a write fails.
      for (std::uint64_t written = 0; written + step.leave_free < free_now && out; written += block.size())
        out.write(block.data(), static_cast<std::streamsize>(std::min<std::uint64_t>(block.size(), free_now - step.leave_free - written)));
    }
    const std::string text = "<r>" + std::string(step.bytes, 'x') + "</r>";
    EXPECT_EQ(append(log, text), step.written);
    if (step.records == 0) {
      // The failed first record must leave no file behind. An empty one would be taken for a file
      // the log did not write, and each later record would be refused.
      EXPECT_FALSE(std::filesystem::exists(path));
      continue;
    }
    const std::string content = read(path);
    EXPECT_TRUE(content.starts_with(kHeader)) << content.substr(0, 80);
    EXPECT_TRUE(content.ends_with("</SoapRequest></KORRINiLog>")) << content.substr(content.size() - std::min<std::size_t>(content.size(), 80));
    EXPECT_EQ(count(content, "<SoapRequest "), step.records);
    EXPECT_TRUE(well_formed(path));
  }
}

TEST(MessageLog, SecretsAreMasked) {
  // Masking goes by place as well as by name. An inner JobTemplate is masked but not the outer
  // one, and an inner Key is masked in AddKey but not in GetKeyResponse. PasswordType is masked
  // too, while Encrypted and an empty Password stay. Attributes come back in double quotes, so the
  // text is written anew and not patched.
  struct Case {
    const char* in;
    const char* want;
  } cases[] = {
      {"<e><AuthPassword>pw1</AuthPassword><User>u</User></e>",
       "<e><AuthPassword>****</AuthPassword><User>u</User></e>"},
      {"<e xmlns:s='urn:s'><s:Attribute name='SmtpPassword'>pw2</s:Attribute><s:Attribute name='Host'>h</s:Attribute></e>",
       "<e xmlns:s=\"urn:s\"><s:Attribute name=\"SmtpPassword\">****</s:Attribute><s:Attribute name=\"Host\">h</s:Attribute></e>"},
      {"<e><JobTemplate><Identifier>7</Identifier><JobTemplate><Encoded>QUJD</Encoded></JobTemplate></JobTemplate></e>",
       "<e><JobTemplate><Identifier>7</Identifier><JobTemplate>****</JobTemplate></JobTemplate></e>"},
      {"<AddKey><Key><Key formatType='PKCS12'>MIIK</Key><PasswordType>Private</PasswordType></Key></AddKey>",
       "<AddKey><Key><Key formatType=\"PKCS12\">****</Key><PasswordType>****</PasswordType></Key></AddKey>"},
      {"<GetKeyResponse><Key><Key>MIIC</Key></Key></GetKeyResponse>",
       "<GetKeyResponse><Key><Key>MIIC</Key></Key></GetKeyResponse>"},
      {"<e><Encrypted>c2VjcmV0</Encrypted><Password/></e>", "<e><Encrypted>c2VjcmV0</Encrypted><Password/></e>"},
  };
  for (const Case& c : cases) {
    std::string masked;
    ASSERT_TRUE(NVxmi::detail::mask_log_secrets(c.in, masked)) << c.in;
    EXPECT_EQ(masked, c.want);
  }
  std::string masked;
  // Text that is not well formed gives false: here Password is never closed.
  EXPECT_FALSE(NVxmi::detail::mask_log_secrets("<e><Password>pw</e>", masked));
}

// The hooks on the road: the process-wide settings, a request and its
// answer logged, a fault answer not logged, nothing once logging is off.
TEST(MessageLog, RoadLogsRequestsAndAnswersButNoFault) {
  fd::test::TempDir dir("msglog");
  const std::string path = dir.file("soap.xml");
  long result = -1;
  NVxmi::ILogSetting* setting = NVxmi::NCommon::create_log_interface(&result);
  ASSERT_EQ(result, 0);
  // Each call gives the same object, so what is set through one pointer holds for the whole
  // process.
  ASSERT_EQ(NVxmi::NCommon::create_log_interface(nullptr), setting);
  setting->set_file_name(path.c_str());
  // Zero does not mean a log without room or without limit; it selects the default limit.
  setting->set_max_size(0);
  EXPECT_EQ(NVxmi::detail::get_log_setting(nullptr)->max_size(), NVxmi::detail::kDefaultLogLimit);

  NVxmi::ISoapParameter* p = NVxmi::NCommon::create_soap_parameter(nullptr);
  p->set_host("printer", 0, false);
  qvvxmi_test::Script script;
  // The good answer carries a password, so that the log can be checked for it at the end.
  const std::string ok =
      "<?xml version=\"1.0\"?><env:Envelope xmlns:env=\"http://schemas.xmlsoap.org/soap/envelope/\"><env:Body>"
      "<s:OperateServiceResponse xmlns:s=\"" + NVxmi::detail::interface_namespace("state") + "\"><s:AdminPassword>pw3</s:AdminPassword></s:OperateServiceResponse>"
      "</env:Body></env:Envelope>";
  const std::string fault =
      "<?xml version=\"1.0\"?><env:Envelope xmlns:env=\"http://schemas.xmlsoap.org/soap/envelope/\"><env:Body>"
      "<env:Fault><faultcode>env:Server</faultcode><faultstring>no</faultstring></env:Fault></env:Body></env:Envelope>";
  // The answers are used in this order, one for each call below: a good one while logging is off,
  // the fault, and a good one while logging is on.
  script.answers.push_back({0, 200, ok, false});
  script.answers.push_back({0, 500, fault, false});
  script.answers.push_back({0, 200, ok, false});
  {
    // The inner block ends state before the parameters it was built from are released.
    qvvxmi_test::TestState state(*p, script);
    NVxmi::IFault* f = nullptr;
    ASSERT_EQ(state.operate_service(1, 0, &f), 0);  // logging still off
    EXPECT_FALSE(std::filesystem::exists(path));
    setting->set_enabled(true);
    // The fault answer gives -601. Its request is in the log already, but no response follows.
    EXPECT_EQ(state.operate_service(1, 0, &f), -601);
    if (f) f->release();
    std::string log = read(path);
    EXPECT_EQ(count(log, "<SoapRequest "), 1u);
    EXPECT_EQ(count(log, "<SoapResponse "), 0u);
    ASSERT_EQ(state.operate_service(1, 0, &f), 0);
    // The settings are shared by the process, so logging left on would reach into tests that run
    // later.
    setting->set_enabled(false);
  }
  p->release();
  std::string log = read(path);
  // Of three calls the first ran with logging off, which leaves two requests. One of those two got
  // a fault, which leaves one response.
  EXPECT_EQ(count(log, "<SoapRequest "), 2u);
  EXPECT_EQ(count(log, "<SoapResponse "), 1u);
  EXPECT_NE(log.find("OperateServiceResponse"), std::string::npos);
  // The response element was found just above, so the password is missing because it was masked
  // and not because the answer was dropped.
  EXPECT_EQ(log.find("pw3"), std::string::npos);
  EXPECT_TRUE(well_formed(path));
  // Takes the path out of the shared settings, as it lies in this test's temporary folder.
  setting->set_file_name(nullptr);
}

}  // namespace

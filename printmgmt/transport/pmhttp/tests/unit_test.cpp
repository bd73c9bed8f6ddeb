// The parts of the HTTP client that need no peer: result-code maps, buffers,
// parameters and the redirect rules.
#include "NHttp.h"
#include "NHttpResult.h"
#include "buffer.h"
#include "transfer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

// Pairs one error number with the code expected from each map. Two result columns are needed
// because the same number can give different codes: 12003 becomes -702 in the WinINet map and -719
// in the WinHTTP map.
struct MapCase {
  unsigned long error;
  long wininet;
  long winhttp;
};

// Both maps keep 0 as success and answer -719 for 99999, so a number without a code of its own
// still ends as an error. A row with -719 in just one column, such as 12037's neighbour 12031,
// marks an error that one map names and the other does not.
TEST(ResultCodes, StackErrorMapsDifferWhereTheStacksDiffer) {
  const MapCase cases[] = {
      {0, 0, 0},           {6, -749, -749},     {12002, -701, -701}, {12003, -702, -719},
      {12004, -703, -703}, {12005, -704, -704}, {12006, -719, -2},   {12009, -705, -705},
      {12011, -719, -705}, {12013, -706, -719}, {12014, -707, -719}, {12016, -708, -719},
      {12018, -719, -7},   {12019, -719, -7},   {12026, -709, -719}, {12028, -710, -719},
      {12029, -711, -711}, {12030, -712, -712}, {12031, -733, -719}, {12037, -713, -713},
      {12038, -714, -714}, {12039, -715, -719}, {12040, -716, -719}, {12044, -717, -717},
      {12045, -718, -718}, {12057, -719, -748}, {12100, -719, -7},   {12103, -719, -7},
      {12150, -732, -732}, {12154, -719, -7},   {12155, -719, -7},   {12157, -748, -748},
      {12169, -748, -748}, {12170, -719, -748}, {12172, -719, -7},   {12175, -719, -748},
      {12179, -719, -748}, {12007, -719, -719}, {99999, -719, -719},
  };
  for (const MapCase& c : cases) {
    // The error number is streamed into the message because a failed EXPECT does not end the loop;
    // without it, a failure would not tell which row was wrong.
    EXPECT_EQ(NHttpResult::from_wininet_error(c.error), c.wininet) << c.error;
    EXPECT_EQ(NHttpResult::from_winhttp_error(c.error), c.winhttp) << c.error;
  }
}

// Several system errors share one result code, so the original number cannot be recovered from the
// code. The flag of from_errno matters for EIO, which gives -53 with true and -52 with false.
TEST(ResultCodes, FileErrorsAndErrno) {
  const std::pair<unsigned long, long> files[] = {
      {0, 0},    {2, -55},  {3, -55},  {15, -55}, {123, -55}, {4, -51},  {110, -51}, {5, -56},
      {65, -56}, {14, -3},  {84, -3},  {29, -52}, {88, -52},  {30, -53}, {32, -57},  {108, -57},
      {39, -54}, {112, -54}, {1, -10}, {87, -10},
  };
  for (auto [error, code] : files) EXPECT_EQ(NHttpResult::from_file_error(error), code) << error;
  EXPECT_EQ(NHttpResult::from_errno(ENOENT, true), -55);
  EXPECT_EQ(NHttpResult::from_errno(EACCES, false), -56);
  EXPECT_EQ(NHttpResult::from_errno(ENOSPC, false), -54);
  EXPECT_EQ(NHttpResult::from_errno(EIO, true), -53);
  EXPECT_EQ(NHttpResult::from_errno(EIO, false), -52);
  EXPECT_EQ(NHttpResult::from_errno(EBADF, false), -10);
}

// Pins the edges of the success range: 207 still gives 0, while 199 and 208 give -720. Statuses
// with their own code are matched singly, so 500 gives -901 but 503 falls back to -720.
// CSoapConnector::EndMessage returns these codes to its caller.
TEST(ResultCodes, HttpStatusOfTheConnector) {
  const std::pair<long, long> cases[] = {{199, -720}, {200, 0},    {207, 0},    {208, -720}, {302, -720},
                                         {401, -721}, {404, -722}, {405, -708}, {408, -701}, {504, -701},
                                         {500, -901}, {503, -720}, {0, -720}};
  for (auto [status, code] : cases) EXPECT_EQ(NHttpResult::from_http_status(status), code) << status;
}

TEST(Parameter, DefaultsAndProxyPortWidth) {
  NHttp::IHttpParameter* p = NHttp::create_http_parameter();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->get_security_option(), 0);
  EXPECT_FALSE(p->get_use_ssl());
  EXPECT_EQ(p->get_connect_timeout(), 30000);
  EXPECT_EQ(p->get_receive_timeout(), 30000);
  EXPECT_EQ(p->get_send_timeout(), 30000);
  EXPECT_EQ(p->get_connect_retries(), 3);
  EXPECT_STREQ(p->get_user_agent(), "Harrow Http Library");
  EXPECT_STREQ(p->get_user_name(), "");
  EXPECT_EQ(p->get_proxy_port(), 0);
  EXPECT_EQ(p->get_proxy_mode(), 0);
  EXPECT_EQ(p->get_application_type(), 2);
  // The port is kept in 16 bits and is wrapped, not refused: 70000 - 65536 = 4464.
  p->set_proxy_port(70000);
  EXPECT_EQ(p->get_proxy_port(), 4464);
  // Setting a null name must read back as an empty string, so callers can hand the getter's result
  // to C string functions without a null check.
  p->set_user_name(nullptr);
  EXPECT_STREQ(p->get_user_name(), "");
  p->destroy();
}

TEST(Parameter, QueryInterfaceHandsOutTheSettingsStore) {
  NHttp::IHttpParameter* p = NHttp::create_http_parameter();
  void* out = nullptr;
  EXPECT_EQ(p->query_interface("0F39DE6D-F834-4b24-827B-4424ACEC6597", &out), 0);
  ASSERT_NE(out, nullptr);
  // The void pointer carries no type, so this cast is valid only while query_interface stores an
  // IHttpSettings pointer for this id.
  auto* settings = static_cast<NHttp::IHttpSettings*>(out);
  settings->set_owner_window(42);
  settings->set_password("pw");
  EXPECT_EQ(settings->get_owner_window(), 42u);
  EXPECT_STREQ(p->get_password(), "pw");  // one store behind both interfaces
  out = nullptr;
  EXPECT_EQ(p->query_interface("A2AEF4C8-0648-4bd4-B7B4-4EA367815007", &out), 0);
  EXPECT_EQ(out, settings);
  // Starts as a recognisable non-null address, so a failed lookup that wrote null to its output
  // would be noticed.
  void* untouched = &out;
  // Ids are compared with case: the lower-case spelling of the id accepted above gives -4 and
  // leaves the output alone.
  EXPECT_EQ(p->query_interface("a2aef4c8-0648-4bd4-b7b4-4ea367815007", &untouched), -4);
  EXPECT_EQ(untouched, &out);
  // create_interface refuses even an id that query_interface knows, so the store can be reached
  // but not created this way.
  EXPECT_EQ(p->create_interface("0F39DE6D-F834-4b24-827B-4424ACEC6597", &out), -4);
  p->destroy();
}

// A null or empty host yields no target and a missing method or path yields no request, whereas
// port 0 is accepted at creation. The calls on the request then expect argument or file codes, not
// transport codes.
TEST(Factory, RefusesMissingHostAndRequestParts) {
  EXPECT_EQ(NHttp::create_http_target(nullptr, 80, nullptr), nullptr);
  EXPECT_EQ(NHttp::create_http_target("", 80, nullptr), nullptr);
  NHttp::IHttpTarget* t = NHttp::create_http_target("127.0.0.1", 0, nullptr);
  ASSERT_NE(t, nullptr);
  EXPECT_STREQ(t->get_host_name(), "127.0.0.1");
  EXPECT_EQ(t->get_port(), 0);
  EXPECT_EQ(t->create_request("", "/x", nullptr), nullptr);
  EXPECT_EQ(t->create_request("GET", nullptr, nullptr), nullptr);
  NHttp::IHttpRequest* r = t->create_request("GET", "/x", nullptr);
  ASSERT_NE(r, nullptr);
  long status = 0;
  // A null body pointer is refused even with length 0.
  EXPECT_EQ(r->send(nullptr, 0, &status, 0, nullptr, 0), -2);
  char byte = 'x';
  EXPECT_EQ(r->send(&byte, 1, &status, 100, nullptr, 0), -2);  // interval without callback
  EXPECT_EQ(r->send_file("", &status, 0, nullptr, 0), -2);
  EXPECT_EQ(r->set_request_header(nullptr, "v"), -2);
  EXPECT_EQ(r->get_response_body(nullptr), -2);
  EXPECT_EQ(r->get_response_body(nullptr, 10, nullptr, 0), -2);
  // A file that cannot be found has its own code, the same -55 that from_errno gives for ENOENT
  // with true, and is thus distinct from the -2 for an empty path.
  EXPECT_EQ(r->send_file(FD_TEST_BINARY_DIR "/no-such-file", &status, 0, nullptr, 0), -55);
  // The request goes before the target that created it, the order EndMessage also keeps.
  r->destroy();
  t->destroy();
}

TEST(Buffer, AssignAppendCloneEquals) {
  using NHttp::detail::HttpBuffer;
  NHttp::IHttpBuffer* b = HttpBuffer::create(HttpBuffer::Kind::Data);
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(b->equals(nullptr, 0));  // both empty
  // The cast picks the text overload. Null text does not equal an empty buffer, although a null
  // pointer with length 0 does.
  EXPECT_FALSE(b->equals(static_cast<const char*>(nullptr)));
  EXPECT_EQ(b->assign("abc"), 0);
  EXPECT_EQ(b->append("de", 2), 0);
  // Appending null text succeeds and changes nothing, so the length below is 3 + 2 = 5.
  EXPECT_EQ(b->append(static_cast<const char*>(nullptr)), 0);
  EXPECT_EQ(b->length(), 5u);
  EXPECT_STREQ(b->data(), "abcde");  // zero-terminated
  NHttp::IHttpBuffer* copy = nullptr;
  EXPECT_EQ(b->clone(&copy), 0);
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->equals(b));
  // Growing the copy to 10 bytes must leave the source at 5, which shows that a clone shares no
  // contents with it.
  EXPECT_EQ(copy->append(b), 0);
  EXPECT_TRUE(copy->equals("abcdeabcde"));
  EXPECT_FALSE(copy->equals(b));
  // The explicit length wins over the text, so this empties the buffer; data() is then null rather
  // than an empty string.
  EXPECT_EQ(b->assign("x", 0), 0);
  EXPECT_EQ(b->data(), nullptr);
  EXPECT_EQ(b->length(), 0u);
  // A body read in many chunks, and a buffer appended to itself while it
  // grows.
  std::string whole;
  // Adds 300 * 997 = 299100 bytes in uneven steps. The letter changes with each chunk, so lost or
  // swapped chunks would break the comparison.
  for (int i = 0; i < 300; ++i) {
    std::string chunk(997, static_cast<char>('a' + i % 26));
    ASSERT_EQ(b->append(chunk.data(), static_cast<uint32_t>(chunk.size())), 0);
    whole += chunk;
  }
  EXPECT_TRUE(b->equals(whole.data(), static_cast<uint32_t>(whole.size())));
  // Source and destination are the same memory here. If growing moves the block, the bytes must
  // still be read from a valid place; the result is 598200 bytes long.
  ASSERT_EQ(b->append(b), 0);
  EXPECT_TRUE(b->equals((whole + whole).data(), static_cast<uint32_t>(2 * whole.size())));
  // The closing zero lies just past the contents and is not counted in length().
  EXPECT_EQ(b->data()[b->length()], '\0');
  copy->destroy();
  b->destroy();
}

// With credentials, another host is refused, and so is another port under the same scheme (a:80 to
// a:81). The step from http on a:80 to https on a:443 is allowed. Without credentials a change of
// host passes. A status of 200 or an ftp location counts as no redirect.
TEST(Redirects, CredentialsStayWithTheirHostAndHttpsNeverDropsToHttp) {
  using NHttp::detail::RedirectKind;
  struct Case {
    const char* from;
    long status;
    const char* location;
    bool credentials;
    RedirectKind kind;
  } cases[] = {
      {"http://a:80/x", 302, "http://a:80/y", true, RedirectKind::SameScheme},
      {"http://a:80/x", 301, "http://b:80/y", false, RedirectKind::SameScheme},
      {"http://a:80/x", 307, "http://b:80/y", true, RedirectKind::Refused},
      {"http://a:80/x", 302, "http://a:81/y", true, RedirectKind::Refused},
      {"http://a:80/x", 302, "https://a:443/y", true, RedirectKind::ToHttps},
      {"http://a:80/x", 302, "https://b:443/y", true, RedirectKind::Refused},
      {"http://a:80/x", 302, "https://b:443/y", false, RedirectKind::ToHttps},
      {"https://a:443/x", 302, "http://a:80/y", false, RedirectKind::ToHttp},
      {"http://a:80/x", 200, "http://a:80/y", true, RedirectKind::None},
      {"http://a:80/x", 302, "ftp://a/y", false, RedirectKind::None},
  };
  for (const Case& c : cases) {
    // Only the status and the location are filled in; the starting URL and the credentials flag
    // are passed separately, so no transfer has to run.
    NHttp::detail::TransferResult r;
    r.status = c.status;
    r.redirect_url = c.location;
    EXPECT_EQ(NHttp::detail::classify_redirect(r, c.from, c.credentials).kind, c.kind) << c.from << " -> " << c.location;
  }
}

}  // namespace

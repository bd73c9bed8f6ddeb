// The simulated device through its fixture, spoken to with bare libcurl:
// the credential rules, the record of requests, each kind of scripted
// answer and the state service.
#include "fd/devicesim.h"
#include "fd/paths.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using fd::test::DeviceAnswer;
using fd::test::DeviceSimulator;
using namespace std::chrono_literals;

constexpr char kStatePath[] = "/2003/12/vxm/management/state";

DeviceSimulator& device() {
  static DeviceSimulator instance;
  return instance;
}

// The same device behind its HTTPS fronts and proxies; only the tests that
// use it start them.
DeviceSimulator& fronted() {
  static DeviceSimulator instance({.tls = true, .proxy = true});
  return instance;
}

struct Reply {
  CURLcode code = CURLE_OK;
  long status = 0;
  std::string body;
  std::string headers;
};

struct Post {
  std::string url;
  std::string body;
  std::string action;       // SOAPAction, without quotes
  std::string credentials;  // "user:password", sent with Basic authentication
  long timeout_ms = 10000;
  std::string ca_file;            // the authority trusted for HTTPS
  std::string proxy;              // "127.0.0.1:<port>"
  std::string proxy_credentials;  // "user:password"
};

size_t append(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

Reply post(const Post& p) {
  Reply r;
  CURL* curl = curl_easy_init();
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: text/xml; charset=utf-8");
  if (!p.action.empty()) headers = curl_slist_append(headers, ("SOAPAction: \"" + p.action + "\"").c_str());
  curl_easy_setopt(curl, CURLOPT_URL, p.url.c_str());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, p.body.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, p.timeout_ms);
  if (p.proxy.empty()) {
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
  } else {
    curl_easy_setopt(curl, CURLOPT_PROXY, p.proxy.c_str());
    if (!p.proxy_credentials.empty()) curl_easy_setopt(curl, CURLOPT_PROXYUSERPWD, p.proxy_credentials.c_str());
  }
  if (!p.ca_file.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, p.ca_file.c_str());
  if (!p.credentials.empty()) {
    curl_easy_setopt(curl, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
    curl_easy_setopt(curl, CURLOPT_USERPWD, p.credentials.c_str());
  }
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, append);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &r.body);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, append);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &r.headers);
  r.code = curl_easy_perform(curl);
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.status);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  return r;
}

std::string envelope(const std::string& operation, const std::string& content, const std::string& ns) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><soapEnv:Envelope "
         "xmlns:soapEnv=\"http://schemas.xmlsoap.org/soap/envelope/\"><soapEnv:Body><sts:" + operation +
         " xmlns:sts=\"" + ns + "\">" + content + "</sts:" + operation + "></soapEnv:Body></soapEnv:Envelope>";
}

// A state request as the client writes it, to PATH on the device.
Post state_request(const std::string& path, const std::string& operation, const std::string& content = {},
                   DeviceSimulator& on = device()) {
  std::string ns = on.service_namespace(kStatePath);
  Post p;
  p.url = on.url(path);
  p.body = envelope(operation, content, ns);
  p.action = ns + "#" + operation;
  return p;
}

Post operate(const std::string& path, const std::string& state, const std::string& wait = "0") {
  return state_request(path, "OperateService", "<sts:WaitSeconds>" + wait + "</sts:WaitSeconds><sts:State>" + state +
                                                   "</sts:State>");
}

class DeviceSimulatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device().reset();
    device().add_user("admin", "s3cret:Pa55");
  }
};

TEST_F(DeviceSimulatorTest, CredentialRulesByPath) {
  struct Case {
    const char* path;
    const char* credentials;
    long status;
  } cases[] = {
      {"/vxm/Management/Anonymous/ServiceState", "", 200},
      {"/vxm/Management/Anonymous/ServiceState/Encryption", "", 200},
      {"/vxm/Management/ServiceState", "", 401},
      {"/vxm/Management/ServiceState", "admin:s3cret:Pa55", 200},
      {"/vxm/Management/ServiceState/Encryption", "admin:s3cret:Pa55", 200},
      {"/vxm/Management/ServiceState", "admin:wrong", 401},
      {"/vxm/Management/ServiceState", "nobody:s3cret:Pa55", 401},
      // Chain links and system data are never served anonymously.
      {"/vxm/Management/Anonymous/CustomerEngineer/ChainLink", "", 401},
      {"/vxm/Management/Anonymous/SystemData", "", 401},
      {"/vxm/Management/Anonymous/NoSuchService", "", 404},
      {"/other/ServiceState", "", 404},
  };
  for (const Case& c : cases) {
    Post p = state_request(c.path, "IsOperating");
    p.credentials = c.credentials;
    Reply r = post(p);
    ASSERT_EQ(r.code, CURLE_OK) << c.path;
    EXPECT_EQ(r.status, c.status) << c.path << " " << c.credentials;
    if (c.status == 401) {
      EXPECT_NE(r.headers.find("WWW-Authenticate: Basic realm="), std::string::npos) << r.headers;
    }
  }
  // Every request is in the record, refused ones included.
  EXPECT_EQ(device().requests().size(), std::size(cases));
}

TEST_F(DeviceSimulatorTest, RecordsPathHeadersAndBodyOfEveryRequest) {
  Post p = operate("/vxm/Management/ServiceState", "reboot", "30");
  p.credentials = "admin:s3cret:Pa55";
  ASSERT_EQ(post(p).status, 200);
  Post q = state_request("/vxm/Management/Anonymous/ServiceState", "IsOperating");
  q.url = device().url6("/vxm/Management/Anonymous/ServiceState");
  if (device().has_ipv6()) {
    ASSERT_EQ(post(q).status, 200);
  }

  auto requests = device().requests();
  ASSERT_EQ(requests.size(), device().has_ipv6() ? 2u : 1u);
  const auto& first = requests[0];
  EXPECT_EQ(first.method, "POST");
  EXPECT_EQ(first.path, "/vxm/Management/ServiceState");
  EXPECT_EQ(first.status, 200);
  EXPECT_EQ(first.header("soapaction"), "\"" + device().service_namespace(kStatePath) + "#OperateService\"");
  EXPECT_EQ(first.header("Authorization"), "Basic YWRtaW46czNjcmV0OlBhNTU=");
  EXPECT_EQ(first.body, p.body);
  if (device().has_ipv6()) {
    EXPECT_EQ(requests[1].path, "/vxm/Management/Anonymous/ServiceState");
    EXPECT_EQ(requests[1].header("Host"), "[::1]:" + std::to_string(device().port()));
    EXPECT_FALSE(requests[1].has_header("Authorization"));
  }
  device().clear_requests();
  EXPECT_TRUE(device().requests().empty());
}

TEST_F(DeviceSimulatorTest, StateServiceKeepsWhatItWasTold) {
  const std::string anonymous = "/vxm/Management/Anonymous/ServiceState";
  Reply r = post(state_request(anonymous, "IsOperating"));
  EXPECT_EQ(r.status, 200);
  EXPECT_NE(r.body.find(":IsOperatingResponse xmlns:sts=\"" + device().service_namespace(kStatePath) +
                        "\"><sts:Result>true</sts:Result></sts:IsOperatingResponse>"),
            std::string::npos)
      << r.body;

  r = post(operate(anonymous, "shutdown", "-5"));
  EXPECT_EQ(r.status, 200);
  EXPECT_NE(r.body.find("<sts:OperateServiceResponse"), std::string::npos) << r.body;
  EXPECT_EQ(device().value("ServiceState.operations"), R"([{"state": "shutdown", "wait_seconds": -5}])");
  EXPECT_EQ(device().value("ServiceState.operating"), "false");
  EXPECT_NE(post(state_request(anonymous, "IsOperating")).body.find("<sts:Result>false</sts:Result>"),
            std::string::npos);

  device().seed(R"({"ServiceState": {"operating": true}})");
  EXPECT_NE(post(state_request(anonymous, "IsOperating")).body.find("<sts:Result>true</sts:Result>"),
            std::string::npos);
  EXPECT_EQ(device().value("ServiceState.state"), "\"shutdown\"");  // a seed merges
  EXPECT_EQ(device().value("ServiceState.missing"), "");
}

TEST_F(DeviceSimulatorTest, RequestsTheServiceCannotTakeGetAFault) {
  const std::string anonymous = "/vxm/Management/Anonymous/ServiceState";
  Post wrong_action = operate(anonymous, "sleep");
  wrong_action.action = device().service_namespace(kStatePath) + "#IsOperating";
  Post wrong_namespace = operate(anonymous, "sleep");
  wrong_namespace.body = envelope("OperateService", "<sts:State>sleep</sts:State>", "urn:other");
  Post not_xml = operate(anonymous, "sleep");
  not_xml.body = "<soapEnv:Envelope";
  struct Case {
    Post post;
    const char* subcode;
  } cases[] = {
      {operate(anonymous, "hibernate"), "InvalidMessage"},
      {operate(anonymous, "sleep", "soon"), "InvalidMessage"},
      {state_request(anonymous, "Unknown"), "NotSupported"},
      {wrong_action, "InvalidMessage"},
      {wrong_namespace, "InvalidMessage"},
      {not_xml, "InvalidMessage"},
  };
  for (const Case& c : cases) {
    Reply r = post(c.post);
    EXPECT_EQ(r.status, 500) << c.post.body;
    EXPECT_NE(r.body.find("<faultcode>soapEnv:Client</faultcode>"), std::string::npos) << r.body;
    EXPECT_NE(r.body.find(std::string("<env:Value>mgt:") + c.subcode + "</env:Value>"), std::string::npos) << r.body;
  }
  EXPECT_EQ(device().value("ServiceState.operations"), "[]");
}

TEST_F(DeviceSimulatorTest, ScriptedAnswersComeInOrderAndOnlyToServedRequests) {
  const std::string anonymous = "/vxm/Management/Anonymous/ServiceState";
  device().answer_next(DeviceAnswer::status(503, "busy", "text/plain").with_header("Retry-After", "5"));
  device().answer_next(DeviceAnswer::not_xml().times(2));
  EXPECT_EQ(device().pending_answers(), 2);
  // A request refused for its credentials does not take the scripted answer.
  EXPECT_EQ(post(operate("/vxm/Management/ServiceState", "sleep")).status, 401);
  Reply r = post(operate(anonymous, "sleep"));
  EXPECT_EQ(r.status, 503);
  EXPECT_EQ(r.body, "busy");
  EXPECT_NE(r.headers.find("Retry-After: 5\r\n"), std::string::npos) << r.headers;
  for (int i = 0; i < 2; ++i) {
    r = post(operate(anonymous, "sleep"));
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "this is not <xml");
  }
  EXPECT_EQ(device().pending_answers(), 0);
  EXPECT_EQ(device().value("ServiceState.operations"), "[]");  // the service never saw them
  EXPECT_NE(post(operate(anonymous, "sleep")).body.find("OperateServiceResponse"), std::string::npos);
  auto requests = device().requests();
  ASSERT_EQ(requests.size(), 5u);
  EXPECT_EQ(requests[0].status, 401);
  EXPECT_EQ(requests[1].status, 503);
}

TEST_F(DeviceSimulatorTest, ScriptedFaults) {
  const std::string anonymous = "/vxm/Management/Anonymous/ServiceState";
  const std::string env12 = "http://www.w3.org/2003/05/soap-envelope";
  struct Case {
    DeviceAnswer answer;
    long status;
    std::vector<std::string> parts;
  } cases[] = {
      {DeviceAnswer::fault11("Client", "not allowed", "<d:Why xmlns:d=\"urn:d\">mgt.UnauthorizedUser</d:Why>"),
       500,
       {"<faultcode>soapEnv:Client</faultcode>", "<faultstring>not allowed</faultstring>",
        "<detail><d:Why xmlns:d=\"urn:d\">mgt.UnauthorizedUser</d:Why></detail>"}},
      {DeviceAnswer::fault11_without_detail("Server", "down").with_status(200),
       200,
       {"<faultcode>soapEnv:Server</faultcode><faultstring>down</faultstring></soapEnv:Fault>"}},
      {DeviceAnswer::fault12("Receiver", "mgt:ResourceLocked", "locked & busy", "<x/>"),
       500,
       {"<faultcode>soapEnv:Receiver</faultcode>", "<faultstring>locked &amp; busy</faultstring>",
        "<detail><env:Code xmlns:env=\"" + env12 + "\"><env:Value>env:Receiver</env:Value><env:Subcode>"
        "<env:Value>mgt:ResourceLocked</env:Value></env:Subcode></env:Code>",
        "<env:Text xml:lang=\"en\">locked &amp; busy</env:Text></env:Reason><x/></detail>"}},
      {DeviceAnswer::fault12_envelope("Sender", "mgt:NotFound", "gone"),
       500,
       {"<env:Envelope xmlns:env=\"" + env12 + "\"><env:Body><env:Fault><env:Code><env:Value>env:Sender</env:Value>"
        "<env:Subcode><env:Value>mgt:NotFound</env:Value></env:Subcode></env:Code><env:Reason>"
        "<env:Text xml:lang=\"en\">gone</env:Text></env:Reason></env:Fault>",
        "Content-Type: application/soap+xml"}},
  };
  for (const Case& c : cases) {
    device().answer_next(c.answer);
    Reply r = post(operate(anonymous, "sleep"));
    EXPECT_EQ(r.status, c.status) << c.answer.json();
    for (const std::string& part : c.parts)
      EXPECT_NE((r.headers + r.body).find(part), std::string::npos) << part << "\n" << r.body;
  }
}

TEST_F(DeviceSimulatorTest, ScriptedDelayAndDroppedConnections) {
  const std::string anonymous = "/vxm/Management/Anonymous/ServiceState";
  // A delay longer than the client waits: a time-out, yet the request is recorded.
  device().answer_next(DeviceAnswer::delay(1500ms));
  Post slow = operate(anonymous, "sleep");
  slow.timeout_ms = 300;
  EXPECT_EQ(post(slow).code, CURLE_OPERATION_TIMEDOUT);
  // A delay shorter than that: the service's own answer.
  device().answer_next(DeviceAnswer::delay(200ms));
  Reply r = post(operate(anonymous, "wakeup"));
  EXPECT_EQ(r.status, 200);
  EXPECT_NE(r.body.find("OperateServiceResponse"), std::string::npos);

  device().answer_next(DeviceAnswer::drop());
  EXPECT_EQ(post(operate(anonymous, "sleep")).code, CURLE_GOT_NOTHING);
  device().answer_next(DeviceAnswer::drop(true));
  CURLcode reset = post(operate(anonymous, "sleep")).code;
  EXPECT_TRUE(reset == CURLE_RECV_ERROR || reset == CURLE_GOT_NOTHING) << curl_easy_strerror(reset);
  device().answer_next(DeviceAnswer::status(404).after(100ms));
  EXPECT_EQ(post(operate(anonymous, "sleep")).status, 404);

  auto requests = device().requests();
  ASSERT_EQ(requests.size(), 5u);
  EXPECT_EQ(requests[2].status, 0);
  EXPECT_EQ(requests[3].status, 0);
}

TEST_F(DeviceSimulatorTest, JobTemplateWindowsFiltersSortKeysAndItemFaults) {
  device().seed(R"({"JobTemplate": {"templates": [
      {"id": "jt0001", "fields": {"Name": "b"}}, {"id": "jt0002", "fields": {"Name": "c"}},
      {"id": "jt0003", "fields": {"Name": "a"}}, {"id": "jt0004", "fields": {"Name": "d"}}]}})");
  const std::string ns = device().service_namespace("/2003/12/vxm/management/jobTemplate");
  const std::string mgt = device().service_namespace("/2003/12/vxm/management");
  auto get = [&](const std::string& content) {
    Post p;
    p.url = device().url("/vxm/Management/Anonymous/JobTemplate");
    p.body = "<soapEnv:Envelope xmlns:soapEnv=\"http://schemas.xmlsoap.org/soap/envelope/\"><soapEnv:Body>"
             "<jtm:GetJobTemplate xmlns:jtm=\"" + ns + "\" xmlns:mgt=\"" + mgt + "\">" + content +
             "<jtm:Respond><jtm:Identifier/></jtm:Respond></jtm:GetJobTemplate></soapEnv:Body></soapEnv:Envelope>";
    p.action = ns + "#GetJobTemplate";
    std::string ids;
    Reply r = post(p);
    for (std::size_t at = 0; (at = r.body.find("<jtm:Identifier>", at)) != std::string::npos; at += 16)
      ids += r.body.substr(at + 16, 6) + " ";
    return ids;
  };
  EXPECT_EQ(get("<jtm:Scope from=\"jt0002\" count=\"2\"/>"), "jt0002 jt0003 ");
  EXPECT_EQ(get("<jtm:Filters><mgt:Exclusion><jt:Name xmlns:jt=\"urn:x\">a</jt:Name></mgt:Exclusion></jtm:Filters>"),
            "jt0001 jt0002 jt0004 ");
  EXPECT_EQ(get("<jtm:SortKeys><mgt:SortKey order=\"Descending\"><jt:Name xmlns:jt=\"urn:x\"/></mgt:SortKey>"
                "</jtm:SortKeys><jtm:ScopeAfterSort count=\"2\"/>"),
            "jt0004 jt0002 ");
  device().seed(R"({"JobTemplate": {"ignores_from": true}})");
  EXPECT_EQ(get("<jtm:Scope from=\"jt0003\" count=\"1\"/>"), "jt0001 ");

  Post del;
  del.url = device().url("/vxm/Management/Anonymous/JobTemplate");
  del.body = "<soapEnv:Envelope xmlns:soapEnv=\"http://schemas.xmlsoap.org/soap/envelope/\"><soapEnv:Body>"
             "<jtm:DeleteJobTemplate xmlns:jtm=\"" + ns + "\"><jtm:Identifier>jt0001</jtm:Identifier>"
             "<jtm:Identifier>nosuch</jtm:Identifier></jtm:DeleteJobTemplate></soapEnv:Body></soapEnv:Envelope>";
  del.action = ns + "#DeleteJobTemplate";
  Reply r = post(del);
  EXPECT_EQ(r.status, 200);
  EXPECT_NE(r.body.find("<jtm:Identifier>jt0001</jtm:Identifier>"), std::string::npos) << r.body;
  EXPECT_NE(r.body.find("<mgt:Identifier>nosuch</mgt:Identifier><mgt:Code>Client</mgt:Code>"
                        "<mgt:Subcode>mgt:NotFound</mgt:Subcode>"),
            std::string::npos)
      << r.body;
  EXPECT_EQ(device().value("JobTemplate.templates.0.id"), "\"jt0002\"");
}

TEST_F(DeviceSimulatorTest, JobsPauseAndCancelLogEntriesAndTemplateRuns) {
  device().seed(R"({"Job": {"jobs": [{"id": "j1", "status": "processing", "user": "u"},
                                     {"id": "j2", "status": "processing", "list": "completed"}]},
                   "JobLog": {"entries": [{"number": 4, "jobs": [{"id": "old"}]}]},
                   "JobTemplate": {"templates": [{"id": "jt0001"}]}})");
  auto call = [&](const std::string& service, const std::string& ns_path, const std::string& op,
                  const std::string& content) {
    const std::string ns = device().service_namespace(ns_path);
    Post p;
    p.url = device().url("/vxm/Management/Anonymous/" + service);
    p.body = "<soapEnv:Envelope xmlns:soapEnv=\"http://schemas.xmlsoap.org/soap/envelope/\"><soapEnv:Body>"
             "<x:" + op + " xmlns:x=\"" + ns + "\">" + content + "</x:" + op + "></soapEnv:Body></soapEnv:Envelope>";
    p.action = ns + "#" + op;
    return post(p);
  };
  const std::string job = "/2003/12/vxm/management/job";
  Reply r = call("Job", job, "OperateJob", "<x:Pause>j1</x:Pause><x:Cancel>j2</x:Cancel>");
  EXPECT_NE(r.body.find("<job:Identifier>j1</job:Identifier>"), std::string::npos) << r.body;
  EXPECT_NE(r.body.find("<mgt:Identifier>j2</mgt:Identifier>"), std::string::npos) << r.body;  // not active
  EXPECT_EQ(device().value("Job.jobs.0.status"), "\"paused\"");
  r = call("Job", job, "GetJobList", "<x:ListType>active</x:ListType><x:Respond><x:Status/></x:Respond>");
  EXPECT_NE(r.body.find("<job:JobInfo><job:Status>paused</job:Status></job:JobInfo>"), std::string::npos) << r.body;
  r = call("JobLog", "/2003/12/vxm/management/jobLog", "GetJobLogInfo", "");
  EXPECT_NE(r.body.find("<jbl:NumberOfLogs>1</jbl:NumberOfLogs><jbl:NewestLogNumber>4</jbl:NewestLogNumber>"),
            std::string::npos)
      << r.body;
  const std::string jtm = device().service_namespace("/2003/12/vxm/management/jobTemplate");
  r = call("JobTemplate/Execution", "/2005/12/vxm/management/jobTemplate", "ExecuteJobTemplate",
           "<x:JobTemplate><t:Identifier xmlns:t=\"" + jtm + "\">jt0001</t:Identifier></x:JobTemplate>");
  EXPECT_NE(r.body.find("<jtm2:JobID>job0001</jtm2:JobID>"), std::string::npos) << r.body;
  EXPECT_EQ(device().value("Job.jobs.2.name"), "\"jt0001\"");
}

TEST(DeviceSimulatorFronts, HttpsFrontsByCertificate) {
  using C = DeviceSimulator::Certificate;
  DeviceSimulator& d = fronted();
  d.reset();
  // The authority is where the HTTP client looks for extra trusted ones.
  EXPECT_EQ(fd::test::read_text(fd::paths::machine_dir() + "/trusted-ca.pem"), fd::test::read_text(d.ca_file()));
  struct Case {
    C certificate;
    const char* host;
    CURLcode code;
  } cases[] = {
      {C::Trusted, "127.0.0.1", CURLE_OK},
      {C::Trusted, "localhost", CURLE_OK},
      {C::Trusted, "[::1]", CURLE_OK},
      {C::IpOnly, "127.0.0.1", CURLE_OK},
      {C::IpOnly, "[::1]", CURLE_OK},
      {C::IpOnly, "localhost", CURLE_PEER_FAILED_VERIFICATION},
      {C::OtherName, "127.0.0.1", CURLE_PEER_FAILED_VERIFICATION},
      {C::Expired, "127.0.0.1", CURLE_PEER_FAILED_VERIFICATION},
      {C::SelfSigned, "127.0.0.1", CURLE_PEER_FAILED_VERIFICATION},
  };
  std::size_t served = 0;
  for (const Case& c : cases) {
    if (std::string(c.host) == "[::1]" && !d.has_ipv6()) continue;
    Post p = state_request("", "IsOperating", {}, d);
    p.url = d.tls_url(c.certificate, "/vxm/Management/Anonymous/ServiceState", c.host);
    p.ca_file = d.ca_file();
    Reply r = post(p);
    EXPECT_EQ(r.code, c.code) << p.url << ": " << curl_easy_strerror(r.code);
    if (c.code == CURLE_OK) {
      ++served;
      EXPECT_EQ(r.status, 200) << p.url;
      EXPECT_NE(r.body.find("<sts:Result>true</sts:Result>"), std::string::npos) << r.body;
    }
  }
  // Only what passed the certificate check reached the device, with the
  // client's own Host header; the front passes the device's 401 on.
  auto requests = d.requests();
  ASSERT_EQ(requests.size(), served);
  EXPECT_EQ(requests[0].header("Host"), "127.0.0.1:" + std::to_string(d.tls_port(C::Trusted)));
  Post secured = state_request("", "IsOperating", {}, d);
  secured.url = d.tls_url(C::Trusted, "/vxm/Management/ServiceState");
  secured.ca_file = d.ca_file();
  Reply r = post(secured);
  EXPECT_EQ(r.status, 401);
  EXPECT_NE(r.headers.find("WWW-Authenticate: Basic"), std::string::npos) << r.headers;
}

// Two simulators with HTTPS fronts in one process: while the later runs, the
// client still trusts the earlier's fronts (the tests of a program run whole
// use both); when it ends, the machine settings folder is the earlier's again.
TEST(DeviceSimulatorFronts, EveryRunningSimulatorStaysTrusted) {
  using C = DeviceSimulator::Certificate;
  DeviceSimulator& first = fronted();
  const std::string before = std::getenv("FLEETDESK_ETC");
  // As the HTTP client reads it: the authorities of the machine settings folder.
  auto answers = [](DeviceSimulator& d) {
    Post p = state_request("", "IsOperating", {}, d);
    p.url = d.tls_url(C::Trusted, "/vxm/Management/Anonymous/ServiceState");
    p.ca_file = fd::paths::machine_dir() + "/trusted-ca.pem";
    const Reply r = post(p);
    return r.code == CURLE_OK ? "trusted" : curl_easy_strerror(r.code);
  };
  {
    DeviceSimulator second({.tls = true});
    EXPECT_NE(std::getenv("FLEETDESK_ETC"), before);
    EXPECT_STREQ(answers(second), "trusted");
    EXPECT_STREQ(answers(first), "trusted");
  }
  EXPECT_EQ(std::getenv("FLEETDESK_ETC"), before);
  EXPECT_STREQ(answers(first), "trusted");
}

// Two simulators with HTTPS fronts ended in the order they started: while
// the later runs, its folder stays the machine settings folder; when both
// are gone, the folder before them is again, not the earlier's removed one.
TEST(DeviceSimulatorFronts, SimulatorsEndedInTheOrderTheyStartedLeaveTheFolderBeforeThem) {
  const std::string before = std::getenv("FLEETDESK_ETC");
  auto first = std::make_unique<DeviceSimulator>(fd::test::DeviceSimulatorOptions{.tls = true});
  const std::string first_folder = std::getenv("FLEETDESK_ETC");
  auto second = std::make_unique<DeviceSimulator>(fd::test::DeviceSimulatorOptions{.tls = true});
  const std::string second_folder = std::getenv("FLEETDESK_ETC");
  ASSERT_NE(first_folder, before);
  ASSERT_NE(second_folder, first_folder);

  first.reset();
  EXPECT_FALSE(std::filesystem::exists(first_folder));
  EXPECT_EQ(std::getenv("FLEETDESK_ETC"), second_folder);
  second.reset();
  const char* now = std::getenv("FLEETDESK_ETC");
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(now, before);
}

// A simulator whose start fails after it took the machine settings folder
// (its authority cannot be added: trusted-ca.pem is a folder there) gives
// the folder back, so that neither the variable nor a simulator started
// after it is left with its removed folder.
TEST(DeviceSimulatorFronts, AStartThatFailsAfterTakingTheFolderGivesItBack) {
  const char* was = std::getenv("FLEETDESK_ETC");
  const std::optional<std::string> before = was ? std::optional<std::string>(was) : std::nullopt;
  struct Restore {
    const std::optional<std::string>& value;
    ~Restore() { value ? ::setenv("FLEETDESK_ETC", value->c_str(), 1) : ::unsetenv("FLEETDESK_ETC"); }
  } restore{before};
  fd::test::TempDir settings("devicesim-etc");
  const std::string blocker = settings.path() + "/trusted-ca.pem";
  std::filesystem::create_directories(blocker);
  ::setenv("FLEETDESK_ETC", settings.path().c_str(), 1);

  EXPECT_THROW(DeviceSimulator failed({.tls = true}), std::runtime_error);
  ASSERT_NE(std::getenv("FLEETDESK_ETC"), nullptr);
  EXPECT_EQ(std::getenv("FLEETDESK_ETC"), settings.path());

  std::filesystem::remove(blocker);
  {
    DeviceSimulator later({.tls = true});
    EXPECT_NE(std::getenv("FLEETDESK_ETC"), settings.path());
  }
  ASSERT_NE(std::getenv("FLEETDESK_ETC"), nullptr);
  EXPECT_EQ(std::getenv("FLEETDESK_ETC"), settings.path());
}

TEST(DeviceSimulatorFronts, ThroughTheProxies) {
  using C = DeviceSimulator::Certificate;
  DeviceSimulator& d = fronted();
  d.reset();
  auto via = [&](int port, const std::string& credentials, bool tls) {
    Post p = state_request("/vxm/Management/Anonymous/ServiceState", "IsOperating", {}, d);
    if (tls) p.url = d.tls_url(C::Trusted, "/vxm/Management/Anonymous/ServiceState");
    p.ca_file = d.ca_file();
    p.proxy = "127.0.0.1:" + std::to_string(port);
    p.proxy_credentials = credentials;
    return post(p);
  };
  const std::string right = std::string(DeviceSimulator::kProxyUser) + ":" + DeviceSimulator::kProxyPassword;
  EXPECT_EQ(via(d.proxy_port(), "", false).status, 200);
  EXPECT_EQ(via(d.auth_proxy_port(), right, false).status, 200);
  EXPECT_EQ(via(d.auth_proxy_port(), right, true).status, 200);  // a tunnel to the HTTPS front
  EXPECT_EQ(via(d.auth_proxy_port(), "", false).status, 407);
  // tinyproxy answers wrong proxy credentials with 401, not 407.
  EXPECT_EQ(via(d.auth_proxy_port(), std::string(DeviceSimulator::kProxyUser) + ":wrong", false).status, 401);
  auto requests = d.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].path, "/vxm/Management/Anonymous/ServiceState");
  EXPECT_FALSE(requests[1].has_header("Proxy-Authorization"));
}

}  // namespace

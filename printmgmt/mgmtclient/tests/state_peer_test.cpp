// The state interface against the device simulator on loopback, through the
// exported functions only: endpoint paths, headers and bodies as the device
// receives them, and the result codes of real answers.
#include "NVxmiCommon.h"

#include "fd/devicesim.h"

#include <fd/xml/dom.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using fd::test::DeviceAnswer;
using fd::test::DeviceSimulator;
using NVxmi::IFault;
using NVxmi::ISoapParameter;
using NVxmi::IStateManagement;
using namespace std::chrono_literals;

// Runs the state client end to end against one simulator that lives as long as the test process. A
// test builds a parameter, makes a state object from it, calls operate_service or is_operating,
// and then compares the result code with the requests and values the simulator recorded. The
// fixture resets the simulator before each test, so request counts and operation indexes start
// from zero. Tables of rows pair a certificate, proxy or canned answer with the code expected from
// it; a SOAP fault comes back as -601 together with an object the caller must release.
constexpr char kUser[] = "admin";
constexpr char kPassword[] = "s3cret-Pa55";
// "admin:s3cret-Pa55" in Base64.
constexpr char kBasic[] = "Basic YWRtaW46czNjcmV0LVBhNTU=";

// Built on first use and shared by the tests that follow, so its recorded requests and stored
// values outlive a test unless they are reset.
DeviceSimulator& device() {
  static DeviceSimulator instance({.tls = true, .proxy = true});
  return instance;
}

using Certificate = DeviceSimulator::Certificate;

// The library's objects are given back through release() and not deleted. A unique_ptr skips its
// deleter when it holds null, so a null result needs no check here.
struct ParameterReleaser {
  void operator()(ISoapParameter* p) const { p->release(); }
};
struct StateReleaser {
  void operator()(IStateManagement* s) const { s->release(); }
};
struct FaultReleaser {
  void operator()(IFault* f) const { f->release(); }
};
using Parameter = std::unique_ptr<ISoapParameter, ParameterReleaser>;
using State = std::unique_ptr<IStateManagement, StateReleaser>;
using Fault = std::unique_ptr<IFault, FaultReleaser>;

class StatePeer : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reset comes first and the user is added after it; the tests that send credentials rely
    // on this user being known to the device.
    device().reset();
    device().add_user(kUser, kPassword);
  }

  // A parameter for the simulator on 127.0.0.1, with the device's user
  // when WITH_USER.
  static Parameter parameter(bool with_user, const char* host = "127.0.0.1") {
    Parameter p(NVxmi::NCommon::create_soap_parameter(nullptr));
    p->set_host(host, static_cast<unsigned short>(device().port()), false);
    // Well above the 1000 that the time-out row sets for itself, so a slow machine does not turn
    // an ordinary exchange into a time-out.
    p->set_timeout(10000);
    if (with_user) {
      p->set_auth_user(kUser);
      p->set_auth_password(kPassword);
    }
    return p;
  }

  static State state(const ISoapParameter& p) {
    // Starts at a value other than 0, so a creation that never writes its result fails the check.
    // EXPECT is used because ASSERT cannot stand in a function that returns a value.
    long result = 1;
    State s(NVxmi::NCommon::create_state_management(&p, &result));
    EXPECT_EQ(result, 0);
    return s;
  }

  // The requests the device served: the transport first asks without
  // credentials and sends them when the device answers 401, so those
  // probes are left out.
  static std::vector<fd::test::DeviceRequest> served() {
    // A request the device refused for good is left out as well, so a test about refusals has to
    // read requests() itself.
    std::vector<fd::test::DeviceRequest> out;
    for (auto& r : device().requests())
      if (r.status != 401) out.push_back(std::move(r));
    return out;
  }

  // The one request the device served since SetUp.
  static fd::test::DeviceRequest only_request() {
    auto requests = served();
    // A wrong count is reported without ending the test. With no request at all an empty one is
    // returned, so the caller's comparisons fail instead of calling back() on an empty vector.
    EXPECT_EQ(requests.size(), 1u);
    return requests.empty() ? fd::test::DeviceRequest{} : requests.back();
  }

  static std::string ns() { return device().service_namespace("/2003/12/vxm/management/state"); }

  // The text XPATH selects in BODY, with "sts" bound to the state namespace.
  static std::string select(const std::string& body, const std::string& xpath) {
    // Three outcomes stay distinct: text that does not parse, a path that selects nothing, and an
    // element that is there but empty, which gives "". XPath ignores the prefixes used in the
    // body, so both have to be bound here.
    fd::xml::Document document;
    document.setProperty("SelectionLanguage", "XPath");
    document.setProperty("SelectionNamespaces",
                         "xmlns:sts='" + ns() + "' xmlns:soapEnv='http://schemas.xmlsoap.org/soap/envelope/'");
    if (!document.loadXML(body)) return "<not XML>";
    fd::xml::Node node = document.selectSingleNode(xpath);
    return node ? node.text() : "<absent>";
  }
};

TEST_F(StatePeer, OperateServiceWithCredentials) {
  Parameter p = parameter(true);
  State s = state(*p);
  IFault* fault = nullptr;
  ASSERT_EQ(s->operate_service(30, IStateManagement::kReboot, &fault), 0);
  EXPECT_EQ(fault, nullptr);
  fd::test::DeviceRequest r = only_request();
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.path, "/vxm/Management/ServiceState");
  EXPECT_EQ(r.header("SOAPAction"), "\"" + ns() + "#OperateService\"");
  EXPECT_EQ(r.header("Authorization"), kBasic);
  EXPECT_EQ(select(r.body, "/soapEnv:Envelope/soapEnv:Body/sts:OperateService/sts:WaitSeconds"), "30");
  EXPECT_EQ(select(r.body, "/soapEnv:Envelope/soapEnv:Body/sts:OperateService/sts:State"), "reboot");
  // Values read back from the device are JSON text: a string keeps its quotes, a number such as 30
  // has none.
  EXPECT_EQ(device().value("ServiceState.operations.0.state"), "\"reboot\"");
  EXPECT_EQ(device().value("ServiceState.operations.0.wait_seconds"), "30");
}

// The index in this table is the operation number passed to operate_service, so its order is part
// of the check: 0 must send "sleep" and 7 "powerOn". The wait of -1 has to reach the device
// unchanged.
TEST_F(StatePeer, EveryOperationSendsItsStateText) {
  const char* texts[] = {"sleep", "wakeup", "reboot", "pause", "resume", "shutdown", "powerOff", "powerOn"};
  Parameter p = parameter(true);
  State s = state(*p);
  IFault* fault = nullptr;
  for (long op = 0; op < 8; ++op) ASSERT_EQ(s->operate_service(-1, op, &fault), 0) << op;
  for (long op = 0; op < 8; ++op) {
    std::string key = "ServiceState.operations." + std::to_string(op);
    EXPECT_EQ(device().value(key + ".state"), std::string("\"") + texts[op] + "\"");
    EXPECT_EQ(device().value(key + ".wait_seconds"), "-1");
  }
}

TEST_F(StatePeer, WithoutUserTheAnonymousPathIsTakenWithoutCredentials) {
  Parameter p = parameter(false);
  State s = state(*p);
  IFault* fault = nullptr;
  ASSERT_EQ(s->operate_service(0, IStateManagement::kSleep, &fault), 0);
  fd::test::DeviceRequest r = only_request();
  EXPECT_EQ(r.path, "/vxm/Management/Anonymous/ServiceState");
  EXPECT_FALSE(r.has_header("Authorization"));
}

TEST_F(StatePeer, IsOperatingGoesAnonymousAndTheNextOperationSendsTheCredentialsAgain) {
  // Seeded to false while the local variable starts as true, so the first answer is seen to be
  // written. After the wake-up the same call must give true.
  device().seed(R"({"ServiceState": {"operating": false}})");
  Parameter p = parameter(true);
  State s = state(*p);
  IFault* fault = nullptr;
  bool operating = true;
  ASSERT_EQ(s->is_operating(&operating, &fault), 0);
  EXPECT_FALSE(operating);
  ASSERT_EQ(s->operate_service(0, IStateManagement::kWakeUp, &fault), 0);
  ASSERT_EQ(s->is_operating(&operating, &fault), 0);
  EXPECT_TRUE(operating);
  auto requests = served();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].path, "/vxm/Management/Anonymous/ServiceState");
  EXPECT_FALSE(requests[0].has_header("Authorization"));
  EXPECT_EQ(requests[0].header("SOAPAction"), "\"" + ns() + "#IsOperating\"");
  // The pair shows an element without content: the first line gives "" because IsOperating exists,
  // the second finds no child node in it. A missing element would already fail the first.
  EXPECT_EQ(select(requests[0].body, "/soapEnv:Envelope/soapEnv:Body/sts:IsOperating"), "");
  EXPECT_EQ(select(requests[0].body, "/soapEnv:Envelope/soapEnv:Body/sts:IsOperating/node()"), "<absent>");
  EXPECT_EQ(requests[1].path, "/vxm/Management/ServiceState");
  EXPECT_EQ(requests[1].header("Authorization"), kBasic);
  EXPECT_EQ(requests[2].path, "/vxm/Management/Anonymous/ServiceState");
}

TEST_F(StatePeer, Ipv6LoopbackInBrackets) {
  if (!device().has_ipv6()) GTEST_SKIP() << "no IPv6 loopback on this machine";
  // The host is passed bare. In a URL an IPv6 address needs brackets, since its colons would
  // otherwise run into the port, so a request that arrives shows they were added.
  Parameter p = parameter(true, "::1");
  State s = state(*p);
  IFault* fault = nullptr;
  ASSERT_EQ(s->operate_service(0, IStateManagement::kPause, &fault), 0);
  EXPECT_EQ(only_request().path, "/vxm/Management/ServiceState");
}

TEST_F(StatePeer, ExplicitUrlIsUsedAsSet) {
  Parameter p = parameter(false);
  // Anonymous path although a user is set, because the URL says so.
  ASSERT_EQ(p->set_end_point_url(device().url("/vxm/Management/Anonymous/ServiceState").c_str()), 0);
  // The user is set after the URL on purpose: a setter that rebuilt the address from the
  // credentials would move the request to the path without "Anonymous".
  p->set_auth_user(kUser);
  p->set_auth_password(kPassword);
  State s = state(*p);
  IFault* fault = nullptr;
  ASSERT_EQ(s->operate_service(0, IStateManagement::kResume, &fault), 0);
  EXPECT_EQ(only_request().path, "/vxm/Management/Anonymous/ServiceState");

  // A URL the device does not serve: 404.
  device().clear_requests();
  Parameter wrong = parameter(true);
  ASSERT_EQ(wrong->set_end_point_url(device().url("/vxm/Management/NoSuchService").c_str()), 0);
  State w = state(*wrong);
  // A 404 gives the same code as the 302 row in ResultCodesOfRealAnswers.
  EXPECT_EQ(w->operate_service(0, IStateManagement::kResume, &fault), -606);
  EXPECT_EQ(only_request().status, 404);
}

TEST_F(StatePeer, HttpsWithBasicAuthentication) {
  Parameter p = parameter(true);
  // Replaces the plain HTTP host and port that parameter() set; the last argument selects HTTPS
  // and must match the kind of port given.
  p->set_host("127.0.0.1", static_cast<unsigned short>(device().tls_port(Certificate::Trusted)), true);
  State s = state(*p);
  IFault* fault = nullptr;
  bool operating = false;
  ASSERT_EQ(s->operate_service(5, IStateManagement::kShutdown, &fault), 0);
  ASSERT_EQ(s->is_operating(&operating, &fault), 0);
  EXPECT_FALSE(operating);
  auto requests = served();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].path, "/vxm/Management/ServiceState");
  EXPECT_EQ(requests[0].header("Authorization"), kBasic);
  EXPECT_EQ(requests[1].path, "/vxm/Management/Anonymous/ServiceState");
  EXPECT_FALSE(requests[1].has_header("Authorization"));
}

// The certificate names the device's address only: reached by name, the
// request is sent once more to the address "localhost" resolves to.
TEST_F(StatePeer, WrongNameIsResentOnceToTheHostsAddress) {
  Parameter p = parameter(false, "localhost");
  p->set_host("localhost", static_cast<unsigned short>(device().tls_port(Certificate::IpOnly)), true);
  State s = state(*p);
  IFault* fault = nullptr;
  ASSERT_EQ(s->operate_service(0, IStateManagement::kPowerOff, &fault), 0);
  fd::test::DeviceRequest r = only_request();  // the first try never passed the front
  EXPECT_EQ(r.path, "/vxm/Management/Anonymous/ServiceState");
  // The operation must have been carried out after the resend, not merely received.
  EXPECT_EQ(device().value("ServiceState.state"), "\"powerOff\"");
}

TEST_F(StatePeer, CertificateFailures) {
  struct Row {
    const char* what;
    Certificate certificate;
    const char* host;
    long result;
  };
  // OtherName fits neither the address nor "localhost", so the resend to the resolved address
  // cannot help and both rows end in -650. An expired and an untrusted certificate keep codes of
  // their own.
  const Row rows[] = {
      {"other name", Certificate::OtherName, "127.0.0.1", -650},
      {"other name, by name", Certificate::OtherName, "localhost", -650},
      {"expired", Certificate::Expired, "127.0.0.1", -639},
      {"untrusted", Certificate::SelfSigned, "127.0.0.1", -640},
  };
  for (const Row& r : rows) {
    Parameter p = parameter(true);
    p->set_host(r.host, static_cast<unsigned short>(device().tls_port(r.certificate)), true);
    State s = state(*p);
    IFault* fault = nullptr;
    EXPECT_EQ(s->operate_service(0, IStateManagement::kSleep, &fault), r.result) << r.what;
    EXPECT_EQ(fault, nullptr);
  }
  // Reads requests() and not served(), so even a 401 probe that got through would fail here.
  EXPECT_TRUE(device().requests().empty());  // nothing passed a front
}

TEST_F(StatePeer, ThroughProxies) {
  struct Row {
    const char* what;
    int proxy_port;
    // Null for no proxy credentials. Otherwise it holds the password to send; the user name is
    // then DeviceSimulator::kProxyUser.
    const char* proxy_user;
    bool tls;
    long result;
  };
  const Row rows[] = {
      {"open proxy", device().proxy_port(), nullptr, false, 0},
      {"open proxy, HTTPS", device().proxy_port(), nullptr, true, 0},
      {"proxy with its credentials", device().auth_proxy_port(), DeviceSimulator::kProxyPassword, false, 0},
      // tinyproxy answers 407 and closes without reading the request's
      // body, so the connection is reset under the client: the device
      // cannot be reached.  (A 407 the transport gets whole is -622.)
      {"proxy asking for credentials (407)", device().auth_proxy_port(), nullptr, false, -628},
  };
  for (const Row& r : rows) {
    device().clear_requests();
    Parameter p = parameter(true);
    if (r.tls) p->set_host("127.0.0.1", static_cast<unsigned short>(device().tls_port(Certificate::Trusted)), true);
    p->set_proxy_server("127.0.0.1");
    p->set_proxy_port(static_cast<unsigned short>(r.proxy_port));
    if (r.proxy_user) {
      p->set_proxy_user(DeviceSimulator::kProxyUser);
      p->set_proxy_password(r.proxy_user);
    }
    State s = state(*p);
    IFault* fault = nullptr;
    EXPECT_EQ(s->operate_service(0, IStateManagement::kSleep, &fault), r.result) << r.what;
    // Counts what reached the device behind the proxy: one request when the row succeeds, none
    // when the proxy turns it away.
    EXPECT_EQ(served().size(), r.result == 0 ? 1u : 0u) << r.what;
  }
}

// Each row: what the device answers, what the client answers.
TEST_F(StatePeer, ResultCodesOfRealAnswers) {
  struct Row {
    const char* what;
    DeviceAnswer answer;
    long result;
  };
  // Status answers map to codes of their own, though 600 shares -622 with a dropped connection. An
  // answer that arrives but holds no usable response gives -1, whether it is not XML, has the
  // wrong envelope or an empty body. None of the rows yields a fault object.
  const Row rows[] = {
      {"302", DeviceAnswer::status(302), -606},
      {"450", DeviceAnswer::status(450), -603},
      {"550", DeviceAnswer::status(550), -613},
      {"403", DeviceAnswer::status(403), -605},
      {"503", DeviceAnswer::status(503), -616},
      {"600", DeviceAnswer::status(600), -622},
      {"not XML", DeviceAnswer::not_xml(), -1},
      {"SOAP 1.2 envelope", DeviceAnswer::fault12_envelope("Receiver", "mgt:ResourceLocked", "busy"), -1},
      {"200 without response", DeviceAnswer::status(200, "<soapEnv:Envelope xmlns:soapEnv="
                                                         "\"http://schemas.xmlsoap.org/soap/envelope/\">"
                                                         "<soapEnv:Body/></soapEnv:Envelope>"), -1},
      {"time-out", DeviceAnswer::delay(3000ms), -637},
      // The transport tries a dropped exchange again; every try dropped:
      {"closed without answer", DeviceAnswer::drop().times(5), -622},
  };
  for (const Row& r : rows) {
    // A full reset per row keeps one row's answer away from the next. The user has to be added
    // again after it, as in SetUp.
    device().reset();
    device().add_user(kUser, kPassword);
    device().answer_next(r.answer);
    Parameter p = parameter(true);
    // Must stay below the 3000 ms of the delayed row, which then ends in -637; with the 10000 from
    // parameter() that answer would arrive in time.
    p->set_timeout(1000);
    State s = state(*p);
    IFault* fault = nullptr;
    EXPECT_EQ(s->operate_service(0, IStateManagement::kSleep, &fault), r.result) << r.what;
    EXPECT_EQ(fault, nullptr) << r.what;
  }
}

TEST_F(StatePeer, WrongCredentials) {
  Parameter p = parameter(true);
  p->set_auth_password("wrong");
  State plain = state(*p);
  // Set after the first state object is made and before the second. The first still answers -622,
  // so a state object keeps the settings it was created with, and a later change to the parameter
  // does not reach it.
  p->set_report_unauthorized(true);
  State telling = state(*p);
  IFault* fault = nullptr;
  EXPECT_EQ(plain->operate_service(0, IStateManagement::kSleep, &fault), -622);
  EXPECT_EQ(telling->operate_service(0, IStateManagement::kSleep, &fault), -604);
  for (const auto& r : device().requests()) EXPECT_EQ(r.status, 401);
  // A value the device does not hold reads as "", so no operation was recorded.
  EXPECT_EQ(device().value("ServiceState.operations.0"), "");
}

TEST_F(StatePeer, NobodyListening) {
  Parameter p = parameter(true);
  // The port is free, so the connection is refused and the result is the same -628 as for a proxy
  // that resets it.
  p->set_host("127.0.0.1", static_cast<unsigned short>(fd::test::free_port()), false);
  State s = state(*p);
  IFault* fault = nullptr;
  EXPECT_EQ(s->operate_service(0, IStateManagement::kSleep, &fault), -628);
}

TEST_F(StatePeer, FaultAnswers) {
  struct Row {
    const char* what;
    DeviceAnswer answer;
    IFault::ECode code;
    IFault::ESubCode subcode;
    const char* reason;
  };
  // Covers both SOAP versions and both subcode spellings: "mgt.UnauthorizedUser" with a dot and
  // "mgt:ResourceLocked" with a colon. The 1.2 code "Receiver" is reported as kServer, and a fault
  // without detail still gives its reason, with kSubCodeUnknown.
  const Row rows[] = {
      {"1.1 with dotted subcode", DeviceAnswer::fault11("Client", "who are you", "<e>mgt.UnauthorizedUser</e>"),
       IFault::kClient, IFault::kUnauthorizedUser, "who are you"},
      {"1.2 parts in the detail", DeviceAnswer::fault12("Receiver", "mgt:ResourceLocked", "busy"), IFault::kServer,
       IFault::kResourceLocked, "busy"},
      {"no detail", DeviceAnswer::fault11_without_detail("Server", "device busy"), IFault::kServer,
       IFault::kSubCodeUnknown, "device busy"},
  };
  for (const Row& r : rows) {
    device().answer_next(r.answer);
    Parameter p = parameter(true);
    State s = state(*p);
    IFault* raw = nullptr;
    ASSERT_EQ(s->operate_service(0, IStateManagement::kSleep, &raw), -601) << r.what;
    // Ownership of the fault passes to the caller with the -601, so it is wrapped at once and is
    // released even when a later check ends the test.
    Fault fault(raw);
    ASSERT_TRUE(fault) << r.what;
    EXPECT_EQ(fault->get_code(), r.code) << r.what;
    EXPECT_EQ(fault->get_subcode(), r.subcode) << r.what;
    EXPECT_STREQ(fault->get_reason(), r.reason) << r.what;
  }
  // The device's own fault for a message it cannot take.
  device().answer_next(DeviceAnswer::fault12("Sender", "mgt:InvalidMessage", "bad"));
  Parameter p = parameter(true);
  State s = state(*p);
  IFault* raw = nullptr;
  bool operating = true;
  ASSERT_EQ(s->is_operating(&operating, &raw), -601);
  Fault fault(raw);
  EXPECT_TRUE(operating);  // not written
  EXPECT_EQ(fault->get_subcode(), IFault::kInvalidMessage);
}

}  // namespace

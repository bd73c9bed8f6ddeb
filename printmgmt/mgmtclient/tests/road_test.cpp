// The road of one request, driven through a connector that records what the
// client puts on it and answers from a script: the connector's properties,
// the request, the answers and faults, the resend after a certificate-name
// failure, and the state operations.
#include "NVxmiCommon.h"
#include "fake_connector.h"
#include "namespaces.h"
#include "state_management.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using NVxmi::IFault;
using NVxmi::ISoapParameter;

using qvvxmi_test::Answer;
using qvvxmi_test::FakeConnector;
using qvvxmi_test::Script;
using qvvxmi_test::Sent;

using qvvxmi_test::TestState;

// The interface is given back through release() and not delete. unique_ptr calls its deleter only
// for a non-null pointer, so no null check is needed here.
struct ParameterReleaser {
  void operator()(ISoapParameter* p) const { p->release(); }
};
using Parameter = std::unique_ptr<ISoapParameter, ParameterReleaser>;

struct StateReleaser {
  void operator()(NVxmi::IStateManagement* s) const { s->release(); }
};

Parameter parameter_for(const char* host, unsigned short port = 0, bool ssl = false) {
  Parameter p(NVxmi::NCommon::create_soap_parameter(nullptr));
  p->set_host(host, port, ssl);
  return p;
}

// The static is built on the first call and lives until the program ends, so the returned
// reference stays valid. Scripted answers and expected SoapAction values share it.
const std::string& ns() {
  static const std::string value = NVxmi::detail::interface_namespace("state");
  return value;
}

// BODY is pasted in unescaped, so it must be well-formed XML itself when the test wants an answer
// that parses.
std::string envelope(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><env:Envelope xmlns:env=\"http://schemas.xmlsoap.org/soap/envelope/\">"
         "<env:Body>" + body + "</env:Body></env:Envelope>";
}

// The prefix "s" is declared on the response element, so CONTENT has to use it too, as in
// "<s:Result>true</s:Result>". Requests use "sts" for the same namespace, so the client has to
// match answers by namespace and not by prefix.
std::string response(const std::string& operation, const std::string& content = "") {
  return envelope("<s:" + operation + "Response xmlns:s=\"" + ns() + "\">" + content + "</s:" + operation + "Response>");
}

// The fields are the toolkit code, the HTTP status, the body and whether the code is thrown rather
// than returned.
Answer ok(const std::string& body) { return Answer{0, 200, body, false}; }

// Gives every setting a distinct value, so that a value put under the wrong property name shows up
// in the comparison.
TEST(Road, ConnectorPropertiesInOrder) {
  Parameter p = parameter_for("printer", 8080);
  p->set_auth_user("alice");
  p->set_auth_password("pw");
  p->set_proxy_server("proxy");
  p->set_proxy_port(3128);
  p->set_proxy_user("bob");
  p->set_proxy_password("ppw");
  p->set_connect_timeout(1500);
  p->set_timeout(9000);
  p->set_security_option(4);
  p->set_application_type(1);
  Script script;
  script.answers.push_back(ok(response("OperateService")));
  TestState state(*p, script);
  IFault* fault = nullptr;
  ASSERT_EQ(state.operate_service(30, NVxmi::IStateManagement::kReboot, &fault), 0);
  // An ASSERT, because sent[0] is read below and would be out of range if nothing had been sent.
  ASSERT_EQ(script.sent.size(), 1u);
  // The list is compared as a whole, so a changed order, an extra property or a repeated one fails
  // the test. The path has no "Anonymous" part because a user is set, and SoapAction is the
  // namespace, "#" and the operation name.
  const std::vector<std::pair<std::string, std::string>> want = {
      {"WinHTTPAuthScheme", "17"},
      {"EndPointURL", "http://printer:8080/vxm/Management/ServiceState"},
      {"ProxyServer", "proxy"},
      {"ProxyPort", "3128"},
      {"ProxyUser", "bob"},
      {"ProxyPassword", "ppw"},
      {"UseSSL", "0"},
      {"ConnectTimeout", "1500"},
      {"Timeout", "9000"},
      {"AuthUser", "alice"},
      {"AuthPassword", "pw"},
      {"SecurityOption", "4"},
      {"ApplicationType", "1"},
      {"SoapAction", ns() + "#OperateService"},
  };
  EXPECT_EQ(script.sent[0].properties, want);
  // The body check fixes the order of the children, WaitSeconds before State, and the text form of
  // the enum value: kReboot goes out as "reboot".
  const std::string& body = script.sent[0].body;
  EXPECT_NE(body.find("xmlns:sts=\"" + ns() + "\""), std::string::npos) << body;
  EXPECT_NE(body.find("<sts:OperateService><sts:WaitSeconds>30</sts:WaitSeconds><sts:State>reboot</sts:State>"
                      "</sts:OperateService>"),
            std::string::npos)
      << body;
  EXPECT_NE(body.find("soapEnv:Envelope"), std::string::npos);
}

// Without a user the AuthUser property is left off, but AuthPassword is still put, as an empty
// string, and the request goes to the Anonymous path. ApplicationType is sent as "2" when the
// caller sets none.
TEST(Road, UnsetValuesAreLeftOffAndZeroTimeOutIsTheDefault) {
  Parameter p = parameter_for("printer");
  p->set_connect_timeout(0);
  Script script;
  script.answers.push_back(ok(response("OperateService")));
  TestState state(*p, script);
  IFault* fault = nullptr;
  ASSERT_EQ(state.operate_service(0, NVxmi::IStateManagement::kSleep, &fault), 0);
  const Sent& s = script.sent.at(0);
  EXPECT_EQ(s.property("AuthUser"), "<absent>");
  EXPECT_EQ(s.property("AuthPassword"), "");
  EXPECT_EQ(s.property("ProxyServer"), "<absent>");
  EXPECT_EQ(s.property("ProxyPort"), "<absent>");
  EXPECT_EQ(s.property("Timeout"), "<absent>");
  EXPECT_EQ(s.property("SecurityOption"), "<absent>");
  EXPECT_EQ(s.property("ApplicationType"), "2");
  EXPECT_EQ(s.property("EndPointURL"), "http://printer/vxm/Management/Anonymous/ServiceState");
  // What the connector gets is what the settings part reports.
  EXPECT_EQ(s.property("ConnectTimeout"), "23000");
  // The part comes back as void*, so the cast must name the interface that belongs to the id. Its
  // getter reports the 23000 in effect and not the 0 the caller stored.
  void* settings = nullptr;
  ASSERT_EQ(state.query_interface(NVxmi::kManagementSettingsId, &settings), 0);
  EXPECT_EQ(static_cast<NVxmi::IManagementSettings*>(settings)->get_connect_timeout(), 23000);
}

// Changes made through the settings part reach the state object's own copy of the parameter. The
// first request goes out without a user; after set_auth_user the second carries "carol" and so
// moves from the Anonymous path to the plain one.
TEST(Road, SettingsPartChangesTheNextRequestOnly) {
  Parameter p = parameter_for("printer");
  Script script;
  for (int i = 0; i < 2; ++i) script.answers.push_back(ok(response("OperateService")));
  TestState state(*p, script);
  // A value that is neither null nor a real object, so that a failing query that writes to its out
  // pointer would be noticed.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(state.query_interface("724A0292-037A-4781-9D5C-01FDE6BD3B47", &out), -4);
  EXPECT_EQ(out, reinterpret_cast<void*>(1));
  // The extended query answers -4 even for the id that the plain query accepts.
  EXPECT_EQ(state.query_interface_ex(NVxmi::kManagementSettingsId, &out), -4);
  // Goes through a const reference to show that the settings part can also be had from a const
  // object.
  const NVxmi::detail::CStateManagement& constant = state;
  ASSERT_EQ(constant.query_interface(NVxmi::kManagementSettingsId, &out), 0);
  auto* settings = static_cast<NVxmi::IManagementSettings*>(out);
  IFault* fault = nullptr;
  ASSERT_EQ(state.operate_service(1, 0, &fault), 0);
  EXPECT_EQ(settings->set_auth_user("carol"), 0);
  EXPECT_EQ(settings->set_timeout(-3), 0);  // refused by the copy, still 0
  // The setter's return of 0 doesn't tell whether the value was taken; only reading it back does.
  // Here -3 was not stored and the time-out still reads as -1.
  EXPECT_EQ(settings->get_timeout(), -1);
  ASSERT_EQ(state.operate_service(1, 0, &fault), 0);
  ASSERT_EQ(script.sent.size(), 2u);
  EXPECT_EQ(script.sent[0].property("AuthUser"), "<absent>");
  EXPECT_EQ(script.sent[1].property("AuthUser"), "carol");
  EXPECT_EQ(script.sent[1].property("EndPointURL"), "http://printer/vxm/Management/ServiceState");
  EXPECT_EQ(p->get_auth_user(), nullptr);  // the caller's parameter is untouched
}

// Arguments are checked before a connector is created, which is why the connector count, and not
// just the number of requests, must stay 0. States 8 and -1 lie outside the accepted range, and
// both the result and the fault pointer are required.
TEST(Road, BadArgumentsSendNothing) {
  Parameter p = parameter_for("printer");
  Script script;
  TestState state(*p, script);
  IFault* fault = nullptr;
  bool operating = false;
  EXPECT_EQ(state.operate_service(1, 8, &fault), -2);
  EXPECT_EQ(state.operate_service(1, -1, &fault), -2);
  EXPECT_EQ(state.operate_service(1, 0, nullptr), -2);
  EXPECT_EQ(state.is_operating(nullptr, &fault), -2);
  EXPECT_EQ(state.is_operating(&operating, nullptr), -2);
  EXPECT_EQ(script.connectors, 0);

  // Neither host nor URL: nowhere to send to.
  Parameter empty(NVxmi::NCommon::create_soap_parameter(nullptr));
  // Creating the object without a host works; the missing destination is reported by the
  // operations, as -2.
  TestState nowhere(*empty, script);
  EXPECT_EQ(nowhere.operate_service(1, 0, &fault), -2);
  EXPECT_EQ(nowhere.is_operating(&operating, &fault), -2);
  EXPECT_EQ(script.connectors, 0);
  EXPECT_EQ(fault, nullptr);
}

TEST(Road, AnswerTable) {
  // The client code is read from faultcode behind its prefix, and the subcode from the text in
  // detail: "x.UnauthorizedUser" becomes kUnauthorizedUser.
  const std::string fault_body = envelope(
      "<env:Fault><faultcode>env:Client</faultcode><faultstring>who?</faultstring>"
      "<detail><e>x.UnauthorizedUser</e></detail></env:Fault>");
  struct Row {
    const char* what;
    Answer answer;
    long result;
  };
  // Code -901 alone doesn't settle the result: with a fault in the body it gives -601, without one
  // -1. The other failures follow the code table, with the status deciding for -720, so 302 gives
  // -606. Returned and thrown codes both end up as client codes.
  const Row rows[] = {
      {"response", ok(response("OperateService")), 0},
      {"no response element", ok(envelope("<other/>")), -1},
      {"not XML", ok("this is not <xml"), -1},
      {"SOAP 1.2 envelope", ok("<e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\"><e:Body/></e:Envelope>"), -1},
      {"500 with fault", Answer{-901, 500, fault_body, false}, -601},
      {"500 without fault", Answer{-901, 500, envelope("<x/>"), false}, -1},
      {"401 returned", Answer{-721, 401, "", false}, -622},
      {"302 returned", Answer{-720, 302, "", false}, -606},
      {"time-out thrown", Answer{-701, 0, "", true}, -637},
      {"refused thrown", Answer{-711, 0, "", true}, -628},
      {"order error thrown", Answer{-930, 200, "", true}, -9999},
      {"odd code thrown", Answer{-4711, 200, "", true}, -9999},
  };
  // Each row gets its own parameter, script and state object, so an endpoint or a fault can't
  // carry over from the row before.
  for (const Row& r : rows) {
    Parameter p = parameter_for("printer");
    Script script;
    script.answers.push_back(r.answer);
    TestState state(*p, script);
    IFault* fault = nullptr;
    EXPECT_EQ(state.operate_service(5, NVxmi::IStateManagement::kPowerOn, &fault), r.result) << r.what;
    EXPECT_EQ(script.sent.size(), 1u) << r.what;  // no resend for any of these
    // Only the row with a real fault hands out a fault object. The caller owns it and has to
    // release it; in the other rows the pointer must still be null.
    if (r.result == -601) {
      ASSERT_NE(fault, nullptr);
      EXPECT_EQ(fault->get_code(), IFault::kClient);
      EXPECT_EQ(fault->get_subcode(), IFault::kUnauthorizedUser);
      EXPECT_STREQ(fault->get_reason(), "who?");
      fault->release();
    } else {
      EXPECT_EQ(fault, nullptr) << r.what;
    }
  }
}

// The flag is switched off on the caller's parameter after the object was made. A result of -604
// instead of -622 shows that the object works from the value copied at creation.
TEST(Road, ReportUnauthorizedIsTakenAtCreation) {
  Parameter p = parameter_for("printer");
  p->set_report_unauthorized(true);
  Script script;
  script.answers.push_back(Answer{-721, 401, "", false});
  TestState state(*p, script);
  p->set_report_unauthorized(false);
  IFault* fault = nullptr;
  EXPECT_EQ(state.operate_service(0, 0, &fault), -604);
}

// The text must be exactly "true" or "false": capitals or a leading space give -600. Result must
// also be the first child, since a matching Result behind another element is refused.
TEST(Road, IsOperatingAnswerTable) {
  struct Row {
    const char* content;
    long result;
    bool operating;
  };
  const Row rows[] = {
      {"<s:Result>true</s:Result>", 0, true},
      {"<s:Result>false</s:Result>", 0, false},
      {"<s:Result>TRUE</s:Result>", -600, false},
      {"<s:Result> true</s:Result>", -600, false},
      {"<s:Other>true</s:Other><s:Result>true</s:Result>", -600, false},
      {"", -600, false},
  };
  for (const Row& r : rows) {
    Parameter p = parameter_for("printer");
    Script script;
    script.answers.push_back(ok(response("IsOperating", r.content)));
    TestState state(*p, script);
    IFault* fault = nullptr;
    // Starts as the opposite of the expected value, so that a write is visible. In the failing
    // rows it starts as true and must still be true afterwards.
    bool operating = !r.operating;
    EXPECT_EQ(state.is_operating(&operating, &fault), r.result) << r.content;
    if (r.result == 0) {
      EXPECT_EQ(operating, r.operating) << r.content;
    } else {
      EXPECT_EQ(operating, !r.operating) << r.content;  // not written
    }
  }
  // An answer that parses but belongs to another operation gives -600 here, whereas
  // operate_service answers -1 when its response element is absent.
  Parameter p = parameter_for("printer");
  Script script;
  script.answers.push_back(ok(response("OperateService")));
  TestState state(*p, script);
  IFault* fault = nullptr;
  bool operating = true;
  EXPECT_EQ(state.is_operating(&operating, &fault), -600);  // no IsOperatingResponse
}

// is_operating takes the user and password off for its own request and puts them back afterwards.
// The second call fails on purpose, and the third request then shows that the credentials survive
// the failing path as well.
TEST(Road, IsOperatingGoesAnonymousAndKeepsTheCredentials) {
  Parameter p = parameter_for("printer");
  p->set_auth_user("alice");
  p->set_auth_password("pw");
  Script script;
  script.answers.push_back(ok(response("IsOperating", "<s:Result>true</s:Result>")));
  script.answers.push_back(Answer{-711, 0, "", true});  // fails, credentials still come back
  script.answers.push_back(ok(response("OperateService")));
  TestState state(*p, script);
  IFault* fault = nullptr;
  bool operating = false;
  ASSERT_EQ(state.is_operating(&operating, &fault), 0);
  EXPECT_TRUE(operating);
  EXPECT_EQ(state.is_operating(&operating, &fault), -628);
  ASSERT_EQ(state.operate_service(0, NVxmi::IStateManagement::kWakeUp, &fault), 0);
  ASSERT_EQ(script.sent.size(), 3u);
  // Both status requests must go out without credentials. Leaving off the user also selects the
  // Anonymous path, although the caller has set one.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(script.sent[i].property("AuthUser"), "<absent>");
    EXPECT_EQ(script.sent[i].property("AuthPassword"), "");
    EXPECT_EQ(script.sent[i].property("EndPointURL"), "http://printer/vxm/Management/Anonymous/ServiceState");
    EXPECT_EQ(script.sent[i].property("SoapAction"), ns() + "#IsOperating");
  }
  EXPECT_NE(script.sent[0].body.find("<sts:IsOperating/>"), std::string::npos) << script.sent[0].body;
  // Checked after the failed call: user, password and the plain path are all back for an operation
  // that needs them.
  EXPECT_EQ(script.sent[2].property("AuthUser"), "alice");
  EXPECT_EQ(script.sent[2].property("AuthPassword"), "pw");
  EXPECT_EQ(script.sent[2].property("EndPointURL"), "http://printer/vxm/Management/ServiceState");
}

// ------------------------------------------------------------------ resend

TEST(Resend, CertificateNameFailureIsSentOnceMoreToTheHostsAddress) {
  // Uses a port other than 443 to show that the resend changes only the host in the URL and keeps
  // scheme, port and path.
  Parameter p = parameter_for("printer", 8443, true);
  p->set_auth_user("alice");
  Script script;
  // -714 is the code that triggers the resend. The second answer serves the resend and the third
  // the separate call further down.
  script.answers.push_back(Answer{-714, 0, "", true});
  script.answers.push_back(ok(response("OperateService")));
  script.answers.push_back(ok(response("OperateService")));
  TestState state(*p, script);
  state.forward["printer"] = {"10.0.0.7", "fe80::7"};
  IFault* fault = nullptr;
  ASSERT_EQ(state.operate_service(0, 0, &fault), 0);
  ASSERT_EQ(script.sent.size(), 2u);
  EXPECT_EQ(script.sent[0].property("EndPointURL"), "https://printer:8443/vxm/Management/ServiceState");
  EXPECT_EQ(script.sent[1].property("EndPointURL"), "https://10.0.0.7:8443/vxm/Management/ServiceState");
  EXPECT_EQ(script.sent[1].property("AuthUser"), "alice");
  // The resolved address stays for the next operations.
  ASSERT_EQ(state.operate_service(0, 0, &fault), 0);
  EXPECT_EQ(script.sent[2].property("EndPointURL"), "https://10.0.0.7:8443/vxm/Management/ServiceState");
}

TEST(Resend, ReverseNameIsFollowedOnlyToAddressesOfTheHostItself) {
  Parameter p = parameter_for("10.0.0.7", 443, true);
  Script script;
  script.answers.push_back(Answer{-714, 0, "", true});
  script.answers.push_back(ok(response("OperateService")));
  TestState state(*p, script);
  state.reverse["10.0.0.7"] = "printer.example";
  state.forward["printer.example"] = {"fe80::7", "10.0.0.7"};
  state.forward["10.0.0.7"] = {"10.0.0.7"};
  IFault* fault = nullptr;
  ASSERT_EQ(state.operate_service(0, 0, &fault), 0);
  ASSERT_EQ(script.sent.size(), 2u);
  // No user is set, so the resend stays on the Anonymous path like the first request.
  EXPECT_EQ(script.sent[1].property("EndPointURL"), "https://10.0.0.7:443/vxm/Management/Anonymous/ServiceState");
}

TEST(Resend, NothingGoesToAnAddressFoundOnlyThroughReverseLookup) {
  Parameter p = parameter_for("10.0.0.7", 443, true);
  p->set_auth_user("alice");
  p->set_auth_password("pw");
  Script script;
  script.answers.push_back(Answer{-714, 0, "", true});
  // Never used when the rule holds. If a resend did happen, this answer would turn the result into
  // 0 and the test would fail.
  script.answers.push_back(ok(response("OperateService")));
  TestState state(*p, script);
  state.reverse["10.0.0.7"] = "evil.example";
  state.forward["evil.example"] = {"192.0.2.66"};
  state.forward["10.0.0.7"] = {"10.0.0.7"};
  IFault* fault = nullptr;
  EXPECT_EQ(state.operate_service(0, 0, &fault), -650);
  EXPECT_EQ(script.sent.size(), 1u);
  // The endpoint must also be unchanged, or the next operation would go to the foreign address.
  EXPECT_EQ(state.endpoint_url(), "https://10.0.0.7:443/vxm/Management/ServiceState");
}

// No lookup entry exists for the host, so there is nowhere to resend to and the caller gets -650,
// the client code for the first -714.
TEST(Resend, UnresolvableHostAnswersTheFirstCode) {
  Parameter p = parameter_for("printer", 443, true);
  Script script;
  script.answers.push_back(Answer{-714, 0, "", true});
  TestState state(*p, script);
  IFault* fault = nullptr;
  EXPECT_EQ(state.operate_service(0, 0, &fault), -650);
  EXPECT_EQ(script.sent.size(), 1u);
}

// When the resend fails too, its own code counts: -718 gives -640, not the -650 of the first
// failure. The resolved address is dropped again, unlike after a resend that succeeds.
TEST(Resend, FailedResendAnswersItsCodeAndPutsTheEndpointBack) {
  Parameter p = parameter_for("printer", 443, true);
  p->set_auth_user("alice");
  Script script;
  script.answers.push_back(Answer{-714, 0, "", true});
  script.answers.push_back(Answer{-718, 0, "", true});
  script.answers.push_back(ok(response("IsOperating", "<s:Result>false</s:Result>")));
  TestState state(*p, script);
  state.forward["printer"] = {"::1"};
  IFault* fault = nullptr;
  EXPECT_EQ(state.operate_service(0, 0, &fault), -640);
  ASSERT_EQ(script.sent.size(), 2u);
  EXPECT_EQ(script.sent[1].property("EndPointURL"), "https://[::1]:443/vxm/Management/ServiceState");
  // The copy names the host again, so the anonymous rule still applies.
  bool operating = true;
  EXPECT_EQ(state.is_operating(&operating, &fault), 0);
  EXPECT_EQ(script.sent[2].property("EndPointURL"), "https://printer:443/vxm/Management/Anonymous/ServiceState");
}

// The host can be resolved here, so a resend would be possible; it must not happen because none of
// these codes is -714. That includes -713 and -718, which are close to it in number.
TEST(Resend, OtherFailuresAreNotResent) {
  for (long code : {-622L, -721L, -713L, -718L}) {
    Parameter p = parameter_for("printer", 443, true);
    Script script;
    script.answers.push_back(Answer{code, 401, "", true});
    TestState state(*p, script);
    state.forward["printer"] = {"10.0.0.7"};
    IFault* fault = nullptr;
    EXPECT_NE(state.operate_service(0, 0, &fault), 0);
    EXPECT_EQ(script.sent.size(), 1u) << code;
  }
}

// ---------------------------------------------------------------- factories

TEST(Factories, StateManagementContract) {
  // Starts at 1, which is neither of the expected codes, so that the -2 is known to have been
  // written. The result pointer itself may be null.
  long result = 1;
  EXPECT_EQ(NVxmi::NCommon::create_state_management(nullptr, &result), nullptr);
  EXPECT_EQ(result, -2);
  EXPECT_EQ(NVxmi::NCommon::create_state_management(nullptr, nullptr), nullptr);
  Parameter p = parameter_for("printer");
  p->set_auth_user("alice");
  result = 1;
  std::unique_ptr<NVxmi::IStateManagement, StateReleaser> state(
      NVxmi::NCommon::create_state_management(p.get(), &result));
  ASSERT_TRUE(state);
  EXPECT_EQ(result, 0);
  // The caller's parameter is released before the object is used, so a borrowed pointer would
  // dangle in the query below.
  p.reset();  // the object keeps its own copy
  void* out = nullptr;
  ASSERT_EQ(state->query_interface(NVxmi::kManagementSettingsId, &out), 0);
  EXPECT_STREQ(static_cast<NVxmi::IManagementSettings*>(out)->get_auth_user(), "alice");
  EXPECT_TRUE(NVxmi::NCommon::is_korrin_available());
  // Asked a second time because a repeated call must give the same answer as the first.
  EXPECT_TRUE(NVxmi::NCommon::is_korrin_available());
}

}  // namespace

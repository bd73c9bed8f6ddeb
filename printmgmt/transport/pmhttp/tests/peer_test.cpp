// Both back ends against real peers on loopback: the result codes a peer can
// produce, authentication, proxies, redirects, certificates and progress.
#include "NHttp.h"
#include "NHttpResult.h"
#include "peers.h"
#include "transfer.h"

#include "fd/paths.h"
#include "fd/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using pmhttp_test::peers;

// The initial values mark an exchange that never ran: when the target or the request could not be
// made, rc stays 1 and status stays -1. The numeric results expected below are 0 or negative and a
// finished send stores at least 0 as the status, so neither default passes for a real answer.
struct Outcome {
  long rc = 1;
  long status = -1;
  std::string body;
};

// Owns one parameter object and destroys it at scope end. Targets may outlive it:
// Dialogs::target() returns a target whose parameter is already gone, so a target must not depend
// on the object it was made from.
struct Param {
  NHttp::IHttpParameter* p = NHttp::create_http_parameter();
  ~Param() { p->destroy(); }
  NHttp::IHttpParameter* operator->() { return p; }
};

// The test parameter is the application type, so each TEST_P body runs once per back end. Where
// the two differ, the test branches on linked() and states both expected results.
class BackEnd : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { peers(); }
  bool linked() const { return GetParam() == NHttp::APPLICATION_TYPE_LINKED; }

  // One exchange on a fresh target.
  Outcome exchange(int port, bool ssl, const char* verb, const char* path,
                   const std::function<void(NHttp::IHttpParameter*)>& configure = {},
                   const std::string& body = {}, const char* host = "127.0.0.1") {
    Param param;
    param->set_application_type(GetParam());
    param->set_use_ssl(ssl);
    // Runs after the type and the TLS switch are set and before the target is made, so a test can
    // override either, and every setting is in place when the target is created from the
    // parameter.
    if (configure) configure(param.p);
    NHttp::IHttpTarget* target = NHttp::create_http_target(host, static_cast<uint16_t>(port), param.p);
    Outcome o;
    // A missing target comes back as rc 1 rather than a crash, and the caller's check of rc then
    // fails with its own message.
    if (!target) return o;
    o = exchange_on(target, verb, path, body);
    target->destroy();
    return o;
  }

  // Separate from exchange() so that a test can send several requests on one target and see what
  // the target keeps between them, as RedirectBetweenSchemes does. The target stays the caller's
  // to destroy.
  static Outcome exchange_on(NHttp::IHttpTarget* target, const char* verb, const char* path,
                             const std::string& body = {}) {
    Outcome o;
    NHttp::IHttpRequest* request = target->create_request(verb, path, nullptr);
    if (!request) return o;
    // An empty body selects the send without a body, so this helper cannot send a zero-length one.
    // The longer form passes chunk size 0 and no callback, which means no progress reports.
    o.rc = body.empty() ? request->send(&o.status)
                        : request->send(body.data(), body.size(), &o.status, 0, nullptr, 0);
    NHttp::IHttpBuffer* b = nullptr;
    // The body is fetched only after a successful send, so a failed exchange leaves Outcome::body
    // empty.
    if (o.rc == 0 && request->get_response_body(&b) == 0 && b) {
      // Copies by length, which keeps zero bytes inside the body. The empty literal stands in for
      // a null data pointer, because assign() must not be given null.
      o.body.assign(b->data() ? b->data() : "", b->length());
      b->destroy();
    }
    request->destroy();
    return o;
  }
};

// How many records of this process hold TEXT in the client's log so far
// (the test programs of a run share one log; each record names its process).
int log_count(const std::string& text) {
  // The log is opened anew on each call to see the records written since the last one. If it does
  // not exist yet, the first getline fails and the count is 0. Callers compare a count before with
  // a count after, since earlier tests of the process leave records too.
  std::ifstream in(fd::paths::log_dir() + "/pm_http.log", std::ios::binary);
  // The brackets are part of the search text, so process 12 does not also count the records of
  // process 123.
  const std::string own = "[" + std::to_string(::getpid()) + "] ";
  int n = 0;
  // Both texts must stand on the same line, and a line that holds TEXT twice still counts once.
  for (std::string line; std::getline(in, line);)
    if (line.find(own) != std::string::npos && line.find(text) != std::string::npos) ++n;
  return n;
}

// The third argument names the instances, giving test names that end in /runtime or /linked
// instead of an index. The names must be unique and made of characters that a test name allows.
INSTANTIATE_TEST_SUITE_P(Both, BackEnd,
                         ::testing::Values(int(NHttp::APPLICATION_TYPE_RUNTIME), int(NHttp::APPLICATION_TYPE_LINKED)),
                         [](const auto& info) { return info.param == 1 ? std::string("runtime") : std::string("linked"); });

// An HTTP error status is not a transport failure: send() returns 0 even for 404 or 500 and hands
// the status over, and only NHttpResult::from_http_status turns it into a code, such as 504 into
// -701. A null body in a row means that the content is not compared.
TEST_P(BackEnd, HttpStatusReachesTheCallerAndMapsForTheConnector) {
  struct Case {
    const char* verb;
    const char* path;
    long status;
    long connector_code;
    const char* body;
  } cases[] = {
      {"GET", "/ok", 200, 0, "hello"},
      {"POST", "/post", 200, 0, "posted"},
      {"GET", "/missing", 404, -722, nullptr},
      {"POST", "/static.txt", 405, -708, nullptr},
      {"GET", "/error500", 500, -901, nullptr},
      {"GET", "/error504", 504, -701, nullptr},
      {"GET", "/auth/x", 401, -721, nullptr},
  };
  for (const Case& c : cases) {
    // Comparing through std::string compares the text; two const char pointers would compare
    // addresses. POST rows send the four bytes "data", and GET rows pass an empty string and so
    // take the send without a body.
    Outcome o = exchange(peers().http_port, false, c.verb, c.path, {}, c.verb == std::string("POST") ? "data" : "");
    EXPECT_EQ(o.rc, 0) << c.path;
    EXPECT_EQ(o.status, c.status) << c.path;
    EXPECT_EQ(NHttpResult::from_http_status(o.status), c.connector_code) << c.path;
    if (c.body) {
      EXPECT_EQ(o.body, c.body) << c.path;
    }
  }
}

TEST_P(BackEnd, TransportFailuresGiveTheirCodes) {
  auto& p = peers();
  // A DNS label holds at most 63 characters, so one of 64 can never be a valid name.
  const std::string long_label(64, 'a');  // fails in the local resolver, no query leaves the machine
  // The option bits waive one check each: 1 the unknown issuer, 2 the wrong name, 4 the date. Each
  // bad certificate is tried with no bits, with both other bits, and with its own. The self-signed
  // one, for example, is still refused with 2 | 4 = 6 and accepted with 1, so no bit may widen to
  // another check.
  struct Case {
    const char* what;
    int port;
    bool ssl;
    int32_t security_option;
    long code;
    // Rows that give only five values get this default; only the row with the unresolvable name
    // sets its own host.
    std::string host = "127.0.0.1";
  } cases[] = {
      {"refused", p.refused_port, false, 0, -711},
      {"name not found", p.http_port, false, 0, -719, long_label + ".invalid"},
      {"trusted", p.tls_port, true, 0, 0},
      {"self-signed", p.self_signed_port, true, 0, -718},
      {"self-signed, other bits", p.self_signed_port, true, 2 | 4, -718},
      {"self-signed, own bit", p.self_signed_port, true, 1, 0},
      {"expired", p.expired_port, true, 0, -713},
      {"expired, other bits", p.expired_port, true, 1 | 2, -713},
      {"expired, own bit", p.expired_port, true, 4, 0},
      {"wrong name", p.wrong_name_port, true, 0, -714},
      {"wrong name, other bits", p.wrong_name_port, true, 1 | 4, -714},
      {"wrong name, own bit", p.wrong_name_port, true, 2, 0},
      {"plain HTTP to a TLS port", p.tls_port, false, 0, 0},  // nginx answers 400
  };
  for (const Case& c : cases) {
    Outcome o = exchange(c.port, c.ssl, "GET", "/ok",
                         [&](NHttp::IHttpParameter* param) { param->set_security_option(c.security_option); }, {},
                         c.host.c_str());
    EXPECT_EQ(o.rc, c.code) << c.what;
    // The body is compared for accepted TLS rows only. The plain HTTP row also returns 0, but what
    // it carries is the server's error page, not "hello".
    if (c.code == 0 && c.ssl) {
      EXPECT_EQ(o.body, "hello") << c.what;
    }
    // Outcome starts with status -1, so a 0 here shows that a failed send overwrites the caller's
    // variable instead of leaving an old value in it.
    if (c.code != 0) {
      EXPECT_EQ(o.status, 0) << c.what;
    }
  }
}

TEST_P(BackEnd, PeerThatNeverAnswersTimesOut) {
  Param param;
  param->set_application_type(GetParam());
  // Half a second for each limit keeps the test short: each timed-out send waits about that long,
  // and the run-time back end goes through it twice.
  param->set_connect_timeout(500);
  param->set_receive_timeout(500);
  NHttp::IHttpTarget* target = NHttp::create_http_target("127.0.0.1", peers().silent_port, param.p);
  ASSERT_NE(target, nullptr);
  NHttp::IHttpRequest* request = target->create_request("GET", "/", nullptr);
  // Starts at -1 so that the 0 checked after the first send must have been stored by send().
  long status = -1;
  EXPECT_EQ(request->send(&status), -701);
  EXPECT_EQ(status, 0);
  // The linked back end closes the request it had to cut off.
  EXPECT_EQ(request->send(&status), linked() ? -7 : -701);
  request->destroy();
  target->destroy();
}

// The send time-out governs the body going out, the receive time-out what
// follows; each is set far from the other, and the log says which one ended
// the exchange.
TEST_P(BackEnd, SendAndReceiveTimeOutsEachCutTheirOwnPhase) {
  const std::string large(32 * 1024 * 1024, 'u');  // far more than the sockets hold
  // The limits lie a factor of 400 apart, and the expected log text contains the number. If the
  // wrong limit governed a phase, the test would wait two minutes and the record would name 120000
  // instead of 300.
  const int32_t short_ms = 300, long_ms = 120000;
  struct Case {
    const char* what;
    pmhttp_test::ScriptedPeer::Mode mode;
    // A pointer, so that the table does not copy the 32 MiB string; null selects the small body.
    const std::string* body;
    int32_t send_ms, receive_ms;
    std::string record;
  } cases[] = {
      {"peer stops reading the upload", pmhttp_test::ScriptedPeer::Mode::StopReading, &large, short_ms, long_ms,
       "the request body made no progress for " + std::to_string(short_ms) + " msec (send time-out)"},
      {"peer reads all and never answers", pmhttp_test::ScriptedPeer::Mode::NeverAnswer, nullptr, long_ms, short_ms,
       "the exchange made no progress for " + std::to_string(short_ms) + " msec (receive time-out)"},
  };
  const std::string small = "data";
  for (const Case& c : cases) {
    pmhttp_test::ScriptedPeer peer(c.mode);
    int before = log_count(c.record);
    Outcome o = exchange(peer.port(), false, "POST", "/post", [&](NHttp::IHttpParameter* param) {
      // The connect limit is long in both rows, so it cannot be the one that ends the exchange.
      param->set_connect_timeout(long_ms);
      param->set_send_timeout(c.send_ms);
      param->set_receive_timeout(c.receive_ms);
    }, c.body ? *c.body : small);
    EXPECT_EQ(o.rc, NHttpResult::TIMEOUT) << c.what;
    EXPECT_EQ(o.status, 0) << c.what;
    // Exactly one request means that a timed-out exchange is given up and not sent again.
    EXPECT_EQ(peer.requests(), 1) << c.what;
    EXPECT_EQ(log_count(c.record), before + 1) << c.what;
  }
}

// The connect retries bound how many of a host's addresses are tried, each
// once.  The names are fixed to their addresses in this process; nginx
// listens on 127.0.0.1 only, so 127.0.0.2 and 127.0.0.3 refuse.
TEST_P(BackEnd, ConnectRetriesBoundTheAddressesTried) {
  auto& p = peers();
  const std::string port = std::to_string(p.http_port);
  // The refusing address comes first, so the exchange can succeed only if a second address is
  // tried. With the order reversed, each row would connect at the first try and the retries would
  // not matter.
  NHttp::detail::set_fixed_addresses("two-addresses.test", static_cast<uint16_t>(p.http_port),
                                     {"127.0.0.2", "127.0.0.1"});
  // The text runs on to the " (" after the port, so that port 80 would not also match a record for
  // port 8080.
  const std::string refused_first = "connecting to 127.0.0.2 port " + port + " (";
  const std::string listening = "connecting to 127.0.0.1 port " + port + " (";
  struct Case {
    int32_t retries;
    long rc;
    int listening_tries;
  } cases[] = {{0, -711, 0}, {1, -711, 0}, {2, 0, 1}, {5, 0, 1}};
  for (const Case& c : cases) {
    int refused_before = log_count(refused_first), listening_before = log_count(listening);
    Outcome o = exchange(p.http_port, false, "GET", "/ok",
                         [&](NHttp::IHttpParameter* param) { param->set_connect_retries(c.retries); }, {},
                         "two-addresses.test");
    EXPECT_EQ(o.rc, c.rc) << "retries " << c.retries;
    if (c.rc == 0) {
      EXPECT_EQ(o.body, "hello") << "retries " << c.retries;
    }
    // The refusing address is tried once in every row. A count of 2 with retries 5 would mean that
    // the same address was dialled again.
    EXPECT_EQ(log_count(refused_first) - refused_before, 1) << "retries " << c.retries;
    EXPECT_EQ(log_count(listening) - listening_before, c.listening_tries) << "retries " << c.retries;
  }

  // One address that refuses is tried once, whatever the retries.
  NHttp::detail::set_fixed_addresses("one-address.test", static_cast<uint16_t>(p.refused_port), {"127.0.0.3"});
  const std::string single = "connecting to 127.0.0.3 port " + std::to_string(p.refused_port) + " (";
  int before = log_count(single);
  Outcome o = exchange(p.refused_port, false, "GET", "/ok",
                       [](NHttp::IHttpParameter* param) { param->set_connect_retries(5); }, {}, "one-address.test");
  EXPECT_EQ(o.rc, -711);
  EXPECT_EQ(log_count(single) - before, 1);
  // The table of fixed addresses belongs to the process, so the entries are removed for the tests
  // that follow. The checks above are EXPECT, not ASSERT, so a failed one does not skip this
  // removal.
  NHttp::detail::set_fixed_addresses("two-addresses.test", static_cast<uint16_t>(p.http_port), {});
  NHttp::detail::set_fixed_addresses("one-address.test", static_cast<uint16_t>(p.refused_port), {});
}

// A server that answers each request without credentials 401 and closes the
// connection with it: the authenticated request goes over a new connection.
// The connect retries bound the addresses tried for each connection, so even
// the fewest allowed let the exchange end with the server's answer.  The
// linked back end offers the credentials once the server asked for them, on
// the second connection; the run-time back end first sends without them,
// then resends with the scheme the 401 named: Basic goes with the resend, and
// for Digest the stack asks once more, so it takes a third connection.
TEST_P(BackEnd, ConnectRetriesBoundEachConnectionNotTheExchange) {
  using Mode = pmhttp_test::ScriptedPeer::Mode;
  struct Case {
    Mode mode;
    const char* what;
    int runtime_connections, linked_connections;
  } cases[] = {
      {Mode::CloseOnUnauthorizedBasic, "Basic", 2, 2},
      {Mode::CloseOnUnauthorizedDigest, "Digest", 3, 2},
  };
  for (const Case& c : cases) {
    // 0 and 1 both allow one address per connection. Were that allowance spent over the whole
    // exchange, the second connection would not be made and the server's 200 would never arrive.
    for (int32_t retries : {0, 1}) {
      const std::string what = std::string(c.what) + ", retries " + std::to_string(retries);
      // A new peer for each round, so that its connection and request counts start from nothing.
      pmhttp_test::ScriptedPeer peer(c.mode);
      Outcome o = exchange(peer.port(), false, "GET", "/private", [&](NHttp::IHttpParameter* param) {
        param->set_connect_retries(retries);
        param->set_user_name(pmhttp_test::kUser);
        param->set_password(pmhttp_test::kPassword);
      });
      EXPECT_EQ(o.rc, 0) << what;
      EXPECT_EQ(o.status, 200) << what;
      EXPECT_EQ(o.body, "welcome") << what;
      const int connections = linked() ? c.linked_connections : c.runtime_connections;
      // Equal counts of connections and requests show that no connection carried two requests and
      // none was opened without use. For Digest, the run-time back end must show 3 and 3, the
      // linked one 2 and 2.
      EXPECT_EQ(peer.connections(), connections) << what;
      EXPECT_EQ(peer.requests(), connections) << what;  // one request on each
    }
  }
}

// The same through a proxy that closes the connection with its 407 to the
// tunnel request: the tunnel with the proxy credentials goes over a new
// connection to the proxy.
TEST_P(BackEnd, ConnectRetriesBoundEachConnectionToAProxy) {
  for (int32_t retries : {0, 1}) {
    pmhttp_test::ScriptedPeer proxy(pmhttp_test::ScriptedPeer::Mode::TunnelCloseOnUnauthorized);
    // An HTTPS target behind a proxy is reached through a tunnel, so the 407 answers the tunnel
    // request and not the GET. The GET itself travels encrypted inside the tunnel to the TLS peer.
    Outcome o = exchange(peers().tls_port, true, "GET", "/ok", [&](NHttp::IHttpParameter* param) {
      param->set_connect_retries(retries);
      param->set_proxy_server("127.0.0.1");
      param->set_proxy_port(proxy.port());
      param->set_proxy_user_name(pmhttp_test::kProxyUser);
      param->set_proxy_password(pmhttp_test::kProxyPassword);
    });
    EXPECT_EQ(o.rc, 0) << "retries " << retries;
    EXPECT_EQ(o.status, 200) << "retries " << retries;
    EXPECT_EQ(o.body, "hello") << "retries " << retries;
    // The first connection ends with the 407, the second carries the credentials and then the
    // tunnel. The GET is not among the two requests, as the proxy sees only the encrypted bytes.
    EXPECT_EQ(proxy.connections(), 2) << "retries " << retries;
    EXPECT_EQ(proxy.requests(), 2) << "retries " << retries;
  }
}

TEST_P(BackEnd, ServerCredentialsAnswerBasicAuthentication) {
  // Returns the configure step for exchange(). It captures by value because it runs after this
  // lambda has returned, when references to its arguments would dangle. Only the pointers are
  // copied, so the strings must live until the exchange is over.
  auto with = [](const char* user, const char* password) {
    return [=](NHttp::IHttpParameter* p) {
      p->set_user_name(user);
      p->set_password(password);
    };
  };
  Outcome good = exchange(peers().http_port, false, "GET", "/auth/x", with(pmhttp_test::kUser, pmhttp_test::kPassword));
  EXPECT_EQ(good.rc, 0);
  EXPECT_EQ(good.status, 200);
  EXPECT_EQ(good.body, "secret");
  // Wrong credentials: one more try, then the 401 is the caller's to judge.
  Outcome bad = exchange(peers().http_port, false, "GET", "/auth/x", with(pmhttp_test::kUser, "wrong"));
  EXPECT_EQ(bad.rc, 0);
  EXPECT_EQ(bad.status, 401);
  // The same credentials over TLS, to show that the answer to a 401 does not depend on the plain
  // connection.
  Outcome tls = exchange(peers().tls_port, true, "GET", "/auth/x", with(pmhttp_test::kUser, pmhttp_test::kPassword));
  EXPECT_EQ(tls.status, 200);
}

TEST_P(BackEnd, ProxiesWithAndWithoutAuthentication) {
  auto& p = peers();
  auto via = [](int port, const char* user, const char* password) {
    return [=](NHttp::IHttpParameter* param) {
      param->set_proxy_server("127.0.0.1");
      param->set_proxy_port(port);
      param->set_proxy_user_name(user);
      param->set_proxy_password(password);
    };
  };
  // Empty proxy credentials count as none: the open proxy passes the request on, and the
  // authenticating one below answers 407.
  Outcome open = exchange(p.http_port, false, "GET", "/ok", via(p.proxy_port, "", ""));
  EXPECT_EQ(open.rc, 0);
  EXPECT_EQ(open.body, "hello");
  // For a plain HTTP target the proxy's 407 is handed over like a server's status, with rc 0. It
  // becomes -720 only through the status map, where a server's 401 gives -721.
  Outcome refused = exchange(p.http_port, false, "GET", "/ok", via(p.auth_proxy_port, "", ""));
  EXPECT_EQ(refused.rc, 0);
  EXPECT_EQ(refused.status, 407);
  EXPECT_EQ(NHttpResult::from_http_status(refused.status), -720);
  Outcome answered = exchange(p.http_port, false, "GET", "/ok",
                              via(p.auth_proxy_port, pmhttp_test::kProxyUser, pmhttp_test::kProxyPassword));
  EXPECT_EQ(answered.rc, 0);
  EXPECT_EQ(answered.status, 200);
  EXPECT_EQ(answered.body, "hello");
}

TEST_P(BackEnd, ProxyModeOneTakesTheSystemProxy) {
  auto& p = peers();
  // The system's proxy setting, as the environment gives it to every program.
  ::setenv("http_proxy", ("http://127.0.0.1:" + std::to_string(p.auth_proxy_port)).c_str(), 1);
  ::unsetenv("no_proxy");
  ::unsetenv("NO_PROXY");
  // The authenticating proxy makes the route visible: a request that passes through it without
  // credentials gets 407, a direct one 200. Both exchanges run while http_proxy is still set, so
  // the second also shows that the variable is ignored unless proxy mode 1 asks for it.
  Outcome system = exchange(p.http_port, false, "GET", "/ok", [](NHttp::IHttpParameter* param) { param->set_proxy_mode(1); });
  Outcome direct = exchange(p.http_port, false, "GET", "/ok");
  ::unsetenv("http_proxy");
  EXPECT_EQ(system.status, 407);  // went through the (authenticating) proxy
  EXPECT_EQ(direct.status, 200);
  EXPECT_EQ(direct.body, "hello");
}

TEST_P(BackEnd, RedirectsFollowTheirRules) {
  auto& p = peers();
  Outcome same = exchange(p.http_port, false, "GET", "/redirect-same");
  EXPECT_EQ(same.rc, 0);
  EXPECT_EQ(same.body, "hello");
  Outcome post = exchange(p.http_port, false, "POST", "/post-redirect", {}, "body");
  EXPECT_EQ(post.status, 200);
  EXPECT_EQ(post.body, "posted");
  // Another host: followed without credentials, refused with them.
  EXPECT_EQ(exchange(p.http_port, false, "GET", "/redirect-other").body, "hello");
  // The same path as just above, now with stored credentials. The refusal to follow is no error:
  // rc is 0 and the caller receives the 302 itself, so the credentials never go to the other host.
  Outcome guarded = exchange(p.http_port, false, "GET", "/redirect-other", [](NHttp::IHttpParameter* param) {
    param->set_user_name(pmhttp_test::kUser);
    param->set_password(pmhttp_test::kPassword);
  });
  EXPECT_EQ(guarded.rc, 0);
  EXPECT_EQ(guarded.status, 302);
  // A redirect that never ends.
  EXPECT_EQ(exchange(p.http_port, false, "GET", "/loop").rc, linked() ? -719 : -700);
}

TEST_P(BackEnd, RedirectBetweenSchemes) {
  auto& p = peers();
  Param param;
  param->set_application_type(GetParam());
  NHttp::IHttpTarget* target = NHttp::create_http_target("127.0.0.1", p.http_port, param.p);
  ASSERT_NE(target, nullptr);
  void* out = nullptr;
  // The test uses the settings object only while the target lives and does not release it on its
  // own.
  ASSERT_EQ(target->query_interface(NHttp::kSettingsIdAlt, &out), 0);
  auto* settings = static_cast<NHttp::IHttpSettings*>(out);
  Outcome up = exchange_on(target, "GET", "/redirect-https");
  // The linked back end reports the step up to HTTPS as -715 and switches the target, so the
  // caller has to send again. The second exchange uses the same target with no new configuration
  // and succeeds over TLS. The run-time back end follows the redirect within the one send.
  if (linked()) {
    EXPECT_EQ(up.rc, -715);
    EXPECT_TRUE(settings->get_use_ssl());  // the target now talks HTTPS to the new place
    Outcome again = exchange_on(target, "GET", "/ok");
    EXPECT_EQ(again.rc, 0);
    EXPECT_EQ(again.body, "hello");
  } else {
    EXPECT_EQ(up.rc, 0);
    EXPECT_EQ(up.body, "hello");
  }
  target->destroy();
  // HTTPS never drops to HTTP.
  Outcome down = exchange(p.tls_port, true, "GET", "/redirect-http");
  // Neither back end follows, but they report it differently: the linked one returns -716, the
  // run-time one returns 0 with the 302 left for the caller to judge.
  EXPECT_EQ(down.rc, linked() ? -716 : 0);
  if (!linked()) {
    EXPECT_EQ(down.status, 302);
  }
}

// Records what a progress callback is told. The callback's user value is a long, so the tests pass
// the object's address through it; this needs a long as wide as a pointer, and the object must
// stay in place until the call that reports to it returns.
struct Progress {
  std::vector<unsigned long> counts;
  unsigned long total = 0;
  // Negative lets the transfer run to its end; N refuses at the Nth report.
  int stop_after = -1;
  static bool record(long user, unsigned long total, unsigned long count) {
    auto* self = reinterpret_cast<Progress*>(user);
    self->total = total;
    self->counts.push_back(count);
    // The report is stored before the decision, so the refused one is counted as well. With
    // stop_after 2 the first report gives 1 < 2 and goes on, the second gives 2 < 2 and stops.
    return self->stop_after < 0 || static_cast<int>(self->counts.size()) < self->stop_after;
  }
  unsigned long sum() const {
    unsigned long s = 0;
    for (auto c : counts) s += c;
    return s;
  }
};

TEST_P(BackEnd, UploadAndDownloadReportProgress) {
  auto& p = peers();
  Param param;
  param->set_application_type(GetParam());
  NHttp::IHttpTarget* target = NHttp::create_http_target("127.0.0.1", p.http_port, param.p);
  ASSERT_NE(target, nullptr);

  NHttp::IHttpRequest* upload = target->create_request("POST", "/post", nullptr);
  Progress up;
  long status = 0;
  // In chunks of 65536 bytes. The checks below fix the order of the reports: full chunks first,
  // sizes that add up to the body, and a closing report of 0 that marks the end.
  ASSERT_EQ(upload->send(p.large_body.data(), p.large_body.size(), &status, 65536, &Progress::record,
                         reinterpret_cast<long>(&up)), 0);
  EXPECT_EQ(status, 200);
  EXPECT_EQ(up.total, p.large_body.size());
  EXPECT_EQ(up.sum(), p.large_body.size());
  // The download list further down needs a body of more than 300000 bytes. Four chunks of 65536
  // hold only 262144, so at least five are sent, and the closing 0 makes six reports.
  ASSERT_GE(up.counts.size(), 6u);
  EXPECT_EQ(up.counts.front(), 65536u);
  EXPECT_EQ(up.counts.back(), 0u);

  // A callback that says stop on the first chunk: -750, and the earlier
  // response is not handed out as this one's.
  Progress stop;
  stop.stop_after = 1;
  // Sent on the same request, which still holds the 200 of the first upload. That earlier response
  // is what the next checks look for.
  EXPECT_EQ(upload->send(p.large_body.data(), p.large_body.size(), &status, 65536, &Progress::record,
                         reinterpret_cast<long>(&stop)), -750);
  EXPECT_EQ(upload->get_status_code(), 0);
  NHttp::IHttpBuffer* body = nullptr;
  // After the stopped send the body can still be asked for: the call succeeds and gives an empty
  // buffer, which the caller must destroy like any other.
  ASSERT_EQ(upload->get_response_body(&body), 0);
  EXPECT_EQ(body->length(), 0u);
  body->destroy();
  upload->destroy();

  NHttp::IHttpRequest* download = target->create_request("GET", "/large.bin", nullptr);
  ASSERT_EQ(download->send(&status), 0);
  Progress down;
  fd::test::TempDir dir;
  std::string file = dir.file("large.bin");
  ASSERT_EQ(download->get_response_body_file(file.c_str(), 100000, &Progress::record, reinterpret_cast<long>(&down)), 0);
  EXPECT_EQ(fd::test::read_text(file), p.large_body);
  // A download reports a total of 0, while the upload above reports the size of the body. Code
  // that works out a percentage must allow for this.
  EXPECT_EQ(down.total, 0u);
  // Three full chunks, the remainder and the closing 0. The list fits a body of 300001 to 400000
  // bytes; below 300000 the unsigned subtraction would wrap to a huge number.
  std::vector<unsigned long> expected = {100000, 100000, 100000, p.large_body.size() - 300000, 0};
  EXPECT_EQ(down.counts, expected);
  download->destroy();

  // Into the caller's buffer, chunk by chunk.
  NHttp::IHttpRequest* chunks = target->create_request("GET", "/large.bin", nullptr);
  ASSERT_EQ(chunks->send(&status), 0);
  // The callback receives only a count, and the bytes lie in the buffer given to
  // get_response_body. The user value therefore points to an object that holds both that buffer
  // and the text gathered so far.
  struct Collector {
    std::string data;
    char buffer[4096];
    static bool take(long user, unsigned long, unsigned long count) {
      auto* self = reinterpret_cast<Collector*>(user);
      // The bytes must be copied before returning, because the next chunk goes into the same
      // buffer. Only COUNT bytes are valid, as the last chunk may be shorter than 4096, and a
      // count of 0 adds nothing.
      self->data.append(self->buffer, count);
      return true;
    }
  } collector;
  ASSERT_EQ(chunks->get_response_body(collector.buffer, sizeof collector.buffer, &Collector::take,
                                      reinterpret_cast<long>(&collector)), 0);
  EXPECT_EQ(collector.data, p.large_body);
  chunks->destroy();
  target->destroy();
}

// The body file replaces what the name held only when the whole body was
// received; a name that cannot be written and a failed transfer leave what
// was there untouched, and nothing made for the transfer stays behind.
TEST_P(BackEnd, BodyFileReplacesOnlyOnSuccessAndRemovesNothingElse) {
  auto& p = peers();
  Param param;
  param->set_application_type(GetParam());
  NHttp::IHttpTarget* target = NHttp::create_http_target("127.0.0.1", p.http_port, param.p);
  ASSERT_NE(target, nullptr);
  // Fetches the large body into FILE on a fresh request and returns the first failure, be it of
  // the send or of the file. A stop_after of 2 breaks off at the second report, when a part of the
  // body has already been delivered; -1 lets it finish.
  auto download = [&](const std::string& file, int stop_after) {
    NHttp::IHttpRequest* request = target->create_request("GET", "/large.bin", nullptr);
    long status = 0;
    long rc = request->send(&status);
    Progress progress;
    progress.stop_after = stop_after;
    if (rc == 0)
      rc = request->get_response_body_file(file.c_str(), 100000, &Progress::record, reinterpret_cast<long>(&progress));
    request->destroy();
    return rc;
  };
  fd::test::TempDir dir;
  // Lists the whole folder, so a temporary file left beside the target would show up. Sorted,
  // because a directory iterator promises no order.
  auto names = [&] {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      found.push_back(entry.path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
  };

  // A running program cannot be opened for writing, even by root.  The copied
  // shell marks that it runs by making a file elsewhere; probing the program by
  // opening it for writing would make its own start fail (ETXTBSY from exec).
  const std::string busy = dir.file("busy");
  std::filesystem::copy_file("/bin/sh", busy);
  ::chmod(busy.c_str(), 0755);
  // Read before the download is tried, as the reference for the check that the refused download
  // changed nothing.
  const std::string program = fd::test::read_text(busy);
  // A second folder for the start mark, so that names() sees only what the downloads leave in the
  // first.
  fd::test::TempDir marks;
  const std::string started = marks.file("started");
  fd::test::Process running({busy, "-c", ": > '" + started + "'; sleep 30"});
  // Waits for the mark in steps of 10 ms, for at most 6000 * 10 ms = 60 seconds, and goes on as
  // soon as it appears.
  for (int i = 0; i < 6000 && !std::filesystem::exists(started); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(std::filesystem::exists(started)) << "the copied program did not start";
  EXPECT_EQ(download(busy, -1), NHttpResult::SHARING_VIOLATION);
  // Compared inside EXPECT_TRUE, so that a mismatch prints the short message and not two copies of
  // a binary program.
  EXPECT_TRUE(fd::test::read_text(busy) == program) << "the program was changed";
  running.stop();

  // A failed transfer (the callback stops it) into a kept file and into a new name.
  const std::string kept = dir.file("kept.bin");
  fd::test::write_text(kept, "the user's own");
  ::chmod(kept.c_str(), 0640);
  // Stopped at the second report, after data has arrived: the old content must survive even then,
  // so the partial body cannot have been written over it.
  EXPECT_EQ(download(kept, 2), -750);
  EXPECT_EQ(fd::test::read_text(kept), "the user's own");
  EXPECT_EQ(download(dir.file("new.bin"), 2), -750);
  // No new.bin, since a failed transfer into a new name must not create it, and no leftover
  // working file of either attempt.
  EXPECT_EQ(names(), (std::vector<std::string>{"busy", "kept.bin"}));

  // Success replaces the content and keeps the file's mode.
  ASSERT_EQ(download(kept, -1), 0);
  EXPECT_EQ(fd::test::read_text(kept), p.large_body);
  struct stat st {};
  ASSERT_EQ(::stat(kept.c_str(), &st), 0);
  // The mask removes the file type bits from st_mode and keeps the permission bits. The 0640 set
  // before the download must survive, although the content has been replaced.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(names(), (std::vector<std::string>{"busy", "kept.bin"}));
  target->destroy();
}

TEST_P(BackEnd, SendFileSendsTheFileAndRefusesAMissingOne) {
  auto& p = peers();
  Param param;
  param->set_application_type(GetParam());
  NHttp::IHttpTarget* target = NHttp::create_http_target("127.0.0.1", p.http_port, param.p);
  NHttp::IHttpRequest* request = target->create_request("POST", "/post", nullptr);
  long status = -1;
  fd::test::TempDir dir;
  // A file that cannot be found gives -55 and does not use up the request: the same object sends
  // the real file next, on both back ends.
  EXPECT_EQ(request->send_file(dir.file("missing").c_str(), &status, 0, nullptr, 0), -55);
  fd::test::write_text(dir.file("body"), std::string(25000, 'z'));
  Progress progress;
  ASSERT_EQ(request->send_file(dir.file("body").c_str(), &status, 10000, &Progress::record,
                               reinterpret_cast<long>(&progress)), 0);
  EXPECT_EQ(status, 200);
  // 25000 bytes in chunks of 10000 make two full chunks, a rest of 5000 and the closing 0.
  std::vector<unsigned long> expected = {10000, 10000, 5000, 0};
  EXPECT_EQ(progress.counts, expected);
  EXPECT_EQ(progress.total, 25000u);
  request->destroy();
  target->destroy();
}

TEST_P(BackEnd, HeadersTravelBothWays) {
  Param param;
  param->set_application_type(GetParam());
  NHttp::IHttpTarget* target = NHttp::create_http_target("127.0.0.1", peers().http_port, param.p);
  // The list ends with a null pointer. Its entries go out as one value joined by a comma and a
  // space, as the echoed text below shows.
  const char* accept[] = {"text/xml", "application/soap+xml", nullptr};
  NHttp::IHttpRequest* request = target->create_request("GET", "/echo", accept);
  NHttp::IHttpBuffer* b = nullptr;
  // Before the first send there is no response, and each back end has its own code for that: -732,
  // the code also given for an absent header, or -7. The later reads on this request succeed on
  // both.
  EXPECT_EQ(request->get_status_text(&b), linked() ? -732 : -7);  // nothing received yet
  ASSERT_EQ(request->set_request_header("X-Test", "first"), 0);
  ASSERT_EQ(request->set_request_header("x-test", "second"), 0);  // replaces
  long status = 0;
  ASSERT_EQ(request->send(&status), 0);
  ASSERT_EQ(request->get_response_body(&b), 0);
  // The echo shows four fields: a library name that this test never sets, the X-Test value, the
  // accept list and the verb. Only "second" appears, so setting a header again under another
  // letter case replaces it and does not add a second value.
  EXPECT_STREQ(b->data(), "Harrow Http Library|second|text/xml, application/soap+xml|GET");
  b->destroy();
  ASSERT_EQ(request->get_response_header("content-length", &b), 0);
  // The length of the echoed text: 19 + 6 + 30 + 3 characters in the fields and 3 bars make 61.
  // The name is asked for in lower case, as the lookup ignores case.
  EXPECT_STREQ(b->data(), "61");
  b->destroy();
  EXPECT_EQ(request->get_response_header("X-Absent", &b), -732);
  ASSERT_EQ(request->get_status_text(&b), 0);
  EXPECT_STREQ(b->data(), "OK");
  b->destroy();
  ASSERT_EQ(request->get_all_response_headers(&b), 0);
  // rfind with start position 0 can match only at the beginning, so this is a prefix test. The
  // status line is part of the raw headers.
  EXPECT_EQ(std::string(b->data()).rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
  b->destroy();
  EXPECT_FALSE(request->is_secure());
  request->destroy();
  target->destroy();
}

TEST_P(BackEnd, CredentialsNeverReachTheLog) {
  exchange(peers().http_port, false, "GET", "/auth/x", [](NHttp::IHttpParameter* p) {
    p->set_user_name(pmhttp_test::kUser);
    p->set_password(pmhttp_test::kPassword);
    // The proxy port refuses connections, so the exchange fails while both sets of credentials are
    // configured, and a failure is what puts a record into the log.
    p->set_proxy_server("127.0.0.1");
    p->set_proxy_port(peers().refused_port);
    p->set_proxy_user_name(pmhttp_test::kProxyUser);
    p->set_proxy_password(pmhttp_test::kProxyPassword);
  });
  std::string log = fd::test::read_text(fd::paths::log_dir() + "/pm_http.log");
  // Without a logged failure the two searches below would pass on a log that says nothing. They
  // cover the whole file, so a password written by an earlier test would be found too.
  EXPECT_NE(log.find("failed to"), std::string::npos);  // the refused proxy was logged
  EXPECT_EQ(log.find(pmhttp_test::kPassword), std::string::npos);
  EXPECT_EQ(log.find(pmhttp_test::kProxyPassword), std::string::npos);
}

// ---- questions to the user (linked back end) ----

struct DialogLog {
  // The handler is a plain function with no user value, so its state has to be static. SetUp
  // clears the count but not the answer; each test sets the answer before its first send.
  static inline int calls = 0;
  static inline long answer = 0;
  static long handler(uint32_t, NHttp::IHttpSettings* settings, long, long status) {
    ++calls;
    // 12032 is the answer that makes the client send again. The new credentials have to be stored
    // in the settings before returning, as the resend takes them from there. Other answers change
    // no settings here.
    if (status == 401 && answer == 12032) {
      settings->set_user_name(pmhttp_test::kUser);
      settings->set_password(pmhttp_test::kPassword);
    }
    return answer;
  }
};

class Dialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    peers();
    DialogLog::calls = 0;
    NHttp::set_error_dialog_handler(&DialogLog::handler);
  }
  // The handler is registered for the whole process; left in place, it would be asked by later
  // tests as well.
  void TearDown() override { NHttp::set_error_dialog_handler(nullptr); }
  // Makes a target that may ask the questions named by DIALOGS; 0 means it never asks. The
  // parameter object is destroyed on return, so the window and dialog settings have to carry over
  // to the target when it is created.
  static NHttp::IHttpTarget* target(int port, bool ssl, int32_t dialogs) {
    Param param;
    param->set_use_ssl(ssl);
    void* out = nullptr;
    param->query_interface(NHttp::kSettingsId, &out);
    static_cast<NHttp::IHttpSettings*>(out)->set_owner_window(7);
    static_cast<NHttp::IHttpSettings*>(out)->set_error_dialogs(dialogs);
    return NHttp::create_http_target("127.0.0.1", static_cast<uint16_t>(port), param.p);
  }
  // Gives the target's own settings, where the answers to questions are kept. The pointer is valid
  // only as long as the target.
  static NHttp::IHttpSettings* settings_of(NHttp::IHttpTarget* t) {
    void* out = nullptr;
    t->query_interface(NHttp::kSettingsId, &out);
    return static_cast<NHttp::IHttpSettings*>(out);
  }
  // Uses a new request for each call, so whatever the second call remembers, such as an accepted
  // certificate, must be stored in the target and not in the request.
  static long get(NHttp::IHttpTarget* t, const char* path, long* status) {
    NHttp::IHttpRequest* r = t->create_request("GET", path, nullptr);
    long rc = r->send(status);
    r->destroy();
    return rc;
  }
};

TEST_F(Dialogs, AcceptedCertificateErrorAppliesToThatTargetAndCheckOnly) {
  // For a certificate question, 0 accepts the certificate: the same send then goes on and returns
  // the 200.
  DialogLog::answer = 0;
  NHttp::IHttpTarget* first = target(peers().expired_port, true, NHttp::DIALOG_CERT_DATE_INVALID);
  long status = 0;
  EXPECT_EQ(get(first, "/ok", &status), 0);
  EXPECT_EQ(status, 200);
  EXPECT_EQ(DialogLog::calls, 1);
  // Accepting is stored as two changes on the target: the ignore bit for this check is set, and
  // the dialog bit is cleared. The second exchange therefore passes without a question.
  EXPECT_EQ(settings_of(first)->get_security_option(), NHttp::SECURITY_IGNORE_CERT_DATE_INVALID);
  EXPECT_EQ(settings_of(first)->get_error_dialogs(), 0);
  EXPECT_EQ(get(first, "/ok", &status), 0);
  EXPECT_EQ(DialogLog::calls, 1);  // not asked again
  // Another target, and another kind of failure, are still checked.
  NHttp::IHttpTarget* second = target(peers().expired_port, true, 0);
  EXPECT_EQ(get(second, "/ok", &status), -713);
  // The date bit set by hand on a server whose certificate has another fault: the result is still
  // -718, as the bit waives only the date check.
  NHttp::IHttpTarget* other_check = target(peers().self_signed_port, true, 0);
  settings_of(other_check)->set_security_option(NHttp::SECURITY_IGNORE_CERT_DATE_INVALID);
  EXPECT_EQ(get(other_check, "/ok", &status), -718);
  first->destroy();
  second->destroy();
  other_check->destroy();
}

TEST_F(Dialogs, CancelledQuestionIsNotAskedAgain) {
  // 1223 is the answer for a cancelled question. The send then succeeds with the 401, which the
  // caller can judge as if no question had been asked.
  DialogLog::answer = 1223;
  NHttp::IHttpTarget* t = target(peers().http_port, false, NHttp::DIALOG_AUTHENTICATION);
  long status = 0;
  EXPECT_EQ(get(t, "/auth/x", &status), 0);
  EXPECT_EQ(status, 401);
  // Cancelling clears the owner window that target() had set, and the second exchange then brings
  // back the 401 with the call count still at 1.
  EXPECT_EQ(settings_of(t)->get_owner_window(), 0u);
  EXPECT_EQ(get(t, "/auth/x", &status), 0);
  EXPECT_EQ(DialogLog::calls, 1);
  t->destroy();
}

// A server that refuses every request and a password question answered
// "retry" every time: the linked back end gives up after 256 passes, keeping
// no response.  The run-time back end asks no questions: it adds the stored
// credentials once and hands the 401 over; its pass limit is reached by a
// redirect that never ends.
struct Answerer {
  // Static, so the count lasts across tests; the test that uses it resets it first.
  static inline int calls = 0;
  static long retry(uint32_t, NHttp::IHttpSettings*, long, long) {
    ++calls;
    return 12032;
  }
};

TEST_P(BackEnd, EndlessResendsStopAtThePassLimit) {
  // Cleared here because this test belongs to BackEnd, whose SetUp does not touch the handler or
  // its count.
  Answerer::calls = 0;
  NHttp::set_error_dialog_handler(&Answerer::retry);
  const std::string record = "The loop count exceeded the upper limit(256) in send_request().";
  int records_before = log_count(record);
  pmhttp_test::ScriptedPeer refusing(pmhttp_test::ScriptedPeer::Mode::Unauthorized);
  Param param;
  param->set_application_type(GetParam());
  param->set_user_name(pmhttp_test::kUser);
  param->set_password(pmhttp_test::kPassword);
  void* out = nullptr;
  ASSERT_EQ(param->query_interface(NHttp::kSettingsId, &out), 0);
  // Dialogs are switched on for both back ends. For the run-time one this gives the later check of
  // 0 calls its meaning: it had a handler and a window and still did not ask.
  static_cast<NHttp::IHttpSettings*>(out)->set_owner_window(7);
  static_cast<NHttp::IHttpSettings*>(out)->set_error_dialogs(NHttp::DIALOG_AUTHENTICATION);
  NHttp::IHttpTarget* target = NHttp::create_http_target("127.0.0.1", static_cast<uint16_t>(refusing.port()), param.p);
  ASSERT_NE(target, nullptr);
  NHttp::IHttpRequest* request = target->create_request("GET", "/private", nullptr);
  long status = -1;
  long rc = request->send(&status);
  NHttp::IHttpBuffer* headers = nullptr;
  long headers_rc = request->get_all_response_headers(&headers);
  // The pointer stays null when no headers were kept, so it is tested before use. Results are only
  // collected here and checked after the objects and the handler are gone, so that the early
  // return for the linked back end leaves nothing behind.
  if (headers) headers->destroy();
  request->destroy();
  target->destroy();
  NHttp::set_error_dialog_handler(nullptr);
  if (linked()) {
    EXPECT_EQ(rc, NHttpResult::LOOP_LIMIT);
    EXPECT_EQ(Answerer::calls, 256);
    // At least one request for each of the 256 passes. The number is open at the top because one
    // pass can take more than one request: the linked back end offers its credentials only after
    // the server has asked.
    EXPECT_GE(refusing.requests(), 256);
    EXPECT_NE(headers_rc, 0);  // no response kept
    EXPECT_EQ(log_count(record), records_before + 1);
    return;
  }
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(status, 401);
  // One request without credentials and one with them; after the second 401 nothing more is tried.
  EXPECT_EQ(refusing.requests(), 2);
  EXPECT_EQ(Answerer::calls, 0);
  EXPECT_EQ(headers_rc, 0);

  pmhttp_test::ScriptedPeer redirecting(pmhttp_test::ScriptedPeer::Mode::RedirectSelf);
  Outcome endless = exchange(redirecting.port(), false, "GET", "/again");
  EXPECT_EQ(endless.rc, NHttpResult::LOOP_LIMIT);
  // Here the count is exact, since each pass is one request that is answered by a redirect. The
  // log check below expects a single new record in all, so the first exchange, which ended with
  // its 401, must have logged none.
  EXPECT_EQ(redirecting.requests(), 256);
  EXPECT_EQ(log_count(record), records_before + 1);
}

TEST_F(Dialogs, PasswordQuestionResends) {
  // With 12032 the handler stores the credentials and the send repeats itself: the caller makes
  // one call and gets 200, with one question asked. EndlessResendsStopAtThePassLimit covers the
  // case where the new attempt keeps failing.
  DialogLog::answer = 12032;
  NHttp::IHttpTarget* t = target(peers().http_port, false, NHttp::DIALOG_AUTHENTICATION);
  long status = 0;
  EXPECT_EQ(get(t, "/auth/x", &status), 0);
  EXPECT_EQ(status, 200);
  EXPECT_EQ(DialogLog::calls, 1);
  t->destroy();
}

}  // namespace

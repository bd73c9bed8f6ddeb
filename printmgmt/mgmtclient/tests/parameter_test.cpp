// The connection parameter: defaults, refused values, the URL/host rule, the
// scheme rewrite and the copy.
#include "NVxmiCommon.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using NVxmi::ISoapParameter;

// The interface is ended through its own release(), so the smart pointer must not call delete on
// it. With this deleter, a failed ASSERT that leaves a test early still releases the object.
struct Releaser {
  void operator()(ISoapParameter* p) const { p->release(); }
};
using Parameter = std::unique_ptr<ISoapParameter, Releaser>;

Parameter make() {
  long result = 1;
  Parameter p(NVxmi::NCommon::create_soap_parameter(&result));
  EXPECT_EQ(result, 0);
  return p;
}

// Turns a null text into "<null>", since building a std::string from a null pointer is undefined.
// The comparison then looks at the characters and not at the addresses.
std::string text(const char* t) { return t ? t : "<null>"; }

TEST(Parameter, FreshObjectAnswersTheDefaults) {
  Parameter p = make();
  ASSERT_TRUE(p);
  EXPECT_EQ(p->get_auth_user(), nullptr);
  EXPECT_EQ(p->get_auth_password(), nullptr);
  EXPECT_EQ(p->get_end_point_url(), nullptr);
  EXPECT_EQ(p->get_host(), nullptr);
  EXPECT_EQ(p->get_proxy_server(), nullptr);
  EXPECT_EQ(p->get_proxy_user(), nullptr);
  EXPECT_EQ(p->get_proxy_password(), nullptr);
  // -1 stands for a timeout that was not set. set_connect_timeout refuses -1, as the next test
  // shows, so that setter cannot bring the unset state back once a value is stored.
  EXPECT_EQ(p->get_connect_timeout(), -1);
  EXPECT_EQ(p->get_timeout(), -1);
  EXPECT_EQ(p->get_port(), 0);
  EXPECT_EQ(p->get_proxy_port(), 0);
  EXPECT_EQ(p->get_security_option(), 0);
  EXPECT_FALSE(p->get_use_ssl());
  EXPECT_FALSE(p->get_encryption());
  EXPECT_FALSE(p->get_report_unauthorized());
  EXPECT_EQ(p->get_application_type(), 2);
  // The factory accepts a null result pointer.
  Parameter q(NVxmi::NCommon::create_soap_parameter(nullptr));
  EXPECT_TRUE(q);
}

TEST(Parameter, RefusedValuesLeaveTheFieldAsItWas) {
  Parameter p = make();
  // These fields get real values first: on a fresh object, a refused call that cleared a text
  // would look the same as one that left it alone.
  ASSERT_EQ(p->set_auth_user("alice"), 0);
  ASSERT_EQ(p->set_auth_password("pw"), 0);
  ASSERT_EQ(p->set_proxy_server("proxy"), 0);
  ASSERT_EQ(p->set_proxy_user("bob"), 0);
  ASSERT_EQ(p->set_proxy_password("ppw"), 0);
  ASSERT_EQ(p->set_connect_timeout(500), 0);
  ASSERT_EQ(p->set_timeout(700), 0);
  EXPECT_EQ(p->set_auth_user(nullptr), -2);
  EXPECT_EQ(p->set_auth_password(nullptr), -2);
  EXPECT_EQ(p->set_proxy_server(nullptr), -2);
  EXPECT_EQ(p->set_proxy_user(nullptr), -2);
  EXPECT_EQ(p->set_proxy_password(nullptr), -2);
  EXPECT_EQ(p->set_connect_timeout(-1), -2);
  EXPECT_EQ(p->set_timeout(-5), -2);
  EXPECT_EQ(p->set_host(nullptr), -2);
  EXPECT_EQ(p->set_host(nullptr, 80, true), -2);
  EXPECT_EQ(text(p->get_auth_user()), "alice");
  EXPECT_EQ(text(p->get_auth_password()), "pw");
  EXPECT_EQ(text(p->get_proxy_server()), "proxy");
  EXPECT_EQ(text(p->get_proxy_user()), "bob");
  EXPECT_EQ(text(p->get_proxy_password()), "ppw");
  EXPECT_EQ(p->get_connect_timeout(), 500);
  EXPECT_EQ(p->get_timeout(), 700);
  // The refused three-argument set_host carried true for this flag. It still reads false, so a
  // null name stops the call before the flag is stored.
  EXPECT_FALSE(p->get_use_ssl());
  // 0 is a value, and an empty text reads back as null.
  EXPECT_EQ(p->set_connect_timeout(0), 0);
  EXPECT_EQ(p->get_connect_timeout(), 0);
  // As null is refused, storing an empty text is the way shown here to take a user name back.
  EXPECT_EQ(p->set_auth_user(""), 0);
  EXPECT_EQ(p->get_auth_user(), nullptr);
}

TEST(Parameter, EndPointUrlTable) {
  // For a refused URL, ssl and encryption hold the defaults of a fresh object, as the call may
  // change nothing.
  struct Row {
    const char* url;
    long result;
    bool ssl;
    bool encryption;
  };
  const Row rows[] = {
      {"http://10.0.0.1/vxm/Management/ServiceState", 0, false, false},
      {"https://dev.example:8443/vxm/Management/JobTemplate/Encryption", 0, true, true},
      {"http://h/a/Encryption/b/Encryption", 0, false, false},  // only the first occurrence counts
      {"http://h/Encryption/", 0, false, false},
      {"ftp://h/x", -2, false, false},
      {"HTTP://h/x", -2, false, false},
      {"Https://h/x", -2, false, false},
      {"http:/h/x", -2, false, false},
      {"", -2, false, false},
  };
  for (const Row& r : rows) {
    Parameter p = make();
    // A host is stored in advance so that both outcomes can be seen: an accepted URL clears it, a
    // refused one leaves it.
    ASSERT_EQ(p->set_host("old-host"), 0);
    EXPECT_EQ(p->set_end_point_url(r.url), r.result) << r.url;
    if (r.result == 0) {
      EXPECT_EQ(text(p->get_end_point_url()), r.url);
      EXPECT_EQ(p->get_host(), nullptr) << r.url;
    } else {
      EXPECT_EQ(p->get_end_point_url(), nullptr) << r.url;
      EXPECT_EQ(text(p->get_host()), "old-host") << r.url;
    }
    EXPECT_EQ(p->get_use_ssl(), r.ssl) << r.url;
    EXPECT_EQ(p->get_encryption(), r.encryption) << r.url;
  }
  Parameter p = make();
  EXPECT_EQ(p->set_end_point_url(nullptr), -2);
  // A URL far longer than any fixed field is kept whole.
  std::string long_url = "https://h/" + std::string(5000, 'p') + "/Encryption";
  // The text has 10 + 5000 + 11 = 5021 characters. The encryption flag hangs on the last 11, so a
  // shortened copy would lose the flag as well as the text.
  EXPECT_EQ(p->set_end_point_url(long_url.c_str()), 0);
  EXPECT_EQ(text(p->get_end_point_url()), long_url);
  EXPECT_TRUE(p->get_encryption());
}

TEST(Parameter, HostAndUrlNeverBothSet) {
  Parameter p = make();
  // The port takes no part in the exchange of URL and host: set before both, it still reads 8080
  // after each has replaced the other.
  ASSERT_EQ(p->set_port(8080), 0);
  ASSERT_EQ(p->set_end_point_url("https://a/x"), 0);
  ASSERT_EQ(p->set_host("printer"), 0);
  EXPECT_EQ(p->get_end_point_url(), nullptr);
  EXPECT_EQ(text(p->get_host()), "printer");
  EXPECT_TRUE(p->get_use_ssl());  // the one-argument form leaves the flag
  EXPECT_EQ(p->get_port(), 8080);

  // The http URL turns the flag off first, so the true read at the end comes from the third
  // argument of set_host and not from the https URL above.
  ASSERT_EQ(p->set_end_point_url("http://a/x"), 0);
  ASSERT_EQ(p->set_host("fe80::1", 8443, true), 0);
  EXPECT_EQ(p->get_end_point_url(), nullptr);
  EXPECT_EQ(text(p->get_host()), "fe80::1");
  EXPECT_EQ(p->get_port(), 8443);
  EXPECT_TRUE(p->get_use_ssl());
}

TEST(Parameter, SslFlagRewritesTheSchemeOfTheUrl) {
  Parameter p = make();
  ASSERT_EQ(p->set_end_point_url("https://dev/vxm/x?q=https://other"), 0);
  EXPECT_EQ(p->set_use_ssl(false), 0);
  EXPECT_EQ(text(p->get_end_point_url()), "http://dev/vxm/x?q=https://other");
  EXPECT_EQ(p->set_use_ssl(true), 0);
  EXPECT_EQ(text(p->get_end_point_url()), "https://dev/vxm/x?q=https://other");
  EXPECT_EQ(p->set_use_ssl(true), 0);
  EXPECT_EQ(text(p->get_end_point_url()), "https://dev/vxm/x?q=https://other");

  Parameter q = make();
  // Without a URL there is nothing to rewrite: the flag changes and no URL appears.
  EXPECT_EQ(q->set_use_ssl(true), 0);
  EXPECT_TRUE(q->get_use_ssl());
  EXPECT_EQ(q->get_end_point_url(), nullptr);
}

TEST(Parameter, CloneCopiesAllButTheApplicationType) {
  Parameter p = make();
  ASSERT_EQ(p->set_host("printer", 8443, true), 0);
  p->set_security_option(7);
  p->set_report_unauthorized(true);
  // 1 differs from the default of 2, and the copy below reads 2. A caller that needs another type
  // has to set it again on the copy.
  p->set_application_type(1);
  ASSERT_EQ(p->set_auth_user("alice"), 0);
  ASSERT_EQ(p->set_auth_password("pw"), 0);
  ASSERT_EQ(p->set_timeout(1000), 0);
  ASSERT_EQ(p->set_encryption(true), 0);
  ASSERT_EQ(p->set_proxy_server("proxy"), 0);
  ASSERT_EQ(p->set_proxy_port(3128), 0);
  ASSERT_EQ(p->set_proxy_user("bob"), 0);
  ASSERT_EQ(p->set_proxy_password("ppw"), 0);

  long result = 1;
  Parameter c(p->clone(&result));
  ASSERT_TRUE(c);
  EXPECT_EQ(result, 0);
  p.reset();  // the copy does not depend on the source
  EXPECT_EQ(text(c->get_host()), "printer");
  EXPECT_EQ(c->get_port(), 8443);
  EXPECT_TRUE(c->get_use_ssl());
  EXPECT_EQ(c->get_security_option(), 7);
  EXPECT_TRUE(c->get_report_unauthorized());
  EXPECT_EQ(c->get_application_type(), 2);
  EXPECT_EQ(text(c->get_auth_user()), "alice");
  EXPECT_EQ(text(c->get_auth_password()), "pw");
  // This timeout was not set on the source, and the copy has to show the same unset state instead
  // of a 0, which would be a value.
  EXPECT_EQ(c->get_connect_timeout(), -1);
  EXPECT_EQ(c->get_timeout(), 1000);
  EXPECT_TRUE(c->get_encryption());
  EXPECT_EQ(text(c->get_proxy_server()), "proxy");
  EXPECT_EQ(c->get_proxy_port(), 3128);
  EXPECT_EQ(text(c->get_proxy_user()), "bob");
  EXPECT_EQ(text(c->get_proxy_password()), "ppw");

  // A URL source: the URL and its flags come across, no host.
  Parameter u = make();
  ASSERT_EQ(u->set_end_point_url("https://dev/vxm/Management/Job/Encryption"), 0);
  // The result pointer is optional here too. Both flags read below were derived from the URL and
  // not set by hand, and the copy keeps the rule that a URL and a host are not both present.
  Parameter uc(u->clone(nullptr));
  ASSERT_TRUE(uc);
  EXPECT_EQ(text(uc->get_end_point_url()), "https://dev/vxm/Management/Job/Encryption");
  EXPECT_EQ(uc->get_host(), nullptr);
  EXPECT_TRUE(uc->get_use_ssl());
  EXPECT_TRUE(uc->get_encryption());
}

}  // namespace

// The endpoint URL of a management object: built from host, port and the
// anonymous rule, or split from an explicit URL.
#include "endpoint.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using NVxmi::detail::CEndpointParameter;
using NVxmi::detail::CEndpointUrl;

TEST(Endpoint, BuiltFromHostTable) {
  // One set of parameters and the URL it must give; a null user means that no login is set.
  struct Row {
    const char* host;
    unsigned short port;
    bool ssl;
    const char* user;
    bool allow_anonymous;
    bool encryption;
    const char* service;
    const char* url;
  };
  const Row rows[] = {
      {"192.168.0.10", 80, false, nullptr, true, false, "ServiceState",
       "http://192.168.0.10:80/vxm/Management/Anonymous/ServiceState"},
      {"fe80::1", 0, true, "admin", true, true, "JobTemplate", "https://[fe80::1]/vxm/Management/JobTemplate/Encryption"},
      {"fe80::1", 8443, true, nullptr, true, false, "ServiceState",
       "https://[fe80::1]:8443/vxm/Management/Anonymous/ServiceState"},
      {"printer.example", 0, false, "admin", true, false, "ServiceState",
       "http://printer.example/vxm/Management/ServiceState"},
      {"printer.example", 0, false, nullptr, false, false, "ChainLink",
       "http://printer.example/vxm/Management/ChainLink"},
      {"::1", 65535, false, nullptr, true, true, "ServiceState",
       "http://[::1]:65535/vxm/Management/Anonymous/ServiceState/Encryption"},
  };
  for (const Row& r : rows) {
    CEndpointParameter p;
    ASSERT_EQ(p.set_host(r.host, r.port, r.ssl), 0);
    if (r.user) {
      ASSERT_EQ(p.set_auth_user(r.user), 0);
    }
    p.set_encryption(r.encryption);
    p.set_allow_anonymous(r.allow_anonymous);
    ASSERT_EQ(p.set_service_name(r.service), 0);
    CEndpointUrl url;
    ASSERT_EQ(p.build_endpoint_url(&url), 0) << r.url;
    // For a URL made from its parts the flag is set, and the full text is then composed by
    // rebuild_full().
    EXPECT_TRUE(url.rebuild);
    url.rebuild_full();
    EXPECT_EQ(url.full, r.url);
  }
}

TEST(Endpoint, ExplicitUrlIsUsedAsSet) {
  CEndpointParameter p;
  // The port and service name are set to show that they have no effect: the result keeps port 8080
  // and the path of the explicit URL.
  ASSERT_EQ(p.set_port(9999), 0);
  ASSERT_EQ(p.set_service_name("ServiceState"), 0);
  ASSERT_EQ(p.set_end_point_url("http://user@dev.example:8080/somewhere/else"), 0);
  CEndpointUrl url;
  ASSERT_EQ(p.build_endpoint_url(&url), 0);
  // An explicit URL needs no rebuilding; full already holds it as given, and the parts are split
  // from it.
  EXPECT_FALSE(url.rebuild);
  EXPECT_EQ(url.full, "http://user@dev.example:8080/somewhere/else");
  EXPECT_EQ(url.host, "dev.example");
  EXPECT_EQ(url.port, "8080");
  EXPECT_EQ(url.user_info, "user");
}

TEST(Endpoint, NeitherHostNorUrlIsRefused) {
  CEndpointParameter p;
  ASSERT_EQ(p.set_service_name("ServiceState"), 0);
  CEndpointUrl url;
  EXPECT_EQ(p.build_endpoint_url(&url), -2);
  EXPECT_EQ(p.build_endpoint_url(nullptr), -2);
  EXPECT_EQ(p.set_service_name(nullptr), -2);
  // The refused null left the earlier name in place.
  EXPECT_EQ(p.get_service_name(), "ServiceState");
}

TEST(Endpoint, SplitTable) {
  struct Row {
    std::string text;
    const char* scheme;
    const char* user;
    const char* host;
    const char* port;
    std::string path;
  };
  // Rows keep only the pointer from long_host.c_str(), so this string must outlive them. The
  // lengths show that long hosts and paths are not cut.
  const std::string long_host(3000, 'h');
  const std::string long_path = "/" + std::string(5000, 'p');
  // The last @ ends the user part, so a@b@h gives user a@b and host h. Brackets stay on an IPv6
  // host, and colons inside them do not start a port. A scheme has one to five characters, and
  // text that does not fit the form leaves all the parts empty.
  const Row rows[] = {
      {"http://10.0.0.1/vxm/x", "http", "", "10.0.0.1", "", "/vxm/x"},
      {"https://[fe80::1]:8443/a", "https", "", "[fe80::1]", "8443", "/a"},
      {"https://[fe80::1]/a", "https", "", "[fe80::1]", "", "/a"},
      {"http://u:pw@h:81/p", "http", "u:pw", "h", "81", "/p"},
      {"http://a@b@h/p", "http", "a@b", "h", "", "/p"},
      {"http://h", "http", "", "h", "", ""},                 // no path
      {"http://h/p\nrest", "http", "", "h", "", "/p"},        // a line break ends the path
      {"abcde://h/p", "abcde", "", "h", "", "/p"},
      {"abcdef://h/p", "", "", "", "", ""},                   // scheme longer than five
      {"://h/p", "", "", "", "", ""},
      {"http:/h/p", "", "", "", "", ""},
      {"http:///p", "", "", "", "", ""},                      // no authority
      {"", "", "", "", "", ""},
      {"http://" + long_host + ":1" + long_path, "http", "", long_host.c_str(), "1", long_path},
  };
  for (const Row& r : rows) {
    CEndpointUrl url;
    // A marker that shows splitting fills only the parts and does not touch full.
    url.full = "kept";
    NVxmi::detail::split_endpoint_url(r.text, url);
    // Messages show at most 40 characters, since the last row is over 8000 long.
    EXPECT_EQ(url.scheme, r.scheme) << r.text.substr(0, 40);
    EXPECT_EQ(url.user_info, r.user) << r.text.substr(0, 40);
    EXPECT_EQ(url.host, r.host) << r.text.substr(0, 40);
    EXPECT_EQ(url.port, r.port) << r.text.substr(0, 40);
    EXPECT_EQ(url.path, r.path) << r.text.substr(0, 40);
    EXPECT_EQ(url.full, "kept");
  }
}

TEST(Endpoint, RebuildJoinsTheParts) {
  CEndpointUrl url;
  NVxmi::detail::split_endpoint_url("https://u@printer:8443/vxm/Management/ServiceState", url);
  // Brackets are given here because rebuild_full() joins the parts as they stand. Only the host
  // changes; scheme, user, port and path come back from the split.
  url.host = "[::1]";
  url.rebuild_full();
  EXPECT_EQ(url.full, "https://u@[::1]:8443/vxm/Management/ServiceState");
}

}  // namespace

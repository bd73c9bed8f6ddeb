#include <TLCore/TLUriUtil.h>

#include <gtest/gtest.h>

namespace {

TEST(UriEncode, CaseTable) {
  struct Case {
    std::string in;
    bool all;
    std::string out;
  } cases[] = {
      {"a b", false, "a%20b"},
      {"dir#frag", false, "dir#frag"},
      {"dir#frag", true, "dir%23frag"},
      {"[::1]", false, "[::1]"},
      {"[::1]", true, "%5B::1%5D"},
      {"\xE3\x81\x82", false, "%E3%81%82"},  // a Japanese character, UTF-8
      {"/path@host;x=1&y=$,+?", false, "/path@host;x=1&y=$,+?"},
      {"-_.!~*'()", false, "-_.!~*'()"},
      {"%", false, "%25"},
      {"a\"<>{}", false, "a%22%3C%3E%7B%7D"},
      {"", false, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(TLUriUtil::Encode(c.in, c.all), c.out) << c.in;
}

TEST(UriDecode, CaseTable) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"a%41b", "aAb"},
      {"%E3%81%82", "\xE3\x81\x82"},
      {"a%20b%2fc", "a b/c"},
      {"%4G", "\x04"},  // the digits are read up to the first non-digit
      {"", ""},
      {"plain", "plain"},
      // A malformed escape leaves the text as it was.
      {"a%2", "a%2"},
      {"%", "%"},
      {"abc%", "abc%"},
      // An escape of the byte 0 would cut the text: refused the same way.
      {"a%00b", "a%00b"},
      {"%GG", "%GG"},
  };
  for (const Case& c : cases) EXPECT_EQ(TLUriUtil::Decode(c.in), c.out) << c.in;
}

TEST(UriDecode, EncodeRoundTrip) {
  std::string text = "ftp://user:p w@host/dir/\xE3\x81\x82 file#1";
  EXPECT_EQ(TLUriUtil::Decode(TLUriUtil::Encode(text, false)), text);
}

struct Parts {
  std::string scheme, authority, user, password, host, port, path, query, fragment;
};

bool Split(const std::string& uri, Parts& p) {
  return TLUriUtil::CanonicalizeUri(uri, p.scheme, p.authority, p.user, p.password, p.host, p.port,
                                    p.path, p.query, p.fragment);
}

TEST(CanonicalizeUri, WellFormedUris) {
  struct Case {
    std::string uri;
    Parts expected;
  } cases[] = {
      {"ftp://host:21/dir/file?x=1#top",
       {"ftp", "host:21", "", "", "host", "21", "/dir/file", "x=1", "top"}},
      {"ftp://bob:secret@srv.office.lan:2121/in",
       {"ftp", "bob:secret@srv.office.lan:2121", "bob", "secret", "srv.office.lan", "2121", "/in",
        "", ""}},
      {"ftp://bob@host1/", {"ftp", "bob@host1", "bob", "", "host1", "", "/", "", ""}},
      {"ftp://[fe80::1]:21/", {"ftp", "[fe80::1]:21", "", "", "fe80::1", "21", "/", "", ""}},
      {"ftp://[fe80::1%25eth0]/",
       {"ftp", "[fe80::1%25eth0]", "", "", "fe80::1%25eth0", "", "/", "", ""}},
      {"ftp://[::ffff:192.168.0.1]/",
       {"ftp", "[::ffff:192.168.0.1]", "", "", "::ffff:192.168.0.1", "", "/", "", ""}},
      {"ftp://192.168.000.001/", {"ftp", "192.168.000.001", "", "", "192.168.000.001", "", "/", "", ""}},
      {"ftp://host:080/", {"ftp", "host:080", "", "", "host", "080", "/", "", ""}},
      {"urn:isbn:123", {"urn", "isbn:123", "", "", "", "", "", "", ""}},
      {"file:///tmp/x", {"file", "", "", "", "", "", "/tmp/x", "", ""}},
      {"http://h/p?q#f", {"http", "h", "", "", "h", "", "/p", "q", "f"}},
  };
  for (const Case& c : cases) {
    Parts p;
    ASSERT_TRUE(Split(c.uri, p)) << c.uri;
    const Parts& e = c.expected;
    EXPECT_EQ(p.scheme, e.scheme) << c.uri;
    EXPECT_EQ(p.authority, e.authority) << c.uri;
    EXPECT_EQ(p.user, e.user) << c.uri;
    EXPECT_EQ(p.password, e.password) << c.uri;
    EXPECT_EQ(p.host, e.host) << c.uri;
    EXPECT_EQ(p.port, e.port) << c.uri;
    EXPECT_EQ(p.path, e.path) << c.uri;
    EXPECT_EQ(p.query, e.query) << c.uri;
    EXPECT_EQ(p.fragment, e.fragment) << c.uri;
  }
}

TEST(CanonicalizeUri, RefusedUris) {
  const char* refused[] = {
      "ftp://host:8/",          // a port needs two characters
      "ftp://host:/",           // empty port after ":"
      "ftp://host:00/",         // zeros only
      "ftp://host:70000/",      // above 65535
      "ftp://host:2x/",
      "ftp://[fe80::1]x21/",    // only ":" may follow the "]"
      "ftp://bob@[fe80::1]/",   // no user information before an IPv6 literal
      "ftp://192.168.0.256/",
      "ftp://1host/",
      "ftp://a.1b.lan/",        // the second label is taken as the top label
      "ftp://host./",
      "ftp://x/a#b#c",          // two "#"
      "ftp://x/a#",             // empty fragment
      "1ftp://x/",              // scheme must begin with a letter
      ":x",
      "noscheme",
      "ftp://",                 // nothing after the slashes
      "ftp://ho st/",
      "ftp://[fe80::1::2]/",    // "::" twice
      "ftp://[1:2:3:4:5:6:7]/", // seven groups without "::"
      "ftp://[12345::1]/",      // a group of five digits
      "ftp://[fe80::1%20]/",    // a zone of a single space
      "ftp://[1:2:3:4:5:6:1.2.3.4]/",  // six groups that are no compatible or mapped form
      "ftp://h/p q",
      "ftp:%zz",
  };
  for (const char* uri : refused) {
    Parts p;
    EXPECT_FALSE(Split(uri, p)) << uri;
  }
}

TEST(CanonicalizeUri, IPv6HostForms) {
  struct Case {
    const char* host;
    bool ok;
  } cases[] = {
      {"::", true},
      {"::1", true},
      {"1:2:3:4:5:6:7:8", true},
      {"fe80::", true},
      {"fe80::1/64", true},
      {"fe80::1/0", false},
      {"fe80::1/129", false},
      {"::ffff:1.2.3.4", true},
      {"0:0:0:0:0:ffff:1.2.3.4", true},
      {"0:0:0:0:0:0:1.2.3.4", true},
      {"::1.2.3.4", true},
      {"::1.2.3.", false},
      {"1:2:3:4:5:6:7:", false},
      {":::", false},
      {"g::1", false},
  };
  for (const Case& c : cases) {
    Parts p;
    EXPECT_EQ(Split(std::string("ftp://[") + c.host + "]/", p), c.ok) << c.host;
  }
}

TEST(CreateUrl, AddsOnlyNonEmptyParts) {
  EXPECT_EQ(TLUriUtil::CreateUrl("/dir", "", "f"), "/dir#f");
  EXPECT_EQ(TLUriUtil::CreateUrl("/dir", "q", ""), "/dir?q");
  EXPECT_EQ(TLUriUtil::CreateUrl("/dir", "q", "f"), "/dir?q#f");
  EXPECT_EQ(TLUriUtil::CreateUrl("", "", ""), "");
}

}  // namespace

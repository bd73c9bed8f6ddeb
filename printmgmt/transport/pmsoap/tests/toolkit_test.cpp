// Connector settings, envelope writing and response reading, without a peer.
#include "NSoapToolKit.h"
#include "connector.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace NSoapToolKit;

// Drives endpoint splitting, the connector's properties, the serializer and the reader directly
// and compares the results with literal text and numbers. Serializer cases write into a
// connector's request buffer, which write() hands back as a string; reader cases mostly load
// documents built by envelope(). Failures are compared as the pair of error code and HTTP status
// that thrown() catches, where {0, 0} means that no CSoapError was raised. An exception of another
// type passes through thrown() and fails the test.
std::pair<long, long> thrown(const std::function<void()>& f) {
  try {
    f();
  } catch (const CSoapError& e) {
    return {e.GetErrorCode(), e.GetHttpStatus()};
  }
  return {0, 0};
}

TEST(Endpoint, SplitsWithoutFixedFields) {
  struct Case {
    // A std::string rather than a const char*, because two rows build their URL from temporaries
    // that are gone once the table is initialised.
    std::string url;
    bool ok;
    const char* host;
    uint16_t port;
    const char* path;
  } cases[] = {
      {"http://192.0.2.7/svc/mgmt", true, "192.0.2.7", 80, "/svc/mgmt"},
      {"https://192.0.2.7/svc", true, "192.0.2.7", 443, "/svc"},
      {"HTTP://192.0.2.7/svc", true, "192.0.2.7", 443, "/svc"},  // the scheme's case counts
      {"https://[fe80::1]:8443/x", true, "[fe80::1]", 8443, "/x"},
      {"http://user:pw@host:8080/x", true, "host", 8080, "/x"},
      {"http://host:81abc/x", true, "host", 81, "/x"},
      {"http://host", true, "host", 80, ""},
      {"http:///x", false, "", 0, ""},
      {"no scheme", false, "", 0, ""},
      {"toolong://host/x", false, "", 0, ""},
      {"http://" + std::string(300, 'h') + "/x", false, "", 0, ""},
      {"http://host/" + std::string(5000, 'p'), false, "", 0, ""},
      {"http://host:99999/x", false, "", 0, ""},
  };
  for (const Case& c : cases) {
    // A fresh object per row, so a field left from the previous URL can't satisfy a comparison.
    detail::Endpoint e;
    EXPECT_EQ(detail::split_endpoint(c.url, e), c.ok) << c.url.substr(0, 40);
    if (c.ok) {
      EXPECT_EQ(e.host, c.host);
      // Digits are read up to the first other character, so "81abc" gives 81, while 99999 does not
      // fit a 16-bit port and the whole URL is refused.
      EXPECT_EQ(e.port, c.port);
      EXPECT_EQ(e.path, c.path);
    }
  }
}

TEST(Connector, PropertiesRoundTripAndRefuseTheUnknown) {
  auto c = create_soap_connector();
  ASSERT_TRUE(c);
  c->PutProperty("endpointurl", "http://127.0.0.1:8080/svc");
  // Only the part after '#' is kept, giving "GetStatus"; a value without '#', such as "Plain"
  // below, is kept whole.
  c->PutProperty("SoapAction", "urn:device#GetStatus");
  c->PutProperty("AuthUser", "admin");
  c->PutProperty("Timeout", 5000L);
  // Must be non-zero and come before UseSSL, otherwise the 0 read back below would not prove the
  // reset.
  c->PutProperty("SecurityOption", 7L);
  c->PutProperty("UseSSL", 1L);  // resets the security option
  EXPECT_EQ(c->GetProperty("EndPointURL").bstrVal, "http://127.0.0.1:8080/svc");
  EXPECT_EQ(c->GetProperty("SOAPACTION").bstrVal, "GetStatus");
  EXPECT_EQ(c->GetProperty("AuthUser").bstrVal, "admin");
  // Nothing in this test puts this property, so "basic" is the connector's own value.
  EXPECT_EQ(c->GetProperty("WinHTTPAuthScheme").bstrVal, "basic");
  EXPECT_EQ(c->GetProperty("Timeout").lVal, 5000);
  EXPECT_EQ(c->GetProperty("SecurityOption").lVal, 0);
  CSoapVariant ssl = c->GetProperty("UseSSL");
  EXPECT_EQ(ssl.vt, CSoapVariant::VT_BOOL);
  // A true VT_BOOL is -1 (all bits set), not the 1 that was put in.
  EXPECT_EQ(ssl.boolVal, -1);
  // Reading an unknown name gives an empty variant, whereas putting one raises -2.
  EXPECT_EQ(c->GetProperty("Nothing").vt, CSoapVariant::VT_EMPTY);
  c->PutProperty("SoapAction", "Plain");
  EXPECT_EQ(c->GetProperty("SoapAction").bstrVal, "Plain");
  using P = std::pair<long, long>;
  EXPECT_EQ(thrown([&] { c->PutProperty("Timeout", "5"); }), P(-2, 200));  // wrong kind of value
  EXPECT_EQ(thrown([&] { c->PutProperty("Bogus", 1L); }), P(-2, 200));
  EXPECT_EQ(thrown([&] { c->PutProperty("EndPointURL", nullptr); }), P(-2, 200));
  // A URL without a path is accepted here and refused only by BeginMessage, so the next check
  // depends on this value being stored.
  EXPECT_EQ(thrown([&] { c->PutProperty("EndPointURL", "http://host"); }), P(0, 0));
  EXPECT_EQ(thrown([&] { c->BeginMessage(); }), P(-2, 200));  // no path
  EXPECT_EQ(thrown([&] { c->EndMessage(nullptr); }), P(-6, 200));
}

TEST(Connector, ReferenceCount) {
  auto c = create_soap_connector();
  // The handle from the factory holds the first reference, so this one is the second. Each AddRef
  // is paired with a Release, leaving the handles' own references to end the object.
  EXPECT_EQ(c->AddRef(), 2);
  EXPECT_EQ(c->Release(), 1);
  auto copy = c;  // a second holder owns a second reference
  EXPECT_EQ(copy->AddRef(), 3);
  EXPECT_EQ(copy->Release(), 2);
}

// ---- serializer ----

std::string write(const std::function<void(ISoapSerializer&)>& body) {
  auto c = create_soap_connector();
  auto s = create_soap_serializer();
  s->Init(c->GetRequestBuffer());
  body(*s.get());
  const char* d = c->GetRequestBuffer()->data();
  // The text is copied before the connector and its buffer go away. A null pointer becomes "",
  // since a std::string must not be built from null.
  return d ? d : "";
}

TEST(Serializer, EnvelopeDeclaresTheFourNamespaces) {
  std::string xml = write([](ISoapSerializer& s) {
    // An empty prefix gives SOAP-ENV, and "NONE" leaves out the encodingStyle attribute.
    s.StartEnvelope("", "NONE", "");
    s.StartBody("NONE");
    s.EndBody();
    s.EndEnvelope();
  });
  EXPECT_EQ(xml.rfind("<?xml version=", 0), 0u) << xml;
  EXPECT_NE(xml.find("<SOAP-ENV:Envelope xmlns:SOAPSDK1=\"http://www.w3.org/2001/XMLSchema\" "
                     "xmlns:SOAPSDK2=\"http://www.w3.org/2001/XMLSchema-instance\" "
                     "xmlns:SOAPSDK3=\"http://schemas.xmlsoap.org/soap/encoding/\" "
                     "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"),
            std::string::npos)
      << xml;
  EXPECT_EQ(xml.find("encodingStyle"), std::string::npos);
  EXPECT_NE(xml.find("<SOAP-ENV:Body/>"), std::string::npos) << xml;
}

TEST(Serializer, InventedPrefixesAndInheritedDeclarations) {
  std::string xml = write([](ISoapSerializer& s) {
    s.StartEnvelope("SOAP-ENV", "STANDARD", "");
    s.StartBody("NONE");
    // The envelope already uses SOAPSDK1 to SOAPSDK3, so the first invented prefix is SOAPSDK4.
    s.StartElement("First", "urn:a", "NONE", "");
    s.StartElement("Inner", "urn:a", "NONE", "");  // the ancestor's prefix, no declaration
    s.SoapAttribute("kind", "urn:a", "x", "");     // declared URI, empty prefix: no prefix
    s.EndElement();
    s.EndElement();
    // The empty encoding style differs from "NONE": it writes encodingStyle="". The prefix becomes
    // SOAPSDK5, as SOAPSDK4 is not reused after its element closed.
    s.StartElement("Second", "urn:a", "", "");     // sibling: a new invented prefix
    // Text that does not parse as XML is written escaped, as "not &lt;xml"; the well-formed
    // fragment after it goes in unchanged.
    s.WriteXml("not <xml");
    s.WriteXml("<m:Value xmlns:m=\"urn:m\">1</m:Value>");
    s.EndElement();
    s.EndBody();
    s.EndEnvelope();
  });
  EXPECT_NE(xml.find("SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\""), std::string::npos);
  EXPECT_NE(xml.find("<SOAPSDK4:First xmlns:SOAPSDK4=\"urn:a\"><SOAPSDK4:Inner kind=\"x\"/></SOAPSDK4:First>"),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find("<SOAPSDK5:Second xmlns:SOAPSDK5=\"urn:a\" SOAP-ENV:encodingStyle=\"\">not &lt;xml"
                     "<m:Value xmlns:m=\"urn:m\">1</m:Value></SOAPSDK5:Second>"),
            std::string::npos)
      << xml;
}

TEST(Serializer, WritingInTheWrongPlace) {
  auto c = create_soap_connector();
  auto s = create_soap_serializer();
  s->Init(c->GetRequestBuffer());
  using P = std::pair<long, long>;
  EXPECT_EQ(thrown([&] { s->StartBody(""); }), P(-930, 200));
  EXPECT_EQ(thrown([&] { s->StartEnvelope(nullptr, "", ""); }), P(-2, 200));
  // Succeeds only if the two refused calls above left the serializer ready for a first envelope.
  s->StartEnvelope("", "NONE", "");
  EXPECT_EQ(thrown([&] { s->StartEnvelope("", "NONE", ""); }), P(-930, 200));
  s->StartHeader("NONE");
  s->StartHeaderElement("Session", "urn:s", 1, "next", "NONE", "s");
  s->EndHeaderElement();
  s->EndHeader();
  EXPECT_EQ(thrown([&] { s->StartHeader("NONE"); }), P(-1, 200));  // one header only
  s->EndElement();  // closes the envelope
  EXPECT_EQ(thrown([&] { s->EndElement(); }), P(-930, 200));
  EXPECT_EQ(thrown([&] { s->WriteString("x"); }), P(-930, 200));
}

// ---- reader ----

const char kEnv11[] = "http://schemas.xmlsoap.org/soap/envelope/";

// Binds the prefix e to NS, so BODY can use e: names such as e:Fault without declaring them, and
// another NS turns the same shape into a different SOAP version.
std::string envelope(const std::string& ns, const std::string& body) {
  return "<e:Envelope xmlns:e=\"" + ns + "\"><e:Body>" + body + "</e:Body></e:Envelope>";
}

TEST(Reader, FindsEnvelopeBodyAndFaultParts) {
  auto r = create_soap_reader();
  fd::xml::Node n;
  ASSERT_EQ(r->Load(envelope(kEnv11, "<x:R xmlns:x=\"urn:x\"/>").c_str(), "a"), 0);
  // The getter returns the pointer it was given, hence the dereference; a part that is absent
  // leaves a node that tests false.
  EXPECT_TRUE(*r->GetEnvelope(&n));
  EXPECT_TRUE(*r->GetBody(&n));
  EXPECT_FALSE(*r->GetFault(&n));
  ASSERT_EQ(r->Load(envelope(kEnv11, "<e:Fault><faultcode>e:Server</faultcode><faultstring>busy</faultstring>"
                                     "<d:detail xmlns:d=\"urn:d\">42</d:detail></e:Fault>").c_str(), "a"), 0);
  EXPECT_EQ(r->GetFaultCode(&n)->text(), "e:Server");
  EXPECT_EQ(r->GetFaultString(&n)->text(), "busy");
  // The detail is found although it carries a prefix and namespace of its own.
  EXPECT_EQ(r->GetFaultDetail(&n)->text(), "42");
  // A later response without those parts keeps nothing of the earlier fault.
  ASSERT_EQ(r->Load(envelope(kEnv11, "<e:Fault><e:Code>x</e:Code><e:Reason>y</e:Reason></e:Fault>").c_str(), "a"), 0);
  EXPECT_TRUE(*r->GetFault(&n));
  // The SOAP 1.2 style names Code and Reason are not taken for faultcode and faultstring, even
  // inside a recognised Fault.
  EXPECT_FALSE(*r->GetFaultCode(&n));
  EXPECT_FALSE(*r->GetFaultString(&n));
  EXPECT_FALSE(*r->GetFaultDetail(&n));
  EXPECT_EQ(r->GetBody(nullptr), nullptr);
}

TEST(Reader, RefusesWhatIsNotASoap11Envelope) {
  auto r = create_soap_reader();
  using P = std::pair<long, long>;
  struct Case {
    const char* what;
    std::string text;
    long code;
  } cases[] = {
      {"SOAP 1.2", envelope("http://www.w3.org/2003/05/soap-envelope", ""), -1},
      {"no envelope", "<a/>", -1},
      {"not well-formed", "<a>", -10},
      {"empty", "", -10},
      {"document type", "<!DOCTYPE e [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>" + envelope(kEnv11, "&x;"), -10},
  };
  // A well-formed document that is not a SOAP 1.1 envelope gives -1; text the parser refuses gives
  // -10. The document type row is in the second group, so its external entity ends in an error
  // instead of body content.
  for (const Case& c : cases) EXPECT_EQ(thrown([&] { r->Load(c.text.c_str(), ""); }), P(c.code, 200)) << c.what;
  EXPECT_EQ(thrown([&] { r->Load(nullptr, ""); }), P(-2, 200));
  fd::xml::Node n;
  EXPECT_FALSE(*r->GetEnvelope(&n));  // a failed load leaves nothing behind
}

}  // namespace

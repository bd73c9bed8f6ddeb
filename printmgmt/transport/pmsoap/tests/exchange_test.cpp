// One SOAP call end to end against the device simulator: the posted request
// (headers, envelope, namespace bindings) and the result of each answer.
#include "NSoapToolKit.h"

#include "fd/testpeers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

using namespace NSoapToolKit;

// The system's interpreter when there is one: a version-manager shim on the
// search path costs seconds per start.
std::string python() {
  return std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : fd::test::find_program("python3");
}

// Runs the device simulator as a child process and gives its port and the file where it records
// requests. The constructor returns once the port accepts connections and throws if that takes
// more than 60 seconds, so a test does not mistake a slow start for a refused connection.
class Simulator {
 public:
  Simulator() {
    port_ = fd::test::free_port();
    process_ = fd::test::Process({python(), FD_TEST_SOURCE_DIR "/device_simulator.py",
                                  std::to_string(port_), record()},
                                 dir_.file("simulator.out"));
    if (!fd::test::wait_for_tcp(port_, std::chrono::seconds(60))) throw std::runtime_error("the simulator did not start");
  }
  int port() const { return port_; }
  std::string record() const { return dir_.file("requests.jsonl"); }
  std::string folder() const { return dir_.path(); }

 private:
  // Declared before process_ so that the folder exists when the process starts and is removed
  // after the process object is gone.
  fd::test::TempDir dir_{"soapsim"};
  int port_ = 0;
  fd::test::Process process_;
};

// Started on first use and shared by the tests that follow in the same run. The record file
// therefore collects the requests of several tests, which is why they read its last line.
Simulator& simulator() {
  static Simulator instance;
  return instance;
}

// Turns a CSoapError into its pair of error code and HTTP status; {0, 0} means that nothing was
// thrown. Other exceptions pass through and fail the test.
std::pair<long, long> thrown(const std::function<void()>& f) {
  try {
    f();
  } catch (const CSoapError& e) {
    return {e.GetErrorCode(), e.GetHttpStatus()};
  }
  return {0, 0};
}

// Writes and posts the request the management-service client would for PATH
// (a full URL, or a path on the simulator).
long call(ISoapConnector& c, const std::string& path, long* status) {
  c.PutProperty("WinHTTPAuthScheme", "basic");
  std::string url = path.front() == '/' ? "http://127.0.0.1:" + std::to_string(simulator().port()) + path : path;
  c.PutProperty("EndPointURL", url.c_str());
  c.PutProperty("Timeout", 60000L);
  c.Connect();
  c.PutProperty("SoapAction", "urn:device#GetStatus");
  c.BeginMessage();
  auto s = create_soap_serializer();
  // Ties the two objects together: the envelope lands in the buffer that the connector posts.
  s->Init(c.GetRequestBuffer());
  s->StartEnvelope("", "STANDARD", "UTF-8");
  s->StartHeader("NONE");
  // No prefix is given and "urn:session" is not yet declared, so the serializer invents SOAPSDK4.
  s->StartHeaderElement("Session", "urn:session", 1, "", "NONE", "");
  s->WriteString("s-1");
  s->EndHeaderElement();
  s->EndHeader();
  s->StartBody("NONE");
  s->StartElement("GetStatus", "urn:device", "NONE", "m");
  // The second unknown URI without a prefix: the attribute gets SOAPSDK5, although the element
  // that used SOAPSDK4 is already closed.
  s->SoapAttribute("detail", "urn:extra", "full", "");
  // No prefix again, but "urn:device" is listed under "m" by the open GetStatus, so this becomes
  // "m:Item".
  s->StartElement("Item", "urn:device", "NONE", "");
  // The ampersand checks that text is escaped on the way out; left raw, it would make the posted
  // XML malformed.
  s->WriteString("toner & drum");
  s->EndElement();
  s->EndElement();
  s->EndBody();
  // The buffer receives the envelope here, so EndMessage has to come after it.
  s->EndEnvelope();
  return c.EndMessage(status);
}

// Returns the newest record, as there is one JSON line per request. A file that is absent or empty
// gives an empty string, which makes the searches in the caller fail.
std::string last_line(const std::string& path) {
  std::ifstream in(path);
  std::string line, last;
  while (std::getline(in, line)) last = line;
  return last;
}

TEST(Exchange, PostsTheRequestWithItsHeadersAndWellBoundPrefixes) {
  auto c = create_soap_connector();
  long status = 0;
  ASSERT_EQ(call(*c.get(), "/ok", &status), 0);
  EXPECT_EQ(status, 200);
  EXPECT_EQ(c->GetRequestBuffer()->length(), 0u);  // emptied by the send
  std::string record = last_line(simulator().record());
  // The header value itself is in double quotes and the record is JSON, so the expected text
  // contains backslash-escaped quotes.
  EXPECT_NE(record.find("\"SOAPAction\": \"\\\"urn:device#GetStatus\\\"\""), std::string::npos) << record;
  EXPECT_NE(record.find("\"Content-Type\": \"text/xml; charset=\\\"UTF-8\\\"\""), std::string::npos) << record;
  EXPECT_NE(record.find("\"User-Agent\": \"Harrow Soap Library\""), std::string::npos) << record;
  EXPECT_NE(record.find("\"Pragma\": \"no-cache\""), std::string::npos) << record;
  // Every prefix of the posted envelope is bound: a namespace-aware parser
  // reads each element in its namespace.
  std::string check = simulator().folder() + "/check.py";
  // Parses the last recorded body with a second, independent XML parser and prints the namespace
  // of each element. A prefix without a binding stops the script with an error, so run gives a
  // non-zero result.
  fd::test::write_text(check,
      "import json, sys, xml.dom.minidom\n"
      "rec = json.loads(open(sys.argv[1]).read().splitlines()[-1])\n"
      "doc = xml.dom.minidom.parseString(rec['body'].encode())\n"
      "for e in doc.getElementsByTagName('*'):\n"
      "    print(e.tagName, e.namespaceURI)\n"
      "print('attr', doc.getElementsByTagName('m:GetStatus')[0].getAttributeNode('SOAPSDK5:detail').namespaceURI)\n");
  std::string out;
  ASSERT_EQ(fd::test::run({python(), check, simulator().record()}, &out), 0) << out;
  // Pins both ways of choosing a prefix: SOAPSDK4 is the first invented after the envelope's
  // three, and Item shares the "m" of its parent.
  EXPECT_EQ(out,
            "SOAP-ENV:Envelope http://schemas.xmlsoap.org/soap/envelope/\n"
            "SOAP-ENV:Header http://schemas.xmlsoap.org/soap/envelope/\n"
            "SOAPSDK4:Session urn:session\n"
            "SOAP-ENV:Body http://schemas.xmlsoap.org/soap/envelope/\n"
            "m:GetStatus urn:device\n"
            "m:Item urn:device\n"
            "attr urn:extra\n");
  auto r = create_soap_reader();
  ASSERT_EQ(r->Load(c->GetResponseBuffer(), "GetStatus"), 0);
  fd::xml::Node body;
  // GetBody fills the node and returns the same pointer, so the call can be chained.
  EXPECT_EQ(r->GetBody(&body)->text(), "idle");
}

TEST(Exchange, EachAnswerGivesItsResult) {
  auto c = create_soap_connector();
  long status = 0;
  using P = std::pair<long, long>;
  // A fault is returned, not thrown, and its response stays readable: the reader below loads it
  // without error and finds its parts.
  EXPECT_EQ(call(*c.get(), "/fault", &status), -901);
  EXPECT_EQ(status, 500);
  auto r = create_soap_reader();
  ASSERT_EQ(r->Load(c->GetResponseBuffer(), ""), 0);
  fd::xml::Node n;
  EXPECT_EQ(r->GetFaultString(&n)->text(), "device busy");
  EXPECT_EQ(r->GetFaultDetail(&n)->text(), "42");
  EXPECT_EQ(call(*c.get(), "/soap12", &status), 0);
  // The exchange itself succeeds. Load fails with -1 because the text parses but has no envelope
  // and body in the SOAP 1.1 namespace.
  EXPECT_EQ(thrown([&] { r->Load(c->GetResponseBuffer(), ""); }), P(-1, 200));
  EXPECT_EQ(call(*c.get(), "/notxml", &status), 0);
  // Here the text is not XML at all, so the parser refuses it and the code is -10 instead of -1.
  EXPECT_EQ(thrown([&] { r->Load(c->GetResponseBuffer(), ""); }), P(-10, 200));
  // An empty answer leaves no earlier response behind.
  EXPECT_EQ(call(*c.get(), "/empty", &status), 0);
  EXPECT_EQ(c->GetResponseBuffer(), nullptr);
  // The null pointer goes straight to Load, which rejects it with -2 before parsing.
  EXPECT_EQ(thrown([&] { r->Load(c->GetResponseBuffer(), ""); }), P(-2, 200));
  EXPECT_EQ(call(*c.get(), "/missing", &status), -722);
  // Nobody listening: the transport's code and no status.
  c->PutProperty("EndPointURL", ("http://127.0.0.1:" + std::to_string(fd::test::free_port()) + "/x").c_str());
  c->PutProperty("SoapAction", "a");
  // Filled by hand because call() is not used here: the endpoint has changed and EndMessage is run
  // on its own to see its error.
  c->GetRequestBuffer()->assign("<x/>");
  EXPECT_EQ(thrown([&] { c->EndMessage(&status); }), P(-711, 0));
}

// nginx in front of the simulator, speaking HTTPS with a certificate the
// client trusts through the machine settings folder.
TEST(Exchange, ThroughATlsTerminatingFront) {
  fd::test::TempDir dir("soaptls");
  const std::string d = dir.path();
  ::setenv("FLEETDESK_ETC", (d + "/etc").c_str(), 1);
  fd::test::TestCertificates certs(d + "/certs", "soap test authority");
  certs.issue("front", "127.0.0.1", "IP:127.0.0.1");
  std::filesystem::create_directories(d + "/etc");
  // Puts the test authority in the settings folder, so the front's certificate can be verified.
  fd::test::write_text(d + "/etc/trusted-ca.pem", fd::test::read_text(certs.ca_file()));
  int port = fd::test::free_port();
  // TLS ends at nginx, which passes the request on as plain HTTP; the simulator answers as in the
  // other tests.
  fd::test::Nginx nginx(d + "/nginx",
                        "  server {\n" + fd::test::Nginx::tls_listen(port, certs.cert("front"), certs.key("front")) +
                            "    location / { proxy_pass http://127.0.0.1:" + std::to_string(simulator().port()) +
                            "; }\n  }\n",
                        {port});
  auto c = create_soap_connector();
  c->PutProperty("UseSSL", 1L);
  long status = 0;
  ASSERT_EQ(call(*c.get(), "https://127.0.0.1:" + std::to_string(port) + "/ok", &status), 0);
  EXPECT_EQ(status, 200);
  auto r = create_soap_reader();
  ASSERT_EQ(r->Load(c->GetResponseBuffer(), ""), 0);
  fd::xml::Node body;
  EXPECT_EQ(r->GetBody(&body)->text(), "idle");
  // The same front with the check of an unknown authority: -718 and no status.
  c->PutProperty("UseSSL", 1L);
  ::setenv("FLEETDESK_ETC", (d + "/empty").c_str(), 1);
  using P = std::pair<long, long>;
  // The settings folder now named is not created by this test, so the authority is unknown. The
  // handshake fails before any HTTP answer, hence a thrown -718 with status 0.
  EXPECT_EQ(thrown([&] { call(*c.get(), "https://127.0.0.1:" + std::to_string(port) + "/ok", &status); }), P(-718, 0));
}

}  // namespace

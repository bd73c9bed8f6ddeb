// One SOAP call through the toolkit (write the envelope, post it, read a
// 100 KB response) against the same work done with bare libcurl and libxml2,
// in one run, against nginx on loopback.
#include "NSoapToolKit.h"

#include "fd/testsupport.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

// Used both in the served answer and for the XPath prefix. The two must agree, since XPath matches
// the namespace URI and not the prefix text.
const char kEnv[] = "http://schemas.xmlsoap.org/soap/envelope/";

// Adds items until they alone reach 102400 bytes; the envelope comes on top. Item 3, for example,
// is named counter-3 and has the value 21.
std::string response_text() {
  std::string items;
  for (int i = 0; items.size() < 100 * 1024; ++i)
    items += "<m:Item><m:Name>counter-" + std::to_string(i) + "</m:Name><m:Value>" + std::to_string(i * 7) +
             "</m:Value></m:Item>";
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><env:Envelope xmlns:env=\"") + kEnv +
         "\"><env:Body><m:GetCountersResponse xmlns:m=\"urn:device\">" + items +
         "</m:GetCountersResponse></env:Body></env:Envelope>";
}

// Members are destroyed in reverse order, so process goes before the folder that holds nginx's
// configuration, logs and answer. Keep dir declared first.
struct Server {
  fd::test::TempDir dir{"soapbench"};
  fd::test::Process process;
  int port = fd::test::free_port();
  std::string response = response_text();
  Server() {
    const std::string d = dir.path();
    fd::test::write_text(d + "/resp.xml", response);
    // A POST to the static answer is served as if it were a GET.
    fd::test::write_text(d + "/nginx.conf",
        "daemon off;\nmaster_process off;\npid " + d + "/nginx.pid;\nerror_log " + d + "/error.log;\n"
        "events { worker_connections 64; }\nhttp {\n  access_log off;\n"
        "  client_body_temp_path " + d + "/body;\n  proxy_temp_path " + d + "/proxy;\n"
        "  fastcgi_temp_path " + d + "/fastcgi;\n  uwsgi_temp_path " + d + "/uwsgi;\n  scgi_temp_path " + d + "/scgi;\n"
        "  server {\n    listen 127.0.0.1:" + std::to_string(port) + ";\n    root " + d + ";\n"
        "    location = /resp.xml { error_page 405 =200 $uri; }\n  }\n}\n");
    // With "daemon off" and "master_process off" nginx stays in the very process started here, so
    // the Process object holds the server itself. Both files have to be written before this point.
    process = fd::test::Process({fd::test::find_program("nginx"), "-p", d, "-e", d + "/error.log", "-c",
                                 d + "/nginx.conf"}, d + "/nginx.out");
    // Returning earlier could let the first post meet a closed port. A throw leaves the static in
    // server() unbuilt, so the next call tries again.
    if (!fd::test::wait_for_tcp(port)) throw std::runtime_error("nginx did not start");
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port) + "/resp.xml"; }
};

// Both benchmarks call this ahead of their timed loops, so nginx starts once and its start is not
// measured.
Server& server() {
  static Server instance;
  return instance;
}

// Calls nest like the XML they write, each Start closed by its End in reverse order. Both
// benchmarks use this function, which keeps their request bodies the same.
void write_request(NSoapToolKit::ISoapSerializer& s) {
  s.StartEnvelope("", "STANDARD", "UTF-8");
  s.StartBody("NONE");
  s.StartElement("GetCounters", "urn:device", "NONE", "m");
  for (int i = 0; i < 8; ++i) {
    s.StartElement("Name", "urn:device", "NONE", "");
    s.WriteString(("counter-" + std::to_string(i)).c_str());
    s.EndElement();
  }
  s.EndElement();
  s.EndBody();
  s.EndEnvelope();
}

void BM_Toolkit(benchmark::State& state) {
  const std::string url = server().url();
  for (auto _ : state) {
    // Connector, serializer and reader are made anew in each iteration, so their creation and
    // destruction count. The connector is declared first and so outlives the other two, which work
    // on its buffers.
    auto c = NSoapToolKit::create_soap_connector();
    c->PutProperty("EndPointURL", url.c_str());
    c->PutProperty("SoapAction", "urn:device#GetCounters");
    c->BeginMessage();
    auto s = NSoapToolKit::create_soap_serializer();
    // The serializer writes straight into the connector's request buffer, so the envelope must be
    // complete before EndMessage().
    s->Init(c->GetRequestBuffer());
    write_request(*s.get());
    long status = 0;
    if (c->EndMessage(&status) != 0) state.SkipWithError("post failed");
    auto r = NSoapToolKit::create_soap_reader();
    r->Load(c->GetResponseBuffer(), "GetCounters");
    fd::xml::Node body;
    benchmark::DoNotOptimize(r->GetBody(&body));
  }
}

// libcurl calls this repeatedly with pieces of the answer, so it appends. Returning anything but
// the number of bytes received would make libcurl abort the transfer.
size_t collect(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

// The same bytes posted and the same answer parsed and searched, with the
// libraries used directly; a new connection per call, as the toolkit makes.
void BM_BareLibraries(benchmark::State& state) {
  const std::string url = server().url();
  std::string request;
  {
    // The toolkit writes the request once, ahead of the timed loop, and the bytes are copied out
    // before the connector goes. The loop therefore times posting, parsing and searching, but not
    // writing the envelope.
    auto c = NSoapToolKit::create_soap_connector();
    auto s = NSoapToolKit::create_soap_serializer();
    s->Init(c->GetRequestBuffer());
    write_request(*s.get());
    request = c->GetRequestBuffer()->data();
  }
  for (auto _ : state) {
    CURL* h = curl_easy_init();
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, "SOAPAction: \"urn:device#GetCounters\"");
    headers = curl_slist_append(headers, "Content-Type: text/xml; charset=\"UTF-8\"");
    // A header name without a value removes the header: libcurl then never sends "Expect:
    // 100-continue" and never pauses for the server's go-ahead.
    headers = curl_slist_append(headers, "Expect:");
    std::string answer;
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
    // libcurl keeps only the pointer, so request must stay unchanged until the transfer is over.
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.data());
    // The option is read as a long through variable arguments, hence the cast.
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.size()));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &answer);
    if (curl_easy_perform(h) != CURLE_OK) state.SkipWithError("post failed");
    // The list is not copied by libcurl, so it may be freed only after the transfer.
    curl_slist_free_all(headers);
    curl_easy_cleanup(h);
    // The length is passed, so no terminator is needed; XML_PARSE_NONET bars network access while
    // parsing.
    xmlDocPtr doc = xmlReadMemory(answer.data(), static_cast<int>(answer.size()), nullptr, nullptr, XML_PARSE_NONET);
    xmlXPathContextPtr ctx = xmlXPathNewContext(doc);
    xmlXPathRegisterNs(ctx, BAD_CAST "env", BAD_CAST kEnv);
    // Each query searches the whole tree. The answer has no Fault, so the last one yields an empty
    // set. Freeing a result leaves the document's nodes alone.
    for (const char* q : {"//env:Envelope", "//env:Body", "//env:Fault"}) xmlXPathFreeObject(xmlXPathEvalExpression(BAD_CAST q, ctx));
    // The context points into the document, so it is freed first.
    xmlXPathFreeContext(ctx);
    xmlFreeDoc(doc);
  }
}

// Benchmarks run in the order registered, so in a full run this one starts nginx.
BENCHMARK(BM_BareLibraries)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_Toolkit)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  // Lives until main returns, so the folder both XDG variables name is there for the whole run.
  fd::test::TempDir data{"soapbench-data"};
  ::setenv("XDG_DATA_HOME", data.path().c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", data.path().c_str(), 1);
  // Done here once; otherwise the first curl_easy_init() would do it inside a timed loop.
  curl_global_init(CURL_GLOBAL_DEFAULT);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

// Keys through the client against the device simulator, each against bare
// libraries in the same run:
// - adding a 1 MB PKCS#12 file (AddKey from the file, end to end) against
//   `openssl base64` of the same file plus libcurl posting the same request
//   bytes;
// - listing 1000 keys with every field (GetKey, the answer parsed into
//   records) against libcurl posting the same request and libxml2 reading
//   every field of the same answer.
#include "bare_post.h"

#include "NVxmiCommon.h"

#include "fd/devicesim.h"

#include <benchmark/benchmark.h>
#include <fd/testsupport.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kKeys = 1000;

fd::test::DeviceSimulator& device() {
  static fd::test::DeviceSimulator instance;
  return instance;
}

// A PKCS#12 of about 1 MB: one key pair with its certificate and copies of
// it as further certificates.
const std::string& big_pkcs12() {
  static fd::test::TempDir dir("keybench");
  static std::string path = [] {
    const std::string key = dir.file("key.pem"), cert = dir.file("cert.pem"), chain = dir.file("chain.pem");
    const std::string out = dir.file("big.p12");
    fd::test::run({fd::test::find_program("openssl"), "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert, "-days",
                   "2", "-subj", "/CN=bench"});
    const std::string one = fd::test::read_text(cert);
    std::string many;
    while (many.size() < 1400 * 1024) many += one;
    fd::test::write_text(chain, many);
    fd::test::run({fd::test::find_program("openssl"), "pkcs12", "-export", "-in", cert, "-inkey", key, "-certfile", chain, "-passout",
                   "pass:bench", "-out", out});
    return out;
  }();
  return path;
}

void seed_keys() {
  std::string json = R"({"KeyManagement": {"keys": [)";
  for (int i = 0; i < kKeys; ++i) {
    char id[16];
    std::snprintf(id, sizeof id, "k%05d", i);
    json += std::string(i ? "," : "") + R"({"id": ")" + id + R"(", "subject": "CN = host)" + std::to_string(i) +
            R"(, O = bench", "issuer": "CN = bench CA", "issuer_id": "ca1", "serial": "0A1B2C)" + std::to_string(i) +
            R"(", "not_before": "Jan  1 00:00:00 2026 GMT", "not_after": "Dec 31 23:59:59 2027 GMT", "status": "valid",)"
            R"( "length": "2048", "usage": ["ssl-server", "s/mime"], "assigned": ["ssl-server"], "imported": true,)"
            R"( "format": "X.509", "material": "MIIDazCCAlOgAwIBAgIUQ0VSVElGSUNBVEUgREFUQSBGT1IgQkVOQ0g="})";
  }
  device().seed(json + "]}}");
}

NVxmi::ISoapParameter* parameter() {
  NVxmi::ISoapParameter* p = NVxmi::NCommon::create_soap_parameter(nullptr);
  p->set_host("127.0.0.1", static_cast<unsigned short>(device().port()), false);
  p->set_timeout(120000);
  return p;
}

// AddKey of the big file through the client; true when the device added it.
bool add_with_client() {
  NVxmi::ISoapParameter* p = parameter();
  NVxmi::IKeyManagement* m = NVxmi::NCommon::create_key_management(p, nullptr);
  IPmcPtrList<NVxmi::IAddKeyRequest>* requests = m->create_add_key_request_list(nullptr);
  NVxmi::IAddKeyRequest* request = m->create_add_key_request(nullptr);
  request->set_key_file(big_pkcs12().c_str());
  request->set_format_type(NVxmi::NKey::kPkcs12);
  request->set_password("bench");
  requests->add_tail(request);
  IPmcPtrList<NVxmi::IAddedKey>* added = nullptr;
  NVxmi::IFault* fault = nullptr;
  bool ok = m->add_key(requests, &added, &fault, nullptr) == 0 && added->get_count() == 1;
  if (added) added->release();
  requests->release();
  m->release();
  p->release();
  return ok;
}

unsigned long get_with_client() {
  NVxmi::ISoapParameter* p = parameter();
  NVxmi::IKeyManagement* m = NVxmi::NCommon::create_key_management(p, nullptr);
  IPmcPtrList<NVxmi::IKeyInfo>* keys = nullptr;
  NVxmi::IFault* fault = nullptr;
  unsigned long n = 0;
  if (m->get_key(-1, nullptr, nullptr, nullptr, 0x7FF, &keys, &fault, nullptr) == 0) {
    n = keys->get_count();
    keys->release();
  }
  m->release();
  p->release();
  return n;
}

// SENT posted again with libcurl; the answer.
std::string post(const fd::test::DeviceRequest& sent, benchmark::State& state) {
  std::string answer;
  if (!bench_mgmt::post_like_client(device().url(sent.path), sent.header("SOAPAction"), sent.body, answer))
    state.SkipWithError("post failed");
  return answer;
}

void BM_ClientAddsBigPkcs12(benchmark::State& state) {
  big_pkcs12();
  for (auto _ : state) {
    if (!add_with_client()) state.SkipWithError("the key was not added");
    // The device keeps what it was given: emptied outside the timing.
    state.PauseTiming();
    device().reset();
    state.ResumeTiming();
  }
}

void BM_OpensslBase64AndCurlPost(benchmark::State& state) {
  device().clear_requests();
  add_with_client();
  const fd::test::DeviceRequest sent = device().requests().back();
  device().reset();
  for (auto _ : state) {
    std::string encoded;
    if (fd::test::run({fd::test::find_program("openssl"), "base64", "-A", "-in", big_pkcs12()}, &encoded) != 0)
      state.SkipWithError("openssl failed");
    benchmark::DoNotOptimize(encoded);
    std::string answer = post(sent, state);
    if (answer.find("Identifier>") == std::string::npos) state.SkipWithError("the key was not added");
    state.PauseTiming();
    device().reset();
    state.ResumeTiming();
  }
  device().reset();
}

void BM_ClientReadsKeys(benchmark::State& state) {
  seed_keys();
  for (auto _ : state)
    if (get_with_client() != kKeys) state.SkipWithError("not every key was read");
  device().clear_requests();
}

void BM_CurlAndLibxml2ReadKeys(benchmark::State& state) {
  seed_keys();
  device().clear_requests();
  get_with_client();
  const fd::test::DeviceRequest sent = device().requests().back();
  device().clear_requests();
  const std::string ns = device().service_namespace("/2003/12/vxm/management/key");
  for (auto _ : state) {
    std::string answer = post(sent, state);
    xmlDocPtr doc = xmlReadMemory(answer.data(), static_cast<int>(answer.size()), nullptr, nullptr, XML_PARSE_NONET);
    xmlXPathContextPtr ctx = xmlXPathNewContext(doc);
    xmlXPathRegisterNs(ctx, BAD_CAST "vxm", BAD_CAST ns.c_str());
    xmlXPathObjectPtr found = xmlXPathEvalExpression(BAD_CAST "//vxm:GetKeyResponse/vxm:Key", ctx);
    int n = found && found->nodesetval ? found->nodesetval->nodeNr : 0;
    // Every field of a key read as text, its attributes too.
    for (int i = 0; i < n; ++i) {
      for (xmlNodePtr f = found->nodesetval->nodeTab[i]->children; f; f = f->next) {
        if (f->type != XML_ELEMENT_NODE) continue;
        xmlChar* text = xmlNodeGetContent(f);
        benchmark::DoNotOptimize(text);
        xmlFree(text);
        for (xmlAttrPtr a = f->properties; a; a = a->next) {
          xmlChar* value = xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(a));
          benchmark::DoNotOptimize(value);
          xmlFree(value);
        }
      }
    }
    if (n != kKeys) state.SkipWithError("keys missing");
    xmlXPathFreeObject(found);
    xmlXPathFreeContext(ctx);
    xmlFreeDoc(doc);
  }
  device().clear_requests();
}

BENCHMARK(BM_OpensslBase64AndCurlPost)->Unit(benchmark::kMillisecond)->MinTime(5.0);
BENCHMARK(BM_ClientAddsBigPkcs12)->Unit(benchmark::kMillisecond)->MinTime(5.0);
BENCHMARK(BM_CurlAndLibxml2ReadKeys)->Unit(benchmark::kMillisecond)->MinTime(5.0);
BENCHMARK(BM_ClientReadsKeys)->Unit(benchmark::kMillisecond)->MinTime(5.0);

}  // namespace

int main(int argc, char** argv) {
  // Logs and settings go to a folder of the run, never the user's.
  fd::test::TempDir data{"keybench-data"};
  ::setenv("XDG_DATA_HOME", data.path().c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", data.path().c_str(), 1);
  curl_global_init(CURL_GLOBAL_DEFAULT);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  curl_global_cleanup();
  return 0;
}

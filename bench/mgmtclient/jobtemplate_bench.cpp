// Listing a device's job templates through the paging client (1000
// templates of 20 KB from the device simulator, windows of 30, documents
// Base64-decoded) against bare libcurl posting the same window requests,
// libxml2 reading the answers and OpenSSL decoding the documents, in one
// run; and the client's Base64 codec against OpenSSL's on 1 MB.
#include "bare_post.h"

#include "NVxmiCommon.h"
#include "base64.h"
#include "string_buffer.h"

#include "fd/devicesim.h"

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>
#include <openssl/evp.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kTemplates = 1000;
// 20,480 bytes become 27,308 Base64 characters, so a full window of 30 carries about 0.8 MB of
// document text.
constexpr int kDocumentSize = 20 * 1024;
constexpr unsigned long kWindow = 30;

// Seeds the simulator once, on the first call. Only an id and a size are given for each template;
// no document content is part of the seed.
fd::test::DeviceSimulator& device() {
  static fd::test::DeviceSimulator instance;
  static bool ready = [] {
    std::string json = R"({"JobTemplate": {"templates": [)";
    for (int i = 0; i < kTemplates; ++i) {
      char id[16];
      std::snprintf(id, sizeof id, "jt%04d", i);
      json += std::string(i ? "," : "") + R"({"id": ")" + id + R"(", "document_size": )" +
              std::to_string(kDocumentSize) + "}";
    }
    instance.seed(json + "]}}");
    return true;
  }();
  (void)ready;
  return instance;
}

// The caller owns the result and releases it after the management object made from it.
NVxmi::ISoapParameter* parameter() {
  NVxmi::ISoapParameter* p = NVxmi::NCommon::create_soap_parameter(nullptr);
  p->set_host("127.0.0.1", static_cast<unsigned short>(device().port()), false);
  p->set_timeout(120000);
  return p;
}

// Lists every template with the paging client; the number read.
unsigned long list_with_client() {
  NVxmi::ISoapParameter* p = parameter();
  NVxmi::IJobTemplateManagement* m = NVxmi::NCommon::create_jobtemplate_management_split(p, nullptr, kWindow);
  NVxmi::IFault* fault = nullptr;
  IPmcPtrList<NVxmi::IJobTemplateInfo>* read = nullptr;
  // A failed call leaves this at 0, which the benchmark reports as an error because it differs
  // from kTemplates.
  unsigned long n = 0;
  if (m->get_jobtemplate(nullptr, nullptr, nullptr, 0, nullptr, 0, &read, &fault, nullptr, nullptr, nullptr) == 0) {
    n = read->get_count();
    read->release();
  }
  m->release();
  p->release();
  return n;
}

void BM_ClientListsTemplates(benchmark::State& state) {
  // Starts and seeds the simulator before the timed loop.
  device();
  for (auto _ : state) {
    if (list_with_client() != kTemplates) state.SkipWithError("not every template was read");
  }
  device().clear_requests();
}

// One untimed client listing supplies the requests, which are copied and then replayed through
// libcurl. The simulator's record is cleared before the listing so that requests of earlier
// benchmarks are not replayed too.
void BM_BareLibraries(benchmark::State& state) {
  device().clear_requests();
  list_with_client();
  const std::vector<fd::test::DeviceRequest> windows = device().requests();
  device().clear_requests();
  const std::string ns = device().service_namespace("/2003/12/vxm/management/jobTemplate");
  for (auto _ : state) {
    long documents = 0;
    for (const fd::test::DeviceRequest& sent : windows) {
      std::string answer;
      if (!bench_mgmt::post_like_client(device().url(sent.path), sent.header("SOAPAction"), sent.body, answer))
        state.SkipWithError("post failed");
      // XML_PARSE_HUGE lifts the parser's built-in size limits, and XML_PARSE_NONET forbids
      // network access while parsing.
      xmlDocPtr doc = xmlReadMemory(answer.data(), static_cast<int>(answer.size()), nullptr, nullptr,
                                    XML_PARSE_NONET | XML_PARSE_HUGE);
      xmlXPathContextPtr ctx = xmlXPathNewContext(doc);
      xmlXPathRegisterNs(ctx, BAD_CAST "vxm", BAD_CAST ns.c_str());
      // The element name occurs at two levels. The inner one holds the Base64 document, so the
      // expression yields one node for each template in the window.
      xmlXPathObjectPtr found =
          xmlXPathEvalExpression(BAD_CAST "//vxm:GetJobTemplateResponse/vxm:JobTemplate/vxm:JobTemplate", ctx);
      int n = found && found->nodesetval ? found->nodesetval->nodeNr : 0;
      for (int i = 0; i < n; ++i) {
        xmlChar* text = xmlNodeGetContent(found->nodesetval->nodeTab[i]);
        int length = xmlStrlen(text);
        // EVP_DecodeBlock writes three bytes for every four characters and counts padding as data.
        // For 27,308 characters that is 20,481 bytes, one more than the document, and the buffer
        // has 20,484.
        std::vector<unsigned char> bytes(length / 4 * 3 + 3);
        if (EVP_DecodeBlock(bytes.data(), text, length) < 0) state.SkipWithError("not Base64");
        xmlFree(text);
      }
      // Templates shared by neighbouring windows count twice. 35 windows of up to 30 with an
      // overlap of one hold 1,034 documents, and 1,034 - 35 + 1 = 1,000 satisfies the check below.
      documents += n;
      xmlXPathFreeObject(found);
      xmlXPathFreeContext(ctx);
      xmlFreeDoc(doc);
    }
    // The windows overlap by one template each.
    if (documents - static_cast<long>(windows.size()) + 1 < kTemplates) state.SkipWithError("templates missing");
  }
  device().clear_requests();
}

// The generator has a fixed seed, so the bytes are the same in every run and for both codecs.
const std::string& megabyte() {
  static const std::string bytes = [] {
    std::string b(1024 * 1024, '\0');
    std::mt19937 random(3);
    for (char& c : b) c = static_cast<char>(random());
    return b;
  }();
  return bytes;
}

void BM_EncodeClient(benchmark::State& state) {
  IPmcStringBuffer<char>* sink = NVxmi::detail::create_string_buffer();
  for (auto _ : state) NVxmi::detail::encode_base64(sink, megabyte().data(), megabyte().size());
  sink->release();
}

void BM_EncodeOpenSsl(benchmark::State& state) {
  // Room for a rounded-up last group and the terminating null that EVP_EncodeBlock adds. 1,048,576
  // / 3 * 4 is 1,398,100 in integer arithmetic; the full text needs 1,398,104 characters plus the
  // null, exactly the 1,398,105 reserved.
  std::vector<unsigned char> out(megabyte().size() / 3 * 4 + 5);
  for (auto _ : state) {
    EVP_EncodeBlock(out.data(), reinterpret_cast<const unsigned char*>(megabyte().data()),
                    static_cast<int>(megabyte().size()));
    benchmark::DoNotOptimize(out.data());
  }
}

// Encodes the megabyte once with the client's codec, and both decoders read this same text. The
// string copies the characters out before the sink is released.
const std::string& encoded() {
  static const std::string text = [] {
    IPmcStringBuffer<char>* sink = NVxmi::detail::create_string_buffer();
    NVxmi::detail::encode_base64(sink, megabyte().data(), megabyte().size());
    std::string t(sink->c_str(), sink->length());
    sink->release();
    return t;
  }();
  return text;
}

void BM_DecodeClient(benchmark::State& state) {
  IPmcStringBuffer<char>* sink = NVxmi::detail::create_string_buffer();
  for (auto _ : state) NVxmi::detail::decode_base64(sink, encoded().data(), encoded().size());
  sink->release();
}

void BM_DecodeOpenSsl(benchmark::State& state) {
  // 1,398,104 characters decode to 1,048,578 bytes including two of padding, which fits with three
  // bytes to spare.
  std::vector<unsigned char> out(encoded().size() / 4 * 3 + 3);
  for (auto _ : state) {
    EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(encoded().data()),
                    static_cast<int>(encoded().size()));
    // Makes the buffer count as used, so the compiler cannot drop work whose result is never read.
    benchmark::DoNotOptimize(out.data());
  }
}

// Benchmarks run in the order they are registered, so each library baseline precedes the client's
// figure.
BENCHMARK(BM_BareLibraries)->Unit(benchmark::kMillisecond)->MinTime(5.0);
BENCHMARK(BM_ClientListsTemplates)->Unit(benchmark::kMillisecond)->MinTime(5.0);
BENCHMARK(BM_EncodeOpenSsl)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EncodeClient)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeOpenSsl)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeClient)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // Logs and settings go to a folder of the run, never the user's.
  fd::test::TempDir data{"jobtemplatebench-data"};
  ::setenv("XDG_DATA_HOME", data.path().c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", data.path().c_str(), 1);
  // Done before the first benchmark posts anything, as global set-up belongs ahead of any
  // transfer.
  curl_global_init(CURL_GLOBAL_DEFAULT);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

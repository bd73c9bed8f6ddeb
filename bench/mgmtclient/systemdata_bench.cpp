// Fetching 50 MB of system data (one Data element) from the device
// simulator into memory through the client, against bare libcurl posting the same request,
// libxml2 reading the answer and OpenSSL decoding its Base64, in one run.
// The client's run also reports its peak memory against the data size
// (the growth of the process's largest resident set while it ran).
#include "bare_post.h"

#include "NVxmiCommon.h"

#include "fd/devicesim.h"

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>
#include <openssl/evp.h>
#include <sys/resource.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr long kBytes = 50L * 1024 * 1024;

fd::test::DeviceSimulator& device() {
  static fd::test::DeviceSimulator instance;
  static bool ready = [] {
    instance.add_user("admin", "bench");
    // One Data element: the whole block as one Base64 text of about 67 MB.
    instance.seed(R"({"SystemData": {"blocks": {"dump": [{"size": )" + std::to_string(kBytes) + "}]}}}");
    return true;
  }();
  (void)ready;
  return instance;
}

long peak_kilobytes() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void BM_ClientFetchesSystemData(benchmark::State& state) {
  NVxmi::ISoapParameter* p = NVxmi::NCommon::create_soap_parameter(nullptr);
  p->set_host("127.0.0.1", static_cast<unsigned short>(device().port()), false);
  p->set_auth_user("admin");
  p->set_auth_password("bench");
  p->set_timeout(600000);
  NVxmi::ISystemDataManagement* m = NVxmi::NCommon::create_system_data_management(p, nullptr);
  const long before = peak_kilobytes();
  for (auto _ : state) {
    NVxmi::IFault* fault = nullptr;
    IPmcStringBuffer<char>* data = nullptr;
    long result = m->get_system_data("dump", 0, &data, &fault);
    if (result != 0 || data->length() != static_cast<unsigned long>(kBytes))
      state.SkipWithError(("the data was not read: " + std::to_string(result)).c_str());
    if (data) data->release();
    if (fault) fault->release();
  }
  state.counters["peak_over_data"] = static_cast<double>(peak_kilobytes() - before) * 1024 / kBytes;
  m->release();
  p->release();
}

void BM_BareLibraries(benchmark::State& state) {
  device().clear_requests();
  {
    NVxmi::ISoapParameter* p = NVxmi::NCommon::create_soap_parameter(nullptr);
    p->set_host("127.0.0.1", static_cast<unsigned short>(device().port()), false);
    p->set_auth_user("admin");
    p->set_auth_password("bench");
    NVxmi::ISystemDataManagement* m = NVxmi::NCommon::create_system_data_management(p, nullptr);
    NVxmi::IFault* fault = nullptr;
    IPmcStringBuffer<char>* data = nullptr;
    // One request to copy (its answer is dropped).
    (void)m->get_system_data("dump", 0, &data, &fault);
    if (data) data->release();
    m->release();
    p->release();
  }
  fd::test::DeviceRequest sent;
  for (const auto& r : device().requests())
    if (r.status == 200) sent = r;
  const std::string ns = device().service_namespace("/2005/12/vxm/management/systemData");
  for (auto _ : state) {
    std::string answer;
    if (!bench_mgmt::post_like_client(device().url(sent.path), sent.header("SOAPAction"), sent.body, answer,
                                      "admin:bench"))
      state.SkipWithError("post failed");
    xmlDocPtr doc = xmlReadMemory(answer.data(), static_cast<int>(answer.size()), nullptr, nullptr,
                                  XML_PARSE_NONET | XML_PARSE_HUGE);
    xmlXPathContextPtr ctx = xmlXPathNewContext(doc);
    xmlXPathRegisterNs(ctx, BAD_CAST "vxm", BAD_CAST ns.c_str());
    xmlXPathObjectPtr found = xmlXPathEvalExpression(BAD_CAST "//vxm:GetSystemDataResponse/vxm:Data", ctx);
    long total = 0;
    int n = found && found->nodesetval ? found->nodesetval->nodeNr : 0;
    for (int i = 0; i < n; ++i) {
      xmlChar* text = xmlNodeGetContent(found->nodesetval->nodeTab[i]);
      int length = xmlStrlen(text);
      std::vector<unsigned char> bytes(length / 4 * 3 + 3);
      int got = EVP_DecodeBlock(bytes.data(), text, length);
      if (got < 0) state.SkipWithError("not Base64");
      total += got;
      xmlFree(text);
    }
    xmlXPathFreeObject(found);
    xmlXPathFreeContext(ctx);
    xmlFreeDoc(doc);
    if (total < kBytes) state.SkipWithError("data missing");
  }
  device().clear_requests();
}

// The client first, so that its peak is not the bare run's.
BENCHMARK(BM_ClientFetchesSystemData)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_BareLibraries)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
  // Logs and settings go to a folder of the run, never the user's.
  fd::test::TempDir data{"systemdatabench-data"};
  ::setenv("XDG_DATA_HOME", data.path().c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", data.path().c_str(), 1);
  curl_global_init(CURL_GLOBAL_DEFAULT);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

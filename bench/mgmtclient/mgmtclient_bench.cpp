// One operate_service end to end against the device simulator (write the
// request, post it with credentials, read the answer) against the same
// bytes posted with bare libcurl and the answer parsed and searched with
// libxml2, in one run.  The simulator's own time is in both.
#include "bare_post.h"

#include "NVxmiCommon.h"

#include "fd/devicesim.h"

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <cstdlib>
#include <string>

namespace {

constexpr char kUser[] = "admin";
constexpr char kPassword[] = "bench-Pa55";

fd::test::DeviceSimulator& device() {
  static fd::test::DeviceSimulator instance;
  static bool ready = [] {
    instance.add_user(kUser, kPassword);
    return true;
  }();
  (void)ready;
  return instance;
}

NVxmi::ISoapParameter* parameter() {
  NVxmi::ISoapParameter* p = NVxmi::NCommon::create_soap_parameter(nullptr);
  p->set_host("127.0.0.1", static_cast<unsigned short>(device().port()), false);
  p->set_auth_user(kUser);
  p->set_auth_password(kPassword);
  return p;
}

void BM_Client(benchmark::State& state) {
  NVxmi::ISoapParameter* p = parameter();
  NVxmi::IStateManagement* s = NVxmi::NCommon::create_state_management(p, nullptr);
  for (auto _ : state) {
    NVxmi::IFault* fault = nullptr;
    if (s->operate_service(0, NVxmi::IStateManagement::kWakeUp, &fault) != 0) state.SkipWithError("operation failed");
  }
  s->release();
  p->release();
  device().clear_requests();
}

// The request the client posts, as the device received it.
fd::test::DeviceRequest client_request() {
  device().clear_requests();
  NVxmi::ISoapParameter* p = parameter();
  NVxmi::IStateManagement* s = NVxmi::NCommon::create_state_management(p, nullptr);
  NVxmi::IFault* fault = nullptr;
  s->operate_service(0, NVxmi::IStateManagement::kWakeUp, &fault);
  s->release();
  p->release();
  auto requests = device().requests();
  device().clear_requests();
  return requests.empty() ? fd::test::DeviceRequest{} : requests.back();
}

void BM_BareLibraries(benchmark::State& state) {
  const fd::test::DeviceRequest sent = client_request();
  const std::string url = device().url(sent.path);
  const std::string ns = device().service_namespace("/2003/12/vxm/management/state");
  const std::string credentials = std::string(kUser) + ":" + kPassword;
  for (auto _ : state) {
    std::string answer;
    if (!bench_mgmt::post_like_client(url, sent.header("SOAPAction"), sent.body, answer, credentials))
      state.SkipWithError("post failed");
    xmlDocPtr doc = xmlReadMemory(answer.data(), static_cast<int>(answer.size()), nullptr, nullptr, XML_PARSE_NONET);
    xmlXPathContextPtr ctx = xmlXPathNewContext(doc);
    xmlXPathRegisterNs(ctx, BAD_CAST "vxm", BAD_CAST ns.c_str());
    xmlXPathObjectPtr found = xmlXPathEvalExpression(BAD_CAST "//vxm:OperateServiceResponse", ctx);
    if (!found || !found->nodesetval || found->nodesetval->nodeNr != 1) state.SkipWithError("no response");
    xmlXPathFreeObject(found);
    xmlXPathFreeContext(ctx);
    xmlFreeDoc(doc);
  }
  device().clear_requests();
}

BENCHMARK(BM_BareLibraries)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_Client)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  // Logs and settings go to a folder of the run, never the user's.
  fd::test::TempDir data{"mgmtbench-data"};
  ::setenv("XDG_DATA_HOME", data.path().c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", data.path().c_str(), 1);
  curl_global_init(CURL_GLOBAL_DEFAULT);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

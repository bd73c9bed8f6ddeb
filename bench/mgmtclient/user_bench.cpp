// Reading a device's users through the paging client (10,000 users with
// name, card ID, index and two roles from the device simulator, windows of
// 100 by user ID) against bare libcurl posting the same window requests and
// libxml2 reading every user's fields from the answers, in one run.
#include "bare_post.h"

#include "NVxmiCommon.h"
#include "NVxmiUser.h"

#include "fd/devicesim.h"

#include <fd/log/settings.h>
#include <fd/registry.h>

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kUsers = 10000;

// The library's log level: "Trace" (every record, the default of a new
// installation: the toolkit writes two trace records per element it
// serializes) or "Warning".  The log files look at their settings once a
// second: the wait lets the change reach them before anything is timed.
void set_log_level(bool trace) {
  fd::registry::Key key;
  if (key.create(fd::registry::Hive::CurrentUser, fd::log::default_settings_key() + "\\LogLevel"))
    key.set_string("All", trace ? "Trace" : "Warning");
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
}
constexpr unsigned long kWindow = 100;

fd::test::DeviceSimulator& device() {
  static fd::test::DeviceSimulator instance;
  static bool ready = [] {
    std::string json = R"({"User": {"users": [)";
    for (int i = 0; i < kUsers; ++i) {
      char id[16];
      std::snprintf(id, sizeof id, "user%05d", i);
      json += std::string(i ? "," : "") + R"({"id": ")" + id + R"(", "name": "Name )" + std::to_string(i) +
              R"(", "card": "card)" + std::to_string(i) + R"(", "index": ")" + std::to_string(i + 1) +
              R"(", "roles": ["operator", "auditor"]})";
    }
    instance.seed(json + "]}}");
    return true;
  }();
  (void)ready;
  return instance;
}

// Reads every user with the paging client; the number read.
unsigned long read_with_client() {
  NVxmi::ISoapParameter* p = NVxmi::NCommon::create_soap_parameter(nullptr);
  p->set_host("127.0.0.1", static_cast<unsigned short>(device().port()), false);
  p->set_timeout(120000);
  NVxmi::IUserManagement* m = NVxmi::NCommon::create_user_management_split(p, nullptr, kWindow);
  NVxmi::IFault* fault = nullptr;
  IPmcPtrList<NVxmi::IUserRecord>* read = nullptr;
  unsigned long n = 0;
  if (m->get_user(nullptr, nullptr, nullptr, nullptr, 0, &read, &fault) == 0) {
    n = read->get_count();
    read->release();
  }
  m->release();
  p->release();
  return n;
}

void BM_ClientReadsUsers(benchmark::State& state) {
  device();
  set_log_level(state.range(0) != 0);
  for (auto _ : state) {
    if (read_with_client() != kUsers) state.SkipWithError("not every user was read");
  }
  device().clear_requests();
}

void BM_BareLibraries(benchmark::State& state) {
  device().clear_requests();
  read_with_client();
  const std::vector<fd::test::DeviceRequest> windows = device().requests();
  device().clear_requests();
  const std::string ns = device().service_namespace("/2003/12/vxm/management/user");
  for (auto _ : state) {
    long users = 0;
    for (const fd::test::DeviceRequest& sent : windows) {
      std::string answer;
      if (!bench_mgmt::post_like_client(device().url(sent.path), sent.header("SOAPAction"), sent.body, answer))
        state.SkipWithError("post failed");
      xmlDocPtr doc = xmlReadMemory(answer.data(), static_cast<int>(answer.size()), nullptr, nullptr, XML_PARSE_NONET);
      xmlXPathContextPtr ctx = xmlXPathNewContext(doc);
      xmlXPathRegisterNs(ctx, BAD_CAST "vxm", BAD_CAST ns.c_str());
      xmlXPathObjectPtr found = xmlXPathEvalExpression(BAD_CAST "//vxm:GetUserResponse/vxm:User", ctx);
      int n = found && found->nodesetval ? found->nodesetval->nodeNr : 0;
      // Every field of a user and each of its roles read as text.
      for (int i = 0; i < n; ++i) {
        for (xmlNodePtr f = found->nodesetval->nodeTab[i]->children; f; f = f->next) {
          if (f->type != XML_ELEMENT_NODE) continue;
          xmlChar* text = xmlNodeGetContent(f);
          benchmark::DoNotOptimize(text);
          xmlFree(text);
          for (xmlNodePtr d = f->children; d; d = d->next) {
            if (d->type != XML_ELEMENT_NODE) continue;
            xmlChar* value = xmlNodeGetContent(d);
            benchmark::DoNotOptimize(value);
            xmlFree(value);
          }
        }
      }
      users += n;
      xmlXPathFreeObject(found);
      xmlXPathFreeContext(ctx);
      xmlFreeDoc(doc);
    }
    // The windows overlap by one user each.
    if (users - static_cast<long>(windows.size()) + 1 < kUsers) state.SkipWithError("users missing");
  }
  device().clear_requests();
}

BENCHMARK(BM_BareLibraries)->Unit(benchmark::kMillisecond)->MinTime(5.0);
BENCHMARK(BM_ClientReadsUsers)->Unit(benchmark::kMillisecond)->MinTime(5.0)->ArgName("trace")->Arg(0)->Arg(1);

}  // namespace

int main(int argc, char** argv) {
  // Logs and settings go to a folder of the run, never the user's.
  fd::test::TempDir data{"userbench-data"};
  ::setenv("XDG_DATA_HOME", data.path().c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", data.path().c_str(), 1);
  curl_global_init(CURL_GLOBAL_DEFAULT);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  curl_global_cleanup();
  return 0;
}

// Listing 300 job templates of 2 KB through the job-template interface the
// management-service add-on makes for a device (pages of 30) against the
// client's paging interface made directly with the same page size and
// parameter, both on the same device simulator in one run.  The add-on
// adds only the preparation of the parameter; the two should be within a
// tenth of each other.
#include "IKORRINiManagement.h"
#include "IPmdDevice.h"
#include "pmcNetKit.h"

#include "fd/devicesim.h"
#include "fd/dynlib.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr const char* kDeviceHost = "127.0.0.198";
constexpr int kTemplates = 300;
constexpr int kDocumentSize = 2048;

fd::test::DeviceSimulator& simulator() {
  static fd::test::DeviceSimulator instance({.host = kDeviceHost});
  static bool seeded = [] {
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
  (void)seeded;
  return instance;
}

// The parameter a caller hands over: the port, a time-out.
NVxmi::ISoapParameter* parameter(const char* host) {
  NVxmi::ISoapParameter* p = NVxmi::NCommon::create_soap_parameter(nullptr);
  p->set_host(host, static_cast<unsigned short>(simulator().port()), false);
  p->set_timeout(120000);
  return p;
}

// The factory of a device of the test plug-in, at the simulator's address.
IKORRINiManagement* factory() {
  static IKORRINiManagement* made = []() -> IKORRINiManagement* {
    void* module = fd::dynlib::open_path(std::string(VXMI_TEST_PLUGINS) + "/libpmvxmitestdev.so");
    auto create = module ? fd::dynlib::function<PFN_pmd_create_factory>(module, "pmd_create_factory") : nullptr;
    IPmdDeviceFactory* plugin = create ? create(nullptr) : nullptr;
    IPmcNetworkAddress* at = pmc_create_network_address_from(kDeviceHost, 161, nullptr);
    IPmdDevice* device = nullptr;
    if (plugin == nullptr || at == nullptr || plugin->create_device_object(at, "vxmi-exact", &device) != 0)
      return nullptr;
    at->release();
    void* out = nullptr;
    // The device and its plug-in stay for the whole run.
    return device->create_interface(NKORRINiAddOn::kManagementId, &out) == 0 ? static_cast<IKORRINiManagement*>(out)
                                                                            : nullptr;
  }();
  return made;
}

unsigned long list(NVxmi::IJobTemplateManagement* m) {
  NVxmi::IFault* fault = nullptr;
  IPmcPtrList<NVxmi::IJobTemplateInfo>* read = nullptr;
  unsigned long n = 0;
  if (m && m->get_jobtemplate(nullptr, nullptr, nullptr, 0, nullptr, 0, &read, &fault, nullptr, nullptr,
                              nullptr) == 0) {
    n = read->get_count();
    read->release();
  }
  if (fault) fault->release();
  if (m) m->release();
  return n;
}

void BM_ThroughTheAddOn(benchmark::State& state) {
  if (factory() == nullptr) {
    state.SkipWithError("the add-on did not serve the test device");
    return;
  }
  // The add-on replaces the host with the device's address.
  NVxmi::ISoapParameter* p = parameter("127.0.0.199");
  for (auto _ : state)
    if (list(factory()->create_jobtemplate_management(p, nullptr)) != kTemplates)
      state.SkipWithError("not every template was read");
  p->release();
  simulator().clear_requests();
}

void BM_ClientDirectly(benchmark::State& state) {
  simulator();
  NVxmi::ISoapParameter* p = parameter(kDeviceHost);
  for (auto _ : state)
    if (list(NVxmi::NCommon::create_jobtemplate_management_split(p, nullptr, 30)) != kTemplates)
      state.SkipWithError("not every template was read");
  p->release();
  simulator().clear_requests();
}

BENCHMARK(BM_ClientDirectly)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_ThroughTheAddOn)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
  // The add-on reads the tests' model table.
  ::setenv("FLEETDESK_SHAREDIR", VXMI_TEST_SHARE, 1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

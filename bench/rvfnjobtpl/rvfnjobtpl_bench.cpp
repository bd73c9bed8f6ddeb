// Listing 300 job templates of 20 KB (10 pages of 30, 300 owner reads, each
// document written to a file and turned into Base64) through the function
// module's device connection, against the same client calls made directly
// (paged list, owner read per template, each document written to a file)
// followed by one run of coreutils' base64 over the same documents; both on
// the same device simulator in one run.
#include "CRVJobTemDevice.h"

#include <rvfnjobtpl/CRVDSJTFunctionTarget.h>

#include "IKORRINiManagement.h"
#include "IPmdDevice.h"
#include "pmcNetKit.h"

#include "fd/devicesim.h"
#include "fd/dynlib.h"
#include "fd/paths.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Compares a job-template listing through the function module's device class with the same reads
// made by hand on the client interfaces. Both benchmarks use one simulator, seeded once with 300
// templates, and the same connection parameter from parameter(). BenchTarget supplies the device,
// add-on factory and parameter that CRVJobTemDevice works with. Each side checks that it got 300
// templates, so a short listing is reported as an error and not as a fast run.
constexpr const char* kDeviceHost = "127.0.0.252";
constexpr const char* kUser = "bench-admin";
constexpr const char* kPassword = "B3nch-pa55";
constexpr int kTemplates = 300;
constexpr int kDocumentSize = 20 * 1024;

fd::test::DeviceSimulator& simulator() {
  static fd::test::DeviceSimulator instance({.host = kDeviceHost});
  // A second static, so the seeding runs once, right after the simulator is constructed; later
  // calls skip both.
  static bool seeded = [] {
    instance.add_user(kUser, kPassword);
    std::string json = R"({"JobTemplate": {"templates": [)";
    for (int i = 0; i < kTemplates; ++i) {
      char id[16];
      std::snprintf(id, sizeof id, "jt%04d", i);
      // For i = 0 this adds {"id": "jt0000", "document_size": 20480, "owner": {"type": "UserID",
      // "id": "u0"}}. Entries after the first begin with a comma, and every template has a
      // different owner.
      json += std::string(i ? "," : "") + R"({"id": ")" + id + R"(", "document_size": )" +
              std::to_string(kDocumentSize) + R"(, "owner": {"type": "UserID", "id": "u)" + std::to_string(i) + "\"}}";
    }
    instance.seed(json + "]}}");
    return true;
  }();
  (void)seeded;
  return instance;
}

IPmdDeviceFactory* plugin() {
  // Loaded on the first call and kept. A failed load is kept too, as null, so callers have to test
  // the result.
  static IPmdDeviceFactory* made = [] {
    void* module = fd::dynlib::open_path(std::string(VXMI_TEST_PLUGINS) + "/libpmvxmitestdev.so");
    auto create = module ? fd::dynlib::function<PFN_pmd_create_factory>(module, "pmd_create_factory") : nullptr;
    return create ? create(nullptr) : nullptr;
  }();
  return made;
}

// Makes a new parameter on each call, and the caller has to release it. The port is asked from the
// simulator, which starts it if need be.
NVxmi::ISoapParameter* parameter() {
  NVxmi::ISoapParameter* p = NVxmi::NCommon::create_soap_parameter(nullptr);
  p->set_host(kDeviceHost, static_cast<unsigned short>(simulator().port()), false);
  p->set_auth_user(kUser);
  p->set_auth_password(kPassword);
  return p;
}

// The function module's connection, made as the framework makes it: the
// device of the test plug-in, its add-on factory and a filled parameter.
class BenchTarget : public CRVDSJTFunctionTarget {
 public:
  NRVResult::ECode ConnectManagement(IPmdDevice*& device, IPmmPluginManager*& manager, IKORRINiManagement*& factory,
                                     NVxmi::ISoapParameter*& p) override {
    // No plug-in manager takes part: the device comes straight from the factory in plugin().
    manager = nullptr;
    // The device address carries the SNMP port 161, while the client calls go to the simulator's
    // own port held in the parameter.
    IPmcNetworkAddress* at = pmc_create_network_address_from(kDeviceHost, 161, nullptr);
    if (!plugin() || !at || plugin()->create_device_object(at, "vxmi-exact", &device) != 0) {
      if (at) at->release();
      return static_cast<NRVResult::ECode>(-61);
    }
    at->release();
    void* out = nullptr;
    if (device->create_interface(NKORRINiAddOn::kManagementId, &out) != 0) return static_cast<NRVResult::ECode>(-61);
    factory = static_cast<IKORRINiManagement*>(out);
    p = parameter();
    return NRVResult::kSuccess;
  }
};

void BM_GetAllJobTemplate(benchmark::State& state) {
  // Starts and seeds the simulator before the loop, so that this is not timed.
  simulator();
  BenchTarget target;
  for (auto _ : state) {
    // A new object per iteration, so connecting is measured along with listing. The || chain keeps
    // the needed order: initialize, list, then count.
    CRVJobTemDevice device(&target, kDeviceHost, kUser, kPassword, simulator().port(), "", "");
    if (device.initialize_IKORRINi() != 0 || device.GetAllJobTemplate() != 0 ||
        device.Records().size() != static_cast<std::size_t>(kTemplates)) {
      state.SkipWithError("the listing failed");
      break;
    }
  }
  simulator().clear_requests();
}

void BM_ClientAndCoreutilsBase64(benchmark::State& state) {
  simulator();
  NVxmi::ISoapParameter* p = parameter();
  const std::string folder = fd::paths::private_temp_dir();
  const std::string all = folder + "/bench-documents.xml";
  for (auto _ : state) {
    NVxmi::IJobTemplateManagement* jt = NVxmi::NCommon::create_jobtemplate_management_split(p, nullptr, 30);
    NVxmi::IJobTemplateOwnerManagement* owners =
        NVxmi::NCommon::create_jobtemplate_owner_management_split(p, nullptr, 100);
    IPmcPtrList<NVxmi::IJobTemplateInfo>* read = nullptr;
    NVxmi::IFault* fault = nullptr;
    if (jt->get_jobtemplate(nullptr, nullptr, nullptr, 1, nullptr, 0, &read, &fault, nullptr, nullptr, nullptr) != 0) {
      state.SkipWithError("the listing failed");
      break;
    }
    std::FILE* out = std::fopen(all.c_str(), "wb");
    IPmcPosition* at = read->create_head_position(nullptr);
    int count = 0;
    // Ends when get_data returns null. The step moves the position first and then reads the entry
    // there.
    for (NVxmi::IJobTemplateInfo* e = read->get_data(at); e; read->get_next(at), e = read->get_data(at)) {
      // The same file is overwritten for each template, so one removal at the end is enough.
      const std::string one = folder + "/bench-one.xml";
      e->write_document(one.c_str());
      const char* data = nullptr;
      unsigned long size = 0;
      e->get_document(&data, &size);
      // Collects the documents in one file, 300 times 20,480 or about 6.1 million bytes, so that
      // base64 needs to start just once per iteration.
      if (data) std::fwrite(data, 1, size, out);
      IPmcPtrList<NVxmi::IJobTemplateOwner>* owner = nullptr;
      // The owner list is dropped at once; it is read for the cost of the call.
      if (owners->get_jobtemplate_owner(e->get_identifier(), nullptr, nullptr, &owner, &fault) == 0) owner->release();
      ++count;
    }
    read->destroy_position(at);
    // Has to precede the base64 run, which would otherwise miss data still in the stream's buffer.
    std::fclose(out);
    read->release();
    jt->release();
    owners->release();
    if (count != kTemplates || std::system(("base64 -w0 " + all + " > /dev/null").c_str()) != 0) {
      state.SkipWithError("not every template was read");
      break;
    }
  }
  std::remove(all.c_str());
  std::remove((folder + "/bench-one.xml").c_str());
  p->release();
  simulator().clear_requests();
}

// Benchmarks run in the order they are registered, so the direct calls come first.
BENCHMARK(BM_ClientAndCoreutilsBase64)->Unit(benchmark::kMillisecond)->MinTime(5.0);
BENCHMARK(BM_GetAllJobTemplate)->Unit(benchmark::kMillisecond)->MinTime(5.0);

}  // namespace

// A main of its own, because the variable must be set before plugin() first loads the module
// inside a benchmark. The last argument of setenv replaces a value inherited from the shell.
int main(int argc, char** argv) {
  // The add-on reads the tests' model table.
  ::setenv("FLEETDESK_SHAREDIR", VXMI_TEST_SHARE, 1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

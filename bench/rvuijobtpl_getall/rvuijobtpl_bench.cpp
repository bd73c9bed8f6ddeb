// Reading N job templates of 20 KB from the device simulator through the
// service target's GetAllJobTemplate (device-type check over SNMP, owner
// limits, copy of the map, listing, origin states) against the function
// target's Run("GetAllJobTemplate") alone on a list with the same prototype,
// on the same device in the same run.  N = 100 and 1000.
#include <rvuijobtpl/CRVDSJTService.h>
#include <rvuijobtpl/CRVDSJTServiceTarget.h>

#include <rvfnjobtpl/CRVDSJTFunctionTarget.h>
#include <rvfnjobtpl/JobTemplateKeys.h>

#include <rvcommon/CRVPropertyMap.h>
#include <rvcommon/CRVPropertyMapService.h>

#include <device_support.h>

#include <fd/devicesim.h>

#include <benchmark/benchmark.h>
#include <fd/testsupport/own_network.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace fs = std::filesystem;
namespace K = NRVJobTemplateKey;

namespace {

constexpr int kDocumentSize = 20 * 1024;

// One device world, service and target per template count (the managers
// are process-wide: one world at a time, made anew when N changes).
struct Bed {
  explicit Bed(int count) : world("127.0.2.74") {
    std::string json = R"({"JobTemplate": {"templates": [)";
    for (int i = 0; i < count; ++i) {
      char id[16];
      std::snprintf(id, sizeof id, "jt%04d", i);
      json += std::string(i ? "," : "") + R"({"id": ")" + id + R"(", "document_size": )" +
              std::to_string(kDocumentSize) + R"(, "owner": {"type": "UserID", "id": "admin"}})";
    }
    world.device().seed(json + R"(]}, "User": {"users": [{"id": "admin"}]},
      "StatusConfig": {"objects": [{"name": "urn:tarnwelby:names:vxm:1.0:management:AccountConfiguration",
                                    "attributes": [{"name": "TallyonMode", "value": "Off"}]}]}})");
    const fs::path to = fs::path(world.folder()) / "Plugin" / "DeviceSettingJobTemplate";
    fs::create_directories(to);
    for (const auto& file : fs::directory_iterator(RVUIJOBTPL_TEST_DATA))
      fs::copy_file(file.path(), to / file.path().filename(), fs::copy_options::overwrite_existing);
    service = new CRVDSJTService();
    qvstd::CQVString data = (world.folder() + "/").c_str();
    service->Initialize(data, nullptr);
    id = world.AddTarget(rvdevice_test::kTypeV3);
    IRVServiceTarget* added = nullptr;
    service->AddServiceTarget(id.c_str(), IRVServiceTarget::Other, false, added);
    target = dynamic_cast<CRVDSJTServiceTarget*>(added);
  }
  ~Bed() { service->destroy(); }
  rvdevice_test::DeviceWorld world;
  CRVDSJTService* service = nullptr;
  CRVDSJTServiceTarget* target = nullptr;
  std::string id;
};

std::unique_ptr<Bed> current;
int current_count = -1;

Bed& bed(int count) {
  if (current_count != count) {
    current.reset();
    current = std::make_unique<Bed>(count);
    current_count = count;
  }
  return *current;
}

void BM_ServiceGetAllJobTemplate(benchmark::State& state) {
  Bed& b = bed(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    if (b.target->GetAllJobTemplate() != NRVResult::kSuccess) state.SkipWithError("GetAllJobTemplate failed");
  }
  state.counters["templates"] = static_cast<double>(b.target->GetJobTemplateList()->count());
}

void BM_FunctionTargetRunOnly(benchmark::State& state) {
  Bed& b = bed(static_cast<int>(state.range(0)));
  CRVDSJTFunctionTarget function;
  function.SetTargetID(b.id.c_str());
  CRVPropertyMap* prototype = nullptr;
  b.target->CreateDefaultJobTemplate(prototype);
  std::unique_ptr<CRVPropertyMap> owned(prototype);
  unsigned count = 0;
  for (auto _ : state) {
    CRVPropertyMapListOrStruct list(CRVPropertyMap::List, K::kJobTemplateList);
    CRVPropertyMap* item = nullptr;
    CRVPropertyMapService::CreatePropertyMapCopy(prototype, item);
    list.append(item);
    CRVPropertyMap* node = &list;
    if (function.Run("GetAllJobTemplate", node) != IRVFunctionTarget::kSuccess) state.SkipWithError("Run failed");
    count = list.count();
  }
  state.counters["templates"] = count;
}

}  // namespace

BENCHMARK(BM_ServiceGetAllJobTemplate)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FunctionTargetRunOnly)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The device's SNMP agent listens on port 161, which only root may open:
// the benchmark runs in a network namespace of its own, where it may.
int main(int argc, char** argv) {
  int status = 0;
  if (fd::test::rerun_main_in_own_network_namespace(argc, argv, "the job-template list benchmark", &status)) return status;
  ::setenv("FLEETDESK_SHAREDIR", RV_DEVICE_TEST_SHARE, 1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  current.reset();
  benchmark::Shutdown();
  return 0;
}

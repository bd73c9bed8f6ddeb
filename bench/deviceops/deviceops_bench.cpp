// The mapping of services to devices at scale: 2000 managed devices and six
// loaded services, each holding its own share of the devices (service k
// holds every device whose number is not a multiple of k + 2).
//
// BM_MappingBuild times CRVSTMappingMgr::Build (copies of the devices, one
// row per device, one initialised cell per service); BM_HashedMemberships
// times the same answer from a plain hashed index: every device read, every
// service's targets indexed by identifier, one look-up per cell.
// BM_OpenFilledDialog times the dialog opening offscreen with the grid
// filled and shown.
#include "test_service.h"

#include <deviceops/CRVSTMapping.h>
#include <deviceops/CRVSTMappingDlg.h>

#include <shell/CRVServiceMgr.h>
#include <views/CRVListCtrlExt.h>
#include <views/CRVServiceItem.h>

#include <rvcommon/CRVCommonTarget.h>
#include <rvcommon/CRVCommonTargetMgr.h>
#include <rvcommon/CRVDeviceTypeMgr.h>
#include <rvcommon/IRVService.h>
#include <rvcommon/IRVServiceTarget.h>
#include <rvcommon/IRVTargetObserver.h>

#include <benchmark/benchmark.h>
#include <fd/testsupport.h>
#include <fd/ui_test_seam.h>

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kDevices = 2000;
constexpr int kServices = 6;

// Filled by Prepare in order of k, so the position in this list is the service's number in the
// membership rule.
std::vector<IRVService*> g_services;
// Owns the items; the service manager is only handed plain pointers to them, so they are kept
// until the program ends.
std::vector<std::unique_ptr<CRVServiceItem>> g_items;

// Builds the data that all the benchmarks share, and has to run once before them. The device type
// file is written before the managers are fetched with the data path, and the devices are added
// before the services that refer to them by identifier. A failed step aborts, since timings over
// partial data would mean nothing.
void Prepare() {
  const std::string data = std::string(BENCH_FOLDER) + "/data/";
  // Removes what an earlier run left, so the device count starts from zero.
  fs::remove_all(BENCH_FOLDER);
  fs::create_directories(data + "Target/Device");
  fs::create_directories(data + "Plugin/TestService");
  // The OID given here is the product name that AddTarget is called with below; the two must
  // match.
  fd::test::write_text(data + "Target/Device/BLRVDeviceType.xml",
                       "<?xml version='1.0' encoding='utf-8' ?><DeviceTypeList><DeviceType><OID>test-product</OID>"
                       "<Name>Test Product</Name><IsSupportKorrin>false</IsSupportKorrin><IsSupportSNMP>true"
                       "</IsSupportSNMP><IsSupportHTTP>true</IsSupportHTTP><CIV>6.3</CIV></DeviceType>"
                       "</DeviceTypeList>");
  for (const auto& entry : fs::directory_iterator(RV_TEST_SERVICE_DATA))
    fs::copy_file(entry.path(), data + "Plugin/TestService/" + entry.path().filename().string());
  const qvstd::CQVString path = data.c_str();
  // Static, so that the address given to the target manager stays valid after this function
  // returns.
  static struct : IRVTargetObserver {
    int NotifyTargetChanged(const CRVCommonTarget&, const CRVCommonTarget&, int) override { return 0; }
    int NotifyNameStyleChanged() override { return 0; }
    int SelectUpgradeDeviceType(const qvstd::CQVString&, const qvstd::CQVString&, EUpgradeType,
                                qvstd::CQVString&) override {
      return -19;
    }
  } silent;
  CRVDeviceTypeMgr* types = CRVDeviceTypeMgr::GetDeviceTypeMgr(&path);
  // This call passes the data path and the observer; BM_HashedMemberships later passes null for
  // both and relies on this one having come first.
  CRVCommonTargetMgr* targets = CRVCommonTargetMgr::GetTargetMgr(&path, &silent);
  if (!types || !targets) std::abort();
  // Position i holds the identifier of device number i, which ties the rule below to real targets.
  std::vector<std::string> ids;
  for (int i = 0; i < kDevices; ++i) {
    CRVCommonTarget added;
    if (targets->AddTarget(CRVCommonTarget::kDevice, "test-product", ("printer-" + std::to_string(i) + ".example").c_str(),
                           added) != 0)
      std::abort();
    ids.push_back(added.GetTargetID().c_str());
  }
  CRVServiceMgr* mgr = CRVServiceMgr::GetInstance();
  mgr->Init((std::string(BENCH_FOLDER) + "/install/").c_str(), path);
  for (int k = 0; k < kServices; ++k) {
    // The same service name is loaded six times, and each result is filled with its own share of
    // the devices.
    IRVService* service = mgr->LoadServiceByName("rvtestservice");
    if (!service) std::abort();
    auto* item = new CRVServiceItem();
    item->SetName(("Service " + std::to_string(k + 1)).c_str());
    item->SetService(service);
    g_items.emplace_back(item);
    mgr->SetServiceItem(item, service);
    for (int i = 0; i < kDevices; ++i) {
      // Service 0 skips the even numbers and keeps 1000 devices; service 1 skips the multiples of
      // 3 and keeps 1333. Device 0 is in no service. ExpectedMemberships repeats this rule, so the
      // two must change together.
      if (i % (k + 2) == 0) continue;
      IRVServiceTarget* target = nullptr;
      if (service->AddServiceTarget(ids[static_cast<std::size_t>(i)].c_str(), IRVServiceTarget::Other, false,
                                    target) != 0)
        std::abort();
    }
    g_services.push_back(service);
  }
}

// Counts the enabled cells of a built mapping. A missing mapping counts as 0, which the caller
// then reports as wrong memberships.
int Memberships(const CRVSTMappingMgr& model) {
  int enabled = 0;
  const CRVSTMapping* mapping = model.GetMapping();
  for (int r = 0; mapping && r < mapping->GetRowCount(); ++r)
    for (int c = 0; c < mapping->GetRow(r)->GetItemCount(); ++c) enabled += mapping->GetRow(r)->GetItem(c)->IsEnabled();
  return enabled;
}

// Works the total out from the rule alone, without asking a service: 1000 + 1333 + 1500 + 1600 +
// 1666 + 1714 = 8813 of the 12000 cells.
int ExpectedMemberships() {
  int enabled = 0;
  for (int k = 0; k < kServices; ++k)
    for (int i = 0; i < kDevices; ++i) enabled += i % (k + 2) != 0;
  return enabled;
}

// Each iteration builds a new model. The check runs with the clock stopped, but the model is
// destroyed after the clock resumes, so its clean-up is timed as well.
void BM_MappingBuild(benchmark::State& state) {
  for (auto _ : state) {
    CRVSTMappingMgr model;
    if (model.Build(CRVServiceMgr::GetInstance(), nullptr) != 0) state.SkipWithError("build failed");
    state.PauseTiming();
    if (Memberships(model) != ExpectedMemberships()) state.SkipWithError("wrong memberships");
    state.ResumeTiming();
  }
  state.counters["cells"] = kDevices * kServices;
}
BENCHMARK(BM_MappingBuild)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HashedMemberships(benchmark::State& state) {
  CRVCommonTargetMgr* targets = CRVCommonTargetMgr::GetTargetMgr(nullptr, nullptr);
  for (auto _ : state) {
    // The index is rebuilt in every iteration, because the mapping it is compared with also starts
    // from nothing.
    std::vector<std::unordered_map<std::string, IRVServiceTarget*>> index(g_services.size());
    for (std::size_t k = 0; k < g_services.size(); ++k) {
      const unsigned count = g_services[k]->GetServiceTargetCount();
      // Reserving for the known count avoids rehashing while the index fills.
      index[k].reserve(count);
      for (unsigned t = 0; t < count; ++t) {
        IRVServiceTarget* target = nullptr;
        g_services[k]->GetServiceTargetByIndex(t, target);
        index[k].emplace(target->GetTargetID().c_str(), target);
      }
    }
    std::vector<char> grid;
    grid.reserve(static_cast<std::size_t>(kDevices) * g_services.size());
    CRVCommonTarget device;
    for (unsigned i = 0; i < targets->GetTargetCount(); ++i) {
      targets->GetTargetByIndex(i, device);
      const std::string id = device.GetTargetID().c_str();
      // Cells are stored device by device as 0 or 1, so service k of device i is at i * 6 + k.
      // Device 1 in service 1 is cell 7 and holds 1, as 1 is not a multiple of 3. The check below
      // can simply add them up.
      for (std::size_t k = 0; k < g_services.size(); ++k) grid.push_back(index[k].count(id) != 0);
    }
    benchmark::DoNotOptimize(grid.data());
    state.PauseTiming();
    int enabled = 0;
    for (char cell : grid) enabled += cell;
    if (enabled != ExpectedMemberships()) state.SkipWithError("wrong memberships");
    state.ResumeTiming();
  }
  state.counters["cells"] = kDevices * kServices;
}
BENCHMARK(BM_HashedMemberships)->Unit(benchmark::kMillisecond)->UseRealTime();

// Calls OnInitDialog itself, then shows the dialog and handles the pending events, so filling,
// layout and first paint fall within the time. The dialog's destruction is timed too.
void BM_OpenFilledDialog(benchmark::State& state) {
  for (auto _ : state) {
    CRVSTMappingDlg dialog;
    dialog.SetServiceMgr(CRVServiceMgr::GetInstance());
    dialog.OnInitDialog();
    dialog.show();
    QApplication::processEvents();
    state.PauseTiming();
    // One row per device is expected; a grid left empty would otherwise look like a very fast
    // opening.
    if (dialog.GetList()->GetItemCount() != kDevices) state.SkipWithError("grid not filled");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenFilledDialog)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  ::setenv("FLEETDESK_SERVICEDIR", RV_TEST_SERVICE_DIR, 1);
  ::setenv("FLEETDESK_PLUGINDIR", PMD_TEST_PLUGIN_DIR, 1);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // Qt picks its platform when this object is made, so the variable is set before it. That call
  // does not overwrite, so a platform chosen by the caller is kept, while the two folders above
  // are always replaced.
  QApplication app(argc, argv);
  // Lives until main returns, so it covers Prepare as well as the benchmarks.
  fd::ui::BoxAnswerer boxes;
  // Runs before the benchmark library starts, so the set-up is in no measurement, but it is done
  // even when a filter selects a single benchmark.
  Prepare();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

// A service of 5,000 service targets with 21-node maps (the test service
// plug-in's defaults and three list items each), loaded through its module
// against the real device-type and target managers:
//  - BM_InitializeAndFinalize: a new service object reads the service-target
//    file (Initialize) and writes it back (Finalize), against libxml2
//    parsing the same file and saving it bare, in the same iteration.
//    Counter "vs_libxml2" = ours / bare (aim: at most 3).
//  - BM_UpgradeData: every target rebuilt on its defaults as for data of an
//    older version; counter "ms_for_5000" (aim: under 1000).
#include "test_service.h"

#include <rvcommon/CRVCommonServiceTarget.h>
#include <rvcommon/CRVCommonTargetMgr.h>
#include <rvcommon/CRVDeviceTypeMgr.h>
#include <rvcommon/CRVPropertyMap.h>

#include <fd/dynlib.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The counter name "ms_for_5000" spells this number out, so the two have to change together.
constexpr int kTargets = 5000;
// One string serves as the OID in the written device-type file, as the type of the added targets
// and as the type handed to UpgradeData.
constexpr const char* kType = "test-product";

// Answers the target manager without acting on anything: both notifications return 0, and the type
// selection returns -19 and leaves its output string untouched.
class Observer : public IRVTargetObserver {
 public:
  int NotifyTargetChanged(const CRVCommonTarget&, const CRVCommonTarget&, int) override { return 0; }
  int NotifyNameStyleChanged() override { return 0; }
  int SelectUpgradeDeviceType(const qvstd::CQVString&, const qvstd::CQVString&, EUpgradeType,
                              qvstd::CQVString&) override {
    return -19;
  }
};

// Leaves through std::exit, which still runs the destructor of a World that has been fully built.
[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "services_bench: %s\n", what);
  std::exit(1);
}

// The data folder, the managers and the loaded module, made once.
struct World {
  // The order matters: the device-type file and the plug-in data have to be on disk before the
  // managers and the service read them, and the module has to be open before Start can create a
  // service.
  World() {
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. The process ID keeps runs at the same time apart: process
    // 42 without TMPDIR works in /tmp/fdbench-42-services.
    folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/fdbench-" + std::to_string(::getpid()) + "-services";
    fs::create_directories(folder + "/Target/Device");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // GetDeviceTypeMgr is called.
    std::ofstream(folder + "/Target/Device/BLRVDeviceType.xml")
        << "<DeviceTypeList><DeviceType><OID>" << kType << "</OID><Name>Test Product</Name>"
        << "<IsSupportKorrin>false</IsSupportKorrin><IsSupportSNMP>true</IsSupportSNMP>"
        << "<IsSupportHTTP>true</IsSupportHTTP><CIV>6.3</CIV></DeviceType></DeviceTypeList>";
    fs::create_directories(folder + "/Plugin/TestService");
    fs::copy(RV_TEST_SERVICE_DATA, folder + "/Plugin/TestService", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    ::setenv("FLEETDESK_PLUGINDIR", PMD_TEST_PLUGIN_DIR, 1);
    const qvstd::CQVString path = folder.c_str();
    types = CRVDeviceTypeMgr::GetDeviceTypeMgr(&path);
    // The manager is given the address of a member, so the World must stay where it is and outlive
    // the manager.
    targets = CRVCommonTargetMgr::GetTargetMgr(&path, &observer);
    module = fd::dynlib::open_in(RV_TEST_SERVICE_DIR, "rvtestservice");
    create = fd::dynlib::function<PFN_CreateRVService>(module, kCreateRVServiceName);

    // The stored file: 5,000 targets, each with three hosts.
    IRVService* service = Start();
    // A null create function also ends here, because Start answers null for it.
    if (!service) Fail("the test service does not start");
    for (int i = 0; i < kTargets; ++i) {
      CRVCommonTarget added;
      // Splits i into the lower three octets, so that the addresses are distinct: i = 4999 gives
      // 4999 / 65536 = 0, 4999 / 256 % 256 = 19 and 4999 % 256 = 135, hence 10.0.19.135.
      const std::string address = "10." + std::to_string(i / 65536) + "." + std::to_string(i / 256 % 256) + "." +
                                  std::to_string(i % 256);
      IRVServiceTarget* target = nullptr;
      // The short circuit keeps the order: AddTarget has to succeed and fill in "added" before its
      // target ID is passed to the service.
      if (targets->AddTarget(CRVCommonTarget::kDevice, kType, address.c_str(), added) != 0 ||
          service->AddServiceTarget(added.GetTargetID(), IRVServiceTarget::Active, false, target) != 0)
        Fail("a target cannot be added");
      // The property map is reached through the concrete class, hence the cast from the interface
      // the service hands out.
      auto* map = dynamic_cast<CRVCommonServiceTarget*>(target)->GetPropertyMap();
      auto* hosts = map->getNodeByPath("Root/Hosts")->getPropertyMapListOrStruct();
      for (int h = 0; h < 3; ++h) {
        // Host 0 becomes host0.example with port 21, host 2 becomes host2.example with port 23.
        // The nodes are not deleted here once they are appended.
        auto* host = new CRVPropertyMapListOrStruct(CRVPropertyMap::Structure, "Host");
        host->append(new CRVPropertyMapString("Address", ("host" + std::to_string(h) + ".example").c_str()));
        host->append(new CRVPropertyMapNumberUnsigned("Port", 21 + h));
        hosts->append(host);
      }
      map->getNodeByPath("Root/Name")->getPropertyMapString()->setValue(("device " + std::to_string(i)).c_str());
    }
    // Finalize comes before destroy, since the targets added above have to reach the file that
    // every later Start reads.
    service->Finalize(IRVService::kFinalizeModeTemp);
    service->destroy();
  }
  // The target manager goes before the device-type manager, the reverse of their making, and while
  // its observer member still exists. The folder is removed last.
  ~World() {
    fd::dynlib::close(module);
    delete targets;
    delete types;
    fs::remove_all(folder);
  }
  // A new service initialised from the folder; null when it does not start.
  IRVService* Start() {
    // A service whose Initialize fails is destroyed here, so the caller has nothing to release on
    // null. Otherwise the caller ends it with destroy().
    IRVService* service = create ? create() : nullptr;
    qvstd::CQVString path = folder.c_str();
    if (service && service->Initialize(path, nullptr) != 0) {
      service->destroy();
      return nullptr;
    }
    return service;
  }
  std::string File() const { return folder + "/Plugin/TestService/BLRVServiceTarget.xml"; }

  std::string folder;
  Observer observer;
  CRVDeviceTypeMgr* types = nullptr;
  CRVCommonTargetMgr* targets = nullptr;
  void* module = nullptr;
  PFN_CreateRVService create = nullptr;
};

// Built on the first call and shared by both benchmarks. They call it ahead of their loops, which
// keeps the making of the 5,000 targets out of the timing.
World& world() {
  static World w;
  return w;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The time the library reports for an iteration covers both halves, ours and bare libxml2; the
// counters are what tells them apart.
void BM_InitializeAndFinalize(benchmark::State& state) {
  World& w = world();
  const std::string bare_out = w.folder + "/bare.xml";
  double ours = 0, load = 0, save = 0, bare = 0;
  unsigned loaded = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    IRVService* service = w.Start();
    if (!service) Fail("the test service does not start");
    load += Seconds(start);
    loaded = service->GetServiceTargetCount();
    const auto saving = std::chrono::steady_clock::now();
    service->Finalize(IRVService::kFinalizeModeTemp);
    save += Seconds(saving);
    service->destroy();
    // "ours" runs from before Start to after destroy, so it is larger than load and save together
    // by the time destroy takes.
    ours += Seconds(start);

    start = std::chrono::steady_clock::now();
    // XML_PARSE_NONET keeps libxml2 from fetching anything over the network while it parses.
    xmlDocPtr doc = xmlReadFile(w.File().c_str(), nullptr, XML_PARSE_NONET);
    xmlSaveFileEnc(bare_out.c_str(), doc, "utf-8");
    // Freeing the document is timed as well, as the counterpart of destroy() above.
    xmlFreeDoc(doc);
    bare += Seconds(start);
  }
  state.counters["targets"] = loaded;
  // The sums are in seconds over the whole loop: 1.5 s over 3 iterations gives 500 ms.
  state.counters["ours_ms"] = 1000 * ours / state.iterations();
  state.counters["of_which_load_ms"] = 1000 * load / state.iterations();
  state.counters["of_which_save_ms"] = 1000 * save / state.iterations();
  state.counters["file_MB"] = static_cast<double>(fs::file_size(w.File())) / 1e6;
  state.counters["libxml2_ms"] = 1000 * bare / state.iterations();
  // A ratio of two sums over the same iterations, so the iteration count cancels out.
  state.counters["vs_libxml2"] = ours / bare;
}
BENCHMARK(BM_InitializeAndFinalize)->Unit(benchmark::kMillisecond)->Iterations(3);

// One service lives through the whole loop, so iterations after the first upgrade targets that
// have been upgraded before. It is destroyed without a Finalize here.
void BM_UpgradeData(benchmark::State& state) {
  World& w = world();
  IRVService* service = w.Start();
  if (!service) Fail("the test service does not start");
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    // The count and the lookup by index are inside the timed span along with the upgrade itself.
    for (unsigned i = 0; i < service->GetServiceTargetCount(); ++i) {
      IRVServiceTarget* target = nullptr;
      service->GetServiceTargetByIndex(i, target);
      dynamic_cast<CRVCommonServiceTarget*>(target)->UpgradeData(kType, "3.0.1");
    }
    total += Seconds(start);
  }
  state.counters["targets"] = service->GetServiceTargetCount();
  state.counters["ms_for_5000"] = 1000 * total / state.iterations();
  service->destroy();
}
BENCHMARK(BM_UpgradeData)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();

// Managed targets: loading and saving a file of 10,000 targets (50,000
// protected credentials) against python3's xml.etree parsing the same file
// and writing it back; and adding 10,000 and 20,000 targets one by one
// (the address check and ID lookups answer from indexes: the time per add
// should not grow with the count).
//
// Counters: "vs_python" is our load + save time over python3's parse +
// write in the same run (aim: at most 1); python3's time is measured inside
// python3 (no start-up), as the mean of several runs.  "us_per_add" is the
// mean time of one add.
#include <rvcommon/CRVCommonTarget.h>
#include <rvcommon/CRVCommonTargetMgr.h>

#include <OemKit.h>
#include <fd/registry.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

class Observer : public IRVTargetObserver {
 public:
  int NotifyTargetChanged(const CRVCommonTarget&, const CRVCommonTarget&, int) override { return 0; }
  int NotifyNameStyleChanged() override { return 0; }
  int SelectUpgradeDeviceType(const qvstd::CQVString&, const qvstd::CQVString&, EUpgradeType,
                              qvstd::CQVString&) override {
    return -19;
  }
};

std::string temp_folder(const std::string& name) {
  const char* tmp = std::getenv("TMPDIR");
  const std::string folder =
      std::string(tmp && *tmp ? tmp : "/tmp") + "/fdbench-" + std::to_string(::getpid()) + "-" + name;
  std::filesystem::create_directories(folder + "/Target/Device");
  return folder;
}

std::unique_ptr<CRVCommonTargetMgr> manager(const std::string& folder, Observer& observer) {
  const qvstd::CQVString path = folder.c_str();
  return std::unique_ptr<CRVCommonTargetMgr>(CRVCommonTargetMgr::GetTargetMgr(&path, &observer));
}

// A data folder whose device file holds COUNT targets with five credentials each.
std::string make_file(int count) {
  const std::string folder = temp_folder("load");
  Observer observer;
  auto mgr = manager(folder, observer);
  for (int i = 0; i < count; ++i) {
    CRVCommonTarget* t = nullptr;
    const std::string address =
        "10." + std::to_string(i / 65536) + "." + std::to_string(i / 256 % 256) + "." + std::to_string(i % 256);
    mgr->AddTarget(CRVCommonTarget::kDevice, "1.3.6.1.4.1.297.1.11.93.1.21.6.1.1", address.c_str(), t);
    t->SetPassword(("password-" + std::to_string(i)).c_str());
    t->SetCommunity("public-read");
    t->SetWriteCommunity("private-write");
    t->SetSNMPMode(CRVSNMPContext::SNMPV3);
  }
  mgr->SaveFile();
  return folder;
}

const char kPython[] =
    "import sys, time, xml.etree.ElementTree as ET\n"
    "path, out, reps = sys.argv[1], sys.argv[2], int(sys.argv[3])\n"
    "def work():\n"
    "    tree = ET.parse(path)\n"
    "    assert len(tree.getroot()) > 0\n"
    "    tree.write(out, encoding='utf-8', xml_declaration=True)\n"
    "work()\n"
    "t = time.perf_counter()\n"
    "for _ in range(reps):\n"
    "    work()\n"
    "print((time.perf_counter() - t) / reps)\n";

double python_seconds(const std::string& folder) {
  const std::string script = folder + "/bench.py";
  std::ofstream(script) << kPython;
  const std::string command = "python3 '" + script + "' '" + folder + "/Target/Device/BLRVCommonTarget.xml' '" +
                              folder + "/python-out.xml' 5";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return -1;
  char buffer[64] = {};
  double seconds = -1;
  if (std::fgets(buffer, sizeof buffer, pipe)) seconds = std::atof(buffer);
  if (::pclose(pipe) != 0) seconds = -1;
  return seconds;
}

// The log level of the library: "Trace" (everything, the default of a new
// installation: the save writes four trace records per target) or
// "Warning".
void set_log_level(const char* level) {
  fd::registry::Key key;
  if (key.create(fd::registry::Hive::CurrentUser, std::string(NOemKit::c_lpszProductRegKey) + "\\Logging\\LogLevel"))
    key.set_string("All", level);
}

void BM_LoadAndSave10000(benchmark::State& state) {
  set_log_level(state.range(0) ? "Trace" : "Warning");
  const std::string folder = make_file(10000);
  Observer observer;
  auto once = [&] {
    auto mgr = manager(folder, observer);
    return mgr->GetInitializeState() == 0 && mgr->GetTargetCount() == 10000 && mgr->SaveFile() == 0;
  };
  for (auto _ : state) {
    if (!once()) {
      state.SkipWithError("the file did not load or save");
      return;
    }
  }
  const int reps = 3;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < reps; ++i) once();
  const double ours = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / reps;
  const double python = python_seconds(folder);
  state.counters["ours_ms"] = ours * 1e3;
  state.counters["python_ms"] = python * 1e3;
  state.counters["vs_python"] = python > 0 ? ours / python : -1;
  std::filesystem::remove_all(folder);
}

void BM_AddOneByOne(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::string folder = temp_folder("add");
  Observer observer;
  double seconds = 0;
  for (auto _ : state) {
    auto mgr = manager(folder, observer);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
      const std::string address = "host-" + std::to_string(i) + ".example";
      if (mgr->AddTarget(CRVCommonTarget::kDevice, "1.1", address.c_str()) != 0) {
        state.SkipWithError("an add failed");
        return;
      }
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["us_per_add"] = seconds / static_cast<double>(state.iterations()) / count * 1e6;
  std::filesystem::remove_all(folder);
}

}  // namespace

// Argument 1: every log level on; 0: warnings and errors only.
BENCHMARK(BM_LoadAndSave10000)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_AddOneByOne)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

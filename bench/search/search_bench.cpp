// The device search of 127.0.1.255 with 50 simulated devices (distinct MAC
// addresses; the rest of the /24 empty), in a network namespace of its own:
// the engine's find and identity reading (sysObjectID, name, location, MAC)
// against braa (the same four values of every host .1 to .254, its default
// retries and wait) and onesixtyone (the same range); and the same search as
// the program's search command runs it: the result dialog's worker over the
// stored condition (the limited broadcast and the subnet, asked side by side,
// the shortest time-out the condition dialog takes), until the rows are
// shown; beside it the engine over that condition asking one address only
// once the previous one has ended.  braa is also timed with the command's
// one-second wait ("-t 1").
// Each figure is the median of five runs.  The search command's figures
// give the process's CPU time beside the wall time: the benchmark waits for
// the dialog in an event loop, asleep until the worker's message comes, so
// that the CPU time is the program's own.  The program fails unless the
// engine and the search command find all 50 devices with their identity
// within half of braa's time.
#include "bench_device_types.h"
#include "netns_agents.h"

#include <deviceops/CRVSearchAddMgr.h>
#include <deviceops/CRVSearchDialogs.h>
#include <deviceops/CRVSearchMethodMgr.h>

#include <rvcommon/CRVDeviceTypeMgr.h>

#include <benchmark/benchmark.h>
#include <fd/ui_test_seam.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QTreeWidget>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace netns = fd::test::netns;
constexpr int kDevices = 50;
constexpr const char* kCommunity = "kestra";
constexpr const char* kType = "1.3.6.1.4.1.8072.9999.77.1";

// The engine keeping every device it reads, whatever the services say.
class CollectingEngine : public CRVSearchMethodMgr {
 public:
  bool AddFoundTarget(CRVSearchTarget* record) override {
    // The engine's own filter notes that a device answered (the result
    // dialog shows the list only then); without a service it keeps nothing.
    CRVSearchMethodMgr::AddFoundTarget(record);
    GetFoundTargets().push_back(record);
    return true;
  }
};

// Devices found with their sysObjectID, name and MAC address.
int EngineSearch() {
  CollectingEngine engine;
  engine.SetUdpCondition(10, {});
  if (engine.SearchSnmp("127.0.1.255") != 0) return -1;
  int complete = 0;
  for (CRVSearchTarget* t : engine.GetFoundTargets())
    if (t->GetDeviceType() == kType && !t->GetDeviceName().empty() && t->GetMACAddress().size() == 12) ++complete;
  return complete;
}

// Ends LOOP once DIALOG has handled a message of its worker and is idle: the
// wait sleeps in the event loop instead of asking the dialog again and again.
class IdleWatch : public QObject {
 public:
  IdleWatch(CRVSearchResultDlg& dialog, QEventLoop& loop) : m_dialog(dialog), m_loop(loop) {
    dialog.installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* e) override {
    // The dialog handles the message after this filter: look at its state
    // once that is done.
    if (watched == &m_dialog && fd::ui::MessageEvent::from(e) != nullptr)
      QTimer::singleShot(0, this, [this] {
        if (m_dialog.IsIdle()) m_loop.quit();
      });
    return false;
  }

 private:
  CRVSearchResultDlg& m_dialog;
  QEventLoop& m_loop;
};

// The process's CPU time (every thread) in milliseconds.
double ProcessCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The search command's result dialog offscreen over the condition
// "127.0.1.255" with a time-out of one second: the rows it shows once its
// worker has ended (-1 when it does not end within a minute).
int ShellSearch() {
  CollectingEngine engine;
  engine.SetUdpCondition(1, {"127.0.1.255"});
  std::vector<qvstd::CQVString> methods = {NRVSearchMethodName::kSnmpUdp};
  // A message box (no device answered) is answered at once, not waited on.
  fd::ui::BoxAnswerer boxes;
  CRVSearchResultDlg dialog(&engine, &methods);
  QEventLoop loop;
  IdleWatch watch(dialog, loop);
  QTimer::singleShot(60000, &loop, &QEventLoop::quit);
  dialog.show();
  if (!dialog.IsIdle()) loop.exec();
  const int rows = dialog.IsIdle() ? dialog.GetList()->topLevelItemCount() : -1;
  dialog.reject();
  return rows;
}

// The engine over the search command's condition, each address asked only
// once the previous one has ended (no finds started side by side, no
// dialog): the devices found.
int OneAddressAfterAnother() {
  CollectingEngine engine;
  engine.SetUdpCondition(1, {"127.0.1.255"});
  for (const qvstd::CQVString& address : engine.GetUdpAddressList()) engine.SearchSnmp(address);
  return static_cast<int>(engine.GetFoundTargets().size());
}

int Run(const std::vector<std::string>& argv) {
  std::string out;
  return fd::test::run(argv, &out);
}

std::vector<std::string> BraaCommand() {
  return {fd::test::find_program("braa"),
          std::string(kCommunity) + "@127.0.1.1-127.0.1.254:161:.1.3.6.1.2.1.1.2.0,.1.3.6.1.2.1.1.5.0,"
                                    ".1.3.6.1.2.1.1.6.0,.1.3.6.1.2.1.2.2.1.6.1"};
}

// braa waiting WAIT seconds for its answers instead of its default.
std::vector<std::string> BraaCommandWaiting(const char* wait) {
  std::vector<std::string> command = BraaCommand();
  command.insert(command.begin() + 1, {"-t", wait});
  return command;
}

std::vector<std::string> OnesixtyoneCommand() {
  return {fd::test::find_program("onesixtyone"), "-p", "161", "127.0.1.0/24", kCommunity};
}

void BM_EngineSearch(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(EngineSearch());
}
void BM_ShellSearchCommand(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ShellSearch());
}
void BM_Braa(benchmark::State& state) {
  for (auto _ : state) Run(BraaCommand());
}
void BM_Onesixtyone(benchmark::State& state) {
  for (auto _ : state) Run(OnesixtyoneCommand());
}
BENCHMARK(BM_EngineSearch)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ShellSearchCommand)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->Iterations(3);
BENCHMARK(BM_Braa)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Onesixtyone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The median wall time of five runs of F, in milliseconds.
template <typename F>
double Median(F f) {
  std::vector<double> ms;
  for (int i = 0; i < 5; ++i) {
    const auto start = std::chrono::steady_clock::now();
    f();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  return ms[2];
}

}  // namespace

int main(int argc, char** argv) {
  int status = 0;
  if (fd::test::rerun_main_in_own_network_namespace(argc, argv, "the search benchmark", &status)) return status;
  if (fd::test::find_program("braa").empty() || fd::test::find_program("onesixtyone").empty()) {
    std::printf("braa or onesixtyone is missing\n");
    return 1;
  }
  std::vector<netns::Device> devices;
  for (int i = 1; i <= kDevices; ++i) {
    char mac[13];
    std::snprintf(mac, sizeof mac, "00005E01%04X", i);
    devices.push_back({"127.0.1." + std::to_string(i), kType, "dev" + std::to_string(i), "floor", mac});
  }
  netns::SimAgents agents(devices, kCommunity);
  if (!agents.ready()) {
    std::printf("%s\n", agents.why().c_str());
    return 1;
  }
  // The device types the engine maps sysObjectIDs onto, and the device
  // plug-in that reads the simulated devices.
  fd::test::TempDir data("fdsearchbench");
  CRVDeviceTypeMgr* types = bench::SetUpDeviceTypes(data, kType, "Bench Model");

  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  int found = 0, rows = 0;
  const double engine = Median([&] { found = EngineSearch(); });
  double command_cpu = 0, command_wall = 0;  // sums over the five runs
  const double command = Median([&] {
    const double cpu = ProcessCpuMs();
    const auto start = std::chrono::steady_clock::now();
    rows = ShellSearch();
    command_wall += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    command_cpu += ProcessCpuMs() - cpu;
  });
  int sequential_rows = 0;
  const double sequential = Median([&] { sequential_rows = OneAddressAfterAnother(); });
  const double braa = Median([] { Run(BraaCommand()); });
  const double braa_one_second = Median([] { Run(BraaCommandWaiting("1")); });
  const double onesixtyone = Median([] { Run(OnesixtyoneCommand()); });
  std::printf("engine %.0f ms (%d of %d devices with identity), braa %.0f ms, onesixtyone %.0f ms, "
              "engine / braa = %.2f (target at most 0.50)\n",
              engine, found, kDevices, braa, onesixtyone, engine / braa);
  std::printf("search command %.0f ms (%d rows; the broadcast and the subnet asked side by side, the broadcast "
              "waiting its whole one-second time-out), search command / braa = %.2f (target at most 0.50)\n",
              command, rows, command / braa);
  std::printf("search command: CPU time of the process %.0f ms in %.0f ms of wall time (means of the five runs) = "
              "%.2f (target at most 0.20)\n",
              command_cpu / 5, command_wall / 5, command_cpu / command_wall);
  std::printf("the same condition one address after another %.0f ms (%d devices), / braa = %.2f\n", sequential,
              sequential_rows, sequential / braa);
  std::printf("braa waiting one second (-t 1) %.0f ms, search command / that = %.2f\n", braa_one_second,
              command / braa_one_second);
  delete types;
  return found == kDevices && rows == kDevices && engine <= 0.5 * braa && command <= 0.5 * braa ? 0 : 1;
}

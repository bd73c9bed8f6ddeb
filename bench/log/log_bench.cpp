// Records per second through a log session: at a level the settings let
// through (formatted and appended to the file) and at one they filter out.
#include "BlLogging.h"
#include "fd/log.h"
#include "fd/log/settings.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

BlLogging* g_written = nullptr;   // settings let its records through
BlLogging* g_filtered = nullptr;  // settings filter its records out

void start_sessions() {
  fd::log::Settings s;
  s.max_bytes = 16u << 20;
  s.levels = 1 | 2 | 4;  // Info
  fd::log::bind_settings("bench_written.log", fd::log::fixed_settings(s));
  s.levels = 1;  // Error
  fd::log::bind_settings("bench_filtered.log", fd::log::fixed_settings(s));
  g_written = new BlLogging;
  g_written->LogStart("bench_written");
  g_filtered = new BlLogging;
  g_filtered->LogStart("bench_filtered");
}

void BM_LogWriteWritten(benchmark::State& state) {
  BlLogging& log = *g_written;
  int i = 0;
  for (auto _ : state) log.LogWrite(4, "CDeviceList::Refresh : device %d of %s", ++i, "127.0.0.1");
  state.SetItemsProcessed(state.iterations());
}

// Inside a batch (as bulk operations write their trace records): collected
// and appended to the file in large writes.
void BM_LogWriteBatched(benchmark::State& state) {
  BlLogging& log = *g_written;
  fd::log::Batch batch;
  int i = 0;
  for (auto _ : state) log.LogWrite(4, "CDeviceList::Refresh : device %d of %s", ++i, "127.0.0.1");
  state.SetItemsProcessed(state.iterations());
}

void BM_LogWriteFiltered(benchmark::State& state) {
  BlLogging& log = *g_filtered;
  int i = 0;
  for (auto _ : state) log.LogWrite(16, "CDeviceList::Refresh : device %d of %s", ++i, "127.0.0.1");
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_LogWriteWritten)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_LogWriteBatched)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_LogWriteFiltered)->Threads(1)->Threads(8)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // Never write into the user's folders.
  auto dir = std::filesystem::temp_directory_path() / ("fd_log_bench." + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  ::setenv("FLEETDESK_LOG", dir.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  ::setenv("XDG_DATA_HOME", dir.c_str(), 1);
  ::setenv("FLEETDESK_ETC", dir.c_str(), 1);
  start_sessions();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(dir);
  return 0;
}

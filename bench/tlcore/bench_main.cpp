// The main of the document library's benchmarks: logs and settings of the
// run go to a private folder, never the user's.
#include <fd/testsupport.h>

#include <benchmark/benchmark.h>

#include <cstdlib>

int main(int argc, char** argv) {
  fd::test::TempDir folder{"tlcore-bench"};
  ::setenv("XDG_DATA_HOME", folder.path().c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", folder.path().c_str(), 1);
  ::setenv("FLEETDESK_ETC", folder.path().c_str(), 1);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

// CSV tables: reading a file and checking it against a column table with two
// unique columns (header, keys, duplicates, content), for a 10,000-line
// table and for a table of the full 3 MiB, against python3's csv module
// reading the same file and checking the two columns with a set.
//
// Counters: "vs_python" is our time over python3's in the same run (aim:
// within 1); python3's time is measured inside python3 (no start-up), as the
// mean of several runs.
#include <rvcommon/csv_common.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

const csv_struct kColumns[] = {
    {"Name", true, true},
    {"Address", true, true},
    {"Note", false, false},
};

class Table : public csv_common {
 public:
  explicit Table(const std::string& path) : csv_common(kColumns, 3, "1.0", "Devices") { m_file_path = path; }
  csv_error_code run() {
    csv_error_code result = read();
    return result == csv_ok ? common_validate() : result;
  }
  csv_error_code select_import_file() override { return csv_ok; }
  csv_error_code validate() override { return common_validate(); }
  csv_error_code csv_to_propertymap() override { return csv_ok; }
  csv_error_code select_export_file() override { return csv_ok; }
  csv_error_code propertymap_to_csv() override { return csv_ok; }
  void report_error(csv_error_code) override {}
};

std::string temp_path(const std::string& name) {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp && *tmp ? tmp : "/tmp") + "/fdbench-" + std::to_string(::getpid()) + "-" + name;
}

// A table of LINES data lines, or as many as fit in MAX_BYTES when LINES is 0.
std::string make_table(const std::string& name, int lines, long long max_bytes) {
  std::string text = ";bench table\r\nVersion:1.0,Service:Devices\r\nName,Address,Note\r\n";
  for (int i = 0; lines == 0 || i < lines; ++i) {
    std::string line = "printer-" + std::to_string(i) + ",10." + std::to_string(i / 65536) + "." +
                       std::to_string(i / 256 % 256) + "." + std::to_string(i % 256) +
                       ",\"Floor 3, room " + std::to_string(i % 40) + "\"\r\n";
    if (lines == 0 && static_cast<long long>(text.size() + line.size()) > max_bytes) break;
    text += line;
  }
  std::string path = temp_path(name);
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

const char kPython[] =
    "import csv, sys, time\n"
    "path, reps = sys.argv[1], int(sys.argv[2])\n"
    "def work():\n"
    "    with open(path, newline='', encoding='latin-1') as f:\n"
    "        rows = list(csv.reader(f))\n"
    "    i = 0\n"
    "    while rows[i] and rows[i][0].startswith(';'):\n"
    "        i += 1\n"
    "    head, names, data = rows[i], rows[i + 1], rows[i + 2:]\n"
    "    assert head[0].startswith('Version:') and head[1].startswith('Service:')\n"
    "    for name in ('Name', 'Address'):\n"
    "        k = names.index(name)\n"
    "        seen = set()\n"
    "        for r in data:\n"
    "            v = r[k]\n"
    "            if v and v in seen:\n"
    "                sys.exit(2)\n"
    "            seen.add(v)\n"
    "work()\n"
    "t = time.perf_counter()\n"
    "for _ in range(reps):\n"
    "    work()\n"
    "print((time.perf_counter() - t) / reps)\n";

// Seconds python3 takes for one read and check of PATH; negative on failure.
double python_seconds(const std::string& path) {
  std::string script = temp_path("read.py");
  std::ofstream(script) << kPython;
  std::string command = "python3 '" + script + "' '" + path + "' 10";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return -1;
  char buffer[64] = {};
  double seconds = -1;
  if (std::fgets(buffer, sizeof buffer, pipe)) seconds = std::atof(buffer);
  if (::pclose(pipe) != 0) seconds = -1;
  std::remove(script.c_str());
  return seconds;
}

void run_table(benchmark::State& state, const std::string& path) {
  for (auto _ : state) {
    Table table(path);
    if (table.run() != csv_ok) {
      state.SkipWithError("the table did not pass its checks");
      return;
    }
  }
  // Our mean over the loop, beside python3's measured now.
  double ours = 0;
  {
    const int reps = 10;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < reps; ++i) {
      Table table(path);
      benchmark::DoNotOptimize(table.run());
    }
    ours = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / reps;
  }
  double python = python_seconds(path);
  state.counters["ours_ms"] = ours * 1e3;
  state.counters["python_ms"] = python * 1e3;
  state.counters["vs_python"] = python > 0 ? ours / python : -1;
  std::remove(path.c_str());
}

void BM_Read10000Lines(benchmark::State& state) { run_table(state, make_table("10k.csv", 10000, 0)); }
void BM_ReadFull3MiB(benchmark::State& state) {
  run_table(state, make_table("3mib.csv", 0, csv_common::kMaxFileSize));
}

}  // namespace

BENCHMARK(BM_Read10000Lines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadFull3MiB)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

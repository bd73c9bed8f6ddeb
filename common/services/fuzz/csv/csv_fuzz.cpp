// Parsing arbitrary bytes as a CSV table and checking it against a fixed
// column table (header, columns, keys, duplicates, content), then reading
// every cell through the column views.  Every failure must be an error code,
// never a crash or a leak.
#include <rvcommon/csv_common.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

volatile int g_sink = 0;

const csv_struct kColumns[] = {
    {"Name", true, true},
    {"Address", true, true},
    {"Note", false, false},
};

class Table : public csv_common {
 public:
  explicit Table(const std::string& path) : csv_common(kColumns, 3, "1.0,1.1", "Devices") { m_file_path = path; }
  void run() {
    if (read() != csv_ok) return;
    if (common_validate() != csv_ok) return;
    int rows = get_rows_count();
    for (const char* name : m_columns.all_names) {
      const csv_row_col& view = m_cell[name];
      for (int r = 0; r <= rows; ++r) {
        if (const char* text = view[r]) g_sink = g_sink + text[0];
      }
    }
  }
  csv_error_code select_import_file() override { return csv_ok; }
  csv_error_code validate() override { return common_validate(); }
  csv_error_code csv_to_propertymap() override { return csv_ok; }
  csv_error_code select_export_file() override { return csv_ok; }
  csv_error_code propertymap_to_csv() override { return csv_ok; }
  void report_error(csv_error_code) override {}
};

std::string g_path;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_path = "/tmp/rvcommon-csv-fuzz-" + std::to_string(::getpid()) + ".csv";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* file = std::fopen(g_path.c_str(), "wb");
  if (!file) return 0;
  if (size) std::fwrite(data, 1, size, file);
  std::fclose(file);
  Table table(g_path);
  table.run();
  std::remove(g_path.c_str());
  return 0;
}

// Device types: loading a file of 1,000 types through the manager against
// libxml2 parsing the same file and reading every value of every entry
// bare, in the same run; and the most specific compatible type of 10,000
// OIDs over those types.
//
// Counters: "load_vs_libxml2" is our time over the baseline's (aim: within
// 2); "lookups_per_second" is the look-up rate (aim: 10,000 well under a
// second).
#include <rvcommon/CRVDeviceTypeMgr.h>

#include <benchmark/benchmark.h>
#include <fd/paths.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

using qvstd::CQVString;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

constexpr int kTypes = 1000;
constexpr int kLookups = 10000;
constexpr const char* kBase = "1.3.6.1.4.1.297.1.11.93.1.21";

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A manager of its own, made from a data folder.
class Manager : public CRVDeviceTypeMgr {
 public:
  explicit Manager(const std::string& folder) : CRVDeviceTypeMgr(folder.c_str()) {}
};

// The OID of type I: 40 devices x 25 software versions.
std::string type_oid(int i) { return std::string(kBase) + "." + std::to_string(i / 25) + ".1." + std::to_string(i % 25); }

// Removes the bench's folder when the program ends.
struct RemovedAtExit {
  fs::path path;
  ~RemovedAtExit() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// A data folder holding a device-type file of kTypes entries, and an empty
// plug-in folder so that no device plug-in is loaded.
const std::string& data_folder() {
  static RemovedAtExit cleanup;
  static const std::string folder = [] {
    const fs::path root = fs::path(fd::paths::temp_dir()) / ("devicetype-bench-" + std::to_string(::getpid()));
    cleanup.path = root;
    fs::create_directories(root / "Target" / "Device");
    fs::create_directories(root / "plugins");
    ::setenv("FLEETDESK_PLUGINDIR", (root / "plugins").c_str(), 1);
    std::ofstream out(root / "Target" / "Device" / CRVDeviceTypeMgr::STR_DEVICETYPE_FILENAME.c_str());
    out << "<?xml version='1.0' encoding='utf-8' ?>\n<DeviceTypeList>\n";
    for (int i = 0; i < kTypes; ++i) {
      const std::string device = std::string(kBase) + "." + std::to_string(i / 25) + ".1";
      out << "  <DeviceType>\n    <OID>" << type_oid(i) << "</OID>\n    <Name>Model " << i / 25 << " Firmware "
          << i % 25 << "</Name>\n    <IsSupportKorrin>true</IsSupportKorrin>\n    <IsSupportSNMP>true</IsSupportSNMP>\n"
          << "    <IsSupportHTTP>" << (i % 2 ? "true" : "false") << "</IsSupportHTTP>\n"
          << "    <RebootMode>SNMPMode</RebootMode>\n    <KOMode>false</KOMode>\n"
          << "    <IsSupportSMIME>false</IsSupportSMIME>\n    <IsSupportIFAXSMIME>false</IsSupportIFAXSMIME>\n"
          << "    <DeviceVersion>" << device << "</DeviceVersion>\n    <DeviceVersionName>Model " << i / 25
          << "</DeviceVersionName>\n    <SoftwareVersion>" << i % 25 << "</SoftwareVersion>\n"
          << "    <SoftwareVersionName>Firmware " << i % 25 << "</SoftwareVersionName>\n"
          << "    <IconID>" << 101 + i % 6 << "</IconID>\n    <CIV>6." << i % 3 << "</CIV>\n"
          << "    <SMBLoginNameLength>20</SMBLoginNameLength>\n  </DeviceType>\n";
    }
    out << "</DeviceTypeList>\n";
    return root.string();
  }();
  return folder;
}

std::string file_path() {
  return data_folder() + "/Target/Device/" + CRVDeviceTypeMgr::STR_DEVICETYPE_FILENAME.c_str();
}

// The baseline: parse the file and read the text of every child of every
// entry.  Answers the number of entries.
int bare_load(const std::string& path) {
  xmlDocPtr doc = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOBLANKS);
  if (!doc) return -1;
  int entries = 0;
  std::size_t bytes = 0;
  for (xmlNodePtr entry = xmlDocGetRootElement(doc)->children; entry; entry = entry->next) {
    if (entry->type != XML_ELEMENT_NODE) continue;
    ++entries;
    for (xmlNodePtr field = entry->children; field; field = field->next) {
      if (field->type != XML_ELEMENT_NODE) continue;
      xmlChar* text = xmlNodeGetContent(field);
      bytes += xmlStrlen(text);
      xmlFree(text);
    }
  }
  xmlFreeDoc(doc);
  benchmark::DoNotOptimize(bytes);
  return entries;
}

void BM_LoadAgainstLibxml2(benchmark::State& state) {
  const std::string folder = data_folder();
  const std::string path = file_path();
  double ours = 0, base = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    auto mgr = std::make_unique<Manager>(folder);
    const double t = seconds_since(start);
    if (mgr->GetDeviceTypeCount() != kTypes) state.SkipWithError("types not loaded");
    mgr.reset();
    start = Clock::now();
    if (bare_load(path) != kTypes) state.SkipWithError("bare load failed");
    base += seconds_since(start);
    ours += t;
    state.SetIterationTime(t);
  }
  state.counters["load_vs_libxml2"] = ours / base;
}

void BM_BestCompatibleType(benchmark::State& state) {
  Manager mgr(data_folder());
  if (mgr.GetDeviceTypeCount() != kTypes) state.SkipWithError("types not loaded");
  // Known types with further components, exact types and unknown devices.
  std::mt19937 random(11);
  std::vector<CQVString> oids;
  for (int i = 0; i < kLookups; ++i) {
    const int type = static_cast<int>(random() % (kTypes + 200));
    std::string oid = type < kTypes ? type_oid(type) : std::string(kBase) + ".999." + std::to_string(type);
    if (i % 2) oid += "." + std::to_string(random() % 9) + ".4.2";
    oids.emplace_back(oid.c_str());
  }
  int found = 0;
  for (auto _ : state) {
    found = 0;
    for (const CQVString& oid : oids) {
      CQVString best;
      if (mgr.GetCompatibleDeviceType(oid, best) == NRVResult::kSuccess) ++found;
    }
    benchmark::DoNotOptimize(found);
  }
  if (found == 0) state.SkipWithError("nothing found");
  state.counters["lookups_per_second"] =
      benchmark::Counter(static_cast<double>(kLookups) * state.iterations(), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_LoadAgainstLibxml2)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_BestCompatibleType)->Unit(benchmark::kMillisecond)->MinTime(1.0);

BENCHMARK_MAIN();

// Settings export and import:
//  - BM_Mb1Export / BM_Mb1Import: an XML settings file of 1,000 devices
//    (maps of about 50 attributes with a password and a List of 10
//    Structures; managed targets with a password and two communities)
//    written by ExportService and read back by the check and the import
//    (over the same service, replacing its targets), against python3's
//    xml.etree writing and parsing the same file.  Counter "vs_python" =
//    ours / python3's (aim: at most 2).
//  - BM_CsvRoundTrip/N: N attribute rows over 10 devices merged into a CSV
//    settings file and written, then parsed and converted back into one map
//    per device, against python3's csv module reading and writing the same
//    file.  Counter "vs_python" (aim: at most 3, about the same at 1,000
//    and 10,000 rows: nothing quadratic).
// python3's times are measured inside python3 (no start-up), as the mean of
// several runs, in the same process run as ours.
#include "test_service.h"

#include <rvcommon/CRVCSVParser.h>
#include <rvcommon/CRVCSVToPropertyMap.h>
#include <rvcommon/CRVCommonServiceTarget.h>
#include <rvcommon/CRVCommonTargetMgr.h>
#include <rvcommon/CRVDeviceTypeMgr.h>
#include <rvcommon/CRVImportExport.h>
#include <rvcommon/CRVPropertyMap.h>
#include <rvcommon/CRVPropertyMapToCSV.h>

#include <fd/dynlib.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The import benchmark expects exactly this many service targets afterwards. Addresses are built
// from the index as i / 256 and i % 256, so the last device, 999, gets 10.0.3.231.
constexpr int kDevices = 1000;
// Serves as the OID in the device type file and as the type of each managed target. Defaults()
// spells the same text out in its DeviceTypeID, so the two have to change together.
constexpr const char* kType = "test-product";

class Observer : public IRVTargetObserver {
 public:
  int NotifyTargetChanged(const CRVCommonTarget&, const CRVCommonTarget&, int) override { return 0; }
  int NotifyNameStyleChanged() override { return 0; }
  int SelectUpgradeDeviceType(const qvstd::CQVString&, const qvstd::CQVString&, EUpgradeType,
                              qvstd::CQVString&) override {
    return -19;
  }
};

// Ends the whole process, so callers need no error path after it. std::exit destroys finished
// statics: once TheWorld() has been built, a failure still runs ~World, while local objects of the
// caller are not destroyed.
[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "importexport_bench: %s\n", what);
  std::exit(1);
}

// Builds one attribute of the defaults file, with the value as both the current and the old one.
// Leaf("NumberUnsigned", "Port", "0") gives attrInfo "NumberUnsigned/Port/Origin/ReadWrite/". Name
// and value go in unescaped, so they must hold no XML special characters, nor a slash in the name.
std::string Leaf(const char* type, const std::string& name, const char* value, const char* privilege = "ReadWrite") {
  return std::string("<PropertyMap attrInfo=\"") + type + "/" + name + "/Origin/" + privilege + "/\"><AttributeValue>" +
         value + "</AttributeValue><AttributeValueOld>" + value + "</AttributeValueOld></PropertyMap>";
}

// LENGTH is written as given, not counted from CHILDREN, so the caller keeps the two in step. Root
// passes 50: the password, 12 * 4 leaves and the Hosts list.
std::string Container(const char* type, const char* name, int length, const std::string& children) {
  return std::string("<PropertyMap attrInfo=\"") + type + "/" + name + "/Origin/ReadWrite/\"><AttributeValue><Length>" +
         std::to_string(length) + "</Length><AttributeType>" + children + "</AttributeType></AttributeValue></PropertyMap>";
}

// Root: Password, 12 attributes of each of four kinds, the List Hosts.
std::string Defaults() {
  std::string leaves = Leaf("String", "Password", "", "ReadWriteSecurity");
  // Names and types here mirror those DeviceMap() creates; a change to one side belongs in the
  // other too.
  for (int i = 0; i < 12; ++i) {
    leaves += Leaf("String", "Text" + std::to_string(i), "");
    leaves += Leaf("NumberUnsigned", "Count" + std::to_string(i), "0");
    leaves += Leaf("NumberSigned", "Offset" + std::to_string(i), "0");
    leaves += Leaf("Boolean", "Flag" + std::to_string(i), "false");
  }
  // The default Hosts list is empty, so the shape of its elements is described apart from it,
  // under ListDefault.
  const std::string host =
      Container("Structure", "Host", 3, Leaf("String", "Address", "") + Leaf("NumberUnsigned", "Port", "0") +
                                            Leaf("String", "Key", "", "ReadWriteSecurity"));
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?><DeviceTypeDefaultList><DeviceTypeDefault><DeviceTypeIDList>"
         "<DeviceTypeID>test-product</DeviceTypeID></DeviceTypeIDList>" +
         Container("Structure", "Root", 50, leaves + Container("List", "Hosts", 0, "")) + "<ListDefault>" + host +
         "</ListDefault></DeviceTypeDefault></DeviceTypeDefaultList>";
}

// Builds the settings of one device, with values derived from its index so that the maps differ.
// For device 7, Count3 is 7 * 13 + 3 = 94, Offset3 is -3 and Flag3 is true because 7 + 3 is even.
// The ten hosts are the same for every device. The result is a raw pointer that the constructor of
// World hands to AddServiceTarget.
CRVPropertyMap* DeviceMap(int device) {
  auto* root = new CRVPropertyMapListOrStruct(CRVPropertyMap::Structure, "Root");
  auto* password = new CRVPropertyMapString("Password", ("secret-" + std::to_string(device)).c_str());
  password->setPrivilege(CRVPropertyMap::ReadWriteSecurity);
  root->append(password);
  for (int i = 0; i < 12; ++i) {
    const std::string n = std::to_string(i);
    root->append(new CRVPropertyMapString(("Text" + n).c_str(), ("value " + n + " of " + std::to_string(device)).c_str()));
    root->append(new CRVPropertyMapNumberUnsigned(("Count" + n).c_str(), static_cast<unsigned>(device * 13 + i)));
    root->append(new CRVPropertyMapNumberSigned(("Offset" + n).c_str(), -i));
    root->append(new CRVPropertyMapBool(("Flag" + n).c_str(), (device + i) % 2 == 0));
  }
  auto* hosts = new CRVPropertyMapListOrStruct(CRVPropertyMap::List, "Hosts");
  for (int h = 0; h < 10; ++h) {
    auto* host = new CRVPropertyMapListOrStruct(CRVPropertyMap::Structure, "Host");
    host->append(new CRVPropertyMapString("Address", ("10.9." + std::to_string(h) + ".1").c_str()));
    host->append(new CRVPropertyMapNumberUnsigned("Port", static_cast<unsigned>(1000 + h)));
    auto* key = new CRVPropertyMapString("Key", ("key-" + std::to_string(h)).c_str());
    key->setPrivilege(CRVPropertyMap::ReadWriteSecurity);
    host->append(key);
    hosts->append(host);
  }
  root->append(hosts);
  return root;
}

// The data folder, the managers and the test service holding the devices,
// made once.
struct World {
  // The order matters: the data folder is filled first, then the managers and the service are
  // started on it, and the devices come last because they need all three. Any failing step ends
  // the process through Fail().
  World() {
    const char* tmp = std::getenv("TMPDIR");
    // The process id keeps parallel runs apart. An empty TMPDIR counts as unset.
    folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/fdbench-" + std::to_string(::getpid()) + "-importexport";
    fs::create_directories(folder + "/Target/Device");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the managers are given the folder.
    std::ofstream(folder + "/Target/Device/BLRVDeviceType.xml")
        << "<DeviceTypeList><DeviceType><OID>" << kType << "</OID><Name>Test Product</Name>"
        << "<IsSupportKorrin>false</IsSupportKorrin><IsSupportSNMP>true</IsSupportSNMP>"
        << "<IsSupportHTTP>true</IsSupportHTTP><CIV>6.3</CIV></DeviceType></DeviceTypeList>";
    fs::create_directories(folder + "/Plugin/TestService");
    fs::copy(RV_TEST_SERVICE_DATA, folder + "/Plugin/TestService",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // Has to follow the copy above, which overwrites existing files and could otherwise replace
    // these defaults with a file of the same name.
    std::ofstream(folder + "/Plugin/TestService/BLRVDefaultProperty.xml", std::ios::trunc) << Defaults();
    ::setenv("FLEETDESK_PLUGINDIR", PMD_TEST_PLUGIN_DIR, 1);
    const qvstd::CQVString path = folder.c_str();
    types = CRVDeviceTypeMgr::GetDeviceTypeMgr(&path);
    targets = CRVCommonTargetMgr::GetTargetMgr(&path, &observer);
    module = fd::dynlib::open_in(RV_TEST_SERVICE_DIR, "rvtestservice");
    auto create = fd::dynlib::function<PFN_CreateRVService>(module, kCreateRVServiceName);
    if (!types || !targets || !create) Fail("no managers or no test service");
    service = static_cast<CRVCommonService*>(create());
    qvstd::CQVString data = folder.c_str();
    if (service->Initialize(data, nullptr) != 0) Fail("the test service does not start");
    // Each device needs two entries: a managed target holding the address and credentials, and a
    // service target holding the settings map. The target ID of the first ties the second to it.
    for (int i = 0; i < kDevices; ++i) {
      CRVCommonTarget* t = nullptr;
      const std::string address = "10.0." + std::to_string(i / 256) + "." + std::to_string(i % 256);
      if (targets->AddTarget(CRVCommonTarget::kDevice, kType, address.c_str(), t) != 0) Fail("no managed target");
      t->SetPassword(("password-" + std::to_string(i)).c_str());
      t->SetCommunity("public-read");
      t->SetWriteCommunity("private-write");
      if (service->AddServiceTarget(t->GetTargetID(), IRVServiceTarget::Active, DeviceMap(i)) != 0)
        Fail("no service target");
    }
  }
  // Tears down in reverse order of use. The service goes before its module is closed, since its
  // code lives there. The folder goes last, after everything that was given its path. The observer
  // is a member, so it outlives this body and with it the target manager that holds its address.
  ~World() {
    service->destroy();
    fd::dynlib::close(module);
    delete targets;
    delete types;
    fs::remove_all(folder);
  }
  std::string folder;
  Observer observer;
  CRVDeviceTypeMgr* types = nullptr;
  CRVCommonTargetMgr* targets = nullptr;
  void* module = nullptr;
  CRVCommonService* service = nullptr;
};

// Built on the first call and shared by the export and import benchmarks, which call it ahead of
// their timed loops. A run filtered to the CSV benchmark never pays for the 1,000 devices.
World& TheWorld() {
  static World world;
  return world;
}

// Runs a python3 script that prints seconds per run; -1 on failure.
double PythonSeconds(const std::string& folder, const char* script, const std::string& args) {
  const std::string path = folder + "/bench.py";
  std::ofstream(path, std::ios::trunc) << script;
  // Only the script path is quoted here; callers put quotes around the paths inside ARGS
  // themselves.
  FILE* pipe = ::popen(("python3 '" + path + "' " + args).c_str(), "r");
  if (!pipe) return -1;
  char buffer[64] = {};
  double seconds = -1;
  if (std::fgets(buffer, sizeof buffer, pipe)) seconds = std::atof(buffer);
  // A script that raises exits with a non-zero status, which overrides whatever was printed. The
  // callers then report vs_python as -1 instead of dividing, and python_ms as -1000.
  if (::pclose(pipe) != 0) seconds = -1;
  return seconds;
}

// The settings file is parsed before the clock starts, so only the writing is measured. The output
// goes to a second file and leaves ours untouched.
const char kXmlWrite[] =
    "import sys, time, xml.etree.ElementTree as ET\n"
    "tree = ET.parse(sys.argv[1])\n"
    "t = time.perf_counter()\n"
    "for _ in range(3):\n"
    "    tree.write(sys.argv[2], encoding='utf-8', xml_declaration=True)\n"
    "print((time.perf_counter() - t) / 3)\n";

// The assertion makes an answer without content fail the script, so it cannot pass as a fast
// parse.
const char kXmlParse[] =
    "import sys, time, xml.etree.ElementTree as ET\n"
    "t = time.perf_counter()\n"
    "for _ in range(3):\n"
    "    assert len(ET.parse(sys.argv[1]).getroot()[0]) > 0\n"
    "print((time.perf_counter() - t) / 3)\n";

// Mean wall time of one call. REPS must be above zero because the total is divided by it.
template <class F>
double Seconds(F&& work, int reps) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < reps; ++i) work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / reps;
}

// The counters come from two further exports after the timed loop, not from the loop's own time.
// Python runs after them because its script parses the file they leave behind.
void BM_Mb1Export(benchmark::State& state) {
  World& world = TheWorld();
  const std::string file = world.folder + "/settings.mb1";
  auto once = [&] {
    CRVImportExport ie;
    if (ie.ExportService(world.targets, world.service, file.c_str()) != 0) Fail("export failed");
  };
  for (auto _ : state) once();
  const double ours = Seconds(once, 2);
  const double python = PythonSeconds(world.folder, kXmlWrite, "'" + file + "' '" + world.folder + "/py.mb1'");
  state.counters["ours_ms"] = ours * 1e3;
  state.counters["python_ms"] = python * 1e3;
  state.counters["vs_python"] = python > 0 ? ours / python : -1;
}

// Writes its own settings file first, so it also works when the export benchmark is filtered out.
void BM_Mb1Import(benchmark::State& state) {
  World& world = TheWorld();
  const std::string file = world.folder + "/settings.mb1";
  {
    CRVImportExport ie;
    if (ie.ExportService(world.targets, world.service, file.c_str()) != 0) Fail("export failed");
  }
  auto once = [&] {
    CRVImportExport ie;
    qvstd::CQVString name;
    // The conditions run left to right, so the import starts only after the check accepted the
    // file. The final count tells replacing from adding: targets added on top of the old ones
    // would exceed kDevices.
    if (ie.ImportServiceFile_CheckServiceInfo(world.targets, world.service, file.c_str(), name) != 0 ||
        ie.ImportServiceFile(world.targets, world.service, file.c_str(), false) != 0 ||
        world.service->GetServiceTargetCount() != kDevices)
      Fail("import failed");
  };
  for (auto _ : state) once();
  const double ours = Seconds(once, 2);
  const double python = PythonSeconds(world.folder, kXmlParse, "'" + file + "'");
  state.counters["ours_ms"] = ours * 1e3;
  state.counters["python_ms"] = python * 1e3;
  state.counters["vs_python"] = python > 0 ? ours / python : -1;
}

// Ten devices with ROWS leaf attributes each: a tenth in a List of Structures
// of nine members, the rest in Root.
std::vector<std::unique_ptr<CRVPropertyMap>> CsvDevices(int rows) {
  std::vector<std::unique_ptr<CRVPropertyMap>> devices;
  for (int d = 0; d < 10; ++d) {
    auto* root = new CRVPropertyMapListOrStruct(CRVPropertyMap::Structure, "Root");
    // The division rounds down and Root takes up the difference, so the total stays exact. With
    // 1,000 rows there are 11 items with 99 members and 901 attributes in Root; with 10,000 there
    // are 111 items, 999 members and 9,001 attributes. Below 90 rows the list is empty.
    const int items = rows / 90;
    // The comma and the quotes in each text force CSV quoting and escaping on both sides of the
    // comparison.
    for (int i = 0; i < rows - items * 9; ++i)
      root->append(new CRVPropertyMapString(("Attr" + std::to_string(i)).c_str(),
                                            ("text, \"" + std::to_string(i * d) + "\"").c_str()));
    auto* list = new CRVPropertyMapListOrStruct(CRVPropertyMap::List, "Items");
    for (int i = 0; i < items; ++i) {
      auto* item = new CRVPropertyMapListOrStruct(CRVPropertyMap::Structure, "Item");
      for (int m = 0; m < 9; ++m)
        item->append(new CRVPropertyMapNumberUnsigned(("M" + std::to_string(m)).c_str(), static_cast<unsigned>(i + m)));
      list->append(item);
    }
    root->append(list);
    // The vector takes ownership of the finished tree through its root.
    devices.emplace_back(root);
  }
  return devices;
}

// The first round trip is left out of the time, and the mean covers the next five. The script
// reads the file we wrote, so it has to run after at least one of our own round trips.
const char kCsv[] =
    "import csv, sys, time\n"
    "def work():\n"
    "    with open(sys.argv[1], newline='') as f:\n"
    "        rows = list(csv.reader(f))\n"
    "    with open(sys.argv[2], 'w', newline='') as f:\n"
    "        csv.writer(f).writerows(rows)\n"
    "work()\n"
    "t = time.perf_counter()\n"
    "for _ in range(5):\n"
    "    work()\n"
    "print((time.perf_counter() - t) / 5)\n";

// Uses a folder of its own and plain target objects, without the managers or the service. Building
// the device maps stays outside the timed loop.
void BM_CsvRoundTrip(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const char* tmp = std::getenv("TMPDIR");
  const std::string folder =
      std::string(tmp && *tmp ? tmp : "/tmp") + "/fdbench-" + std::to_string(::getpid()) + "-csv";
  fs::create_directories(folder);
  const std::string file = folder + "/settings.csv";
  const auto devices = CsvDevices(rows);
  std::vector<CRVCommonTarget> managed(10);
  for (int d = 0; d < 10; ++d) {
    managed[d].SetTargetID(("D" + std::to_string(d)).c_str());
    managed[d].SetAddress(("10.0.0." + std::to_string(d)).c_str());
    managed[d].SetDeviceType(kType);
  }
  auto once = [&] {
    CRVPropertyMapToCSV writer;
    // All ten devices go into the same writer before the file is written, which is how their
    // values are merged into one file.
    for (int d = 0; d < 10; ++d)
      if (!writer.readPropertyMap(devices[d]->getPropertyMapListOrStruct(), &managed[d], "TestService"))
        Fail("conversion failed");
    if (writer.writeCSV(file.c_str()) != 0) Fail("write failed");
    // The parser is declared before the reader that keeps a pointer to it, so it is destroyed
    // after the reader.
    CRVCSVParser parser;
    if (!parser.open_csv(file.c_str())) Fail("read failed");
    CRVCSVToPropertyMap reader;
    reader.setCSVParser(&parser);
    std::vector<CRVPropertyMap*> maps;
    if (!reader.getPmList(maps) || maps.size() != 10) Fail("conversion back failed");
  };
  for (auto _ : state) once();
  const double ours = Seconds(once, 3);
  const double python = PythonSeconds(folder, kCsv, "'" + file + "' '" + folder + "/py.csv'");
  state.counters["ours_ms"] = ours * 1e3;
  state.counters["python_ms"] = python * 1e3;
  state.counters["vs_python"] = python > 0 ? ours / python : -1;
  fs::remove_all(folder);
}

}  // namespace

BENCHMARK(BM_Mb1Export)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Mb1Import)->Unit(benchmark::kMillisecond)->Iterations(1);
// With no fixed iteration count, the library may call the function several times with growing
// counts. Each call sets up, runs python3 and removes its folder again, so no call depends on
// files of an earlier one.
BENCHMARK(BM_CsvRoundTrip)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

// Property maps: save and load of a 20,000-node map against libxml2 parsing
// and serialising the same file, and copy plus compareWithOrigin by
// identity at 2,000 and 20,000 items.
//
// Counters: "round_trip_vs_libxml2" is our save plus load over libxml2's
// serialising plus parsing of the same file in the same run (aim: within
// 3), with the two halves beside it (our save also makes the tree and
// syncs the file to disk before renaming it into place); "growth" is the time at 20,000 items over
// the time at 2,000 (aim: about 15 at most for ten times the items).
#include <rvcommon/CRVPropertyMapReader.h>
#include <rvcommon/CRVPropertyMapService.h>

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

using PM = CRVPropertyMap;
using Clock = std::chrono::steady_clock;

namespace {

// A List of ITEMS Structures, each with an identity column "IP" and eight
// more attributes: ten nodes an item.
std::unique_ptr<CRVPropertyMapListOrStruct> make_map(int items) {
  auto root = std::make_unique<CRVPropertyMapListOrStruct>(PM::List, "Devices");
  for (int i = 0; i < items; ++i) {
    auto* item = new CRVPropertyMapListOrStruct(PM::Structure, "Device");
    std::string ip = "10." + std::to_string(i / 65536) + "." + std::to_string(i / 256 % 256) + "." + std::to_string(i % 256);
    item->append(new CRVPropertyMapString("IP", ip.c_str()));
    item->append(new CRVPropertyMapString("Name", ("printer-" + std::to_string(i)).c_str()));
    item->append(new CRVPropertyMapString("Location", "Floor 3, room 12"));
    item->append(new CRVPropertyMapNumberUnsigned("Port", 161));
    item->append(new CRVPropertyMapNumberSigned("Offset", -i));
    item->append(new CRVPropertyMapBool("Enabled", i % 2 == 0));
    item->append(new CRVPropertyMapTime("Seen", 46373.5 + i / 1440.0));
    item->append(new CRVPropertyMapBinary("Blob", BinaryTag{4, "AQID"}));
    auto* pw = new CRVPropertyMapString("Comment", "managed");
    item->append(pw);
    root->append(item);
  }
  return root;
}

std::string temp_path(const char* name) {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp && *tmp ? tmp : "/tmp") + "/fdbench-" + std::to_string(::getpid()) + "-" + name;
}

double save_ours(PM* map, const std::string& path) {
  auto start = Clock::now();
  CRVXMLReader reader;
  reader.CreateDocument();
  reader.CreateRootNode("ServiceTargets");
  IXMLDOMElement root;
  reader.GetRootNode(&root);
  IXMLDOMNode element;
  reader.AddNewNode(&element, &root, CRVPropertyMapReader::m_strPathPropertyMap, "");
  if (CRVPropertyMapReader::SetPropertyMap(&reader, &element, map, nullptr) != 0 || reader.SaveFile(path.c_str()) != 0)
    std::abort();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double load_ours(const std::string& path) {
  auto start = Clock::now();
  CRVXMLReader reader;
  if (!reader.LoadFile(path.c_str())) std::abort();
  IXMLDOMElement root;
  IXMLDOMNode element;
  reader.GetRootNode(&root);
  reader.GetChildNode(&root, CRVPropertyMapReader::m_strPathPropertyMap, &element);
  PM* map = nullptr;
  if (CRVPropertyMapReader::GetPropertyMap(&reader, &element, &map, nullptr) != 0) std::abort();
  delete map;
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double save_libxml2(xmlDocPtr doc, const std::string& path) {
  auto start = Clock::now();
  if (xmlSaveFileEnc(path.c_str(), doc, "utf-8") < 0) std::abort();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Our save and load of the map against libxml2 serialising and parsing the
// same file, each timed in the same iteration.
void BM_SaveLoadAgainstLibxml2(benchmark::State& state) {
  auto map = make_map(2000);
  std::string ours = temp_path("ours.xml"), theirs = temp_path("theirs.xml");
  double t_save = 0, t_load = 0, t_serialise = 0, t_parse = 0;
  for (auto _ : state) {
    double save = save_ours(map.get(), ours);
    double load = load_ours(ours);
    auto start = Clock::now();
    xmlDocPtr doc = xmlReadFile(ours.c_str(), nullptr, XML_PARSE_NONET);
    if (!doc) std::abort();
    double parse = std::chrono::duration<double>(Clock::now() - start).count();
    double serialise = save_libxml2(doc, theirs);
    xmlFreeDoc(doc);
    t_save += save;
    t_load += load;
    t_parse += parse;
    t_serialise += serialise;
    state.SetIterationTime(save + load);
  }
  state.counters["save_vs_serialise"] = t_save / t_serialise;
  state.counters["load_vs_parse"] = t_load / t_parse;
  state.counters["round_trip_vs_libxml2"] = (t_save + t_load) / (t_serialise + t_parse);
  std::remove(ours.c_str());
  std::remove(theirs.c_str());
}

double copy_and_compare(CRVPropertyMapListOrStruct& target) {
  auto start = Clock::now();
  PM* copy = nullptr;
  CRVPropertyMapService::CreatePropertyMapCopy(&target, copy);
  if (!CRVPropertyMapService::compareWithOrigin(target, *copy->getPropertyMapListOrStruct(), "IP")) std::abort();
  delete copy;
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_CopyAndCompareByIdentity(benchmark::State& state) {
  auto map = make_map(static_cast<int>(state.range(0)));
  for (auto _ : state) state.SetIterationTime(copy_and_compare(*map));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_CopyAndCompareGrowth(benchmark::State& state) {
  auto small = make_map(2000);
  auto large = make_map(20000);
  double t_small = 0, t_large = 0;
  for (auto _ : state) {
    double a = copy_and_compare(*small);
    double b = copy_and_compare(*large);
    t_small += a;
    t_large += b;
    state.SetIterationTime(a + b);
  }
  state.counters["growth"] = t_large / t_small;
}

}  // namespace

BENCHMARK(BM_SaveLoadAgainstLibxml2)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CopyAndCompareByIdentity)->Arg(2000)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyAndCompareGrowth)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();

// Display maps: building the display tree of a List of 10,000 Structures
// (five members each) against building the same texts alone, and sorting
// that list by a NumberSigned column against std::sort of the keys already
// extracted, both in the same run.
//
// Counters: "create_vs_texts" and "sort_vs_std_sort" are our time over the
// baseline's (aim: within 3 each).  The build runs twice: with the
// allocator's defaults (glibc hands the freed tree back to the system and
// faults it in again on the next build) and, argument 1, with that trimming
// off, as in a program whose heap stays in use.  The sort also reports
// "sort_vs_extract_and_std_sort": against walking the items for their keys
// plus std::sort, the least work any sort of the tree must do.
#include <rvcommon/CRVCommonServiceTarget.h>
#include <rvcommon/CRVDisplayPropertyMapCreator.h>

#include <benchmark/benchmark.h>
#include <mfcstd/COleDateTime.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <memory>
#include <random>
#include <string>
#include <vector>

using qvstd::CQVString;
using ADS = CRVAttributeDisplayStyle;
using PM = CRVPropertyMap;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kItems = 10000;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A List of kItems Structures: Name, Enabled, Offset, Port, Seen.
CRVPropertyMap* make_map() {
  std::mt19937 random(7);
  auto* list = new CRVPropertyMapListOrStruct(PM::List, "Devices");
  for (int i = 0; i < kItems; ++i) {
    auto* item = new CRVPropertyMapListOrStruct(PM::Structure, "Device");
    item->append(new CRVPropertyMapString("Name", ("printer-" + std::to_string(i)).c_str()));
    item->append(new CRVPropertyMapBool("Enabled", i % 2 == 0));
    item->append(new CRVPropertyMapNumberSigned("Offset", static_cast<std::int32_t>(random()) % 100000 - 50000));
    item->append(new CRVPropertyMapNumberUnsigned("Port", random()));
    item->append(new CRVPropertyMapTime("Seen", 46373.5 + i / 1440.0));
    list->append(item);
  }
  return list;
}

ADS* child(ADS* parent, const char* name, ADS::EAttributeType type, unsigned priority) {
  auto* node = new ADS(name);
  node->setAttrType(type);
  node->setVisible(true);
  node->setPriority(priority);
  parent->append(node);
  return node;
}

std::unique_ptr<ADS> make_styles() {
  auto root = std::make_unique<ADS>("Devices");
  root->setAttrType(ADS::ADSList);
  root->setVisible(true);
  ADS* item = child(root.get(), "Device", ADS::ADSStructure, 0);
  child(item, "Name", ADS::ADSString, 0);
  child(item, "Enabled", ADS::ADSBoolean01, 1);
  child(item, "Offset", ADS::ADSNumberSigned, 2);
  child(item, "Port", ADS::ADSNumberUnsigned, 3);
  child(item, "Seen", ADS::ADSTime, 4);
  return root;
}

// The five texts of each item, made directly.
double build_texts(CRVPropertyMap* map, std::vector<CQVString>& texts) {
  const CQVString words[2] = {"Not Permitted", "Permitted"};
  auto start = Clock::now();
  texts.clear();
  texts.reserve(5 * kItems);
  auto* list = map->getPropertyMapListOrStruct();
  for (unsigned i = 0; i < list->count(); ++i) {
    auto* item = (*list)[i]->getPropertyMapListOrStruct();
    texts.push_back((*item)[0]->getPropertyMapString()->getValue());
    texts.push_back(words[(*item)[1]->getPropertyMapBool()->getValue() ? 1 : 0]);
    texts.push_back(std::to_string((*item)[2]->getPropertyMapNumberSigned()->getValue()).c_str());
    texts.push_back(
        std::to_string(static_cast<std::int32_t>((*item)[3]->getPropertyMapNumberUnsigned()->getValue())).c_str());
    mfcstd::COleDateTime t((*item)[4]->getPropertyMapTime()->getValue());
    texts.push_back(t.Format(mfcstd::VAR_TIMEVALUEONLY, mfcstd::LANG_USER_DEFAULT).GetString());
  }
  return seconds_since(start);
}

void BM_CreateDPMNodeAgainstTexts(benchmark::State& state) {
  if (state.range(0) == 1) mallopt(M_TRIM_THRESHOLD, 1 << 30);
  CRVCommonServiceTarget target("T1", make_map());
  std::unique_ptr<ADS> styles = make_styles();
  std::vector<CQVString> texts;
  double ours = 0, base = 0;
  for (auto _ : state) {
    CRVDisplayPropertyMap* tree = nullptr;
    auto start = Clock::now();
    CRVDisplayPropertyMapCreator::CreateDPMNode(&target, target.GetPropertyMap(), styles.get(), tree, 0);
    double t = seconds_since(start);
    if (!tree) state.SkipWithError("no tree");
    delete tree;
    double b = build_texts(target.GetPropertyMap(), texts);
    ours += t;
    base += b;
    state.SetIterationTime(t);
  }
  state.counters["create_vs_texts"] = ours / base;
  if (state.range(0) == 1) mallopt(M_TRIM_THRESHOLD, 128 * 1024);
}

void BM_SortListAscendAgainstStdSort(benchmark::State& state) {
  CRVCommonServiceTarget target("T1", make_map());
  std::unique_ptr<ADS> styles = make_styles();
  CRVDisplayPropertyMap* tree = nullptr;
  CRVDisplayPropertyMapCreator::CreateDPMNode(&target, target.GetPropertyMap(), styles.get(), tree, 0);
  std::unique_ptr<CRVDisplayPropertyMap> owner(tree);
  CRVDisplayPropertyMapList* list = tree ? tree->getDisplayPropertyMapList() : nullptr;
  if (!list) {
    state.SkipWithError("no list");
    return;
  }
  double ours = 0, base = 0, walk = 0;
  for (auto _ : state) {
    // A fresh order each round (Port holds random numbers).
    list->sortListAscend("Port");
    std::vector<long> keys;
    keys.reserve(list->count());
    auto start = Clock::now();
    for (unsigned i = 0; i < list->count(); ++i) {
      auto* cell = (*list)[i]->getDisplayPropertyMapStruct()->find("Offset")->getDisplayPropertyMapString();
      keys.push_back(std::atol(cell->getValue().c_str()));
    }
    walk += seconds_since(start);
    start = Clock::now();
    std::sort(keys.begin(), keys.end());
    double b = seconds_since(start);
    benchmark::DoNotOptimize(keys.data());
    start = Clock::now();
    bool sorted = list->sortListAscend("Offset");
    double t = seconds_since(start);
    if (!sorted) state.SkipWithError("not sorted");
    ours += t;
    base += b;
    state.SetIterationTime(t);
  }
  state.counters["sort_vs_std_sort"] = ours / base;
  state.counters["sort_vs_extract_and_std_sort"] = ours / (walk + base);
}

}  // namespace

BENCHMARK(BM_CreateDPMNodeAgainstTexts)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SortListAscendAgainstStdSort)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();

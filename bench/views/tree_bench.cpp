// The item tree at size: a service of many devices with 30 attributes each
// loaded into items and its attribute columns collected, against building
// the same display maps into a QStandardItemModel; one attribute update of
// a device against rebuilding that device's attributes.
//
// BM_UpdateAgainstRebuild times the update, the rebuild and the fresh
// display map both take, interleaved in one run so that the counters
// compare like with like on a loaded machine: "rebuild_over_update" is how
// many times cheaper the update is; "map_us", "update_us" and "rebuild_us"
// are the mean costs of one call (the time shown is that of 50 updates).  Argument 0 takes the maps from the test
// description, argument 1 from the common conversion of a property map with
// its display styles, as a service makes them.
#include "model_support.h"

#include <views/CRVServiceItem.h>
#include <views/CRVServiceTargetItem.h>

#include <rvcommon/CRVAttributeDisplayStyle.h>
#include <rvcommon/CRVCommonServiceTarget.h>
#include <rvcommon/CRVDisplayPropertyMapCreator.h>
#include <rvcommon/CRVPropertyMap.h>
#include <rvcommon/CRVServiceTargetList.h>

#include <QStandardItem>
#include <QStandardItemModel>
#include <QString>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

using namespace views_test;

namespace {

constexpr int kAttributes = 30;

// 30 attributes: 24 scalars, 3 lists of three structured elements, 3
// structures of two members.
Node DeviceMap(int device) {
  Node root = Struct("Root", {});
  for (int i = 0; i < kAttributes; ++i) {
    const std::string name = "Attr" + std::to_string(i);
    Node node;
    if (i % 10 == 3) {
      std::vector<Node> elements;
      for (int e = 0; e < 3; ++e)
        elements.push_back(Struct(name + "Item#" + std::to_string(e),
                                  {Scalar("Key", std::to_string(e)), Scalar("Value", "v" + std::to_string(device))}));
      node = List(name, std::move(elements));
    } else if (i % 10 == 7) {
      node = Struct(name, {Scalar("Low", "1"), Scalar("High", std::to_string(device))});
    } else {
      node = Scalar(name, "value " + std::to_string(device * kAttributes + i));
    }
    node.priority = static_cast<unsigned>(i);
    root.children.push_back(std::move(node));
  }
  return root;
}

// DeviceMap(0) as a service holds it: a property map and the display
// styles of its attributes.
class ConvertedDevice {
 public:
  ConvertedDevice() : m_target("D0", PropertyMap()), m_styles(Style("Root", CRVAttributeDisplayStyle::ADSStructure, 0)) {
    for (int i = 0; i < kAttributes; ++i) {
      const std::string name = "Attr" + std::to_string(i);
      const auto priority = static_cast<unsigned>(i);
      if (i % 10 == 3) {
        auto* list = Style(name, CRVAttributeDisplayStyle::ADSList, priority);
        auto* item = Style(name + "Item", CRVAttributeDisplayStyle::ADSStructure, 0);
        item->append(Style("Key", CRVAttributeDisplayStyle::ADSString, 0));
        item->append(Style("Value", CRVAttributeDisplayStyle::ADSString, 1));
        list->append(item);
        m_styles->append(list);
      } else if (i % 10 == 7) {
        auto* members = Style(name, CRVAttributeDisplayStyle::ADSStructure, priority);
        members->append(Style("Low", CRVAttributeDisplayStyle::ADSString, 0));
        members->append(Style("High", CRVAttributeDisplayStyle::ADSString, 1));
        m_styles->append(members);
      } else {
        m_styles->append(Style(name, CRVAttributeDisplayStyle::ADSString, priority));
      }
    }
  }

  // A new display map, as the service target's own GetDisplayPropertyMap
  // makes it (without the managed target's columns).
  CRVDisplayPropertyMap* Convert() {
    CRVDisplayPropertyMap* map = nullptr;
    CRVDisplayPropertyMapCreator::CreateDPMNode(&m_target, m_target.GetPropertyMap(), m_styles.get(), map, 0);
    if (CRVDisplayPropertyMapStruct* root = map ? map->getDisplayPropertyMapStruct() : nullptr) root->sortByPriority();
    return map;
  }

 private:
  static CRVPropertyMap* PropertyMap() {
    using PM = CRVPropertyMap;
    auto* root = new CRVPropertyMapListOrStruct(PM::Structure, "Root");
    for (int i = 0; i < kAttributes; ++i) {
      const std::string name = "Attr" + std::to_string(i);
      if (i % 10 == 3) {
        auto* list = new CRVPropertyMapListOrStruct(PM::List, name.c_str());
        for (int e = 0; e < 3; ++e) {
          auto* item = new CRVPropertyMapListOrStruct(PM::Structure, (name + "Item#" + std::to_string(e)).c_str());
          item->append(new CRVPropertyMapString("Key", std::to_string(e).c_str()));
          item->append(new CRVPropertyMapString("Value", "v0"));
          list->append(item);
        }
        root->append(list);
      } else if (i % 10 == 7) {
        auto* members = new CRVPropertyMapListOrStruct(PM::Structure, name.c_str());
        members->append(new CRVPropertyMapString("Low", "1"));
        members->append(new CRVPropertyMapString("High", "0"));
        root->append(members);
      } else {
        root->append(new CRVPropertyMapString(name.c_str(), ("value " + std::to_string(i)).c_str()));
      }
    }
    return root;
  }

  static CRVAttributeDisplayStyle* Style(const std::string& name, CRVAttributeDisplayStyle::EAttributeType type,
                                         unsigned priority) {
    auto* style = new CRVAttributeDisplayStyle(name.c_str());
    style->setAttrType(type);
    style->setDisplayName(name.c_str());
    style->setMaxDisplayLength(10);
    style->setVisible(true);
    style->setPriority(priority);
    return style;
  }

  CRVCommonServiceTarget m_target;
  std::unique_ptr<CRVAttributeDisplayStyle> m_styles;
};

std::unique_ptr<FakeService> MakeService(int devices) {
  auto service = std::make_unique<FakeService>("Bench");
  for (int d = 0; d < devices; ++d) service->AddTarget("D" + std::to_string(d), DeviceMap(d));
  return service;
}

// One display node into a row of QStandardItems (name, value) under PARENT.
void AddToModel(QStandardItem* parent, CRVDisplayPropertyMap* node) {
  QList<QStandardItem*> row;
  row << new QStandardItem(QString::fromUtf8(node->getDisplayName().c_str()));
  QString value;
  if (CRVDisplayPropertyMapList* list = node->getDisplayPropertyMapList())
    value = QString::fromUtf8(list->getValue().c_str());
  else if (CRVDisplayPropertyMapString* text = node->getDisplayPropertyMapString())
    value = QString::fromUtf8(text->getValue().c_str());
  row << new QStandardItem(value);
  parent->appendRow(row);
  QStandardItem* item = row.front();
  if (CRVDisplayPropertyMapList* list = node->getDisplayPropertyMapList()) {
    for (unsigned i = 0; i < list->count(); ++i) AddToModel(item, (*list)[i]);
  } else if (CRVDisplayPropertyMapStruct* members = node->getDisplayPropertyMapStruct()) {
    for (unsigned i = 0; i < members->count(); ++i) AddToModel(item, (*members)[i]);
  }
}

void BM_LoadTargetItemsAndColumns(benchmark::State& state) {
  auto service = MakeService(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    CRVServiceItem item;
    item.SetService(service.get());
    item.LoadTargetItems();
    std::vector<CRVAttributeColumn> columns;
    item.CollectAttributeColumns(columns);
    benchmark::DoNotOptimize(columns.data());
    state.PauseTiming();  // the tree is freed outside the measurement
    item.DeleteAllChildren();
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LoadTargetItemsAndColumns)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_QStandardItemModelBaseline(benchmark::State& state) {
  auto service = MakeService(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    QStandardItemModel model;
    CRVServiceTargetList targets;
    service->GetServiceTargetList(targets);
    QStandardItem* root = model.invisibleRootItem();
    for (unsigned t = 0; t < targets.GetItemCount(); ++t) {
      CRVDisplayPropertyMap* raw = nullptr;
      if (targets.GetItem(t)->GetDisplayPropertyMap(raw) != 0 || !raw) continue;
      std::unique_ptr<CRVDisplayPropertyMap> map(raw);
      AddToModel(root, map.get());
    }
    benchmark::DoNotOptimize(model.rowCount());
    state.PauseTiming();
    model.clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_QStandardItemModelBaseline)->Arg(10000)->Unit(benchmark::kMillisecond);

// Column collection alone over an already loaded service: linear in the
// devices.
void BM_CollectAttributeColumns(benchmark::State& state) {
  auto service = MakeService(static_cast<int>(state.range(0)));
  CRVServiceItem item;
  item.SetService(service.get());
  item.LoadTargetItems();
  for (auto _ : state) {
    std::vector<CRVAttributeColumn> columns;
    item.CollectAttributeColumns(columns);
    benchmark::DoNotOptimize(columns.data());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CollectAttributeColumns)->Arg(1000)->Arg(4000)->Arg(10000)->Complexity()->Unit(benchmark::kMicrosecond);

void BM_ApplyUpdateOneAttribute(benchmark::State& state) {
  FakeService service("Bench");
  FakeTarget* target = service.AddTarget("D0", DeviceMap(0));
  CRVServiceTargetItem device;
  device.SetServiceTarget(target);
  device.BuildPropertyTree();
  for (auto _ : state) benchmark::DoNotOptimize(device.ApplyUpdate("Root/Attr12", 1));
}
BENCHMARK(BM_ApplyUpdateOneAttribute);

void BM_BuildPropertyTreeOneDevice(benchmark::State& state) {
  FakeService service("Bench");
  FakeTarget* target = service.AddTarget("D0", DeviceMap(0));
  CRVServiceTargetItem device;
  device.SetServiceTarget(target);
  for (auto _ : state) benchmark::DoNotOptimize(device.BuildPropertyTree());
}
BENCHMARK(BM_BuildPropertyTreeOneDevice);

// What both of the above pay first: the fresh display map of the device.
void BM_DisplayMapOfOneDevice(benchmark::State& state) {
  FakeService service("Bench");
  FakeTarget* target = service.AddTarget("D0", DeviceMap(0));
  for (auto _ : state) {
    CRVDisplayPropertyMap* map = nullptr;
    target->GetDisplayPropertyMap(map);
    delete map;
  }
}
BENCHMARK(BM_DisplayMapOfOneDevice);

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_UpdateAgainstRebuild(benchmark::State& state) {
  FakeService service("Bench");
  FakeTarget* target = service.AddTarget("D0", DeviceMap(0));
  ConvertedDevice converted;
  if (state.range(0) == 1) target->make_map = [&converted] { return converted.Convert(); };
  CRVServiceTargetItem device;
  device.SetServiceTarget(target);
  if (!device.BuildPropertyTree() || !device.ApplyUpdate("Root/Attr12", 1)) {
    state.SkipWithError("no device tree");
    return;
  }
  constexpr int kCalls = 50;
  double update = 0, rebuild = 0, map = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kCalls; ++i) benchmark::DoNotOptimize(device.ApplyUpdate("Root/Attr12", 1));
    const double u = SecondsSince(start);
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < kCalls; ++i) {
      CRVDisplayPropertyMap* fresh = nullptr;
      target->GetDisplayPropertyMap(fresh);
      benchmark::DoNotOptimize(fresh);
      delete fresh;
    }
    map += SecondsSince(start);
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < kCalls; ++i) benchmark::DoNotOptimize(device.BuildPropertyTree());
    rebuild += SecondsSince(start);
    update += u;
    state.SetIterationTime(u);
  }
  const double calls = static_cast<double>(state.iterations()) * kCalls;
  state.counters["rebuild_over_update"] = rebuild / update;
  state.counters["map_us"] = map / calls * 1e6;
  state.counters["update_us"] = update / calls * 1e6;
  state.counters["rebuild_us"] = rebuild / calls * 1e6;
}
BENCHMARK(BM_UpdateAgainstRebuild)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(0.5);

}  // namespace

BENCHMARK_MAIN();

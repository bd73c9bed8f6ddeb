// The item tree at size: a service of many devices with 30 attributes each
// loaded into items and its attribute columns collected, against building
// the same display maps into a QStandardItemModel; one attribute update of
// a device against rebuilding that device's attributes.
#include "model_support.h"

#include <views/CRVServiceItem.h>
#include <views/CRVServiceTargetItem.h>

#include <rvcommon/CRVServiceTargetList.h>

#include <QStandardItem>
#include <QStandardItemModel>
#include <QString>

#include <benchmark/benchmark.h>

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

}  // namespace

BENCHMARK_MAIN();

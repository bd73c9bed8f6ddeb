// The list pane showing a service of 10 000 devices x 20 attribute columns,
// then one column-click sort, each against a QStandardItemModel in a
// QTableView filled and sorted with the same texts.  Each benchmark also
// reports its longest single iteration (the longest stall of the window).
#include "model_support.h"

#include <views/CRVItem.h>
#include <views/CRVRightView.h>
#include <views/CRVServiceItem.h>
#include <views/CRVServiceTargetItem.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

using namespace views_test;

namespace {

constexpr int kDevices = 10000;
constexpr int kColumns = 20;

// Statics because Qt refers to argc and argv for as long as the application exists; one object
// serves all benchmarks in the process.
QApplication& app() {
  static int argc = 1;
  static char name[] = "bench_views_panes";
  static char* argv[] = {name, nullptr};
  static QApplication* a = new QApplication(argc, argv);
  return *a;
}

// One service with its devices loaded into items, and the texts the list
// shows for them (for the baseline).
struct World {
  // Builds the data once for both sides: the devices go into the service, the service's items are
  // loaded, and the texts are then read back from those items. The baseline therefore shows what
  // the items report and not a second computation of it.
  World() {
    Node description;
    description.name = "Root";
    description.kind = CRVDisplayPropertyMap::Structure;
    for (int c = 0; c < kColumns; ++c)
      description.children.push_back(Scalar("Attr" + std::to_string(c), "", static_cast<unsigned>(c + 1)));
    for (int d = 0; d < kDevices; ++d) {
      // Each device starts from a copy of the common description, and only the values differ.
      // Device 1 has 7919 in Attr0, and device 0 has 4726 in Attr1.
      Node map = description;
      for (int c = 0; c < kColumns; ++c)
        map.children[static_cast<std::size_t>(c)].value = std::to_string((d * 7919 + c * 104729) % 100003);
      service.AddTarget("dev" + std::to_string(d), map);
    }
    item.SetName("Service");
    item.SetService(&service);
    // Needs the service set on the line before; the loop below reads the children that this call
    // creates.
    item.LoadTargetItems();
    for (int d = 0; d < item.GetChildCount(); ++d) {
      CRVItem* device = item.GetChild(static_cast<unsigned>(d));
      // The status text comes first and the attribute texts follow, so a row holds kColumns + 1 =
      // 21 texts. The casts are unchecked and rely on the devices and their children being
      // CRVPropertyItem objects.
      std::vector<QString> row{static_cast<CRVPropertyItem*>(device)->GetStatusText().c_str()};
      for (int c = 0; c < device->GetChildCount(); ++c)
        row.push_back(static_cast<CRVPropertyItem*>(device->GetChild(static_cast<unsigned>(c)))->GetValueText().c_str());
      texts.push_back(std::move(row));
    }
  }
  // Declared before item, which is given its address, so that it is constructed earlier and would
  // be destroyed later.
  FakeService service{"Service"};
  CRVServiceItem item;
  std::vector<std::vector<QString>> texts;
};

// Built on the first call and shared by the benchmarks, which fetch it before their timed loops so
// that the loading is not measured. It is not deleted.
World& world() {
  static World* w = new World();
  return *w;
}

// Times each iteration by hand to find the longest one.
template <class Work>
void Timed(benchmark::State& state, Work work) {
  // The library reports a mean, which hides a single slow pass: for 12, 40 and 15 ms it shows
  // about 22, while this counter shows 40.
  double longest = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    work();
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    longest = std::max(longest, took.count());
  }
  state.counters["longest_ms"] = longest;
}

void BM_ShowDevices(benchmark::State& state) {
  app();
  World& w = world();
  CRVRightView view;
  view.resize(900, 500);
  // Shown before timing, so that the passes deal with a visible window that has painting to do.
  view.show();
  Timed(state, [&] {
    view.ShowItem(&w.item);
    // Layout and painting are posted as events, so they must be run inside the timed work to count
    // towards the stall.
    QApplication::processEvents();
  });
}
BENCHMARK(BM_ShowDevices)->Unit(benchmark::kMillisecond)->UseRealTime();

void FillBaseline(QStandardItemModel& model, const World& w) {
  // Drops the rows of the previous pass together with the columns, which is why the column count
  // is set again right after. The extra column is for the status text.
  model.clear();
  model.setColumnCount(kColumns + 1);
  for (const auto& texts : w.texts) {
    QList<QStandardItem*> row;
    for (const QString& text : texts) row << new QStandardItem(text);
    model.appendRow(row);
  }
}

void BM_ShowDevicesBaseline(benchmark::State& state) {
  app();
  World& w = world();
  QStandardItemModel model;
  QTableView view;
  view.setModel(&model);
  view.resize(900, 500);
  view.show();
  Timed(state, [&] {
    // Holds back repainting while the rows go in. Updates come back on before processEvents, so
    // the one repaint of the full table falls inside the measured time.
    view.setUpdatesEnabled(false);
    FillBaseline(model, w);
    view.setUpdatesEnabled(true);
    QApplication::processEvents();
  });
}
BENCHMARK(BM_ShowDevicesBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SortByColumn(benchmark::State& state) {
  app();
  World& w = world();
  CRVRightView view;
  view.resize(900, 500);
  view.show();
  // Done once outside the timed work, so only the click and the events it causes are measured.
  view.ShowItem(&w.item);
  Timed(state, [&] {
    view.Pane().OnColumnClick(5);
    QApplication::processEvents();
  });
}
BENCHMARK(BM_SortByColumn)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SortByColumnBaseline(benchmark::State& state) {
  app();
  World& w = world();
  QStandardItemModel model;
  QTableView view;
  view.setModel(&model);
  view.resize(900, 500);
  view.show();
  FillBaseline(model, w);
  bool descending = false;
  Timed(state, [&] {
    // Column 0 holds the status, so column 5 is the fifth attribute text. The direction alternates
    // so that no pass sorts rows already in the requested order.
    model.sort(5, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    descending = !descending;
    QApplication::processEvents();
  });
}
BENCHMARK(BM_SortByColumnBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

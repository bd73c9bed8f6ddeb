// The main window over a service of 10 000 devices shown in the list: Select
// All as the menu, the toolbar or Ctrl+A runs it (every row selected, then
// the state of every command refreshed for that selection), against a
// QTableView over a QStandardItemModel of 10 000 rows selecting all.  Each
// benchmark also reports its longest single iteration.
#include "model_support.h"

#include <frame/CMainFrame.h>

#include <shell/CRVServiceMgr.h>
#include <shell/CRVUIMgr.h>
#include <views/CRVItem.h>
#include <views/CRVRightView.h>
#include <views/CRVServiceItem.h>
#include <views/CRVServiceTargetItem.h>
#include <views/CRVTreeMgr.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QStandardItemModel>
#include <QTableView>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

using namespace views_test;

namespace {

constexpr int kDevices = 10000;

QApplication& App() {
  static int argc = 1;
  static char name[] = "bench_frame";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// Times each iteration by hand to find the longest one; RESET runs between
// iterations, untimed.
template <class Work, class Reset>
void Timed(benchmark::State& state, Work work, Reset reset) {
  double longest = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    work();
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    longest = std::max(longest, took.count());
    state.PauseTiming();
    reset();
    state.ResumeTiming();
  }
  state.counters["longest_ms"] = longest;
}

void BM_SelectAllAndCommandStates(benchmark::State& state) {
  App();
  FakeService service("Jobs");
  auto* top = new CRVTopItem();
  auto* service_item = new CRVServiceItem();
  service_item->SetName("Jobs");
  service_item->SetService(&service);
  top->AddChild(service_item);
  service_item->SetParent(top);
  for (int i = 0; i < kDevices; ++i) {
    auto* device = new CRVServiceTargetItem();
    device->SetServiceTarget(service.AddTarget("device-" + std::to_string(i), Scalar("Name", std::to_string(i))));
    service_item->AddChild(device);
    device->SetParent(service_item);
  }
  CRVTreeMgr::GetInstance()->SetTopItem(top);
  CRVServiceMgr::GetInstance()->AppendService(&service, nullptr);
  CRVServiceMgr::GetInstance()->SetServiceItem(service_item, &service);
  CRVUIMgr::GetInstance()->Init();
  {
    CMainFrame frame;
    frame.resize(1000, 600);
    frame.show();
    tleframe::FramePanes* panes = frame.GetPanes();
    panes->SelectNode(service_item->GetTreeItem());
    panes->ShowItem(service_item);
    frame.SetActiveView(tleframe::kViewTree);
    QApplication::processEvents();

    std::vector<CRVItem*> selected;
    Timed(
        state,
        [&] {
          frame.OnCommand(tleframe::kCmdSelectAll, 0);
          QApplication::processEvents();
        },
        [&] {
          panes->GetSelectedItems(selected);
          if (selected.size() != static_cast<std::size_t>(kDevices)) state.SkipWithError("not every row selected");
          frame.GetRightView()->clearSelection();
          frame.SetActiveView(tleframe::kViewTree);
          QApplication::processEvents();
        });
    frame.SetExitQuestion([] { return 2; });
  }
  CRVServiceMgr::DestroyInstance();
  CRVTreeMgr::GetInstance()->Destroy();
}
BENCHMARK(BM_SelectAllAndCommandStates)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SelectAllBaseline(benchmark::State& state) {
  App();
  QStandardItemModel model;
  model.setColumnCount(2);
  for (int i = 0; i < kDevices; ++i)
    model.appendRow({new QStandardItem(QString("device-%1").arg(i)), new QStandardItem(QString::number(i))});
  QTableView view;
  view.setModel(&model);
  view.setSelectionBehavior(QAbstractItemView::SelectRows);
  view.setSelectionMode(QAbstractItemView::ExtendedSelection);
  view.resize(1000, 600);
  view.show();
  QApplication::processEvents();
  Timed(
      state,
      [&] {
        view.selectAll();
        QApplication::processEvents();
      },
      [&] {
        if (view.selectionModel()->selectedRows().size() != kDevices) state.SkipWithError("not every row selected");
        view.clearSelection();
        QApplication::processEvents();
      });
}
BENCHMARK(BM_SelectAllBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

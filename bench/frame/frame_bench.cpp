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

// Measures selecting all of 10,000 rows in the program's main window and in a plain Qt table. Both
// benchmarks build and show their window untimed, then give Timed one step that selects and one
// that counts the selected rows and clears them again. The main window reads from process-wide
// managers, which are filled before the frame is made and taken down after its block has ended.
constexpr int kDevices = 10000;

// QApplication keeps a reference to argc and needs argv for its whole life, so both are static.
// The object is made on the first call, shared by both benchmarks and not deleted.
QApplication& App() {
  static int argc = 1;
  static char name[] = "bench_frame";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// Times each iteration by hand to find the longest one; RESET runs between
// iterations, untimed, and returns an error text when the work went wrong.
template <class Work, class Reset>
void Timed(benchmark::State& state, Work work, Reset reset) {
  double longest = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    work();
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    longest = std::max(longest, took.count());
    // Both the library's clock and the manual measurement have stopped by now, so checking and
    // clearing count in neither figure.
    state.PauseTiming();
    const std::string error = reset();
    if (!error.empty()) {
      state.SkipWithError(error.c_str());
      break;
    }
    state.ResumeTiming();
  }
  state.counters["longest_ms"] = longest;
}

// The library may call this several times while it settles the iteration count, so each call
// builds its own service and items.
void BM_SelectAllAndCommandStates(benchmark::State& state) {
  App();
  FakeService service("Jobs");
  auto* top = new CRVTopItem();
  auto* service_item = new CRVServiceItem();
  service_item->SetName("Jobs");
  service_item->SetService(&service);
  top->AddChild(service_item);
  service_item->SetParent(top);
  // Device 98, for example, gets the name device-98 and the location room 1, as 98 % 97 is 1.
  for (int i = 0; i < kDevices; ++i) {
    Node map;
    map.name = "Root";
    map.kind = CRVDisplayPropertyMap::Structure;
    map.children = {Scalar("Name", "device-" + std::to_string(i), 1), Scalar("Location", "room " + std::to_string(i % 97), 2)};
    service.AddTarget("device-" + std::to_string(i), map);
  }
  service_item->LoadTargetItems();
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
    // With fewer rows on show, Select All would have less to do and its time would not compare
    // with the baseline's.
    if (frame.GetRightView()->model()->rowCount() != kDevices) {
      state.SkipWithError(
          (std::to_string(frame.GetRightView()->model()->rowCount()) + " rows shown, not every device").c_str());
      return;
    }

    std::vector<CRVItem*> selected;
    Timed(
        state,
        [&] {
          frame.OnCommand(tleframe::kCmdSelectAll, 0);
          // Events the command has queued are handled inside the timed step, so delayed work such
          // as repainting counts too.
          QApplication::processEvents();
        },
        [&] {
          panes->GetSelectedItems(selected);
          const std::size_t count = selected.size();
          // The next iteration must start with nothing selected and the tree view active, as the
          // first did; handling the events here keeps the cost of clearing out of the next time.
          frame.GetRightView()->clearSelection();
          frame.SetActiveView(tleframe::kViewTree);
          QApplication::processEvents();
          return count == static_cast<std::size_t>(kDevices) ? std::string()
                                                              : std::to_string(count) + " rows selected";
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
  // Declared after the model and so destroyed before it; setModel leaves the model with its owner.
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
        // selectedRows gives one index per fully selected row, so two columns still make 10,000,
        // not 20,000.
        const auto count = view.selectionModel()->selectedRows().size();
        view.clearSelection();
        QApplication::processEvents();
        return count == kDevices ? std::string() : std::to_string(count) + " rows selected";
      });
}
BENCHMARK(BM_SelectAllBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

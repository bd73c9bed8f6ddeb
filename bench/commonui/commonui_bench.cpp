// The contents confirmation of an import (10 000 rows x 10 columns, shown
// and painted once) against a bare Qt table of the same cells doing the
// same; and how long the GUI thread takes to answer an event while a worker
// sends 10 000 positions to a progress display.
#include "rvcommonui/CRVCommonDialog.h"
#include "rvcommonui/CRVDialogTestSeam.h"
#include "rvcommonui/CRVProgressDlg.h"

#include <fd/ui.h>
#include <rvcommon/cell.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QTableWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <vector>

namespace {

constexpr int kRows = 10000;
constexpr int kColumns = 10;

// QApplication keeps references to argc and argv, so they are static and outlive this call. The
// object is made once and is not deleted.
QApplication& app() {
  static int argc = 1;
  static char name[] = "bench_commonui";
  static char* argv[] = {name, nullptr};
  static QApplication* a = new QApplication(argc, argv);
  return *a;
}

// Repeatable, scattered numbers below 100003: row 1, column 1 gives 112648 % 100003 = 12645. The
// largest sum, about 80 million, fits an int.
std::string CellText(int row, int column) { return std::to_string((row * 7919 + column * 104729) % 100003); }

void FillGrid(cell& grid) {
  for (int c = 0; c < kColumns; ++c) grid.insert(("C" + std::to_string(c)).c_str());
  grid.move_to_next_line();
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) grid.insert(CellText(r, c).c_str());
    grid.move_to_next_line();
  }
}

void BM_ReportImportList(benchmark::State& state) {
  app();
  cell grid;
  FillGrid(grid);
  mfcstd::CString name = "User";
  // Called with the dialog that opens. The grab renders it into a pixmap, so painting is part of
  // the measured time, and the returned 1 answers the dialog so that the loop can go on.
  rvcommonui::testing::DialogAnswerer answer([](int, QDialog* d) {
    benchmark::DoNotOptimize(d->grab());
    return 1;
  });
  for (auto _ : state) benchmark::DoNotOptimize(CRVCommonDialog::report_import_list(&grid, name));
}
BENCHMARK(BM_ReportImportList)->Unit(benchmark::kMillisecond);

void BM_BareQtTable(benchmark::State& state) {
  app();
  cell grid;
  FillGrid(grid);
  for (auto _ : state) {
    QDialog dialog;
    dialog.resize(560, 380);
    // The dialog is the parent and the table owns its items, so all of them are freed, within the
    // timing, when the dialog leaves scope.
    auto* table = new QTableWidget(&dialog);
    table->setGeometry(12, 38, 536, 262);
    const csv_row_col& header = grid[0];
    table->setColumnCount(header.size());
    for (int c = 0; c < header.size(); ++c) table->setHorizontalHeaderItem(c, new QTableWidgetItem(header[c]));
    table->setRowCount(grid.row_count() - 1);
    for (int r = 1; r < grid.row_count(); ++r) {
      const csv_row_col& row = grid[r];
      for (int c = 0; c < header.size(); ++c) table->setItem(r - 1, c, new QTableWidgetItem(row[c]));
    }
    dialog.show();
    benchmark::DoNotOptimize(dialog.grab());
  }
}
BENCHMARK(BM_BareQtTable)->Unit(benchmark::kMillisecond);

// While a worker posts 10 000 positions, it also posts a probe every 500
// positions; the GUI thread notes how long each probe waited.
void BM_ProgressEventLatency(benchmark::State& state) {
  app();
  // Collects the waits of all iterations; the average and maximum are taken over the whole run.
  std::vector<double> waits;
  std::mutex lock;
  for (auto _ : state) {
    CRVProgressDlg* dlg = CRVProgressDlg::CreateInstance(0, 100, 1);
    dlg->Show("Working");
    fd::ui::run_with_progress(nullptr, [&] {
      for (int i = 1; i <= 10000; ++i) {
        // Stays within 1 to 100: i = 99 gives 100 and i = 100 gives 1.
        dlg->SetPos(i % 100 + 1);
        // 10 000 positions with a probe at every 500th make 20 probes per iteration.
        if (i % 500 == 0) {
          const auto sent = std::chrono::steady_clock::now();
          // The queued call runs on the thread of qApp once its event loop reaches it, so the wait
          // includes the events ahead of it. The send time is captured by value because it is gone
          // from the worker's stack by then; the list and the lock outlive the loop.
          QMetaObject::invokeMethod(
              qApp,
              [&, sent] {
                std::lock_guard<std::mutex> guard(lock);
                waits.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - sent)
                                    .count());
              },
              Qt::QueuedConnection);
        }
      }
      return 0;
    });
    // Runs probes still queued when the worker has finished, so that they are counted before the
    // dialog closes.
    QCoreApplication::processEvents();
    dlg->Close();
  }
  std::lock_guard<std::mutex> guard(lock);
  // With no probes, the average would divide by zero and the maximum would read past the end of an
  // empty list.
  if (!waits.empty()) {
    double sum = 0;
    for (double w : waits) sum += w;
    state.counters["probe_wait_avg_us"] = sum / static_cast<double>(waits.size());
    state.counters["probe_wait_max_us"] = *std::max_element(waits.begin(), waits.end());
  }
}
BENCHMARK(BM_ProgressEventLatency)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

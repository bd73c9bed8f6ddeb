// The extended list with 10 000 rows x 5 columns against a standard item
// model in a table view doing the same work: filling, sorting by a column,
// and checking every row of a column.
#include "views/CRVListCtrlExt.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QStandardItemModel>
#include <QTableView>

namespace {

constexpr int kRows = 10000;
constexpr int kColumns = 5;

// Qt keeps references to argc and argv, hence the statics. The single application object is shared
// by all benchmarks here and is not deleted.
QApplication& app() {
  static int argc = 1;
  static char name[] = "bench_views";
  static char* argv[] = {name, nullptr};
  static QApplication* a = new QApplication(argc, argv);
  return *a;
}

// Repeatable, scattered numbers: row 0 of column 1 gives 104729 % 100003 = 4726, and row 13 of
// column 0 gives 102947 % 100003 = 2944. The modulus is a prime above kRows, so no text occurs
// twice within a column and a sort has no ties. The largest product is about 80 million, which
// fits an int.
QString CellText(int row, int column) {
  return QString::number((row * 7919 + column * 104729) % 100003);
}

// InsertItem already supplies the text of column 0, so the inner loop starts at 1.
void FillList(CRVListCtrlExt& list) {
  for (int c = 0; c < kColumns; ++c) list.InsertColumn(c, QString("C%1").arg(c));
  for (int r = 0; r < kRows; ++r) {
    list.InsertItem(r, CellText(r, 0));
    for (int c = 1; c < kColumns; ++c) list.SetItemText(r, c, CellText(r, c));
  }
}

void FillModel(QStandardItemModel& model) {
  model.setColumnCount(kColumns);
  for (int r = 0; r < kRows; ++r) {
    QList<QStandardItem*> row;
    for (int c = 0; c < kColumns; ++c) row << new QStandardItem(CellText(r, c));
    // The model takes ownership of the items, so nothing is deleted here.
    model.appendRow(row);
  }
}

void BM_ListFill(benchmark::State& state) {
  app();
  for (auto _ : state) {
    CRVListCtrlExt list;
    FillList(list);
    benchmark::DoNotOptimize(list.GetItemCount());
  }
}
BENCHMARK(BM_ListFill)->Unit(benchmark::kMillisecond);

void BM_ModelFill(benchmark::State& state) {
  app();
  for (auto _ : state) {
    QStandardItemModel model;
    QTableView view;
    // Attached before filling, so the view handles the row insertions as they happen and its share
    // of the work is timed too.
    view.setModel(&model);
    FillModel(model);
    benchmark::DoNotOptimize(model.rowCount());
  }
}
BENCHMARK(BM_ModelFill)->Unit(benchmark::kMillisecond);

void BM_ListSort(benchmark::State& state) {
  app();
  CRVListCtrlExt list;
  FillList(list);
  list.Header()->SetColumnSortable(1, true);
  bool ascending = true;
  for (auto _ : state) {
    list.SortItemsByColumn(1, ascending);
    // Turning the direction round makes each pass reorder the rows; repeating one direction would
    // time a sort of rows already in order.
    ascending = !ascending;
  }
}
BENCHMARK(BM_ListSort)->Unit(benchmark::kMillisecond);

void BM_ModelSort(benchmark::State& state) {
  app();
  QStandardItemModel model;
  QTableView view;
  view.setModel(&model);
  FillModel(model);
  bool ascending = true;
  for (auto _ : state) {
    view.sortByColumn(1, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    ascending = !ascending;
  }
}
BENCHMARK(BM_ModelSort)->Unit(benchmark::kMillisecond);

void BM_ListCheckAllFromHeader(benchmark::State& state) {
  app();
  CRVListCtrlExt list;
  FillList(list);
  list.Header()->SetColumnCheckBox(2, true);
  // Gives each row a cleared check box in column 2 before timing starts, so the first click has a
  // uniform column to work on.
  for (int r = 0; r < kRows; ++r) list.Rows().SetCheck(r, 2, 0);
  for (auto _ : state) list.OnHeaderCheckBoxClicked(2);  // all checked, then all cleared
}
BENCHMARK(BM_ListCheckAllFromHeader)->Unit(benchmark::kMillisecond);

void BM_ModelCheckAll(benchmark::State& state) {
  app();
  QStandardItemModel model;
  QTableView view;
  view.setModel(&model);
  FillModel(model);
  bool checked = true;
  for (auto _ : state) {
    for (int r = 0; r < kRows; ++r)
      model.item(r, 2)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    // Has to flip, because QStandardItem ignores a value it already holds and later passes would
    // then measure almost nothing.
    checked = !checked;
  }
}
BENCHMARK(BM_ModelCheckAll)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

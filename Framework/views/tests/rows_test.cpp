// The list control's records and rules, driven without a window.
#include "views/ListCtrlRows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records every report to the parent, in order.
struct Recorder : ListCtrlNotify {
  std::vector<std::string> log;
  ListCtrlRows* rows = nullptr;
  int headerCheckSeenAtChange = -1;
  void ValueChanged(int row, int column) override {
    log.push_back("value " + std::to_string(row) + "," + std::to_string(column));
    // The header box has not followed yet while the parent handles this.
    headerCheckSeenAtChange = rows->GetHeaderCheck(column);
  }
  void HeaderCheckBoxClicked(int column) override {
    log.push_back("headerbox " + std::to_string(column));
  }
  void HeaderClicked(int column) override { log.push_back("header " + std::to_string(column)); }
};

class RowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rows.notify = &recorder;
    recorder.rows = &rows;
  }
  // A list of the given texts in column 0 and two more empty columns.
  void Fill(const std::vector<QString>& texts) {
    for (int c = 0; c < 3; ++c) ASSERT_EQ(rows.InsertColumn(c), c);
    for (const auto& t : texts) rows.InsertItem(rows.GetItemCount(), t);
  }
  ListHeaderColumns header;
  ListCtrlRows rows{header};
  Recorder recorder;
};

TEST_F(RowsTest, ClickDecidesByCellRecord) {
  Fill({"a", "b", "c", "d"});
  rows.SetCheck(0, 1, 0);
  rows.SetCellEditable(0, 1, true);  // check box wins over the editor
  rows.SetCheck(1, 1, 0);
  rows.EnableRow(1, false);          // disabled row ignores clicks
  rows.SetCellEditable(2, 1, true);
  rows.SetCellSpin(2, 2, true, 1, 64);
  rows.SetCellSpin(3, 2, false, 5, 6);  // bounds kept only with the flag
  QStringList choices{"x", "y"};
  rows.SetCellCombo(3, 1, true, &choices, 1);

  using A = ListCtrlRows::ClickAction;
  struct Case {
    int row, column;
    A action;
    int checkAfter;
  } cases[] = {
      {0, 1, A::Toggled, 1}, {0, 1, A::Toggled, 0}, {1, 1, A::None, 0},   {2, 1, A::OpenEdit, -1},
      {2, 2, A::OpenSpin, -1}, {3, 1, A::OpenCombo, -1}, {3, 2, A::None, -1}, {9, 0, A::None, -1},
      {0, 7, A::None, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rows.ClickCell(c.row, c.column), c.action) << c.row << "," << c.column;
    EXPECT_EQ(rows.GetCheck(c.row, c.column), c.checkAfter) << c.row << "," << c.column;
  }
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"value 0,1", "value 0,1"}));
  EXPECT_EQ(rows.Cell(2, 2)->spinUpper, 64);
  EXPECT_EQ(rows.Cell(3, 2)->spinUpper, 10);
  EXPECT_EQ(rows.GetItemText(3, 1), "y");
}

TEST_F(RowsTest, CellClicksDriveTheHeaderBox) {
  Fill({"a", "b", "c"});
  header.SetColumnCheckBox(1, true);
  for (int r = 0; r < 3; ++r) rows.SetCheck(r, 1, 1);
  EXPECT_TRUE(rows.GetHeaderCheck(1));

  rows.ClickCell(1, 1);  // cleared
  EXPECT_FALSE(rows.GetHeaderCheck(1));
  EXPECT_EQ(recorder.headerCheckSeenAtChange, 1);
  rows.ClickCell(1, 1);  // checked again
  EXPECT_TRUE(rows.GetHeaderCheck(1));
  EXPECT_EQ(recorder.headerCheckSeenAtChange, 0);

  // A row without a box in the column keeps the header box clear.
  rows.InsertItem(3, "d");
  rows.ClickCell(0, 1);
  rows.ClickCell(0, 1);
  EXPECT_EQ(rows.GetCheckedCount(1), 3);
  EXPECT_FALSE(rows.GetHeaderCheck(1));
}

TEST_F(RowsTest, HeaderBoxSetsTheColumnAndKeepsCellsWithoutBox) {
  Fill({"a", "b", "c"});
  header.SetColumnCheckBox(2, true);
  rows.SetCheck(0, 2, 0);
  rows.SetCheck(2, 2, 1);  // row 1 has no box
  rows.OnHeaderCheckBoxClicked(2);
  EXPECT_TRUE(rows.GetHeaderCheck(2));
  EXPECT_EQ(rows.GetCheck(0, 2), 1);
  EXPECT_EQ(rows.GetCheck(1, 2), -1);
  EXPECT_EQ(rows.GetCheck(2, 2), 1);
  rows.OnHeaderCheckBoxClicked(2);
  EXPECT_FALSE(rows.GetHeaderCheck(2));
  EXPECT_EQ(rows.GetCheck(0, 2), 0);
  EXPECT_EQ(rows.GetCheck(1, 2), -1);
  EXPECT_EQ(rows.GetCheck(2, 2), 0);
  rows.OnHeaderCheckBoxClicked(1);  // no header box: nothing
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"headerbox 2", "headerbox 2"}));

  // The column click that follows a press on the box neither sorts nor reports.
  header.SetColumnSortable(2, true);
  header.SetCheckBoxHit(2, true);
  rows.OnColumnClick(2);
  EXPECT_EQ(rows.sortColumn, -1);
  EXPECT_EQ(recorder.log.size(), 2u);
}

TEST_F(RowsTest, ColumnClicksSortByStoredTextsAndToggle) {
  Fill({"9", "b", "10", "B", "a"});
  rows.SetItemText(4, 1, "x");
  header.SetColumnSortable(0, true);
  header.SetColumnSortable(1, true);

  auto column0 = [&] {
    QStringList out;
    for (int r = 0; r < rows.GetItemCount(); ++r) out << rows.GetItemText(r, 0);
    return out;
  };
  rows.OnColumnClick(0);
  EXPECT_TRUE(rows.sortAscending);
  QStringList ascending = column0();
  EXPECT_LT(ascending.indexOf("10"), ascending.indexOf("9"));  // texts, not numbers
  EXPECT_LT(ascending.indexOf("a"), ascending.indexOf("b"));
  EXPECT_NE(ascending.indexOf("b"), ascending.indexOf("B"));
  rows.OnColumnClick(0);
  EXPECT_FALSE(rows.sortAscending);
  QStringList descending = column0();
  std::reverse(descending.begin(), descending.end());
  EXPECT_EQ(descending, ascending);
  EXPECT_EQ(header.GetSortColumn(), 0);
  EXPECT_FALSE(header.Column(0)->ascending);

  // Another column sorts ascending; the row with "x" goes last.
  rows.OnColumnClick(1);
  EXPECT_EQ(rows.sortColumn, 1);
  EXPECT_TRUE(rows.sortAscending);
  EXPECT_EQ(header.GetSortColumn(), 1);
  EXPECT_EQ(rows.GetItemText(4, 0), "a");

  // A column that is not sortable changes nothing but still reports.
  rows.OnColumnClick(2);
  EXPECT_EQ(rows.sortColumn, 1);
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"header 0", "header 0", "header 1", "header 2"}));
}

TEST_F(RowsTest, InvalidIndexesAndCaseRules) {
  Fill({"a"});
  // The caller's item data is not kept: the row's value starts at 0.
  EXPECT_EQ(rows.InsertItem(ListItemDesc{1, "b", 2, 77}), 1);
  EXPECT_EQ(rows.GetItemData(1), 0);
  EXPECT_EQ(rows.Cell(1, 0)->image, 2);
  EXPECT_EQ(rows.InsertItem(ListItemDesc{-1, "z", -1, 0}), -1);
  EXPECT_EQ(rows.InsertItem(99, "c"), 2);  // clamped to the end

  // Failure values for an invalid row or column.
  EXPECT_EQ(rows.GetCheck(5, 0), -1);
  EXPECT_EQ(rows.GetItemText(0, 5), "");
  EXPECT_FALSE(rows.IsCellBold(-1, 0));
  EXPECT_EQ(rows.GetCellData(0, 3), 0);
  EXPECT_EQ(rows.GetCheckedCount(3), 0);
  rows.SetItemText(7, 0, "lost");
  EXPECT_EQ(rows.GetItemCount(), 3);

  // Drop-down cells: an index beyond the choices shows choice 0; a null list does nothing.
  QStringList choices{"left", "", "right"};
  rows.SetCellCombo(0, 1, true, &choices, 9);
  EXPECT_EQ(rows.GetItemText(0, 1), "left");
  EXPECT_EQ(rows.Cell(0, 1)->comboChoice, 0);
  rows.SetCellCombo(0, 2, true, nullptr, 0);
  EXPECT_FALSE(rows.Cell(0, 2)->combo);
  EXPECT_FALSE(rows.SetComboSelection(0, 1, 3));
  EXPECT_FALSE(rows.SetComboSelection(0, 2, 0));
  EXPECT_TRUE(rows.SetComboSelection(0, 1, 2));
  EXPECT_EQ(rows.Cell(0, 1)->comboChoice, 2);

  // A null text keeps the displayed text and empties the stored one.
  rows.SetItemText(0, 0, nullptr);
  EXPECT_EQ(rows.GetItemText(0, 0), "a");
  EXPECT_EQ(rows.Cell(0, 0)->text, "");
  // An invalid colour stands for the window colours.
  rows.SetItemText(0, 2, nullptr, QColor(), QColor(Qt::red));
  EXPECT_EQ(rows.Cell(0, 2)->textColor, rows.colors.windowText);
  EXPECT_EQ(rows.Cell(0, 2)->backColor, QColor(Qt::red));

  // Inserting and deleting a column keeps one cell per column in every row.
  rows.SetCheck(0, 2, 1);
  EXPECT_EQ(rows.InsertColumn(1), 1);
  EXPECT_EQ(rows.GetCheck(0, 3), 1);
  EXPECT_EQ(rows.GetCheck(0, 1), -1);
  EXPECT_TRUE(rows.DeleteColumn(1));
  EXPECT_EQ(rows.GetCheck(0, 2), 1);
  EXPECT_FALSE(rows.DeleteColumn(3));
}

TEST_F(RowsTest, SwapsAndMovesCarryTheWholeRow) {
  Fill({"a", "b", "c", "d"});
  rows.SetItemText(1, 1, "b1");
  rows.SetCheck(1, 2, 1);
  rows.SetItemData(1, 42);
  rows.SetCellBold(1, 1, true);
  rows.SetCurSel(1);

  ASSERT_TRUE(rows.SwapRows(1, 3));
  EXPECT_EQ(rows.GetItemText(3, 0), "b");
  EXPECT_EQ(rows.GetItemText(3, 1), "b1");
  EXPECT_EQ(rows.Cell(3, 1)->text, "b1");
  EXPECT_EQ(rows.Cell(1, 0)->text, "d");
  EXPECT_EQ(rows.GetCheck(3, 2), 1);
  EXPECT_EQ(rows.GetItemData(3), 42);
  EXPECT_TRUE(rows.IsCellBold(3, 1));
  EXPECT_TRUE(rows.IsItemSelected(3));
  EXPECT_FALSE(rows.IsItemSelected(1));
  EXPECT_EQ(rows.GetFirstSelectedItem(), 3);
  EXPECT_FALSE(rows.SwapRows(0, 4));

  auto order = [&] {
    QString out;
    for (int r = 0; r < rows.GetItemCount(); ++r) out += rows.GetItemText(r, 0);
    return out;
  };
  ASSERT_EQ(order(), "adcb");
  struct Move {
    int kind;  // 0 up, 1 down, 2 top, 3 bottom
    int row, count;
    const char* after;
  } moves[] = {
      {0, 0, 1, "adcb"},  {1, 3, 1, "adcb"},  // at the ends: nothing
      {0, 3, 9, "badc"},  {1, 0, -1, "badc"},  // past the top stops at row 0
      {1, 0, 2, "adbc"},  {0, 2, -1, "adcb"},  // a negative count moves the other way
      {2, 2, 0, "cadb"},  {3, 0, 0, "adbc"},
  };
  for (const auto& m : moves) {
    switch (m.kind) {
      case 0: rows.MoveRowUp(m.row, m.count); break;
      case 1: rows.MoveRowDown(m.row, m.count); break;
      case 2: rows.MoveRowToTop(m.row); break;
      default: rows.MoveRowToBottom(m.row); break;
    }
    EXPECT_EQ(order(), m.after) << m.kind << " " << m.row << " " << m.count;
  }
}

TEST_F(RowsTest, SelectionQueries) {
  Fill({"a", "b", "c"});
  EXPECT_EQ(rows.GetFirstSelectedItem(), -1);
  rows.SelectItem(7, false);
  EXPECT_EQ(rows.GetSelectedCount(), 0);
  rows.SelectItem(7, true);  // clamped to the last row
  rows.SelectItem(0, false);
  EXPECT_EQ(rows.GetSelectedCount(), 2);
  EXPECT_EQ(rows.FindNextSelectedItem(-1), 0);
  EXPECT_EQ(rows.FindNextSelectedItem(0), 2);
  EXPECT_EQ(rows.FindNextSelectedItem(2), -1);
  rows.DeselectItem(0);
  EXPECT_EQ(rows.GetFirstSelectedItem(), 2);
}

TEST(HeaderColumnsTest, PressedSortAndOptionRules) {
  ListHeaderColumns header;
  std::vector<int> redrawn;
  header.redraw = [&](int c) { redrawn.push_back(c); };
  for (int c = 0; c < 3; ++c) header.Insert(c);
  header.SetColumnStyle(1, 0);
  header.SetColumnSortable(2, true);
  redrawn.clear();

  header.SetPressedColumn(0);
  header.SetPressedColumn(1);  // style 0: the previous column stays pressed
  EXPECT_EQ(header.GetPressedColumn(), 0);
  header.SetPressedColumn(2);
  EXPECT_EQ(header.GetPressedColumn(), 2);
  EXPECT_EQ(redrawn, (std::vector<int>{0, 0, 2}));

  header.SetSortMark(0, true);  // not sortable
  EXPECT_EQ(header.GetSortColumn(), -1);
  header.SetSortMark(2, false);
  EXPECT_EQ(header.GetSortColumn(), 2);
  EXPECT_FALSE(header.Column(2)->ascending);

  // Invalid columns: setters do nothing, getters give 0.
  header.SetColumnData(5, 9);
  EXPECT_EQ(header.GetColumnData(5), 0);
  EXPECT_EQ(header.GetColumnStyle(-1), 0);
  header.SetColumnLines(0, nullptr);
  EXPECT_FALSE(header.Column(0)->lines.has_value());
  const QStringList lines{"one", "two"};
  header.SetColumnLines(0, &lines);
  EXPECT_EQ(*header.Column(0)->lines, lines);

  redrawn.clear();
  header.SetOption(1, 7);
  header.SetOption(3, 1);
  header.SetOption(9, 1);
  EXPECT_EQ(header.Gap(), 7);
  EXPECT_TRUE(header.WidenLayout());
  EXPECT_EQ(redrawn, (std::vector<int>{-1, -1}));

  // Deleting the pressed last column resets it; the sort column stays.
  header.Remove(2);
  EXPECT_EQ(header.GetPressedColumn(), -1);
  EXPECT_EQ(header.GetSortColumn(), 2);
}

}  // namespace

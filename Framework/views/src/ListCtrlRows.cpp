/*
 * Keeps the list's records and the rules for changing them, without any widget. Each row is a heap
 * record holding one cell per header column, so column changes go through the header and all rows
 * together. Edits store their value and then ask for a redraw. Clicks enter through ClickCell,
 * OnHeaderCheckBoxClicked and OnColumnClick, which change the records and tell the notify target
 * if there is one. Row operations also adjust current_, so that it keeps pointing at the same
 * record, or is -1 when there is none.
 */
#include "views/ListCtrlRows.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

CRVListCtrlCell ListCtrlRows::DefaultCell() const {
  CRVListCtrlCell cell;
  cell.textColor = colors.windowText;
  cell.backColor = colors.window;
  return cell;
}

int ListCtrlRows::InsertColumn(int index) {
  if (index < 0) return -1;
  // A position past the end appends: with 2 columns, index 7 becomes 2. The clamp must come before
  // the header grows, since the same index is then used in every row.
  index = std::min(index, GetColumnCount());
  header_.Insert(index);
  for (auto& row : rows_) row->cells.insert(row->cells.begin() + index, DefaultCell());
  return index;
}

bool ListCtrlRows::DeleteColumn(int column) {
  if (!IsValidColumn(column)) return false;
  for (auto& row : rows_) row->cells.erase(row->cells.begin() + column);
  header_.Remove(column);
  return true;
}

int ListCtrlRows::InsertItem(const ListItemDesc& item) {
  if (item.item < 0) return -1;
  // The stored position can differ from the requested one, so callers should use the returned
  // index: asking for 10 in a list of 3 gives 3.
  const int index = std::min(item.item, GetItemCount());
  auto row = std::make_unique<ListCtrlRow>();
  row->cells.assign(GetColumnCount(), DefaultCell());
  if (!row->cells.empty()) {
    row->cells[0].image = item.image;
    row->cells[0].text = item.text;
    row->cells[0].shown = item.text;
  }
  rows_.insert(rows_.begin() + index, std::move(row));
  // The current record has moved down by one: current 2 with an insert at 1 becomes 3. A current_
  // of -1 stays, as index is never negative here.
  if (current_ >= index) ++current_;
  return index;
}

int ListCtrlRows::InsertItem(int index, const QString& text) {
  return InsertItem(index, text, colors.windowText, colors.window);
}

int ListCtrlRows::InsertItem(int index, const QString& text, const QColor& textColor,
                             const QColor& backColor) {
  // The colours go to the first cell only; the other cells keep the defaults. A list without
  // columns gives a row with no cells, hence the test below.
  const int row = InsertItem(ListItemDesc{index, text, -1, 0});
  if (row >= 0 && !rows_[row]->cells.empty()) {
    rows_[row]->cells[0].textColor = textColor;
    rows_[row]->cells[0].backColor = backColor;
  }
  return row;
}

bool ListCtrlRows::DeleteItem(int row) {
  if (!IsValidItem(row)) return false;
  rows_.erase(rows_.begin() + row);
  // Deleting the current row leaves no current one, while deleting above it shifts it: current 3
  // becomes 2 when row 1 goes.
  if (current_ == row) current_ = -1;
  else if (current_ > row) --current_;
  return true;
}

bool ListCtrlRows::DeleteAllItems() {
  rows_.clear();
  current_ = -1;
  return true;
}

// The common bounds check for the cell accessors: a bad row or column gives null, which setters
// treat as nothing to do and getters turn into a default value. The pointer dies when the row is
// deleted or its cells are inserted or erased.
const CRVListCtrlCell* ListCtrlRows::Cell(int row, int column) const {
  if (!IsValidItem(row) || !IsValidColumn(column)) return nullptr;
  const auto& cells = rows_[row]->cells;
  return column < static_cast<int>(cells.size()) ? &cells[column] : nullptr;
}

CRVListCtrlCell* ListCtrlRows::MutableCell(int row, int column) {
  // The cast is sound because this method is not const, so the cell belongs to a modifiable
  // object.
  return const_cast<CRVListCtrlCell*>(Cell(row, column));
}

void ListCtrlRows::SetItemText(int row, int column, const QString* text) {
  CRVListCtrlCell* cell = MutableCell(row, column);
  if (!cell) return;
  // A cell has two texts: shown is what GetItemText returns, text is what sorting compares. A null
  // pointer clears only text, so the displayed string stays while the cell sorts as empty.
  if (text) {
    cell->shown = *text;
    cell->text = *text;
  } else {
    cell->text.clear();
  }
  Redraw(row, column);
}

void ListCtrlRows::SetItemText(int row, int column, const QString* text, const QColor& textColor,
                               const QColor& backColor) {
  CRVListCtrlCell* cell = MutableCell(row, column);
  if (!cell) return;
  // An invalid QColor means the list's default colour, not the cell's previous one.
  cell->textColor = textColor.isValid() ? textColor : colors.windowText;
  cell->backColor = backColor.isValid() ? backColor : colors.window;
  SetItemText(row, column, text);
}

QString ListCtrlRows::GetItemText(int row, int column) const {
  const CRVListCtrlCell* cell = Cell(row, column);
  return cell ? cell->shown : QString();
}

void ListCtrlRows::SetItemImage(int row, int column, int image) {
  if (CRVListCtrlCell* cell = MutableCell(row, column)) {
    cell->image = image;
    Redraw(row, column);
  }
}

void ListCtrlRows::SetCellBold(int row, int column, bool flag) {
  if (CRVListCtrlCell* cell = MutableCell(row, column)) {
    cell->bold = flag;
    Redraw(row, column);
  }
}
bool ListCtrlRows::IsCellBold(int row, int column) const {
  const CRVListCtrlCell* cell = Cell(row, column);
  return cell && cell->bold;
}

// The header box is checked only when all rows are: with 3 rows and 2 checked it is cleared. A
// cell without a box reports -1 and so counts as unchecked.
void ListCtrlRows::SyncHeaderCheck(int column) {
  if (header_.HasColumnCheckBox(column))
    header_.SetCheck(column, GetCheckedCount(column) == GetItemCount());
}

void ListCtrlRows::SetCheck(int row, int column, int state) {
  CRVListCtrlCell* cell = MutableCell(row, column);
  if (!cell) return;
  cell->check = state;
  Redraw(row, column);
  SyncHeaderCheck(column);
}
// -1 stands both for a cell without a box and for a position outside the list.
int ListCtrlRows::GetCheck(int row, int column) const {
  const CRVListCtrlCell* cell = Cell(row, column);
  return cell ? cell->check : -1;
}

int ListCtrlRows::GetCheckedCount(int column) const {
  if (!IsValidColumn(column)) return 0;
  int count = 0;
  for (int row = 0; row < GetItemCount(); ++row)
    if (GetCheck(row, column) == 1) ++count;
  return count;
}

// A row's data is simply that of its cell in column 0, so SetCellData on column 0 overwrites it.
void ListCtrlRows::SetItemData(int row, std::intptr_t value) { SetCellData(row, 0, value); }
std::intptr_t ListCtrlRows::GetItemData(int row) const { return GetCellData(row, 0); }

void ListCtrlRows::SetCellData(int row, int column, std::intptr_t value) {
  if (CRVListCtrlCell* cell = MutableCell(row, column)) cell->data = value;
}
std::intptr_t ListCtrlRows::GetCellData(int row, int column) const {
  const CRVListCtrlCell* cell = Cell(row, column);
  return cell ? cell->data : 0;
}

void ListCtrlRows::EnableRow(int row, bool flag) {
  // The enabled flag of the whole row lives in its first cell; ClickCell consults it for clicks in
  // every column.
  if (CRVListCtrlCell* cell = MutableCell(row, 0)) {
    cell->enabled = flag;
    Redraw(row, -1);
  }
}
bool ListCtrlRows::IsRowEnabled(int row) const {
  const CRVListCtrlCell* cell = Cell(row, 0);
  return cell && cell->enabled;
}

void ListCtrlRows::SetCellEditable(int row, int column, bool flag) {
  if (CRVListCtrlCell* cell = MutableCell(row, column)) cell->editable = flag;
}
bool ListCtrlRows::IsCellEditable(int row, int column) const {
  const CRVListCtrlCell* cell = Cell(row, column);
  return cell && cell->editable;
}

void ListCtrlRows::SetCellSpin(int row, int column, bool flag, int lower, int upper) {
  CRVListCtrlCell* cell = MutableCell(row, column);
  if (!cell) return;
  cell->spin = flag;
  // Switching the spin off keeps the old limits in the cell.
  if (flag) {
    cell->spinLower = lower;
    cell->spinUpper = upper;
  }
}

void ListCtrlRows::SetCellCombo(int row, int column, bool flag, const QStringList* choices,
                                int choice) {
  CRVListCtrlCell* cell = MutableCell(row, column);
  // Without a choice list nothing changes, even when flag is false.
  if (!cell || !choices) return;
  if (choice < 0 || choice >= choices->size()) choice = 0;
  cell->combo = flag;
  if (!flag) return;
  // Only the pointer is kept, so the caller's list must outlive its use by the cell.
  cell->comboChoices = choices;
  cell->comboChoice = choice;
  // Still needed after the reset to 0, because an empty list has no entry 0; the text then stays
  // as it was.
  if (choice < choices->size()) SetItemText(row, column, choices->at(choice));
}

bool ListCtrlRows::SetComboSelection(int row, int column, int choice) {
  CRVListCtrlCell* cell = MutableCell(row, column);
  if (!cell || !cell->combo || !cell->comboChoices || choice < 0 ||
      choice >= cell->comboChoices->size())
    return false;
  // Only the index changes here; the cell's texts are left alone.
  cell->comboChoice = choice;
  Redraw(row, -1);
  return true;
}

void ListCtrlRows::SetCellMultiLine(int row, int column, bool flag) {
  if (CRVListCtrlCell* cell = MutableCell(row, column)) cell->multiLine = flag;
}

void ListCtrlRows::SortItemsByColumn(int column, bool ascending) {
  if (!header_.IsColumnSortable(column)) return;
  sortColumn = column;
  sortAscending = ascending;
  header_.SetSortMark(column, ascending);
  QCollator collator{QLocale()};
  collator.setCaseSensitivity(Qt::CaseSensitive);
  // Digits compare as characters, so "10" sorts before "9".
  collator.setNumericMode(false);
  // The current row follows its record through the sort.
  const ListCtrlRow* current = IsValidItem(current_) ? rows_[current_].get() : nullptr;
  auto text = [column](const std::unique_ptr<ListCtrlRow>& row) -> const QString& {
    return row->cells[column].text;
  };
  // Descending order swaps the operands instead of negating the result, which keeps the comparison
  // strict. Rows with equal texts therefore keep their relative order in both directions.
  std::stable_sort(rows_.begin(), rows_.end(), [&](const auto& a, const auto& b) {
    return ascending ? collator.compare(text(a), text(b)) < 0
                     : collator.compare(text(b), text(a)) < 0;
  });
  // The sort moves the owning pointers, not the records, so the address taken before still
  // identifies the row.
  if (current) {
    for (int row = 0; row < GetItemCount(); ++row)
      if (rows_[row].get() == current) current_ = row;
  }
  Redraw(-1, -1);
}

void ListCtrlRows::SetCurSel(int row) {
  if (!IsValidItem(row)) return;
  // Adds to the selection without clearing other rows; SelectOnly is the exclusive form.
  rows_[row]->selected = true;
  current_ = row;
  Redraw(row, -1);
}

void ListCtrlRows::SelectItem(int row, bool clamp) {
  if (!IsValidItem(row)) {
    if (!clamp || rows_.empty()) return;
    // With clamp, -1 selects the first row and 9 in a list of 4 selects row 3. current_ is not
    // moved.
    row = std::clamp(row, 0, GetItemCount() - 1);
  }
  rows_[row]->selected = true;
  Redraw(row, -1);
}

void ListCtrlRows::DeselectItem(int row) {
  if (!IsValidItem(row)) return;
  rows_[row]->selected = false;
  Redraw(row, -1);
}

// Redraws only rows whose state changes. A row outside the list, such as -1, clears the selection
// and leaves current_ untouched.
void ListCtrlRows::SelectOnly(int row) {
  for (int r = 0; r < GetItemCount(); ++r) {
    const bool want = r == row;
    if (rows_[r]->selected != want) {
      rows_[r]->selected = want;
      Redraw(r, -1);
    }
  }
  if (IsValidItem(row)) current_ = row;
}

bool ListCtrlRows::IsItemSelected(int row) const {
  return IsValidItem(row) && rows_[row]->selected;
}

int ListCtrlRows::FindNextSelectedItem(int row) const {
  // The search starts after the given row, so pass -1 first and then each returned index to walk
  // the selection.
  for (int r = row < 0 ? 0 : row + 1; r < GetItemCount(); ++r)
    if (rows_[r]->selected) return r;
  return -1;
}

int ListCtrlRows::GetSelectedCount() const {
  return static_cast<int>(std::count_if(rows_.begin(), rows_.end(),
                                        [](const auto& row) { return row->selected; }));
}

bool ListCtrlRows::SwapRows(int a, int b) {
  if (!IsValidItem(a) || !IsValidItem(b)) return false;
  // The record carries texts, stored copies, colours, boxes, data, editor
  // settings and the selection, so the rows change places as a whole.
  std::swap(rows_[a], rows_[b]);
  if (current_ == a) current_ = b;
  else if (current_ == b) current_ = a;
  Redraw(a, -1);
  Redraw(b, -1);
  return true;
}

void ListCtrlRows::MoveRowUp(int row, int count) {
  // A negative count reverses the direction. The loop stops at the list's edge: row 2 moved up by
  // 5 swaps with 1, then with 0, and ends there.
  if (count < 0) return MoveRowDown(row, -count);
  for (int i = 0; i < count; ++i, --row)
    if (!SwapRows(row, row - 1)) break;
}

void ListCtrlRows::MoveRowDown(int row, int count) {
  if (count < 0) return MoveRowUp(row, -count);
  for (int i = 0; i < count; ++i, ++row)
    if (!SwapRows(row, row + 1)) break;
}

ListCtrlRows::ClickAction ListCtrlRows::ClickCell(int row, int column) {
  CRVListCtrlCell* cell = MutableCell(row, column);
  if (!cell || !IsRowEnabled(row)) return ClickAction::None;
  // A box takes precedence over the editors, so a cell with both only toggles. For the editors the
  // caller gets an action and has to open them itself.
  if (cell->check >= 0) {
    cell->check = cell->check == 0 ? 1 : 0;
    Redraw(row, column);
    // The parent handles the change before the header box follows it.
    if (notify) notify->ValueChanged(row, column);
    SyncHeaderCheck(column);
    return ClickAction::Toggled;
  }
  if (cell->editable) return ClickAction::OpenEdit;
  if (cell->spin) return ClickAction::OpenSpin;
  if (cell->combo) return ClickAction::OpenCombo;
  return ClickAction::None;
}

void ListCtrlRows::OnHeaderCheckBoxClicked(int column) {
  if (!header_.HasColumnCheckBox(column)) return;
  const bool checked = !header_.GetCheck(column);
  header_.SetCheck(column, checked);
  // The parent is told while the rows still hold their old states. The rows that follow send no
  // ValueChanged of their own.
  if (notify) notify->HeaderCheckBoxClicked(column);
  for (int row = 0; row < GetItemCount(); ++row) {
    CRVListCtrlCell* cell = MutableCell(row, column);
    // Cells without a box must not gain one.
    if (cell && cell->check != -1) {
      cell->check = checked ? 1 : 0;
      Redraw(row, column);
    }
  }
}

void ListCtrlRows::OnColumnClick(int column) {
  // A click on the box is not a header click: it neither sorts nor reports HeaderClicked.
  if (header_.HasColumnCheckBox(column) && header_.IsCheckBoxHit(column)) return;
  if (header_.IsColumnSortable(column))
    SortItemsByColumn(column, column != sortColumn ? true : !sortAscending);
  if (notify) notify->HeaderClicked(column);
}

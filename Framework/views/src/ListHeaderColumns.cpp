/*
 * Holds the per-column state of the list's header and asks for a redraw when something visible
 * changes. Setters ignore an invalid column and getters answer 0 or false for it, so callers need
 * no check of their own. The sorted and the pressed column are kept as indices beside the column
 * records.
 */
#include "views/ListHeaderColumns.h"

void ListHeaderColumns::Insert(int index) {
  if (index < 0) return;
  // A position past the end appends: index 5 with 2 columns becomes 2.
  if (index > Count()) index = Count();
  columns_.insert(columns_.begin() + index, CRVListCtrlColumn{});
}

void ListHeaderColumns::Remove(int index) {
  if (!IsValidColumn(index)) return;
  columns_.erase(columns_.begin() + index);
  // The sort column is left as it was; only the pressed column must stay
  // inside the items.
  if (pressedColumn_ >= Count()) pressedColumn_ = -1;
}

void ListHeaderColumns::SetColumnStyle(int column, int style) {
  if (!IsValidColumn(column)) return;
  columns_[column].style = style;
  Redraw(column);
}
int ListHeaderColumns::GetColumnStyle(int column) const {
  return IsValidColumn(column) ? columns_[column].style : 0;
}

void ListHeaderColumns::SetColumnSortable(int column, bool flag) {
  if (!IsValidColumn(column)) return;
  columns_[column].sortable = flag;
  Redraw(column);
}
bool ListHeaderColumns::IsColumnSortable(int column) const {
  return IsValidColumn(column) && columns_[column].sortable;
}

void ListHeaderColumns::SetColumnCheckBox(int column, bool flag) {
  if (!IsValidColumn(column)) return;
  columns_[column].checkBox = flag;
  Redraw(column);
}
bool ListHeaderColumns::HasColumnCheckBox(int column) const {
  return IsValidColumn(column) && columns_[column].checkBox;
}

void ListHeaderColumns::SetCheck(int column, bool flag) {
  if (!IsValidColumn(column)) return;
  columns_[column].checked = flag;
  Redraw(column);
}
bool ListHeaderColumns::GetCheck(int column) const {
  return IsValidColumn(column) && columns_[column].checked;
}

void ListHeaderColumns::SetCheckBoxHit(int column, bool flag) {
  // Stores without a redraw, unlike the other setters; ListCtrlRows::OnColumnClick reads the flag
  // to tell a box click from a heading click.
  if (IsValidColumn(column)) columns_[column].checkBoxHit = flag;
}
bool ListHeaderColumns::IsCheckBoxHit(int column) const {
  return IsValidColumn(column) && columns_[column].checkBoxHit;
}

void ListHeaderColumns::SetColumnData(int column, int value) {
  if (!IsValidColumn(column)) return;
  columns_[column].data = value;
  Redraw(column);
}
int ListHeaderColumns::GetColumnData(int column) const {
  return IsValidColumn(column) ? columns_[column].data : 0;
}

void ListHeaderColumns::SetColumnLines(int column, const QStringList* lines) {
  if (!IsValidColumn(column) || !lines) return;
  // The lines are copied, so the caller may change its list afterwards.
  columns_[column].lines = *lines;
  Redraw(column);
}

void ListHeaderColumns::SetSortMark(int column, bool ascending) {
  if (!IsColumnSortable(column)) return;
  columns_[column].ascending = ascending;
  if (column != sortColumn_) {
    const int old = sortColumn_;
    // The new index is stored before the old column is redrawn, so that the old one no longer
    // counts as sorted. The old index may be invalid, hence the check.
    sortColumn_ = column;
    if (IsValidColumn(old)) Redraw(old);
  }
  Redraw(column);
}

void ListHeaderColumns::SetPressedColumn(int column) {
  // A column with style 0 cannot be pressed, and an invalid column does not release the pressed
  // one.
  if (!IsValidColumn(column) || columns_[column].style == 0 || column == pressedColumn_) return;
  const int old = pressedColumn_;
  pressedColumn_ = column;
  if (IsValidColumn(old)) Redraw(old);
  Redraw(column);
}

void ListHeaderColumns::SetOption(int kind, int value) {
  switch (kind) {
    case 1: gap_ = value; break;
    case 3: widenLayout_ = value != 0; break;
    case 2:
    // Kinds 2 and 4 store nothing but still redraw; unknown kinds return without one.
    case 4: break;
    default: return;
  }
  Redraw(-1);
}

// The column records of the extended list's header and the rules that change
// them, apart from any widget: tests drive them with plain values and the
// header widget repaints through the redraw hook.
#pragma once

#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// One header item's options.
struct CRVListCtrlColumn {
  int style = 1;               // non-zero: a click highlights the column
  bool checkBox = false;       // the item shows a check box
  bool checked = false;        // state of that box
  bool checkBoxHit = false;    // the last left press hit the box
  bool sortable = false;       // clicks sort the list by this column
  bool ascending = true;       // direction of the sort mark
  std::optional<QStringList> lines;  // caption texts of the caller's
  int data = 0;                // the caller's value
};

class ListHeaderColumns {
 public:
  // Called with a column whose look changed, -1 for the whole header.
  std::function<void(int)> redraw;

  int Count() const { return static_cast<int>(columns_.size()); }
  bool IsValidColumn(int column) const { return column >= 0 && column < Count(); }
  const CRVListCtrlColumn* Column(int column) const {
    return IsValidColumn(column) ? &columns_[column] : nullptr;
  }

  // Records follow the header items: one default record per inserted item.
  void Insert(int index);
  void Remove(int index);

  void SetColumnStyle(int column, int style);
  int GetColumnStyle(int column) const;
  void SetColumnSortable(int column, bool flag);
  bool IsColumnSortable(int column) const;
  void SetColumnCheckBox(int column, bool flag);
  bool HasColumnCheckBox(int column) const;
  void SetCheck(int column, bool flag);
  bool GetCheck(int column) const;
  void SetCheckBoxHit(int column, bool flag);
  bool IsCheckBoxHit(int column) const;
  void SetColumnData(int column, int value);
  int GetColumnData(int column) const;
  // A null list does nothing; otherwise the record keeps copies in order.
  void SetColumnLines(int column, const QStringList* lines);

  // Only a valid sortable column takes the mark.
  void SetSortMark(int column, bool ascending);
  int GetSortColumn() const { return sortColumn_; }
  // Only a valid column with a non-zero style becomes the pressed column.
  void SetPressedColumn(int column);
  int GetPressedColumn() const { return pressedColumn_; }

  // Kind 1: gap; kind 3: widen layout; kinds 2 and 4 only repaint.
  void SetOption(int kind, int value);
  int Gap() const { return gap_; }
  bool WidenLayout() const { return widenLayout_; }

 private:
  void Redraw(int column) {
    if (redraw) redraw(column);
  }
  std::vector<CRVListCtrlColumn> columns_;
  int pressedColumn_ = -1;
  int sortColumn_ = -1;
  int gap_ = 3;
  bool widenLayout_ = false;
};

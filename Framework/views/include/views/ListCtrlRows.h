// Rows and cells of the extended list control and the rules of its clicks,
// check boxes, sorting and row moves, apart from any widget.  The widget
// (CRVListCtrlExt) forwards its operations here and paints from the records;
// tests drive the same rules with plain values.
#pragma once

#include "views/ListHeaderColumns.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// One cell's own look, value and editing behaviour.
struct CRVListCtrlCell {
  bool enabled = true;   // only column 0's: false disables the whole row
  bool bold = false;
  int image = -1;        // index into the small image list, -1 none
  bool combo = false;    // a click opens the drop-down editor
  const QStringList* comboChoices = nullptr;  // the caller's, kept alive by it
  int comboChoice = 0;
  QColor textColor;
  QColor backColor;
  int check = -1;        // -1 no box, 0 unchecked, 1 checked
  std::intptr_t data = 0;
  bool editable = false;  // a click opens the text editor
  bool spin = false;      // a click opens the spin editor
  int spinLower = 0;
  int spinUpper = 10;
  bool multiLine = false;
  QString text;           // the stored copy that sorting compares
  QString shown;          // the displayed text
};

// One row: one cell per column, in column order.
struct ListCtrlRow {
  std::vector<CRVListCtrlCell> cells;
  bool selected = false;
};

// The colours the control paints with, taken from the system palette.
struct ListCtrlColors {
  QColor buttonFace{240, 240, 240};
  QColor grayText{109, 109, 109};
  QColor highlight{0, 120, 215};
  QColor highlightText{255, 255, 255};
  QColor window{255, 255, 255};
  QColor windowText{0, 0, 0};
};

// What the rules tell the control's parent, in the order they happen.
class ListCtrlNotify {
 public:
  virtual ~ListCtrlNotify() = default;
  virtual void ValueChanged(int row, int column) = 0;
  virtual void HeaderCheckBoxClicked(int column) = 0;
  virtual void HeaderClicked(int column) = 0;
};

// The item description of the row insert that takes an image and a value.
struct ListItemDesc {
  int item = 0;
  QString text;
  int image = -1;
  std::intptr_t data = 0;  // ignored: the row's value starts at 0
};

class ListCtrlRows {
 public:
  enum class ClickAction { None, Toggled, OpenEdit, OpenSpin, OpenCombo };

  explicit ListCtrlRows(ListHeaderColumns& header) : header_(header) {}

  ListCtrlNotify* notify = nullptr;
  // A cell (column -1: the whole row, row -1: every row) to repaint.
  std::function<void(int, int)> redraw;
  ListCtrlColors colors;

  // Columns.  Returns the new index or -1.
  int InsertColumn(int index);
  bool DeleteColumn(int column);
  int GetColumnCount() const { return header_.Count(); }
  bool IsValidColumn(int column) const { return header_.IsValidColumn(column); }

  // Rows.  Each returns the new row index or -1.
  int InsertItem(const ListItemDesc& item);
  int InsertItem(int index, const QString& text);
  int InsertItem(int index, const QString& text, const QColor& textColor, const QColor& backColor);
  bool DeleteItem(int row);
  bool DeleteAllItems();
  int GetItemCount() const { return static_cast<int>(rows_.size()); }
  bool IsValidItem(int row) const { return row >= 0 && row < GetItemCount(); }

  // Cells.
  const CRVListCtrlCell* Cell(int row, int column) const;
  // A null text leaves the displayed text and empties the stored one.
  void SetItemText(int row, int column, const QString* text);
  void SetItemText(int row, int column, const QString& text) { SetItemText(row, column, &text); }
  // An invalid colour stands for the window-text or window colour.
  void SetItemText(int row, int column, const QString* text, const QColor& textColor,
                   const QColor& backColor);
  QString GetItemText(int row, int column) const;
  void SetItemImage(int row, int column, int image);
  void SetCellBold(int row, int column, bool flag);
  bool IsCellBold(int row, int column) const;
  void SetCheck(int row, int column, int state);
  int GetCheck(int row, int column) const;
  int GetCheckedCount(int column) const;
  void SetItemData(int row, std::intptr_t value);
  std::intptr_t GetItemData(int row) const;
  void SetCellData(int row, int column, std::intptr_t value);
  std::intptr_t GetCellData(int row, int column) const;
  void EnableRow(int row, bool flag);
  bool IsRowEnabled(int row) const;
  void SetCellEditable(int row, int column, bool flag);
  bool IsCellEditable(int row, int column) const;
  void SetCellSpin(int row, int column, bool flag, int lower, int upper);
  void SetCellCombo(int row, int column, bool flag, const QStringList* choices, int choice);
  bool SetComboSelection(int row, int column, int choice);
  void SetCellMultiLine(int row, int column, bool flag);
  void SetHeaderCheck(int column, bool flag) { header_.SetCheck(column, flag); }
  bool GetHeaderCheck(int column) const { return header_.GetCheck(column); }

  // Sorting by the stored texts, with the user's locale, case-sensitive.
  void SortItemsByColumn(int column, bool ascending);
  int sortColumn = -1;
  bool sortAscending = true;

  // Selection.
  void SetCurSel(int row);
  void SelectItem(int row, bool clamp);
  void DeselectItem(int row);
  void SelectOnly(int row);
  bool IsItemSelected(int row) const;
  int GetFirstSelectedItem() const { return FindNextSelectedItem(-1); }
  int FindNextSelectedItem(int row) const;
  int GetSelectedCount() const;
  int GetCurrentItem() const { return current_; }

  // Exchanging and moving rows with everything they hold.
  bool SwapRows(int a, int b);
  void MoveRowUp(int row, int count);
  void MoveRowDown(int row, int count);
  void MoveRowToTop(int row) { MoveRowUp(row, row); }
  void MoveRowToBottom(int row) { MoveRowDown(row, GetItemCount() - row - 1); }

  int GetRowLines() const { return rowLines_; }
  void SetRowLines(int lines) { rowLines_ = lines; }

  // A left click that hit a cell of an enabled row: toggles its box (and
  // reports it) or tells which editor to open.
  ClickAction ClickCell(int row, int column);
  // A left press hit the column's header check box.
  void OnHeaderCheckBoxClicked(int column);
  // The column's header item was clicked (after a press on its box or not).
  void OnColumnClick(int column);

 private:
  CRVListCtrlCell* MutableCell(int row, int column);
  void Redraw(int row, int column) {
    if (redraw) redraw(row, column);
  }
  void SyncHeaderCheck(int column);
  CRVListCtrlCell DefaultCell() const;

  ListHeaderColumns& header_;
  std::vector<std::unique_ptr<ListCtrlRow>> rows_;
  int current_ = -1;
  int rowLines_ = 1;
};

// The report-style list of the main program's dialogs: every cell has its own
// record (text, colours, bold, image, check box, value, in-place editor), rows
// can be disabled, columns sorted and checked from the header.  Rules and
// records live in ListCtrlRows; this widget paints them, turns mouse input
// into their operations and reports to its parent through its signals, which
// are delivered synchronously so the parent handles one before the control
// goes on.
#pragma once

#include "views/CRVListCtrlHeader.h"
#include "views/ListCtrlRows.h"

#include <QPixmap>
#include <QTableView>

#include <optional>
#include <vector>

class ListCtrlItemModel;

// Names of the six reports the list sends its parent.
namespace ListCtrlMessages {
inline constexpr const char* kValueChanged = "WM_LISTCTRLEXT_VALUECHANGED";
inline constexpr const char* kRButtonDown = "WM_LISTCTRLEXT_RBUTTONDOWN";
inline constexpr const char* kHeaderCheckBoxClicked = "WM_LISTCTRLEXT_HEADERCHECKBOX_CLICKED";
inline constexpr const char* kHeaderClicked = "WM_LISTCTRLEXT_HEADER_CLICKED";
inline constexpr const char* kHeaderRClicked = "WM_LISTCTRLEXT_HEADER_RCLICKED";
inline constexpr const char* kRowRClicked = "WM_LISTCTRLEXT_ROW_RCLICKED";
}  // namespace ListCtrlMessages

class CRVListCtrlExt : public QTableView, private ListCtrlNotify {
  Q_OBJECT

 public:
  explicit CRVListCtrlExt(QWidget* parent = nullptr);
  ~CRVListCtrlExt() override;

  CRVListCtrlHeader* Header() const { return header_; }
  ListCtrlRows& Rows() { return rows_; }
  const ListCtrlRows& Rows() const { return rows_; }

  // Read by the parent while it handles the right-click reports.
  int lastHeaderRClickColumn = -1;
  int lastRClickRow = -1;

  // Columns.
  int InsertColumn(int index, const QString& heading, Qt::Alignment format = Qt::AlignLeft,
                   int width = 80);
  bool DeleteColumn(int column);
  int GetColumnCount() const { return rows_.GetColumnCount(); }
  Qt::Alignment ColumnFormat(int column) const;
  QString ColumnHeading(int column) const;

  // Rows.
  int InsertItem(const ListItemDesc& item);
  int InsertItem(int index, const QString& text);
  int InsertItem(int index, const QString& text, const QColor& textColor, const QColor& backColor);
  bool DeleteItem(int row);
  bool DeleteAllItems();
  int GetItemCount() const { return rows_.GetItemCount(); }
  bool IsValidItem(int row) const { return rows_.IsValidItem(row); }
  bool IsValidColumn(int column) const { return rows_.IsValidColumn(column); }

  // Cells: see ListCtrlRows.
  void SetItemText(int row, int column, const QString& text) { rows_.SetItemText(row, column, text); }
  void SetItemText(int row, int column, const QString* text, const QColor& textColor,
                   const QColor& backColor) {
    rows_.SetItemText(row, column, text, textColor, backColor);
  }
  void SetItemText(int row, int column, const QString& text, const QColor& textColor,
                   const QColor& backColor) {
    rows_.SetItemText(row, column, &text, textColor, backColor);
  }
  QString GetItemText(int row, int column) const { return rows_.GetItemText(row, column); }
  void SetItemImage(int row, int column, int image) { rows_.SetItemImage(row, column, image); }
  void SetCellBold(int row, int column, bool flag) { rows_.SetCellBold(row, column, flag); }
  bool IsCellBold(int row, int column) const { return rows_.IsCellBold(row, column); }
  void SetCheck(int row, int column, int state) { rows_.SetCheck(row, column, state); }
  int GetCheck(int row, int column) const { return rows_.GetCheck(row, column); }
  int GetCheckedCount(int column) const { return rows_.GetCheckedCount(column); }
  void SetItemData(int row, std::intptr_t value) { rows_.SetItemData(row, value); }
  std::intptr_t GetItemData(int row) const { return rows_.GetItemData(row); }
  void SetCellData(int row, int column, std::intptr_t value) { rows_.SetCellData(row, column, value); }
  std::intptr_t GetCellData(int row, int column) const { return rows_.GetCellData(row, column); }
  void EnableRow(int row, bool flag) { rows_.EnableRow(row, flag); }
  bool IsRowEnabled(int row) const { return rows_.IsRowEnabled(row); }
  void SetCellEditable(int row, int column, bool flag) { rows_.SetCellEditable(row, column, flag); }
  bool IsCellEditable(int row, int column) const { return rows_.IsCellEditable(row, column); }
  void SetCellSpin(int row, int column, bool flag, int lower, int upper) {
    rows_.SetCellSpin(row, column, flag, lower, upper);
  }
  void SetCellCombo(int row, int column, bool flag, const QStringList* choices, int choice) {
    rows_.SetCellCombo(row, column, flag, choices, choice);
  }
  bool SetComboSelection(int row, int column, int choice) {
    return rows_.SetComboSelection(row, column, choice);
  }
  void SetCellMultiLine(int row, int column, bool flag) { rows_.SetCellMultiLine(row, column, flag); }
  void SetHeaderCheck(int column, bool flag) { rows_.SetHeaderCheck(column, flag); }
  bool GetHeaderCheck(int column) const { return rows_.GetHeaderCheck(column); }
  void SortItemsByColumn(int column, bool ascending);
  int SortColumn() const { return rows_.sortColumn; }
  bool SortAscending() const { return rows_.sortAscending; }

  // Selection and row moves.
  void SetCurSel(int row) { rows_.SetCurSel(row); }
  void SelectItem(int row, bool clamp) { rows_.SelectItem(row, clamp); }
  void DeselectItem(int row) { rows_.DeselectItem(row); }
  bool IsItemSelected(int row) const { return rows_.IsItemSelected(row); }
  int GetFirstSelectedItem() const { return rows_.GetFirstSelectedItem(); }
  int FindNextSelectedItem(int row) const { return rows_.FindNextSelectedItem(row); }
  int GetSelectedCount() const { return rows_.GetSelectedCount(); }
  bool SwapRows(int a, int b) { return rows_.SwapRows(a, b); }
  void MoveRowUp(int row, int count) { rows_.MoveRowUp(row, count); }
  void MoveRowDown(int row, int count) { rows_.MoveRowDown(row, count); }
  void MoveRowToTop(int row) { rows_.MoveRowToTop(row); }
  void MoveRowToBottom(int row) { rows_.MoveRowToBottom(row); }

  // Look.
  void SetFullRowSelect(bool flag);
  bool FullRowSelect() const { return fullRowSelect_; }
  void SetShowSelectionAlways(bool flag);
  bool ShowSelectionAlways() const { return showSelectionAlways_; }
  void SetSmallImageList(const std::vector<QPixmap>& images);
  int GetRowLines() const { return rows_.GetRowLines(); }
  void SetRowLines(int lines) { rows_.SetRowLines(lines); }
  // Row height: (font height in pixels + 10) x row lines.
  int MeasureItem();
  const ListCtrlColors& SysColors() const { return rows_.colors; }

  // The cell's rectangle in the viewport; column 0 ends where column 1 starts.
  QRect GetCellRect(int row, int column) const;
  void RedrawCell(int row, int column);

  // Opening the in-place editors over a cell.
  void ShowEditEditor(int row, int column);
  void ShowSpinEditor(int row, int column, int lower, int upper);
  void ShowComboEditor(int row, int column, const QStringList* choices);
  // An editor ended: a text (not a cancelled edit) goes into the cell.
  void OnEndLabelEdit(int row, int column, const std::optional<QString>& text);
  // An editor reports the end of its edit to the parent.
  void NotifyValueChanged(int row, int column) { emit listCtrlExtValueChanged(row, column); }

  // From the header.
  void OnHeaderCheckBoxClicked(int column);
  void NotifyHeaderRClicked(int column, int x, int y);

  // Painting of one cell into the given painter.
  void DrawCell(QPainter* painter, int row, int column, const QRect& rect) const;
  void GetCellColors(int row, int column, QColor& text, QColor& back) const;

 signals:
  // wParam row, lParam column.
  void listCtrlExtValueChanged(int row, int column);
  // wParam row, lParam column under the point or -1.
  void listCtrlExtRButtonDown(int row, int column);
  // wParam column, lParam 0.
  void listCtrlExtHeaderCheckBoxClicked(int column, int zero);
  // wParam column, lParam 0.
  void listCtrlExtHeaderClicked(int column, int zero);
  // wParam x, lParam y in the header.
  void listCtrlExtHeaderRClicked(int x, int y);
  // wParam x, lParam y in the list.
  void listCtrlExtRowRClicked(int x, int y);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void ValueChanged(int row, int column) override { emit listCtrlExtValueChanged(row, column); }
  void HeaderCheckBoxClicked(int column) override { emit listCtrlExtHeaderCheckBoxClicked(column, 0); }
  void HeaderClicked(int column) override { emit listCtrlExtHeaderClicked(column, 0); }
  void OnColumnClick(int column);
  void ReadSysColors();
  QRect EditorRect(int row, int column);
  int DrawCheckCell(QPainter* painter, int row, int column, const QColor& text,
                    const QColor& back, const QRect& rect) const;
  int DrawCellImage(QPainter* painter, int row, int column, const QColor& text,
                    const QColor& back, QRect rect) const;
  void DrawCellText(QPainter* painter, int row, int column, const QColor& text,
                    const QColor& back, const QRect& rect) const;

  CRVListCtrlHeader* header_;
  ListCtrlRows rows_;
  ListCtrlItemModel* model_;
  std::vector<QPixmap> images_;
  // The row a Shift move extends the selection from.
  int anchor_ = -1;
  bool fullRowSelect_ = false;
  bool showSelectionAlways_ = true;
};

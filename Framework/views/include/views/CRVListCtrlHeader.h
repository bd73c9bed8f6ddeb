// The extended list's header: draws every item itself (check box, image,
// highlight of the last clicked column, centred caption with an ellipsis,
// sort mark) from its column records, and hands check-box presses and right
// clicks to the list.
#pragma once

#include "views/ListHeaderColumns.h"

#include <QHeaderView>
#include <QPixmap>

#include <vector>

class CRVListCtrlExt;

class CRVListCtrlHeader : public QHeaderView {
  Q_OBJECT

 public:
  explicit CRVListCtrlHeader(CRVListCtrlExt* list);

  ListHeaderColumns& Columns() { return columns_; }
  const ListHeaderColumns& Columns() const { return columns_; }

  bool IsValidColumn(int column) const { return columns_.IsValidColumn(column); }
  void SetColumnStyle(int column, int style) { columns_.SetColumnStyle(column, style); }
  int GetColumnStyle(int column) const { return columns_.GetColumnStyle(column); }
  void SetColumnSortable(int column, bool flag) { columns_.SetColumnSortable(column, flag); }
  bool IsColumnSortable(int column) const { return columns_.IsColumnSortable(column); }
  void SetColumnCheckBox(int column, bool flag) { columns_.SetColumnCheckBox(column, flag); }
  bool HasColumnCheckBox(int column) const { return columns_.HasColumnCheckBox(column); }
  void SetCheck(int column, bool flag) { columns_.SetCheck(column, flag); }
  bool GetCheck(int column) const { return columns_.GetCheck(column); }
  void SetCheckBoxHit(int column, bool flag) { columns_.SetCheckBoxHit(column, flag); }
  bool IsCheckBoxHit(int column) const { return columns_.IsCheckBoxHit(column); }
  void SetColumnData(int column, int value) { columns_.SetColumnData(column, value); }
  int GetColumnData(int column) const { return columns_.GetColumnData(column); }
  void SetColumnLines(int column, const QStringList* lines) { columns_.SetColumnLines(column, lines); }
  void SetSortMark(int column, bool ascending) { columns_.SetSortMark(column, ascending); }
  int GetSortColumn() const { return columns_.GetSortColumn(); }
  void SetPressedColumn(int column) { columns_.SetPressedColumn(column); }
  int GetPressedColumn() const { return columns_.GetPressedColumn(); }
  void SetOption(int kind, int value) { columns_.SetOption(kind, value); }

  // Images by index; index 0 means "no image".  The size of image 0 is the
  // size every image is drawn with.
  void SetImageList(const std::vector<QPixmap>& images);
  void SetColumnImage(int column, int image);

  // Height of a space in the header's font + 3.
  int LineHeight() const;
  int LineCount() const { return 1; }
  // The 14 by 14 box in the item's first line.
  QRect CheckBoxRect(const QRect& item) const;
  bool HitCheckBox(const QRect& item, const QPoint& point) const;

  QSize sizeHint() const override;

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
  void mousePressEvent(QMouseEvent* event) override;

  // Draws one item; a derived header may replace it.
  virtual void DrawColumn(QPainter* painter, const QRect& rect, int column) const;

 private:
  void DrawFirstLine(QPainter* painter, QRect rect, int column) const;
  int DrawCheckBox(QPainter* painter, const QRect& line, int column) const;
  int DrawColumnImage(QPainter* painter, const QRect& rect, int column) const;
  void DrawColumnText(QPainter* painter, const QRect& rect, int column) const;
  QRect SectionRect(int column) const;
  void RedrawColumn(int column);

  CRVListCtrlExt* list_;
  ListHeaderColumns columns_;
  std::vector<QPixmap> images_;
  std::vector<int> columnImages_;
  QSize imageSize_{0, 0};
};

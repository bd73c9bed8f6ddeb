/*
 * Paints the list's column headings and handles presses on them. The column records with their
 * check, press and sort state are in columns_, and the colours come from the list. A section is
 * drawn from left to right: a check box or an image, then the filled background with the caption
 * and, in the sorted column, an arrow. A press is noted in the column records, reported to the
 * list if it hit a check box or was a right click, and then handed on to QHeaderView.
 */
#include "views/CRVListCtrlHeader.h"

#include "ListCtrlPaint.h"
#include "views/CRVListCtrlExt.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

// Runs while the list itself is still being constructed, so the body only stores the pointer and
// must not call the list.
CRVListCtrlHeader::CRVListCtrlHeader(CRVListCtrlExt* list)
    : QHeaderView(Qt::Horizontal, list), list_(list) {
  setSectionsClickable(true);
  setHighlightSections(false);
  // DrawColumnText draws its own sort arrow, so Qt's would be a second one.
  setSortIndicatorShown(false);
  setDefaultAlignment(Qt::AlignCenter);
  columns_.redraw = [this](int column) { RedrawColumn(column); };
}

void CRVListCtrlHeader::SetImageList(const std::vector<QPixmap>& images) {
  images_ = images;
  // The size of image 0 is remembered; a list without it keeps the old size.
  if (!images_.empty() && !images_.front().isNull()) imageSize_ = images_.front().size();
  viewport()->update();
}

void CRVListCtrlHeader::SetColumnImage(int column, int image) {
  if (!IsValidColumn(column)) return;
  // Grows only as far as needed. The gaps are filled with 0, which DrawColumnImage takes as no
  // image.
  if (static_cast<int>(columnImages_.size()) <= column) columnImages_.resize(column + 1, 0);
  columnImages_[column] = image;
  RedrawColumn(column);
}

int CRVListCtrlHeader::LineHeight() const {
  // The height of a line of text (a space) in the header's font.
  return QFontMetrics(font()).height() + 3;
}

// Only the height is replaced: a font height of 15 with 2 lines gives (15 + 3) * 2 = 36.
QSize CRVListCtrlHeader::sizeHint() const {
  QSize size = QHeaderView::sizeHint();
  size.setHeight(LineHeight() * LineCount());
  return size;
}

QRect CRVListCtrlHeader::CheckBoxRect(const QRect& item) const {
  const int lineHeight = LineHeight();
  return QRect(item.left() + 4, item.top() + (lineHeight - 14) / 2, 14, 14);
}

bool CRVListCtrlHeader::HitCheckBox(const QRect& item, const QPoint& point) const {
  return CheckBoxRect(item).contains(point);
}

QRect CRVListCtrlHeader::SectionRect(int column) const {
  return QRect(sectionViewportPosition(column), 0, sectionSize(column), viewport()->height());
}

// A column out of range, such as -1, repaints the whole header.
void CRVListCtrlHeader::RedrawColumn(int column) {
  if (column < 0 || column >= count())
    viewport()->update();
  else
    viewport()->update(SectionRect(column));
}

void CRVListCtrlHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
  if (!rect.isValid()) return;
  // DrawFirstLine sets a clip rectangle, which would cut off the next section if it were not
  // restored.
  painter->save();
  DrawColumn(painter, rect, logicalIndex);
  painter->restore();
}

void CRVListCtrlHeader::DrawColumn(QPainter* painter, const QRect& rect, int column) const {
  QRect line = rect;
  line.setHeight(LineHeight());
  DrawFirstLine(painter, line, column);
}

void CRVListCtrlHeader::DrawFirstLine(QPainter* painter, QRect rect, int column) const {
  const int taken = HasColumnCheckBox(column) ? DrawCheckBox(painter, rect, column)
                                              : DrawColumnImage(painter, rect, column);
  // The gap is added only if something was drawn. The clip and the fill below then start right of
  // it and do not paint over the box or image.
  if (taken != 0) rect.setLeft(rect.left() + taken + columns_.Gap());
  painter->setClipRect(rect);
  // Columns with style 0 are not shown as pressed.
  const bool pressed = column == GetPressedColumn() && GetColumnStyle(column) != 0;
  painter->fillRect(rect, pressed ? list_->SysColors().highlight : list_->SysColors().buttonFace);
  DrawColumnText(painter, rect.adjusted(0, 2, 0, 0), column);
}

int CRVListCtrlHeader::DrawCheckBox(QPainter* painter, const QRect& line, int column) const {
  QRect box = CheckBoxRect(line);
  painter->fillRect(box, list_->SysColors().window);
  box.setLeft(box.left() + 1);
  listctrl_paint::DrawSunkenEdge(painter, box, palette());
  if (GetCheck(column)) listctrl_paint::DrawTick(painter, box.left() + 9, box.top() + 3, Qt::black);
  // The box is 13 wide after its left edge moved by one, so this is 17.
  return box.width() + 4;
}

int CRVListCtrlHeader::DrawColumnImage(QPainter* painter, const QRect& rect, int column) const {
  const int image = column < static_cast<int>(columnImages_.size()) ? columnImages_[column] : 0;
  // Index 0 counts as no image, like a column that was never given one.
  if (image <= 0 || images_.empty() || rect.width() <= 0 ||
      image >= static_cast<int>(images_.size()))
    return 0;
  const int top = rect.center().y() - imageSize_.height() / 2;
  // An image wider than the section is cropped, yet its full width is returned.
  const int width = std::min(rect.width(), imageSize_.width());
  painter->drawPixmap(QPoint(rect.left(), top), images_[image],
                      QRect(0, 0, width, imageSize_.height()));
  return imageSize_.width();
}

void CRVListCtrlHeader::DrawColumnText(QPainter* painter, const QRect& r, int column) const {
  const CRVListCtrlColumn* record = columns_.Column(column);
  QString caption = model() ? model()->headerData(column, Qt::Horizontal).toString() : QString();
  // The first line of the column record takes precedence over the heading from the model.
  if (record && record->lines && !record->lines->isEmpty()) caption = record->lines->front();

  // Margins and arrow scale with the height: 16 gives q = 4, so the caption loses 4 pixels on each
  // side and 12 more at the right in the sorted column.
  const int q = r.height() / 4;
  const bool pressed = column == GetPressedColumn() && GetColumnStyle(column) != 0;
  const bool sorted = column == GetSortColumn();
  QRect text = r.adjusted(q, 0, -q - (sorted ? 3 * q : 0), 0);
  if (text.width() > 0 && !caption.isEmpty()) {
    painter->setPen(pressed ? QColor(255, 255, 255) : QColor(0, 0, 0));
    painter->setFont(font());
    const QString shown = painter->fontMetrics().elidedText(caption, Qt::ElideRight, text.width());
    painter->drawText(text, Qt::AlignHCenter | Qt::AlignTop, shown);
  }
  if (!sorted || !record) return;

  const QPen light(list_->palette().color(QPalette::Light), 1);
  const QPen dark(list_->palette().color(QPalette::Dark), 1);
  const int right = r.left() + r.width();
  const int bottom = r.top() + r.height();
  // The arrow points up for ascending and down for descending order. With q = 4, a right edge of
  // 100 and a bottom of 18, the upward one has its tip near (92, 4) and its base at y = 13 from 86
  // to 96.
  if (record->ascending) {
    painter->setPen(light);
    painter->drawLine(right - 2 * q, q, right - q, bottom - q - 1);
    painter->drawLine(right - q, bottom - q - 1, right - 3 * q - 2, bottom - q - 1);
    painter->setPen(dark);
    painter->drawLine(right - 3 * q - 1, bottom - q - 1, right - 2 * q, q - 1);
  } else {
    painter->setPen(light);
    painter->drawLine(right - q - 1, q, right - 2 * q - 1, bottom - q);
    painter->setPen(dark);
    painter->drawLine(right - 2 * q - 2, bottom - q, right - 3 * q - 1, q);
    painter->drawLine(right - 3 * q - 1, q, right - q - 1, q);
  }
}

void CRVListCtrlHeader::mousePressEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  const int column = logicalIndexAt(point);
  if (column >= 0 && event->button() == Qt::LeftButton) {
    SetPressedColumn(column);
    if (HasColumnCheckBox(column)) {
      // Cleared first, so a hit left from an earlier press does not count for this one.
      SetCheckBoxHit(column, false);
      if (HitCheckBox(SectionRect(column), point)) {
        SetCheckBoxHit(column, true);
        list_->OnHeaderCheckBoxClicked(column);
      }
    }
  } else if (column >= 0 && event->button() == Qt::RightButton) {
    list_->NotifyHeaderRClicked(column, point.x(), point.y());
  }
  // Called for each press, because resizing and the sectionClicked signal, which the list uses for
  // sorting, depend on it.
  QHeaderView::mousePressEvent(event);
}

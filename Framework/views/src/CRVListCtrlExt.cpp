/*
 * Shows a grid of cells that can be clicked, edited in place, sorted and selected row by row. The
 * cell records and the selection live in rows_, the column records in header_, and model_ tells Qt
 * of inserted and removed rows and columns, so a change of the records is bracketed by the model's
 * Begin and End calls. Painting goes from the cell delegate to DrawCell and its helpers. A left
 * press updates focus and selection first, then rows_.ClickCell decides which editor opens over
 * the cell; OnEndLabelEdit stores the edited text.
 */
#include "views/CRVListCtrlExt.h"

#include "ListCtrlItemModel.h"
#include "ListCtrlPaint.h"
#include "views/ListCtrlEditors.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QEvent>
#include <QFontInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cstdlib>

namespace {

// Hands every cell's painting to the list.
class ListCtrlCellDelegate : public QAbstractItemDelegate {
 public:
  explicit ListCtrlCellDelegate(CRVListCtrlExt* list) : QAbstractItemDelegate(list), list_(list) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    // DrawCell changes pen and font and does not undo this itself, so a bold cell would make the
    // following cells bold without the save and restore.
    painter->save();
    list_->DrawCell(painter, index.row(), index.column(), option.rect);
    painter->restore();
  }
  // No size is suggested from the contents: row heights come from MeasureItem and column widths
  // from InsertColumn or the user.
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {}; }

 private:
  CRVListCtrlExt* list_;
};

}  // namespace

// Each initializer uses the member before it, so the class must declare header_, rows_ and model_
// in this order.
CRVListCtrlExt::CRVListCtrlExt(QWidget* parent)
    : QTableView(parent),
      header_(new CRVListCtrlHeader(this)),
      rows_(header_->Columns()),
      model_(new ListCtrlItemModel(rows_, this)) {
  // InsertItem without colours takes its defaults from rows_.colors, so they are filled before a
  // row can arrive.
  ReadSysColors();
  rows_.notify = this;
  rows_.redraw = [this](int row, int column) { RedrawCell(row, column); };
  setModel(model_);
  setHorizontalHeader(header_);
  setItemDelegate(new ListCtrlCellDelegate(this));
  // Qt's own selection stays unused. rows_ knows which rows are selected, and GetCellColors gives
  // them their colours.
  setSelectionMode(QAbstractItemView::NoSelection);
  // Qt must not open editors by itself; mousePressEvent opens them through the Show...Editor
  // methods.
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Tab leaves the list for the dialog's next control, as from any list of
  // a dialog; the cell editors take Tab themselves.
  setTabKeyNavigation(false);
  setShowGrid(false);
  setWordWrap(false);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  verticalHeader()->hide();
  verticalHeader()->setMinimumSectionSize(1);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  header_->setSectionResizeMode(QHeaderView::Interactive);
  header_->setStretchLastSection(false);
  connect(header_, &QHeaderView::sectionClicked, this, &CRVListCtrlExt::OnColumnClick);
  // A scroll by the user takes the focus first, so an open editor ends.
  for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()})
    connect(bar, &QAbstractSlider::actionTriggered, this, [this] { setFocus(); });
  MeasureItem();
}

CRVListCtrlExt::~CRVListCtrlExt() {
  // An open editor goes first: it must not report into a list whose records
  // are already gone when it loses the focus on the way out.
  for (QWidget* editor : viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    // Other children of the viewport are left alone. The search returns direct children only, so
    // deleting one editor cannot free another one still in the list.
    if (qobject_cast<CRVListCtrlEdit*>(editor) || qobject_cast<CRVListCtrlSpinEdit*>(editor) ||
        qobject_cast<CRVListCtrlCombo*>(editor))
      delete editor;
  }
  // The callbacks capture this object. The header is a child widget and is deleted only by the
  // base class destructor, after rows_ is gone, so its callback has to be cut as well.
  rows_.notify = nullptr;
  rows_.redraw = nullptr;
  header_->Columns().redraw = nullptr;
}

// Returns the index really used, or -1 for a negative one. An index past the end appends: with 3
// columns, 7 becomes 3. Heading and cells both grow between Begin and End, so Qt does not see the
// two disagree.
int CRVListCtrlExt::InsertColumn(int index, const QString& heading, Qt::Alignment format, int width) {
  if (index < 0) return -1;
  index = std::min(index, GetColumnCount());
  model_->BeginInsertColumns(index);
  model_->columns.insert(model_->columns.begin() + index,
                         ListCtrlItemModel::ColumnInfo{heading, format});
  rows_.InsertColumn(index);
  model_->EndInsertColumns();
  // The header has a section for the new column only after EndInsertColumns, so the width cannot
  // be set earlier.
  setColumnWidth(index, width);
  return index;
}

// An unknown column changes nothing and returns false. Otherwise the heading and the cells of the
// column go within the same Begin and End pair.
bool CRVListCtrlExt::DeleteColumn(int column) {
  if (!IsValidColumn(column)) return false;
  model_->BeginRemoveColumns(column);
  model_->columns.erase(model_->columns.begin() + column);
  rows_.DeleteColumn(column);
  model_->EndRemoveColumns();
  return true;
}

Qt::Alignment CRVListCtrlExt::ColumnFormat(int column) const {
  return IsValidColumn(column) ? model_->columns[column].format : Qt::AlignLeft;
}

QString CRVListCtrlExt::ColumnHeading(int column) const {
  return IsValidColumn(column) ? model_->columns[column].heading : QString();
}

// The row is clamped before BeginInsertRows, because the row announced to Qt must be the one rows_
// fills. With 5 rows, a request for row 9 is announced and stored as row 5. The caller's
// description stays unchanged; a copy carries the clamped row.
int CRVListCtrlExt::InsertItem(const ListItemDesc& item) {
  if (item.item < 0) return -1;
  const int index = std::min(item.item, GetItemCount());
  model_->BeginInsertRows(index);
  ListItemDesc at = item;
  at.item = index;
  const int row = rows_.InsertItem(at);
  model_->EndInsertRows();
  return row;
}

int CRVListCtrlExt::InsertItem(int index, const QString& text) {
  // The default colours are those ReadSysColors took from the palette last.
  return InsertItem(index, text, rows_.colors.windowText, rows_.colors.window);
}

int CRVListCtrlExt::InsertItem(int index, const QString& text, const QColor& textColor,
                               const QColor& backColor) {
  if (index < 0) return -1;
  index = std::min(index, GetItemCount());
  model_->BeginInsertRows(index);
  const int row = rows_.InsertItem(index, text, textColor, backColor);
  model_->EndInsertRows();
  return row;
}

bool CRVListCtrlExt::DeleteItem(int row) {
  if (!IsValidItem(row)) return false;
  model_->BeginRemoveRows(row, row);
  rows_.DeleteItem(row);
  model_->EndRemoveRows();
  return true;
}

// An empty list returns early, since a removal from row 0 to row -1 is no valid range for the
// model.
bool CRVListCtrlExt::DeleteAllItems() {
  if (GetItemCount() == 0) return true;
  model_->BeginRemoveRows(0, GetItemCount() - 1);
  rows_.DeleteAllItems();
  model_->EndRemoveRows();
  return true;
}

void CRVListCtrlExt::SortItemsByColumn(int column, bool ascending) {
  rows_.SortItemsByColumn(column, ascending);
}

// Changes painting only: when off, GetCellColors highlights just column 0 of a selected row.
void CRVListCtrlExt::SetFullRowSelect(bool flag) {
  fullRowSelect_ = flag;
  viewport()->update();
}

// Changes painting only: when on, a list without the focus still shows its selected rows, in the
// button face colour.
void CRVListCtrlExt::SetShowSelectionAlways(bool flag) {
  showSelectionAlways_ = flag;
  viewport()->update();
}

// Cells refer to these images by index. DrawCellImage draws nothing for an index outside the list,
// so a shorter list is allowed.
void CRVListCtrlExt::SetSmallImageList(const std::vector<QPixmap>& images) {
  images_ = images;
  viewport()->update();
}

// Row height is the font's pixel size plus 10, times the text lines per row: a 12 pixel font with
// 2 lines gives 44. It has to run again whenever the font or the number of lines changes.
int CRVListCtrlExt::MeasureItem() {
  // Fewer than one line would give rows without height.
  if (rows_.GetRowLines() < 1) rows_.SetRowLines(1);
  const QFont f = font();
  // A font set in points reports a pixel size of -1; QFontInfo then supplies the size actually
  // used.
  const int fontHeight = f.pixelSize() > 0 ? f.pixelSize() : QFontInfo(f).pixelSize();
  const int height = (std::abs(fontHeight) + 10) * rows_.GetRowLines();
  verticalHeader()->setDefaultSectionSize(height);
  return height;
}

// Copies the palette into rows_.colors, from which cells and header are painted. The copy does not
// follow the palette, so changeEvent calls this again.
void CRVListCtrlExt::ReadSysColors() {
  const QPalette pal = palette();
  rows_.colors.buttonFace = pal.color(QPalette::Button);
  rows_.colors.grayText = pal.color(QPalette::Disabled, QPalette::WindowText);
  rows_.colors.highlight = pal.color(QPalette::Highlight);
  rows_.colors.highlightText = pal.color(QPalette::HighlightedText);
  rows_.colors.window = pal.color(QPalette::Base);
  rows_.colors.windowText = pal.color(QPalette::Text);
}

void CRVListCtrlExt::changeEvent(QEvent* event) {
  QTableView::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    MeasureItem();
  } else if (event->type() == QEvent::PaletteChange) {
    ReadSysColors();
    viewport()->update();
    // The header paints with the list's colours but is a widget of its own, so updating the list's
    // viewport does not repaint it.
    header_->viewport()->update();
  }
}

// The rectangle is in viewport coordinates, so it is outdated after any scroll. Unknown cells give
// an empty one.
QRect CRVListCtrlExt::GetCellRect(int row, int column) const {
  if (!IsValidItem(row) || !IsValidColumn(column)) return {};
  QRect rect = visualRect(model_->index(row, column));
  // Column 0 ends where column 1 begins.
  if (column == 0 && GetColumnCount() > 1)
    rect.setRight(columnViewportPosition(1) - 1);
  return rect;
}

// A negative row repaints the whole view and a negative column the whole row. The update calls
// only schedule painting, so many changes in a row end in few repaints.
void CRVListCtrlExt::RedrawCell(int row, int column) {
  if (row < 0) {
    viewport()->update();
  } else if (column < 0) {
    viewport()->update(QRect(0, rowViewportPosition(row), viewport()->width(), rowHeight(row)));
  } else {
    viewport()->update(GetCellRect(row, column));
  }
}

void CRVListCtrlExt::mousePressEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  const int row = rowAt(point.y());
  int column = -1;
  // Below the last row rowAt returns -1; the loop is then skipped and column stays -1, meaning
  // that no cell was hit.
  for (int c = 0; c < GetColumnCount() && row >= 0; ++c) {
    if (GetCellRect(row, c).contains(point)) {
      column = c;
      break;
    }
  }
  if (event->button() == Qt::LeftButton) {
    // The usual selection and focus change first.
    setFocus(Qt::MouseFocusReason);
    // Ctrl toggles the pressed row alone; on the blank area it changes nothing.
    if (event->modifiers() & Qt::ControlModifier) {
      if (row >= 0) IsItemSelected(row) ? DeselectItem(row) : SelectItem(row, false);
    } else {
      rows_.SelectOnly(row);
    }
    // Pressing the blank area stores -1 here. keyPressEvent tests the anchor and picks a new one
    // if it is no valid row.
    anchor_ = row;
    // A disabled row can be selected, but its cells do not react to the click.
    if (row < 0 || column < 0 || !IsRowEnabled(row)) return;
    // Editors open last, because each takes the focus when shown; the setFocus above would take it
    // away again if it came later.
    switch (rows_.ClickCell(row, column)) {
      case ListCtrlRows::ClickAction::OpenEdit: ShowEditEditor(row, column); break;
      case ListCtrlRows::ClickAction::OpenSpin: {
        const CRVListCtrlCell* cell = rows_.Cell(row, column);
        ShowSpinEditor(row, column, cell->spinLower, cell->spinUpper);
        break;
      }
      case ListCtrlRows::ClickAction::OpenCombo:
        ShowComboEditor(row, column, rows_.Cell(row, column)->comboChoices);
        break;
      default: break;
    }
  } else if (event->button() == Qt::RightButton) {
    // This signal goes out before focus and selection change, and the second one after both, so a
    // handler of the second sees the pressed row selected.
    if (row >= 0) emit listCtrlExtRButtonDown(row, column);
    setFocus(Qt::MouseFocusReason);
    // A press on a row that is already selected keeps the whole selection, so a menu can act on
    // several rows.
    if (row >= 0 && !IsItemSelected(row)) rows_.SelectOnly(row);
    lastRClickRow = row;
    emit listCtrlExtRowRClicked(point.x(), point.y());
  }
}

// The row keys move the current row and select it as a list control does;
// with Shift the selection reaches from the anchor to the new row, unless
// the list holds one selected row at most.
void CRVListCtrlExt::keyPressEvent(QKeyEvent* event) {
  const int count = GetItemCount();
  const int current = rows_.GetCurrentItem();
  // A page is one row less than fits, so one row stays in sight: a height of 200 with rows of 22
  // gives 9 - 1 = 8. On an empty list rowHeight(0) is 0, and the inner maximum prevents a division
  // by zero.
  const int page = std::max(1, viewport()->height() / std::max(1, rowHeight(0)) - 1);
  int row;
  switch (event->key()) {
    // Without a current row, all these keys except End go to row 0. Results outside the list are
    // clamped further down.
    case Qt::Key_Up: row = current < 0 ? 0 : current - 1; break;
    case Qt::Key_Down: row = current < 0 ? 0 : current + 1; break;
    case Qt::Key_Home: row = 0; break;
    case Qt::Key_End: row = count - 1; break;
    case Qt::Key_PageUp: row = current < 0 ? 0 : current - page; break;
    case Qt::Key_PageDown: row = current < 0 ? 0 : current + page; break;
    default:
      QTableView::keyPressEvent(event);
      return;
  }
  // Accepted before the checks, so these keys do not reach the parent widget even if the list is
  // empty or Alt or Ctrl is held.
  event->accept();
  if (count == 0 || (event->modifiers() & (Qt::AltModifier | Qt::ControlModifier))) return;
  row = std::clamp(row, 0, count - 1);
  // Qt's selection mode serves as a mere switch here: the constructor sets NoSelection, which
  // allows extending, and a caller forbids it with SingleSelection.
  const bool extend = (event->modifiers() & Qt::ShiftModifier) && selectionMode() != SingleSelection;
  // A plain move sets the anchor to the new row. With Shift a valid anchor stays, and otherwise
  // the current row becomes it: from row 2 without an anchor, Shift+Down selects 2 to 3, and the
  // next one 2 to 4.
  if (!extend || !IsValidItem(anchor_)) anchor_ = extend && current >= 0 ? current : row;
  if (extend) {
    const int low = std::min(anchor_, row), high = std::max(anchor_, row);
    // Rows outside the range are visited too, since the range may have shrunk: with anchor 5,
    // going back from row 8 to 7 must deselect 8.
    for (int r = 0; r < count; ++r) {
      if (r >= low && r <= high) SelectItem(r, false);
      else if (IsItemSelected(r)) DeselectItem(r);
    }
    SetCurSel(row);
  } else {
    rows_.SelectOnly(row);
  }
  scrollTo(model()->index(row, 0));
}

void CRVListCtrlExt::mouseDoubleClickEvent(QMouseEvent* event) {
  // The second press of a double click is not a click on a cell.
  const QModelIndex index = indexAt(event->position().toPoint());
  // The base class is not called, so its signal is sent from here; the blank area sends none.
  if (index.isValid()) emit doubleClicked(index);
}

void CRVListCtrlExt::OnColumnClick(int column) { rows_.OnColumnClick(column); }

void CRVListCtrlExt::OnHeaderCheckBoxClicked(int column) {
  rows_.OnHeaderCheckBoxClicked(column);
  header_->viewport()->update();
}

void CRVListCtrlExt::NotifyHeaderRClicked(int column, int x, int y) {
  // The signal carries only the position, so the column is stored before a handler can ask for it.
  lastHeaderRClickColumn = column;
  emit listCtrlExtHeaderRClicked(x, y);
}

// Brings the cell into view and returns the place for its editor, cut off at the right edge of the
// viewport: a column 200 wide starting at 250 in a viewport of 400 gets 150.
QRect CRVListCtrlExt::EditorRect(int row, int column) {
  scrollTo(model_->index(row, column), QAbstractItemView::EnsureVisible);
  QRect rect = GetCellRect(row, column);
  const int width = viewport()->width();
  if (rect.left() < 0 || rect.left() > width) {
    // Moves the cell's left edge to 0: with the bar at 100 and the cell at -30, the bar goes to
    // 70. The rectangle has to be read again after the scroll.
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + rect.left());
    rect = GetCellRect(row, column);
  }
  rect.setWidth(std::min(columnWidth(column), width - rect.left()));
  return rect;
}

void CRVListCtrlExt::ShowEditEditor(int row, int column) {
  if (!IsValidItem(row) || !IsValidColumn(column) || !IsCellEditable(row, column)) return;
  const QRect rect = EditorRect(row, column);
  // The editor is a child of the viewport, so it uses the same coordinates as the cell rectangle,
  // and the destructor finds it there.
  auto* editor = new CRVListCtrlEdit(this, row, column, GetItemText(row, column), viewport());
  const Qt::Alignment format = ColumnFormat(column);
  editor->setAlignment((format & Qt::AlignRight)     ? Qt::AlignRight
                       : (format & Qt::AlignHCenter) ? Qt::AlignHCenter
                                                     : Qt::AlignLeft);
  editor->setGeometry(rect);
  editor->show();
  editor->setFocus(Qt::OtherFocusReason);
}

void CRVListCtrlExt::ShowSpinEditor(int row, int column, int lower, int upper) {
  if (!IsValidItem(row) || !IsValidColumn(column)) return;
  const QRect rect = EditorRect(row, column);
  auto* editor =
      new CRVListCtrlSpinEdit(this, row, column, lower, upper, GetItemText(row, column), viewport());
  editor->setGeometry(rect);
  editor->show();
  editor->SetEditFont(font());
  editor->SetEditFocus();
}

// Row and column are not checked here; mousePressEvent passes only a cell it has hit.
void CRVListCtrlExt::ShowComboEditor(int row, int column, const QStringList* choices) {
  const QRect rect = EditorRect(row, column);
  auto* editor = new CRVListCtrlCombo(this, row, column, choices, viewport());
  editor->setGeometry(rect);
  editor->show();
  editor->setFocus(Qt::OtherFocusReason);
  // Picks the first choice that begins with the cell's text. Without a match the index is -1 and
  // no choice is current.
  const int match = editor->findText(GetItemText(row, column), Qt::MatchStartsWith);
  editor->setCurrentIndex(match);
  // Dropped down once the click that opened it is over, so that its release
  // does not close the list again at once.
  QPointer<CRVListCtrlCombo> combo = editor;
  QMetaObject::invokeMethod(
      editor, [combo] {
        // The call is queued, so the editor may have been closed in the meantime.
        if (combo && combo->isVisible()) combo->showPopup();
      }, Qt::QueuedConnection);
}

// Without a value the cell keeps its text; an empty string is a value and is stored.
void CRVListCtrlExt::OnEndLabelEdit(int row, int column, const std::optional<QString>& text) {
  if (text) SetItemText(row, column, *text);
}

// ---- drawing ----

void CRVListCtrlExt::GetCellColors(int row, int column, QColor& text, QColor& back) const {
  // The caller passes the cell's own colours in, and they stay unless the cell is shown as
  // selected.
  if (!IsItemSelected(row) || !(fullRowSelect_ || column == 0)) return;
  if (hasFocus()) {
    text = rows_.colors.highlightText;
    back = rows_.colors.highlight;
  } else if (showSelectionAlways_) {
    text = rows_.colors.windowText;
    back = rows_.colors.buttonFace;
  }
}

// A combo cell is drawn as text even if it also has a check state, and a check cell shows no
// image.
void CRVListCtrlExt::DrawCell(QPainter* painter, int row, int column, const QRect& cellRect) const {
  const CRVListCtrlCell* cell = rows_.Cell(row, column);
  if (!cell) return;
  QColor text = cell->textColor;
  const QColor back = cell->backColor;
  // Selection wins over this grey, as GetCellColors replaces the text colour later.
  if (!IsRowEnabled(row)) text = rows_.colors.grayText;
  QRect rect = GetCellRect(row, column);
  // If column 1 has been moved to the left of column 0, GetCellRect yields a negative width for
  // column 0, and the rectangle from Qt is used.
  if (!rect.isValid()) rect = cellRect;
  if (cell->combo) {
    DrawCellText(painter, row, column, text, back, rect);
  } else if (cell->check != -1) {
    DrawCheckCell(painter, row, column, text, back, rect);
  } else {
    // The image's width moves the text to the right: at left 100, a 16 pixel image makes the text
    // start at 116.
    rect.setLeft(rect.left() + DrawCellImage(painter, row, column, text, back, rect));
    DrawCellText(painter, row, column, text, back, rect);
  }
}

int CRVListCtrlExt::DrawCheckCell(QPainter* painter, int row, int column, const QColor& textIn,
                                  const QColor& backIn, const QRect& rect) const {
  QColor text = textIn, back = backIn;
  GetCellColors(row, column, text, back);
  painter->fillRect(rect, back);
  // The box is centred in height: a row of 22 puts it 4 pixels below the top. The text below
  // starts at 9 + 14 + 4 = 27 pixels.
  QRect box(rect.left() + 9, rect.top() + (rect.height() - 14) / 2, 14, 14);
  painter->fillRect(box, rows_.colors.window);
  box.setLeft(box.left() + 1);
  listctrl_paint::DrawSunkenEdge(painter, box, palette());
  const CRVListCtrlCell* cell = rows_.Cell(row, column);
  if (cell->check == 1)
    listctrl_paint::DrawTick(painter, box.left() + 9, box.top() + 3,
                             IsRowEnabled(row) ? QColor(Qt::black) : rows_.colors.grayText);
  if (!cell->shown.isEmpty()) {
    QRect textRect = rect;
    textRect.setLeft(rect.left() + 9 + 14 + 4);
    painter->setPen(text);
    int flags = Qt::AlignLeft | Qt::AlignVCenter;
    if (!cell->multiLine) flags |= Qt::TextSingleLine;
    painter->drawText(textRect, flags, cell->shown);
  }
  return 0;
}

// Returns the width the image takes, or 0 if none is drawn. The background is filled in either
// case.
int CRVListCtrlExt::DrawCellImage(QPainter* painter, int row, int column, const QColor& textIn,
                                  const QColor& backIn, QRect rect) const {
  QColor text = textIn, back = backIn;
  GetCellColors(row, column, text, back);
  painter->fillRect(rect, back);
  const int image = rows_.Cell(row, column)->image;
  if (images_.empty() || image < 0) return 0;
  // An index past the end gives an empty size, which returns below before images_ is read with it.
  const QSize size = image < static_cast<int>(images_.size()) ? images_[image].size() : QSize(0, 0);
  if (rect.width() <= 0 || size.isEmpty()) return 0;
  painter->save();
  painter->setClipRect(rect, Qt::IntersectClip);
  painter->drawPixmap(QPoint(rect.left(), rect.center().y() - size.height() / 2), images_[image]);
  painter->restore();
  return size.width();
}

void CRVListCtrlExt::DrawCellText(QPainter* painter, int row, int column, const QColor& textIn,
                                  const QColor& backIn, const QRect& rect) const {
  QColor text = textIn, back = backIn;
  GetCellColors(row, column, text, back);
  painter->fillRect(rect, back);
  const CRVListCtrlCell* cell = rows_.Cell(row, column);
  // The background is already filled, so an empty cell still shows its colour or the selection.
  if (cell->shown.isEmpty()) return;
  const Qt::Alignment format = ColumnFormat(column);
  int flags = Qt::AlignVCenter | ((format & Qt::AlignHCenter) ? Qt::AlignHCenter
                                  : (format & Qt::AlignRight) ? Qt::AlignRight
                                                              : Qt::AlignLeft);
  if (!cell->multiLine) flags |= Qt::TextSingleLine;
  if (cell->bold) {
    QFont bold = painter->font();
    bold.setWeight(QFont::Bold);
    painter->setFont(bold);
  }
  painter->setPen(text);
  painter->drawText(rect, flags, cell->shown);
}

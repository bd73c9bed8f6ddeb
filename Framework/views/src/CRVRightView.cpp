/*
 * Shows a flat report list in a Qt tree view that m_pane drives. User input and header signals go
 * to m_pane, and changes to the list come in through Control, which edits Model and the header.
 * SetRedraw(false) opens a model reset: row and column edits then gather silently in Model, along
 * with the pending widths and order. SetRedraw(true) closes the reset and hands those to the
 * header. The batching and guard flags keep header signals caused by such changes from reaching
 * m_pane as if the user had made them.
 */
#include "views/CRVRightView.h"

#include "views/CRVLeftView.h"

#include <shell/CRVUIMgr.h>
#include <shell/FrameMenus.h>

#include <QAbstractTableModel>
#include <QContextMenuEvent>
#include <QCursor>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>

#include <algorithm>
#include <numeric>

// The rows and columns of the report list.  While the pane rebuilds a list
// (drawing stopped) the model is in a reset: rows and columns change without
// a notification each, and the widths and order the pane sets are kept here
// and given to the header when drawing resumes.
class CRVRightView::Model : public QAbstractTableModel {
 public:
  struct Column {
    QString header;
    int format = 0;
  };
  // texts runs parallel to the model's columns: InsertRow sizes it, and InsertColumn and
  // DeleteColumn shift it in step, so a column number indexes both. An image of -1 means no icon.
  // The item pointer is only stored; clearing rows does not delete the item.
  struct Row {
    std::vector<QString> texts;
    int image = -1;
    CRVItem* item = nullptr;
  };

  explicit Model(QObject* parent) : QAbstractTableModel(parent) {}

  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    // No row has children, which keeps the tree view a flat list.
    return parent.isValid() ? 0 : static_cast<int>(rows.size());
  }
  int columnCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : static_cast<int>(columns.size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    const Row& row = rows[static_cast<std::size_t>(index.row())];
    const auto column = static_cast<std::size_t>(index.column());
    switch (role) {
      case Qt::DisplayRole:
        return column < row.texts.size() ? row.texts[column] : QString();
      case Qt::DecorationRole: {
        if (column != 0) return {};
        const auto& images = CRVUIMgr::GetInstance()->GetListImageList();
        if (row.image >= 0 && row.image < static_cast<int>(images.size())) return images[row.image];
        return {};
      }
      case Qt::TextAlignmentRole:
        return QVariant::fromValue(Alignment(columns[column].format));
      default:
        return {};
    }
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(columns.size())) return {};
    if (role == Qt::DisplayRole) return columns[static_cast<std::size_t>(section)].header;
    if (role == Qt::TextAlignmentRole)
      return QVariant::fromValue(Alignment(columns[static_cast<std::size_t>(section)].format));
    return {};
  }

  static Qt::Alignment Alignment(int format) {
    const Qt::Alignment horizontal = format == IRVListControl::kRight    ? Qt::AlignRight
                                     : format == IRVListControl::kCenter ? Qt::AlignHCenter
                                                                         : Qt::AlignLeft;
    return horizontal | Qt::AlignVCenter;
  }

  void BeginBatch() {
    // A second call is ignored, so beginResetModel and endResetModel stay paired.
    if (batching) return;
    beginResetModel();
    batching = true;
  }
  void EndBatch() {
    if (!batching) return;
    // The flag drops before endResetModel because slots run inside that call, and they must find
    // the model in its normal state.
    batching = false;
    endResetModel();
  }

  void Sort(const std::function<int(CRVItem*, CRVItem*)>& compare) {
    std::vector<int> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    // Positions are sorted rather than rows, so the old row numbers survive for the index mapping
    // below. The sort is stable: rows that compare equal keep their present order.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return compare(rows[a].item, rows[b].item) < 0; });
    // This must come before the rows move, since views save their selection and current row as
    // persistent indexes in answer to it.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> new_row(rows.size());
    std::vector<Row> sorted;
    sorted.reserve(rows.size());
    for (std::size_t position = 0; position < order.size(); ++position) {
      // new_row is the inverse of order. With order {2, 0, 1}, old row 2 goes to 0, old row 0 to 1
      // and old row 1 to 2, so new_row is {1, 2, 0}.
      new_row[static_cast<std::size_t>(order[position])] = static_cast<int>(position);
      sorted.push_back(std::move(rows[static_cast<std::size_t>(order[position])]));
    }
    rows = std::move(sorted);
    // Moving the persistent indexes makes selection and focus follow their items instead of
    // staying at the old row numbers.
    const QModelIndexList persistent = persistentIndexList();
    QModelIndexList moved;
    for (const QModelIndex& index : persistent)
      moved.append(index.isValid() ? this->index(new_row[static_cast<std::size_t>(index.row())], index.column())
                                   : QModelIndex());
    changePersistentIndexList(persistent, moved);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
  }

  void Changed(int row, int column) { emit dataChanged(index(row, column), index(row, column)); }
  // Must be called before the row enters rows and be matched by EndInsertRows afterwards, as
  // InsertRow does outside a rebuild.
  void InsertRowsNotified(int row) { beginInsertRows({}, row, row); }
  void EndInsertRows() { endInsertRows(); }
  void RemoveAllNotified() {
    beginResetModel();
    rows.clear();
    endResetModel();
  }

  std::vector<Column> columns;
  std::vector<Row> rows;
  bool batching = false;
  std::vector<int> pendingWidths;
  std::vector<int> pendingOrder;
};

class CRVRightView::Control : public IRVListControl {
 public:
  explicit Control(CRVRightView* view) : m_view(view), m_model(view->m_model) {}

  void SetRedraw(bool redraw) override {
    if (!redraw) {
      m_view->setUpdatesEnabled(false);
      // Widths and order are read while the header still matches the model, so columns left alone
      // in the rebuild get their present widths back.
      m_model->pendingWidths = CurrentWidths();
      m_model->pendingOrder = CurrentOrder();
      m_model->BeginBatch();
      return;
    }
    if (m_model->batching) {
      // Set before EndBatch, which clears batching: from then on only the guard stops the header's
      // resize and move signals from reaching m_pane.
      m_guard = true;
      m_model->EndBatch();
      QHeaderView* header = m_view->header();
      for (std::size_t c = 0; c < m_model->pendingWidths.size(); ++c)
        header->resizeSection(static_cast<int>(c), m_model->pendingWidths[c]);
      ApplyOrder(m_model->pendingOrder);
      m_guard = false;
    }
    m_view->setUpdatesEnabled(true);
    m_view->header()->viewport()->update();
    m_view->viewport()->update();
  }
  void DeleteAllRows() override {
    // In a rebuild the reset is already open and must not be opened again.
    if (m_model->batching)
      m_model->rows.clear();
    else
      m_model->RemoveAllNotified();
  }
  int GetColumnCount() override { return static_cast<int>(m_model->columns.size()); }
  void DeleteColumn(int column) override {
    if (column < 0 || column >= GetColumnCount()) return;
    // Restructure fills pendingWidths before it runs the change, so the erase below hits the
    // matching width: deleting column 1 from {80, 120, 60} leaves {80, 60}.
    Restructure([&] {
      m_model->columns.erase(m_model->columns.begin() + column);
      for (auto& row : m_model->rows)
        if (column < static_cast<int>(row.texts.size())) row.texts.erase(row.texts.begin() + column);
      if (column < static_cast<int>(m_model->pendingWidths.size()))
        m_model->pendingWidths.erase(m_model->pendingWidths.begin() + column);
    });
  }
  int InsertColumn(int column, const std::string& header, int format, int width) override {
    if (column < 0 || column > GetColumnCount()) return -1;
    Restructure([&] {
      m_model->columns.insert(m_model->columns.begin() + column, {QString::fromStdString(header), format});
      for (auto& row : m_model->rows)
        if (column <= static_cast<int>(row.texts.size())) row.texts.insert(row.texts.begin() + column, QString());
      auto& widths = m_model->pendingWidths;
      // The count already includes the new column, hence the minus one: this gives one width per
      // old column, with 100 for any not recorded. Inserting width 50 at column 1 into {80, 120}
      // gives {80, 50, 120}.
      widths.resize(static_cast<std::size_t>(GetColumnCount() - 1), 100);
      widths.insert(widths.begin() + column, width);
    });
    return column;
  }
  std::string GetColumnText(int column) override {
    if (column < 0 || column >= GetColumnCount()) return std::string();
    return m_model->columns[static_cast<std::size_t>(column)].header.toStdString();
  }
  int GetColumnWidth(int column) override {
    if (column < 0 || column >= GetColumnCount()) return 0;
    // The header does not know the columns changed during a rebuild, so the pending width is the
    // valid one.
    if (m_model->batching) return m_model->pendingWidths[static_cast<std::size_t>(column)];
    return m_view->header()->sectionSize(column);
  }
  void SetColumnWidth(int column, int width) override {
    if (column < 0 || column >= GetColumnCount()) return;
    if (m_model->batching) {
      m_model->pendingWidths[static_cast<std::size_t>(column)] = width;
      return;
    }
    m_guard = true;
    m_view->header()->resizeSection(column, width);
    m_guard = false;
  }
  bool GetColumnOrder(std::vector<int>& order) override {
    order = m_model->batching ? m_model->pendingOrder : CurrentOrder();
    return static_cast<int>(order.size()) == GetColumnCount();
  }
  void SetColumnOrder(const std::vector<int>& order) override {
    // Only a true arrangement of the columns is taken.
    std::vector<int> check = order;
    std::sort(check.begin(), check.end());
    // {0, 2, 1} sorts to 0, 1, 2 and passes; {0, 0, 2} fails at index 1. A short list such as {0,
    // 1} for three columns passes here and is refused by the size check below.
    for (std::size_t i = 0; i < check.size(); ++i)
      if (check[i] != static_cast<int>(i)) return;
    if (static_cast<int>(order.size()) != GetColumnCount()) return;
    if (m_model->batching) {
      m_model->pendingOrder = order;
      return;
    }
    m_guard = true;
    ApplyOrder(order);
    m_guard = false;
  }
  void SetFullRowSelect(bool on) override { m_view->setAllColumnsShowFocus(on); }
  int InsertRow(int row, const std::string& text, int image, CRVItem* item) override {
    // A row equal to the count is allowed and appends.
    if (row < 0 || row > GetRowCount()) return -1;
    Model::Row record;
    record.texts.resize(m_model->columns.size());
    if (!record.texts.empty()) record.texts[0] = QString::fromStdString(text);
    record.image = image;
    record.item = item;
    if (m_model->batching) {
      m_model->rows.insert(m_model->rows.begin() + row, std::move(record));
      return row;
    }
    m_model->InsertRowsNotified(row);
    m_model->rows.insert(m_model->rows.begin() + row, std::move(record));
    m_model->EndInsertRows();
    return row;
  }
  void SetRowText(int row, int column, const std::string& text) override {
    if (row < 0 || row >= GetRowCount() || column < 0 || column >= GetColumnCount()) return;
    m_model->rows[static_cast<std::size_t>(row)].texts[static_cast<std::size_t>(column)] =
        QString::fromStdString(text);
    if (!m_model->batching) m_model->Changed(row, column);
  }
  std::string GetRowText(int row, int column) override {
    if (row < 0 || row >= GetRowCount() || column < 0 || column >= GetColumnCount()) return std::string();
    return m_model->rows[static_cast<std::size_t>(row)].texts[static_cast<std::size_t>(column)].toStdString();
  }
  int GetRowCount() override { return static_cast<int>(m_model->rows.size()); }
  CRVItem* GetRowItem(int row) override {
    return row >= 0 && row < GetRowCount() ? m_model->rows[static_cast<std::size_t>(row)].item : nullptr;
  }
  bool IsRowSelected(int row) override {
    // Model indexes cannot be used during a reset, so selection and focus queries answer false in
    // a rebuild and selection changes are dropped. Select rows after SetRedraw(true).
    return !m_model->batching && m_view->selectionModel()->isRowSelected(row, QModelIndex());
  }
  void SetRowSelected(int row, bool selected) override {
    if (m_model->batching || row < 0 || row >= GetRowCount()) return;
    // The Rows flag widens the single index to the whole row.
    m_view->selectionModel()->select(m_model->index(row, 0), (selected ? QItemSelectionModel::Select
                                                                       : QItemSelectionModel::Deselect) |
                                                                  QItemSelectionModel::Rows);
  }
  void SelectAllRows() override {
    if (m_model->batching || GetRowCount() == 0) return;
    // One range: the selection model keeps a range per select call, and
    // reading a row's state walks them all.
    const QItemSelection rows(m_model->index(0, 0), m_model->index(GetRowCount() - 1, 0));
    m_view->selectionModel()->select(rows, QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  bool IsRowFocused(int row) override { return !m_model->batching && m_view->currentIndex().row() == row; }
  void SortRows(const std::function<int(CRVItem*, CRVItem*)>& compare) override { m_model->Sort(compare); }
  QRect GetRowRect(int row) override { return m_view->visualRect(m_model->index(row, 0)); }
  QPoint CursorPos() override { return m_view->viewport()->mapFromGlobal(QCursor::pos()); }
  int TrackMenu(QMenu* menu, const QPoint& point) override {
    // exec blocks in its own event loop until the menu closes, so other events can be handled
    // before the command number comes back.
    return tleframe::CommandId(menu->exec(m_view->viewport()->mapToGlobal(point)));
  }

  // Set while the pane, not the user, changes widths and order.
  bool Guarded() const { return m_guard; }

 private:
  // A change of the columns: inside a rebuild as it is, otherwise as a reset
  // that keeps the widths.
  template <class Change>
  void Restructure(Change change) {
    if (m_model->batching) {
      change();
      // The old order may name columns that no longer exist, so it returns to 0, 1, 2 and so on.
      // In a rebuild, SetColumnOrder therefore belongs after the last column change.
      m_model->pendingOrder.resize(m_model->columns.size());
      std::iota(m_model->pendingOrder.begin(), m_model->pendingOrder.end(), 0);
      return;
    }
    // Taken before the change, because ending the reset makes the header set up its sections anew.
    m_model->pendingWidths = CurrentWidths();
    m_model->BeginBatch();
    change();
    m_guard = true;
    m_model->EndBatch();
    for (std::size_t c = 0; c < m_model->pendingWidths.size() && c < m_model->columns.size(); ++c)
      m_view->header()->resizeSection(static_cast<int>(c), m_model->pendingWidths[c]);
    m_guard = false;
  }
  std::vector<int> CurrentWidths() {
    std::vector<int> widths;
    for (int c = 0; c < GetColumnCount(); ++c) widths.push_back(m_view->header()->sectionSize(c));
    return widths;
  }
  std::vector<int> CurrentOrder() {
    std::vector<int> order;
    QHeaderView* header = m_view->header();
    // Entry i is the logical column shown at visual position i, the form that ApplyOrder and
    // SetColumnOrder take.
    for (int position = 0; position < GetColumnCount(); ++position) order.push_back(header->logicalIndex(position));
    return order;
  }
  void ApplyOrder(const std::vector<int>& order) {
    QHeaderView* header = m_view->header();
    if (static_cast<int>(order.size()) != header->count()) return;
    // Positions are filled from the left, and a later move never disturbs those already filled.
    // From 0, 1, 2 to {2, 0, 1}, the first step moves column 2 to the front and the other two
    // already fit. visualIndex is asked afresh because each move shifts the sections between.
    for (int position = 0; position < static_cast<int>(order.size()); ++position)
      header->moveSection(header->visualIndex(order[static_cast<std::size_t>(position)]), position);
  }

  CRVRightView* m_view;
  Model* m_model;
  bool m_guard = false;
};

// Control's constructor reads m_model and m_pane is handed m_control.get(), so the class must
// declare m_model before m_control and m_control before m_pane; members are initialised in
// declaration order.
CRVRightView::CRVRightView(QWidget* parent)
    : QTreeView(parent), m_model(new Model(this)), m_control(std::make_unique<Control>(this)),
      m_defaultHost(nullptr, this), m_pane(m_control.get(), &m_defaultHost) {
  setModel(m_model);
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  // Qt's own sorting stays off; a header click goes to m_pane instead.
  setSortingEnabled(false);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  header()->setStretchLastSection(false);
  header()->setSectionsClickable(true);
  header()->setSectionsMovable(true);
  header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  m_pane.SetOwner(this);
  connect(header(), &QHeaderView::sectionClicked, this, [this](int column) { m_pane.OnColumnClick(column); });
  connect(header(), &QHeaderView::sectionResized, this, [this](int column, int, int) {
    // Only resizes by the user pass: the guard covers widths set through Control, and batching
    // covers a rebuild.
    if (!m_control->Guarded() && !m_model->batching) m_pane.OnColumnWidthChanged(column);
  });
  connect(header(), &QHeaderView::sectionMoved, this, [this](int, int, int) {
    if (!m_control->Guarded() && !m_model->batching) m_pane.OnColumnDragged();
  });
}

// The header is a child widget that outlives this class's members and is destroyed by the base
// class. Without the disconnect, a late signal from it could call into an m_pane that is already
// gone.
CRVRightView::~CRVRightView() { disconnect(header(), nullptr, this, nullptr); }

int CRVRightView::SetLeftView(CRVLeftView* view) {
  m_leftView = view;
  m_pane.SetTreePane(view ? &view->Pane() : nullptr);
  m_defaultHost.SetPanes(view, this);
  return 0;
}

// Null puts the built-in host back, so m_pane is not left without one.
void CRVRightView::SetPaneHost(IRVPaneHost* host) { m_pane.SetHost(host ? host : &m_defaultHost); }

void CRVRightView::OnInitialUpdate() {
  setIconSize(QSize(16, 16));
  header()->setSectionsMovable(true);
  // SetLeftView has to come first; without a left view no nodes are expanded.
  if (m_leftView) m_leftView->ExpandInitialNodes();
}

bool CRVRightView::event(QEvent* event) {
  // QWidget::event would use Tab to move the focus before keyPressEvent saw it, so the key is
  // passed on directly.
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab) {
    keyPressEvent(static_cast<QKeyEvent*>(event));
    return true;
  }
  return QTreeView::event(event);
}

void CRVRightView::keyPressEvent(QKeyEvent* event) {
  // The pane has first claim on a key; Qt's list navigation gets only what it leaves.
  if (m_pane.OnKeyDown(event->key())) {
    event->accept();
    return;
  }
  // A Tab the pane does not want is swallowed here, so it neither moves the focus nor reaches the
  // parent widget.
  if (event->key() == Qt::Key_Tab) {
    event->accept();
    return;
  }
  QTreeView::keyPressEvent(event);
}

void CRVRightView::mouseDoubleClickEvent(QMouseEvent* event) {
  QTreeView::mouseDoubleClickEvent(event);
  m_pane.OnDblClk();
}

void CRVRightView::contextMenuEvent(QContextMenuEvent* event) {
  // The point is in viewport coordinates, the same space that CursorPos returns and TrackMenu
  // expects. The flag tells m_pane that the keyboard, not the mouse, asked for the menu.
  m_pane.OnContextMenu(viewport()->mapFromGlobal(event->globalPos()), event->reason() == QContextMenuEvent::Keyboard);
  event->accept();
}

void CRVRightView::focusInEvent(QFocusEvent* event) {
  // Qt updates its own focus state first, and m_pane is told afterwards; losing the focus follows
  // the same order.
  QTreeView::focusInEvent(event);
  m_pane.OnSetFocus();
}

void CRVRightView::focusOutEvent(QFocusEvent* event) {
  QTreeView::focusOutEvent(event);
  m_pane.OnKillFocus();
}

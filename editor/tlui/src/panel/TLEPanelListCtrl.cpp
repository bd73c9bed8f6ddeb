/*
 * Shows the nodes of a panel tree as a flat two-column list and turns mouse, key and label input
 * into changes of that tree. The rows in rows_ are the source: a change goes to rows_ first, then
 * Refresh rebuilds the widget items from them, and SelectRow picks the row to show. Depth and open
 * or closed state are painted by the delegate, since the widget itself knows only top-level items.
 * Selection changes and menu choices leave through the onSelectionChanged and onOperation
 * callbacks.
 */
#include "TLEPanelListCtrl.h"

#include "TLESession.h"
#include "dialogs/TLEDialogSupport.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QStyledItemDelegate>
#include <QTimer>

namespace {

constexpr int kImageSize = 16;
constexpr int kStateBitmap = 4069;

// Draws the first column shifted by the node's indentation, with its state
// image in front of the icon; label edits end through the control's check.
class PanelDelegate : public QStyledItemDelegate {
 public:
  explicit PanelDelegate(TLEPanelListCtrl* list) : QStyledItemDelegate(list), list_(list) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    if (index.column() != 0) return QStyledItemDelegate::paint(painter, option, index);
    const TLEPanelNode* node = list_->Rows().Node(index.row());
    QStyleOptionViewItem shifted(option);
    // One image width per level: a node with indent 2 gets its state image at 32 pixels and its
    // icon and text from 48 on.
    int left = option.rect.left() + (node ? node->indent : 0) * kImageSize;
    if (node && node->type != TLEPanelNode::kStep) {
      const auto& states = list_->StateImages();
      // The index follows the order set up in the constructor: 0 is the plus image for a collapsed
      // node, 1 the minus image.
      std::size_t state = node->collapsed ? 0 : 1;
      if (state < states.size())
        painter->drawPixmap(left, option.rect.top() + (option.rect.height() - kImageSize) / 2,
                            states[state]);
    }
    // Steps get no state image but are shifted past its place too, so icons of one level line up.
    shifted.rect.setLeft(left + kImageSize);
    QStyledItemDelegate::paint(painter, shifted, index);
  }

  void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
    auto* edit = qobject_cast<QLineEdit*>(editor);
    if (!edit) return;
    std::string text = TLEStd(edit->text());
    int row = index.row();
    // The text is handed over from the event loop, because EndLabelEdit clears all items while the
    // view would still be closing this editor. Row and text are copied, as the index does not
    // outlive that; with list_ as context the call is dropped if the list is gone.
    QTimer::singleShot(0, list_, [list = list_, row, text] { list->EndLabelEdit(row, text); });
  }

 private:
  TLEPanelListCtrl* list_;
};

QPixmap StateImage(const QPixmap& strip, int index, bool expanded) {
  // Image 1 needs a strip at least 32 pixels wide; a shorter one falls back to the drawn box.
  if (!strip.isNull() && strip.width() >= (index + 1) * kImageSize) {
    QPixmap image = strip.copy(index * kImageSize, 0, kImageSize, kImageSize);
    // Pure red pixels become transparent.
    image.setMask(image.createMaskFromColor(QColor(255, 0, 0)));
    return image;
  }
  // Without the bitmap: a plus or minus box.
  QPixmap image(kImageSize, kImageSize);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setPen(QColor(128, 128, 128));
  painter.drawRect(3, 3, 9, 9);
  painter.setPen(Qt::black);
  painter.drawLine(5, 8, 10, 8);
  // The horizontal stroke is there in both states; the vertical one turns the minus into a plus.
  if (!expanded) painter.drawLine(8, 5, 8, 10);
  return image;
}

}  // namespace

TLEPanelListCtrl::TLEPanelListCtrl(QWidget* parent) : QTreeWidget(parent) {
  TLESetControlId(this, 4116);
  setColumnCount(2);
  setRootIsDecorated(false);
  // The widget's own indentation and branch marks are off, because the delegate draws both from
  // the node.
  setIndentation(0);
  setSelectionMode(QAbstractItemView::SingleSelection);
  // Editing starts only through EditLabel, which checks the node type first.
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setItemDelegate(new PanelDelegate(this));
  QPixmap strip = TLELoadPixmap(kStateBitmap, true);
  state_images_ = {StateImage(strip, 0, false), StateImage(strip, 1, true)};
  connect(this, &QTreeWidget::itemSelectionChanged, this, [this] {
    // Clearing and refilling the list would otherwise report selections that exist only halfway
    // through Refresh.
    if (!refreshing_ && onSelectionChanged) onSelectionChanged();
  });
}

// Rebuilds all items from rows_. The selection is kept by row number, not by node, so callers that
// move nodes select the right row afterwards.
void TLEPanelListCtrl::Refresh() {
  int selected = SelectedRow();
  refreshing_ = true;
  clear();
  for (TLEPanelNode* node : rows_.rows()) {
    auto* item = new QTreeWidgetItem(this);
    item->setText(0, TLEQ(node->label));
    if (node->type == TLEPanelNode::kStep) item->setText(1, TLEQ(node->detail));
    // An image index outside the list leaves the row without an icon.
    if (node->image >= 0 && static_cast<std::size_t>(node->image) < images_.size())
      item->setIcon(0, QIcon(images_[static_cast<std::size_t>(node->image)]));
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (node->type == TLEPanelNode::kGroup || node->type == TLEPanelNode::kItem)
      flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
  }
  refreshing_ = false;
  // Done after refreshing_ is reset, so that the restored selection is reported to the owner.
  if (selected >= 0 && selected < topLevelItemCount()) SelectRow(selected);
  viewport()->update();
}

int TLEPanelListCtrl::InsertNodeRow(TLEPanelNode* node, int row) {
  int at = rows_.InsertNodeRow(node, row);
  Refresh();
  return at;
}

// On return row is the row of the last descendant inserted, not that of the node.
void TLEPanelListCtrl::ExpandNode(TLEPanelNode* node, int& row) {
  rows_.ExpandNode(node, row);
  Refresh();
}

void TLEPanelListCtrl::CollapseNode(TLEPanelNode* node, bool mark) {
  rows_.CollapseNode(node, mark);
  Refresh();
}

void TLEPanelListCtrl::AppendGroup(TLEPanelNode* group) {
  int row = rows_.AppendGroup(group);
  Refresh();
  // Without a root the row is -1, and SelectRow then clears the selection.
  SelectRow(row);
}

void TLEPanelListCtrl::DeleteNode(int row) {
  setUpdatesEnabled(false);
  rows_.DeleteNode(row);
  Refresh();
  // The deleted row may have been the last one, so the selection goes to the root row.
  SelectRow(0);
  setUpdatesEnabled(true);
}

void TLEPanelListCtrl::MoveUp(int row) {
  // An item moved into a collapsed group is not shown: its group is selected.
  TLEPanelNode* node = rows_.Node(row);
  int moved = rows_.MoveUp(row);
  Refresh();
  // A result of -1 with a valid node means that the node is hidden; its parent already names the
  // new group by then.
  SelectRow(moved >= 0 || !node ? moved : rows_.RowOf(node->parent));
}

void TLEPanelListCtrl::MoveDown(int row) {
  // An item moved into a collapsed group is not shown: its group is selected.
  TLEPanelNode* node = rows_.Node(row);
  int moved = rows_.MoveDown(row);
  Refresh();
  SelectRow(moved >= 0 || !node ? moved : rows_.RowOf(node->parent));
}

int TLEPanelListCtrl::SelectedRow() const {
  QList<QTreeWidgetItem*> items = selectedItems();
  return items.isEmpty() ? -1 : indexOfTopLevelItem(items.front());
}

// A row outside the list, -1 included, has no item and clears the selection.
void TLEPanelListCtrl::SelectRow(int row) {
  QTreeWidgetItem* item = topLevelItem(row);
  if (!item) {
    clearSelection();
    return;
  }
  setCurrentItem(item);
  item->setSelected(true);
}

bool TLEPanelListCtrl::EditLabel(int row) {
  const TLEPanelNode* node = rows_.Node(row);
  // The same two types get the editable flag in Refresh.
  if (!node || (node->type != TLEPanelNode::kGroup && node->type != TLEPanelNode::kItem))
    return false;
  setFocus();
  editItem(topLevelItem(row), 0);
  return true;
}

// Takes the text of a finished edit. A refused text is reported and the old label put back; an
// accepted one is stored in the node, which is then looked up again in the rebuilt rows.
bool TLEPanelListCtrl::EndLabelEdit(int row, const std::string& text) {
  TLEPanelNode* node = rows_.Node(row);
  if (!node) return false;
  if (unsigned message = TLECheckPanelLabel(text)) {
    if (message == 1002)
      TLEWarnRange(1, 32, message, this);
    else
      TLEWarn(message, this);
    Refresh();
    return false;
  }
  node->label = text;
  rows_.Rebuild();
  Refresh();
  SelectRow(rows_.RowOf(node));
  return true;
}

void TLEPanelListCtrl::ToggleRow(int row) {
  setUpdatesEnabled(false);
  rows_.Toggle(row);
  Refresh();
  // Folding changes only the rows below, so the toggled node is still at the same row.
  SelectRow(row);
  setUpdatesEnabled(true);
}

void TLEPanelListCtrl::mousePressEvent(QMouseEvent* event) {
  QTreeWidgetItem* item = itemAt(event->pos());
  int row = item ? indexOfTopLevelItem(item) : -1;
  if (const TLEPanelNode* node = rows_.Node(row)) {
    int x = event->pos().x() - visualItemRect(item).left();
    int indent = node->indent * kImageSize;
    // Only a press on the state image toggles: for indent 1 that is x from 16 to 31. Such a press
    // does not reach the base class.
    if (x >= indent && x < indent + kImageSize) {
      ToggleRow(row);
      return;
    }
  }
  QTreeWidget::mousePressEvent(event);
}

void TLEPanelListCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
  QTreeWidgetItem* item = itemAt(event->pos());
  if (item) {
    ToggleRow(indexOfTopLevelItem(item));
    return;
  }
  QTreeWidget::mouseDoubleClickEvent(event);
}

void TLEPanelListCtrl::keyPressEvent(QKeyEvent* event) {
  int row = SelectedRow();
  TLEPanelNode* node = rows_.Node(row);
  if (node && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
    bool left = event->key() == Qt::Key_Left;
    // Left folds an open node and steps one row up from a folded one; Right unfolds a folded node
    // and steps one row down from an open one.
    if (left && node->collapsed) {
      if (row > 0) SelectRow(row - 1);
    } else if (left) {
      rows_.CollapseNode(node, true);
      Refresh();
      SelectRow(row);
    } else if (node->collapsed) {
      rows_.ExpandNode(node, row);
      Refresh();
      // ExpandNode has advanced row past the inserted children, so the node's own row is looked up
      // again.
      SelectRow(rows_.RowOf(node));
    } else if (row + 1 < rows_.Count()) {
      SelectRow(row + 1);
    }
    return;
  }
  QTreeWidget::keyPressEvent(event);
}

// Returns null when nothing is selected. The caller has to dispose of the menu; otherwise it stays
// until the list, its parent, is destroyed.
QMenu* TLEPanelListCtrl::MakeContextMenu() {
  int row = SelectedRow();
  if (row < 0) return nullptr;
  auto* menu = new QMenu(this);
  static const int kOrder[] = {TLE_PANEL_NEW_GROUP, TLE_PANEL_UP, TLE_PANEL_DOWN, TLE_PANEL_RENAME,
                               TLE_PANEL_DELETE};
  for (int operation : kOrder) {
    QAction* action = menu->addAction(TLEText(TLEPanelMenuCommand(operation)));
    action->setData(operation);
    action->setEnabled(CanDo(operation, row));
    connect(action, &QAction::triggered, this, [this, operation] {
      if (onOperation) onOperation(operation);
    });
  }
  return menu;
}

void TLEPanelListCtrl::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = MakeContextMenu();
  if (!menu) return;
  QRect rect = visualItemRect(topLevelItem(SelectedRow()));
  // Opened by key, or by a click outside the selected row, the menu appears beside that row
  // instead of at the pointer.
  QPoint at = event->reason() == QContextMenuEvent::Mouse && rect.contains(event->pos())
                  ? event->globalPos()
                  : viewport()->mapToGlobal(QPoint(rect.left() + 8, rect.center().y()));
  menu->exec(at);
  menu->deleteLater();
}

TLEFlatButton::TLEFlatButton(QWidget* parent) : QPushButton(parent) {
  // The colours are read once here, from the application's palette.
  QPalette palette = QApplication::palette();
  highlight = palette.color(QPalette::Light);
  shadow = palette.color(QPalette::Mid);
  darkShadow = palette.color(QPalette::Shadow);
  face = palette.color(QPalette::Button);
  grayText = palette.color(QPalette::Disabled, QPalette::ButtonText);
  text = palette.color(QPalette::ButtonText);
}

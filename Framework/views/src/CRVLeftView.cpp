/*
 * Shows the item tree in a QTreeView while leaving its behaviour to m_pane. Control turns the
 * pane's requests into changes of the QStandardItemModel, and the view passes selection changes,
 * keys, double clicks and context menus the other way. Nodes travel between the two as handles,
 * which are the addresses of the model's items, with 0 for no node. A handle is good only until
 * its row is removed.
 */
#include "views/CRVLeftView.h"

#include "views/CRVRightView.h"

#include <shell/CRVUIMgr.h>
#include <shell/FrameMenus.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QStandardItemModel>
#include <QStyledItemDelegate>

namespace {

constexpr int kItemRole = Qt::UserRole + 1;

// Rows of the tree's fixed item height.
class FixedHeightDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Keeps the width the style asks for and fixes only the height, which also fits the view's
  // uniform row heights.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(CRVLeftView::kItemHeight);
    return size;
  }
};

QStandardItem* ItemOf(RVTreeNodeHandle node) { return reinterpret_cast<QStandardItem*>(node); }
RVTreeNodeHandle HandleOf(QStandardItem* item) { return reinterpret_cast<RVTreeNodeHandle>(item); }

}  // namespace

// Carries out tree operations for the pane on the view's model. In InsertNode, DeleteChildNodes
// and GetFirstChildNode, handle 0 stands for the invisible root, that is, the top level.
class CRVLeftView::Control : public IRVTreeControl {
 public:
  explicit Control(CRVLeftView* view) : m_view(view) {}

  RVTreeNodeHandle InsertNode(RVTreeNodeHandle parent, const std::string& text) override {
    QStandardItem* under = parent ? ItemOf(parent) : m_view->m_model->invisibleRootItem();
    auto* node = new QStandardItem(QString::fromStdString(text));
    node->setEditable(false);
    // From here on the model owns the node and deletes it together with its row.
    under->appendRow(node);
    return HandleOf(node);
  }
  void DeleteNode(RVTreeNodeHandle node) override {
    QStandardItem* item = ItemOf(node);
    // A top-level item has no parent() in Qt, so its row has to be removed through the invisible
    // root.
    QStandardItem* parent = item->parent() ? item->parent() : m_view->m_model->invisibleRootItem();
    parent->removeRow(item->row());
  }
  void DeleteChildNodes(RVTreeNodeHandle node) override {
    QStandardItem* item = node ? ItemOf(node) : m_view->m_model->invisibleRootItem();
    if (item->rowCount()) item->removeRows(0, item->rowCount());
  }
  void SetNodeText(RVTreeNodeHandle node, const std::string& text) override {
    ItemOf(node)->setText(QString::fromStdString(text));
  }
  void SetNodeImage(RVTreeNodeHandle node, int image) override {
    const auto& images = CRVUIMgr::GetInstance()->GetTreeImageList();
    // An image index outside the list clears the icon instead of reading past the end.
    ItemOf(node)->setIcon(image >= 0 && image < static_cast<int>(images.size()) ? QIcon(images[image]) : QIcon());
  }
  void SetNodeData(RVTreeNodeHandle node, CRVItem* item) override {
    // The item's address is kept as a plain number, so removing the node does not delete the
    // CRVItem.
    ItemOf(node)->setData(QVariant::fromValue(reinterpret_cast<quintptr>(item)), kItemRole);
  }
  CRVItem* GetNodeData(RVTreeNodeHandle node) override {
    return node ? reinterpret_cast<CRVItem*>(ItemOf(node)->data(kItemRole).value<quintptr>()) : nullptr;
  }
  RVTreeNodeHandle GetParentNode(RVTreeNodeHandle node) override {
    // Gives 0 for a top-level node, as parent() is null there.
    return node ? HandleOf(ItemOf(node)->parent()) : 0;
  }
  RVTreeNodeHandle GetFirstChildNode(RVTreeNodeHandle node) override {
    QStandardItem* item = node ? ItemOf(node) : m_view->m_model->invisibleRootItem();
    return item->rowCount() ? HandleOf(item->child(0)) : 0;
  }
  RVTreeNodeHandle GetNextSiblingNode(RVTreeNodeHandle node) override {
    QStandardItem* item = ItemOf(node);
    QStandardItem* parent = item->parent() ? item->parent() : m_view->m_model->invisibleRootItem();
    // With three rows under the parent, row 1 leads to row 2, while for row 2 the test 3 < 3 fails
    // and the result is 0.
    return item->row() + 1 < parent->rowCount() ? HandleOf(parent->child(item->row() + 1)) : 0;
  }
  RVTreeNodeHandle GetSelectedNode() override {
    const QModelIndex current = m_view->currentIndex();
    return current.isValid() ? HandleOf(m_view->m_model->itemFromIndex(current)) : 0;
  }
  // Handle 0 clears the current node. Both cases change the current index and so can come back
  // through OnCurrentChanged.
  void SelectNode(RVTreeNodeHandle node) override {
    if (!node) {
      m_view->setCurrentIndex(QModelIndex());
      return;
    }
    m_view->setCurrentIndex(ItemOf(node)->index());
  }
  void Expand(RVTreeNodeHandle node, bool expand) override {
    if (node) m_view->setExpanded(ItemOf(node)->index(), expand);
  }
  RVTreeNodeHandle HitTest(const QPoint& point) override {
    // The point is in viewport coordinates, the same system contextMenuEvent uses for the points
    // it hands to the pane.
    const QModelIndex index = m_view->indexAt(point);
    return index.isValid() ? HandleOf(m_view->m_model->itemFromIndex(index)) : 0;
  }
  QRect GetNodeTextRect(RVTreeNodeHandle node) override {
    return node ? m_view->visualRect(ItemOf(node)->index()) : QRect();
  }
  int TrackMenu(QMenu* menu, const QPoint& point) override {
    // exec blocks until the menu closes, and the chosen action is turned into its command id.
    return tleframe::CommandId(menu->exec(m_view->viewport()->mapToGlobal(point)));
  }

 private:
  CRVLeftView* m_view;
};

CRVLeftView::CRVLeftView(QWidget* parent)
    : QTreeView(parent), m_model(new QStandardItemModel(this)), m_control(std::make_unique<Control>(this)),
      m_defaultHost(this, nullptr), m_pane(m_control.get(), &m_defaultHost) {
  setModel(m_model);
  setHeaderHidden(true);
  setRootIsDecorated(true);
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setExpandsOnDoubleClick(true);
  setItemDelegate(new FixedHeightDelegate(this));
  m_pane.SetOwner(this);
  // Has to follow setModel, which gives the view a new selection model; a connection made earlier
  // would stay with the old one.
  connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current, const QModelIndex&) { OnCurrentChanged(current); });
}

CRVLeftView::~CRVLeftView() {
  // Node changes while the widget goes down are no selection changes.
  disconnect(selectionModel(), nullptr, this, nullptr);
}

void CRVLeftView::OnCurrentChanged(const QModelIndex& current) {
  const RVTreeNodeHandle node = current.isValid() ? HandleOf(m_model->itemFromIndex(current)) : 0;
  // Evaluated once, before the pane runs, so that setting and restoring the cursor stay paired
  // even if the handler changes the lock. While the selection is locked no wait cursor is shown.
  const bool wait = QApplication::instance() && !m_pane.IsSelectionLocked();
  if (wait) QApplication::setOverrideCursor(Qt::WaitCursor);
  m_pane.OnSelChanged(node);
  if (wait) QApplication::restoreOverrideCursor();
}

// Null detaches the list pane. The default host learns the new pair even while another host is in
// use, so it is ready if SetPaneHost(nullptr) brings it back.
void CRVLeftView::SetRightView(CRVRightView* view) {
  m_pane.SetListPane(view ? &view->Pane() : nullptr);
  m_defaultHost.SetPanes(this, view);
}

// Null puts the built-in host back, which means the pane is never given a null host here.
void CRVLeftView::SetPaneHost(IRVPaneHost* host) { m_pane.SetHost(host ? host : &m_defaultHost); }

void CRVLeftView::OnInitialUpdate() {
  setIconSize(QSize(16, 16));
  m_pane.BuildTree();
}

void CRVLeftView::ExpandInitialNodes() { m_pane.ExpandInitialNodes(); }
void CRVLeftView::dispatch(unsigned int id, std::intptr_t lparam) { m_pane.dispatch(id, lparam); }
CRVItem* CRVLeftView::GetSelectedItem() { return m_pane.GetSelectedItem(); }
// Gives 0 when nothing is selected, as GetNodeData answers null for handle 0.
std::intptr_t CRVLeftView::GetSelectedItemData() {
  return reinterpret_cast<std::intptr_t>(m_control->GetNodeData(m_control->GetSelectedNode()));
}
CRVServiceItem* CRVLeftView::GetSelectedServiceItem() { return m_pane.GetSelectedServiceItem(); }
QTreeView* CRVLeftView::GetTree() { return this; }
void CRVLeftView::SelectNode(RVTreeNodeHandle node) { m_pane.SelectNode(node); }
void CRVLeftView::DeleteChildNodes(RVTreeNodeHandle node) { m_pane.DeleteChildNodes(node); }
void CRVLeftView::InsertChildItems(CRVItem* item, RVTreeNodeHandle node) { m_pane.InsertChildItems(item, node); }
void CRVLeftView::InsertItems(const std::vector<std::pair<RVTreeNodeHandle, CRVItem*>>& items) {
  m_pane.InsertItems(items);
}
void CRVLeftView::DeleteNode(RVTreeNodeHandle node) { m_pane.DeleteNode(node); }
void CRVLeftView::RefreshTargetItem(CRVServiceTargetItem* item) { m_pane.RefreshTargetItem(item); }
void CRVLeftView::RefreshAllIcons() { m_pane.RefreshAllIcons(); }
bool CRVLeftView::AddMappingChange(IRVService* service, IRVServiceTarget* target, int add) {
  return m_pane.AddMappingChange(service, target, add);
}
void CRVLeftView::ApplyMappingChanges() { m_pane.ApplyMappingChanges(); }
void CRVLeftView::DeleteSelectedTarget() { m_pane.DeleteSelectedTarget(); }
bool CRVLeftView::DeleteTargetItems(const std::vector<CRVItem*>& items) { return m_pane.DeleteTargetItems(items); }

// Handle 0 becomes an invalid index, Qt's own form of no node.
QModelIndex CRVLeftView::IndexOf(RVTreeNodeHandle node) const {
  return node ? ItemOf(node)->index() : QModelIndex();
}

bool CRVLeftView::event(QEvent* event) {
  // Tab would move the focus before the key reaches the pane.
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab) {
    keyPressEvent(static_cast<QKeyEvent*>(event));
    return true;
  }
  return QTreeView::event(event);
}

void CRVLeftView::keyPressEvent(QKeyEvent* event) {
  // The pane has first claim on a key; what it does not take falls through to the tree's normal
  // navigation.
  if (m_pane.OnKeyDown(event->key())) {
    event->accept();
    return;
  }
  QTreeView::keyPressEvent(event);
}

void CRVLeftView::mouseDoubleClickEvent(QMouseEvent* event) {
  // The base class goes first, so expanding or collapsing the node is done before the pane reacts.
  QTreeView::mouseDoubleClickEvent(event);
  m_pane.OnDblClk();
}

void CRVLeftView::contextMenuEvent(QContextMenuEvent* event) {
  // A menu opened by key has no useful mouse position, so the pane gets an empty point and true,
  // and has to find the place itself. A mouse position is converted to viewport coordinates for
  // HitTest.
  if (event->reason() == QContextMenuEvent::Keyboard)
    m_pane.OnContextMenu(QPoint(), true);
  else
    m_pane.OnContextMenu(viewport()->mapFromGlobal(event->globalPos()), false);
  event->accept();
}

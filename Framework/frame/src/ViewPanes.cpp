// The program's own panes (CRVLeftView and CRVRightView) behind the frame's
// pane interface.
#include "frame/FramePanes.h"

#include <views/CRVLeftView.h>
#include <views/CRVPaneHost.h>
#include <views/CRVRightView.h>

#include <shell/CRVServiceMgr.h>

#include <QAbstractItemModel>
#include <QItemSelectionModel>
#include <QSplitter>
#include <QTimer>

namespace tleframe {

namespace {

// Works in two directions: the frame's calls go down to the left or right view, and what the views
// ask through IRVPaneHost goes up to the FrameHost. On the way up a pane becomes a number, 0 for
// the tree and 1 for the list.
class ViewPanes : public FramePanes, public IRVPaneHost {
 public:
  ViewPanes(QSplitter* splitter, FrameHost* host)
      : m_host(host), m_left(new CRVLeftView(splitter)), m_right(new CRVRightView(splitter)) {
    // Each view gets its sibling and its host before either OnInitialUpdate runs, so that the
    // first update can already reach them. Keep new wiring above those two calls.
    m_left->SetRightView(m_right);
    m_right->SetLeftView(m_left);
    m_left->SetPaneHost(this);
    m_right->SetPaneHost(this);
    m_left->OnInitialUpdate();
    m_right->OnInitialUpdate();
    // A change of the list's selected rows changes what the frame's
    // commands may do (the frame's keys act on it at once).  Many changes
    // in one turn of the event loop (rows selected one by one) give one
    // notice.
    m_listChanged.setSingleShot(true);
    m_listChanged.setInterval(0);
    QObject::connect(&m_listChanged, &QTimer::timeout, [this] { NotifySelectionChanged(); });
    // Listens to the selection model the list has at this moment, so this must stay after the
    // list's setup; a model put in later would not be heard. Each change restarts the
    // zero-interval timer: three rows selected in one turn start it three times and time out once.
    // With the timer as context object, the connection ends when the timer is destroyed, even if
    // the list lives longer.
    QObject::connect(m_right->selectionModel(), &QItemSelectionModel::selectionChanged, &m_listChanged,
                     [this] { m_listChanged.start(); });
  }

  QWidget* TreeWidget() override { return m_left; }
  QWidget* ListWidget() override { return m_right; }
  CRVLeftView* LeftView() override { return m_left; }
  CRVRightView* RightView() override { return m_right; }

  void TreeDispatch(unsigned int id, std::intptr_t lparam) override { m_left->dispatch(id, lparam); }
  CRVItem* GetSelectedItem() override { return m_left->GetSelectedItem(); }
  CRVServiceItem* GetSelectedServiceItem() override { return m_left->GetSelectedServiceItem(); }
  void SelectNode(RVTreeNodeHandle node) override { m_left->SelectNode(node); }
  void DeleteChildNodes(RVTreeNodeHandle node) override { m_left->DeleteChildNodes(node); }
  void InsertChildItems(CRVItem* item, RVTreeNodeHandle node) override { m_left->InsertChildItems(item, node); }
  void InsertItems(const std::vector<std::pair<RVTreeNodeHandle, CRVItem*>>& items) override {
    m_left->InsertItems(items);
  }
  void DeleteNode(RVTreeNodeHandle node) override { m_left->DeleteNode(node); }
  void RefreshTargetItem(CRVServiceTargetItem* item) override { m_left->RefreshTargetItem(item); }
  void RefreshAllIcons() override { m_left->RefreshAllIcons(); }
  void ApplyMappingChanges() override { m_left->ApplyMappingChanges(); }
  void DeleteSelectedTarget() override { m_left->DeleteSelectedTarget(); }
  void SetNodeText(RVTreeNodeHandle node, const qvstd::CQVString& text) override {
    // The text is taken as UTF-8. A node without a valid index, or a view without a model, skips
    // the change, while the repaint is asked for either way.
    const QModelIndex index = m_left->IndexOf(node);
    if (index.isValid() && m_left->model()) m_left->model()->setData(index, QString::fromUtf8(text.c_str()));
    m_left->viewport()->update();
  }

  void ListDispatch(unsigned int id, std::intptr_t lparam) override { m_right->dispatch(id, lparam); }
  void GetSelectedItems(std::vector<CRVItem*>& items) override {
    // Cleared first so that the result does not depend on whether the view's method empties the
    // vector or adds to it.
    items.clear();
    m_right->GetSelectedItems(items);
  }
  CRVItem* GetFocusedFirstItem() override { return m_right->GetFocusedFirstItem(); }
  CRVItem* GetFirstItem() override { return m_right->GetFirstItem(); }
  void SelectAll() override { m_right->SelectAll(); }
  void ShowItem(CRVItem* item) override { m_right->ShowItem(item); }
  void DeleteSelectedTargets() override { m_right->DeleteSelectedTargets(); }

  // IRVPaneHost
  void PostFrameCommand(unsigned id) override { m_host->PostFrameCommand(id); }
  void SetActiveView(Pane pane) override {
    // The host learns of the new active pane before the notice goes out, so whoever reacts to the
    // notice finds the right pane active. The notice is sent at once here, not through the timer.
    m_host->SetActiveView(pane == kTreePane ? 0 : 1);
    NotifySelectionChanged();
  }
  // The mapping is the reverse of SetActiveView's: leaving the tree (0) activates 1, and leaving
  // the list activates 0.
  void ActivateNextPane(Pane from) override { m_host->SetActiveView(from == kTreePane ? 1 : 0); }
  QWidget* MenuOwner() override { return m_host->MenuOwner(); }
  void EnableMenuCommands(QMenu* popup, Pane pane) override {
    m_host->EnableMenuCommands(popup, pane == kTreePane ? 0 : 1);
  }

 private:
  // Not owned, and used without a null check, so the host must be valid for as long as the views
  // can call back.
  FrameHost* m_host;
  CRVLeftView* m_left;
  CRVRightView* m_right;
  QTimer m_listChanged;
};

}  // namespace

// The returned function captures nothing, so it can be kept and called at any time; each call
// builds a new pair of views.
FramePaneFactory DefaultPaneFactory() {
  return [](QSplitter* splitter, FrameHost* host) -> std::unique_ptr<FramePanes> {
    return std::make_unique<ViewPanes>(splitter, host);
  };
}

}  // namespace tleframe

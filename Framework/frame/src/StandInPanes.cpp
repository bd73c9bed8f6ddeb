/*
 * Supplies panes that show two bare tree views and carry out none of the commands sent to them.
 * The factory builds them on the caller's splitter, and the widgets are then laid out like real
 * panes. Questions about items answer null or an empty list, so a caller must cope with having no
 * selection.
 */
#include "frame/FramePanes.h"

#include <QSplitter>
#include <QTreeView>

namespace tleframe {

namespace {

// An empty tree and an empty list: the frame, its splitter and its routing
// work, and commands for the panes go nowhere.
class StandInPanes : public FramePanes {
 public:
  // The tree is made before the list because the members are declared in that order, and a
  // QSplitter lays its children out in the order they arrive. The splitter, as parent, owns both
  // views, so nothing is deleted here.
  explicit StandInPanes(QSplitter* splitter) : m_tree(new QTreeView(splitter)), m_list(new QTreeView(splitter)) {
    m_tree->setObjectName("treePane");
    m_tree->setHeaderHidden(true);
    m_list->setObjectName("listPane");
    m_list->setRootIsDecorated(false);
  }

  QWidget* TreeWidget() override { return m_tree; }
  QWidget* ListWidget() override { return m_list; }
  void TreeDispatch(unsigned int, std::intptr_t) override {}
  CRVItem* GetSelectedItem() override { return nullptr; }
  CRVServiceItem* GetSelectedServiceItem() override { return nullptr; }
  void SelectNode(RVTreeNodeHandle) override {}
  void DeleteChildNodes(RVTreeNodeHandle) override {}
  void InsertChildItems(CRVItem*, RVTreeNodeHandle) override {}
  void InsertItems(const std::vector<std::pair<RVTreeNodeHandle, CRVItem*>>&) override {}
  void DeleteNode(RVTreeNodeHandle) override {}
  void RefreshTargetItem(CRVServiceTargetItem*) override {}
  void RefreshAllIcons() override {}
  void ApplyMappingChanges() override {}
  void DeleteSelectedTarget() override {}
  void ListDispatch(unsigned int, std::intptr_t) override {}
  // Emptied so that a vector the caller reuses does not keep items from an earlier call.
  void GetSelectedItems(std::vector<CRVItem*>& items) override { items.clear(); }
  CRVItem* GetFocusedFirstItem() override { return nullptr; }
  CRVItem* GetFirstItem() override { return nullptr; }
  void SelectAll() override {}
  void ShowItem(CRVItem*) override {}
  void DeleteSelectedTargets() override {}

 private:
  QTreeView* m_tree;
  QTreeView* m_list;
};

}  // namespace

// The host goes unused, since these panes never call back into the frame.
std::unique_ptr<FramePanes> MakeStandInPanes(QSplitter* splitter, FrameHost*) {
  return std::make_unique<StandInPanes>(splitter);
}

}  // namespace tleframe

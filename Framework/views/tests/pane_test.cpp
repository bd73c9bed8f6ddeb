// The rules of the two panes over recording controls: building the tree,
// command routing with its questions, keys by row kind, the replay of
// collected changes, the lists per shown item, column layouts and sorting,
// device deletion and the attribute retrieval.
#include "pane_support.h"

#include <views/CRVListPane.h>
#include <views/CRVServiceItem.h>
#include <views/CRVServiceTargetItem.h>
#include <views/CRVTreeMgr.h>
#include <views/CRVTreePane.h>

#include <shell/CRVServiceMgr.h>

#include <rvcommon/CRVCommonTarget.h>
#include <rvcommon/CRVCommonTargetMgr.h>
#include <rvcommon/CRVContextMgr.h>
#include <rvcommon/CRVServiceTargetList.h>
#include <rvcommonui/CRVDialogTestSeam.h>

#include <fd/paths.h>
#include <fd/testsupport.h>
#include <fd/ui_test_seam.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace views_test;

namespace {

QApplication& app() {
  static int argc = 1;
  static char name[] = "pane_test";
  static char* argv[] = {name, nullptr};
  static QApplication* a = new QApplication(argc, argv);
  return *a;
}

using Strings = std::vector<std::string>;
using Command = std::pair<unsigned, Strings>;

class Panes : public ::testing::Test {
 protected:
  void SetUp() override {
    app();
    tree.pane = &left;
    left.SetListPane(&right);
    right.SetTreePane(&left);
    left.BuildTree();
  }

  CRVItem* Child(CRVItem* item, int index) { return item->GetChild(static_cast<unsigned>(index)); }
  // Selects ITEM's node in the tree (reported to the tree pane).
  void SelectInTree(CRVItem* item) { tree.SelectNode(item->GetTreeItem()); }
  // A's first device, its list "Hosts" and that list's first element.
  CRVServiceTargetItem* DeviceA0() { return w.Device(w.a, 0); }
  CRVItem* Hosts() { return Child(DeviceA0(), 1); }

  PaneWorld w;
  RecordingTree tree;
  RecordingList list;
  RecordingHost host;
  CRVTreePane left{&tree, &host};
  CRVListPane right{&list, &host};
};

// ------------------------------------------------------------------- tree

TEST_F(Panes, TreeHasNodesForEverythingButSimpleAttributes) {
  const RVTreeNodeHandle root = tree.NodeOf(w.top);
  ASSERT_NE(root, 0);
  EXPECT_EQ(tree.ChildTexts(root), (Strings{"Devices", "Broken"}));
  EXPECT_EQ(tree.ChildTexts(tree.NodeOf(w.category)), (Strings{"A", "B"}));
  EXPECT_EQ(tree.ChildTexts(tree.NodeOf(w.ServiceItem(w.a))).size(), 3u);
  // Hosts (list), Paper (structure); Name (simple) has none.
  EXPECT_EQ(tree.ChildTexts(tree.NodeOf(DeviceA0())), (Strings{"Hosts", "Paper"}));
  EXPECT_EQ(tree.ChildTexts(tree.NodeOf(Hosts())), (Strings{"10.0.0.1", "10.0.0.2"}));
  // The service whose plug-in failed shows no devices.
  EXPECT_NE(tree.NodeOf(w.ServiceItem(w.c)), 0);
  EXPECT_TRUE(tree.ChildTexts(tree.NodeOf(w.ServiceItem(w.c))).empty());
  EXPECT_EQ(DeviceA0()->GetTreeItem(), tree.NodeOf(DeviceA0()));
}

TEST_F(Panes, DeviceWithoutNodeLeavesTheModel) {
  // A fresh tree where only the first two devices of A get a node.
  RecordingTree small;
  CRVTreePane pane(&small, &host);
  small.fail_after = 0;
  CRVServiceItem* service = w.ServiceItem(w.a);
  small.fail_after = -1;
  const RVTreeNodeHandle node = small.InsertNode(0, "A");
  small.fail_after = 3;  // A0, its Hosts and Host: then nothing more
  pane.InsertChildItems(service, node);
  EXPECT_EQ(service->GetChildCount(), 1);
}

TEST_F(Panes, ExpandInitialNodesSelectsTheFirstServiceAndShowsItsDevices) {
  left.ExpandInitialNodes();
  EXPECT_TRUE(tree.nodes.at(tree.NodeOf(w.category)).expanded);
  EXPECT_EQ(left.GetSelectedItem(), w.ServiceItem(w.a));
  EXPECT_EQ(left.GetSelectedServiceItem(), w.ServiceItem(w.a));
  EXPECT_EQ(right.GetShownItem(), w.ServiceItem(w.a));
  EXPECT_EQ(list.GetRowCount(), 3);
  SelectInTree(Hosts());
  EXPECT_EQ(left.GetSelectedServiceItem(), w.ServiceItem(w.a));
  SelectInTree(w.category);
  EXPECT_EQ(left.GetSelectedServiceItem(), nullptr);
}

TEST_F(Panes, SelectionLockIgnoresSelectionChanges) {
  SelectInTree(w.ServiceItem(w.b));
  EXPECT_EQ(right.GetShownItem(), w.ServiceItem(w.b));
  // Mapping changes lock the selection; afterwards the first record's
  // service is selected and shown.
  ASSERT_TRUE(left.AddMappingChange(&w.a, w.a.targets[0], 0));
  EXPECT_FALSE(left.AddMappingChange(nullptr, w.a.targets[0], 1));
  EXPECT_FALSE(left.AddMappingChange(&w.a, nullptr, 1));
  const RVTreeNodeHandle removed = DeviceA0()->GetTreeItem();
  SelectInTree(DeviceA0());
  left.ApplyMappingChanges();
  EXPECT_EQ(tree.nodes.count(removed), 0u);
  EXPECT_EQ(w.ServiceItem(w.a)->GetChildCount(), 2);
  EXPECT_EQ(left.GetSelectedItem(), w.ServiceItem(w.a));
  EXPECT_EQ(right.GetShownItem(), w.ServiceItem(w.a));
  EXPECT_EQ(list.GetRowCount(), 2);
  EXPECT_TRUE(left.GetMappingChanges().empty());
  // An add builds the device item and its nodes.
  ASSERT_TRUE(left.AddMappingChange(&w.a, w.a.targets[0], 1));
  left.ApplyMappingChanges();
  EXPECT_EQ(w.ServiceItem(w.a)->GetChildCount(), 3);
  EXPECT_EQ(tree.ChildTexts(tree.NodeOf(w.Device(w.a, 0))), (Strings{"Hosts", "Paper"}));
}

// --------------------------------------------------------------- dispatch

struct DispatchCase {
  const char* name;
  int selected;  // 0 top, 1 service A, 2 device A0, 3 device A2 (no address), 4 Hosts list
  unsigned command;
  std::deque<int> answers;
  std::vector<Command> service_commands;
  std::vector<Command> target_commands;
  std::vector<std::string> boxes;  // start of each box text
};

TEST_F(Panes, TreeDispatchRoutesBySelectedKind) {
  w.a.targets[0]->edit_status = CRVDisplayPropertyMap::TemporarilyModified;  // A0 is being edited
  const std::string id0 = w.ids[0];
  const std::vector<DispatchCase> cases = {
      {"undo all on the service, Yes", 1, 32778, {fd::ui::IDYES}, {{32778, {id0}}}, {}, {"All changes"}},
      {"undo all on the service, No", 1, 32778, {fd::ui::IDNO}, {}, {}, {"All changes"}},
      {"other command on the service", 1, 32800, {}, {{32800, {}}}, {}, {}},
      {"undo all on a device, Yes", 2, 32778, {fd::ui::IDYES}, {{32778, {id0}}}, {}, {"All changes"}},
      {"save on a device", 2, 40001, {}, {{40001, {id0}}}, {}, {}},
      {"get on a device, this service only", 2, 40000, {}, {{40000, {id0}}}, {}, {}},
      {"save without an address", 3, 40001, {}, {}, {}, {"Device's IP address"}},
      {"get without an address", 3, 40000, {}, {}, {}, {"Device's IP address"}},
      {"other command on a device", 2, 32800, {}, {{32800, {id0}}}, {}, {}},
      {"command on a list", 4, 60000, {}, {}, {{60000, {"Root/Hosts"}}}, {}},
      {"command on the top item", 0, 32800, {}, {}, {}, {}},
  };
  // The get's question is answered OK with "all services" left clear.
  rvcommonui::testing::DialogAnswerer dialogs([](int, QDialog*) { return 6; });
  for (const DispatchCase& c : cases) {
    SCOPED_TRACE(c.name);
    w.a.commands.clear();
    w.a.lists_in_commands = c.command != 32800 || c.selected != 1;
    w.a.targets[0]->commands.clear();
    CRVItem* selected[] = {w.top, w.ServiceItem(w.a), DeviceA0(), w.Device(w.a, 2), Hosts()};
    SelectInTree(selected[c.selected]);
    fd::ui::BoxAnswerer boxes(c.answers);
    left.dispatch(c.command, 0);
    EXPECT_EQ(w.a.commands, c.service_commands);
    EXPECT_EQ(w.a.targets[0]->commands, c.target_commands);
    ASSERT_EQ(boxes.requests().size(), c.boxes.size());
    for (std::size_t i = 0; i < c.boxes.size(); ++i) {
      EXPECT_EQ(boxes.requests()[i].text.rfind(c.boxes[i], 0), 0u) << boxes.requests()[i].text;
      EXPECT_EQ(boxes.requests()[i].caption, "Task Line Editor");
    }
    if (c.selected == 3) {
      EXPECT_NE(boxes.requests()[0].text.find("A2"), std::string::npos);
    }
  }
}

TEST_F(Panes, TreeKeysAndDoubleClickByKind) {
  SelectInTree(DeviceA0());
  EXPECT_FALSE(left.OnKeyDown(CRVTreePane::kKeyDelete));
  EXPECT_EQ(host.posted, (std::vector<unsigned>{32775}));
  EXPECT_TRUE(w.a.targets[0]->commands.empty());
  left.OnDblClk();  // a device: nothing
  EXPECT_TRUE(left.OnKeyDown(CRVTreePane::kKeyF6));
  EXPECT_EQ(host.next_from, (std::vector<IRVPaneHost::Pane>{IRVPaneHost::kTreePane}));

  SelectInTree(Child(Hosts(), 1));  // an element of a list
  left.OnKeyDown(CRVTreePane::kKeyDelete);
  left.OnKeyDown(CRVTreePane::kKeyReturn);
  left.OnDblClk();
  const std::vector<Command> expected = {
      {60000, {"Root/Hosts/Host#1"}}, {60001, {"Root/Hosts/Host#1"}}, {60002, {"Root/Hosts/Host#1"}}};
  EXPECT_EQ(w.a.targets[0]->commands, expected);
  EXPECT_EQ(host.posted.size(), 1u);
}

TEST_F(Panes, TreeContextMenuNeedsAnItemOutsideTopAndCategories) {
  tree.hit = tree.NodeOf(w.category);
  left.OnContextMenu(QPoint(3, 4), false);
  EXPECT_EQ(left.GetSelectedItem(), w.category);  // selected, no menu
  EXPECT_TRUE(tree.menus.empty());
  tree.hit = 0;
  left.OnContextMenu(QPoint(3, 4), false);
  EXPECT_EQ(left.GetSelectedItem(), w.category);
}

// ----------------------------------------------------------------- replay

TEST_F(Panes, ReplayOfAddModifyAndRefresh) {
  CRVTreeMgr* mgr = CRVTreeMgr::GetInstance();
  FakeTarget* target = w.a.targets[0];
  // An element added to the list: its node appears below the list's node.
  target->map.children[1].children.push_back(Struct("Host#2", {Scalar("Address", "10.0.0.3")}));
  ASSERT_EQ(mgr->UpdateNotify(0, target, "Root/Hosts/Host#2"), NRVResult::kSuccess);
  left.dispatch(32800, 0);
  EXPECT_EQ(tree.ChildTexts(tree.NodeOf(Hosts())), (Strings{"10.0.0.1", "10.0.0.2", "10.0.0.3"}));
  EXPECT_EQ(left.GetSelectedItem(), Hosts());
  EXPECT_EQ(right.GetShownItem(), Hosts());
  EXPECT_EQ(list.GetRowCount(), 3);
  EXPECT_EQ(mgr->GetUpdatedItemCount(), 0);

  // A modified value shows its nearest ancestor with a node.
  target->map.children[2].children[0].value = "148";
  ASSERT_EQ(mgr->UpdateNotify(1, target, "Root/Paper/Width"), NRVResult::kSuccess);
  left.dispatch(32800, 0);
  CRVItem* paper = Child(DeviceA0(), 2);
  EXPECT_EQ(right.GetShownItem(), paper);
  EXPECT_EQ(list.rows.at(0).texts.at(2), "148");

  // A refreshed list gets its element nodes anew.
  target->map.children[1].children.pop_back();
  ASSERT_EQ(mgr->UpdateNotify(2, target, "Root/Hosts"), NRVResult::kSuccess);
  left.dispatch(32800, 0);
  EXPECT_EQ(tree.ChildTexts(tree.NodeOf(Hosts())), (Strings{"10.0.0.1", "10.0.0.2"}));
  EXPECT_EQ(right.GetShownItem(), Hosts());

  // A whole device rebuilt (a path of one part) during a command on its
  // service: every node below it anew.
  SelectInTree(w.ServiceItem(w.a));
  ASSERT_EQ(mgr->UpdateNotify(1, target, "Root"), NRVResult::kSuccess);
  left.dispatch(32800, 0);
  EXPECT_EQ(tree.ChildTexts(tree.NodeOf(DeviceA0())), (Strings{"Hosts", "Paper"}));
  for (const auto& [handle, node] : tree.nodes)
    if (node.item) {
      EXPECT_EQ(node.item->GetTreeItem(), handle);
    }
}

TEST_F(Panes, RefreshOfEveryDeviceSetsEachAncestorImageOnceAndSelectsOnce) {
  CRVTreeMgr* mgr = CRVTreeMgr::GetInstance();
  CRVServiceItem* service = w.ServiceItem(w.a);
  SelectInTree(service);
  for (FakeTarget* target : w.a.targets) ASSERT_EQ(mgr->UpdateNotify(2, target, "Root"), NRVResult::kSuccess);
  for (auto& [handle, node] : tree.nodes) node.image_sets = 0;
  host.active.clear();
  tree.selections.clear();
  left.dispatch(32800, 0);
  // Every device's own node got its image, its nodes made anew and shown
  // (expanded once the replay has removed what it removes); its service and
  // category got their images once.
  for (int i = 0; i < 3; ++i) {
    const RecordingTree::Node& device = tree.nodes.at(tree.NodeOf(w.Device(w.a, i)));
    EXPECT_GE(device.image_sets, 1) << i;
    EXPECT_TRUE(device.expanded) << i;
    EXPECT_EQ(tree.ChildTexts(tree.NodeOf(w.Device(w.a, i))), (Strings{"Hosts", "Paper"})) << i;
  }
  EXPECT_EQ(tree.nodes.at(tree.NodeOf(service)).image_sets, 1);
  EXPECT_EQ(tree.nodes.at(tree.NodeOf(service->GetParent())).image_sets, 1);
  // The last device replayed is selected (the selection moved once), shown
  // and the tree is active.
  EXPECT_EQ(tree.selections, (std::vector<RVTreeNodeHandle>{tree.NodeOf(w.Device(w.a, 2))}));
  EXPECT_EQ(left.GetSelectedItem(), w.Device(w.a, 2));
  EXPECT_EQ(right.GetShownItem(), w.Device(w.a, 2));
  ASSERT_FALSE(host.active.empty());
  EXPECT_EQ(host.active.back(), IRVPaneHost::kTreePane);
  // Made active for the replay as a whole, not per device.
  EXPECT_LE(host.active.size(), 2u);
  EXPECT_EQ(mgr->GetUpdatedItemCount(), 0);
}

TEST_F(Panes, RemovedDeviceListedTwiceIsRemovedOnceAndLeavesNoRow) {
  CRVTreeMgr* mgr = CRVTreeMgr::GetInstance();
  SelectInTree(w.ServiceItem(w.a));
  ASSERT_EQ(list.GetRowCount(), 3);
  CRVCommonTarget old_target;
  ASSERT_EQ(w.world->targets->GetTargetByID(w.ids[1].c_str(), old_target), NRVResult::kSuccess);
  CRVCommonTarget moved = old_target;
  moved.SetAddress("127.0.2.161");
  w.a.target_info_answer = NRVResult::kDeviceTypeDropped;
  mgr->NotifyTargetChanged(old_target, moved, 0);
  mgr->NotifyTargetChanged(old_target, moved, 0);
  ASSERT_EQ(mgr->GetModifiedItemCount(), 2);
  const RVTreeNodeHandle node = w.Device(w.a, 1)->GetTreeItem();
  left.dispatch(32800, 0);
  EXPECT_EQ(tree.nodes.count(node), 0u);
  EXPECT_EQ(w.ServiceItem(w.a)->GetChildCount(), 2);
  EXPECT_EQ(mgr->GetModifiedItemCount(), 0);
  // The list is rebuilt from the live items only.
  EXPECT_EQ(right.GetShownItem(), w.ServiceItem(w.a));
  EXPECT_EQ(list.GetRowCount(), 2);
  for (const auto& row : list.rows) EXPECT_EQ(row.item->GetParent(), w.ServiceItem(w.a));
}

TEST_F(Panes, RefreshingADeviceWithoutNodeDoesNothing) {
  auto* loose = new CRVServiceTargetItem();
  w.ServiceItem(w.c)->AddChild(loose);
  loose->SetParent(w.ServiceItem(w.c));
  const std::size_t before = tree.nodes.size();
  left.RefreshTargetItem(loose);
  left.RefreshTargetItem(nullptr);
  EXPECT_EQ(tree.nodes.size(), before);
}

// ------------------------------------------------------------------ lists

TEST_F(Panes, ListPerShownItemType) {
  // Device list: status, then one column per distinct top-level attribute.
  w.a.targets[1]->map.children.push_back(Scalar("Location", "Hall", 4));
  w.a.targets[0]->map.children[0].visible = false;
  w.ServiceItem(w.a)->LoadTargetItems();
  left.DeleteChildNodes(tree.NodeOf(w.ServiceItem(w.a)));
  left.InsertChildItems(w.ServiceItem(w.a), tree.NodeOf(w.ServiceItem(w.a)));
  list.redraws.clear();
  right.ShowItem(w.ServiceItem(w.a));
  EXPECT_EQ(list.Headers(), (Strings{"Status", "Name", "Hosts", "Paper", "Location"}));
  EXPECT_EQ(list.columns.at(0).width, 100);
  EXPECT_EQ(list.columns.at(1).width, 10 * 8 + 2);
  EXPECT_EQ(list.Column0(), (Strings{"Saved/Retrieved", "Saved/Retrieved", "Saved/Retrieved"}));
  EXPECT_EQ(list.rows.at(0).texts.at(1), " ");  // invisible
  EXPECT_EQ(list.rows.at(1).texts.at(1), "A1");
  EXPECT_EQ(list.rows.at(0).texts.at(4), " ");  // no such attribute
  EXPECT_EQ(list.rows.at(1).texts.at(4), "Hall");
  EXPECT_EQ(list.redraws, (std::vector<bool>{false, true}));

  // Attribute list of a device: the invisible attribute has no row.
  CRVServiceTargetItem* device = w.Device(w.a, 0);
  right.ShowItem(device);
  EXPECT_EQ(list.Headers(), (Strings{"Status", "Attribute Name", "Attributes"}));
  ASSERT_EQ(list.GetRowCount(), 2);
  EXPECT_EQ(list.rows.at(0).texts.at(1), "Hosts");
  EXPECT_EQ(list.rows.at(0).texts.at(2), "2");

  // Element list of a list of structures.
  right.ShowItem(Child(device, 1));
  EXPECT_EQ(list.Headers(), (Strings{"Status", "Address"}));
  EXPECT_EQ(list.rows.at(1).texts.at(1), "10.0.0.2");
  EXPECT_EQ(list.Column0(), (Strings{"Original", "Original"}));

  // Member list of a structure; a simple attribute keeps the rows.
  right.ShowItem(Child(device, 2));
  EXPECT_EQ(list.Headers(), (Strings{"Status", "Attribute Name", "Attributes"}));
  EXPECT_EQ(list.rows.at(1).texts.at(2), "297");
  right.ShowItem(Child(Child(device, 2), 0));
  EXPECT_EQ(list.GetRowCount(), 2);

  // The top item and a category: no rows, no columns.
  right.ShowItem(w.category);
  EXPECT_EQ(list.GetColumnCount(), 0);
  EXPECT_EQ(list.GetRowCount(), 0);
}

TEST_F(Panes, SortTogglesPerColumnAndMissingAttributeFirst) {
  w.a.targets[1]->map.children.push_back(Scalar("Location", "hall", 4));
  w.a.targets[2]->map.children.push_back(Scalar("Location", "Attic", 4));
  w.ServiceItem(w.a)->LoadTargetItems();
  right.ShowItem(w.ServiceItem(w.a));
  auto names = [&] {
    Strings out;
    for (const auto& row : list.rows) out.push_back(row.texts.at(1));
    return out;
  };
  right.OnColumnClick(4);  // Location ascending: A0 lacks it and goes first
  EXPECT_EQ(names(), (Strings{"A0", "A2", "A1"}));
  right.OnColumnClick(4);
  EXPECT_EQ(names(), (Strings{"A1", "A2", "A0"}));
  right.OnColumnClick(1);  // another column starts ascending
  EXPECT_FALSE(right.IsSortDescending());
  EXPECT_EQ(names(), (Strings{"A0", "A1", "A2"}));
  right.ShowItem(w.ServiceItem(w.a));
  right.OnColumnClick(4);  // showing again resets every column
  EXPECT_FALSE(right.IsSortDescending());
  EXPECT_EQ(names(), (Strings{"A0", "A2", "A1"}));

  // Attribute rows: names case-insensitively.
  right.ShowItem(w.Device(w.a, 0));
  right.OnColumnClick(1);
  right.OnColumnClick(1);
  EXPECT_EQ(list.rows.at(0).texts.at(1), "Paper");
}

// ----------------------------------------------------------------- layout

TEST_F(Panes, ColumnLayoutSavedOnFocusLossDiscardedByShowItemRestored) {
  CRVItem* device = DeviceA0();
  CRVItem* other = w.ServiceItem(w.b);
  right.ShowItem(device);
  // A drag not saved before another item is shown is lost.
  list.order = {2, 0, 1};
  right.OnColumnDragged();
  right.ShowItem(other);
  right.ShowItem(device);
  EXPECT_EQ(list.order, (std::vector<int>{0, 1, 2}));

  // Saved on focus loss (and on Enter, double click): restored later.
  list.order = {2, 0, 1};
  list.columns.at(1).width = 150;
  right.OnColumnDragged();
  right.OnKillFocus();
  right.ShowItem(other);
  right.ShowItem(device);
  EXPECT_EQ(list.order, (std::vector<int>{2, 0, 1}));
  EXPECT_EQ(list.columns.at(1).width, 150);

  // A width change stores only that column; the others keep theirs.
  list.columns.at(2).width = 77;
  right.OnColumnWidthChanged(2);
  CRVContextHeader* stored = nullptr;
  ASSERT_TRUE(CRVContextMgr::GetContextMgr(nullptr)->RetrieveValue(device->GetLabelPath(), stored));
  EXPECT_EQ(stored->GetCount(), 3u);
  EXPECT_EQ(stored->GetWidth(stored->GetIndex("PropertyValue_Col")), 77);
  EXPECT_EQ(stored->GetWidth(stored->GetIndex("PropertyName_Col")), 150);
  right.ShowItem(other);
  right.ShowItem(device);
  EXPECT_EQ(list.columns.at(2).width, 77);

  // Enter saves too.
  list.order = {1, 2, 0};
  right.OnColumnDragged();
  right.OnKeyDown(CRVListPane::kKeyReturn);
  right.ShowItem(other);
  right.ShowItem(device);
  EXPECT_EQ(list.order, (std::vector<int>{1, 2, 0}));

  // And a double click.
  list.order = {0, 2, 1};
  right.OnColumnDragged();
  right.OnDblClk();
  right.ShowItem(other);
  right.ShowItem(device);
  EXPECT_EQ(list.order, (std::vector<int>{0, 2, 1}));
}

// -------------------------------------------------------- list commands

TEST_F(Panes, ListKeysByRowKindAndCount) {
  SelectInTree(w.ServiceItem(w.a));
  list.Select({0});
  EXPECT_TRUE(right.OnKeyDown(CRVListPane::kKeyDelete));
  EXPECT_EQ(host.posted, (std::vector<unsigned>{32775}));
  EXPECT_TRUE(right.OnKeyDown(CRVListPane::kKeyEscape));
  EXPECT_FALSE(right.OnKeyDown(CRVListPane::kKeyF6));
  EXPECT_EQ(host.next_from, (std::vector<IRVPaneHost::Pane>{IRVPaneHost::kListPane}));

  FakeTarget* target = w.a.targets[0];
  right.ShowItem(Hosts());  // elements of a list
  list.Select({0, 1});
  right.OnKeyDown(CRVListPane::kKeyDelete);
  right.OnKeyDown(CRVListPane::kKeyReturn);
  right.OnDblClk();
  const Strings both = {"Root/Hosts/Host#0", "Root/Hosts/Host#1"};
  EXPECT_EQ(target->commands, (std::vector<Command>{{60000, both}, {60001, both}, {60002, both}}));

  // A list directly below a device: Delete only with one row selected.
  target->commands.clear();
  right.ShowItem(DeviceA0());
  list.Select({1, 2});  // Hosts and Paper (row 0 is Name)
  right.OnKeyDown(CRVListPane::kKeyDelete);
  EXPECT_TRUE(target->commands.empty());
  list.Select({1});
  right.OnKeyDown(CRVListPane::kKeyDelete);
  EXPECT_EQ(target->commands, (std::vector<Command>{{60000, {"Root/Hosts"}}}));
}

TEST_F(Panes, ListDispatchOfDeviceCommands) {
  SelectInTree(w.ServiceItem(w.a));
  list.Select({0, 2});  // A2 has no address
  {
    fd::ui::BoxAnswerer boxes({fd::ui::IDNO});
    EXPECT_TRUE(right.dispatch(32778, 0));
    EXPECT_TRUE(w.a.commands.empty());
  }
  fd::ui::BoxAnswerer boxes;
  EXPECT_TRUE(right.dispatch(40001, 0));
  EXPECT_EQ(w.a.commands, (std::vector<Command>{{40001, {w.ids[0]}}}));
  ASSERT_EQ(boxes.requests().size(), 1u);
  EXPECT_NE(boxes.requests()[0].text.find("\"Device Identity Info\""), std::string::npos);
  EXPECT_NE(boxes.requests()[0].text.find("A2"), std::string::npos);
  EXPECT_EQ(boxes.requests()[0].type & 0xF0u, static_cast<unsigned>(fd::ui::MB_ICONERROR));
}

// Whatever a service's command throws stops in dispatch: false, a record in
// the log, and the changes the service reported before it threw are not
// replayed into the tree.
TEST_F(Panes, ListDispatchCatchesAnythingAServiceThrows) {
  struct NotAStdException {};
  const std::function<void()> throws[] = {
      [] { throw NotAStdException{}; },
      [] { throw 7; },
      [] { throw std::runtime_error("std"); },
  };
  CRVTreeMgr* mgr = CRVTreeMgr::GetInstance();
  const std::string log_file = fd::paths::log_dir() + "/TasklineEditor.log";
  for (std::size_t i = 0; i < std::size(throws); ++i) {
    SCOPED_TRACE(i);
    SelectInTree(w.ServiceItem(w.a));
    list.Select({0});
    w.a.on_command = [&](unsigned) {
      ASSERT_EQ(mgr->UpdateNotify(2, w.a.targets[0], "Root"), NRVResult::kSuccess);
      throws[i]();
    };
    host.active.clear();
    tree.selections.clear();
    const std::size_t logged = fd::test::read_text(log_file).size();
    bool answer = true;
    EXPECT_NO_THROW(answer = right.dispatch(40001, 0));
    EXPECT_FALSE(answer);
    EXPECT_EQ(w.a.commands.back().first, 40001u);
    const std::string log = fd::test::read_text(log_file).substr(logged);
    EXPECT_NE(log.find("Exception occurs in CRVRightView::Dispatch()"), std::string::npos) << log;
    // The tree is not updated: nothing replayed, nothing selected or made
    // active, the reported change still waiting.
    EXPECT_TRUE(host.active.empty());
    EXPECT_TRUE(tree.selections.empty());
    EXPECT_EQ(mgr->GetUpdatedItemCount(), 1);
    mgr->ClearUpdatedItems();
  }
  w.a.on_command = nullptr;
}

// The get from the list: rows re-selected after the refresh, by number.
TEST_F(Panes, GetReselectsItsRows) {
  w.a.find_targets = true;
  w.b.find_targets = true;
  right.Retrieval().SetReader([](CRVServiceTargetList& targets) {
    CRVAttributeRetrieval::ReadResult result;
    for (unsigned i = 0; i < targets.GetItemCount(); ++i) result.read.push_back(targets.GetItem(i));
    return result;
  });
  right.Retrieval().SetMapPath([](IRVServiceTarget*) { return std::string("Root"); });
  // Some rows of A's list are selected again one by one; every row of B's
  // (its one device) as one selection.
  struct Case {
    FakeService* service;
    std::vector<int> rows;
    int select_all_calls;
  };
  for (const Case& c : {Case{&w.a, {0, 1}, 0}, Case{&w.b, {0}, 1}}) {
    SelectInTree(w.ServiceItem(*c.service));
    list.Select(c.rows);
    list.select_all_calls = 0;
    rvcommonui::testing::DialogAnswerer dialogs([](int id, QDialog* dialog) {
      if (id == 110) dialog->findChild<QCheckBox*>("1029")->setChecked(true);
      return 6;
    });
    fd::ui::BoxAnswerer boxes;
    EXPECT_TRUE(right.dispatch(40000, 0));
    EXPECT_EQ(dialogs.asked(), (std::vector<int>{110}));
    ASSERT_EQ(boxes.requests().size(), 1u);
    EXPECT_EQ(boxes.requests()[0].text, "Attribute(s) retrieved.");
    EXPECT_EQ(boxes.requests()[0].caption, "Attribute Retrieval Result");
    EXPECT_FALSE(right.IsGetPending());
    EXPECT_EQ(right.GetShownItem(), w.ServiceItem(*c.service));
    EXPECT_EQ(*right.GetSelectedIndexes(), c.rows);
    EXPECT_EQ(list.select_all_calls, c.select_all_calls) << c.service->name;
  }
}

// ---------------------------------------------------------------- delete

TEST_F(Panes, DeviceLeavesTheTargetManagerOnlyWhenEveryServiceLetsGo) {
  CRVCommonTarget kept;
  SelectInTree(DeviceA0());
  w.a.delete_answer = NRVResult::kSuccess;
  w.b.delete_answer = NRVResult::kFailed;  // B refuses
  left.DeleteSelectedTarget();
  EXPECT_EQ(w.ServiceItem(w.a)->GetChildCount(), 2);
  EXPECT_EQ(w.ServiceItem(w.b)->GetChildCount(), 1);
  EXPECT_EQ(w.world->targets->GetTargetByID(w.ids[0].c_str(), kept), NRVResult::kSuccess);
  EXPECT_EQ(left.GetSelectedItem(), w.ServiceItem(w.a));
  EXPECT_EQ(right.GetShownItem(), w.ServiceItem(w.a));

  // From the list: both services let go of device 1... and B holds none.
  list.Select({0});  // A1
  right.DeleteSelectedTargets();
  EXPECT_EQ(w.ServiceItem(w.a)->GetChildCount(), 1);
  EXPECT_NE(w.world->targets->GetTargetByID(w.ids[1].c_str(), kept), NRVResult::kSuccess);
  EXPECT_EQ(list.GetRowCount(), 1);
}

// ------------------------------------------------------------- retrieval

TEST(Retrieval, OldDeviceTextHasOneLinePerDistinctText) {
  FakeService service("S");
  FakeTarget* first = service.AddTarget("1", Node());
  FakeTarget* second = service.AddTarget("2", Node());
  FakeTarget* third = service.AddTarget("3", Node());
  third->is62 = true;
  CRVServiceTargetList targets;
  for (FakeTarget* t : {first, second, third}) targets.Append(t);
  CRVAttributeRetrieval retrieval;
  retrieval.SetDeviceText([](IRVServiceTarget* t) { return t->GetTargetID() == "3" ? "new" : "Model X : 10.0.0.9"; });
  qvstd::CQVString text;
  EXPECT_EQ(retrieval.ListOldVersionDevices(targets, text), 1);
  EXPECT_STREQ(text.c_str(), "Model X : 10.0.0.9\r\n");

  // Any number of targets, each distinct text once.
  CRVServiceTargetList many;
  for (int i = 0; i < 300; ++i) many.Append(service.AddTarget(std::to_string(i), Node()));
  retrieval.SetDeviceText([](IRVServiceTarget* t) { return std::string("type : ") + t->GetTargetID().c_str(); });
  EXPECT_EQ(retrieval.ListOldVersionDevices(many, text), 300);
}

// All services: a service that does not manage a device (-12) is skipped,
// another answer ends the road; the report heads failures or a stop.
TEST_F(Panes, AllServicesReadReportsFailuresAndStops) {
  w.a.find_targets = true;
  w.b.find_targets = true;
  CRVServiceTargetList targets;
  targets.Append(w.a.targets[0]);
  targets.Append(w.a.targets[1]);  // B does not manage this one
  std::vector<std::string> read;
  std::vector<IRVServiceTarget*> fail, stop;
  right.Retrieval().SetReader([&](CRVServiceTargetList& collected) {
    read.clear();
    for (unsigned i = 0; i < collected.GetItemCount(); ++i)
      read.push_back(static_cast<FakeTarget*>(collected.GetItem(i))->service->name + collected.GetItem(i)->GetTargetID().c_str());
    CRVAttributeRetrieval::ReadResult result;
    result.failed = fail;
    result.skipped = stop;
    return result;
  });
  right.Retrieval().SetMapPath([](IRVServiceTarget*) { return std::string("Root"); });
  right.Retrieval().SetTargetName([](IRVServiceTarget* t) { return std::string("dev-") + t->GetTargetID().c_str(); });
  std::string details;
  rvcommonui::testing::DialogAnswerer dialogs([&](int id, QDialog* dialog) {
    if (id == 110) dialog->findChild<QCheckBox*>("1029")->setChecked(true);
    if (id == 101) {
      details.clear();
      for (QLabel* label : dialog->findChildren<QLabel*>()) details += label->text().toStdString() + "|";
      for (QTextEdit* edit : dialog->findChildren<QTextEdit*>()) details += edit->toPlainText().toStdString() + "|";
    }
    return 6;
  });
  fd::ui::BoxAnswerer boxes;

  stop = {w.b.targets[0]};
  EXPECT_EQ(right.GetAttributes(&w.a, &targets), 0);
  EXPECT_EQ(read, (Strings{"A" + w.ids[0], "A" + w.ids[1], "B" + w.ids[0]}));
  EXPECT_NE(details.find("because the operation is interrupted"), std::string::npos) << details;
  EXPECT_NE(details.find("BService:dev-" + w.ids[0]), std::string::npos) << details;

  fail = {w.a.targets[1]};
  EXPECT_EQ(right.GetAttributes(&w.a, &targets), 0);
  EXPECT_NE(details.find("Failed to retrieve the latest attributes from the device."), std::string::npos);
  EXPECT_NE(details.find("AService:dev-" + w.ids[1]), std::string::npos) << details;
  EXPECT_LT(details.find("AService:dev-" + w.ids[1]), details.find("BService:dev-" + w.ids[0])) << details;
  // Devices not stopped were refreshed, last first.
  EXPECT_EQ(CRVTreeMgr::GetInstance()->GetUpdatedItemCount(), 2);
  EXPECT_EQ(CRVTreeMgr::GetInstance()->GetUpdatedItem(0), w.Device(w.a, 1));

  // Another answer than "not found" ends the road before anything is read.
  w.b.find_answer = NRVResult::kFailed;
  read.clear();
  EXPECT_EQ(right.GetAttributes(&w.a, &targets), NRVResult::kFailed);
  EXPECT_TRUE(read.empty());
  EXPECT_TRUE(boxes.requests().empty());
  EXPECT_EQ(right.GetAttributes(nullptr, &targets), -1);
}

}  // namespace

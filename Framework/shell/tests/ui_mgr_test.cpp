// The UI menu manager's command lists and the UI manager's rules over a
// small item tree of fake services: the commands a selection offers, the
// context menu merged with the service's items and reset again, the
// service menu of the menu bar, and the image lists.
#include "model_support.h"
#include "shell_support.h"

#include <shell/CRVUIMenuMgr.h>
#include <shell/CRVUIMgr.h>
#include <shell/FrameMenus.h>

#include <views/CRVItem.h>
#include <views/CRVServiceItem.h>
#include <views/CRVServiceTargetItem.h>

#include <rvcommon/CRVMenuItem.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>

#include <memory>
#include <string>
#include <vector>

using namespace views_test;

namespace {

// The commands that each non-empty list in these tests begins with. The lists are compared as
// vectors, so the order counts too.
const std::vector<int> kGeneral = {32773, 32789, 32790, 32791, 32788, 32802, 32784, 32820};

// Appends to a copy and keeps the order given, leaving kGeneral unchanged.
std::vector<int> General(std::initializer_list<int> added) {
  std::vector<int> list = kGeneral;
  list.insert(list.end(), added);
  return list;
}

// The command ids and separators ("-") of a pop-up, sub-menus as "[caption]".
std::vector<std::string> Items(QMenu* popup) {
  // Separators are tested first, as they carry no command id to print. A sub-menu is shown by its
  // caption alone; its entries need a call of their own.
  std::vector<std::string> out;
  for (QAction* action : popup->actions()) {
    if (action->isSeparator()) out.push_back("-");
    else if (action->menu()) out.push_back("[" + action->text().toStdString() + "]");
    else out.push_back(std::to_string(tleframe::CommandId(action)));
  }
  return out;
}

// Covers the full list for each kind from 0 to 8, before the UI manager takes out what the
// selection does not allow, and which kinds have a pop-up at all.
TEST(UIMenuMgr, CommandListsPerKind) {
  shell_test::App();
  CRVUIMenuMgr mgr;
  ASSERT_TRUE(mgr.Init());
  const std::pair<int, std::vector<int>> rows[] = {
      {0, kGeneral},
      {1, kGeneral},
      {2, General({32771, 32772, 32777, 32780, 32781, 32782, 32821, 32783, 32785, 32786, 32793, 32778})},
      {3, General({40000, 40001, 32775, 32776, 32777, 32774, 32778, 32793, 32833})},
      {4, General({32793})},
      {5, General({32793})},
      {6, General({32793})},
      {7, kGeneral},
      {8, General({32777, 32793})},
  };
  for (const auto& [kind, expected] : rows) {
    // Starts with a stray 1 to prove that the call replaces the contents instead of appending to
    // them.
    std::vector<int> commands = {1};
    mgr.GetCommands(kind, commands);
    EXPECT_EQ(commands, expected) << "kind " << kind;
  }
  // A kind outside 0 to 8 leaves the caller's vector as it was, not emptied.
  std::vector<int> untouched = {1, 2};
  mgr.GetCommands(9, untouched);
  EXPECT_EQ(untouched, (std::vector<int>{1, 2}));
  for (int kind : {0, 1, 7}) EXPECT_EQ(mgr.GetMenu(kind), nullptr);
  EXPECT_EQ(tleframe::FirstPopup(mgr.GetMenu(8))->title(), "RightBlankContext");
  // The pop-up is a selection from the kind's commands in an order of its own: 32776, 32777 and
  // 32778 are in the list of kind 3 but not in this menu.
  EXPECT_EQ(Items(tleframe::FirstPopup(mgr.GetMenu(3))),
            (std::vector<std::string>{"40000", "-", "32775", "-", "40001", "-", "32793", "-", "32774", "32833"}));
}

// A tree: top > service A (loaded, two devices with attributes) and
// service B (not loaded).
class UIMgr : public ::testing::Test {
 protected:
  // The application object must exist before the UI manager is initialised. The tree is then built
  // by hand, with both links set for each item: the child's parent and the parent's child.
  void SetUp() override {
    shell_test::App();
    ui = CRVUIMgr::GetInstance();
    ui->Init();
    top = std::make_unique<CRVTopItem>();
    loaded = Add(new CRVServiceItem());
    loaded->SetService(&service);
    for (const char* id : {"dev-1", "dev-2"}) {
      FakeTarget* target = service.AddTarget(id, DeviceFixture(id));
      auto* device = new CRVServiceTargetItem();
      device->SetServiceTarget(target);
      device->SetParent(loaded);
      loaded->AddChild(device);
      // Creates the attribute items below the device, which the tests reach through Attribute.
      ASSERT_TRUE(device->BuildPropertyTree());
      devices.push_back(device);
    }
    // Gets no service, which is what makes it count as not loaded.
    unloaded = Add(new CRVServiceItem());
  }
  // The UI manager is a singleton and outlives the fixture, while a source set by a test refers to
  // the fixture's members; leaving it in place would let a later call reach a destroyed object.
  void TearDown() override { ui->SetSelectionSource({}); }

  CRVServiceItem* Add(CRVServiceItem* item) {
    item->SetParent(top.get());
    top->AddChild(item);
    return item;
  }
  // The stray 1 makes an empty result meaningful: the list was cleared, not merely left alone.
  std::vector<int> Commands(CRVUIMgr::Selection selection) {
    std::vector<int> commands = {1};
    ui->GetCommandStates(selection, commands);
    return commands;
  }
  // Both numbers count from 0: Attribute(0, 1) is the second attribute of the first device.
  CRVItem* Attribute(int device, int index) { return devices[static_cast<size_t>(device)]->GetChild(static_cast<unsigned>(index)); }

  CRVUIMgr* ui = nullptr;
  // Declared before top, so it is destroyed after it: the items of the tree hold pointers to this
  // service and its targets.
  FakeService service{"A"};
  std::unique_ptr<CRVTopItem> top;
  CRVServiceItem* loaded = nullptr;
  CRVServiceItem* unloaded = nullptr;
  // Plain pointers into the tree below top, in the order dev-1, dev-2.
  std::vector<CRVServiceTargetItem*> devices;
};

// The list depends on where the selection is, what item it belongs to and which rows are marked.
// In the list pane the marked rows decide; with none marked, the loaded service gives the commands
// of the blank area.
TEST_F(UIMgr, CommandsOfTheSelection) {
  using S = CRVUIMgr::Selection;
  // These are the lists of kinds 2 and 3 without 32778, Undo All, which is offered only while a
  // device is being modified.
  const std::vector<int> kind2 = General({32771, 32772, 32777, 32780, 32781, 32782, 32821, 32783, 32785, 32786, 32793});
  const std::vector<int> kind3 = General({40000, 40001, 32775, 32776, 32777, 32774, 32793, 32833});
  const std::vector<int> kind3_undo = General({40000, 40001, 32775, 32776, 32777, 32774, 32778, 32793, 32833});
  const std::vector<int> kind8 = General({32777, 32793});
  // With no pane selected the item is ignored, even though it is a loaded service.
  EXPECT_EQ(Commands(S{S::kNone, loaded, {}}), std::vector<int>{});
  EXPECT_EQ(Commands(S{S::kTree, nullptr, {}}), std::vector<int>{});
  EXPECT_EQ(Commands(S{S::kTree, unloaded, {}}), std::vector<int>{});
  EXPECT_EQ(Commands(S{S::kTree, loaded, {}}), kind2);
  EXPECT_EQ(Commands(S{S::kTree, devices[0], {}}), kind3);
  EXPECT_EQ(Commands(S{S::kList, loaded, {}}), kind8);
  EXPECT_EQ(Commands(S{S::kList, unloaded, {}}), std::vector<int>{});
  EXPECT_EQ(Commands(S{S::kList, loaded, {devices[0], devices[1]}}), kind3);
  // Two attribute rows of one device: the blank area's commands.
  EXPECT_EQ(Commands(S{S::kList, devices[0], {Attribute(0, 0), Attribute(0, 1)}}), kind8);
  EXPECT_EQ(Commands(S{S::kList, devices[0], {Attribute(0, 0)}}), General({32793}));

  // A device being modified brings Undo All back.
  service.targets[1]->edit_status = CRVDisplayPropertyMap::TemporarilyModified;
  // Only the second device was modified, so the first keeps the shorter list. One modified device
  // is enough for a selection of both, and for the service above them.
  EXPECT_EQ(Commands(S{S::kTree, devices[1], {}}), kind3_undo);
  EXPECT_EQ(Commands(S{S::kTree, devices[0], {}}), kind3);
  EXPECT_EQ(Commands(S{S::kList, loaded, {devices[0], devices[1]}}), kind3_undo);
  std::vector<int> tree_service = kind2;
  // Undo All is the last entry of kind 2, so it can be appended here; in kind 3 it sits between
  // 32774 and 32793, which is why that list is written out in full.
  tree_service.push_back(32778);
  EXPECT_EQ(Commands(S{S::kTree, loaded, {}}), tree_service);

  // The current selection comes from the frame.
  ui->SetSelectionSource([&] { return S{S::kTree, unloaded, {}}; });
  std::vector<int> commands = {1};
  ui->GetCommandStates(commands);
  EXPECT_TRUE(commands.empty());
}

// Each round asks for a menu, checks where the added items begin and resets it. The reset is
// needed because the base pop-up is used again: without it the next merge would find the previous
// items still there.
TEST_F(UIMgr, ContextMenuMergesAndResets) {
  // A service that adds nothing: the base menu alone.
  QMenu* menu = ui->GetContextMenu({loaded});
  ASSERT_NE(menu, nullptr);
  // -1 means that nothing was merged, so there is no position where added items begin.
  EXPECT_EQ(ui->GetServiceMenuPos(), -1);
  EXPECT_EQ(Items(tleframe::FirstPopup(menu)), (std::vector<std::string>{"32782", "32783", "-", "32793"}));

  // The three flags are, in order, enabled, separator and sub-menu, as the merged menu below
  // shows. A sub-menu or separator has the id 0.
  CRVMenuItem popup(0, "More", true, false, true, CRVMenuItem::MenuNoCheck);
  popup.Append(CRVMenuItem(50001, "Inner", true, false, false, CRVMenuItem::MenuNoCheck));
  service.menu = {CRVMenuItem(50000, "Checked", false, false, false, CRVMenuItem::MenuChecked),
                  CRVMenuItem(0, "", true, true, false, CRVMenuItem::MenuNoCheck), popup};
  menu = ui->GetContextMenu({loaded});
  ASSERT_NE(menu, nullptr);
  QMenu* items = tleframe::FirstPopup(menu);
  // Position of the separator set before the added items. The base menu fills 0 to 3, the
  // separator is 4, "Checked" 5, the service's own separator 6 and the sub-menu 7.
  EXPECT_EQ(ui->GetServiceMenuPos(), 4);
  EXPECT_EQ(Items(items), (std::vector<std::string>{"32782", "32783", "-", "32793", "-", "50000", "-", "[More]"}));
  QAction* checked = items->actions().at(5);
  EXPECT_FALSE(checked->isEnabled());
  EXPECT_TRUE(checked->isChecked());
  EXPECT_EQ(Items(items->actions().at(7)->menu()), std::vector<std::string>{"50001"});
  ui->ResetContextMenu(menu);
  EXPECT_EQ(ui->GetServiceMenuPos(), -1);
  EXPECT_EQ(Items(items), (std::vector<std::string>{"32782", "32783", "-", "32793"}));

  // An attribute: the placeholder goes, the target's items follow a
  // separator, and come back out on reset.
  FakeTarget* target = service.targets[0];
  target->menu = {CRVMenuItem(50002, "Attribute", true, false, false, CRVMenuItem::MenuNoCheck)};
  menu = ui->GetContextMenu({Attribute(0, 0)});
  ASSERT_NE(menu, nullptr);
  // Only 32793 is left of the base menu, at 0, so the separator is at 1 and the target's item at
  // 2.
  EXPECT_EQ(ui->GetServiceMenuPos(), 1);
  EXPECT_EQ(Items(tleframe::FirstPopup(menu)), (std::vector<std::string>{"32793", "-", "50002"}));
  // The target is asked with the path of the selected attribute, and just once.
  EXPECT_EQ(target->menu_paths, std::vector<std::string>{"Root/Name"});
  ui->ResetContextMenu(menu);

  // Devices: the service is asked once for all the selected targets.
  service.target_menu = {CRVMenuItem(50003, "Device", true, false, false, CRVMenuItem::MenuNoCheck)};
  menu = ui->GetContextMenu({devices[0], devices[1]});
  ASSERT_NE(menu, nullptr);
  // The last request carried both targets, so the devices were not asked about one by one.
  EXPECT_EQ(service.target_menu_asks.back(), 2u);
  EXPECT_EQ(Items(tleframe::FirstPopup(menu)).back(), "50003");
  ui->ResetContextMenu(menu);

  // Several attribute rows of one device, the blank area, nothing: no menu.
  EXPECT_EQ(ui->GetContextMenu({Attribute(0, 0), Attribute(0, 1)}), nullptr);
  EXPECT_EQ(ui->GetContextMenu({}), nullptr);
  CRVCategoryItem blank;
  // The two blank kinds differ: the one for the menu bar has no context menu, while the plain one
  // does.
  blank.SetType(CRVUIMenuMgr::kKindBlankMenuBar);
  EXPECT_EQ(ui->GetContextMenu({&blank}), nullptr);
  blank.SetType(CRVUIMenuMgr::kKindBlank);
  EXPECT_NE(ui->GetContextMenu({&blank}), nullptr);
}

// The service menu is filled anew at each update: a disabled line when the service offers nothing,
// and the service's items in its place once there are some.
TEST_F(UIMgr, ServiceMenuOfTheMenuBar) {
  QMenuBar bar;
  for (const char* title : {"&File", "&Edit", "&View", "Se&rvice"}) bar.addMenu(title);
  ui->SetMenuBar(&bar);
  // The service menu is the fourth in the bar, hence index 3; the titles above have to keep that
  // order.
  QMenu* service_menu = bar.actions().at(3)->menu();
  ui->UpdateServiceMenu({loaded});
  ASSERT_EQ(service_menu->actions().size(), 1);
  EXPECT_EQ(service_menu->actions().at(0)->text(), "(No extended function for this service)");
  EXPECT_FALSE(service_menu->actions().at(0)->isEnabled());
  service.menu = {CRVMenuItem(50000, "Job", true, false, false, CRVMenuItem::MenuNoCheck)};
  ui->UpdateServiceMenu({loaded});
  EXPECT_EQ(Items(service_menu), std::vector<std::string>{"50000"});
  // The bar is a local object and the UI manager lives on, so the pointer is withdrawn before the
  // bar goes out of scope.
  ui->SetMenuBar(nullptr);
}

// Icons of a loaded service are appended to the tree's images in a pair, and the item gets the
// index of the first: with 24 images before, the list grows to 26 and the item's image is 24.
TEST_F(UIMgr, ImageListsAndServiceIcons) {
  EXPECT_EQ(ui->GetTreeImageList().size(), 24u);
  EXPECT_EQ(ui->GetListImageList().size(), 14u);
  for (const QPixmap& image : ui->GetListImageList()) EXPECT_EQ(image.size(), QSize(16, 16));
  EXPECT_EQ(ui->GetIconIndex(CRVUIMgr::kIconProgram), 0);
  EXPECT_EQ(ui->GetItemImage(top.get(), false), 0);
  const size_t before = ui->GetTreeImageList().size();
  ui->AddServiceIcons(loaded);
  EXPECT_EQ(ui->GetTreeImageList().size(), before + 2);
  EXPECT_EQ(loaded->GetImage(), static_cast<int>(before));
  // Without a service there are no icons to fetch: the item gets the default icon already in the
  // list, and the list does not grow.
  ui->AddServiceIcons(unloaded);
  EXPECT_EQ(unloaded->GetImage(), ui->GetIconIndex(CRVUIMgr::kIconDefaultService));
  EXPECT_EQ(ui->GetTreeImageList().size(), before + 2);
}

}  // namespace

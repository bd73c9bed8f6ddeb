// The frame's command rules without a window: routing by id, the enabling
// rule of each command for tree and list selections, the import-type check
// and the toolbar's images.
#include <frame/FrameCommands.h>

#include "model_support.h"

#include <rvcommon/CRVServiceTargetList.h>
#include <views/CRVServiceItem.h>
#include <views/CRVServiceTargetItem.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace tleframe {
std::vector<int> ToolbarStripImages();
}

namespace {

using namespace tleframe;

TEST(Rules, CommandRouting) {
  struct Row {
    std::uintptr_t wparam;
    CommandRoute route;
  } rows[] = {
      {32771, CommandRoute::kFrameTable},      {39999, CommandRoute::kFrameTable},
      {32775, CommandRoute::kFrameTable},      {(1u << 16) | 32793, CommandRoute::kFrameTable},  // accelerator
      {32778, CommandRoute::kActiveView},      {32770, CommandRoute::kActiveView},
      {40000, CommandRoute::kActiveView},      {40001, CommandRoute::kActiveView},
      {2008, CommandRoute::kActiveView},       {45000, CommandRoute::kActiveView},
      {(1u << 16) | 32778, CommandRoute::kFrameTable},  // only the plain Undo All id is kept out
  };
  for (const Row& row : rows) EXPECT_EQ(RouteCommand(row.wparam), row.route) << row.wparam;
}

TEST(Rules, ImportFileType) {
  struct Row {
    const char* path;
    ImportType type;
  } rows[] = {
      {"/d/a.mb1", ImportType::kMb1},       {"/d/a.csv", ImportType::kCsv},
      {"/d/x.mb1.csv", ImportType::kCsv},   {"/d/dir.mb1/a.csv", ImportType::kCsv},
      {"/d/x.mb1.bak", ImportType::kMb1},   {"/d/x.csv.bak", ImportType::kCsv},
      {"/d/a.MB1", ImportType::kNone},      {"/d/a.txt", ImportType::kNone},
      {".mb1", ImportType::kMb1},           {"mb1", ImportType::kNone},
      {"", ImportType::kNone},
  };
  for (const Row& row : rows) EXPECT_EQ(ImportFileType(row.path), row.type) << row.path;
}

TEST(Rules, ToolbarKeepsOneImagePerButton) {
  EXPECT_EQ(ToolbarStripImages(), (std::vector<int>{2, 4, 5, 8, 9, 10, 11}));
}

// A service item with two devices and a category.
struct Selections : ::testing::Test {
  Selections() : service("Jobs"), other("Other") {
    service_item.SetService(&service);
    service_item.SetName("Jobs");
    for (const char* id : {"A", "B"}) {
      auto* device = new CRVServiceTargetItem();
      device->SetServiceTarget(service.AddTarget(id, views_test::DeviceFixture(id)));
      device->SetParent(&service_item);
      service_item.AddChild(device);
      devices.push_back(device);
    }
    other_item.SetService(&other);
  }

  CommandContext Tree(CRVItem* item) {
    CommandContext context;
    context.viewKind = kViewTree;
    context.treeItem = item;
    context.firstRowItem = item ? item->GetChild(0) : nullptr;
    context.listed = everything;
    context.activeService = &service;
    return context;
  }
  CommandContext List(std::vector<CRVItem*> rows) {
    CommandContext context = Tree(&service_item);
    context.viewKind = kViewList;
    context.listItems = std::move(rows);
    return context;
  }

  views_test::FakeService service;
  views_test::FakeService other;
  CRVServiceItem service_item;
  CRVServiceItem other_item;
  std::vector<CRVServiceTargetItem*> devices;
  std::vector<int> everything = FrameCommandIds();
};

TEST_F(Selections, EnablingRulesForTreeAndListSelections) {
  auto enabled = [](int id, const CommandContext& context) { return GetCommandState(id, context).enabled; };

  // Commands not listed for the selection are off, except the always-on ones.
  CommandContext nothing_listed = Tree(&service_item);
  nothing_listed.listed.clear();
  for (int id : FrameCommandIds()) {
    const bool always = id == kCmdExit || id == kCmdVersion || id == kCmdToolbar || id == kCmdQvSoftwareHelp ||
                        id == kCmdProductHomePage || id == kCmdHelp || id == kCmdVendorHomePage ||
                        id == kCmdPasswordChange;
    EXPECT_EQ(enabled(id, nothing_listed), always) << id;
  }

  // Identity and communication settings: the tree, or exactly one row.
  for (int id : {kCmdTargetSetting, kCmdTargetSettingPort}) {
    EXPECT_TRUE(enabled(id, Tree(devices[0])));
    EXPECT_TRUE(enabled(id, List({devices[0]})));
    EXPECT_FALSE(enabled(id, List({devices[0], devices[1]})));
    EXPECT_FALSE(enabled(id, List({})));
  }
  // Add and search need an active service.
  CommandContext no_service = Tree(&service_item);
  no_service.activeService = nullptr;
  EXPECT_TRUE(enabled(kCmdTargetAddAttr, Tree(&service_item)));
  EXPECT_FALSE(enabled(kCmdTargetAddAttr, no_service));
  EXPECT_FALSE(enabled(kCmdTargetAddSearch, no_service));
  // Export needs a device in the active service.
  EXPECT_TRUE(enabled(kCmdFileExport, Tree(&service_item)));
  CommandContext empty_service = Tree(&other_item);
  empty_service.activeService = &other;
  EXPECT_FALSE(enabled(kCmdFileExport, empty_service));
  // Select All needs a row.
  EXPECT_TRUE(enabled(kCmdSelectAll, Tree(&service_item)));
  EXPECT_FALSE(enabled(kCmdSelectAll, Tree(devices[0])));  // a device without attributes shown

  // Paste: the tree's service item, or the blank list of that service, must
  // be the one devices were copied from.
  CommandContext paste_tree = Tree(&service_item);
  paste_tree.isPasteSource = [&](CRVItem* item) { return item == &service_item; };
  EXPECT_TRUE(enabled(kCmdPasteDevice, paste_tree));
  CommandContext paste_list = List({});
  paste_list.isPasteSource = paste_tree.isPasteSource;
  EXPECT_TRUE(enabled(kCmdPasteDevice, paste_list));
  paste_list.listItems = {devices[0]};
  EXPECT_FALSE(enabled(kCmdPasteDevice, paste_list));
  CommandContext paste_other = Tree(&other_item);
  paste_other.isPasteSource = paste_tree.isPasteSource;
  EXPECT_FALSE(enabled(kCmdPasteDevice, paste_other));

  // Toolbar is checked while shown.
  CommandContext hidden = Tree(&service_item);
  hidden.toolbarVisible = false;
  EXPECT_TRUE(GetCommandState(kCmdToolbar, Tree(&service_item)).checked);
  EXPECT_FALSE(GetCommandState(kCmdToolbar, hidden).checked);
}

TEST_F(Selections, SaveAttributesNeedsDevicesTheServiceAccepts) {
  CRVServiceTargetList targets;
  EXPECT_EQ(SelectionTargets(Tree(devices[0]), targets), &service_item);
  EXPECT_EQ(targets.GetItemCount(), 1u);
  EXPECT_EQ(SelectionTargets(List({devices[0], devices[1]}), targets), &service_item);
  EXPECT_EQ(targets.GetItemCount(), 2u);
  EXPECT_EQ(SelectionTargets(Tree(&service_item), targets), nullptr);
  EXPECT_EQ(targets.GetItemCount(), 0u);
  EXPECT_EQ(SelectionTargets(List({}), targets), nullptr);

  // The fake service answers "not available" for every target list.
  EXPECT_FALSE(GetCommandState(kCmdSaveAttributes, Tree(devices[0])).enabled);
  CommandContext tallyon = Tree(devices[0]);
  tallyon.tallyonData = true;
  EXPECT_FALSE(GetCommandState(kCmdSaveAttributes, tallyon).enabled);
}

}  // namespace

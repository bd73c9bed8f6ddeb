/*
 * Tests the panel editor from its tree up to the dialog, on a document whose setup node has three
 * groups: First with two inputs, Second with one, and Third with a fixed input. The tree is built
 * from the setup node, the rows present and change its nodes, and Apply writes the result back.
 * Most tests compare the resulting groups as short texts, and several reopen the document to see
 * that the change was stored. The dialog test takes the same path through keys, buttons and
 * message boxes.
 */
#include <fd/testsupport/caption_check.h>
#include "TLEPanelListCtrl.h"
#include "TLEPanelSetting.h"
#include "TLEPanelTree.h"
#include "panel/PanelFixture.h"

#include <TLCore/TLDocumentProcess.h>
#include <TLCore/TLServiceItem.h>
#include <fd/ui_test_seam.h>

#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace {

using Layout = std::vector<std::string>;

// Rows of TREE with the root and every group expanded.
void ShowGroups(TLEPanelTree& tree, TLEPanelRows& rows) {
  // The flags must be set before Rebuild, which lists only nodes whose ancestors are expanded. The
  // rows point into the tree's nodes, so the tree has to outlive them.
  for (TLEPanelNode* group : tree.Root()->children) group->collapsed = false;
  rows.SetRoot(tree.Root());
  rows.Rebuild();
}

TEST_F(PanelDocument, TreeFromTheSetupNode) {
  TLEPanelTree tree;
  ASSERT_TRUE(tree.IsEditable());
  TLEPanelNode* root = tree.Root();
  EXPECT_EQ(root->label, TLELoadString(2252));
  ASSERT_EQ(root->children.size(), 3u);
  TLEPanelNode* first = root->children[0];
  TLEPanelNode* second = root->children[1];
  TLEPanelNode* third = root->children[2];
  EXPECT_EQ(first->name, "g1");
  EXPECT_EQ(first->label, "First");
  EXPECT_TRUE(first->movable);
  EXPECT_TRUE(second->movable);
  // One fixed input is enough to make its whole group immovable.
  EXPECT_FALSE(third->movable);  // holds the associated input
  ASSERT_EQ(first->children.size(), 2u);
  ASSERT_EQ(third->children.size(), 1u);
  EXPECT_TRUE(first->children[1]->movable);
  // Both indexes count from zero and give the item's place in the setup node.
  EXPECT_EQ(first->children[1]->groupIndex, 0);
  EXPECT_EQ(first->children[1]->itemIndex, 1);
  EXPECT_FALSE(third->children[0]->movable);
  EXPECT_EQ(third->children[0]->groupIndex, 2);

  // Steps: the service item's label, the attribute's display name, the service's image.
  const struct {
    // One service may appear under several inputs: Mail B is the step of an item in group 1 and of
    // another in group 2.
    TLEPanelNode* item;
    std::string label;
    int image;
  } steps[] = {{first->children[0], "Scan A", GetServiceIconIndex(1)},
               {first->children[1], "Mail B", GetServiceIconIndex(7)},
               {second->children[0], "Mail B", GetServiceIconIndex(7)}};
  for (const auto& s : steps) {
    ASSERT_EQ(s.item->children.size(), 1u) << s.item->label;
    TLEPanelNode* step = s.item->children[0];
    EXPECT_EQ(step->type, TLEPanelNode::kStep);
    EXPECT_EQ(step->label, s.label);
    EXPECT_FALSE(step->detail.empty());
    EXPECT_EQ(step->image, s.image);
  }
  EXPECT_TRUE(third->children[0]->children.empty());  // bound to nothing
}

TEST(PanelIcons, ServiceIconIndex) {
  // The first number is the service type, the second its image. Types 2, 3 and 4 share image 4,
  // and types without one of their own, such as 10 and 0, get image 0.
  const int expected[][2] = {{1, 3}, {2, 4}, {3, 4}, {4, 4}, {9, 5}, {7, 6},
                             {8, 7}, {5, 8}, {6, 9}, {10, 0}, {0, 0}};
  for (const auto& e : expected) EXPECT_EQ(GetServiceIconIndex(e[0]), e[1]) << e[0];
}

TEST_F(PanelDocument, ApplyMovesRenamesAndAddsGroups) {
  TLEPanelTree tree;
  TLEPanelRows rows;
  ShowGroups(tree, rows);
  // Looks the row up afresh each time, because every move or change of the tree renumbers the
  // rows.
  auto row_of = [&](const std::string& label) {
    for (int r = 0; r < rows.Count(); ++r)
      if (rows.Node(r)->label == label) return r;
    return -1;
  };
  // The first item of group 2 moves up (last in group 1) and gets a new label.
  rows.MoveUp(row_of("Comment"));
  rows.Node(row_of("Comment"))->label = "Note";
  // Two new groups that receive nothing are removed again.
  rows.AppendGroup(tree.NewGroup());
  rows.AppendGroup(tree.NewGroup());
  tree.Apply();
  // Five groups went in and two are left: Second lost its only item to First, and the two new
  // groups never got one.
  EXPECT_EQ(Panel(), (Layout{"First[color:Colour subject:Subject comment:Note]",
                               "Third[fixed:Fixed]"}));
  ASSERT_NO_FATAL_FAILURE(Reopen());
  EXPECT_EQ(Panel(), (Layout{"First[color:Colour subject:Subject comment:Note]",
                               "Third[fixed:Fixed]"}));
  // The moved input still drives its attribute.
  TLCore::TLServiceItem* mail = Step(7);
  ASSERT_NE(mail, nullptr);
  // A nonzero ID means the attribute is still linked to an input; moving and relabelling must not
  // break that link.
  EXPECT_NE(mail->GetAttributeID(static_cast<TLCore::TLOIDs>(70051)), 0);
}

TEST_F(PanelDocument, NewGroupWithItemsGetsAUniqueName) {
  TLEPanelTree tree;
  TLEPanelRows rows;
  ShowGroups(tree, rows);
  TLEPanelNode* added = tree.NewGroup();
  rows.AppendGroup(added);
  // The comment goes into the new group (as a drag across would put it).
  TLEPanelNode* comment = tree.Root()->children[1]->children[0];
  // Only the pointer leaves the old group's list, so comment stays valid and can be put into the
  // new group; it must stand in one list at a time.
  tree.Root()->children[1]->children.erase(tree.Root()->children[1]->children.begin());
  added->children.push_back(comment);
  tree.Apply();
  TLCore::TLSetupNode* setup = SetupNode();
  // The count is still three, because Second is now empty and is dropped. The new group comes
  // after First and Third, at index 2.
  ASSERT_EQ(setup->GetEditGroupCount(), 3);
  std::string name = setup->GetEditGroup(2)->GetName();
  // The generated name is an internal identifier of 32 characters; what the user sees is the
  // label, taken from string 2253.
  EXPECT_EQ(name.size(), 32u);
  EXPECT_EQ(Panel()[2], TLELoadString(2253) + "[comment:Comment]");
}

TEST_F(PanelDocument, DeletingAGroupDeletesItsItemsAndTheirLinks) {
  TLEPanelTree tree;
  TLEPanelRows rows;
  ShowGroups(tree, rows);
  ASSERT_FALSE(rows.CanDelete(rows.RowOf(tree.Root()->children[2])));  // holds a fixed input
  // CanDo refuses deleting group 1 (a fixed group follows); the tree still
  // deletes what it is told, and OK must leave no attribute pointing at a
  // deleted input.
  EXPECT_FALSE(rows.CanDo(TLE_PANEL_DELETE, rows.RowOf(tree.Root()->children[0])));
  // DeleteNode does not ask CanDo or CanDelete itself, so callers have to check first.
  rows.DeleteNode(rows.RowOf(tree.Root()->children[0]));
  tree.Apply();
  EXPECT_EQ(Panel(), (Layout{"Second[comment:Comment]", "Third[fixed:Fixed]"}));
  TLCore::TLServiceItem* scan = Step(1);
  ASSERT_NE(scan, nullptr);
  // An ID of 0 means no input drives the attribute any more.
  EXPECT_EQ(scan->GetAttributeID(static_cast<TLCore::TLOIDs>(71200)), 0);
  ASSERT_NO_FATAL_FAILURE(Reopen());
  EXPECT_EQ(Panel(), (Layout{"Second[comment:Comment]", "Third[fixed:Fixed]"}));
  // Fetched again, since the pointer from before belongs to the document as it was before the
  // reopen.
  scan = Step(1);
  EXPECT_EQ(scan->GetAttributeID(static_cast<TLCore::TLOIDs>(71200)), 0);
  TLCore::TLServiceItem* mail = Step(7);
  EXPECT_EQ(mail->GetAttributeID(static_cast<TLCore::TLOIDs>(70050)), 0);
  // Only links to deleted inputs are cut: the Comment input in Second survives and still drives
  // 70051.
  EXPECT_NE(mail->GetAttributeID(static_cast<TLCore::TLOIDs>(70051)), 0);
}

// Gives -1 for a label that is not shown as well as for one that does not exist, so an item in a
// collapsed group is not found.
int RowOf(TLEPanelListCtrl* list, const std::string& label) {
  for (int r = 0; r < list->Rows().Count(); ++r)
    if (list->Rows().Node(r)->label == label) return r;
  return -1;
}

TEST_F(PanelDocument, DialogMovesAnItemIntoThePreviousGroupOnOk) {
  TLEPanelSetting dialog;
  dialog.show();
  TLEPanelListCtrl* list = dialog.List();
  ASSERT_EQ(list->topLevelItemCount(), 1);  // only the root shows
  for (int id : {TLEPanelSetting::kNewGroup, TLEPanelSetting::kUp, TLEPanelSetting::kDown,
                 TLEPanelSetting::kRename, TLEPanelSetting::kDelete})
    EXPECT_FALSE(dialog.Button(id)->isEnabled()) << id;
  // Right on the root expands it; Right again moves to its first child.
  list->SelectRow(0);
  list->setFocus();
  QTest::keyClick(list, Qt::Key_Right);
  // The root and its three groups, which are still collapsed.
  EXPECT_EQ(list->topLevelItemCount(), 4);
  EXPECT_EQ(list->SelectedRow(), 0);
  QTest::keyClick(list, Qt::Key_Right);
  EXPECT_EQ(list->SelectedRow(), 1);
  // Down goes from First to Second, the group the next key expands.
  QTest::keyClick(list, Qt::Key_Down);
  QTest::keyClick(list, Qt::Key_Right);  // expands group 2
  int comment = RowOf(list, "Comment");
  ASSERT_GT(comment, 0);
  list->SelectRow(comment);
  ASSERT_TRUE(dialog.Button(TLEPanelSetting::kUp)->isEnabled());
  EXPECT_FALSE(dialog.Button(TLEPanelSetting::kDown)->isEnabled());  // the fixed input follows
  EXPECT_TRUE(dialog.Button(TLEPanelSetting::kNewGroup)->isVisible());
  QTest::mouseClick(dialog.Button(TLEPanelSetting::kUp), Qt::LeftButton);
  // It went into the collapsed first group, which is selected now.
  EXPECT_EQ(list->SelectedRow(), RowOf(list, "First"));
  EXPECT_EQ(RowOf(list, "Comment"), -1);
  list->setFocus();
  QTest::keyClick(list, Qt::Key_Right);
  // Comment was added at the end of First, so it follows Subject, that group's last item until
  // now.
  EXPECT_EQ(RowOf(list, "Comment"), RowOf(list, "Subject") + 1);

  // A refused delete explains itself and focuses the delete button.
  list->SelectRow(RowOf(list, "Third"));
  {
    fd::ui::BoxAnswerer boxes;
    // The dialog has disabled the button for this row, and a disabled button ignores clicks;
    // enabling it by hand is the way to reach the refusal.
    dialog.Button(TLEPanelSetting::kDelete)->setEnabled(true);
    QTest::mouseClick(dialog.Button(TLEPanelSetting::kDelete), Qt::LeftButton);
    ASSERT_EQ(boxes.requests().size(), 1u);
    EXPECT_EQ(boxes.requests()[0].text, TLELoadString(1022));
  }
  // Renaming refuses 33 characters and takes 32.
  {
    // A new answerer starts with no requests, so the box from the refused delete is not counted
    // here.
    fd::ui::BoxAnswerer boxes;
    int row = RowOf(list, "Comment");
    EXPECT_FALSE(list->EndLabelEdit(row, std::string(33, 'n')));
    ASSERT_EQ(boxes.requests().size(), 1u);
    EXPECT_EQ(boxes.requests()[0].text, "Enter between 1 and 32 characters.");
    // Exactly 32 characters or fewer are accepted without a further box, and the new label must
    // then survive OK.
    EXPECT_TRUE(list->EndLabelEdit(row, "Note"));
  }
  // The context menu greys what the row refuses.
  list->SelectRow(RowOf(list, "Third"));
  // The first Right expands Third and the second moves to its only child.
  QTest::keyClick(list, Qt::Key_Right);
  QTest::keyClick(list, Qt::Key_Right);
  ASSERT_EQ(list->SelectedRow(), RowOf(list, "Fixed"));
  // The caller owns the menu it gets, hence the unique_ptr.
  std::unique_ptr<QMenu> menu(list->MakeContextMenu());
  ASSERT_TRUE(menu);
  for (QAction* action : menu->actions())
    EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();

  EXPECT_EQ(fd::test::CutCaptions(&dialog), std::vector<std::string>{}) << "4068";
  QImage shot = dialog.grab().toImage();
  ASSERT_FALSE(shot.isNull());
  EXPECT_TRUE(shot.save(QString(FD_TEST_BINARY_DIR) + "/4068.png"));

  // Button 1 accepts the dialog. Second is missing from the reopened document because its only
  // item was moved out.
  QTest::mouseClick(dialog.Button(1), Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  ASSERT_NO_FATAL_FAILURE(Reopen());
  EXPECT_EQ(Panel(), (Layout{"First[color:Colour subject:Subject comment:Note]",
                               "Third[fixed:Fixed]"}));
}

TEST_F(PanelDocument, WithoutEditGroupsNothingCanBeDone) {
  while (SetupNode()->GetEditGroupCount() > 0) SetupNode()->RemoveEditGroup(SetupNode()->GetEditGroup(0));
  TLEPanelSetting dialog;
  dialog.show();
  EXPECT_EQ(dialog.List()->topLevelItemCount(), 1);
  EXPECT_FALSE(dialog.Button(1)->isEnabled());
  dialog.List()->SelectRow(0);
  // Even the root, which otherwise allows a new group, refuses here because a setup node without
  // edit groups is not editable in this dialog.
  EXPECT_FALSE(dialog.Button(TLEPanelSetting::kNewGroup)->isEnabled());
  dialog.reject();
  EXPECT_EQ(SetupNode()->GetEditGroupCount(), 0);
}

}  // namespace

// The attribute-definitions dialog's logic without a window: a fake service
// hands out a small style tree; the list is the list control's records.
#include "model_support.h"

#include "views/AttrCustomizeModel.h"
#include "views/ListCtrlRows.h"

#include <fd/testsupport.h>

#include <gtest/gtest.h>

#include <string>

using views_test::FakeService;
using ADS = CRVAttributeDisplayStyle;

namespace {

// The name doubles as the display name. Length 10 and left alignment are the baseline the tests
// later read back. Without a parent the caller has to take ownership of the returned node, as
// Styles does.
ADS* Add(ADS* parent, const char* name, ADS::EAttributeType type, unsigned priority, bool visible) {
  auto* node = new ADS(name);
  node->setAttrType(type);
  node->setDisplayName(name);
  node->setPriority(priority);
  node->setVisible(visible);
  node->setMaxDisplayLength(10);
  node->setAlignment(kAlignLeft);
  if (parent) parent->append(node);
  return node;
}

// Root: Name (2), Net (1: Port, Opts: Mode), Hidden (3, hidden).
std::unique_ptr<ADS> Styles() {
  std::unique_ptr<ADS> root(Add(nullptr, "Root", ADS::ADSStructure, 0, true));
  // Name is added before Net but has the higher priority number, so a list in insertion order
  // would fail the tests.
  Add(root.get(), "Name", ADS::ADSString, 2, true);
  ADS* net = Add(root.get(), "Net", ADS::ADSStructure, 1, true);
  Add(net, "Port", ADS::ADSNumberUnsigned, 1, true);
  ADS* opts = Add(net, "Opts", ADS::ADSStructure, 2, true);
  Add(opts, "Mode", ADS::ADSString, 1, true);
  Add(root.get(), "Hidden", ADS::ADSBoolean, 3, false);
  return root;
}

class AttrCustomize : public ::testing::Test {
 protected:
  void SetUp() override {
    // The columns must exist before the model adds rows, because InsertItem gives a row as many
    // cells as there are columns at that moment.
    for (int c = 0; c < AttrCustomizeModel::kColumnCount; ++c) rows.InsertColumn(c);
    service.style = Styles();
    // The origin tree holds Name alone, which lets the tests tell it from the service's current
    // style.
    service.origin = std::make_unique<ADS>("Root");
    Add(service.origin.get(), "Name", ADS::ADSString, 1, true);
  }
  // Paths start with the root's name, as in "Root/Net/Port"; a path that does not exist gives
  // null.
  ADS* Node(const char* path) { return model.Style().getNodeByPath(path); }
  // The attribute names of the rows, joined by blanks.
  std::string RowNames() const {
    std::string names;
    for (int r = 0; r < rows.GetItemCount(); ++r)
      names += (r ? " " : "") + rows.GetItemText(r, AttrCustomizeModel::kAttrName).toStdString();
    return names;
  }
  // Looks the row up afresh, since positions change with moves and mode switches. A missing name
  // gives -1, which the list's accessors tolerate.
  int Row(const char* name) const {
    for (int r = 0; r < rows.GetItemCount(); ++r)
      if (rows.GetItemText(r, AttrCustomizeModel::kAttrName) == name) return r;
    return -1;
  }
  void Check(const char* name, int state) {
    // SetCheck changes the record but does not notify, so the model is told by hand, as the notify
    // call in ClickCell would do for a real click.
    rows.SetCheck(Row(name), AttrCustomizeModel::kVisible, state);
    model.ValueChanged(Row(name), AttrCustomizeModel::kVisible);
  }

  FakeService service{"Svc"};
  // The order matters: rows is built from header, list from rows and model from list, and members
  // are constructed in the order they are declared.
  ListHeaderColumns header;
  ListCtrlRows rows{header};
  AttrListOf<ListCtrlRows> list{rows};
  AttrCustomizeModel model{list};
};

TEST_F(AttrCustomize, StartBuildsTreeAndRows) {
  ASSERT_TRUE(model.Start(&service, "Service A"));
  const auto* root = model.Root();
  // An assertion rather than an expectation, because the lines below index the children.
  ASSERT_EQ(root->children.size(), 3u);
  EXPECT_EQ(root->children[0]->text, "Net");  // by priority
  EXPECT_EQ(root->children[1]->text, "Name");
  EXPECT_EQ(model.Selected(), nullptr);
  // With no node selected the list shows the root's direct children, hidden ones included; Port
  // and Opts stay out.
  EXPECT_EQ(RowNames(), "Net Name Hidden");
  const int net = Row("Net");
  EXPECT_EQ(rows.GetCheck(net, 0), 1);
  EXPECT_EQ(rows.GetCheck(Row("Hidden"), 0), 0);
  EXPECT_EQ(rows.GetItemText(net, AttrCustomizeModel::kLength), "10");
  EXPECT_EQ(rows.GetItemText(net, AttrCustomizeModel::kAlignment), "Left");
  EXPECT_EQ(rows.GetItemText(net, AttrCustomizeModel::kType), "Struct");
  EXPECT_TRUE(rows.IsCellEditable(net, AttrCustomizeModel::kDisplayName));
  EXPECT_TRUE(rows.Cell(net, AttrCustomizeModel::kLength)->spin);
  EXPECT_TRUE(rows.Cell(net, AttrCustomizeModel::kAlignment)->combo);
  EXPECT_TRUE(model.OkEnabled());

  // Port has priority 1 and Opts 2, so Opts is the second child of Net.
  model.SelectItem(root->children[0]->children[1].get());  // Net / Opts
  EXPECT_EQ(model.PathText(), "Service A : Net : Opts");
  EXPECT_EQ(RowNames(), "Mode");
}

TEST_F(AttrCustomize, CopyFailureLeavesOkDisabledAndStoresNothing) {
  service.style.reset();
  EXPECT_FALSE(model.Start(&service, "Service A"));
  EXPECT_FALSE(model.TreeShown());
  EXPECT_EQ(rows.GetItemCount(), 0);
  EXPECT_FALSE(model.OkEnabled());
  // Checking all boxes in an empty list must not enable OK.
  model.CheckAll(true);
  EXPECT_FALSE(model.OkEnabled());
  // With no styles loaded Store reports success without calling the service.
  EXPECT_TRUE(model.Store());
  EXPECT_EQ(service.store_calls, 0);
}

TEST_F(AttrCustomize, VisibilityFollowsTheBoxes) {
  ASSERT_TRUE(model.Start(&service, "Service A"));
  // Node mode: hiding a structure hides every depth below it.
  Check("Net", 0);
  // The one cleared box reaches three levels: Net, its child Port and, through Opts, Mode. Its
  // sibling Name is untouched.
  EXPECT_FALSE(Node("Root/Net")->getVisible());
  EXPECT_FALSE(Node("Root/Net/Port")->getVisible());
  EXPECT_FALSE(Node("Root/Net/Opts/Mode")->getVisible());
  EXPECT_TRUE(Node("Root/Name")->getVisible());

  // Show-all mode: every node, the root first, each level by priority.
  model.SetShowAll(true);
  EXPECT_FALSE(model.MovesEnabled());
  // Depth first: Root, then Net with Port, Opts and Mode below it, and only then Name (2) and
  // Hidden (3).
  EXPECT_EQ(RowNames(), "Root Net Port Opts Mode Name Hidden");
  // Clearing every box disables OK.
  model.CheckAll(false);
  EXPECT_FALSE(model.OkEnabled());
  // Checking a box below hidden parents checks their rows and shows them.
  Check("Mode", 1);
  EXPECT_EQ(rows.GetCheck(Row("Opts"), 0), 1);
  EXPECT_EQ(rows.GetCheck(Row("Net"), 0), 1);
  // Port is a sibling on the way up, not a parent of Mode, so it stays cleared.
  EXPECT_EQ(rows.GetCheck(Row("Port"), 0), 0);
  EXPECT_TRUE(Node("Root/Net/Opts")->getVisible());
  EXPECT_TRUE(model.OkEnabled());
  // Clearing a row clears the rows of its subtree only.
  Check("Net", 0);
  EXPECT_EQ(rows.GetCheck(Row("Mode"), 0), 0);
  EXPECT_EQ(rows.GetCheck(Row("Root"), 0), 1);
  // After CheckAll(false) only Mode and its parents were checked again; clearing Net leaves Root
  // alone, and a checked root by itself is not enough for OK.
  EXPECT_FALSE(model.OkEnabled());

  // A click in the tree leaves show-all mode and brings the move buttons back.
  model.TreeClicked();
  EXPECT_FALSE(model.ShowAllChecked());
  EXPECT_TRUE(model.MovesEnabled());
}

TEST_F(AttrCustomize, EditsMovesAndOk) {
  ASSERT_TRUE(model.Start(&service, "Service A"));
  const int name = Row("Name");
  rows.SetItemText(name, AttrCustomizeModel::kDisplayName, "Device name");
  rows.SetItemText(name, AttrCustomizeModel::kLength, "25");
  rows.SetItemText(Row("Net"), AttrCustomizeModel::kAlignment, "Right");  // not a choice: unchanged
  rows.SetItemText(Row("Hidden"), AttrCustomizeModel::kAlignment, model.AlignmentChoices()[2]);
  // One notification, for Name, is enough for the edits in other rows too: Hidden's new alignment
  // is expected below although its row was never reported.
  model.ValueChanged(name, AttrCustomizeModel::kDisplayName);
  EXPECT_TRUE(Node("Root/Name")->getVisible());
  EXPECT_FALSE(Node("Root/Hidden")->getVisible());
  EXPECT_EQ(std::string(Node("Root/Name")->getDisplayName().c_str()), "Device name");
  EXPECT_EQ(Node("Root/Name")->getMaxDisplayLength(), 25u);
  EXPECT_EQ(Node("Root/Net")->getAlignment(), kAlignLeft);
  EXPECT_EQ(Node("Root/Hidden")->getAlignment(), kAlignRight);

  // Move Name above Net; OK stores the swapped priorities.
  rows.SelectOnly(Row("Name"));
  model.MoveUp();
  // RowNames reads the attribute name column, so the new display name "Device name" does not
  // appear here.
  EXPECT_EQ(RowNames(), "Name Net Hidden");
  EXPECT_TRUE(model.Store());
  EXPECT_EQ(service.store_calls, 1);
  // Name had priority 2 and Net 1; the move exchanges them.
  EXPECT_EQ(service.stored.find("Name")->getPriority(), 1u);
  EXPECT_EQ(service.stored.find("Net")->getPriority(), 2u);
  service.store_answer = NRVResult::kFailed;
  // A failure answer from the service must come back as false.
  EXPECT_FALSE(model.Store());
}

TEST_F(AttrCustomize, DefaultExportAndImport) {
  ASSERT_TRUE(model.Start(&service, "Service A"));
  fd::test::TempDir dir;
  const std::string file = dir.file("styles.mb2");
  // No ValueChanged follows, so Export itself has to take over the pending edit; the import below
  // checks that it reached the file.
  rows.SetItemText(Row("Name"), AttrCustomizeModel::kDisplayName, "Exported");
  EXPECT_EQ(model.Export(file), 61468u);
  EXPECT_EQ(model.Export(""), 0u);  // chooser cancelled

  // Default: the origin styles, an empty list until a node is selected.
  EXPECT_TRUE(model.Default("Service A"));
  EXPECT_EQ(rows.GetItemCount(), 0);
  // The origin tree has just Name, so Net is gone until the import.
  EXPECT_EQ(model.Root()->children.size(), 1u);
  EXPECT_EQ(Node("Root/Net"), nullptr);

  // An unreadable file keeps the styles; the exported one brings them back.
  fd::test::write_text(dir.file("bad.mb2"), "not a definition file");
  EXPECT_EQ(model.Import(dir.file("bad.mb2")), 61467u);
  // Still the single origin child: a failed import must not replace the tree in part.
  EXPECT_EQ(model.Root()->children.size(), 1u);
  EXPECT_EQ(model.Import(file), 61466u);
  ASSERT_NE(Node("Root/Net/Opts/Mode"), nullptr);
  EXPECT_EQ(std::string(Node("Root/Name")->getDisplayName().c_str()), "Exported");
  // The import fills the list again from the root's children, although Default had left it empty.
  EXPECT_EQ(RowNames(), "Net Name Hidden");
  // The root is labelled with the service's display text, not with its node name "Root".
  EXPECT_EQ(model.Root()->text, "Service A");

  // Without an origin, Default has nothing to switch to and must keep the imported tree.
  service.origin.reset();
  EXPECT_FALSE(model.Default("Service A"));
  EXPECT_NE(Node("Root/Net"), nullptr);  // unchanged
}

TEST(AttrCustomizeTexts, TypesAndAlignments) {
  struct Case {
    int code;
    const char* type;
  } types[] = {{0, "Unknown"}, {1, "String"}, {2, "Bool"},   {5, ""},         {13, "Signed Number"},
               {14, "unsinged Number"}, {15, "Binary"}, {16, "List"}, {17, "Struct"}, {18, "Date"},
               {19, "Time"},    {20, "Datetime"}, {21, "Others"}, {22, ""}};
  // The texts must match to the letter, including their spelling. The streamed code names the
  // failing entry, as the loop does not stop at a mismatch.
  for (const auto& c : types) EXPECT_EQ(AttrCustomizeModel::TypeText(c.code), c.type) << c.code;
  // The index is the alignment code: 2, 3 and 4 all read "Middle", and 5 falls back to "Left" like
  // 0. The loop bound 6 has to follow the array's length.
  const char* alignments[] = {"Left", "Right", "Middle", "Middle", "Middle", "Left"};
  for (int a = 0; a < 6; ++a) EXPECT_EQ(AttrCustomizeModel::AlignmentText(a), alignments[a]) << a;
}

}  // namespace

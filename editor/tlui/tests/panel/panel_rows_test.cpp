#include "TLEPanelNode.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

// A tree built from a picture: one string per group, one letter per item,
// upper case movable, lower case fixed ("AB", "Cd").  Root and groups expanded.
class Tree {
 public:
  explicit Tree(const std::vector<std::string>& groups) {
    root = Make(TLEPanelNode::kRoot, "root", 0);
    for (std::size_t g = 0; g < groups.size(); ++g) {
      TLEPanelNode* group = Make(TLEPanelNode::kGroup, "G" + std::to_string(g + 1), 1);
      bool all = true;
      for (char c : groups[g]) {
        TLEPanelNode* item = Make(TLEPanelNode::kItem, std::string(1, c), 2);
        item->movable = std::isupper(static_cast<unsigned char>(c)) != 0;
        all = all && item->movable;
        item->parent = group;
        group->children.push_back(item);
        TLEPanelNode* step = Make(TLEPanelNode::kStep, std::string(1, c) + "-step", 3);
        item->children.push_back(step);
      }
      group->movable = all;
      root->children.push_back(group);
    }
    rows.SetRoot(root);
    rows.Rebuild();
  }
  TLEPanelNode* Make(int type, const std::string& label, int indent) {
    nodes.emplace_back();
    TLEPanelNode& node = nodes.back();
    node.type = type;
    node.label = label;
    node.indent = indent;
    node.collapsed = type == TLEPanelNode::kItem || type == TLEPanelNode::kStep;
    return &node;
  }
  int Row(const std::string& label) const {
    for (int r = 0; r < rows.Count(); ++r)
      if (rows.Node(r)->label == label) return r;
    return -1;
  }
  // The groups again as a picture.
  std::vector<std::string> Picture() const {
    std::vector<std::string> out;
    for (const TLEPanelNode* group : root->children) {
      std::string text;
      for (const TLEPanelNode* item : group->children) text += item->label;
      out.push_back(text);
    }
    return out;
  }
  std::string Labels() const {
    std::string out;
    for (const TLEPanelNode* node : rows.rows()) out += node->label + " ";
    return out;
  }

  std::deque<TLEPanelNode> nodes;
  TLEPanelNode* root = nullptr;
  TLEPanelRows rows;
};

TEST(PanelRows, CanDoMatrix) {
  struct Case {
    std::vector<std::string> tree;
    std::string row;
    bool up, down, remove, rename, group;
  };
  const Case cases[] = {
      // Root: only a new group.
      {{"AB"}, "root", false, false, false, false, true},
      // Groups: a fixed group after blocks delete and down; a fixed group may be renamed.
      {{"AB", "cD"}, "G1", false, false, false, true, false},
      {{"AB", "cD"}, "G2", false, false, false, true, false},
      {{"AB", "CD", "E"}, "G2", true, true, true, true, false},
      {{"AB", "CD", "E"}, "G1", false, true, true, true, false},
      {{"AB", "CD", "E"}, "G3", true, false, true, true, false},
      // Items inside a group.
      {{"ABC"}, "B", true, true, true, true, false},
      {{"AbC"}, "A", false, false, false, true, false},  // next fixed; delete shifts b
      {{"AbC"}, "C", false, false, true, true, false},   // previous fixed, last of last group
      {{"AbC"}, "b", false, false, false, false, false},  // fixed: nothing, not even rename
      // First item moves up into the previous group exactly when its own group is movable.
      {{"aB", "CD"}, "C", true, true, true, true, false},
      {{"AB", "Cd"}, "C", false, false, false, true, false},
      // Last item moves down exactly when no later group holds a fixed item.
      {{"AB", "CD"}, "B", true, true, true, true, false},
      {{"AB", "Cd"}, "B", true, false, true, true, false},
      // The only item of a group may be deleted when every later group is movable.
      {{"A", "B"}, "A", false, true, true, true, false},
      {{"A", "b"}, "A", false, false, false, true, false},
      {{"AB", "C"}, "C", true, false, true, true, false},
      // Steps allow nothing.
      {{"AB"}, "A-step", false, false, false, false, false},
  };
  for (const Case& c : cases) {
    Tree tree(c.tree);
    if (c.row == "A-step") tree.rows.Toggle(tree.Row("A"));
    int row = tree.Row(c.row);
    SCOPED_TRACE(c.row + " in " + tree.Labels());
    ASSERT_GE(row, 0);
    EXPECT_EQ(tree.rows.CanDo(TLE_PANEL_UP, row), c.up);
    EXPECT_EQ(tree.rows.CanDo(TLE_PANEL_DOWN, row), c.down);
    EXPECT_EQ(tree.rows.CanDo(TLE_PANEL_DELETE, row), c.remove);
    EXPECT_EQ(tree.rows.CanDo(TLE_PANEL_RENAME, row), c.rename);
    EXPECT_EQ(tree.rows.CanDo(TLE_PANEL_NEW_GROUP, row), c.group);
    tree.rows.SetEditable(false);
    for (int op = 0; op <= 4; ++op) EXPECT_FALSE(tree.rows.CanDo(op, row));
  }
}

TEST(PanelRows, CanDelete) {
  Tree tree({"Ab", "CD"});
  EXPECT_TRUE(tree.rows.CanDelete(tree.Row("A")));
  EXPECT_FALSE(tree.rows.CanDelete(tree.Row("b")));
  EXPECT_FALSE(tree.rows.CanDelete(tree.Row("G1")));
  EXPECT_TRUE(tree.rows.CanDelete(tree.Row("G2")));
  EXPECT_FALSE(tree.rows.CanDelete(tree.Row("root")));
  EXPECT_FALSE(tree.rows.CanDelete(tree.Row("C-step")));
}

TEST(PanelRows, MovesAcrossGroups) {
  struct Case {
    std::string label;
    bool up;
    std::vector<std::string> after;
  };
  const Case cases[] = {
      {"C", true, {"ABC", "D"}},   // first of group 2 goes to the end of group 1
      {"B", false, {"A", "BCD"}},  // last of group 1 goes to the front of group 2
      {"D", true, {"AB", "DC"}},
      {"A", true, {"AB", "CD"}},   // first item of the first group stays
      {"D", false, {"AB", "CD"}},  // last item of the last group stays
      {"G2", true, {"CD", "AB"}},
      {"G1", false, {"CD", "AB"}},
      {"G1", true, {"AB", "CD"}},
  };
  for (const Case& c : cases) {
    Tree tree({"AB", "CD"});
    SCOPED_TRACE(c.label);
    int row = c.up ? tree.rows.MoveUp(tree.Row(c.label)) : tree.rows.MoveDown(tree.Row(c.label));
    EXPECT_EQ(tree.Picture(), c.after);
    ASSERT_GE(row, 0);
    EXPECT_EQ(tree.rows.Node(row)->label, c.label);  // the moved node's row
    // Rows rebuilt in tree order, every item's parent current.
    for (const TLEPanelNode* group : tree.root->children)
      for (const TLEPanelNode* item : group->children) EXPECT_EQ(item->parent, group);
  }
}

TEST(PanelRows, ExpandCollapseAppendAndDelete) {
  Tree tree({"AB", "C"});
  EXPECT_EQ(tree.Labels(), "root G1 A B G2 C ");
  tree.rows.Toggle(tree.Row("A"));  // the step row appears
  EXPECT_EQ(tree.Labels(), "root G1 A A-step B G2 C ");
  tree.rows.Toggle(tree.Row("G1"));  // collapsing hides descendants, keeps their state
  EXPECT_EQ(tree.Labels(), "root G1 G2 C ");
  tree.rows.Toggle(tree.Row("G1"));
  EXPECT_EQ(tree.Labels(), "root G1 A A-step B G2 C ");

  tree.rows.DeleteNode(tree.Row("G1"));
  EXPECT_EQ(tree.Labels(), "root G2 C ");
  EXPECT_EQ(tree.Picture(), (std::vector<std::string>{"C"}));

  TLEPanelNode* added = tree.Make(TLEPanelNode::kGroup, "New", 1);
  EXPECT_EQ(tree.rows.AppendGroup(added), 3);
  EXPECT_EQ(added->parent, tree.root);

  // With only the root row shown, appending expands the root first.
  Tree collapsed({"A"});
  collapsed.rows.CollapseNode(collapsed.root, true);
  EXPECT_EQ(collapsed.Labels(), "root ");
  collapsed.rows.AppendGroup(collapsed.Make(TLEPanelNode::kGroup, "New", 1));
  EXPECT_EQ(collapsed.Labels(), "root G1 A New ");
}

TEST(PanelRows, LabelChecks) {
  const struct {
    std::string label;
    unsigned message;
  } cases[] = {
      {"", 1004},
      {std::string(32, 'x'), 0},
      {std::string(33, 'x'), 1002},
      {"\xe3\x81\x82", 0},  // one double-byte character
  };
  for (const auto& c : cases) EXPECT_EQ(TLECheckPanelLabel(c.label), c.message) << c.label;
  std::string sixteen, seventeen;
  for (int i = 0; i < 16; ++i) sixteen += "\xe3\x81\x82";
  seventeen = sixteen + "\xe3\x81\x82";
  EXPECT_EQ(TLECheckPanelLabel(sixteen), 0u);     // 32 bytes
  EXPECT_EQ(TLECheckPanelLabel(seventeen), 1002u);  // 34 bytes
}

}  // namespace

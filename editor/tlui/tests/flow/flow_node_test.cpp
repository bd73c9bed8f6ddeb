// The node model of the flow: cells of appended and removed branches, the
// swaps, moves that change nothing, connector segments and tab order.
#include "TLEFlowNode.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

// A small tree of nodes owned by the test.
struct Tree {
  std::vector<std::unique_ptr<TLEFlowNode>> owned;
  TLEFlowNode* root = Make(0);
  TLEFlowNode* Make(int kind) {
    owned.push_back(TLECreateFlowNode(kind));
    return owned.back().get();
  }
  TLEFlowNode* Add(TLEFlowNode* parent, int kind) {
    TLEFlowNode* node = Make(kind);
    parent->AddChild(node);
    return node;
  }
};

std::pair<int, int> Cell(const TLEFlowNode* n) { return {n->GetColumn(), n->GetRow()}; }
using CellPair = std::pair<int, int>;

TEST(FlowNode, AppendedBranchesTakeTheNextRowsAndBoxesTheirPlace) {
  Tree t;
  TLEFlowNode* scan = t.Add(t.root, 1);
  TLEFlowNode* a = t.Add(scan, 9);
  TLEFlowNode* b = t.Add(scan, 7);
  TLEFlowNode* c = t.Add(scan, 2);
  EXPECT_EQ(Cell(scan), CellPair(1, 0));
  EXPECT_EQ(Cell(a), CellPair(2, 0));
  EXPECT_EQ(Cell(b), CellPair(2, 1));
  EXPECT_EQ(Cell(c), CellPair(2, 2));
  EXPECT_EQ(c->GetKind(), 4);  // a box after a scan stores
  EXPECT_EQ(b->GetParent(), scan);
  EXPECT_TRUE(b->HasBranchAbove());
  EXPECT_FALSE(scan->HasBranchAbove());
  EXPECT_TRUE(t.root->HasBranchBelow());
  EXPECT_EQ(b->GetInputKind(), 1);

  Tree s;  // after the start node: the first box retrieves, a second stores
  EXPECT_EQ(s.Add(s.root, 2)->GetKind(), 3);
  EXPECT_EQ(s.Add(s.root, 2)->GetKind(), 4);
}

TEST(FlowNode, RemovingNodesClosesTheirGaps) {
  Tree t;
  TLEFlowNode* scan = t.Add(t.root, 1);
  TLEFlowNode* a = t.Add(scan, 9);
  TLEFlowNode* b = t.Add(scan, 7);
  TLEFlowNode* c = t.Add(scan, 5);
  TLEFlowNode* c2 = t.Add(c, 8);
  b->Remove();  // the middle branch
  EXPECT_EQ(scan->GetChildren(), (std::vector<TLEFlowNode*>{a, c}));
  EXPECT_EQ(Cell(c), CellPair(2, 1));
  EXPECT_EQ(Cell(c2), CellPair(3, 1));
  EXPECT_EQ(b->GetParent(), nullptr);

  TLEFlowNode* a2 = t.Add(a, 7);
  TLEFlowNode* a3 = t.Add(a2, 8);
  a->Remove();  // its chain moves one column left, on its row
  EXPECT_EQ(scan->GetChildren(), (std::vector<TLEFlowNode*>{a2, c}));
  EXPECT_EQ(Cell(a2), CellPair(2, 0));
  EXPECT_EQ(Cell(a3), CellPair(3, 0));
  EXPECT_EQ(a2->GetParent(), scan);
}

TEST(FlowNode, MovesSwapNeighboursOrDoNothing) {
  Tree t;
  TLEFlowNode* scan = t.Add(t.root, 1);
  TLEFlowNode* a = t.Add(scan, 9);
  TLEFlowNode* b = t.Add(a, 7);
  TLEFlowNode* c = t.Add(b, 8);

  b->MoveUp();
  EXPECT_EQ(scan->GetChildren(), (std::vector<TLEFlowNode*>{b}));
  EXPECT_EQ(b->GetChildren(), (std::vector<TLEFlowNode*>{a}));
  EXPECT_EQ(a->GetChildren(), (std::vector<TLEFlowNode*>{c}));
  EXPECT_EQ(Cell(b), CellPair(2, 0));
  EXPECT_EQ(Cell(a), CellPair(3, 0));
  EXPECT_EQ(Cell(c), CellPair(4, 0));

  b->MoveDown();  // and back
  EXPECT_EQ(scan->GetChildren(), (std::vector<TLEFlowNode*>{a}));
  EXPECT_EQ(a->GetChildren(), (std::vector<TLEFlowNode*>{b}));
  EXPECT_EQ(b->GetChildren(), (std::vector<TLEFlowNode*>{c}));
  EXPECT_EQ(Cell(b), CellPair(3, 0));

  // Move down when the only follower branches, move up out of a branch.
  TLEFlowNode* d = t.Add(c, 9);
  TLEFlowNode* e = t.Add(c, 7);
  b->MoveDown();
  EXPECT_EQ(b->GetChildren(), (std::vector<TLEFlowNode*>{c}));
  e->MoveUp();
  EXPECT_EQ(c->GetChildren(), (std::vector<TLEFlowNode*>{d, e}));
  EXPECT_EQ(Cell(e), CellPair(5, 1));

  // Dropping a node onto the node it follows, which has just it: same shape.
  TLEFlowNode* f = t.Add(d, 8);
  EXPECT_TRUE(d->MoveHere(f));
  EXPECT_EQ(d->GetChildren(), (std::vector<TLEFlowNode*>{f}));
  EXPECT_EQ(Cell(f), CellPair(6, 0));
  // A branching node is not dragged; a branch is not dropped on its own fork.
  EXPECT_FALSE(a->MoveHere(c));
  EXPECT_FALSE(c->MoveHere(e));
}

TEST(FlowNode, MoveHereTakesTheDraggedNodeOutOfItsChain) {
  Tree t;
  TLEFlowNode* scan = t.Add(t.root, 1);
  TLEFlowNode* a = t.Add(scan, 9);
  TLEFlowNode* b = t.Add(a, 7);
  TLEFlowNode* c = t.Add(b, 8);
  TLEFlowNode* x = t.Add(scan, 9);  // a second branch on row 1
  x->MoveHere(b);                    // b leaves a..c and follows x
  EXPECT_EQ(a->GetChildren(), (std::vector<TLEFlowNode*>{c}));
  EXPECT_EQ(Cell(c), CellPair(3, 0));
  EXPECT_EQ(x->GetChildren(), (std::vector<TLEFlowNode*>{b}));
  EXPECT_EQ(Cell(b), CellPair(3, 1));
  scan->MoveHere(c);  // onto a branching node: a new branch
  EXPECT_EQ(scan->GetChildren(), (std::vector<TLEFlowNode*>{a, x, c}));
  EXPECT_EQ(Cell(c), CellPair(2, 2));
  EXPECT_TRUE(a->GetChildren().empty());
}

TEST(FlowNode, ConnectorsReachEveryBranch) {
  Tree t;
  TLEFlowNode* scan = t.Add(t.root, 1);
  EXPECT_TRUE(scan->GetConnectors(0, 0).empty());
  t.Add(scan, 9);
  EXPECT_EQ(scan->GetConnectors(0, 0), (std::vector<TLEFlowLine>{{176, 56, 198, 56}}));
  t.Add(scan, 7);
  t.Add(scan, 8);
  EXPECT_EQ(scan->GetConnectors(10, 20), (std::vector<TLEFlowLine>{{166, 36, 188, 36},
                                                                   {177, 124, 188, 124},
                                                                   {177, 212, 188, 212},
                                                                   {177, 36, 177, 212}}));
  int x = 0, y = 0;
  scan->GetChildren()[2]->GetPosition(x, y);
  EXPECT_EQ(x, 198);
  EXPECT_EQ(y, 199);
}

TEST(FlowNode, TabOrderByRowThenColumn) {
  Tree t;
  TLEFlowNode* a = t.Make(9);
  TLEFlowNode* b = t.Make(9);
  const struct {
    int ac, ar, bc, br, expected;
  } cases[] = {{1, 0, 2, 0, -1}, {2, 0, 1, 0, 1}, {5, 0, 1, 1, -1}, {1, 1, 5, 0, 1}, {3, 2, 3, 2, 0}};
  for (const auto& c : cases) {
    a->SetCell(c.ac, c.ar);
    b->SetCell(c.bc, c.br);
    EXPECT_EQ(TLEFlowNode::CompareTabOrder(a, b), c.expected) << c.ac << "," << c.ar;
  }
}

}  // namespace

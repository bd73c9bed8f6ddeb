/*
 * Checks how a layout table moves controls when their parent changes size. Each table entry gives
 * one border per edge, made of a kind, a reference id and a side, and new positions are worked out
 * from the rectangles passed to Init. The table cases use bare rectangles through Layout, while
 * the last test runs the same rules on real widgets through Move.
 */
#include "rvcommonui/CRVResizer.h"
#include "ui_app.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <vector>

namespace {

using R = CRVResizer::RECT;
using B = CRVResizer::CBorder;
using I = CRVResizer::CBorderInfo;

// Kind 1 keeps the distance to a side of the reference, and reference 0 is the client area. A
// right edge at 90 of 100 therefore goes to 190 when the client grows to 200.
constexpr B kL{1, 0, CRVResizer::kLeft};
constexpr B kT{1, 0, CRVResizer::kTop};
constexpr B kR{1, 0, CRVResizer::kRight};
constexpr B kB{1, 0, CRVResizer::kBottom};

struct Case {
  const char* what;
  std::vector<I> table;
  std::vector<R> initial;
  R client;
  // Left empty, no list is passed to Layout and the controls count as visible.
  std::vector<bool> visible;
  std::vector<R> expected;
};

TEST(Resizer, LayoutTable) {
  const R start{0, 0, 100, 60};
  // Kind 2 scales: left 25 of 100 becomes 50 of 200. Kinds 3 and 4 add the old size: left 20 + 30
  // = 50 gives right 50 + 27 = 77. In the overlap case the second control moves to 30..70, runs
  // into 0..50 and becomes empty.
  const std::vector<Case> cases = {
      {"all edges kind 1 on the client stretch with it",
       {{10, kL, kT, kR, kB}}, {{10, 10, 90, 50}}, {0, 0, 200, 160}, {}, {{10, 10, 190, 150}}},
      {"anchored to the bottom-right corner keeps its size",
       {{10, kR, kB, kR, kB}}, {{70, 40, 90, 55}}, {0, 0, 200, 160}, {}, {{170, 140, 190, 155}}},
      {"kind 2 keeps the proportional position",
       {{10, {2, 0, CRVResizer::kLeft}, kT, {2, 0, CRVResizer::kLeft}, kB}},
       {{25, 10, 50, 20}}, {0, 0, 200, 60}, {}, {{50, 10, 100, 20}}},
      {"kind 2 on a reference of width 0 divides by 1",
       {{1, kR, kT, kR, kB}, {2, {2, 1, CRVResizer::kLeft}, kT, {3, 0, 0}, kB}},
       {{50, 0, 50, 10}, {60, 20, 70, 30}}, {0, 0, 200, 60}, {},
       {{150, 0, 150, 10}, {150, 20, 160, 30}}},
      {"kinds 3 and 4 keep width and height exactly",
       {{10, kR, kB, {3, 0, 0}, {4, 0, 0}}}, {{20, 30, 47, 41}}, {0, 0, 130, 70}, {}, {{50, 40, 77, 51}}},
      {"a later control overlapping an earlier visible one collapses",
       {{1, kL, kT, kL, kT}, {2, kR, kT, kR, kT}}, {{0, 0, 50, 50}, {60, 0, 100, 50}}, {0, 0, 70, 60},
       {}, {{0, 0, 50, 50}, {0, 0, 0, 0}}},
      {"a hidden earlier control collapses nothing",
       {{1, kL, kT, kL, kT}, {2, kR, kT, kR, kT}}, {{0, 0, 50, 50}, {60, 0, 100, 50}}, {0, 0, 70, 60},
       {false, true}, {{0, 0, 50, 50}, {30, 0, 70, 50}}},
      {"an unknown kind places the edge at 0",
       {{10, {9, 0, 1}, kT, kR, kB}}, {{10, 10, 90, 50}}, {0, 0, 100, 60}, {}, {{0, 10, 90, 50}}},
  };
  for (const Case& c : cases) {
    CRVResizer resizer;
    ASSERT_TRUE(resizer.Init(start, c.table.data(), static_cast<int>(c.table.size()), c.initial.data()));
    auto moved = resizer.Layout(c.client, c.visible.empty() ? nullptr : &c.visible);
    ASSERT_EQ(moved.size(), c.expected.size()) << c.what;
    for (size_t i = 0; i < moved.size(); ++i) {
      EXPECT_EQ(moved[i].id, c.table[i].id) << c.what;
      EXPECT_EQ(moved[i].rect, c.expected[i])
          << c.what << ": entry " << i << " is " << moved[i].rect.left << "," << moved[i].rect.top << ","
          << moved[i].rect.right << "," << moved[i].rect.bottom;
    }
  }
}

TEST(Resizer, SidesAndSizes) {
  const R r{10, 20, 50, 80};
  // Indexed by side: 1 to 4 are the edges, 5 and 6 the centres, (10 + 50) / 2 = 30 and (20 + 80) /
  // 2 = 50. Sides 0 and 7 are outside the set and give 0.
  const int coords[] = {0, 10, 20, 50, 80, 30, 50, 0};
  const int sizes[] = {0, 40, 60, 40, 60, 40, 60, 0};
  for (int side = 0; side <= 7; ++side) {
    EXPECT_EQ(CRVResizer::GetRectCoord(side, r), coords[side]) << side;
    EXPECT_EQ(CRVResizer::GetRectSize(side, r), sizes[side]) << side;
  }
}

TEST(Resizer, MovesTheControlsOfADialogAndSparesClipSiblings) {
  // Qt needs an application object before the first widget is made.
  EnsureApp();
  QWidget dialog;
  dialog.resize(100, 60);
  auto make = [&](int id, QRect r) {
    auto* w = new QWidget(&dialog);
    // The object name is how the resizer matches a widget to its table id.
    w->setObjectName(QString::number(id));
    w->setGeometry(r);
    return w;
  };
  QWidget* left = make(1, {0, 0, 50, 50});
  QWidget* right = make(2, {60, 0, 40, 50});
  static const I table[] = {{1, kL, kT, kL, kT}, {2, kR, kT, kR, kT}, {3, kL, kT, kR, kB}};
  CRVResizer resizer;
  ASSERT_TRUE(resizer.Init(&dialog, nullptr, table, 3));  // control 3 does not exist
  // The right control would move to 60 - 30 = 30, over the left one that reaches to 50, so it
  // collapses.
  dialog.resize(70, 60);
  resizer.Move();
  EXPECT_EQ(left->geometry(), QRect(0, 0, 50, 50));
  EXPECT_EQ(right->geometry(), QRect(0, 0, 0, 0));

  // With this flag set the overlap is allowed. The control comes back at 60 - 29 = 31 with its
  // full width of 40, which shows that Move works from the starting rectangles and not from the
  // collapsed one.
  CRVResizer::SetClipSiblings(right, true);
  dialog.resize(71, 60);
  resizer.Move();
  EXPECT_EQ(right->geometry(), QRect(31, 0, 40, 50));
}

}  // namespace

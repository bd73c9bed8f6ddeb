// Row operations, the merge of several models' tables and the selection
// snapshots, driven with small fixture tables.
#include "selection.h"
#include "table_ops.h"

#include <gtest/gtest.h>

#include <array>
#include <new>
#include <vector>

namespace {

// The operations for rows of this kind, the same set that the table slots carry and the merge is
// given.
const TLAElementOps& Atts() { return *tla::OpsFor(tla::kAttsInfo); }

std::vector<std::int32_t> Values(const TLEAttsInfo& row) {
  std::vector<std::int32_t> values;
  for (const std::int32_t* v = row.values; v != nullptr && *v != TLE_VALUES_END; ++v) {
    values.push_back(*v);
  }
  return values;
}

// The slot type has no const pointer, so the cast is needed; the fixtures are constant, and
// whatever gets the slot may only read them.
TLATableSlot Slot(const TLEAttsInfo* rows, int count) {
  return {const_cast<TLEAttsInfo*>(rows), count, &Atts()};
}

struct Merged {
  std::int32_t count = 0;  // filled by the merge: declared before rows
  TLEAttsInfo* rows = nullptr;
  explicit Merged(const std::vector<TLATableSlot>& tables)
      : rows(static_cast<TLEAttsInfo*>(tla::MergeTables(Atts(), tables, &count))) {}
  // The rows go back through the operations that belong to them, because each row may own a value
  // list that has to go too. It also runs for an empty merge, with null rows and a count of 0.
  ~Merged() { Atts().Release(rows, count); }
};

// The 2 appears twice and kCb has another order and a value of its own, so order, repeats and
// foreign values are all put to the test.
const std::int32_t kAbc[] = {1, 2, 3, 2, TLE_VALUES_END};
const std::int32_t kCb[] = {3, 2, 9, TLE_VALUES_END};

// Ranges agree when they overlap by more than an end point: 1-5 and 4-9 do, 1-5 and 5-9 do not.
// Two identical ranges agree even if empty, as 0-0 shows. The two rows carry different flags
// throughout, so flags play no part.
TEST(AttsInfoOps, EqualWhenSameSettingAndRangesAgree) {
  struct Case { int min_a, max_a, min_b, max_b; int equal; };
  const Case cases[] = {
      {1, 500, 1, 500, 1}, {1, 500, 1, 99, 1}, {1, 5, 5, 9, 0},  // touching ranges differ
      {1, 5, 4, 9, 1},     {0, 0, 0, 0, 1},    {10, 20, 1, 9, 0},
  };
  for (const Case& c : cases) {
    const TLEAttsInfo a{71800, 8, 24, c.min_a, c.max_a, 1, nullptr, 1};
    const TLEAttsInfo b{71800, 8, 24, c.min_b, c.max_b, 1, nullptr, 0};
    EXPECT_EQ(Atts().Equal(&a, &b), c.equal) << c.min_a << "-" << c.max_a << " / " << c.min_b
                                             << "-" << c.max_b;
  }
  const TLEAttsInfo a{71800, 8, 24, 1, 500, 1, kAbc, 1};
  // Each of these rows differs from the first in just one field, so every field is shown to matter
  // by itself.
  for (TLEAttsInfo b : {TLEAttsInfo{71801, 8, 24, 1, 500, 1, kAbc, 1},
                        TLEAttsInfo{71800, 2, 24, 1, 500, 1, kAbc, 1},
                        TLEAttsInfo{71800, 8, 8, 1, 500, 1, kAbc, 1},
                        TLEAttsInfo{71800, 8, 24, 1, 500, 2, kAbc, 1}}) {
    EXPECT_EQ(Atts().Equal(&a, &b), 0);
  }
}

TEST(AttsInfoOps, PairAndIdentifierRowsCompareAllBytes) {
  const TLAElementOps& level = *tla::OpsFor(tla::kLevel);
  const TLELevelValue x{25, 71309}, y{25, 71309}, z{25, 71310};
  EXPECT_EQ(level.Equal(&x, &y), 1);
  EXPECT_EQ(level.Equal(&x, &z), 0);
  // Each kind has its own operations object, so one kind's set cannot stand in for another's.
  EXPECT_NE(tla::OpsFor(tla::kSwitch), tla::OpsFor(tla::kLevel));
  EXPECT_NE(tla::OpsFor(tla::kUnit), tla::OpsFor(tla::kLevel));
  const TLAElementOps& ids = *tla::OpsFor(tla::kIdentifier);
  TLEAttributeId table[] = {71504, 71505, 71506};
  // ElementAt has to step by the row size of its kind: index 2 is the third identifier.
  EXPECT_EQ(*static_cast<TLEAttributeId*>(ids.ElementAt(table, 2)), 71506);
}

TEST(MergeTables, KeepsFirstModelsOrderAndCommonValues) {
  const TLEAttsInfo a[] = {{77002, 2, 2, 1, 32, 0, nullptr, 0}, {70100, 1, 1, 0, 0, 2, kAbc, 1}};
  const TLEAttsInfo b[] = {{70100, 1, 1, 0, 0, 2, kCb, 3}, {77002, 2, 2, 1, 32, 0, nullptr, 0}};
  Merged merged({Slot(a, 2), Slot(b, 2)});
  ASSERT_EQ(merged.count, 2);
  EXPECT_EQ(merged.rows[0].attribute, 77002);
  EXPECT_EQ(merged.rows[1].attribute, 70100);
  // The list of the first model is walked in order and each value is kept if the other list has
  // it: 1 goes, then 2, 3 and the second 2 stay. The 9 that only the other model has is never
  // added.
  EXPECT_EQ(Values(merged.rows[1]), (std::vector<std::int32_t>{2, 3, 2}));
  EXPECT_EQ(merged.rows[1].flags, 1);  // the first model's fields stay
  EXPECT_NE(merged.rows[1].values, kAbc);  // the merged table owns its lists
}

TEST(MergeTables, DropsRowsThatAnotherModelLacksOrDisagreesOn) {
  const TLEAttsInfo a[] = {{71800, 8, 24, 1, 500, 1, nullptr, 1},
                           {77020, 8, 8, 1, 5, 1, nullptr, 2},
                           {70010, 1, 1, 0, 0, 70014, kAbc, 1},
                           {73000, 1, 1, 0, 0, 73001, kAbc, 1}};
  const TLEAttsInfo b[] = {{71800, 8, 24, 1, 99, 1, nullptr, 1},
                           {77020, 8, 8, 5, 9, 1, nullptr, 2},    // only touches 1..5
                           {70010, 1, 1, 0, 0, 70013, kAbc, 1},   // other default
                           {73000, 1, 1, 0, 0, 73001, nullptr, 1}};
  Merged merged({Slot(a, 4), Slot(b, 4)});
  ASSERT_EQ(merged.count, 2);
  EXPECT_EQ(merged.rows[0].attribute, 71800);
  EXPECT_EQ(merged.rows[0].minimum, 1);
  // The merged range is the part both allow: 1-500 and 1-99 leave 1-99.
  EXPECT_EQ(merged.rows[0].maximum, 99);
  EXPECT_EQ(merged.rows[1].attribute, 73000);
  EXPECT_EQ(merged.rows[1].values, nullptr);  // one side had no list
}

TEST(MergeTables, SingleModelIsCopiedAndNoModelGivesNothing) {
  const TLEAttsInfo a[] = {{70100, 1, 1, 0, 0, 2, kAbc, 1}};
  Merged one({Slot(a, 1)});
  ASSERT_EQ(one.count, 1);
  // Even for a single model the list is copied, with its repeated value, since the result is
  // released separately from the source.
  EXPECT_EQ(Values(one.rows[0]), (std::vector<std::int32_t>{1, 2, 3, 2}));
  Merged none({});
  EXPECT_EQ(none.count, 0);
  EXPECT_EQ(none.rows, nullptr);
  Merged with_empty({Slot(a, 1), Slot(nullptr, 0)});
  // A model with an empty table counts as lacking every row, so nothing is left in common.
  EXPECT_EQ(with_empty.count, 0);
}

TEST(MergeTables, AllocationFailureLeavesNothingBehind) {
  const TLEAttsInfo a[] = {{70100, 1, 1, 0, 0, 2, kAbc, 1}, {70101, 1, 1, 0, 0, 2, kAbc, 1}};
  const TLEAttsInfo b[] = {{70100, 1, 1, 0, 0, 2, kCb, 1}, {70101, 1, 1, 0, 0, 2, kCb, 1}};
  // Each allocation of the merge fails in turn: the failure reaches the
  // caller as std::bad_alloc with no rows counted; once the failing one lies
  // beyond what the merge needs, it gives its normal result.  What a failed
  // merge had allocated is checked by the leak checker of `make check-asan`.
  int failures = 0;
  bool succeeded = false;
  // The limit must lie above the number of allocations a full merge makes; otherwise no round
  // succeeds and the last check fails.
  for (int n = 1; n <= 24; ++n) {
    SCOPED_TRACE(n);
    tla::FailAllocationAfter(n);
    // Starts at -1 so that the 0 expected after a failure must have been written by the merge.
    std::int32_t count = -1;
    void* rows = nullptr;
    bool failed = false;
    try {
      rows = tla::MergeTables(Atts(), {Slot(a, 2), Slot(b, 2)}, &count);
    } catch (const std::bad_alloc&) {
      failed = true;
    }
    // Switched off before the checks, so that the set failure cannot hit anything that follows.
    tla::FailAllocationAfter(0);
    if (failed) {
      EXPECT_FALSE(succeeded) << "failed although fewer allocations were enough before";
      EXPECT_EQ(count, 0);
      ++failures;
      continue;
    }
    succeeded = true;
    ASSERT_EQ(count, 2);
    const auto* merged = static_cast<const TLEAttsInfo*>(rows);
    EXPECT_EQ(merged[0].attribute, 70100);
    EXPECT_EQ(merged[1].attribute, 70101);
    EXPECT_EQ(Values(merged[1]), (std::vector<std::int32_t>{2, 3, 2}));
    Atts().Release(rows, count);
  }
  EXPECT_GE(failures, 5) << "at least the working rows, their lists and the result are allocated";
  EXPECT_TRUE(succeeded);
}

// A selection over fixture models: each model has its own 21 table slots, of
// which only SCAN_ATTS_INFO (10) and BOXOUT_ATTS_INFO (12) hold rows.
class SelectionTest : public ::testing::Test {
 protected:
  // These indexes are the places of the two tables in the common table order, the same order as
  // the name list of the export test.
  static constexpr int kScan = 10;
  static constexpr int kBoxOut = 12;
  const TLEAttsInfo scan_a[2] = {{77002, 2, 2, 1, 32, 0, nullptr, 0}, {70100, 1, 1, 0, 0, 2, kAbc, 1}};
  const TLEAttsInfo scan_b[1] = {{70100, 1, 1, 0, 0, 2, kCb, 1}};
  const TLEAttsInfo box_a[1] = {{71800, 8, 24, 1, 500, 1, nullptr, 1}};

  // These take the place of the adapter's exported pointers and counts: the bindings point here
  // and the selection writes here. They are declared before the selection, so they still exist
  // when it is destroyed.
  std::array<void*, TLDEV_TABLE_COUNT> rows{};
  std::array<std::int32_t, TLDEV_TABLE_COUNT> counts{};
  std::array<TLATableSlot, TLDEV_TABLE_COUNT> tables_a{}, tables_b{};
  // The models point to these flags. The selection reads them in Update and writes them back when
  // it restores a state.
  int selected[3] = {0, 0, 0};
  std::vector<tla::ModelView> models;
  std::unique_ptr<tla::Selection> selection;

  void SetUp() override {
    std::array<tla::TableBinding, TLDEV_TABLE_COUNT> bindings{};
    for (int i = 0; i < TLDEV_TABLE_COUNT; ++i) {
      // Slots 10 to 19 hold attribute rows. The rest only need some valid set of operations, as
      // they stay empty in these tests.
      const auto kind = i >= 10 && i <= 19 ? tla::kAttsInfo : tla::kLevel;
      bindings[i] = {"table", &rows[i], &counts[i], tla::OpsFor(kind)};
      tables_a[i] = tables_b[i] = {nullptr, 0, bindings[i].ops};
    }
    tables_a[kScan] = Slot(scan_a, 2);
    tables_a[kBoxOut] = Slot(box_a, 1);
    tables_b[kScan] = Slot(scan_b, 1);
    selection = std::make_unique<tla::Selection>(bindings);
    // The third model has no plug-in: it is never read, even when flagged.
    models = {{&selected[0], tables_a.data()}, {&selected[1], tables_b.data()},
              {&selected[2], nullptr}};
  }
  const TLEAttsInfo* Scan() const { return static_cast<const TLEAttsInfo*>(rows[kScan]); }
};

TEST_F(SelectionTest, UpdateMergesTheSelectedModels) {
  EXPECT_EQ(rows[kScan], nullptr);
  selected[0] = 1;
  ASSERT_EQ(selection->Update(models), TLA_OK);
  EXPECT_EQ(counts[kScan], 2);
  EXPECT_EQ(counts[kBoxOut], 1);
  selected[1] = 1;
  selected[2] = 1;
  ASSERT_EQ(selection->Update(models), TLA_OK);
  // Only 70100 is in both models, so 77002 is gone, and the box table is empty because the second
  // model has none. The third flag changes nothing.
  ASSERT_EQ(counts[kScan], 1);
  EXPECT_EQ(Values(Scan()[0]), (std::vector<std::int32_t>{2, 3, 2}));
  EXPECT_EQ(counts[kBoxOut], 0);
  selected[0] = selected[1] = selected[2] = 0;
  ASSERT_EQ(selection->Update(models), TLA_OK);
  // With no model selected, every count goes back to 0, not only those of the tables that had
  // rows.
  for (int i = 0; i < TLDEV_TABLE_COUNT; ++i) EXPECT_EQ(counts[i], 0) << i;
}

TEST_F(SelectionTest, UnchangedSelectionKeepsTheTables) {
  selected[0] = 1;
  ASSERT_EQ(selection->Update(models), TLA_OK);
  void* before = rows[kScan];
  ASSERT_EQ(selection->Update(models), TLA_OK);
  // The same address shows that the tables were kept and not rebuilt with equal contents.
  EXPECT_EQ(rows[kScan], before);
}

TEST_F(SelectionTest, SavedStatusBringsBackSelectionAndTables) {
  selected[0] = 1;
  ASSERT_EQ(selection->Update(models), TLA_OK);
  void* saved_rows = rows[kScan];
  TLAStatus saved{};
  selection->GetStatus(&saved, models);
  ASSERT_NE(saved.refCount, nullptr);
  // One reference belongs to the selection's current state and one to the saved handle, so the
  // tables outlive the next Update.
  EXPECT_EQ(*saved.refCount, 2);

  selected[1] = 1;
  ASSERT_EQ(selection->Update(models), TLA_OK);
  EXPECT_EQ(counts[kScan], 1);
  selection->SetStatus(&saved, models);
  EXPECT_EQ(rows[kScan], saved_rows);
  EXPECT_EQ(counts[kScan], 2);
  // The flags are part of the saved state, so the second model, chosen after the save, is cleared
  // again.
  EXPECT_EQ(selected[1], 0);
  tla::Selection::FreeStatus(&saved);
  EXPECT_EQ(saved.refCount, nullptr);
  EXPECT_EQ(saved.snapshot, nullptr);
  EXPECT_EQ(Scan()[1].attribute, 70100);  // still alive: the current handle holds it
  tla::Selection::FreeStatus(&saved);     // a cleared handle is ignored
}

TEST_F(SelectionTest, StatusBeforeAnyUpdateIsUsable) {
  // The flag is set, but no Update has run, so the saved state holds a selection without tables.
  selected[0] = 1;
  TLAStatus saved{};
  selection->GetStatus(&saved, models);
  ASSERT_NE(saved.refCount, nullptr);
  selected[0] = 0;
  selected[1] = 1;
  ASSERT_EQ(selection->Update(models), TLA_OK);
  selection->SetStatus(&saved, models);
  EXPECT_EQ(selected[0], 1);
  EXPECT_EQ(selected[1], 0);
  EXPECT_EQ(counts[kScan], 0);
  // The restored record holds no tables: the next update builds them.
  ASSERT_EQ(selection->Update(models), TLA_OK);
  EXPECT_EQ(counts[kScan], 2);
  tla::Selection::FreeStatus(&saved);
}

TEST_F(SelectionTest, FailedUpdateRestoresThePreviousState) {
  selected[0] = 1;
  ASSERT_EQ(selection->Update(models), TLA_OK);
  void* before = rows[kScan];
  selected[1] = 1;
  // The third allocation of the update fails, when part of the work has already been done and has
  // to be undone.
  tla::FailAllocationAfter(3);
  EXPECT_EQ(selection->Update(models), TLA_NO_MEMORY);
  tla::FailAllocationAfter(0);
  // The flag set by the caller is taken back as well, so flags and tables describe the same
  // selection after a failure. A caller that wants to try again must set it anew.
  EXPECT_EQ(selected[1], 0);
  EXPECT_EQ(rows[kScan], before);
  EXPECT_EQ(counts[kScan], 2);
}

}  // namespace

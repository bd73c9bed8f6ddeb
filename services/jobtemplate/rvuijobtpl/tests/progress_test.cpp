// The device-operation progress loop and its dialog: percentages, the
// "last" flags of owner runs, cancelling between items, the checks before an
// owner run, and a dialog that only ends when its worker is done.
#include "CRVDSJTProgressDlg.h"
#include "JTProgressRun.h"

#include <fd/ui.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPushButton>

#include <fd/testsupport/caption_check.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

using qvstd::CQVString;
using namespace rvuijobtpl;

namespace {

// Items that record the calls made on them.
class FakeItems : public JTProgressItems {
 public:
  explicit FakeItems(int count) : m_count(count) {}
  int Count() override { return m_count; }
  // Item 0 is labelled "10", item 1 "11" and so on, so a label never equals the index of its item.
  CQVString Label(int index) override { return std::to_string(index + 10).c_str(); }
  // The index is recorded before on_call runs, so the handler and CancelMarked already find the
  // current item at the end of calls. Without a handler each item returns 0.
  int Call(int index, bool last) override {
    calls.push_back(index);
    lasts.push_back(last);
    return on_call ? on_call(index) : 0;
  }
  int CheckLimitation() override { return limitation; }
  int CheckScanner() override { return scanner; }
  // The test for a negative mark comes first because calls.back() needs a non-empty vector. With a
  // mark set, this may be asked only after at least one Call.
  bool CancelMarked() override { return cancel_mark_at >= 0 && calls.back() == cancel_mark_at; }
  void Snapshot() override { ++snapshots; }

  int m_count;
  std::vector<int> calls;
  std::vector<bool> lasts;
  std::function<int(int)> on_call;
  int limitation = 0;
  int scanner = 0;
  // Index of the entry after which CancelMarked turns true; -1 matches no entry.
  int cancel_mark_at = -1;
  int snapshots = 0;
};

TEST(ProgressRun, PercentagesAndPositionsOfThreeItems) {
  FakeItems items(3);
  JTProgressRun run(kGetAll, 0, items);
  std::vector<int> percents, positions;
  run.show = [&](bool target, const CQVString&, int p) {
    EXPECT_TRUE(target);
    percents.push_back(p);
  };
  run.position = [&](int done) { positions.push_back(done); };
  run.Run();
  // Two values per item, the share done before it and after it, rounded down: 1 of 3 gives 33 and
  // 2 of 3 gives 66. The value after one item therefore returns as the value before the next.
  EXPECT_EQ(percents, (std::vector<int>{0, 33, 33, 66, 66, 100}));
  // Positions count finished items from 1, unlike the percentages.
  EXPECT_EQ(positions, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(run.Result(), 0);
}

TEST(ProgressRun, ResultsOfItems) {
  struct Row {
    const char* what;
    int operation;
    std::vector<int> codes;
    int expected;
  };
  // An item's own failure code is not passed on: -61 in the third row becomes -1 for the whole
  // run, while -19 leaves the result at 0.
  const Row rows[] = {
      {"all done", kDeleteSelected, {0, 0}, 0},
      {"a cancelled item is no failure", kDeleteAll, {0, -19, 0}, 0},
      {"one failure", kSaveAll, {0, -61, 0}, -1},
      {"empty list", kGetAll, {}, 0},
      {"unknown operation processes nothing", 9, {-1}, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    FakeItems items(static_cast<int>(r.codes.size()));
    items.on_call = [&](int i) { return r.codes[static_cast<std::size_t>(i)]; };
    JTProgressRun run(r.operation, 1, items);
    run.Run();
    EXPECT_EQ(run.Result(), r.expected);
    // Failed and cancelled items count as done too, so {0, -61, 0} gives 3 and the run does not
    // stop at the failure. Operation 9 never reaches its one item.
    EXPECT_EQ(run.Done(), r.operation == 9 ? 0 : static_cast<int>(r.codes.size()));
  }
}

// The flag depends on the operation as well as the position: kOwnerSelected sets it for index 2 of
// 3, kOwnerListed for none. The two listed operations take one snapshot for the run, not one per
// item.
TEST(ProgressRun, OwnerRunsPassLastOnlyToTheLastSelectedEntry) {
  FakeItems selected(3);
  JTProgressRun six(kOwnerSelected, 1, selected);
  six.Run();
  EXPECT_EQ(selected.lasts, (std::vector<bool>{false, false, true}));
  EXPECT_EQ(selected.snapshots, 0);
  FakeItems listed(3);
  JTProgressRun seven(kOwnerListed, 1, listed);
  seven.Run();
  EXPECT_EQ(listed.lasts, (std::vector<bool>{false, false, false}));
  EXPECT_EQ(listed.snapshots, 1);
  FakeItems deleted(2);
  JTProgressRun five(kDeleteListed, 1, deleted);
  five.Run();
  EXPECT_EQ(deleted.snapshots, 1);
}

TEST(ProgressRun, ChecksBeforeAnOwnerRunEndItBeforeAnyEntry) {
  FakeItems limitation(2);
  limitation.limitation = -84;
  JTProgressRun a(kOwnerSelected, 1, limitation);
  a.Run();
  // The code of a failed check is the result as it stands, whereas a failing item would give -1.
  EXPECT_EQ(a.Result(), -84);
  EXPECT_TRUE(limitation.calls.empty());
  // Only a device write reads the limitation; the scanner check is operation 6's.
  FakeItems local(2);
  local.limitation = -63;
  // Same operation, but with 2 as the second argument: the prepared -63 must not show up and both
  // entries are processed.
  JTProgressRun b(kOwnerSelected, 2, local);
  b.Run();
  EXPECT_EQ(b.Result(), 0);
  EXPECT_EQ(local.calls.size(), 2u);
  FakeItems scanner(2);
  scanner.scanner = -71;
  JTProgressRun c(kOwnerListed, 1, scanner);
  c.Run();
  EXPECT_EQ(c.Result(), 0);
  JTProgressRun d(kOwnerSelected, 1, scanner);
  // Run c has already recorded two calls in the shared items. They are cleared so that the empty
  // list below speaks for run d alone.
  scanner.calls.clear();
  d.Run();
  EXPECT_EQ(d.Result(), -71);
  EXPECT_TRUE(scanner.calls.empty());
}

TEST(ProgressRun, CancelDuringItemTwoOfFiveEndsAtTwo) {
  FakeItems items(5);
  JTProgressRun run(kDeleteAll, 1, items);
  // Item 2 fails and the user presses Cancel while it runs.
  items.on_call = [&](int i) {
    // The request arrives while item 1 is still inside Call, so that item finishes and is counted
    // before the run stops.
    if (i == 1) {
      run.RequestCancel();
      return -61;
    }
    return 0;
  };
  run.Run();
  EXPECT_EQ(items.calls, (std::vector<int>{0, 1}));
  EXPECT_EQ(run.Done(), 2);
  // The cancel outranks the failure of the same item: -19, not the -1 that -61 alone would give.
  EXPECT_EQ(run.Result(), -19);
  // The Abort mark of an owner run cancels the same way.
  FakeItems owners(4);
  // The mark is looked at after an entry, so entry 0 is still processed and the other three are
  // not.
  owners.cancel_mark_at = 0;
  JTProgressRun marked(kOwnerSelected, 1, owners);
  marked.Run();
  EXPECT_EQ(owners.calls.size(), 1u);
  EXPECT_EQ(marked.Result(), -19);
}

TEST(ProgressRun, ProgressTexts) {
  // The suffix is passed apart from the format, so its percent sign needs no escaping: the number
  // 50 is followed directly by "% completed)".
  EXPECT_EQ(FormatTargetProgress("Processing: %s (%d", "% completed)", FormatTargetLabel("Model X", "10.0.0.5"), 50),
            "Processing: Model X:10.0.0.5 (50% completed)");
  EXPECT_EQ(FormatEntryProgress("Processing: %s: ", "No.", "% completed)", "Model X:10.0.0.5", "12", 25),
            "Processing: Model X:10.0.0.5: No. 12 (25% completed)");
  // A label is never read as a format.
  EXPECT_EQ(FormatTargetProgress("Processing: %s (%d", "% completed)", "a%d%s:b", 0),
            "Processing: a%d%s:b (0% completed)");
}

class ProgressDialog : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // QApplication keeps references to argc and argv for its whole life, so they must outlive this
    // function.
    static int argc = 1;
    static char name[] = "rvuijobtpl_ops_test";
    static char* argv[] = {name, nullptr};
    // Only one application object may exist in a process; it is left alive until the process ends.
    if (!QApplication::instance()) new QApplication(argc, argv);
  }
};

TEST_F(ProgressDialog, FiveTargetsCancelledAtItemTwoEndWithOKAtPositionTwo) {
  auto owned = std::make_unique<FakeItems>(5);
  // The dialog takes over the items below. This pointer is kept to script them and to read their
  // calls while the dialog still exists.
  FakeItems* items = owned.get();
  CRVDSJTProgressDlg* dialog_ptr = nullptr;
  QImage shot;
  items->on_call = [&](int i) {
    if (i == 1) {
      // The items run on the worker, but Qt widgets may be touched only on the GUI thread.
      fd::ui::run_on_gui_thread([&] {
        // Enter, Escape and a close request leave the dialog open.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(dialog_ptr, &escape);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(dialog_ptr, &enter);
        dialog_ptr->close();
        EXPECT_TRUE(dialog_ptr->isVisible());
        EXPECT_EQ(fd::test::CutCaptions(dialog_ptr), std::vector<std::string>{}) << "progress";
        shot = dialog_ptr->grab().toImage();
        // The click comes last, so the keys, the close request and the picture all meet a dialog
        // whose run is not yet cancelled.
        dialog_ptr->findChild<QPushButton*>("20011")->click();
      });
    }
    return 0;
  };
  CRVDSJTProgressDlg dialog(std::move(owned), kDeleteAll, 1, "Model X:10.0.0.5");
  // The handler captured this pointer by reference while it was null, so it must be set before
  // DoModal starts the items.
  dialog_ptr = &dialog;
  // A cancelled run still closes with IDOK; the cancel shows only in m_nResult. Item 1 returned 0
  // and counts, hence position 2.
  EXPECT_EQ(dialog.DoModal(), fd::ui::IDOK);
  EXPECT_EQ(dialog.m_nResult, -19);
  EXPECT_EQ(dialog.GetDone(), 2);
  EXPECT_EQ(dialog.ProgressPosition(), 2);
  EXPECT_EQ(items->calls.size(), 2u);
  ASSERT_FALSE(shot.isNull());
  EXPECT_TRUE(shot.save(FD_TEST_BINARY_DIR "/rvuijobtpl_progress_30018.png"));
}

}  // namespace

// The flow view, its item buttons and the palette as real widgets
// (offscreen): drags with the pointer grabbed, Tab, context menus, the
// panel settings of the start node, and screenshots with pixel probes.
#include "TLEFlowView.h"

#include "TLEItemButton.h"
#include "TLEItemView.h"
#include "TLEModelInfo.h"
#include "TLESession.h"
#include "flow_fixture.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <fd/ui_test_seam.h>
#include <gtest/gtest.h>
#include <tldevadapter.h>

#include <memory>

namespace {

using namespace flowtest;

constexpr const char* kZ2210 = "1.3.6.1.4.1.297.1.11.93.1.31.1.1.1";
// The screenshot test compares these colours with single pixels exactly, so its probe points must
// lie well inside a filled area or on a line.
const QColor kBackground(0xDA, 0xEC, 0xFE);
const QColor kConnector(0x00, 0x40, 0x80);

// Shows a real palette and flow view side by side in one window. A test loads its flow with Open
// and then sends input to the widgets Button finds. The palette screenshot needs no document.
class FlowWidgets : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(TLELoadResourceLibrary());
    ASSERT_EQ(TLA_Init(kZ2210), 0);
    ASSERT_TRUE(TLEUpdateCapabilities());
    // The modified flag outlives a test. Clearing it here lets a later check that it is set prove
    // that the test's own action set it.
    TLESetModified(false);
    window_ = std::make_unique<QWidget>();
    auto* layout = new QHBoxLayout(window_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    palette_ = new TLEItemView;
    palette_->setFixedWidth(90);
    view_ = new TLEFlowView(&frame_);
    // Adding the widgets to the layout makes them children of window_, which then owns them.
    // palette_ and view_ are only borrowed pointers.
    layout->addWidget(palette_);
    layout->addWidget(view_);
    window_->resize(600, 420);
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    window_->activateWindow();
    // Focus and key checks need an active window, so the test body does not start before the
    // window is both exposed and active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  }
  void TearDown() override {
    // The widgets go first, while the document and the device library that the flow was built on
    // are still there.
    window_.reset();
    TLESetCurrentDocument(nullptr);
    // The opener is static and may hold a lambda that refers to a finished test's local variables,
    // so it must not stay set.
    TLEItemButton::SetPanelOpener(nullptr);
    TLA_Term();
  }
  // Wraps PROCESS into a whole document and builds the flow from it. The result is false when
  // loading fails, in which case nothing is built, or when the view refuses the document.
  bool Open(const std::string& process) {
    document_ = Load(Document(process));
    return document_ && view_->BuildFromDocument(document_);
  }
  TLEItemButton* Button(int kind, int nth = 0) {
    // Counts matches in tab order. NTH goes down only on nodes of the right kind, because && stops
    // at the others: Button(9, 1) passes the first file transfer (1, then 0) and returns the
    // second. With too few matches the result is null.
    for (TLEFlowNode* n : view_->GetController().GetTabOrder())
      if (n->GetKind() == kind && nth-- == 0) return view_->GetButton(n);
    return nullptr;
  }
  // Centre of TARGET in the coordinates of FROM.
  static QPoint Over(QWidget* from, QWidget* target) {
    // Goes through screen coordinates because the two widgets need not be parent and child. The
    // result may lie outside FROM, as it must for a drag whose events all go to the widget that
    // was pressed.
    return from->mapFromGlobal(target->mapToGlobal(target->rect().center()));
  }

  // Declared before window_, because the view keeps a pointer to it and must be destroyed first.
  RecordingFrame frame_;
  std::unique_ptr<QWidget> window_;
  TLEItemView* palette_ = nullptr;
  TLEFlowView* view_ = nullptr;
  TLCore::TLDirectionsDocument* document_ = nullptr;
};

TEST_F(FlowWidgets, PaletteEntryDraggedOntoTheFlowInsertsAfterTheSelection) {
  ASSERT_TRUE(Open(Scan()));
  TLEOutlookBar* bar = palette_->GetBar();
  for (int kind : TLEItemView::kKinds) EXPECT_FALSE(palette_->IsEntryEnabled(kind));
  // A disabled entry does not drag.
  const QPoint file_entry(bar->width() / 2, 2 * TLEOutlookBar::kItemHeight + 35);
  QTest::mouseMove(bar, file_entry);
  QTest::mousePress(bar, Qt::LeftButton, {}, file_entry);
  EXPECT_FALSE(palette_->IsDragging());
  QTest::mouseRelease(bar, Qt::LeftButton, {}, file_entry);

  // Enabled by hand, since the loop above found every entry disabled after loading.
  palette_->EnableEntry(9, true);
  QTest::mouseClick(Button(1), Qt::LeftButton);  // select the scan
  ASSERT_EQ(view_->GetController().GetSelected(), Button(1)->GetNode());
  QTest::mouseMove(bar, file_entry);
  QTest::mousePress(bar, Qt::LeftButton, {}, file_entry);
  ASSERT_TRUE(palette_->IsDragging());
  // With the mouse grabbed, the bar still gets the moves and the release once the pointer has left
  // it.
  EXPECT_EQ(QWidget::mouseGrabber(), bar);
  // Released over the bar itself: nothing.
  QTest::mouseRelease(bar, Qt::LeftButton, {}, file_entry + QPoint(0, 5));
  // Still the start node and the scan.
  EXPECT_EQ(view_->GetController().GetNodeCount(), 2);

  QTest::mousePress(bar, Qt::LeftButton, {}, file_entry);
  // A spot with no button under it, so the place of the new step comes from the selection alone.
  // It is given in the bar's coordinates because the bar receives the events.
  const QPoint empty_spot = bar->mapFromGlobal(view_->viewport()->mapToGlobal(QPoint(300, 300)));
  QTest::mouseMove(bar, empty_spot);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::ArrowCursor);
  QTest::mouseRelease(bar, Qt::LeftButton, {}, empty_spot);
  EXPECT_FALSE(palette_->IsDragging());
  EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
  ASSERT_EQ(view_->GetController().GetNodeCount(), 3);
  ASSERT_NE(Button(9), nullptr);
  EXPECT_EQ(Button(9)->GetNode()->GetParent(), Button(1)->GetNode());
  EXPECT_TRUE(TLEIsModified());
}

// The flow is start, scan, file transfer, mail, file transfer. Dropping the last step on the first
// file transfer makes it that step's child, and the mail becomes its child in turn.
TEST_F(FlowWidgets, NodeDraggedOntoAnotherButtonMovesThere) {
  ASSERT_TRUE(Open(Sequence({Scan(), FileTransfer(), Mail(), FileTransfer()})));
  TLEItemButton* first = Button(9);
  TLEItemButton* last = Button(9, 1);
  TLEItemButton* mail = Button(7);
  QTest::mousePress(last, Qt::LeftButton);
  EXPECT_TRUE(last->toolTip().isEmpty());  // no tip while a drag may start
  QTest::mouseMove(last, Over(last, first));
  ASSERT_TRUE(last->IsDragging());
  EXPECT_EQ(QWidget::mouseGrabber(), last);
  QTest::mouseRelease(last, Qt::LeftButton, {}, Over(last, first));
  QApplication::processEvents();
  EXPECT_FALSE(last->IsDragging());
  EXPECT_EQ(first->GetNode()->GetFirstChild(), last->GetNode());
  EXPECT_EQ(last->GetNode()->GetFirstChild(), mail->GetNode());
  // Columns are 88 pixels wide and the button sits 22 pixels in. Start, scan and the first file
  // transfer fill columns 0 to 2, so the moved step stands in column 3, at 286. It came from
  // column 4, at 374.
  EXPECT_EQ(last->pos(), QPoint(3 * 88 + 22, 23));
  EXPECT_EQ(last->toolTip(), QString::fromStdString(TLELoadString(2105)));

  // A scan cannot be dragged; a modified click neither selects nor drags.
  TLEItemButton* scan = Button(1);
  // This press also selects the scan, which the last check of the test relies on: the Shift click
  // on the mail must leave that selection alone.
  QTest::mousePress(scan, Qt::LeftButton);
  QTest::mouseMove(scan, Over(scan, mail));
  EXPECT_FALSE(scan->IsDragging());
  QTest::mouseRelease(scan, Qt::LeftButton, {}, Over(scan, mail));
  QTest::mouseClick(mail, Qt::LeftButton, Qt::ShiftModifier);
  EXPECT_EQ(view_->GetController().GetSelected(), scan->GetNode());
}

TEST_F(FlowWidgets, TabWrapsToTheStartNode) {
  ASSERT_TRUE(Open(Sequence({Scan(), Concurrence({FileTransfer(), Mail()})})));
  TLEItemButton* last = Button(7);
  QTest::mouseClick(last, Qt::LeftButton);
  ASSERT_TRUE(last->IsPushed());
  // Emptied so that the front entry checked below is the first call the Tab key itself causes.
  frame_.calls.clear();
  QTest::keyClick(last, Qt::Key_Tab);
  TLEItemButton* root = view_->GetRootButton();
  EXPECT_EQ(view_->GetController().GetSelected(), root->GetNode());
  EXPECT_TRUE(root->IsPushed());
  EXPECT_FALSE(last->IsPushed());
  EXPECT_TRUE(root->hasFocus());
  EXPECT_EQ(frame_.calls.front(), "update");
  QTest::keyClick(root, Qt::Key_Tab);
  EXPECT_EQ(view_->GetController().GetSelected(), Button(1)->GetNode());
}

TEST_F(FlowWidgets, ContextMenuGreyedByTheRules) {
  ASSERT_TRUE(Open(Sequence({Scan(), FileTransfer(), Mail()})));
  // Gives one digit per menu action, in menu order, with 1 for enabled.
  auto entries = [](QMenu* menu) {
    std::string out;
    for (QAction* a : menu->actions()) out += a->isEnabled() ? '1' : '0';
    return out;
  };
  EXPECT_EQ(Button(9)->BuildContextMenu(), nullptr);  // not selected
  QTest::mouseClick(view_->GetRootButton(), Qt::LeftButton);
  // The start node has no menu even when selected, unlike the file transfer above, which has none
  // for want of a selection.
  EXPECT_EQ(view_->GetRootButton()->BuildContextMenu(), nullptr);
  QTest::mouseClick(Button(1), Qt::LeftButton);
  auto menu = Button(1)->BuildContextMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->actions().size(), 7);
  EXPECT_EQ(menu->actions()[0]->text(), QString::fromStdString(TLELoadString(32815)));
  EXPECT_EQ(entries(menu.get()), "0001001");  // scan: delete and reset
  QTest::mouseClick(Button(7), Qt::LeftButton);
  menu = Button(7)->BuildContextMenu();
  ASSERT_NE(menu, nullptr);
  // Compared with the scan, the mail also has entries 0, 1 and 4 enabled. Entry 4 is the one
  // triggered below.
  EXPECT_EQ(entries(menu.get()), "1101101");
  // A menu command reaches the flow.
  menu->actions()[4]->trigger();  // move up
  QApplication::processEvents();
  // The mail stood under the file transfer. Having the scan as its parent shows that it moved up
  // one place.
  EXPECT_EQ(Button(7)->GetNode()->GetParent(), Button(1)->GetNode());
}

TEST_F(FlowWidgets, StartNodeOpensThePanelSettings) {
  ASSERT_TRUE(Open(Sequence({Scan(), Mail()})));
  int opened = 0;
  // Returns true on the first call and false on later ones, so the modified flag checked after the
  // double click follows an opener that reported true.
  TLEItemButton::SetPanelOpener([&](QWidget*) { return ++opened == 1; });
  TLEItemButton* root = view_->GetRootButton();
  QTest::mouseDClick(root, Qt::LeftButton);
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(TLEIsModified());
  QTest::keyClick(root, Qt::Key_Return);
  EXPECT_EQ(opened, 2);
  QTest::mouseDClick(Button(1), Qt::LeftButton);
  // A double click on the scan does not reach the opener, so the count stays.
  EXPECT_EQ(opened, 2);
}

TEST_F(FlowWidgets, ScrollPositionBeyondSixteenBitsPlacesButtons) {
  ASSERT_TRUE(Open(Scan()));
  TLEFlowNode* last = Button(1)->GetNode();
  // Far to the right: a long chain (a loaded flow is not limited to 32).
  for (int i = 0; i < 420; ++i) last = view_->GetController().InsertNode(last, 9, nullptr);
  ASSERT_NE(last, nullptr);
  QScrollBar* bar = view_->horizontalScrollBar();
  // Start, scan and 420 steps make 422 columns of 88 pixels, 37136 in all. Less the viewport of
  // about 510, the range still reaches past 36000, a value a signed 16-bit position cannot hold.
  ASSERT_GT(bar->maximum(), 32767);
  bar->setValue(36000);
  EXPECT_EQ(bar->value(), 36000);
  int x = 0, y = 0;
  last->GetPosition(x, y);
  // The last step is in column 421, at 421 * 88 + 22 = 37070, so its button must appear at 1070.
  EXPECT_EQ(view_->GetButton(last)->x(), x - 36000);
}

TEST_F(FlowWidgets, ScreenshotOfAFlowWithBranchesAndAReadOnlyService) {
  ASSERT_TRUE(Open(Sequence({Scan(), Concurrence({Sequence({FileTransfer(), Mail()}),
                                                  FileTransfer("jt:associatedBy=\"other\""),
                                                  Print()})})));
  QApplication::processEvents();
  const QImage shot = view_->viewport()->grab().toImage();
  ASSERT_FALSE(shot.isNull());
  // The picture is kept for people to look at; the pixel probes below decide the result.
  EXPECT_TRUE(shot.save(QString(FD_TEST_BINARY_DIR) + "/tlui_flow_view.png"));
  EXPECT_EQ(shot.pixelColor(11, 11), kBackground);
  EXPECT_EQ(shot.pixelColor(22, 11), QColor(Qt::white));  // grid line
  EXPECT_EQ(shot.pixelColor(11, 22), QColor(Qt::white));
  // Connectors: from the scan to its three branches.
  EXPECT_EQ(shot.pixelColor(88 + 88 + 5, 56), kConnector);
  // A point on the vertical branch line, 11 pixels into the column after the scan and between the
  // first row's line at 56 and the second row's at 144.
  EXPECT_EQ(shot.pixelColor(88 + 88 + 11, 100), kConnector);
  // The short piece leading into the third branch: row 2 starts at 176, and its line runs 56
  // pixels lower, at 232.
  EXPECT_EQ(shot.pixelColor(88 + 88 + 18, 2 * 88 + 56), kConnector);
  // The read-only file transfer shows its disabled picture, the other its normal one.
  const QImage ro = Button(9, 1)->grab().toImage();
  // The editable file transfer is in the first branch, so it comes before the read-only one in tab
  // order.
  const QImage rw = Button(9)->grab().toImage();
  EXPECT_EQ(ro.pixelColor(10, 10), QColor(0x9E, 0x9E, 0x9E));
  EXPECT_NE(rw.pixelColor(10, 10), QColor(0x9E, 0x9E, 0x9E));
  EXPECT_FALSE(Button(9, 1)->GetNode()->IsEditable());
}

TEST_F(FlowWidgets, ScreenshotOfThePalette) {
  palette_->EnableEntry(1, true);
  palette_->EnableEntry(2, true);
  const QImage shot = palette_->grab().toImage();
  ASSERT_FALSE(shot.isNull());
  EXPECT_TRUE(shot.save(QString(FD_TEST_BINARY_DIR) + "/tlui_palette.png"));
  const QColor shadow = palette_->GetBar()->palette().color(QPalette::Dark);
  EXPECT_EQ(shot.pixelColor(2, 2 + TLEPagerCtrl::kButtonSize).rgb(), shadow.rgb());
  // The scan icon (enabled) is drawn in its colour, the mail icon greyed.
  const int cx = palette_->width() / 2;
  // While the pager shows its scroll buttons, the entries start one button height down, so the
  // probe is offset by that much.
  const int top = TLEPagerCtrl::kButtonSize;
  const QColor scan = shot.pixelColor(cx - 15, top + 15 + 1);
  EXPECT_EQ(scan, QColor(0x0C, 0x3C, 0x73));
  EXPECT_TRUE(palette_->GetPager()->HasScrollButtons());  // 420 < 575
  // Resized directly to more than the 575 pixels the entries need, so the scroll buttons must go.
  palette_->resize(90, 700);
  EXPECT_FALSE(palette_->GetPager()->HasScrollButtons());
}

}  // namespace

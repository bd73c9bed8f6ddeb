// The list control and its header painted offscreen with a fixed font and
// palette, and its in-place editors driven by simulated input.
#include "views/CRVListCtrlExt.h"
#include "views/ListCtrlEditors.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QShortcut>
#include <QTest>
#include <QVBoxLayout>

#include <utility>
#include <vector>

namespace {

QApplication& app() {
  static int argc = 1;
  static char name[] = "tleframe_views_list_test";
  static char* argv[] = {name, nullptr};
  static QApplication* a = new QApplication(argc, argv);
  return *a;
}

const QColor kWindow(255, 255, 255);
const QColor kText(0, 0, 0);
const QColor kFace(200, 200, 200);
const QColor kHighlight(0, 0, 160);
const QColor kHighlightText(255, 255, 0);
const QColor kGray(128, 128, 128);
const QColor kLight(0, 255, 0);
const QColor kDark(255, 0, 255);

// A window holding a list and a second focusable widget, shown and active.
class ListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app();
    QFont font("DejaVu Sans");
    font.setPixelSize(11);
    window.setFont(font);
    QPalette pal;
    pal.setColor(QPalette::Base, kWindow);
    pal.setColor(QPalette::Text, kText);
    pal.setColor(QPalette::Button, kFace);
    pal.setColor(QPalette::Highlight, kHighlight);
    pal.setColor(QPalette::HighlightedText, kHighlightText);
    pal.setColor(QPalette::Disabled, QPalette::WindowText, kGray);
    pal.setColor(QPalette::Light, kLight);
    pal.setColor(QPalette::Dark, kDark);
    window.setPalette(pal);
    auto* layout = new QVBoxLayout(&window);
    list = new CRVListCtrlExt(&window);
    other = new QLineEdit(&window);
    layout->addWidget(list);
    layout->addWidget(other);
    window.resize(420, 260);
    list->InsertColumn(0, "Name", Qt::AlignLeft, 90);
    list->InsertColumn(1, "Visible", Qt::AlignLeft, 90);
    list->InsertColumn(2, "Width", Qt::AlignRight, 70);
    list->InsertColumn(3, "Alignment", Qt::AlignLeft, 90);
    for (const char* name : {"Model", "Serial", "Location"}) list->InsertItem(list->GetItemCount(), name);
    connect();
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  void connect() {
    QObject::connect(list, &CRVListCtrlExt::listCtrlExtValueChanged,
                     [this](int row, int column) { changes.emplace_back(row, column); });
  }
  QImage Cells() { return list->viewport()->grab().toImage(); }
  QColor At(const QImage& image, int x, int y) { return image.pixelColor(x, y); }
  // Top of a cell's 14-pixel box.
  int BoxTop(const QRect& cell) { return cell.top() + (cell.height() - 14) / 2; }
  void Settle() {
    for (int i = 0; i < 5; ++i) {
      QApplication::processEvents();
      QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }

  bool appReady_ = (app(), true);  // before any widget
  QWidget window;
  CRVListCtrlExt* list = nullptr;
  QLineEdit* other = nullptr;
  std::vector<std::pair<int, int>> changes;
};

TEST_F(ListTest, RowHeightFollowsFontAndLines) {
  EXPECT_EQ(list->rowHeight(0), 21);  // 11-px font + 10
  list->SetRowLines(0);               // raised to 1 at the next measuring
  EXPECT_EQ(list->MeasureItem(), 21);
  EXPECT_EQ(list->GetRowLines(), 1);
  list->SetRowLines(2);
  EXPECT_EQ(list->rowHeight(0), 21);  // not before the next measuring
  QFont bigger = list->font();
  bigger.setPixelSize(15);
  list->setFont(bigger);  // a font change measures again
  EXPECT_EQ(list->rowHeight(0), 50);
}

TEST_F(ListTest, CheckBoxCellsAndTheirTick) {
  list->SetCheck(0, 1, 1);
  list->SetCheck(1, 1, 0);
  list->SetCheck(2, 1, 1);
  list->EnableRow(2, false);
  list->SetItemText(0, 1, "shown", kText, QColor(255, 220, 220));
  const QImage image = Cells();
  struct Case {
    int row;
    QColor tick;
  } cases[] = {{0, kText}, {1, kWindow}, {2, kGray}};
  for (const auto& c : cases) {
    const QRect cell = list->GetCellRect(c.row, 1);
    const int top = BoxTop(cell);
    EXPECT_EQ(At(image, cell.left() + 9, top + 7), kWindow) << c.row;   // box starts at +9
    EXPECT_EQ(At(image, cell.left() + 10, top + 7), kDark) << c.row;    // sunken edge after the move
    EXPECT_EQ(At(image, cell.left() + 19, top + 3), c.tick) << c.row;   // first stroke of the tick
    EXPECT_EQ(At(image, cell.left() + 15, top + 7), c.tick) << c.row;   // lowest point of the tick
  }
  // Left of the box, the cell's own background.
  const QRect pink = list->GetCellRect(0, 1);
  EXPECT_EQ(At(image, pink.left() + 8, BoxTop(pink) + 7), QColor(255, 220, 220));
}

TEST_F(ListTest, SelectionColoursByFocusAndStyle) {
  list->SetCurSel(1);
  auto probe = [&](int column) {
    const QRect cell = list->GetCellRect(1, column);
    return At(Cells(), cell.right() - 2, cell.top() + 1);
  };
  list->setFocus();
  Settle();
  ASSERT_TRUE(list->hasFocus());
  EXPECT_EQ(probe(0), kHighlight);
  EXPECT_EQ(probe(1), kWindow);  // without full-row select only column 0
  list->SetFullRowSelect(true);
  EXPECT_EQ(probe(1), kHighlight);

  other->setFocus();
  Settle();
  ASSERT_FALSE(list->hasFocus());
  EXPECT_EQ(probe(0), kFace);
  list->SetShowSelectionAlways(false);
  EXPECT_EQ(probe(0), kWindow);
}

TEST_F(ListTest, HeaderBoxHighlightAndSortMarks) {
  CRVListCtrlHeader* header = list->Header();
  header->SetColumnCheckBox(1, true);
  header->SetColumnSortable(0, true);
  header->SetColumnSortable(3, true);
  const int lh = header->LineHeight();
  ASSERT_EQ(header->height(), lh);
  auto shot = [&] { return header->viewport()->grab().toImage(); };
  auto left = [&](int c) { return header->sectionViewportPosition(c); };
  const int boxTop = (lh - 14) / 2;

  QImage image = shot();
  EXPECT_EQ(At(image, left(1) + 4, boxTop + 7), kWindow);
  EXPECT_EQ(At(image, left(1) + 14, boxTop + 3), kWindow);  // not checked: no tick
  EXPECT_EQ(At(image, left(2) + 2, 1), kFace);
  // A press on the box checks it and every cell box of the column.
  list->SetCheck(0, 1, 0);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(left(1) + 10, boxTop + 7));
  EXPECT_TRUE(list->GetHeaderCheck(1));
  EXPECT_EQ(list->GetCheck(0, 1), 1);
  EXPECT_EQ(list->GetCheck(1, 1), -1);
  image = shot();
  EXPECT_EQ(At(image, left(1) + 14, boxTop + 3), kText);
  EXPECT_EQ(header->GetPressedColumn(), 1);
  EXPECT_EQ(At(image, left(1) + 30, 1), kHighlight);  // pressed column highlighted

  // Sorting by clicks: ascending mark apex up, then descending apex down.
  const int q = (lh - 2) / 4;
  const int b = lh;
  auto right = [&](int c) { return left(c) + header->sectionSize(c); };
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(left(3) + 10, lh / 2));
  EXPECT_EQ(list->SortColumn(), 3);
  image = shot();
  const int r = right(3);
  EXPECT_EQ(At(image, r - q, b - q - 1), kLight);
  EXPECT_EQ(At(image, r - 2 * q, q - 1), kDark);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(left(3) + 10, lh / 2));
  EXPECT_FALSE(list->SortAscending());
  image = shot();
  EXPECT_EQ(At(image, r - 2 * q - 1, b - q), kLight);
  EXPECT_EQ(At(image, r - 3 * q - 1, q), kDark);
  // The mark moves with the sorted column.
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(left(0) + 10, lh / 2));
  image = shot();
  EXPECT_EQ(list->SortColumn(), 0);
  EXPECT_EQ(At(image, r - 3 * q - 1, q), kFace);
}

TEST_F(ListTest, ClicksOnCellsAndRightClicks) {
  list->SetCheck(0, 1, 0);
  list->SetCheck(1, 1, 0);
  list->EnableRow(1, false);
  std::vector<std::pair<int, int>> rdown, rclicked;
  QObject::connect(list, &CRVListCtrlExt::listCtrlExtRButtonDown,
                   [&](int row, int column) { rdown.emplace_back(row, column); });
  QObject::connect(list, &CRVListCtrlExt::listCtrlExtRowRClicked,
                   [&](int x, int y) { rclicked.emplace_back(x, y); });
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->GetCellRect(0, 1).center());
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->GetCellRect(1, 1).center());
  EXPECT_EQ(list->GetCheck(0, 1), 1);
  EXPECT_EQ(list->GetCheck(1, 1), 0);
  EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{0, 1}}));
  EXPECT_EQ(list->GetFirstSelectedItem(), 1);  // the click still selects

  const QPoint below(5, list->GetCellRect(2, 0).bottom() + 10);
  QTest::mouseClick(list->viewport(), Qt::RightButton, {}, below);
  EXPECT_TRUE(rdown.empty());
  EXPECT_EQ(rclicked, (std::vector<std::pair<int, int>>{{below.x(), below.y()}}));
  EXPECT_EQ(list->lastRClickRow, -1);
  QTest::mouseClick(list->viewport(), Qt::RightButton, {}, list->GetCellRect(2, 2).center());
  EXPECT_EQ(rdown, (std::vector<std::pair<int, int>>{{2, 2}}));
  EXPECT_EQ(list->lastRClickRow, 2);
}

// The row keys move the selected row as a list control does; Shift extends
// the selection from the anchor only where the list allows several rows.
TEST_F(ListTest, RowKeysMoveAndExtendTheSelection) {
  for (int i = 0; i < 27; ++i) list->InsertItem(list->GetItemCount(), QString("Row %1").arg(i));  // 30 rows
  const int page = list->viewport()->height() / list->rowHeight(0) - 1;
  ASSERT_GT(page, 1);
  ASSERT_LT(page, 28);
  auto selected = [&] {
    std::vector<int> rows;
    for (int r = list->GetFirstSelectedItem(); r >= 0; r = list->FindNextSelectedItem(r)) rows.push_back(r);
    return rows;
  };
  struct Step {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::vector<int> several;  // selection in a list that allows several rows
    std::vector<int> single;   // in a list of one selected row
  };
  const Step steps[] = {
      {Qt::Key_Down, {}, {0}, {0}},  // nothing selected yet: the first row
      {Qt::Key_Down, {}, {1}, {1}},
      {Qt::Key_Down, Qt::ShiftModifier, {1, 2}, {2}},
      {Qt::Key_Down, Qt::ShiftModifier, {1, 2, 3}, {3}},
      {Qt::Key_Up, Qt::ShiftModifier, {1, 2}, {2}},
      {Qt::Key_Up, {}, {1}, {1}},
      {Qt::Key_Up, {}, {0}, {0}},
      {Qt::Key_Up, {}, {0}, {0}},  // stays on the first row
      {Qt::Key_End, {}, {29}, {29}},
      {Qt::Key_Down, {}, {29}, {29}},  // stays on the last row
      {Qt::Key_PageUp, {}, {29 - page}, {29 - page}},
      {Qt::Key_Home, {}, {0}, {0}},
      {Qt::Key_PageDown, {}, {page}, {page}},
      {Qt::Key_Home, Qt::ShiftModifier, {}, {0}},  // filled in below: 0 .. page
  };
  for (const bool single : {false, true}) {
    SCOPED_TRACE(single ? "one row" : "several rows");
    list->setSelectionMode(single ? QAbstractItemView::SingleSelection : QAbstractItemView::NoSelection);
    for (int r = 0; r < list->GetItemCount(); ++r) list->DeselectItem(r);
    list->setFocus();
    // No current row yet in the first round; the second starts from the
    // first round's last row, so it begins by going home.
    if (single) QTest::keyClick(list, Qt::Key_Home);
    int n = 0;
    for (const Step& step : steps) {
      if (single && n == 0) {  // the first Down of round two goes from row 0 to 1
        ++n;
        continue;
      }
      QTest::keyClick(list, step.key, step.modifiers);
      std::vector<int> want = single ? step.single : step.several;
      if (want.empty())
        for (int r = 0; r <= page; ++r) want.push_back(r);
      EXPECT_EQ(selected(), want) << "step " << n;
      ++n;
    }
  }
}

TEST_F(ListTest, TextEditorEnterEscapeAndCtrlKeys) {
  list->SetItemText(0, 3, "abc");
  list->SetCellEditable(0, 3, true);
  int shortcutHits = 0;
  auto* cut = new QShortcut(QKeySequence("Ctrl+X"), &window);
  QObject::connect(cut, &QShortcut::activated, [&] { ++shortcutHits; });

  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->GetCellRect(0, 3).center());
  QPointer<CRVListCtrlEdit> editor = list->viewport()->findChild<CRVListCtrlEdit*>();
  ASSERT_TRUE(editor);
  EXPECT_TRUE(editor->hasFocus());
  EXPECT_EQ(editor->selectedText(), "abc");
  QTest::keyClicks(editor, "xyz");
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_EQ(list->GetItemText(0, 3), "xyz");
  EXPECT_EQ(changes.size(), 1u);
  EXPECT_TRUE(editor && editor->hasFocus());  // still open
  QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(editor, Qt::Key_X, Qt::ControlModifier);  // reaches the box, not the shortcut
  EXPECT_EQ(editor->text(), "");
  EXPECT_EQ(shortcutHits, 0);
  QTest::keyClicks(editor, "done");
  other->setFocus();  // focus loss reports again and closes
  Settle();
  EXPECT_FALSE(editor);
  EXPECT_EQ(list->GetItemText(0, 3), "done");
  EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{0, 3}, {0, 3}}));

  // Escape: a null text (the cell keeps its text) and still the change report.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->GetCellRect(0, 3).center());
  editor = list->viewport()->findChild<CRVListCtrlEdit*>();
  ASSERT_TRUE(editor);
  QTest::keyClicks(editor, "zzz");
  QTest::keyClick(editor, Qt::Key_Escape);
  Settle();
  EXPECT_FALSE(editor);
  EXPECT_EQ(list->GetItemText(0, 3), "done");
  EXPECT_EQ(changes.size(), 3u);
}

TEST_F(ListTest, SpinEditorStepsFromItsPosition) {
  list->SetItemText(1, 2, "70");
  list->SetCellSpin(1, 2, true, 1, 64);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->GetCellRect(1, 2).center());
  QPointer<CRVListCtrlSpinEdit> spin = list->viewport()->findChild<CRVListCtrlSpinEdit*>();
  ASSERT_TRUE(spin);
  QString text;
  spin->GetText(text);
  EXPECT_EQ(text, "70");
  EXPECT_EQ(spin->SpinButton()->GetPos(), 64);
  EXPECT_TRUE(spin->EditBox()->hasFocus());

  ListCtrlSpinButton* arrows = spin->SpinButton();
  QTest::mouseClick(arrows, Qt::LeftButton, {}, QPoint(7, 1));  // up
  EXPECT_EQ(spin->EditBox()->text(), "64");
  spin->EditBox()->clear();
  QTest::keyClicks(spin->EditBox(), "-5x");  // digits only
  EXPECT_EQ(spin->EditBox()->text(), "5");
  QTest::mouseClick(arrows, Qt::LeftButton, {}, QPoint(7, arrows->height() - 2));  // down
  EXPECT_EQ(spin->EditBox()->text(), "63");
  EXPECT_TRUE(spin->EditBox()->hasFocus());
  EXPECT_TRUE(changes.empty());

  other->setFocus();
  Settle();
  EXPECT_FALSE(spin);
  EXPECT_EQ(list->GetItemText(1, 2), "63");
  EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{1, 2}}));
}

TEST_F(ListTest, DropDownSkipsEmptyChoicesAndAChoiceEndsTheEdit) {
  const QStringList choices{"Left", "", "Right"};
  list->SetCellCombo(2, 3, true, &choices, 0);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->GetCellRect(2, 3).center());
  QPointer<CRVListCtrlCombo> combo = list->viewport()->findChild<CRVListCtrlCombo*>();
  ASSERT_TRUE(combo);
  EXPECT_EQ(combo->count(), 2);
  EXPECT_EQ(combo->currentIndex(), 0);  // the line that begins with the cell's text

  // The list with an editor open, for the record.
  const QImage shot = window.grab().toImage();
  EXPECT_TRUE(shot.save(QString(FD_TEST_BINARY_DIR) + "/list_with_editor.png"));

  // Choosing the second line with the keyboard; Enter ends the edit.
  QTest::keyClick(combo, Qt::Key_Down);
  EXPECT_TRUE(changes.empty());
  QTest::keyClick(combo, Qt::Key_Return);
  Settle();
  EXPECT_FALSE(combo);
  EXPECT_EQ(list->GetItemText(2, 3), "Right");
  EXPECT_EQ(list->Rows().Cell(2, 3)->comboChoice, 1);  // the shown line's index
  EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{2, 3}}));
}

TEST_F(ListTest, ListDestroyedWithAnEditorOpen) {
  list->SetCellEditable(1, 0, true);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->GetCellRect(1, 0).center());
  QPointer<CRVListCtrlEdit> editor = list->viewport()->findChild<CRVListCtrlEdit*>();
  ASSERT_TRUE(editor && editor->hasFocus());
  delete list;
  list = nullptr;
  Settle();
  EXPECT_FALSE(editor);
  EXPECT_TRUE(changes.empty());
}

}  // namespace

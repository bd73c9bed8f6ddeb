/*
 * Covers the syntax editor from its static rules up to the dialog built on it. The first tests
 * pass attribute rows and values straight in and compare the prepared records. The document tests
 * then take a step from the fixture, call Apply and compare the panel's text, or reopen the
 * document and read the input back. The dialog tests replace the global table of mail attributes
 * with a single row that allows eight kinds, and drive the widgets as a user would.
 */
#include <fd/testsupport/caption_check.h>
#include "TLEModelInfo.h"
#include "TLESyntaxBaseDlg.h"
#include "TLESyntaxConversion.h"
#include "TLESyntaxEditor.h"
#include "dialogs/TLEDialogSupport.h"
#include "panel/PanelFixture.h"

#include <TLCore/TLEditItemDetailInfo.h>
#include <fd/ui_test_seam.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

using TLCore::TLOIDs;
using TLCore::TLVariant;

TLOIDs oid(int id) { return static_cast<TLOIDs>(id); }

TEST(SyntaxEditor, OfferedKindsInOrder) {
  // Eight mask bits give eight kinds, in the order in which they are offered. With kRepository in
  // place of the attribute, the same mask is cut down to the destination.
  TLEAttsInfo all(70050, 2, 1 | 2 | 4 | 8 | 16 | 32 | 64 | 512, 0, 10, 0, nullptr, 0);
  EXPECT_EQ(TLESyntaxEditor::OfferedKinds(all, 70050),
            (std::vector<TLE_syntax_t>{TLE_SYNTAX_BOOLEAN_CHOICE, TLE_SYNTAX_KEYWORD_CHOICE,
                                       TLE_SYNTAX_TEXT, TLE_SYNTAX_TEXT_CHOICE, TLE_SYNTAX_NUMBER,
                                       TLE_SYNTAX_NUMBER_CHOICE, TLE_SYNTAX_PASSWORD,
                                       TLE_SYNTAX_DESTINATION}));
  EXPECT_EQ(TLESyntaxEditor::OfferedKinds(all, TLESyntaxEditor::kRepository),
            (std::vector<TLE_syntax_t>{TLE_SYNTAX_DESTINATION}));
}

TEST(SyntaxEditor, RecordsPreparedForEachPage) {
  // The -1 ends the list and must not turn up among the offered keywords.
  const std::int32_t candidates[] = {71301, 71309, 71314, -1};
  TLEAttsInfo row(71420, 8, 1 | 8 | 16, 10, 50, 0, candidates, 0);
  TLESyntaxInfo r0;
  r0.kind = TLE_SYNTAX_KEYWORD_CHOICE;
  r0.values = {71309};
  r0.unitName = "%";
  r0.label = "Zoom";

  // Isotropic on the number page: the preset's percentage, 25..400.
  TLESyntaxInfo number = TLESyntaxEditor::PrepareRecord(TLE_SYNTAX_NUMBER, r0, row,
                                                        TLVariant(oid(71309)), true, 1, 71420);
  // Keyword 71309 stands for 25 percent. The range 25..400 replaces only min and max; lower and
  // upper still come from the row, 10 and 50.
  EXPECT_EQ(number.defaultNumber, 25);
  EXPECT_EQ(number.min, 25);
  EXPECT_EQ(number.max, 400);
  EXPECT_EQ(number.lower, 10);
  EXPECT_EQ(number.upper, 50);
  EXPECT_EQ(number.unitName, "%");

  // A plain number: the larger of the value and the smaller of min and lower.
  TLESyntaxInfo plain =
      TLESyntaxEditor::PrepareRecord(TLE_SYNTAX_NUMBER, r0, row, TLVariant(3), false, 8, 71000);
  // The value 3 lies below the row's lower limit, so both the minimum and the default come out as
  // 10.
  EXPECT_EQ(plain.min, 10);
  EXPECT_EQ(plain.defaultNumber, 10);

  // Keyword choice: with an existing input the unchosen candidates are offered.
  TLESyntaxInfo keywords = TLESyntaxEditor::PrepareRecord(TLE_SYNTAX_KEYWORD_CHOICE, r0, row,
                                                          TLVariant(oid(71309)), true, 1, 71420);
  EXPECT_EQ(keywords.values, (std::list<int>{71309}));
  // These are the row's three candidates less 71309, which the current record has already chosen.
  EXPECT_EQ(keywords.offeredValues, (std::list<int>{71301, 71314}));
  EXPECT_EQ(keywords.defaultKeyword, 71309);
  EXPECT_EQ(keywords.label, "Zoom");
  TLESyntaxInfo fresh = TLESyntaxEditor::PrepareRecord(TLE_SYNTAX_KEYWORD_CHOICE, {}, row,
                                                       TLVariant(oid(71301)), false, 8, 71420);
  // Without an existing input every candidate starts out chosen, so nothing has to be added by
  // hand.
  EXPECT_EQ(fresh.values, (std::list<int>{71301, 71309, 71314}));

  // Number choice without a current one: the value (at least lower) alone.
  TLESyntaxInfo choice =
      TLESyntaxEditor::PrepareRecord(TLE_SYNTAX_NUMBER_CHOICE, r0, row, TLVariant(7), true, 1, 71000);
  // The value 7 is raised to the row's lower limit 10 before it becomes the only candidate.
  EXPECT_EQ(choice.values, (std::list<int>{10}));
  EXPECT_EQ(choice.lower, 10);
  EXPECT_EQ(choice.max, 50);

  // Text choice: the value's text alone.
  TLEAttsInfo text_row(70050, 2, 2 | 4, 0, 64, 0, nullptr, 0);
  TLESyntaxInfo texts =
      TLESyntaxEditor::PrepareRecord(TLE_SYNTAX_TEXT_CHOICE, r0, text_row, TLVariant("Hi"), true, 1, 70050);
  EXPECT_EQ(texts.texts, (std::list<std::string>{"Hi"}));
  EXPECT_EQ(texts.defaultText, "Hi");
  EXPECT_EQ(texts.upper, 64);
  TLESyntaxInfo destination = TLESyntaxEditor::PrepareRecord(TLE_SYNTAX_DESTINATION, r0, text_row,
                                                             TLVariant("x"), true, 1, 70050);
  // The label "Zoom" of the current record is not carried over to a destination, although the
  // keyword page keeps it.
  EXPECT_EQ(destination.label, "");
}

// A keyword maps to its preset, and a plain number is kept only within 25..400: 150 stays, while
// 24 and 401 fall back to 100.
TEST(SyntaxEditor, MagnificationPresets) {
  const struct {
    TLVariant value;
    int percent;
  } cases[] = {{TLVariant(oid(71301)), 100}, {TLVariant(oid(71330)), 100},
               {TLVariant(oid(71313)), 220}, {TLVariant(oid(71314)), 400},
               {TLVariant(150), 150},        {TLVariant(24), 100},
               {TLVariant(401), 100}};
  for (const auto& c : cases) EXPECT_EQ(TLESyntaxEditor::MagnificationPercent(c.value), c.percent);
}

// The limit of 32 is not counted in UTF-8 bytes. Sixteen of these three-byte characters take 48
// bytes and still pass, while a seventeenth is refused, which fits a count of two for each. Plain
// letters count as one: 32 pass and 33 do not.
TEST(SyntaxEditor, LabelChecks) {
  std::string sixteen;
  for (int i = 0; i < 16; ++i) sixteen += "\xe3\x81\x82";
  EXPECT_EQ(TLESyntaxEditor::CheckLabel(""), 1024u);
  EXPECT_EQ(TLESyntaxEditor::CheckLabel(std::string(32, 'a')), 0u);
  EXPECT_EQ(TLESyntaxEditor::CheckLabel(std::string(33, 'a')), 1002u);
  EXPECT_EQ(TLESyntaxEditor::CheckLabel(sixteen), 0u);
  EXPECT_EQ(TLESyntaxEditor::CheckLabel(sixteen + "\xe3\x81\x82"), 1002u);
}

class SyntaxDocument : public PanelDocument {
 protected:
  // Unbound inputs in the last group until the document holds COUNT.
  void FillInputsTo(int count) {
    TLCore::TLEditGroup* group = SetupNode()->GetEditGroup(SetupNode()->GetEditGroupCount() - 1);
    // The count is taken anew on each round, so it both ends the loop and gives each added input a
    // different name.
    while (TLECountOperatorInputs() < count) {
      TLCore::TLEditItemDetailInfo* item = nullptr;
      // A failed ASSERT leaves only this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE
      // to stop the test as well.
      ASSERT_EQ(TLCore::TLEditItemDetailInfo::CreateInstance(
                    TLCore::TLEditItemDetailInfo::eString, item), 0);
      item->SetName(("extra" + std::to_string(TLECountOperatorInputs())).c_str());
      group->AddEditItemDetailInfo(item);
    }
  }
};

// The inputs added are plain strings, so it is the total in the document that counts and not just
// the address inputs. A total of 20 is still accepted and 21 is refused. With the same 21, a text
// input or service 6 passes, so the limit needs service 7 and the destination kind together.
TEST_F(SyntaxDocument, MailAddressInputsAreLimitedToTwenty) {
  ASSERT_NO_FATAL_FAILURE(FillInputsTo(20));
  EXPECT_EQ(TLESyntaxEditor::CheckInputLimit(7, 70150, TLE_SYNTAX_DESTINATION), 0u);
  ASSERT_NO_FATAL_FAILURE(FillInputsTo(21));
  EXPECT_EQ(TLESyntaxEditor::CheckInputLimit(7, 70150, TLE_SYNTAX_DESTINATION), 57348u);
  EXPECT_EQ(TLESyntaxEditor::CheckInputLimit(7, 70150, TLE_SYNTAX_TEXT), 0u);
  EXPECT_EQ(TLESyntaxEditor::CheckInputLimit(6, 70150, TLE_SYNTAX_DESTINATION), 0u);
}

TEST_F(SyntaxDocument, ReapplyingKeepsGroupPositionAndName) {
  TLCore::TLServiceItem* mail = Step(7);
  ASSERT_NE(mail, nullptr);
  TLESyntaxEditor editor(mail, 70050);
  ASSERT_TRUE(editor.HasExisting());
  EXPECT_EQ(editor.InitialLabel(), "Subject");
  TLESyntaxInfo record = editor.RecordFor(TLE_SYNTAX_TEXT_CHOICE);
  record.texts = {"One", "Two"};
  record.defaultText = "Two";
  ASSERT_TRUE(editor.Apply(TLE_SYNTAX_TEXT_CHOICE, record, "Topic"));
  // Each group is shown as its name followed by name:label pairs. Only the label may change:
  // "subject" keeps its name and its second place in the first group, though its kind is now a
  // text choice.
  EXPECT_EQ(Panel(), (std::vector<std::string>{"First[color:Colour subject:Topic]",
                                               "Second[comment:Comment]", "Third[fixed:Fixed]"}));
  ASSERT_NO_FATAL_FAILURE(Reopen());
  TLESyntaxInfo read;
  ASSERT_TRUE(ReadSyntaxInfo(Step(7), 70050, read));
  EXPECT_EQ(read.kind, TLE_SYNTAX_TEXT_CHOICE);
  EXPECT_EQ(read.texts, (std::list<std::string>{"One", "Two"}));
  EXPECT_EQ(read.label, "Topic");
}

TEST_F(SyntaxDocument, NewInputLandsAtTheEndOfTheFirstGroup) {
  TLCore::TLServiceItem* mail = Step(7);
  // Takes the comment input out of the second group first, so the editor finds none and Apply has
  // to choose a place itself.
  ASSERT_TRUE(FindAndRemoveOperatorInput(mail, 70051, nullptr, nullptr, nullptr));
  TLESyntaxEditor fresh(mail, 70051);
  EXPECT_FALSE(fresh.HasExisting());
  TLESyntaxInfo record = fresh.RecordFor(TLE_SYNTAX_TEXT);
  record.defaultText = "note";
  ASSERT_TRUE(fresh.Apply(TLE_SYNTAX_TEXT, record, "Note"));
  std::vector<std::string> panel = Panel();
  ASSERT_EQ(panel.size(), 3u);
  // Searching from position 0 makes this a test of the beginning. The new input's name is left
  // open; only its place after the subject and its label are checked.
  EXPECT_EQ(panel[0].rfind("First[color:Colour subject:Subject ", 0), 0u) << panel[0];
  EXPECT_NE(panel[0].find(":Note]"), std::string::npos) << panel[0];
  // The group that held the old input stays empty, so the new one did not return to its former
  // place.
  EXPECT_EQ(panel[1], "Second[]");
}

TEST_F(SyntaxDocument, WithoutEditGroupsTheInputIsNotAttachedAndNothingIsLost) {
  TLCore::TLServiceItem* mail = Step(7);
  // The editor is created while the input still has its group; the groups go afterwards, so Apply
  // meets a document that changed under it.
  TLESyntaxEditor editor(mail, 70050);
  while (SetupNode()->GetEditGroupCount() > 0)
    SetupNode()->RemoveEditGroup(SetupNode()->GetEditGroup(0));
  TLESyntaxInfo record = editor.RecordFor(TLE_SYNTAX_TEXT);
  EXPECT_FALSE(editor.Apply(TLE_SYNTAX_TEXT, record, "Topic"));
  EXPECT_EQ(SetupNode()->GetEditGroupCount(), 0);
}

TEST_F(SyntaxDocument, AttributeOfAnotherServiceKeepsThePreviousInput) {
  // The scan item has no subject attribute: the mail's previous input must stay.
  TLCore::TLServiceItem* scan = Step(1);
  TLESyntaxEditor editor(scan, 70050);
  TLESyntaxInfo record;
  record.min = 0;
  record.max = 10;
  record.defaultText = "x";
  EXPECT_FALSE(editor.Apply(TLE_SYNTAX_TEXT, record, "Topic"));
  // Apply must refuse before it touches the subject input of the mail step, so the label is still
  // "Subject" and not "Topic".
  EXPECT_EQ(Panel()[0], "First[color:Colour subject:Subject]");
}

// The subject offered with every syntax, so that every page can be shown.
class SyntaxDialog : public SyntaxDocument {
 protected:
  void SetUp() override {
    // The base fixture is set up before the swap and torn down after the table is restored, so it
    // works with the usual attribute rows throughout.
    SyntaxDocument::SetUp();
    saved_ = MAIL_ATTS_INFO;
    saved_size_ = SIZEOF_MAIL_ATTS_INFO;
    MAIL_ATTS_INFO = rows_;
    SIZEOF_MAIL_ATTS_INFO = 1;
  }
  void TearDown() override {
    // The table points into this fixture object, so it has to be put back before the object is
    // destroyed, or the global would dangle.
    MAIL_ATTS_INFO = saved_;
    SIZEOF_MAIL_ATTS_INFO = saved_size_;
    SyntaxDocument::TearDown();
  }
  // Declared before rows_ because members are initialised in that order and the row is built from
  // this array.
  const std::int32_t keywords_[3] = {70113, 70114, -1};
  TLEAttsInfo rows_[1] = {TLEAttsInfo(70050, 4, 1 | 2 | 4 | 8 | 16 | 32 | 64 | 512, 0, 64, 0,
                                      keywords_, 0)};
  TLEAttsInfo* saved_ = nullptr;
  std::int32_t saved_size_ = 0;
};

TEST_F(SyntaxDialog, EveryPageOpensWithAScreenshot) {
  TLESyntaxBaseDlg dialog;
  dialog.SetServiceItem(Step(7));
  dialog.SetAttributeId(70050);
  dialog.Initialize();
  dialog.show();
  // One entry for each of the eight kinds that the replaced row allows.
  ASSERT_EQ(dialog.SyntaxCombo()->count(), 8);
  EXPECT_EQ(dialog.CurrentPage()->GetSyntaxKind(), TLE_SYNTAX_TEXT);  // the existing input's
  EXPECT_EQ(dialog.LabelEdit()->text(), "Subject");
  EXPECT_EQ(fd::test::CutCaptions(&dialog), std::vector<std::string>{}) << "4027";
  QImage whole = dialog.grab().toImage();
  ASSERT_FALSE(whole.isNull());
  EXPECT_TRUE(whole.save(QString(FD_TEST_BINARY_DIR) + "/4027.png"));
  for (int i = 0; i < dialog.SyntaxCombo()->count(); ++i) {
    dialog.SelectSyntax(i);
    TLEDialog* page = dialog.CurrentPage();
    ASSERT_TRUE(page->isVisible()) << i;
    QImage shot = page->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // Pictures are named after the page's template number; the suffix keeps the boolean page from
    // overwriting one saved under the plain number.
    EXPECT_TRUE(shot.save(QString(FD_TEST_BINARY_DIR) + "/" + QString::number(page->TemplateId()) +
                          (page->GetSyntaxKind() == TLE_SYNTAX_BOOLEAN_CHOICE ? "_boolean" : "") +
                          ".png"));
  }
  dialog.reject();
}

TEST_F(SyntaxDialog, CandidatesAddedAndOkWritesTheDocument) {
  TLESyntaxBaseDlg dialog;
  dialog.SetServiceItem(Step(7));
  dialog.SetAttributeId(70050);
  dialog.Initialize();
  dialog.show();
  // findText gives -1 when the caption is missing, which the next check catches before the index
  // is used.
  int index = dialog.SyntaxCombo()->findText(TLEText(2001));
  ASSERT_GE(index, 0);
  dialog.SyntaxCombo()->setCurrentIndex(index);
  TLEDialog* page = dialog.CurrentPage();
  ASSERT_EQ(page->GetSyntaxKind(), TLE_SYNTAX_TEXT_CHOICE);
  // Child widgets are looked up by object name, which here is the control's number; findChild
  // gives null if there is none.
  auto* edit = page->findChild<QLineEdit*>("4064");
  auto* add = page->findChild<QPushButton*>("4061");
  auto* list = page->findChild<QListWidget*>("4063");
  ASSERT_TRUE(edit && add && list);
  EXPECT_FALSE(add->isEnabled());
  for (const char* text : {"Monthly", "Weekly"}) {
    // Typing adds to what is there, and the add button leaves the text in place, so the edit must
    // be cleared each time.
    edit->clear();
    QTest::keyClicks(edit, text);
    ASSERT_TRUE(add->isEnabled());
    QTest::mouseClick(add, Qt::LeftButton);
    EXPECT_EQ(edit->text(), text);  // add keeps the edit's text
  }
  {
    // The answerer has to exist while the click runs, so that it receives the message about the
    // duplicate.
    fd::ui::BoxAnswerer boxes;
    QTest::mouseClick(add, Qt::LeftButton);  // "Weekly" again
    ASSERT_EQ(boxes.requests().size(), 1u);
    EXPECT_EQ(boxes.requests()[0].text, TLELoadString(1017));
  }
  EXPECT_EQ(list->count(), 3);  // the value "Hello" and the two added
  dialog.LabelEdit()->setText("Period");
  // The button named "1" accepts the dialog, which writes both the candidates and the new label to
  // the document.
  QTest::mouseClick(dialog.findChild<QPushButton*>("1"), Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);

  ASSERT_NO_FATAL_FAILURE(Reopen());
  // Read back with the usual row (text or text choice).
  MAIL_ATTS_INFO = saved_;
  SIZEOF_MAIL_ATTS_INFO = saved_size_;
  TLESyntaxInfo read;
  ASSERT_TRUE(ReadSyntaxInfo(Step(7), 70050, read));
  EXPECT_EQ(read.kind, TLE_SYNTAX_TEXT_CHOICE);
  EXPECT_EQ(read.texts, (std::list<std::string>{"Hello", "Monthly", "Weekly"}));
  // The subject's former value stays the default; adding candidates does not move it.
  EXPECT_EQ(read.defaultText, "Hello");
  EXPECT_EQ(read.label, "Period");
  EXPECT_EQ(Panel()[0], "First[color:Colour subject:Period]");
}

TEST_F(SyntaxDialog, OkRefusesAnOverlongLabel) {
  TLESyntaxBaseDlg dialog;
  dialog.SetServiceItem(Step(7));
  dialog.SetAttributeId(70050);
  dialog.Initialize();
  // One character over the limit of 32. The refusal must show one message, with both limits filled
  // in, and leave the dialog unaccepted.
  dialog.LabelEdit()->setText(QString(33, 'a'));
  fd::ui::BoxAnswerer boxes;
  dialog.accept();
  ASSERT_EQ(boxes.requests().size(), 1u);
  EXPECT_EQ(boxes.requests()[0].text, "Enter between 1 and 32 characters.");
  EXPECT_NE(dialog.result(), QDialog::Accepted);
}

}  // namespace

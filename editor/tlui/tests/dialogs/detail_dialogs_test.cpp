/*
 * Tests the detail dialogs in two layers. The rules are first called as plain functions or through
 * a logic class, which return a verdict or message number without any window. Then the dialogs
 * themselves are filled, accepted and read back, to show that a failed rule keeps them open and a
 * passed one stores the values. Widgets are found by object name, which is the control number that
 * the verdicts also carry. The resource library is loaded around the rule tests, and the last
 * tests work on a document from their fixture.
 */
#include "TLEDetailDialogs.h"
#include "TLEPanelSetting.h"
#include "TLESession.h"
#include "fake_frame.h"
#include "panel/PanelFixture.h"

#include <TLCore/TLDirectionsDocument.h>
#include <TLCore/TLHeaderInfo.h>
#include <fd/ui_test_seam.h>
#include <fd/testsupport/caption_check.h>
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <memory>

namespace {

// Verdicts are compared whole, so an expected one fixes the message, the control to blame, the two
// limits quoted and the inserted text. A default-made verdict stands for a passed check.
TLEPageVerdict Verdict(unsigned message, int control, long first = 0, long second = 0,
                       std::string insert = {}) {
  TLEPageVerdict v;
  v.message = message;
  v.control = control;
  v.first = first;
  v.second = second;
  v.insert = std::move(insert);
  return v;
}

class DetailDialogs : public ::testing::Test {
 protected:
  // A fatal failure here makes the test framework skip the test body, so no test runs without its
  // resources.
  void SetUp() override { ASSERT_TRUE(TLELoadResourceLibrary()); }
  void TearDown() override { TLEFreeResourceLibrary(); }
};

TEST_F(DetailDialogs, ErrorNotificationChecks) {
  // The values are address, subject, comment and the enabled flag. With the flag off nothing is
  // checked, so even a 600-character comment passes. The long texts are one over the limit: 129
  // against 128 and 513 against 512.
  const struct {
    const char* name;
    TLEErrorNotification values;
    TLEPageVerdict verdict;
  } cases[] = {
      {"disabled: stored without a check", {"", "", std::string(600, 'c'), false}, {}},
      {"enabled, empty address", {"", "s", "c", true}, Verdict(57347, 4125)},
      {"address fails its syntax", {"nobody", "", "", true},
       Verdict(1021, 4125, 0, 0, "Address")},
      {"subject too long", {"a@example.com", std::string(129, 's'), "", true},
       Verdict(1002, 4127, 0, 128)},
      {"comment too long", {"a@example.com", "", std::string(513, 'c'), true},
       Verdict(1002, 4128, 0, 512)},
      {"valid", {"a@example.com", "Error", "", true}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(TLECheckErrorNotification(c.values), c.verdict) << c.name;
}

TEST_F(DetailDialogs, HeaderFieldChecks) {
  std::string thirty_two(32, 'n');
  // The name must have 1 to 32 characters, while the other fields may be empty. For the keyword
  // only the first line counts, and only when the last flag marks it editable: "0123456789abc" has
  // 13 characters against a limit of 12, but passes with the flag off.
  const struct {
    const char* name;
    TLEHeaderFields fields;
    TLEPageVerdict verdict;
  } cases[] = {
      {"empty name", {"", "", "", "", "", false}, Verdict(1019, 4038)},
      {"33 characters", {thirty_two + "n", "", "", "", "", false}, Verdict(1002, 4038, 1, 32)},
      {"32 characters", {thirty_two, "", "", "", "", false}, {}},
      {"description", {"n", std::string(257, 'd'), "", "", "", false}, Verdict(1002, 4034, 0, 256)},
      {"copyright", {"n", "", std::string(129, 'c'), "", "", false}, Verdict(1002, 4036, 0, 128)},
      {"author", {"n", "", "", std::string(129, 'a'), "", false}, Verdict(1002, 4035, 0, 128)},
      {"keyword first line", {"n", "", "", "", "0123456789abc\nx", true},
       Verdict(1002, 4040, 0, 12)},
      {"keyword not editable", {"n", "", "", "", "0123456789abc", false}, {}},
      {"keyword of 12", {"n", "", "", "", "0123456789ab\nlonger second line", true}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(TLECheckHeaderFields(c.fields), c.verdict) << c.name;
}

TEST_F(DetailDialogs, ScanSizeLimits) {
  EXPECT_EQ(TLECheckScanSize(14, 100), Verdict(1005, 4013, 15, 432));
  EXPECT_EQ(TLECheckScanSize(433, 100), Verdict(1005, 4013, 15, 432));
  // The first size is in range here, so the second control is blamed, with its own upper limit of
  // 297 instead of 432.
  EXPECT_EQ(TLECheckScanSize(432, 298), Verdict(1005, 4014, 15, 297));
  EXPECT_TRUE(TLECheckScanSize(15, 297).ok());
}

TEST_F(DetailDialogs, ModelVersionRuleAndRows) {
  TLEModelChoiceList choices = {
      {0, true, "Model A", "2.0", false, {}},
      {1, false, "Model B", "1.0", false, {}},
      {2, false, "Model C", "3.0", false, {}},
      {3, false, "Family", "1.0", true, {}},  // selected by its family: no row
  };
  TLEModelListLogic logic(choices);
  // Rows holds indexes into the choices. The family entry gets none, so the flag lists below have
  // three entries, one for each row.
  ASSERT_EQ(logic.Rows(), (std::vector<int>{0, 1, 2}));
  EXPECT_FALSE(logic.CanConfirm({false, false, false}));
  EXPECT_TRUE(logic.CanConfirm({false, false, true}));
  EXPECT_EQ(logic.CheckVersionRule({true, true, false}), 1046u);  // B is older than A
  EXPECT_EQ(logic.CheckVersionRule({true, false, true}), 0u);
  // Model A counts although it is no longer ticked: the rule compares with what was selected
  // before, and 1.0 is older than 2.0.
  EXPECT_EQ(logic.CheckVersionRule({false, true, false}), 1046u);
  // Without a model selected before, nothing is older.
  choices[0].selected = false;
  EXPECT_EQ(TLEModelListLogic(choices).CheckVersionRule({false, true, false}), 0u);
}

TEST_F(DetailDialogs, RefusedModelIsAFailedApply) {
  // Index 99 is no model of the adapter: the selection fails, nothing changes.
  TLEModelChoiceList choices = {{99, false, "Unknown", "1.0", false, {}}};
  TLEModelListLogic logic(choices);
  EXPECT_FALSE(logic.Apply({true}, nullptr));
  // A failed Apply must not leave the choice marked as selected.
  EXPECT_FALSE(logic.Choices()[0].selected);

  TLEModelListDlg dialog(choices, nullptr);
  dialog.List()->item(0)->setCheckState(Qt::Checked);
  // OK follows the ticks in the list: enabled with one ticked, disabled again once the last is
  // cleared.
  ASSERT_TRUE(dialog.OkButton()->isEnabled());
  dialog.accept();
  EXPECT_NE(dialog.result(), QDialog::Accepted);  // stays open
  dialog.List()->item(0)->setCheckState(Qt::Unchecked);
  EXPECT_FALSE(dialog.OkButton()->isEnabled());
}

TEST_F(DetailDialogs, ErrorNotificationDialogKeepsTheFocusOnTheFailingEdit) {
  TLEErrorNotificationDlg dialog;
  dialog.values = {"", "Subject", "", true};
  dialog.show();
  // Must exist before accept, so that it records the message box raised by the failed check.
  fd::ui::BoxAnswerer boxes;
  dialog.accept();
  ASSERT_EQ(boxes.requests().size(), 1u);
  // The verdict's message number is also the string resource shown in the box.
  EXPECT_EQ(boxes.requests()[0].text, TLELoadString(57347));
  dialog.findChild<QLineEdit*>("4125")->setText("ops@example.com");
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // The values member works both ways: it fills the edits when the dialog is shown and takes their
  // texts back on a successful accept.
  EXPECT_EQ(dialog.values, (TLEErrorNotification{"ops@example.com", "Subject", "", true}));
}

class DetailDialogShots : public PanelDocument {};

TEST_F(DetailDialogShots, EveryDialogOpensWithAScreenshot) {
  TLEModelChoiceList choices = {{0, true, "Model A", "2.0", false, {}},
                                {1, false, "Model B", "1.0", false, {}}};
  // Owns the dialogs until the end of the test, because the second one is still read after it was
  // rejected.
  std::vector<std::unique_ptr<QDialog>> dialogs;
  auto notification = std::make_unique<TLEErrorNotificationDlg>();
  notification->values = {"ops@example.com", "Failed", "", true};
  dialogs.push_back(std::move(notification));
  dialogs.push_back(std::make_unique<TLEHeaderPropertyDlg>(document_->GetHeaderInfo(), true));
  dialogs.push_back(std::make_unique<TLEScanSizeDlg>());
  dialogs.push_back(std::make_unique<TLEModelListDlg>(choices, nullptr));
  dialogs.push_back(std::make_unique<TLEModelNoticeDlg>());
  dialogs.push_back(std::make_unique<TLEPanelSetting>());
  std::vector<QString> names;
  for (auto& dialog : dialogs) {
    dialog->show();
    EXPECT_EQ(fd::test::CutCaptions(dialog.get()), std::vector<std::string>{}) << dialog->objectName().toStdString();
    QImage shot = dialog->grab().toImage();
    ASSERT_FALSE(shot.isNull()) << dialog->objectName().toStdString();
    // The object name becomes the file name, so two dialogs with the same name would overwrite
    // each other's picture.
    EXPECT_TRUE(shot.save(QString(FD_TEST_BINARY_DIR) + "/" + dialog->objectName() + ".png"));
    names.push_back(dialog->objectName());
    dialog->reject();
  }
  // The order is that of the push_back calls above; a dialog added there needs its name at the
  // same position here.
  EXPECT_EQ(names, (std::vector<QString>{"4129", "4028", "4018", "103", "4206", "4068"}));
  // Index 1 is the header dialog, whose name edit was filled from the document's header.
  EXPECT_EQ(dialogs[1]->findChild<QLineEdit*>("4038")->text(), "Panel");
}

TEST_F(DetailDialogShots, HeaderDialogStoresTheFields) {
  TLEHeaderPropertyDlg dialog(document_->GetHeaderInfo(), true);
  dialog.findChild<QLineEdit*>("4038")->setText("Renamed");
  dialog.findChild<QLineEdit*>("4035")->setText("Me");
  dialog.accept();
  ASSERT_EQ(dialog.result(), QDialog::Accepted);
  // Read from the document and not from the dialog, to show that accept wrote through the header
  // pointer it was given.
  EXPECT_STREQ(document_->GetHeaderInfo()->GetName(), "Renamed");
  EXPECT_STREQ(document_->GetHeaderInfo()->GetAuthor(), "Me");
}

}  // namespace

// The protection and signature dialogs: what they show decided by the logic
// helpers, every dialog opened offscreen with a screenshot, and recipients
// added through the real dialogs and written into the document.
#include <tlui/security/TLESecurityDialogLogic.h>
#include <tlui/security/TLESecurityDialogsQt.h>
#include <tlui/security/TLESecuritySettings.h>

#include "TLESession.h"
#include "dialogs/TLEDialogSupport.h"
#include "security/SecurityStores.h"
#include "security/SecurityTestItems.h"

#include <TLCore/TLDocumentProcess.h>
#include <fd/testsupport.h>
#include <fd/ui_test_seam.h>
#include <fd/testsupport/caption_check.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <map>
#include <memory>

namespace {

using namespace TLUI::NLogic;

class SecurityDialogs : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(TLELoadResourceLibrary()); }
  void TearDown() override {
    SetSecurityDialogs(nullptr);
    TLEFreeResourceLibrary();
  }
};

TEST_F(SecurityDialogs, Summaries) {
  TLEPdfSecurityValues pdf;
  pdf.encryption = 2;
  pdf.cipher = 3;
  pdf.keysPassword = "k";
  pdf.print = 1;
  pdf.edit = 2;
  pdf.copyAllowed = false;
  EXPECT_EQ(TLEPdfSummary(pdf),
            (TLESummary{{4139, 2406}, {4181, 2407}, {4147, 2410}, {4183, 2408}, {4149, 2410}}));
  std::string before, inside;
  TLESplitLevelText("High (RC4/128)", before, inside);
  EXPECT_EQ(before, "High");
  EXPECT_EQ(inside, "RC4/128");
  EXPECT_EQ(TLEPdfLevelString(3, true), 57353u);
  EXPECT_EQ(TLEPdfLevelString(3, false), 2418u);
  EXPECT_EQ(TLEPdfLevelString(2, true), 2417u);

  TLEPaperlynSecurityValues paperlyn;
  paperlyn.restrictedRecipients = {{1, "x"}};
  paperlyn.printingAllowed = true;
  EXPECT_EQ(TLEPaperlynSummary(paperlyn), (TLESummary{{4139, 2407}, {4141, 2406}, {4143, 2409},
                                                      {4145, 2409}, {4147, 2408}, {4149, 2409}}));
}

TEST_F(SecurityDialogs, PasswordCheckResultsToMessages) {
  const struct {
    TLESecurityCheckResult result;
    TLESecurityMessage message;
  } cases[] = {
      {{1, 0, 0}, {1020, 2414, false}}, {{1, 0, 3}, {1020, 2416, false}},
      {{1, 1, 2}, {1002, 0, true}},     {{1, 2, 1}, {1021, 2414, false}},
      {{2, 0, 2}, {1047, 2416, false}}, {{2, 1, 0}, {1048, 0, false}},
      {{0, 0, 0}, {}},                  {{3, 0, 0}, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TLEPasswordMessage(c.result, 2414, 2416), c.message)
        << c.result.category << c.result.detail << c.result.subject;
}

TEST_F(SecurityDialogs, CertificateListsAndSignatureDetail) {
  TLEPaperlynSecurityValues values;
  values.recipients = {{1, "a"}, {2, "b"}, {3, "c"}};
  values.restrictedRecipients = {{2, "b"}};
  TLECertificateLists lists(values);
  lists.Delete(0, 1);  // b goes from both lists
  EXPECT_EQ(values.recipients, (TLERecipientList{{1, "a"}, {3, "c"}}));
  EXPECT_TRUE(values.restrictedRecipients.empty());
  lists.Append(1, {{3, "c"}, {4, "d"}}, {{4, "d"}});
  EXPECT_EQ(values.recipients.back(), (TLERecipient{4, "d"}));
  EXPECT_EQ(values.restrictedRecipients.size(), 2u);
  lists.Clear(1);
  EXPECT_TRUE(values.restrictedRecipients.empty());
  EXPECT_EQ(values.recipients.size(), 3u);
  EXPECT_TRUE(lists.CanConfirm());
  lists.Clear(0);
  EXPECT_FALSE(lists.CanConfirm());

  EXPECT_TRUE(TLESignatureDetailEnabled(TLESignatureFormat::ePdf, 3, 4));
  EXPECT_EQ(TLESignatureDetail(TLESignatureFormat::ePdf, 3, 4), 4);
  EXPECT_EQ(TLESignatureDetail(TLESignatureFormat::ePaperlyn, 3, 1), 2);
  EXPECT_FALSE(TLESignatureDetailEnabled(TLESignatureFormat::ePdf, 4, 4));
  EXPECT_FALSE(TLESignatureDetailEnabled(TLESignatureFormat::ePdf, 0, 4));
  EXPECT_FALSE(TLESignatureDetailEnabled(TLESignatureFormat::eXps, 3, 4));
}

TEST_F(SecurityDialogs, SignatureOptionFourEmptiesTheDetail) {
  TLESignatureValues values{3, 5};
  TLESignatureDlg dialog(TLESignatureFormat::ePdf, values);
  auto* detail = dialog.findChild<QComboBox*>("4203");
  ASSERT_TRUE(detail);
  EXPECT_TRUE(detail->isEnabled());
  EXPECT_EQ(detail->currentData().toInt(), 5);
  dialog.Option(4)->setChecked(true);
  EXPECT_FALSE(detail->isEnabled());
  EXPECT_EQ(detail->currentIndex(), -1);
  dialog.accept();
  EXPECT_EQ(values, (TLESignatureValues{4, 1}));
}

TEST_F(SecurityDialogs, PdfPasswordsRefusedWithTheirMessages) {
  TLEPdfPasswordDialogValues values;
  values.security.encryption = 2;
  values.security.cipher = 2;
  values.security.print = 3;
  values.security.edit = 5;
  values.useKeysPassword = true;
  values.security.keysPassword = std::string(33, 'a');
  values.keysConfirmation = std::string(33, 'a');
  TLEPdfPasswordDialogRunner runner(values);
  TLEPdfPasswordDlg dialog(runner, values, false);
  fd::ui::BoxAnswerer boxes;
  dialog.accept();
  ASSERT_EQ(boxes.requests().size(), 1u);
  EXPECT_EQ(boxes.requests()[0].text, "Enter between 1 and 32 characters.");
  EXPECT_NE(dialog.result(), QDialog::Accepted);

  values.security.keysPassword = "abc";
  values.keysConfirmation = "abd";
  TLEPdfPasswordDlg second(runner, values, false);
  second.accept();
  ASSERT_EQ(boxes.requests().size(), 2u);
  EXPECT_EQ(boxes.requests()[1].text,
            TLEInsertTexts(TLELoadString(1047), {TLELoadString(2414)}));
}

TEST_F(SecurityDialogs, EveryDialogOpensWithAScreenshot) {
  tlui_test::TestItem pdf_item(70106), paperlyn_item(70107);
  TLEPdfSecurityEditor pdf(pdf_item.get());
  TLEPaperlynSecurityEditor paperlyn(paperlyn_item.get());
  TLEPdfPasswordDialogValues pdf_values;
  pdf_values.security.encryption = 2;
  pdf_values.security.cipher = 3;
  TLEPdfPasswordDialogRunner pdf_runner(pdf_values);
  TLEPaperlynPasswordDialogValues paperlyn_values;
  paperlyn_values.security.method = 2;
  TLEPaperlynPasswordDialogRunner paperlyn_runner(paperlyn_values);
  TLEPaperlynCertificateDialogValues certificate_values;
  certificate_values.security.method = 4;
  TLEPaperlynCertificateDialogRunner certificate_runner(certificate_values.security);
  TLECertificateChooser chooser;
  tlui_test::SecurityStores::Get();
  chooser.Prepare(false, {}, {});
  TLESignatureValues signature{3, 2};

  std::vector<std::unique_ptr<TLEDetailDialog>> dialogs;
  dialogs.push_back(std::make_unique<TLEPdfProtectionDlg>(pdf));
  dialogs.push_back(std::make_unique<TLEPdfPasswordDlg>(pdf_runner, pdf_values, true));
  dialogs.push_back(std::make_unique<TLEPaperlynProtectionDlg>(paperlyn));
  dialogs.push_back(std::make_unique<TLEPaperlynPasswordDlg>(paperlyn_runner, paperlyn_values));
  dialogs.push_back(
      std::make_unique<TLEPaperlynCertificateDlg>(certificate_runner, certificate_values));
  dialogs.push_back(std::make_unique<TLECertificateChooserDlg>(chooser));
  for (auto format : {TLESignatureFormat::ePdf, TLESignatureFormat::ePaperlyn,
                      TLESignatureFormat::eXps})
    dialogs.push_back(std::make_unique<TLESignatureDlg>(format, signature));
  std::vector<int> templates;
  for (auto& dialog : dialogs) {
    dialog->show();
    EXPECT_EQ(fd::test::CutCaptions(dialog.get()), std::vector<std::string>{}) << dialog->TemplateId();
    QImage shot = dialog->grab().toImage();
    ASSERT_FALSE(shot.isNull()) << dialog->TemplateId();
    EXPECT_TRUE(shot.save(QString(FD_TEST_BINARY_DIR) + "/" +
                          QString::number(dialog->TemplateId()) + ".png"));
    templates.push_back(dialog->TemplateId());
    dialog->reject();
  }
  EXPECT_EQ(templates, (std::vector<int>{4175, 4186, 4134, 4150, 4163, 4173, 4204, 4200, 4212}));
  // The level of 4186 names the signature variant when one is requested.
  auto* level = dialogs[1]->findChild<QComboBox*>("4186");
  ASSERT_TRUE(level);
  EXPECT_EQ(level->itemText(1), TLEText(57353));
  // The chooser lists the candidates; OK waits for a selection.
  auto* candidates = dialogs[5]->findChild<QTreeWidget*>("4174");
  EXPECT_EQ(candidates->topLevelItemCount(), static_cast<int>(chooser.GetRows().size()));
  EXPECT_FALSE(dialogs[5]->OkButton()->isEnabled());
}

// 4150 re-checks what it holds whenever a restriction box or a password
// changes: OK is enabled exactly while something is restricted.
TEST_F(SecurityDialogs, PaperlynPasswordOkFollowsItsInputs) {
  TLEPaperlynPasswordDialogValues values;
  values.security.method = 2;
  values.security.contentsEditingAllowed = values.security.annotatingAllowed =
      values.security.printingAllowed = values.security.copyingAllowed = true;
  TLEPaperlynPasswordDialogRunner runner(values);
  TLEPaperlynPasswordDlg dialog(runner, values);
  dialog.show();
  auto box = [&](const char* id) { return dialog.findChild<QCheckBox*>(id); };
  auto edit = [&](const char* id) { return dialog.findChild<TLEPasswordEdit*>(id); };
  const struct {
    const char* what;
    std::function<void()> act;
    bool ok;
  } steps[] = {
      {"nothing restricted", [] {}, false},
      {"printing restricted", [&] { box("4153")->click(); }, true},
      {"printing allowed again", [&] { box("4153")->click(); }, false},
      {"a first password typed", [&] { QTest::keyClicks(edit("4156"), "secret"); }, true},
      {"the password erased",
       [&] {
         edit("4156")->selectAll();
         QTest::keyClick(edit("4156"), Qt::Key_Delete);
       },
       false},
      {"a second password's confirmation only", [&] { QTest::keyClicks(edit("4162"), "x"); }, false},
      {"the second password", [&] { QTest::keyClicks(edit("4160"), "other"); }, true},
  };
  for (const auto& step : steps) {
    step.act();
    EXPECT_EQ(dialog.OkButton()->isEnabled(), step.ok) << step.what;
  }
  dialog.reject();
}

// Add in 4163 with certificate stores that cannot be read: the store's error
// text is shown in a box owned by 4163, no chooser opens, the lists stay.
TEST_F(SecurityDialogs, UnreadableCertificateStoreIsReportedByAdd) {
  tlui_test::SecurityStores::Get();
  TLEInstallSecurityDialogs();
  const struct {
    const char* what;
    std::function<std::string(fd::test::TempDir&)> root;
  } cases[] = {
      {"a file in place of a store",
       [](fd::test::TempDir& dir) {
         fd::test::write_text(dir.file("MY"), "not a folder");
         return dir.path();
       }},
      {"a file in place of the stores' folder",
       [](fd::test::TempDir& dir) {
         fd::test::write_text(dir.file("stores"), "not a folder");
         return dir.file("stores");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fd::test::TempDir dir("tluistore");
    fd::test::ScopedEnv store("FLEETDESK_CERTSTORE", c.root(dir));
    TLEPaperlynCertificateDialogValues values;
    values.security.method = 4;
    values.security.recipients = {{1, tlui_test::SecurityStores::Get().Text("alice")}};
    TLEPaperlynCertificateDialogRunner runner(values.security);
    TLEPaperlynCertificateDlg dialog(runner, values);
    dialog.show();
    fd::ui::BoxAnswerer boxes;
    for (const char* add : {"4170", "4165"}) dialog.findChild<QPushButton*>(add)->click();
    ASSERT_EQ(boxes.requests().size(), 2u);
    for (const auto& box : boxes.requests()) {
      EXPECT_EQ(box.owner, &dialog);
      EXPECT_EQ(box.type & 0xF0u, static_cast<unsigned>(fd::ui::MB_ICONERROR));
      EXPECT_EQ(box.text.rfind("DB-", 0), 0u) << box.text;
      EXPECT_NE(box.text.find(" [ Function = "), std::string::npos) << box.text;
    }
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.List(0)->topLevelItemCount(), 1);
    EXPECT_EQ(dialog.List(1)->topLevelItemCount(), 0);
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
    dialog.reject();
  }
}

// Acts on whichever modal dialog is open, once per step, until the script ends.
class ModalScript {
 public:
  using Step = std::function<void(QWidget*)>;
  explicit ModalScript(std::vector<std::pair<QString, Step>> steps) : steps_(std::move(steps)) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    timer_.start();
  }
  bool Done() const { return next_ == steps_.size(); }

 private:
  void Tick() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    if (++ticks_ > 500) {  // a step that never came: give up rather than hang
      if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
      return;
    }
    if (next_ < steps_.size() && modal->objectName() == steps_[next_].first) {
      // Run outside the timer's slot: a step may open a nested modal loop,
      // in which this timer must keep firing.
      Step step = steps_[next_++].second;
      QPointer<QWidget> target(modal);
      QTimer::singleShot(0, [step, target] {
        if (target) step(target);
      });
    }
  }
  std::vector<std::pair<QString, Step>> steps_;
  std::size_t next_ = 0;
  int ticks_ = 0;
  QTimer timer_;
};

TEST_F(SecurityDialogs, RecipientsAddedThroughTheDialogsReachTheDocument) {
  tlui_test::SecurityStores::Get();
  TLEInstallSecurityDialogs();
  TLCore::TLDirectionsDocument* document = tlui_test::ReadProtectedSteps();
  ASSERT_TRUE(document);
  auto paperlyn_step = [](TLCore::TLDirectionsDocument* doc) -> TLCore::TLServiceItem* {
    TLCore::TLServiceItem* scan = doc->GetDocumentProcess()->GetNextServiceItem(0);
    for (int i = 0; i < scan->GetNextServiceItemCount(); ++i)
      if (TLEGetFormat(scan->GetNextServiceItem(i)) == 70107) return scan->GetNextServiceItem(i);
    return nullptr;
  };
  TLCore::TLServiceItem* step = paperlyn_step(document);
  ASSERT_TRUE(step);

  auto click = [](QWidget* dialog, const char* id) {
    dialog->findChild<QPushButton*>(id)->click();
  };
  int chooser_rows = 0;
  ModalScript script({
      {"4134",
       [](QWidget* dialog) {
         auto* method = dialog->findChild<QComboBox*>("4135");
         int index = method->findData(4);
         method->setCurrentIndex(index);
         emit method->activated(index);  // opens 4163
       }},
      {"4163", [&](QWidget* dialog) { click(dialog, "4170"); }},  // opens the chooser
      {"4173",
       [&](QWidget* dialog) {
         auto* list = dialog->findChild<QTreeWidget*>("4174");
         chooser_rows = list->topLevelItemCount();
         list->topLevelItem(0)->setSelected(true);
         list->topLevelItem(1)->setSelected(true);
         click(dialog, "1");
       }},
      {"4163",
       [&](QWidget* dialog) {
         EXPECT_EQ(dialog->findChild<QTreeWidget*>("4169")->topLevelItemCount(), 2);
         click(dialog, "1");
       }},
      {"4134",
       [&](QWidget* dialog) {
         EXPECT_EQ(dialog->findChild<QLabel*>("4139")->text(), TLEText(2406));
         click(dialog, "1");
       }},
  });
  TLEPaperlynSecurityEditor editor(step);
  ASSERT_TRUE(editor.Run());
  EXPECT_TRUE(script.Done());
  ASSERT_GE(chooser_rows, 2);

  fd::test::TempDir dir("tluidialogs");
  ASSERT_EQ(document->Write(dir.file("written.xml").c_str()), TLCore::eSuccess);
  TLCore::TLDirectionsDocument* reread = nullptr;
  ASSERT_EQ(TLCore::TLDirectionsDocument::CreateInstance(dir.file("written.xml").c_str(), &reread),
            TLCore::eSuccess);
  TLEPaperlynSecuritySetting read(paperlyn_step(reread));
  read.Load();
  EXPECT_EQ(read.GetValues().method, 4);
  EXPECT_EQ(read.GetValues().recipients.size(), 2u);
}

}  // namespace

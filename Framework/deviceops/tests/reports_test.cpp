// Result reports, the duplicate list, the device-type question and its
// status list.
#include "deviceops_support.h"

#include <deviceops/CRVUntypedDevicesStatus.h>
#include <deviceops/CRVDeviceTypeQuestion.h>
#include <deviceops/CRVDuplicatedMsgDlg.h>
#include <deviceops/CRVReportResultDlg.h>

#include <fd/ui.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <functional>
#include <string>

using namespace deviceops_test;

namespace {

// Qt needs an application object before the first widget is constructed, so SetUp calls App()
// ahead of each test body.
class Reports : public ::testing::Test {
 protected:
  void SetUp() override { App(); }
};

// Looks a control up by its number, which the dialogs use in decimal form as the Qt object name.
// findChild gives null when nothing has that name, and the callers use the result unchecked, so ID
// must exist in DIALOG.
QWidget* Child(QWidget* dialog, int id) { return dialog->findChild<QWidget*>(QString::number(id)); }

// One combination of texts with the layout expected from it. The three numbers are pixel distances
// relative to a report that has all its parts, not absolute positions.
struct ReportCase {
  const char* heading1;
  const char* heading2;
  const char* body;
  int shrink;       // how much shorter than the full report
  int body_up;      // how far the body box moved up
  int ok_up;        // how far OK moved up
};

// Lays out one report with every part filled and measures its parts, then checks that each shorter
// report shrinks by exactly the height of what it leaves out. With an empty second heading the
// body and OK both rise by secondHeight; with an empty body only OK rises, because nothing above
// the body went away. An empty first heading collapses nothing, so its row is all zeros.
TEST_F(Reports, LeftOutPartsCollapse) {
  CRVReportResultDlg full;
  full.SetTexts("Add Device", "First", "Second", "Body");
  full.OnInitDialog();
  // The expected shifts come from the laid-out reference dialog, so the table holds for whatever
  // font and style the test machine uses.
  const int height = full.height();
  const int bodyHeight = Child(&full, 1000)->height();
  const int secondHeight = Child(&full, 1005)->height();
  const ReportCase cases[] = {
      {"First", "Second", "Body", 0, 0, 0},
      {"First", "", "Body", secondHeight, secondHeight, secondHeight},
      {"First", "Second", "", bodyHeight, 0, bodyHeight},
      {"First", "", "", secondHeight + bodyHeight, secondHeight, secondHeight + bodyHeight},
      {"", "Second", "Body", 0, 0, 0},
  };
  for (const ReportCase& c : cases) {
    CRVReportResultDlg dialog;
    dialog.SetTexts("Paste Device", c.heading1, c.heading2, c.body);
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.height(), height - c.shrink) << c.heading2 << "/" << c.body;
    EXPECT_EQ(dialog.width(), full.width());
    EXPECT_EQ(Child(&dialog, 1000)->y(), Child(&full, 1000)->y() - c.body_up);
    EXPECT_EQ(Child(&dialog, fd::ui::IDOK)->y(), Child(&full, fd::ui::IDOK)->y() - c.ok_up);
    // isHidden() reports an explicit hide and so works on a dialog that was not shown; isVisible()
    // would be false for all of its children here.
    EXPECT_EQ(Child(&dialog, 1005)->isHidden(), *c.heading2 == 0);
    EXPECT_EQ(Child(&dialog, 1000)->isHidden(), *c.body == 0);
    EXPECT_EQ(static_cast<QLabel*>(Child(&dialog, 1167))->text().toStdString(), c.heading1);
    EXPECT_EQ(dialog.windowTitle(), "Paste Device");
  }
  full.show();
  Screenshot(&full, "result_report");
}

TEST_F(Reports, ShowReportRunsModally) {
  // ShowReport blocks in its own event loop, so the checks and the click are queued beforehand and
  // run inside that loop. Without the click the call would not return.
  QTimer::singleShot(0, [] {
    QWidget* shown = QApplication::activeModalWidget();
    // A failed ASSERT leaves only this lambda, not the test body; it keeps the lines below from
    // using a null window.
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->objectName(), "308");
    static_cast<QPushButton*>(Child(shown, fd::ui::IDOK))->click();
  });
  CRVReportResultDlg::ShowReport("Add Device", "Failed to retrieve the latest attributes from the device.", "",
                                 "10.0.0.1 : Job Templates");
}

TEST_F(Reports, AddedDevicesOneLineEach) {
  CRVAddTargetReportDlg dialog;
  dialog.SetLines({"Test Product : 10.0.0.1", "Test Product : 10.0.0.2", "Other : host"});
  dialog.OnInitDialog();
  auto* box = static_cast<QTextEdit*>(Child(&dialog, 1154));
  // Each line gets its own line break, the last one included: three lines give three breaks.
  EXPECT_EQ(box->toPlainText().toStdString(), "Test Product : 10.0.0.1\nTest Product : 10.0.0.2\nOther : host\n");
  EXPECT_TRUE(box->isReadOnly());
  dialog.show();
  Screenshot(&dialog, "added_devices");
}

// Runs the dialog in both modes. The first sentence is the same in each; the second gives the
// reason, a duplicate address in mode 0 and no fax functions in mode 1.
TEST_F(Reports, DuplicateListModesAndSelectAll) {
  for (int mode : {0, 1}) {
    CRVDuplicatedMsgDlg dialog;
    dialog.mode = mode;
    dialog.lines = {"Test Product : 10.0.0.1\r\n    Location: lab\r\n", "Other : host\r\n"};
    dialog.OnInitDialog();
    const std::string first = static_cast<QLabel*>(Child(&dialog, 1151))->text().toStdString();
    const std::string second = static_cast<QLabel*>(Child(&dialog, 1152))->text().toStdString();
    EXPECT_EQ(first, "The following device cannot be added to the service.  ");
    EXPECT_EQ(second, mode == 1 ? "Devices with the above IP addresses or host names do not have fax functions."
                                : "There is already a device with the same IP address/hostname.  ");
    QTextEdit* list = dialog.GetList();
    EXPECT_TRUE(list->isReadOnly());
    // The first entry brings two CRLF pairs and the second brings one, and each pair must count as
    // a single line break: 2 + 1 = 3.
    EXPECT_EQ(list->toPlainText().count('\n'), 3);
    dialog.show();
    QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
    // Qt returns selected text with paragraph separators in place of newlines, so the two strings
    // differ in content and only their lengths can be compared.
    EXPECT_EQ(list->textCursor().selectedText().size(), list->toPlainText().size());
    if (mode == 1) Screenshot(&dialog, "duplicate_list");
  }
}

// The caption is built from the service name given to SetResult followed by " - Status", and the
// list ends each device with a line break.
TEST_F(Reports, StatusListAfterCancelledImport) {
  CRVDeviceSpecifyResult dialog;
  dialog.SetResult("Job Templates", {"Test Product : 10.0.0.1", "Test Product : 10.0.0.2"});
  dialog.OnInitDialog();
  EXPECT_EQ(dialog.windowTitle(), "Job Templates - Status");
  auto* list = static_cast<QTextEdit*>(Child(&dialog, 1163));
  EXPECT_EQ(list->toPlainText().toStdString(), "Test Product : 10.0.0.1\nTest Product : 10.0.0.2\n");
  EXPECT_TRUE(list->isReadOnly());
  dialog.show();
  Screenshot(&dialog, "import_status");
}

// ---- the device-type question ------------------------------------------------------

constexpr const char kModel[] = "1.3.6.1.4.1.297.1.11.93.1.21.6.1";

// Provides a device-type list with one model, two software versions below it, and a product
// without versions, so that both the question with choices and the one without can be asked.
class DeviceTypeQuestion : public DeviceOps {
 protected:
  void SetUp() override {
    DeviceOps::SetUp();
    const std::string model = kModel;
    // Builds a software version of the model: its OID is the model's with ROM appended, and its
    // extra elements tie it to the model and give the name shown in the list. future("3") becomes
    // kModel + ".3", named "ROM 3".
    auto future = [&](const char* rom) {
      return DeviceType(model + "." + rom, std::string("Model R ") + rom, "7.0", false,
                        "<DeviceVersion>" + model + "</DeviceVersion><DeviceVersionName>Model R</DeviceVersionName>"
                        "<SoftwareVersion>" + rom + "</SoftwareVersion><SoftwareVersionName>ROM " + rom +
                        "</SoftwareVersionName>");
    };
    // The list is written before MakeManagers, so the managers start with these types in place.
    WriteDeviceTypes(DeviceType(kModel, "Model R", "7.0") + future("3") + future("4") +
                     DeviceType("test-product", "Test Product", "6.3"));
    MakeManagers();
  }
  // Asks about TYPE while ANSWER works the shown dialog; the answer and the
  // chosen type.
  int Ask(const char* type, int upgrade, std::function<void(CRVDeviceSpecifyDlg*)> answer, std::string& chosen) {
    // AskDeviceType blocks while its dialog is up, so ANSWER is queued first and runs from the
    // dialog's event loop. It must close the dialog, otherwise Ask does not return.
    QTimer::singleShot(0, [answer] {
      auto* shown = dynamic_cast<CRVDeviceSpecifyDlg*>(QApplication::activeModalWidget());
      ASSERT_NE(shown, nullptr);
      answer(shown);
    });
    // The start value is a marker: a caller that still finds "untouched" knows the call left the
    // output parameter alone.
    qvstd::CQVString out = "untouched";
    const int result = CRVDeviceSpecifyDlg::AskDeviceType(type, "10.0.0.9", upgrade, out);
    chosen = out.c_str();
    return result;
  }
  static void Press(CRVDeviceSpecifyDlg* dialog, int button) {
    static_cast<QPushButton*>(Child(dialog, button))->click();
  }
};

// Takes the offered rows, the preselected row and the texts while the dialog is up, then presses
// OK without touching the list. The answer must therefore be the default row: index 1 of {"ROM 4",
// "ROM 3"}, which maps back to the type kModel + ".3".
TEST_F(DeviceTypeQuestion, OffersSoftwareVersionsNewestFirst) {
  std::string chosen;
  std::vector<std::string> rows;
  int selected = -1;
  std::string explanation, device;
  const int result = Ask(kModel, 0, [&](CRVDeviceSpecifyDlg* dialog) {
    QComboBox* list = dialog->GetVersionList();
    for (int i = 0; i < list->count(); ++i) rows.push_back(list->itemText(i).toStdString());
    selected = list->currentIndex();
    explanation = dialog->GetExplanation().c_str();
    device = static_cast<QLabel*>(Child(dialog, 1161))->text().toStdString();
    Screenshot(dialog, "device_type_question");
    Press(dialog, fd::ui::IDOK);
  }, chosen);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(rows, (std::vector<std::string>{"ROM 4", "ROM 3"}));
  EXPECT_EQ(selected, 1);  // the default row of this device version
  EXPECT_EQ(chosen, std::string(kModel) + ".3");
  EXPECT_EQ(device, "Model R : 10.0.0.9");
  EXPECT_NE(explanation.find("exit Task Line Editor"), std::string::npos);
}

// Covers the result codes: 1 for OK, 2 for Cancel with the output left unchanged, and -1 when
// there is no known type to ask about.
TEST_F(DeviceTypeQuestion, AnswersAndFailures) {
  std::string chosen;
  // Cancel; the import form of the text.
  std::string explanation;
  EXPECT_EQ(Ask(kModel, 1, [&](CRVDeviceSpecifyDlg* d) {
              explanation = d->GetExplanation().c_str();
              Press(d, fd::ui::IDCANCEL);
            }, chosen), 2);
  EXPECT_EQ(chosen, "untouched");
  EXPECT_EQ(explanation.find("exit"), std::string::npos);
  // No software version to offer: OK keeps the device's type.
  EXPECT_EQ(Ask("test-product", 0, [](CRVDeviceSpecifyDlg* d) {
              EXPECT_EQ(d->GetVersionList()->count(), 0);
              EXPECT_FALSE(d->GetVersionList()->isEnabled());
              Press(d, fd::ui::IDOK);
            }, chosen), 1);
  EXPECT_EQ(chosen, "test-product");
  EXPECT_NE(shell_test::LogText().find("No device version found."), std::string::npos);
  // Unknown or empty types ask nothing.
  qvstd::CQVString out;
  // No answer is queued for these two calls, so they rely on AskDeviceType returning before it
  // opens a modal dialog.
  EXPECT_EQ(CRVDeviceSpecifyDlg::AskDeviceType("unknown-type", "10.0.0.9", 0, out), -1);
  EXPECT_EQ(CRVDeviceSpecifyDlg::AskDeviceType("", "10.0.0.9", 0, out), -1);
}

// Builds the dialog directly instead of through AskDeviceType, so OnOK can be called without a
// modal loop and the dialog examined afterwards.
TEST_F(DeviceTypeQuestion, OkWithoutASelectedRowStaysOpen) {
  CRVQVStringList candidates;
  candidates.Append((std::string(kModel) + ".3").c_str());
  CRVDeviceSpecifyDlg dialog(kModel, "Model R", "10.0.0.9", candidates, 0);
  dialog.OnInitDialog();
  dialog.show();
  // One candidate is in the list, so the selection is cleared by hand to reach the state with rows
  // but no choice.
  dialog.GetVersionList()->setCurrentIndex(-1);
  dialog.OnOK();
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_TRUE(dialog.GetChosenDeviceType().empty());
}

}  // namespace

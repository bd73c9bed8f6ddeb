/*
 * Runs the dialogs and message boxes of CRVCommonDialog and checks their captions, texts, layout
 * and results. These calls block until answered, so each case sets up its answer first. A
 * BoxAnswerer supplies queued answers to message boxes and records the requests, OnNextModal()
 * hands a callback the next real window, and a DialogAnswerer receives the dialog's number
 * together with the dialog. Controls are found by their numeric identifier, which is their Qt
 * object name.
 */
#include "rvcommonui/CRVCommonDialog.h"
#include "rvcommonui/CRVDialogTestSeam.h"
#include "ui_app.h"

#include <OemKit.h>
#include <fd/hive.h>
#include <fd/registry.h>
#include <fd/sync.h>
#include <fd/testsupport.h>
#include <fd/ui.h>
#include <fd/ui_test_seam.h>
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QKeyEvent>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using D = CRVCommonDialog;

// The installation folder named in the machine settings, with the shell's
// service plug-in list in it.  A case without it reads the service name as
// it stands, so the folder and the machine settings naming it are this
// case's own.
class InstallFolder {
 public:
  // Writes the list into a folder of its own and then names that folder as InstallDir. Both
  // members are constructed before this body runs, so the key goes into the settings folder set up
  // by machine_.
  explicit InstallFolder(const std::string& list_xml) {
    const fs::path dir = fs::path(own_.path()) / "install";
    fs::create_directories(dir / "share/fleetdesk");
    std::ofstream(dir / "share/fleetdesk/BLRVServicePluginList.xml") << list_xml;
    fd::registry::Key key;
    key.create(HKEY_LOCAL_MACHINE, NOemKit::c_lpszProductRegKey);
    key.set_string("InstallDir", dir.string());
  }

 private:
  fd::test::TempDir own_{"installfolder"};
  fd::test::OwnSettingsFolder machine_{"FLEETDESK_ETC"};
};

// "JobTemplate" is part of both the second and the third identifier, and "DeviceSetting" is part
// of all three. The different display names show which entry was taken.
const char kPluginList[] = R"(<?xml version="1.0" encoding="utf-8"?>
<ServicePluginList>
  <ServicePlugin><ServicePluginID>DeviceSettingAddressBook</ServicePluginID><ServiceDisplayName>Address Book</ServiceDisplayName></ServicePlugin>
  <ServicePlugin><ServicePluginID>DeviceSettingJobTemplate</ServicePluginID><ServiceDisplayName>Job Templates</ServiceDisplayName></ServicePlugin>
  <ServicePlugin><ServicePluginID>DeviceSettingJobTemplate2</ServicePluginID><ServiceDisplayName>Second</ServiceDisplayName></ServicePlugin>
</ServicePluginList>
)";

class CommonDialog : public ::testing::Test {
 protected:
  // Qt widgets need an application object before the first one is created.
  void SetUp() override { EnsureApp(); }
};

QString label_text(QWidget* d, int id) {
  auto* l = d->findChild<QLabel*>(QString::number(id));
  return l ? l->text() : QString("<none>");
}

// sendEvent() delivers the key before it returns, so the event may live on the stack.
void press_escape(QWidget* d) {
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(d, &esc);
}

TEST_F(CommonDialog, DisplayNameFromThePluginList) {
  {
    // Lives only in this block, so that the last check of the case runs without the folder.
    InstallFolder install(kPluginList);
    // A part of a longer identifier matches; the first entry in document order wins.
    EXPECT_EQ(std::string(D("JobTemplate", "T").GetDisplayName()), "Job Templates");
    EXPECT_EQ(std::string(D("DeviceSetting", "T").GetDisplayName()), "Address Book");
    // With a list but no matching entry the display name is empty; the service name is not used in
    // its place.
    EXPECT_EQ(std::string(D("jobtemplate", "T").GetDisplayName()), "");  // case counts
  }
  // Without the installation folder in the settings the service name stands.
  EXPECT_EQ(std::string(D("JobTemplate", "T").GetDisplayName()), "JobTemplate");
}

TEST_F(CommonDialog, MessageBoxesCaptionsAndAnswers) {
  InstallFolder install(kPluginList);
  D dlg("JobTemplate", "Job Template Service");
  // Answers are used in the order of the calls. ShowError() takes the third although it reports
  // nothing back, and ShowInfo(), the sixth box, has none queued.
  fd::ui::BoxAnswerer boxes({fd::ui::IDYES, fd::ui::IDNO, fd::ui::IDYES, fd::ui::IDRETRY, fd::ui::IDCANCEL});
  EXPECT_TRUE(dlg.Confirm("Go on?", "Check"));
  EXPECT_FALSE(dlg.ShowAlert("Careful", ""));
  dlg.ShowError("Failed", "Error");
  EXPECT_EQ(dlg.ShowMsg("m", D::kIconNone, D::kButtonsRetryCancel, D::kDefaultButton1, "t"), D::kBtnRetry);
  EXPECT_EQ(dlg.ShowMsg("m", D::kIconNone, D::kButtonsOKCancel, D::kDefaultButton2, "t"), D::kBtnCancel);
  // The numbered form: a long argument is neither cut nor overflows.
  const std::string name(2000, 'n');
  // 9 selects the text with the placeholder that the name fills.
  dlg.ShowInfo("Info", 9, name.c_str());
  const auto& asked = boxes.requests();
  // An assertion, because the lines below index up to entry 5.
  ASSERT_EQ(asked.size(), 6u);
  EXPECT_EQ(asked[0].caption, "Job Templates - Check");
  EXPECT_EQ(asked[0].type, fd::ui::MB_ICONQUESTION | fd::ui::MB_YESNO);
  // An empty caption is replaced by the default title given to the constructor.
  EXPECT_EQ(asked[1].caption, "Job Templates - Job Template Service");
  EXPECT_EQ(asked[1].type, fd::ui::MB_ICONWARNING | fd::ui::MB_YESNO | fd::ui::MB_DEFBUTTON2);
  EXPECT_EQ(asked[2].type, fd::ui::MB_ICONERROR | fd::ui::MB_OK);
  // kIconNone adds no icon flag, so only the button flag is left.
  EXPECT_EQ(asked[3].type, unsigned(fd::ui::MB_RETRYCANCEL));
  EXPECT_EQ(asked[5].text, name + " is saved to device.  ");
  EXPECT_EQ(asked[5].type, fd::ui::MB_ICONINFORMATION | fd::ui::MB_OK);
  // Loading a text by number alone leaves its "%s" unfilled.
  EXPECT_EQ(std::string(D::LoadStringA(10)), "%s is retrieved.");
}

TEST_F(CommonDialog, ARealBoxAnsweredByAClick) {
  D dlg("Svc", "Default");
  // Registered before ShowAlert(), which returns only after the callback has clicked a button.
  OnNextModal([](QWidget* d) {
    auto* box = qobject_cast<QMessageBox*>(d);
    ASSERT_NE(box, nullptr);
    // No InstallFolder exists in this case, so the service name itself starts the caption.
    EXPECT_EQ(box->windowTitle(), "Svc - Check");
    EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));  // the alert preselects No
    EXPECT_TRUE(SaveScreenshot(d, "box_alert"));
    box->button(QMessageBox::Yes)->click();
  });
  EXPECT_TRUE(dlg.ShowAlert("Overwrite the settings?", "Check"));
}

TEST_F(CommonDialog, PlainConfirmationsWithoutATarget) {
  // Without a target the texts say "Unknown" where the kind of device would stand.
  D dlg("Svc", "Default");
  fd::ui::BoxAnswerer boxes({fd::ui::IDYES, fd::ui::IDCANCEL});
  EXPECT_TRUE(dlg.Confirmation4Set(static_cast<CRVCommonServiceTarget*>(nullptr), "hidden", false, "", D::kSetConfirmNormal));
  // Any part of the flow that ends in Cancel counts as a refusal here: IDCANCEL gives false.
  EXPECT_FALSE(dlg.Confirmation4Get2("admin"));
  ASSERT_EQ(boxes.requests().size(), 2u);
  EXPECT_EQ(boxes.requests()[0].caption, "Svc - Save to Unknown");
  // rfind() with position 0 looks at the start only, so a result of 0 means that the text begins
  // with this sentence.
  EXPECT_EQ(boxes.requests()[0].text.rfind("Do you want to save Attributes to the following Unknown?", 0), 0u);
  EXPECT_EQ(boxes.requests()[0].type, unsigned(fd::ui::MB_YESNO));
  EXPECT_EQ(boxes.requests()[1].caption, "Svc - Password Processing Confirmation");
  EXPECT_NE(boxes.requests()[1].text.find("retrieved from device.  \n\nadmin"), std::string::npos);
  // A null target gives false, and the address passed in keeps its value.
  qvstd::CQVString address = "a", type = "t";
  EXPECT_FALSE(D::GetTargetInfo(nullptr, address, type));
  EXPECT_EQ(std::string(address), "a");
}

TEST_F(CommonDialog, ResultReportEndsAWaitingDisplayAndDisablesTheMainWindow) {
  QWidget main;
  main.setWindowTitle("Task Line Editor");
  main.show();
  // Created before the report, so that there is an event for the report to set.
  auto waiting = fd::sync::Event::create("QVBLRVCMNUIPBEXIT", false, false);
  D dlg("Svc", "Default");
  bool disabled_while_shown = false;
  OnNextModal([&](QWidget* d) {
    // Noted while the dialog is open, since the main window is enabled again by the time
    // ResultReport() returns.
    disabled_while_shown = !main.isEnabled();
    EXPECT_EQ(d->objectName(), "101");
    EXPECT_EQ(d->windowTitle(), "Svc - Import Result");
    EXPECT_EQ(label_text(d, 1004), "3 devices set");
    // The third argument is empty, and its label is hidden rather than shown blank.
    EXPECT_FALSE(d->findChild<QLabel*>("1005")->isVisible());
    EXPECT_TRUE(SaveScreenshot(d, "dialog_101"));
    ClickControl(d, 1);
  });
  dlg.ResultReport("3 devices set", "Import Result", "", "details\nmore");
  EXPECT_TRUE(disabled_while_shown);
  EXPECT_TRUE(main.isEnabled());
  // A timeout of zero only asks whether the event is set, without waiting.
  EXPECT_TRUE(waiting->wait(std::chrono::milliseconds(0)));

  // Without details: a plain box with the caption rule, the event still set.
  fd::ui::BoxAnswerer boxes;
  dlg.ResultReport("Done", "", "", "");
  ASSERT_EQ(boxes.requests().size(), 1u);
  EXPECT_EQ(boxes.requests()[0].caption, "Svc - Default");
  EXPECT_TRUE(waiting->wait(std::chrono::milliseconds(0)));
}

TEST_F(CommonDialog, ReportLayoutsKeepOrCloseTheirGaps) {
  rvcommonui::testing::DialogAnswerer answer([](int, QDialog* d) {
    auto* second = d->findChild<QLabel*>("1005");
    auto* ok = d->findChild<QPushButton*>("1");
    // isHidden() looks at the label's own state and not at whether the dialog is on the screen.
    if (second->isHidden()) {
      EXPECT_EQ(label_text(d, 1004), "Setup completed.  ");  // an empty header keeps the template text
      // The gap of the hidden line is 20 pixels: the button moves from 262 to 242 and the dialog
      // shrinks from 300 to 280.
      EXPECT_EQ(ok->y(), 262 - 20);
      EXPECT_EQ(d->height(), 300 - 20);
    } else {
      EXPECT_EQ(label_text(d, 1005), "second");
      EXPECT_EQ(ok->y(), 262);
    }
    return 1;
  });
  // The first call leaves out header and second line, the second call has both, so the callback
  // takes each branch once.
  D::ResultReport4GetAll("Literal title", "", "", "x");
  D::ResultReport4GetAll("Literal title", "head", "second", "x");
  EXPECT_EQ(answer.asked(), (std::vector<int>{101, 101}));
}

// A result dialog with a long caption and a short text is wide enough for
// its caption, its contents still in the middle.
TEST_F(CommonDialog, ResultDialogsAreAsWideAsTheirCaptions) {
  D dlg("Job Template Distribution Service of This Installation", "Default");
  std::vector<int> widths;
  rvcommonui::testing::DialogAnswerer answer([&](int id, QDialog* d) {
    EXPECT_GE(d->width(), fd::ui::caption_width(d->windowTitle())) << id << " " << d->windowTitle().toStdString();
    // Equal minimum and maximum mean that the width is fixed.
    EXPECT_EQ(d->minimumWidth(), d->maximumWidth()) << id;
    auto* ok = d->findChild<QPushButton*>("1");
    // One pixel of tolerance covers the rounding of the halved width.
    EXPECT_NEAR(ok->geometry().center().x(), d->width() / 2, 1) << id;
    widths.push_back(d->width());
    return 1;
  });
  // Takes the whole title as given, while the restart report below builds its title from the
  // service name of the dialog.
  D::ResultReport4GetAll("Job Template Distribution Service of This Installation - Retrieval Result", "Done.", "",
                         "A");
  dlg.ResultReport4Reboot("Device: A:1.2.3.4");
  EXPECT_EQ(answer.asked(), (std::vector<int>{101, 109}));
  ASSERT_EQ(widths.size(), 2u);
  EXPECT_GT(widths[0], 440);  // wider than the template's own
}

TEST_F(CommonDialog, MismatchWarningAnswers) {
  D dlg("Svc", "Default");
  // Each pair is a control to click and the expected answer. 0 is no control: it makes the
  // callback press Esc instead.
  const std::pair<int, D::EButtonID> clicks[] = {{1, D::kBtnOK}, {3, D::kBtnYesToAll}, {7, D::kBtnNo}, {2, D::kBtnCancel}, {0, D::kBtnCancel}};
  for (auto [button, expected] : clicks) {
    // The init capture makes a plain copy, since C++17 lambdas cannot capture a structured binding
    // directly.
    OnNextModal([button = button](QWidget* d) {
      // One picture is enough, so only the first round takes it.
      if (button == 1) {
        EXPECT_TRUE(SaveScreenshot(d, "dialog_103"));
      }
      if (button == 0) {
        press_escape(d);  // Esc is Cancel, not Abort
      } else {
        ClickControl(d, button);
      }
    });
    EXPECT_EQ(dlg.Warn4MisMatch(nullptr, "Fax number changed"), expected) << button;
  }
  // Created after the loop, which answers real windows. With an empty text the edit is hidden and
  // the button moves up by 150, from 290 to 140.
  rvcommonui::testing::DialogAnswerer answer([](int, QDialog* d) {
    EXPECT_TRUE(d->findChild<QTextEdit*>("1000")->isHidden());
    EXPECT_EQ(d->findChild<QPushButton*>("1")->y(), 290 - 150);
    return 1;
  });
  EXPECT_EQ(dlg.Warn4MisMatch(nullptr, ""), D::kBtnOK);
}

TEST_F(CommonDialog, DeletionConfirmationGrowsAndSplitsItsLabel) {
  D dlg("Svc", "Default");
  // Zero means not measured yet. The first run fills height_one and the second height_nine, which
  // also tells the callback which run it is in.
  int height_one = 0, height_nine = 0;
  rvcommonui::testing::DialogAnswerer answer([&](int, QDialog* d) {
    (height_one ? height_nine : height_one) = d->height();
    auto* label = d->findChild<QLabel*>("1012");
    auto* value = d->findChild<QLineEdit*>("1027");
    // The text is split after its first ": ", with the label in one control and the value in the
    // other.
    EXPECT_EQ(label->text(), "Register Address No.: ");
    EXPECT_EQ(value->text(), "12, ... total 5 attributes.");
    EXPECT_EQ(value->x() - (label->x() + label->width()), 4);  // the template's gap
    EXPECT_EQ(d->findChild<QPushButton*>("3")->text(), "Save to Unknown");
    if (height_nine) {
      EXPECT_TRUE(SaveScreenshot(d, "dialog_106"));
    }
    // The first run clicks Cancel and the second the save button. The callback returns 0 both
    // times, so the differing answers come from the clicks.
    ClickControl(d, height_nine ? 3 : 2);
    return 0;
  });
  EXPECT_EQ(dlg.Confirmation4DelAttr(static_cast<CRVCommonServiceTarget*>(nullptr), "Delete?", "Register Address No.", "12", 5, 1),
            D::kBtnCancel);
  EXPECT_EQ(dlg.Confirmation4DelAttr(static_cast<CRVCommonServiceTarget*>(nullptr), "Delete?", "Register Address No.", "12", 5, 9),
            D::kBtnSaveTo);
  // One line adds no height and nine lines add the upper limit of 45, so the two heights differ by
  // exactly that.
  EXPECT_EQ(height_nine - height_one, 45);
}

TEST_F(CommonDialog, ChangeAndRetrievalConfirmations) {
  D dlg("Svc", "Default");
  bool flag = false;
  OnNextModal([](QWidget* d) {
    EXPECT_EQ(d->windowTitle(), "Svc - Confirm Change");
    EXPECT_TRUE(label_text(d, 1006).endsWith("will apply to selected Fax."));
    d->findChild<QCheckBox*>("1013")->setChecked(true);
    EXPECT_TRUE(SaveScreenshot(d, "dialog_107"));
    ClickControl(d, 1);
  });
  dlg.Confirm4EditSet(nullptr, flag, "Fax");
  EXPECT_TRUE(flag);
  OnNextModal([](QWidget* d) {
    // The flag is still true from the call before, so the check after this dialog shows that
    // cancelling resets it.
    d->findChild<QCheckBox*>("1013")->setChecked(true);
    press_escape(d);  // Esc leaves the flag unset
  });
  dlg.Confirm4EditSet(nullptr, flag, "");
  EXPECT_FALSE(flag);

  // 7 is an arbitrary start value that shows whether the call writes to option: accepting sets it
  // to 0, declining leaves it at 7.
  int option = 7;
  OnNextModal([](QWidget* d) {
    EXPECT_FALSE(d->findChild<QCheckBox*>("1029")->isVisible());
    // QRect::bottom() is the last row inside the button, hence the 1; the 20 is the margin below
    // it.
    EXPECT_EQ(d->height(), d->findChild<QPushButton*>("6")->geometry().bottom() + 1 + 20);
    EXPECT_TRUE(SaveScreenshot(d, "dialog_110"));
    ClickControl(d, 6);
  });
  EXPECT_TRUE(dlg.Confirmation4Get(option, "Fax", 0));
  EXPECT_EQ(option, 0);
  option = 7;
  OnNextModal([](QWidget* d) { ClickControl(d, 7); });
  EXPECT_FALSE(dlg.Confirmation4Get(option, "", 1));
  EXPECT_EQ(option, 7);
}

TEST_F(CommonDialog, RestartPasswordAndDeviceChangeDialogs) {
  D dlg("Svc", "Default");
  OnNextModal([](QWidget* d) {
    EXPECT_EQ(d->windowTitle(), "Svc - Restart Result");
    EXPECT_EQ(d->findChild<QTextEdit*>("1024")->toPlainText(), "Device: A:1.2.3.4\nDevice: B:1.2.3.5");
    EXPECT_TRUE(SaveScreenshot(d, "dialog_109"));
    ClickControl(d, 1);
  });
  dlg.ResultReport4Reboot("Device: A:1.2.3.4\nDevice: B:1.2.3.5");

  OnNextModal([](QWidget* d) {
    // This caption stands alone, while the password change dialog further down puts the service
    // name in front.
    EXPECT_EQ(d->windowTitle(), "Password Processing Confirmation");
    EXPECT_EQ(label_text(d, 1027), "first");
    EXPECT_EQ(label_text(d, 1028), "second");
    EXPECT_TRUE(SaveScreenshot(d, "dialog_116"));
    ClickControl(d, 1);
  });
  EXPECT_TRUE(dlg.Confirmation4GetPassword(1, "first", "second", D::kPasswordUse));
  OnNextModal([](QWidget* d) {
    EXPECT_EQ(d->windowTitle(), "Svc - Password Change Confirmation");
    ClickControl(d, 2);
  });
  EXPECT_FALSE(dlg.Confirmation4GetPassword(0, "first", "second", D::kPasswordChange));

  OnNextModal([](QWidget* d) {
    EXPECT_EQ(d->windowTitle(), "Task Line Editor");
    EXPECT_EQ(label_text(d, 1046), "The settings of the following service will be changed.");
    EXPECT_EQ(label_text(d, 1047), "Management Service 1");
    EXPECT_TRUE(SaveScreenshot(d, "dialog_119"));
    // Esc counts as declining, so the call returns false.
    press_escape(d);
  });
  EXPECT_FALSE(dlg.Confirm4ChangeDevice(false, "Management Service 1"));
}

}  // namespace

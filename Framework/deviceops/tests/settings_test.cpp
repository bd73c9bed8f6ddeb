// Communication settings (the checks as a table, the dialog over the real
// target manager) and the display mode of device names.
#include "deviceops_support.h"

#include <deviceops/CRVSTMappingDlg.h>
#include <deviceops/CRVTargetComSetDlg.h>
#include <deviceops/CRVTargetNameSetDlg.h>
#include <deviceops/DeviceSettingCommands.h>

#include <fd/testsupport.h>
#include <fd/ui.h>
#include <fd/ui_test_seam.h>
#include <rvcommon/CRVCommonTarget.h>
#include <rvcommon/CRVCommonTargetMgr.h>
#include <rvcommon/CRVSettingsMgr.h>
#include <rvcommon/IRVService.h>
#include <rvcommon/IRVServiceTarget.h>

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QGroupBox>

#include <filesystem>
#include <functional>
#include <string>

using namespace deviceops_test;

namespace {

// Input that passes the checks as it stands, for SNMPv1 and, with snmpVersion set to 1, for v3
// too: both v3 passwords have eight letters, the shortest length accepted. The password and its
// confirmation stay empty, which is allowed. Tests break one field of it at a time, so a change
// that makes this baseline fail upsets nearly every case.
CRVComSetInput Valid() {
  CRVComSetInput in;
  in.accountName = "admin";
  in.snmpVersion = 0;
  in.readCommunity = "public";
  in.writeCommunity = "private";
  in.authPassword = in.authPasswordConfirm = "authpass";
  in.privPassword = in.privPasswordConfirm = "privpass";
  in.snmpPort = "161";
  in.soapPort = "80";
  in.snmpSupported = in.soapSupported = true;
  return in;
}

// One row of the check table: a change applied to the valid input, then the message number and the
// control expected to get the focus. A zero focus does not mean success, since a refused community
// also reports 0; the message decides.
struct CheckCase {
  const char* what;
  std::function<void(CRVComSetInput&)> change;
  unsigned message;  // 0: stored
  int focus;
};

TEST(ComSettings, ChecksInOrderWithTheirFocus) {
  // The lambdas that use these strings capture them by reference, so they must outlive the loop
  // over the table. They sit on either side of the limit: 32 characters are stored, 33 give
  // message 61608.
  const std::string id33(33, 'a'), id32(32, 'a');
  // Limits come in pairs where possible: port 65535 is stored and 65536 refused, a 4-character
  // password is stored and a 3-character one refused. Communities are judged by kind of character
  // as well as length: three half-width kana pass, while two full-width characters give 61589. A
  // port is checked even when its protocol is unsupported, so "x" still gives 61619 with
  // snmpSupported false.
  const CheckCase cases[] = {
      {"valid v1, empty password", [](CRVComSetInput&) {}, 0, 0},
      {"empty ID", [](CRVComSetInput& in) { in.accountName = ""; }, 61579, 1068},
      {"33-character ID", [&](CRVComSetInput& in) { in.accountName = id33; }, 61608, 1068},
      {"32-character ID", [&](CRVComSetInput& in) { in.accountName = id32; }, 0, 0},
      {"control character in ID", [](CRVComSetInput& in) { in.accountName = "ad\tmin"; }, 61609, 1068},
      {"non-ASCII ID", [](CRVComSetInput& in) { in.accountName = "admín"; }, 61609, 1068},
      {"question mark in ID", [](CRVComSetInput& in) { in.accountName = "ad?min"; }, 61610, 1068},
      {"backquote in ID", [](CRVComSetInput& in) { in.accountName = "`admin"; }, 61610, 1068},
      {"3-character password", [](CRVComSetInput& in) { in.password = in.passwordConfirm = "abc"; }, 61611, 1069},
      {"13-character password", [](CRVComSetInput& in) { in.password = in.passwordConfirm = "abcdefghijklm"; }, 61611, 1069},
      {"4-character password", [](CRVComSetInput& in) { in.password = in.passwordConfirm = "abcd"; }, 0, 0},
      {"non-ASCII password", [](CRVComSetInput& in) { in.password = in.passwordConfirm = "abcdé"; }, 61612, 1069},
      {"password not confirmed", [](CRVComSetInput& in) { in.password = "abcd"; }, 61580, 1070},
      {"13-character community", [](CRVComSetInput& in) { in.writeCommunity = "abcdefghijklm"; }, 61589, 0},
      {"12-character community", [](CRVComSetInput& in) { in.readCommunity = "abcdefghijkl"; }, 0, 0},
      {"empty communities", [](CRVComSetInput& in) { in.readCommunity = in.writeCommunity = ""; }, 0, 0},
      {"half-width kana community", [](CRVComSetInput& in) { in.readCommunity = "ｱｲｳ"; }, 0, 0},
      {"two-byte community", [](CRVComSetInput& in) { in.readCommunity = "日本"; }, 61589, 0},
      {"v3 8 and 32 characters", [](CRVComSetInput& in) {
         // Covers both ends of the accepted range in one row, 8 characters for the authentication
         // password and 32 for the privacy one; the rows below go one step outside, to 7 and 33.
         in.snmpVersion = 1;
         in.authPassword = in.authPasswordConfirm = "12345678";
         in.privPassword = in.privPasswordConfirm = std::string(32, 'p');
       }, 0, 0},
      {"v3 auth of 7", [](CRVComSetInput& in) { in.snmpVersion = 1; in.authPassword = in.authPasswordConfirm = "1234567"; }, 61615, 1089},
      {"v3 auth of 33", [](CRVComSetInput& in) { in.snmpVersion = 1; in.authPassword = in.authPasswordConfirm = std::string(33, 'a'); }, 61615, 1089},
      {"v3 auth not confirmed", [](CRVComSetInput& in) { in.snmpVersion = 1; in.authPasswordConfirm = "other123"; }, 61617, 1091},
      {"v3 priv of 7", [](CRVComSetInput& in) { in.snmpVersion = 1; in.privPassword = in.privPasswordConfirm = "1234567"; }, 61616, 1093},
      {"v3 priv not confirmed", [](CRVComSetInput& in) { in.snmpVersion = 1; in.privPasswordConfirm = "other123"; }, 61618, 1095},
      {"v3 ignores a long community", [](CRVComSetInput& in) { in.snmpVersion = 1; in.readCommunity = std::string(20, 'c'); }, 0, 0},
      {"empty SOAP port", [](CRVComSetInput& in) { in.soapPort = ""; }, 61582, 1084},
      {"empty SNMP port", [](CRVComSetInput& in) { in.snmpPort = ""; }, 61581, 1085},
      {"SNMP port 0", [](CRVComSetInput& in) { in.snmpPort = "0"; }, 61619, 1085},
      {"SNMP port 65536", [](CRVComSetInput& in) { in.snmpPort = "65536"; }, 61619, 1085},
      {"SNMP port 65535", [](CRVComSetInput& in) { in.snmpPort = "65535"; }, 0, 0},
      {"letter in SNMP port", [](CRVComSetInput& in) { in.snmpPort = "16a"; }, 61619, 1085},
      {"bad port of an unsupported protocol", [](CRVComSetInput& in) { in.snmpSupported = false; in.snmpPort = "x"; }, 61619, 1085},
      {"SOAP port 0, SOAP unsupported", [](CRVComSetInput& in) { in.soapSupported = false; in.soapPort = "0"; }, 61620, 1084},
  };
  for (const CheckCase& c : cases) {
    // Input and target are made afresh for each row, so a change or a stored value cannot leak
    // into the next one.
    CRVComSetInput in = Valid();
    c.change(in);
    CRVCommonTarget target;
    // A marker no row enters as an ID. If it is still there after a refusal, the check wrote no
    // account name; after a success it must have given way to the input's name.
    target.SetAccountName("before");
    const CRVComSetCheck check = CheckComSettings(in, target);
    EXPECT_EQ(check.message, c.message) << c.what;
    EXPECT_EQ(check.focus, c.focus) << c.what;
    EXPECT_EQ(check.store, c.message == 0) << c.what;
    // Nothing reaches the target unless every check passed.
    EXPECT_STREQ(target.GetAccountName().c_str(), c.message == 0 ? in.accountName.c_str() : "before") << c.what;
  }
}

// Runs three checks in turn on one target, so each step starts from what the previous one stored.
TEST(ComSettings, StoredValues) {
  CRVComSetInput in = Valid();
  in.password = in.passwordConfirm = "s3cret";
  // The trailing blanks are dropped on storing: the target is expected to hold "public".
  in.readCommunity = "public  ";
  in.snmpPort = "10161";
  CRVCommonTarget target;
  // Starts from the opposite mode, so that finding SNMPV1 afterwards proves the check set it and
  // did not just leave a default.
  target.SetSNMPMode(CRVSNMPContext::SNMPV3);
  ASSERT_TRUE(CheckComSettings(in, target).store);
  EXPECT_STREQ(target.GetPassword().c_str(), "s3cret");
  EXPECT_STREQ(target.GetCommunity().c_str(), "public");
  EXPECT_EQ(target.GetSNMPMode(), CRVSNMPContext::SNMPV1);
  EXPECT_EQ(target.GetSNMPPort(), 10161u);
  EXPECT_EQ(target.GetKorrinPort(), 80u);

  // The passwords were in the input all along; with version 1 the mode becomes SNMPV3 and both are
  // found in the target.
  in.snmpVersion = 1;
  ASSERT_TRUE(CheckComSettings(in, target).store);
  EXPECT_EQ(target.GetSNMPMode(), CRVSNMPContext::SNMPV3);
  EXPECT_STREQ(target.GetAuthPassword().c_str(), "authpass");
  EXPECT_STREQ(target.GetPrivPassword().c_str(), "privpass");

  in.snmpVersion = -1;  // the target could not be loaded: nothing happens
  // A third outcome beside stored and refused: store is false while message is 0. Callers must
  // therefore read store, as a zero message alone does not mean the values were kept.
  const CRVComSetCheck check = CheckComSettings(in, target);
  EXPECT_FALSE(check.store);
  EXPECT_EQ(check.message, 0u);
}

// Fixture for the dialog tests, with two device types that differ in version, 6.3 and 7.1, on
// either side of the version 7 from which the dialog offers SNMPv3. The base class is set up
// first, then the types are written, then the managers are made and the service is loaded.
class Settings : public DeviceOps {
 protected:
  void SetUp() override {
    DeviceOps::SetUp();
    WriteDeviceTypes(DeviceType("test-product", "Test Product", "6.3") +
                     DeviceType("test-product.1", "Test Product Plus", "7.1", true));
    MakeManagers();
    service = Load("Job Templates");
  }
  // A device of TYPE held by the service, with SNMPv3 settings stored.
  IRVServiceTarget* Device(const char* type, const char* address) {
    // AddTarget fills this local object, whose ID is used further down. The setters change only
    // the object, so SetTarget has to hand it back before the service takes the target by its ID.
    // The checks are EXPECT because ASSERT cannot be used in a function that returns a value;
    // after a failure the test goes on, perhaps with a null target.
    CRVCommonTarget added;
    EXPECT_EQ(world->targets->AddTarget(CRVCommonTarget::kDevice, type, address, added), 0);
    added.SetSNMPMode(CRVSNMPContext::SNMPV3);
    added.SetAuthPassword("auth-stored");
    added.SetPrivPassword("priv-stored");
    added.SetCommunity("community");
    EXPECT_EQ(world->targets->SetTarget(added, 0), 0);
    IRVServiceTarget* target = nullptr;
    EXPECT_EQ(service->AddServiceTarget(added.GetTargetID(), IRVServiceTarget::Other, false, target), 0);
    return target;
  }
  // The cast is unchecked, so the ID must be that of a line edit.
  static std::string Text(CRVTargetComSetDlg& dialog, int id) {
    return static_cast<QLineEdit*>(dialog.Control(id))->text().toStdString();
  }
  IRVService* service = nullptr;
};

// The stored mode is SNMPv3, yet the type's version 6.3 wins: the dialog opens on version 0 with
// the v3 radio button disabled.
TEST_F(Settings, DeviceBelowVersionSevenOffersNoV3) {
  IRVServiceTarget* target = Device("test-product", "10.0.0.1");
  CRVTargetComSetDlg dialog;
  // Service, target and manager are handed over before OnInitDialog, which fills the controls from
  // them.
  dialog.SetService(service);
  dialog.SetServiceTarget(target);
  dialog.SetTargetMgr(world->targets);
  dialog.OnInitDialog();
  EXPECT_EQ(dialog.GetSnmpVersion(), 0);
  EXPECT_TRUE(static_cast<QRadioButton*>(dialog.Control(1168))->isChecked());
  EXPECT_FALSE(dialog.Control(1169)->isEnabled());
  // The target does hold "auth-stored" and "priv-stored"; the dialog leaves the v3 fields empty
  // for a device that cannot use them.
  EXPECT_EQ(Text(dialog, 1089), "");
  EXPECT_EQ(Text(dialog, 1093), "");
  EXPECT_EQ(Text(dialog, 1082), "community");
  EXPECT_EQ(Text(dialog, 1086), "Pvoter");
  EXPECT_FALSE(dialog.Control(1086)->isEnabled());
  EXPECT_EQ(static_cast<QGroupBox*>(dialog.Control(1119))->title().toStdString(),
            "Administrator Info (Brightline Internet Services)");
  // Control 1084 is the SOAP port field, the one that gets the focus for messages 61582 and 61620.
  EXPECT_FALSE(dialog.Control(1084)->isEnabled());
  EXPECT_EQ(static_cast<QLineEdit*>(dialog.Control(1069))->echoMode(), QLineEdit::Password);
  dialog.show();
  Screenshot(&dialog, "communication_settings");
}

// Takes one dialog through a refused OK and then an accepted one, and reads the result back from
// the target manager.
TEST_F(Settings, VersionSevenDeviceStoresItsSettings) {
  IRVServiceTarget* target = Device("test-product.1", "10.0.0.2");
  CRVTargetComSetDlg dialog;
  dialog.SetService(service);
  dialog.SetServiceTarget(target);
  dialog.SetTargetMgr(world->targets);
  dialog.OnInitDialog();
  EXPECT_EQ(dialog.GetSnmpVersion(), 1);
  EXPECT_TRUE(dialog.IsSoapSupported());
  EXPECT_EQ(Text(dialog, 1089), "auth-stored");
  // 1095 is the confirmation field. It is filled along with the password, as otherwise an OK
  // without any edit would fail with a password not confirmed.
  EXPECT_EQ(Text(dialog, 1095), "priv-stored");
  // With v3 selected the community field is disabled, matching the check, which ignores the
  // community in that version.
  EXPECT_FALSE(dialog.Control(1082)->isEnabled());

  // Must exist before OnOK, so that the message box is answered and recorded without a user.
  fd::ui::BoxAnswerer boxes;
  dialog.show();
  static_cast<QLineEdit*>(dialog.Control(1085))->setText("0");
  dialog.OnOK();
  // ASSERT, because the next lines index the first request and must not run on an empty list.
  ASSERT_EQ(boxes.requests().size(), 1u);
  EXPECT_EQ(boxes.requests()[0].text, "Enter a number from 1 to 65535 in the \"Port Number\" of SNMP.");
  EXPECT_EQ(boxes.requests()[0].caption, "Device Communication Settings");
  EXPECT_EQ(dialog.focusWidget(), dialog.Control(1085));

  // The refusal left the dialog open with its other values, so correcting the port is enough.
  // Switching to version 0 as well shows that a stored v3 mode can be turned back to v1.
  static_cast<QLineEdit*>(dialog.Control(1085))->setText("1161");
  dialog.OnSnmpVersion(0);
  dialog.OnOK();
  EXPECT_EQ(dialog.result(), fd::ui::IDOK);
  // Read from the manager into a new object, so the values compared are those the dialog stored
  // and not those in its controls.
  CRVCommonTarget stored;
  ASSERT_EQ(world->targets->GetTargetByID(target->GetTargetID(), stored), 0);
  EXPECT_EQ(stored.GetSNMPPort(), 1161u);
  EXPECT_EQ(stored.GetSNMPMode(), CRVSNMPContext::SNMPV1);
}

// Two devices and an empty selection both make the command return 0.
TEST_F(Settings, CommandNeedsExactlyOneDevice) {
  IRVServiceTarget* a = Device("test-product", "10.0.0.1");
  IRVServiceTarget* b = Device("test-product", "10.0.0.2");
  EXPECT_EQ(tleframe::OnMenuTargetSettingPort(nullptr, {a, b}), 0);
  EXPECT_EQ(tleframe::OnMenuTargetSettingPort(nullptr, {}), 0);
}

// The blocks depend on their order: each one starts from the name style and the settings file that
// the previous one left.
TEST_F(Settings, DisplayMode) {
  struct StyleCase {
    bool type, address;
    int radio;
  } const styles[] = {{true, true, 1121}, {true, false, 1124}, {false, true, 1122}, {false, false, 1121}};
  // With neither type nor address chosen, the style falls back to 1121, the radio button for both.
  for (const StyleCase& c : styles) EXPECT_EQ(CRVTargetNameSetDlg::RadioForStyle(c.type, c.address), c.radio);

  CRVSettingsMgr* settings = world->settings;
  settings->SetNameStyle(true, true);
  {
    // The style in effect: ends as cancelled, saves nothing.
    CRVTargetNameSetDlg dialog;
    dialog.SetSettingsMgr(settings);
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.GetCheckedRadio(), 1121);
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), fd::ui::IDCANCEL);
  }
  const std::string file = world->data + "Target/Device/BLRVDeviceNameSetting.xml";
  // Neither SetNameStyle nor an OK without a change writes the file, so its existence later shows
  // that the dialog saved.
  EXPECT_FALSE(std::filesystem::exists(file));
  {
    CRVTargetNameSetDlg dialog;
    dialog.SetSettingsMgr(settings);
    dialog.OnInitDialog();
    // 1122 stands for the address alone, so the style goes from both to type off and address on.
    dialog.CheckRadio(1122);
    dialog.show();
    Screenshot(&dialog, "display_mode");
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), fd::ui::IDOK);
    EXPECT_FALSE(settings->GetNameByDeviceType());
    EXPECT_TRUE(settings->GetNameByAddress());
    EXPECT_TRUE(std::filesystem::exists(file));
  }
  {
    // The file cannot be written: the message, the dialog stays open, the
    // style stays in effect.
    std::filesystem::remove_all(world->data + "Target/Device");
    fd::ui::BoxAnswerer boxes;
    CRVTargetNameSetDlg dialog;
    dialog.SetSettingsMgr(settings);
    dialog.OnInitDialog();
    // The choice must differ from the 1122 now in effect; an unchanged one would end as cancelled
    // without trying to write.
    dialog.CheckRadio(1124);
    dialog.show();
    dialog.OnOK();
    ASSERT_EQ(boxes.requests().size(), 1u);
    EXPECT_EQ(boxes.requests()[0].text, "Cannot save changes to the file. Keep changes as temporary ones. ");
    EXPECT_TRUE(dialog.isVisible());
    // Type on and address off is the style of 1124: the new choice applies in memory although
    // saving failed.
    EXPECT_TRUE(settings->GetNameByDeviceType());
    EXPECT_FALSE(settings->GetNameByAddress());
  }
  {
    CRVTargetNameSetDlg dialog;  // no settings manager: nothing checked
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.GetCheckedRadio(), 0);
  }
}

TEST_F(Settings, HelpFailuresAreLogged) {
  // No help book is installed: the topic and then the contents fail, and
  // nothing is shown.
  CRVTargetComSetDlg comm;
  CRVTargetNameSetDlg names;
  CRVSTMappingDlg mapping;
  // The environment variable is set after the directory is made and, as locals are destroyed in
  // reverse order, released before it.
  fd::test::TempDir no_books{"nohelp"};
  fd::test::ScopedEnv share("FLEETDESK_SHAREDIR", no_books.path());
  fd::ui::BoxAnswerer boxes;
  struct Case {
    QWidget* dialog;
    int button;
    const char* name;
  } const cases[] = {{&comm, 1118, "CommSet"}, {&names, 1108, "TargetName Set"}, {&mapping, 1064, "Mapping"}};
  for (const Case& c : cases) {
    // The button is found by its object name, the control ID in decimal. The click runs the
    // handler at once, without the dialog being shown, so the log can be read on the next line.
    c.dialog->findChild<QPushButton*>(QString::number(c.button))->click();
    const std::string log = shell_test::LogText();
    // The dialog's name is part of the text searched for, so a line logged for an earlier dialog
    // cannot satisfy a later case.
    EXPECT_NE(log.find(std::string("Failed to activate context help for ") + c.name + " dialog"), std::string::npos);
    EXPECT_NE(log.find(std::string("Failed to activate topic help: frame.chm for ") + c.name + " dialog"),
              std::string::npos);
  }
  EXPECT_TRUE(boxes.requests().empty());
}

}  // namespace

/*
 * Runs a modal dialog that edits the account, SNMP and port settings kept for one device and
 * stores them through a target manager. DoModal first calls OnInitDialog, which loads the target
 * into m_target and fills the fields. On OK, ReadInput gathers the fields, CheckComSettings
 * validates them and fills a copy of the target, and SetTarget stores that copy. Numeric control
 * ids tie the parts together: the constructor tags the widgets with them, Control finds widgets by
 * them, and a failed check returns the id to focus. m_serviceTarget, m_targetMgr and m_service
 * must be set before DoModal.
 */
#include "deviceops/CRVTargetComSetDlg.h"

#include "DeviceSettingsUi.h"

#include <fd/text.h>
#include <fd/ui.h>
#include <rvcommon/CRVCommonTargetMgr.h>
#include <rvcommon/CRVDeviceType.h>
#include <rvcommon/IRVService.h>
#include <rvcommon/IRVServiceTarget.h>

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <initializer_list>

using namespace tleframe::deviceops;

namespace {

// CheckComSettings returns some of these ids as the focus field and the dialog looks widgets up by
// them, so the values must stay unique within the dialog.
enum : int {
  kAccount = 1068, kPassword = 1069, kPasswordConfirm = 1070,
  kReadCommunity = 1082, kWriteCommunity = 1083, kUserName = 1086,
  kAuthPassword = 1089, kAuthConfirm = 1091, kPrivPassword = 1093, kPrivConfirm = 1095,
  kSnmpPort = 1085, kSoapPort = 1084, kRadioV1 = 1168, kRadioV3 = 1169, kAccountBox = 1119,
  kHelp = 1118,
};
constexpr unsigned kHelpContext = 8;
constexpr unsigned kSoapAccount = 61551;
constexpr unsigned kInternetServicesAccount = 61550;
constexpr unsigned kNotStored = 61544;

// Accepts bytes 32 to 126. The unsigned loop variable keeps UTF-8 bytes of 128 and above from
// turning negative, and empty text passes.
bool Printable(const std::string& text) {
  for (unsigned char c : text)
    if (c < 32 || c > 126) return false;
  return true;
}

// Looser than Printable: control characters and byte 127 pass here.
bool Below128(const std::string& text) {
  for (unsigned char c : text)
    if (c >= 128) return false;
  return true;
}

// A community takes at most 12 bytes in code page 932, each of them plain
// ASCII or a one-byte (half-width) character of that code page.
bool CommunityAllowed(const std::string& utf8) {
  // The limit applies to the converted bytes, not the UTF-8 ones: twelve half-width katakana take
  // 36 bytes in UTF-8 but 12 here, so they pass. Lead bytes of two-byte characters fall outside
  // 0xA1 to 0xDF, so such characters are refused at their first byte.
  std::string sjis;
  if (!fd::text::utf8_to_cp932(utf8, sjis)) return false;
  if (sjis.size() > 12) return false;
  for (unsigned char c : sjis)
    if (c >= 128 && !(c >= 0xA1 && c <= 0xDF)) return false;
  return true;
}

// Strips spaces but not tabs; text made up of spaces becomes empty.
std::string TrimRight(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// A port: digits only, 1 to 65535.
bool PortValue(const std::string& text, unsigned& port) {
  // The five-character cap and the digit test keep std::stoul from throwing. "65536" passes both
  // and is refused by the range test, while "00080" gives 80. On failure, port is left untouched.
  if (text.empty() || text.size() > 5) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  const unsigned long value = std::stoul(text);
  if (value < 1 || value > 65535) return false;
  port = static_cast<unsigned>(value);
  return true;
}

}  // namespace

// Checks run in a fixed order and the first failure is returned with its message and the control
// to focus. The target is written on full success alone, so a failed check leaves the caller's
// object as it was.
CRVComSetCheck CheckComSettings(const CRVComSetInput& in, CRVCommonTarget& target) {
  auto fail = [](unsigned message, int focus) { return CRVComSetCheck{message, focus, false}; };
  static const char kForbidden[] = "`\"+;[]{}|<>?";
  if (in.accountName.empty()) return fail(61579, kAccount);
  if (fd::text::cp932_length(in.accountName) > 32) return fail(61608, kAccount);
  if (!Printable(in.accountName)) return fail(61609, kAccount);
  if (in.accountName.find_first_of(kForbidden) != std::string::npos) return fail(61610, kAccount);
  // An empty password is allowed and skips the length and character tests, but the confirmation
  // must still match, so an empty password with a filled confirmation gives 61580.
  if (!in.password.empty()) {
    const std::size_t length = fd::text::cp932_length(in.password);
    if (length < 4 || length > 12) return fail(61611, kPassword);
    if (!Printable(in.password)) return fail(61612, kPassword);
  }
  if (in.password != in.passwordConfirm) return fail(61580, kPasswordConfirm);

  // Setters work on this copy because later checks can still fail after some values have been set.
  CRVCommonTarget changed = target;
  changed.SetAccountName(in.accountName.c_str());
  changed.SetPassword(in.password.c_str());
  auto v3Password = [](const std::string& p) {
    return p.size() >= 8 && p.size() <= 32 && Below128(p);
  };
  // Version 1 selects SNMPv3 and 0 selects v1. Only the chosen version's values are checked and
  // written; the other version's stored values stay unchanged in the copy.
  if (in.snmpVersion == 1) {
    if (!v3Password(in.authPassword)) return fail(61615, kAuthPassword);
    if (in.authPassword != in.authPasswordConfirm) return fail(61617, kAuthConfirm);
    if (!v3Password(in.privPassword)) return fail(61616, kPrivPassword);
    if (in.privPassword != in.privPasswordConfirm) return fail(61618, kPrivConfirm);
    changed.SetSNMPMode(CRVSNMPContext::SNMPV3);
    changed.SetAuthPassword(in.authPassword.c_str());
    changed.SetPrivPassword(in.privPassword.c_str());
  } else if (in.snmpVersion == 0) {
    // One message covers both communities, so the focus id is 0 and OnOK leaves the focus alone.
    if (!CommunityAllowed(in.readCommunity) || !CommunityAllowed(in.writeCommunity)) return fail(61589, 0);
    // Trimming follows the length check, so trailing spaces count towards the 12 bytes: "public"
    // plus six spaces is stored as "public", but with seven spaces it is refused.
    changed.SetCommunity(TrimRight(in.readCommunity).c_str());
    changed.SetWriteCommunity(TrimRight(in.writeCommunity).c_str());
    changed.SetSNMPMode(CRVSNMPContext::SNMPV1);
  } else {
    return {};  // neither version chosen: the target could not be loaded
  }

  if (in.soapSupported && in.soapPort.empty()) return fail(61582, kSoapPort);
  if (in.snmpSupported && in.snmpPort.empty()) return fail(61581, kSnmpPort);
  unsigned snmpPort = 0, soapPort = 0;
  if (!PortValue(in.snmpPort, snmpPort)) return fail(61619, kSnmpPort);
  if (!PortValue(in.soapPort, soapPort)) return fail(61620, kSoapPort);
  changed.SetSNMPPort(snmpPort);
  changed.SetKorrinPort(soapPort);
  target = changed;
  return {0, 0, true};
}

CRVTargetComSetDlg::CRVTargetComSetDlg(QWidget* parent)
    : QDialog(parent), m_snmpUserName(CRVCommonTarget::CST_SNMPV3_SECURITY_NAME.Get()) {
  SetId(this, kTemplate);
  setWindowTitle("Device Communication Settings");
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  auto* layout = new QVBoxLayout(this);
  auto* intro1 = new QLabel("The following settings will be used for communication between this tool and the device.", this);
  SetId(intro1, 2012);
  auto* intro2 = new QLabel("Settings will not be made to the device.", this);
  SetId(intro2, 2013);
  layout->addWidget(intro1);
  layout->addWidget(intro2);

  // Adds a caption and field as one grid row. The caption's buddy link makes its & shortcut move
  // the focus to the field, and the caption has its own id so that it can be greyed out with the
  // field.
  auto edit = [this](QGridLayout* grid, int row, int label_id, const char* label, int id, bool secret) {
    auto* caption = new QLabel(QString::fromUtf8(label), this);
    SetId(caption, label_id);
    auto* field = new QLineEdit(this);
    SetId(field, id);
    if (secret) field->setEchoMode(QLineEdit::Password);
    caption->setBuddy(field);
    grid->addWidget(caption, row, 0);
    grid->addWidget(field, row, 1);
    return field;
  };

  m_accountBox = new QGroupBox(this);
  SetId(m_accountBox, kAccountBox);
  auto* account = new QGridLayout(m_accountBox);
  edit(account, 0, 1067, "System &Administrator ID:", kAccount, false);
  edit(account, 1, 1087, "Passcode/&Password:", kPassword, true);
  edit(account, 2, 1088, "&Confirm Passcode/Password:", kPasswordConfirm, true);
  layout->addWidget(m_accountBox);

  auto* snmp = new QGroupBox("SNMP", this);
  auto* snmpGrid = new QGridLayout(snmp);
  m_v1 = new QRadioButton("&SNMP v1/v2", snmp);
  SetId(m_v1, kRadioV1);
  m_v3 = new QRadioButton("SN&MP v3", snmp);
  SetId(m_v3, kRadioV3);
  // Neither is checked until the target is loaded.
  m_v1->setAutoExclusive(false);
  m_v3->setAutoExclusive(false);
  snmpGrid->addWidget(m_v1, 0, 0, 1, 2);
  edit(snmpGrid, 1, 1076, "Community Name (&Read):", kReadCommunity, false);
  edit(snmpGrid, 2, 1077, "Community Name (Read/&Write):", kWriteCommunity, false);
  snmpGrid->addWidget(m_v3, 3, 0, 1, 2);
  QLineEdit* user = edit(snmpGrid, 4, 1080, "&User Name:", kUserName, false);
  user->setReadOnly(true);
  edit(snmpGrid, 5, 1081, "Au&thentication Password:", kAuthPassword, true);
  edit(snmpGrid, 6, 1090, "Conf&irm Authentication Password:", kAuthConfirm, true);
  edit(snmpGrid, 7, 1092, "Pri&vacy Password:", kPrivPassword, true);
  edit(snmpGrid, 8, 1094, "Con&firm Privacy Password:", kPrivConfirm, true);
  layout->addWidget(snmp);

  auto* ports = new QGroupBox("Port Number", this);
  auto* portGrid = new QGridLayout(ports);
  edit(portGrid, 0, 1079, "S&NMP:", kSnmpPort, false);
  edit(portGrid, 1, 1078, "S&OAP:", kSoapPort, false);
  layout->addWidget(ports);

  auto* buttons = new QHBoxLayout();
  QPushButton* ok = MakeButton(this, "OK", fd::ui::IDOK);
  ok->setDefault(true);
  QPushButton* cancel = MakeButton(this, "Cancel", fd::ui::IDCANCEL);
  QPushButton* help = MakeButton(this, "&Help", kHelp);
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  buttons->addWidget(help);
  layout->addLayout(buttons);

  // The clicked signal comes from user action and not from setChecked, so the setChecked calls in
  // OnSnmpVersion do not call it again.
  connect(m_v1, &QRadioButton::clicked, this, [this] { OnSnmpVersion(0); });
  connect(m_v3, &QRadioButton::clicked, this, [this] { OnSnmpVersion(1); });
  connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
  connect(cancel, &QPushButton::clicked, this, [this] { done(fd::ui::IDCANCEL); });
  connect(help, &QPushButton::clicked, this, [] { ShowFrameHelp(kHelpContext, "CommSet"); });
  // Escape and the window's close button end in reject(), which sets Qt's own Rejected code.
  // Replacing it here makes exec() return the same IDCANCEL as the Cancel button.
  connect(this, &QDialog::rejected, this, [this] { setResult(fd::ui::IDCANCEL); });
}

CRVTargetComSetDlg::~CRVTargetComSetDlg() = default;

// Matches the object name against the id in decimal, such as "1068" for kAccount. The search is
// recursive, so it reaches widgets inside the group boxes; the result is null if nothing matches.
QWidget* CRVTargetComSetDlg::Control(int id) const { return findChild<QWidget*>(QString::number(id)); }

void CRVTargetComSetDlg::Check(int id, bool on) {
  if (QWidget* control = Control(id)) control->setEnabled(on);
}

// Records the version that ReadInput reports later and enables the matching half of the SNMP
// group.
void CRVTargetComSetDlg::OnSnmpVersion(int version) {
  m_snmpVersion = version;
  // With auto-exclusion off, Qt would let a click uncheck the selected button and would leave the
  // other one checked. Setting both here keeps exactly one checked.
  m_v1->setChecked(version == 0);
  m_v3->setChecked(version == 1);
  const bool v1 = version == 0;
  for (int id : std::initializer_list<int>{1076, 1077, kReadCommunity, kWriteCommunity}) Check(id, v1);
  for (int id : std::initializer_list<int>{1080, 1081, 1090, 1092, 1094, kUserName, kAuthPassword, kAuthConfirm, kPrivPassword, kPrivConfirm})
    Check(id, !v1);
  // A device without SNMP keeps its communities disabled.
  if (!m_snmpSupported && m_initialised)
    for (int id : std::initializer_list<int>{kReadCommunity, kWriteCommunity}) Check(id, false);
}

// Loads once: after a successful load, further calls return at once and keep the fields. If the
// target cannot be fetched, m_initialised stays false, so the next DoModal tries again.
void CRVTargetComSetDlg::OnInitDialog() {
  if (m_initialised) return;
  auto text = [this](int id, const qvstd::CQVString& value) {
    if (auto* field = qobject_cast<QLineEdit*>(Control(id))) field->setText(Q(value));
  };
  text(kUserName, m_snmpUserName);
  if (!m_serviceTarget || !m_targetMgr) return;
  if (m_targetMgr->GetTargetByID(m_serviceTarget->GetTargetID(), m_target) != 0) return;
  m_initialised = true;

  CRVDeviceTypeList types;
  if (!m_service || m_service->GetSupportedDeviceTypeList(types) != 0) return;
  CRVDeviceType type;
  for (unsigned i = 0; i < types.GetItemCount(); ++i) {
    // Entries that cannot be read or have another type id are skipped, and the first match decides
    // which protocols are supported.
    if (!types.GetItem(i, type) || type.GetDeviceTypeID().compare(m_target.GetDeviceType()) != 0) continue;
    m_soapSupported = type.IsSupportKorrin();
    m_accountBox->setTitle(QString::fromUtf8(Text(m_soapSupported ? kSoapAccount : kInternetServicesAccount).c_str()));
    Check(kSoapPort, m_soapSupported);
    // Must be set before OnSnmpVersion runs below, since that call enables the communities for v1
    // and then reads this flag to disable them again. The SNMP port is not touched there, so its
    // state from here lasts.
    m_snmpSupported = type.IsSupportSNMP();
    for (int id : std::initializer_list<int>{kSnmpPort, kReadCommunity, kWriteCommunity}) Check(id, m_snmpSupported);
    break;
  }

  const bool v3Capable = !(m_target.GetCIV() < "7");
  if (!v3Capable) {
    // OnSnmpVersion does not change whether the radio buttons are enabled, so m_v3 stays disabled
    // and the user cannot leave v1.
    OnSnmpVersion(0);
    m_v3->setEnabled(false);
  } else {
    OnSnmpVersion(m_target.GetSNMPMode() == CRVSNMPContext::SNMPV3 ? 1 : 0);
  }
  text(kReadCommunity, m_target.GetCommunity());
  text(kWriteCommunity, m_target.GetWriteCommunity());
  text(kAccount, m_target.GetAccountName());
  text(kPassword, m_target.GetPassword());
  // The confirmation gets the stored password too, so pressing OK without edits passes the match
  // test. The SNMPv3 passwords below are handled the same way.
  text(kPasswordConfirm, m_target.GetPassword());
  // Otherwise these fields stay blank, which does not block OK because CheckComSettings ignores
  // them for version 0.
  if (v3Capable) {
    text(kAuthPassword, m_target.GetAuthPassword());
    text(kAuthConfirm, m_target.GetAuthPassword());
    text(kPrivPassword, m_target.GetPrivPassword());
    text(kPrivConfirm, m_target.GetPrivPassword());
  }
  text(kSoapPort, std::to_string(m_target.GetKorrinPort()).c_str());
  text(kSnmpPort, std::to_string(m_target.GetSNMPPort()).c_str());
}

// Fields are filled before the dialog is shown. Returns IDOK after a successful store and IDCANCEL
// when dismissed.
int CRVTargetComSetDlg::DoModal() {
  OnInitDialog();
  return exec();
}

// Text is passed on as UTF-8, the encoding CommunityAllowed converts from. Disabled fields are
// read as well, and a missing control gives an empty string.
CRVComSetInput CRVTargetComSetDlg::ReadInput() const {
  auto text = [this](int id) {
    auto* field = qobject_cast<QLineEdit*>(Control(id));
    return field ? field->text().toStdString() : std::string();
  };
  CRVComSetInput in;
  in.accountName = text(kAccount);
  in.password = text(kPassword);
  in.passwordConfirm = text(kPasswordConfirm);
  in.snmpVersion = m_snmpVersion;
  in.readCommunity = text(kReadCommunity);
  in.writeCommunity = text(kWriteCommunity);
  in.authPassword = text(kAuthPassword);
  in.authPasswordConfirm = text(kAuthConfirm);
  in.privPassword = text(kPrivPassword);
  in.privPasswordConfirm = text(kPrivConfirm);
  in.snmpPort = text(kSnmpPort);
  in.soapPort = text(kSoapPort);
  in.snmpSupported = m_snmpSupported;
  in.soapSupported = m_soapSupported;
  return in;
}

void CRVTargetComSetDlg::OnOK() {
  // Starting from the loaded target keeps the settings that this dialog does not show.
  CRVCommonTarget target = m_target;
  const CRVComSetCheck check = CheckComSettings(ReadInput(), target);
  if (check.message) {
    fd::ui::message_box(this, Text(check.message), windowTitle().toStdString(), fd::ui::MB_OK | fd::ui::MB_ICONERROR);
    // Focus id 0 means no single field is at fault. Otherwise the text is selected so that typing
    // replaces it.
    if (QWidget* field = check.focus ? Control(check.focus) : nullptr) {
      field->setFocus(Qt::TabFocusReason);
      if (auto* edit = qobject_cast<QLineEdit*>(field)) edit->selectAll();
    }
    return;
  }
  // Neither a message nor store means that no SNMP version was chosen, so the dialog stays open
  // without a word.
  if (!check.store) return;
  // A missing manager or a non-zero result counts as failure: the dialog stays open with the
  // user's input, and m_target keeps its old values.
  if (!m_targetMgr || m_targetMgr->SetTarget(target, 0) != 0) {
    fd::ui::message_box(this, Text(kNotStored), windowTitle().toStdString(), fd::ui::MB_OK | fd::ui::MB_ICONERROR);
    return;
  }
  m_target = target;
  done(fd::ui::IDOK);
}

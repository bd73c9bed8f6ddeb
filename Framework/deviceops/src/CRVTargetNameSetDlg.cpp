/*
 * Lets the user choose whether devices are named by type, by address or by both, and stores the
 * choice through the settings manager. The settings hold the style as two flags, which are mapped
 * to one of three radio buttons on opening and back again on OK. DoModal checks the button before
 * it starts the event loop, so the settings manager has to be set first. Without one no button is
 * checked and OK ends like Cancel.
 */
#include "deviceops/CRVTargetNameSetDlg.h"

#include "DeviceSettingsUi.h"

#include <shell/FrameMessage.h>

#include <fd/ui.h>
#include <rvcommon/CRVSettingsMgr.h>

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace tleframe::deviceops;

namespace {
constexpr unsigned kHelpContext = 10;
constexpr unsigned kNotSaved = 61478;
}  // namespace

// Equal flags, both set or both clear, give the combined choice, so a stored false/false still
// checks a button. OK then compares true/true with false/false and saves, even when the user
// touched nothing.
int CRVTargetNameSetDlg::RadioForStyle(bool by_type, bool by_address) {
  if (by_type && !by_address) return kTypeOnly;
  if (!by_type && by_address) return kAddressOnly;
  return kTypeAndAddress;
}

void CRVTargetNameSetDlg::StyleForRadio(int radio, bool& by_type, bool& by_address) {
  by_type = radio == kTypeAndAddress || radio == kTypeOnly;
  by_address = radio != kTypeOnly;
}

CRVTargetNameSetDlg::CRVTargetNameSetDlg(QWidget* parent) : QDialog(parent) {
  SetId(this, kTemplate);
  setWindowTitle("Device Display Mode");
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("Choose one of the following display modes.", this));
  auto radio = [this, layout](const char* text, int id) {
    auto* button = new QRadioButton(QString::fromUtf8(text), this);
    SetId(button, id);
    button->setAutoExclusive(false);  // none is checked without a settings manager
    layout->addWidget(button);
    // With auto-exclusion off, a click on the checked button toggles it off; CheckRadio sets it
    // again and clears the other two. Its setChecked calls do not emit clicked, so the handler
    // does not call itself.
    connect(button, &QRadioButton::clicked, this, [this, id] { CheckRadio(id); });
    return button;
  };
  m_typeAndAddress = radio("Device Type and IP &Address / Host Name", kTypeAndAddress);
  m_typeOnly = radio("Device &Type only", kTypeOnly);
  m_addressOnly = radio("&IP Address / Host Name only", kAddressOnly);
  auto* buttons = new QHBoxLayout();
  QPushButton* ok = MakeButton(this, "OK", fd::ui::IDOK);
  ok->setDefault(true);
  QPushButton* cancel = MakeButton(this, "Cancel", fd::ui::IDCANCEL);
  QPushButton* help = MakeButton(this, "&Help", 1108);
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  buttons->addWidget(help);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
  connect(cancel, &QPushButton::clicked, this, [this] { done(fd::ui::IDCANCEL); });
  connect(help, &QPushButton::clicked, this, [] { ShowFrameHelp(kHelpContext, "TargetName Set"); });
  // Esc and the window's close button go through reject(), which leaves Qt's own code as the
  // result. Replacing it here makes exec() return IDCANCEL for them too.
  connect(this, &QDialog::rejected, this, [this] { setResult(fd::ui::IDCANCEL); });
  fd::ui::fit_caption(this);
}

void CRVTargetNameSetDlg::CheckRadio(int id) {
  m_typeAndAddress->setChecked(id == kTypeAndAddress);
  m_typeOnly->setChecked(id == kTypeOnly);
  m_addressOnly->setChecked(id == kAddressOnly);
}

int CRVTargetNameSetDlg::GetCheckedRadio() const {
  if (m_typeAndAddress->isChecked()) return kTypeAndAddress;
  if (m_typeOnly->isChecked()) return kTypeOnly;
  if (m_addressOnly->isChecked()) return kAddressOnly;
  return 0;
}

void CRVTargetNameSetDlg::OnInitDialog() {
  // A second call would put the stored style back over what the user has picked since.
  if (m_initialised) return;
  m_initialised = true;
  if (m_settings) CheckRadio(RadioForStyle(m_settings->GetNameByDeviceType(), m_settings->GetNameByAddress()));
}

int CRVTargetNameSetDlg::DoModal() {
  OnInitDialog();
  return exec();
}

void CRVTargetNameSetDlg::OnOK() {
  if (!m_settings) {
    done(fd::ui::IDCANCEL);
    return;
  }
  bool byType = false, byAddress = false;
  StyleForRadio(GetCheckedRadio(), byType, byAddress);
  // An unchanged style writes no file and ends as IDCANCEL, so callers get IDOK just when a new
  // style was saved.
  if (byType == m_settings->GetNameByDeviceType() && byAddress == m_settings->GetNameByAddress()) {
    done(fd::ui::IDCANCEL);
    return;
  }
  m_settings->SetNameStyle(byType, byAddress);
  // Zero means the file was written; with another value the dialog stays open after the message.
  if (m_settings->SaveFile() == 0) {
    done(fd::ui::IDOK);
    return;
  }
  // The new style stays in effect for this run.
  tleframe::FrameMessage(kNotSaved, fd::ui::MB_OK, this);
}

/*
 * Shows one device's type and address for editing, tests the edit against the services that hold
 * the device, and stores it through the target manager. The first show runs Load(), which reads
 * the target into m_previous and fills the controls; the input handlers then keep the OK button in
 * step with the fields. accept() builds m_edited from the controls and puts it through a chain of
 * questions and refusals before StoreChange() writes anything. The service, service target and
 * managers must therefore be set before the dialog is shown. Most refusals leave the dialog open
 * with the user's input intact.
 */
#include "deviceops/CRVDeviceDisplayNameSetDlg.h"

#include "deviceops/CRVSearchDialogs.h"
#include "deviceops/CRVSearchMethodMgr.h"
#include "deviceops/DeviceOpsText.h"
#include "SoftwareVersionChoice.h"

#include <shell/CRVServiceMgr.h>
#include <shell/LogSession.h>
#include <views/CRVServiceItem.h>
#include <views/CRVServiceTargetItem.h>

#include <BlLogging.h>
#include <fd/ui.h>
#include <mfcstd/CString.h>
#include <rvcommon/CRVCommonTargetMgr.h>
#include <rvcommon/CRVCommonUtility.h>
#include <rvcommon/CRVDeviceType.h>
#include <rvcommon/CRVDeviceVersion.h>
#include <rvcommon/CRVServiceTargetList.h>
#include <rvcommon/IRVService.h>
#include <rvcommon/IRVServiceTarget.h>
#include <rvcommonui/CRVCommonDialog.h>

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <string>

namespace {

using deviceops::Format;
using deviceops::Text;

// The object name carries the numeric control id in decimal, so the Help button is named "1120".
QPushButton* Button(QWidget* parent, const char* text, int id) {
  auto* button = new QPushButton(QString::fromUtf8(text), parent);
  button->setObjectName(QString::number(id));
  // Qt makes push buttons in a dialog auto-default, which lets a focused one take over the Enter
  // key. Turned off, Enter stays with the button that is explicitly made the default.
  button->setAutoDefault(false);
  return button;
}

// Four dot-separated parts of decimal digits only.
bool IsDottedDecimal(const std::string& text) {
  int parts = 1;
  bool digit = false;
  for (char c : text) {
    if (c == '.') {
      if (!digit) return false;
      ++parts;
      digit = false;
    } else if (c >= '0' && c <= '9') {
      digit = true;
    } else {
      return false;
    }
  }
  return parts == 4 && digit;
}

// Strips leading spaces and no other white space. Text made up of spaces alone gives an empty
// string, which is what UpdateOk() tests for.
std::string TrimLeft(const std::string& text) {
  const std::size_t start = text.find_first_not_of(' ');
  return start == std::string::npos ? std::string() : text.substr(start);
}

}  // namespace

// Builds the controls in IP address mode with the host field disabled, the same state that
// OnRadio(true) gives. No device data is read here, because the target and the managers are not
// known yet.
CRVDeviceDisplayNameSetDlg::CRVDeviceDisplayNameSetDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("252");
  setWindowTitle(Text(deviceops::kIdentityCaption).empty() ? "Device Identity Info"
                                                            : Text(deviceops::kIdentityCaption).c_str());
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("You can change the device type and continue using the identity info.\n"
                               "You can also change the dummy identity info.",
                               this));
  auto* grid = new QGridLayout();
  auto* type_label = new QLabel("Device &Type: ", this);
  type_label->setObjectName("1075");
  grid->addWidget(type_label, 0, 0);
  m_type = new QComboBox(this);
  m_type->setObjectName("1081");
  grid->addWidget(m_type, 0, 1);
  type_label->setBuddy(m_type);
  auto* software_label = new QLabel("Software Ve&rsion:", this);
  grid->addWidget(software_label, 1, 0);
  m_software = new QComboBox(this);
  m_software->setObjectName("1166");
  software_label->setBuddy(m_software);
  grid->addWidget(m_software, 1, 1);
  m_ipRadio = new QRadioButton("&IP Address:", this);
  m_ipRadio->setObjectName("1001");
  grid->addWidget(m_ipRadio, 2, 0);
  m_ipControl = new QWidget(this);
  m_ipControl->setObjectName("1095");
  auto* ip_layout = new QHBoxLayout(m_ipControl);
  ip_layout->setContentsMargins(0, 0, 0, 0);
  for (int i = 0; i < 4; ++i) {
    m_ipFields[i] = new QLineEdit(m_ipControl);
    m_ipFields[i]->setMaxLength(3);
    // The validator limits typing to whole numbers from 0 to 255 and is owned by its field. Text
    // set from code with setText() does not pass through it.
    m_ipFields[i]->setValidator(new QIntValidator(0, 255, m_ipFields[i]));
    m_ipFields[i]->setFixedWidth(40);
    if (i) ip_layout->addWidget(new QLabel(".", m_ipControl));
    ip_layout->addWidget(m_ipFields[i]);
    connect(m_ipFields[i], &QLineEdit::textChanged, this, [this] { UpdateOk(); });
  }
  ip_layout->addStretch();
  grid->addWidget(m_ipControl, 2, 1);
  m_hostRadio = new QRadioButton("H&ost Name:", this);
  m_hostRadio->setObjectName("1002");
  grid->addWidget(m_hostRadio, 3, 0);
  m_host = new QLineEdit(this);
  m_host->setObjectName("1020");
  grid->addWidget(m_host, 3, 1);
  layout->addLayout(grid);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  m_ok = Button(this, "OK", 1);
  m_ok->setDefault(true);
  buttons->addWidget(m_ok);
  QPushButton* cancel = Button(this, "Cancel", 2);
  buttons->addWidget(cancel);
  QPushButton* help = Button(this, "&Help", 1120);
  buttons->addWidget(help);
  layout->addLayout(buttons);
  m_ipRadio->setChecked(true);
  m_host->setEnabled(false);

  // Connected to clicked rather than toggled: OnRadio() calls setChecked() itself, which emits
  // toggled but not clicked, so the handler is not entered again from its own work.
  connect(m_ipRadio, &QRadioButton::clicked, this, [this] { OnRadio(true); });
  connect(m_hostRadio, &QRadioButton::clicked, this, [this] { OnRadio(false); });
  connect(m_host, &QLineEdit::textChanged, this, [this] { UpdateOk(); });
  // A type picked by the user has no software version to keep, hence the empty wanted text. Load()
  // blocks this signal and passes the device's present version instead.
  connect(m_type, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { FillSoftwareVersions({}); });
  connect(m_ok, &QPushButton::clicked, this, [this] { accept(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
  connect(help, &QPushButton::clicked, this, [] {
    OpenFrameHelp(9, "Failed to activate context help for DeviceDisplayNameSet dialog",
                  "Failed to activate topic help: frame.chm for DeviceDisplayNameSet dialog");
  });
}

// Loading waits for the first show so that the caller can set the target, service and managers
// after construction. The flag keeps a later show from overwriting what the user has entered.
void CRVDeviceDisplayNameSetDlg::showEvent(QShowEvent* e) {
  if (!m_bLoaded) Load();
  QDialog::showEvent(e);
}

void CRVDeviceDisplayNameSetDlg::Load() {
  // Set ahead of the early returns below, so a load that stops halfway is not tried again on the
  // next show.
  m_bLoaded = true;
  if (m_pServiceTarget == nullptr || m_pTargetMgr == nullptr) return;
  if (m_pTargetMgr->GetTargetByID(m_pServiceTarget->GetTargetID(), m_previous) != NRVResult::kSuccess) return;
  m_edited = m_previous;
  qvstd::CQVString device_version, software_version;
  // Splits the stored device type into its device version, which picks the row in the type list,
  // and its software version, which picks the row in the second list.
  if (CRVSoftwareVersionOrganizer::GetVersionInfo(m_previous.GetDeviceType(), device_version, software_version) !=
      NRVResult::kSuccess)
    return;
  CRVDeviceTypeList list;
  // The types on offer are those that this dialog's own service supports. accept() relies on this
  // when it leaves that service out of its search for unsupported types.
  if (m_pService == nullptr || m_pService->GetSupportedDeviceTypeList(list) != NRVResult::kSuccess ||
      m_versions.Initialize(list) != NRVResult::kSuccess)
    return;
  // Adding the first item to an empty combo box changes its current index and would run
  // FillSoftwareVersions() with an empty wanted text while the list is still being built. The
  // signals stay blocked until the right row is selected.
  m_type->blockSignals(true);
  int selected = 0;
  for (int i = 0; i < m_versions.GetDeviceVersionCount(); ++i) {
    CRVDeviceVersion* version = m_versions.GetDeviceVersion(i);
    // The row keeps the plain pointer obtained from m_versions, which GetSelectedDeviceType() and
    // FillSoftwareVersions() read back. These objects must stay alive and in place for as long as
    // the rows are used.
    m_type->addItem(version->GetDeviceVersionName().c_str(), QVariant::fromValue(static_cast<void*>(version)));
    if (version->GetDeviceVersion() == device_version) selected = i;
  }
  m_type->setCurrentIndex(m_type->count() > 0 ? selected : -1);
  m_type->blockSignals(false);
  // Called directly because the signal was blocked, and because it has to pass on the device's own
  // software version.
  FillSoftwareVersions(software_version);

  const std::string address = m_previous.GetAddress().c_str();
  // An address goes into the four number fields only if both tests accept it. "10.0.0" has three
  // parts and so is shown as a host name, while an empty address starts in IP mode with blank
  // fields.
  const bool ip = address.empty() || (CRVCommonUtility::IsValidIPAddress(address.c_str()) && IsDottedDecimal(address));
  if (ip) {
    const QStringList parts = QString::fromStdString(address).split('.');
    // Each part passes through an int, which drops leading zeros: "010" is shown as 10.
    for (int i = 0; i < 4; ++i)
      m_ipFields[i]->setText(address.empty() ? QString() : QString::number(parts.value(i).toInt() & 0xFF));
  } else {
    m_host->setText(QString::fromStdString(address));
  }
  // Comes after the texts are set, because UpdateOk() has to judge the field that belongs to the
  // final mode. The text signals above ran while the IP mode of the constructor was still active.
  OnRadio(ip);
  if (address.empty()) m_ok->setEnabled(false);
}

// Rebuilds the software version list for the current type row. The list stays empty and disabled
// when no type is selected or the type has no software versions; in the latter case
// GetSelectedDeviceType() uses the device version alone.
void CRVDeviceDisplayNameSetDlg::FillSoftwareVersions(const qvstd::CQVString& wanted) {
  m_software->clear();
  m_software->setEnabled(false);
  auto* version = static_cast<CRVDeviceVersion*>(m_type->currentData().value<void*>());
  if (version == nullptr || version->GetSoftwareVersionCount() == 0) return;
  for (int i = 0; i < version->GetSoftwareVersionCount(); ++i) {
    CRVSoftwareVersion* software = version->GetSoftwareVersion(i);
    m_software->addItem(software->GetSoftwareVersionName().c_str(), QVariant::fromValue(static_cast<void*>(software)));
  }
  // The target's own software version, an empty text included (a type that
  // is its device version itself), so that OK without a change keeps it.
  m_software->setCurrentIndex(deviceops::PreselectedSoftwareVersion(version, wanted));
  m_software->setEnabled(true);
}

// Switches between the two ways of giving an address. The radio buttons share a parent and are
// exclusive, so checking one unchecks the other. The text of the disabled field is kept, and
// switching back brings it into use again.
void CRVDeviceDisplayNameSetDlg::OnRadio(bool ip) {
  m_ipRadio->setChecked(ip);
  m_hostRadio->setChecked(!ip);
  m_ipControl->setEnabled(ip);
  m_host->setEnabled(!ip);
  UpdateOk();
}

// IP mode needs text in all four fields, and host mode needs at least one character that is not a
// space. Values are not checked here: the fields "10", "0", "", "1" disable OK because the third
// is empty, whatever the others hold.
void CRVDeviceDisplayNameSetDlg::UpdateOk() {
  if (m_ipRadio->isChecked()) {
    bool all = true;
    for (QLineEdit* field : m_ipFields) all = all && !field->text().isEmpty();
    m_ok->setEnabled(all);
  } else {
    m_ok->setEnabled(!TrimLeft(m_host->text().toStdString()).empty());
  }
}

bool CRVDeviceDisplayNameSetDlg::IsOkEnabled() const { return m_ok->isEnabled(); }
bool CRVDeviceDisplayNameSetDlg::IsIPMode() const { return m_ipRadio->isChecked(); }
QString CRVDeviceDisplayNameSetDlg::GetHostName() const { return m_host->text(); }
// Joins the raw field texts, so blanks and leading zeros show through: "10", "0", "", "1" give
// "10.0..1". accept() does its own conversion through integers.
QString CRVDeviceDisplayNameSetDlg::GetIPAddress() const {
  QStringList parts;
  for (QLineEdit* field : m_ipFields) parts << field->text();
  return parts.join('.');
}
// Works through the combo box's change signal, which refills the software versions. Selecting the
// row that is already current emits nothing and leaves that list alone.
void CRVDeviceDisplayNameSetDlg::SelectDeviceVersion(int row) { m_type->setCurrentIndex(row); }
void CRVDeviceDisplayNameSetDlg::SelectSoftwareVersion(int row) { m_software->setCurrentIndex(row); }
// Missing parts become empty fields: "10.1" fills the first two, clears the others and so leaves
// OK disabled.
void CRVDeviceDisplayNameSetDlg::SetIPAddress(const QString& dotted) {
  OnRadio(true);
  const QStringList parts = dotted.split('.');
  for (int i = 0; i < 4; ++i) m_ipFields[i]->setText(parts.value(i));
}
// The mode is switched first, so that the text change is judged by the host name rule.
void CRVDeviceDisplayNameSetDlg::SetHostName(const QString& text) {
  OnRadio(false);
  m_host->setText(text);
}

// Returns the device type id that the two lists stand for, or an empty string when a needed row is
// missing. A type without software versions is its own id; otherwise the organizer combines the
// device and software versions into one.
qvstd::CQVString CRVDeviceDisplayNameSetDlg::GetSelectedDeviceType() const {
  auto* version = static_cast<CRVDeviceVersion*>(m_type->currentData().value<void*>());
  if (m_type->currentIndex() < 0 || version == nullptr) return qvstd::CQVString();
  if (version->GetSoftwareVersionCount() == 0) return version->GetDeviceVersion();
  auto* software = static_cast<CRVSoftwareVersion*>(m_software->currentData().value<void*>());
  if (m_software->currentIndex() < 0 || software == nullptr) return qvstd::CQVString();
  return CRVSoftwareVersionOrganizer::GetDeviceTypeOID(version, software);
}

int CRVDeviceDisplayNameSetDlg::Ask(const qvstd::CQVString& text, unsigned type) {
  return fd::ui::message_box(this, text.c_str(), Text(deviceops::kIdentityCaption).c_str(), type);
}

bool CRVDeviceDisplayNameSetDlg::ConfirmChangeDevice(const qvstd::CQVString& service_name, bool plural,
                                                     const qvstd::CQVString& text) {
  CRVCommonDialog dialog(service_name, qvstd::CQVString());
  return dialog.Confirm4ChangeDevice(plural, mfcstd::CString(text.c_str()));
}

// Turns a store result into a bool and reports a failure to the user at once, so that callers can
// chain stores with && and need no message of their own.
bool CRVDeviceDisplayNameSetDlg::Stored(NRVResult::ECode rc) {
  if (rc == NRVResult::kSuccess) return true;
  Ask(Text(deviceops::kIdentityNotChanged), fd::ui::MB_OK | fd::ui::MB_ICONERROR);
  return false;
}

// Gathers the password warnings of all services that hold the device, and asks for confirmation
// when the change goes from a type for which Is62Device() holds to one for which it does not.
// False means that accept() must stop, either because the user declined or because a service
// target could not be listed.
bool CRVDeviceDisplayNameSetDlg::Confirm4ChangeToOldDevice(const CRVCommonTarget& previous,
                                                           const CRVCommonTarget& edited) {
  if (m_pServiceMgr == nullptr) return true;
  qvstd::CQVString name, warnings;
  int counted = 0;
  for (int i = 0; i < m_pServiceMgr->GetServiceCount(); ++i) {
    IRVService* service = m_pServiceMgr->GetService(i);
    CRVServiceItem* item = service ? m_pServiceMgr->GetServiceItem(service) : nullptr;
    CRVServiceTargetItem* target_item = item ? item->FindTargetItemByID(previous.GetTargetID()) : nullptr;
    if (target_item == nullptr) continue;
    name = service->GetServiceName();
    CRVServiceTargetList list;
    if (!list.Append(target_item->GetServiceTarget())) {
      GetLogSession()->LogWrite(1, "Confirm4ChangeToOldDevice: Failed to append service target to list");
      return false;
    }
    qvstd::CQVString text;
    service->IsPasswordWarningNeeded(text);
    // A line break is added even when the service gave no text, so the joined string cannot be
    // tested for emptiness directly. Two services without a warning give "\r\n\r\n", which the
    // trimming below reduces to nothing.
    warnings += text + "\r\n";
    ++counted;
  }
  const bool plural = counted > 1;
  // A single service is named in the question; with several no one name fits, so it is left empty
  // and the plural flag is passed instead.
  if (plural) name = "";
  std::string trimmed = warnings.c_str();
  const std::size_t first = trimmed.find_first_not_of(" \t\r\n");
  trimmed = first == std::string::npos ? std::string() : trimmed.substr(first);
  if (previous.Is62Device() && !edited.Is62Device() && !trimmed.empty())
    return ConfirmChangeDevice(name, plural, warnings);
  return true;
}

// Runs the checks in order: unsupported services, password warnings, the services' own answers,
// then address clashes. Each can return with the dialog still open, and up to that point no target
// or service item has been changed. QDialog::accept() is reached only after a successful store.
void CRVDeviceDisplayNameSetDlg::accept() {
  // Without a loaded target there is nothing to change; an empty id means that Load() did not get
  // that far.
  if (m_pServiceMgr == nullptr || m_pTargetMgr == nullptr || m_previous.GetTargetID().empty()) return;
  const qvstd::CQVString id = m_previous.GetTargetID();
  const qvstd::CQVString previous_address = m_previous.GetAddress();
  const qvstd::CQVString previous_type = m_previous.GetDeviceType();
  // Starts again from the loaded target on each attempt, so values from an earlier refused attempt
  // do not linger.
  m_edited = m_previous;
  qvstd::CQVString new_type, new_address;
  const qvstd::CQVString selected = GetSelectedDeviceType();
  if (!selected.empty()) {
    m_edited.SetDeviceType(selected);
    new_type = selected;
  }
  if (m_ipRadio->isChecked()) {
    bool any = false;
    for (QLineEdit* field : m_ipFields) any = any || !field->text().isEmpty();
    if (any) {
      QStringList parts;
      for (QLineEdit* field : m_ipFields) parts << QString::number(field->text().toInt());
      new_address = parts.join('.').toStdString().c_str();
    }
  } else {
    new_address = m_host->text().toStdString().c_str();
  }
  m_edited.SetAddress(new_address);
  // Decides which way the store goes and whether the address clash checks are needed. Both
  // addresses go through IsSameAddress() instead of a plain text comparison.
  const bool same_address = CRVCommonUtility::IsSameAddress(new_address.c_str(), previous_address.c_str());
  const bool changed = new_type != previous_type || !same_address;

  // Services holding the device that do not support the new type: asked
  // about now, changed only once every later check has passed.
  std::vector<IRVService*> unsupported;
  qvstd::CQVString list;
  for (int i = 0; i < m_pServiceMgr->GetServiceCount(); ++i) {
    IRVService* service = m_pServiceMgr->GetService(i);
    // The dialog's own service is passed over, since its supported types filled the list that the
    // user chose from.
    if (service == nullptr || service == m_pService) continue;
    IRVServiceTarget* held = nullptr;
    if (service->FindServiceTarget(id, held) != NRVResult::kSuccess) continue;
    if (service->GetServiceTargetType() != IRVService::kServiceTargetDevice) continue;
    if (service->IsDeviceTypeSupported(m_edited.GetDeviceType())) continue;
    unsupported.push_back(service);
    list += m_pServiceMgr->GetServiceDisplayName(service) + "\n";
  }
  if (!unsupported.empty() &&
      Ask(Format(Text(deviceops::kIdentityNotSupported), {list}), fd::ui::MB_YESNO | fd::ui::MB_ICONWARNING) !=
          fd::ui::IDYES)
    return;

  if (!Confirm4ChangeToOldDevice(m_previous, m_edited)) return;

  // The answers of the services that keep the device.
  std::vector<CRVTypeChangeNote> notes;
  if (changed) {
    for (int i = 0; i < m_pServiceMgr->GetServiceCount(); ++i) {
      IRVService* service = m_pServiceMgr->GetService(i);
      // Services that do not support the new type are about to lose the device, and the user has
      // already agreed to that, so their opinion on the type change is not asked.
      if (service == nullptr || std::count(unsupported.begin(), unsupported.end(), service)) continue;
      CRVServiceItem* item = m_pServiceMgr->GetServiceItem(service);
      CRVServiceTargetItem* target_item = item ? item->FindTargetItemByID(id) : nullptr;
      if (target_item == nullptr || target_item->GetServiceTarget() == nullptr) continue;
      IRVServiceTarget* held = nullptr;
      if (service->FindServiceTarget(m_edited.GetTargetID(), held) != NRVResult::kSuccess) continue;
      CRVTypeChangeNote note;
      note.result = service->IsDeviceTypeChangeAllowed(m_previous, m_edited.GetDeviceType(), note.strMessage);
      note.strServiceName = m_pServiceMgr->GetServiceDisplayName(service);
      notes.push_back(note);
    }
  }
  // Sorts the answers into two texts. kSettingsChange means the user may still agree, and any
  // other failure refuses. If one service answers kSettingsChange and another refuses, the refusal
  // is shown and the settings question is not asked.
  qvstd::CQVString refusing, changing;
  for (const CRVTypeChangeNote& note : notes) {
    const qvstd::CQVString line = "  " + note.strServiceName + " : " + note.strMessage + "\n";
    if (note.result == NRVResult::kSuccess) continue;
    if (static_cast<int>(note.result) == kSettingsChange)
      changing += line;
    else
      refusing += line;
  }
  if (!refusing.empty()) {
    Ask(Format(Text(deviceops::kTypeChangeRefused), {refusing}), fd::ui::MB_OK | fd::ui::MB_ICONERROR);
    return;
  }
  // The second button, No, is the default, so pressing Enter without reading does not accept the
  // change.
  if (!changing.empty() && Ask(Format(Text(deviceops::kTypeChangeSettings), {changing}),
                               fd::ui::MB_YESNO | fd::ui::MB_ICONWARNING | fd::ui::MB_DEFBUTTON2) != fd::ui::IDYES)
    return;

  if (!same_address) {
    qvstd::CQVString both;
    for (int i = 0; i < m_pServiceMgr->GetServiceCount(); ++i) {
      CRVServiceItem* item = m_pServiceMgr->GetServiceItem(m_pServiceMgr->GetService(i));
      if (item && item->FindTargetItemByAddress(previous_address) && item->FindTargetItemByAddress(new_address))
        both += item->GetName() + "\n";
    }
    if (!both.empty()) {
      Ask(Format(Text(deviceops::kAddressInService), {both}), fd::ui::MB_OK | fd::ui::MB_ICONERROR);
      return;
    }
    // A device in another service that already has the new address must be of the new type as
    // well, because StoreChange() may merge the two into that existing target.
    std::vector<CRVItem*> others;
    m_pServiceMgr->FindTargetItemsInOtherServices(m_pServiceMgr->GetServiceItem(m_pService), new_address, others);
    for (CRVItem* other : others) {
      auto* target_item = dynamic_cast<CRVServiceTargetItem*>(other);
      if (target_item == nullptr) continue;
      target_item->UpdateDeviceType();
      if (target_item->GetDeviceType() != new_type) {
        Ask(Text(deviceops::kAddressOtherType), fd::ui::MB_OK | fd::ui::MB_ICONERROR);
        return;
      }
    }
  }

  // Every check passed.  The items of the services that do not support the
  // new type let go of the device first, so that the change is neither
  // passed on to them nor moved with the device; their services drop it
  // only once the change is stored.  A failed store gives every item its
  // service target back: the change is made whole or not at all.
  struct Released {
    IRVService* service;
    CRVServiceTargetItem* item;
    IRVServiceTarget* target;
  };
  // Remembers each item's service target before clearing it, which is what allows the failure
  // branch below to put everything back.
  std::vector<Released> released;
  for (IRVService* service : unsupported) {
    CRVServiceItem* item = m_pServiceMgr->GetServiceItem(service);
    CRVServiceTargetItem* target_item = item ? item->FindTargetItemByID(id) : nullptr;
    if (target_item == nullptr) continue;
    released.push_back({service, target_item, target_item->GetServiceTarget()});
    target_item->ReplaceServiceTarget(nullptr);
  }
  if (!StoreChange(id, new_address, same_address)) {
    for (const Released& r : released) r.item->ReplaceServiceTarget(r.target);
    return;
  }
  for (const Released& r : released) {
    r.service->DeleteServiceTarget(id);
    // Recorded only after the service has dropped the device, so m_removed stays empty when the
    // store fails.
    m_removed.push_back(r.item);
  }
  // Calls the base class by name; a plain accept() would enter this method and run all the checks
  // again.
  QDialog::accept();
}

// Writes the change in one of three ways: a plain store when no other target has the address,
// deletion of an unused target that has it followed by the store, or replacement by a target that
// is in use. Returns false after a failure has been reported.
bool CRVDeviceDisplayNameSetDlg::StoreChange(const qvstd::CQVString& id, const qvstd::CQVString& new_address,
                                             bool same_address) {
  if (same_address) return Stored(m_pTargetMgr->SetTarget(m_edited, 0));
  CRVCommonTarget other;
  // Finding the address under the device's own id is no clash, so that case falls through to the
  // plain store.
  if (m_pTargetMgr->IsTargetAddressExist(new_address, other) && other.GetTargetID() != id) {
    // The unused target goes first to free the address; if deleting it fails, && skips the store.
    if (!m_pServiceMgr->IsTargetUsed(other.GetTargetID()))
      return Stored(m_pTargetMgr->DeleteTarget(other.GetTargetID())) && Stored(m_pTargetMgr->SetTarget(m_edited, 0));
    m_moved.clear();
    // Here the device gives way to the existing target: m_edited itself is not stored, and m_moved
    // is handed over to be filled. The old id must be gone afterwards, so still finding it counts
    // as failure.
    m_pServiceMgr->ReplaceTarget(m_edited.GetTargetID(), other.GetTargetID(), m_moved);
    CRVCommonTarget gone;
    if (m_pTargetMgr->GetTargetByID(id, gone) == NRVResult::kSuccess) return Stored(NRVResult::kFailed);
    return true;
  }
  return Stored(m_pTargetMgr->SetTarget(m_edited, 0));
}

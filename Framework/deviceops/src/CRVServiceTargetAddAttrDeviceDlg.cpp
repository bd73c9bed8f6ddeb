/*
 * Runs the dialog that adds one device by IP address or host name, and the dialog that confirms a
 * deletion. SetActiveService fills the type list and has to come before the user can accept. Each
 * input handler updates its member string or flag and then the OK button. accept() does the work
 * in order: question, duplicate check, optional device check on a worker, managed target, other
 * services, active service. It closes the dialog only on success, so after an error the input can
 * be corrected.
 */
#include "deviceops/CRVServiceTargetAddAttrDeviceDlg.h"

#include "deviceops/CRVSearchDialogs.h"
#include "deviceops/CRVSearchMethodMgr.h"
#include "deviceops/DeviceOpsText.h"
#include "SoftwareVersionChoice.h"

#include <shell/CRVController.h>
#include <shell/CRVServiceMgr.h>
#include <shell/LogSession.h>

#include <BlAddrRes.h>
#include <BlLogging.h>
#include <IPmdDevice.h>
#include <IPmdObject.h>
#include <pmcNetKit.h>
#include <pmmPlugHost.h>

#include <fd/secret_setting.h>
#include <fd/ui.h>
#include <rvcommon/CRVCommonTarget.h>
#include <rvcommon/CRVCommonTargetMgr.h>
#include <rvcommon/CRVDeviceType.h>
#include <rvcommon/CRVDeviceTypeMgr.h>
#include <rvcommon/CRVDeviceVersion.h>
#include <rvcommon/IRVService.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

#include <memory>
#include <string>

namespace {

using deviceops::Format;
using deviceops::Text;

constexpr unsigned long kResolveTimeOutMs = 5000;
constexpr const char* kCommunitySetting = "StandardDevice.ReadCommunity";

// The number becomes the object name, by which a widget can be looked up. Auto-default is off so
// that moving the focus does not change which button the Enter key presses.
QPushButton* Button(QWidget* parent, const char* text, int id) {
  auto* button = new QPushButton(QString::fromUtf8(text), parent);
  button->setObjectName(QString::number(id));
  button->setAutoDefault(false);
  return button;
}

template <typename T>
struct Release {
  void operator()(T* p) const {
    if (p) p->release();
  }
};
template <typename T>
struct Destroy {
  void operator()(T* p) const {
    if (p) p->destroy();
  }
};

// Shows the wait cursor while it lives.
class WaitCursor {
 public:
  // Qt keeps override cursors on a stack, so each set needs its own restore; tying the two to a
  // scope covers every early return of accept().
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// The display name of the type OID as SERVICE's supported list names it.
qvstd::CQVString SupportedTypeName(IRVService* service, const qvstd::CQVString& oid, bool* failed) {
  CRVDeviceTypeList list;
  if (service->GetSupportedDeviceTypeList(list) != NRVResult::kSuccess) {
    *failed = true;
    return qvstd::CQVString();
  }
  CRVDeviceType type;
  for (unsigned int i = 0; i < list.GetItemCount(); ++i)
    if (list.GetItem(i, type) && type.GetDeviceTypeID() == oid) return type.GetDeviceTypeName();
  return qvstd::CQVString();
}

// What the device check found at an address.
enum class DeviceCheck {
  kSameType,     // the device is of the wanted type
  kUnresolved,   // the host name did not resolve
  kUnreachable,  // no device object could be had at the address
  kOtherType,    // the device is of another known type
  kEnded,        // the check ended without a message (see CheckDeviceAt)
};

// The device at AT (a host name when BY_HOST, else a dotted IP address): its
// sysObjectID's compatible device type against WANTED.  A failure to set
// up the address or the plug-ins, an empty model name, an unreadable
// sysObjectID or one no known type is compatible with end the check
// without a message.  The type found is left in *FOUND.  Touches no window:
// a worker runs it.
DeviceCheck CheckDeviceAt(bool by_host, const std::string& at, const qvstd::CQVString& wanted,
                          qvstd::CQVString* found) {
  // A typed IP address is used as it is; a host name is first resolved, and given up after
  // kResolveTimeOutMs.
  std::string dotted = at;
  if (by_host) {
    mfcstd::CString resolved;
    CBlAddrResolution resolver;
    if (resolver.GetIPAddressFromHostName(at.c_str(), resolved, kResolveTimeOutMs) != 0)
      return DeviceCheck::kUnresolved;
    dotted = resolved.GetString();
  }
  long rc = 0;
  std::unique_ptr<IPmcNetworkAddress, Release<IPmcNetworkAddress>> address(pmc_create_network_address(&rc));
  if (!address || address->set_host(dotted.c_str()) != 0 || address->set_port(0) != 0) return DeviceCheck::kEnded;
  std::unique_ptr<IPmmPluginManager, Destroy<IPmmPluginManager>> plugins(pmd_create_plugin_manager(&rc));
  if (!plugins || plugins->load() != 0) return DeviceCheck::kEnded;
  void* part = nullptr;
  IPmmSnmpDeviceCreator* creator = nullptr;
  if (plugins->query_interface(NPmmDeviceCreator::SNMP_DEVICE_CREATOR, &part) == 0)
    creator = static_cast<IPmmSnmpDeviceCreator*>(part);
  std::unique_ptr<IPmmSnmpParameter, Release<IPmmSnmpParameter>> parameter(
      creator ? creator->create_snmp_parameter(&rc) : nullptr);
  // Covers a missing creator as well, since the parameter is null then. That is why creator can be
  // used below without a test of its own.
  if (!parameter) return DeviceCheck::kEnded;
  {
    // The community is read in a block of its own and wiped before the network is used, so the
    // local copy does not stay in memory during the wait for the device.
    std::string community = fd::secret_setting::value(kCommunitySetting);
    parameter->set_read_community(community.c_str());
    if (!community.empty()) explicit_bzero(community.data(), community.size());
  }
  IPmdDevice* made = nullptr;
  // This is the failure that counts as unreachable. The set-up failures above and the unreadable
  // answers below end the check without a message instead.
  if (creator->create_device_object(address.get(), parameter.get(), made, 0) != 0 || made == nullptr)
    return DeviceCheck::kUnreachable;
  std::unique_ptr<IPmdDevice, Destroy<IPmdDevice>> device(made);
  const char* model = device->get_model_name();
  if (model == nullptr || *model == '\0') return DeviceCheck::kEnded;
  void* type_part = nullptr;
  const char* sys_object_id = nullptr;
  if (device->query_interface(NPmdInterfaceId::DEVICE_TYPE, &type_part) != 0 || type_part == nullptr ||
      static_cast<IPmdDeviceType*>(type_part)->get_device_type(&sys_object_id) != 0 || sys_object_id == nullptr)
    return DeviceCheck::kEnded;
  CRVDeviceTypeMgr* types = CRVDeviceTypeMgr::GetDeviceTypeMgr(nullptr);
  // The reported identifier is mapped to its compatible type before the comparison, because the
  // wanted value is a known device type and the raw identifier need not equal one.
  if (types == nullptr || types->GetCompatibleDeviceType(sys_object_id, *found) != NRVResult::kSuccess)
    return DeviceCheck::kEnded;
  return *found == wanted ? DeviceCheck::kSameType : DeviceCheck::kOtherType;
}

}  // namespace

// Builds the widgets and connects them. Buddies let the mnemonics of the two labels move the focus
// to their lists, and the object names are fixed numbers.
CRVServiceTargetAddAttrDeviceDlg::CRVServiceTargetAddAttrDeviceDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("142");
  setWindowTitle("Add Device");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(
      "Specify the device identity.\nYou can set up a dummy device by entering a false IP address or host name.  ",
      this));
  auto* grid = new QGridLayout();
  auto* type_label = new QLabel("Device &Type:", this);
  grid->addWidget(type_label, 0, 0);
  m_type = new QComboBox(this);
  m_type->setObjectName("1052");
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
  m_ipControl->setObjectName("1056");
  auto* ip_layout = new QHBoxLayout(m_ipControl);
  ip_layout->setContentsMargins(0, 0, 0, 0);
  for (int i = 0; i < 4; ++i) {
    m_ipFields[i] = new QLineEdit(m_ipControl);
    m_ipFields[i]->setMaxLength(3);
    // The validator and the length limit hold back typed input only in part: an empty field
    // remains possible, so OnAddressChanged checks each field again.
    m_ipFields[i]->setValidator(new QIntValidator(0, 255, m_ipFields[i]));
    m_ipFields[i]->setFixedWidth(40);
    if (i) ip_layout->addWidget(new QLabel(".", m_ipControl));
    ip_layout->addWidget(m_ipFields[i]);
    connect(m_ipFields[i], &QLineEdit::textChanged, this, [this] { OnAddressChanged(); });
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
  m_attributes = new QCheckBox("&Get the latest attributes from the specified device(s).", this);
  m_attributes->setObjectName("1013");
  layout->addWidget(m_attributes);
  m_allServices = new QCheckBox("Add this de&vice to all services.", this);
  m_allServices->setObjectName("1012");
  layout->addWidget(m_allServices);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  m_ok = Button(this, "OK", 1);
  m_ok->setDefault(true);
  buttons->addWidget(m_ok);
  QPushButton* cancel = Button(this, "Cancel", 2);
  buttons->addWidget(cancel);
  QPushButton* help = Button(this, "&Help", 1132);
  buttons->addWidget(help);
  layout->addLayout(buttons);

  // The starting state is the IP address mode with OK disabled, as there is no type and no address
  // yet. It matches what OnRadio(true) would set.
  m_ipRadio->setChecked(true);
  m_host->setEnabled(false);
  m_ok->setEnabled(false);
  // Hiding the box does not switch the choice off: SetActiveService still checks it and sets
  // m_bAddToAllServices when there is more than one service.
  m_allServices->hide();

  // clicked fires only for the user and not for setChecked, so OnRadio can set both buttons
  // without calling itself again.
  connect(m_ipRadio, &QRadioButton::clicked, this, [this] { OnRadio(true); });
  connect(m_hostRadio, &QRadioButton::clicked, this, [this] { OnRadio(false); });
  connect(m_host, &QLineEdit::textChanged, this, [this](const QString& text) {
    m_strHostName = text.toStdString().c_str();
    UpdateOk();
  });
  connect(m_attributes, &QCheckBox::clicked, this, [this](bool on) {
    m_bGetAttributes = on;
    UpdateOk();
  });
  connect(m_allServices, &QCheckBox::clicked, this, [this] {
    CRVServiceMgr* services = CRVServiceMgr::GetInstance();
    // With a single service there are no others to add to, so the flag stays false whatever the
    // box shows.
    m_bAddToAllServices = services && services->GetServiceCount() > 1 && m_allServices->isChecked();
    UpdateOk();
  });
  connect(m_type, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { OnDeviceVersionChanged(); });
  connect(m_ok, &QPushButton::clicked, this, [this] { accept(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
  connect(help, &QPushButton::clicked, this, [] {
    OpenFrameHelp(3, "Failed to activate context help for Add Attr dialog",
                  "Failed to activate topic help: frame.chm for Add Attr dialog");
  });
}

CRVServiceTargetAddAttrDeviceDlg::~CRVServiceTargetAddAttrDeviceDlg() = default;

// Binds the dialog to a service and resets the input members. The type list is built from the
// types this service supports. If the services or the list cannot be had, it returns early and the
// remaining members stay as they were.
void CRVServiceTargetAddAttrDeviceDlg::SetActiveService(IRVService* service) {
  m_pActiveService = service;
  CRVServiceMgr* services = CRVServiceMgr::GetInstance();
  if (services == nullptr || service == nullptr) return;
  CRVDeviceTypeList list;
  if (service->GetSupportedDeviceTypeList(list) != NRVResult::kSuccess ||
      m_versions.Initialize(list) != NRVResult::kSuccess)
    return;
  // Signals are held back while the list is refilled, since clear() and the first addItem() change
  // the current index and would run OnDeviceVersionChanged on a half-filled list. It is called
  // once by hand afterwards.
  m_type->blockSignals(true);
  m_type->clear();
  for (int i = 0; i < m_versions.GetDeviceVersionCount(); ++i) {
    CRVDeviceVersion* version = m_versions.GetDeviceVersion(i);
    // The item carries a plain pointer obtained from m_versions, which OnDeviceVersionChanged and
    // GetDeviceTypeOID cast back. The items must therefore be rebuilt whenever m_versions is
    // initialised again.
    m_type->addItem(version->GetDeviceVersionName().c_str(), QVariant::fromValue(static_cast<void*>(version)));
  }
  m_type->setCurrentIndex(m_type->count() > 0 ? 0 : -1);
  m_type->blockSignals(false);
  OnDeviceVersionChanged();
  // Adding to all services is the preset as soon as there is more than one.
  m_bAddToAllServices = services->GetServiceCount() > 1;
  m_allServices->setChecked(m_bAddToAllServices);
  m_allServices->setEnabled(m_bAddToAllServices);
  m_strIPAddress = "";
  m_strHostName = "";
  m_bGetAttributes = false;
  m_strDeviceTypeName = m_type->currentText().toStdString().c_str();
  UpdateOk();
}

// Refills the software list for the chosen type. A type without software versions leaves that list
// empty and disabled, and GetDeviceTypeOID then uses the type's own identifier.
void CRVServiceTargetAddAttrDeviceDlg::OnDeviceVersionChanged() {
  m_strDeviceTypeName = m_type->currentText().toStdString().c_str();
  m_software->clear();
  m_software->setEnabled(false);
  auto* version = static_cast<CRVDeviceVersion*>(m_type->currentData().value<void*>());
  if (version != nullptr && version->GetSoftwareVersionCount() > 0) {
    for (int i = 0; i < version->GetSoftwareVersionCount(); ++i) {
      CRVSoftwareVersion* software = version->GetSoftwareVersion(i);
      m_software->addItem(software->GetSoftwareVersionName().c_str(),
                          QVariant::fromValue(static_cast<void*>(software)));
    }
    // No software version is wanted here: an empty-text one is preselected.
    m_software->setCurrentIndex(deviceops::PreselectedSoftwareVersion(version, qvstd::CQVString()));
    m_software->setEnabled(true);
  }
  UpdateOk();
}

// Keeps the two radio buttons and their inputs opposite to each other. The text of the disabled
// input is kept, so going back to it restores what was entered.
void CRVServiceTargetAddAttrDeviceDlg::OnRadio(bool ip) {
  m_ipRadio->setChecked(ip);
  m_hostRadio->setChecked(!ip);
  m_ipControl->setEnabled(ip);
  m_host->setEnabled(!ip);
  UpdateOk();
}

// Rebuilds m_strIPAddress from the four fields, or empties it as soon as one field is blank or out
// of range. An empty string therefore stands for an incomplete address, which is what IsInputValid
// tests. The numbers are written anew, so a field typed as 007 goes in as 7.
void CRVServiceTargetAddAttrDeviceDlg::OnAddressChanged() {
  QString text;
  bool complete = true;
  for (int i = 0; i < 4 && complete; ++i) {
    bool ok = false;
    const int value = m_ipFields[i]->text().toInt(&ok);
    complete = ok && value >= 0 && value <= 255;
    text += (i ? "." : "") + QString::number(value);
  }
  m_strIPAddress = complete ? text.toStdString().c_str() : "";
  UpdateOk();
}

// Only the input that belongs to the checked radio button counts. A host name needs at least one
// character that is not a space; whether it resolves is found out only by the device check.
bool CRVServiceTargetAddAttrDeviceDlg::IsInputValid() const {
  if (m_strDeviceTypeName.empty()) return false;
  if (m_ipRadio->isChecked()) return !m_strIPAddress.empty();
  const std::string host = m_strHostName.c_str();
  return m_hostRadio->isChecked() && host.find_first_not_of(' ') != std::string::npos;
}

void CRVServiceTargetAddAttrDeviceDlg::UpdateOk() { m_ok->setEnabled(IsInputValid()); }
bool CRVServiceTargetAddAttrDeviceDlg::IsOkEnabled() const { return m_ok->isEnabled(); }

// Switches to the IP mode and fills the fields; their change signals rebuild m_strIPAddress.
// Missing parts become blank fields, so a text with three parts leaves the address incomplete and
// OK disabled.
void CRVServiceTargetAddAttrDeviceDlg::SetIPAddress(const QString& dotted) {
  OnRadio(true);
  const QStringList parts = dotted.split('.');
  for (int i = 0; i < 4; ++i) m_ipFields[i]->setText(i < parts.size() ? parts[i] : QString());
}

void CRVServiceTargetAddAttrDeviceDlg::SetHostName(const QString& text) {
  OnRadio(false);
  m_host->setText(text);
}

// Changing the index emits the signal that runs OnDeviceVersionChanged, so the software list is
// refilled and a software version has to be selected after the type.
void CRVServiceTargetAddAttrDeviceDlg::SelectDeviceVersion(int row) { m_type->setCurrentIndex(row); }
void CRVServiceTargetAddAttrDeviceDlg::SelectSoftwareVersion(int row) { m_software->setCurrentIndex(row); }
void CRVServiceTargetAddAttrDeviceDlg::SetGetAttributes(bool on) {
  m_attributes->setChecked(on);
  // setChecked does not emit clicked, so the handler that normally sets this flag does not run and
  // it is set here.
  m_bGetAttributes = on;
}

// Gives the identifier that the rest of accept() works with. It is the type's own when the type
// has no software versions, and otherwise comes from the pair of type and software version. An
// empty result means that a needed choice is missing, and accept() then stops.
qvstd::CQVString CRVServiceTargetAddAttrDeviceDlg::GetDeviceTypeOID() const {
  auto* version = static_cast<CRVDeviceVersion*>(m_type->currentData().value<void*>());
  if (m_type->currentIndex() < 0 || version == nullptr) return qvstd::CQVString();
  if (version->GetSoftwareVersionCount() == 0) return version->GetDeviceVersion();
  auto* software = static_cast<CRVSoftwareVersion*>(m_software->currentData().value<void*>());
  if (m_software->currentIndex() < 0 || software == nullptr) return qvstd::CQVString();
  return CRVSoftwareVersionOrganizer::GetDeviceTypeOID(version, software);
}

// When nothing was added the caller's vector is left as it was, not emptied.
void CRVServiceTargetAddAttrDeviceDlg::GetAddedTargets(std::vector<CRVAddTargetEntry>& entries) const {
  if (!m_addedTargets.empty()) entries = m_addedTargets;
}

NRVResult::ECode CRVServiceTargetAddAttrDeviceDlg::AddToService(IRVService* service, const qvstd::CQVString& id) {
  if (service == nullptr) return NRVResult::kFailed;
  IRVServiceTarget* made = nullptr;
  // Whether attributes are read depends on m_bReadAttributesOnAdd, which accept() sets just before
  // the progress run.
  const NRVResult::ECode rc = service->AddServiceTarget(id, IRVServiceTarget::Other, m_bReadAttributesOnAdd, made);
  // A failed attribute read still leaves the target in the service, so it is recorded too; the
  // flag in its entry feeds the report at the end of accept().
  if (rc == NRVResult::kSuccess || rc == NRVResult::kAttributeReadFailed)
    m_addedTargets.push_back({service, made, m_strDeviceTypeName, m_strIPAddress, rc == NRVResult::kAttributeReadFailed});
  return rc;
}

// The focus moves after the message is closed, so the user lands on the input to correct. Without
// a focus widget it stays where it was.
int CRVServiceTargetAddAttrDeviceDlg::Error(const qvstd::CQVString& text, QWidget* focus) {
  const int answer = ShowSearchMessage(true, text, fd::ui::MB_ICONERROR);
  if (focus) focus->setFocus();
  return answer;
}

qvstd::CQVString CRVServiceTargetAddAttrDeviceDlg::DisplayName(IRVService* service) const {
  CRVServiceMgr* services = CRVServiceMgr::GetInstance();
  return services ? services->GetServiceDisplayName(service) : qvstd::CQVString();
}

int CRVServiceTargetAddAttrDeviceDlg::AskAttributeReading() { return deviceops::AskAttributeReading(); }

long CRVServiceTargetAddAttrDeviceDlg::RunProgress(const qvstd::CQVString& target_id, std::vector<IRVService*> services,
                                                   int active) {
  return deviceops::RunAddProgress(this, target_id, m_strDeviceTypeName, m_strSelectedAddress, services, active);
}

// Returns true only when the device answers with the chosen type. An unresolved name, an
// unreachable device and a wrong type each give a message and put the focus on the input
// concerned; a check that merely ended gives none. On false, accept() leaves the dialog open.
bool CRVServiceTargetAddAttrDeviceDlg::CheckDevice(const qvstd::CQVString& address, QWidget* address_control) {
  // Everything the check takes from the dialog and the services is read
  // here; the network part runs on a worker while the windows paint and take
  // no input; its refusals are told here, on the GUI thread, afterwards.
  const qvstd::CQVString not_read =
      Format(Text(deviceops::kAttributesNotRead), {DisplayName(m_pActiveService) + Text(deviceops::kServiceWord) +
                                                   ":" + m_strDeviceTypeName + ":" + address + "\n"});
  const bool by_host = !m_ipRadio->isChecked();
  // The worker gets its own copies of the address and the wanted type. Only found is shared by
  // reference, and it is read here after run_with_progress has returned the result.
  const std::string at = by_host ? m_strHostName.c_str() : m_strIPAddress.c_str();
  const qvstd::CQVString wanted = m_strDeviceTypeOID;
  qvstd::CQVString found;
  switch (fd::ui::run_with_progress(nullptr,
                                    [by_host, at, wanted, &found] { return CheckDeviceAt(by_host, at, wanted, &found); })) {
    case DeviceCheck::kSameType:
      return true;
    case DeviceCheck::kUnresolved:
      Error(not_read, m_host);
      return false;
    case DeviceCheck::kUnreachable:
      Error(not_read, address_control);
      return false;
    case DeviceCheck::kOtherType:
      // The message names neither type; the log keeps both, so that a
      // refused device can be told from a wrong choice afterwards.
      GetLogSession()->LogWrite(1, "Add Device: the device at %s is of device type %s, not of the chosen %s",
                                address.c_str(), found.c_str(), wanted.c_str());
      Error(Text(deviceops::kOtherDeviceType), address_control);
      return false;
    case DeviceCheck::kEnded:
      break;
  }
  return false;
}

// Runs when OK is pressed. Every plain return before QDialog::accept() keeps the dialog open, and
// some of them give no message. The checks come first and the managed targets are changed only
// after them, so a refusal by a check leaves existing data alone.
void CRVServiceTargetAddAttrDeviceDlg::accept() {
  // 5.1 the attribute question.
  if (m_bGetAttributes) {
    // Cancel returns to the dialog with nothing done; No goes on without reading attributes, which
    // also skips the device check below.
    const int answer = AskAttributeReading();
    if (answer == fd::ui::IDCANCEL) return;
    if (answer == fd::ui::IDNO) m_bGetAttributes = false;
  }
  // Created after the question, so that the question is answered with the normal cursor.
  WaitCursor wait;
  CRVServiceMgr* services = CRVServiceMgr::GetInstance();
  CRVCommonTargetMgr* targets = CRVController::GetInstance()->GetTargetMgr();
  if (services == nullptr || m_pActiveService == nullptr || targets == nullptr) return;
  m_strDeviceTypeOID = GetDeviceTypeOID();
  if (m_strDeviceTypeOID.empty()) return;
  // This choice fixes the address text for the checks and the target, and also the widget that
  // gets the focus after an error.
  const bool by_ip = m_ipRadio->isChecked() && !m_strIPAddress.empty();
  const qvstd::CQVString address = by_ip ? m_strIPAddress : m_strHostName;
  QWidget* address_control = by_ip ? m_ipControl : static_cast<QWidget*>(m_host);
  if (address.empty()) return;

  // 5.3 duplicate check.
  CRVCommonTarget existing;
  bool reuse = false, replace = false;
  // An address that is already managed has three ways out. Held by the active service, it is
  // refused. With the same type, its target is reused. With another type it is replaced, but only
  // if no other service holds it.
  if (targets->IsTargetAddressExist(address, existing)) {
    IRVServiceTarget* held = nullptr;
    const NRVResult::ECode rc = m_pActiveService->FindServiceTarget(existing.GetTargetID(), held);
    if (rc == NRVResult::kSuccess) {
      Error(Format(Text(deviceops::kAlreadyInService),
                   {m_strDeviceTypeName + ":" + address + "\n  " + DisplayName(m_pActiveService) + "\n"}),
            address_control);
      return;
    }
    // Any answer besides found and not found means the service could not be asked, so the add
    // stops rather than risk a duplicate.
    if (rc != NRVResult::kNotFound) return;
    if (existing.GetDeviceType() == m_strDeviceTypeOID) {
      reuse = true;
    } else {
      for (int i = 0; i < services->GetServiceCount(); ++i) {
        IRVService* other = services->GetService(i);
        if (other == nullptr || other == m_pActiveService) continue;
        const NRVResult::ECode found = other->FindServiceTarget(existing.GetTargetID(), held);
        // A target with another type can be replaced only when every other service reports it as
        // not found. The first one that holds it is named in the message, together with the type
        // name it uses.
        if (found == NRVResult::kNotFound) continue;
        if (found != NRVResult::kSuccess) return;
        bool failed = false;
        const qvstd::CQVString type_name = SupportedTypeName(other, existing.GetDeviceType(), &failed);
        if (failed) return;
        Error(Format(Text(deviceops::kHeldByOtherService), {DisplayName(other), type_name}), address_control);
        return;
      }
      replace = true;
    }
  }

  // 5.4 the device check.
  if (m_bGetAttributes && !CheckDevice(address, address_control)) return;

  // 5.5 the managed target.
  qvstd::CQVString target_id;
  // The old target goes only now, after the device check, so a failed check does not lose it. It
  // has to go before the add below, which uses the same address.
  if (replace && targets->DeleteTarget(existing.GetTargetID()) != NRVResult::kSuccess) return;
  if (reuse) {
    target_id = existing.GetTargetID();
  } else {
    CRVCommonTarget added;
    if (targets->AddTarget(CRVCommonTarget::kDevice, m_strDeviceTypeOID, address, added) != NRVResult::kSuccess) {
      // No focus widget is passed, because this failure is not tied to one input.
      Error(Text(deviceops::kCannotAdd));
      return;
    }
    target_id = added.GetTargetID();
  }

  // 5.6 the other services.
  std::vector<IRVService*> job_services;
  if (m_bAddToAllServices) {
    // Only a reused target can already be in other services; a new one is in none. The services
    // that hold it are put into one message, after which the add goes on.
    if (reuse) {
      qvstd::CQVString holders;
      for (int i = 0; i < services->GetServiceCount(); ++i) {
        IRVService* other = services->GetService(i);
        IRVServiceTarget* held = nullptr;
        if (other && other != m_pActiveService && other->FindServiceTarget(target_id, held) == NRVResult::kSuccess)
          holders += "  " + DisplayName(other) + "\n";
      }
      if (!holders.empty())
        Error(Format(Text(deviceops::kAlreadyInService), {m_strDeviceTypeName + ":" + address + "\n" + holders}));
    }
    for (int i = 0; i < services->GetServiceCount(); ++i) {
      IRVService* other = services->GetService(i);
      if (other == nullptr || other == m_pActiveService) continue;
      // Services that do not work on devices, and those whose list lacks the type, are passed over
      // without a message.
      if (other->GetServiceTargetType() != IRVService::kServiceTargetDevice) continue;
      CRVDeviceTypeList list;
      if (other->GetSupportedDeviceTypeList(list) != NRVResult::kSuccess) return;
      if (!list.IsDeviceTypeExist(m_strDeviceTypeOID)) continue;
      // When attributes are to be read, the service is only collected here and the add is left to
      // the progress run, which handles all services together.
      if (m_bGetAttributes) {
        job_services.push_back(other);
        continue;
      }
      IRVServiceTarget* made = nullptr;
      const NRVResult::ECode rc = other->AddServiceTarget(target_id, IRVServiceTarget::Other, false, made);
      if (rc == NRVResult::kSuccess) {
        // The name fields stay empty: the closing message uses the dialog's own strings, and
        // entries with no missing attributes are not listed in the report.
        m_addedTargets.push_back({other, made, {}, {}, false});
      } else if (rc == NRVResult::kAlreadyExists) {
        Error(Format(Text(deviceops::kAlreadyInService),
                     {m_strDeviceTypeName + ":" + address + "\n  " + DisplayName(other) + "\n"}));
      } else if (rc == NRVResult::kFailed) {
        Error(Format(Text(deviceops::kCannotAddNamed), {DisplayName(other)}));
      }
    }
  }

  const qvstd::CQVString added_text = m_strDeviceTypeName + ":" + address;
  if (!m_bGetAttributes) {
    // 5.7: success only when the active service took the device.
    IRVServiceTarget* made = nullptr;
    // The active service comes after the others and alone decides the outcome. If it fails, the
    // dialog stays open and the services added above keep the target.
    const NRVResult::ECode rc = m_pActiveService->AddServiceTarget(target_id, IRVServiceTarget::Other, false, made);
    if (rc != NRVResult::kSuccess) {
      Error(Text(deviceops::kCannotAdd));
      return;
    }
    m_addedTargets.push_back({m_pActiveService, made, {}, {}, false});
    fd::ui::message_box(this, Format(Text(deviceops::kDeviceAdded), {added_text}).c_str(),
                        windowTitle().toStdString(), fd::ui::MB_ICONINFORMATION);
    QDialog::accept();
    return;
  }

  // 5.8 with attribute reading: the active service last, handled first.
  m_bReadAttributesOnAdd = true;
  m_bNormalCursor = false;
  m_strSelectedAddress = m_ipRadio->isChecked() ? m_strIPAddress : m_strHostName;
  // Pushed last, so its index is the size minus one: after two other services the active one has
  // index 2.
  job_services.push_back(m_pActiveService);
  const long result = RunProgress(target_id, job_services, static_cast<int>(job_services.size()) - 1);
  m_bNormalCursor = true;
  // A failed attribute read is let through, since the device has been added; it is reported below.
  // Any other non-zero result keeps the dialog open.
  if (result != 0 && result != NRVResult::kAttributeReadFailed) {
    Error(Text(deviceops::kCannotAdd));
    return;
  }
  std::vector<qvstd::CQVString> lines;
  // One line for each service that took the device without its attributes, so the same device can
  // appear several times, each time with another service name.
  for (const CRVAddTargetEntry& entry : m_addedTargets)
    if (entry.bAttributesMissing)
      lines.push_back(Format(Text(deviceops::kAttributeFailureLine),
                             {DisplayName(entry.pService), Text(deviceops::kServiceWord), entry.strDeviceTypeName,
                              m_strSelectedAddress}));
  if (!lines.empty()) {
    qvstd::CQVString joined;
    for (const qvstd::CQVString& line : lines) joined += line;
    ShowAttributeFailureReport(Format(Text(deviceops::kAttributeFailureDetails), {joined}));
  }
  // Shown after the failure report and only when a service took the device. The dialog closes in
  // either case.
  if (!m_addedTargets.empty())
    fd::ui::message_box(this, Format(Text(deviceops::kDeviceAdded), {m_strDeviceTypeName + ":" + m_strSelectedAddress}).c_str(),
                        windowTitle().toStdString(), fd::ui::MB_ICONINFORMATION);
  QDialog::accept();
}

// ------------------------------------------------------------ delete

CRVServiceTargetDeleteMsgDlg::CRVServiceTargetDeleteMsgDlg(QWidget* parent) : QDialog(parent) {
  // Builds the question with No as the default button and with the focus on it, so that pressing
  // Enter by accident deletes nothing.
  setObjectName("297");
  setWindowTitle("Delete Device");
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout();
  auto* icon = new QLabel(this);
  icon->setObjectName("298");
  icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
  row->addWidget(icon);
  row->addWidget(new QLabel("The selected device(s) will be deleted.\nDo you want to continue?", this));
  layout->addLayout(row);
  auto* all = new QCheckBox("Deletes device(s) from &all services.", this);
  all->setObjectName("1149");
  // The box starts checked but hidden. A click only flips m_bDeleteFromAllServices, so the
  // starting value of that member has to agree with the check mark.
  all->setChecked(true);
  all->hide();
  layout->addWidget(all);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  QPushButton* yes = Button(this, "&Yes", 6);
  QPushButton* no = Button(this, "&No", 7);
  no->setDefault(true);
  buttons->addWidget(yes);
  buttons->addWidget(no);
  layout->addLayout(buttons);
  // done() makes the button's own code the result of exec(), instead of the usual accepted or
  // rejected value.
  connect(yes, &QPushButton::clicked, this, [this] { done(fd::ui::IDYES); });
  connect(no, &QPushButton::clicked, this, [this] { done(fd::ui::IDNO); });
  connect(all, &QCheckBox::clicked, this, [this] { m_bDeleteFromAllServices = !m_bDeleteFromAllServices; });
  no->setFocus();
}

// Anything but Yes comes back as No. Closing the window or pressing Escape ends exec() with Qt's
// rejected code, which callers would otherwise have to handle as a third answer.
int CRVServiceTargetDeleteMsgDlg::DoModal() {
  const int rc = exec();
  return rc == fd::ui::IDYES ? fd::ui::IDYES : fd::ui::IDNO;
}

/*
 * Asks which software version a device has and turns the answer into a device type id. The static
 * AskDeviceType() looks up the type's name and its compatible candidates, runs the dialog modally
 * and translates the end code for its caller. Within the dialog, OnInitDialog() fills the list
 * from the candidates and OnOK() maps the selected row back through the same m_versions, so that
 * object must not be reordered in between. An answerer set beforehand replaces the whole exchange,
 * dialog included.
 */
#include "deviceops/CRVDeviceTypeQuestion.h"

#include "DeviceSettingsUi.h"
#include "SoftwareVersionChoice.h"

#include <shell/LogSession.h>

#include <BlLogging.h>
#include <fd/ui.h>
#include <rvcommon/CRVDeviceType.h>
#include <rvcommon/CRVDeviceTypeMgr.h>
#include <rvcommon/CRVDeviceVersion.h>

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace tleframe::deviceops;

namespace {
constexpr unsigned kExplainLoading = 62013;
constexpr unsigned kExplainImporting = 62014;

// A function-local static is constructed on first use, so it can be set from code that runs during
// static initialisation elsewhere.
CRVDeviceSpecifyDlg::Answerer& TestAnswerer() {
  static CRVDeviceSpecifyDlg::Answerer answerer;
  return answerer;
}
}  // namespace

// Passing an empty answerer brings the real dialog back, since AskDeviceType() tests it before
// each use.
void CRVDeviceSpecifyDlg::SetTestAnswerer(Answerer answerer) { TestAnswerer() = std::move(answerer); }

// Returns 1 when a type was chosen, 2 when the user cancelled and -1 when the question could not
// be asked. Without an answerer, chosen is written only in the first case, so callers must look at
// the result before using it.
int CRVDeviceSpecifyDlg::AskDeviceType(const qvstd::CQVString& device_type, const qvstd::CQVString& address,
                                       int upgrade_type, qvstd::CQVString& chosen) {
  if (TestAnswerer()) return TestAnswerer()(device_type, address, upgrade_type, chosen);
  CRVDeviceTypeMgr* types = CRVDeviceTypeMgr::GetDeviceTypeMgr(nullptr);
  CRVDeviceType type;
  // The order matters: the manager pointer and the id are tested before the lookup uses them. An
  // unknown type ends here, before any window appears.
  if (!types || device_type.empty() || types->GetDeviceTypeByID(device_type, type) != 0) return -1;
  CRVQVStringList candidates;
  if (types->GetFutureCompatibleDeviceTypes(device_type, candidates) != 0) return -1;
  CRVDeviceSpecifyDlg dialog(device_type, type.GetDeviceTypeName(), address, candidates, upgrade_type, nullptr);
  switch (dialog.DoModal()) {
    case fd::ui::IDCANCEL:
      return 2;
    case fd::ui::IDOK:
      chosen = dialog.GetChosenDeviceType();
      return 1;
    default:
      return -1;
  }
}

CRVDeviceSpecifyDlg::CRVDeviceSpecifyDlg(const qvstd::CQVString& current_type, const qvstd::CQVString& type_name,
                                         const qvstd::CQVString& address, const CRVQVStringList& candidates,
                                         int upgrade_type, QWidget* parent)
    : QDialog(parent),
      m_upgradeType(upgrade_type),
      m_deviceTypeName(type_name),
      m_address(address),
      m_candidateTypes(candidates),
      m_currentDeviceType(current_type) {
  SetId(this, kTemplate);
  setWindowTitle("Device Type Specification");
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  auto* layout = new QVBoxLayout(this);
  m_text = new QLabel(this);
  SetId(m_text, 1162);
  m_text->setWordWrap(true);
  m_text->setMinimumWidth(420);
  layout->addWidget(m_text);
  auto* grid = new QGridLayout();
  auto* deviceLabel = new QLabel("Device:", this);
  SetId(deviceLabel, 1158);
  m_device = new QLabel(this);
  SetId(m_device, 1161);
  auto* versionLabel = new QLabel("Software Ve&rsion:", this);
  SetId(versionLabel, 1159);
  m_list = new QComboBox(this);
  SetId(m_list, 1166);
  versionLabel->setBuddy(m_list);
  grid->addWidget(deviceLabel, 0, 0);
  grid->addWidget(m_device, 0, 1);
  grid->addWidget(versionLabel, 1, 0);
  grid->addWidget(m_list, 1, 1);
  layout->addLayout(grid);
  auto* buttons = new QHBoxLayout();
  QPushButton* ok = MakeButton(this, "OK", fd::ui::IDOK);
  ok->setDefault(true);
  QPushButton* cancel = MakeButton(this, "Cancel", fd::ui::IDCANCEL);
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
  connect(cancel, &QPushButton::clicked, this, [this] { done(fd::ui::IDCANCEL); });
  // Escape and the close box go through Qt's own reject(), which ends with code 0. exec() reads
  // the result after this signal, so setting it here makes AskDeviceType() see a cancel and not
  // fall into its default branch.
  connect(this, &QDialog::rejected, this, [this] { setResult(fd::ui::IDCANCEL); });
}

CRVDeviceSpecifyDlg::~CRVDeviceSpecifyDlg() = default;

// Runs once per dialog object; a second DoModal() keeps the list and the user's selection.
void CRVDeviceSpecifyDlg::OnInitDialog() {
  if (m_initialised) return;
  m_initialised = true;
  m_device->setText(Q(m_deviceTypeName + " : " + m_address));

  m_list->clear();
  m_list->setEnabled(false);
  CRVDeviceTypeMgr* types = CRVDeviceTypeMgr::GetDeviceTypeMgr(nullptr);
  CRVDeviceTypeList candidates;
  if (types && types->GetDeviceTypeByID(m_candidateTypes, candidates) == 0) m_versions.Initialize(candidates);
  // Must come before the rows are added, because each row stores an index into the sorted
  // versions. Sorting later would make OnOK() pick a different version than the one displayed.
  m_versions.SortSoftwareVersion(false);
  // A missing device version is logged and does not stop the dialog: the list stays empty and
  // disabled, and OnOK() then keeps the present type.
  if (m_versions.GetDeviceVersionCount() == 0) {
    GetLogSession()->LogWrite(1, "No device version found.");
  } else if (CRVDeviceVersion* device = m_versions.GetDeviceVersion(m_currentDeviceType); !device) {
    GetLogSession()->LogWrite(1, "%s was not found in software version organizer", m_currentDeviceType.c_str());
  } else if (device->GetSoftwareVersionCount() > 0) {
    for (int i = 0; i < device->GetSoftwareVersionCount(); ++i) {
      const CRVSoftwareVersion* software = device->GetSoftwareVersion(i);
      m_list->addItem(Q(software->GetSoftwareVersionName()), QVariant::fromValue(static_cast<qlonglong>(i)));
    }
    // No software version is wanted yet: an empty-text one, else the default row.
    m_list->setCurrentIndex(deviceops::PreselectedSoftwareVersion(device, qvstd::CQVString()));
    m_list->setEnabled(true);
  }

  raise();
  activateWindow();
  // Upgrade type 0 selects the loading text, and any other value the importing text.
  m_explanation = Text(m_upgradeType == 0 ? kExplainLoading : kExplainImporting).c_str();
  m_text->setText(Q(m_explanation));
}

// Fills the controls before the event loop starts; calling exec() directly would show an empty
// dialog.
int CRVDeviceSpecifyDlg::DoModal() {
  OnInitDialog();
  return exec();
}

void CRVDeviceSpecifyDlg::OnOK() {
  // With no software version to offer the device keeps its present type:
  // otherwise only Cancel could close the dialog, which ends the start-up.
  if (m_list->count() == 0) {
    m_chosenDeviceType = m_currentDeviceType;
    done(fd::ui::IDOK);
    return;
  }
  // Stays empty if no row is selected or a version cannot be found again. The dialog then remains
  // open, so IDOK is not returned with an empty type.
  qvstd::CQVString chosen;
  const CRVDeviceVersion* device = m_versions.GetDeviceVersion(m_currentDeviceType);
  const int row = m_list->currentIndex();
  if (device && row >= 0) {
    // Reads the index from the row's data, not the row number itself, and looks it up in the same
    // device version that filled the list.
    const CRVSoftwareVersion* software = device->GetSoftwareVersion(m_list->itemData(row).toInt());
    if (software) chosen = CRVSoftwareVersionOrganizer::GetDeviceTypeOID(device, software);
  }
  m_chosenDeviceType = chosen;
  if (!chosen.empty()) done(fd::ui::IDOK);
}

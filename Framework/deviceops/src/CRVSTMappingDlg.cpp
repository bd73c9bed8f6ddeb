/*
 * Shows a grid with a row for each device and a column for each service, whose check boxes edit a
 * mapping model. OnInitDialog builds the model once from the service manager and tree given
 * beforehand, so the setters must run before DoModal. FillRows then stores pointers to the model's
 * rows and items in the cells, and the handlers reach the model through them. Check marks change
 * only the model until OnOK applies them, while deleting a device goes to the model at once.
 * Unchecking a cell whose target has edited settings first asks the user.
 */
#include "deviceops/CRVSTMappingDlg.h"

#include "DeviceSettingsUi.h"

#include <shell/CRVServiceMgr.h>
#include <shell/FrameMenus.h>
#include <shell/FrameMessage.h>
#include <views/CRVListCtrlExt.h>

#include <fd/ui.h>
#include <rvcommon/CRVDeviceType.h>
#include <rvcommon/CRVDeviceTypeMgr.h>
#include <rvcommon/CRVDisplayPropertyMap.h>
#include <rvcommon/IRVService.h>
#include <rvcommon/IRVServiceTarget.h>

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <vector>

using namespace tleframe::deviceops;

namespace {
constexpr unsigned kColumnType = 61554;
constexpr unsigned kColumnAddress = 61555;
constexpr unsigned kLoseEdits = 61556;
constexpr unsigned kConfirmDelete = 61476;
constexpr unsigned kDeleteFailed = 61474;
constexpr unsigned kApplyFailed = 61475;
constexpr unsigned kHelpContext = 1;
constexpr int kMenuResource = 154;

// A null target counts as not edited, so a cell without a target never raises the question about
// losing edits.
bool IsEdited(IRVServiceTarget* target) {
  return target && target->GetEditStatus() == CRVDisplayPropertyMap::TemporarilyModified;
}

// The cell data is a plain integer cast back to a pointer, with no check of the type. Column 0
// holds a CRVSTMappingRow and the columns from 2 on hold a CRVSTMappingItem, so T has to match the
// column asked for.
template <class T>
T* CellPointer(const CRVListCtrlExt* list, int row, int column) {
  return reinterpret_cast<T*>(list->GetCellData(row, column));
}
}  // namespace

// Only the widgets are made here. The columns and rows need the service manager and the tree,
// which are set after construction, so they wait for OnInitDialog.
CRVSTMappingDlg::CRVSTMappingDlg(QWidget* parent) : QDialog(parent) {
  SetId(this, kTemplate);
  setWindowTitle("Mapping of Services and Devices");
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  auto* layout = new QVBoxLayout(this);
  auto* intro = new QLabel("Enab&le the service for the following devices by selecting the check box in the column.", this);
  layout->addWidget(intro);
  auto* listRow = new QHBoxLayout();
  m_list = new CRVListCtrlExt(this);
  SetId(m_list, 1062);
  // The buddy gives the label's mnemonic an effect: Alt+L moves the focus to the list.
  intro->setBuddy(m_list);
  m_list->setMinimumSize(560, 220);
  listRow->addWidget(m_list, 1);
  layout->addLayout(listRow, 1);

  auto* below = new QGridLayout();
  m_enabledLegend = new QCheckBox(this);
  SetId(m_enabledLegend, 1061);
  m_enabledLegend->setChecked(true);
  auto* enabledText = new QLabel(" enables the service.", this);
  SetId(enabledText, 1111);
  m_disabledLegend = new QCheckBox(this);
  SetId(m_disabledLegend, 1109);
  auto* disabledText = new QLabel(" disables the service.", this);
  SetId(disabledText, 1112);
  auto* empty = new QLabel("An empty field means that the service is not supported.  ", this);
  SetId(empty, 1113);
  auto* changed = new QLabel("* The initial setting of this item has been changed since the screen is displayed.   ", this);
  SetId(changed, 1115);
  m_delete = MakeButton(this, "&Delete Device", 1065);
  below->addWidget(m_enabledLegend, 0, 0);
  below->addWidget(enabledText, 0, 1);
  below->addWidget(m_delete, 0, 3, Qt::AlignRight);
  below->addWidget(m_disabledLegend, 1, 0);
  below->addWidget(disabledText, 1, 1);
  below->addWidget(empty, 2, 0, 1, 3);
  below->addWidget(changed, 3, 0, 1, 3);
  // The empty column 2 takes up the spare width, which keeps the legend on the left and the Delete
  // button at the right edge.
  below->setColumnStretch(2, 1);
  layout->addLayout(below);
  auto* frame = new QFrame(this);
  SetId(frame, 1116);
  frame->setFrameShape(QFrame::HLine);
  frame->setFrameShadow(QFrame::Sunken);
  layout->addWidget(frame);
  auto* buttons = new QHBoxLayout();
  m_ok = MakeButton(this, "OK", fd::ui::IDOK);
  // Return in the dialog presses OK, as in the other dialogs of the device
  // settings.
  m_ok->setDefault(true);
  QPushButton* cancel = MakeButton(this, "Cancel", fd::ui::IDCANCEL);
  QPushButton* help = MakeButton(this, "&Help", 1064);
  buttons->addStretch();
  buttons->addWidget(m_ok);
  buttons->addWidget(cancel);
  buttons->addWidget(help);
  layout->addLayout(buttons);

  // The two legend boxes are only samples of the marks in the list, so a click is undone at once.
  // setChecked does not emit clicked, so the handlers do not call themselves.
  connect(m_enabledLegend, &QCheckBox::clicked, this, [this] { m_enabledLegend->setChecked(true); });
  connect(m_disabledLegend, &QCheckBox::clicked, this, [this] { m_disabledLegend->setChecked(false); });
  connect(m_delete, &QPushButton::clicked, this, [this] { OnDeleteDevice(); });
  connect(m_ok, &QPushButton::clicked, this, [this] { OnOK(); });
  connect(cancel, &QPushButton::clicked, this, [this] { done(fd::ui::IDCANCEL); });
  connect(help, &QPushButton::clicked, this, [] { ShowFrameHelp(kHelpContext, "Mapping"); });
  // Escape and the window's close button end in QDialog::reject, which sets Qt's own result code.
  // Replacing it here makes exec() return the same IDCANCEL as the Cancel button.
  connect(this, &QDialog::rejected, this, [this] { setResult(fd::ui::IDCANCEL); });
  connect(m_list, &CRVListCtrlExt::listCtrlExtValueChanged, this,
          [this](int row, int column) { OnValueChanged(row, column); });
  connect(m_list, &CRVListCtrlExt::listCtrlExtHeaderRClicked, this, [this](int x, int y) { ShowColumnMenu(x, y); });
  connect(m_list, &CRVListCtrlExt::listCtrlExtRowRClicked, this, [this](int x, int y) { ShowRowMenu(x, y); });
  // Clicks and keys in the list may change its selection.
  m_list->viewport()->installEventFilter(this);
  // Both filters are needed: mouse events arrive at the viewport, key events at the list itself.
  m_list->installEventFilter(this);
}

CRVSTMappingDlg::~CRVSTMappingDlg() = default;

// An unsupported item gives an empty text. A supported one gets the filler, preceded by the change
// mark if it differs from its initial setting.
QString CRVSTMappingDlg::CellText(const CRVSTMappingItem* item) {
  if (!item || !item->IsSupported()) return QString();
  return QString::fromLatin1(item->IsChanged() ? kChangeMark : "") + QString::fromLatin1(kFiller);
}

// The flag is set before the work, so a failed build is not tried again. The dialog then still
// opens, but with an empty list.
void CRVSTMappingDlg::OnInitDialog() {
  if (m_initialised) return;
  m_initialised = true;
  m_model = std::make_unique<CRVSTMappingMgr>();
  m_model->SetRecorder(m_recorder);
  if (m_model->Build(m_serviceMgr, m_tree) != 0) return;
  if (!SetupColumns()) return;
  m_list->setUpdatesEnabled(false);
  FillRows();
  m_list->setUpdatesEnabled(true);
  UpdateDeleteButton();
  // The dialog never gets smaller than it opens.
  adjustSize();
  setMinimumSize(size());
}

// Filling comes before exec(), so the first size the user sees already fits the content and serves
// as the minimum.
int CRVSTMappingDlg::DoModal() {
  OnInitDialog();
  return exec();
}

bool CRVSTMappingDlg::SetupColumns() {
  m_list->SetFullRowSelect(true);
  m_list->setShowGrid(true);
  // Style 0 on every column, right after it is inserted: a click on a
  // heading sorts by it but never paints the column in the highlight colour.
  m_list->InsertColumn(0, QString::fromUtf8(Text(kColumnType).c_str()), Qt::AlignHCenter, 150);
  m_list->Header()->SetColumnStyle(0, 0);
  m_list->InsertColumn(1, QString::fromUtf8(Text(kColumnAddress).c_str()), Qt::AlignHCenter, 100);
  m_list->Header()->SetColumnStyle(1, 0);
  m_list->Header()->SetColumnSortable(0, true);
  m_list->Header()->SetColumnSortable(1, true);
  // Service i sits in column i + 2, behind type and address: service 0 is column 2, service 3 is
  // column 5. OnColumnCommand relies on the same offset to get back to the item index.
  for (int i = 0; i < m_model->GetServiceCount(); ++i) {
    IRVService* service = m_model->GetService(i);
    qvstd::CQVString name = m_serviceMgr ? m_serviceMgr->GetServiceDisplayName(service) : qvstd::CQVString();
    if (name.empty()) name = service->GetServiceName();
    m_list->InsertColumn(i + 2, Q(name), Qt::AlignHCenter, 100);
    m_list->Header()->SetColumnStyle(i + 2, 0);
    m_list->Header()->SetColumnSortable(i + 2, false);
  }
  return true;
}

// Rebuilds the list from the mapping. It must run again after a device is deleted, because the
// cells keep raw pointers into the model. A device type that cannot be looked up ends the filling
// with false, leaving the rows inserted so far.
bool CRVSTMappingDlg::FillRows() {
  m_list->DeleteAllItems();
  CRVSTMapping* mapping = m_model ? m_model->GetMapping() : nullptr;
  if (!mapping) return false;
  CRVDeviceTypeMgr* types = CRVDeviceTypeMgr::GetDeviceTypeMgr(nullptr);
  for (int r = 0; r < mapping->GetRowCount(); ++r) {
    CRVSTMappingRow* row = mapping->GetRow(r);
    CRVDeviceType type;
    if (!types || types->GetDeviceTypeByID(row->GetTarget()->GetDeviceType(), type) != 0) return false;
    const int index = m_list->InsertItem(r, Q(type.GetDeviceTypeName()));
    m_list->SetCellData(index, 0, reinterpret_cast<std::intptr_t>(row));
    m_list->SetItemText(index, 1, Q(row->GetTarget()->GetAddress()));
    for (int c = 0; c < row->GetItemCount(); ++c) {
      CRVSTMappingItem* item = row->GetItem(c);
      m_list->SetCellData(index, c + 2, reinterpret_cast<std::intptr_t>(item));
      UpdateCell(index, c + 2, item);
    }
  }
  // Rows were inserted in mapping order, so the user's sorting is put back last. After it a list
  // row number need not equal the mapping row number, which is why the handlers use the cell
  // pointers and not GetRow with a list row.
  if (m_list->SortColumn() >= 0) m_list->SortItemsByColumn(m_list->SortColumn(), m_list->SortAscending());
  return true;
}

// A check value of -1 stands for a cell without a check box, as opposed to 0 for unchecked and 1
// for checked.
void CRVSTMappingDlg::UpdateCell(int row, int column, const CRVSTMappingItem* item) {
  if (!item->IsSupported()) {
    m_list->SetCheck(row, column, -1);
    m_list->SetItemText(row, column, QString());
    return;
  }
  m_list->SetCheck(row, column, item->IsChecked() ? 1 : 0);
  m_list->SetItemText(row, column, CellText(item));
}

void CRVSTMappingDlg::OnValueChanged(int row, int column) {
  if (column < 2) return;
  auto* item = CellPointer<CRVSTMappingItem>(m_list, row, column);
  if (!item || !item->IsSupported()) return;
  const bool checked = m_list->GetCheck(row, column) == 1;
  // The item takes the new value before the test below, because IsChanged has to judge the new
  // state. A box that was checked at the start and is now cleared can raise the question; one that
  // was checked only in this dialog and is cleared again cannot.
  item->SetChecked(checked);
  if (item->IsChanged() && !checked && IsEdited(item->GetServiceTarget()) && !ConfirmLosingEdits()) {
    // After No, list and model both go back to checked. The text needs no update, as it was
    // written for that state.
    m_list->SetCheck(row, column, 1);
    item->SetChecked(true);
    return;
  }
  m_list->SetItemText(row, column, CellText(item));
}

// Anything but Yes returns false, and the callers then leave the mapping as it was.
bool CRVSTMappingDlg::ConfirmLosingEdits() {
  return tleframe::FrameMessage(kLoseEdits, fd::ui::MB_YESNO | fd::ui::MB_ICONEXCLAMATION, this) == fd::ui::IDYES;
}

// Every command other than kColumnCheckAll unchecks the column. For unchecking, a first pass looks
// for edited targets before anything is changed, so the user is asked once for the whole column
// and No leaves every cell alone.
void CRVSTMappingDlg::OnColumnCommand(int command, int column) {
  if (column < 2 || !m_model || !m_model->GetMapping()) return;
  const int service = column - 2;
  CRVSTMapping* mapping = m_model->GetMapping();
  const bool check = command == kColumnCheckAll;
  if (!check) {
    bool edited = false;
    for (int r = 0; r < mapping->GetRowCount() && !edited; ++r) {
      const CRVSTMappingItem* item = mapping->GetRow(r)->GetItem(service);
      edited = item && item->IsChecked() && IsEdited(item->GetServiceTarget());
    }
    if (edited && !ConfirmLosingEdits()) return;
  }
  for (int r = 0; r < m_list->GetItemCount(); ++r) {
    auto* item = CellPointer<CRVSTMappingItem>(m_list, r, column);
    if (!item || !item->IsSupported()) continue;
    item->SetChecked(check);
    UpdateCell(r, column, item);
  }
}

// Works like the column command, but on the selected rows: ask once, then change. Here the model
// is asked about the whole device, not about single cells.
void CRVSTMappingDlg::OnRowCommand(int command) {
  if (!m_model) return;
  std::vector<int> selected;
  for (int r = m_list->GetFirstSelectedItem(); r >= 0; r = m_list->FindNextSelectedItem(r)) selected.push_back(r);
  const bool check = command == kRowCheckAll;
  if (!check) {
    bool edited = false;
    for (int r : selected) {
      const auto* row = CellPointer<CRVSTMappingRow>(m_list, r, 0);
      edited = edited || (row && m_model->IsDeviceEdited(row->GetTarget()));
    }
    if (edited && !ConfirmLosingEdits()) return;
  }
  for (int r : selected) {
    for (int c = 2; c < m_list->GetColumnCount(); ++c) {
      auto* item = CellPointer<CRVSTMappingItem>(m_list, r, c);
      if (!item || !item->IsSupported()) continue;
      item->SetChecked(check);
      UpdateCell(r, c, item);
    }
  }
}

// The Delete key also leads here, whatever the state of the button, hence the selection check.
// MB_DEFBUTTON2 makes No the default answer.
void CRVSTMappingDlg::OnDeleteDevice() {
  if (!m_model || m_list->GetFirstSelectedItem() < 0) return;
  if (tleframe::FrameMessage(kConfirmDelete, fd::ui::MB_YESNO | fd::ui::MB_ICONQUESTION | fd::ui::MB_DEFBUTTON2,
                             this) != fd::ui::IDYES)
    return;
  // The targets are gathered before the first deletion, since deleting changes the model behind
  // the row pointers.
  std::vector<const CRVCommonTarget*> devices;
  for (int r = m_list->GetFirstSelectedItem(); r >= 0; r = m_list->FindNextSelectedItem(r))
    if (const auto* row = CellPointer<CRVSTMappingRow>(m_list, r, 0)) devices.push_back(row->GetTarget());
  int rc = 0;
  // The first failure stops the loop. Devices deleted before it stay deleted.
  for (const CRVCommonTarget* device : devices)
    if ((rc = m_model->DeleteDevice(device)) != 0) break;
  // The refill comes before the error message and in both outcomes, so the list behind the message
  // shows what is left and holds no pointers to removed rows.
  FillRows();
  if (rc != 0) {
    tleframe::FrameMessage(kDeleteFailed, fd::ui::MB_OK | fd::ui::MB_ICONERROR, this);
    return;
  }
  UpdateDeleteButton();
  // Without a selection the Delete button has just been disabled, so the focus moves on to OK.
  if (m_list->GetFirstSelectedItem() < 0) m_ok->setFocus();
}

// Without a model there is nothing to apply and the dialog just closes. If Apply fails, the dialog
// stays open with the list refilled from the model.
void CRVSTMappingDlg::OnOK() {
  if (!m_model) {
    done(fd::ui::IDOK);
    return;
  }
  if (m_model->Apply() != 0) {
    FillRows();
    tleframe::FrameMessage(kApplyFailed, fd::ui::MB_OK | fd::ui::MB_ICONERROR, this);
    return;
  }
  done(fd::ui::IDOK);
}

void CRVSTMappingDlg::UpdateDeleteButton() { m_delete->setEnabled(m_list->GetFirstSelectedItem() >= 0); }

// The type and address columns have no menu. The loaded menu is kept in m_menu, because the popup
// belongs to it and must outlive exec(), which returns null if the user picks nothing.
void CRVSTMappingDlg::ShowColumnMenu(int x, int y) {
  const int column = m_list->lastHeaderRClickColumn;
  if (column < 2) return;
  m_menu.reset(tleframe::LoadFrameMenu(kMenuResource));
  QMenu* popup = m_menu ? tleframe::FirstPopup(m_menu.get()) : nullptr;
  if (!popup) return;
  if (QAction* chosen = popup->exec(m_list->mapToGlobal(QPoint(x, y))))
    OnColumnCommand(tleframe::CommandId(chosen), column);
}

void CRVSTMappingDlg::ShowRowMenu(int x, int y) {
  if (m_list->GetFirstSelectedItem() < 0) return;
  m_menu.reset(tleframe::LoadFrameMenu(kMenuResource));
  if (!m_menu || m_menu->actions().size() < 2) return;
  // The same resource serves both menus: its first popup is for column headings, its second for
  // rows.
  QMenu* popup = m_menu->actions().at(1)->menu();
  if (!popup) return;
  if (QAction* chosen = popup->exec(m_list->mapToGlobal(QPoint(x, y)))) OnRowCommand(tleframe::CommandId(chosen));
}

void CRVSTMappingDlg::keyPressEvent(QKeyEvent* e) {
  // Delete (also the keypad's Delete / decimal key) deletes the selected
  // devices wherever the focus is.
  if (e->key() == Qt::Key_Delete || ((e->modifiers() & Qt::KeypadModifier) && e->key() == Qt::Key_Period)) {
    // OnDeleteDevice checks the selection and asks for confirmation itself, so the key does
    // nothing when no row is selected.
    OnDeleteDevice();
    e->accept();
    return;
  }
  QDialog::keyPressEvent(e);
}

bool CRVSTMappingDlg::eventFilter(QObject* watched, QEvent* e) {
  const bool result = QDialog::eventFilter(watched, e);
  // A filter sees an event before the watched widget does. Waiting for the release means that the
  // press, which moves the selection, has already been handled.
  if (e->type() == QEvent::MouseButtonRelease || e->type() == QEvent::KeyRelease) UpdateDeleteButton();
  return result;
}

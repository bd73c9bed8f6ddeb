/*
 * Runs a wizard that collects a device choice, a starter template, a name and a comment, and
 * leaves the answers in members of the sheet. The device page exists just when the caller passes a
 * list of model choices; it writes the selection into that list and has the frame apply it before
 * the template page asks for the supported services. The template page filters its rows by the
 * service flags and stores the chosen kind, from which the last page proposes a name. Answers are
 * stored in validatePage, so they reach the sheet as the user moves forward or finishes.
 */
#include "TLESetupWizard.h"

#include "TLEFrameIf.h"
#include "TLEModelInfo.h"
#include "TLESession.h"
#include "dialogs/TLEDialogSupport.h"

#include <fd/ui.h>

#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The kind is the key of a row: it is stored as item data, kept in m_nTemplateKind and looked up
// again later, so kinds must stay unique. They are not positions, and 2 is absent.
constexpr TLEStarterTemplate kStarters[] = {
    {1, 4035, 2155, "ScanToTiff.xml"},
    {3, 4037, 2157, "ScanToMail.xml"},
    {4, 4038, 2153, "Scan.xml"},
    {5, 4039, 2154, "Box.xml"},
};
// Must equal the kind of a row above, since this is the row still offered when the scan flag is
// not 1.
constexpr int kBoxKind = 5;

}  // namespace

// The count is optional. The result points at the static table, so the caller must not free it.
const TLEStarterTemplate* TLEStarterTemplates(int* count) {
  if (count) *count = static_cast<int>(std::size(kStarters));
  return kStarters;
}

// Searches by kind, not by position: 3 gives the second row, while 2 gives null, so callers test
// the result.
const TLEStarterTemplate* TLEFindStarterTemplate(int kind) {
  for (const TLEStarterTemplate& row : kStarters)
    if (row.kind == kind) return &row;
  return nullptr;
}

// ---- models

TLEDeviceChoice::TLEDeviceChoice(TLESetupWizard* sheet) : sheet_(sheet) {
  setObjectName("4069");
  auto* layout = new QVBoxLayout(this);
  common_ = new QRadioButton(TLEText(2436), this);
  TLESetControlId(common_, 4208);
  combo_ = new QComboBox(this);
  TLESetControlId(combo_, 4209);
  choose_ = new QRadioButton(TLEText(2159), this);
  TLESetControlId(choose_, 4210);
  companion_ = new QLabel(TLEText(2158), this);
  TLESetControlId(companion_, 4001);
  list_ = new QListWidget(this);
  TLESetControlId(list_, 1132);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  auto* group = new QButtonGroup(this);
  group->addButton(common_);
  group->addButton(choose_);
  layout->addWidget(common_);
  layout->addWidget(combo_);
  layout->addWidget(choose_);
  layout->addWidget(companion_);
  layout->addWidget(list_, 1);
  connect(common_, &QRadioButton::clicked, this, [this] { SetMode(true); });
  connect(choose_, &QRadioButton::clicked, this, [this] { SetMode(false); });
  // Ticking a row counts as an item change, and the wizard asks isComplete again just when it is
  // told to.
  connect(list_, &QListWidget::itemChanged, this, [this] { emit completeChanged(); });
}

// Fills the controls once. The combo box gets its entry on the first run, so a later call returns
// early and keeps the user's check marks.
void TLEDeviceChoice::initializePage() {
  if (list_->count() > 0 || combo_->count() > 0) return;
  combo_->addItem(TLEText(2436));
  combo_->setCurrentIndex(0);
  common_entry_ = nullptr;
  TLEModelChoiceList* choices = sheet_->m_pModelChoices;
  for (std::size_t i = 0; choices && i < choices->size(); ++i) {
    TLEModelChoice& entry = (*choices)[i];
    if (entry.firstGeneration) {
      // A first-generation entry gets no row; the common radio button stands for it. The pointer
      // leads into the caller's list, so that list must not be resized while the page is in use.
      common_entry_ = &entry;
      continue;
    }
    auto* row = new QListWidgetItem(TLEQ(entry.seriesName), list_);
    row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
    row->setCheckState(entry.selected ? Qt::Checked : Qt::Unchecked);
    // Rows and list positions drift apart once an entry is skipped, so each row carries its own
    // index: if entry 0 is first-generation, row 0 stores 1.
    row->setData(Qt::UserRole, static_cast<int>(i));
  }
  if (common_entry_) {
    // setChecked does not emit clicked, so SetMode has to be called by hand to bring the enabled
    // states in line.
    common_->setChecked(true);
    SetMode(true);
    if (list_->count() == 0) choose_->setEnabled(false);
  } else {
    common_->setEnabled(false);
    choose_->setChecked(true);
    SetMode(false);
  }
}

bool TLEDeviceChoice::IsCommonMode() const { return common_->isChecked(); }

void TLEDeviceChoice::SetMode(bool common) {
  combo_->setEnabled(common);
  companion_->setEnabled(!common);
  list_->setEnabled(!common);
  emit completeChanged();
}

bool TLEDeviceChoice::isComplete() const {
  if (common_->isChecked()) return true;
  for (int i = 0; i < list_->count(); ++i)
    if (list_->item(i)->checkState() == Qt::Checked) return true;
  return false;
}

// Copies mode and check marks into the shared list before the frame applies them. In common mode
// the listed models are deselected whatever their check marks say.
bool TLEDeviceChoice::validatePage() {
  const bool common = IsCommonMode();
  if (common_entry_) common_entry_->selected = common;
  TLEModelChoiceList* choices = sheet_->m_pModelChoices;
  for (int i = 0; choices && i < list_->count(); ++i) {
    const int index = list_->item(i)->data(Qt::UserRole).toInt();
    (*choices)[index].selected = !common && list_->item(i)->checkState() == Qt::Checked;
  }
  if (sheet_->Frame() && !sheet_->Frame()->ApplyModelChoice()) {
    // A failed apply ends the whole wizard. Abandon goes past the question that reject would ask.
    sheet_->Abandon();
    return false;
  }
  return true;
}

// ---- starter template

TLETasklineChoice::TLETasklineChoice(TLESetupWizard* sheet) : sheet_(sheet) {
  setObjectName("4016");
  auto* layout = new QVBoxLayout(this);
  list_ = new QListWidget(this);
  TLESetControlId(list_, 4000);
  list_->setViewMode(QListView::IconMode);
  list_->setIconSize(QSize(48, 48));
  list_->setMovement(QListView::Static);
  description_ = new QPlainTextEdit(this);
  TLESetControlId(description_, 4003);
  description_->setReadOnly(true);
  description_->setTabChangesFocus(true);
  layout->addWidget(list_, 1);
  layout->addWidget(description_);
  connect(list_, &QListWidget::itemSelectionChanged, this, [this] { OnSelectionChanged(); });
}

// Refills the list just while m_bFirstActivation is set. validatePage clears it and cleanupPage
// sets it again, so going back past this page, where the device may change, leads to a fresh list.
void TLETasklineChoice::initializePage() {
  if (!m_bFirstActivation) return;
  description_->clear();
  if (TLEFrameIf* frame = sheet_->Frame()) {
    frame->LoadSupportedServices(sheet_->m_strDeviceOid.c_str());
    // Copied after the load so that the sheet takes the flags as they stand then; the filter below
    // depends on them.
    if (sheet_->FrameFlags()) sheet_->m_flags = *sheet_->FrameFlags();
  }
  list_->clear();
  const bool scan = sheet_->m_flags.scan == 1;
  for (const TLEStarterTemplate& row : kStarters) {
    if (!scan && row.kind != kBoxKind) continue;
    auto* item = new QListWidgetItem(QIcon(TLELoadPixmap(row.icon)), QString(), list_);
    item->setData(Qt::UserRole, row.kind);
    item->setToolTip(TLEText(row.description));
  }
  emit completeChanged();
}

void TLETasklineChoice::cleanupPage() { m_bFirstActivation = 1; }

bool TLETasklineChoice::isComplete() const { return !list_->selectedItems().isEmpty(); }

void TLETasklineChoice::OnSelectionChanged() {
  const QList<QListWidgetItem*> chosen = list_->selectedItems();
  if (!chosen.isEmpty()) {
    const TLEStarterTemplate* row = TLEFindStarterTemplate(chosen.front()->data(Qt::UserRole).toInt());
    if (row) {
      description_->setPlainText(TLEText(2151) + "\n" + TLEText(row->description));
    } else {
      description_->clear();
    }
  }
  emit completeChanged();
}

bool TLETasklineChoice::validatePage() {
  const QList<QListWidgetItem*> chosen = list_->selectedItems();
  if (chosen.isEmpty()) return false;
  sheet_->m_nTemplateKind = chosen.front()->data(Qt::UserRole).toInt();
  m_bFirstActivation = 0;
  return true;
}

// ---- name and comment

TLETasklineInfo::TLETasklineInfo(TLESetupWizard* sheet) : sheet_(sheet) {
  setObjectName("4017");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(TLEText(2637), this));
  name_ = new QLineEdit(this);
  TLESetControlId(name_, 4010);
  layout->addWidget(name_);
  layout->addWidget(new QLabel(TLEText(2638), this));
  comment_ = new QLineEdit(this);
  TLESetControlId(comment_, 4008);
  layout->addWidget(comment_);
  layout->addStretch();
}

// The template's description is proposed as the name just while m_bReloadName is set, so a name
// the user typed survives going back and forth.
void TLETasklineInfo::initializePage() {
  const TLEStarterTemplate* row = TLEFindStarterTemplate(sheet_->m_nTemplateKind);
  if (row && sheet_->m_bReloadName) {
    sheet_->m_bReloadName = 0;
    name_->setText(TLEText(row->description));
  }
}

// Runs on Back, while m_nTemplateKind still holds the old template. A name that is empty or equals
// that template's proposal counts as untouched and may be replaced by the next one.
void TLETasklineInfo::cleanupPage() {
  const TLEStarterTemplate* row = TLEFindStarterTemplate(sheet_->m_nTemplateKind);
  if (name_->text().isEmpty() || (row && name_->text() == TLEText(row->description)))
    sheet_->m_bReloadName = 1;
}

bool TLETasklineInfo::validatePage() {
  const std::string name = TLEStd(name_->text());
  const std::string comment = TLEStd(comment_->text());
  auto refuse = [](QLineEdit* edit) {
    edit->setFocus();
    edit->selectAll();
    return false;
  };
  if (name.empty()) {
    TLEMessageBox(1019u, fd::ui::MB_ICONEXCLAMATION, this);
    return refuse(name_);
  }
  if (TLEIsLengthOutside(name.c_str(), 1, 32)) {
    TLEMessageBox(1, 32, "%ld", 1002, fd::ui::MB_ICONEXCLAMATION, this);
    return refuse(name_);
  }
  if (TLEIsLengthOutside(comment.c_str(), 0, 256)) {
    TLEMessageBox(0, 256, "%ld", 1002, fd::ui::MB_ICONEXCLAMATION, this);
    return refuse(comment_);
  }
  // Stored after all checks, so a refused entry leaves the sheet's earlier values alone. An empty
  // comment passes, as its lower limit is 0.
  sheet_->m_strName = name;
  sheet_->m_strComment = comment;
  return true;
}

// ---- the sheet

TLESetupWizard::TLESetupWizard(const QString& caption, QWidget* parent, TLEFrameIf* frame,
                               const TLEServiceFlags* flags, TLEModelChoiceList* choices)
    : QWizard(parent), m_pModelChoices(choices), frame_(frame), frame_flags_(flags) {
  setWindowTitle(caption);
  setWizardStyle(QWizard::ClassicStyle);
  setOption(QWizard::NoBackButtonOnStartPage, true);
  // The wizard shows pages in the order they are added, so the device page must be added first.
  // Without a list the wizard starts at the template page.
  if (choices) {
    device_ = new TLEDeviceChoice(this);
    addPage(device_);
  }
  choice_ = new TLETasklineChoice(this);
  info_ = new TLETasklineInfo(this);
  addPage(choice_);
  addPage(info_);
}

// Asks before closing; an answer other than yes keeps the wizard open with its entries.
void TLESetupWizard::reject() {
  if (TLEMessageBox(1001u, fd::ui::MB_YESNO | fd::ui::MB_ICONEXCLAMATION, this) != fd::ui::IDYES)
    return;
  QWizard::reject();
}

void TLESetupWizard::Abandon() { QWizard::reject(); }

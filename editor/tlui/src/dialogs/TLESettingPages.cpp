/*
 * Builds the setting pages and links their widgets to the checks and entry lists of the page
 * logic. CreatePage puts a page into its host and calls Build, which reads info_ and, on the list
 * pages, attribute_, so these must be set before. On the list pages entries_ holds the data and
 * the widgets only mirror it: a button changes entries_, then Show refills the widgets. Validate
 * passes its verdict to Report, which warns and moves the focus, and GetSyntaxInfo writes the
 * page's state back.
 */
#include "TLESettingPages.h"

#include "TLEInputChecks.h"
#include "TLESession.h"
#include "dialogs/TLEDialogSupport.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <climits>

namespace {

// Texts of the pages' own labels and buttons.
enum : unsigned {
  // The numbers count up from 2600, so kTextDefault is 2602 and kTextDestination 2612. A name
  // inserted in the middle would shift the later ones to other strings.
  kTextMinimum = 2600, kTextMaximum, kTextDefault, kTextUnit, kTextAdd, kTextRemove, kTextUp,
  kTextDown, kTextCandidates, kTextOffered, kTextChosen, kTextNewEntry, kTextDestination,
};

QListWidget* MakeList(QWidget* parent, int id) {
  auto* list = new QListWidget(parent);
  TLESetControlId(list, id);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  return list;
}

// The inner edit needs its own number because a refusal names the edit, and Report finds the
// control to focus by that number.
QSpinBox* MakeSpin(QWidget* parent, int spin_id, int edit_id) {
  auto* spin = new QSpinBox(parent);
  TLESetControlId(spin, spin_id);
  // The spin's own edit carries the edit's number.
  if (auto* edit = spin->findChild<QLineEdit*>()) TLESetControlId(edit, edit_id);
  return spin;
}

void Fill(QListWidget* list, const std::vector<TLEPageEntry>& entries) {
  list->clear();
  for (const TLEPageEntry& entry : entries) {
    // Giving the list as parent already appends the item, so there is no addItem call.
    auto* item = new QListWidgetItem(TLEQ(entry.text), list);
    item->setData(Qt::UserRole, entry.number);
  }
}

// Clearing and refilling changes the current index and signals it. Once the combo is connected, a
// caller must read the selection before calling this.
void Fill(QComboBox* combo, const std::vector<TLEPageEntry>& entries, int selection) {
  combo->clear();
  for (const TLEPageEntry& entry : entries) combo->addItem(TLEQ(entry.text), entry.number);
  combo->setCurrentIndex(selection);
}

}  // namespace

TLEDialog::TLEDialog(int template_id, TLE_syntax_t kind, int help_context)
    : template_id_(template_id), kind_(kind), help_context_(help_context) {
  TLESetControlId(this, template_id);
}

TLEDialog::~TLEDialog() = default;

bool TLEDialog::CreatePage(QWidget* host) {
  setParent(host);
  // Makes the page an embedded part of its host instead of a window of its own.
  setWindowFlags(Qt::Widget);
  // Called here and not in the constructor, because a base constructor cannot reach the derived
  // page's Build and the page data is not set by then.
  Build();
  // Control 4112 of the host marks the area for the page. mapTo gives its corner in host
  // coordinates even when it is nested in other widgets.
  if (QWidget* placeholder = TLEControl<QWidget>(host, 4112)) {
    move(placeholder->mapTo(host, QPoint(0, 0)));
    resize(placeholder->size());
  }
  hide();
  return true;
}

// The result tells whether the verdict was accepted, so Validate can return it as is. Messages
// 1002 and 1005 take two numbers, 1021 takes a text, and the others are shown without values.
bool TLEDialog::Report(const TLEPageVerdict& verdict) {
  if (verdict.ok()) return true;
  if (verdict.message == 1002 || verdict.message == 1005)
    TLEWarnRange(verdict.first, verdict.second, verdict.message, this);
  else if (verdict.message == 1021)
    TLEWarnText(TLEInsertTexts(TLELoadString(1021), {verdict.insert}), this);
  else
    TLEWarn(verdict.message, this);
  // This follows the modal message box, so the focus lands on the refused control once the box is
  // closed.
  if (QWidget* control = TLEControl<QWidget>(this, verdict.control)) FocusInvalidControl(control);
  return false;
}

// ---- range pages

TLERangeDlg::TLERangeDlg(int template_id, TLE_syntax_t kind, int help_context, Ids ids)
    : TLEDialog(template_id, kind, help_context), ids_(ids) {}

void TLERangeDlg::Build() {
  auto* grid = new QGridLayout(this);
  min_ = MakeSpin(this, ids_.minSpin, ids_.minEdit);
  max_ = MakeSpin(this, ids_.maxSpin, ids_.maxEdit);
  // The range must come before the values because setValue clamps to it. A new QSpinBox runs from
  // 0 to 99, so a stored 500 would turn into 99.
  for (QSpinBox* spin : {min_, max_}) spin->setRange(info_.lower, info_.upper);
  min_->setValue(info_.min);
  max_->setValue(info_.max);
  grid->addWidget(new QLabel(TLEText(kTextMinimum), this), 0, 0);
  grid->addWidget(min_, 0, 1);
  grid->addWidget(new QLabel(TLEText(kTextMaximum), this), 1, 0);
  grid->addWidget(max_, 1, 1);
  // A number of 0 leaves the field out. Later methods test default_ before they use it.
  if (ids_.defaultEdit) {
    default_ = new QLineEdit(this);
    TLESetControlId(default_, ids_.defaultEdit);
    default_->setText(GetSyntaxKind() == TLE_SYNTAX_NUMBER ? QString::number(info_.defaultNumber)
                                                          : TLEQ(info_.defaultText));
    grid->addWidget(new QLabel(TLEText(kTextDefault), this), 2, 0);
    grid->addWidget(default_, 2, 1);
  }
  if (ids_.unitEdit) {
    auto* unit = new QLineEdit(TLEQ(info_.unitName), this);
    TLESetControlId(unit, ids_.unitEdit);
    // The unit is for display only; GetSyntaxInfo does not write it back.
    unit->setReadOnly(true);
    grid->addWidget(new QLabel(TLEText(kTextUnit), this), 3, 0);
    grid->addWidget(unit, 3, 1);
  }
  grid->setRowStretch(4, 1);
}

bool TLERangeDlg::Validate() {
  TLERangeInput in;
  in.kind = GetSyntaxKind();
  // The raw text is taken instead of value(), which gives a number even when the edit is empty and
  // so would hide that from the check.
  in.minText = TLEStd(min_->findChild<QLineEdit*>()->text());
  in.maxText = TLEStd(max_->findChild<QLineEdit*>()->text());
  in.defaultText = default_ ? TLEStd(default_->text()) : std::string();
  in.lower = info_.lower;
  in.upper = info_.upper;
  in.attribute = attribute_;
  in.displayName = display_name_;
  in.minEdit = ids_.minEdit;
  in.maxEdit = ids_.maxEdit;
  in.defaultEdit = ids_.defaultEdit;
  return Report(TLECheckRangePage(in));
}

// Expected to run after Validate has accepted the page. A default that does not read as a number
// leaves info.defaultNumber as it was.
void TLERangeDlg::GetSyntaxInfo(TLESyntaxInfo& info) {
  info.min = min_->value();
  info.max = max_->value();
  if (!default_) return;
  if (GetSyntaxKind() == TLE_SYNTAX_TEXT) {
    info.defaultText = TLEStd(default_->text());
  } else if (GetSyntaxKind() == TLE_SYNTAX_NUMBER) {
    int value = 0;
    if (TLEReadWholeNumber(TLEStd(default_->text()), value)) info.defaultNumber = value;
  }
}

TLETextDlg::TLETextDlg()
    : TLERangeDlg(4024, TLE_SYNTAX_TEXT, 16908293, {4093, 4094, 4097, 4098, 4091, 0}) {}
TLENumberDlg::TLENumberDlg()
    : TLERangeDlg(4023, TLE_SYNTAX_NUMBER, 16908295, {4085, 4087, 4086, 4088, 4083, 4084}) {}
TLEPasswordDlg::TLEPasswordDlg()
    : TLERangeDlg(4025, TLE_SYNTAX_PASSWORD, 16908297, {4101, 4102, 4105, 4106, 0, 0}) {}

// ---- list pages with a new-entry edit

TLEChoiceDlg::TLEChoiceDlg(int template_id, TLE_syntax_t kind, int help_context, Ids ids)
    : TLEDialog(template_id, kind, help_context), ids_(ids) {}

void TLEChoiceDlg::Build() {
  // The control numbers are handed over so that a refusal can name the list, edit or combo to
  // focus.
  entries_ = std::make_unique<TLEChoiceEntries>(GetSyntaxKind(), attribute_, display_name_,
                                                ids_.list, ids_.edit, ids_.combo);
  entries_->Init(info_);
  auto* grid = new QGridLayout(this);
  list_ = MakeList(this, ids_.list);
  edit_ = new QLineEdit(this);
  TLESetControlId(edit_, ids_.edit);
  combo_ = new QComboBox(this);
  TLESetControlId(combo_, ids_.combo);
  auto* buttons = new QVBoxLayout;
  const std::pair<int, unsigned> kButtons[] = {{ids_.add, kTextAdd}, {ids_.remove, kTextRemove},
                                               {ids_.up, kTextUp}, {ids_.down, kTextDown}};
  for (auto [id, text] : kButtons) {
    QPushButton* button = TLEMakeButton(this, id, TLEText(text));
    // Disabled fits the initial state, an empty edit and no selected row. UpdateButtons takes over
    // with the first change.
    button->setEnabled(false);
    buttons->addWidget(button);
  }
  buttons->addStretch();
  grid->addWidget(new QLabel(TLEText(kTextNewEntry), this), 0, 0);
  grid->addWidget(edit_, 0, 1);
  grid->addWidget(new QLabel(TLEText(kTextCandidates), this), 1, 0, Qt::AlignTop);
  grid->addWidget(list_, 1, 1);
  grid->addLayout(buttons, 1, 2);
  grid->addWidget(new QLabel(TLEText(kTextDefault), this), 2, 0);
  grid->addWidget(combo_, 2, 1);
  Fill(list_, entries_->List());
  Fill(combo_, entries_->Combo(), entries_->ComboSelection());

  auto button = [this](int id) { return TLEControl<QPushButton>(this, id); };
  connect(edit_, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
  connect(list_, &QListWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
  // Passes the user's choice of default on to entries_, which is what Validate and Write look at.
  connect(combo_, &QComboBox::currentIndexChanged, this,
          [this](int index) { entries_->SelectCombo(index); });
  connect(button(ids_.add), &QPushButton::clicked, this, [this] {
    // A refused text stays in the edit for correction, and the lists are not touched.
    if (!Report(entries_->Add(TLEStd(edit_->text())))) return;
    // The row is read before Show clears the list, so the same row is selected again afterwards.
    Show(list_->currentRow());
  });
  connect(button(ids_.remove), &QPushButton::clicked, this, [this] {
    // The removed text returns to the edit, where it can be changed and added again. setText
    // already triggers UpdateButtons on the old rows; Show then refreshes everything.
    edit_->setText(TLEQ(entries_->Remove(list_->currentRow())));
    Show(-1);
  });
  // The move returns the entry's new row, so the selection follows it and repeated clicks carry it
  // further.
  connect(button(ids_.up), &QPushButton::clicked, this,
          [this] { Show(entries_->MoveUp(list_->currentRow())); });
  connect(button(ids_.down), &QPushButton::clicked, this,
          [this] { Show(entries_->MoveDown(list_->currentRow())); });
}

void TLEChoiceDlg::Show(int select_row) {
  // Saved first because refilling the combo signals its index changes to SelectCombo. With a
  // selection of 2, clearing reports -1 and the first added row 0; only the saved number brings it
  // back to 2.
  int selection = entries_->ComboSelection();
  Fill(list_, entries_->List());
  Fill(combo_, entries_->Combo(), selection);
  list_->setCurrentRow(select_row);
  if (select_row < 0) list_->clearSelection();
  UpdateButtons();
}

void TLEChoiceDlg::UpdateButtons() {
  // A list can have a current row with nothing selected, so the selection decides whether a row
  // counts.
  int row = list_->selectedItems().isEmpty() ? -1 : list_->currentRow();
  int count = list_->count();
  TLEControl<QPushButton>(this, ids_.add)->setEnabled(entries_->CanAdd(TLEStd(edit_->text())));
  TLEControl<QPushButton>(this, ids_.remove)->setEnabled(row >= 0);
  // With three rows, row 0 can only go down, row 1 can go both ways and row 2 can only go up.
  TLEControl<QPushButton>(this, ids_.up)->setEnabled(row > 0);
  TLEControl<QPushButton>(this, ids_.down)->setEnabled(row >= 0 && row < count - 1);
}

bool TLEChoiceDlg::Validate() { return Report(entries_->Validate()); }

void TLEChoiceDlg::GetSyntaxInfo(TLESyntaxInfo& info) { entries_->Write(info); }

TLETextChoiceDlg::TLETextChoiceDlg()
    : TLEChoiceDlg(4021, TLE_SYNTAX_TEXT_CHOICE, 16908294,
                   {4063, 4064, 4061, 4062, 4059, 4060, 4056}) {}
TLENumberChoiceDlg::TLENumberChoiceDlg()
    : TLEChoiceDlg(4020, TLE_SYNTAX_NUMBER_CHOICE, 16908296,
                   {4073, 4069, 4070, 4071, 4074, 4075, 4067}) {}

// ---- two-list pages

TLETwoListDlg::TLETwoListDlg(TLE_syntax_t kind, int help_context)
    : TLEDialog(4019, kind, help_context) {}

void TLETwoListDlg::Build() {
  // 4048 and 4045 must match the numbers given below to the chosen list and the combo, or Report
  // would not find the control to focus.
  entries_ = std::make_unique<TLETwoListEntries>(GetSyntaxKind(), attribute_, 4048, 4045);
  entries_->Init(info_);
  auto* grid = new QGridLayout(this);
  offered_ = MakeList(this, 4049);
  chosen_ = MakeList(this, 4048);
  combo_ = new QComboBox(this);
  TLESetControlId(combo_, 4045);
  auto* middle = new QVBoxLayout;
  middle->addStretch();
  const std::pair<int, unsigned> kButtons[] = {
      {4052, kTextAdd}, {4053, kTextRemove}, {4050, kTextUp}, {4051, kTextDown}};
  for (auto [id, text] : kButtons) {
    QPushButton* button = TLEMakeButton(this, id, TLEText(text));
    button->setEnabled(false);
    middle->addWidget(button);
  }
  middle->addStretch();
  grid->addWidget(new QLabel(TLEText(kTextOffered), this), 0, 0);
  grid->addWidget(new QLabel(TLEText(kTextChosen), this), 0, 2);
  grid->addWidget(offered_, 1, 0);
  grid->addLayout(middle, 1, 1);
  grid->addWidget(chosen_, 1, 2);
  grid->addWidget(new QLabel(TLEText(kTextDefault), this), 2, 0);
  grid->addWidget(combo_, 2, 2);
  Fill(offered_, entries_->Offered());
  Fill(chosen_, entries_->Chosen());
  Fill(combo_, entries_->Combo(), entries_->ComboSelection());

  auto button = [this](int id) { return TLEControl<QPushButton>(this, id); };
  connect(offered_, &QListWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
  connect(chosen_, &QListWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
  connect(combo_, &QComboBox::currentIndexChanged, this,
          [this](int index) { entries_->SelectCombo(index); });
  connect(button(4052), &QPushButton::clicked, this, [this] {
    entries_->Add(offered_->currentRow());
    // No row stays selected after an entry changes lists, so the buttons are disabled until the
    // next pick.
    Show(-1);
  });
  connect(button(4053), &QPushButton::clicked, this, [this] {
    entries_->Remove(chosen_->currentRow());
    Show(-1);
  });
  connect(button(4050), &QPushButton::clicked, this,
          [this] { Show(entries_->MoveUp(chosen_->currentRow())); });
  connect(button(4051), &QPushButton::clicked, this,
          [this] { Show(entries_->MoveDown(chosen_->currentRow())); });
}

void TLETwoListDlg::Show(int chosen_row) {
  // Read before the refill, whose index signals would otherwise change the default. Refilling also
  // drops the selection in the offered list, even when an entry was only moved up or down.
  int selection = entries_->ComboSelection();
  Fill(offered_, entries_->Offered());
  Fill(chosen_, entries_->Chosen());
  Fill(combo_, entries_->Combo(), selection);
  chosen_->setCurrentRow(chosen_row);
  if (chosen_row < 0) chosen_->clearSelection();
  UpdateButtons();
}

// Add depends on the offered list, the other three buttons on the chosen one.
void TLETwoListDlg::UpdateButtons() {
  int row = chosen_->selectedItems().isEmpty() ? -1 : chosen_->currentRow();
  TLEControl<QPushButton>(this, 4052)->setEnabled(!offered_->selectedItems().isEmpty());
  TLEControl<QPushButton>(this, 4053)->setEnabled(row >= 0);
  TLEControl<QPushButton>(this, 4050)->setEnabled(row > 0);
  TLEControl<QPushButton>(this, 4051)->setEnabled(row >= 0 && row < chosen_->count() - 1);
}

bool TLETwoListDlg::Validate() { return Report(entries_->Validate()); }

void TLETwoListDlg::GetSyntaxInfo(TLESyntaxInfo& info) { entries_->Write(info); }

// Both pages share one template and layout; the kind alone makes TLETwoListEntries handle keyword
// numbers or true/false words.
TLEKeywordChoiceDlg::TLEKeywordChoiceDlg() : TLETwoListDlg(TLE_SYNTAX_KEYWORD_CHOICE, 16908292) {}
TLEBooleanChoiceDlg::TLEBooleanChoiceDlg() : TLETwoListDlg(TLE_SYNTAX_BOOLEAN_CHOICE, 16908292) {}

TLEDestinationDlg::TLEDestinationDlg() : TLEDialog(4022, TLE_SYNTAX_DESTINATION, 16908298) {}

// The page shows only a label, as there is nothing to enter.
void TLEDestinationDlg::Build() {
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(TLEText(kTextDestination), this));
  layout->addStretch();
}

/*
 * Builds the Qt dialogs for PDF and Paperlyn protection, passwords, certificates and signatures,
 * and installs them as the set the logic runs. The two protection dialogs pass each method change
 * to an editor and show the summary it leaves behind. The password and certificate dialogs gather
 * their widgets into a copy of the values, let a runner check it, and store it only when accepted;
 * a refusal keeps the dialog open. Widgets are filled before their signals are connected in the
 * password dialogs, so loading stored values does not count as a change by the user.
 */
#include <tlui/security/TLESecurityDialogsQt.h>

#include "TLEInputChecks.h"
#include "TLESession.h"
#include "dialogs/TLEDialogSupport.h"

#include <tlui/pki/PkiError.h>

#include <fd/ui.h>

#include <QCheckBox>
#include <QDate>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QRadioButton>
#include <QScrollBar>
#include <QTime>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace TLUI::NLogic {

namespace {

// Also the upper limit named in the range message; the edit fields accept slightly more, see
// Password().
constexpr int kMaxPasswordLength = 32;

// Captions of the summary and detail fields (texts of the resource library).
enum : unsigned {
  // The numbers count up from 2615 in this order, ending with kCaptionPosition at 2635. A name
  // inserted in the middle shifts the text of all names after it.
  kCaptionMethod = 2615, kCaptionLevel, kCaptionEncryption, kCaptionOpenPassword,
  kCaptionPermissionsPassword, kCaptionPrinting, kCaptionChanges, kCaptionCopying,
  kCaptionKeys, kCaptionAccessControl, kCaptionEditing, kCaptionAnnotating,
  kCaptionConfirm, kCaptionDetail, kCaptionRecipients, kCaptionRestricted, kCaptionAdd,
  kCaptionDelete, kCaptionClear, kCaptionSignature, kCaptionPosition,
};

// The label starts empty; its control number lets TLEControl find it again when it has to be
// enabled or disabled.
QLabel* Field(QWidget* parent, int id) {
  auto* label = new QLabel(parent);
  TLESetControlId(label, id);
  return label;
}

QCheckBox* Check(QWidget* parent, int id, unsigned text) {
  auto* box = new QCheckBox(TLEText(text), parent);
  TLESetControlId(box, id);
  return box;
}

TLEPasswordEdit* Password(QWidget* parent, int id) {
  auto* edit = new TLEPasswordEdit(parent);
  TLESetControlId(edit, id);
  edit->setEchoMode(QLineEdit::Password);
  // Two characters beyond the limit can be typed, so a password that is too long reaches the check
  // instead of being cut to 32 without notice.
  edit->setMaxLength(kMaxPasswordLength + 2);
  return edit;
}

TLEChoiceBox* Choice(QWidget* parent, int id, const std::vector<std::pair<int, unsigned>>& rows,
                     int default_value) {
  auto* box = new TLEChoiceBox(parent);
  TLESetControlId(box, id);
  box->Fill(rows, default_value);
  return box;
}

// Shows the message of a refused password check and focuses the field.
void ReportPassword(QWidget* owner, const TLESecurityCheckResult& result, unsigned first_label,
                    unsigned second_label, TLEPasswordEdit* const edits[4]) {
  // result.subject does double duty: it picks the label named in the message and, below, the edit
  // field that gets the focus. The edits must therefore be passed in the order password,
  // confirmation, second password, confirmation.
  TLESecurityMessage m = TLEPasswordMessage(result, first_label, second_label);
  // A refusal without a matching message stays silent and leaves the focus where it was.
  if (m.message == 0) return;
  if (m.range)
    TLEMessageBox(1, kMaxPasswordLength, "%ld", m.message,
                  fd::ui::MB_OK | fd::ui::MB_ICONEXCLAMATION, owner);
  else if (m.label)
    TLEWarnText(TLEInsertTexts(TLELoadString(m.message), {TLELoadString(m.label)}), owner);
  else
    TLEWarn(m.message, owner);
  if (result.subject >= 0 && result.subject < 4) FocusInvalidControl(edits[result.subject]);
}

// A check that throws for a record it cannot take refuses it (nothing shown):
// the dialog stays open rather than the exception leaving the event loop.
template <typename Check>
bool Checked(Check check) {
  try {
    return check();
  } catch (const TLESecurityException&) {
    // False looks like an ordinary refusal to the caller, which then goes on to its reporting
    // branch. Exceptions of other types pass through.
    TLE_TRACE("The protection settings hold a value outside their range.");
    return false;
  }
}

QString DateText(const TLESystemTime& t) {
  QDate date(t.wYear, t.wMonth, t.wDay);
  QTime time(t.wHour, t.wMinute, t.wSecond);
  // Fields that form no real date or time give an empty cell rather than a wrong date.
  if (!date.isValid() || !time.isValid()) return {};
  QLocale locale;
  return locale.toString(date, QLocale::ShortFormat) + " " +
         locale.toString(time, QLocale::ShortFormat);
}

// A certificate list of three columns; the third as wide as a date.
QTreeWidget* CertificateList(QWidget* parent, int id, unsigned first, unsigned second,
                             unsigned third) {
  auto* list = new QTreeWidget(parent);
  TLESetControlId(list, id);
  list->setRootIsDecorated(false);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setHeaderLabels({TLEText(first), TLEText(second), TLEText(third)});
  list->setMinimumWidth(420);
  // Measured in the list's own font, with the extra characters as margin, so the date column
  // follows the font size.
  int date = QFontMetrics(list->font()).horizontalAdvance("*9999/99/99**");
  int rest = list->viewport()->width() - date - list->verticalScrollBar()->sizeHint().width();
  // The first two columns share what is left beside the date and the scroll bar, but get at least
  // 120 pixels each, even if the list then has to scroll sideways.
  list->header()->resizeSection(0, std::max(rest / 2, 120));
  list->header()->resizeSection(1, std::max(rest / 2, 120));
  list->header()->resizeSection(2, date);
  return list;
}

// issuer_first must agree with the captions the list was created with, as nothing here checks that
// heading and content match.
void AddCertificateRow(QTreeWidget* list, const TLECertificateRow& row, bool issuer_first) {
  auto* item = new QTreeWidgetItem(list);
  item->setText(0, TLEQ(issuer_first ? row.issuer : row.subject));
  item->setText(1, TLEQ(issuer_first ? row.subject : row.issuer));
  item->setText(2, DateText(row.validUntil));
}

int SelectedRow(QTreeWidget* list) {
  QList<QTreeWidgetItem*> items = list->selectedItems();
  // Without a selection the result is -1, which TLECertificateLists::Delete ignores. With several
  // rows selected, just the first item reported counts.
  return items.isEmpty() ? -1 : list->indexOfTopLevelItem(items.front());
}

}  // namespace

// ---- 4175

TLEPdfProtectionDlg::TLEPdfProtectionDlg(TLEPdfSecurityEditor& editor)
    : TLEDetailDialog(4175, 0x01020014), editor_(editor) {
  auto* top = new QHBoxLayout;
  method_ = Choice(this, 4135, {{1, 2404}, {2, 2405}}, 0);
  detail_ = TLEMakeButton(this, 4136, TLEText(kCaptionDetail));
  top->addWidget(new QLabel(TLEText(kCaptionMethod), this));
  top->addWidget(method_, 1);
  top->addWidget(detail_);
  Body()->addLayout(top);
  auto* form = new QFormLayout;
  const std::pair<int, unsigned> kFields[] = {
      {4185, kCaptionEncryption}, {4178, kCaptionLevel}, {4139, kCaptionOpenPassword},
      {4181, kCaptionPermissionsPassword}, {4147, kCaptionPrinting}, {4183, kCaptionChanges},
      {4149, kCaptionCopying}};
  // fields_ is keyed by control number. ShowSummary writes through the same keys, so a number that
  // TLEPdfSummary returns has to be in this table; a missing one would yield a null label.
  for (auto [id, caption] : kFields) form->addRow(TLEText(caption), fields_[id] = Field(this, id));
  Body()->addLayout(form);
  method_->Select(editor_.GetValues().encryption);
  detail_->setEnabled(TLEPdfHasDetail(method_->GetValue()));
  ShowSummary();
  // QComboBox::activated comes from a choice by the user, even of the row already shown, and not
  // from Select(). Switch() can therefore put the old method back without being called again.
  connect(method_, &QComboBox::activated, this, [this] { Switch(method_->GetValue()); });
  // The button sends the unchanged method through the same path, so the editor is asked again and
  // the summary is refreshed afterwards.
  connect(detail_, &QPushButton::clicked, this, [this] { Switch(method_->GetValue()); });
}

void TLEPdfProtectionDlg::Switch(int method) {
  // Set before the editor is called, so the button already fits the new method while the editor
  // works; a refusal sets it back below.
  detail_->setEnabled(TLEPdfHasDetail(method));
  if (editor_.SetPdfEncryption(method)) {
    ShowSummary();
  } else {
    // After a refusal the editor's values are the reference: the box returns to the method they
    // hold, and the summary needs no update.
    method_->Select(editor_.GetValues().encryption);
    detail_->setEnabled(TLEPdfHasDetail(method_->GetValue()));
  }
}

void TLEPdfProtectionDlg::ShowSummary() {
  const TLEPdfSecurityValues& values = editor_.GetValues();
  std::string level_before, level_inside;
  // The text before the parenthesis goes to field 4185 and the text inside to 4178; both come from
  // one string.
  TLEPdfLevelFields(values, editor_.IsSignatureRequested(), level_before, level_inside);
  fields_[4185]->setText(TLEQ(level_before));
  fields_[4178]->setText(TLEQ(level_inside));
  for (const auto& [id, text] : TLEPdfSummary(values)) fields_[id]->setText(TLEText(text));
}

// ---- 4186

TLEPdfPasswordDlg::TLEPdfPasswordDlg(TLEPdfPasswordDialogRunner& runner,
                                     TLEPdfPasswordDialogValues& values, bool signature_requested)
    : TLEDetailDialog(4186, 0x01020015), runner_(runner), values_(values) {
  auto* grid = new QGridLayout;
  // The texts match those of TLEPdfLevelString, so the level reads the same here and in the
  // summary of the protection dialog.
  level_ = Choice(this, 4186, {{2, 2417}, {3, signature_requested ? 57353u : 2418u}}, 1);
  open_ = Check(this, 4187, kCaptionOpenPassword);
  permissions_ = Check(this, 4192, kCaptionPermissionsPassword);
  // Open password and confirmation, then permissions password and confirmation. ReportPassword and
  // TLEPasswordMessage count on this order.
  const int kEdits[] = {4156, 4158, 4193, 4196};
  for (int i = 0; i < 4; ++i) edits_[i] = Password(this, kEdits[i]);
  print_ = Choice(this, 4198, {{1, 2419}, {2, 2420}, {3, 2421}}, 0);
  changes_ = Choice(this, 4199, {{1, 2422}, {2, 2423}, {3, 2424}, {4, 2425}, {5, 2426}}, 0);
  copy_ = Check(this, 4154, kCaptionCopying);
  auto label = [this](int id, unsigned text) {
    QLabel* l = Field(this, id);
    l->setText(TLEText(text));
    return l;
  };
  int row = 0;
  grid->addWidget(new QLabel(TLEText(kCaptionLevel), this), row, 0);
  grid->addWidget(level_, row++, 1);
  grid->addWidget(open_, row++, 0, 1, 2);
  grid->addWidget(label(4138, 2414), row, 0);
  grid->addWidget(edits_[0], row++, 1);
  grid->addWidget(label(4157, kCaptionConfirm), row, 0);
  grid->addWidget(edits_[1], row++, 1);
  grid->addWidget(permissions_, row++, 0, 1, 2);
  grid->addWidget(label(4180, 2416), row, 0);
  grid->addWidget(edits_[2], row++, 1);
  grid->addWidget(label(4195, kCaptionConfirm), row, 0);
  grid->addWidget(edits_[3], row++, 1);
  grid->addWidget(label(4146, kCaptionPrinting), row, 0);
  grid->addWidget(print_, row++, 1);
  grid->addWidget(label(4182, kCaptionChanges), row, 0);
  grid->addWidget(changes_, row++, 1);
  grid->addWidget(copy_, row++, 0, 1, 2);
  Body()->addLayout(grid);

  const TLEPdfSecurityValues& s = values_.security;
  // A confirmation or the use flag alone is enough to tick the box, so a half-filled record comes
  // back as it was left.
  open_->setChecked(!s.keysPassword.empty() || !values_.keysConfirmation.empty() ||
                    values_.useKeysPassword);
  permissions_->setChecked(!s.accessControlPassword.empty() ||
                           !values_.accessControlConfirmation.empty() ||
                           values_.useAccessControlPassword);
  edits_[0]->SetPassword(s.keysPassword);
  edits_[1]->SetPassword(values_.keysConfirmation);
  edits_[2]->SetPassword(s.accessControlPassword);
  edits_[3]->SetPassword(values_.accessControlConfirmation);
  level_->Select(s.cipher);
  print_->Select(s.print);
  changes_->Select(s.edit);
  copy_->setChecked(s.copyAllowed);
  // Records the loaded state first. Together with the false below, this keeps the stored printing,
  // changes and copying values from being replaced by defaults.
  permissions_on_ = permissions_->isChecked();
  ApplySwitches(false);
  UpdateOk();
  connect(open_, &QCheckBox::toggled, this, [this] {
    ApplySwitches(false);
    UpdateOk();
  });
  connect(permissions_, &QCheckBox::toggled, this, [this] {
    // True marks a change by the user, the one case in which the permission defaults are put in.
    ApplySwitches(true);
    UpdateOk();
  });
  // textEdited reports typing but not text set by the program, so clearing fields in ApplySwitches
  // does not come back here; the toggle handlers call UpdateOk themselves.
  for (TLEPasswordEdit* edit : edits_)
    connect(edit, &QLineEdit::textEdited, this, [this] { UpdateOk(); });
}

// Brings the fields in line with the two check boxes. A password whose box is off is cleared as
// well as disabled, because Collect reads the edits whether they are enabled or not.
void TLEPdfPasswordDlg::ApplySwitches(bool permissions_changed) {
  bool open = open_->isChecked();
  if (!open) {
    edits_[0]->SetPassword("");
    edits_[1]->SetPassword("");
  }
  // The labels are in the list along with their edits, so a caption is dimmed with its field.
  for (int id : {4138, 4156, 4157, 4158})
    if (QWidget* w = TLEControl<QWidget>(this, id)) w->setEnabled(open);
  bool on = permissions_->isChecked();
  for (int id : {4180, 4193, 4195, 4196, 4146, 4198, 4182, 4199, 4154})
    if (QWidget* w = TLEControl<QWidget>(this, id)) w->setEnabled(on);
  // Compares with the last state so that the defaults go in once per change: switching on selects
  // 1 and 1 without copying, switching off 3 and 5 with copying. Later choices by the user are
  // then left alone.
  if (permissions_changed && on != permissions_on_) {
    int print = 0, edit = 0;
    bool copy = false;
    TLEPdfPermissionDefaults(on, print, edit, copy);
    print_->Select(print);
    changes_->Select(edit);
    copy_->setChecked(copy);
  }
  permissions_on_ = on;
  if (!on) {
    edits_[2]->SetPassword("");
    edits_[3]->SetPassword("");
  }
}

// Starts from a copy of values_, so members without a widget keep their value, and values_ itself
// stays unchanged while the user is typing.
TLEPdfPasswordDialogValues TLEPdfPasswordDlg::Collect() {
  TLEPdfPasswordDialogValues v = values_;
  // Fixed at 2, the one PDF method for which TLEPdfHasDetail is true.
  v.security.encryption = 2;
  v.security.cipher = level_->GetValue();
  v.security.keysPassword = edits_[0]->Password();
  v.keysConfirmation = edits_[1]->Password();
  v.security.accessControlPassword = edits_[2]->Password();
  v.accessControlConfirmation = edits_[3]->Password();
  v.security.print = print_->GetValue();
  v.security.edit = changes_->GetValue();
  v.security.copyAllowed = copy_->isChecked();
  v.useKeysPassword = open_->isChecked();
  v.useAccessControlPassword = permissions_->isChecked();
  return v;
}

// Tests the whole collected record on each change, so the button depends on the check boxes as
// well as the texts.
void TLEPdfPasswordDlg::UpdateOk() { OkButton()->setEnabled(IsPasswordEntered(Collect())); }

void TLEPdfPasswordDlg::accept() {
  TLEPdfPasswordDialogValues v = Collect();
  TLESecurityCheckResult result;
  // The check reports its reason through this pointer, which leads to a local variable here.
  v.result = &result;
  if (!Checked([&] { return runner_.CheckPdfPasswords(v); })) {
    // The labels 2414 and 2416 are the captions of the first and second password field, so the
    // message names the field as the dialog does.
    ReportPassword(this, result, 2414, 2416, edits_);
    return;
  }
  // The caller's own pointer goes back in before the record is stored; otherwise values_ would
  // keep the address of a local variable that ends with this call.
  v.result = values_.result;
  values_ = v;
  TLEDetailDialog::accept();
}

// ---- 4134

TLEPaperlynProtectionDlg::TLEPaperlynProtectionDlg(TLEPaperlynSecurityEditor& editor)
    : TLEDetailDialog(4134, 0x0102000F), editor_(editor) {
  auto* top = new QHBoxLayout;
  method_ = Choice(this, 4135, {{1, 2400}, {2, 2401}, {3, 2402}, {4, 2403}}, 0);
  detail_ = TLEMakeButton(this, 4136, TLEText(kCaptionDetail));
  top->addWidget(new QLabel(TLEText(kCaptionMethod), this));
  top->addWidget(method_, 1);
  top->addWidget(detail_);
  Body()->addLayout(top);
  auto* form = new QFormLayout;
  const std::pair<int, unsigned> kFields[] = {
      {4139, kCaptionKeys},     {4141, kCaptionAccessControl}, {4143, kCaptionEditing},
      {4145, kCaptionAnnotating}, {4147, kCaptionPrinting},    {4149, kCaptionCopying}};
  // As in the PDF dialog, these keys must cover the control numbers TLEPaperlynSummary returns.
  for (auto [id, caption] : kFields) form->addRow(TLEText(caption), fields_[id] = Field(this, id));
  Body()->addLayout(form);
  method_->Select(editor_.GetValues().method);
  // Methods 2 to 4 have a detail dialog, so the button is off for method 1.
  detail_->setEnabled(TLEPaperlynHasDetail(method_->GetValue()));
  ShowSummary();
  connect(method_, &QComboBox::activated, this, [this] { Switch(method_->GetValue()); });
  connect(detail_, &QPushButton::clicked, this, [this] { Switch(method_->GetValue()); });
}

// Follows the same steps as the PDF dialog: the editor decides, and a refusal restores the method
// and the button from its values.
void TLEPaperlynProtectionDlg::Switch(int method) {
  detail_->setEnabled(TLEPaperlynHasDetail(method));
  if (editor_.SetPaperlynMethod(method)) {
    ShowSummary();
  } else {
    method_->Select(editor_.GetValues().method);
    detail_->setEnabled(TLEPaperlynHasDetail(method_->GetValue()));
  }
}

void TLEPaperlynProtectionDlg::ShowSummary() {
  // Runs over the pairs from the logic, so the choice of texts stays there and this method merely
  // places them.
  for (const auto& [id, text] : TLEPaperlynSummary(editor_.GetValues()))
    fields_[id]->setText(TLEText(text));
}

// ---- 4150

namespace {

// The four restriction check boxes 4151..4154: each shows the negation of
// its "allowed" flag.
void MakeRestrictions(QWidget* parent, QBoxLayout* body, QCheckBox* boxes[4],
                      const TLEPaperlynSecurityValues& values) {
  const unsigned kTexts[] = {2648, 2649, 2650, 2651};
  // Same order as kTexts and as TakeRestrictions. If printing is not allowed, box 4153 (index 2)
  // appears ticked.
  const bool kAllowed[] = {values.contentsEditingAllowed, values.annotatingAllowed,
                           values.printingAllowed, values.copyingAllowed};
  for (int i = 0; i < 4; ++i) {
    boxes[i] = Check(parent, 4151 + i, kTexts[i]);
    boxes[i]->setChecked(!kAllowed[i]);
    body->addWidget(boxes[i]);
  }
}

// The inverse of MakeRestrictions: a ticked box turns its flag off. Changing the order in one of
// the two needs the same change in the other, or a restriction would land on the wrong flag.
void TakeRestrictions(QCheckBox* const boxes[4], TLEPaperlynSecurityValues& values) {
  values.contentsEditingAllowed = !boxes[0]->isChecked();
  values.annotatingAllowed = !boxes[1]->isChecked();
  values.printingAllowed = !boxes[2]->isChecked();
  values.copyingAllowed = !boxes[3]->isChecked();
}

}  // namespace

TLEPaperlynPasswordDlg::TLEPaperlynPasswordDlg(TLEPaperlynPasswordDialogRunner& runner,
                                               TLEPaperlynPasswordDialogValues& values)
    : TLEDetailDialog(4150, 0), runner_(runner), values_(values) {
  // One dialog serves methods 2 and 3 and differs in title and help topic; for another method the
  // topic stays 0 as passed to the base class.
  if (values_.security.method == 2) {
    setWindowTitle(TLEText(2412));
    SetHelpTopic(0x01020010);
  } else if (values_.security.method == 3) {
    setWindowTitle(TLEText(2413));
    SetHelpTopic(0x01020011);
  }
  MakeRestrictions(this, Body(), flags_, values_.security);
  auto* form = new QFormLayout;
  // The pairs follow the subject numbers of the check result: 0 and 1 for the first password, 2
  // and 3 for the second.
  const std::pair<int, unsigned> kEdits[] = {
      {4156, 2414}, {4158, kCaptionConfirm}, {4160, 2415}, {4162, kCaptionConfirm}};
  for (int i = 0; i < 4; ++i) {
    edits_[i] = Password(this, kEdits[i].first);
    form->addRow(TLEText(kEdits[i].second), edits_[i]);
  }
  Body()->addLayout(form);
  edits_[0]->SetPassword(values_.security.keysPassword);
  edits_[1]->SetPassword(values_.keysConfirmation);
  edits_[2]->SetPassword(values_.security.accessControlPassword);
  edits_[3]->SetPassword(values_.accessControlConfirmation);
  UpdateOk();
  // The restriction boxes are connected too, since UpdateOk judges the record with their flags in
  // it.
  for (QCheckBox* box : flags_) connect(box, &QCheckBox::toggled, this, [this] { UpdateOk(); });
  for (TLEPasswordEdit* edit : edits_)
    connect(edit, &QLineEdit::textEdited, this, [this] { UpdateOk(); });
}

void TLEPaperlynPasswordDlg::UpdateOk() {
  OkButton()->setEnabled(IsRestricting(Collect().security));
}

// The method and the other members without a widget come from values_, so the runner checks a
// complete record.
TLEPaperlynPasswordDialogValues TLEPaperlynPasswordDlg::Collect() {
  TLEPaperlynPasswordDialogValues v = values_;
  TakeRestrictions(flags_, v.security);
  v.security.keysPassword = edits_[0]->Password();
  v.keysConfirmation = edits_[1]->Password();
  v.security.accessControlPassword = edits_[2]->Password();
  v.accessControlConfirmation = edits_[3]->Password();
  return v;
}

void TLEPaperlynPasswordDlg::accept() {
  TLEPaperlynPasswordDialogValues v = Collect();
  TLESecurityCheckResult result;
  // Works as in the PDF password dialog: the reason is collected locally, and the caller's pointer
  // is restored before the record is stored.
  v.result = &result;
  if (!Checked([&] { return runner_.CheckPaperlynPasswords(v); })) {
    ReportPassword(this, result, 2414, 2415, edits_);
    return;
  }
  v.result = values_.result;
  values_ = v;
  TLEDetailDialog::accept();
}

// ---- 4163

TLEPaperlynCertificateDlg::TLEPaperlynCertificateDlg(TLEPaperlynCertificateDialogRunner& runner,
                                                     TLEPaperlynCertificateDialogValues& values)
    : TLEDetailDialog(4163, 0x01020012), runner_(runner), values_(values),
      lists_logic_(values_.security) {
  MakeRestrictions(this, Body(), flags_, values_.security);
  // One row per list: the list itself, then its add, delete and clear buttons. The row index is
  // also the list number in lists_logic_, 0 for recipients and 1 for restricted ones.
  const int kIds[2][4] = {{4169, 4170, 4171, 4172}, {4164, 4165, 4166, 4167}};
  const unsigned kCaptions[] = {kCaptionRecipients, kCaptionRestricted};
  for (int l = 0; l < 2; ++l) {
    Body()->addWidget(new QLabel(TLEText(kCaptions[l]), this));
    auto* row = new QHBoxLayout;
    lists_[l] = CertificateList(this, kIds[l][0], 2430, 2429, 2431);
    row->addWidget(lists_[l], 1);
    auto* buttons = new QVBoxLayout;
    QPushButton* add = TLEMakeButton(this, kIds[l][1], TLEText(kCaptionAdd));
    QPushButton* remove = TLEMakeButton(this, kIds[l][2], TLEText(kCaptionDelete));
    QPushButton* clear = TLEMakeButton(this, kIds[l][3], TLEText(kCaptionClear));
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addWidget(clear);
    buttons->addStretch();
    row->addLayout(buttons);
    Body()->addLayout(row);
    // l is captured by value, because the handlers run long after the loop variable is gone.
    connect(add, &QPushButton::clicked, this, [this, l] { Add(l); });
    connect(remove, &QPushButton::clicked, this, [this, l] {
      lists_logic_.Delete(l, SelectedRow(lists_[l]));
      // Refreshes both lists, as deleting from list 0 can remove the same recipient from list 1.
      Refresh();
    });
    connect(clear, &QPushButton::clicked, this, [this, l] {
      lists_logic_.Clear(l);
      Refresh();
    });
    // The delete buttons depend on the selection, so a change of selection alone also needs a
    // refresh.
    connect(lists_[l], &QTreeWidget::itemSelectionChanged, this, [this] { Refresh(); });
  }
  Refresh();
}

void TLEPaperlynCertificateDlg::Add(int list) {
  TLERecipientList chosen, new_ones;
  try {
    // The current lists are passed in and the choice comes back in separate ones, so leaving early
    // changes nothing. The first argument is true for the restricted list.
    if (!AddRecipients(list == 1, values_.security.recipients,
                       values_.security.restrictedRecipients, chosen, new_ones))
      return;
  } catch (const pki::CertificateDBException& error) {
    // The certificate stores could not be read: nothing can be chosen, and
    // the lists stay as they were.  The store's own text says what failed.
    TLE_LOG_ERROR(error.getMessage().c_str());
    TLEMessageBox(error.getMessage(), fd::ui::MB_OK | fd::ui::MB_ICONERROR, this);
    return;
  }
  lists_logic_.Append(list, chosen, new_ones);
  Refresh();
}

void TLEPaperlynCertificateDlg::Refresh() {
  // Delete button, clear button and list, in that order; the rows are numbered like lists_logic_.
  const int kIds[2][3] = {{4171, 4172, 4169}, {4166, 4167, 4164}};
  for (int l = 0; l < 2; ++l) {
    QTreeWidget* list = lists_[l];
    const TLERecipientList& entries = lists_logic_.List(l);
    // Deleting, clearing and appending change the number of entries whenever they change a list,
    // so comparing counts is enough to notice it. Rebuilding on each call would lose the selection
    // the user has just made.
    if (list->topLevelItemCount() != static_cast<int>(entries.size())) {
      // Clearing the list can change the selection, whose signal would call Refresh again in the
      // middle of the rebuild.
      QSignalBlocker block(list);
      list->clear();
      // Rows are added in the order of the entries, so a row number can be used directly as the
      // index that Delete expects.
      for (const TLERecipient& entry : entries)
        AddCertificateRow(list, MakeCertificateRow(entry.text), true);
    }
    // Evaluated after the rebuild, which drops the selection: the delete button goes off until a
    // row is chosen again.
    TLEControl<QPushButton>(this, kIds[l][0])->setEnabled(SelectedRow(list) >= 0);
    TLEControl<QPushButton>(this, kIds[l][1])->setEnabled(list->topLevelItemCount() > 0);
  }
  OkButton()->setEnabled(lists_logic_.CanConfirm());
}

void TLEPaperlynCertificateDlg::accept() {
  // The recipient lists come along with the copy of values_; the check boxes are all that is left
  // to take from the widgets.
  TLEPaperlynCertificateDialogValues v = values_;
  TakeRestrictions(flags_, v.security);
  TLESecurityCheckResult result;
  v.result = &result;
  if (!Checked([&] { return runner_.CheckPaperlynCertificates(v); })) {
    // Two reasons have a message, 1049 for category 1 and 1050 for category 2, each with the focus
    // moved to the list concerned. Other refusals just keep the dialog open.
    if (result.detail == 0 && (result.category == 1 || result.category == 2)) {
      TLEWarn(result.category == 1 ? 1049 : 1050, this);
      lists_[result.subject == 1 ? 1 : 0]->setFocus();
    }
    return;
  }
  v.result = values_.result;
  values_ = v;
  TLEDetailDialog::accept();
}

// ---- 4173

TLECertificateChooserDlg::TLECertificateChooserDlg(TLECertificateChooser& chooser)
    : TLEDetailDialog(4173, 0x01020013), chooser_(chooser) {
  // The chooser supplies the text numbers of the three headings, and exactly three are read.
  const int* columns = chooser_.GetColumnIds();
  list_ = CertificateList(this, 4174, static_cast<unsigned>(columns[0]),
                          static_cast<unsigned>(columns[1]), static_cast<unsigned>(columns[2]));
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Rows are added in the order of GetRows, so the row numbers in accept() are indices into that
  // list. The subject comes first here, unlike in the recipient lists.
  for (const TLECertificateRow& row : chooser_.GetRows()) AddCertificateRow(list_, row, false);
  Body()->addWidget(list_);
  // Nothing is selected at the start, so OK stays off until the selection handler below finds a
  // chosen row.
  OkButton()->setEnabled(false);
  connect(list_, &QTreeWidget::itemSelectionChanged, this,
          [this] { OkButton()->setEnabled(!list_->selectedItems().isEmpty()); });
}

void TLECertificateChooserDlg::accept() {
  std::vector<int> indices;
  // Walking the rows from top to bottom gives ascending indices, whatever order the user clicked
  // them in.
  for (int i = 0; i < list_->topLevelItemCount(); ++i)
    if (list_->topLevelItem(i)->isSelected()) indices.push_back(i);
  std::pair<int, int> error{0, 0};
  // Error 1 with detail 0 is explained with message 1050; any other refusal is silent. Either way
  // the dialog stays open for another choice.
  if (!chooser_.CheckSelection(indices, error)) {
    if (error.first == 1 && error.second == 0) {
      TLEWarn(1050, this);
      list_->setFocus();
    }
    return;
  }
  TLEDetailDialog::accept();
}

// ---- 4204, 4200, 4212

namespace {

int SignatureTemplate(TLESignatureFormat format) {
  switch (format) {
    case TLESignatureFormat::ePdf: return 4204;
    case TLESignatureFormat::ePaperlyn: return 4200;
    default: return 4212;
  }
}

int SignatureTopic(TLESignatureFormat format) {
  switch (format) {
    case TLESignatureFormat::ePdf: return 0x01020017;
    case TLESignatureFormat::ePaperlyn: return 0x01020016;
    default: return 0x01020018;
  }
}

// Control number and text of each option button.
std::pair<int, unsigned> OptionControl(TLESignatureFormat format, int option) {
  // The option value is not the control number: option 3 is control 4205 for PDF but 4201
  // otherwise. The default case serves option 4, which TLESignatureOptions offers for PDF alone.
  switch (option) {
    case 0: return {4211, 2440};
    case 2: return {4200, 2441};
    case 3: return {format == TLESignatureFormat::ePdf ? 4205 : 4201, 2442};
    default: return {4204, 2443};
  }
}

}  // namespace

TLESignatureDlg::TLESignatureDlg(TLESignatureFormat format, TLESignatureValues& values)
    : TLEDetailDialog(SignatureTemplate(format), SignatureTopic(format)),
      format_(format), values_(values) {
  Body()->addWidget(new QLabel(TLEText(kCaptionSignature), this));
  for (int option : TLESignatureOptions(format_)) {
    auto [id, text] = OptionControl(format_, option);
    auto* button = new QRadioButton(TLEText(text), this);
    TLESetControlId(button, id);
    options_[option] = button;
    Body()->addWidget(button);
    connect(button, &QRadioButton::toggled, this, [this](bool on) {
      // A change of choice sends two signals, off for the old button and on for the new one;
      // reacting to the second is enough.
      if (on) Evaluate();
    });
  }
  // XPS signatures have no position, so no box is created and the other methods test detail_
  // before using it.
  if (format_ != TLESignatureFormat::eXps) {
    auto* row = new QHBoxLayout;
    detail_ = Choice(this, 4203, {{3, 2432}, {2, 2433}, {5, 2434}, {4, 2435}}, 1);
    row->addWidget(new QLabel(TLEText(kCaptionPosition), this));
    row->addWidget(detail_, 1);
    Body()->addLayout(row);
    detail_->setEnabled(false);
    // No row is shown while the position does not apply; Evaluate selects one when it does.
    detail_->Select(-1);
  }
  if (QRadioButton* current = Option(values_.kind)) current->setChecked(true);
  // Needed when no button matches the stored kind, since then no toggle has run the evaluation.
  Evaluate();
}

QRadioButton* TLESignatureDlg::Option(int option) const {
  auto it = options_.find(option);
  // A kind the format does not offer, such as 4 outside PDF, gives null, and the dialog opens with
  // no button checked.
  return it == options_.end() ? nullptr : it->second;
}

void TLESignatureDlg::Evaluate() {
  if (!detail_) return;
  // With no button checked the option stays -1, for which the position is disabled.
  int option = -1;
  for (const auto& [value, button] : options_)
    if (button->isChecked()) option = value;
  bool enabled = TLESignatureDetailEnabled(format_, option, values_.position);
  // Selects a row only when the state flips, so a position picked by the user survives further
  // calls. With a stored position of 4, choosing option 3 selects 4; leaving option 3 clears the
  // box, and coming back selects 4 again, because values_.position does not change before
  // accept().
  if (enabled != detail_enabled_) {
    detail_enabled_ = enabled;
    detail_->Select(enabled ? TLESignatureDetail(format_, option, values_.position) : -1);
  }
  detail_->setEnabled(enabled);
}

void TLESignatureDlg::accept() {
  // The old kind stays if no button is checked.
  int option = values_.kind;
  for (const auto& [value, button] : options_)
    if (button->isChecked()) option = value;
  values_.kind = option;
  // Without an active position box the stored position becomes 1, the value TLESignatureDetail
  // uses for none.
  values_.position = detail_ && detail_enabled_ ? detail_->GetValue() : 1;
  TLEDetailDialog::accept();
}

// ---- the set the logic runs

bool TLEQtSecurityDialogs::RunPdfProtection(TLEPdfSecurityEditor& editor) {
  // Like the other Run methods, this builds the dialog for one modal run and returns true only
  // when it was closed through accept(); cancelling gives false.
  TLEPdfProtectionDlg dialog(editor);
  return dialog.exec() == QDialog::Accepted;
}

bool TLEQtSecurityDialogs::RunPaperlynProtection(TLEPaperlynSecurityEditor& editor) {
  TLEPaperlynProtectionDlg dialog(editor);
  return dialog.exec() == QDialog::Accepted;
}

bool TLEQtSecurityDialogs::RunPdfPassword(TLEPdfPasswordDialogRunner& runner,
                                          TLEPdfPasswordDialogValues& values,
                                          bool signatureRequested) {
  // The result of the check reaches the user inside the dialog, so the caller learns no more than
  // accepted or not.
  TLEPdfPasswordDlg dialog(runner, values, signatureRequested);
  return dialog.exec() == QDialog::Accepted;
}

bool TLEQtSecurityDialogs::RunPaperlynPassword(TLEPaperlynPasswordDialogRunner& runner,
                                               TLEPaperlynPasswordDialogValues& values) {
  TLEPaperlynPasswordDlg dialog(runner, values);
  return dialog.exec() == QDialog::Accepted;
}

bool TLEQtSecurityDialogs::RunPaperlynCertificate(TLEPaperlynCertificateDialogRunner& runner,
                                                  TLEPaperlynCertificateDialogValues& values) {
  TLEPaperlynCertificateDlg dialog(runner, values);
  return dialog.exec() == QDialog::Accepted;
}

bool TLEQtSecurityDialogs::RunCertificateChooser(TLECertificateChooser& chooser) {
  TLECertificateChooserDlg dialog(chooser);
  return dialog.exec() == QDialog::Accepted;
}

bool TLEQtSecurityDialogs::RunSignature(TLESignatureFormat format, TLESignatureValues& values) {
  // No runner is involved here: the dialog writes kind and position itself when it is accepted.
  TLESignatureDlg dialog(format, values);
  return dialog.exec() == QDialog::Accepted;
}

void TLEInstallSecurityDialogs() {
  // The logic is handed the address of this object, so it has to outlive the function; being
  // static, it does, and a second call installs the same object again.
  static TLEQtSecurityDialogs dialogs;
  SetSecurityDialogs(&dialogs);
}

}  // namespace TLUI::NLogic

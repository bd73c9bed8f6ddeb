/*
 * Shows a dialog in which the user picks how an operator may enter one setting, and edits the
 * details of that input. Initialize() builds one page per offered kind, lays the pages over a
 * placeholder, and lets the combo decide which one is visible. On OK the visible page is
 * validated, the label and the input limit are checked, and the page's record goes to the
 * TLESyntaxEditor, which writes it to the service item. The item and the attribute must be set
 * before the first Initialize(), because later calls do nothing.
 */
#include "TLESyntaxBaseDlg.h"

#include "TLEHelp.h"
#include "TLEInputChecks.h"
#include "TLESession.h"
#include "dialogs/TLEDialogSupport.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Boolean and keyword choices share text 2004, so a row that offers both shows two entries that
// read alike.
unsigned ComboText(TLE_syntax_t kind) {
  switch (kind) {
    case TLE_SYNTAX_BOOLEAN_CHOICE:
    case TLE_SYNTAX_KEYWORD_CHOICE: return 2004;
    case TLE_SYNTAX_TEXT: return 2000;
    case TLE_SYNTAX_TEXT_CHOICE: return 2001;
    case TLE_SYNTAX_NUMBER: return 2002;
    case TLE_SYNTAX_NUMBER_CHOICE: return 2003;
    case TLE_SYNTAX_PASSWORD: return 2007;
    case TLE_SYNTAX_DESTINATION: return 2005;
    default: return 0;
  }
}

}  // namespace

// Gives null for a value that is not one of the eight single kinds, and Initialize() skips such a
// kind.
std::unique_ptr<TLEDialog> TLEMakeSettingPage(TLE_syntax_t kind) {
  switch (kind) {
    case TLE_SYNTAX_KEYWORD_CHOICE: return std::make_unique<TLEKeywordChoiceDlg>();
    case TLE_SYNTAX_TEXT: return std::make_unique<TLETextDlg>();
    case TLE_SYNTAX_TEXT_CHOICE: return std::make_unique<TLETextChoiceDlg>();
    case TLE_SYNTAX_NUMBER: return std::make_unique<TLENumberDlg>();
    case TLE_SYNTAX_NUMBER_CHOICE: return std::make_unique<TLENumberChoiceDlg>();
    case TLE_SYNTAX_PASSWORD: return std::make_unique<TLEPasswordDlg>();
    case TLE_SYNTAX_DESTINATION: return std::make_unique<TLEDestinationDlg>();
    case TLE_SYNTAX_BOOLEAN_CHOICE: return std::make_unique<TLEBooleanChoiceDlg>();
    default: return nullptr;
  }
}

TLESyntaxBaseDlg::TLESyntaxBaseDlg(QWidget* parent) : QDialog(parent) {
  TLESetControlId(this, 4027);
}

// pages_ owns the pages through unique_ptr while Qt also deletes the children of a window.
// Clearing the parent leaves pages_ as the one owner.
TLESyntaxBaseDlg::~TLESyntaxBaseDlg() {
  // The pages are children of this window: take them back before it goes.
  for (auto& page : pages_) page->setParent(nullptr);
}

void TLESyntaxBaseDlg::Initialize() {
  if (initialized_) return;
  initialized_ = true;
  setWindowTitle(TLEText(200));
  combo_ = new QComboBox(this);
  TLESetControlId(combo_, kSyntaxCombo);
  label_ = new QLineEdit(this);
  TLESetControlId(label_, kLabelEdit);
  placeholder_ = new QWidget(this);
  TLESetControlId(placeholder_, kPlaceholder);
  placeholder_->setMinimumSize(380, 260);
  auto* form = new QFormLayout;
  form->addRow(TLEText(2613), combo_);
  form->addRow(TLEText(2614), label_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  QPushButton* ok = TLEMakeButton(this, 1, TLEText(32829));
  QPushButton* cancel = TLEMakeButton(this, 2, TLEText(32830));
  QPushButton* help = TLEMakeButton(this, kHelp, TLEText(32831));
  ok->setDefault(true);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  buttons->addWidget(help);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(placeholder_, 1);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(help, &QPushButton::clicked, this, [this] {
    if (current_ && combo_->currentIndex() >= 0)
      TLEHelp().SetContext(current_->GetHelpContext()).Show(this);
  });
  // Without an item there is no editor_ and no page, so accept() just checks the label and closes.
  if (!item_) return;

  editor_ = std::make_unique<TLESyntaxEditor>(item_, attribute_);
  label_->setText(TLEQ(editor_->InitialLabel()));
  if (!editor_->HasRow()) return;
  layout->activate();  // the placeholder gets its place before pages are put on it
  for (TLE_syntax_t kind : TLESyntaxEditor::OfferedKinds(editor_->Row(), attribute_)) {
    std::unique_ptr<TLEDialog> page = TLEMakeSettingPage(kind);
    if (!page) continue;
    page->SetServiceType(editor_->ServiceType());
    page->SetAttributeId(attribute_);
    page->SetDisplayName(editor_->DisplayName());
    page->SetSyntaxInfo(editor_->RecordFor(kind));
    if (!page->CreatePage(this)) continue;
    // The entry stores the slot the page is about to get in pages_, read before push_back. Skipped
    // kinds leave no gap: if the second of three kinds fails in CreatePage, the third gets slot 1.
    combo_->addItem(TLEText(ComboText(kind)), static_cast<int>(pages_.size()));
    current_ = page.get();
    pages_.push_back(std::move(page));
  }
  // The placeholder takes the size of the largest page.
  QSize largest = placeholder_->minimumSize();
  for (const auto& page : pages_) largest = largest.expandedTo(page->sizeHint());
  placeholder_->setMinimumSize(largest);
  // The minimum size has just changed, so the layout runs again before a page copies the
  // placeholder's geometry.
  layout->activate();
  // Qt selects the first entry added to an empty combo. Clearing that means a selection comes only
  // from a page matching the current kind; if none matches, the last page built stays in current_
  // and the combo is blank.
  combo_->setCurrentIndex(-1);
  for (int i = 0; i < combo_->count(); ++i) {
    TLEDialog* page = pages_[static_cast<std::size_t>(combo_->itemData(i).toInt())].get();
    if (page->GetSyntaxKind() == editor_->CurrentKind()) {
      combo_->setCurrentIndex(i);
      current_ = page;
      break;
    }
  }
  if (current_) {
    current_->setGeometry(placeholder_->geometry());
    current_->show();
    current_->stackUnder(placeholder_);
    current_->raise();
  }
  // Connected last, so the index changes above do not run SelectSyntax() on half-built state.
  connect(combo_, &QComboBox::currentIndexChanged, this, [this](int index) { SelectSyntax(index); });
}

// Keeps the combo and the visible page in step. A direct call with a new index only moves the
// combo; the signal then calls again with the index already equal, and that second call swaps the
// pages.
void TLESyntaxBaseDlg::SelectSyntax(int index) {
  if (index < 0 || index >= combo_->count()) return;
  if (combo_->currentIndex() != index) {
    combo_->setCurrentIndex(index);  // comes back here through the signal
    return;
  }
  if (current_) current_->hide();
  current_ = pages_[static_cast<std::size_t>(combo_->itemData(index).toInt())].get();
  current_->setGeometry(placeholder_->geometry());
  current_->show();
  current_->raise();
}

int TLESyntaxBaseDlg::exec() {
  Initialize();
  return QDialog::exec();
}

// Each failed check returns before QDialog::accept(), which keeps the dialog open with the user's
// entries.
void TLESyntaxBaseDlg::accept() {
  if (current_ && !current_->Validate()) return;
  std::string label = TLEStd(label_->text());
  if (unsigned message = TLESyntaxEditor::CheckLabel(label)) {
    if (message == 1002)
      TLEWarnRange(1, 32, message, this);
    else
      TLEWarn(message, this);
    FocusInvalidControl(label_);
    return;
  }
  if (editor_ && current_) {
    if (unsigned message = TLESyntaxEditor::CheckInputLimit(editor_->ServiceType(), attribute_,
                                                            current_->GetSyntaxKind())) {
      TLEWarn(message, this);
      return;
    }
    TLESyntaxInfo record;
    current_->GetSyntaxInfo(record);
    // Set after GetSyntaxInfo(), so the record carries the page's kind whatever the page left in
    // that field.
    record.kind = current_->GetSyntaxKind();
    editor_->Apply(current_->GetSyntaxKind(), record, label);
  }
  QDialog::accept();
}

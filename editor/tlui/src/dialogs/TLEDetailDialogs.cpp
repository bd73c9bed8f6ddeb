/*
 * Implements the small dialogs that each edit one group of settings: error notification, document
 * header, scan size and device models, plus a notice with a single choice. For the first three, a
 * check function returns a TLEPageVerdict naming a message and the control at fault; accept shows
 * it through Report, stays open, and writes data only once the check passes. Control ids tie the
 * two together, since Report finds the control by the id in the verdict. The model list works
 * through TLEModelListLogic instead, which changes the device adapter's selection and puts the old
 * status back on failure.
 */
#include "TLEDetailDialogs.h"

#include "TLEFrameIf.h"
#include "TLEInputChecks.h"
#include "TLEModelInfo.h"
#include "TLESession.h"
#include "dialogs/TLEDialogSupport.h"

#include <TLCore/TLHeaderInfo.h>
#include <tldevadapter.h>
#include <tldevbase.h>

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>

#include <ctime>

namespace {

// FIRST and SECOND are the limits shown with a range message, INSERT is the text placed into any
// other message; a refusal uses one or the other.
TLEPageVerdict Refuse(unsigned message, int control, long first = 0, long second = 0,
                      std::string insert = {}) {
  TLEPageVerdict verdict;
  verdict.message = message;
  verdict.control = control;
  verdict.first = first;
  verdict.second = second;
  verdict.insert = std::move(insert);
  return verdict;
}

// Characters of a UTF-8 text.
long Characters(const std::string& text) {
  // Bytes of the form 10xxxxxx continue a character and are skipped: the two bytes C3 A9 count as
  // 1.
  long count = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++count;
  return count;
}

// Shows VERDICT's message over OWNER and focuses its control.
void Report(QWidget* owner, const TLEPageVerdict& verdict) {
  if (verdict.ok()) return;
  // Only these two messages are shown with their limits, so a new range message has to be added
  // here.
  if (verdict.message == 1002 || verdict.message == 1005)
    TLEWarnRange(verdict.first, verdict.second, verdict.message, owner);
  else if (!verdict.insert.empty())
    TLEWarnText(TLEInsertTexts(TLELoadString(verdict.message), {verdict.insert}), owner);
  else
    TLEWarn(verdict.message, owner);
  if (QWidget* control = TLEControl<QWidget>(owner, verdict.control)) FocusInvalidControl(control);
}

QLineEdit* Edit(QWidget* parent, int id) {
  auto* edit = new QLineEdit(parent);
  TLESetControlId(edit, id);
  return edit;
}

QLabel* Label(QWidget* parent, int id, unsigned text) {
  auto* label = new QLabel(TLEText(text), parent);
  TLESetControlId(label, id);
  return label;
}

std::string TimeText(std::time_t when) {
  // A time of zero or less counts as not set. strftime answers 0 when the result does not fit the
  // buffer, which gives empty text as well.
  if (when <= 0) return {};
  std::string format = TLELoadString(2300);
  std::tm local{};
  localtime_r(&when, &local);
  char buffer[128];
  std::size_t n = std::strftime(buffer, sizeof buffer, format.c_str(), &local);
  return std::string(buffer, n);
}

}  // namespace

// ---- 4129

TLEPageVerdict TLECheckErrorNotification(const TLEErrorNotification& values) {
  // A switched-off notification is accepted unchecked, whatever its texts hold.
  if (!values.enabled) return {};
  const struct {
    const std::string& text;
    int edit;
    unsigned label;
    int attribute;
    int min, max;
  } kFields[] = {{values.address, 4125, 2437, 70150, 1, 128},
                 {values.subject, 4127, 2438, 70050, 0, 128},
                 {values.comment, 4128, 2439, 70051, 0, 512}};
  // Filled fields are checked before a missing address is reported, so an overlong subject is
  // named first even when the address is empty. IsValidAttributeValue has no case for 70050 and
  // 70051 and passes them, which leaves only the length limit for subject and comment.
  for (const auto& f : kFields) {
    if (f.text.empty()) continue;
    if (!IsValidAttributeValue(f.text.c_str(), f.attribute))
      return Refuse(1021, f.edit, 0, 0, TLELoadString(f.label));
    if (TLEIsLengthOutside(f.text.c_str(), f.min, f.max)) return Refuse(1002, f.edit, f.min, f.max);
  }
  if (values.address.empty()) return Refuse(57347, 4125);
  return {};
}

TLEErrorNotificationDlg::TLEErrorNotificationDlg() : TLEDetailDialog(4129, 0x0102000D) {
  enabled_ = new QCheckBox(TLEText(2636), this);
  TLESetControlId(enabled_, 4124);
  address_ = Edit(this, 4125);
  subject_ = Edit(this, 4127);
  comment_ = Edit(this, 4128);
  auto* form = new QFormLayout;
  form->addRow(enabled_);
  form->addRow(Label(this, 4131, 2437), address_);
  form->addRow(Label(this, 4132, 2438), subject_);
  form->addRow(Label(this, 4133, 2439), comment_);
  Body()->addLayout(form);
  connect(enabled_, &QCheckBox::toggled, this, [this](bool on) { Enable(on); });
}

void TLEErrorNotificationDlg::showEvent(QShowEvent* event) {
  address_->setText(TLEQ(values.address));
  subject_->setText(TLEQ(values.subject));
  comment_->setText(TLEQ(values.comment));
  enabled_->setChecked(values.enabled);
  // setChecked emits toggled only on a change. The box starts unchecked, so with enabled false no
  // signal would come and the fields would stay usable without this call.
  Enable(values.enabled);
  TLEDetailDialog::showEvent(event);
}

void TLEErrorNotificationDlg::Enable(bool on) {
  // Labels 4131 to 4133 are greyed together with their edits. The lookup result is used unchecked,
  // so these ids must match the ones set in the constructor.
  for (int id : {4125, 4127, 4128, 4131, 4132, 4133})
    TLEControl<QWidget>(this, id)->setEnabled(on);
}

TLEErrorNotification TLEErrorNotificationDlg::Collect() const {
  return {TLEStd(address_->text()), TLEStd(subject_->text()), TLEStd(comment_->text()),
          enabled_->isChecked()};
}

void TLEErrorNotificationDlg::accept() {
  TLEErrorNotification collected = Collect();
  TLEPageVerdict verdict = TLECheckErrorNotification(collected);
  if (!verdict.ok()) {
    Report(this, verdict);
    return;
  }
  // Assigned only after the check, so a refused or cancelled dialog leaves values as they were.
  values = collected;
  TLEDetailDialog::accept();
}

// ---- 4028

std::string TLEFirstLine(const std::string& text) {
  // Either line-end character stops the line: "ab\r\ncd" gives "ab", and text that begins with a
  // line break gives an empty line.
  std::size_t end = text.find_first_of("\r\n");
  return end == std::string::npos ? text : text.substr(0, end);
}

TLEPageVerdict TLECheckHeaderFields(const TLEHeaderFields& f) {
  if (f.name.empty()) return Refuse(1019, 4038);
  if (Characters(f.name) > 32) return Refuse(1002, 4038, 1, 32);
  const struct {
    const std::string& text;
    int edit;
    long max;
  } kLimits[] = {{f.description, 4034, 256}, {f.copyright, 4036, 128}, {f.author, 4035, 128}};
  for (const auto& l : kLimits)
    if (Characters(l.text) > l.max) return Refuse(1002, l.edit, 0, l.max);
  // A read-only keyword is not written back, so an overlong one already in the header must not
  // block OK. Only the first line counts because accept stores no more than that.
  if (f.keywordEditable && Characters(TLEFirstLine(f.keyword)) > 12)
    return Refuse(1002, 4040, 0, 12);
  return {};
}

// The header is kept by pointer and written in accept, so it has to stay alive as long as the
// dialog. With a null header the fields open empty.
TLEHeaderPropertyDlg::TLEHeaderPropertyDlg(TLCore::TLHeaderInfo* header, bool keyword_editable)
    : TLEDetailDialog(4028, 0x01020002), header_(header), keyword_editable_(keyword_editable) {
  auto text = [](const char* value) { return TLEQ(value ? value : ""); };
  name_ = Edit(this, 4038);
  description_ = new QPlainTextEdit(this);
  TLESetControlId(description_, 4034);
  description_->setMaximumHeight(70);
  // In a dialog Tab goes on to the next field, as in every edit of it.
  description_->setTabChangesFocus(true);
  copyright_ = Edit(this, 4036);
  author_ = Edit(this, 4035);
  keyword_ = new QPlainTextEdit(this);
  TLESetControlId(keyword_, 4040);
  keyword_->setMaximumHeight(40);
  keyword_->setTabChangesFocus(true);
  keyword_->setReadOnly(!keyword_editable_);
  auto* form = new QFormLayout;
  form->addRow(TLEText(2637), name_);
  form->addRow(TLEText(2638), description_);
  form->addRow(TLEText(2639), copyright_);
  form->addRow(TLEText(2640), author_);
  const std::pair<int, unsigned> kReadOnly[] = {{4041, 2641}, {4042, 2642}, {4043, 2643}, {4044, 2644}};
  std::vector<QString> read_only;
  if (header_) {
    name_->setText(text(header_->GetName()));
    description_->setPlainText(text(header_->GetDescription()));
    copyright_->setText(text(header_->GetCopyright()));
    author_->setText(text(header_->GetAuthor()));
    keyword_->setPlainText(text(header_->GetHumanKeyword()));
    read_only = {TLEQ(TimeText(header_->GetCreationDateTime())),
                 TLEQ(TimeText(header_->GetModificationDateTime())), text(header_->GetVersion()),
                 text(header_->GetCreatedBy())};
  }
  // These rows are built even without a header; read_only is then empty and the bound check leaves
  // them blank. Its entries must keep the order of kReadOnly.
  for (std::size_t i = 0; i < std::size(kReadOnly); ++i) {
    QLineEdit* field = Edit(this, kReadOnly[i].first);
    field->setReadOnly(true);
    if (i < read_only.size()) field->setText(read_only[i]);
    form->addRow(TLEText(kReadOnly[i].second), field);
  }
  form->addRow(TLEText(2645), keyword_);
  Body()->addLayout(form);
}

void TLEHeaderPropertyDlg::accept() {
  TLEHeaderFields f{TLEStd(name_->text()), TLEStd(description_->toPlainText()),
                    TLEStd(copyright_->text()), TLEStd(author_->text()),
                    TLEStd(keyword_->toPlainText()), keyword_editable_};
  TLEPageVerdict verdict = TLECheckHeaderFields(f);
  if (!verdict.ok()) {
    Report(this, verdict);
    return;
  }
  if (header_) {
    if (keyword_editable_) {
      std::string line = TLEFirstLine(f.keyword);
      // An empty first line is passed on as null, not as empty text.
      header_->SetHumanKeyword(line.empty() ? nullptr : line.c_str());
    }
    header_->SetName(f.name.c_str());
    header_->SetDescription(f.description.c_str());
    header_->SetCopyright(f.copyright.c_str());
    header_->SetAuthor(f.author.c_str());
  }
  TLEDetailDialog::accept();
}

// ---- 4018

TLEPageVerdict TLECheckScanSize(int height, int width) {
  // Height comes first, so it is the one reported when both are out of range. The limits repeat
  // those given to the spin boxes in the constructor; change them together.
  if (TLEIsValueOutside(height, 15, 432)) return Refuse(1005, 4013, 15, 432);
  if (TLEIsValueOutside(width, 15, 297)) return Refuse(1005, 4014, 15, 297);
  return {};
}

TLEScanSizeDlg::TLEScanSizeDlg() : TLEDetailDialog(4018, 0x0102000C) {
  height_ = new QSpinBox(this);
  TLESetControlId(height_, 4017);
  width_ = new QSpinBox(this);
  TLESetControlId(width_, 4018);
  // The ids go to the line edits inside the spin boxes, because TLECheckScanSize names 4013 and
  // 4014 and Report focuses the control with that id.
  if (auto* edit = height_->findChild<QLineEdit*>()) TLESetControlId(edit, 4013);
  if (auto* edit = width_->findChild<QLineEdit*>()) TLESetControlId(edit, 4014);
  height_->setRange(15, 432);
  width_->setRange(15, 297);
  auto* form = new QFormLayout;
  form->addRow(TLEText(2646), height_);
  form->addRow(TLEText(2647), width_);
  Body()->addLayout(form);
}

void TLEScanSizeDlg::showEvent(QShowEvent* event) {
  // The spin boxes clamp what they are given: a height of 0 is shown as 15.
  height_->setValue(height);
  width_->setValue(width);
  TLEDetailDialog::showEvent(event);
}

void TLEScanSizeDlg::accept() {
  // Text that is not a whole number ends up as 0, which lies below 15, so TLECheckScanSize refuses
  // it with the range message.
  int h = 0, w = 0;
  // The edits' texts as typed: a spin would clamp them.
  if (!TLEReadWholeNumber(TLEStd(height_->findChild<QLineEdit*>()->text()), h)) h = 0;
  if (!TLEReadWholeNumber(TLEStd(width_->findChild<QLineEdit*>()->text()), w)) w = 0;
  TLEPageVerdict verdict = TLECheckScanSize(h, w);
  if (!verdict.ok()) {
    Report(this, verdict);
    return;
  }
  height = h;
  width = w;
  TLEDetailDialog::accept();
}

// ---- 103

TLEModelListLogic::TLEModelListLogic(TLEModelChoiceList choices) : choices_(std::move(choices)) {
  // rows_ maps a list row to its index in choices_, leaving out first-generation models. With
  // three choices of which the second is first generation it holds 0 and 2, so row 1 means
  // choices_[2].
  for (std::size_t i = 0; i < choices_.size(); ++i)
    if (!choices_[i].firstGeneration) rows_.push_back(static_cast<int>(i));
}

bool TLEModelListLogic::CanConfirm(const std::vector<bool>& checked) const {
  for (bool on : checked)
    if (on) return true;
  return false;
}

// The yardstick is the lowest version among the models selected so far, including those without a
// row; removing a tick does not raise it until Apply succeeds. With 2.0 and 3.0 selected, newly
// ticking 1.5 gives 1046 while another 2.0 passes. With nothing selected there is no limit and the
// answer is 0.
unsigned TLEModelListLogic::CheckVersionRule(const std::vector<bool>& checked) const {
  const std::string* lowest = nullptr;
  for (const TLEModelChoice& choice : choices_)
    if (choice.selected && (!lowest || TLDevUtil::CompVersion(choice.version.c_str(),
                                                              lowest->c_str()) < 0))
      lowest = &choice.version;
  if (!lowest) return 0;
  for (std::size_t r = 0; r < rows_.size() && r < checked.size(); ++r) {
    const TLEModelChoice& choice = choices_[rows_[r]];
    if (checked[r] && !choice.selected &&
        TLDevUtil::CompVersion(choice.version.c_str(), lowest->c_str()) < 0)
      return 1046;
  }
  return 0;
}

// Takes effect as a whole or not at all: the adapter's status is saved first, and the failure
// paths below set it back before answering false.
bool TLEModelListLogic::Apply(const std::vector<bool>& checked, TLEFrameIf* frame) {
  TLAStatus saved{};
  TLA_GetStatus(&saved);
  // Also frees the saved status, so it may run only once; the success path frees it without
  // setting it.
  auto restore = [&] {
    TLA_SetStatus(&saved);
    TLA_FreeStatus(&saved);
  };
  bool selected = TLA_SelectDevice(-1, 0) == 0;
  for (std::size_t r = 0; selected && r < rows_.size() && r < checked.size(); ++r) {
    // A model the adapter refuses makes the whole selection fail.
    if (TLA_SelectDevice(choices_[rows_[r]].modelIndex, checked[r] ? 1 : 0) != 0) selected = false;
  }
  if (!selected || !TLEUpdateCapabilities()) {
    restore();
    return false;
  }
  // The new selection can change the supported services, so the frame loads them before it checks
  // its flow. Without a frame this check is skipped.
  if (frame) {
    frame->LoadSupportedServices(nullptr);
    if (!frame->CheckFlow()) {
      restore();
      // The frame still holds the services of the refused selection, so they are loaded again
      // after the status is back.
      frame->LoadSupportedServices(nullptr);
      return false;
    }
  }
  TLA_FreeStatus(&saved);
  // The flags change only after success, so CheckVersionRule keeps comparing with the last
  // selection that was applied.
  for (std::size_t r = 0; r < rows_.size() && r < checked.size(); ++r)
    choices_[rows_[r]].selected = checked[r];
  return true;
}

TLEModelListDlg::TLEModelListDlg(TLEModelChoiceList choices, TLEFrameIf* frame)
    : TLEDetailDialog(103, 0x0102000E), logic_(std::move(choices)), frame_(frame) {
  Body()->addWidget(new QLabel(TLEText(2158), this));
  list_ = new QListWidget(this);
  TLESetControlId(list_, 1132);
  // List rows are added in the order of Rows() and Checked() reads them back in that order, so one
  // row number serves both. Sorting the list would break this.
  for (std::size_t r = 0; r < logic_.Rows().size(); ++r) {
    const TLEModelChoice& entry = logic_.Entry(static_cast<int>(r));
    auto* item = new QListWidgetItem(TLEQ(entry.seriesName), list_);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(entry.selected ? Qt::Checked : Qt::Unchecked);
  }
  Body()->addWidget(list_);
  // Set once by hand, because the signal is connected only after the items are filled.
  OkButton()->setEnabled(logic_.CanConfirm(Checked()));
  connect(list_, &QListWidget::itemChanged, this,
          [this] { OkButton()->setEnabled(logic_.CanConfirm(Checked())); });
}

std::vector<bool> TLEModelListDlg::Checked() const {
  std::vector<bool> checked;
  for (int i = 0; i < list_->count(); ++i) checked.push_back(list_->item(i)->checkState() == Qt::Checked);
  return checked;
}

void TLEModelListDlg::accept() {
  std::vector<bool> checked = Checked();
  if (unsigned message = logic_.CheckVersionRule(checked)) {
    TLEWarn(message, this);
    return;
  }
  // On failure the dialog stays open with its ticks, so the user can choose differently or cancel.
  if (!logic_.Apply(checked, frame_)) return;
  TLEDetailDialog::accept();
}

// ---- 4206

TLEModelNoticeDlg::TLEModelNoticeDlg() : TLEDetailDialog(4206, 0x01020000) {
  // Offers a single entry, already chosen when the dialog opens.
  auto* choice = new TLEChoiceBox(this);
  TLESetControlId(choice, 4207);
  choice->Fill({{0, 2436}}, 0);
  choice->setCurrentIndex(0);
  Body()->addWidget(choice);
}

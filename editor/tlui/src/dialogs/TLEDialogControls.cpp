/*
 * Widgets the editor's dialogs share: a dialog frame with its button row, a combo box that maps
 * rows to numbers, a button that takes no input, and a password edit that shows a mask in place of
 * the text. They work independently of each other.
 */
#include "TLEDialogControls.h"

#include "TLEHelp.h"
#include "dialogs/TLEDialogSupport.h"

#include <fd/ui.h>

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

TLEDetailDialog::TLEDetailDialog(int template_id, int help_topic, int help_button)
    : QDialog(nullptr), template_id_(template_id), help_topic_(help_topic) {
  TLESetControlId(this, template_id);
  setWindowTitle(TLEText(200));
  auto* layout = new QVBoxLayout(this);
  body_ = new QVBoxLayout;
  layout->addLayout(body_, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  ok_ = TLEMakeButton(this, 1, TLEText(32829));
  // TLEMakeButton turns autoDefault off, so the default does not move to Cancel or help when they
  // take focus.
  ok_->setDefault(true);
  QPushButton* cancel = TLEMakeButton(this, 2, TLEText(32830));
  QPushButton* help = TLEMakeButton(this, help_button, TLEText(32831));
  buttons->addWidget(ok_);
  buttons->addWidget(cancel);
  buttons->addWidget(help);
  layout->addLayout(buttons);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(help, &QPushButton::clicked, this,
          [this] { TLEHelp().SetContext(help_topic_).Show(this); });
}

void TLEDetailDialog::setVisible(bool visible) {
  if (visible) fd::ui::fit_caption(this);
  QDialog::setVisible(visible);
}

void TLEChoiceBox::Fill(const std::vector<std::pair<int, unsigned>>& rows, int default_value) {
  clear();
  for (const auto& [value, text] : rows) addItem(TLEText(text), value);
  default_ = default_value;
}

void TLEChoiceBox::Select(int value) { setCurrentIndex(findData(value)); }

// Select with a value that no row holds sets index -1, and the default given to Fill is then
// returned.
int TLEChoiceBox::GetValue() const {
  return currentIndex() < 0 ? default_ : currentData().toInt();
}

TLEInertButton::TLEInertButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
  setFocusPolicy(Qt::NoFocus);
}

bool TLEInertButton::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Shortcut:
      return true;  // swallowed: the button only shows a state
    default:
      return QPushButton::event(event);
  }
}

TLEPasswordEdit::TLEPasswordEdit(QWidget* parent) : QLineEdit(parent) {}

// A focused edit keeps what is on screen, so typing is not overwritten.
void TLEPasswordEdit::SetPassword(const std::string& text) {
  kept_ = text;
  if (!hasFocus()) setText(text.empty() ? QString() : QString(kMask));
}

std::string TLEPasswordEdit::Password() {
  std::string shown = TLEStd(text());
  // Text other than the mask was typed and replaces the kept password; the mask itself means it
  // was not touched.
  if (shown != kMask) kept_ = shown;
  return kept_;
}

void TLEPasswordEdit::focusOutEvent(QFocusEvent* event) {
  // Password must read the typed text before SetPassword covers it. Qt has already moved the focus
  // here, so hasFocus is false and the mask is set.
  SetPassword(Password());
  QLineEdit::focusOutEvent(event);
}

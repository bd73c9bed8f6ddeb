/*
 * Shows a modal message listing devices that could not be added, with wording that depends on the
 * mode. The caller sets mode and lines first, then calls DoModal(), which copies them into the
 * controls and runs the dialog. The list is read-only, and an event filter lets the keyboard
 * select all of it for copying.
 */
#include "deviceops/CRVDuplicatedMsgDlg.h"

#include "DeviceSettingsUi.h"

#include <fd/ui.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

using namespace tleframe::deviceops;

namespace {
constexpr unsigned kCannotAdd = 62007;
constexpr unsigned kNoFax = 62002;
}  // namespace

CRVDuplicatedMsgDlg::CRVDuplicatedMsgDlg(QWidget* parent) : QDialog(parent) {
  SetId(this, kTemplate);
  setWindowTitle("Add Device");
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  auto* layout = new QVBoxLayout(this);
  m_first = new QLabel("The following device cannot be added to the service.  ", this);
  SetId(m_first, 1151);
  m_list = new QTextEdit(this);
  SetId(m_list, 1153);
  m_list->setReadOnly(true);
  m_list->setMinimumSize(380, 140);
  m_second = new QLabel("There is already a device with the same IP address/hostname.  ", this);
  SetId(m_second, 1152);
  m_second->setWordWrap(true);
  layout->addWidget(m_first);
  layout->addWidget(m_list);
  layout->addWidget(m_second);
  auto* buttons = new QHBoxLayout();
  QPushButton* ok = MakeButton(this, "OK", fd::ui::IDOK);
  ok->setDefault(true);
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addStretch();
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, [this] { done(fd::ui::IDOK); });
  // Ctrl+A reaches the dialog from any of its controls.
  m_list->installEventFilter(this);
  ok->installEventFilter(this);
}

void CRVDuplicatedMsgDlg::OnInitDialog() {
  // The labels built in the constructor serve for other modes; mode 1 replaces both texts.
  if (mode == 1) {
    m_first->setText(QString::fromUtf8(Text(kCannotAdd).c_str()));
    m_second->setText(QString::fromUtf8(Text(kNoFax).c_str()));
  }
  qvstd::CQVString text;
  // The lines are joined without a separator, so each must bring its own line break: "a\n" and
  // "b\n" show as two rows, "a" and "b" as "ab".
  for (const qvstd::CQVString& line : lines) text += line;
  m_list->setPlainText(Q(text));
  QPalette palette = m_list->palette();
  // Gives the text area the button colour in place of the usual edit background, so it does not
  // look editable.
  palette.setColor(QPalette::Base, this->palette().color(QPalette::Button));
  m_list->setPalette(palette);
}

int CRVDuplicatedMsgDlg::DoModal() {
  OnInitDialog();
  return exec();
}

// Installed on the list and the OK button, so the shortcut also works while OK has the focus.
// Ctrl+Shift+A does not match, because Shift remains after the keypad flag is masked out.
bool CRVDuplicatedMsgDlg::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(e);
    // Ctrl+A (and nothing else held) selects the whole list; the key then
    // goes on as usual.
    if (key->key() == Qt::Key_A && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier)
      m_list->selectAll();
  }
  return QDialog::eventFilter(watched, e);
}

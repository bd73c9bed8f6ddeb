/*
 * Runs the frame's modal dialogs: login, password change, the question on exit and the start-up
 * help offer. The password rules sit in CheckLoginEntry and CheckPasswordChange, which show
 * nothing themselves: they return a message id, 0 for success, and the dialog shows the message
 * and stays open. The passwords are held by CRVController, while the help choice is kept in the
 * user's registry key. Widgets carry their numeric control ids as object names, and the exit
 * question answers with message box ids rather than Qt's own result codes.
 */
#include "shell/ShellDialogs.h"

#include "shell/CRVController.h"
#include "shell/FrameMessage.h"
#include "shell/LogSession.h"
#include "shell/LoginPassword.h"

#include <views/FrameStrings.h>

#include <BlLogging.h>
#include <OemKit.h>
#include <fd/help.h>
#include <fd/registry.h>
#include <fd/ui.h>

#include <functional>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tleframe {

namespace {

constexpr unsigned kLoginFails = 61500;
constexpr unsigned kLengthRule = 61586;
constexpr unsigned kWrongCurrent = 61587;
constexpr unsigned kConfirmDiffers = 61588;
constexpr unsigned kSingleByte = 61591;
constexpr unsigned kNotSaved = 61543;
constexpr unsigned kAskExit = 61492;
// Counts characters typed into the field, whereas the checks below count UTF-8 bytes.
constexpr int kMaxPassword = 16;

QPushButton* Button(QWidget* parent, const char* text, int id) {
  auto* button = new QPushButton(QString::fromUtf8(text), parent);
  button->setObjectName(QString::number(id));
  // Qt makes dialog buttons auto-default, so a focused Cancel or Help would take the Enter key;
  // switched off, Enter stays with the default button.
  button->setAutoDefault(false);
  return button;
}

QLineEdit* PasswordEdit(QWidget* parent, int id) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::number(id));
  edit->setEchoMode(QLineEdit::Password);
  edit->setMaxLength(kMaxPassword);
  return edit;
}

// Opens TOPIC of BOOK, else (no such topic) the book's contents; failures
// are logged.
void OpenHelp(const char* book, unsigned topic) {
  // Only kNoPage leads on to the book's contents; any other failure ends after the first log line.
  BlLogging* log = GetLogSession();
  const fd::help::Opened opened = fd::help::open_topic(book, topic);
  if (opened == fd::help::Opened::kYes) return;
  log->LogWrite(1, "Help: failed to open topic %u of %s", topic, book);
  // A page the system could not open was named to the user already.
  if (opened == fd::help::Opened::kNoPage && fd::help::open_contents(book) != fd::help::Opened::kYes)
    log->LogWrite(1, "Help: failed to open %s", book);
}

// Path of the product's key, used below HKEY_CURRENT_USER by the start-up help dialog.
std::string UserKey() { return NOemKit::GetOemInfoString("ProductRegKey"); }

// The OK / Cancel / Help row of the password dialogs: OK is the default
// button and runs ON_OK, Cancel rejects, Help opens TOPIC of the frame's book.
QHBoxLayout* OkCancelHelpRow(QDialog* dialog, int help_id, unsigned topic, const std::function<void()>& on_ok) {
  auto* buttons = new QHBoxLayout();
  QPushButton* ok = Button(dialog, "OK", 1);
  ok->setDefault(true);
  QPushButton* cancel = Button(dialog, "Cancel", 2);
  QPushButton* help = Button(dialog, "&Help", help_id);
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  buttons->addWidget(help);
  // The dialog is the context object of the connection, so the callback is dropped when the dialog
  // goes away.
  QObject::connect(ok, &QPushButton::clicked, dialog, on_ok);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  QObject::connect(help, &QPushButton::clicked, dialog, [topic] { OpenHelp("frame.chm", topic); });
  return buttons;
}

}  // namespace

// Returns 0 when the entry is right, else the id of the message to show. The controller is asked
// first, so the length and character tests only choose the message and cannot turn down a correct
// password. Failing to store the new form is logged but does not stop the login.
unsigned CheckLoginEntry(CRVController& controller, const std::string& entry) {
  if (controller.CheckUserPassword(entry.c_str())) {
    // A password still stored in the older, reversible form is replaced by
    // its hash now that it is known to be right.
    if (controller.IsOlderFormHeld() && !controller.SetUserPassword(entry.c_str()))
      GetLogSession()->LogWrite(1, "Login: the password could not be stored in its new form");
    return 0;
  }
  // The size is in UTF-8 bytes: nine two-byte letters count as 18 and end here, before the
  // character test.
  if (entry.size() < 4 || entry.size() > 16) return kLoginFails;
  if (password::HasNonPrintable(entry)) return kLengthRule;
  return kLoginFails;
}

// Stops at the first failure and names the field to return to by its control id; message 0 means
// the change may go ahead. With a correct current password and "abc" as the new one, the result is
// kLengthRule for field 1104, whatever the confirmation holds.
PasswordChangeVerdict CheckPasswordChange(CRVController& controller, const std::string& current,
                                          const std::string& next, const std::string& confirm) {
  auto rules = [](const std::string& text, int field) -> PasswordChangeVerdict {
    if (text.size() < 4 || text.size() > 16) return {kLengthRule, field};
    if (password::HasNonPrintable(text)) return {kSingleByte, field};
    return {};
  };
  // The form of the current password is tested before its value, so one that breaks the rules gets
  // the rule's message and not kWrongCurrent.
  if (auto verdict = rules(current, 1103); verdict.message) return verdict;
  if (!controller.CheckUserPassword(current.c_str())) return {kWrongCurrent, 1103};
  if (auto verdict = rules(next, 1104); verdict.message) return verdict;
  // The confirmation needs no rule check of its own, since it has to equal a text that just
  // passed.
  if (next != confirm) return {kConfirmDiffers, 1105};
  return {};
}

}  // namespace tleframe

// ---- login -----------------------------------------------------------------

CRVLoginDlg::CRVLoginDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("231");
  setWindowTitle("Enter Password for Task Line Editor");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("Please enter the password. ", this));
  auto* row = new QHBoxLayout();
  m_entry = tleframe::PasswordEdit(this, 1103);
  auto* label = new QLabel("&Password:", this);
  label->setBuddy(m_entry);
  row->addWidget(label);
  row->addWidget(m_entry);
  layout->addLayout(row);
  layout->addLayout(tleframe::OkCancelHelpRow(this, 1126, 11, [this] { OnOK(); }));
  fd::ui::fit_caption(this);
}

// The dialog ends only with a correct password or by being rejected; a wrong entry brings a
// message and another try.
void CRVLoginDlg::OnOK() {
  const std::string entry = m_entry->text().toStdString();
  const unsigned message = tleframe::CheckLoginEntry(*CRVController::GetInstance(), entry);
  if (message == 0) {
    accept();
    return;
  }
  tleframe::FrameMessage(message, fd::ui::MB_OK | fd::ui::MB_ICONERROR, this);
  // The refused entry stays in the field so that it can be corrected.
  m_entry->setText(QString::fromStdString(entry));
  m_entry->setFocus();
}

// ---- password change ---------------------------------------------------------

CRVPasswordChangeDlg::CRVPasswordChangeDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("276");
  setWindowTitle("Change Password for Task Line Editor");
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout();
  m_current = tleframe::PasswordEdit(this, 1103);
  m_new = tleframe::PasswordEdit(this, 1104);
  m_confirm = tleframe::PasswordEdit(this, 1105);
  const std::pair<const char*, QLineEdit*> rows[] = {
      {"Current &Password:", m_current}, {"&New Password:", m_new}, {"&Confirm New Password:", m_confirm}};
  int r = 0;
  for (const auto& [text, edit] : rows) {
    auto* label = new QLabel(text, this);
    // The buddy lets the label's access key move the focus to its field.
    label->setBuddy(edit);
    grid->addWidget(label, r, 0);
    grid->addWidget(edit, r, 1);
    ++r;
  }
  // r is 3 after the loop, so the hint goes below the last field, in the column of the edits.
  grid->addWidget(new QLabel("(4 to 16 characters)", this), r, 1);
  layout->addLayout(grid);
  layout->addLayout(tleframe::OkCancelHelpRow(this, 3, 12, [this] { OnOK(); }));
  fd::ui::fit_caption(this);
}

// Maps the control id in a verdict to its edit; other ids give null and OnOK then leaves the focus
// alone.
QLineEdit* CRVPasswordChangeDlg::Field(int id) const {
  switch (id) {
    case 1103:
      return m_current;
    case 1104:
      return m_new;
    case 1105:
      return m_confirm;
    default:
      return nullptr;
  }
}

// Nothing is stored until CheckPasswordChange passes all three fields. On a refusal the dialog
// stays open with the offending field selected for retyping.
void CRVPasswordChangeDlg::OnOK() {
  CRVController* controller = CRVController::GetInstance();
  const tleframe::PasswordChangeVerdict verdict =
      tleframe::CheckPasswordChange(*controller, m_current->text().toStdString(), m_new->text().toStdString(),
                                    m_confirm->text().toStdString());
  if (verdict.message) {
    tleframe::FrameMessage(verdict.message, fd::ui::MB_OK | fd::ui::MB_ICONERROR);
    if (QLineEdit* field = Field(verdict.field)) {
      field->setFocus();
      field->selectAll();
    }
    return;
  }
  BlLogging* log = GetLogSession();
  // The temporary string lives until the call returns, so the pointer from c_str stays valid for
  // it.
  if (controller->SetUserPassword(m_new->text().toStdString().c_str())) {
    log->LogWrite(4, "PasswordChange:  Succeed to set new password");
  } else {
    log->LogWrite(1, "PasswordChange: Failed  to set new password");
    // The old password stays in effect; the user is told so.
    tleframe::FrameMessage(tleframe::kNotSaved, fd::ui::MB_OK | fd::ui::MB_ICONERROR, this);
  }
  // Closes after a failed store too, so an accepted result does not prove that the password
  // changed.
  accept();
}

// ---- exit question -------------------------------------------------------------

CRVExitMsgDlg::CRVExitMsgDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("229");
  auto* layout = new QVBoxLayout(this);
  auto* text = new QLabel("Do you want to save current job status?\n(The settings will not be saved to device.)", this);
  text->setObjectName("1106");
  layout->addWidget(text);
  auto* buttons = new QHBoxLayout();
  QPushButton* yes = tleframe::Button(this, "&Yes", 6);
  yes->setDefault(true);
  QPushButton* no = tleframe::Button(this, "&No", 7);
  QPushButton* cancel = tleframe::Button(this, "Cancel", 2);
  m_cancel = cancel;
  buttons->addStretch();
  buttons->addWidget(yes);
  buttons->addWidget(no);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(yes, &QPushButton::clicked, this, [this] { OnYes(); });
  connect(no, &QPushButton::clicked, this, [this] { OnNo(); });
  // Cancel and Escape both end it with 2.
  connect(cancel, &QPushButton::clicked, this, [this] { done(fd::ui::IDCANCEL); });
  // Rejecting leaves Qt's result 0; it is overwritten here, before exec returns, so that Escape
  // gives the same answer as the Cancel button.
  connect(this, &QDialog::rejected, this, [this] { setResult(fd::ui::IDCANCEL); });
}

// The caption is copied to the window only here, so m_strCaption has to be set before DoModal.
void CRVExitMsgDlg::Prepare() { setWindowTitle(QString::fromUtf8(m_strCaption.c_str())); }

int CRVExitMsgDlg::DoModal() {
  Prepare();
  const int answer = exec();
  // Qt's Rejected is turned into IDCANCEL, so callers need to compare with message box ids only.
  return answer == QDialog::Rejected ? fd::ui::IDCANCEL : answer;
}

void CRVExitMsgDlg::OnYes() { done(fd::ui::IDYES); }

// Can be called before or while the dialog is shown: a visible button is greyed, which keeps the
// layout still, and otherwise it is hidden. The flag is needed as well, because Escape and the
// window's close go through reject and not through the button.
void CRVExitMsgDlg::WithdrawCancel() {
  m_cancelWithdrawn = true;
  if (isVisible())
    m_cancel->setEnabled(false);
  else
    m_cancel->hide();
}

void CRVExitMsgDlg::reject() {
  // Escape and the window's close reject; without Cancel they do nothing.
  if (!m_cancelWithdrawn) QDialog::reject();
}

// Leaving without saving takes a second confirmation, with No as its default button. Unless that
// is answered with Yes, the dialog stays open and all choices remain.
void CRVExitMsgDlg::OnNo() {
  const int answer = tleframe::FrameMessage(tleframe::kAskExit,
                                            fd::ui::MB_YESNO | fd::ui::MB_ICONWARNING | fd::ui::MB_DEFBUTTON2, this);
  if (answer == fd::ui::IDYES) done(fd::ui::IDNO);
}

// ---- start-up help ---------------------------------------------------------------

CRVHelpDlg::CRVHelpDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("277");
  setWindowTitle("Show Help");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("Do you want to read Help now?", this));
  layout->addWidget(new QLabel("If you are using this program for the first time, please read it carefully.", this));
  layout->addWidget(new QLabel("The Help file contains basic information about using Task Line Editor.", this));
  m_dontShow = new QCheckBox("&Do not show this message again.", this);
  m_dontShow->setObjectName("1125");
  layout->addWidget(m_dontShow);
  auto* buttons = new QHBoxLayout();
  QPushButton* yes = tleframe::Button(this, "&Yes", 1);
  yes->setDefault(true);
  QPushButton* no = tleframe::Button(this, "&No", 1142);
  buttons->addStretch();
  buttons->addWidget(yes);
  buttons->addWidget(no);
  layout->addLayout(buttons);
  connect(yes, &QPushButton::clicked, this, [this] { OnYes(); });
  connect(no, &QPushButton::clicked, this, [this] { OnNo(); });
}

// Returns 1 to show the dialog, -1 when the user has turned it off and 0 when the registry key can
// be neither opened nor created.
int CRVHelpDlg::ShouldShow() {
  BlLogging* log = GetLogSession();
  fd::registry::Key key;
  if (!key.open(HKEY_CURRENT_USER, tleframe::UserKey()) && !key.create(HKEY_CURRENT_USER, tleframe::UserKey())) {
    log->LogWrite(1, "Navi: Failed to [create] Ravelin key in registry");
    return 0;
  }
  std::uint32_t value = 0;
  // On the first run the value does not exist yet; it is written as 0 and the dialog is shown.
  if (key.get_type("ShowHelpAtStartup") == fd::registry::Type::None) {
    key.set_dword("ShowHelpAtStartup", 0);
    return 1;
  }
  // Only a readable value of exactly 1 turns the dialog off; 0, another number or a failed read
  // still shows it.
  if (key.get_dword("ShowHelpAtStartup", value) && value == 1) return -1;
  return 1;
}

// Passes on -1 or 0 from ShouldShow without opening the dialog. Otherwise the result is 1 for Yes
// and 0 for No, so 0 alone does not tell whether the user was asked.
int CRVHelpDlg::DoModal() {
  const int show = ShouldShow();
  if (show != 1) return show;
  return exec();
}

void CRVHelpDlg::StoreChoice() {
  // 1 means do not show, the same value ShouldShow tests for.
  m_bDontShow = m_dontShow->isChecked() ? 1 : 0;
  fd::registry::Key key;
  // The value is written only if the key could be created; either failure leads to the same log
  // line and the dialog still closes.
  if (!key.create(HKEY_CURRENT_USER, tleframe::UserKey()) ||
      !key.set_dword("ShowHelpAtStartup", static_cast<std::uint32_t>(m_bDontShow)))
    GetLogSession()->LogWrite(1, "Navi: Failed to store ShowHelpAtStartup");
}

// Help that fails to open is logged and does not hold up the rest: the choice is stored and the
// dialog ends as accepted.
void CRVHelpDlg::OnYes() {
  BlLogging* log = GetLogSession();
  const fd::help::Opened opened = fd::help::open_topic("main.chm", 0x20001);
  if (opened != fd::help::Opened::kYes) {
    log->LogWrite(1, "Navi: failed to open the help topic 0x20001 of main.chm");
    // A page the system could not open was named to the user already.
    if (opened == fd::help::Opened::kNoPage && fd::help::open_contents("main.chm") != fd::help::Opened::kYes)
      log->LogWrite(1, "Navi: failed to open main.chm");
  }
  StoreChoice();
  done(QDialog::Accepted);
}

void CRVHelpDlg::OnNo() {
  // The check box counts with No as well, so the user can decline the help and turn the question
  // off in one step.
  StoreChoice();
  done(0);
}

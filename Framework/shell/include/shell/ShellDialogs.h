// The shell's own dialogs: the login, the password change, the question
// when the main window closes and the start-up help offer.  Each names its
// template by its object name and its controls by their numbers, so that
// tests find them; the rules live in small functions the tests drive
// without a window.
#pragma once

#include <qvstd/CQVString.h>

#include <QDialog>

#include <string>

class CRVController;
class QCheckBox;
class QLineEdit;
class QPushButton;

namespace tleframe {

// What the login makes of ENTRY: 0 when it is the held password (an
// older-form password is then stored as a hash), else the message to show
// (61500 or 61586).
unsigned CheckLoginEntry(CRVController& controller, const std::string& entry);

// The first failing check of a password change: the message and the field
// (1103 current, 1104 new, 1105 confirmation) to take the focus; message 0
// when every check passed.
struct PasswordChangeVerdict {
  unsigned message = 0;
  int field = 0;
};
PasswordChangeVerdict CheckPasswordChange(CRVController& controller, const std::string& current,
                                          const std::string& next, const std::string& confirm);

}  // namespace tleframe

// Dialog 231: asks for the application password; ends with OK only after a
// correct one, any number of attempts; Cancel ends the program.
class CRVLoginDlg : public QDialog {
 public:
  explicit CRVLoginDlg(QWidget* parent = nullptr);
  int DoModal() { return exec(); }
  // OK pressed: checks the entry (Accepted when correct).
  void OnOK();
  QLineEdit* Entry() const { return m_entry; }

 private:
  QLineEdit* m_entry;
};

// Dialog 276: current, new and confirmed password; ends with OK once the
// new password is set (a failed store is shown).
class CRVPasswordChangeDlg : public QDialog {
 public:
  explicit CRVPasswordChangeDlg(QWidget* parent = nullptr);
  int DoModal() { return exec(); }
  void OnOK();
  QLineEdit* Field(int id) const;

 private:
  QLineEdit* m_current;
  QLineEdit* m_new;
  QLineEdit* m_confirm;
};

// Dialog 229: save the job status (6), exit without saving (7, after a
// second question) or stay (2).
class CRVExitMsgDlg : public QDialog {
 public:
  explicit CRVExitMsgDlg(QWidget* parent = nullptr);
  // The window title and the text (the text is the fixed static's).
  qvstd::CQVString m_strCaption;
  qvstd::CQVString m_strText;
  int DoModal();
  void OnYes();
  // Asks 61492 (No the default); Yes ends with 7, No keeps the dialog open.
  void OnNo();
  void Prepare();
  // No answer can keep the program any more (the desktop session ends it):
  // from now on Cancel, Escape and the window's close do nothing.  A
  // question not shown yet shows no Cancel; a shown one keeps its Cancel in
  // place, disabled, so that no button moves under the user's pointer.
  void WithdrawCancel();
  bool CancelWithdrawn() const { return m_cancelWithdrawn; }

 protected:
  void reject() override;

 private:
  QPushButton* m_cancel = nullptr;
  bool m_cancelWithdrawn = false;
};

// Dialog 277: offers the main help at start-up unless switched off with
// the check box ("ShowHelpAtStartup" 1 in the user's product key).
class CRVHelpDlg : public QDialog {
 public:
  explicit CRVHelpDlg(QWidget* parent = nullptr);
  // The dialog's answer when shown; -1 when switched off; 0 when the user's
  // product key can be neither opened nor created.
  int DoModal();
  // Opens the main help, stores the check box and ends with OK.
  void OnYes();
  // Stores the check box and ends with 0.
  void OnNo();
  QCheckBox* DontShow() const { return m_dontShow; }
  int m_bDontShow = 0;

  // Whether the dialog is to be shown: 1 show, -1 switched off, 0 key
  // unusable (writes 0 when the value is missing).
  static int ShouldShow();

 private:
  void StoreChoice();
  QCheckBox* m_dontShow;
};

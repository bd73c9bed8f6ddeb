// The result and confirmation dialogs of CRVCommonDialog, by template
// number.  Each is filled by its constructor, makes its opening moves at
// once, and ends with the answer codes its buttons give.
#pragma once

#include <QDialog>

#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;

namespace rvcommonui::detail {

// Shows multi-line text (carriage returns dropped) in a text control.
QString DisplayText(const std::string& text);

// 101: header 1004, second text 1005 (hidden with its gap closed when
// empty), details 1000, OK.
class ResultReportDlg : public QDialog {
 public:
  ResultReportDlg(const std::string& title, const std::string& header, const std::string& second,
                  const std::string& details);
};

// 103: Yes 1, Yes to All 3, No 7, Abort 2; answers kBtnOK, kBtnYesToAll,
// kBtnNo, kBtnCancel (also Esc).
class MismatchDlg : public QDialog {
 public:
  MismatchDlg(const std::string& title, const std::string& kind, const std::string& target_line,
              const std::string& details);
 protected:
  void reject() override;
};

// 106: OK 1, Cancel 2, "Save to <kind>" 3, Help 9.
class DeleteConfirmDlg : public QDialog {
 public:
  DeleteConfirmDlg(const std::string& title, const std::string& kind, const std::string& target_line,
                   const std::string& message, const std::string& value_label, long lines);
 protected:
  void reject() override;
};

// 107: OK 1, check box 1013.
class ChangeConfirmDlg : public QDialog {
 public:
  ChangeConfirmDlg(const std::string& title, const std::string& subject);
  bool checked() const { return m_checked; }
 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
 private:
  QCheckBox* m_check;
  bool m_checked = false;
  bool m_escaped = false;
};

// 109: device list 1024 under a stop icon at static 1025.
class RestartResultDlg : public QDialog {
 public:
  RestartResultDlg(const std::string& title, const std::string& devices);
 protected:
  void paintEvent(QPaintEvent* e) override;
};

// 110: check box 1029, message 1006, OK 6, No 7.
class GetConfirmDlg : public QDialog {
 public:
  GetConfirmDlg(const std::string& caption, const std::string& x, bool show_option);
  bool checked() const;
 protected:
  void reject() override;
 private:
  QCheckBox* m_check;
};

// 116 and 119: five texts, OK 1, Cancel 2 (and Help 9 for 119).
class FiveTextDlg : public QDialog {
 public:
  FiveTextDlg(int template_id, const std::string& caption, const int (&ids)[5], const std::string (&texts)[5],
              bool help);
};

}  // namespace rvcommonui::detail

// The result reports of device operations.
//
// CRVReportResultDlg (window 308): a caption, up to two headings and a body
// text, with OK only; an empty second heading or body is left out and the
// window shrinks by its height.
// CRVAddTargetReportDlg (window 287, "Add Device"): the devices the search
// added, one line each, read-only.
#pragma once

#include <qvstd/CQVString.h>

#include <QDialog>

#include <vector>

class QLabel;
class QPushButton;
class QTextEdit;

class CRVReportResultDlg : public QDialog {
 public:
  static constexpr int kTemplate = 308;

  // Shows the report modally without a parent and returns when it is closed.
  static void ShowReport(const qvstd::CQVString& caption, const qvstd::CQVString& heading1,
                         const qvstd::CQVString& heading2, const qvstd::CQVString& body);

  explicit CRVReportResultDlg(QWidget* parent = nullptr);
  // Stores the four texts; the window takes them when it is laid out
  // (OnInitDialog, called by DoModal).
  void SetTexts(const qvstd::CQVString& caption, const qvstd::CQVString& heading1,
                const qvstd::CQVString& heading2, const qvstd::CQVString& body);
  // Lays the window out from the texts (idempotent).
  void OnInitDialog();
  int DoModal();

 private:
  qvstd::CQVString m_caption;
  qvstd::CQVString m_heading1;
  qvstd::CQVString m_heading2;
  qvstd::CQVString m_body;
  bool m_initialised = false;
  QLabel* m_first = nullptr;   // 1167
  QLabel* m_second = nullptr;  // 1005
  QTextEdit* m_bodyBox = nullptr;  // 1000
  QPushButton* m_ok = nullptr;
};

class CRVAddTargetReportDlg : public QDialog {
 public:
  static constexpr int kTemplate = 287;

  explicit CRVAddTargetReportDlg(QWidget* parent = nullptr);
  void SetLines(std::vector<qvstd::CQVString> lines);
  void OnInitDialog();
  int DoModal();

 private:
  std::vector<qvstd::CQVString> m_lines;
  QTextEdit* m_box = nullptr;  // 1154
};

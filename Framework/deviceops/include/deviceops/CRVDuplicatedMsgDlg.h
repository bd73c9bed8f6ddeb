// CRVDuplicatedMsgDlg (window 295, "Add Device"): the found devices the
// search cannot add to the service, because a device with the same address
// is there already (mode 0) or because they lack fax functions (mode 1).
// The caller sets `mode` and `lines` (each line carries its own line breaks)
// and runs DoModal.  The list is read-only; Ctrl+A selects all of it.
#pragma once

#include <qvstd/CQVString.h>

#include <QDialog>

#include <vector>

class QLabel;
class QTextEdit;

class CRVDuplicatedMsgDlg : public QDialog {
 public:
  static constexpr int kTemplate = 295;

  explicit CRVDuplicatedMsgDlg(QWidget* parent = nullptr);
  void OnInitDialog();
  int DoModal();

  int mode = 0;
  std::vector<qvstd::CQVString> lines;

  QTextEdit* GetList() const { return m_list; }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  QLabel* m_first = nullptr;   // 1151
  QLabel* m_second = nullptr;  // 1152
  QTextEdit* m_list = nullptr; // 1153
};

// CRVPropertyGetHintDlg: the question asked before devices are added with
// attribute reading (window 292): read the attributes (Yes, IDOK), add
// without reading (No, IDNO) or abandon (Cancel, IDCANCEL).  Help opens the
// program's help at its topic.
#pragma once

#include <QDialog>

class CRVPropertyGetHintDlg : public QDialog {
 public:
  static constexpr int kTemplate = 292;

  explicit CRVPropertyGetHintDlg(QWidget* parent = nullptr);
  // fd::ui::IDOK, IDNO or IDCANCEL.
  int DoModal();
};

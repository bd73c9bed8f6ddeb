// Dialog 181: before device settings are imported into a service that
// already holds devices, asks whether the file's settings are added to the
// existing devices (1061, the default) or overwrite their settings (1062).
// Also the string helper that cuts an attribute path at its first "/".
#pragma once

#include <QDialog>

#include <string>

class QRadioButton;

class CRVFileImportDlg : public QDialog {
 public:
  static constexpr int kTemplate = 181;

  explicit CRVFileImportDlg(QWidget* parent = nullptr);
  // The button that closed the dialog (IDOK 1 or IDCANCEL 2).
  int DoModal();
  // True when 1061 was checked when OK was pressed.
  bool GetOption() const { return m_bOption; }
  void OnOK();
  // Opens context 7 of "frame.chm"; failures are logged.
  void OnHelp();
  QRadioButton* AddButton() const { return m_add; }
  QRadioButton* OverwriteButton() const { return m_overwrite; }

 private:
  QRadioButton* m_add;
  QRadioButton* m_overwrite;
  bool m_bOption = false;
};

namespace tleframe {

// TEXT without "/": true, FIRST and REST untouched.  Otherwise FIRST is the
// text before the first "/", REST the text after it, and the answer false.
bool SplitAtFirstSlash(const std::string& text, std::string& first, std::string& rest);

}  // namespace tleframe

// The dialog of the log settings tool: the maximum size of a log file and
// the log level, read on opening and written by OK.
#pragma once

#include "log_setting_logic.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace fd::logtool {

class LogSettingDialog : public QDialog {
 public:
  explicit LogSettingDialog(LogSettingLogic& logic, QWidget* parent = nullptr);

  QLineEdit* size_edit() const { return size_edit_; }
  QComboBox* level_list() const { return level_list_; }
  QPushButton* ok_button() const { return ok_button_; }

  // OK: writes the settings and closes, or shows why not and stays open.
  void accept() override;

 protected:
  // A modal message box; a test replaces it to see the text.
  virtual void show_error(const QString& text, bool input_prompt);

 private:
  LogSettingLogic& logic_;
  QLineEdit* size_edit_;
  QComboBox* level_list_;
  QPushButton* ok_button_;
};

}  // namespace fd::logtool

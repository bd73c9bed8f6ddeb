// Controls the editor's detail dialogs share: the dialog base with its help
// button, a choice box of (value, string) rows with a default value, a button
// that only shows a state, and a password edit that shows a mask instead of
// the text it holds.
#pragma once

#include <tlui_export.h>

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include <string>
#include <utility>
#include <vector>

class QBoxLayout;

// A modal dialog numbered by its template, with OK (1), Cancel (2) and a
// Help button that opens the dialog's help topic.
class TLUI_EXPORT TLEDetailDialog : public QDialog {
 public:
  TLEDetailDialog(int template_id, int help_topic, int help_button = 4130);
  int TemplateId() const { return template_id_; }
  void SetHelpTopic(int topic) { help_topic_ = topic; }
  int HelpTopic() const { return help_topic_; }
  QPushButton* OkButton() const { return ok_; }
  // The box the dialog's own controls go into (above the buttons).
  QBoxLayout* Body() const { return body_; }
  // Made wide enough for its caption as it is shown: the dialogs set their
  // own caption, if any, after this base was made.
  void setVisible(bool visible) override;

 private:
  int template_id_;
  int help_topic_;
  QBoxLayout* body_;
  QPushButton* ok_;
};

// A combo box of rows {value, string id}; GetValue answers the default when
// nothing is selected.
class TLUI_EXPORT TLEChoiceBox : public QComboBox {
 public:
  explicit TLEChoiceBox(QWidget* parent = nullptr) : QComboBox(parent) {}
  void Fill(const std::vector<std::pair<int, unsigned>>& rows, int default_value);
  // Selects the first entry carrying VALUE; none when there is none.
  void Select(int value);
  int GetValue() const;

 private:
  int default_ = 0;
};

// A button that takes no focus, keys or clicks: it only shows a state.
class TLUI_EXPORT TLEInertButton : public QPushButton {
 public:
  explicit TLEInertButton(const QString& text, QWidget* parent = nullptr);

 protected:
  bool event(QEvent* event) override;
};

// A password edit showing ten asterisks while it holds a text.  Setting a text
// keeps it and shows the mask unless the edit has the focus; reading answers
// what was typed, or the kept text while the mask still shows.
class TLUI_EXPORT TLEPasswordEdit : public QLineEdit {
 public:
  static constexpr const char* kMask = "**********";
  explicit TLEPasswordEdit(QWidget* parent = nullptr);
  void SetPassword(const std::string& text);
  std::string Password();

 protected:
  void focusOutEvent(QFocusEvent* event) override;

 private:
  std::string kept_;
};

// The editor's small detail dialogs: the error notification, the job-template
// information, the custom scan size, the device models and the notice shown
// for a model selected by its device family.  Each check lives in a logic
// class the tests drive without the window.
#pragma once

#include <tlui_export.h>

#include "TLEDefs.h"
#include "TLEDialogControls.h"
#include "TLESettingPageLogic.h"

#include <string>
#include <vector>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QSpinBox;
class TLEFrameIf;
namespace TLCore {
class TLHeaderInfo;
}

// ---- error notification (4129)

struct TLEErrorNotification {
  std::string address, subject, comment;
  bool enabled = false;
  bool operator==(const TLEErrorNotification&) const = default;
};
// The check of OK: each non-empty edit's syntax (1021 with its label's text)
// and length (1002 with its limits), then an empty address (57347); nothing
// when the notification is disabled.
TLUI_EXPORT TLEPageVerdict TLECheckErrorNotification(const TLEErrorNotification& values);

class TLUI_EXPORT TLEErrorNotificationDlg : public TLEDetailDialog {
 public:
  TLEErrorNotificationDlg();
  TLEErrorNotification values;  // filled by the caller before exec, read after OK
  void showEvent(QShowEvent* event) override;
  void accept() override;

 private:
  TLEErrorNotification Collect() const;
  void Enable(bool on);
  QLineEdit *address_, *subject_, *comment_;
  QCheckBox* enabled_;
};

// ---- job-template information (4028)

struct TLEHeaderFields {
  std::string name, description, copyright, author, keyword;
  bool keywordEditable = false;
};
// Name required and 1..32 characters (1019, 1002), description, copyright
// and author within 256/128/128, the keyword's first line within 12.
TLUI_EXPORT TLEPageVerdict TLECheckHeaderFields(const TLEHeaderFields& fields);
// The first line of a text.
TLUI_EXPORT std::string TLEFirstLine(const std::string& text);

class TLUI_EXPORT TLEHeaderPropertyDlg : public TLEDetailDialog {
 public:
  explicit TLEHeaderPropertyDlg(TLCore::TLHeaderInfo* header, bool keyword_editable);
  void accept() override;

 private:
  TLCore::TLHeaderInfo* header_;
  bool keyword_editable_;
  QLineEdit *name_, *copyright_, *author_;
  QPlainTextEdit *description_, *keyword_;
};

// ---- custom scan size (4018)

// 1005 with 15 and the limit when the height is outside 15..432 or (then)
// the width outside 15..297.
TLUI_EXPORT TLEPageVerdict TLECheckScanSize(int height, int width);

class TLUI_EXPORT TLEScanSizeDlg : public TLEDetailDialog {
 public:
  TLEScanSizeDlg();
  int height = 15, width = 15;  // set before exec, the result after OK
  void showEvent(QShowEvent* event) override;
  void accept() override;

 private:
  QSpinBox *height_, *width_;
};

// ---- device models (103)

class TLUI_EXPORT TLEModelListLogic {
 public:
  explicit TLEModelListLogic(TLEModelChoiceList choices);
  // Rows: the entries that are not selected by their device family.
  const std::vector<int>& Rows() const { return rows_; }
  const TLEModelChoice& Entry(int row) const { return choices_[rows_[row]]; }
  bool CanConfirm(const std::vector<bool>& checked) const;
  // 1046 when a newly checked model is older than every model selected before.
  unsigned CheckVersionRule(const std::vector<bool>& checked) const;
  // Selects the checked models in the adapter, lets the frame take them and
  // check the flow; the adapter's previous selection is restored when any
  // step fails (a model the adapter refuses included).
  bool Apply(const std::vector<bool>& checked, TLEFrameIf* frame);
  const TLEModelChoiceList& Choices() const { return choices_; }

 private:
  TLEModelChoiceList choices_;
  std::vector<int> rows_;
};

class TLUI_EXPORT TLEModelListDlg : public TLEDetailDialog {
 public:
  TLEModelListDlg(TLEModelChoiceList choices, TLEFrameIf* frame);
  void accept() override;
  QListWidget* List() const { return list_; }
  // The copy of the choices, with the selected flags after OK.
  const TLEModelChoiceList& Choices() const { return logic_.Choices(); }

 private:
  std::vector<bool> Checked() const;
  TLEModelListLogic logic_;
  TLEFrameIf* frame_;
  QListWidget* list_;
};

// ---- model notice (4206)

class TLUI_EXPORT TLEModelNoticeDlg : public TLEDetailDialog {
 public:
  TLEModelNoticeDlg();
};

// The setting pages of the syntax editor: one borderless child page per
// syntax, each editing its copy of a syntax record.  The rules live in the
// logic classes of TLESettingPageLogic.h; the pages bind them to widgets
// named by their control numbers.
#pragma once

#include <tlui_export.h>

#include "TLEDefs.h"
#include "TLESettingPageLogic.h"

#include <QWidget>

#include <memory>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

class TLUI_EXPORT TLEDialog : public QWidget {
 public:
  TLEDialog(int template_id, TLE_syntax_t kind, int help_context);
  ~TLEDialog() override;

  virtual void SetSyntaxInfo(const TLESyntaxInfo& info) { info_ = info; }
  virtual void SetServiceType(int type) { service_type_ = type; }
  virtual void SetAttributeId(int attribute) { attribute_ = attribute; }
  // Checks the controls; on failure shows the message and focuses the control.
  virtual bool Validate() = 0;
  virtual int GetHelpContext() const { return help_context_; }
  virtual TLE_syntax_t GetSyntaxKind() const { return kind_; }
  virtual void GetSyntaxInfo(TLESyntaxInfo& info) = 0;
  // Builds the page (hidden) as a child of HOST, at the top-left corner of
  // the host's placeholder 4112.
  virtual bool CreatePage(QWidget* host);

  int TemplateId() const { return template_id_; }
  // The display name of the page's attribute (for message 1021); set by the host.
  void SetDisplayName(std::string name) { display_name_ = std::move(name); }

 protected:
  virtual void Build() = 0;
  // Shows VERDICT's message and focuses its control; answers VERDICT.ok().
  bool Report(const TLEPageVerdict& verdict);

  TLESyntaxInfo info_;
  int service_type_ = 0;
  int attribute_ = 0;
  std::string display_name_;

 private:
  int template_id_;
  TLE_syntax_t kind_;
  int help_context_;
};

// Text (2), number (8) and password (32): min and max with spins, a default.
class TLUI_EXPORT TLERangeDlg : public TLEDialog {
 public:
  struct Ids {
    int minEdit, minSpin, maxEdit, maxSpin, defaultEdit, unitEdit;
  };
  TLERangeDlg(int template_id, TLE_syntax_t kind, int help_context, Ids ids);
  bool Validate() override;
  void GetSyntaxInfo(TLESyntaxInfo& info) override;

 protected:
  void Build() override;

 private:
  Ids ids_;
  QSpinBox* min_ = nullptr;
  QSpinBox* max_ = nullptr;
  QLineEdit* default_ = nullptr;
};

class TLUI_EXPORT TLETextDlg : public TLERangeDlg {
 public:
  TLETextDlg();
};
class TLUI_EXPORT TLENumberDlg : public TLERangeDlg {
 public:
  TLENumberDlg();
};
class TLUI_EXPORT TLEPasswordDlg : public TLERangeDlg {
 public:
  TLEPasswordDlg();
};

// Text choice (4) and number choice (16): a list with a new-entry edit.
class TLUI_EXPORT TLEChoiceDlg : public TLEDialog {
 public:
  struct Ids {
    int list, edit, add, remove, up, down, combo;
  };
  TLEChoiceDlg(int template_id, TLE_syntax_t kind, int help_context, Ids ids);
  bool Validate() override;
  void GetSyntaxInfo(TLESyntaxInfo& info) override;
  TLEChoiceEntries* Entries() const { return entries_.get(); }

 protected:
  void Build() override;

 private:
  void Show(int select_row);
  void UpdateButtons();
  Ids ids_;
  std::unique_ptr<TLEChoiceEntries> entries_;
  QListWidget* list_ = nullptr;
  QLineEdit* edit_ = nullptr;
  QComboBox* combo_ = nullptr;
};

class TLUI_EXPORT TLETextChoiceDlg : public TLEChoiceDlg {
 public:
  TLETextChoiceDlg();
};
class TLUI_EXPORT TLENumberChoiceDlg : public TLEChoiceDlg {
 public:
  TLENumberChoiceDlg();
};

// Keyword choice (1) and true/false choice (512): offered and chosen lists.
class TLUI_EXPORT TLETwoListDlg : public TLEDialog {
 public:
  TLETwoListDlg(TLE_syntax_t kind, int help_context);
  bool Validate() override;
  void GetSyntaxInfo(TLESyntaxInfo& info) override;
  TLETwoListEntries* Entries() const { return entries_.get(); }

 protected:
  void Build() override;

 private:
  void Show(int chosen_row);
  void UpdateButtons();
  std::unique_ptr<TLETwoListEntries> entries_;
  QListWidget* offered_ = nullptr;
  QListWidget* chosen_ = nullptr;
  QComboBox* combo_ = nullptr;
};

class TLUI_EXPORT TLEKeywordChoiceDlg : public TLETwoListDlg {
 public:
  TLEKeywordChoiceDlg();
};
class TLUI_EXPORT TLEBooleanChoiceDlg : public TLETwoListDlg {
 public:
  TLEBooleanChoiceDlg();
};

// Destination (64): no controls, always valid, writes nothing.
class TLUI_EXPORT TLEDestinationDlg : public TLEDialog {
 public:
  TLEDestinationDlg();
  bool Validate() override { return true; }
  void GetSyntaxInfo(TLESyntaxInfo&) override {}

 protected:
  void Build() override;
};

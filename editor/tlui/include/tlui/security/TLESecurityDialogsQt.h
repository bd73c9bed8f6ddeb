// The protection and signature dialogs as windows: each edits the record the
// settings logic hands it and reports the logic's verdict.  TLEQtSecurityDialogs
// is the implementation of TLESecurityDialogs that the editor installs.
#pragma once

#include <tlui_export.h>

#include "TLEDialogControls.h"

#include <tlui/security/TLESecurityDialogLogic.h>

#include <map>

class QCheckBox;
class QLabel;
class QRadioButton;
class QTreeWidget;

namespace TLUI::NLogic {

// Template 4175: PDF protection on/off with its summary.
class TLUI_EXPORT TLEPdfProtectionDlg : public TLEDetailDialog {
 public:
  explicit TLEPdfProtectionDlg(TLEPdfSecurityEditor& editor);
  void ShowSummary();

 private:
  void Switch(int method);
  TLEPdfSecurityEditor& editor_;
  TLEChoiceBox* method_;
  QPushButton* detail_;
  std::map<int, QLabel*> fields_;
};

// Template 4186: the PDF passwords and permissions.
class TLUI_EXPORT TLEPdfPasswordDlg : public TLEDetailDialog {
 public:
  TLEPdfPasswordDlg(TLEPdfPasswordDialogRunner& runner, TLEPdfPasswordDialogValues& values,
                    bool signature_requested);
  void accept() override;
  // The record as the controls hold it.
  TLEPdfPasswordDialogValues Collect();

 private:
  void ApplySwitches(bool permissions_changed);
  void UpdateOk();
  TLEPdfPasswordDialogRunner& runner_;
  TLEPdfPasswordDialogValues& values_;
  TLEChoiceBox* level_;
  QCheckBox* open_;
  QCheckBox* permissions_;
  TLEPasswordEdit* edits_[4];
  TLEChoiceBox* print_;
  TLEChoiceBox* changes_;
  QCheckBox* copy_;
  bool permissions_on_ = false;
};

// Template 4134: the Paperlyn protection method with its summary.
class TLUI_EXPORT TLEPaperlynProtectionDlg : public TLEDetailDialog {
 public:
  explicit TLEPaperlynProtectionDlg(TLEPaperlynSecurityEditor& editor);
  void ShowSummary();

 private:
  void Switch(int method);
  TLEPaperlynSecurityEditor& editor_;
  TLEChoiceBox* method_;
  QPushButton* detail_;
  std::map<int, QLabel*> fields_;
};

// Template 4150: the Paperlyn passwords and restrictions.
class TLUI_EXPORT TLEPaperlynPasswordDlg : public TLEDetailDialog {
 public:
  TLEPaperlynPasswordDlg(TLEPaperlynPasswordDialogRunner& runner,
                         TLEPaperlynPasswordDialogValues& values);
  void accept() override;
  TLEPaperlynPasswordDialogValues Collect();

 private:
  // OK is enabled while the collected settings restrict anything.
  void UpdateOk();

  TLEPaperlynPasswordDialogRunner& runner_;
  TLEPaperlynPasswordDialogValues& values_;
  QCheckBox* flags_[4];
  TLEPasswordEdit* edits_[4];
};

// Template 4163: the recipients of Paperlyn certificate protection.
class TLUI_EXPORT TLEPaperlynCertificateDlg : public TLEDetailDialog {
 public:
  TLEPaperlynCertificateDlg(TLEPaperlynCertificateDialogRunner& runner,
                            TLEPaperlynCertificateDialogValues& values);
  void accept() override;
  QTreeWidget* List(int list) const { return lists_[list]; }

 private:
  void Add(int list);
  void Refresh();
  TLEPaperlynCertificateDialogRunner& runner_;
  TLEPaperlynCertificateDialogValues& values_;
  TLECertificateLists lists_logic_;
  QCheckBox* flags_[4];
  QTreeWidget* lists_[2];
};

// Template 4173: picks certificates from the candidates.
class TLUI_EXPORT TLECertificateChooserDlg : public TLEDetailDialog {
 public:
  explicit TLECertificateChooserDlg(TLECertificateChooser& chooser);
  void accept() override;
  QTreeWidget* List() const { return list_; }

 private:
  TLECertificateChooser& chooser_;
  QTreeWidget* list_;
};

// Templates 4204 (PDF), 4200 (Paperlyn) and 4212 (XPS): the signature.
class TLUI_EXPORT TLESignatureDlg : public TLEDetailDialog {
 public:
  TLESignatureDlg(TLESignatureFormat format, TLESignatureValues& values);
  void accept() override;
  QRadioButton* Option(int option) const;

 private:
  void Evaluate();
  TLESignatureFormat format_;
  TLESignatureValues& values_;
  std::map<int, QRadioButton*> options_;
  TLEChoiceBox* detail_ = nullptr;
  bool detail_enabled_ = false;
};

class TLUI_EXPORT TLEQtSecurityDialogs : public TLESecurityDialogs {
 public:
  bool RunPdfProtection(TLEPdfSecurityEditor& editor) override;
  bool RunPaperlynProtection(TLEPaperlynSecurityEditor& editor) override;
  bool RunPdfPassword(TLEPdfPasswordDialogRunner& runner, TLEPdfPasswordDialogValues& values,
                      bool signatureRequested) override;
  bool RunPaperlynPassword(TLEPaperlynPasswordDialogRunner& runner,
                           TLEPaperlynPasswordDialogValues& values) override;
  bool RunPaperlynCertificate(TLEPaperlynCertificateDialogRunner& runner,
                              TLEPaperlynCertificateDialogValues& values) override;
  bool RunCertificateChooser(TLECertificateChooser& chooser) override;
  bool RunSignature(TLESignatureFormat format, TLESignatureValues& values) override;
};

// Installs the dialogs above as the settings logic's dialogs.
TLUI_EXPORT void TLEInstallSecurityDialogs();

}  // namespace TLUI::NLogic

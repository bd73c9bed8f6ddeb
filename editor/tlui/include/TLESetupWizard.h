// The wizard of a new job template: the device models it is meant for (only
// when the frame offers models to choose from), one of four starter
// templates (only the box template when the chosen models cannot scan), and
// the template's name and comment.  Leaving the model page applies the
// choice to the capability adapter at once.  After Finish the frame reads
// the chosen kind, the name and the comment.
#pragma once

#include <tlui_export.h>

#include "TLEDefs.h"

#include <QWizard>
#include <QWizardPage>

#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QRadioButton;
class TLEFrameIf;
class TLESetupWizard;

// One starter template: its kind, icon, description string and file.
struct TLEStarterTemplate {
  int kind;
  unsigned icon;
  unsigned description;
  const char* file;
};
// The four starter templates in their fixed order; *COUNT gets 4.
TLUI_EXPORT const TLEStarterTemplate* TLEStarterTemplates(int* count);
TLUI_EXPORT const TLEStarterTemplate* TLEFindStarterTemplate(int kind);

class TLUI_EXPORT TLEDeviceChoice : public QWizardPage {
 public:
  explicit TLEDeviceChoice(TLESetupWizard* sheet);
  void initializePage() override;
  bool isComplete() const override;
  bool validatePage() override;
  QListWidget* List() const { return list_; }
  QRadioButton* CommonRadio() const { return common_; }
  QRadioButton* ListRadio() const { return choose_; }
  QComboBox* CommonBox() const { return combo_; }
  bool IsCommonMode() const;

 private:
  void SetMode(bool common);
  TLESetupWizard* sheet_;
  QListWidget* list_;
  QLabel* companion_;
  QRadioButton* common_;
  QRadioButton* choose_;
  QComboBox* combo_;
  TLEModelChoice* common_entry_ = nullptr;
};

class TLUI_EXPORT TLETasklineChoice : public QWizardPage {
 public:
  explicit TLETasklineChoice(TLESetupWizard* sheet);
  void initializePage() override;
  void cleanupPage() override;
  bool isComplete() const override;
  bool validatePage() override;
  QListWidget* List() const { return list_; }
  QPlainTextEdit* Description() const { return description_; }
  int m_bFirstActivation = 1;

 private:
  void OnSelectionChanged();
  TLESetupWizard* sheet_;
  QListWidget* list_;
  QPlainTextEdit* description_;
};

class TLUI_EXPORT TLETasklineInfo : public QWizardPage {
 public:
  explicit TLETasklineInfo(TLESetupWizard* sheet);
  void initializePage() override;
  void cleanupPage() override;
  bool validatePage() override;
  QLineEdit* Name() const { return name_; }
  QLineEdit* Comment() const { return comment_; }

 private:
  TLESetupWizard* sheet_;
  QLineEdit* name_;
  QLineEdit* comment_;
};

class TLUI_EXPORT TLESetupWizard : public QWizard {
 public:
  // FLAGS are the frame's service flags (refreshed through FRAME); CHOICES
  // the models to choose from (null: no model page).
  TLESetupWizard(const QString& caption, QWidget* parent, TLEFrameIf* frame,
                 const TLEServiceFlags* flags, TLEModelChoiceList* choices);

  // Cancel asks first (string 1001); a failed model selection ends the
  // wizard as cancelled without asking.
  void reject() override;
  void Abandon();

  TLEDeviceChoice* DevicePage() const { return device_; }
  TLETasklineChoice* ChoicePage() const { return choice_; }
  TLETasklineInfo* InfoPage() const { return info_; }
  TLEFrameIf* Frame() const { return frame_; }
  const TLEServiceFlags* FrameFlags() const { return frame_flags_; }

  TLEModelChoiceList* m_pModelChoices;
  int m_nTemplateKind = 0;
  std::string m_strName;
  std::string m_strComment;
  std::string m_strDeviceOid;
  TLEServiceFlags m_flags;
  int m_bReloadName = 1;

 private:
  TLEFrameIf* frame_;
  const TLEServiceFlags* frame_flags_;
  TLEDeviceChoice* device_ = nullptr;
  TLETasklineChoice* choice_;
  TLETasklineInfo* info_;
};

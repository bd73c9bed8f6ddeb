// The syntax editor: the modal dialog in which the user makes one attribute
// of a service item an operator input (or changes how the operator enters
// it): a syntax combo, a label and the setting page of the chosen syntax.
// OK writes the operator input into the job template (TLESyntaxEditor).
#pragma once

#include <tlui_export.h>

#include "TLESettingPages.h"
#include "TLESyntaxEditor.h"

#include <QDialog>

#include <memory>
#include <vector>

class QComboBox;
class QLineEdit;
namespace TLCore {
class TLServiceItem;
}

class TLUI_EXPORT TLESyntaxBaseDlg : public QDialog {
 public:
  static constexpr int kSyntaxCombo = 4023;
  static constexpr int kLabelEdit = 4025;
  static constexpr int kPlaceholder = 4112;
  static constexpr int kHelp = 4122;

  explicit TLESyntaxBaseDlg(QWidget* parent = nullptr);
  ~TLESyntaxBaseDlg() override;

  void SetServiceItem(TLCore::TLServiceItem* item) { item_ = item; }
  void SetAttributeId(int attribute) { attribute_ = attribute; }
  // Builds the controls and pages (exec() does it when not done yet).
  void Initialize();
  int exec() override;
  void accept() override;

  TLEDialog* CurrentPage() const { return current_; }
  const std::vector<std::unique_ptr<TLEDialog>>& Pages() const { return pages_; }
  QComboBox* SyntaxCombo() const { return combo_; }
  QLineEdit* LabelEdit() const { return label_; }
  // Shows the page of combo entry INDEX.
  void SelectSyntax(int index);

 private:
  TLCore::TLServiceItem* item_ = nullptr;
  int attribute_ = 0;
  bool initialized_ = false;
  std::unique_ptr<TLESyntaxEditor> editor_;
  std::vector<std::unique_ptr<TLEDialog>> pages_;
  TLEDialog* current_ = nullptr;
  QComboBox* combo_ = nullptr;
  QLineEdit* label_ = nullptr;
  QWidget* placeholder_ = nullptr;
};

// Makes the page of syntax KIND (null for 128 and 1024, which have none).
TLUI_EXPORT std::unique_ptr<TLEDialog> TLEMakeSettingPage(TLE_syntax_t kind);

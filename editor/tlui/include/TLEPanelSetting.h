// The panel setting editor: the modal dialog in which the user arranges the
// operator inputs of the open document on the device panel (edit groups and
// their items: new group, rename, move up and down, delete).  OK rebuilds the
// setup node's edit groups from the edited tree; Cancel leaves it unchanged.
#pragma once

#include <tlui_export.h>

#include <QDialog>

#include <memory>

class QPushButton;
class TLEPanelListCtrl;
class TLEPanelTree;

class TLUI_EXPORT TLEPanelSetting : public QDialog {
 public:
  // Button and control numbers (also the widgets' object names).
  static constexpr int kNewGroup = 1012;
  static constexpr int kUp = 1013;
  static constexpr int kDown = 4113;
  static constexpr int kRename = 4114;
  static constexpr int kDelete = 4115;
  static constexpr int kList = 4116;
  static constexpr int kHelp = 4120;
  static constexpr int kHelpContext = 16908291;

  // Works on the session's current document.
  explicit TLEPanelSetting(QWidget* parent = nullptr);
  ~TLEPanelSetting() override;

  TLEPanelListCtrl* List() const { return list_; }
  TLEPanelTree* Tree() const { return tree_.get(); }
  QPushButton* Button(int id) const;

  void accept() override;

 private:
  void UpdateButtons();
  void RunOperation(int operation);

  std::unique_ptr<TLEPanelTree> tree_;
  TLEPanelListCtrl* list_ = nullptr;
};

// Runs the panel setting editor modally over PARENT (none: a top-level
// window) on the current document.  On OK marks the document modified and
// answers true; the caller then asks the main frame to refresh (command
// TLE_CMD_UPDATE_SELECTION).
TLUI_EXPORT bool TLERunPanelSetting(QWidget* parent = nullptr);

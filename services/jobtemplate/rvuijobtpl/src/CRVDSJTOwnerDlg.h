// CRVDSJTOwnerDlg: the modal owner dialog (30001 "Change Task Line Sheet
// Settings") for the selected job templates of one device, or for all of
// them.  "OK" leaves the chosen owner to the caller (result 2, application
// only); "Save to Device" asks for confirmation, writes the owner into the
// selected entries and gives result 1; "Cancel" gives 0.  Its rules live in
// OwnerDialogLogic; this class binds the widgets to them.
#pragma once

#include "OwnerDialogLogic.h"

#include <qvstd/CQVString.h>

#include <QDialog>

class CRVDSJTServiceTarget;
class CRVPropertyMap;
class CRVQVStringList;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

class CRVDSJTOwnerDlg : public QDialog {
 public:
  enum : int {
    IDD = 30001,
    kUserRadio = 30316,
    kUserCombo = 1048,
    kMailboxRadio = 30317,
    kMailboxCombo = 1049,
    kOwnerGroup = 30318,
    kNumberLabel = 30320,
    kNameLabel = 30321,
    kNumberValue = 30322,
    kNameValue = 30323,
    kOK = 30334,
    kSaveToDevice = 3,
    kCancel = 4,
    kHelp = 30332,
  };
  // Results written into the caller's cell.
  enum : int { kResultCancelled = 0, kResultSaveToDevice = 1, kResultApplicationOnly = 2 };

  // The entries at PATHS of TARGET's map (MODE = their count), or every child
  // of LIST (MODE = OwnerDialogLogic::kAllEntries).  LIMITATION may be null.
  CRVDSJTOwnerDlg(CRVQVStringList* paths, CRVPropertyMap* list, CRVDSJTServiceTarget* target, int mode,
                  CRVPropertyMap* limitation, int* result, QWidget* parent = nullptr);

  // Runs the dialog; the result is in the caller's cell.
  int DoModal();

  const qvstd::CQVString& GetOwnerType() const { return m_logic.ownerType; }
  const qvstd::CQVString& GetOwner() const { return m_logic.owner; }
  const rvuijobtpl::OwnerDialogLogic& Logic() const { return m_logic; }

  // Handlers (also driven by tests).
  void OnUserIDChosen();
  void OnMailboxChosen(bool touch_radios);
  void OnUserIDListChange(int selection);
  void OnMailboxListChange(int selection);
  void OnMailboxEdit(const QString& text);
  void OnOK();
  void OnSaveToDevice();
  void OnCancel();
  void OnHelp();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void reject() override { OnCancel(); }

 private:
  void Build();
  void OnInitDialog();
  void Apply();
  // Validates; shows the refusal and answers false when the choice is refused.
  bool ValidateAndTake(bool save);
  std::vector<CRVPropertyMap*> Entries() const;

  CRVQVStringList* m_paths;
  CRVPropertyMap* m_list;
  CRVDSJTServiceTarget* m_target;
  int m_mode;
  CRVPropertyMap* m_limitation;
  int* m_result;
  rvuijobtpl::OwnerDialogLogic m_logic;
  bool m_applying = false;

  QRadioButton* m_userRadio = nullptr;
  QRadioButton* m_mailboxRadio = nullptr;
  QComboBox* m_userCombo = nullptr;
  QComboBox* m_mailboxCombo = nullptr;
  QLabel* m_numberValue = nullptr;
  QLabel* m_nameValue = nullptr;
  QPushButton* m_ok = nullptr;
  QPushButton* m_save = nullptr;
};

// The owner-type text of a mailbox owner, as the function module stores and
// checks it.
qvstd::CQVString JTMailboxOwnerType();

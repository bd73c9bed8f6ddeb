// The rules of the owner dialog (30001) without a window: which owner the
// dialog opens with, which radio buttons, boxes and buttons are checked and
// enabled, what each handler changes, and the validation of both action
// buttons.  CRVDSJTOwnerDlg binds its widgets to this state.
#pragma once

#include <qvstd/CQVString.h>

#include <cstdint>
#include <vector>

namespace rvuijobtpl {

// What the dialog needs of one selected job-template entry.
struct OwnerEntryInfo {
  qvstd::CQVString ownerType;
  qvstd::CQVString owner;
  bool mailboxIn = false;
  qvstd::CQVString identifier;
  qvstd::CQVString name;
};

// The device's owner limitation ("Limitation" node); present is false when
// the target has none.
struct OwnerLimits {
  bool present = false;
  std::vector<qvstd::CQVString> userIds;
  std::vector<qvstd::CQVString> mailboxIds;
  bool mailboxListHasChildren = false;
  std::uint32_t mailboxMin = 0;
  std::uint32_t mailboxMax = 0;
  std::uint32_t tallyonMode = 0;
};

// One combo box: its entries, the selected entry (-1 none) and the text shown.
struct OwnerCombo {
  std::vector<qvstd::CQVString> items;
  int selected = -1;
  qvstd::CQVString text;
  bool enabled = false;
  // The entry equal to TEXT ignoring ASCII case; -1 when none.
  int FindExact(const qvstd::CQVString& text) const;
  void Select(int index);
};

// The outcome of a validation: message 0 means valid; otherwise the message
// number to show (20396-20399) with its two numbers for 20398.
struct OwnerValidation {
  unsigned message = 0;
  std::uint32_t low = 0;
  std::uint32_t high = 0;
  qvstd::CQVString ownerType;
  qvstd::CQVString owner;
};

class OwnerDialogLogic {
 public:
  // Mode: the number of selected paths, or kAllEntries for every child of
  // the job-template list.
  static constexpr int kAllEntries = 9999;

  // MAILBOX_TYPE is the owner-type text of a mailbox owner, NOT_SPECIFIED
  // the entry that stands for no owner (message 20382).
  OwnerDialogLogic(qvstd::CQVString mailbox_type, qvstd::CQVString not_specified);

  // The opening steps.  ENTRIES are the selected entries (the first is the
  // one shown); empty when there is none.
  void Init(const std::vector<OwnerEntryInfo>& entries, int mode, const OwnerLimits& limits);

  // Handlers.
  void OnUserIDChosen();
  // TOUCH_RADIOS false: the Mailbox No. box got the focus.
  void OnMailboxChosen(bool touch_radios);
  void OnUserIDListChange(int selection);
  void OnMailboxListChange(int selection);
  // A text that begins with "0" loses its leading zeros; answers the text to
  // write back (TEXT when unchanged).
  qvstd::CQVString OnMailboxEdit(const qvstd::CQVString& text);

  // Validation of "OK" (SAVE false) and "Save to Device" (SAVE true); both
  // take the validated text shown.
  OwnerValidation Validate(bool save) const;

  // State the dialog shows.
  OwnerCombo user;
  OwnerCombo mailbox;
  bool userChecked = false;
  bool mailboxChecked = false;
  bool mailboxRadioEnabled = true;
  bool actionsEnabled = true;  // "OK" and "Save to Device"
  qvstd::CQVString ownerType;
  qvstd::CQVString owner;
  qvstd::CQVString shownIdentifier;  // statics 30322 / 30323, mode 1 only
  qvstd::CQVString shownName;
  int userIndex = 0;
  int mailboxIndex = 0;
  bool mailboxAllowed = true;
  std::uint32_t tallyonMode = 0;
  std::uint32_t mailboxMin = 0;
  std::uint32_t mailboxMax = 0;

 private:
  void ChooseUserOnly(bool disable_mailbox);
  qvstd::CQVString m_mailboxType;
  qvstd::CQVString m_notSpecified;
};

// A user ID typed by hand is 1 to any bytes from 0x20 to 0x7E except
// " + ; < > ? [ ] ` { | }.
bool IsValidTypedUserId(const qvstd::CQVString& text);

}  // namespace rvuijobtpl

/*
 * Holds the state and rules of the owner dialog apart from its window. Init fills both boxes from
 * the limitation and makes the first choice from the entries; the On... methods then keep the
 * radio states, the boxes and the chosen owner in step as the user acts. Validate reads that state
 * without changing it and gives either the owner to write or the number of a message. An owner is
 * always a pair of type and text, so the methods that change the choice set both.
 */
#include "OwnerDialogLogic.h"

#include <string>
#include <utility>

using qvstd::CQVString;

namespace rvuijobtpl {
namespace {

constexpr char kUserIdType[] = "UserId";

// Folds only A to Z, so other bytes must match exactly.
bool SameIgnoringCase(const CQVString& a, const CQVString& b) {
  if (a.length() != b.length()) return false;
  for (CQVString::size_type i = 0; i < a.length(); ++i) {
    char x = a.c_str()[i], y = b.c_str()[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// TEXT without leading blanks and zeros and without trailing blanks.
CQVString TrimMailboxText(const CQVString& text) {
  // " 007 " becomes "7" and "000" becomes "". For "0 " the search for a non-zero stops at the
  // trailing blank, behind the last non-blank, which is why END can lie before BEGIN.
  std::string s = text.c_str();
  std::size_t begin = s.find_first_not_of(' ');
  if (begin == std::string::npos) return CQVString();
  begin = s.find_first_not_of('0', begin);
  if (begin == std::string::npos) return CQVString();
  std::size_t end = s.find_last_not_of(' ');
  if (end < begin) return CQVString();
  return s.substr(begin, end - begin + 1).c_str();
}

// TEXT as a decimal number of digits only within LOW..HIGH.
bool InMailboxRange(const CQVString& text, std::uint32_t low, std::uint32_t high) {
  const std::string s = text.c_str();
  if (s.empty()) return false;
  // The limit is tested after each digit, so a long row of digits is refused before the 64-bit
  // value could wrap.
  unsigned long long value = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
    if (value > 0xFFFFFFFFull) return false;
  }
  return value >= low && value <= high;
}

}  // namespace

int OwnerCombo::FindExact(const CQVString& wanted) const {
  for (std::size_t i = 0; i < items.size(); ++i)
    if (SameIgnoringCase(items[i], wanted)) return static_cast<int>(i);
  return -1;
}

void OwnerCombo::Select(int index) {
  // An index outside the list, such as -1, is kept as the selection and clears the text.
  selected = index;
  text = (index >= 0 && index < static_cast<int>(items.size())) ? items[static_cast<std::size_t>(index)] : CQVString();
}

// Accepts printable ASCII, blank included, except the characters listed; an empty text is refused.
bool IsValidTypedUserId(const CQVString& text) {
  static const std::string refused = "\"+;<>?[]`{|}";
  const std::string s = text.c_str();
  if (s.empty()) return false;
  for (unsigned char c : s) {
    if (c < 0x20 || c > 0x7E) return false;
    if (refused.find(static_cast<char>(c)) != std::string::npos) return false;
  }
  return true;
}

OwnerDialogLogic::OwnerDialogLogic(CQVString mailbox_type, CQVString not_specified)
    : m_mailboxType(std::move(mailbox_type)), m_notSpecified(std::move(not_specified)) {}

void OwnerDialogLogic::ChooseUserOnly(bool disable_mailbox) {
  userChecked = true;
  mailboxChecked = false;
  user.enabled = true;
  mailbox.enabled = false;
  if (disable_mailbox) mailboxRadioEnabled = false;
}

void OwnerDialogLogic::Init(const std::vector<OwnerEntryInfo>& entries, int mode, const OwnerLimits& limits) {
  // 1. Everything empty.
  ownerType = CQVString();
  owner = CQVString();
  shownIdentifier = CQVString();
  shownName = CQVString();
  user = OwnerCombo();
  mailbox = OwnerCombo();
  userChecked = mailboxChecked = false;
  mailboxRadioEnabled = true;
  actionsEnabled = true;
  // 2-4. The entry shown, whether a mailbox owner is allowed, its owner.
  const OwnerEntryInfo* shown = entries.empty() ? nullptr : &entries.front();
  // One entry that does not allow a mailbox rules it out for the whole selection.
  mailboxAllowed = true;
  for (const OwnerEntryInfo& e : entries)
    if (!e.mailboxIn) mailboxAllowed = false;
  if (shown) {
    ownerType = shown->ownerType;
    owner = shown->owner;
  }
  // 5. Without a limitation nothing more is set up.
  if (!limits.present) return;
  // 6.
  if (mode == 1 && shown) {
    shownIdentifier = shown->identifier;
    shownName = shown->name;
  }
  // 7-8. The entries of both boxes.
  tallyonMode = limits.tallyonMode;
  mailboxMin = limits.mailboxMin;
  mailboxMax = limits.mailboxMax;
  // Must be the first item: the handlers take index 0 in this mode as "no owner" and store an
  // empty string for it.
  if (tallyonMode == 0) user.items.push_back(m_notSpecified);
  for (const CQVString& id : limits.userIds)
    if (!id.empty()) user.items.push_back(id);
  for (const CQVString& id : limits.mailboxIds)
    if (!id.empty()) mailbox.items.push_back(id);
  if (!limits.mailboxListHasChildren) mailboxAllowed = false;
  // 9. The initial choice.
  userIndex = 0;
  mailboxIndex = 0;
  if (!owner.empty() || tallyonMode == 0) {
    if (ownerType == kUserIdType) {
      if (!owner.empty()) {
        // A known owner is shown as text without a search in the list, so it appears even when the
        // list lacks it.
        user.text = owner;
      } else {
        userIndex = user.FindExact(m_notSpecified);
        if (userIndex >= 0) user.Select(userIndex);
      }
    } else if (ownerType == m_mailboxType) {
      if (!owner.empty()) {
        mailbox.text = owner;
      } else {
        // The list gets no "not specified" item of its own, so this search may well give -1; step
        // 11 then shows the owner as text.
        mailboxIndex = mailbox.FindExact(m_notSpecified);
        if (mailboxIndex >= 0) mailbox.Select(mailboxIndex);
      }
    }
    if (mailboxAllowed) {
      userChecked = ownerType == kUserIdType;
      mailboxChecked = ownerType == m_mailboxType;
      user.enabled = userChecked;
      mailbox.enabled = mailboxChecked;
    } else {
      ChooseUserOnly(true);
    }
  } else {
    user.selected = mailbox.selected = -1;
    ChooseUserOnly(true);
  }
  // 10. Several entries that do not share one owner open with no choice.
  bool sameType = true, sameOwner = true;
  // Each entry is compared with the first one, whose type and owner were taken above; with no
  // entries both flags stay true.
  for (const OwnerEntryInfo& e : entries) {
    if (e.ownerType != ownerType) sameType = false;
    if (e.owner != owner) sameOwner = false;
  }
  if (mode != 1 && !sameType) {
    ownerType = kUserIdType;
    owner = CQVString();
    user.selected = mailbox.selected = -1;
    user.text = mailbox.text = CQVString();
    ChooseUserOnly(false);
    // The actions stay off until the user makes a choice, so that differing owners are not
    // replaced by accident.
    actionsEnabled = false;
  } else if (mode != 1 && !sameOwner) {
    owner = CQVString();
    user.selected = mailbox.selected = -1;
    user.text = mailbox.text = CQVString();
    if (ownerType == m_mailboxType && mailboxAllowed) {
      mailboxChecked = true;
      userChecked = false;
      mailbox.enabled = true;
      user.enabled = false;
    } else {
      // The mailbox radio is switched off only when the shared type is the mailbox but the
      // selection does not allow one.
      ChooseUserOnly(ownerType == m_mailboxType);
    }
    actionsEnabled = false;
  } else if (userIndex == -1 || mailboxIndex == -1) {
    // 11. The owner was not found among the entries: show it as text.
    if (ownerType == kUserIdType) user.text = owner;
    if (ownerType == m_mailboxType) mailbox.text = owner;
  }
}

void OwnerDialogLogic::OnUserIDChosen() {
  user.enabled = true;
  mailbox.enabled = false;
  userChecked = true;
  mailboxChecked = false;
  ownerType = kUserIdType;
  if (userIndex >= 0 && userIndex < static_cast<int>(user.items.size())) {
    // In this mode the first item is the "not specified" text, which must not be stored as an
    // owner.
    owner = (userIndex == 0 && tallyonMode == 0) ? CQVString() : user.items[static_cast<std::size_t>(userIndex)];
    actionsEnabled = true;
  }
}

void OwnerDialogLogic::OnMailboxChosen(bool touch_radios) {
  if (!mailboxAllowed) {
    // Puts the radios back on the user choice; type, owner and boxes stay as they were.
    if (touch_radios) {
      userChecked = true;
      mailboxChecked = false;
    }
    return;
  }
  if (touch_radios) {
    mailboxChecked = true;
    userChecked = false;
  }
  mailbox.enabled = true;
  user.enabled = false;
  ownerType = m_mailboxType;
  if (mailboxIndex >= 0 && mailboxIndex < static_cast<int>(mailbox.items.size())) {
    owner = mailbox.items[static_cast<std::size_t>(mailboxIndex)];
    actionsEnabled = true;
  }
}

void OwnerDialogLogic::OnUserIDListChange(int selection) {
  userIndex = selection;
  user.Select(selection);
  ownerType = kUserIdType;
  owner = (selection == 0 && tallyonMode == 0) ? CQVString() : user.text;
  actionsEnabled = true;
}

void OwnerDialogLogic::OnMailboxListChange(int selection) {
  if (!mailboxAllowed) return;
  mailboxIndex = selection;
  mailbox.Select(selection);
  ownerType = m_mailboxType;
  owner = mailbox.text;
  actionsEnabled = true;
}

CQVString OwnerDialogLogic::OnMailboxEdit(const CQVString& text) {
  std::string s = text.c_str();
  if (s.empty() || s[0] != '0') return text;
  // "0012" becomes "12" and "000" becomes "". A text without a leading zero was returned above,
  // and the stored text was not touched.
  s.erase(0, s.find_first_not_of('0') == std::string::npos ? s.size() : s.find_first_not_of('0'));
  mailbox.text = s.c_str();
  return mailbox.text;
}

// The checks run in order and the first that fails sets its message and returns before the owner
// is filled in.
OwnerValidation OwnerDialogLogic::Validate(bool /*save*/) const {
  OwnerValidation v;
  v.ownerType = ownerType;
  if (ownerType != kUserIdType) {
    const CQVString text = TrimMailboxText(mailbox.text);
    if (mailbox.selected < 0 && text.empty()) {
      v.message = 20396;
      return v;
    }
    // A listed mailbox passes even outside the range; a typed one must be a number within it. The
    // trimmed text is compared, so " 0042 " is looked up as "42".
    if (mailbox.FindExact(text) < 0 && !InMailboxRange(text, mailboxMin, mailboxMax)) {
      v.message = 20398;
      v.low = mailboxMin;
      v.high = mailboxMax;
      return v;
    }
    // Both buttons take the text shown and validated.
    v.owner = text;
    return v;
  }
  const CQVString& text = user.text;
  if (user.selected < 0 && text.empty()) {
    v.message = 20396;
    return v;
  }
  // A listed user ID skips the character check, but not the length check that follows.
  if (user.FindExact(text) < 0 && !IsValidTypedUserId(text)) {
    v.message = 20397;
    return v;
  }
  // A length of 32 still passes, 33 does not.
  if (text.length() > 32) {
    v.message = 20399;
    return v;
  }
  // The "not specified" text is only for display and is turned back into an empty owner.
  v.owner = text == m_notSpecified ? CQVString() : text;
  return v;
}

}  // namespace rvuijobtpl

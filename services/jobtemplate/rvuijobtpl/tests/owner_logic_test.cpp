// The owner dialog's rules: how it opens for different selections and
// limitations, and what each button accepts.
#include "OwnerDialogLogic.h"

#include <gtest/gtest.h>

using qvstd::CQVString;
using rvuijobtpl::OwnerDialogLogic;
using rvuijobtpl::OwnerEntryInfo;
using rvuijobtpl::OwnerLimits;

namespace {

const CQVString kMailbox = "MailBox";
const CQVString kNotSpecified = "Not Specified";

OwnerLimits Limits(std::uint32_t tallyon, bool mailboxes = true) {
  OwnerLimits l;
  l.present = true;
  // The empty ID in the middle must not reach the dialog's list: with accounting off the list is
  // "Not Specified", "alice", "bob", which makes the 3 items expected below.
  l.userIds = {"alice", "", "bob"};
  if (mailboxes) l.mailboxIds = {"12", "345"};
  l.mailboxListHasChildren = mailboxes;
  l.mailboxMin = 1;
  l.mailboxMax = 999;
  l.tallyonMode = tallyon;
  return l;
}

// The "12" here is the entry's own number, shown as its identifier. It only happens to equal the
// first mailbox of Limits.
OwnerEntryInfo Entry(const char* type, const char* owner, bool mailbox_in = true) {
  return OwnerEntryInfo{type, owner, mailbox_in, "12", "Scan to box"};
}

TEST(OwnerDialogOpening, StatesForSelectionsAndLimits) {
  struct Row {
    const char* what;
    std::vector<OwnerEntryInfo> entries;
    // The number of selected entries, or kAllEntries when the dialog is opened for the whole list.
    int mode;
    OwnerLimits limits;
    // The actions are off just in the two rows whose entries have different owners; there both
    // texts are empty as well, until the user chooses.
    bool user_checked, mailbox_checked, mailbox_radio, actions;
    const char* user_text;
    const char* mailbox_text;
    // Three with accounting off and two with it on, where "Not Specified" is not offered and only
    // "alice" and "bob" remain.
    std::size_t user_items;
  };
  const Row rows[] = {
      {"user owner, accounting off", {Entry("UserId", "bob")}, 1, Limits(0), true, false, true, true, "bob", "", 3},
      {"no owner, accounting off", {Entry("UserId", "")}, 1, Limits(0), true, false, true, true, "Not Specified", "",
       3},
      {"no owner, accounting on", {Entry("UserId", "")}, 1, Limits(1), true, false, false, true, "", "", 2},
      {"mailbox owner", {Entry("MailBox", "345")}, 1, Limits(0), false, true, true, true, "", "345", 3},
      {"mailbox owner, mailbox input off", {Entry("MailBox", "345", false)}, 1, Limits(0), true, false, false, true,
       "", "345", 3},
      {"device without mailboxes", {Entry("UserId", "bob")}, 1, Limits(0, false), true, false, false, true, "bob", "",
       3},
      {"two owners of two types", {Entry("UserId", "bob"), Entry("MailBox", "12")}, 2, Limits(0), true, false, true,
       false, "", "", 3},
      {"two mailbox owners", {Entry("MailBox", "345"), Entry("MailBox", "12")}, 2, Limits(0), false, true, true, false,
       "", "", 3},
      {"all entries with one owner", {Entry("UserId", "bob"), Entry("UserId", "bob")}, OwnerDialogLogic::kAllEntries,
       Limits(0), true, false, true, true, "bob", "", 3},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    OwnerDialogLogic logic(kMailbox, kNotSpecified);
    logic.Init(r.entries, r.mode, r.limits);
    EXPECT_EQ(logic.userChecked, r.user_checked);
    EXPECT_EQ(logic.mailboxChecked, r.mailbox_checked);
    EXPECT_EQ(logic.mailboxRadioEnabled, r.mailbox_radio);
    EXPECT_EQ(logic.actionsEnabled, r.actions);
    EXPECT_EQ(logic.user.text, r.user_text);
    EXPECT_EQ(logic.mailbox.text, r.mailbox_text);
    EXPECT_EQ(logic.user.items.size(), r.user_items);
    // The user list can be used exactly when its radio button is checked.
    EXPECT_EQ(logic.user.enabled, r.user_checked);
  }
}

TEST(OwnerDialogOpening, OneSelectedEntryShowsItsNumberAndNameWithoutLimitNothingElse) {
  OwnerDialogLogic logic(kMailbox, kNotSpecified);
  logic.Init({Entry("UserId", "bob")}, 1, Limits(0));
  EXPECT_EQ(logic.shownIdentifier, "12");
  EXPECT_EQ(logic.shownName, "Scan to box");
  OwnerDialogLogic bare(kMailbox, kNotSpecified);
  // Default limits stand for a device that reported none: the owner is still taken from the entry,
  // but the list and the shown number stay empty.
  bare.Init({Entry("UserId", "bob")}, 1, OwnerLimits{});
  EXPECT_EQ(bare.owner, "bob");
  EXPECT_TRUE(bare.user.items.empty());
  EXPECT_EQ(bare.shownIdentifier, "");
}

TEST(OwnerDialogHandlers, ChoosingAndFallingBack) {
  OwnerDialogLogic logic(kMailbox, kNotSpecified);
  // Two different owners leave the actions off, so the test can see that a choice turns them on.
  // The steps after this build on each other's state.
  logic.Init({Entry("UserId", "bob"), Entry("MailBox", "12")}, 2, Limits(0));
  ASSERT_FALSE(logic.actionsEnabled);
  // Entry 0 ("Not Specified") is taken when the radio button is clicked.
  logic.OnUserIDChosen();
  EXPECT_TRUE(logic.actionsEnabled);
  EXPECT_EQ(logic.ownerType, "UserId");
  EXPECT_EQ(logic.owner, "");
  // Switching to mailboxes takes the first one, "12", as the owner at once, without a list change.
  logic.OnMailboxChosen(true);
  EXPECT_TRUE(logic.mailboxChecked);
  EXPECT_EQ(logic.ownerType, kMailbox);
  EXPECT_EQ(logic.owner, "12");
  logic.OnMailboxListChange(1);
  EXPECT_EQ(logic.owner, "345");
  // Index 2 counts "Not Specified" as 0 and "alice" as 1, so it gives "bob".
  logic.OnUserIDListChange(2);
  EXPECT_EQ(logic.owner, "bob");

  OwnerDialogLogic no_input(kMailbox, kNotSpecified);
  no_input.Init({Entry("UserId", "bob", false)}, 1, Limits(0));
  // With mailbox input off for the entry the click is refused, and the choice falls back to the
  // user ID.
  no_input.OnMailboxChosen(true);
  EXPECT_TRUE(no_input.userChecked);
  EXPECT_FALSE(no_input.mailboxChecked);
  EXPECT_EQ(no_input.ownerType, "UserId");

  // Leading zeros are dropped while typing, so zeros alone leave an empty text, but a zero at the
  // end of "120" stays.
  EXPECT_EQ(logic.OnMailboxEdit("0042"), "42");
  EXPECT_EQ(logic.OnMailboxEdit("000"), "");
  EXPECT_EQ(logic.OnMailboxEdit("120"), "120");
}

TEST(OwnerDialogValidation, MessagesAndTakenOwner) {
  struct Row {
    const char* what;
    bool mailbox;
    const char* text;
    int selected;
    // 0 means the input is accepted; otherwise it is the number of the message to show.
    unsigned message;
    const char* owner;
  };
  // Both strings are declared before the rows, which keep only pointers to their characters. They
  // sit on either side of the length limit: 32 characters pass and 33 do not.
  const std::string long_id(33, 'a');
  const std::string max_id(32, 'a');
  const Row rows[] = {
      {"nothing chosen (user)", false, "", -1, 20396, ""},
      {"typed user ID", false, "carol_1", -1, 0, "carol_1"},
      {"semicolon", false, "car;ol", -1, 20397, ""},
      {"non-ASCII", false, "caf\xc3\xa9", -1, 20397, ""},
      {"33 characters", false, long_id.c_str(), -1, 20399, ""},
      {"32 characters", false, max_id.c_str(), -1, 0, max_id.c_str()},
      {"not specified", false, "Not Specified", 0, 0, ""},
      {"nothing chosen (mailbox)", true, "  ", -1, 20396, ""},
      {"leading zeros in range", true, " 0042 ", -1, 0, "42"},
      {"letter", true, "4a2", -1, 20398, ""},
      {"above the range", true, "1000", -1, 20398, ""},
      {"listed entry", true, "345", 1, 0, "345"},
      // The text shown counts, also when an entry was selected before.
      {"selected then edited", true, "77", 0, 0, "77"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    OwnerDialogLogic logic(kMailbox, kNotSpecified);
    logic.Init({Entry(r.mailbox ? "MailBox" : "UserId", "")}, 1, Limits(0));
    auto& combo = r.mailbox ? logic.mailbox : logic.user;
    // Selection and text are set after Init, replacing what it put there, as if the user had
    // picked or typed them.
    combo.selected = r.selected;
    combo.text = r.text;
    // The same answer is expected for either value of the flag, so both are run on one object.
    for (bool save : {false, true}) {
      const rvuijobtpl::OwnerValidation v = logic.Validate(save);
      EXPECT_EQ(v.message, r.message);
      // The owner is compared only for accepted input, so the empty owner in the failing rows is
      // not checked.
      if (r.message == 0) {
        EXPECT_EQ(v.owner, r.owner);
      }
      // This message carries the permitted range, which comes from the 1 and 999 in Limits. It is
      // given for a letter as well as for 1000.
      if (r.message == 20398) {
        EXPECT_EQ(v.low, 1u);
        EXPECT_EQ(v.high, 999u);
      }
    }
  }
  // A 33-character ID fails also when it was picked from the list.
  OwnerLimits limits = Limits(0);
  limits.userIds.push_back(long_id.c_str());
  OwnerDialogLogic picked(kMailbox, kNotSpecified);
  picked.Init({Entry("UserId", "")}, 1, limits);
  // The long ID follows "Not Specified", "alice" and "bob" in the list, so its index is 3.
  picked.OnUserIDListChange(3);
  EXPECT_EQ(picked.Validate(false).message, 20399u);
}

}  // namespace

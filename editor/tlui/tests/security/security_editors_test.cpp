// Protection editors, the dialog checks and the recipient chooser, driven by
// fake dialogs that edit their records as a user would.
#include <tlui/security/TLESecurityEditors.h>

#include "security/SecurityStores.h"
#include "security/SecurityTestItems.h"

#include <gtest/gtest.h>

namespace {

using namespace TLUI::NLogic;
using tlui_test::FakeSecurityDialogs;
using tlui_test::SecurityStores;
using tlui_test::TestItem;

// Tests the password and certificate checks, the two protection editors, the certificate chooser
// and the recipient functions. The checks are called directly, with tables that pair input with
// the result triple it must give. The editors and AddRecipients open dialogs themselves, so those
// tests first assign handlers to a FakeSecurityDialogs object; a handler may change the values it
// gets and run the check, and its return value stands for OK or cancel. A handler stays in place
// until another replaces it, so the order of assignments and calls matters. Certificates come by
// name from the shared SecurityStores.
constexpr int kPdf = 70106, kPaperlyn = 70107;

// The triple starts with the category, 0 for accepted. In these rows category 1 is a fault in one
// password: 0, 1 or 2 follows for empty, too long or a refused character, then 0 for the keys or 2
// for the access password. Category 2 is a mismatch: {2, 0, 1} or {2, 0, 3} for a confirmation,
// {2, 1, 0} for two equal passwords. The first row shows that the access confirmation is compared
// even with its use flag clear, the second that two empty passwords count as equal.
TEST(CheckPdfPasswords, ResultTriples) {
  struct Case {
    const char* what;
    bool useKeys, useAccess;
    std::string keys, keysConfirmation, access, accessConfirmation;
    TLESecurityCheckResult result;
  };
  const std::string long33(33, 'a');
  // A refused row has matching confirmations unless the confirmation is what it tests, so one
  // fault decides the result. Where the keys password is required and empty, the access password
  // is filled; otherwise the two would also be equal and {2, 1, 0} could apply.
  const Case cases[] = {
      {"access confirmation differs", true, false, "abc", "abc", "def", "xyz", {2, 0, 3}},
      {"both empty, not required", false, false, "", "", "", "", {2, 1, 0}},
      {"both equal", true, true, "abc", "abc", "abc", "abc", {2, 1, 0}},
      {"keys required and empty", true, false, "", "", "abc", "abc", {1, 0, 0}},
      {"keys too long", true, false, long33, long33, "", "", {1, 1, 0}},
      {"keys with a hyphen", true, false, "a-b", "a-b", "", "", {1, 2, 0}},
      {"access with a hyphen", true, true, "abc", "abc", "d-f", "d-f", {1, 2, 2}},
      {"access required and empty", true, true, "abc", "abc", "", "", {1, 0, 2}},
      {"keys confirmation differs", true, false, "abc", "abd", "", "", {2, 0, 1}},
      {"accepted", true, false, "abc", "abc", "", "", {0, 0, 0}},
      {"accepted, both", true, true, "abc", "abc", "Owner9", "Owner9", {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TLEPdfPasswordDialogValues start;
    // The start values hold empty passwords, which lets the refusal branch below tell that nothing
    // was taken over.
    start.security = {2, 2, "", "", false, false, 3, 5, true};
    TLEPdfPasswordDialogRunner runner(start);
    // 9 occurs in no expected triple, so a member that the check fails to write shows up, also on
    // acceptance, where all three must become 0.
    TLESecurityCheckResult result{9, 9, 9};
    TLEPdfPasswordDialogValues values = start;
    values.security.encryption = 1;  // the runner's own encryption holds
    values.useKeysPassword = c.useKeys;
    values.useAccessControlPassword = c.useAccess;
    values.security.keysPassword = c.keys;
    values.keysConfirmation = c.keysConfirmation;
    values.security.accessControlPassword = c.access;
    values.accessControlConfirmation = c.accessConfirmation;
    values.result = &result;
    bool accepted = runner.CheckPdfPasswords(values);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(accepted, c.result.category == 0);
    // Acceptance moves the passwords, confirmations and use flags into the runner, but not the
    // encryption: the dialog passed 1 and the runner must still say 2.
    if (accepted) {
      EXPECT_EQ(runner.GetValues().security.encryption, 2);
      EXPECT_EQ(runner.GetValues().security.keysPassword, c.keys);
      EXPECT_EQ(runner.GetValues().keysConfirmation, c.keysConfirmation);
      EXPECT_EQ(runner.GetValues().useKeysPassword, c.useKeys);
    } else {
      EXPECT_EQ(runner.GetValues().security.keysPassword, "") << "refused values are not taken";
    }
  }
}

// No use flag is set here; text in either field of a pair makes the password required. An empty
// password with confirmation "x" therefore gives {1, 0, 0} and not the mismatch {2, 0, 1}, so the
// password itself is tested before it is compared with its confirmation.
TEST(CheckPaperlynPasswords, ConfirmationMakesThePasswordRequired) {
  struct Case {
    std::string keys, keysConfirmation, access, accessConfirmation;
    TLESecurityCheckResult result;
  };
  const std::string long33(33, 'b');
  const Case cases[] = {
      {long33, long33, "", "", {1, 1, 0}},
      {"", "", long33, long33, {1, 1, 2}},
      {"", "x", "", "", {1, 0, 0}},
      {"", "", "", "", {0, 0, 0}},  // no test of the two passwords being equal
      {"same", "same", "same", "same", {0, 0, 0}},
      {"abc", "abc", "x", "y", {2, 0, 3}},
  };
  for (const Case& c : cases) {
    TLEPaperlynPasswordDialogValues start;
    start.security.method = 2;
    TLEPaperlynPasswordDialogRunner runner(start);
    TLEPaperlynPasswordDialogValues values = start;
    values.security.method = 4;
    values.security.keysPassword = c.keys;
    values.keysConfirmation = c.keysConfirmation;
    values.security.accessControlPassword = c.access;
    values.accessControlConfirmation = c.accessConfirmation;
    TLESecurityCheckResult result{9, 9, 9};
    values.result = &result;
    EXPECT_EQ(runner.CheckPaperlynPasswords(values), c.result.category == 0);
    EXPECT_EQ(result, c.result) << c.keys << "/" << c.access;
  }
}

// Category 1 stands for a certificate that cannot be used, with the list as last number: 0 for
// recipients, 1 for restricted ones. Category 2 stands for too many recipients: 50 pass and 51 do
// not. Empty lists are accepted, so this check does not demand a recipient.
TEST(CheckPaperlynCertificates, ListsAndCount) {
  auto& stores = SecurityStores::Get();
  std::string alice = stores.Text("alice"), expired = stores.Text("expired");
  struct Case {
    const char* what;
    TLERecipientList recipients, restricted;
    TLESecurityCheckResult result;
  };
  // Alice's certificate is repeated under the ids 1 to 51, which tests the count without 51
  // different certificates. The accepted 50 also show that one certificate under several ids is no
  // ground for refusal.
  TLERecipientList many;
  for (int i = 1; i <= 51; ++i) many.push_back({i, alice});
  TLERecipientList fifty(many.begin(), many.begin() + 50);
  const Case cases[] = {
      {"51 recipients", many, {}, {2, 0, 0}},
      {"50 recipients", fifty, {{1, alice}}, {0, 0, 0}},
      {"expired recipient", {{1, alice}, {2, expired}}, {}, {1, 0, 0}},
      {"unreadable restricted", {{1, alice}}, {{0, "junk"}}, {1, 0, 1}},
      {"expired restricted", {{1, alice}}, {{2, expired}}, {1, 0, 1}},
      {"none", {}, {}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TLEPaperlynSecurityValues start;
    start.method = 4;
    TLEPaperlynCertificateDialogRunner runner(start);
    // The result pointer starts as null and is set below, before the check reports through it.
    TLEPaperlynCertificateDialogValues values{start, nullptr};
    values.security.recipients = c.recipients;
    values.security.restrictedRecipients = c.restricted;
    TLESecurityCheckResult result{9, 9, 9};
    values.result = &result;
    EXPECT_EQ(runner.CheckPaperlynCertificates(values), c.result.category == 0);
    EXPECT_EQ(result, c.result);
    if (c.result.category == 0) {
      // This runner returns the security values themselves, while the password runners return the
      // dialog values with a security member inside.
      EXPECT_EQ(runner.GetValues().recipients, c.recipients);
    }
  }
}

// Takes one editor through three states: switched on from a stored record, switched off, and a
// cancelled attempt to switch on again. Each step starts from what the one before it left, so the
// order of the calls is part of the test.
TEST(TLEPdfSecurityEditor, SwitchingEncryptionOnPresetsTheDialog) {
  TestItem item(kPdf);
  item.Set(70112, 70116);  // a visible PDF signature is requested
  item.Set(70123, 70129);
  // These two texts come back below as keysConfirmation and accessControlConfirmation, which ties
  // 70132 to the keys password and 70130 to the access control password.
  item.SetMemberText(70123, 70132, "open1");
  item.SetMemberText(70123, 70130, "owner2");
  FakeSecurityDialogs dialogs;
  TLEPdfPasswordDialogValues seen;
  bool requested = false;
  // Copies the preset values before changing them, so the expectations below see the dialog as it
  // was opened. The keys password and its confirmation change together, and the access control
  // password keeps "owner2" with an equal confirmation; with either pair unequal the check would
  // refuse.
  dialogs.pdfPassword = [&](TLEPdfPasswordDialogRunner& runner, TLEPdfPasswordDialogValues& values,
                            bool signature) {
    seen = values;
    requested = signature;
    values.security.keysPassword = values.keysConfirmation = "new1";
    return runner.CheckPdfPasswords(values);
  };
  TLEPdfSecurityEditor editor(item.get());
  // Stored without print and edit members: encryption on makes them 1.
  EXPECT_EQ(editor.GetValues().print, 1);
  EXPECT_EQ(editor.GetValues().edit, 1);
  EXPECT_TRUE(editor.IsSignatureRequested());
  EXPECT_TRUE(editor.SetPdfEncryption(2));
  EXPECT_TRUE(requested);
  EXPECT_EQ(seen.keysConfirmation, "open1");
  EXPECT_EQ(seen.accessControlConfirmation, "owner2");
  EXPECT_EQ(editor.GetValues().keysPassword, "new1");
  // Both replace flags are set after OK, also for the access control password, which the handler
  // left as it was.
  EXPECT_TRUE(editor.GetValues().replaceKeysPassword);
  EXPECT_TRUE(editor.GetValues().replaceAccessControlPassword);

  // From off: the dialog defaults, nothing preset.
  EXPECT_TRUE(editor.SetPdfEncryption(1));
  // Switching off gives the same values as a setting made without a step, so "new1" cannot reach
  // the next dialog.
  EXPECT_EQ(editor.GetValues(), TLEPdfSecuritySetting(nullptr).GetValues());
  // Records what the dialog was opened with and then cancels, which must make SetPdfEncryption
  // return false.
  dialogs.pdfPassword = [&](TLEPdfPasswordDialogRunner&, TLEPdfPasswordDialogValues& values, bool) {
    seen = values;
    return false;
  };
  EXPECT_FALSE(editor.SetPdfEncryption(2));
  EXPECT_EQ(seen.keysConfirmation, "");
  EXPECT_EQ(seen.security, (TLEPdfSecurityValues{2, 2, "", "", false, false, 3, 5, true}));
  EXPECT_EQ(editor.GetValues().encryption, 1) << "cancel leaves the record";
  // 1 and 2 are the choices for off and on; another number throws and opens no way to store it.
  EXPECT_THROW(editor.SetPdfEncryption(3), TLESecurityMemoryException);

  // A signature entry of 70114 and an item with no signature entry at all must both read as not
  // requested.
  TestItem unsigned_(kPdf);
  unsigned_.Set(70112, 70114);
  EXPECT_FALSE(TLEPdfSecurityEditor(unsigned_.get()).IsSignatureRequested());
  TestItem plain(kPdf);
  EXPECT_FALSE(TLEPdfSecurityEditor(plain.get()).IsSignatureRequested());
}

// Methods 2 and 3 lead to the password dialog, 4 leads to the certificate dialog, and 1 resets the
// record. One editor goes through the whole sequence, so the method it holds before a call decides
// whether the dialog starts from the record or from the defaults.
TEST(TLEPaperlynSecurityEditor, MethodChoicesOpenTheirDialogs) {
  TestItem item(kPaperlyn);
  FakeSecurityDialogs dialogs;
  TLEPaperlynSecurityValues seen;
  // The start text differs from the expected empty one, which proves that the handler ran and
  // found an empty confirmation.
  std::string seenConfirmation = "unset";
  dialogs.paperlynPassword = [&](TLEPaperlynPasswordDialogRunner& runner,
                                 TLEPaperlynPasswordDialogValues& values) {
    seen = values.security;
    seenConfirmation = values.keysConfirmation;
    values.security.keysPassword = values.keysConfirmation = "pw1";
    return runner.CheckPaperlynPasswords(values);
  };
  TLEPaperlynSecurityEditor editor(item.get());
  EXPECT_TRUE(editor.SetPaperlynMethod(3));
  EXPECT_EQ(seen.method, 3);
  EXPECT_TRUE(seen.contentsEditingAllowed && seen.annotatingAllowed && seen.printingAllowed &&
              seen.copyingAllowed);
  EXPECT_EQ(seenConfirmation, "");
  EXPECT_EQ(editor.GetValues().method, 3);
  EXPECT_EQ(editor.GetValues().keysPassword, "pw1");
  EXPECT_TRUE(editor.GetValues().replaceKeysPassword);
  // The same method again starts from the record, confirmations preset.
  EXPECT_TRUE(editor.SetPaperlynMethod(3));
  EXPECT_EQ(seenConfirmation, "pw1");

  auto& stores = SecurityStores::Get();
  // The record still holds method 3 with "pw1" when this dialog opens, so the empty keysPassword
  // it sees cannot come from the record.
  dialogs.paperlynCertificate = [&](TLEPaperlynCertificateDialogRunner& runner,
                                    TLEPaperlynCertificateDialogValues& values) {
    seen = values.security;
    values.security.recipients = {{1, stores.Text("alice")}};
    return runner.CheckPaperlynCertificates(values);
  };
  EXPECT_TRUE(editor.SetPaperlynMethod(4));
  EXPECT_EQ(seen.keysPassword, "") << "another method starts from the defaults";
  EXPECT_EQ(editor.GetValues().method, 4);
  EXPECT_EQ(editor.GetValues().recipients.size(), 1u);

  // Cancelling the change from 4 to 2 must leave method 4 in the record.
  dialogs.paperlynPassword = [](auto&, auto&) { return false; };
  EXPECT_FALSE(editor.SetPaperlynMethod(2));
  EXPECT_EQ(editor.GetValues().method, 4);
  // The methods run from 1 to 4; the numbers just outside, 5 and 0, throw.
  EXPECT_THROW(editor.SetPaperlynMethod(5), TLESecurityMemoryException);
  EXPECT_THROW(editor.SetPaperlynMethod(0), TLESecurityMemoryException);
  EXPECT_TRUE(editor.SetPaperlynMethod(1));
  EXPECT_EQ(editor.GetValues(), TLEPaperlynSecuritySetting(nullptr).GetValues());

  // OK on the protection dialog writes the record.
  dialogs.paperlynProtection = [](TLEPaperlynSecurityEditor& e) { return e.SetPaperlynMethod(2); };
  // SetPaperlynMethod(2) in the protection handler opens this second dialog, so the two are
  // nested. The access control password alone is enough, because an empty keys password with an
  // empty confirmation is accepted.
  dialogs.paperlynPassword = [](TLEPaperlynPasswordDialogRunner& runner,
                                TLEPaperlynPasswordDialogValues& values) {
    values.security.accessControlPassword = values.accessControlConfirmation = "acc";
    return runner.CheckPaperlynPasswords(values);
  };
  EXPECT_TRUE(TLEPaperlynSecurityEditor(item.get()).Run());
  // Reads the item and not the editor: after Run, method 2 is stored as 70125 and the access
  // control password under 70130.
  EXPECT_EQ(item.Get(70123), 70125);
  EXPECT_EQ(item.Member(70123, 70130), (std::vector<std::string>{"acc"}));
}

class TLECertificateChooserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& stores = SecurityStores::Get();
    alice_ = stores.Text("alice");
    bob_ = stores.Text("bob");
    carol_ = stores.Text("carol");
  }
  // Keeps the order of the rows, so a position in the returned list is the index that
  // CheckSelection takes.
  static std::vector<std::string> Subjects(const TLECertificateChooser& chooser) {
    std::vector<std::string> names;
    for (const auto& row : chooser.GetRows()) names.push_back(row.subject);
    return names;
  }
  std::string alice_, bob_, carol_;
};

// Unreadable recipients use up places too: 50 - (47 + 1) = 2. With the flag clear, Alice is left
// out of the rows because she is a current recipient.
TEST_F(TLECertificateChooserTest, RoomOf50WithTheFlagClear) {
  TLECertificateChooser chooser;
  // GetColumnIds returns a bare pointer with no length, so the test copies the three ids it
  // expects.
  EXPECT_EQ(std::vector<int>(chooser.GetColumnIds(), chooser.GetColumnIds() + 3),
            (std::vector<int>{2429, 2430, 2431}));
  std::vector<std::string> recipients(47, "unreadable");
  recipients.push_back(alice_);
  chooser.Prepare(false, recipients, {});
  EXPECT_EQ(chooser.GetRoom(), 2);
  // The valid certificates of MY with a key and of the address book, without
  // the current recipients.
  EXPECT_EQ(Subjects(chooser), (std::vector<std::string>{"Me", "Bob", "Future", "Carol"}));
  EXPECT_EQ(chooser.GetRows()[1].issuer, "Fixture CA");
  std::pair<int, int> error{0, 0};
  // Three new recipients for two places are refused with {1, 0}.
  EXPECT_FALSE(chooser.CheckSelection({0, 1, 2}, error));
  EXPECT_EQ(error, std::make_pair(1, 0));
  error = {7, 7};
  EXPECT_TRUE(chooser.CheckSelection({1, 3}, error));
  EXPECT_EQ(error, std::make_pair(7, 7)) << "untouched when accepted";
  std::vector<std::string> texts;
  std::vector<int> matches;
  // Returns the rows that CheckSelection accepted just before, here 1 and 3. A match of -1 means
  // that the certificate is not among the current recipients.
  chooser.GetSelection(texts, matches);
  EXPECT_EQ(texts, (std::vector<std::string>{bob_, carol_}));
  EXPECT_EQ(matches, (std::vector<int>{-1, -1}));
}

// With the flag set, a current recipient stays in the rows and takes no place when selected again.
// Bob, passed in the third argument, is left out instead. The room is 50 - 49 = 1, which Carol
// fills.
TEST_F(TLECertificateChooserTest, FlagSetCurrentRecipientsNeedNoRoom) {
  TLECertificateChooser chooser;
  std::vector<std::string> recipients(48, "unreadable");
  recipients.push_back(alice_);  // room 1
  chooser.Prepare(true, recipients, {bob_});
  EXPECT_EQ(chooser.GetRoom(), 1);
  EXPECT_EQ(Subjects(chooser), (std::vector<std::string>{"Me", "Alice", "Future", "Carol"}));
  std::pair<int, int> error{0, 0};
  EXPECT_TRUE(chooser.CheckSelection({1, 3}, error));  // Alice matches recipient 48
  std::vector<std::string> texts;
  std::vector<int> matches;
  chooser.GetSelection(texts, matches);
  // Alice follows 48 unreadable texts, so her position counted from 0 is 48.
  EXPECT_EQ(matches, (std::vector<int>{48, -1}));
  // Me and Carol are both new and would need two places where one is free.
  EXPECT_FALSE(chooser.CheckSelection({0, 3}, error));
  EXPECT_EQ(error, std::make_pair(1, 0));
}

TEST_F(TLECertificateChooserTest, AddRecipientsKeepsIdsOfCurrentRecipients) {
  FakeSecurityDialogs dialogs;
  // Sets a chooser handler that picks rows by subject. It runs later, inside AddRecipients, so it
  // holds its own copy of the names; a reference to the parameter would dangle by then. A subject
  // that is not in the rows is passed over without a failure.
  auto select = [&](std::vector<std::string> subjects) {
    dialogs.chooser = [subjects](TLECertificateChooser& chooser) {
      std::vector<int> indices;
      for (const auto& subject : subjects)
        for (std::size_t i = 0; i < chooser.GetRows().size(); ++i)
          if (chooser.GetRows()[i].subject == subject) indices.push_back(static_cast<int>(i));
      std::pair<int, int> error;
      return chooser.CheckSelection(indices, error);
    };
  };
  TLERecipientList recipients{{1, alice_}, {2, bob_}};
  TLERecipientList chosen, added;
  select({"Alice", "Carol"});
  EXPECT_TRUE(AddRecipients(true, recipients, {}, chosen, added));
  // Alice keeps id 1, Carol gets 2 + 1 = 3, and Bob, who was not selected, drops out of the chosen
  // list.
  EXPECT_EQ(chosen, (TLERecipientList{{1, alice_}, {3, carol_}}));
  EXPECT_EQ(added, (TLERecipientList{{3, carol_}}));

  // Emptied so that entries of the first call cannot satisfy the expectations of the second.
  chosen.clear();
  added.clear();
  select({"Carol"});
  // With the flag clear the chosen list holds just the new recipient, without the current Alice,
  // but numbering still goes on from her id: 4 + 1 = 5.
  EXPECT_TRUE(AddRecipients(false, {{4, alice_}}, {}, chosen, added));
  EXPECT_EQ(chosen, (TLERecipientList{{5, carol_}}));
  EXPECT_EQ(added, chosen);

  dialogs.chooser = [](TLECertificateChooser&) { return false; };
  EXPECT_FALSE(AddRecipients(false, recipients, {}, chosen, added));
}

TEST_F(TLECertificateChooserTest, RecipientHelpers) {
  TLERecipientList list{{5, alice_}, {2, bob_}};
  // Searches by id and returns a position: id 2 sits at position 1, and -1 means not found.
  EXPECT_EQ(FindRecipientIndex(list, 2), 1);
  EXPECT_EQ(FindRecipientIndex(list, 3), -1);
  EXPECT_TRUE(HasRecipients(list));
  EXPECT_FALSE(HasRecipients({}));
  // Goes by the id of the last entry, not by the largest: 2 + 1 = 3 although the list also holds
  // 5. An empty list starts at 1.
  EXPECT_EQ(NextRecipientId(list), 3);
  EXPECT_EQ(NextRecipientId({}), 1);
  TLECertificateRow row = MakeCertificateRow(alice_);
  EXPECT_EQ(row.subject, "Alice");
  EXPECT_EQ(row.issuer, "Fixture CA");
  EXPECT_FALSE(row.expired);
  EXPECT_TRUE(MakeCertificateRow(SecurityStores::Get().Text("expired")).expired);
}

// One complete pair is enough. The last row has text in both pairs, but the keys side lacks the
// password and the access side its confirmation, so neither counts.
TEST(IsPasswordEntered, NeedsTheFlagThePasswordAndItsConfirmation) {
  struct Case {
    bool useKeys;
    const char *keys, *keysConfirmation;
    bool useAccess;
    const char *access, *accessConfirmation;
    bool entered;
  };
  const Case cases[] = {
      {true, "a", "a", false, "", "", true},  {true, "a", "", false, "", "", false},
      {false, "a", "a", false, "", "", false}, {false, "", "", true, "b", "b", true},
      {true, "", "a", true, "b", "", false},
  };
  for (const Case& c : cases) {
    TLEPdfPasswordDialogValues values;
    values.useKeysPassword = c.useKeys;
    values.security.keysPassword = c.keys;
    values.keysConfirmation = c.keysConfirmation;
    values.useAccessControlPassword = c.useAccess;
    values.security.accessControlPassword = c.access;
    values.accessControlConfirmation = c.accessConfirmation;
    EXPECT_EQ(IsPasswordEntered(values), c.entered);
  }
}

}  // namespace

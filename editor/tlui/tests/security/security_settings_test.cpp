// The protection model of PDF and Paperlyn documents on real service items of
// the document library.
#include <tlui/security/TLESecuritySettings.h>

#include "security/SecurityStores.h"
#include "security/SecurityTestItems.h"

#include <gtest/gtest.h>

namespace {

using namespace TLUI::NLogic;
using tlui_test::FakeSecurityDialogs;
using tlui_test::SecurityStores;
using tlui_test::TestItem;

// Format values handed to TestItem. The first two can carry protection; the handler refuses kXps,
// so it appears only in the support test.
constexpr int kPdf = 70106, kPaperlyn = 70107, kXps = 70146;

// Check() turns the text into a state: 1 for accepted, 2 for empty although required, 3 for more
// than 32 bytes, 4 for a character such as a hyphen or blank that is not accepted. SetText puts
// the state back to 0, meaning not yet checked.
TEST(TLESecurityPassword, StatesByLengthAndCharacters) {
  struct Case {
    std::string text;
    bool required;
    int state;
  };
  // Sixteen of these make 16 x 2 = 32 bytes, which just fits, so the answer is 4 for the
  // characters; a seventeenth makes 34 and the answer is 3. Counted as UTF-8 the sixteen would
  // already be 48 bytes and fail on length.
  const std::string japanese16 = [] {
    std::string s;
    for (int i = 0; i < 16; ++i) s += "\xE3\x81\x82";  // 2 bytes each in the ANSI code page
    return s;
  }();
  const Case cases[] = {
      {std::string(32, 'a'), false, 1},
      {"Abc123", true, 1},
      {std::string(33, 'a'), false, 3},
      {"abc-def", false, 4},
      {std::string(32, 'a') + "-", false, 3},  // length is tested first
      {"", false, 1},
      {"", true, 2},
      {"a b", false, 4},
      {japanese16, false, 4},
      {japanese16 + "\xE3\x81\x82", false, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TLESecurityPassword password;
    password.SetRequired(c.required);
    password.SetText(c.text);
    EXPECT_EQ(password.GetState(), 0);
    EXPECT_EQ(password.Check(), c.state);
    // The first answer is remembered: an empty text checked as optional stays at 1 after it
    // becomes required. Code that changes the flag has to set the text again to get a fresh
    // answer.
    password.SetRequired(!c.required);
    EXPECT_EQ(password.Check(), c.state) << "kept until the text is set again";
    password.SetText(c.text);
    EXPECT_EQ(password.GetState(), 0);
  }
}

// The item says 70124, yet its structure still holds a password and the refusing keyword 70137 for
// edit, print and copy. A Load that read the members without looking at the method first would
// come back with reduced permissions.
TEST(TLEPdfSecuritySetting, ProtectionNoneLoadsTheDefaultsWhateverTheMembersHold) {
  TestItem item(kPdf);
  item.Set(70123, 70124);
  item.SetMemberText(70123, 70132, "secret");
  item.SetMember(70123, 70134, 70137);
  item.SetMember(70123, 70135, 70137);
  item.SetMember(70123, 70136, 70137);
  TLEPdfSecuritySetting model(item.get());
  model.Load();
  TLEPdfSecurityValues expected;
  expected.encryption = 1;
  expected.cipher = 1;
  expected.print = 3;
  expected.edit = 5;
  expected.copyAllowed = true;
  EXPECT_EQ(model.GetValues(), expected);
  // Without an item the constructor alone gives these values, which is why other tests can start
  // from GetValues() on a model that was never loaded.
  EXPECT_EQ(TLEPdfSecuritySetting(nullptr).GetValues(), expected);
}

TEST(TLEPdfSecuritySetting, LoadsAStoredPdfProtection) {
  TestItem item(kPdf);
  // One stored method fills two fields: 70128 becomes encryption 2 with cipher 3, while 70129,
  // written in a later test, belongs to encryption 2 with cipher 2.
  item.Set(70123, 70128);
  item.SetMemberText(70123, 70132, "open1");
  item.SetMemberText(70123, 70130, "owner2");
  // Each permission member is translated on its own: 70141 in 70134 gives edit 2, 70145 in 70135
  // gives print 2, and 70137 in 70136 refuses copying.
  item.SetMember(70123, 70134, 70141);
  item.SetMember(70123, 70135, 70145);
  item.SetMember(70123, 70136, 70137);
  TLEPdfSecuritySetting model(item.get());
  model.Load();
  TLEPdfSecurityValues values = model.GetValues();
  EXPECT_EQ(values.encryption, 2);
  EXPECT_EQ(values.cipher, 3);
  EXPECT_EQ(values.keysPassword, "open1");
  EXPECT_EQ(values.accessControlPassword, "owner2");
  EXPECT_EQ(values.edit, 2);
  EXPECT_EQ(values.print, 2);
  EXPECT_FALSE(values.copyAllowed);
  EXPECT_TRUE(model.Check());
  EXPECT_EQ(model.GetState(), 1);
}

// Check() demands that the two passwords differ, and two empty ones count as equal. So even the
// default values, with encryption 1, fail: passwordsDiffer becomes 2 and the overall state follows
// it.
TEST(TLEPdfSecuritySetting, TwoEmptyPasswordsAreEqual) {
  TLEPdfSecuritySetting model(nullptr);
  EXPECT_EQ(model.GetState(), 0);
  EXPECT_FALSE(model.Check());
  EXPECT_EQ(model.GetCheckStates().passwordsDiffer, 2);
  EXPECT_EQ(model.GetState(), 2);
}

TEST(TLEPdfSecuritySetting, WritingNoneRemovesTheStructureAndOtherMethodsCreateIt) {
  TestItem item(kPdf);
  TLEPdfSecuritySetting model(item.get());
  // Taking the model's own values and changing single fields keeps the rest in range; SetValues
  // throws for numbers it does not know.
  TLEPdfSecurityValues values = model.GetValues();
  values.encryption = 2;
  values.cipher = 2;
  values.keysPassword = "k";
  values.print = 1;
  values.edit = 4;
  values.copyAllowed = false;
  values.replaceKeysPassword = true;
  model.SetValues(values);
  // Both placeholders are put on the item after SetValues, so it is Save that decides about them.
  // Only the keys password is marked as replaced: 77132 has to go, while 77131, which belongs to
  // the other password, has to stay.
  item.SetMemberText(70123, 77132, "stored");
  item.SetMemberText(70123, 77131, "stored");
  model.Save();
  EXPECT_EQ(item.Get(70123), 70129);
  ASSERT_TRUE(item.Structure(70123));
  EXPECT_EQ(item.Member(70123, 70132), (std::vector<std::string>{"k"}));
  EXPECT_EQ(item.Member(70123, 70134), (std::vector<std::string>{"70143"}));
  EXPECT_EQ(item.Member(70123, 70135), (std::vector<std::string>{"70137"}));
  EXPECT_EQ(item.Member(70123, 70136), (std::vector<std::string>{"70137"}));
  EXPECT_TRUE(item.Member(70123, 77132).empty()) << "replaced password drops its placeholder";
  EXPECT_EQ(item.Member(70123, 77131).size(), 1u);

  // The cipher is still 2 here, and SetValues accepts that. Save then records 70124 on the item
  // itself but takes the whole structure away, so no password or permission is left behind.
  values.encryption = 1;
  model.SetValues(values);
  model.Save();
  EXPECT_EQ(item.Get(70123), 70124);
  EXPECT_FALSE(item.Structure(70123));
}

// SetValues converts field by field and does not roll back. A caller that catches the exception
// holds a model with the fields before the bad one already changed.
TEST(TLESecuritySetting, OutOfRangeValuesThrowAndKeepEarlierFields) {
  TLEPdfSecuritySetting pdf(nullptr);
  TLEPdfSecurityValues good = pdf.GetValues();
  good.encryption = 2;
  good.cipher = 3;
  good.keysPassword = "set";
  struct Case {
    const char* what;
    std::function<void(TLEPdfSecurityValues&)> change;
  };
  const Case cases[] = {
      {"cipher 4", [](TLEPdfSecurityValues& v) { v.cipher = 4; }},
      {"cipher 1 with encryption on", [](TLEPdfSecurityValues& v) { v.cipher = 1; }},
      {"encryption 0", [](TLEPdfSecurityValues& v) { v.encryption = 0; }},
      {"print 4", [](TLEPdfSecurityValues& v) { v.print = 4; }},
      {"print 0", [](TLEPdfSecurityValues& v) { v.print = 0; }},
      {"edit 6", [](TLEPdfSecurityValues& v) { v.edit = 6; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row spoils one field of a fresh copy, so an exception can be put down to that field and
    // not to an earlier row.
    TLEPdfSecurityValues bad = good;
    c.change(bad);
    EXPECT_THROW(pdf.SetValues(bad), TLESecurityUnknownValueException);
  }
  TLEPdfSecurityValues badPrint = good;
  badPrint.print = 4;
  TLEPdfSecuritySetting fresh(nullptr);
  // The base class is enough to catch this: the same print value was seen above to throw
  // TLESecurityUnknownValueException.
  EXPECT_THROW(fresh.SetValues(badPrint), TLESecurityException);
  // The method (encryption 2 and cipher 3 give Rc4) and the password come before the print
  // permission, so both are already in the model when print 4 throws.
  EXPECT_EQ(fresh.GetMethod(), eSecurityMethodRc4);
  EXPECT_EQ(fresh.GetKeysPassword().GetText(), "set");

  TLEPaperlynSecuritySetting paperlyn(nullptr);
  TLEPaperlynSecurityValues values = paperlyn.GetValues();
  // These are the numbers directly below and above the methods 1 to 4.
  for (int method : {0, 5}) {
    values.method = method;
    EXPECT_THROW(paperlyn.SetValues(values), TLESecurityUnknownValueException);
  }
}

// Contents editing and annotating share the one member 70134, so their four combinations need four
// keywords: 70138 for both, 70139 for contents only, 70140 for annotating only and 70137 for
// neither. Printing and copying have a member each, with 70138 for allowed and 70137 for refused.
TEST(TLEPaperlynSecuritySetting, PermissionFlagsMapToKeywords) {
  struct Case {
    bool contents, annotate, print, copy;
    int edit, printOid, copyOid;
  };
  const Case cases[] = {
      {true, true, true, true, 70138, 70138, 70138},
      {false, true, false, false, 70140, 70137, 70137},
      {true, false, true, false, 70139, 70138, 70137},
      {false, false, false, true, 70137, 70137, 70138},
  };
  for (const Case& c : cases) {
    TestItem item(kPaperlyn);
    TLEPaperlynSecuritySetting model(item.get());
    TLEPaperlynSecurityValues values = model.GetValues();
    values.method = 3;
    values.keysPassword = "pw";
    values.contentsEditingAllowed = c.contents;
    values.annotatingAllowed = c.annotate;
    values.printingAllowed = c.print;
    values.copyingAllowed = c.copy;
    model.SetValues(values);
    model.Save();
    EXPECT_EQ(item.Get(70123), 70126);
    EXPECT_EQ(item.Member(70123, 70134), (std::vector<std::string>{std::to_string(c.edit)}));
    EXPECT_EQ(item.Member(70123, 70135), (std::vector<std::string>{std::to_string(c.printOid)}));
    EXPECT_EQ(item.Member(70123, 70136), (std::vector<std::string>{std::to_string(c.copyOid)}));
    // A second model reads the item back, so the comparison proves what was stored and not what
    // the writer still had in memory. It fails if a keyword is written that Load translates
    // differently.
    TLEPaperlynSecuritySetting reread(item.get());
    reread.Load();
    EXPECT_EQ(reread.GetValues(), values);
  }
}

// Supplies certificate texts from the test stores and items protected by recipients. Member 70133
// lists who may open the document and 70131 lists the restricted recipients.
class TLEPaperlynRecipients : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& stores = SecurityStores::Get();
    alice_ = stores.Text("alice");
    bob_ = stores.Text("bob");
    carol_ = stores.Text("carol");
  }
  // Writes the members directly, without a model, so a test can store lists that a model would not
  // write. The texts are appended one by one, and their order decides the numbers the recipients
  // get on Load.
  void Store(TestItem& item, const std::vector<std::string>& keys,
             const std::vector<std::string>& access) {
    item.Set(70123, 70127);
    for (const auto& text : keys) item.AddMemberText(70123, 70133, text);
    for (const auto& text : access) item.AddMemberText(70123, 70131, text);
  }
  std::string alice_, bob_, carol_;
};

// Carol is stored as restricted but not as a recipient. Load adds her to the recipients, Save
// writes her to both members, and Normalize takes her out of 70133 again, which brings back the
// stored form.
TEST_F(TLEPaperlynRecipients, RestrictedRecipientOutsideTheRecipientsGoesBothWaysThenNormalizes) {
  TestItem item(kPaperlyn);
  Store(item, {alice_, bob_}, {carol_});
  // Normalize on the item as first read changes nothing.
  auto keysBefore = item.Member(70123, 70133);
  TLESecurityHandler(item.get()).Normalize();
  EXPECT_EQ(item.Member(70123, 70133), keysBefore);
  EXPECT_EQ(item.Member(70123, 70131), (std::vector<std::string>{carol_}));

  TLEPaperlynSecuritySetting model(item.get());
  model.Load();
  TLEPaperlynSecurityValues values = model.GetValues();
  EXPECT_EQ(values.method, 4);
  // Recipients are numbered from 1 in stored order, with the added one last. A restricted entry
  // carries the number of its recipient, so Carol has 3 in both lists.
  EXPECT_EQ(values.recipients,
            (TLERecipientList{{1, alice_}, {2, bob_}, {3, carol_}}));
  EXPECT_EQ(values.restrictedRecipients, (TLERecipientList{{3, carol_}}));

  TLEPaperlynSecuritySetting writer(item.get());
  writer.SetValues(values);
  writer.Save();
  EXPECT_EQ(item.Member(70123, 70133), (std::vector<std::string>{alice_, bob_, carol_}));
  EXPECT_EQ(item.Member(70123, 70131), (std::vector<std::string>{carol_}));

  // Now there is something to do: 70133 holds Alice, Bob and Carol, 70131 holds Carol, and whoever
  // is in 70131 leaves 70133.
  TLESecurityHandler(item.get()).Normalize();
  EXPECT_EQ(item.Member(70123, 70133), (std::vector<std::string>{alice_, bob_}));
  EXPECT_EQ(item.Member(70123, 70131), (std::vector<std::string>{carol_}));
}

// An unreadable recipient is left out before numbering, so Alice is 1 and Bob 2 although they were
// stored second and third. An unreadable restricted entry is kept instead, with number 0 because
// it matches nobody.
TEST_F(TLEPaperlynRecipients, LinksByCertificateAndUnreadableRecipientsDropped) {
  TestItem item(kPaperlyn);
  // Bob's text with other line breaks is still Bob's certificate.
  std::string bobUnbroken;
  for (char c : bob_)
    if (c != '\r' && c != '\n') bobUnbroken += c;
  Store(item, {"not a certificate", alice_, bob_}, {bobUnbroken, "junk"});
  TLEPaperlynSecuritySetting model(item.get());
  model.Load();
  TLEPaperlynSecurityValues values = model.GetValues();
  EXPECT_EQ(values.recipients, (TLERecipientList{{1, alice_}, {2, bob_}}));
  // Bob is found by his certificate, yet the entry keeps the text it was stored with. Unlike Carol
  // above, the unreadable entry is not added to the recipients.
  EXPECT_EQ(values.restrictedRecipients, (TLERecipientList{{2, bobUnbroken}, {0, "junk"}}));
  EXPECT_EQ(model.GetPositions(), (std::vector<int>{2, 0}));
  EXPECT_FALSE(model.Check());
  // Only the restricted list fails, because the recipients lost their bad entry during Load.
  EXPECT_EQ(model.GetCheckStates().keysCertificates, 1);
  EXPECT_EQ(model.GetCheckStates().accessControlCertificates, 2);
}

TEST_F(TLEPaperlynRecipients, FiftyRecipientsPassTheCountAndFiftyOneFail) {
  for (int count : {50, 51}) {
    SCOPED_TRACE(count);
    TLEPaperlynSecuritySetting model(nullptr);
    TLEPaperlynSecurityValues values = model.GetValues();
    values.method = 4;
    // The same certificate every time keeps the certificates valid, so the count alone decides.
    // SetValues takes 51 entries without complaint; the limit applies in Check().
    for (int i = 1; i <= count; ++i) values.recipients.push_back({i, alice_});
    model.SetValues(values);
    EXPECT_EQ(model.Check(), count == 50);
    EXPECT_EQ(model.GetCheckStates().count, count == 50 ? 1 : 2);
  }
}

// State 1 is usable, 2 is empty or unreadable text and 3 is an expired certificate. A certificate
// that only becomes valid later still counts as usable.
TEST_F(TLEPaperlynRecipients, CertificateItemStates) {
  auto& stores = SecurityStores::Get();
  struct Case {
    std::string text;
    int state;
  };
  const Case cases[] = {{alice_, 1}, {stores.Text("expired"), 3}, {"", 2}, {"QUJD", 2},
                        {stores.Text("future"), 1}};
  for (const Case& c : cases) {
    TLESecurityCertificateItem item{c.text, 0};
    EXPECT_EQ(item.Check(), c.state) << c.text;
  }
}

TEST(TLESecurityHandler, SupportRememberedMethodAndEditByFormat) {
  struct Case {
    int format;
    bool supported;
  };
  for (Case c : {Case{kPdf, true}, Case{kPaperlyn, true}, Case{kXps, false}, Case{70102, false},
                 Case{0, false}}) {
    TestItem item(c.format);
    TLESecurityHandler handler(item.get());
    EXPECT_EQ(handler.IsSupported(), c.supported) << c.format;
    // An item without a stored method reports 70124, even when its format cannot be protected.
    EXPECT_EQ(handler.GetMethod(), 70124);
    if (!c.supported) {
      EXPECT_THROW(handler.Edit(), TLESecurityMemoryException);
    }
  }
  TestItem item(kPdf);
  // The method is stored before the handler exists, because the handler remembers what it finds
  // when it is created.
  item.Set(70123, 70128);
  EXPECT_EQ(TLESecurityHandler(item.get()).GetMethod(), 70128);

  // The editor runs the dialog; OK writes the record and the handler re-reads.
  FakeSecurityDialogs dialogs;
  TLESecurityHandler handler(item.get());
  // With no callback set the dialog counts as cancelled, so Edit() returns false.
  EXPECT_FALSE(handler.Edit());
  // GetValues() hands out the editor's own values, so the callback changes them in place, and
  // returning true stands for OK. Encryption 2 with cipher 2 then replaces the stored 70128 by
  // 70129.
  dialogs.pdfProtection = [](TLEPdfSecurityEditor& editor) {
    editor.GetValues().encryption = 2;
    editor.GetValues().cipher = 2;
    editor.GetValues().keysPassword = "abc";
    return true;
  };
  EXPECT_TRUE(handler.Edit());
  EXPECT_EQ(handler.GetMethod(), 70129);
  EXPECT_EQ(item.Member(70123, 70132), (std::vector<std::string>{"abc"}));
}

TEST(TLESecurityHelpers, DialogHelpers) {
  TLEPaperlynSecurityValues open;
  // All four permissions have to be granted first; a single refused one already counts as
  // restricting, as does an access password on its own.
  open.contentsEditingAllowed = open.annotatingAllowed = open.printingAllowed =
      open.copyingAllowed = true;
  EXPECT_FALSE(IsRestricting(open));
  TLEPaperlynSecurityValues withPassword = open;
  withPassword.accessControlPassword = "x";
  EXPECT_TRUE(IsRestricting(withPassword));
  TLEPaperlynSecurityValues noCopy = open;
  noCopy.copyingAllowed = false;
  EXPECT_TRUE(IsRestricting(noCopy));
  // Zero is no valid print or edit value, so a helper that left its arguments untouched would be
  // noticed.
  int print = 0, edit = 0;
  bool copy = false;
  GetPdfPermissionDefaults(true, print, edit, copy);
  EXPECT_EQ(std::make_tuple(print, edit, copy), std::make_tuple(1, 1, false));
  GetPdfPermissionDefaults(false, print, edit, copy);
  EXPECT_EQ(std::make_tuple(print, edit, copy), std::make_tuple(3, 5, true));
  EXPECT_TRUE(IsEncryptionOn(2));
  EXPECT_FALSE(IsEncryptionOn(1));
  // The loop runs one past both ends of the methods 1 to 4; method 1 has no dialog of its own.
  for (int method = 0; method <= 5; ++method)
    EXPECT_EQ(IsPaperlynMethodWithDialog(method), method >= 2 && method <= 4) << method;
}

}  // namespace

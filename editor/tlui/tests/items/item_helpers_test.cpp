/*
 * Exercises the item helpers against a services document parsed from the reader's test data, and
 * the text and registry helpers on their own. The fixture makes the parsed document the session's
 * current one, which helpers without a document argument work on, and finds a scan item for the
 * others. Attribute tables and the registry are shared by the whole process, so tests that change
 * them put them back or delete what they made.
 */
#include "TLEItemHelpers.h"

#include "TLESession.h"

#include <tldevadapter.h>

#include <TLCore/TLDirectionsDocument.h>
#include <TLCore/TLServiceItem.h>
#include <TLCore/TLServiceItemMeta.h>
#include <TLCore/TLSetupNode.h>
#include <fd/registry.h>
#include <fd/testsupport.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using TLCore::TLOIDs;
using TLCore::TLVariant;
using ST = TLCore::TLServiceItemMeta;

TLOIDs oid(int id) { return static_cast<TLOIDs>(id); }

// Each test gets its own parsed document and the first scan item found in it; both pointers are
// set only if SetUp ran through its assertions.
class ItemHelpers : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string text =
        fd::test::read_text(std::string(FD_SOURCE_DIR) + "/TLCore/tests/data/reader/services.xml");
    ASSERT_EQ(TLCore::TLDirectionsDocument::CreateInstanceEx(text.c_str(), &document_), 0);
    TLESetCurrentDocument(document_);
    TLCore::TLDocumentProcess* process = document_->GetDocumentProcess();
    // Held in a std::function so that the lambda can call itself. The walk is depth first and
    // tests an item before its followers, so the first scan item met is kept and later ones are
    // passed over.
    std::function<void(TLCore::TLServiceItem*)> walk = [&](TLCore::TLServiceItem* item) {
      if (!item) return;
      if (!scan_ && item->GetMeta() && item->GetMeta()->GetServiceType() == ST::eScan) scan_ = item;
      for (int i = 0; i < item->GetNextServiceItemCount(); ++i) walk(item->GetNextServiceItem(i));
    };
    for (int i = 0; i < process->GetNextServiceItemCount(); ++i) walk(process->GetNextServiceItem(i));
    ASSERT_NE(scan_, nullptr);
  }
  // The session is shared between tests, so it must not go on pointing at this test's document.
  void TearDown() override { TLESetCurrentDocument(nullptr); }
  TLCore::TLDirectionsDocument* document_ = nullptr;
  TLCore::TLServiceItem* scan_ = nullptr;
};

TEST_F(ItemHelpers, MediumSizeWrittenAndReadBack) {
  // The capability tables list the custom-size attributes only after an update;
  // give the reader the five attributes directly.
  TLEAttributeId attrs[] = {71504, 71505, 71506, 71507, 71513};
  // The table is a global pointer with a separate count, and attrs lives on this stack frame. Both
  // globals must be restored before the test returns, or later readers would follow a dangling
  // pointer.
  TLEAttributeId* saved = NON_STANDARD_INPUT_MEDIUM_SIZE_ATTS;
  std::int32_t saved_size = SIZEOF_NON_STANDARD_INPUT_MEDIUM_SIZE_ATTS;
  NON_STANDARD_INPUT_MEDIUM_SIZE_ATTS = attrs;
  SIZEOF_NON_STANDARD_INPUT_MEDIUM_SIZE_ATTS = 5;

  int kind = 0;
  TLVariant value;
  // With neither 70940 nor a custom size on the item, the reader falls back to kind 1 with the
  // value 70901.
  scan_->RemoveAttributeValue(oid(70940));
  ReadInputMediumSize(scan_, kind, value);
  EXPECT_EQ(kind, 1);
  EXPECT_TRUE(value == oid(70901));

  // Kind 128 stores a custom size: the pair's first number, 297, goes to 71507 and its second,
  // 210, to 71506, with 71504 set to 0 and the unit in 71513.
  ASSERT_EQ(WriteInputMediumSize(scan_, 128, TLVariant(297, 210)), 0);
  TLVariant h, w, x, unit, standard;
  EXPECT_EQ(scan_->GetAttributeValue(h, oid(71507), 0), 0);
  EXPECT_EQ(static_cast<int>(h), 297);
  EXPECT_EQ(scan_->GetAttributeValue(w, oid(71506), 0), 0);
  EXPECT_EQ(static_cast<int>(w), 210);
  EXPECT_EQ(scan_->GetAttributeValue(x, oid(71504), 0), 0);
  EXPECT_EQ(static_cast<int>(x), 0);
  EXPECT_EQ(scan_->GetAttributeValue(unit, oid(71513), 0), 0);
  EXPECT_TRUE(unit == oid(71515));
  // A nonzero result means the attribute is not there: a custom size and the standard size in
  // 70940 exclude each other.
  EXPECT_NE(scan_->GetAttributeValue(standard, oid(70940), 0), 0);
  ReadInputMediumSize(scan_, kind, value);
  EXPECT_EQ(kind, 128);
  TLCore::tagDIMENSION size = static_cast<TLCore::tagDIMENSION>(value);
  EXPECT_EQ(size.first, 297);
  EXPECT_EQ(size.second, 210);

  ASSERT_TRUE(TLELoadResourceLibrary());
  std::string text;
  GetInputMediumSizeText(value, text);
  EXPECT_EQ(text, "297 x 210 mm");
  TLEFreeResourceLibrary();

  // Going back to a standard size must clear the custom attributes, or the next read would still
  // report kind 128.
  ASSERT_EQ(WriteInputMediumSize(scan_, 1, TLVariant(oid(70901))), 0);
  EXPECT_NE(scan_->GetAttributeValue(h, oid(71507), 0), 0);
  ReadInputMediumSize(scan_, kind, value);
  EXPECT_EQ(kind, 1);

  NON_STANDARD_INPUT_MEDIUM_SIZE_ATTS = saved;
  SIZEOF_NON_STANDARD_INPUT_MEDIUM_SIZE_ATTS = saved_size;
}

TEST_F(ItemHelpers, DefaultsByKindAndAttribute) {
  // The sixth argument of a row is its default: 71000 yields its 5, but 77020 yields 0 from the
  // same 5 because that attribute has a rule of its own. Type 2 gives an empty string and type 256
  // an undefined value.
  const struct {
    TLEAttsInfo row;
    bool undefined;
    std::string text;
    int number;
  } cases[] = {
      {TLEAttsInfo(77020, 8, 8, 0, 9, 5, nullptr, 0), false, "", 0},
      {TLEAttsInfo(71000, 8, 8, 0, 9, 5, nullptr, 0), false, "", 5},
      {TLEAttsInfo(71001, 2, 2, 0, 9, 0, nullptr, 0), false, "", 0},
      {TLEAttsInfo(71002, 256, 0, 0, 9, 0, nullptr, 0), true, "", 0},
  };
  for (const auto& c : cases) {
    TLVariant v = GetDefaultValue(scan_, c.row);
    EXPECT_EQ(v.IsUndefined(), c.undefined) << c.row.attribute;
    if (!c.undefined && c.row.type == 8) {
      EXPECT_EQ(static_cast<int>(v), c.number) << c.row.attribute;
    }
    if (c.row.type == 2) {
      EXPECT_STREQ(static_cast<const char*>(v), "");
    }
  }
  ASSERT_TRUE(TLELoadResourceLibrary());
  // For 77002 the default is a text that depends on the item, "Scan" here, whereas the type 2 row
  // above came out empty.
  TLVariant label = GetDefaultValue(scan_, TLEAttsInfo(77002, 2, 2, 0, 0, 0, nullptr, 0));
  EXPECT_STREQ(static_cast<const char*>(label), "Scan");
  TLEFreeResourceLibrary();
  for (int a : {70410, 73104, 73150, 74002}) EXPECT_FALSE(HasDefaultValue(a));
  EXPECT_TRUE(HasDefaultValue(70940));
  EXPECT_EQ(GetItemServiceType(scan_), 1);
}

TEST_F(ItemHelpers, OperatorInputsAndEmptyGroups) {
  int group = -1, position = -1;
  std::string name = "kept";
  // Nothing is removed for 70940, and a failed search must leave the caller's name as it was.
  EXPECT_FALSE(FindAndRemoveOperatorInput(scan_, 70940, &group, &position, &name));
  EXPECT_EQ(name, "kept");
  TLCore::TLSetupNode* setup = document_->GetSetupNode();
  ASSERT_NE(setup, nullptr);
  int groups = setup->GetEditGroupCount();
  // The new group holds no items, so the cleanup must take it away again and bring the count back
  // to where it started.
  setup->AddEditGroup(setup->CreateEditGroup("empty", "Empty"));
  ASSERT_EQ(setup->GetEditGroupCount(), groups + 1);
  RemoveEmptyEditGroups();
  EXPECT_EQ(setup->GetEditGroupCount(), groups);
}

TEST(TextHelpers, SlashesAndNumbers) {
  std::string t = "a\\b/c";
  TLEBackslashesToSlashes(t);
  EXPECT_EQ(t, "a/b/c");
  TLESlashesToBackslashes(t);
  EXPECT_EQ(t, "a\\b\\c");
  // Reading stops at the first character that is no digit, and leading zeros do not mean octal:
  // "0042x" is 42, not 34. In the other direction 7 is padded to four digits.
  EXPECT_EQ(TLETextToNumber("0042x"), 42);
  EXPECT_EQ(TLETextToNumber(nullptr), 0);
  EXPECT_EQ(TLENumberToText(7), "0007");
}

TEST(RegistryHelpers, FindsTheProductKeyAtAnyDepthIgnoringCase) {
  const char* base = "SOFTWARE\\WelbyTest";
  // Keys left by an interrupted run would change what the search finds, so the test starts from an
  // empty branch.
  fd::registry::delete_key(HKEY_CURRENT_USER, base);
  fd::registry::Key key;
  ASSERT_TRUE(key.create(HKEY_CURRENT_USER, std::string(base) + "\\Other\\Tool"));
  key.set_string("Name", "tool");
  key.set_string("InstallDir", "/opt/tool");
  ASSERT_TRUE(key.create(HKEY_CURRENT_USER, std::string(base) + "\\Suite\\Editor"));
  key.set_string("Name", "TLEDITOR");
  // Stored in another case than the search below uses, for both the directory and the name; the
  // path returned is still the key's own.
  key.set_string("InstallDir", "/OPT/Fleet");
  key.set_dword("FrameWidth", 800);

  std::string found;
  EXPECT_EQ(FindRegistryKey(HKEY_CURRENT_USER, base, "/opt/fleet", "tleditor", found), 0);
  EXPECT_EQ(found, std::string(base) + "\\Suite\\Editor");
  // 1000 means the base key exists but nothing below it matches, while 2 means the base key itself
  // is absent.
  EXPECT_EQ(FindRegistryKey(HKEY_CURRENT_USER, base, "/opt/other", "tleditor", found), 1000);
  EXPECT_EQ(FindRegistryKey(HKEY_CURRENT_USER, "SOFTWARE\\Absent", "/", "x", found), 2);

  TLERegKey holder;
  // This relies on the two failed searches having left the path from the first one in place.
  EXPECT_EQ(holder.Open(HKEY_CURRENT_USER, found.c_str()), 0);
  std::uint32_t width = 0;
  EXPECT_EQ(holder.QueryDword(width, "FrameWidth"), 0);
  EXPECT_EQ(width, 800u);
  EXPECT_EQ(holder.QueryDword(width, "FrameHeight"), 2);
  char buffer[4];
  std::uint32_t size = sizeof buffer;
  // Four bytes are too few, so the call returns 234 and sets size to what is needed: ten
  // characters of "/OPT/Fleet" plus the terminator make 11.
  EXPECT_EQ(holder.Query(buffer, "InstallDir", &size), 234);
  EXPECT_EQ(size, 11u);
  char big[32];
  size = sizeof big;
  EXPECT_EQ(holder.Query(big, "InstallDir", &size), 0);
  EXPECT_STREQ(big, "/OPT/Fleet");
  EXPECT_EQ(holder.SetDword(900, "FrameWidth"), 0);
  EXPECT_EQ(holder.Close(), 0);
  // The value is still in the registry, but a closed holder has no key to read it from.
  EXPECT_EQ(holder.QueryDword(width, "FrameWidth"), 2);
  bool created = false;
  EXPECT_EQ(holder.Create(HKEY_CURRENT_USER, (std::string(base) + "\\New").c_str(), &created), 0);
  EXPECT_TRUE(created);
  fd::registry::delete_key(HKEY_CURRENT_USER, base);
}

}  // namespace

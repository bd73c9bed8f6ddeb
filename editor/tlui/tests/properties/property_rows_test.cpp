// Rows of the attribute panes without windows: what a row shows, which
// editor it opens and whether enabled, how the panes' rows are built.
#include "TLEAttributeRows.h"
#include "TLEItemHelpers.h"
#include "TLEPropertyItem.h"
#include "TLESession.h"
#include "property_fixture.h"

#include <TLCore/TLServiceItem.h>
#include <TLCore/TLVariant.h>

#include <string>
#include <vector>

namespace {

using namespace proptest;
using TLCore::TLOIDs;
using TLCore::TLVariant;

TLOIDs oid(int id) { return static_cast<TLOIDs>(id); }

TEST(PropertyText, ShownTextPerValueType) {
  ASSERT_TRUE(TLELoadResourceLibrary());
  struct Case {
    int type;
    int attribute;
    TLEPropertyValue value;
    std::string shown;
  };
  TLEPropertyValue size;
  size.value = TLVariant(15, 20);
  TLEPropertyValue size_keyword;
  size_keyword.value = TLVariant(oid(70901));
  const std::vector<Case> cases = {
      {32, 70003, Text("secret"), "**********"},
      {32, 70003, Text(""), ""},
      {8, 75050, Text(""), ""},
      {8, 75050, Text("007"), "7"},
      {16, 75050, Text("12"), "12"},
      {128, 70940, size, "15 x 20 mm"},
      {128, 70940, size_keyword, "Auto"},
      {2, 70050, Text("Hello"), "Hello"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ValueDisplayText(c.type, c.attribute, c.value), c.shown) << c.type << " " << c.attribute;

  EXPECT_EQ(DestinationDisplayText("ftp://host/in/"), "host/in/");
  EXPECT_EQ(DestinationDisplayText("ftp://joe:secret@host/in/"), "joe:**********@host/in/");
  EXPECT_EQ(DestinationDisplayText("ftp://host/a@b"), "host/a@b");
  EXPECT_EQ(DestinationDisplayText("smb://server/share/dir"), "\\\\server\\share\\dir");
  EXPECT_EQ(DestinationDisplayText(""), "");

  std::string name;
  GetValueTypeName(32, name);
  EXPECT_EQ(name, TLELoadString(2007));
  GetValueTypeName(0, name);
  EXPECT_EQ(name, "");
}

TEST(PropertyText, ComboAndSpinValues) {
  EXPECT_EQ(std::string(static_cast<const char*>(ComboEntryValue("On", 1, 512).value)), "true");
  EXPECT_EQ(std::string(static_cast<const char*>(ComboEntryValue("On", 0, 512).value)), "false");
  EXPECT_EQ(std::string(static_cast<const char*>(ComboEntryValue("abc", 2, 4).value)), "abc");
  EXPECT_EQ(static_cast<int>(ComboEntryValue("12", 12, 16).value), 12);
  EXPECT_EQ(static_cast<TLOIDs>(ComboEntryValue("Auto", 70901, 1).value), oid(70901));
  EXPECT_EQ(static_cast<int>(SpinValue(-1).value), -1);
  EXPECT_EQ(SpinValue(-1).text, "");
  EXPECT_EQ(SpinValue(5).text, "5");
}

TEST_F(Properties, SettingsRowsOfAFileTransferWithTheProtocolRowSecond) {
  Open(flowtest::Sequence({flowtest::Scan(), flowtest::FileTransfer()}));
  Show(Item(9));
  ASSERT_GT(list_.Count(), 3);
  EXPECT_EQ(list_.GetItem(0)->Code(), 77002);
  EXPECT_EQ(list_.GetItem(1)->Code(), TLE_ROW_PROTOCOL);
  EXPECT_EQ(list_.GetItem(1)->Value().id, TLE_STR_FTP);
  EXPECT_TRUE(rows_.FtpDestination());
  for (int i = 0; i < list_.Count(); ++i) EXPECT_FALSE(list_.GetItem(i)->IsCategory());
  TLEPropertyItem* repository = rows_.Find(72001);
  ASSERT_NE(repository, nullptr);
  EXPECT_EQ(repository->DisplayText(), "host/in");

  // An smb destination selects the second choice.
  ASSERT_EQ(Item(9)->SetAttributeValue(oid(72001), TLVariant("smb://srv/share"), 0), 0);
  Show(Item(9));
  EXPECT_EQ(rows_.Find(TLE_ROW_PROTOCOL)->Value().id, TLE_STR_SMB);
  EXPECT_EQ(rows_.Find(72001)->DisplayText(), "\\\\srv\\share");
}

TEST_F(Properties, OperatorInputCategoriesShowTheirDetailRowsByFlags) {
  Open(flowtest::Sequence({flowtest::Scan(), flowtest::FileTransfer()}));
  Show(Item(9), true);
  // Categories only, all collapsed; the protocol category follows the first.
  for (int i = 0; i < list_.Count(); ++i) EXPECT_TRUE(list_.GetItem(i)->IsCategory());
  EXPECT_EQ(list_.GetItem(0)->Code(), 77002);
  EXPECT_EQ(list_.GetItem(1)->Code(), 0);
  EXPECT_EQ(list_.GetItem(1)->Title(), TLELoadString(2062));

  auto codes = [&](int attribute) {
    std::vector<int> out;
    auto* category = static_cast<TLEPropertyItemCategory*>(rows_.Find(attribute));
    for (const auto& row : category->Rows()) out.push_back(row->Code());
    return out;
  };
  // The label lacks bit 0: only its value row, which is a text row.
  EXPECT_EQ(codes(77002), (std::vector<int>{77002}));
  EXPECT_EQ(static_cast<TLEPropertyItemCategory*>(rows_.Find(77002))->FindRow(77002)->ValueType(), 2);
  EXPECT_EQ(codes(72006), (std::vector<int>{TLE_ROW_EDITABLE, TLE_ROW_DATA_TYPE, 72006, TLE_ROW_RANGE}));
  // Retry count and interval add their range row.
  EXPECT_EQ(codes(77020), (std::vector<int>{77020, TLE_ROW_RANGE}));

  auto* folder = static_cast<TLEPropertyItemCategory*>(rows_.Find(72006));
  EXPECT_EQ(folder->FindRow(TLE_ROW_EDITABLE)->Value().id, TLE_STR_NO);
  EXPECT_EQ(folder->FindRow(TLE_ROW_DATA_TYPE)->Value().text, TLELoadString(2000));
  EXPECT_EQ(folder->FindRow(TLE_ROW_RANGE)->DisplayText(), "0 - 64");
  // Expanding puts the rows after the category; collapsing takes them out.
  int index = list_.IndexOf(folder);
  int before = list_.Count();
  list_.ToggleCategory(index);
  EXPECT_EQ(list_.Count(), before + 4);
  EXPECT_EQ(list_.GetItem(index + 3)->Code(), 72006);
  list_.ToggleCategory(index);
  EXPECT_EQ(list_.Count(), before);
}

TEST_F(Properties, ScanSizeCategoryHasItsSizeTypeRow) {
  Open(flowtest::Sequence({flowtest::Scan(), flowtest::Print()}));
  Show(Item(1), true);
  auto* size = static_cast<TLEPropertyItemCategory*>(rows_.Find(70940));
  ASSERT_NE(size, nullptr);
  std::vector<int> codes;
  for (const auto& row : size->Rows()) codes.push_back(row->Code());
  EXPECT_EQ(codes, (std::vector<int>{TLE_ROW_EDITABLE, TLE_ROW_DATA_TYPE, TLE_ROW_SIZE_TYPE, 70940,
                                     TLE_ROW_RANGE}));
  EXPECT_EQ(size->FindRow(TLE_ROW_SIZE_TYPE)->Value().id, TLE_STR_STANDARD_SIZE);
  // The range row of a keyword setting shows nothing.
  EXPECT_EQ(size->FindRow(TLE_ROW_RANGE)->DisplayText(), "");
}

TEST_F(Properties, OverviewListsEveryOperatorInputReadOnly) {
  Open(flowtest::Sequence({flowtest::Scan("jt:label=\"in\""), flowtest::FileTransfer()}));
  // Make two settings operator inputs through the operator-input view.
  ASSERT_EQ(Item(9)->SetAttributeValue(oid(72006), TLVariant("dir"), 0), 0);
  ASSERT_EQ(Item(9)->SetAttributeValue(oid(70003), TLVariant(""), 0), 0);
  Show(Item(9), true);
  ASSERT_TRUE(Edit(TLE_ROW_EDITABLE, 72006));
  ASSERT_EQ(Commit(Choice(TLE_STR_YES)), 1);
  ASSERT_TRUE(Edit(TLE_ROW_EDITABLE, 70003));
  ASSERT_EQ(Commit(Choice(TLE_STR_YES)), 1);
  ASSERT_EQ(Item(9)->SetAttributeValue(oid(70003), TLVariant("pw"), 0), 0);
  ASSERT_EQ(Item(9)->SetAttributeValue(oid(77002), TLVariant("out"), 0), 0);

  list_.ResetContent();
  rows_.BuildOverview(document_);
  rows_.FillList(list_);
  ASSERT_EQ(list_.Count(), 1);
  auto* category = static_cast<TLEPropertyItemCategory*>(list_.GetItem(0));
  EXPECT_EQ(category->Title(), "out");
  ASSERT_EQ(category->Rows().size(), 2u);
  EXPECT_EQ(category->Rows()[1]->DisplayText(), "**********");
  list_.ToggleCategory(0);
  ASSERT_EQ(list_.Count(), 3);
  list_.OnSelChange(1);
  EXPECT_FALSE(list_.HasEditor());  // read-only rows open nothing
}

// Which editor a setting row opens, and whether it is enabled.
TEST_F(Properties, EditorOpeningRules) {
  Open(flowtest::Sequence({flowtest::Scan(), flowtest::Mail("", "PDF")}));
  TLCore::TLServiceItem* scan = Item(1);
  TLCore::TLServiceItem* mail = Item(7);
  ASSERT_NE(mail, nullptr);
  ASSERT_EQ(scan->SetAttributeValue(oid(71420), TLVariant(oid(71301)), 0), 0);
  ASSERT_EQ(WriteInputMediumSize(scan, 1, TLVariant(oid(70903))), 0);

  Show(scan);
  ASSERT_TRUE(Edit(70942));
  EXPECT_FALSE(list_.last->enabled);  // magnification is not Auto
  ASSERT_TRUE(Edit(71200));
  EXPECT_EQ(list_.last->request.kind, TLEEditorKind::kComboBox);
  EXPECT_EQ(list_.last->choices.size(), 4u);
  ASSERT_TRUE(Edit(71420));
  ASSERT_EQ(Commit(Keyword(71330)), 1);
  ASSERT_TRUE(Edit(70942));
  EXPECT_TRUE(list_.last->enabled);
  ASSERT_EQ(scan->SetAttributeValue(oid(71200), TLVariant(oid(71203)), 0), 0);
  EXPECT_FALSE(Edit(71170));  // no image mode for grayscale

  Show(mail);
  ASSERT_TRUE(Edit(70123));
  EXPECT_EQ(list_.last->request.kind, TLEEditorKind::kButton);
  EXPECT_EQ(list_.last->shown.buttonMode, 4);
  EXPECT_TRUE(list_.last->enabled);  // PDF can be protected
  ASSERT_TRUE(Edit(70112));
  EXPECT_EQ(list_.last->shown.buttonMode, 5);
  ASSERT_TRUE(Edit(74002));
  EXPECT_EQ(list_.last->shown.buttonMode, 1);
  EXPECT_FALSE(list_.last->enabled);  // not S/MIME
  EXPECT_FALSE(Edit(77020));  // retry is off
  ASSERT_TRUE(Edit(70050));
  EXPECT_EQ(list_.last->request.kind, TLEEditorKind::kEdit);
  EXPECT_FALSE(list_.last->request.password);
}

TEST_F(Properties, DestinationAndPasswordEditors) {
  Open(flowtest::Sequence({flowtest::Scan(), flowtest::FileTransfer()}));
  TLCore::TLServiceItem* ft = Item(9);
  ASSERT_EQ(ft->SetAttributeValue(oid(72001), TLVariant("ftp://joe:secret@host/in/"), 0), 0);
  Show(ft);
  ASSERT_TRUE(Edit(72001));
  EXPECT_EQ(list_.last->request.kind, TLEEditorKind::kEdit);
  EXPECT_EQ(list_.last->shown.text, "joe:**********@host/in/");
  ASSERT_TRUE(Edit(70003));
  EXPECT_TRUE(list_.last->request.password);
  EXPECT_FALSE(list_.last->request.numberOnly);

  ASSERT_EQ(ft->SetAttributeValue(oid(72001), TLVariant("smb://srv/share"), 0), 0);
  Show(ft);
  ASSERT_TRUE(Edit(72001));
  EXPECT_EQ(list_.last->request.kind, TLEEditorKind::kEditButton);
  EXPECT_EQ(list_.last->shown.text, "\\\\srv\\share");
}

TEST_F(Properties, DetailRowEditorsFollowTheOperatorEditableChoice) {
  Open(flowtest::Sequence({flowtest::Scan(), flowtest::Print()}));
  Show(Item(1), true);
  // While the size is not changeable by the operator, its type can be chosen
  // and the data type cannot be edited.
  ASSERT_TRUE(Edit(TLE_ROW_SIZE_TYPE, 70940));
  ASSERT_TRUE(Edit(TLE_ROW_DATA_TYPE, 70940));
  EXPECT_FALSE(list_.last->enabled);
  ASSERT_TRUE(Edit(TLE_ROW_EDITABLE, 70940));
  ASSERT_EQ(Commit(Choice(TLE_STR_YES)), 1);
  EXPECT_FALSE(Edit(TLE_ROW_SIZE_TYPE, 70940));
  ASSERT_TRUE(Edit(TLE_ROW_DATA_TYPE, 70940));
  EXPECT_TRUE(list_.last->enabled);
  EXPECT_EQ(list_.last->shown.buttonMode, 0);
  EXPECT_EQ(list_.last->shown.attributeId, 70940);
}

}  // namespace

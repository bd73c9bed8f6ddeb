// The commit rules: a row, its old value and the value its editor gives;
// what is written (checked in the document written and read back), which
// message refuses it and which rows follow.
#include "TLEItemHelpers.h"
#include "TLEModelInfo.h"
#include "TLEPropertyList.h"
#include "TLESession.h"
#include "property_fixture.h"

#include <TLCore/TLDirectionsDocument.h>
#include <TLCore/TLEditItemDetailInfo.h>
#include <TLCore/TLServiceItem.h>
#include <TLCore/TLServiceItemMeta.h>
#include <TLCore/TLSetupNode.h>
#include <TLCore/TLVariant.h>
#include <fd/ui_test_seam.h>

#include <QTemporaryDir>

#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace proptest;
using fd::ui::BoxAnswerer;
using TLCore::TLOIDs;
using TLCore::TLVariant;

TLOIDs oid(int id) { return static_cast<TLOIDs>(id); }

std::string TextOf(TLCore::TLServiceItem* item, int attribute) {
  TLVariant v;
  if (item->GetAttributeValue(v, oid(attribute), 0) != 0 || v.IsUndefined()) return "";
  return v.GetType() == TLCore::eVtOID ? v.GetName() : static_cast<const char*>(v);
}

int KeywordOf(TLCore::TLServiceItem* item, int attribute) {
  TLVariant v;
  if (item->GetAttributeValue(v, oid(attribute), 0) != 0 || v.IsUndefined()) return 0;
  return static_cast<int>(static_cast<TLOIDs>(v));
}

int RowKeyword(TLEPropertyItem* row) {
  return row->Value().value.IsUndefined() ? 0 : static_cast<int>(static_cast<TLOIDs>(row->Value().value));
}

TLCore::TLEditItemDetailInfo* InputOf(TLCore::TLServiceItem* item, int attribute) {
  TLCore::TLEditItemDetailInfo& input =
      item->GetEditItemDetailInfo(item->GetMeta()->GetAttribute(oid(attribute)));
  return input.GetType() == TLCore::TLEditItemDetailInfo::eUnknownItem ? nullptr : &input;
}

// Text rows: each refusal with its message, and the accepted value written.
TEST_F(Properties, TextAndNumberRowsRefuseWithTheirMessages) {
  Open(flowtest::Sequence({flowtest::Scan(), flowtest::Mail(), flowtest::BoxStore("0001")}));
  struct Case {
    int kind;
    int code;
    TLEPropertyValue value;
    int result;
    unsigned message;
  };
  TLEPropertyValue empty_number;
  empty_number.value = TLVariant(-1);
  TLEPropertyValue too_big;
  too_big.value = TLVariant(501);
  const std::vector<Case> cases = {
      {7, 70150, Text(""), 0, 1020},              // a mail address is required
      {7, 70150, Text("not an address"), 0, 1021},
      {7, 77002, Text(std::string(33, 'a')), 0, 1002},
      {7, 77002, Text(""), 0, 1002},               // optional, but at least one character
      {7, 70050, Text("Report"), 1, 0},
      {4, 71800, too_big, 0, 1005},
      {4, 71800, empty_number, 0, 1005},           // the box of a box store is required
  };
  for (const Case& c : cases) {
    BoxAnswerer boxes;
    Show(Item(c.kind));
    ASSERT_TRUE(Edit(c.code)) << c.code;
    int reselects = list_.reselects;
    EXPECT_EQ(Commit(c.value), c.result) << c.code << " " << c.value.text;
    EXPECT_EQ(list_.LastRefusal(), c.message) << c.code;
    EXPECT_EQ(boxes.requests().size(), c.message ? 1u : 0u);
    EXPECT_EQ(list_.reselects, reselects + (c.message ? 1 : 0));
    if (c.message) {
      EXPECT_EQ(boxes.requests()[0].type & fd::ui::MB_ICONMASK, fd::ui::MB_ICONEXCLAMATION);
    }
  }
  BoxAnswerer boxes;
  Show(Item(7));
  ASSERT_TRUE(Edit(70150));
  Commit(Text(""));
  ASSERT_EQ(boxes.requests().size(), 1u);
  EXPECT_NE(boxes.requests()[0].text.find(rows_.Find(70150)->Title()), std::string::npos);
  EXPECT_EQ(Reread(7, 70050), "Report");
}

TEST_F(Properties, NumbersStoreBoxesWithFourDigitsAndEmptyOptionalsRemoveTheSetting) {
  Open(flowtest::Sequence({flowtest::Scan(), flowtest::Print(), flowtest::BoxStore("0001")}));
  Show(Item(4));
  ASSERT_TRUE(Edit(71800));
  ASSERT_EQ(Commit(SpinValue(7)), 1);
  EXPECT_EQ(TextOf(Item(4), 71800), "0007");

  Show(Item(8));
  ASSERT_TRUE(Edit(75050));
  TLEPropertyValue empty;
  empty.value = TLVariant(-1);
  ASSERT_EQ(Commit(empty), 1);
  EXPECT_EQ(rows_.Find(75050)->DisplayText(), "");
  EXPECT_EQ(Item(8)->GetAttributeCount(oid(75050)), 0);
  EXPECT_EQ(Reread(4, 71800), "0007");
}

TEST_F(Properties, ProtocolSwitchClearsTheDestinationAndRetypesItsOperatorInput) {
  Open(flowtest::Sequence({flowtest::Scan(), flowtest::FileTransfer()}));
  TLCore::TLServiceItem* ft = Item(9);
  ASSERT_EQ(ft->SetAttributeValue(oid(72001), TLVariant("smb://srv/share"), 0), 0);
  Show(ft, true);
  ASSERT_TRUE(Edit(TLE_ROW_EDITABLE, 72001));
  ASSERT_EQ(Commit(Choice(TLE_STR_YES)), 1);
  ASSERT_NE(InputOf(ft, 72001), nullptr);
  int type = 0;
  InputOf(ft, 72001)->GetDestinationType(type);
  EXPECT_EQ(type, 6);

  for (int i = 0; i < list_.Count(); ++i)
    if (list_.GetItem(i)->IsCategory() && list_.GetItem(i)->Title() == TLELoadString(2062))
      list_.ToggleCategory(i);
  ASSERT_TRUE(Edit(TLE_ROW_PROTOCOL));
  ASSERT_EQ(Commit(Choice(TLE_STR_FTP)), 1);
  EXPECT_EQ(TextOf(ft, 72001), "ftp://");
  InputOf(ft, 72001)->GetDestinationType(type);
  EXPECT_EQ(type, 5);
  auto* category = static_cast<TLEPropertyItemCategory*>(rows_.Find(72001));
  EXPECT_EQ(category->FindRow(72001)->Value().text, "");
  EXPECT_EQ(Reread(9, 72001), "ftp://");
}

TEST_F(Properties, DestinationsAreStoredInTheirProtocolsForm) {
  Open(flowtest::Sequence({flowtest::Scan(), flowtest::FileTransfer()}));
  struct Case {
    std::string stored_before;
    std::string typed;
    int result;
    std::string stored;
  };
  const std::vector<Case> cases = {
      {"ftp://host/in/", "host/out", 1, "ftp://host/out/"},
      {"ftp://host/in/", "ftp://host/out/", 1, "ftp://host/out/"},
      // The masked password typed back keeps the stored one.
      {"ftp://joe:secret@host/in/", "joe:**********@host/new", 1, "ftp://joe:secret@host/new/"},
      {"ftp://joe:secret@host/in/", "joe:other@host/in/", 1, "ftp://joe:other@host/in/"},
      {"smb:", "\\\\srv\\share\\dir", 1, "smb://srv/share/dir"},
      {"smb:", "\\\\srv", 0, "smb:"},  // a bare server name
      {"smb:", "", 0, "smb:"},
  };
  for (const Case& c : cases) {
    BoxAnswerer boxes;
    ASSERT_EQ(Item(9)->SetAttributeValue(oid(72001), TLVariant(c.stored_before.c_str()), 0), 0);
    Show(Item(9));
    ASSERT_TRUE(Edit(72001));
    EXPECT_EQ(Commit(Text(c.typed)), c.result) << c.typed;
    EXPECT_EQ(TextOf(Item(9), 72001), c.stored) << c.typed;
    if (c.result) {
      EXPECT_EQ(rows_.Find(72001)->DisplayText().find("secret"), std::string::npos);
    }
  }
  EXPECT_EQ(TLEStoredDestination("h\\d", true, ""), "ftp://h/d/");
}

TEST_F(Properties, RetrySwitchFillsTheDefaultCountAndClearsIt) {
  Open(flowtest::Sequence({flowtest::Scan(), flowtest::Mail()}));
  ASSERT_EQ(Item(7)->SetAttributeValue(oid(77020), TLVariant(0), 0), 0);
  Show(Item(7));
  EXPECT_EQ(rows_.Find(77019)->DisplayText(), TLVariant(oid(70025)).GetName());
  ASSERT_TRUE(Edit(77019));
  ASSERT_EQ(Commit(ComboEntryValue("On", 1, 512)), 1);
  EXPECT_EQ(TextOf(Item(7), 77020), "1");  // the capability default
  EXPECT_EQ(rows_.Find(77020)->Value().text, "1");
  EXPECT_EQ(rows_.Find(77019)->DisplayText(), TLVariant(oid(70024)).GetName());
  EXPECT_TRUE(Edit(77020));
  EXPECT_EQ(Reread(7, 77020), "1");

  Show(Item(7));
  EXPECT_EQ(rows_.Find(77019)->Value().id, 1);
  ASSERT_TRUE(Edit(77019));
  ASSERT_EQ(Commit(ComboEntryValue("Off", 0, 512)), 1);
  EXPECT_EQ(TextOf(Item(7), 77020), "0");
  EXPECT_EQ(TextOf(Item(7), 77021), "60");
  EXPECT_EQ(rows_.Find(77021)->DisplayText(), "");
  EXPECT_FALSE(Edit(77020));
  EXPECT_EQ(Reread(7, 77020), "");
}

TEST_F(Properties, TheThirtyFirstOperatorInputIsRefused) {
  Open(flowtest::Sequence({flowtest::Scan(), flowtest::Mail()}));
  TLCore::TLSetupNode* setup = document_->GetSetupNode();
  TLCore::TLEditGroup* group = setup->CreateEditGroup("g", "Group");
  setup->AddEditGroup(group);
  for (int i = 0; i < 30; ++i) {
    TLCore::TLEditItemDetailInfo* input = nullptr;
    ASSERT_EQ(TLCore::TLEditItemDetailInfo::CreateInstance(TLCore::TLEditItemDetailInfo::eString, input), 0);
    input->SetName(("n" + std::to_string(i)).c_str());
    group->AddEditItemDetailInfo(input);
  }
  ASSERT_EQ(TLECountOperatorInputs(), 30);
  BoxAnswerer boxes;
  Show(Item(7), true);
  ASSERT_TRUE(Edit(TLE_ROW_EDITABLE, 70050));
  EXPECT_EQ(Commit(Choice(TLE_STR_YES)), 0);
  EXPECT_EQ(list_.LastRefusal(), 57348u);
  EXPECT_EQ(boxes.requests().size(), 1u);
  EXPECT_EQ(static_cast<TLEPropertyItemCategory*>(rows_.Find(70050))->FindRow(TLE_ROW_EDITABLE)->Value().id,
            TLE_STR_NO);
  EXPECT_EQ(InputOf(Item(7), 70050), nullptr);
  EXPECT_EQ(TLECountOperatorInputs(), 30);
}

TEST_F(Properties, OperatorInputMadeAndRemovedFromTheSecondPage) {
  Open(flowtest::Sequence({flowtest::Scan(), flowtest::Mail()}));
  TLCore::TLServiceItem* mail = Item(7);
  ASSERT_EQ(mail->SetAttributeValue(oid(70050), TLVariant("Scan"), 0), 0);
  Show(mail, true);
  ASSERT_EQ(document_->GetSetupNode()->GetEditGroupCount(), 0);
  ASSERT_TRUE(Edit(TLE_ROW_EDITABLE, 70050));
  ASSERT_EQ(Commit(Choice(TLE_STR_YES)), 1);
  // A group was made for it, named by a fresh identifier and labelled 2253.
  ASSERT_EQ(document_->GetSetupNode()->GetEditGroupCount(), 1);
  EXPECT_EQ(std::string(document_->GetSetupNode()->GetEditGroup(0)->GetLabel()), TLELoadString(2253));
  TLCore::TLEditItemDetailInfo* input = InputOf(mail, 70050);
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(input->GetType(), TLCore::TLEditItemDetailInfo::eString);
  EXPECT_EQ(std::string(static_cast<const char*>(input->GetValue())), "Scan");
  auto* category = static_cast<TLEPropertyItemCategory*>(rows_.Find(70050));
  EXPECT_EQ(category->FindRow(TLE_ROW_EDITABLE)->Value().id, TLE_STR_YES);
  EXPECT_EQ(TLECountOperatorInputs(), 1);

  ASSERT_TRUE(Edit(TLE_ROW_EDITABLE, 70050));
  ASSERT_EQ(Commit(Choice(TLE_STR_NO)), 1);
  EXPECT_EQ(InputOf(mail, 70050), nullptr);
  EXPECT_EQ(TLECountOperatorInputs(), 0);
  EXPECT_EQ(category->FindRow(TLE_ROW_DATA_TYPE)->Value().text, TLELoadString(2000));
}

TEST_F(Properties, AutoMagnificationWithMixedSizeBecomesOneHundred) {
  Open(flowtest::Sequence({flowtest::Scan(), flowtest::Print()}));
  TLCore::TLServiceItem* scan = Item(1);
  ASSERT_EQ(scan->SetAttributeValue(oid(71420), TLVariant(oid(71330)), 0), 0);
  ASSERT_EQ(scan->SetAttributeValue(oid(70942), TLVariant(oid(71352)), 0), 0);
  Show(scan);
  ASSERT_TRUE(Edit(70940));
  int redraws = list_.redraws;
  ASSERT_EQ(Commit(Keyword(70935)), 1);
  EXPECT_EQ(KeywordOf(scan, 71420), 71301);
  EXPECT_EQ(RowKeyword(rows_.Find(71420)), 71301);
  EXPECT_EQ(RowKeyword(rows_.Find(70942)), 71351);
  EXPECT_EQ(KeywordOf(scan, 70942), 71351);
  EXPECT_GT(list_.redraws, redraws);

  // Choosing Auto while the size is Mixed gives 100 again.
  ASSERT_TRUE(Edit(71420));
  ASSERT_EQ(Commit(Keyword(71330)), 1);
  EXPECT_EQ(RowKeyword(rows_.Find(71420)), 71301);
  EXPECT_EQ(Reread(1, 70940), TLVariant(oid(70935)).GetName());
}

TEST_F(Properties, GrayscaleLimitsTheResolutionWhenTheModelsSaySo) {
  Open(flowtest::Sequence({flowtest::Scan(), flowtest::Print()}));
  TLCore::TLServiceItem* scan = Item(1);
  ASSERT_EQ(scan->SetAttributeValue(oid(71230), TLVariant(oid(71235)), 0), 0);
  Show(scan);
  // The selected model does not ask for it: the colour mode is taken as is.
  ASSERT_TRUE(Edit(71200));
  ASSERT_EQ(Commit(Keyword(71203)), 1);
  EXPECT_EQ(RowKeyword(rows_.Find(71230)), 71235);

  list_.grayscale_rule = true;
  ASSERT_TRUE(Edit(71200));
  ASSERT_EQ(Commit(Keyword(71201)), 1);
  ASSERT_TRUE(Edit(71200));
  ASSERT_EQ(Commit(Keyword(71203)), 1);
  EXPECT_EQ(RowKeyword(rows_.Find(71230)), 71234);
  ASSERT_TRUE(Edit(71230));
  ASSERT_EQ(Commit(Keyword(71235)), 1);
  EXPECT_EQ(RowKeyword(rows_.Find(71230)), 71234);
  EXPECT_EQ(list_.last->shown.id, 71234);
  EXPECT_EQ(Reread(1, 71230), TLVariant(oid(71234)).GetName());
}

TEST_F(Properties, ChangedPasswordDropsItsEncryptedForm) {
  Open(flowtest::Sequence({flowtest::Scan(), flowtest::BoxStore("0001")}));
  TLCore::TLServiceItem* box = Item(4);
  ASSERT_EQ(box->SetAttributeValue(oid(70003), TLVariant("old"), 0), 0);
  ASSERT_EQ(box->SetAttributeValue(oid(77130), TLVariant("ENCRYPTED"), 0), 0);
  Show(box);
  ASSERT_TRUE(Edit(70003));
  ASSERT_EQ(Commit(Text("old")), 1);  // the same text keeps it
  EXPECT_EQ(box->GetAttributeCount(oid(77130)), 1);
  ASSERT_TRUE(Edit(70003));
  ASSERT_EQ(Commit(Text("new")), 1);
  EXPECT_EQ(box->GetAttributeCount(oid(77130)), 0);
  EXPECT_EQ(TextOf(box, 70003), "new");
}

TEST_F(Properties, MessageFileIsReadAsMarkupOrRefused) {
  Open(flowtest::Sequence({flowtest::Scan(), flowtest::Invoke()}));
  QTemporaryDir dir;
  std::string path = dir.filePath("message.xml").toStdString();
  std::ofstream(path) << "<?xml version=\"1.0\"?><note><to>desk</to></note>";
  Show(Item(10));
  ASSERT_TRUE(Edit(70410));
  TLEPropertyValue chosen = Text(path);
  chosen.changed = true;
  ASSERT_EQ(Commit(chosen), 1);
  EXPECT_EQ(rows_.Find(70410)->DisplayText(), TLELoadString(TLE_STR_FILE_SET));
  EXPECT_NE(TextOf(Item(10), 70410).find("<to>desk</to>"), std::string::npos);

  BoxAnswerer boxes;
  std::string missing = dir.filePath("none.xml").toStdString();
  ASSERT_TRUE(Edit(70410));
  EXPECT_EQ(Commit(Text(missing)), 0);
  EXPECT_EQ(list_.LastRefusal(), 1012u);
  ASSERT_EQ(boxes.requests().size(), 1u);
  EXPECT_NE(boxes.requests()[0].text.find(missing), std::string::npos);
  EXPECT_NE(flowtest::Written(document_).find("<to>desk</to>"), std::string::npos);
}

TEST_F(Properties, CertificateFileFailures) {
  Open(flowtest::Sequence({flowtest::Scan(), flowtest::Mail()}));
  QTemporaryDir dir;
  std::string junk = dir.filePath("junk.cer").toStdString();
  std::ofstream(junk) << "not a certificate";
  std::string empty = dir.filePath("empty.cer").toStdString();
  std::ofstream{empty};
  Show(Item(7));
  struct Case {
    std::string path;
    bool changed;
    int result;
    unsigned message;
  };
  for (const Case& c : std::vector<Case>{{junk, false, 1, 0}, {junk, true, 0, 1034},
                                         {empty, true, 0, 1034},
                                         {dir.filePath("none.cer").toStdString(), true, 0, 1034}}) {
    BoxAnswerer boxes;
    ASSERT_TRUE(Edit(74002));
    TLEPropertyValue v = Text(c.path);
    v.changed = c.changed;
    EXPECT_EQ(Commit(v), c.result) << c.path;
    EXPECT_EQ(list_.LastRefusal(), c.message) << c.path;
  }
  EXPECT_EQ(TextOf(Item(7), 74002), "");
}

TEST_F(Properties, FileFormatChangeResetsProtectionAndSignature) {
  Open(flowtest::Sequence({flowtest::Scan(), flowtest::Mail("", "PDF")}));
  TLCore::TLServiceItem* mail = Item(7);
  ASSERT_EQ(mail->SetAttributeValue(oid(70123), TLVariant(oid(70125)), 0), 0);
  Show(mail);
  ASSERT_TRUE(Edit(70100));
  ASSERT_EQ(Commit(Keyword(70101)), 1);
  EXPECT_EQ(RowKeyword(rows_.Find(70123)), 70124);
  EXPECT_EQ(KeywordOf(mail, 70123), 70124);
}

// A refused commit after a click on another row keeps the edited row and
// its editor; an accepted one moves on.
TEST_F(Properties, FocusProtocolKeepsTheRowOfARefusedCommit) {
  Open(flowtest::Sequence({flowtest::Scan(), flowtest::Mail()}));
  Show(Item(7));
  ASSERT_TRUE(Edit(70150));
  int edited = list_.EditIndex();
  list_.last->next = Text("");
  list_.last->answer_set = true;
  // The click on another entry takes the focus to the list: the commit waits.
  EXPECT_EQ(list_.OnEditKillFocus(TLEPropertyList::FocusTarget::kList, true), 1);
  EXPECT_TRUE(list_.CommitPending());
  BoxAnswerer boxes;
  list_.OnSelChange(edited + 1);
  EXPECT_EQ(boxes.requests().size(), 1u);
  EXPECT_EQ(list_.EditIndex(), edited);
  EXPECT_TRUE(list_.HasEditor());
  EXPECT_FALSE(list_.CommitPending());
  // The view asks to leave: refused again, and the row stays.
  EXPECT_EQ(list_.EndEdit(), 0);
  EXPECT_EQ(list_.EditIndex(), edited);

  // Focus lost while ending: the commit waits for the next selection, which
  // now accepts and moves on.
  list_.last->next = Text("b@example.com");
  EXPECT_EQ(list_.OnEditKillFocus(TLEPropertyList::FocusTarget::kElsewhere, false), 1);
  EXPECT_TRUE(list_.CommitPending());
  list_.OnSelChange(edited + 1);
  EXPECT_EQ(TextOf(Item(7), 70150), "b@example.com");
  EXPECT_EQ(list_.EditIndex(), edited + 1);
  // Focus lost to somewhere else outside an ending: committed at once.
  ASSERT_TRUE(Edit(70050));
  list_.last->next = Text("Now");
  list_.last->answer_set = true;
  EXPECT_EQ(list_.OnEditKillFocus(TLEPropertyList::FocusTarget::kElsewhere, false), 1);
  EXPECT_FALSE(list_.CommitPending());
  EXPECT_EQ(TextOf(Item(7), 70050), "Now");
  EXPECT_EQ(list_.EndEdit(), 1);
}

}  // namespace

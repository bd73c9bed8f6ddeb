#include "TLAttributeMetaImpl.h"
#include "TLEditItemDetailInfoImpl.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <memory>

namespace TLCore {
namespace {

using Item = TLEditItemDetailInfo;

struct ItemDeleter {
  void operator()(Item* item) const { Item::DeleteInstance(item); }
};
using ItemPtr = std::unique_ptr<Item, ItemDeleter>;

ItemPtr Make(Item::TLEditItemType type) {
  Item* item = nullptr;
  EXPECT_EQ(Item::CreateInstance(type, item), eSuccess);
  return ItemPtr(item);
}

TEST(EditItem, FactoryMakesTheFiveKindsOnly) {
  for (auto type : {Item::eDestination, Item::ePassword, Item::eChoice, Item::eString,
                    Item::eNumeric}) {
    ItemPtr item = Make(type);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetType(), type);
    EXPECT_EQ(&item->GetDetailInfo(), item.get());
    EXPECT_STREQ(item->GetName(), "");
    EXPECT_TRUE(item->GetValue().IsUndefined());
    EXPECT_EQ(item->GetPriority(), 0);
  }
  for (int bad : {0, 3, 4, 64}) {
    Item* item = reinterpret_cast<Item*>(0x1);
    EXPECT_EQ(Item::CreateInstance(static_cast<Item::TLEditItemType>(bad), item), eInvalidArgument);
    EXPECT_EQ(item, nullptr);
  }
  Item::DeleteInstance(nullptr);
  Item::DeleteInstance(&TLUnknownItemDetailInfo::Instance());  // never freed
  EXPECT_EQ(TLUnknownItemDetailInfo::Instance().GetType(), Item::eUnknownItem);
}

TEST(EditItem, LengthLimits) {
  ItemPtr text = Make(Item::eString);
  auto* impl = static_cast<TLEditItemDetailInfoImpl*>(text.get());
  int n = -1;
  EXPECT_EQ(text->GetMinLength(n), eSuccess);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(text->GetMaxLength(n), eSuccess);
  EXPECT_EQ(n, 32);
  EXPECT_FALSE(impl->IsMaxLengthSet());
  EXPECT_FALSE(impl->IsMinLengthSet());
  EXPECT_EQ(text->SetMaxLength(32), eSuccess);
  EXPECT_TRUE(impl->IsMaxLengthSet());
  EXPECT_EQ(text->SetMinLength(40), eInvalidArgument);
  EXPECT_FALSE(impl->IsMinLengthSet());
  EXPECT_EQ(text->SetMaxLength(50), eSuccess);
  EXPECT_EQ(text->SetMinLength(40), eSuccess);
  EXPECT_EQ(text->SetMaxLength(39), eInvalidArgument);
  EXPECT_EQ(text->SetMinLength(-1), eInvalidArgument);
  EXPECT_EQ(text->SetMaxLength(40), eSuccess);  // equal to the minimum
  EXPECT_EQ(text->GetMinLength(n), eSuccess);
  EXPECT_EQ(n, 40);
}

TEST(EditItem, ValueLimits) {
  ItemPtr number = Make(Item::eNumeric);
  auto* impl = static_cast<TLEditItemDetailInfoImpl*>(number.get());
  EXPECT_EQ(number->SetMaxValue(0), eSuccess);
  EXPECT_EQ(number->SetMinValue(1), eInvalidArgument);
  EXPECT_TRUE(impl->IsMaxValueSet());
  EXPECT_FALSE(impl->IsMinValueSet());
  EXPECT_EQ(number->SetMaxValue(-1), eInvalidArgument);
  int n = -1;
  EXPECT_EQ(number->GetMaxValue(n), eSuccess);
  EXPECT_EQ(n, 0);
}

TEST(EditItem, KindGuards) {
  std::string path = tltest::TempFolder() + "/item.csv";
  ASSERT_TRUE(TLCoreDebug::OpenLogFile(path.c_str()));
  ItemPtr number = Make(Item::eNumeric);
  ItemPtr text = Make(Item::eString);
  ItemPtr destination = Make(Item::eDestination);
  int n = 0;
  TLVariant v;
  struct Case {
    TLResult result;
    TLResult expected;
  } cases[] = {
      {number->SetMinLength(1), eNotPermitted},
      {text->GetMinValue(n), eNotPermitted},
      {text->SetDestinationType(2), eNotPermitted},
      {destination->SetDestinationType(99), eSuccess},  // any number is stored
      {text->GetUnitNameString(v), eNotPermitted},
      {number->SetUnitNamePosition(7), eSuccess},
      {number->GetCandidateCount(n), eNotPermitted},
      {number->AddCandidateValue("a", TLVariant(1), false), eNotPermitted},
      {TLUnknownItemDetailInfo::Instance().GetMaxLength(n), eNotPermitted},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, c.expected);
  TLCoreDebug::CloseLogFile();
  std::string log = tltest::ReadAll(path);
  EXPECT_NE(log.find("型が不正 [TLEditItemDetailInfo::eNumeric], "
                     "TLEditItemDetailInfoImpl::SetMinLength()"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("型が不正 [TLEditItemDetailInfo::eString]"), std::string::npos);
  EXPECT_NE(log.find("型が不正 [TLEditItemDetailInfo::eUnknownItem]"), std::string::npos);
}

TEST(EditItem, NumericValues) {
  ItemPtr number = Make(Item::eNumeric);
  ASSERT_EQ(number->SetValue(TLVariant("12")), eSuccess);
  TLVariant stored = number->GetValue();
  EXPECT_EQ(stored.GetType(), eVtInt);
  EXPECT_EQ(stored, 12);
  for (const char* bad : {"012", "1.5", "+3", "-", "", "1e3", "99999999999"}) {
    EXPECT_EQ(number->SetValue(TLVariant(bad)), eInvalidArgument) << bad;
    EXPECT_EQ(number->GetValue(), 12) << bad;
  }
  for (const char* zero : {"0", "-0"}) {
    EXPECT_EQ(number->SetValue(TLVariant(zero)), eSuccess);
    EXPECT_EQ(number->GetValue(), 0);
  }
  EXPECT_EQ(number->SetValue(TLVariant(-7)), eSuccess);
  EXPECT_EQ(number->GetValue(), -7);
}

TEST(EditItem, ValueRulesPerKind) {
  struct Case {
    Item::TLEditItemType type;
    TLVariant value;
    TLResult expected;
  } cases[] = {
      {Item::eString, TLVariant(7), eSuccess},
      {Item::eString, TLVariant(2.5), eSuccess},
      {Item::ePassword, TLVariant("pw"), eSuccess},
      {Item::ePassword, TLVariant(7), eSuccess},  // stored as its text
      {Item::eDestination, TLVariant(7), eInvalidArgument},
      {Item::eDestination, TLVariant("ftp://h/"), eSuccess},
      {Item::eDestination, TLVariant(static_cast<TLOIDs>(70011)), eSuccess},
      {Item::eChoice, TLVariant(3, 4), eSuccess},
      {Item::eChoice, TLVariant(1.0), eInvalidArgument},
  };
  for (const Case& c : cases) {
    ItemPtr item = Make(c.type);
    EXPECT_EQ(item->SetValue(c.value), c.expected) << c.type;
  }
  ItemPtr text = Make(Item::eString);
  text->SetValue(TLVariant(7));
  EXPECT_EQ(text->GetValue().GetType(), eVtString);
  EXPECT_STREQ(text->GetValue(), "7");
}

TEST(EditItem, PasswordsNeverReachTheLog) {
  std::string path = tltest::TempFolder() + "/secret.csv";
  ASSERT_TRUE(TLCoreDebug::OpenLogFile(path.c_str()));
  TLCoreDebug::SetOutputType(0xFFFFFFFFUL);
  ItemPtr password = Make(Item::ePassword);
  ItemPtr destination = Make(Item::eDestination);
  password->SetValue(TLVariant("hunter2"));
  EXPECT_STREQ(password->GetValue(), "hunter2");
  destination->SetValue(TLVariant("ftp://bob:hunter3@host/"));
  destination->GetValue();
  TLCoreDebug::CloseLogFile();
  TLCoreDebug::SetOutputType(0xFFFFFFF7UL);
  std::string log = tltest::ReadAll(path);
  EXPECT_EQ(log.find("hunter"), std::string::npos) << log;
  EXPECT_NE(log.find("設定 [********]"), std::string::npos) << log;
  EXPECT_NE(log.find("ftp://bob:********@host/"), std::string::npos) << log;
}

TEST(EditItem, Candidates) {
  std::string path = tltest::TempFolder() + "/choice.csv";
  ASSERT_TRUE(TLCoreDebug::OpenLogFile(path.c_str()));
  ItemPtr choice = Make(Item::eChoice);
  EXPECT_EQ(choice->AddCandidateValue("a", TLVariant(1), false), eSuccess);
  EXPECT_EQ(choice->AddCandidateValue("a", TLVariant(1), true), eInvalidArgument);
  EXPECT_EQ(choice->AddCandidateValue("b", TLVariant(1), true), eSuccess);
  EXPECT_EQ(choice->AddCandidateValue("c", TLVariant("Auto"), true), eSuccess);
  EXPECT_EQ(choice->AddCandidateValue("", TLVariant(2), false), eInvalidArgument);
  EXPECT_EQ(choice->AddCandidateValue(nullptr, TLVariant(2), false), eInvalidArgument);
  ItemPtr text = Make(Item::eString);
  EXPECT_EQ(text->AddCandidateValue("", TLVariant(2), false), eInvalidArgument);
  TLCoreDebug::CloseLogFile();
  EXPECT_NE(tltest::ReadAll(path).find("値が登録済みのため、追加せず [1]"), std::string::npos);

  int count = 0;
  ASSERT_EQ(choice->GetCandidateCount(count), eSuccess);
  EXPECT_EQ(count, 3);
  bool isDefault = false;
  EXPECT_EQ(choice->IsDefaultCandidate(1, isDefault), eSuccess);
  EXPECT_TRUE(isDefault);
  EXPECT_EQ(choice->IsDefaultCandidate(false, 1), eSuccess);
  EXPECT_EQ(choice->IsDefaultCandidate(1, isDefault), eSuccess);
  EXPECT_FALSE(isDefault);
  TLVariant label;
  EXPECT_EQ(choice->GetCandidateLabel(2, label), eSuccess);
  EXPECT_STREQ(label, "c");
  // Indexes outside the list change nothing.
  EXPECT_EQ(choice->GetCandidateLabel(3, label), eInvalidArgument);
  EXPECT_EQ(choice->GetCandidateLabel(-1, label), eInvalidArgument);
  EXPECT_EQ(choice->RemoveCandidateValue(3), eInvalidArgument);
  EXPECT_EQ(choice->SetCandidateLabel("x", 5), eInvalidArgument);

  // A keyword text resolves among the identifiers the attached attribute offers.
  TLEnumeratedAttributeMeta resolution("Resolution", static_cast<TLOIDs>(71230),
                                       static_cast<TLOIDs>(71235));
  resolution.AddCandidate(static_cast<TLOIDs>(71240));
  TLOIDs id = eOIDNone;
  EXPECT_EQ(choice->GetCandidateValue(2, id), eSuccess);
  EXPECT_EQ(id, 70901);  // without attribute: the first identifier of the keyword
  static_cast<TLEditItemDetailInfoImpl*>(choice.get())->SetAttributeMeta(&resolution);
  EXPECT_EQ(choice->GetCandidateValue(2, id), eSuccess);
  EXPECT_EQ(id, 71240);
  int number = 0;
  EXPECT_EQ(choice->GetCandidateValue(0, number), eSuccess);
  EXPECT_EQ(number, 1);
  EXPECT_EQ(choice->SetCandidateValue(TLVariant(9), 0), eSuccess);
  EXPECT_EQ(choice->RemoveCandidateValue(1), eSuccess);
  EXPECT_EQ(choice->GetCandidateValue(0, number), eSuccess);
  EXPECT_EQ(number, 9);
  EXPECT_EQ(choice->GetCandidateCount(count), eSuccess);
  EXPECT_EQ(count, 2);
}

TEST(EditItem, OtherProperties) {
  ItemPtr number = Make(Item::eNumeric);
  number->SetPriority(3);
  number->SetPriority(-1);
  EXPECT_EQ(number->GetPriority(), 3);
  number->SetName(nullptr);
  EXPECT_STREQ(number->GetName(), "");
  number->SetLabel("Copies");
  EXPECT_STREQ(number->GetLabel(), "Copies");
  number->SetRequired(true);
  number->SetHidden(true);
  EXPECT_TRUE(number->IsRequired());
  EXPECT_TRUE(number->IsHidden());
  EXPECT_EQ(number->SetUnitNameString("sheets"), eSuccess);
  TLVariant unit;
  EXPECT_EQ(number->GetUnitNameString(unit), eSuccess);
  EXPECT_STREQ(unit, "sheets");
  auto* impl = static_cast<TLEditItemDetailInfoImpl*>(number.get());
  EXPECT_EQ(impl->GetAddressXML(), nullptr);
  impl->SetAddressXML("<jt:Address/>");
  EXPECT_STREQ(impl->GetAddressXML(), "<jt:Address/>");
  impl->SetAssociationName("n");
  EXPECT_STREQ(number->GetAssociationName(), "n");
  EXPECT_TRUE(impl->HasAttributeMeta());
  ItemPtr choice = Make(Item::eChoice);
  EXPECT_FALSE(static_cast<TLEditItemDetailInfoImpl*>(choice.get())->HasAttributeMeta());
}

TEST(EditItem, TextForms) {
  EXPECT_EQ(DestinationTypeFromText("Fax/G4"), 2);
  EXPECT_STREQ(DestinationTypeToText(2), "Fax/G4");
  EXPECT_EQ(DestinationTypeFromText("fax/g4"), 0);
  EXPECT_STREQ(DestinationTypeToText(12), "");
  EXPECT_STREQ(DestinationTypeToText(0), "");
  EXPECT_EQ(DestinationTypeFromText("IFax/Certification"), 11);
  EXPECT_EQ(UnitNamePositionFromText("Right"), 2);
  EXPECT_STREQ(UnitNamePositionToText(1), "Left");
  EXPECT_EQ(EditItemTypeFromText("jt:IntegerType"), 32);
  EXPECT_EQ(EditItemTypeFromText(nullptr), 0);
  EXPECT_STREQ(EditItemTypeToText(8), "jt:ChoiceType");
  EXPECT_STREQ(EditItemTypeName(16), "TLEditItemDetailInfo::eString");
  EXPECT_STREQ(EditItemTypeName(5), "不明");
}

}  // namespace
}  // namespace TLCore

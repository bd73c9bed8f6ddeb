#include "TLAttribute.h"
#include "TLAttributeMetaImpl.h"
#include "TLHeaderInfoImpl.h"
#include "TLRelations.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <regex>

namespace TLCore {
namespace {

TEST(HeaderInfo, FieldsAndProfile) {
  TLHeaderInfoImpl header;
  EXPECT_EQ(header.GetProfile(), -1);
  EXPECT_EQ(header.GetCreatorIdentifier(), -1);
  EXPECT_TRUE(header.SetProfile(4));
  EXPECT_FALSE(header.SetProfile(3));
  EXPECT_EQ(header.GetProfile(), 4);
  header.SetName(nullptr);
  EXPECT_STREQ(header.GetName(), "");
  header.SetDescription("d");
  header.SetCreationDateTime(1185240030);
  EXPECT_STREQ(header.GetDescription(), "d");
  EXPECT_EQ(header.GetCreationDateTime(), 1185240030);
  EXPECT_STREQ(header.ToString(), " TLHeaderInfoImplImpl::ToString()");
  header.Reset();
  EXPECT_EQ(header.GetProfile(), -1);
  EXPECT_STREQ(header.GetDescription(), "");
  EXPECT_EQ(header.GetCreationDateTime(), 0);
}

TEST(HeaderInfo, ListsAndServiceKinds) {
  TLHeaderInfoImpl header;
  header.AddTargetInterpreter("1.3.6.1.4.1.1");
  header.AddTargetInterpreter("1.3.6.1.4.1.2");
  header.AddTargetInterpreter("");
  header.AddTargetInterpreter(nullptr);
  header.AddTargetInterpreter("1.3.6.1.4.1.1");  // no duplicate test
  EXPECT_EQ(header.GetTargetInterpreterCount(), 3);
  header.RemoveTargetInterpreter("1.3.6.1.4.1.1");
  EXPECT_STREQ(header.GetTargetInterpreter(0), "1.3.6.1.4.1.2");
  EXPECT_STREQ(header.GetTargetInterpreter(5), "");
  EXPECT_STREQ(header.GetExecutionHint(0), "");

  for (const char* hint : {"Distribute/SMTP/Secure", "Print", "print", "Acquire/Unknown"})
    header.AddExecutionHint(hint);
  header.UpdateServiceKinds();
  for (int kind = -1; kind <= 9; ++kind) {
    EXPECT_EQ(header.HasServiceKind(kind), kind == 3 || kind == 7) << kind;
  }
  EXPECT_TRUE(header.HasExecutionHint("print"));
  header.RemoveAllExecutionHints();
  EXPECT_TRUE(header.HasServiceKind(3));  // flags change only on an update
  header.UpdateServiceKinds();
  EXPECT_FALSE(header.HasServiceKind(3));
}

TEST(HeaderInfo, Keywords) {
  TLHeaderInfoImpl header;
  header.SetHumanKeyword(nullptr);
  EXPECT_EQ(header.GetKeywordCount(), 0);
  EXPECT_EQ(header.GetHumanKeyword(), nullptr);
  header.AddKeyword("machine", "Machine");
  header.SetHumanKeyword("monthly");
  EXPECT_STREQ(header.GetHumanKeyword(), "monthly");
  header.SetHumanKeyword(nullptr);
  EXPECT_STREQ(header.GetHumanKeyword(), "");
  EXPECT_EQ(header.GetKeywordCount(), 2);
  EXPECT_FALSE(header.HasUniqueKeyword());
  AddUniqueKeyword(header);
  EXPECT_TRUE(header.HasUniqueKeyword());
  std::string keyword = "kept", scope = "kept";
  ASSERT_TRUE(header.GetKeyword(2, keyword, scope));
  EXPECT_TRUE(std::regex_match(keyword, std::regex("_ID4R_[0-9A-F]{32}"))) << keyword;
  EXPECT_EQ(scope, "");
  keyword = "kept";
  EXPECT_FALSE(header.GetKeyword(3, keyword, scope));
  EXPECT_EQ(keyword, "kept");
}

// A container over a fixed list of elements.
class ListContainer : public TLRelationalElementContainer {
 public:
  std::vector<TLRelationalElement*> elements;
  TLRelationalElement* FindElementByID(int id) override {
    for (auto* e : elements)
      if (e->GetID() == id) return e;
    return nullptr;
  }
  TLRelationalElement* FindElementByName(const char* name) override {
    for (auto* e : elements)
      if (std::string(e->GetName()) == name) return e;
    return nullptr;
  }
};

TEST(Relations, IdsAreConsecutiveAndNeverReused) {
  TLRelationalElement a;
  TLRelationalElement b;
  EXPECT_EQ(b.GetID(), a.GetID() + 1);
  int next = TLRelationalElement::PeekNextID();
  { TLRelationalElement gone; }
  TLRelationalElement c;
  EXPECT_EQ(c.GetID(), next + 1);
  c.SetName("");
  c.SetName("/jt:Scanner/jt:Duplex");
  c.SetName(nullptr);
  EXPECT_STREQ(c.GetName(), "/jt:Scanner/jt:Duplex");
  c.SetXMLAttribute("xsi:type", "jt:ChoiceType");
  EXPECT_STREQ(c.GetXMLAttribute("xsi:type"), "jt:ChoiceType");
  EXPECT_STREQ(c.GetXMLAttribute("other"), "");
  c.AddNextAttributeInfoItem("jt:associationName", "n");
  EXPECT_EQ(c.GetNextAttributeInfoItem(0).second, "n");
  EXPECT_EQ(c.GetNextAttributeInfoItem(1).first, "");
}

TEST(Relations, ManagerResolvesThroughItsContainers) {
  TLRelationManager& manager = TLRelationManager::Instance();
  manager.ClearRelations();
  ListContainer first, second;
  TLRelationalElement input, attribute;
  first.elements.push_back(&input);
  second.elements.push_back(&attribute);
  manager.RegisterContainer(&first);
  manager.RegisterContainer(&second);
  manager.RegisterContainer(&first);
  manager.AddRelation(input.GetID(), attribute.GetID());
  manager.AddRelation(input.GetID(), attribute.GetID() + 1000);
  ASSERT_EQ(manager.GetRelationCount(), 2);
  TLRelationalElement* in = nullptr;
  TLRelationalElement* out = nullptr;
  EXPECT_TRUE(manager.GetRelation(0, in, out));
  EXPECT_EQ(in, &input);
  EXPECT_EQ(out, &attribute);
  EXPECT_FALSE(manager.GetRelation(1, in, out));
  EXPECT_FALSE(manager.GetRelation(2, in, out));
  manager.ClearRelations();
  EXPECT_EQ(manager.GetRelationCount(), 0);
  EXPECT_EQ(manager.FindElement(attribute.GetID()), &attribute);
  manager.UnregisterContainer(&first);
  manager.UnregisterContainer(&second);
  EXPECT_EQ(manager.FindElement(attribute.GetID()), nullptr);
}

TEST(Relations, InputItemsReleaseTheirOperatorInput) {
  TLEnumeratedAttributeMeta meta("Plex", static_cast<TLOIDs>(75100), static_cast<TLOIDs>(75101));
  TLAttribute attribute(&meta);
  TLAttribute other(&meta);
  TLEditItemDetailInfo* bound = nullptr;
  TLEditItemDetailInfo::CreateInstance(TLEditItemDetailInfo::eChoice, bound);
  attribute.SetEditItemDetailInfo(bound);
  {
    TLInputItem input(bound);
    input.RegisterAttribute(&attribute);
    input.RegisterAttribute(&other);  // keeps the first
    EXPECT_EQ(input.GetAttribute(), &attribute);
  }
  EXPECT_EQ(attribute.GetEditItemDetailInfo(), nullptr);  // dropped through the attribute
  TLEditItemDetailInfo* loose = nullptr;
  TLEditItemDetailInfo::CreateInstance(TLEditItemDetailInfo::eString, loose);
  { TLInputItem unbound(loose); }  // deletes the item itself (checked under ASan)
}

}  // namespace
}  // namespace TLCore

#include "TLAttribute.h"
#include "TLAttributeMetaImpl.h"
#include "TLDocumentSingleton.h"
#include "TLSetupNodeImpl.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

namespace TLCore {
namespace {

TLEditItemDetailInfo* NewItem(const char* name, int priority = 0, bool hidden = false,
                              TLEditItemDetailInfo::TLEditItemType type = TLEditItemDetailInfo::eString) {
  TLEditItemDetailInfo* item = nullptr;
  TLEditItemDetailInfo::CreateInstance(type, item);
  item->SetName(name);
  item->SetLabel(name);
  item->SetPriority(priority);
  item->SetHidden(hidden);
  return item;
}

class SetupNodeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    node_ = &DocumentSetupNode();
    node_->Clear();
    group_ = static_cast<TLEditGroupImpl*>(node_->CreateEditGroup("g", "Group"));
    node_->AddEditGroup(group_);
  }
  void TearDown() override { node_->Clear(); }
  TLSetupNodeImpl* node_ = nullptr;
  TLEditGroupImpl* group_ = nullptr;
};

TEST_F(SetupNodeTest, GroupsAreOwnedOnce) {
  EXPECT_EQ(node_->GetEditGroupCount(), 1);
  node_->AddEditGroup(group_);
  EXPECT_EQ(node_->GetEditGroupCount(), 1);
  EXPECT_EQ(node_->GetEditGroup(0), group_);
  EXPECT_EQ(node_->GetEditGroup(1), nullptr);
  EXPECT_STREQ(group_->GetName(), "g");
  TLEditGroup* loose = node_->CreateEditGroup("x", "X");
  node_->RemoveEditGroup(loose);  // not in the list: nothing deleted
  delete loose;
  node_->RemoveEditGroup(group_);
  EXPECT_EQ(node_->GetEditGroupCount(), 0);
}

TEST_F(SetupNodeTest, AnItemIsHeldByOneGroupOnly) {
  TLEditItemDetailInfo* item = NewItem("subject");
  group_->AddEditItemDetailInfo(item);
  auto* second = static_cast<TLEditGroupImpl*>(node_->CreateEditGroup("h", "Other"));
  node_->AddEditGroup(second);
  second->AddEditItemDetailInfo(item);  // refused: already held
  EXPECT_EQ(second->GetEditItemDetailInfoCount(), 0);
  EXPECT_TRUE(node_->HasEditItemDetailInfo(item));
  EXPECT_EQ(group_->RemoveEditItemDetailInfo(item), eSuccess);
  EXPECT_EQ(group_->RemoveEditItemDetailInfo(item), eNotFound);
  EXPECT_EQ(group_->RemoveEditItemDetailInfo(0), eInvalidArgument);
}

TEST_F(SetupNodeTest, ExtractAndInsertKeepTheInputItem) {
  TLEditItemDetailInfo* a = NewItem("a");
  TLEditItemDetailInfo* b = NewItem("b");
  TLEditItemDetailInfo* c = NewItem("c");
  for (auto* item : {a, b, c}) group_->AddEditItemDetailInfo(item);
  int id = group_->GetInputItem(2)->GetID();
  EXPECT_EQ(group_->ExtractEditItemDetailInfo(2), c);
  EXPECT_EQ(group_->GetEditItemDetailInfoCount(), 2);
  EXPECT_EQ(group_->InsertEditItemDetailInfo(c, 0), eSuccess);
  EXPECT_EQ(group_->GetEditItemDetailInfo(0), c);
  EXPECT_EQ(group_->GetInputItem(0)->GetID(), id);  // same input item, same ID
  group_->ExtractEditItemDetailInfo(1);  // a
  group_->InsertEditItemDetailInfo(a, 7);  // beyond the end: appended
  EXPECT_EQ(group_->GetEditItemDetailInfo(2), a);
  EXPECT_EQ(group_->ExtractEditItemDetailInfo(3), nullptr);
}

TEST_F(SetupNodeTest, RemovingAnInputRemovesItsNamesakes) {
  group_->AddEditItemDetailInfo(NewItem("dest"));
  group_->AddEditItemDetailInfo(NewItem("other"));
  group_->AddEditItemDetailInfo(NewItem("dest"));
  EXPECT_EQ(group_->RemoveEditItemDetailInfo(0), eSuccess);
  ASSERT_EQ(group_->GetEditItemDetailInfoCount(), 1);
  EXPECT_STREQ(group_->GetEditItemDetailInfo(0)->GetName(), "other");
}

TEST_F(SetupNodeTest, BoundInputsReleaseThroughTheirAttribute) {
  TLEnumeratedAttributeMeta meta("Plex", static_cast<TLOIDs>(75100), static_cast<TLOIDs>(75101));
  TLAttribute attribute(&meta);
  TLEditItemDetailInfo* item = NewItem("plex", 0, false, TLEditItemDetailInfo::eChoice);
  attribute.SetEditItemDetailInfo(item);
  TLRelationManager::Instance().ClearRelations();
  group_->AddEditItemDetailInfo(item, &attribute);
  EXPECT_TRUE(node_->IsAssociatedAttribute(&attribute));
  EXPECT_EQ(TLRelationManager::Instance().GetRelationCount(), 1);
  EXPECT_TRUE(group_->RequestRemove(item));
  EXPECT_EQ(attribute.GetEditItemDetailInfo(), nullptr);
  EXPECT_FALSE(node_->IsAssociatedAttribute(&attribute));
  TLEditItemDetailInfo* stray = NewItem("stray");
  EXPECT_FALSE(group_->RequestRemove(stray));
  TLEditItemDetailInfo::DeleteInstance(stray);
  TLRelationManager::Instance().ClearRelations();
}

// The group that holds ITEM, found by walking every group of NODE in order.
TLEditGroupImpl* HolderByWalk(TLSetupNodeImpl& node, const TLEditItemDetailInfo* item) {
  for (int g = 0; g < node.GetEditGroupCount(); ++g) {
    auto* group = static_cast<TLEditGroupImpl*>(node.GetEditGroup(g));
    for (int i = 0; TLInputItem* input = group->GetInputItem(i); ++i) {
      if (input->GetEditItemDetailInfo() == item) return group;
    }
  }
  return nullptr;
}

// Who holds an operator input is answered from an index kept by the groups;
// it must answer as a walk over the groups does after every kind of change,
// with and without the warning records that make the node ask each group.
TEST_F(SetupNodeTest, HoldersAreFoundAsByAWalk) {
  for (bool logged : {false, true}) {
    SCOPED_TRACE(logged ? "warnings logged" : "no log");
    std::string path = tltest::TempFolder() + "/holders.csv";
    if (logged) {
      ASSERT_TRUE(TLCoreDebug::OpenLogFile(path.c_str()));
    }
    auto* h = static_cast<TLEditGroupImpl*>(node_->CreateEditGroup("h", "H"));
    auto* k = static_cast<TLEditGroupImpl*>(node_->CreateEditGroup("k", "K"));
    node_->AddEditGroup(h);
    node_->AddEditGroup(k);
    auto* loose = static_cast<TLEditGroupImpl*>(node_->CreateEditGroup("l", "Loose"));
    TLEditItemDetailInfo* a = NewItem("a");
    TLEditItemDetailInfo* b = NewItem("b");
    TLEditItemDetailInfo* twin = NewItem("b");
    TLEditItemDetailInfo* c = NewItem("c");
    TLEditItemDetailInfo* elsewhere = NewItem("e");
    group_->AddEditItemDetailInfo(a);
    k->AddEditItemDetailInfo(b);
    k->AddEditItemDetailInfo(c);
    k->AddEditItemDetailInfo(twin);
    loose->AddEditItemDetailInfo(elsewhere);
    auto agree = [&](const char* step) {
      for (TLEditItemDetailInfo* item : {a, b, c}) {
        TLEditGroupImpl* walked = HolderByWalk(*node_, item);
        EXPECT_EQ(node_->FirstHolderOf(item), walked) << step << " " << item->GetName();
        EXPECT_EQ(node_->HasEditItemDetailInfo(item), walked != nullptr) << step;
        for (TLEditGroupImpl* group : {group_, h, k}) {
          EXPECT_EQ(group->HasEditItemDetailInfo(item), group == walked) << step;
        }
      }
      EXPECT_FALSE(node_->HasEditItemDetailInfo(elsewhere)) << step;
      EXPECT_TRUE(loose->HasEditItemDetailInfo(elsewhere)) << step;
    };
    agree("added");
    EXPECT_EQ(k->ExtractEditItemDetailInfo(1), c);
    agree("extracted");
    EXPECT_EQ(h->InsertEditItemDetailInfo(c, 0), eSuccess);
    EXPECT_EQ(HolderByWalk(*node_, c), h);
    agree("inserted");
    // The first holder lets go of the input and of its namesakes there.
    EXPECT_TRUE(node_->RequestRemove(b));
    EXPECT_EQ(k->GetEditItemDetailInfoCount(), 0);
    EXPECT_FALSE(node_->RequestRemove(elsewhere));
    agree("removed");
    EXPECT_TRUE(node_->RequestRemove(a));
    EXPECT_EQ(group_->GetEditItemDetailInfoCount(), 0);
    agree("removed again");
    delete loose;
    node_->RemoveEditGroup(h);
    node_->RemoveEditGroup(k);
    if (logged) {
      TLCoreDebug::CloseLogFile();
      EXPECT_NE(tltest::ReadAll(path).find("指定されたEditItemDetailInfoが見つからない"),
                std::string::npos);
    }
  }
}

TEST_F(SetupNodeTest, FindByXPath) {
  group_->AddEditItemDetailInfo(NewItem("subject", 7, false));
  group_->AddEditItemDetailInfo(NewItem("subject", 2, true));
  group_->AddEditItemDetailInfo(NewItem("body", 1, false));
  TLInputItem* first = group_->GetInputItem(0);
  TLInputItem* second = group_->GetInputItem(1);
  TLInputItem* third = group_->GetInputItem(2);
  struct Case {
    const char* xpath;
    TLInputItem* expected;
  } cases[] = {
      {"jt:OperatorInputs/jt:Group/jt:Input[1]", first},
      {"jt:OperatorInputs/jt:Group[1]/jt:Input[3]", third},
      {"jt:Group[0]/jt:Input[1]", nullptr},
      {"jt:Group[@jt:name='g']/jt:Input[1]", nullptr},
      {"jt:Group[2]/jt:Input[1]", nullptr},
      {"jt:Group/jt:Input[0]", nullptr},
      {"jt:Group/jt:Input", nullptr},
      {"jt:Group/jt:Input[4]", nullptr},
      {"jt:Input[1]", nullptr},
      {"jt:Group", nullptr},
      {"jt:Group/jt:Input[@jt:hidden='true' and @jt:name='subject']", second},
      {"jt:Group/jt:Input[@jt:hidden='false' and @jt:name='body']", third},
      {"jt:Group/jt:Input[@jt:name='subject' or @jt:name='body']", nullptr},
      {"jt:Group/jt:Input[@jt:name=sub ject]", nullptr},
      {"jt:Group/jt:Input[@jt:priority='07']", first},
      {"jt:Group/jt:Input[@jt:label = 'body']", third},
      {"jt:Group/jt:Input[@jt:required='false' and @jt:other='x']", nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(node_->FindEditItemDetailInfo(c.xpath), c.expected) << c.xpath;
  EXPECT_EQ(node_->FindElementByID(second->GetID()), second);
  EXPECT_EQ(node_->FindElementByID(0), nullptr);
  second->SetName("//jt:Setup/x");
  EXPECT_EQ(node_->FindElementByName("//jt:Setup/x"), second);
}

TEST_F(SetupNodeTest, OtherContentAndExceptionHandler) {
  node_->AppendOtherContent("<jt:Notifications/>");
  node_->AppendOtherContent("");
  node_->AppendOtherContent(nullptr);
  EXPECT_STREQ(node_->GetOtherContent(), "<jt:Notifications/>\n");
  node_->SetExceptionHandler("<jt:ExceptionHandler/>");
  node_->AddExceptionHandlerAttribute("jt:default", "AbortProcess");
  std::string name, value;
  EXPECT_TRUE(node_->GetExceptionHandlerAttribute(0, name, value));
  EXPECT_EQ(value, "AbortProcess");
  EXPECT_FALSE(node_->GetExceptionHandlerAttribute(1, name, value));
  EXPECT_FALSE(node_->GetExceptionHandlerAttribute(-1, name, value));
  node_->Clear();
  EXPECT_STREQ(node_->GetOtherContent(), "");
  EXPECT_STREQ(node_->GetExceptionHandler(), "");
  EXPECT_EQ(node_->GetExceptionHandlerAttributeCount(), 0);
  EXPECT_EQ(node_->GetEditGroupCount(), 0);
}

TEST(UnregisteredAttributes, CreateFindClear) {
  TLUnregisteredAttributes unregistered;
  TLRelationalElement* a = unregistered.CreateElement();
  TLRelationalElement* b = unregistered.CreateElement();
  b->SetName("//jt:Smtp/jt:Nothing");
  EXPECT_EQ(unregistered.FindElementByID(a->GetID()), a);
  EXPECT_EQ(unregistered.FindElementByName("//jt:Smtp/jt:Nothing"), b);
  EXPECT_EQ(unregistered.FindElementByName("x"), nullptr);
  unregistered.Clear();
  EXPECT_EQ(unregistered.GetCount(), 0);
}

}  // namespace
}  // namespace TLCore

/*
 * Checks how operator inputs are grouped, found, moved and removed in the setup part of a model
 * document. Groups own a list of input items, each with an ID and a name, and the tests reach them
 * by path, by index, by pointer or by ID. Extracted inputs wait in a pool shared by the groups
 * until they are inserted again. The last test covers elements kept outside the groups, which a
 * document reset discards.
 */
#include "ModelFixture.h"

#include "TLXPath.h"

namespace TLCore {
namespace {

using EditGroupTest = ModelTest;

// Group g1 holds subject, b and it's; group g2 holds x. The table then lists which path forms are
// understood and which find nothing.
TEST_F(EditGroupTest, FindsInputItemsByPath) {
  TLEditGroupImpl* first = Group("g1");
  TLEditItemDetailInfo* subject = Input("subject");
  subject->SetHidden(false);
  first->AddEditItemDetailInfo(subject);
  first->AddEditItemDetailInfo(Input("b"));
  TLEditItemDetailInfo* quoted = Input("it's");
  first->AddEditItemDetailInfo(quoted);
  TLEditGroupImpl* second = Group("g2");
  TLEditItemDetailInfo* x = Input("x");
  second->AddEditItemDetailInfo(x);

  // XPath has no escape for a quote inside a literal, so a name with an apostrophe cannot simply
  // be put between apostrophes. The helper builds a form that works, while the bare name in the
  // table is rejected.
  const std::string byName = "jt:Group[1]/jt:Input[@jt:name=" + XPathStringLiteral("it's") + "]";
  // Positions count from 1, so 0 and numbers past the end find nothing. A Group without a
  // predicate means the first one, but an Input needs a predicate. A Group is not found by name.
  // Attribute tests may be joined with "and", not with "or".
  struct Case {
    std::string path;
    TLEditItemDetailInfo* expected;
  } cases[] = {
      {"//jt:Setup/jt:OperatorInputs/jt:Group/jt:Input[1]/jt:Value", subject},
      {"jt:OperatorInputs/jt:Group[2]/jt:Input[1]", x},
      {"jt:Group[0]/jt:Input[1]", nullptr},
      {"jt:Group[@jt:name='g1']/jt:Input[1]", nullptr},
      {"jt:Group[3]/jt:Input[1]", nullptr},
      {"jt:Group[1]/jt:Input[0]", nullptr},
      {"jt:Group[1]/jt:Input", nullptr},
      {"jt:Group[1]/jt:Input[4]", nullptr},
      {"jt:Input[1]", nullptr},
      {"jt:Group[1]", nullptr},
      {"jt:Group[1]/jt:Input[@jt:hidden='false' and @jt:name='subject']", subject},
      {"jt:Group[1]/jt:Input[@jt:hidden='true' and @jt:name='subject']", nullptr},
      {"jt:Group[1]/jt:Input[@jt:name='b' or @jt:name='subject']", nullptr},
      {"jt:Group[1]/jt:Input[@jt:name=it's]", nullptr},
      {byName, quoted},
  };
  for (const Case& c : cases) {
    TLInputItem* found = setup().FindEditItemDetailInfo(c.path.c_str());
    EXPECT_EQ(found ? found->GetEditItemDetailInfo() : nullptr, c.expected) << c.path;
  }
  // Goes from path to ID and back to the element, which must be the same input item that the
  // second group holds.
  EXPECT_EQ(setup().FindElementByID(setup().FindEditItemDetailInfo("jt:Group[2]/jt:Input[1]")->GetID())
                ->GetID(),
            second->GetInputItem(0)->GetID());
  EXPECT_EQ(setup().FindElementByID(0), nullptr);
}

// Removal goes by the name of the given input: all three "dup" entries disappear with one call,
// and a second call finds none left.
TEST_F(EditGroupTest, RemovingAnInputRemovesEveryInputOfItsName) {
  TLEditGroupImpl* group = Group("g");
  TLEditItemDetailInfo* first = Input("dup");
  group->AddEditItemDetailInfo(first);
  group->AddEditItemDetailInfo(Input("other"));
  group->AddEditItemDetailInfo(Input("dup"));
  group->AddEditItemDetailInfo(Input("dup"));
  EXPECT_EQ(group->RemoveEditItemDetailInfo(first), eSuccess);
  ASSERT_EQ(group->GetEditItemDetailInfoCount(), 1);
  EXPECT_STREQ(group->GetEditItemDetailInfo(0)->GetName(), "other");
  EXPECT_EQ(group->RemoveEditItemDetailInfo(first), eNotFound);
  // One input remains, so 0 is the only valid index.
  EXPECT_EQ(group->RemoveEditItemDetailInfo(1), eInvalidArgument);
  EXPECT_EQ(group->RemoveEditItemDetailInfo(-1), eInvalidArgument);
  EXPECT_EQ(group->GetEditItemDetailInfo(1), nullptr);
  // Unnamed inputs identify nothing: removing one keeps the others.
  TLEditItemDetailInfo* unnamed = Input("");
  group->AddEditItemDetailInfo(unnamed);
  group->AddEditItemDetailInfo(Input(""));
  // Of "other" and two unnamed inputs, two entries must remain.
  EXPECT_EQ(group->RemoveEditItemDetailInfo(unnamed), eSuccess);
  EXPECT_EQ(group->GetEditItemDetailInfoCount(), 2);
}

TEST_F(EditGroupTest, ExtractAndInsertKeepTheInputItem) {
  TLEditGroupImpl* from = Group("from");
  TLEditGroupImpl* to = Group("to");
  for (const char* name : {"a", "b", "c"}) from->AddEditItemDetailInfo(Input(name));
  to->AddEditItemDetailInfo(Input("d"));
  // Taken before the extraction, because afterwards index 1 of this group holds "c".
  int id = from->GetInputItem(1)->GetID();
  TLEditItemDetailInfo* moved = from->ExtractEditItemDetailInfo(1);
  EXPECT_EQ(from->GetEditItemDetailInfoCount(), 2);
  // The extracted input belongs to no group and is counted in the pool. Inserting it takes it out
  // again and keeps its ID.
  EXPECT_EQ(TLEditGroupImpl::GetPoolSize(), 1);
  EXPECT_EQ(to->InsertEditItemDetailInfo(moved, 0), eSuccess);
  EXPECT_EQ(to->GetInputItem(0)->GetID(), id);
  EXPECT_EQ(TLEditGroupImpl::GetPoolSize(), 0);
  EXPECT_EQ(from->ExtractEditItemDetailInfo(5), nullptr);

  // Positions: beyond the end appends, 0 inserts at the front, negative appends.
  struct Case {
    int index;
    std::vector<std::string> names;
  } cases[] = {{5, {"b", "d", "n"}}, {1, {"b", "n", "d"}}, {0, {"n", "b", "d"}}, {-1, {"b", "d", "n"}}};
  for (const Case& c : cases) {
    TLEditItemDetailInfo* added = Input("n");
    EXPECT_EQ(to->InsertEditItemDetailInfo(added, c.index), eSuccess);
    std::vector<std::string> names;
    for (int i = 0; i < to->GetEditItemDetailInfoCount(); ++i)
      names.push_back(to->GetEditItemDetailInfo(i)->GetName());
    EXPECT_EQ(names, c.names) << c.index;
    to->RemoveEditItemDetailInfo(added);
  }
  TLEditGroupImpl* empty = Group("empty");
  EXPECT_EQ(empty->InsertEditItemDetailInfo(Input("e"), 0), eSuccess);
  EXPECT_EQ(empty->GetEditItemDetailInfoCount(), 1);
}

TEST_F(EditGroupTest, GroupsAndKeptContent) {
  TLEditGroup* group = setup().CreateEditGroup("n", "l");
  // Creating a group does not add it to the setup. Adding it twice still leaves one entry.
  EXPECT_EQ(setup().GetEditGroupCount(), 0);
  setup().AddEditGroup(group);
  setup().AddEditGroup(group);
  EXPECT_EQ(setup().GetEditGroupCount(), 1);
  EXPECT_EQ(setup().GetEditGroup(0), group);
  EXPECT_EQ(setup().GetEditGroup(1), nullptr);
  EXPECT_STREQ(group->GetName(), "n");
  EXPECT_STREQ(group->GetLabel(), "l");
  setup().RemoveEditGroup(group);
  EXPECT_EQ(setup().GetEditGroupCount(), 0);

  setup().AppendOtherContent("");
  setup().AppendOtherContent(nullptr);
  EXPECT_STREQ(setup().GetOtherContent(), "");
  setup().AppendOtherContent("a");
  setup().AppendOtherContent("b");
  // Each piece ends with its own newline, while the empty and null pieces added before left
  // nothing behind.
  EXPECT_STREQ(setup().GetOtherContent(), "a\nb\n");

  setup().AddExceptionHandlerAttribute("jt:a", "1");
  // With a bad index the call returns false and leaves both output strings as they were, which the
  // preset "kept" makes visible.
  std::string name = "kept", value = "kept";
  EXPECT_FALSE(setup().GetExceptionHandlerAttribute(-1, name, value));
  EXPECT_FALSE(setup().GetExceptionHandlerAttribute(1, name, value));
  EXPECT_EQ(name, "kept");
  EXPECT_TRUE(setup().GetExceptionHandlerAttribute(0, name, value));
  EXPECT_EQ(name + "=" + value, "jt:a=1");

  setup().Clear();
  EXPECT_STREQ(setup().GetOtherContent(), "");
  EXPECT_EQ(setup().GetExceptionHandlerAttributeCount(), 0);
}

TEST_F(EditGroupTest, UnregisteredAttributes) {
  TLUnregisteredAttributes& unregistered = *document().GetUnregisteredAttributes();
  TLRelationalElement* first = unregistered.CreateElement();
  TLRelationalElement* second = unregistered.CreateElement();
  EXPECT_EQ(second->GetID(), first->GetID() + 1);
  second->SetName("//jt:Nowhere");
  EXPECT_EQ(unregistered.FindElementByName("//jt:Nowhere"), second);
  EXPECT_EQ(unregistered.FindElementByID(first->GetID()), first);
  // An element is reachable through its own collection and through the shared relation manager by
  // the same ID.
  EXPECT_EQ(TLRelationManager::Instance().FindElement(second->GetID()), second);
  document().Reset();
  // The reference taken before the reset is still used here: the collection remains in place and
  // is only emptied.
  EXPECT_EQ(unregistered.GetCount(), 0);
}

}  // namespace
}  // namespace TLCore

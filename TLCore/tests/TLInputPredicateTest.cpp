/*
 * Checks how a condition text such as "@jt:name='subject'" is split into name and value pairs, and
 * how those pairs are tested against an input item. Two table-driven tests use TLInputPredicate:
 * the first looks at Parse() and GetConditions(), the second calls Parse() and then Test() on one
 * item filled by hand. Each table entry gets a fresh predicate, so no conditions carry over from
 * the entry before.
 */
#include "TLInputPredicate.h"
#include "TLXPath.h"

#include <TLCore/TLEditItemDetailInfo.h>

#include <gtest/gtest.h>

namespace TLCore {
namespace {

TEST(InputPredicate, ParseCases) {
  struct Case {
    const char* text;
    bool parses;
    std::vector<std::pair<std::string, std::string>> conditions;  // name, value
  } cases[] = {
      {"@jt:name='subject'", true, {{"@jt:name", "subject"}}},
      {"@jt:hidden='false' and @jt:name='subject'", true,
       {{"@jt:hidden", "false"}, {"@jt:name", "subject"}}},
      {"  @jt:priority = 7  ", true, {{"@jt:priority", "7"}}},
      {"@jt:name=\"it's\"", true, {{"@jt:name", "it's"}}},
      {"@jt:name=concat('a', \"'\", 'b')", true, {{"@jt:name", "a'b"}}},
      {"@jt:name='open", true, {{"@jt:name", "open"}}},
      {"@jt:name='a' and", true, {{"@jt:name", "a"}}},
      {"@jt:name", true, {{"@jt:name", ""}}},
      {"@jt:name='a' or @jt:name='b'", false, {}},
      {"@jt:name=two words", false, {}},
      {"@jt:name!='a'", true, {{"@jt:name!", "a"}}},  // an unknown name: selects nothing
      {"@jt:name 'a'", false, {}},
      {"@jt:name=concat('a'", false, {}},
  };
  for (const Case& c : cases) {
    TLInputPredicate predicate;
    ASSERT_EQ(predicate.Parse(c.text), c.parses) << c.text;
    if (!c.parses) continue;
    // The sizes must agree before the loop indexes both lists. ASSERT leaves the test here, where
    // EXPECT would go on and could read past the shorter list.
    ASSERT_EQ(predicate.GetConditions().size(), c.conditions.size()) << c.text;
    for (std::size_t i = 0; i < c.conditions.size(); ++i) {
      EXPECT_EQ(predicate.GetConditions()[i].name, c.conditions[i].first) << c.text;
      EXPECT_EQ(predicate.GetConditions()[i].value, c.conditions[i].second) << c.text;
    }
  }
}

TEST(InputPredicate, TestAgainstAnItem) {
  TLEditItemDetailInfo* item = nullptr;
  ASSERT_EQ(TLEditItemDetailInfo::CreateInstance(TLEditItemDetailInfo::eString, item), eSuccess);
  item->SetName("it's");
  item->SetLabel("Subject");
  item->SetHidden(false);
  item->SetRequired(true);
  item->SetPriority(7);
  // A known condition that fails decides the answer even when an unknown one follows:
  // hidden='true' and value='x' gives eNoMatch, while value='x' alone gives eUnknownCondition.
  // Priority '07' matches 7, so it is not compared as text; labels are, with exact case.
  struct Case {
    const char* text;
    TLInputPredicate::Match match;
  } cases[] = {
      {"@jt:hidden='false' and @jt:required='true'", TLInputPredicate::eMatch},
      {"@jt:hidden='true' and @jt:required='true'", TLInputPredicate::eNoMatch},
      {"@jt:priority='07'", TLInputPredicate::eMatch},
      {"@jt:label='Subject'", TLInputPredicate::eMatch},
      {"@jt:label='subject'", TLInputPredicate::eNoMatch},
      {"@jt:value='x'", TLInputPredicate::eUnknownCondition},
      {"@jt:hidden='true' and @jt:value='x'", TLInputPredicate::eNoMatch},
  };
  for (const Case& c : cases) {
    TLInputPredicate predicate;
    ASSERT_TRUE(predicate.Parse(c.text)) << c.text;
    EXPECT_EQ(predicate.Test(*item), c.match) << c.text;
  }
  // A predicate built from the name selects exactly that name, apostrophe
  // and all.
  TLInputPredicate byName;
  // The name holds an apostrophe, so plain single quotes around it would end the literal early.
  // XPathStringLiteral() has to choose a form that Parse() reads back whole.
  ASSERT_TRUE(byName.Parse(("@jt:name=" + XPathStringLiteral(item->GetName())).c_str()));
  EXPECT_EQ(byName.Test(*item), TLInputPredicate::eMatch);
  TLEditItemDetailInfo::DeleteInstance(item);
}

}  // namespace
}  // namespace TLCore

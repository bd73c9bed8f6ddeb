/*
 * Exercises the rules behind the setting pages without opening a dialog: the range check on typed
 * limits and defaults, and the lists that a choice page edits. The list tests load a record with
 * Init, edit it with Add, Remove and the move calls, then look at the lists, the combo selection
 * and the record that Write fills. A refusal is expected as a verdict holding a message number,
 * the control at fault and, where they apply, the limits to show.
 */
#include "TLESettingPageLogic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Arguments left out stand for zero limits and no inserted text.
TLEPageVerdict Verdict(unsigned message, int control, long first = 0, long second = 0,
                       std::string insert = {}) {
  TLEPageVerdict v;
  v.message = message;
  v.control = control;
  v.first = first;
  v.second = second;
  v.insert = std::move(insert);
  return v;
}

TEST(SettingPages, RangeChecksInOrder) {
  enum { kMin = 1, kMax = 2, kDefault = 3 };
  auto input = [](TLE_syntax_t kind, std::string min, std::string max, std::string def, int lower,
                  int upper, int attribute = 0) {
    TLERangeInput in;
    in.kind = kind;
    in.minText = std::move(min);
    in.maxText = std::move(max);
    in.defaultText = std::move(def);
    // These are the attribute's own limits, which the typed minimum and maximum must stay within;
    // the default is then held to the typed pair.
    in.lower = lower;
    in.upper = upper;
    in.attribute = attribute;
    in.displayName = "Address";
    in.minEdit = kMin;
    in.maxEdit = kMax;
    in.defaultEdit = kDefault;
    return in;
  };
  // The rows pin which fault is reported first. "min empty" leaves all three texts empty, yet only
  // the minimum is named. "min outside" has 11 above both the limit 10 and the maximum 5, and the
  // limit wins. In "number default outside", 10 fits 0..99 but not the typed 1..9, so the verdict
  // carries 1 and 9. An empty default is refused for a number but accepted for a password.
  const struct {
    const char* name;
    TLERangeInput in;
    TLEPageVerdict verdict;
  } cases[] = {
      {"min empty", input(TLE_SYNTAX_TEXT, "", "", "", 0, 10), Verdict(1026, kMin)},
      {"max empty", input(TLE_SYNTAX_TEXT, "1", "", "", 0, 10), Verdict(1025, kMax)},
      {"unreadable min", input(TLE_SYNTAX_NUMBER, "x", "5", "1", 0, 10), Verdict(1005, kMin, 0, 10)},
      {"min outside", input(TLE_SYNTAX_NUMBER, "11", "5", "1", 0, 10), Verdict(1005, kMin, 0, 10)},
      {"max below min", input(TLE_SYNTAX_NUMBER, "10", "5", "7", 0, 99), Verdict(1006, kMin)},
      {"max outside", input(TLE_SYNTAX_PASSWORD, "1", "40", "", 0, 32), Verdict(1005, kMax, 0, 32)},
      {"password valid", input(TLE_SYNTAX_PASSWORD, "1", "32", "", 0, 32), {}},
      {"text 0..0 refuses every default", input(TLE_SYNTAX_TEXT, "0", "0", "", 0, 0),
       Verdict(2383, kDefault)},
      {"text default too long", input(TLE_SYNTAX_TEXT, "1", "3", "abcd", 0, 64),
       Verdict(1002, kDefault, 1, 3)},
      {"text default invalid for the attribute", input(TLE_SYNTAX_TEXT, "1", "64", "no-at", 0, 64, 70150),
       Verdict(1021, kDefault, 0, 0, "Address")},
      {"text valid", input(TLE_SYNTAX_TEXT, "1", "64", "a@example.com", 0, 64, 70150), {}},
      {"number default empty", input(TLE_SYNTAX_NUMBER, "1", "9", "", 0, 99), Verdict(1008, kDefault)},
      {"number default outside", input(TLE_SYNTAX_NUMBER, "1", "9", "10", 0, 99),
       Verdict(1005, kDefault, 1, 9)},
      {"number valid", input(TLE_SYNTAX_NUMBER, "1", "9", "9", 0, 99), {}},
  };
  for (const auto& c : cases) EXPECT_EQ(TLECheckRangePage(c.in), c.verdict) << c.name;
}

TEST(SettingPages, TextChoiceListRules) {
  TLESyntaxInfo info;
  info.lower = 1;
  info.upper = 8;
  info.texts = {"abc", "", "Def"};
  info.defaultText = "DEF";
  TLEChoiceEntries entries(TLE_SYNTAX_TEXT_CHOICE, 0, "Name", 10, 11, 12);
  entries.Init(info);
  ASSERT_EQ(entries.List().size(), 2u);  // empty texts are left out
  EXPECT_EQ(entries.ComboSelection(), 1);  // default matched without regard to case

  // "ABC" counts as a duplicate of "abc", since the comparison ignores case; the next text has 9
  // characters against a limit of 8.
  EXPECT_EQ(entries.Add("ABC"), Verdict(1017, 11));
  EXPECT_EQ(entries.Add("123456789"), Verdict(1002, 11, 1, 8));
  EXPECT_TRUE(entries.Add("ghi").ok());
  EXPECT_EQ(entries.List().back().text, "ghi");
  EXPECT_EQ(entries.Combo().back().text, "ghi");

  // The list goes from abc, Def, ghi to abc, ghi, Def, and the returned value is the entry's new
  // index. Moving the first entry up leaves it at 0.
  EXPECT_EQ(entries.MoveUp(2), 1);
  EXPECT_EQ(entries.List()[1].text, "ghi");
  EXPECT_EQ(entries.MoveUp(0), 0);
  EXPECT_EQ(entries.Remove(1), "ghi");
  EXPECT_EQ(entries.Combo().size(), 2u);
  // The selection is now the first entry, so Write gives "abc" as the default and not the "DEF"
  // that Init received.
  EXPECT_EQ(entries.ComboSelection(), 0);

  TLESyntaxInfo out;
  entries.Write(out);
  EXPECT_EQ(out.texts, (std::list<std::string>{"abc", "Def"}));
  EXPECT_EQ(out.defaultText, "abc");
}

TEST(SettingPages, HundredCandidatesAndNumberTexts) {
  TLESyntaxInfo info;
  info.lower = 0;
  info.upper = 1000;
  TLEChoiceEntries entries(TLE_SYNTAX_NUMBER_CHOICE, 0, "", 10, 11, 12);
  entries.Init(info);
  // An empty list is reported on the list control, 10, whereas a refused candidate is reported on
  // the edit control, 11.
  EXPECT_EQ(entries.Validate(), Verdict(1007, 10));
  EXPECT_EQ(entries.Add("1001"), Verdict(1005, 11, 0, 1000));
  // Text that is no number gets the same verdict as a number outside the limits.
  EXPECT_EQ(entries.Add("x"), Verdict(1005, 11, 0, 1000));
  // Adds 100 to 198, which leaves room for exactly one more candidate.
  for (int i = 0; i < 99; ++i) ASSERT_TRUE(entries.Add(std::to_string(i + 100)).ok());
  EXPECT_TRUE(entries.CanAdd("7"));
  EXPECT_TRUE(entries.Add("7").ok());  // the 100th
  EXPECT_FALSE(entries.CanAdd("8"));
  // Dropping one of the 100 entries makes room again, but an empty text stays refused even then.
  entries.Remove(0);
  EXPECT_TRUE(entries.CanAdd("8"));
  EXPECT_FALSE(entries.CanAdd(""));

  // 007 beside 7: the texts differ, both carry 7; removing either drops the
  // first combo entry carrying 7.
  EXPECT_TRUE(entries.Add("007").ok());
  EXPECT_EQ(entries.List().back(), (TLEPageEntry{"007", 7}));
  std::size_t combo = entries.Combo().size();
  entries.Remove(static_cast<int>(entries.List().size()) - 1);
  ASSERT_EQ(entries.Combo().size(), combo - 1);
  EXPECT_EQ(entries.Combo().back(), (TLEPageEntry{"007", 7}));  // "7" went, not "007"
  EXPECT_EQ(entries.List().back(), (TLEPageEntry{"7", 7}));

  // With candidates present but none selected, the fault moves to the combo, control 12.
  entries.SelectCombo(-1);
  EXPECT_EQ(entries.Validate(), Verdict(1008, 12));
}

// The number 1 stands for true and 0 for false. When nothing is chosen, the default counts as
// chosen: with "false" as default only 1 is offered.
TEST(SettingPages, TrueFalseOffering) {
  const struct {
    std::list<std::string> chosen;
    std::string def;
    std::vector<int> offered;
  } cases[] = {
      {{}, "false", {1}},
      {{}, "true", {0}},
      {{"true"}, "true", {0}},
      {{"true", "false"}, "false", {}},
  };
  for (const auto& c : cases) {
    TLESyntaxInfo info;
    info.texts = c.chosen;
    info.defaultText = c.def;
    TLETwoListEntries entries(TLE_SYNTAX_BOOLEAN_CHOICE, 0, 1, 2);
    entries.Init(info);
    std::vector<int> offered;
    for (const TLEPageEntry& e : entries.Offered()) offered.push_back(e.number);
    EXPECT_EQ(offered, c.offered) << c.def << " " << c.chosen.size();
  }
}

TEST(SettingPages, KeywordListsMoveBetweenEachOther) {
  TLESyntaxInfo info;
  info.values = {70113, 70114};
  info.offeredValues = {70116};
  info.defaultKeyword = 70114;
  TLETwoListEntries entries(TLE_SYNTAX_KEYWORD_CHOICE, 0, 1, 2);
  entries.Init(info);
  EXPECT_EQ(entries.ComboSelection(), 1);
  EXPECT_FALSE(entries.Chosen()[0].text.empty());
  // Add takes an index into the offered list, not a keyword, and moves that entry to the end of
  // the chosen list.
  entries.Add(0);
  EXPECT_TRUE(entries.Offered().empty());
  EXPECT_EQ(entries.Chosen().back().number, 70116);
  entries.Remove(0);  // 70113 back to the offered list, its combo entry gone
  EXPECT_EQ(entries.Offered().back().number, 70113);
  EXPECT_EQ(entries.Combo().size(), 2u);
  // The chosen list was 70114, 70116 after the removal and is now 70116, 70114. The default stays
  // with the keyword 70114 although its index changed.
  EXPECT_EQ(entries.MoveDown(0), 1);
  TLESyntaxInfo out;
  entries.Write(out);
  EXPECT_EQ(out.values, (std::list<int>{70116, 70114}));
  EXPECT_EQ(out.defaultKeyword, 70114);
  entries.Remove(0);
  entries.Remove(0);
  EXPECT_EQ(entries.Validate(), Verdict(1007, 1));
}

}  // namespace

/*
 * Tests how a flow's values and operator inputs are held against the attribute rows of the device
 * models, and how inputs are repaired when those rows change. A repair takes two steps: Compare
 * notes where an input differs from the old row, then RepairInput uses those differences to fit it
 * to the new row. Above that, a tree holds a node for each service item and a check for each
 * attribute, and searches them for the first mismatch. Tests that need particular rows point the
 * global scan table at local arrays and put the saved pointer and size back at the end.
 */
#include "TLEFlowCheckTree.h"

#include "TLEItemHelpers.h"
#include "TLESession.h"

#include <TLCore/TLDirectionsDocument.h>
#include <TLCore/TLEditItemDetailInfo.h>
#include <TLCore/TLServiceItem.h>
#include <TLCore/TLVariant.h>
#include <tldevadapter.h>
#include <fd/testsupport.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using TLCore::TLEditItemDetailInfo;
using TLCore::TLOIDs;
using TLCore::TLVariant;

// The cast decides which kind of variant is built: a TLOIDs value makes a keyword, a plain int a
// whole number, and the consistency cases below use both.
TLOIDs oid(int id) { return static_cast<TLOIDs>(id); }

// Items come from CreateInstance, so they go back through DeleteInstance and not through plain
// delete.
struct Deleter {
  void operator()(TLEditItemDetailInfo* item) const { TLEditItemDetailInfo::DeleteInstance(item); }
};
using Input = std::unique_ptr<TLEditItemDetailInfo, Deleter>;

Input make(TLEditItemDetailInfo::TLEditItemType type) {
  TLEditItemDetailInfo* item = nullptr;
  // ASSERT_EQ returns without a value and so cannot be used in a function that returns one.
  EXPECT_EQ(TLEditItemDetailInfo::CreateInstance(type, item), 0);
  return Input(item);
}

Input keyword_choice(const std::vector<int>& keywords) {
  Input input = make(TLEditItemDetailInfo::eChoice);
  // No candidate starts as a default, so a default flag seen after a repair was set by the repair.
  for (int k : keywords) input->AddCandidateValue("x", TLVariant(oid(k)), false);
  return input;
}

Input text_choice(const std::vector<std::string>& texts) {
  Input input = make(TLEditItemDetailInfo::eChoice);
  // The text serves as both the label and the value of the candidate.
  for (const auto& t : texts) input->AddCandidateValue(t.c_str(), TLVariant(t.c_str()), false);
  return input;
}

Input limited(TLEditItemDetailInfo::TLEditItemType type, int min, int max) {
  Input input = make(type);
  // String items keep their limits as lengths, the others as values. One min and max pair serves
  // both, and limits() below reads it back by the same split.
  if (type == TLEditItemDetailInfo::eString) {
    input->SetMinLength(min);
    input->SetMaxLength(max);
  } else {
    input->SetMinValue(min);
    input->SetMaxValue(max);
  }
  return input;
}

// Candidate values as whole numbers (keywords) and the default flags.
std::vector<int> keywords(TLEditItemDetailInfo* input, std::vector<bool>* defaults = nullptr) {
  int count = 0;
  input->GetCandidateCount(count);
  std::vector<int> out;
  for (int i = 0; i < count; ++i) {
    int v = 0;
    // The type of the second argument selects the overload: an int receives the keyword as a
    // number, while texts() passes a variant to get the text.
    input->GetCandidateValue(i, v);
    out.push_back(v);
    bool d = false;
    input->IsDefaultCandidate(i, d);
    if (defaults) defaults->push_back(d);
  }
  return out;
}

std::vector<std::string> texts(TLEditItemDetailInfo* input) {
  int count = 0;
  input->GetCandidateCount(count);
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) {
    TLVariant v;
    input->GetCandidateValue(i, v);
    // The pointer belongs to the variant, which ends with this pass of the loop; push_back copies
    // the characters into a string before that.
    out.push_back(static_cast<const char*>(v));
  }
  return out;
}

std::pair<int, int> limits(TLEditItemDetailInfo* input) {
  int min = 0, max = 0;
  if (input->GetType() == TLEditItemDetailInfo::eString) {
    input->GetMinLength(min);
    input->GetMaxLength(max);
  } else {
    input->GetMinValue(min);
    input->GetMaxValue(max);
  }
  return {min, max};
}

TLEAttsInfo row(int type, int types, int min, int max, int def, const int* values) {
  // The attribute number is fixed, since these tests hand the row over directly and nothing looks
  // it up. The first kind is the default kind, the second the kinds allowed.
  return TLEAttsInfo(70100, type, types, min, max, def, values, 0);
}

// An operator input is compared with the old model's row when its check is
// made, then repaired against the new model's row.
TEST(FlowCheckRepair, KeywordChoiceFollowsTheNewModel) {
  // A row receives only a pointer to its candidates and no count, so each list needs the closing
  // -1.
  static const int old3[] = {70101, 70102, 70103, -1};
  static const int new4[] = {70101, 70102, 70103, 70104, -1};
  static const int new2[] = {70101, 70103, -1};
  const TLEAttsInfo old_row = row(TLE_VT_KEYWORD, TLE_VT_KEYWORD, 0, 0, 70101, old3);

  // What counts is whether the input offered all three old candidates. If so, it follows the new
  // model and gains 70104. If not, the shorter list is taken as a deliberate choice and can only
  // lose entries: {70101, 70102} against {70101, 70103} leaves {70101}, and 70103 is not added.
  // The row's default is marked only on an added candidate: 70104 gets the flag, a kept 70101 does
  // not.
  struct Case {
    const char* name;
    std::vector<int> offered;
    TLEAttsInfo new_row;
    bool changed;
    std::vector<int> after;
    std::vector<bool> defaults;
  } cases[] = {
      {"all of three, four now: all four offered", {70101, 70102, 70103},
       row(TLE_VT_KEYWORD, TLE_VT_KEYWORD, 0, 0, 70104, new4), true,
       {70101, 70102, 70103, 70104}, {false, false, false, true}},
      {"two of three: lacking one removed, none added", {70101, 70102},
       row(TLE_VT_KEYWORD, TLE_VT_KEYWORD, 0, 0, 70101, new2), true, {70101}, {false}},
      {"two of three, model grows: nothing added", {70101, 70102},
       row(TLE_VT_KEYWORD, TLE_VT_KEYWORD, 0, 0, 70101, new4), false, {70101, 70102},
       {false, false}},
      {"all of three, model shrinks", {70101, 70102, 70103},
       row(TLE_VT_KEYWORD, TLE_VT_KEYWORD, 0, 0, 70101, new2), true, {70101, 70103},
       {false, false}},
      {"row without candidate list: unchanged", {70101, 70102},
       row(TLE_VT_KEYWORD, TLE_VT_KEYWORD, 0, 0, 70101, nullptr), false, {70101, 70102},
       {false, false}},
      {"number-choice row: unchanged", {70101, 70102},
       row(TLE_VT_NUMBER, TLE_VT_INTEGER_CHOICE, 0, 0, 70101, new2), false, {70101, 70102},
       {false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Input input = keyword_choice(c.offered);
    TLEInputDifferences differences = TLEAttributeCheck::Compare(input.get(), old_row);
    // The flag means that the offer differs from the old row. The offers here are all taken from
    // the old list, so their size alone tells.
    EXPECT_EQ(differences.candidates, c.offered.size() != 3);
    // The return value tells whether the input was altered, so a row that gives nothing to repair
    // by must return false.
    EXPECT_EQ(TLEAttributeCheck::RepairInput(input.get(), c.new_row, differences), c.changed);
    std::vector<bool> defaults;
    EXPECT_EQ(keywords(input.get(), &defaults), c.after);
    EXPECT_EQ(defaults, c.defaults);
  }
}

TEST(FlowCheckRepair, TextChoiceDropsCandidatesOutsideTheBounds) {
  // Against the bounds 2 to 5, "a" is too short and "abcdefgh" too long. The last text takes six
  // bytes as stored here in UTF-8, so counting those bytes would wrongly drop it.
  Input input = text_choice({"a", "abcd", "abcdefgh", "\xe3\x81\x82\xe3\x81\x82"});
  const TLEAttsInfo new_row = row(TLE_VT_TEXT, TLE_VT_TEXT_CHOICE, 2, 5, 0, nullptr);
  // Empty differences are enough here: the length bounds apply whether or not the input matched
  // the old row.
  EXPECT_TRUE(TLEAttributeCheck::RepairInput(input.get(), new_row, {}));
  // Two Japanese characters are four bytes in the ANSI code page: kept.
  EXPECT_EQ(texts(input.get()), (std::vector<std::string>{"abcd", "\xe3\x81\x82\xe3\x81\x82"}));
  // The first repair has settled the list, so a second one finds nothing to change.
  EXPECT_FALSE(TLEAttributeCheck::RepairInput(input.get(), new_row, {}));
}

TEST(FlowCheckRepair, LimitsFollowBoundsTheUserLeftAlone) {
  using T = TLEditItemDetailInfo;
  // Each end is judged by itself. One that stood at the old bound moves to the new bound; one the
  // user had narrowed stays unless the new bounds exclude it. With input {1, 50}, old {1, 99} and
  // new {5, 99}, the 1 follows to 5 and the 50 stays. With input {3, 10}, old {0, 64} and new {5,
  // 64}, the 3 was narrowed but is now too low, so it is raised to 5.
  struct Case {
    const char* name;
    T::TLEditItemType type;
    std::pair<int, int> input, old_bounds, new_bounds;
    bool changed;
    std::pair<int, int> after;
  } cases[] = {
      {"number: min at old bound follows, narrowed max stays", T::eNumeric, {1, 50}, {1, 99},
       {5, 99}, true, {5, 50}},
      {"text: max above the new upper bound", T::eString, {0, 64}, {0, 64}, {0, 32}, true, {0, 32}},
      {"number: both at old bounds follow wider bounds", T::eNumeric, {1, 99}, {1, 99}, {0, 200},
       true, {0, 200}},
      {"number: narrowed limits inside wider bounds stay", T::eNumeric, {10, 20}, {1, 99},
       {0, 200}, false, {10, 20}},
      {"text: narrowed min below a raised bound is raised", T::eString, {3, 10}, {0, 64}, {5, 64},
       true, {5, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Input input = limited(c.type, c.input.first, c.input.second);
    // Text rows state their bounds as lengths, so the row's kind has to match the kind of item
    // built above.
    int kind = c.type == T::eString ? TLE_VT_TEXT : TLE_VT_NUMBER;
    TLEInputDifferences differences = TLEAttributeCheck::Compare(
        input.get(), row(kind, kind, c.old_bounds.first, c.old_bounds.second, 0, nullptr));
    EXPECT_EQ(TLEAttributeCheck::RepairInput(
                  input.get(), row(kind, kind, c.new_bounds.first, c.new_bounds.second, 0, nullptr),
                  differences),
              c.changed);
    EXPECT_EQ(limits(input.get()), c.after);
  }
}

TEST(FlowCheckConsistency, ClassesAndValues) {
  // The class numbers used below are 1 for keyword, 2 for text, 3 for number and 0 for a value
  // that is not checked.
  static const int keywords3[] = {70101, 70102, 70103, -1};
  Input choice = make(TLEditItemDetailInfo::eChoice);
  Input text = make(TLEditItemDetailInfo::eString);
  Input number = make(TLEditItemDetailInfo::eNumeric);
  // Class from the input item first, from the row's default kind when that gives 0.
  EXPECT_EQ(TLEAttributeCheck::CheckClass(choice.get(), row(1, TLE_VT_TEXT_CHOICE, 0, 0, 0, nullptr)), 2);
  // For a choice item the allowed kinds decide, even against the default kind.
  EXPECT_EQ(TLEAttributeCheck::CheckClass(choice.get(), row(1, TLE_VT_INTEGER_CHOICE, 0, 0, 0, nullptr)), 3);
  // On/off gives a choice item no class, so the default kind, a password, makes it text.
  EXPECT_EQ(TLEAttributeCheck::CheckClass(choice.get(), row(TLE_VT_PASSWORD, TLE_VT_ON_OFF, 0, 0, 0, nullptr)), 2);
  EXPECT_EQ(TLEAttributeCheck::CheckClass(choice.get(), row(TLE_VT_KEYWORD, TLE_VT_KEYWORD, 0, 0, 0, nullptr)), 1);
  // A string or numeric item settles the class by itself, although the row's default kind says
  // otherwise here and in the next line.
  EXPECT_EQ(TLEAttributeCheck::CheckClass(text.get(), row(TLE_VT_NUMBER, 0, 0, 0, 0, nullptr)), 2);
  EXPECT_EQ(TLEAttributeCheck::CheckClass(number.get(), row(TLE_VT_TEXT, 0, 0, 0, 0, nullptr)), 3);
  // Without an input item only the row's default kind is left; a custom size has no class and
  // gives 0.
  EXPECT_EQ(TLEAttributeCheck::CheckClass(nullptr, row(TLE_VT_NUMBER, 0, 0, 0, 0, nullptr)), 3);
  EXPECT_EQ(TLEAttributeCheck::CheckClass(nullptr, row(TLE_VT_CUSTOM_SIZE, 0, 0, 0, 0, nullptr)), 0);

  const TLEAttsInfo keyword_row = row(TLE_VT_KEYWORD, TLE_VT_KEYWORD, 0, 0, 0, keywords3);
  // The lower bound of 2 refuses "a" but not the empty text, which passes as a case of its own.
  const TLEAttsInfo text_row = row(TLE_VT_TEXT, TLE_VT_TEXT, 2, 4, 0, nullptr);
  // Asked from the library instead of written out, so the test does not depend on the spelling of
  // the keyword's name.
  std::string name_102 = TLVariant(oid(70102)).GetName();
  // Darkness steps, whose keyword texts are numbers ("-30", "0", "30").
  static const int steps[] = {71520, 71521, 71522, -1};
  // The bounds are wide on purpose: 60 lies within -100 to 100 and is still refused, because a
  // keyword row accepts a number only if a listed keyword has it as its text.
  const TLEAttsInfo step_row = row(TLE_VT_KEYWORD, TLE_VT_KEYWORD, -100, 100, 71521, steps);
  // The class chooses the rule and the row supplies its data. That is why 100000 passes against a
  // text row with class 3, and why class 1 fails when the row has no candidate list.
  struct Case {
    const char* name;
    TLVariant value;
    int check_class;
    TLEAttsInfo row;
    bool consistent;
  } cases[] = {
      {"keyword among candidates", TLVariant(oid(70102)), 1, keyword_row, true},
      {"keyword not among candidates", TLVariant(oid(70104)), 1, keyword_row, false},
      {"keyword name as text", TLVariant(name_102.c_str()), 1, keyword_row, true},
      {"text that is no keyword name", TLVariant("nothing"), 1, keyword_row, false},
      {"number read from a listed keyword's text", TLVariant(oid(-30)), 1, step_row, true},
      {"number as a whole number", TLVariant(0), 1, step_row, true},
      {"number no listed keyword names", TLVariant(oid(60)), 1, step_row, false},
      {"row without candidates", TLVariant(oid(70102)), 1,
       row(TLE_VT_KEYWORD, TLE_VT_KEYWORD, 0, 0, 0, nullptr), false},
      {"empty text", TLVariant(""), 2, text_row, true},
      {"text within bounds", TLVariant("abc"), 2, text_row, true},
      {"text too long", TLVariant("abcde"), 2, text_row, false},
      {"text too short", TLVariant("a"), 2, text_row, false},
      {"numbers are not checked", TLVariant(100000), 3, text_row, true},
      {"class 0 is not checked", TLVariant("anything"), 0, keyword_row, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TLEAttributeCheck::IsValueConsistent(c.value, c.check_class, c.row), c.consistent);
  }
}

class FlowCheckTree : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string text =
        fd::test::read_text(std::string(FD_SOURCE_DIR) + "/TLCore/tests/data/reader/services.xml");
    // Stops before a document that could not be read is made the current one.
    ASSERT_EQ(TLCore::TLDirectionsDocument::CreateInstanceEx(text.c_str(), &document_), 0);
    TLESetCurrentDocument(document_);
  }
  // Clears the global current document, so that it does not carry over into the next test.
  void TearDown() override { TLESetCurrentDocument(nullptr); }
  TLCore::TLDirectionsDocument* document_ = nullptr;
};

TEST_F(FlowCheckTree, NodesDepthFirstWithRisingSerialsAndRepairSettles) {
  TLCore::TLDocumentProcess* process = document_->GetDocumentProcess();
  std::vector<TLCore::TLServiceItem*> walked;
  // Visits an item before its followers, which is the order CollectNodes has to reproduce. It is a
  // std::function because the lambda calls itself.
  std::function<void(TLCore::TLServiceItem*)> walk = [&](TLCore::TLServiceItem* item) {
    walked.push_back(item);
    for (int i = 0; i < item->GetNextServiceItemCount(); ++i) walk(item->GetNextServiceItem(i));
  };
  for (int i = 0; i < process->GetNextServiceItemCount(); ++i) walk(process->GetNextServiceItem(i));
  // With a single item the comparisons of neighbouring nodes below would never run.
  ASSERT_GT(walked.size(), 1u);

  TLEFlowCheckTree tree(process);
  // Must come before the loop, which expects that no checked attribute has an undefined value.
  tree.FillAllMissingDefaults();
  std::vector<TLEFlowCheckNode*> nodes;
  ASSERT_EQ(tree.CollectNodes(nodes), static_cast<int>(walked.size()));
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    EXPECT_EQ(nodes[i]->GetItem(), walked[i]);
    EXPECT_TRUE(nodes[i]->IsActive());
    if (i > 0) {
      // Serials need to rise but not to be consecutive.
      EXPECT_GT(nodes[i]->GetSerial(), nodes[i - 1]->GetSerial());
    }
    for (const auto& check : nodes[i]->GetChecks()) {
      TLEAttsInfo r;
      EXPECT_TRUE(check->GetRow(r));
      EXPECT_EQ(r.attribute, check->GetAttribute());
      EXPECT_FALSE(check->GetCurrentValue().IsUndefined());
      if (check != nodes[i]->GetChecks().front()) {
        // Steps back to the previous element through the address of the reference, which works
        // because the checks lie next to each other in memory and the first one is skipped.
        EXPECT_GT(check->GetSerial(), (&check)[-1]->GetSerial());
      }
    }
  }

  // A second tree numbers on from the first.
  TLEFlowCheckTree again(process);
  std::vector<TLEFlowCheckNode*> later;
  again.CollectNodes(later);
  // Numbering is shared between trees, so even the first node of the second tree comes after the
  // last node of the first.
  EXPECT_GT(later.front()->GetSerial(), nodes.back()->GetSerial());

  // The result is ignored here, since it depends on the sample flow whether anything needs repair;
  // only the second call has a fixed answer.
  tree.RepairAll();
  EXPECT_FALSE(tree.RepairAll());  // a repaired flow needs no second repair

  TLEFlowCheckNode* node = nullptr;
  TLEAttributeCheck* check = nullptr;
  // True means that no mismatch was found, and only false fills in node and check. Either may
  // happen with this document, so the rest is conditional.
  if (!tree.FindFirstMismatch(node, check)) {
    ASSERT_NE(node, nullptr);
    ASSERT_NE(check, nullptr);
    EXPECT_FALSE(check->IsConsistent());
    // An inactive node is passed over.
    node->SetActive(false);
    TLEFlowCheckNode* next = nullptr;
    TLEAttributeCheck* next_check = nullptr;
    if (!tree.FindFirstMismatch(next, next_check)) {
      EXPECT_NE(next, node);
    }
  }
}

TEST_F(FlowCheckTree, AttributeWhoseRowDisappearedIsTheFirstMismatch) {
  TLCore::TLDocumentProcess* process = document_->GetDocumentProcess();
  ASSERT_GT(process->GetNextServiceItemCount(), 0);
  TLCore::TLServiceItem* scan = process->GetNextServiceItem(0);
  ASSERT_EQ(GetItemServiceType(scan), 1);
  // Black-and-white colour mode, a keyword the row below lists.
  ASSERT_EQ(scan->SetAttributeValue(oid(71200), TLVariant(oid(71204)), 0), 0);
  const int candidates[] = {71204, -1};

  // The models accept the scan's colour mode; then a model without the setting.
  TLEAttsInfo with_row[] = {TLEAttsInfo(71200, TLE_VT_KEYWORD, TLE_VT_KEYWORD, 0, 0,
                                        candidates[0], candidates, 0)};
  TLEAttsInfo without_row[] = {TLEAttsInfo(70100, TLE_VT_KEYWORD, TLE_VT_KEYWORD, 0, 0, 0,
                                           candidates, 0)};
  // The table is a global pointer with a separate size. Both are saved, because the arrays above
  // end with this test.
  TLEAttsInfo* saved = SCAN_ATTS_INFO;
  std::int32_t saved_size = SIZEOF_SCAN_ATTS_INFO;
  SCAN_ATTS_INFO = with_row;
  SIZEOF_SCAN_ATTS_INFO = 1;

  {
    TLEFlowCheckTree tree(process);
    std::vector<TLEFlowCheckNode*> nodes;
    tree.CollectNodes(nodes);
    ASSERT_EQ(nodes.front()->GetItem(), scan);
    // The table now has one row, so the scan node gets exactly one check.
    ASSERT_EQ(nodes.front()->GetChecks().size(), 1u);
    // The reference is kept while the table is swapped below, to show that the check looks up its
    // row anew and does not hold on to the old one.
    TLEAttributeCheck& check = *nodes.front()->GetChecks().front();
    EXPECT_EQ(check.GetCheckClass(), 1);
    EXPECT_TRUE(check.IsConsistent());
    TLEFlowCheckNode* node = nullptr;
    TLEAttributeCheck* found = nullptr;
    if (!tree.FindFirstMismatch(node, found)) {
      // Other services in the flow may still mismatch, so only the scan node is ruled out.
      EXPECT_NE(node, nodes.front());
    }

    // The size stays as it is, since this table also has one row.
    SCAN_ATTS_INFO = without_row;
    // IsValueConsistent lets class 0 pass, but a check whose row is gone must still report a
    // mismatch.
    EXPECT_FALSE(check.IsConsistent());
    EXPECT_EQ(check.GetCheckClass(), 0);
    // Without a row there is nothing to repair towards, so nothing changes and the mismatch
    // remains to be found.
    EXPECT_FALSE(check.Repair());
    // Fatal on failure, because node and found are only meaningful after a false result.
    ASSERT_FALSE(tree.FindFirstMismatch(node, found));
    EXPECT_EQ(node, nodes.front());
    EXPECT_EQ(found, &check);
    EXPECT_EQ(found->GetAttribute(), 71200);
  }
  SCAN_ATTS_INFO = saved;
  SIZEOF_SCAN_ATTS_INFO = saved_size;
}

// A change of the device models: the operator inputs are compared with the
// old model's rows before the change and follow the new model's after it.
// A refused change repairs nothing.
TEST_F(FlowCheckTree, OperatorInputsFollowAModelChange) {
  static const int old_modes[] = {71201, 71202, 71203, -1};
  static const int new_modes[] = {71201, 71202, 71203, 71204, -1};
  TLEAttsInfo old_rows[] = {
      TLEAttsInfo(71200, TLE_VT_KEYWORD, TLE_VT_KEYWORD, 0, 0, 71201, old_modes, 0),
      TLEAttsInfo(71230, TLE_VT_NUMBER, TLE_VT_NUMBER, 1, 99, 0, nullptr, 0)};
  TLEAttsInfo new_rows[] = {
      TLEAttsInfo(71200, TLE_VT_KEYWORD, TLE_VT_KEYWORD, 0, 0, 71204, new_modes, 0),
      TLEAttsInfo(71230, TLE_VT_NUMBER, TLE_VT_NUMBER, 5, 200, 0, nullptr, 0)};
  TLEAttsInfo* saved = SCAN_ATTS_INFO;
  const std::int32_t saved_size = SIZEOF_SCAN_ATTS_INFO;

  // Each round loads the document anew and sets the old rows again, because the round before left
  // both changed.
  for (bool accepted : {true, false}) {
    SCOPED_TRACE(accepted ? "accepted" : "refused");
    const std::string text =
        fd::test::read_text(std::string(FD_SOURCE_DIR) + "/TLCore/tests/data/reader/services.xml");
    ASSERT_EQ(TLCore::TLDirectionsDocument::CreateInstanceEx(text.c_str(), &document_), 0);
    TLCore::TLServiceItem* scan = document_->GetDocumentProcess()->GetNextServiceItem(0);
    ASSERT_EQ(GetItemServiceType(scan), 1);
    SCAN_ATTS_INFO = old_rows;
    SIZEOF_SCAN_ATTS_INFO = 2;
    // Every colour mode of the old model, and a resolution whose min stands
    // at the old lower bound while its max was narrowed.
    Input modes = keyword_choice({71201, 71202, 71203});
    Input resolution = limited(TLEditItemDetailInfo::eNumeric, 1, 50);
    // Plain pointers are kept for the checks at the end, as the owning ones are released once the
    // scan item has taken the inputs.
    TLEditItemDetailInfo* mode_input = modes.get();
    TLEditItemDetailInfo* resolution_input = resolution.get();
    ASSERT_EQ(scan->SetEditItemDetailInfo(mode_input, scan->GetMeta()->GetAttribute(oid(71200))), 0);
    // Released only after the call has succeeded; until then a failed assertion still frees the
    // input.
    modes.release();  // the item owns it now
    ASSERT_EQ(scan->SetEditItemDetailInfo(resolution_input,
                                          scan->GetMeta()->GetAttribute(oid(71230))),
              0);
    resolution.release();

    // The callback performs the change and its result is passed on. The inputs have to be compared
    // before it runs, because afterwards the old rows are no longer in the table.
    EXPECT_EQ(TLEChangeModelsAndRepair(document_->GetDocumentProcess(),
                                       [&] {
                                         // The table is swapped even in the refused round, so it
                                         // is the returned false, and not an unchanged table, that
                                         // must prevent the repair.
                                         SCAN_ATTS_INFO = new_rows;
                                         return accepted;
                                       }),
              accepted);
    // All three old modes were offered, so the input follows the new model and gains 71204.
    EXPECT_EQ(keywords(mode_input), accepted ? (std::vector<int>{71201, 71202, 71203, 71204})
                                              : (std::vector<int>{71201, 71202, 71203}));
    // The min of 1 stood at the old bound and moves to 5; the max of 50 was narrowed from 99 and
    // lies within 5 to 200, so it stays.
    EXPECT_EQ(limits(resolution_input), accepted ? std::make_pair(5, 50) : std::make_pair(1, 50));
  }
  // Both rounds end with the table pointing at a local array, so the saved pointer has to be put
  // back before the test returns.
  SCAN_ATTS_INFO = saved;
  SIZEOF_SCAN_ATTS_INFO = saved_size;
}

}  // namespace

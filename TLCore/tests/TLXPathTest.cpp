/*
 * Checks that service paths are split into steps, brought to a normal form and compared step by
 * step, and that text quoted as an XPath literal reads back unchanged. The tests are mostly tables
 * of cases, and the path tables print the input beside a mismatch. Splitting cases go through one
 * helper that compares a new path and a long-lived reused one with the same expected steps, so
 * their order matters: what one case leaves behind is the starting state of the next.
 */
#include "TLXPath.h"

#include <gtest/gtest.h>

namespace TLCore {
namespace {

// What one step should report. The index counts from zero while the predicate counts from one, so
// "[2]" is expected as predicate "2" and index 1. A step without a predicate also has index 0, and
// hasIndex tells it apart from "[1]".
struct StepCase {
  const char* name;
  const char* predicate;
  int index;
  // True for a predicate that is not a number too; the index is then -1.
  bool hasIndex;
};

// TEXT taken apart by a new path, and by one path assigned every case in
// turn (it held the previous case's steps).
void ExpectSteps(const char* text, std::vector<StepCase> expected) {
  static TLXPath reused;
  reused.Assign(text);
  const TLXPath fresh(text);
  // The cast gives both list elements the same type; without it the loop's list could not be
  // deduced from a const and a non-const pointer.
  for (const TLXPath* path : {&fresh, static_cast<const TLXPath*>(&reused)}) {
    // Guards the indexing of the expected steps below. A failure leaves this helper, not the test,
    // so the next case still runs.
    ASSERT_EQ(path->GetCount(), static_cast<int>(expected.size())) << text;
    for (int i = 0; i < path->GetCount(); ++i) {
      const TLXPathStep* step = path->GetStep(i);
      const StepCase& want = expected[static_cast<std::size_t>(i)];
      EXPECT_STREQ(step->GetName(), want.name) << text << " step " << i;
      EXPECT_STREQ(step->GetPredicate(), want.predicate) << text << " step " << i;
      EXPECT_EQ(step->GetIndex(), want.index) << text << " step " << i;
      EXPECT_EQ(step->HasIndex(), want.hasIndex) << text << " step " << i;
    }
  }
}

TEST(XPathSplitter, Steps) {
  ExpectSteps("//jt:DocumentProcess/jt:Sequence[1]/jt:Acquire[2]/jt:Scanner",
              {{"jt:DocumentProcess", "", 0, false},
               {"jt:Sequence", "1", 0, true},
               {"jt:Acquire", "2", 1, true},
               {"jt:Scanner", "", 0, false}});
  ExpectSteps("jt:Input[@jt:name='x']", {{"jt:Input", "@jt:name='x'", -1, true}});
  // Leading, doubled and trailing slashes make no empty steps.
  ExpectSteps("/a//b/", {{"a", "", 0, false}, {"b", "", 0, false}});
  // The texts of two predicates are joined before the number is read: "1" and "2" give "12", hence
  // index 11.
  ExpectSteps("a[1][2]", {{"a", "12", 11, true}});
  // A leading zero stays in the predicate text but does not change the number: 07 is 7, index 6.
  ExpectSteps("jt:Input[07]", {{"jt:Input", "07", 6, true}});
  // A quoted name keeps its slash and brackets inside the predicate.
  ExpectSteps("jt:Group[1]/jt:Input[@jt:name='a/b]']/jt:Value",
              {{"jt:Group", "1", 0, true},
               {"jt:Input", "@jt:name='a/b]'", -1, true},
               {"jt:Value", "", 0, false}});
  ExpectSteps("", {});
  ExpectSteps("///", {});
  TLXPath empty("");
  EXPECT_EQ(empty.GetLast(), nullptr);
  EXPECT_EQ(empty.GetStep(0), nullptr);
  TLXPath one("a/b");
  EXPECT_STREQ(one.GetLast()->GetName(), "b");
  // "a/b" has steps 0 and 1, so -1 and 2 lie just outside on either side and must give null.
  EXPECT_EQ(one.GetStep(-1), nullptr);
  EXPECT_EQ(one.GetStep(2), nullptr);
}

// The cases show what is dropped and what is filled in: steps before jt:DocumentProcess go, a
// later step without a number gets [1], and a setting below the service, such as jt:Address or
// jt:ColorMode, is cut off. A path under jt:Setup comes back as it was.
TEST(XPathSplitter, NormalForm) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"/soapENV:Envelope/soapENV:Body/jt:ProcessRequest/jt:DocumentProcess/jt:Sequence/"
       "jt:Distribute[2]/jt:Smtp/jt:Address",
       "//jt:DocumentProcess/jt:Sequence[1]/jt:Distribute[2]/jt:Smtp[1]"},
      {"//jt:DocumentProcess/jt:Sequence[1]/jt:Concurrence[2]/jt:Sequence[3]/jt:Print",
       "//jt:DocumentProcess/jt:Sequence[1]/jt:Concurrence[2]/jt:Sequence[3]/jt:Print[1]"},
      {"//jt:DocumentProcess/jt:Sequence[1]/jt:Acquire/jt:Scanner/jt:ColorMode",
       "//jt:DocumentProcess/jt:Sequence[1]/jt:Acquire[1]/jt:Scanner[1]"},
      {"//jt:Setup/jt:OperatorInputs", "//jt:Setup/jt:OperatorInputs"},
  };
  for (const Case& c : cases) EXPECT_EQ(NormalizeServicePath(c.in), c.out) << c.in;
}

TEST(XPathSplitter, PrefixesCompareWholeSteps) {
  struct Case {
    const char* prefix;
    const char* path;
    // The third and fourth cases would pass as plain text prefixes but must fail here: a step
    // without [1] does not equal the step with it, and jt:Dist is not jt:Distribute.
    bool steps;  // step-wise prefix
  } cases[] = {
      {"//a/jt:Distribute[1]", "//a/jt:Distribute[1]/jt:Smtp[1]", true},
      {"//a/jt:Distribute[1]", "//a/jt:Distribute[12]/jt:Smtp[1]", false},
      {"//a/jt:Distribute", "//a/jt:Distribute[1]", false},
      {"//a/jt:Dist", "//a/jt:Distribute", false},
      {"//a/b", "//a/b", true},
      {"//a/b/c", "//a/b", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TLXPath(c.prefix).IsPrefixOf(TLXPath(c.path)), c.steps) << c.prefix << " " << c.path;
    // The two functions take their operands in opposite order: here the longer path comes first.
    EXPECT_EQ(StartsWithPathSteps(c.path, c.prefix), c.steps) << c.prefix << " " << c.path;
  }
}

// An XPath 1.0 literal has no escape for its own quote. Text with both kinds is therefore cut into
// pieces, each in the quote it does not contain, and joined by concat; text that starts with a
// quote gets no empty first piece.
TEST(XPathLiteral, RoundTrip) {
  struct Case {
    const char* text;
    const char* literal;
  } cases[] = {
      {"subject", "'subject'"},
      {"", "''"},
      {"it's", "\"it's\""},
      {"a'b\"c", "concat('a', \"'\", 'b\"c')"},
      {"'\"", "concat(\"'\", '\"')"},
  };
  for (const Case& c : cases) {
    std::string literal = XPathStringLiteral(c.text);
    EXPECT_EQ(literal, c.literal);
    std::string back;
    const char* end = ReadXPathStringLiteral(literal.c_str(), back);
    ASSERT_NE(end, nullptr) << literal;
    // The reader returns the place just after the literal, which is the end of the string here.
    EXPECT_EQ(*end, '\0') << literal;
    EXPECT_EQ(back, c.text);
  }
  std::string value = "kept";
  for (const char* bad : {"'open", "plain", "concat('a' 'b')", "concat('a',"}) {
    EXPECT_EQ(ReadXPathStringLiteral(bad, value), nullptr) << bad;
  }
  // A failed read must leave the output alone, even for "concat('a'," where a whole piece comes
  // before the error.
  EXPECT_EQ(value, "kept");
}

}  // namespace
}  // namespace TLCore

// sysObjectID and version helpers, and the default availability rules.
#include "tldevbase.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The results fit the number of dots, plus one if any text follows the last dot. "1.3." has two
// dots and nothing after them, so 2; "1..2" has two dots and a rest, so 3, with the empty
// component counted.
TEST(TLDevUtil, CountsComponents) {
  struct Case { const char* oid; int figures; };
  const Case cases[] = {
      {nullptr, 0}, {"", 0}, {".", 1}, {"1", 1}, {"1.3.6", 3}, {"1.3.", 2}, {"1..2", 3},
      {"1.3.6.1.4.1.297.1.11.93.1.31.2.1.1", 15},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TLDevUtil::GetSysOidFigures(c.oid), c.figures) << (c.oid ? c.oid : "(null)");
  }
}

// The second id has only 14 components, so its 42 is not taken. A caller must treat -1 as "no such
// value", not as a component.
TEST(TLDevUtil, LastFigureOnlyOfFifteenComponents) {
  EXPECT_EQ(TLDevUtil::GetSysOidLastFigureValue("1.3.6.1.4.1.297.1.11.93.1.31.2.1.42"), 42);
  EXPECT_EQ(TLDevUtil::GetSysOidLastFigureValue("1.3.6.1.4.1.297.1.11.93.1.31.2.42"), -1);
  EXPECT_EQ(TLDevUtil::GetSysOidLastFigureValue(nullptr), -1);
}

TEST(TLDevUtil, ComparesSysOidsOnWholeComponents) {
  struct Case { const char* a; const char* b; int n; bool equal; };
  const Case cases[] = {
      {nullptr, nullptr, 0, true},
      {"1.3", nullptr, 0, false},
      {nullptr, "1.3", 0, false},
      {"1.3.6.1", "1.3.6.1", 0, true},
      {"1.3", "1.35", 0, false},
      {"1.3", "1.35", 2, false},  // "1.3" is not the first two components of "1.35"
      {"1.3.6", "1.3.6.9", 3, true},
      {"1.3.6", "1.3.6.9", 0, false},
      {"1.3.6.1.5", "1.3.6.1.7", 4, true},
      {"1.3.6.1.5", "1.3.6.1.7", 5, false},
      {"1.3.6.1.5", "1.3.6.2.5", 4, false},
      {"1.3.61", "1.3.6", 3, false},
      {"1.3.6.1.4.1.297.1.11.93.1.31.2.1.9", "1.3.6.1.4.1.297.1.11.93.1.31.2.1.1", 14, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TLDevUtil::IsEqualSysOid(c.a, c.b, c.n), c.equal)
        << (c.a ? c.a : "(null)") << " / " << (c.b ? c.b : "(null)") << " n=" << c.n;
  }
}

// Components compare as numbers, so 2.9 is below 10.0 and 3.00 equals 3.0. A version that goes on
// after the common part is the higher one, and empty components are skipped. With null the result
// is no real order: one null gives 0 and two give 1, so callers need to check for null before they
// trust a 0.
TEST(TLDevUtil, ComparesVersions) {
  struct Case { const char* a; const char* b; int order; };
  const Case cases[] = {
      {"3.0.1", "3.0", 1}, {"3.0", "3.0.1", -1}, {"3.0", "3.00", 0}, {"2..1", "2.1", 0},
      {"3.1", "3.0.9", 1}, {"2.9", "10.0", -1}, {nullptr, nullptr, 1}, {"3.0", nullptr, 0},
      {nullptr, "3.0", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TLDevUtil::CompVersion(c.a, c.b), c.order)
        << (c.a ? c.a : "(null)") << " vs " << (c.b ? c.b : "(null)");
  }
}

// Only null and a text of length zero are empty; a blank counts as content.
TEST(TLDevUtil, EmptyTexts) {
  EXPECT_TRUE(TLDevUtil::IsEmpty(nullptr));
  EXPECT_TRUE(TLDevUtil::IsEmpty(""));
  EXPECT_FALSE(TLDevUtil::IsEmpty(" "));
}

TEST(TLEAttsInfo, AssignmentSharesTheValueList) {
  static const std::int32_t values[] = {71151, 71152, TLE_VALUES_END};
  const TLEAttsInfo source{71150, 1, 1, 0, 0, 71152, values, 1};
  TLEAttsInfo copy{};
  // Only the pointer to the list is copied, so the list has to live as long as every row that
  // refers to it. The array here is static; merged tables differ in that they own copies of their
  // lists.
  copy = source;
  EXPECT_EQ(copy.values, values);
  EXPECT_EQ(copy.attribute, 71150);
  EXPECT_EQ(copy.defaultValue, 71152);
  EXPECT_EQ(copy.flags, 1);
}

// One rule object per service, asked through the base class pointer the way
// a plug-in's derived rules are.
struct Rules {
  TLServiceScan scan;
  TLServiceBox box;
  TLServiceFax fax;
  TLServiceIFax ifax;
  TLServiceFileTransfer file;
  TLServicePrint print;
  TLServiceMail mail;
  TLServiceExternalService external;
};

// Failure messages print these as plain numbers, counted from 0 in this order, so "service 2" is
// kFax.
enum Service { kScan, kBox, kFax, kIFax, kFile, kPrint, kMail, kExternal };

// Calls the overload with one item, which judges an operation by the item in front. Fresh rule
// objects are made for each call, so no answer can depend on an earlier one.
int Self(Service s, int op, int parent) {
  Rules r;
  const auto p = static_cast<TLE_item_t>(parent);
  switch (s) {
    case kScan: return r.scan.IsAvailable(op, p);
    case kBox: return r.box.IsAvailable(op, p);
    case kFax: return r.fax.IsAvailable(op, p);
    case kIFax: return r.ifax.IsAvailable(op, p);
    case kFile: return r.file.IsAvailable(op, p);
    case kPrint: return r.print.IsAvailable(op, p);
    case kMail: return r.mail.IsAvailable(op, p);
    case kExternal: return r.external.IsAvailable(op, p);
  }
  // Not a possible expected answer, so a service left out of the switch fails its cases.
  return -1;
}

// Calls the overload with two items, the first of the flow and the neighbour. The rules take the
// operation first, whereas the adapter's own call takes it after the items.
int Next(Service s, int op, int first, int other) {
  Rules r;
  const auto f = static_cast<TLE_item_t>(first);
  const auto o = static_cast<TLE_item_t>(other);
  switch (s) {
    case kScan: return r.scan.IsAvailable(op, f, o);
    case kBox: return r.box.IsAvailable(op, f, o);
    case kFax: return r.fax.IsAvailable(op, f, o);
    case kIFax: return r.ifax.IsAvailable(op, f, o);
    case kFile: return r.file.IsAvailable(op, f, o);
    case kPrint: return r.print.IsAvailable(op, f, o);
    case kMail: return r.mail.IsAvailable(op, f, o);
    case kExternal: return r.external.IsAvailable(op, f, o);
  }
  return -1;
}

TEST(DefaultRules, SelfRuleForEveryServiceAndOperation) {
  // Expected answer for ops 0..8, once with a scan before the item (parent 1)
  // and once with a mail before it (parent 7).
  struct Case { Service service; int parent; const char* answers; };
  // Scan and box answer the same whatever stands before them. For the other services only
  // operation 0 depends on the parent: it is refused behind the kinds 0 to 4 used here and allowed
  // behind 7 to 10. The external service also refuses operations 3 to 5 in both rows.
  const Case cases[] = {
      {kScan, 1, "000010110"},     {kScan, 7, "000010110"},
      {kBox, 1, "000010110"},      {kBox, 7, "000010110"},
      {kFax, 1, "011111111"},      {kFax, 7, "111111111"},
      {kIFax, 4, "011111111"},     {kIFax, 7, "111111111"},
      {kFile, 0, "011111111"},     {kFile, 8, "111111111"},
      {kPrint, 3, "011111111"},    {kPrint, 9, "111111111"},
      {kMail, 2, "011111111"},     {kMail, 10, "111111111"},
      {kExternal, 1, "011000111"}, {kExternal, 7, "111000111"},
  };
  for (const Case& c : cases) {
    for (int op = 0; op <= 8; ++op) {
      // Turns the digit at position op into 0 or 1.
      EXPECT_EQ(Self(c.service, op, c.parent), c.answers[op] - '0')
          << "service " << c.service << " op " << op << " parent " << c.parent;
    }
  }
}

TEST(DefaultRules, NextItemRule) {
  // answers[k] is the answer for other = k (0..10).
  struct Case { Service service; int op; int first; const char* answers; };
  // For example, "00111001011" allows the neighbours 2, 3, 4, 7, 9 and 10. The rows for operations
  // 0 and 6 allow everything; the limits show up with 2 and 8. Mail with first item 4 tells those
  // two apart: 2 allows every neighbour, 8 only those from 5 upward.
  const Case cases[] = {
      {kScan, 2, 1, "00111001011"},     {kScan, 8, 1, "00111001011"},
      {kScan, 6, 1, "11111111111"},
      {kBox, 2, 1, "00000001011"},      {kBox, 2, 3, "00000111111"},
      {kBox, 8, 1, "00000111111"},      {kBox, 0, 1, "11111111111"},
      {kFax, 2, 0, "00000000000"},      {kFax, 2, 1, "00000000000"},
      {kFax, 2, 3, "00000111111"},      {kIFax, 8, 4, "00000111111"},
      {kPrint, 2, 3, "00000111111"},    {kPrint, 6, 3, "11111111111"},
      {kMail, 2, 0, "00000000000"},     {kMail, 2, 1, "00000001011"},
      {kMail, 2, 3, "00000111111"},     {kMail, 2, 4, "11111111111"},
      {kMail, 8, 4, "00000111111"},     {kFile, 2, 1, "00000001011"},
      {kExternal, 2, 3, "00000111111"}, {kExternal, 8, 2, "00000111111"},
  };
  for (const Case& c : cases) {
    for (int other = 0; other <= 10; ++other) {
      EXPECT_EQ(Next(c.service, c.op, c.first, other), c.answers[other] - '0')
          << "service " << c.service << " op " << c.op << " first " << c.first << " other "
          << other;
    }
  }
}

// 42 lies outside the kinds 0 to 10 of the tables above. The rules do not refuse what they do not
// know, so a new kind is allowed until a rule names it.
TEST(DefaultRules, UnknownKindsFallThrough) {
  EXPECT_EQ(Next(kScan, 2, 1, 42), 1);
  EXPECT_EQ(Next(kMail, 2, 42, 42), 1);
  EXPECT_EQ(Self(kFax, 0, 42), 1);
}

}  // namespace

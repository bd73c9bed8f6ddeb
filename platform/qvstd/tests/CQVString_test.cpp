/*
 * Pins down the string's contract: independent copies, null taken as empty, exact bytewise
 * comparison, and search results at the edges. The comparison and search tests run tables of
 * cases, so a new edge case is one more entry. Many checks compare with a C text and so exercise
 * the mixed operators as well.
 */
#include "qvstd/CQVString.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using qvstd::CQVString;

TEST(CQVString, ValueSemanticsAndNullTexts) {
  CQVString empty;
  EXPECT_TRUE(empty.empty());
  EXPECT_STREQ(empty.c_str(), "");
  EXPECT_TRUE(CQVString(nullptr).empty());

  CQVString a("abc");
  CQVString b(a);
  b += "def";
  EXPECT_EQ(a, "abc");  // the copy is independent
  EXPECT_EQ(b, "abcdef");
  b = a;
  a.append('x');
  EXPECT_EQ(b, "abc");
  a = static_cast<const char*>(nullptr);
  EXPECT_TRUE(a.empty());

  CQVString self("hello world");
  // The source is the "world" inside the buffer being overwritten, so a careless assign would read
  // changed bytes.
  self = self.c_str() + 6;  // assignment from its own text
  EXPECT_EQ(self, "world");
  EXPECT_EQ(std::strcmp(static_cast<const char*>(self), "world"), 0);
  EXPECT_EQ(self.length(), 5u);
  EXPECT_EQ(self.size(), 5u);
}

TEST(CQVString, Concatenation) {
  CQVString a("ab");
  EXPECT_EQ(a + CQVString("cd"), "abcd");
  EXPECT_EQ(a + "cd", "abcd");
  EXPECT_EQ("cd" + a, "cdab");
  EXPECT_EQ(a + 'z', "abz");
  EXPECT_EQ(a, "ab");
  // Appending a string to itself must double it once, from "ab" to "abab".
  a += a;
  EXPECT_EQ(a, "abab");
}

TEST(CQVString, ComparisonIsExactAndBytewise) {
  struct Case { const char* a; const char* b; int sign; } cases[] = {
      {"abc", "abc", 0},   {"abc", "ABC", 1},     {"abc", "abcd", -1},
      {"", "", 0},         {"a", "", 1},          {"\x7f", "\x80", -1},  // unsigned bytes
      {"\xe3\x81\x82", "\xe3\x81\x81", 1}};
  for (const auto& c : cases) {
    CQVString a(c.a), b(c.b);
    int s = a.compare(b);
    // compare promises only a sign, so the result is reduced to -1, 0 or 1 before the check.
    EXPECT_EQ((s > 0) - (s < 0), c.sign) << c.a << " vs " << c.b;
    EXPECT_EQ(a == b, c.sign == 0);
    EXPECT_EQ(a == c.b, c.sign == 0);
    EXPECT_EQ(c.a == b, c.sign == 0);
    EXPECT_EQ(a != b, c.sign != 0);
    EXPECT_EQ(a != c.b, c.sign != 0);
    EXPECT_EQ(c.a != b, c.sign != 0);
    EXPECT_EQ(a < b, c.sign < 0);
    EXPECT_EQ(a > b, c.sign > 0);
    EXPECT_EQ(a >= c.b, c.sign >= 0);
  }
  // Append is used because a C text cannot carry the zero byte.
  CQVString with_zero("ab");
  with_zero.append('\0');
  EXPECT_NE(with_zero, "ab");  // every byte counts
  EXPECT_EQ(with_zero.length(), 3u);
}

TEST(CQVString, FindAndSubstr) {
  const CQVString s("a.b.c");
  const auto npos = CQVString::npos;
  EXPECT_EQ(npos, static_cast<unsigned long>(-1));
  // Positions count from 0, so the dots of "a.b.c" are at 1 and 3. find(".", 2) starts behind the
  // first dot and gives 3, and a start of 99 gives npos.
  struct Case { CQVString::size_type got, want; } cases[] = {
      {s.find('.'), 1},         {s.find('.', 2), 3},      {s.find('x'), npos},
      {s.find(".c"), 3},        {s.find("b", 3), npos},   {s.find('.', 99), npos},
      {s.rfind('.'), 3},        {s.rfind("."), 3},        {s.rfind(".", 2), 1},
      {s.rfind("a."), 0},       {s.rfind("zz"), npos},    {CQVString().rfind("."), npos}};
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].got, cases[i].want) << i;

  CQVString out("old");
  s.substr(out, 2, 1);
  EXPECT_EQ(out, "b");
  s.substr(out, 2);
  EXPECT_EQ(out, "b.c");
  // A count beyond the end is cut to what is left, here one byte.
  s.substr(out, 4, 100);
  EXPECT_EQ(out, "c");
  s.substr(out, 99, 1);
  EXPECT_TRUE(out.empty());
  CQVString same("abcdef");
  // Source and target are one object: the part must be taken before the old text is dropped.
  same.substr(same, 1, 3);  // into itself
  EXPECT_EQ(same, "bcd");
}

}  // namespace

/*
 * Pins down the string's edge cases with small fixed texts: null input, embedded zeros, copies
 * that stay independent, byte order in comparison, and positions beyond the end, which answer npos
 * or an empty text and never throw.
 */
#include "CPmcString.h"

#include <gtest/gtest.h>

namespace {

TEST(CPmcString, ConstructionAndValueSemantics) {
  EXPECT_STREQ(CPmcString().c_str(), "");
  EXPECT_STREQ(CPmcString(nullptr).c_str(), "");
  EXPECT_STREQ(CPmcString(nullptr, 5).c_str(), "");
  // The count is needed: read as plain text, this would stop at the zero and keep "a".
  CPmcString counted("a\0b", 3);
  EXPECT_EQ(counted.length(), 3u);  // embedded zero kept
  EXPECT_NE(counted, "a");

  CPmcString a("text");
  CPmcString b(a);
  b += "more";
  b += CPmcString("!");
  b += '?';
  EXPECT_EQ(a, "text");
  EXPECT_EQ(b, "textmore!?");
  b.append("xyz", 2).append("Q");
  EXPECT_EQ(b, "textmore!?xyQ");
  b = a;
  a = "other";
  EXPECT_EQ(b, CPmcString("text"));
  EXPECT_TRUE(a != b);
  a = a.c_str() + 2;  // from its own text
  EXPECT_EQ(a, "her");
  EXPECT_EQ(a.size(), 3u);
}

TEST(CPmcString, CompareIsBytewiseAndCaseSensitive) {
  CPmcString s("Abc");
  EXPECT_EQ(s.compare("Abc"), 0);
  EXPECT_GT(s.compare("ABC"), 0);
  EXPECT_LT(s.compare("Abcd"), 0);
  // Bytes rank as unsigned values, so 0x80 is above 0x7f even where char is signed.
  EXPECT_GT(CPmcString("\x80").compare("\x7f"), 0);
  EXPECT_NE(CPmcString().compare("x"), 0);
  EXPECT_EQ(CPmcString().compare(nullptr), 0);
}

TEST(CPmcString, FindSubstrErase) {
  const CPmcString s("host:8080:x");
  const auto npos = CPmcString::npos;
  // The colons stand at 4 and 9, "80" at 5 and 7. The position given to rfind is the last place
  // where a match may begin.
  struct Case { CPmcString::size_type got, want; } cases[] = {
      {s.find(':'), 4},      {s.find(':', 5), 9},     {s.find("80"), 5},
      {s.find("80", 6), 7},  {s.find('#'), npos},     {s.rfind(':'), 9},
      {s.rfind(':', 8), 4},  {s.rfind("80"), 7},      {s.rfind("zz"), npos},
      {s.find(':', 100), npos}};
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].got, cases[i].want) << i;

  CPmcString out("old");
  s.substr(out, 5, 4);
  EXPECT_EQ(out, "8080");
  s.substr(out, 50, 1);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(s.substr(10), "x");

  CPmcString e("abcdef");
  e.erase(1, 2);
  EXPECT_EQ(e, "adef");
  e.erase(2);  // npos: up to the end
  EXPECT_EQ(e, "ad");
  e.erase(10, 1);
  EXPECT_EQ(e, "ad");
}

}  // namespace

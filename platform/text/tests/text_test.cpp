/*
 * Checks the text library against fixed byte strings and, where python3 is installed, against
 * Python's own cp932 codec. One table of byte counts serves both the fixed and the Python
 * comparison. The conversion tests mostly go there and back, then try input that must be refused
 * or replaced.
 */
#include "fd/text.h"

#include "fd/testsupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace fd::text;

// Byte counts as python3's cp932 codec gives them, a character the codec
// refuses counting 2.
struct Count { const char* text; std::size_t bytes; };
// Includes characters that the code page lacks, at 2 each, and half-width katakana at 1 each. The
// long mixed entry adds up as 5 + 1 + 4 + 1 + 3 + 1 + 6 = 21.
const Count kCounts[] = {
    {"", 0},          {"abc", 3},         {"\\path\\to", 8},     {"~", 1},
    {"あいう", 6},    {"ｱｲｳ", 3},         {"漢字テキスト", 12},  {"①Ⅰ", 4},
    {"纊髙", 4},      {"～〜", 4},        {"−－", 4},            {"¥", 2},
    {"‾", 2},         {"é", 2},           {"😀", 2},             {"a😀b", 4},
    {"·", 2},         {"・", 2},          {"—", 2},              {"―", 2},
    {"mixed ｶﾀｶﾅ and 日本語", 21},         {"¢£¬", 6},            {"\t\n", 2},
};

TEST(Cp932, ByteCountsMatchTheTable) {
  for (const auto& c : kCounts) EXPECT_EQ(cp932_length(c.text), c.bytes) << c.text;
  // The literal is split because "\xffb" would be read as one hex escape that swallows the b. The
  // sum is 1 + 2 + 1.
  EXPECT_EQ(cp932_length("a\xff" "b"), 4u);  // a stray byte counts 2
}

TEST(Cp932, ByteCountsAgreeWithPython) {
  std::string python = fd::test::find_program("python3");
  if (python.empty()) GTEST_SKIP() << "python3 is not installed";
  std::vector<std::string> argv = {
      python, "-c",
      "import sys\n"
      "def n(ch):\n"
      "    try: return len(ch.encode('cp932'))\n"
      "    except UnicodeEncodeError: return 2\n"
      "for a in sys.argv[1:]: print(sum(n(c) for c in a))\n"};
  // Each text becomes one argument and Python prints one number for it, so the output lines follow
  // the order of the table, the empty text included.
  for (const auto& c : kCounts) argv.push_back(c.text);
  std::string output;
  ASSERT_EQ(fd::test::run(argv, &output), 0) << output;
  std::istringstream lines(output);
  for (const auto& c : kCounts) {
    std::size_t expected = 0;
    ASSERT_TRUE(lines >> expected) << output;
    EXPECT_EQ(cp932_length(c.text), expected) << c.text;
  }
}

TEST(Cp932, TruncateNeverCutsACharacter) {
  struct Case { const char* in; std::size_t max; const char* out; } cases[] = {
      {"aあい", 4, "aあ"}, {"aあい", 5, "aあい"}, {"aあい", 2, "a"},
      {"ｱｲｳ", 2, "ｱｲ"},   {"abc", 0, ""},        {"é!", 2, "é"}};
  // With a limit of 2, "aあい" stops at "a", since 1 + 2 is already too much. "é!" keeps the é,
  // which costs 2 although the code page lacks it.
  for (const auto& c : cases) EXPECT_EQ(cp932_truncate(c.in, c.max), c.out) << c.in << " " << c.max;
}

TEST(Cp932, LeadBytes) {
  // These are the first and last bytes of both lead ranges; the values below are mostly their
  // outer neighbours, and 0xB1 is a half-width katakana.
  for (int b : {0x81, 0x9F, 0xE0, 0xFC}) EXPECT_TRUE(cp932_is_lead_byte(b)) << b;
  for (int b : {0x41, 0x80, 0xA0, 0xB1, 0xDF, 0xFD}) EXPECT_FALSE(cp932_is_lead_byte(b)) << b;
}

TEST(Conversion, ShiftJisBothWays) {
  struct Case { const char* utf8; std::string sjis; } cases[] = {
      {"あ", "\x82\xa0"}, {"ｱ", "\xb1"}, {"a\\b", "a\\b"}, {"①", "\x87\x40"},
      {"～", "\x81\x60"}, {"", ""}};
  for (const auto& c : cases) {
    std::string out, back;
    ASSERT_TRUE(utf8_to_cp932(c.utf8, out)) << c.utf8;
    EXPECT_EQ(out, c.sjis) << c.utf8;
    ASSERT_TRUE(cp932_to_utf8(out, back));
    EXPECT_EQ(back, c.utf8);
  }
  std::string out;
  // Without REPLACE one character that cannot be converted fails the whole call.
  EXPECT_FALSE(utf8_to_cp932("aé", out));
  EXPECT_FALSE(utf8_to_cp932("¥", out));  // never turned into a backslash
  EXPECT_FALSE(utf8_to_cp932("a\xff", out));
  EXPECT_TRUE(utf8_to_cp932("aéあ¥", out, true));
  EXPECT_EQ(out, "a?\x82\xa0?");
  EXPECT_FALSE(cp932_to_utf8("a\x82", out));  // cut in the middle of a character
  // The lone lead byte at the end becomes a single '?'.
  EXPECT_TRUE(cp932_to_utf8("a\x82", out, true));
  EXPECT_EQ(out, "a?");
}

TEST(Conversion, Iso2022JpBothWays) {
  std::string out, back;
  ASSERT_TRUE(utf8_to_iso2022jp("aあい", out));
  // ESC $B enters the two-byte mode, where $" is あ and $$ is い, and ESC (B goes back to ASCII at
  // the end.
  EXPECT_EQ(out, "a\x1b$B$\"$$\x1b(B");
  ASSERT_TRUE(iso2022jp_to_utf8(out, back));
  EXPECT_EQ(back, "aあい");
  EXPECT_FALSE(utf8_to_iso2022jp("あéい", out));
  // A replacement leaves the two-byte mode first, so the text stays valid.
  ASSERT_TRUE(utf8_to_iso2022jp("あéい", out, true));
  // The escape sequences appear twice because the mode is left for the '?' and entered again for
  // い.
  EXPECT_EQ(out, "\x1b$B$\"\x1b(B?\x1b$B$$\x1b(B");
  ASSERT_TRUE(iso2022jp_to_utf8(out, back));
  EXPECT_EQ(back, "あ?い");
}

TEST(Conversion, WideText) {
  std::wstring w;
  ASSERT_TRUE(utf8_to_wide("aあ😀", w));
  EXPECT_EQ(w, std::wstring(L"aあ😀"));
  // The emoji lies beyond 0xFFFF and still takes one element.
  EXPECT_EQ(w.size(), 3u);
  std::string back;
  ASSERT_TRUE(wide_to_utf8(w, back));
  EXPECT_EQ(back, "aあ😀");
  // Two bytes of a three-byte character are refused, and so is a lone surrogate in the other
  // direction.
  EXPECT_FALSE(utf8_to_wide("\xe3\x81", w));
  EXPECT_FALSE(wide_to_utf8(std::wstring(1, wchar_t(0xD800)), back));
}

}  // namespace

namespace {

// Device character sets by their registered numbers, converted both ways.
TEST(Charset, NamesAndConversions) {
  EXPECT_EQ(fd::text::charset_name(3), "US-ASCII");
  EXPECT_EQ(fd::text::charset_name(17), "CP932");
  EXPECT_EQ(fd::text::charset_name(106), "UTF-8");
  EXPECT_EQ(fd::text::charset_name(4), "ISO-8859-1");
  // An unknown number gives an empty name rather than a default set.
  EXPECT_EQ(fd::text::charset_name(99999), "");
  std::string out;
  // é is the single byte E9 in ISO-8859-1 and two bytes in UTF-8.
  ASSERT_TRUE(fd::text::convert("caf\xe9", "ISO-8859-1", "UTF-8", out));
  EXPECT_EQ(out, "café");
  ASSERT_TRUE(fd::text::convert("café", "UTF-8", "ISO-8859-1", out));
  EXPECT_EQ(out, "caf\xe9");
  EXPECT_FALSE(fd::text::convert("café", "UTF-8", "US-ASCII", out));  // é has no ASCII form
  EXPECT_FALSE(fd::text::convert("\xff", "UTF-8", "ISO-8859-1", out));   // not UTF-8
  // Here opening the converter already fails, before any text is read.
  EXPECT_FALSE(fd::text::convert("x", "NO-SUCH-SET", "UTF-8", out));
}

}  // namespace

// JIS and Shift-JIS conversion: escape forms, space rules, classification,
// the owning strings, and every JIS X 0208 row against python3's codecs.
#include "CPmdCharSetUtility.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using U = CPmdCharSetUtility;

std::string to_sjis(const std::string& jis, long size, long* rc) {
  std::vector<char> out(static_cast<std::size_t>(size) + 1, '\x7f');
  *rc = U::jis_to_sjis(jis.c_str(), size, out.data());
  return std::string(out.data());
}

std::string to_jis(const std::string& sjis, long size, long* rc) {
  std::vector<char> out(static_cast<std::size_t>(size) + 1, '\x7f');
  *rc = U::sjis_to_jis(sjis.c_str(), size, out.data());
  return std::string(out.data());
}

std::string unhex(const std::string& hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

// "東京" in both forms.
const std::string kTokyoSjis = "\x93\x8C\x8B\x9E";
const std::string kTokyoJis = "\x1B$BEl5~\x1B(J";

TEST(CharSet, ConvertsBothWaysWithEitherEscapeForm) {
  struct Case {
    std::string jis;
    std::string sjis;
  } cases[] = {
      {kTokyoJis, kTokyoSjis},
      {"\x1B$@ElF|\x1B(B", "\x93\x8C\x93\xFA"},                     // ESC $ @ ... ESC ( B
      {"Room \x1B$B#3\x1B(J A", "Room \x82\x52 A"},                  // mixed text
      {"\x1B$B!!\x7F\x7F\x1B(J", std::string("\x81\x40", 2)},      // no such pair: two zeros end the text
      {"\x1B$BE", ""},                                               // a pair cut by the end
  };
  for (const auto& c : cases) {
    long rc = 0;
    EXPECT_EQ(to_sjis(c.jis, 64, &rc), c.sjis) << c.jis;
    EXPECT_EQ(rc, 0);
  }
  // Shift-JIS to JIS writes ESC $ B and ESC ( J, the latter also at the end.
  long rc = 0;
  EXPECT_EQ(to_jis(kTokyoSjis, 64, &rc), kTokyoJis);
  EXPECT_EQ(to_jis("a" + kTokyoSjis + "b", 64, &rc), "a" + kTokyoJis + "b");
  EXPECT_EQ(to_jis("", 1, &rc), "");
  EXPECT_EQ(rc, 0);
}

TEST(CharSet, ShortBuffersEndInSingleByteModeWithAZero) {
  long rc = 0;
  // 9 bytes are needed free before a double-byte character is begun.
  EXPECT_EQ(to_jis(kTokyoSjis, 8, &rc), "");
  EXPECT_EQ(rc, -1);
  // Room for the first character only: the text is closed after it.
  EXPECT_EQ(to_jis(kTokyoSjis, 10, &rc), "\x1B$BEl\x1B(J");
  EXPECT_EQ(rc, -1);
  EXPECT_EQ(to_sjis("abc", 3, &rc), "ab");
  EXPECT_EQ(rc, -1);
  EXPECT_EQ(to_sjis(kTokyoJis, 4, &rc), "\x93\x8C");
  EXPECT_EQ(rc, -1);
  // A lead byte as the last byte ends the conversion; nothing past the
  // terminating zero is read.
  EXPECT_EQ(to_jis("a\x93", 64, &rc), "a\x1B$B\x1B(J");
  EXPECT_EQ(rc, -1);
}

TEST(CharSet, Classification) {
  struct Case {
    const char* text;
    bool ascii, x0201, sjis;
  } cases[] = {
      {"", true, true, true},
      {"plain 7-bit", true, true, true},
      {"\x80", false, false, false},
      {"\xB1\xB2", false, true, true},        // half-width katakana
      {"\x93\x8C", false, false, true},
      {"ab\x82", false, false, false},        // lead byte last
      {"\x81\x7F", false, false, false},      // bad trail byte
      {"\xFD", false, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(U::is_ascii(c.text), c.ascii) << c.text;
    EXPECT_EQ(U::is_nvt_ascii(c.text), c.ascii) << c.text;
    EXPECT_EQ(U::is_jis_x0201(c.text), c.x0201) << c.text;
    EXPECT_EQ(U::is_shift_jis(c.text), c.sjis) << c.text;
  }
  EXPECT_FALSE(U::is_ascii(nullptr));
  EXPECT_FALSE(U::is_nvt_ascii(nullptr));
  EXPECT_FALSE(U::is_jis_x0201(nullptr));
  EXPECT_FALSE(U::is_shift_jis(nullptr));
}

TEST(CharSet, StringsConvertOnAssignmentAndOwnTheirBuffers) {
  CPmdJISEncodingString jis;
  EXPECT_EQ(jis.get_string(), nullptr);
  EXPECT_EQ(jis.get_length(), 0);
  // One double-byte character alone converts (it needs more than three
  // times its length).
  ASSERT_EQ(jis.set_string(NPmdCharSet::CHARSET_SHIFT_JIS, "\x93\x8C", 2), 0);
  EXPECT_EQ(std::string(jis.get_string(), jis.get_length()), "\x1B$BEl\x1B(J");
  EXPECT_EQ(jis.set_string(static_cast<NPmdCharSet::ECharSet>(18), "x", 1), -5);
  EXPECT_EQ(jis.set_string(NPmdCharSet::CHARSET_SHIFT_JIS, "a\x93", 2), -1);
  EXPECT_EQ(std::string(jis.get_string()), "\x1B$BEl\x1B(J");  // the old value stays

  CPmdJISEncodingString copy = jis;
  ASSERT_EQ(jis.set_string(NPmdCharSet::CHARSET_JIS, "abc", 3), 0);
  EXPECT_EQ(std::string(copy.get_string()), "\x1B$BEl\x1B(J");
  EXPECT_NE(copy.get_string(), jis.get_string());

  CPmdShiftJISString sjis;
  ASSERT_EQ(sjis.set_string(NPmdCharSet::CHARSET_JIS, kTokyoJis.data(), static_cast<long>(kTokyoJis.size())), 0);
  EXPECT_EQ(std::string(sjis.get_string(), sjis.get_length()), kTokyoSjis);
  CPmdShiftJISString other;
  other = sjis;
  ASSERT_EQ(sjis.set_string(NPmdCharSet::CHARSET_SHIFT_JIS, "x", 0), 0);
  EXPECT_EQ(sjis.get_string(), nullptr);
  EXPECT_EQ(std::string(other.get_string()), kTokyoSjis);
}

// Every character of JIS X 0208 that python3's iso2022_jp decodes and its
// cp932 encodes, row by row, both ways.
TEST(CharSet, EveryJisX0208RowAgainstPythonCodecs) {
  const std::string command = std::string("python3 ") + LEGACY_TEST_DATA + "/jis_rows.py";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char line[4096];
  std::size_t characters = 0, rows = 0;
  while (std::fgets(line, sizeof line, pipe)) {
    const std::string text(line);
    const auto space = text.find(' ');
    ASSERT_NE(space, std::string::npos);
    const std::string jis = unhex(text.substr(0, space));
    const std::string sjis = unhex(text.substr(space + 1, text.find_last_not_of("\r\n") - space));
    CPmdShiftJISString s;
    ASSERT_EQ(s.set_string(NPmdCharSet::CHARSET_JIS, jis.data(), static_cast<long>(jis.size())), 0);
    EXPECT_EQ(std::string(s.get_string(), s.get_length()), sjis) << "row " << rows + 1;
    CPmdJISEncodingString j;
    ASSERT_EQ(j.set_string(NPmdCharSet::CHARSET_SHIFT_JIS, sjis.data(), static_cast<long>(sjis.size())), 0);
    EXPECT_EQ(std::string(j.get_string(), j.get_length()), jis) << "row " << rows + 1;
    characters += sjis.size() / 2;
    ++rows;
  }
  EXPECT_EQ(::pclose(pipe), 0);
  EXPECT_EQ(characters, 6879u);
}

}  // namespace

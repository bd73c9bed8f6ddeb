/*
 * Checks the static text, address, version and file helpers of CRVCommonUtility against tables of
 * inputs. Where python3 offers an independent answer, a test writes its cases one per line, runs a
 * small script over them and compares the output line by line with the helper's result. The other
 * tests carry their expected values in the table. Python runs must give exactly one output line
 * per case, so their number is checked before any verdict is read by index.
 */
#include <rvcommon/CRVCommonUtility.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using CU = CRVCommonUtility;
using qvstd::CQVString;

namespace {

// Runs python3 with SCRIPT, feeding INPUT lines; its output lines.
std::vector<std::string> python(const std::string& script, const std::vector<std::string>& input) {
  // A folder per test and call: the tests of this program run in parallel.
  static int calls = 0;
  const std::string dir = std::string(FD_TEST_BINARY_DIR) + "/helpers/" +
                          ::testing::UnitTest::GetInstance()->current_test_info()->name() + std::to_string(++calls);
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/script.py") << script;
  std::ofstream in(dir + "/input.txt");
  for (const auto& line : input) in << line << "\n";
  // Closing flushes the file; python3 would otherwise read an incomplete input.
  in.close();
  std::vector<std::string> lines;
  FILE* p = ::popen(("python3 " + dir + "/script.py < " + dir + "/input.txt").c_str(), "r");
  // An empty result makes the caller's size check fail with its "did not answer" message. A script
  // that breaks off early is caught the same way, by having too few lines.
  if (!p) return lines;
  char buf[256];
  std::string all;
  while (std::fgets(buf, sizeof buf, p)) all += buf;
  ::pclose(p);
  // Lines are split only after all output is joined, so a line longer than the read buffer stays
  // whole.
  std::istringstream split(all);
  for (std::string line; std::getline(split, line);) lines.push_back(line);
  return lines;
}

TEST(CommonHelpers, IPv4AgainstPython) {
  // Texts without leading zeros: python's reading is the reference there.
  const std::vector<std::string> cases = {
      "10.0.0.1", "0.1.2.3", "255.255.255.255", "10.0.0.256", "127.0.0.1", "126.255.255.255", "224.0.0.1",
      "223.255.255.255", "1.2.3", "1.2.3.4.5", ".1.2.3", "1..2.3", "1.2.3.", "a.b.c.d", "1.2.3.4 ", " 1.2.3.4",
      "1.2.3.+4", "999.1.1.1", "1.2.3.-4", "1,2.3.4", "",
  };
  // The [:-1] drops only the piece after the final line end, so the empty text that ends the case
  // list still gets its own verdict. The script adds the helper's limits on the first number to
  // python's form check: 126 and 223 pass, 127 and 224 do not.
  const auto verdicts = python(
      "import ipaddress, sys\n"
      "for line in sys.stdin.read().split('\\n')[:-1]:\n"
      "    try:\n"
      "        a = ipaddress.IPv4Address(line); f = int(line.split('.')[0])\n"
      "        print('1' if f != 127 and f < 224 else '0')\n"
      "    except ValueError:\n"
      "        print('0')\n",
      cases);
  ASSERT_EQ(verdicts.size(), cases.size()) << "python3 did not answer";
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(CU::IsValidIPAddress(cases[i].c_str()), verdicts[i] == "1") << '"' << cases[i] << '"';
  EXPECT_FALSE(CU::IsValidIPAddress(nullptr));
  // The plain form test does not limit values; leading zeros are accepted.
  EXPECT_TRUE(CU::IsIPAddress("999.1.1.1"));
  EXPECT_TRUE(CU::IsValidIPAddress("010.001.0.1"));
  for (const char* bad : {".1.2.3", "1.2.3", "1.2.3.4.5", "1..2.3", "1.2.3."}) EXPECT_FALSE(CU::IsIPAddress(bad)) << bad;
}

TEST(CommonHelpers, MasksAndSameAddress) {
  for (const char* good : {"255.255.255.0", "255.0.255.0", "0.0.0.0", "255.255.255.254"})
    EXPECT_TRUE(CU::IsValidSubNetMask(good)) << good;
  for (const char* bad : {"255.255.255.1", "255.255.255", "256.0.0.0"}) EXPECT_FALSE(CU::IsValidSubNetMask(bad)) << bad;
  const struct {
    const char *a, *b;
    bool same_ip, same;
  } pairs[] = {
      {"192.168.001.010", "192.168.1.10", true, true},
      {"256.0.0.1", "0.0.0.1", true, false},  // the first is no valid address
      {"1.2.3", "1.2.3", false, true},
      {"Printer.Example ", "printer.example", false, true},
      {"127.0.0.1", "127.000.000.001", true, false},
      {"10.0.0.1", "printer", false, false},
      {"", "", false, true},
      {"1.2.3.4.5", "1.2.3.4.6", true, false},
  };
  for (const auto& p : pairs) {
    EXPECT_EQ(CU::IsSameIPAddress(p.a, p.b), p.same_ip) << p.a << " / " << p.b;
    EXPECT_EQ(CU::IsSameAddress(p.a, p.b), p.same) << p.a << " / " << p.b;
  }
  EXPECT_FALSE(CU::IsSameAddress(nullptr, ""));
}

TEST(CommonHelpers, MailAddresses) {
  // A quoted display name must touch the opening bracket, so one blank between them is refused.
  // Exactly one @ is needed, though nothing has to stand around it. The byte ff is not valid UTF-8
  // and fails, while a well-formed two-byte letter passes.
  const struct {
    const char* text;
    int valid;
  } cases[] = {
      {"user@example.com", 1},          {"\"User Name\"<user@example.com>", 1}, {"\"User Name\" <user@example.com>", 0},
      {"<user@example.com> more", 0},   {"user.example.com", 0},              {"@", 1},
      {"", 0},                          {"us er@example.com", 0},             {"<user@example.com", 0},
      {"\"a\\\"b\"<u@e>", 1},           {"\"a\" \\ <u@e>", 0},                {"<u\\x@e>", 0},
      {"a@b@c", 0},                     {"\xff@example.com", 0},              {"j\xc3\xbcrgen@example.com", 1},
  };
  for (const auto& c : cases) {
    CQVString text = c.text;
    EXPECT_EQ(CU::IsValidMailAddress(text), c.valid) << c.text;
  }
}

TEST(CommonHelpers, Versions) {
  // Each part takes eight bits, the first one highest: 3.0.3 is 3 * 65536 + 0 * 256 + 3 = 196611.
  // Absent parts and a part that is not a number count as 0, but an empty part or a fourth one
  // gives -1.
  const struct {
    const char* text;
    int value;
  } cases[] = {{"3.0.3", 196611}, {"3", 196608}, {"3.0", 196608}, {"3.0.3.1", -1}, {"3..1", -1}, {"", -1}, {".3", -1},
               {"3.x", 196608}};
  for (const auto& c : cases) EXPECT_EQ(CU::GetVersionFromString(c.text), c.value) << c.text;
  // The result is 1 when the second version is lower than the first. A malformed second text
  // counts as older.
  EXPECT_EQ(CU::IsOldVersion("3.0.4", "3.0.3"), 1);
  EXPECT_EQ(CU::IsOldVersion("3.0.3", "3.0.4"), 0);
  EXPECT_EQ(CU::IsOldVersion("3.0.3", "bad..text"), 1);
}

TEST(CommonHelpers, Cp932WidthsAgainstPython) {
  const std::vector<std::string> cases = {"", "abc", "\xef\xbd\xb1\xef\xbd\xb2", "\xe3\x81\x82\xe3\x81\x84",
                                          "a\xe3\x81\x82", "\xe2\x82\xac", "\xf0\x9f\x98\x80x", "\xe6\xbc\xa2\xe5\xad\x97"};
  // Per text: half count, full count (a character cp932 cannot hold counts full).
  const auto counts = python(
      "import sys\n"
      "for line in sys.stdin.read().split('\\n')[:-1]:\n"
      "    h = f = 0\n"
      "    for ch in line:\n"
      "        try:\n"
      "            n = len(ch.encode('cp932'))\n"
      "        except UnicodeEncodeError:\n"
      "            n = 2\n"
      "        h += n == 1; f += n != 1\n"
      "    print(h, f)\n",
      cases);
  ASSERT_EQ(counts.size(), cases.size()) << "python3 did not answer";
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // For the emoji followed by x the script prints "1 1": x is one byte in cp932, and the emoji
    // cannot be encoded and counts as full.
    const int half = CU::CountHalfAngel(cases[i].c_str()), full = CU::CountFullAngel(cases[i].c_str());
    EXPECT_EQ(std::to_string(half) + " " + std::to_string(full), counts[i]) << i;
    // Each test asks only that the other kind is absent, so the empty text, with counts 0 and 0,
    // is both half and full.
    EXPECT_EQ(CU::IsHalfAngel(cases[i].c_str()), full == 0) << i;
    EXPECT_EQ(CU::IsFullAngel(cases[i].c_str()), half == 0) << i;
  }

  // The marked hiragana are exactly the codes whose character decomposes
  // into a base and a (semi-)voiced mark.
  std::vector<std::string> codes;
  // The range covers the 83 hiragana codes of cp932, passed to the script as decimal text.
  for (unsigned int code = 0x829F; code <= 0x82F1; ++code) codes.push_back(std::to_string(code));
  // Code 0x82AA, for example, decomposes into 304B 3099, a base and the voiced mark, and prints 1.
  // A plain letter has no decomposition and prints 0.
  const auto marked = python(
      "import sys, unicodedata\n"
      "for line in sys.stdin.read().split()[:]:\n"
      "    c = int(line); ch = bytes([c >> 8, c & 255]).decode('cp932')\n"
      "    d = unicodedata.decomposition(ch).split()\n"
      "    print(1 if len(d) == 2 and d[1] in ('3099', '309A') else 0)\n",
      codes);
  ASSERT_EQ(marked.size(), codes.size());
  int count = 0;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const unsigned int code = static_cast<unsigned int>(std::stoul(codes[i]));
    EXPECT_EQ(CU::IsConsonantMark(code), marked[i] == "1") << std::hex << code;
    count += CU::IsConsonantMark(code);
  }
  // Five rows of five letters carry a mark. The fixed total also catches the case where script and
  // helper agree on marking nothing.
  EXPECT_EQ(count, 25);
  EXPECT_FALSE(CU::IsConsonantMark(0x8394));  // katakana with a mark
}

TEST(CommonHelpers, FilesAndProgramFolder) {
  const std::string dir = std::string(FD_TEST_BINARY_DIR) + "/helpers_files";
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/file.txt") << "x";
  // Three answers are kept apart: 1 for a file, 0 for a name missing from an existing folder, and
  // -1 when the folder itself is missing or the path names a folder.
  EXPECT_EQ(CU::CheckFileExist((dir + "/file.txt").c_str()), 1);
  EXPECT_EQ(CU::CheckFileExist((dir + "/none.txt").c_str()), 0);
  EXPECT_EQ(CU::CheckFileExist((dir + "/none/file.txt").c_str()), -1);
  EXPECT_EQ(CU::CheckFileExist(dir.c_str()), -1);
  CQVString folder;
  ASSERT_EQ(CU::GetRunTimeDirectory(folder), 1);
  // The kernel's link to the running program is the reference; the helper's result ends in a
  // slash, which parent_path() does not give.
  EXPECT_EQ(std::string(folder.c_str()), std::filesystem::canonical("/proc/self/exe").parent_path().string() + "/");
}

}  // namespace

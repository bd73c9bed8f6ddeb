/*
 * Exercises the parser that turns the editor's command line into an instruction file path and a
 * read-only flag. The parser cuts the line into tokens and keeps both results for the whole
 * process, so every row has to reset them first.
 */
#include "TLESession.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CommandLine, AcceptsAndRefusesAsTheOptionsSay) {
  // Options work in either case. The path needs a preceding -f, and a later plain token replaces
  // it, so "-f /a.xml /b.xml" opens /b.xml. A path may have 4092 characters; one more is refused.
  const struct {
    std::string line;
    bool ok;
    bool read_only;
    std::string path;
  } cases[] = {
      {"-f /data/inst.xml", true, false, "/data/inst.xml"},
      {"-F /data/inst.xml", true, false, "/data/inst.xml"},
      {"-f \"/data/my inst.xml\" -r", true, true, "/data/my inst.xml"},
      {"  -f\t'/data/it s.xml'  -R", true, true, "/data/it s.xml"},
      {"-f /a.xml /b.xml", true, false, "/b.xml"},
      {"-r -f", false, true, ""},
      {"/data/inst.xml", false, false, ""},
      {"-f \"/data/unclosed.xml", false, false, ""},
      {"-f \"\" /x.xml", true, false, "/x.xml"},  // the empty token is dropped
      // A doubled quote inside quotes of its kind stands for one.
      {"-f \"/data/it's \"\"x\"\".xml\"", true, false, "/data/it's \"x\".xml"},
      {"-f 'it''s' -r", true, true, "it's"},
      {"-f \"\"\"\"", true, false, "\""},
      {"-f \"/data/a\"\"", false, false, ""},
      {"-r /x.xml", false, true, ""},
      {"", false, false, ""},
      {"-f " + std::string(4092, 'p'), true, false, std::string(4092, 'p')},
      {"-f " + std::string(4093, 'p'), false, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line.substr(0, 60));
    TLEResetCommandLineForTest();
    EXPECT_EQ(TLEParseCommandLine(c.line.c_str()), c.ok);
    // Checked for refused lines too: "-r -f" fails but has already set the flag.
    EXPECT_EQ(TLEIsReadOnly(), c.read_only);
    EXPECT_EQ(TLEInstructionFilePath(), c.path);
  }
  TLEResetCommandLineForTest();
  EXPECT_FALSE(TLEParseCommandLine(nullptr));
}

// The cursor moves past each token. A closing quote ends a token without a blank, so 'three'x
// gives two.
TEST(CommandLine, TokensEndAtBlanksOrTheirClosingQuote) {
  const char* text = "  one\t\"two 2\"'three'x  ";
  const char* cursor = text;
  std::string token;
  ASSERT_TRUE(TLENextToken(cursor, token));
  EXPECT_EQ(token, "one");
  ASSERT_TRUE(TLENextToken(cursor, token));
  EXPECT_EQ(token, "two 2");
  ASSERT_TRUE(TLENextToken(cursor, token));
  EXPECT_EQ(token, "three");
  ASSERT_TRUE(TLENextToken(cursor, token));
  EXPECT_EQ(token, "x");
  EXPECT_FALSE(TLENextToken(cursor, token));
}

}  // namespace

#include "TLLog.h"
#include "TestFiles.h"

#include <TLCore/TLCore.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <regex>

namespace {

using namespace TLCoreDebug;

class LogFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = tltest::TempFolder();
    ASSERT_FALSE(folder_.empty());
    SetOutputType(0xFFFFFFF7UL);
  }
  void TearDown() override {
    CloseLogFile();
    SetOutputFormat(eFormatCSV);
    SetOutputType(0xFFFFFFF7UL);
  }
  std::string Path(const char* name) const { return folder_ + "/" + name; }

  // Writes one record of every level through the public switch.
  void WriteEveryLevel() {
    LogTrace(eLogInfo, "A::Read()", "a.cpp", 10, "read, done");
    LogTrace(eLogWarning, "A::Set()", "a.cpp", 11, "refused <x> & \"y\"");
    LogTrace(eLogError, "", "a.cpp", 12, "Assertion Failed");
    LogTrace(eLogResult, "A::Get()", "a.cpp", 13, "value ]]> end");
    LogTrace(eLogNotify, "A::Note()", "a.cpp", 14, "note");
    LogTrace(eLogSeparator, "", "a.cpp", 15, "----");
  }

  std::string folder_;
};

int RecordNumber(const std::string& csvLine) { return std::atoi(csvLine.c_str()); }

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream s(text);
  for (std::string line; std::getline(s, line);) lines.push_back(line);
  return lines;
}

TEST_F(LogFileTest, NothingIsWrittenOrCountedWithoutAFile) {
  ASSERT_TRUE(TLCore::OpenLogFile(Path("one.csv").c_str()));
  LogTrace(eLogInfo, "F()", "f.cpp", 1, "first");
  CloseLogFile();
  LogTrace(eLogInfo, "F()", "f.cpp", 2, "lost");
  ASSERT_TRUE(OpenLogFile(Path("two.csv").c_str()));
  LogTrace(eLogInfo, "F()", "f.cpp", 3, "second");
  CloseLogFile();
  auto one = Lines(tltest::ReadAll(Path("one.csv")));
  auto two = Lines(tltest::ReadAll(Path("two.csv")));
  ASSERT_EQ(one.size(), 2u);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(one[0], "No, Time, Level, Msg, Func, File, Line");
  EXPECT_EQ(RecordNumber(two[1]), RecordNumber(one[1]) + 1);
}

TEST_F(LogFileTest, CsvRecordFieldsAndMask) {
  ASSERT_TRUE(OpenLogFile(Path("log.csv").c_str()));
  LogTrace(eLogResult, "A::Get()", "a.cpp", 1, "hidden by the default mask");
  LogTrace(eLogInfo, "A::Read()", "a.cpp", 7, "a,b, c");
  TLCore::SetLogFilter(0xFFFFFFFFUL);
  LogTrace(eLogResult, "A::Get()", "a.cpp", 8, "shown");
  SetOutputType(eLogError);
  LogTrace(eLogWarning, "A::Set()", "a.cpp", 9, "filtered");
  CloseLogFile();
  auto lines = Lines(tltest::ReadAll(Path("log.csv")));
  ASSERT_EQ(lines.size(), 3u);
  std::smatch m;
  ASSERT_TRUE(std::regex_match(lines[1], m,
                               std::regex(R"((\d+), \d+, Info, a b  c, A::Read\(\), a\.cpp, 7)")))
      << lines[1];
  ASSERT_TRUE(std::regex_match(lines[2], std::regex(R"(\d+, \d+, Result, shown, A::Get\(\), a\.cpp, 8)")))
      << lines[2];
  EXPECT_EQ(RecordNumber(lines[2]), RecordNumber(lines[1]) + 1);
}

TEST_F(LogFileTest, FormatChangesOnlyBetweenFiles) {
  ASSERT_TRUE(OpenLogFile(Path("a.csv").c_str()));
  SetOutputFormat(eFormatHTML);
  LogTrace(eLogInfo, "F()", "f.cpp", 1, "still csv");
  CloseLogFile();
  EXPECT_EQ(tltest::ReadAll(Path("a.csv")).rfind("No, Time", 0), 0u);
  SetOutputFormat(eFormatHTML);
  ASSERT_TRUE(OpenLogFile(Path("b.html").c_str()));
  CloseLogFile();
  EXPECT_EQ(tltest::ReadAll(Path("b.html")).rfind("<html>", 0), 0u);
}

TEST_F(LogFileTest, HtmlHeaderRowAndFooterInOrder) {
  SetOutputFormat(eFormatHTML);
  ASSERT_TRUE(OpenLogFile(Path("log.html").c_str()));
  LogTrace(eLogError, "A::B()", "a.cpp", 5, "broken");
  CloseLogFile();
  std::string text = tltest::ReadAll(Path("log.html"));
  std::size_t header = text.find("<title>TLCore Log</title>");
  std::size_t row = text.find("<tr bgcolor=#FF0000><td><font color=#FFFF00>");
  std::size_t footer = text.find("</table></body></html>\n");
  ASSERT_NE(header, std::string::npos);
  ASSERT_NE(row, std::string::npos);
  ASSERT_NE(footer, std::string::npos);
  EXPECT_LT(header, row);
  EXPECT_LT(row, footer);
  EXPECT_NE(text.find("<td><font color=#FFFF00>broken</font></td>"), std::string::npos);
  EXPECT_EQ(footer + 23, text.size());
}

TEST_F(LogFileTest, OpenFailsForAFolderThatDoesNotExist) {
  EXPECT_FALSE(OpenLogFile(Path("missing/log.csv").c_str()));
  EXPECT_FALSE(OpenLogFile(nullptr));
  LogTrace(eLogError, "F()", "f.cpp", 1, "nowhere");  // must not crash
}

int Shell(const std::string& command) { return std::system(command.c_str()); }

TEST_F(LogFileTest, AllThreeFormatsParse) {
  SetOutputType(0xFFFFFFFFUL);
  ASSERT_TRUE(OpenLogFile(Path("log.csv").c_str()));
  WriteEveryLevel();
  CloseLogFile();
  // Every row has seven fields, the header included.
  std::string check = tltest::ReadAll(Path("log.csv"));
  std::string script =
      "import csv,sys\n"
      "rows=list(csv.reader(open(sys.argv[1],newline=''),skipinitialspace=True))\n"
      "assert len(rows)==7,len(rows)\n"
      "assert all(len(r)==7 for r in rows),rows\n";
  tltest::WriteAll(Path("check.py"), script);
  EXPECT_EQ(Shell("python3 " + Path("check.py") + " " + Path("log.csv")), 0) << check;

  SetOutputFormat(eFormatXML);
  ASSERT_TRUE(OpenLogFile(Path("log.xml").c_str()));
  WriteEveryLevel();
  CloseLogFile();
  // The file holds one fragment per record; wrapped in a root that declares
  // the two prefixes it is a well-formed document.
  std::string fragments = tltest::ReadAll(Path("log.xml"));
  EXPECT_EQ(fragments.rfind("<ostrel:event date=\"", 0), 0u);
  EXPECT_NE(fragments.find("<log4j:event function=\"A::Set()\" timestamp=\""), std::string::npos);
  tltest::WriteAll(Path("wrapped.xml"),
                   "<log xmlns:ostrel=\"urn:x-ostrel\" xmlns:log4j=\"urn:x-log4j\">\n" +
                       fragments + "</log>\n");
  EXPECT_EQ(Shell("xmllint --noout " + Path("wrapped.xml")), 0) << fragments;
  std::string count = Path("count.txt");
  Shell("xmllint --xpath 'count(//*[local-name()=\"message\"])' " + Path("wrapped.xml") + " > " +
      count);
  std::string counted = tltest::ReadAll(count);
  EXPECT_EQ(counted.substr(0, counted.find_last_not_of(" \n") + 1), "6");

  SetOutputFormat(eFormatHTML);
  ASSERT_TRUE(OpenLogFile(Path("log.html").c_str()));
  WriteEveryLevel();
  CloseLogFile();
  EXPECT_EQ(Shell("xmllint --html --noout " + Path("log.html") + " 2>" + Path("html.err")), 0);
  std::string html = tltest::ReadAll(Path("log.html"));
  EXPECT_NE(html.find("refused &lt;x&gt; &amp; &quot;y&quot;"), std::string::npos);
  EXPECT_NE(html.find("<tr bgcolor=#555555><td colspan=7>----</td></tr>"), std::string::npos);
}

TEST(LogHelpers, FormatStringAndToAscii) {
  EXPECT_STREQ(FormatString("%s=%d", "n", 5), "n=5");
  EXPECT_EQ(std::string(FormatString("%s", std::string(2000, 'x').c_str())).size(), 1023u);
  EXPECT_STREQ(ToAscii(-42), "-42");
  EXPECT_STREQ(ToAscii(0), "0");
}

TEST(LogHelpers, IsValidAddress) {
  int value = 5;
  EXPECT_TRUE(IsValidAddress(&value, sizeof value));
  EXPECT_FALSE(IsValidAddress(nullptr, 4));
  EXPECT_FALSE(IsValidAddress(reinterpret_cast<void*>(16), 4));
}

// Once the unload step has given back the cache of readable pages, the
// checks of statics destroyed later still answer, from the kernel.
TEST(LogHelpers, IsValidAddressAnswersAfterTheUnloadStep) {
  int value = 5;
  ASSERT_TRUE(IsValidAddress(&value, sizeof value));
  ForgetReadablePages();
  const auto heap = std::make_unique<char[]>(3 * 4096);
  EXPECT_TRUE(IsValidAddress(heap.get(), 3 * 4096));
  EXPECT_TRUE(IsValidAddress(&value, sizeof value));
  EXPECT_FALSE(IsValidAddress(reinterpret_cast<void*>(16), 4));
}

}  // namespace

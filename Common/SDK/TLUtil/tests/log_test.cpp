// The library's own log: formats, filter, record numbers and escaping.
#include <TLUtil/TLCoreDebug.h>

#include <fd/testsupport.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using namespace TLCoreDebug;

// Checks the log by writing records to a temporary file and comparing the text that results. The
// open file, format, filter and record number belong to the process and not to the fixture, so
// each test can affect the next one. Run closes any open file, sets the format, opens a new file,
// calls the record function and closes again before it reads the text. TearDown then puts the
// common settings back, also after an ASSERT has ended a test early.
class LogTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // Closing comes first, since the format cannot be changed while a file is open.
    CloseLogFile();
    SetOutputFormat(eFormatCSV);
    // All bits are set but the one worth 8, which holds back eLogResult records.
    SetOutputType(0xFFFFFFF7UL);
  }
  // Writes the records with FORMAT into a new file and returns its text.
  std::string Run(ELogFormat format, void (*records)()) {
    CloseLogFile();
    SetOutputFormat(format);
    std::string path = dir_.file("log.txt");
    EXPECT_TRUE(TLU::OpenLogFile(path.c_str()));
    records();
    // Closing before reading completes the file; for HTML the closing tags are expected at its
    // end.
    CloseLogFile();
    return fd::test::read_text(path);
  }
  fd::test::TempDir dir_{"tlulog"};
};

TEST_F(LogTest, NothingIsWrittenWithoutAnOpenFile) {
  LogTrace(eLogError, "F()", "f.cpp", 1, "dropped");
  EXPECT_TRUE(std::filesystem::is_empty(dir_.path()));
  // Missing parent directories are not created; the open fails and returns false.
  EXPECT_FALSE(OpenLogFile((dir_.path() + "/missing/dir/log.txt").c_str()));
}

TEST_F(LogTest, CsvKeepsSevenFieldsAndDefaultFilterDropsResults) {
  std::string text = Run(eFormatCSV, [] {
    LogTrace(eLogResult, "R()", "r.cpp", 3, "dropped by the default filter");
    LogTrace(eLogWarning, "W()", "w.cpp", 7, "a, b\nc");
  });
  // Head line, then exactly one record line.
  size_t first = text.find('\n');
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(text.substr(0, first), "No, Time, Level, Msg, Func, File, Line");
  std::string record = text.substr(first + 1);
  // The final line end is checked and removed first, so that any line end still found must come
  // from inside the record.
  ASSERT_EQ(record.back(), '\n');
  record.pop_back();
  EXPECT_EQ(record.find('\n'), std::string::npos);
  // The comma and the line end in the message each become a space. "a, b\nc" turns into "a  b c",
  // with two spaces after the a because the original one stays, and the record keeps its seven
  // fields.
  EXPECT_NE(record.find(", Warning, a  b c, W(), w.cpp, 7"), std::string::npos) << record;
  EXPECT_EQ(text.find("dropped"), std::string::npos);
}

TEST_F(LogTest, FilterWithAllBitsLetsResultsThroughAndRecordNumbersContinueAcrossFiles) {
  SetOutputType(0xFFFFFFFFUL);
  std::string a = Run(eFormatCSV, [] { LogTrace(eLogResult, "", "f", 1, "first"); });
  std::string b = Run(eFormatCSV, [] { LogTrace(eLogInfo, "", "f", 1, "second"); });
  auto number = [](const std::string& text) {
    std::string record = text.substr(text.find('\n') + 1);
    return std::stoi(record.substr(0, record.find(',')));
  };
  EXPECT_NE(a.find("first"), std::string::npos);
  // Only the difference is checked: the number runs on through the process, so its absolute value
  // depends on the tests that ran before.
  EXPECT_EQ(number(b), number(a) + 1);
}

TEST_F(LogTest, HtmlEscapesDocumentTextsAndClosesTheTable) {
  std::string text = Run(eFormatHTML, [] {
    LogTrace(eLogError, "F<x>()", "f.cpp", 9, "Get [jt:Name=<script>&\"]");
    LogTrace(eLogSeparator, "", "", 0, "<b>");
  });
  // rfind with position 0 can match only at the very start, so this tests for a prefix.
  EXPECT_EQ(text.rfind("<html>\n<head>\n<title>TLCore Log</title>", 0), 0u);
  EXPECT_NE(text.find("<tr bgcolor=#FF0000><td><font color=#FFFF00>"), std::string::npos);
  EXPECT_NE(text.find("Get [jt:Name=&lt;script&gt;&amp;&quot;]"), std::string::npos);
  EXPECT_NE(text.find("F&lt;x&gt;()"), std::string::npos);
  // A separator is one cell across all seven columns that shows just the message, which is escaped
  // like any other text.
  EXPECT_NE(text.find("<tr bgcolor=#555555><td colspan=7>&lt;b&gt;</td></tr>\n"), std::string::npos);
  EXPECT_EQ(text.find("<script>"), std::string::npos);
  EXPECT_TRUE(text.ends_with("</table></body></html>\n"));
}

TEST_F(LogTest, XmlRecordsStayWellFormedWhateverTheMessage) {
  std::string text = Run(eFormatXML, [] {
    // The message holds "]]>", which ends a CDATA section, followed by a tag. Copied as it is, it
    // could break out of its element.
    LogTrace(eLogWarning, "A\"B()", "f&.cpp", 4, "x]]><evil/>");
  });
  EXPECT_NE(text.find("function=\"A&quot;B()\""), std::string::npos);
  EXPECT_NE(text.find("file=\"f&amp;.cpp\""), std::string::npos);
  EXPECT_NE(text.find("level=\"Warning\""), std::string::npos);
  // Wrapped in one root, the records parse; the message comes back whole.
  fd::test::write_text(dir_.file("wrapped.xml"),
                       "<r xmlns:ostrel=\"urn:o\" xmlns:log4j=\"urn:l\">" + text + "</r>");
  std::string out;
  // local-name() matches the element whatever its namespace prefix, so no prefix has to be
  // registered with xmllint.
  ASSERT_EQ(fd::test::run({fd::test::find_program("xmllint"), "--xpath",
                           "string(//*[local-name()='message'])", dir_.file("wrapped.xml")},
                          &out),
            0)
      << out;
  // The line end comes from xmllint, which prints one after the string, and is not part of the
  // message.
  EXPECT_EQ(out, "x]]><evil/>\n");
}

TEST_F(LogTest, FormatCannotChangeWhileAFileIsOpen) {
  std::string path = dir_.file("a.log");
  ASSERT_TRUE(OpenLogFile(path.c_str()));
  SetOutputFormat(eFormatHTML);  // ignored
  LogTrace(eLogError, "", "", 0, "csv record");
  // A second file while the first is open: the first gets no footer.
  ASSERT_TRUE(OpenLogFile(dir_.file("b.log").c_str()));
  CloseLogFile();
  // The file still starts with the CSV head, although HTML was requested while it was open.
  EXPECT_EQ(fd::test::read_text(path).rfind("No, Time", 0), 0u);
  SetOutputFormat(eFormatHTML);
  ASSERT_TRUE(OpenLogFile(path.c_str()));
  CloseLogFile();
  // With the log closed the new format takes effect. The same path now begins with the HTML head,
  // so opening replaced the old content and did not append to it.
  EXPECT_EQ(fd::test::read_text(path).rfind("<html>", 0), 0u);
}

TEST(LogHelpers, FormatterNumbersAndAddresses) {
  std::string longText(2000, 'x');
  // The result is cut at 1023 characters, which with the terminating zero makes 1024 bytes. Longer
  // messages lose their end without an error.
  EXPECT_EQ(std::string(FormatString("%s", longText.c_str())).size(), 1023u);
  EXPECT_STREQ(FormatString("%d-%s", 7, "a"), "7-a");
  EXPECT_STREQ(ToAscii(-42), "-42");
  int local[4] = {};
  // The check asks for writable memory, not merely mapped memory: a local array passes, while null
  // and the code of a function do not.
  EXPECT_TRUE(IsValidAddress(local, sizeof local));
  EXPECT_FALSE(IsValidAddress(nullptr, 1));
  EXPECT_FALSE(IsValidAddress(reinterpret_cast<const void*>(&LogTrace), 1));  // code: not writable
}

}  // namespace

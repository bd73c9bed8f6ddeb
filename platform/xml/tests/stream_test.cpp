// Tree-less reading: the events of a StreamReader against the tree
// Document::load makes of the same file, and its failures.
#include <fd/xml.h>
#include <fd/xml/stream.h>

#include "stream_events.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <stdexcept>
#include <string>

using namespace fd::xml;
using fd::xml::streamcheck::describe;
using fd::xml::streamcheck::Recorder;

namespace {

// Writes each sample to a file and reads it twice, with Document::load and with StreamReader.
// describe turns the tree into text and Recorder turns the events into the same notation, so equal
// strings mean that both readers saw the same content. The loader is the yardstick: the comparison
// has no expected text written by hand. The file is named after the running test, so a later call
// in the same test replaces the earlier file.
std::string temp_file(const std::string& bytes) {
  const std::string dir = std::string(FD_TEST_BINARY_DIR) + "/stream_test_tmp";
  mkdir(dir.c_str(), 0700);
  // One file per test: ctest runs the tests of this program side by side.
  const std::string path = dir + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".xml";
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  return path;
}

}  // namespace

TEST(StreamRead, ReportsWhatTheLoaderKeepsAndRefusesWhatItRefuses) {
  std::string deep;
  for (int i = 0; i < 300; ++i) deep += "<d>";
  for (int i = 0; i < 300; ++i) deep += "</d>";
  const std::string cases[] = {
      "<a x=\"1&amp;2&#65;&lt;\" p:y=\"v\" xmlns:p=\"urn:p\"><b>t&lt;1&#65;&amp;</b><!--c--> <c/>\n  "
      "<e xml:space=\"preserve\"> <f> </f><g xml:space=\"default\"> </g></e><![CDATA[cd]]>tail<?pi x?>after</a>",
      "<?xml version='1.0' encoding='utf-8' ?>\r\n<a>\r\n <b>  x \r\n y </b>\n\t</a>\r\n",
      "<a xmlns=\"urn:d\"><b xmlns=\"\"/><p:c xmlns:p=\"urn:p\" p:z=\"1\"/></a>",
      "<q:a><q:b/></q:a>",
      "<a>x<!--c-->y<b>in</b>z<!--c--> <!--d-->w</a>",
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a v=\"\xE9\">\xE9\xFC</a>",
      "\xEF\xBB\xBF<!--top--><?top x?><a/><!--end-->\n",
      "<a>&#10;&#13;&#32;</a>",
      "<a xmlns::b=\"1\" xmlns:c=\"urn:c\" xmlns=\"urn:d\"/>",
      // Refused by both.
      "", "<a>", "<a>\n<b></a>", "<a/>trailing", "<a>&undefined;</a>", "<!DOCTYPE a><a/>",
      "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>", "<a x=\"1\" x=\"2\"/>", "<a>\xFF</a>", deep,
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text.substr(0, 80));
    const std::string path = temp_file(text);
    Document doc;
    const bool loaded = doc.load(path);
    std::string expected;
    // The description starts at the root element, so comments and processing instructions beside
    // the root are not in it, and the reader must not report them either.
    if (loaded) describe(doc.documentElement(), expected);
    // A new Recorder for each row, because it only ever adds to its text.
    Recorder events;
    StreamReader reader;
    const bool read = reader.read(path, events);
    // Only agreement is asked for here: whether a row should load is decided by the loader, not by
    // its place in the table.
    EXPECT_EQ(read, loaded) << reader.parseError().reason;
    if (!read) {
      EXPECT_EQ(reader.parseError().errorCode, kParseError);
      EXPECT_FALSE(reader.parseError().reason.empty());
      continue;
    }
    EXPECT_EQ(reader.parseError().errorCode, kOk);
    EXPECT_EQ(events.out, expected);
  }
}

TEST(StreamRead, FailsOnFilesItCannotReadAndPassesHandlerErrorsOn) {
  StreamReader reader;
  Recorder events;
  EXPECT_FALSE(reader.read(std::string(FD_TEST_BINARY_DIR) + "/stream_test_tmp/missing.xml", events));
  EXPECT_EQ(reader.parseError().errorCode, kFileNotFound);
  // The same reader goes through all these calls, so each read must replace the error that the one
  // before it left.
  EXPECT_FALSE(reader.read(FD_TEST_BINARY_DIR, events));
  EXPECT_EQ(reader.parseError().errorCode, kAccessDenied);
  EXPECT_FALSE(reader.read("http://127.0.3.141/doc.xml", events));
  EXPECT_EQ(reader.parseError().errorCode, kAccessDenied);
  EXPECT_EQ(events.out, "");

  // Only text is overridden, so the exception leaves the reader from inside b, with two elements
  // still open.
  struct Throwing : StreamHandler {
    void text(std::string_view) override { throw std::runtime_error("stop"); }
  } throwing;
  const std::string path = temp_file("<a><b>x</b><c>y</c></a>");
  EXPECT_THROW(reader.read(path, throwing), std::runtime_error);
  // The reader is whole after that.
  EXPECT_TRUE(reader.read("file://" + path, events));
  // The log was still empty before this read. Elements left over from the interrupted read would
  // show up as extra text or a wrong nesting.
  EXPECT_EQ(events.out, "<a{}><b{}>T(x)</><c{}>T(y)</></>");
}

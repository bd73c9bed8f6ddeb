/*
 * Checks how a task-line header is parsed, queried and written, by feeding it XML and reading back
 * flags, name and files. with_hints builds the input from a small fixture, and without_declaration
 * strips the XML declaration for ParseHeader, which writes its own. TempFolder redirects TMPDIR so
 * that files left behind can be listed. The header objects share one parsed document, so the order
 * of parses within a test decides what each object then sees.
 */
#include <rvcommon/CRVTasklineHeader.h>

#include "log_tail.h"

#include <fd/testsupport.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using qvstd::CQVString;
namespace fs = std::filesystem;

namespace {

std::string header_fixture(const std::string& name) {
  return std::string(FD_SOURCE_DIR) + "/Common/SDK/TLUtil/tests/data/" + name;
}

// The small fixture with its one execution hint replaced by HINTS.
std::string with_hints(const std::vector<std::string>& hints) {
  std::string text = fd::test::read_text(header_fixture("sparse_header.xml"));
  std::string resources;
  for (const auto& hint : hints) resources += "<jt:Resource>" + hint + "</jt:Resource>";
  const std::string old = "<jt:Resource>Print</jt:Resource>";
  // An empty list removes the resource altogether. The fixture has to contain the old element:
  // find would otherwise return npos, and replace throws std::out_of_range for it.
  text.replace(text.find(old), old.size(), resources);
  return text;
}

// TEXT without its first line (the XML declaration).
std::string without_declaration(const std::string& text) { return text.substr(text.find('\n') + 1); }

// Points the temporary folders at a folder of the test's own while alive.
class TempFolder {
 public:
  TempFolder() {
    if (const char* old = std::getenv("TMPDIR")) old_ = old;
    ::setenv("TMPDIR", dir_.path().c_str(), 1);
  }
  // Runs before dir_ is destroyed, so TMPDIR stops naming the folder first. An empty old_ stands
  // for a variable that wasn't set, which is why it is unset again.
  ~TempFolder() {
    if (old_.empty()) {
      ::unsetenv("TMPDIR");
    } else {
      ::setenv("TMPDIR", old_.c_str(), 1);
    }
  }
  const fd::test::TempDir& dir() const { return dir_; }
  // Every file left below the folder.
  std::vector<std::string> files() const {
    std::vector<std::string> out;
    for (const auto& item : fs::recursive_directory_iterator(dir_.path())) {
      if (item.is_regular_file()) out.push_back(item.path().filename().string());
    }
    return out;
  }

 private:
  fd::test::TempDir dir_;
  std::string old_;
};

}  // namespace

TEST(TasklineHeader, ExecutionHints) {
  // One matching hint at any place is enough, and each flag is found on its own. The last row
  // shows exact matching: lower-case letters miss the mailbox hint, a trailing slash misses the
  // secure ending.
  const struct {
    std::vector<std::string> hints;
    bool mailbox, secure;
  } cases[] = {
      {{}, false, false},
      {{"Print"}, false, false},
      {{"Acquire/Mailbox", "Distribute/FileTransfer"}, true, false},
      {{"Distribute/FileTransfer", "Acquire/Mailbox"}, true, false},
      {{"Distribute/IFax/Secure"}, false, true},
      {{"Acquire/Mailbox", "Distribute/SMTP/Secure"}, true, true},
      {{"acquire/mailbox", "Distribute/SMTP/Secure/"}, false, false},
  };
  for (const auto& c : cases) {
    CRVTasklineHeader header;
    const std::string text = with_hints(c.hints);
    ASSERT_TRUE(header.ParseHeaderOfBuff(text.c_str())) << c.hints.size();
    EXPECT_EQ(header.IsMailboxIn(), c.mailbox) << (c.hints.empty() ? "" : c.hints[0]);
    EXPECT_EQ(header.IsSecure(), c.secure) << (c.hints.empty() ? "" : c.hints[0]);
  }
}

TEST(TasklineHeader, ParseFailuresAndTheSharedDocument) {
  CRVTasklineHeader none;
  EXPECT_EQ(none.GetHeaderInfo(), nullptr);
  EXPECT_FALSE(none.IsMailboxIn());
  EXPECT_FALSE(none.IsSecure());
  EXPECT_FALSE(none.Write("unused.xml"));

  CRVTasklineHeader header;
  ASSERT_TRUE(header.ParseHeaderOfFile(header_fixture("full_header.xml").c_str()));
  ASSERT_NE(header.GetHeaderInfo(), nullptr);
  EXPECT_STREQ(header.GetHeaderInfo()->GetName(), "Scan to folder");
  EXPECT_FALSE(header.ParseHeaderOfBuff(""));  // keeps the document
  ASSERT_NE(header.GetHeaderInfo(), nullptr);
  EXPECT_STREQ(header.GetHeaderInfo()->GetName(), "Scan to folder");

  // A copy shares the one document; a later parse replaces it for both.
  CRVTasklineHeader copy(header);
  CRVTasklineHeader second;
  ASSERT_TRUE(second.ParseHeaderOfFile(header_fixture("sparse_header.xml").c_str()));
  ASSERT_NE(copy.GetHeaderInfo(), nullptr);
  EXPECT_STREQ(copy.GetHeaderInfo()->GetName(), "Sparse");

  // A missing file or malformed text drops the document, unlike the empty text above, which fails
  // and keeps it.
  EXPECT_FALSE(header.ParseHeaderOfFile(header_fixture("missing.xml").c_str()));
  EXPECT_EQ(header.GetHeaderInfo(), nullptr);
  EXPECT_FALSE(header.ParseHeaderOfBuff("<not xml"));
  EXPECT_EQ(header.GetHeaderInfo(), nullptr);
}

TEST(TasklineHeader, ParseHeaderThroughAPrivateFile) {
  TempFolder temp;
  const std::string plain = without_declaration(with_hints({"Acquire/Mailbox"}));
  CRVTasklineHeader header;
  ASSERT_TRUE(header.ParseHeader(plain.c_str()));
  EXPECT_TRUE(header.IsMailboxIn());
  EXPECT_STREQ(header.GetHeaderInfo()->GetName(), "Sparse");
  EXPECT_TRUE(temp.files().empty());  // the file is removed after parsing

  // The text is written as UTF-8 after the declaration.
  std::string japanese = plain;
  // Both names are 6 bytes long: "Sparse" as six letters, the new one as two characters of three
  // UTF-8 bytes each.
  japanese.replace(japanese.find("Sparse"), 6, "\xe6\x9c\x9d\xe4\xbc\x9a");
  ASSERT_TRUE(header.ParseHeader(japanese.c_str()));
  EXPECT_STREQ(header.GetHeaderInfo()->GetName(), "\xe6\x9c\x9d\xe4\xbc\x9a");

  // A second declaration, an empty text: nothing parsed.
  EXPECT_FALSE(header.ParseHeader(with_hints({}).c_str()));
  EXPECT_EQ(header.GetHeaderInfo(), nullptr);
  ASSERT_TRUE(header.ParseHeader(plain.c_str()));
  // ParseHeaderOfBuff keeps the document on empty text, while ParseHeader drops it; the good parse
  // before this call makes the null result below meaningful.
  EXPECT_FALSE(header.ParseHeader(""));
  EXPECT_EQ(header.GetHeaderInfo(), nullptr);
  EXPECT_TRUE(temp.files().empty());

  // A private folder that others could write to is not used.
  const std::string shared = temp.dir().file("fleetdesk-tmp-" + std::to_string(::getuid()));
  ::chmod(shared.c_str(), 0777);
  // The same text parsed above, so the folder's mode 0777 alone makes this call fail.
  EXPECT_FALSE(header.ParseHeader(plain.c_str()));
  ::chmod(shared.c_str(), 0700);
}

TEST(TasklineHeader, WritesTheChangedHeader) {
  fd::test::TempDir dir;
  CRVTasklineHeader header;
  ASSERT_TRUE(header.ParseHeaderOfFile(header_fixture("sparse_header.xml").c_str()));
  header.GetHeaderInfo()->SetName("Renamed");
  const std::string out = dir.file("out.xml");
  ASSERT_TRUE(header.Write(out.c_str()));
  CRVTasklineHeader again;
  // Parsing replaces the shared document with what is on disk, so "Renamed" must have been
  // written; an unchanged file would give "Sparse".
  ASSERT_TRUE(again.ParseHeaderOfFile(out.c_str()));
  EXPECT_STREQ(again.GetHeaderInfo()->GetName(), "Renamed");

  LogTail log;
  const std::string nowhere = dir.file("no/such/folder/out.xml");
  EXPECT_FALSE(again.Write(nowhere.c_str()));
  EXPECT_TRUE(log.has("CRVTasklineHeader:Write:failed. file = " + nowhere + ", code = ")) << log.text();
}

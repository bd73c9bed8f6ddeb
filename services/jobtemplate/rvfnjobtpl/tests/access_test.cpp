// Job-template files and headers: lines joined with CR LF, temporary names
// created exclusively, the header fields read, the machine OIDs rewritten,
// the remembered file deleted.
#include "Base64.h"
#include "TempFiles.h"
#include "support.h"

#include <rvfnjobtpl/CRVDSTLEAccess.h>

#include <fd/paths.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using qvstd::CQVString;
using rvfnjobtpl::detail::CreateJTFileAt;
using rvfnjobtpl::detail::FailNextLineReads;
using rvfnjobtpl::detail::TempResult;

namespace {

std::string decoded(const CQVString& base64) {
  std::string out;
  rvfnjobtpl::detail::DecodeBase64(base64.c_str(), out);
  return out;
}

// The fixture with its relation keyword replaced by KEYWORD (none: removed)
// and its first execution hint by HINT.
std::string document_with(const std::string& keyword, const std::string& hint = "Acquire/Scanner/BW") {
  std::string text = rvfn_test::fixture_document();
  const std::string old_keyword = "<jt:Keyword>_ID4R_0123456789ABCDEF0123456789ABCDEF</jt:Keyword>";
  // The keyword must be in the fixture: with npos as its position, replace throws
  // std::out_of_range, so a changed fixture stops the test instead of passing through unaltered.
  text.replace(text.find(old_keyword), old_keyword.size(), keyword.empty() ? "" : "<jt:Keyword>" + keyword + "</jt:Keyword>");
  const std::string old_hint = "<jt:Resource>Acquire/Scanner/BW</jt:Resource>";
  text.replace(text.find(old_hint), old_hint.size(), "<jt:Resource>" + hint + "</jt:Resource>");
  return text;
}

}  // namespace

// Both readers get the same contents. A last line without an end still gets its separator, so
// "one\ntwo" becomes two ended lines; "\n\nx" keeps its two empty lines; an empty file yields no
// line at all.
TEST(AccessFiles, LinesJoinedWithCrLfAndTheFileDeleted) {
  fd::test::TempDir dir("jtlines");
  const struct {
    std::string content, joined;
  } cases[] = {
      {"one\ntwo", "one\r\ntwo\r\n"},
      {"one\r\ntwo\r\n", "one\r\ntwo\r\n"},
      {"\n\nx", "\r\n\r\nx\r\n"},
      {"", ""},
  };
  for (const auto& c : cases) {
    const std::string path = dir.path() + "/doc.xml";
    fd::test::write_text(path, c.content);
    CQVString base64;
    ASSERT_TRUE(CRVDSTLEAccess::encodeFileToBuff(base64, path.c_str()));
    EXPECT_EQ(decoded(base64), c.joined);
    EXPECT_FALSE(fs::exists(path));

    // The first read deleted the file, so it is written again for the second reader.
    fd::test::write_text(path, c.content);
    CQVString joined;
    ASSERT_TRUE(CRVDSTLEAccess::transFileToBuff(joined, path.c_str()));
    std::string plain = c.joined;
    // The second reader joins the lines with nothing between them, so its expected text is the
    // joined one without its CR LF pairs: "one\r\ntwo\r\n" becomes "onetwo".
    for (std::size_t at; (at = plain.find("\r\n")) != std::string::npos;) plain.erase(at, 2);
    EXPECT_EQ(std::string(joined.c_str()), plain);
    EXPECT_FALSE(fs::exists(path));
  }
  // The preset text shows that a failed read leaves the caller's buffer untouched.
  CQVString base64 = "kept";
  EXPECT_FALSE(CRVDSTLEAccess::encodeFileToBuff(base64, (dir.path() + "/missing.xml").c_str()));
  EXPECT_STREQ(base64.c_str(), "kept");
}

TEST(AccessFiles, NamesWithinOneSecondAreCreatedExclusively) {
  fd::test::TempDir dir("jt.names");  // a dot in the folder's path
  const std::string folder = dir.path() + "/";
  const std::time_t now = 1'800'000'000;  // 2027/01/15 08:00:00 UTC (tests run with TZ=UTC)
  std::string first, second;
  ASSERT_EQ(CreateJTFileAt(folder, now, "one", first), TempResult::kCreated);
  // The same second again: the plain name is taken, so the letters start with A and the first file
  // keeps its content.
  ASSERT_EQ(CreateJTFileAt(folder, now, "two", second), TempResult::kCreated);
  EXPECT_EQ(first, folder + "JT20270115080000.xml");
  EXPECT_EQ(second, folder + "JT20270115080000A.xml");
  EXPECT_EQ(fd::test::read_text(first), "one");
  EXPECT_EQ(fd::test::read_text(second), "two");
  struct stat st;
  ASSERT_EQ(::stat(second.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A name someone placed (here a link) is passed over, never written through.
  const std::string target = dir.path() + "/elsewhere";
  // The link dangles, as its target does not exist, yet its name counts as taken. B is therefore
  // skipped and the third file gets C; the missing target then shows that nothing went through the
  // link.
  fs::create_symlink(target, folder + "JT20270115080000B.xml");
  std::string third;
  ASSERT_EQ(CreateJTFileAt(folder, now, "three", third), TempResult::kCreated);
  EXPECT_EQ(third, folder + "JT20270115080000C.xml");
  EXPECT_FALSE(fs::exists(target));

  // The plain name, A and C are files and B is the link. D to Z add 23 more, which makes all 27
  // names of this second taken.
  for (char letter = 'D'; letter <= 'Z'; ++letter)
    fd::test::write_text(folder + "JT20270115080000" + letter + ".xml", "");
  std::string none;
  EXPECT_EQ(CreateJTFileAt(folder, now, "x", none), TempResult::kAllTaken);
  // In a folder that does not exist no name is taken, yet none can be created. That must give
  // kFailed at once, not kAllTaken after 27 tries.
  EXPECT_EQ(CreateJTFileAt(dir.path() + "/no-such-folder/", now, "x", none), TempResult::kFailed);
}

TEST(AccessFiles, DecodedDocumentsGoToThePrivateFolder) {
  CQVString path;
  EXPECT_FALSE(CRVDSTLEAccess::DecodeBuffToFile("", path));
  // The length is given because of the zero byte: built from the literal alone, the string would
  // end after "<a>". The nine bytes must come back unchanged, so the decode may not treat them as
  // text.
  const std::string bytes("<a>\0\xff</a>", 9);
  ASSERT_TRUE(CRVDSTLEAccess::DecodeBuffToFile(rvfn_test::base64_of(bytes).c_str(), path));
  EXPECT_EQ(fs::path(path.c_str()).parent_path(), fs::path(fd::paths::private_temp_dir()));
  EXPECT_EQ(fd::test::read_text(path.c_str()), bytes);
  CQVString other;
  ASSERT_TRUE(CRVDSTLEAccess::DecodeBuffToFile(rvfn_test::base64_of("x").c_str(), other));
  // Both decodes normally fall into the same second, and even then they must not share a file.
  EXPECT_NE(std::string(path.c_str()), std::string(other.c_str()));
  // Decoded files belong to the caller, so the test removes them itself.
  fs::remove(path.c_str());
  fs::remove(other.c_str());
}

// The relation is what follows the prefix "_ID4R_" in the keyword. It is empty when there is no
// keyword, when nothing follows the prefix, or when the leading underscore is missing as in
// "ID4R_x". The mailbox flag follows the execution hint "Acquire/Mailbox".
TEST(AccessHeader, FieldsOfTheHeader) {
  const struct {
    std::string keyword, hint, relation;
    bool mailbox;
  } cases[] = {
      {"_ID4R_0123456789ABCDEF", "Acquire/Scanner/BW", "0123456789ABCDEF", false},
      {"", "Acquire/Mailbox", "", true},
      {"_ID4R_", "Acquire/Scanner/BW", "", false},
      {"ID4R_x", "Acquire/Scanner/BW", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keyword);
    JobTemplateAttr attr;
    attr.strIdentifier = "jt0009";
    attr.strInstructionFile = rvfn_test::base64_of(document_with(c.keyword, c.hint)).c_str();
    // A new object for each case keeps the machine OIDs and the remembered file of one case out of
    // the next.
    CRVDSTLEAccess access;
    ASSERT_EQ(access.JTHeaderReader(&attr), NRVResult::kSuccess);
    EXPECT_STREQ(attr.strName.c_str(), "Scan to folder");
    EXPECT_STREQ(attr.strDescription.c_str(), "Weekly & daily scans");
    EXPECT_STREQ(attr.strCreationTime.c_str(), "2007/07/24 01:11:12");
    EXPECT_STREQ(attr.strModificationTime.c_str(), "2007/07/24 01:11:12");
    EXPECT_STREQ(attr.strRelationID.c_str(), c.relation.c_str());
    EXPECT_EQ(attr.bMailboxIn, c.mailbox);
    // The identifier was set by the caller and does not come from the document, so reading the
    // header must leave it alone.
    EXPECT_STREQ(attr.strIdentifier.c_str(), "jt0009");
    ASSERT_EQ(access.GetSupportedMachineOIDs().size(), 2u);
    EXPECT_STREQ(access.GetSupportedMachineOIDs()[1].c_str(), "1.3.6.1.4.1.99999.2.1.2");
    // Checked while the object still lives: the header read itself has to remove its temporary
    // file, without waiting for the destructor.
    EXPECT_FALSE(fs::exists(access.GetRememberedFile().c_str()));
  }

  JobTemplateAttr from_text;
  CRVDSTLEAccess access;
  // This reader takes the document text itself, not its Base64 form.
  EXPECT_EQ(access.JTBuffReader(&from_text, rvfn_test::fixture_document().c_str()), NRVResult::kSuccess);
  EXPECT_STREQ(from_text.strName.c_str(), "Scan to folder");

  JobTemplateAttr bad;
  // A name set beforehand shows that a failed read does not overwrite the caller's fields.
  bad.strName = "kept";
  bad.strInstructionFile = rvfn_test::base64_of("not a document").c_str();
  EXPECT_EQ(access.JTHeaderReader(&bad), NRVResult::kFailed);
  EXPECT_STREQ(bad.strName.c_str(), "kept");
}

TEST(AccessHeader, MachineOidsPointedAtTheDevice) {
  JobTemplateAttr attr;
  // The device type is the OID that the document's machine OIDs are to be replaced with.
  attr.strDeviceType = rvfn_test::kSysOid;
  attr.strInstructionFile = rvfn_test::base64_of(rvfn_test::fixture_document()).c_str();
  CRVDSTLEAccess access;
  ASSERT_EQ(access.JTAdjustOID(&attr), NRVResult::kSuccess);
  EXPECT_STREQ(attr.strName.c_str(), "Scan to folder");
  // The result comes back through the same field, encoded again, so it is decoded before the OIDs
  // are looked for.
  const std::string document = decoded(attr.strInstructionFile);
  EXPECT_NE(document.find(rvfn_test::kSysOid), std::string::npos);
  EXPECT_EQ(document.find("1.3.6.1.4.1.99999.2.1.2"), std::string::npos);
  // The fixture names two machines. After the rewrite the object must list the one device instead
  // of both.
  ASSERT_EQ(access.GetSupportedMachineOIDs().size(), 1u);
  EXPECT_STREQ(access.GetSupportedMachineOIDs()[0].c_str(), rvfn_test::kSysOid);
  EXPECT_FALSE(fs::exists(access.GetRememberedFile().c_str()));

  JobTemplateAttr bad;
  bad.strDeviceType = rvfn_test::kSysOid;
  // Well-formed XML, but without a job-template header, so there is nothing to rewrite.
  bad.strInstructionFile = rvfn_test::base64_of("<nothing/>").c_str();
  EXPECT_EQ(access.JTAdjustOID(&bad), NRVResult::kFailed);

  // A device of no known type: the document keeps its own machine OIDs.
  JobTemplateAttr untyped;
  untyped.strInstructionFile = rvfn_test::base64_of(rvfn_test::fixture_document()).c_str();
  CRVDSTLEAccess other;
  ASSERT_EQ(other.JTAdjustOID(&untyped), NRVResult::kSuccess);
  const std::string kept = decoded(untyped.strInstructionFile);
  EXPECT_NE(kept.find("<jt:MachineOID>1.3.6.1.4.1.99999.2.1.1</jt:MachineOID>"), std::string::npos);
  EXPECT_NE(kept.find("<jt:MachineOID>1.3.6.1.4.1.99999.2.1.2</jt:MachineOID>"), std::string::npos);
  ASSERT_EQ(other.GetSupportedMachineOIDs().size(), 2u);
}

// A rewritten document that cannot be read back for encoding is a failure:
// the instruction file stays the document as it was, and the rewritten file
// goes with the object.
TEST(AccessHeader, ARewrittenDocumentThatCannotBeEncodedAgainFails) {
  fd::test::TempDir dir("jtreencode");
  // Gives the test a temporary folder of its own, which goes away with the test.
  fd::test::ScopedEnv tmpdir("TMPDIR", dir.path());
  JobTemplateAttr attr;
  attr.strDeviceType = rvfn_test::kSysOid;
  const std::string original = rvfn_test::base64_of(rvfn_test::fixture_document());
  attr.strInstructionFile = original.c_str();
  // Made with new and ended through destroy, so that the file can be checked both before and after
  // the object's end.
  auto* access = new CRVDSTLEAccess;
  // One failure is enough: it is used up by the line read that encodes the rewritten document
  // again.
  FailNextLineReads(1);
  EXPECT_EQ(access->JTAdjustOID(&attr), NRVResult::kFailed);
  EXPECT_STREQ(attr.strInstructionFile.c_str(), original.c_str());
  const std::string rewritten = access->GetRememberedFile().c_str();
  ASSERT_FALSE(rewritten.empty());
  // A failed line read leaves its file in place, so the file is still there and the object stays
  // responsible for it until destroy.
  EXPECT_TRUE(fs::exists(rewritten));
  access->destroy();
  EXPECT_FALSE(fs::exists(rewritten));
}

// The header library holds one document for the process: two threads that
// read headers and point documents at devices, each its own template, get
// every answer from their own document.
TEST(AccessHeader, ConcurrentHeaderSequencesKeepTheirOwnDocument) {
  fd::test::TempDir dir("jtthreads");
  fd::test::ScopedEnv tmpdir("TMPDIR", dir.path());
  struct Template {
    std::string name, relation, device_type, document;
  };
  // Name, relation and device type all differ between the two templates, so any value that crosses
  // over from the other thread can be recognised.
  Template templates[2] = {
      {"Scan to folder", "0123456789ABCDEF0123456789ABCDEF", rvfn_test::kSysOid, rvfn_test::fixture_document()},
      {"Copy for the board", "FEDCBA9876543210", "1.3.6.1.4.1.99999.2.1.8", {}},
  };
  // The relation and name set above go into the second document here, so that its text agrees with
  // the values the thread compares with.
  templates[1].document = document_with("_ID4R_" + templates[1].relation);
  const std::string old_name = "<jt:Name>Scan to folder</jt:Name>";
  templates[1].document.replace(templates[1].document.find(old_name), old_name.size(),
                                "<jt:Name>" + templates[1].name + "</jt:Name>");

  constexpr int kRounds = 300;
  // The threads just count mismatches; the count is asserted once, after both have ended.
  std::atomic<int> wrong{0};
  auto work = [&](const Template& mine, const Template& other) {
    const std::string base64 = rvfn_test::base64_of(mine.document);
    for (int round = 0; round < kRounds; ++round) {
      // Each round has its own access object, so the threads meet solely in what lies behind the
      // objects.
      CRVDSTLEAccess access;
      JobTemplateAttr read;
      if (access.JTBuffReader(&read, mine.document.c_str()) != NRVResult::kSuccess ||
          read.strName != mine.name.c_str() || read.strRelationID != mine.relation.c_str())
        ++wrong;
      JobTemplateAttr adjusted;
      adjusted.strDeviceType = mine.device_type.c_str();
      adjusted.strInstructionFile = base64.c_str();
      if (access.JTAdjustOID(&adjusted) != NRVResult::kSuccess || adjusted.strName != mine.name.c_str() ||
          adjusted.strRelationID != mine.relation.c_str()) {
        ++wrong;
        // Without a successful rewrite there is no document to look into, and the round has
        // already been counted as wrong.
        continue;
      }
      const std::string document = decoded(adjusted.strInstructionFile);
      // The thread's own name and device OID must be present and the other's absent. The "<" after
      // the name makes it match up to the end of the element.
      if (document.find("<jt:Name>" + mine.name + "<") == std::string::npos ||
          document.find(mine.device_type) == std::string::npos ||
          document.find(other.name) != std::string::npos || document.find(other.device_type) != std::string::npos)
        ++wrong;
    }
  };
  // std::thread copies its arguments unless they are wrapped in std::cref. The references stay
  // valid because both threads are joined before the templates go out of scope.
  std::thread first(work, std::cref(templates[0]), std::cref(templates[1]));
  std::thread second(work, std::cref(templates[1]), std::cref(templates[0]));
  first.join();
  second.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST(AccessHeader, TheFileReadIsDeletedWithTheObject) {
  fd::test::TempDir dir("jtread");
  const std::string path = dir.path() + "/copy.xml";
  fd::test::write_text(path, rvfn_test::fixture_document());
  auto* access = new CRVDSTLEAccess;
  JobTemplateAttr attr;
  EXPECT_EQ(access->JTFileReader(&attr, path.c_str()), NRVResult::kSuccess);
  EXPECT_STREQ(attr.strName.c_str(), "Scan to folder");
  // Reading leaves the file in place, although the object now remembers it; it goes with destroy,
  // even though the test and not the object created it.
  EXPECT_TRUE(fs::exists(path));
  access->destroy();
  EXPECT_FALSE(fs::exists(path));
}

// A file the object deleted (after reading a header) or that encoding
// consumed (after a machine-OID rewrite) is not deleted again with the
// object: by then its name may be another program's file.
TEST(AccessHeader, AFileDeletedOnceIsNotDeletedAgainWithTheObject) {
  fd::test::TempDir dir("jtonce");
  fd::test::ScopedEnv tmpdir("TMPDIR", dir.path());
  const std::string folder = fd::paths::private_temp_dir() + "/";
  // The first pass covers a header read, the second a rewrite of the machine OIDs; both must leave
  // the object with no file to delete.
  for (int call = 0; call < 2; ++call) {
    SCOPED_TRACE(call == 0 ? "header read" : "machine OIDs rewritten");
    JobTemplateAttr attr;
    attr.strDeviceType = rvfn_test::kSysOid;
    attr.strInstructionFile = rvfn_test::base64_of(rvfn_test::fixture_document()).c_str();
    auto* access = new CRVDSTLEAccess;
    // Taken before the call, so that the seconds filled below include the one whose name the
    // object used.
    const std::time_t now = std::time(nullptr);
    ASSERT_EQ(call == 0 ? access->JTHeaderReader(&attr) : access->JTAdjustOID(&attr), NRVResult::kSuccess);
    // Other programs take every free name of these seconds.
    std::vector<std::string> others;
    // Each second is filled until no name is left. This takes again the name the object has just
    // given up, which is the one a second deletion would hit.
    for (std::time_t t = now; t <= std::time(nullptr); ++t) {
      std::string path;
      while (CreateJTFileAt(folder, t, "another program's file", path) == TempResult::kCreated) others.push_back(path);
    }
    ASSERT_FALSE(others.empty());
    access->destroy();
    // Had destroy deleted by the old name, one of these files would be gone. Removing them here
    // also frees the names for the next pass.
    for (const std::string& path : others) {
      EXPECT_TRUE(fs::exists(path)) << path;
      fs::remove(path);
    }
  }
}

// When every name of the coming seconds is taken, a decode gives up after a
// few seconds instead of waiting for a free name forever.
TEST(AccessFiles, ADecodeDoesNotWaitForeverForAName) {
  fd::test::TempDir dir("jtfull");
  fd::test::ScopedEnv tmpdir("TMPDIR", dir.path());
  const std::string folder = fd::paths::private_temp_dir() + "/";
  const std::time_t now = std::time(nullptr);
  // A decode tries the names of at most three seconds. Eight seconds filled in advance, 27 names
  // each and so 216 files, cover these tries and leave room for the time the filling takes.
  for (std::time_t t = now; t < now + 8; ++t) {
    std::string path;
    while (CreateJTFileAt(folder, t, "", path) == TempResult::kCreated) {
    }
  }
  // (A decode that waited for a name would never return: the test would
  // run into its time limit.)
  CQVString made;
  EXPECT_FALSE(CRVDSTLEAccess::DecodeBuffToFile(rvfn_test::base64_of("<a/>").c_str(), made));
  // On failure the caller gets no path, so it cannot take another program's file for its own.
  EXPECT_STREQ(made.c_str(), "");
}

// One file's turn of an import: what it answers for good, hostile, foreign
// and unreadable files, the machine OID it writes, and that none of its
// temporary files stays behind on any path.
#include "JTImportTurn.h"

#include <rvfnjobtpl/CRVDSTLEAccess.h>

#include <fd/paths.h>
#include <fd/testsupport.h>

#include <dirent.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using qvstd::CQVString;

namespace {

const char kType[] = "1.3.6.1.4.1.99999.7.7";

class Steps : public rvuijobtpl::JTImportSteps {
 public:
  explicit Steps(std::string folder) : folder(std::move(folder)) {}
  CQVString TempFile() override {
    if (no_temp) return CQVString();
    copy = fd::paths::make_temp_file(folder, "JT", ".xml");
    return copy.c_str();
  }
  NRVResult::ECode Supported(const JobTemplateAttr& attr, const std::vector<CQVString>& machine_oids,
                             bool& supported) override {
    oids.clear();
    for (const CQVString& oid : machine_oids) oids.emplace_back(oid.c_str());
    if (no_default) return NRVResult::kFailed;
    // The copy is encoded and gone by now: its free name is taken by
    // another program of the same temporary folder.
    if (claim_copy_name) fd::paths::create_exclusive(copy, "another program's file", 0600);
    supported = !(attr.strName == "Scan to folder" && foreign);
    return NRVResult::kSuccess;
  }
  NRVResult::ECode AdjustMachineOID(const CQVString& path) override {
    return fail_rewrite ? NRVResult::kFailed : rvuijobtpl::SetFileMachineOID(path, type.c_str());
  }
  std::string folder, copy;
  std::string type = kType;  // the managed device's type
  std::vector<std::string> oids;  // the machine OIDs the support check was given
  bool no_temp = false, no_default = false, foreign = false, fail_rewrite = false, claim_copy_name = false;
};

int CountFiles(const std::string& folder) {
  int n = 0;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (dirent* e = ::readdir(dir))
      if (e->d_name[0] != '.') ++n;
    ::closedir(dir);
  }
  return n;
}

std::string Fixture() {
  std::string text;
  fd::paths::read_file(FD_SOURCE_DIR "/Common/SDK/TLUtil/tests/data/full_header.xml", text);
  return text;
}

TEST(ImportTurn, AnswersAndLeavesNoTemporaryFile) {
  // The program's own temporary folder (TMPDIR), so that no other program's
  // files are counted.
  ASSERT_TRUE(fd::paths::ensure_dir(fd::paths::temp_dir()));
  const std::string folder = fd::paths::private_temp_dir() + "/";
  const std::string source = FD_TEST_BINARY_DIR "/import_source.xml";
  struct Row {
    const char* what;
    std::string content;
    void (*setup)(Steps&);
    int expected;
  };
  const Row rows[] = {
      {"a job template", Fixture(), [](Steps&) {}, 0},
      {"external entity",
       "<?xml version=\"1.0\"?>\n<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>\n<x>&e;</x>",
       [](Steps&) {}, -5},
      {"not well-formed", "<jt:JobTemplate>", [](Steps&) {}, -5},
      {"for another device type", Fixture(), [](Steps& s) { s.foreign = true; }, -5},
      {"no temporary name", Fixture(), [](Steps& s) { s.no_temp = true; }, -9999},
      {"no default entry", Fixture(), [](Steps& s) { s.no_default = true; }, -1},
      {"rewrite fails", Fixture(), [](Steps& s) { s.fail_rewrite = true; }, -9999},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    ASSERT_TRUE(fd::paths::write_file_atomic(source, r.content, 0600));
    Steps steps(folder);
    r.setup(steps);
    const int before = CountFiles(folder);
    JobTemplateAttr attr;
    EXPECT_EQ(rvuijobtpl::ImportOneFile(source.c_str(), attr, steps), r.expected);
    EXPECT_EQ(CountFiles(folder), before);
    if (r.expected != 0) continue;
    EXPECT_EQ(attr.strName, "Scan to folder");
    EXPECT_EQ(steps.oids, (std::vector<std::string>{"1.3.6.1.4.1.99999.2.1.1", "1.3.6.1.4.1.99999.2.1.2"}));
    CQVString document;
    ASSERT_TRUE(CRVDSTLEAccess::DecodeBuff(attr.strInstructionFile, document));
    const std::string text = document.c_str();
    EXPECT_NE(text.find(std::string("<jt:MachineOID>") + kType + "</jt:MachineOID>"), std::string::npos);
    EXPECT_EQ(text.find("1.3.6.1.4.1.99999.2.1.2"), std::string::npos);
  }
  Steps steps(folder);
  JobTemplateAttr attr;
  EXPECT_EQ(rvuijobtpl::ImportOneFile(FD_TEST_BINARY_DIR "/no-such-file.xml", attr, steps), -9999);
  ::unlink(source.c_str());
}

// A device of no known type gives no machine OID to write: the imported
// document keeps the target interpreters of its file.
TEST(ImportTurn, AnEmptyDeviceTypeKeepsTheFilesTargetInterpreters) {
  fd::test::ScopedEnv own("TMPDIR", FD_TEST_BINARY_DIR "/import_notype_tmp");
  ASSERT_TRUE(fd::paths::ensure_dir(fd::paths::temp_dir()));
  const std::string source = FD_TEST_BINARY_DIR "/import_source_notype.xml";
  ASSERT_TRUE(fd::paths::write_file_atomic(source, Fixture(), 0600));
  Steps steps(fd::paths::private_temp_dir() + "/");
  steps.type = "";
  JobTemplateAttr attr;
  ASSERT_EQ(rvuijobtpl::ImportOneFile(source.c_str(), attr, steps), 0);
  CQVString document;
  ASSERT_TRUE(CRVDSTLEAccess::DecodeBuff(attr.strInstructionFile, document));
  const std::string text = document.c_str();
  const std::size_t list = text.find("<jt:TargetInterpreters>");
  ASSERT_NE(list, std::string::npos) << text;
  EXPECT_NE(text.find("<jt:MachineOID>1.3.6.1.4.1.99999.2.1.1</jt:MachineOID>", list), std::string::npos);
  EXPECT_NE(text.find("<jt:MachineOID>1.3.6.1.4.1.99999.2.1.2</jt:MachineOID>", list), std::string::npos);
  ::unlink(source.c_str());
}

// A temporary file is removed once: when the turn ends, a file that another
// program made under the name of a copy already consumed is left alone.
TEST(ImportTurn, LeavesAnotherProgramsFileUnderAFreedName) {
  // A temporary folder of this case alone: the case beside it, which ctest
  // may run at the same time, counts the files of the program's own one.
  fd::test::ScopedEnv own("TMPDIR", FD_TEST_BINARY_DIR "/import_claimed_tmp");
  ASSERT_TRUE(fd::paths::ensure_dir(fd::paths::temp_dir()));
  const std::string folder = fd::paths::private_temp_dir() + "/";
  const std::string source = FD_TEST_BINARY_DIR "/import_source_claimed.xml";
  ASSERT_TRUE(fd::paths::write_file_atomic(source, Fixture(), 0600));
  Steps steps(folder);
  steps.claim_copy_name = true;
  JobTemplateAttr attr;
  EXPECT_EQ(rvuijobtpl::ImportOneFile(source.c_str(), attr, steps), 0);
  std::string kept;
  EXPECT_TRUE(fd::paths::read_file(steps.copy, kept));
  EXPECT_EQ(kept, "another program's file");
  ::unlink(steps.copy.c_str());
  ::unlink(source.c_str());
}

}  // namespace

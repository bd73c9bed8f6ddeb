/*
 * Checks the launcher at two levels: exit codes and argument quoting by direct calls, everything
 * else by running the real executable as a child process. Each Program test gets a fresh temporary
 * directory with a job template and an instruction file that points to it. Run preloads the
 * driver, which answers and logs message boxes and performs the requested action once the editor
 * window shows. The tests then judge the exit code, the box log and the template left on disk.
 */
#include "TLELauncher.h"

#include <TLESession.h>
#include <fd/testsupport.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The codes don't simply follow the results: 20 gives 1 while 10 gives 2, and unlisted results
// such as 5 or -1 share 13.
TEST(Launcher, ExitCodeOfEveryResult) {
  const struct {
    int result;
    int code;
  } cases[] = {{0, 0},   {20, 1},  {10, 2},  {30, 3},   {40, 4},   {50, 5},    {60, 6},
               {70, 7},  {80, 8},  {90, 9},  {100, 10}, {110, 11}, {111, 12},  {1006, 13},
               {1000, 13}, {1503, 13}, {5, 13}, {-1, 13}};
  for (const auto& c : cases) EXPECT_EQ(TLEExitCode(c.result), c.code) << c.result;
}

TEST(Launcher, JoinedArgumentsComeBackFromTheEditorsTokenizer) {
  const std::vector<std::vector<std::string>> cases = {
      {"-f", "/data/job.xml"},
      {"-r", "-f", "/data/Scan To Mail.xml"},
      {"-f", "/data/it's mine.xml"},
      {"-f", "/data/\"quoted\" name.xml", "-r"},
      {"-f", "tab\there"},
      {"-f", "/data/it's \"x\".xml"},
      {"-r", "-f", "\"'both'\""},
  };
  for (const auto& args : cases) {
    std::vector<const char*> raw;
    for (const auto& a : args) raw.push_back(a.c_str());
    const std::string line = TLEJoinArguments(static_cast<int>(raw.size()), raw.data());
    std::vector<std::string> back;
    // The tokenizer advances cursor through the buffer of line, so line must stay alive and
    // unmodified until the loop ends.
    const char* cursor = line.c_str();
    std::string token;
    while (TLENextToken(cursor, token)) back.push_back(token);
    EXPECT_EQ(back, args) << line;
  }
}

// The real program on a job template, driven by the preloaded driver.
class Program : public ::testing::Test {
 protected:
  void SetUp() override {
    job_ = dir_.file("Monthly report.xml");
    original_ = fd::test::read_text(std::string(FD_SOURCE_DIR) +
                                    "/editor/tlui/tests/data/frame/scan_to_mail.xml");
    fd::test::write_text(job_, original_);
    instruction_ = dir_.file("instruction.xml");
    // The path goes into the XML unescaped, so it must not contain & or <.
    fd::test::write_text(instruction_, "<?xml version=\"1.0\"?>\n<Instruction><InstructionFile>" +
                                           job_ + "</InstructionFile></Instruction>\n");
  }
  int Run(const std::vector<std::string>& args, const std::string& action) {
    std::vector<std::string> argv = {TLE_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    // The preloaded driver is loaded ahead of the ASan runtime, which ASan rejects at startup
    // unless verify_asan_link_order is 0.
    fd::test::Process program(argv, dir_.file("program.log"),
                              {std::string("LD_PRELOAD=" TLE_DRIVER), "TLE_DRIVER_ACTION=" + action,
                               "TLE_DRIVER_LOG=" + dir_.file("boxes.log"),
                               "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0"});
    return program.wait(std::chrono::seconds(120));
  }
  // The driver creates the log with its first box, so a failed read counts as no boxes and gives
  // an empty text.
  std::string Boxes() {
    std::string text;
    try {
      text = fd::test::read_text(dir_.file("boxes.log"));
    } catch (...) {
    }
    return text;
  }
  fd::test::TempDir dir_{"tleditor"};
  std::string job_, original_, instruction_;
};

TEST_F(Program, NoArgumentsIsRefusedWithExitCode2) {
  EXPECT_EQ(Run({}, ""), 2);
  EXPECT_EQ(Boxes(), "The editor was started with invalid arguments.\n");
}

// Asked from a shell, the usage is printed there: no box, no window, exit 0.
TEST_F(Program, HelpPrintsTheUsageAndEndsWith0) {
  for (const char* ask : {"--help", "-h"}) {
    SCOPED_TRACE(ask);
    // The driver appends to its log, so boxes from the first pass would otherwise show up in the
    // second.
    std::filesystem::remove(dir_.file("boxes.log"));
    EXPECT_EQ(Run({ask}, ""), 0);
    EXPECT_EQ(Boxes(), "");
    const std::string printed = fd::test::read_text(dir_.file("program.log"));
    EXPECT_EQ(printed.find("Usage: tleditor -f <instruction file> [-r]\n"), 0u) << printed;
    EXPECT_NE(printed.find("-r "), std::string::npos) << printed;
  }
}

TEST_F(Program, SaveExitsWith0AndRewritesTheTemplate) {
  EXPECT_EQ(Run({"-f", instruction_}, "save"), 0) << Boxes();
  const std::string saved = fd::test::read_text(job_);
  EXPECT_NE(saved, original_);
  EXPECT_NE(saved.find("Monthly report"), std::string::npos);
  EXPECT_NE(saved.find("ModificationDateTime"), std::string::npos);
  EXPECT_EQ(fd::test::run({fd::test::find_program("xmllint"), "--noout", job_}), 0);
}

TEST_F(Program, InstructionPathWithBothKindsOfQuoteReachesTheEditorWhole) {
  const std::string quoted = dir_.file("it's \"x\".xml");
  // Only the instruction file moves; its content still names job_, so a rewritten template proves
  // that the quoted path was opened.
  std::filesystem::rename(instruction_, quoted);
  EXPECT_EQ(Run({"-f", quoted}, "save"), 0) << Boxes();
  EXPECT_NE(fd::test::read_text(job_), original_);
}

TEST_F(Program, CloseWithoutChangesExitsWith1AndKeepsTheFile) {
  EXPECT_EQ(Run({"-r", "-f", instruction_}, "close"), 1) << Boxes();
  EXPECT_EQ(fd::test::read_text(job_), original_);
  // An empty log shows that closing an unchanged flow asks no question.
  EXPECT_EQ(Boxes(), "");
}

}  // namespace

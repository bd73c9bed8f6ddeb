/*
 * Drives the exported session functions from start to end with a scripted frame in place of the
 * real editor window. UIC_InitEx opens a session inside an owner widget and returns its result,
 * while UIC_Init starts from a command line and leaves its result for UIC_GetLastError. The frame
 * records what it is handed, and message boxes are answered and collected. The last result, the
 * current document and the command line options outlive a call, so the fixture sets them back
 * around every test.
 */
#include "fake_frame.h"

#include "TLESession.h"
#include "tlui.h"

#include <TLCore/TLDirectionsDocument.h>
#include <fd/testsupport.h>
#include <fd/ui_test_seam.h>
#include <gtest/gtest.h>

#include <QWidget>

#include <cstring>
#include <string>

namespace {

// Relative to FD_SOURCE_DIR, which the test puts in front.
constexpr const char* kFixture = "/TLCore/tests/data/reader/header.xml";
constexpr const char* kZ2210 = "1.3.6.1.4.1.297.1.11.93.1.31.1.1.1";

class EntryPoints : public ::testing::Test {
 protected:
  // The script is cleared before the fake frame is installed, so nothing an earlier test scripted
  // or recorded is carried over.
  void SetUp() override {
    fake_frame_script() = {};
    install_fake_frame();
    TLEResetCommandLineForTest();
    TLESetLastResult(0);
  }
  // The session is ended while the fake frame is still installed; only then are the frame and the
  // current document taken away.
  void TearDown() override {
    UIC_TermEx();
    install_fake_frame(false);
    TLESetCurrentDocument(nullptr);
    // The options of the command line live as long as the process: a later
    // test of another suite would find a session read-only.
    TLEResetCommandLineForTest();
  }
  // Collects the requests of a whole test, so a test with several rows has to compare the count
  // before and after each call.
  fd::ui::BoxAnswerer boxes_;
};

// Without a sysObjectID the model decides: 14 and 15 give that many trees, null or empty gives 15,
// anything else is refused with 10. With a device that is recognized the model is not looked at,
// so even "abc" opens with 15 trees. A null xml is fine, but an empty one is refused.
TEST_F(EntryPoints, InitExRefusalsAndModelCodes) {
  const struct {
    bool owner;
    const char* sysoid;
    const char* model;
    const char* xml;
    int result;
    int trees;  // EffectiveNumberOfTrees handed to the frame (0: no frame)
    bool message = false;  // the unknown device's message was shown
  } cases[] = {
      {false, "", "15", nullptr, 10, 0},
      {true, "", "15", "", 10, 0},
      {true, "", "15", nullptr, 0, 15},
      {true, "", "14", nullptr, 0, 14},
      {true, nullptr, nullptr, nullptr, 0, 15},
      {true, "", "", nullptr, 0, 15},
      {true, "", "13", nullptr, 10, 0},
      {true, "", "16", nullptr, 10, 0},
      {true, "", "abc", nullptr, 10, 0},
      {true, kZ2210, "13", nullptr, 0, 15},
      {true, "1.3.6.1.4.1.297.1.11.93.1.31.1.1", "abc", nullptr, 0, 15},
      // Devices whose sysObjectIDs have other lengths: a device plug-in's
      // model the installed map lists opens; a device the map does not list
      // is refused with 10 and the message of invalid arguments.
      {true, "1.3.6.1.4.1.253.8.62.1.20.4.22", "15", nullptr, 0, 15},
      {true, "1.3.6.1.4.1.253.8.62.1.20.4", "15", nullptr, 10, 0, true},
      {true, "1.3.6.1.4.1.297.1.11.93.1.31.1", "15", nullptr, 10, 0, true},
      {true, "1.3.6.1.4.1.297.1.11.93.1.31.1.1.1.1", "15", nullptr, 10, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.sysoid ? c.sysoid : "(null)") + " / " + (c.model ? c.model : "(null)"));
    fake_frame_script() = {};
    QWidget owner;
    // Has to follow the reset, which would otherwise clear the pointer again.
    fake_frame_script().owner = &owner;
    TLESetLastResult(77);  // early refusals keep an earlier session's result
    const std::size_t boxes_before = boxes_.requests().size();
    int rc = UIC_InitEx(c.owner ? &owner : nullptr, c.sysoid, c.model, c.xml);
    EXPECT_EQ(rc, c.result);
    ASSERT_EQ(boxes_.requests().size() - boxes_before, c.message ? 1u : 0u);
    if (c.message) {
      EXPECT_EQ(boxes_.requests().back().text, "The editor was started with invalid arguments.");
    }
    EXPECT_EQ(fake_frame_script().frames_made, c.trees ? 1 : 0);
    if (c.trees) {
      EXPECT_EQ(fake_frame_script().info.EffectiveNumberOfTrees, c.trees);
      EXPECT_EQ(fake_frame_script().info.MachineOID, c.sysoid ? c.sysoid : "");
      EXPECT_EQ(fake_frame_script().info.InstructionFile, "Job template");
      EXPECT_FALSE(fake_frame_script().opened_with_xml);
      EXPECT_TRUE(fake_frame_script().owner_was_disabled);
      EXPECT_TRUE(owner.isEnabled());
    } else {
      // The refusal is returned only; the stored result stays 77, even when a message was shown.
      EXPECT_EQ(UIC_GetLastError(), 77);
    }
    // Ends the session of this row, so that the next row starts without one.
    UIC_TermEx();
  }
}

// UIC_InitEx returns what the frame reports on closing, here 20.
TEST_F(EntryPoints, InitExEndsWithTheFramesResult) {
  QWidget owner;
  fake_frame_script().result_on_close = 20;
  EXPECT_EQ(UIC_InitEx(&owner, "", "15", "<jt:x/>"), 20);
  EXPECT_TRUE(fake_frame_script().opened_with_xml);
  EXPECT_EQ(fake_frame_script().xml, "<jt:x/>");
  // The order matters: the frame must know the read-only flag, the path and the device before it
  // opens the document.
  EXPECT_EQ(fake_frame_script().calls,
            (std::vector<std::string>{"SetReadOnly", "SetInstructionFilePath",
                                      "SetInstructionInfo", "OpenDocument", "AfterOpen"}));

  // A document that cannot be opened: the frame stored its result and is closed.
  fake_frame_script() = {};
  // Clearing the script above also removed the result 20, so the 30 comes from the failed opening.
  // The owner has to be enabled again on this path too, or the calling program would stay locked.
  fake_frame_script().open_succeeds = false;
  EXPECT_EQ(UIC_InitEx(&owner, "", "15", "<broken"), 30);
  EXPECT_EQ(fake_frame_script().calls.back(), "Close");
  EXPECT_TRUE(owner.isEnabled());

  // Without a frame the session reports a system failure.
  install_fake_frame(false);
  EXPECT_EQ(UIC_InitEx(&owner, "", "15", nullptr), 1008);
}

// This sysObjectID has 15 numbers, as many as kZ2210, and gets as far as reading the device
// information. That failure has its own code 50 and message, in contrast to the 10 for a device
// the map does not list, and no frame is made.
TEST_F(EntryPoints, AdapterFailureShowsItsMessageAndAnswers50) {
  QWidget owner;
  EXPECT_EQ(UIC_InitEx(&owner, "9.9.9.9.9.9.9.9.9.9.9.9.9.9.9", "15", nullptr), 50);
  ASSERT_EQ(boxes_.requests().size(), 1u);
  EXPECT_EQ(boxes_.requests()[0].text, "The device information for Job template could not be read.");
  EXPECT_EQ(boxes_.requests()[0].caption, "Job Template Editor");
  EXPECT_EQ(boxes_.requests()[0].type, fd::ui::MB_ICONERROR);
  EXPECT_EQ(fake_frame_script().frames_made, 0);
}

// Callers ask twice: first for the size, then for the text. The size argument goes in as the room
// available and comes back as the bytes needed, including the closing zero.
TEST_F(EntryPoints, GetXmlBuffSizes) {
  unsigned size = 99;
  // The size is set to 0 on this failure, so a caller that ignores the code does not go on with
  // its old value of 99.
  EXPECT_EQ(UIC_GetXMLBuff(nullptr, &size), 1502);  // no document yet
  EXPECT_EQ(size, 0u);

  std::string fixture = fd::test::read_text(std::string(FD_SOURCE_DIR) + kFixture);
  TLCore::TLDirectionsDocument* doc = nullptr;
  ASSERT_EQ(TLCore::TLDirectionsDocument::CreateInstanceEx(fixture.c_str(), &doc), 0);
  TLESetCurrentDocument(doc);
  // Before the document is written into its text buffer there is no text.
  size = 5;
  EXPECT_EQ(UIC_GetXMLBuff(nullptr, &size), 1502);
  EXPECT_EQ(size, 0u);
  ASSERT_EQ(doc->WriteToBuff(), 0);
  const std::string text = doc->GetBuff();
  // One more than the text length, for the closing zero. A caller that allocates only the text
  // length gets 5000 again.
  const unsigned n = static_cast<unsigned>(text.size() + 1);
  TLESetLastResult(20);

  size = 0;
  EXPECT_EQ(UIC_GetXMLBuff(nullptr, &size), 5000);
  EXPECT_EQ(size, n);
  // Filled with a known character to show that a short buffer is left alone and not partly
  // written.
  std::string buffer(n, 'x');
  size = n - 1;  // one byte short: nothing written
  EXPECT_EQ(UIC_GetXMLBuff(buffer.data(), &size), 5000);
  EXPECT_EQ(size, n);
  EXPECT_EQ(buffer, std::string(n, 'x'));
  size = n;
  EXPECT_EQ(UIC_GetXMLBuff(buffer.data(), &size), 0);
  EXPECT_EQ(size, n);
  EXPECT_EQ(std::strlen(buffer.c_str()), text.size());
  EXPECT_EQ(buffer.c_str(), text);
  size = n + 100;  // a larger buffer: the size becomes the bytes written
  std::string bigger(n + 100, 'y');
  EXPECT_EQ(UIC_GetXMLBuff(bigger.data(), &size), 0);
  EXPECT_EQ(size, n);
  // Neither the 5000 nor the 0 answers above replace the session's result, so it can still be read
  // after fetching the text.
  EXPECT_EQ(UIC_GetLastError(), 20);  // unchanged
}

// The path contains a blank and therefore needs its quotes. Two files are involved: the frame gets
// the path of the instruction file itself, and the document named inside it as InstructionFile.
// The number of trees is left out of the file, which is allowed.
TEST_F(EntryPoints, InitRunsAStandAloneSessionFromTheInstructionFile) {
  fd::test::TempDir dir("tlui_init");
  const std::string path = dir.file("job instructions.xml");
  fd::test::write_text(path,
                       "<Instruction>\n  <InstructionFile>/data/job.xml</InstructionFile>\n"
                       "  <MachineOID>" + std::string(kZ2210) + "</MachineOID>\n</Instruction>\n");
  UIC_Init(("-f \"" + path + "\" -r").c_str());
  EXPECT_EQ(UIC_GetLastError(), 0);
  EXPECT_TRUE(boxes_.requests().empty());
  ASSERT_EQ(fake_frame_script().frames_made, 1);
  EXPECT_TRUE(fake_frame_script().read_only);
  EXPECT_EQ(fake_frame_script().instruction_path, path);
  EXPECT_EQ(fake_frame_script().info.InstructionFile, "/data/job.xml");
  EXPECT_FALSE(fake_frame_script().opened_with_xml);
  EXPECT_EQ(fake_frame_script().calls.back(), "AfterOpen");
}

// Each refusal shows exactly one message and makes no frame. A file that is missing or cut off
// gives 30 and is named in the text; an unusable line or a tree count of 13 gives 10. The last
// line fails because 4100 characters exceed the longest path.
TEST_F(EntryPoints, InitRefusalsShowOneMessageAndStoreTheResult) {
  fd::test::TempDir dir("tlui_init");
  fd::test::write_text(dir.file("bad.xml"), "<Instruction><InstructionFile>");
  fd::test::write_text(dir.file("trees.xml"),
                       "<I><InstructionFile>a.xml</InstructionFile>"
                       "<EffectiveNumberOfTrees>13</EffectiveNumberOfTrees></I>");
  const struct {
    std::string line;
    int result;
    std::string message;
  } cases[] = {
      {"", 10, "The editor was started with invalid arguments."},
      {"-f", 10, "The editor was started with invalid arguments."},
      {"-f " + dir.file("missing.xml"), 30,
       "The file " + dir.file("missing.xml") + " cannot be read or is not a valid file."},
      {"-f " + dir.file("bad.xml"), 30,
       "The file " + dir.file("bad.xml") + " cannot be read or is not a valid file."},
      {"-f " + dir.file("trees.xml"), 10, "The editor was started with invalid arguments."},
      {"-f " + std::string(4100, 'a'), 10, "The editor was started with invalid arguments."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line.substr(0, 80));
    // Without this, the path and flag of the previous row would still be set.
    TLEResetCommandLineForTest();
    // A new collector for every row starts at zero, so the single request can be read at index 0.
    fd::ui::BoxAnswerer boxes;
    UIC_Init(c.line.c_str());
    EXPECT_EQ(UIC_GetLastError(), c.result);
    ASSERT_EQ(boxes.requests().size(), 1u);
    EXPECT_EQ(boxes.requests()[0].text, c.message);
    EXPECT_EQ(boxes.requests()[0].type, fd::ui::MB_ICONERROR);
    EXPECT_EQ(fake_frame_script().frames_made, 0);
    UIC_Term();
  }
}

}  // namespace

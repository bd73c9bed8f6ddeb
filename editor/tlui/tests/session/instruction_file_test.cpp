/*
 * Pins how instruction XML becomes a TLEInstructionInfo record and how a machine OID is found in a
 * model entry. Reading from text and from a file share their results: 0 for success, 30 for input
 * that cannot be opened or parsed.
 */
#include "TLEInstructionFile.h"

#include <fd/testsupport.h>
#include <gtest/gtest.h>

#include <string>

namespace {

TEST(InstructionFile, ReadsEveryFieldOfAnIndentedFile) {
  // MachineOID occurs at the root, in TargetModelList and in ModelInfo, and the enclosing element
  // decides which field receives it. The lower-case machineoid must be read like its sibling, and
  // the Unknown element must not disturb the rest.
  TLEInstructionInfo info;
  ASSERT_EQ(ReadInstructionText(R"(<?xml version="1.0"?>
<Instruction xmlns:tle="urn:x">
  <InstructionFile>/data/Scan To Mail.xml</InstructionFile>
  <InstructionFileID>42</InstructionFileID>
  <MachineOID>1.3.6.1.4.1.297.1.11.93.1.31.1.1.1</MachineOID>
  <TargetModelList>
    <MachineOID>1.3.6.1.4.1.297.1.11.93.1.31.1.1.1</MachineOID>
    <machineoid>1.3.6.1.4.1.297.1.11.93.1.31.2.1.1</machineoid>
  </TargetModelList>
  <ModelList>
    <ModelInfo>
      <MachineOID>1.1</MachineOID>
    </ModelInfo>
    <ModelInfo tle:seriesName="Z3340 Series">
      <MachineOID>2.1</MachineOID>
      <MachineOID>2.2</MachineOID>
    </ModelInfo>
    <ModelInfo tle:seriesName="No children"/>
  </ModelList>
  <associationName>Owner</associationName>
  <associatedBy>Service</associatedBy>
  <BoxIdentifier>0012</BoxIdentifier>
  <BoxName>Box A</BoxName>
  <EffectiveNumberOfTrees>14</EffectiveNumberOfTrees>
  <Unknown>ignored</Unknown>
</Instruction>
)", info), 0);
  TLEInstructionInfo expected;
  expected.InstructionFile = "/data/Scan To Mail.xml";
  expected.InstructionFileID = 42;
  expected.MachineOID = "1.3.6.1.4.1.297.1.11.93.1.31.1.1.1";
  expected.TargetModelList = {"1.3.6.1.4.1.297.1.11.93.1.31.1.1.1",
                              "1.3.6.1.4.1.297.1.11.93.1.31.2.1.1"};
  // The entry without children has no name: attributes are read while
  // children are visited.
  expected.ModelList = {{"", {"1.1"}}, {"Z3340 Series", {"2.1", "2.2"}}, {"", {}}};
  expected.associationName = "Owner";
  expected.associatedBy = "Service";
  // Leading zeros do not make the number octal: 0012 is 12, not 10.
  expected.BoxIdentifier = 12;
  expected.BoxName = "Box A";
  expected.EffectiveNumberOfTrees = 14;
  EXPECT_EQ(info, expected);
}

TEST(InstructionFile, EmptyRootIsAnEmptyRecordAndBrokenFilesAre30) {
  TLEInstructionInfo info;
  EXPECT_EQ(ReadInstructionText("<Instruction/>", info), 0);
  EXPECT_EQ(info, TLEInstructionInfo());
  EXPECT_EQ(ReadInstructionText("<Instruction>\n  \n</Instruction>", info), 0);
  EXPECT_EQ(info, TLEInstructionInfo());
  // The last text is well-formed XML but declares an entity, and it is refused like the broken
  // ones.
  for (const char* bad : {"", "<Instruction>", "not xml", "<?xml version=\"1.0\"?>",
                          "<!DOCTYPE x [<!ENTITY e \"v\">]><x>&e;</x>"}) {
    EXPECT_EQ(ReadInstructionText(bad, info), 30) << bad;
  }
  fd::test::TempDir dir("tlui_inst");
  // A missing file, a directory and a null path are all reported alike.
  EXPECT_EQ(ReadInstructionFile(dir.file("absent.xml").c_str(), info), 30);
  EXPECT_EQ(ReadInstructionFile(dir.path().c_str(), info), 30);
  EXPECT_EQ(ReadInstructionFile(nullptr, info), 30);
  fd::test::write_text(dir.file("ok.xml"), "<I><BoxName>B</BoxName></I>");
  EXPECT_EQ(ReadInstructionFile(dir.file("ok.xml").c_str(), info), 0);
  EXPECT_EQ(info.BoxName, "B");
}

TEST(InstructionFile, FindMachineOidExactThenByFigures) {
  TLEModelEntry entry{"Z", {"1.3.6.1.4.1.297.1.11.93.1.31.1.1.1", "1.3.6.1.4.1.297.1.11.93.1.31.1.1.7"}};
  // Both entries agree in their first 14 figures, so getting the second one proves that an exact
  // match goes first.
  const std::string* found = FindMachineOid(entry, "1.3.6.1.4.1.297.1.11.93.1.31.1.1.7", 14);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(*found, entry.machineOids[1]);
  // No entry ends in 9, so the first 14 of the 15 figures decide and the first entry wins. A count
  // of 0 below turns this comparison off.
  found = FindMachineOid(entry, "1.3.6.1.4.1.297.1.11.93.1.31.1.1.9", 14);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(*found, entry.machineOids[0]);
  EXPECT_EQ(FindMachineOid(entry, "1.3.6.1.4.1.297.1.11.93.1.31.1.1.9", 0), nullptr);
  // Here the fourteenth figure is 2 instead of 1, so the shorter comparison fails too.
  EXPECT_EQ(FindMachineOid(entry, "1.3.6.1.4.1.297.1.11.93.1.31.1.2.1", 14), nullptr);
  EXPECT_EQ(FindMachineOid(entry, nullptr, 14), nullptr);
}

}  // namespace

/*
 * Checks the tables and small conversions that describe a device model to the editor. The
 * ModelInfo tests start the adapter for one model and then load its capabilities, since they read
 * the real tables; the ModelValues tests do without that. Where those need a table with known
 * rows, they point the global at a local array and restore pointer and count afterwards.
 */
#include "TLEModelInfo.h"

#include "TLESession.h"

#include <TLCore/TLDirectionsDocument.h>
#include <TLCore/TLVariant.h>
#include <fd/testsupport.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

namespace {

constexpr const char* kZ2210 = "1.3.6.1.4.1.297.1.11.93.1.31.1.1.1";

class ModelInfo : public ::testing::Test {
 protected:
  // The order matters: the capabilities are read for the model the adapter was started with.
  void SetUp() override {
    ASSERT_EQ(TLA_Init(kZ2210), 0);
    ASSERT_TRUE(TLEUpdateCapabilities());
  }
  void TearDown() override { TLA_Term(); }
};

TEST_F(ModelInfo, TablesByEditorServiceType) {
  EXPECT_GT(TLEGetAttsTableSize(1), 0);
  EXPECT_EQ(TLEGetAttsTable(1), SCAN_ATTS_INFO);
  // Types 2 and 4 share one table, so a change to the box-out rows affects both.
  EXPECT_EQ(TLEGetAttsTableSize(2), SIZEOF_BOXOUT_ATTS_INFO);
  EXPECT_EQ(TLEGetAttsTableSize(4), SIZEOF_BOXOUT_ATTS_INFO);
  EXPECT_EQ(TLEGetAttsTable(4), BOXOUT_ATTS_INFO);
  EXPECT_EQ(TLEGetAttsTable(3), BOXIN_ATTS_INFO);
  EXPECT_EQ(TLEGetAttsTable(9), FILE_TRASE_ATTS_INFO);
  EXPECT_EQ(TLEGetAttsTable(11), HEADER_INFO);
  // The values just outside the range 1 to 11 and a negative one give an empty result instead of
  // indexing past a table.
  for (int type : {0, 12, -1}) {
    EXPECT_EQ(TLEGetAttsTableSize(type), 0) << type;
    EXPECT_EQ(TLEGetAttsTable(type), nullptr) << type;
  }
  const TLEAttsInfo& second = SCAN_ATTS_INFO[1];
  TLEAttsInfo row;
  ASSERT_TRUE(TLEFindAttsInfo(1, second.attribute, row));
  EXPECT_EQ(row.attribute, second.attribute);
  EXPECT_EQ(row.defaultValue, second.defaultValue);
  EXPECT_FALSE(TLEFindAttsInfo(1, 1, row));
  EXPECT_FALSE(TLEFindAttsInfo(0, second.attribute, row));
}

TEST_F(ModelInfo, BooleanAndMagnificationTables) {
  int count = 0;
  ASSERT_NE(TLEGetBooleanValueTable(75051, &count), nullptr);
  EXPECT_EQ(count, 2);
  // An attribute without a table also resets count, so a stale 2 from the call before cannot be
  // mistaken for its size.
  EXPECT_EQ(TLEGetBooleanValueTable(70001, &count), nullptr);
  EXPECT_EQ(count, 0);
  const TLESwitchValue* rows = TLEGetBooleanValueTable(75051);
  // The order of the two rows is not fixed, so the state decides which is on.
  const TLESwitchValue& on = rows[0].state == 1 ? rows[0] : rows[1];
  const TLESwitchValue& off = rows[0].state == 1 ? rows[1] : rows[0];
  std::string text = "old";
  TLEGetBooleanKeyword(75051, TLCore::TLVariant("true"), text);
  EXPECT_EQ(text, TLCore::TLVariant(static_cast<TLCore::TLOIDs>(on.keyword)).GetName());
  // The comparison is case-sensitive: "TRUE" counts as off, and so does an undefined value.
  TLEGetBooleanKeyword(75051, TLCore::TLVariant("TRUE"), text);
  EXPECT_EQ(text, TLCore::TLVariant(static_cast<TLCore::TLOIDs>(off.keyword)).GetName());
  TLEGetBooleanKeyword(75051, TLCore::TLVariant(), text);
  EXPECT_EQ(text, TLCore::TLVariant(static_cast<TLCore::TLOIDs>(off.keyword)).GetName());
  text = "kept";
  // With no table to choose from, the caller's text stays as it was.
  TLEGetBooleanKeyword(70001, TLCore::TLVariant("true"), text);
  EXPECT_EQ(text, "kept");

  // A model may have no magnification rows, in which case there is no first row to look up.
  if (SIZEOF_MAGNIFICATION_VALUES_WJ > 0) {
    int value = 0;
    ASSERT_TRUE(TLEGetMagnificationValue(MAGNIFICATION_VALUES_WJ[0].level, value));
    EXPECT_EQ(value, MAGNIFICATION_VALUES_WJ[0].keyword);
  }
  int value = 5;
  EXPECT_FALSE(TLEGetMagnificationValue(-12345, value));
  EXPECT_EQ(value, 5);
}

TEST(ModelValues, DarknessLevelsGoToTheRowNearerToZero) {
  TLELevelValue rows[] = {{-3, 70801}, {-1, 70802}, {0, 70803}, {2, 70804}, {4, 70805}};
  TLELevelValue* saved = DARKNESS_MODE_VALUES;
  std::int32_t saved_size = SIZEOF_DARKNESS_MODE_VALUES;
  // rows is a local array, so the saved pointer and count have to be back in place before the test
  // ends.
  DARKNESS_MODE_VALUES = rows;
  SIZEOF_DARKNESS_MODE_VALUES = 5;
  // A level between two rows takes the one nearer to zero: -2 goes to -1 and 3 goes to 2. Levels
  // beyond the ends are clamped, so -9 gives 70801 and 99 gives 70805. A number that is already a
  // keyword passes through, like 70804, while 70999, which is in no row, gives the keyword of
  // level 0.
  const struct {
    int in;
    int out;
  } cases[] = {{-9, 70801}, {-3, 70801}, {-2, 70802}, {-1, 70802}, {0, 70803}, {1, 70803},
               {2, 70804}, {3, 70804}, {4, 70805}, {99, 70805}, {70804, 70804}, {70999, 70803}};
  for (const auto& c : cases) {
    int value = 0;
    EXPECT_TRUE(TLEGetDarknessValue(c.in, value)) << c.in;
    EXPECT_EQ(value, c.out) << c.in;
  }
  // With no rows there is nothing to clamp to, so the lookup fails.
  SIZEOF_DARKNESS_MODE_VALUES = 0;
  int value = 0;
  EXPECT_FALSE(TLEGetDarknessValue(1, value));
  DARKNESS_MODE_VALUES = saved;
  SIZEOF_DARKNESS_MODE_VALUES = saved_size;
}

TEST(ModelValues, SignatureValuesAndSysOidCutting) {
  const int* pdf = TLEGetSignatureValues(70106);
  ASSERT_NE(pdf, nullptr);
  // The list has no separate count: callers read up to the -1 that ends it, here after four
  // values.
  EXPECT_EQ(pdf[3], 70117);
  EXPECT_EQ(pdf[4], -1);
  EXPECT_EQ(TLEGetSignatureValues(70107)[2], 70115);
  EXPECT_EQ(TLEGetSignatureValues(70146)[2], 70147);
  EXPECT_EQ(TLEGetSignatureValues(70101), nullptr);

  const std::string oid14 = "1.3.6.1.4.1.297.1.11.93.1.31.1.1";
  // This has 14 components, so cutting to 14 or 15 keeps it whole and cutting to 7 stops after
  // 297. Zero and negative counts cut nothing, a trailing dot is dropped, and a null input clears
  // the output.
  const struct {
    const char* oid;
    int n;
    std::string out;
  } cases[] = {{oid14.c_str(), 14, oid14},    {oid14.c_str(), 15, oid14},
               {oid14.c_str(), 7, "1.3.6.1.4.1.297"}, {oid14.c_str(), 0, oid14},
               {oid14.c_str(), -2, oid14},   {"1.3.", 2, "1.3"}, {"", 3, ""}, {nullptr, 3, ""}};
  for (const auto& c : cases) {
    std::string out = "x";
    TLECutSysOid(out, c.oid, c.n);
    EXPECT_EQ(out, c.out) << c.n;
  }
}

TEST(ModelValues, LengthsCountCodePage932Bytes) {
  EXPECT_FALSE(TLEIsLengthOutside("abc", 1, 3));
  EXPECT_TRUE(TLEIsLengthOutside("abcd", 1, 3));
  // Null counts as length 0, which is outside 1 to 3 but inside 0 to 3.
  EXPECT_TRUE(TLEIsLengthOutside(nullptr, 1, 3));
  EXPECT_FALSE(TLEIsLengthOutside(nullptr, 0, 3));
  EXPECT_FALSE(TLEIsLengthOutside("日本", 4, 4));  // two double-byte characters
  // Three characters take six bytes in code page 932, over the limit of 5; counting characters
  // would wrongly accept them.
  EXPECT_TRUE(TLEIsLengthOutside("日本語", 1, 5));
  EXPECT_TRUE(TLEIsValueOutside(0, 1, 500));
  EXPECT_FALSE(TLEIsValueOutside(500, 1, 500));
}

TEST(ModelValues, ServiceFlagsFromAdapterBits) {
  TLEServiceFlags flags;
  EXPECT_FALSE(TLEAnyServiceFlagSet(flags));
  // Bits that are not set turn their flags to -1, not 0, which is why fax is -1 below.
  TLESetServiceFlagsFromBits(flags, 0x1 | 0x20 | 0x100);
  EXPECT_TRUE(TLEAnyServiceFlagSet(flags));
  EXPECT_EQ(flags.scan, 1);
  EXPECT_EQ(flags.mail, 1);
  EXPECT_EQ(flags.externalService, 1);
  EXPECT_EQ(flags.fax, -1);
  // Types 2 and 3 share bit 0x2; from type 4 on, each type has its own bit.
  const int type_of_bit[][2] = {{0x1, 1}, {0x2, 2}, {0x2, 3}, {0x4, 4}, {0x8, 5}, {0x10, 6},
                                {0x20, 7}, {0x40, 8}, {0x80, 9}, {0x100, 10}};
  for (const auto& tb : type_of_bit) {
    TLESetServiceFlagsFromBits(flags, tb[0]);
    EXPECT_EQ(TLEServiceFlagOf(flags, tb[1]), 1) << tb[1];
  }
  // Every call replaces all the flags: the loop ended with 0x100 alone, so scan is off again. Type
  // 0 has no flag and gives 0.
  EXPECT_EQ(TLEServiceFlagOf(flags, 1), -1);
  EXPECT_EQ(TLEServiceFlagOf(flags, 0), 0);
  EXPECT_EQ(TLEHeaderServiceIndex(9), 6);
  EXPECT_EQ(TLEHeaderServiceIndex(7), 3);
  EXPECT_EQ(TLEHeaderServiceIndex(0), -1);
  TLEResetServiceFlags(flags);
  EXPECT_EQ(flags, TLEServiceFlags());
}

TEST(ModelValues, DeviceInfoFailureStoresNoMemory) {
  // Cleared first so that the 111 below can only come from the failed call, and again afterwards
  // so that no later test sees it.
  TLESetLastResult(0);
  TLADeviceInfo info{};
  EXPECT_FALSE(TLEGetDeviceInfo(99, info));
  EXPECT_EQ(TLEGetLastResult(), 111);
  TLESetLastResult(0);
}

TEST(ModelValues, BinaryFileInReadsWholeFilesAndReportsErrors) {
  fd::test::TempDir dir("tlui_bin");
  // The length is passed explicitly because a string built from the bare literal would end at the
  // embedded zero byte.
  fd::test::write_text(dir.file("data.bin"), std::string("a\0b", 3));
  fd::test::write_text(dir.file("empty.bin"), "");
  {
    BinaryFileIn file(dir.file("data.bin").c_str());
    EXPECT_EQ(file.error(), BinaryFileIn::eNone);
    ASSERT_EQ(file.size(), 3);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data()), 3), std::string("a\0b", 3));
    file.Release();
    EXPECT_EQ(file.size(), 0);
    EXPECT_EQ(file.data(), nullptr);
  }
  const struct {
    std::string path;
    BinaryFileIn::FErrorCode error;
  } cases[] = {{dir.file("empty.bin"), BinaryFileIn::eEmptyFile},
               {dir.file("absent.bin"), BinaryFileIn::eNotFound},
               {dir.path(), BinaryFileIn::eFileError}};
  for (const auto& c : cases) {
    BinaryFileIn file(c.path.c_str());
    EXPECT_EQ(file.error(), c.error) << c.path;
    EXPECT_EQ(file.data(), nullptr);
    EXPECT_EQ(file.size(), 0);
  }
  // Root can read a file whatever its mode bits say, so this case only holds for other users.
  if (::geteuid() != 0) {
    fd::test::write_text(dir.file("locked.bin"), "x");
    ::chmod(dir.file("locked.bin").c_str(), 0);
    BinaryFileIn file(dir.file("locked.bin").c_str());
    EXPECT_EQ(file.error(), BinaryFileIn::eAccessDenied);
  }
}

}  // namespace

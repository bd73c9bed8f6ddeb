// Toolkit failures to client codes.
#include "result_map.h"

#include <gtest/gtest.h>

namespace {

using NVxmi::detail::map_toolkit_error;

// Status stays 200 and the flag false, so each row depends on the code alone; -701 and -720 are
// left out because their result also depends on the status.
TEST(ResultMap, ToolkitCodeTable) {
  struct Row {
    long code;
    long client;
  };
  // The mapped codes have gaps, so a range test can't replace the table: -732 and -722 give -606,
  // yet -731 between them gives -9999.
  const Row rows[] = {
      {-930, -9999}, {-901, -601}, {-900, -600}, {-707, -600}, {-706, -600}, {-700, -600}, {-750, -670},
      {-749, -10},   {-748, -641}, {-733, -628}, {-712, -628}, {-711, -628}, {-732, -606}, {-722, -606},
      {-710, -606},  {-721, -622}, {-719, -622}, {-717, -622}, {-718, -640}, {-716, -620}, {-715, -620},
      {-714, -650},  {-713, -639}, {-709, -624}, {-708, -607}, {-705, -619}, {-704, -626}, {-703, -613},
      {-702, -613},
      // Unknown codes: passed through from -10 up, else internal.
      {-1, -1},      {-10, -10},   {-7, -7},     {0, 0},       {-11, -9999}, {-600, -9999}, {-731, -9999},
  };
  for (const Row& r : rows) EXPECT_EQ(map_toolkit_error(r.code, 200, false), r.client) << r.code;
}

// 408 and 504 pick their own client codes; a status of 200, or 0, falls back to -637.
TEST(ResultMap, TimeOutByStatus) {
  EXPECT_EQ(map_toolkit_error(-701, 408, false), -608);
  EXPECT_EQ(map_toolkit_error(-701, 504, false), -617);
  EXPECT_EQ(map_toolkit_error(-701, 200, false), -637);
  EXPECT_EQ(map_toolkit_error(-701, 0, false), -637);
}

// Under -720 the status decides. The rows sit on the edges of the fallback ranges: 399 gives -602
// but 400 gives -603, 499 gives -603, and 599 gives -613 but 600 gives -622.
TEST(ResultMap, UnmappedStatusTable) {
  struct Row {
    long status;
    long client;
  };
  const Row rows[] = {
      {301, -606}, {302, -606}, {303, -606}, {307, -606}, {404, -606}, {300, -602}, {304, -602}, {305, -602},
      {306, -602}, {308, -602}, {399, -602}, {400, -603}, {402, -603}, {406, -603}, {411, -603}, {412, -603},
      {415, -603}, {450, -603}, {499, -603}, {401, -622}, {407, -622}, {403, -605}, {405, -607}, {408, -608},
      {409, -609}, {410, -610}, {413, -611}, {414, -612}, {500, -601}, {501, -614}, {502, -615}, {503, -616},
      {504, -617}, {505, -618}, {506, -613}, {550, -613}, {599, -613}, {600, -622}, {299, -622}, {200, -622},
      {0, -622},
  };
  for (const Row& r : rows) EXPECT_EQ(map_toolkit_error(-720, r.status, false), r.client) << r.status;
}

TEST(ResultMap, UnauthorizedIsTellableOnRequest) {
  EXPECT_EQ(map_toolkit_error(-721, 401, false), -622);
  EXPECT_EQ(map_toolkit_error(-721, 401, true), -604);
  // The flag touches nothing else.
  EXPECT_EQ(map_toolkit_error(-720, 401, true), -622);
  EXPECT_EQ(map_toolkit_error(-714, 200, true), -650);
}

// -901 doesn't count as a failure although the table maps it, while -1 counts although it maps to
// itself.
TEST(ResultMap, FailureTest) {
  EXPECT_FALSE(NVxmi::detail::is_toolkit_failure(0));
  EXPECT_FALSE(NVxmi::detail::is_toolkit_failure(-901));
  EXPECT_TRUE(NVxmi::detail::is_toolkit_failure(-720));
  EXPECT_TRUE(NVxmi::detail::is_toolkit_failure(-1));
}

}  // namespace

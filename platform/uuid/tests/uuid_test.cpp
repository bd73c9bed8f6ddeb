/*
 * Makes 1000 GUIDs through CoCreateGuid and checks their form and uniqueness, then the null
 * pointer and all-zero cases.
 */
#include "fd/uuid.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace {

TEST(Uuid, RandomVersion4AndUnique) {
  std::set<std::string> seen;
  // The fixed 4 and the [89ab] digit match the bits create forces: 0xFF in b[8] becomes 0xBF.
  const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  for (int i = 0; i < 1000; ++i) {
    GUID g{};
    ASSERT_EQ(CoCreateGuid(&g), 0);
    EXPECT_FALSE(fd::uuid::is_null(g));
    EXPECT_LE(g.Data1, 0xFFFFFFFFul);
    std::string text = fd::uuid::to_string(g);
    EXPECT_TRUE(std::regex_match(text, form)) << text;
    EXPECT_TRUE(seen.insert(text).second) << "repeated " << text;
  }
  EXPECT_NE(CoCreateGuid(nullptr), 0);
  GUID null{};
  EXPECT_TRUE(fd::uuid::is_null(null));
  EXPECT_EQ(fd::uuid::to_string(null), "00000000-0000-0000-0000-000000000000");
}

}  // namespace

// CRVRegistry: values written and read back in one call each, a sub-key
// made on the way, and the failures of a missing value, another type and a
// buffer too small.
#include "shell_support.h"

#include <shell/CRVRegistry.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(Registry, WritesAndReadsTypedValues) {
  shell_test::World world;
  const std::string key = "Software\\Test\\Search";
  ASSERT_TRUE(CRVRegistry::SetStringValue(HKEY_CURRENT_USER, key, "Range", "192.0.2.1-192.0.2.9"));
  ASSERT_TRUE(CRVRegistry::SetDWordValue(HKEY_CURRENT_USER, key, "Timeout", 3000));
  char buffer[32] = {};
  EXPECT_TRUE(CRVRegistry::GetStringValue(HKEY_CURRENT_USER, key, "Range", buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "192.0.2.1-192.0.2.9");
  std::uint32_t value = 0;
  EXPECT_TRUE(CRVRegistry::GetDWordValue(HKEY_CURRENT_USER, key, "Timeout", value));
  EXPECT_EQ(value, 3000u);

  char small[8] = {};
  EXPECT_FALSE(CRVRegistry::GetStringValue(HKEY_CURRENT_USER, key, "Range", small, sizeof small));
  EXPECT_FALSE(CRVRegistry::GetStringValue(HKEY_CURRENT_USER, key, "Timeout", buffer, sizeof buffer));
  EXPECT_FALSE(CRVRegistry::GetDWordValue(HKEY_CURRENT_USER, key, "Range", value));
  EXPECT_FALSE(CRVRegistry::GetDWordValue(HKEY_CURRENT_USER, key, "Missing", value));
  EXPECT_FALSE(CRVRegistry::GetDWordValue(HKEY_CURRENT_USER, "Software\\Absent", "Timeout", value));
}

}  // namespace

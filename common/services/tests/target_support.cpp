/*
 * Gives the running test an empty folder of its own, keyed by area, suite and test name, so
 * leftovers of earlier runs can't reach it.
 */
#include "target_support.h"

#include <gtest/gtest.h>

namespace target_test {

std::string fresh_folder(const std::string& area) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::filesystem::path folder =
      std::filesystem::path(FD_TEST_BINARY_DIR) / area / (std::string(info->test_suite_name()) + "." + info->name());
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder.string();
}

}  // namespace target_test

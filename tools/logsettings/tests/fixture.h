// Every test gets hives and a log folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

class HiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Names of parameterized tests contain a slash, which would otherwise split the folder in two.
    for (char& c : name) if (c == '/') c = '_';
    dir_ = std::filesystem::path(FD_TEST_BINARY_DIR) / "hives" / name;
    // Values left by an earlier run would pass for stored settings, so the folder is emptied
    // before the variables point into it.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "etc");
    ::setenv("FLEETDESK_ETC", (dir_ / "etc").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    ::setenv("FLEETDESK_LOG", (dir_ / "log").c_str(), 1);
  }
  std::filesystem::path dir_;
};

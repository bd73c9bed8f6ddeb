/*
 * Loads small probe modules from the test build folder and looks up a function in them, to show
 * which file a path reaches and that failures answer null or -1. The modules must be built before
 * the tests run.
 */
#include "pmcCore.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

namespace {

const std::string kModules = std::string(FD_TEST_BINARY_DIR) + "/modules";

TEST(PmcLibrary, LoadsByProductOrPlatformNameAndFrees) {
  // The ".dll" name takes the mapping road, the ".so" name is opened by its path; both must end at
  // a probe answering 7.
  for (std::string path : {kModules + "/pmccore_probe.dll", kModules + "/libpmccore_probe.so"}) {
    void* h = pmc_load_library(path.c_str(), 2);
    ASSERT_NE(h, nullptr) << path;
    auto fn = reinterpret_cast<int (*)()>(dlsym(h, "pmc_probe_value"));
    ASSERT_NE(fn, nullptr);
    EXPECT_EQ(fn(), 7);
    EXPECT_EQ(pmc_free_library(h, 0), 0);
  }
}

// An add-on is loaded by its own path; its name is not mapped to a "lib*.so"
// file ("pmccore_probe.xao" does not reach libpmccore_probe.so).
TEST(PmcLibrary, AddOnsLoadByTheirOwnPath) {
  void* h = pmc_load_library((kModules + "/probe_addon.xao").c_str(), 2);
  ASSERT_NE(h, nullptr);
  EXPECT_NE(dlsym(h, "pmc_probe_value"), nullptr);
  EXPECT_EQ(pmc_free_library(h, 0), 0);
  EXPECT_EQ(pmc_load_library((kModules + "/pmccore_probe.xao").c_str(), 2), nullptr);
}

TEST(PmcLibrary, AbsentLibraryFailsCleanly) {
  for (std::string path : {kModules + "/absent.dll", kModules + "/../modules/x.so", std::string()})
    EXPECT_EQ(pmc_load_library(path.c_str(), 2), nullptr) << path;
  EXPECT_EQ(pmc_load_library(nullptr, 2), nullptr);
  EXPECT_EQ(pmc_free_library(nullptr, 0), -1);
}

}  // namespace

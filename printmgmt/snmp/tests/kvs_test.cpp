#include "blkvsLibrary.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace kvs = NBrightlineSDK::NKvsLibrary;

namespace {

void use_folder(const std::string& folder) { setenv("FLEETDESK_LIBDIR", folder.c_str(), 1); }

TEST(KvsLibrary, LoadBindsEveryEntryAndUnloadReportsFalse) {
  use_folder(KVS_STANDIN_DIR "/kvs_full");
  ASSERT_TRUE(kvs::load());
  ASSERT_NE(kvs::KvsGetDocDate, nullptr);
  ASSERT_NE(kvs::KvsInitialize, nullptr);
  EXPECT_EQ(kvs::KvsOpen(), 0);
  use_folder("/nonexistent");
  EXPECT_TRUE(kvs::load());  // already loaded: not loaded again
  EXPECT_FALSE(kvs::unload());
  EXPECT_TRUE(kvs::unload());
}

TEST(KvsLibrary, MissingLibraryOrEntryLeavesNothingLoaded) {
  use_folder("/nonexistent");
  EXPECT_FALSE(kvs::load());
  use_folder(KVS_STANDIN_DIR "/kvs_partial");
  EXPECT_FALSE(kvs::load());
  EXPECT_TRUE(kvs::unload());  // nothing was kept loaded
}

TEST(KvsLibrary, ProductVersionIsAskedUntilKnown) {
  // No scan driver is installed with the test settings: the text is empty
  // and asked for again on the next call.
  const char* first = kvs::get_product_version();
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first, "");
  EXPECT_STREQ(kvs::get_product_version(), "");
}

}  // namespace

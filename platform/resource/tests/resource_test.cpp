/*
 * Exercises the resource functions against a probe module in the test build's modules folder:
 * lookups by number, refused modules, pictures and the chain. Output strings often start as "old",
 * so a failed lookup can be shown to leave them alone. The tests that load the probe free it
 * themselves, and the chain test also takes it off the shared chain first.
 */
#include "fd/resource.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

const std::string kModules = std::string(FD_TEST_BINARY_DIR) + "/modules";

TEST(Resource, LooksUpStringsByNumber) {
  std::string error;
  fd::resource::Handle h = fd::resource::load(kModules, "fd_resource_probe.dll", &error);
  ASSERT_NE(h, nullptr) << error;
  struct Case { unsigned id; const char* text; } cases[] = {
      {1, "plain text"},
      {2070, "%1 x %2 mm"},
      {62001, "  kept blanks  "},
      {7, "tab\there, quote \" and backslash \\ and\nnew line"},
      {8, "日本語のテキスト"},
      {9, ""}};
  for (const auto& c : cases) {
    // The old text matters for number 9: an empty string that exists must answer true and replace
    // it, unlike a missing number.
    std::string out = "old";
    EXPECT_TRUE(fd::resource::load_string(h, c.id, out)) << c.id;
    EXPECT_EQ(out, c.text) << c.id;
  }
  std::string out = "old";
  EXPECT_FALSE(fd::resource::load_string(h, 3, out));
  EXPECT_EQ(out, "old");

  // Eight bytes leave room for seven and the terminator, so the ten bytes of "plain text" are cut
  // to "plain t".
  char buf[8];
  EXPECT_EQ(fd::resource::load_string(h, 1, buf, sizeof buf), 7);
  EXPECT_STREQ(buf, "plain t");
  EXPECT_EQ(fd::resource::load_string(h, 8, buf, sizeof buf), 6);  // two whole characters
  EXPECT_STREQ(buf, "日本");
  // The buffer still holds the previous text here, so the empty result shows that a missing string
  // clears it.
  EXPECT_EQ(fd::resource::load_string(h, 3, buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "");
  fd::resource::free(h);
}

TEST(Resource, AbsentOrForeignModulesFail) {
  // The last name leads back into the same folder, where the probe does exist, so it must fail for
  // being a path and not for being absent.
  for (const char* name : {"absent_module.dll", "fd_resource_plain", "../modules/fd_resource_probe"}) {
    std::string error;
    EXPECT_EQ(fd::resource::load(kModules, name, &error), nullptr) << name;
    EXPECT_FALSE(error.empty()) << name;
  }
  // Beside this test program there is no such module.
  EXPECT_EQ(fd::resource::load_beside(reinterpret_cast<const void*>(&fd::resource::free),
                                      "fd_resource_probe"),
            nullptr);
  std::string out;
  EXPECT_FALSE(fd::resource::load_string(nullptr, 1, out));
  char buf[4] = "xyz";
  EXPECT_EQ(fd::resource::load_string(nullptr, 1, buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "");
  fd::resource::free(nullptr);
}

}  // namespace

namespace {

TEST(Resource, LooksUpPicturesByKindAndNumber) {
  fd::resource::Handle h = fd::resource::load(kModules, "fd_resource_probe");
  ASSERT_NE(h, nullptr);
  std::string icon, bitmap, cursor;
  ASSERT_TRUE(fd::resource::load_picture(h, fd::resource::Picture::kIcon, 128, icon));
  ASSERT_TRUE(fd::resource::load_picture(h, fd::resource::Picture::kBitmap, 128, bitmap));
  ASSERT_TRUE(fd::resource::load_picture(h, fd::resource::Picture::kCursor, 300, cursor));
  // Only the start is compared, which shows that the file's own bytes come back and not a decoded
  // image.
  EXPECT_EQ(icon.rfind("/* XPM */", 0), 0u);
  EXPECT_EQ(icon, bitmap);
  EXPECT_EQ(icon, cursor);

  std::string out = "old";
  // 300 exists as a cursor and 128 as an icon and a bitmap, so swapping the kinds must find
  // nothing.
  EXPECT_FALSE(fd::resource::load_picture(h, fd::resource::Picture::kIcon, 300, out));
  EXPECT_FALSE(fd::resource::load_picture(h, fd::resource::Picture::kCursor, 128, out));
  EXPECT_FALSE(fd::resource::load_picture(nullptr, fd::resource::Picture::kIcon, 128, out));
  EXPECT_EQ(out, "old");
  fd::resource::free(h);
}

}  // namespace

namespace {

TEST(Resource, ChainAsksTheNewestModuleFirst) {
  fd::resource::Handle probe = fd::resource::load(kModules, "fd_resource_probe");
  ASSERT_NE(probe, nullptr);
  std::string out;
  // Relies on an empty chain, which is why a test that adds a module must remove it again.
  EXPECT_FALSE(fd::resource::chain_load_string(1, out));
  fd::resource::chain_add(probe);
  EXPECT_TRUE(fd::resource::chain_load_string(1, out));
  EXPECT_EQ(out, "plain text");
  EXPECT_TRUE(fd::resource::chain_load_picture(fd::resource::Picture::kCursor, 300, out));
  EXPECT_FALSE(fd::resource::chain_load_picture(fd::resource::Picture::kCursor, 301, out));
  fd::resource::chain_remove(probe);
  EXPECT_FALSE(fd::resource::chain_load_string(1, out));
  fd::resource::free(probe);
}

}  // namespace

/*
 * Checks which local help page opens for a topic, by planting pages in a temporary share directory
 * found through an environment variable and recording the URLs passed to a replacement opener.
 */
#include "TLEHelp.h"

#include <fd/help.h>
#include <fd/testsupport.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

TEST(EditorHelp, TopicsFallBackToTheContentsAndNoBookOpensNothing) {
  fd::test::TempDir share("tlui_help");
  const char* saved = std::getenv("FLEETDESK_SHAREDIR");
  // Copied at once, because the setenv below may invalidate the pointer getenv returned.
  std::string saved_value = saved ? saved : "";
  ::setenv("FLEETDESK_SHAREDIR", share.path().c_str(), 1);
  std::vector<std::string> opened;
  fd::help::set_opener([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });

  TLEHelp().SetContext(16908292).Show();  // no book yet: nothing opens
  EXPECT_TRUE(opened.empty());

  std::filesystem::create_directories(share.file("help/tledit"));
  fd::test::write_text(share.file("help/tledit/index.html"), "<html/>");
  fd::test::write_text(share.file("help/tledit/16908292.html"), "<html/>");
  TLEHelp().SetContext(16908292).Show();
  // There is no 4242.html, so this ends at index.html, as does the call without a context.
  TLEHelp().SetContext(4242).Show();
  TLEHelp().Show();
  ASSERT_EQ(opened.size(), 3u);
  EXPECT_EQ(opened[0], "file://" + share.file("help/tledit/16908292.html"));
  EXPECT_EQ(opened[1], "file://" + share.file("help/tledit/index.html"));
  EXPECT_EQ(opened[2], opened[1]);

  // The opener captures the local vector by reference, so it must not outlive this test.
  fd::help::set_opener({});
  ::setenv("FLEETDESK_SHAREDIR", saved_value.c_str(), 1);
}

}  // namespace

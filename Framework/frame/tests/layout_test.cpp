// The main window's stored layout: "WindowPos" and "PanePos" texts, the
// placement at showing and at closing, the settings key's length rule.
#include <frame/WindowLayout.h>

#include <OemKit.h>
#include <fd/hive.h>
#include <fd/registry.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace tleframe;

// The test goes from fields to text to fields and back to text. Comparing the two texts covers all
// ten numbers without needing an equality operator on the struct.
TEST(Layout, WindowPosRoundTripsAndRefusesBadText) {
  WindowPlacement p;
  p.flags = 2;
  p.showCmd = 3;
  p.minX = -32000;
  p.minY = -32000;
  p.left = 10;
  p.top = 20;
  p.right = 1034;
  p.bottom = 788;
  const std::string text = FormatWindowPos(p);
  // The fifth and sixth numbers are fields not set above, so -1,-1 comes from the struct's own
  // initial values.
  EXPECT_EQ(text, "2,3,-32000,-32000,-1,-1,10,20,1034,788");
  auto back = ParseWindowPos(text);
  // A fatal check, because the next line dereferences the result.
  ASSERT_TRUE(back);
  EXPECT_EQ(FormatWindowPos(*back), text);

  // Exactly ten numbers are needed: nine are refused, and so is a single non-number in the first
  // or last place.
  for (const char* bad : {"", "1,2,3,4,5,6,7,8,9", "text", "1,2,3,4,5,6,7,8,9,x", "a,1,1,1,1,1,1,1,1,1"})
    EXPECT_FALSE(ParseWindowPos(bad)) << bad;
  EXPECT_FALSE(ParseWindowPos(std::string(300, '1')));
}

TEST(Layout, PanePosGivesSizesOrTheDefaults) {
  // Each pane is written as left, top, right, bottom. A width is right minus left, so the list's
  // is 1104 - 304 = 800.
  EXPECT_EQ(FormatPanePos({0, 0, 300, 500}, {304, 0, 1104, 500}), "0,0,300,500,304,0,1104,500");
  struct Row {
    const char* stored;  // null: nothing stored
    int tree, list;
  } rows[] = {
      {"0,0,300,500,304,0,1104,500", 300, 800},
      {nullptr, 250, 800},
      {"0,0,300,500,304,0,1104", 250, 800},  // seven numbers
      {"left,top", 250, 800},                // text
      {"", 250, 800},
  };
  for (const Row& row : rows) {
    // A null row becomes an absent value, while "" stays a present but empty text; both must end
    // in the defaults.
    const PaneSizes sizes = PaneSizesOrDefault(row.stored ? std::optional<std::string>(row.stored) : std::nullopt);
    // Only the tree width tells a parsed text (300) from the defaults (250), as the list width is
    // 800 either way.
    EXPECT_EQ(sizes.treeWidth, row.tree) << (row.stored ? row.stored : "(none)");
    EXPECT_EQ(sizes.listWidth, row.list) << (row.stored ? row.stored : "(none)");
  }
}

TEST(Layout, ShowCommandAtShowingAndClosing) {
  // With -1 requested the two flags decide the result, which may stay -1; an explicit command
  // passes through unchanged.
  EXPECT_EQ(ResolveShowCommand(-1, false, false), SW_SHOWNORMAL);
  EXPECT_EQ(ResolveShowCommand(-1, true, true), SW_RESTORE);
  EXPECT_EQ(ResolveShowCommand(-1, true, false), -1);
  EXPECT_EQ(ResolveShowCommand(SW_SHOWMINIMIZED, false, false), SW_SHOWMINIMIZED);

  const std::string maximized = "2,3,-1,-1,-1,-1,10,20,810,620";
  // Started normally: the stored maximised state comes back.
  EXPECT_EQ(PlacementToApply(maximized, SW_SHOWNORMAL)->showCmd, SW_SHOWMAXIMIZED);
  // Started minimised: the requested show command wins.
  EXPECT_EQ(PlacementToApply(maximized, SW_SHOWMINNOACTIVE)->showCmd, SW_SHOWMINNOACTIVE);
  // A missing or malformed text gives no placement at all, not a default one.
  EXPECT_FALSE(PlacementToApply(std::nullopt, SW_SHOWNORMAL));
  EXPECT_FALSE(PlacementToApply(std::string("1,2,3"), SW_SHOWNORMAL));

  WindowPlacement current;
  // Starts at 7 so that the checks below show the old flags being replaced, not merged: the
  // results are exactly WPF_RESTORETOMAXIMIZED or 0.
  current.flags = 7;
  current.showCmd = SW_SHOWMINIMIZED;
  // Minimised after having been maximised: back to maximised next time.
  EXPECT_EQ(PlacementForClose(current, true, false, true, true).showCmd, SW_SHOWMAXIMIZED);
  // Minimised from normal size.
  EXPECT_EQ(PlacementForClose(current, true, false, true, false).showCmd, SW_SHOW);
  const WindowPlacement closed_maximized = PlacementForClose(current, false, true, false, true);
  EXPECT_EQ(closed_maximized.flags, WPF_RESTORETOMAXIMIZED);
  EXPECT_EQ(PlacementForClose(current, false, false, false, false).flags, 0u);
}

TEST(Layout, SettingValuesKeepTheirTextUpTo259Bytes) {
  WriteSettingValue("WindowPos", "1,1,-1,-1,-1,-1,0,0,640,480");
  std::string text;
  ASSERT_TRUE(ReadSettingValue("WindowPos", text));
  EXPECT_EQ(text, "1,1,-1,-1,-1,-1,0,0,640,480");
  // Stored under the user's settings key of the product.
  fd::registry::Key key;
  // The path is built from the product's own key name, so the test follows a renamed product.
  ASSERT_TRUE(key.open(HKEY_CURRENT_USER, std::string(NOemKit::GetOemInfoString("ProductRegKey")) + "\\Settings"));
  std::string raw;
  EXPECT_TRUE(key.get_string("WindowPos", raw));

  WriteSettingValue("PanePos", std::string(259, '7'));
  EXPECT_TRUE(ReadSettingValue("PanePos", text));
  // This write follows a readable 259-byte value, so the failed read also shows that the earlier
  // text does not survive it.
  WriteSettingValue("PanePos", std::string(260, '7'));
  EXPECT_FALSE(ReadSettingValue("PanePos", text));
  EXPECT_FALSE(ReadSettingValue("NoSuchValue", text));
}

}  // namespace

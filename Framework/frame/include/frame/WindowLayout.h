// The main window's layout between runs: its placement ("WindowPos") and
// the two pane rectangles ("PanePos"), texts in the user's settings key
// "<product key>\Settings".  The rules are plain functions the tests drive;
// the frame maps them onto Qt's geometry and window state.
#pragma once

#include <optional>
#include <string>

namespace tleframe {

// Show commands and the placement flag the stored texts use.
enum : unsigned {
  SW_HIDE = 0,
  SW_SHOWNORMAL = 1,
  SW_SHOWMINIMIZED = 2,
  SW_SHOWMAXIMIZED = 3,
  SW_SHOW = 5,
  SW_MINIMIZE = 6,
  SW_SHOWMINNOACTIVE = 7,
  SW_RESTORE = 9,
  WPF_RESTORETOMAXIMIZED = 2,
};

// A stored value longer than this (260 bytes with its end) counts as missing.
inline constexpr std::size_t kMaxSettingText = 259;
inline constexpr int kDefaultTreeWidth = 250;
inline constexpr int kDefaultListWidth = 800;
inline constexpr int kDefaultPaneHeight = 100;

struct WindowPlacement {
  unsigned flags = 0;
  unsigned showCmd = SW_SHOWNORMAL;
  int minX = -1, minY = -1;
  int maxX = -1, maxY = -1;
  int left = 0, top = 0, right = 0, bottom = 0;  // the normal rectangle
};

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

// "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d": flags, show command, minimised x y,
// maximised x y, normal left top right bottom.
std::string FormatWindowPos(const WindowPlacement& placement);
// Empty when TEXT is empty or does not give exactly ten fields.
std::optional<WindowPlacement> ParseWindowPos(const std::string& text);

// "%d,%d,%d,%d,%d,%d,%d,%d": the tree pane's rectangle, then the list's.
std::string FormatPanePos(const Rect& tree, const Rect& list);
struct PaneSizes {
  int treeWidth, treeHeight, listWidth, listHeight;
};
// Empty unless TEXT gives exactly eight fields.
std::optional<PaneSizes> ParsePanePos(const std::string& text);
// The widths the splitter starts with: the stored ones, else 250 and 800.
PaneSizes PaneSizesOrDefault(const std::optional<std::string>& stored);

// What showing the frame does with the show command NCMDSHOW (-1 the
// default): -1 becomes SW_SHOWNORMAL for a hidden window and SW_RESTORE for
// a minimised one.
int ResolveShowCommand(int nCmdShow, bool visible, bool minimized);
// The placement to apply: the stored one, whose show command yields to
// NCMDSHOW unless that is SW_SHOWNORMAL; empty when nothing usable is
// stored (the window is then shown with NCMDSHOW).
std::optional<WindowPlacement> PlacementToApply(const std::optional<std::string>& stored, int nCmdShow);

// The placement stored at close: CURRENT with its flags cleared; while
// minimised the show command becomes SW_SHOWMAXIMIZED when the window went
// there from maximised (both flags set), else SW_SHOW; while maximised the
// restore-to-maximised flag is added.
WindowPlacement PlacementForClose(WindowPlacement current, bool minimized, bool maximized, bool wasMinimized,
                                  bool wasMaximized);

// The settings key's values.  Read: false when the key cannot be opened or
// made, or the value is missing or longer than 259 bytes (logged).
bool ReadSettingValue(const char* name, std::string& text);
// Write failures are logged and otherwise ignored.
void WriteSettingValue(const char* name, const std::string& text);

}  // namespace tleframe

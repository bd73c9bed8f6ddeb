/*
 * Turns window and pane positions into comma-separated text and back, and reads and writes such
 * text as named values under the user's registry key. Parsing yields either a complete result or
 * nothing, so a damaged value leads to defaults or to no placement at all. Separate functions
 * choose the show command at start and the state to store at close; they work on their arguments
 * alone and touch no window.
 */
#include "frame/WindowLayout.h"

#include <shell/LogSession.h>

#include <BlLogging.h>
#include <OemKit.h>
#include <fd/hive.h>
#include <fd/registry.h>

#include <cstdio>

namespace tleframe {

namespace {

// Reading and writing both build their key here, so they cannot drift apart.
std::string SettingsKey() { return std::string(NOemKit::GetOemInfoString("ProductRegKey")) + "\\Settings"; }

}  // namespace

std::string FormatWindowPos(const WindowPlacement& p) {
  char text[256];
  // The field order must match ParseWindowPos. With 32-bit numbers the longest text is two fields
  // of 10 characters, eight of 11 and nine commas, 117 in all, so the buffer cannot cut it short.
  std::snprintf(text, sizeof text, "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d", p.flags, p.showCmd, p.minX, p.minY, p.maxX,
                p.maxY, p.left, p.top, p.right, p.bottom);
  return text;
}

std::optional<WindowPlacement> ParseWindowPos(const std::string& text) {
  if (text.empty() || text.size() > kMaxSettingText) return std::nullopt;
  WindowPlacement p;
  const int fields = std::sscanf(text.c_str(), "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d", &p.flags, &p.showCmd, &p.minX,
                                 &p.minY, &p.maxX, &p.maxY, &p.left, &p.top, &p.right, &p.bottom);
  // Nine readable fields are refused like none; text after the tenth number is ignored.
  if (fields != 10) return std::nullopt;
  return p;
}

std::string FormatPanePos(const Rect& tree, const Rect& list) {
  char text[256];
  std::snprintf(text, sizeof text, "%d,%d,%d,%d,%d,%d,%d,%d", tree.left, tree.top, tree.right, tree.bottom,
                list.left, list.top, list.right, list.bottom);
  return text;
}

std::optional<PaneSizes> ParsePanePos(const std::string& text) {
  // Empty text needs no test of its own: sscanf then returns EOF, which fails the count of 8
  // below.
  if (text.size() > kMaxSettingText) return std::nullopt;
  Rect tree, list;
  const int fields = std::sscanf(text.c_str(), "%d,%d,%d,%d,%d,%d,%d,%d", &tree.left, &tree.top, &tree.right,
                                 &tree.bottom, &list.left, &list.top, &list.right, &list.bottom);
  if (fields != 8) return std::nullopt;
  // Only the sizes are kept; the stored positions serve to work them out.
  return PaneSizes{tree.Width(), tree.Height(), list.Width(), list.Height()};
}

PaneSizes PaneSizesOrDefault(const std::optional<std::string>& stored) {
  if (stored)
    if (auto sizes = ParsePanePos(*stored)) return *sizes;
  return PaneSizes{kDefaultTreeWidth, kDefaultPaneHeight, kDefaultListWidth, kDefaultPaneHeight};
}

// An explicit command wins. For -1, visibility is tested before the minimized state, so a hidden
// minimized window gets SW_SHOWNORMAL and a visible minimized one SW_RESTORE; -1 comes back when
// the window is already visible and not minimized.
int ResolveShowCommand(int nCmdShow, bool visible, bool minimized) {
  if (nCmdShow != -1) return nCmdShow;
  if (!visible) return SW_SHOWNORMAL;
  if (minimized) return SW_RESTORE;
  return -1;
}

std::optional<WindowPlacement> PlacementToApply(const std::optional<std::string>& stored, int nCmdShow) {
  if (!stored) return std::nullopt;
  auto placement = ParseWindowPos(*stored);
  if (!placement) return std::nullopt;
  // SW_SHOWNORMAL keeps the stored state, so a window stored as maximized opens maximized; another
  // command replaces it.
  if (nCmdShow != SW_SHOWNORMAL) placement->showCmd = static_cast<unsigned>(nCmdShow);
  return placement;
}

WindowPlacement PlacementForClose(WindowPlacement current, bool minimized, bool maximized, bool wasMinimized,
                                  bool wasMaximized) {
  current.flags = 0;
  // A minimized window is not stored as minimized: with both earlier flags set it becomes
  // SW_SHOWMAXIMIZED, otherwise SW_SHOW. When not minimized, showCmd stays as passed in.
  if (minimized) current.showCmd = (wasMinimized && wasMaximized) ? SW_SHOWMAXIMIZED : SW_SHOW;
  if (maximized) current.flags |= WPF_RESTORETOMAXIMIZED;
  return current;
}

bool ReadSettingValue(const char* name, std::string& text) {
  fd::registry::Key key;
  if (!key.create(HKEY_CURRENT_USER, SettingsKey())) {
    GetLogSession()->LogWrite(1, "Failed to open Ravelin local user registry key");
    return false;
  }
  std::string value;
  // A missing value and an overlong one fail alike, and the caller's text is left untouched.
  if (!key.get_string(name, value) || value.size() > kMaxSettingText) {
    GetLogSession()->LogWrite(1, "Failed to query value in local user registry key");
    return false;
  }
  text = value;
  return true;
}

// Failures are only logged, so the caller cannot tell. Keep the text within kMaxSettingText, as
// ReadSettingValue turns longer values down.
void WriteSettingValue(const char* name, const std::string& text) {
  fd::registry::Key key;
  if (!key.create(HKEY_CURRENT_USER, SettingsKey())) {
    GetLogSession()->LogWrite(1, "Failed to open Ravelin local user registry key");
    return;
  }
  if (!key.set_string(name, text)) GetLogSession()->LogWrite(1, "Failed to set value in local user registry key");
}

}  // namespace tleframe

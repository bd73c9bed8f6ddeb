// What every screenshot of a window checks beside the picture: the window
// is as wide as its caption needs (fd::ui::caption_width), so that a window
// manager's title bar shows the caption whole.  A program that includes
// this links fd_ui.
#pragma once

#include <fd/ui.h>

#include <QWidget>

#include <string>
#include <vector>

namespace fd::test {

// The windows among WINDOW (pictured, shown or not) and its shown
// descendant windows that have a title and are narrower than that title
// needs, each as "title: width < needed".  Widgets that are not windows,
// and windows without a title, are left out.
inline std::vector<std::string> CutCaptions(QWidget* window) {
  std::vector<std::string> cut;
  if (!window) return cut;
  QList<QWidget*> windows{window};
  for (QWidget* child : window->findChildren<QWidget*>())
    if (child->isWindow() && child->isVisible()) windows.push_back(child);
  for (QWidget* w : windows) {
    if (!w->isWindow() || w->windowTitle().isEmpty()) continue;
    const int needed = fd::ui::caption_width(w->windowTitle());
    if (w->width() < needed)
      cut.push_back(w->windowTitle().toStdString() + ": " + std::to_string(w->width()) + " < " +
                    std::to_string(needed));
  }
  return cut;
}

}  // namespace fd::test

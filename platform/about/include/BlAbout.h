// The About box: product name, version and vendor with the product's and
// the vendor's home-page links, all from the product identity settings.
#pragma once

#include <fd_about_export.h>

class QDialog;
class QWidget;

namespace NBlAbout {

// Builds the About box without showing it.  TITLE is the window title;
// SHOW_LINKS adds the two home-page links.  The caller owns the dialog
// (it is also deleted with PARENT).
FD_ABOUT_EXPORT QDialog* CreateDialog(const char* title, QWidget* parent, bool show_links);

// Shows the About box modally and returns when it is closed.  RESOURCES is
// the caller's resource module (kept for the callers' signature; the box
// takes its texts from the product identity).  PARENT may be null.
FD_ABOUT_EXPORT void ShowDialog(const char* title, void* resources, QWidget* parent,
                                bool show_links);

}  // namespace NBlAbout

// The main program's message boxes: a text of its string table (or one made
// from it) under the program's title (string 61488), without an owner
// window unless one is given.
#pragma once

#include <qvstd/CQVString.h>

#include <string>
#include <vector>

class QWidget;

namespace tleframe {

// Shows TEXT with the box TYPE (fd::ui MB_ bits); the pressed button's ID.
int FrameMessage(const std::string& text, unsigned type, QWidget* owner = nullptr);
// The same for string ID.
int FrameMessage(unsigned id, unsigned type, QWidget* owner = nullptr);
// String ID with its one %s replaced by ARGUMENT.
std::string FormatFrameString(unsigned id, const std::string& argument);
// NAMES joined by line breaks, none after the last.
std::string JoinLines(const std::vector<qvstd::CQVString>& names);

}  // namespace tleframe

#include "shell/FrameMessage.h"

#include <views/FrameStrings.h>

#include <fd/ui.h>

namespace tleframe {

namespace {
constexpr unsigned kTitle = 61488;
}  // namespace

int FrameMessage(const std::string& text, unsigned type, QWidget* owner) {
  return fd::ui::message_box(owner, text, FrameString(kTitle).c_str(), type);
}

int FrameMessage(unsigned id, unsigned type, QWidget* owner) {
  return FrameMessage(std::string(FrameString(id).c_str()), type, owner);
}

std::string FormatFrameString(unsigned id, const std::string& argument) {
  std::string text = FrameString(id).c_str();
  // Only the first "%s" is an argument; the text is never used as a format.
  if (const auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, argument);
  return text;
}

std::string JoinLines(const std::vector<qvstd::CQVString>& names) {
  std::string joined;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i) joined += "\n";
    joined += names[i].c_str();
  }
  return joined;
}

}  // namespace tleframe

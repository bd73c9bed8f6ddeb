/*
 * Fetches frame strings and fills the "%s" marks of a pattern from a list.
 */
#include "deviceops/DeviceOpsText.h"

#include <views/FrameStrings.h>

#include <string>

namespace deviceops {

qvstd::CQVString Text(unsigned id) { return tleframe::FrameString(id); }

qvstd::CQVString Format(const qvstd::CQVString& pattern, const std::vector<qvstd::CQVString>& args) {
  const std::string text = pattern.c_str();
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == 's') {
      // A mark without an argument left is dropped: "%s of %s" with only "A" gives "A of ".
      // Surplus arguments are ignored, and inserted text is not scanned for marks.
      if (next < args.size()) out += args[next].c_str();
      ++next;
      ++i;
    } else {
      out += text[i];
    }
  }
  return qvstd::CQVString(out.c_str());
}

qvstd::CQVString Format(const qvstd::CQVString& pattern, std::initializer_list<qvstd::CQVString> args) {
  return Format(pattern, std::vector<qvstd::CQVString>(args));
}

}  // namespace deviceops

// The first byte picks the reader: window placement, pane rectangles or the
// import-type check; the rest is the text.
#include <frame/FrameCommands.h>
#include <frame/WindowLayout.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 3) {
    case 0:
      if (auto placement = tleframe::ParseWindowPos(text)) {
        // What was read writes back to a text that reads the same.
        if (tleframe::ParseWindowPos(tleframe::FormatWindowPos(*placement))->showCmd != placement->showCmd) std::abort();
      }
      tleframe::PlacementToApply(text, 1);
      break;
    case 1: {
      const tleframe::PaneSizes sizes = tleframe::PaneSizesOrDefault(text);
      if (!tleframe::ParsePanePos(text) && (sizes.treeWidth != 250 || sizes.listWidth != 800)) std::abort();
      break;
    }
    default:
      tleframe::ImportFileType(text);
      break;
  }
  return 0;
}

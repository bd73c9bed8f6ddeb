// Loads the model map file into the reader's element tree through the XML
// layer (which refuses DTDs and never resolves external resources).
#include "model_map.h"

#include <fd/xml.h>

namespace tla {
namespace {

// Text of white space alone gives an empty string; without the early return, substr would throw on
// the npos start.
std::string Trimmed(const std::string& text) {
  const char* space = " \t\r\n";
  const std::size_t begin = text.find_first_not_of(space);
  if (begin == std::string::npos) return {};
  return text.substr(begin, text.find_last_not_of(space) - begin + 1);
}

void Convert(const fd::xml::Node& node, MapElement& element) {
  element.name = node.nodeName();
  element.text = Trimmed(node.text());
  for (const fd::xml::Node& attribute : node.attributes()) {
    element.attributes.emplace_back(attribute.nodeName(), attribute.nodeValue());
  }
  for (fd::xml::Node child = node.firstChild(); child; child = child.nextSibling()) {
    if (child.nodeType() != fd::xml::NODE_ELEMENT) continue;
    // The child is added empty and filled in place; the recursion grows only the child's own list,
    // so the reference stays valid.
    element.children.emplace_back();
    Convert(child, element.children.back());
  }
}

}  // namespace

bool LoadMapFile(const std::string& path, MapElement& root) {
  try {
    fd::xml::Document document;
    document.setAsync(false);
    document.setValidateOnParse(false);
    if (!document.load(path)) return false;
    const fd::xml::Node top = document.documentElement();
    if (!top) return false;
    // ROOT is replaced only once the file has loaded, so a failed load leaves it as it was.
    root = MapElement{};
    Convert(top, root);
    return true;
  } catch (const fd::xml::ComError&) {
    return false;
  }
}

}  // namespace tla

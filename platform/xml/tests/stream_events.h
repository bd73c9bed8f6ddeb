// Both sides of the tree-less reader's comparison with the loader, as one
// text each: the events a StreamReader reports and the tree Document::load
// makes of the same file.  Shared by the reader's tests and its fuzzer.
#pragma once

#include <fd/xml.h>
#include <fd/xml/stream.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace fd::xml::streamcheck {

inline std::string qualified(std::string_view prefix, std::string_view local) {
  return prefix.empty() ? std::string(local) : std::string(prefix) + ":" + std::string(local);
}

// Events written as one text: <name{uri} attr=value ...>, T(text), O, </>.
class Recorder : public StreamHandler {
 public:
  void startElement(std::string_view local, std::string_view prefix, std::string_view uri,
                    const StreamAttribute* attributes, std::size_t count) override {
    out += "<" + qualified(prefix, local) + "{" + std::string(uri) + "}";
    for (std::size_t i = 0; i < count; ++i)
      out += " " + qualified(attributes[i].prefix, attributes[i].localName) + "=" + std::string(attributes[i].value);
    out += ">";
  }
  void endElement() override { out += "</>"; }
  void text(std::string_view content) override { out += "T(" + std::string(content) + ")"; }
  void otherNode() override { out += "O"; }
  std::string out;
};

// The same text for a loaded tree.
inline void describe(const Node& node, std::string& out) {
  switch (node.nodeType()) {
    case NODE_ELEMENT:
      out += "<" + node.nodeName() + "{" + node.namespaceURI() + "}";
      for (Node a : node.attributes()) {
        // Namespace declarations are not attributes for the reader.
        const std::string name = a.nodeName();
        bool declaration = false;
        for (const auto& d : node.namespaceDeclarations()) declaration = declaration || d.first == name;
        if (!declaration) out += " " + name + "=" + a.nodeValue();
      }
      out += ">";
      for (Node c = node.firstChild(); c; c = c.nextSibling()) describe(c, out);
      out += "</>";
      break;
    case NODE_TEXT:
      out += "T(" + node.nodeValue() + ")";
      break;
    default:
      out += "O";
  }
}

}  // namespace fd::xml::streamcheck

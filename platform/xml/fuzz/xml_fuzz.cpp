// Load + XPath + serialise on arbitrary input.  The first line is the XPath
// expression, the rest the document; the first byte's low bits choose the
// loader and whitespace handling.  Every failure must be a ComError or a
// false load, never a crash or a leak.
#include <fd/xml.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

using namespace fd::xml;

namespace {

void exercise(const Document& doc, std::string_view xpath) {
  NodeList found = doc.selectNodes(xpath.empty() ? std::string_view("//*") : xpath);
  Node root = doc.documentElement();
  int changes = 0;  // bounded, so that copies cannot grow the tree without end
  for (Node n : found) {
    (void)n.nodeName();
    (void)n.baseName();
    (void)n.namespaceURI();
    (void)n.text();
    (void)n.xml();
    for (Node a : n.attributes()) (void)a.xml();
    if (root && n.nodeType() == NODE_ELEMENT && n != root && changes++ < 8) {
      Node clone = n.cloneNode(true);
      // Move the node to the end of the root, and a copy of it back.
      try {
        root.appendChild(n);
        root.appendChild(clone);
      } catch (const ComError&) {
      }
    }
  }
  (void)doc.xml();
  if (root) {
    auto writer = std::make_shared<MxWriter>();
    writer->putIndent(true);
    SaxReader reader;
    reader.putContentHandler(writer);
    reader.putLexicalHandler(writer);
    reader.parse(doc);
    Document again;
    again.loadXML(writer->output());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  uint8_t mode = data[0];
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  auto nl = rest.find('\n');
  std::string_view xpath = nl == std::string_view::npos ? std::string_view() : rest.substr(0, nl);
  std::string_view text = nl == std::string_view::npos ? rest : rest.substr(nl + 1);
  try {
    Document doc;
    doc.setPreserveWhiteSpace(mode & 1);
    bool ok = (mode & 2) ? doc.loadBytes(text) : doc.loadXML(text);
    if (ok) exercise(doc, xpath);
  } catch (const ComError&) {
  }
  return 0;
}

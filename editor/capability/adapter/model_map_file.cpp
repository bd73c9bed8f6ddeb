// Loads the model map file into the reader's element tree.
#include "model_map.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

namespace tla {
namespace {

std::string QualifiedName(const xmlChar* local, const xmlNs* ns) {
  std::string name;
  if (ns != nullptr && ns->prefix != nullptr) {
    name = reinterpret_cast<const char*>(ns->prefix);
    name += ':';
  }
  name += reinterpret_cast<const char*>(local);
  return name;
}

std::string Trimmed(const std::string& text) {
  const char* space = " \t\r\n";
  const std::size_t begin = text.find_first_not_of(space);
  if (begin == std::string::npos) return {};
  return text.substr(begin, text.find_last_not_of(space) - begin + 1);
}

void Convert(xmlNode* node, MapElement& element) {
  element.name = QualifiedName(node->name, node->ns);
  if (xmlChar* content = xmlNodeGetContent(node)) {
    element.text = Trimmed(reinterpret_cast<const char*>(content));
    xmlFree(content);
  }
  for (xmlAttr* attribute = node->properties; attribute != nullptr; attribute = attribute->next) {
    xmlChar* value = xmlNodeListGetString(node->doc, attribute->children, 1);
    element.attributes.emplace_back(QualifiedName(attribute->name, attribute->ns),
                                    value != nullptr ? reinterpret_cast<const char*>(value) : "");
    xmlFree(value);
  }
  for (xmlNode* child = node->children; child != nullptr; child = child->next) {
    if (child->type != XML_ELEMENT_NODE) continue;
    element.children.emplace_back();
    Convert(child, element.children.back());
  }
}

}  // namespace

bool LoadMapFile(const std::string& path, MapElement& root) {
  // No network, no entity substitution, no DTD loading; a DOCTYPE is refused.
  xmlDoc* doc = xmlReadFile(path.c_str(), nullptr,
                            XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (doc == nullptr) return false;
  bool ok = false;
  xmlNode* top = xmlDocGetRootElement(doc);
  if (top != nullptr && doc->intSubset == nullptr) {
    root = MapElement{};
    Convert(top, root);
    ok = true;
  }
  xmlFreeDoc(doc);
  return ok;
}

}  // namespace tla

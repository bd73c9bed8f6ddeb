// The namespace declarations of a whole subtree in one walk over the tree,
// for readers that need every prefix a document declares: walking the
// subtree through Node handles makes and drops a handle per element.
#pragma once

#include <fd/xml/dom.h>

#include <string>
#include <utility>
#include <vector>

namespace fd::xml {

// What namespaceDeclarations() answers for ELEMENT and then for every element
// below it, element by element in document order (each element before its
// children): ("xmlns:p" or "xmlns", URI).  Empty when ELEMENT is not an
// element.
FD_XML_EXPORT std::vector<std::pair<std::string, std::string>> subtreeNamespaceDeclarations(
    const Node& element);

}  // namespace fd::xml

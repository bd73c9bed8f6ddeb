// Answers whether a link path selects a node of a loaded document, fast
// enough for documents with hundreds of links.  Link paths are a descendant
// step followed by child steps with optional positions
// ("//jt:DocumentProcess/jt:Distribute[12]/jt:Subject"); evaluated one by
// one as XPath, each would walk the whole document.  Here the elements of a
// first step and the same-named children under each path prefix are
// collected once, so every further path costs one lookup per step.  Any
// other path is evaluated as XPath.
#pragma once

#include "TLLog.h"

#include <fd/xml/dom.h>

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace TLCore {

class TLCORE_INTERNAL TLLinkPathIndex {
 public:
  // ROOT is the document's root element; NAMESPACES maps each prefix to its
  // URI as the document's "SelectionNamespaces" does ("xmlns:jt" -> URI).
  TLLinkPathIndex(fd::xml::Node root, std::map<std::string, std::string> namespaces);

  // True when PATH selects at least one node.  Throws fd::xml::ComError for
  // a path that XPath refuses.
  bool Selects(const std::string& path);

 private:
  struct Step {
    std::string prefix;
    std::string local;
    std::string uri;   // of the prefix, "" for none
    int position = 0;  // 1-based; 0 for none
  };
  using Contexts = std::vector<fd::xml::Node>;

  // Splits a simple path into its first (descendant) step name and child
  // steps; false for anything else.
  static bool Split(const std::string& path, std::string& first, std::vector<Step>& steps);
  bool Matches(const fd::xml::Node& node, const Step& step) const;

  fd::xml::Node m_root;
  std::map<std::string, std::string> m_namespaces;
  // Elements of a first step, by its name.
  std::unordered_map<std::string, Contexts> m_first;
  // For a canonical prefix and a child name: per context node that has
  // any, its children of that name in document order.
  std::unordered_map<std::string, std::vector<Contexts>> m_children;
};

}  // namespace TLCore
